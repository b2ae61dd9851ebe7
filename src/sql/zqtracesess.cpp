/*
 * Lists the database's sessions so that some can be ticked for tracing. TraceSessionSQL builds the
 * query, SetupTraceSessionList prepares the columns once, and FillTraceSessionList turns the
 * opened query's rows into items. The fill marks the connection's own session in the item data,
 * which the delegate reads when it paints the row.
 */
#include "sql/zqtracesess.h"

#include "controls/zqlistview.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QStyledItemDelegate>

namespace {

// Draws the row of the connection's own session (its item data true) in blue unless selected.
class OwnSessionDelegate : public QStyledItemDelegate {
public:
    OwnSessionDelegate(TzqListView* list) : QStyledItemDelegate(list), list_(list) {}

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideRight;
        // Only the colour of unselected text is changed, so a selected row keeps its highlight
        // colours. A row beyond the items is drawn as usual.
        if (index.row() < list_->Count() && list_->Item(index.row()).Data.toBool())
            option->palette.setColor(QPalette::Text, Qt::blue);
    }

private:
    TzqListView* list_;
};

} // namespace

QString TraceSessionSQL(bool user, bool background)
{
    QString sql = QStringLiteral(
        "SELECT SID, STATUS, USERNAME, SCHEMANAME, OSUSER, MACHINE, PROGRAM, SERIAL#, COMMAND FROM V$SESSION");
    // Both filters on, or both off, add no condition and give all sessions.
    if (user && !background)
        sql += QStringLiteral(" WHERE TYPE = 'USER'");
    else if (background && !user)
        sql += QStringLiteral(" WHERE TYPE = 'BACKGROUND'");
    return sql;
}

void SetupTraceSessionList(TzqListView* list)
{
    list->AddColumn(QStringLiteral("客户进程ID"), 100);
    list->AddColumn(QStringLiteral("用户"), 90);
    list->AddColumn(QStringLiteral("SCHEMA"), 90);
    list->AddColumn(QStringLiteral("OS用户"), 90);
    list->AddColumn(QStringLiteral("机器名"), 100);
    list->AddColumn(QStringLiteral("执行程序"), 120);
    list->AddColumn(QStringLiteral("Serial No."), 70, Qt::AlignRight);
    list->SetReadOnly(true);
    list->setItemDelegate(new OwnSessionDelegate(list));
}

void FillTraceSessionList(TzqListView* list, TADQuery& query, int mySID, const QStringList& checked)
{
    std::vector<TzqListItem> items;
    for (; !query.Eof(); query.Next()) {
        TzqListItem item;
        const int sid = query.FieldByName(QStringLiteral("SID"))->AsInteger();
        // Padded to 8 characters, so 42 gets six blanks in front and captions sort as text in
        // numeric order. checked has to hold captions in this same padded form.
        item.Caption = QStringLiteral("%1").arg(sid, 8);
        // The order has to match the columns from the user column on.
        item.SubItems = {query.FieldByName(QStringLiteral("USERNAME"))->AsString(),
                         query.FieldByName(QStringLiteral("SCHEMANAME"))->AsString(),
                         query.FieldByName(QStringLiteral("OSUSER"))->AsString(),
                         query.FieldByName(QStringLiteral("MACHINE"))->AsString(),
                         ProgramName(query.FieldByName(QStringLiteral("PROGRAM"))->AsString()),
                         query.FieldByName(QStringLiteral("SERIAL#"))->AsString()};
        item.Checked = checked.contains(item.Caption);
        item.Data = sid == mySID;
        items.push_back(std::move(item));
    }
    list->SetItems(std::move(items));
    list->CustomSort();
}

void KeepOneFilterDown(QAction* clicked, QAction* other)
{
    // Switching off the only active filter switches it on again, so one always stays down; with
    // the other one down, the click stands.
    if (!clicked->isChecked() && !other->isChecked())
        clicked->setChecked(true);
}
