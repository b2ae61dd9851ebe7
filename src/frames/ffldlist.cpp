/*
 * Lets the user split the columns of one table into a chosen and a remaining list and hands the
 * chosen ones back. ShowWindow drives it: LoadColumns queries the column names and sorts each into
 * one of the two lists, LoadSettings restores the size, and after a confirmed run the left list is
 * copied into the caller's FieldList. Buttons, double clicks and keys all end in MoveSelected or
 * MoveAll, so the two list widgets are the only record of the choice.
 */
#include "frames/ffldlist.h"

#include "app/zqmainframe.h"
#include "app/zqdialogs.h"
#include "app/zqplacement.h"
#include "core/zqclient.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "app/zqsession.h"
#include "platform/zqdb.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString kFieldListKey = kRegRoot + QStringLiteral("\\GUI\\FIELDLIST");

// The hint doubles as the button's text, which stays visible when there is no main window, the
// index lies beyond the image list or the icon is empty; only a real icon hides it.
QToolButton* toolButton(QWidget* parent, const QString& hint, int image)
{
    auto* b = new QToolButton(parent);
    b->setToolTip(hint);
    b->setText(hint);
    if (frmMain && image < frmMain->imgMain.size() && !frmMain->imgMain.value(image).isNull()) {
        b->setIcon(frmMain->imgMain.value(image));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    return b;
}

} // namespace

TfrmFieldList::TfrmFieldList(TzqSession* AOwner) : QDialog(AOwner ? AOwner->DialogParent() : nullptr), FOwner(AOwner)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(420, 320);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* pnlTop = new QWidget(this);
    pnlTop->setFixedHeight(21);
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(new QLabel(QStringLiteral("显示项目"), pnlTop), 1);
    lblAll = new QLabel(QStringLiteral("可选项目"), pnlTop);
    top->addWidget(lblAll, 1);
    layout->addWidget(pnlTop);

    auto* pnlSelect = new QWidget(this);
    auto* lists = new QHBoxLayout(pnlSelect);
    lists->setContentsMargins(0, 0, 0, 0);
    lstSelect = new QListWidget(pnlSelect);
    lstAll = new QListWidget(pnlSelect);
    for (QListWidget* list : {lstSelect, lstAll}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The filter sees a key before the list does, which lets eventFilter give Enter and Delete
        // a meaning of their own.
        list->installEventFilter(this);
    }
    auto* tolInsDel = new QWidget(pnlSelect);
    auto* tools = new QVBoxLayout(tolInsDel);
    tools->setContentsMargins(0, 0, 0, 0);
    btnInsAll = toolButton(tolInsDel, QStringLiteral("全部添加"), 31);
    btnIns = toolButton(tolInsDel, QStringLiteral("追加"), 32);
    btnDel = toolButton(tolInsDel, QStringLiteral("删除"), 33);
    btnDelAll = toolButton(tolInsDel, QStringLiteral("全部删除"), 34);
    tools->addStretch();
    for (QToolButton* b : {btnInsAll, btnIns, btnDel, btnDelAll})
        tools->addWidget(b);
    tools->addStretch();
    lists->addWidget(lstSelect, 1);
    lists->addWidget(tolInsDel);
    lists->addWidget(lstAll, 1);
    layout->addWidget(pnlSelect, 1);

    auto* pnlBottom = new QWidget(this);
    pnlBottom->setFixedHeight(28);
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch();
    btnSelect = new QPushButton(QStringLiteral("选择(&S)"), pnlBottom);
    btnExit = new QPushButton(QStringLiteral("关闭(&X)"), pnlBottom);
    // Enter belongs to the lists (it moves columns), not to a default button.
    btnSelect->setAutoDefault(false);
    btnExit->setAutoDefault(false);
    bottom->addWidget(btnSelect);
    bottom->addWidget(btnExit);
    layout->addWidget(pnlBottom);

    connect(btnInsAll, &QToolButton::clicked, this, [this] { MoveAll(lstAll, lstSelect); });
    connect(btnDelAll, &QToolButton::clicked, this, [this] { MoveAll(lstSelect, lstAll); });
    connect(btnIns, &QToolButton::clicked, this, [this] { MoveSelected(lstAll, lstSelect); });
    connect(btnDel, &QToolButton::clicked, this, [this] { MoveSelected(lstSelect, lstAll); });
    connect(lstAll, &QListWidget::itemDoubleClicked, this, [this] { MoveSelected(lstAll, lstSelect); });
    connect(lstSelect, &QListWidget::itemDoubleClicked, this, [this] { MoveSelected(lstSelect, lstAll); });
    connect(btnSelect, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmFieldList::ShowWindow(TzqSession* AOwner, const QString& Schema, const QString& TableName,
                               QStringList& FieldList)
{
    // Declared before saveAtEnd on purpose: locals are destroyed in reverse order, so the settings
    // are saved while the dialog still exists, also when an exception leaves this method.
    std::unique_ptr<TfrmFieldList> dialog(new TfrmFieldList(AOwner));
    struct SaveAtEnd {
        TfrmFieldList* d;
        ~SaveAtEnd()
        {
            // Destructors are noexcept by default, so an exception getting out of here would end
            // the program.
            try {
                d->SaveSettings();
            } catch (const std::exception&) {
                // The size is a convenience: a settings store that refuses it loses nothing.
            }
        }
    } saveAtEnd{dialog.get()};

    dialog->setWindowTitle(QStringLiteral("项目列表 - ") + Schema + QLatin1Char('.') + TableName + QStringLiteral(" @ ") +
                           AOwner->dbsMain.Params().Values(QStringLiteral("Database")) + AOwner->DisplaySuffix());
    if (frmMain)
        dialog->setWindowIcon(frmMain->imgMain.value(12));
    // At the connection window's client origin, one caption height to the right.
    const int caption = dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    if (QWidget* window = AOwner->DialogParent())
        dialog->move(window->mapToGlobal(QPoint(caption, 0)));

    dialog->LoadColumns(Schema, TableName, FieldList);
    dialog->LoadSettings();
    if (ExecDialog(dialog.get()) == QDialog::Accepted && dialog->lstSelect->count() > 0) {
        // The order is that of the left list, which need not be the table's: with columns A, B, C
        // and nothing chosen, moving B and then A yields B, A.
        FieldList.clear();
        for (int i = 0; i < dialog->lstSelect->count(); ++i)
            FieldList << dialog->lstSelect->item(i)->text();
    }
}

// Each column the query returns lands in exactly one list, in COLUMN_ID order. The names are bound
// as parameters, so quotes or lower case in them need no treatment.
void TfrmFieldList::LoadColumns(const QString& Schema, const QString& TableName, const QStringList& FieldList)
{
    lstAll->clear();
    TADQuery qryField(&FOwner->dbsMain);
    qryField.SetSQL(QStringLiteral(
        "SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_ID"));
    for (const auto& [name, value] : {std::pair{QStringLiteral("OWNER"), Schema}, std::pair{QStringLiteral("NAME"), TableName}}) {
        if (OciClientVersion < 900000000)
            qryField.ParamByName(name)->SetAsString(value);
        else
            qryField.ParamByName(name)->SetAsWideString(value);
    }
    qryField.Open();
    for (; !qryField.Eof(); qryField.Next()) {
        const QString column = qryField.Fields(0)->AsString();
        // An entry may be plain or quoted, so both spellings are tried; the list itself receives
        // the plain name. An entry that matches no column of the table appears in neither list and
        // is therefore gone from FieldList after a confirmed choice.
        if (FieldList.contains(column) || FieldList.contains(QuoteName(column)))
            lstSelect->addItem(column);
        else
            lstAll->addItem(column);
    }
    qryField.Close();
    // A list that holds every column shows as nothing chosen.
    if (lstAll->count() == 0)
        MoveAll(lstSelect, lstAll);
}

// Works in two passes. The texts are first appended in ascending row order, which keeps their
// sequence; then the rows are removed from the highest down, so that the numbers still to come
// stay valid. With rows 1 and 3, removing 1 first would turn row 3 into row 2 and the wrong item
// would go. takeItem gives up ownership, hence the delete.
void TfrmFieldList::MoveSelected(QListWidget* from, QListWidget* to)
{
    QList<int> rows;
    for (int i = 0; i < from->count(); ++i)
        if (from->item(i)->isSelected())
            rows << i;
    for (int row : rows)
        to->addItem(from->item(row)->text());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        delete from->takeItem(*it);
}

void TfrmFieldList::MoveAll(QListWidget* from, QListWidget* to)
{
    for (int i = 0; i < from->count(); ++i)
        to->addItem(from->item(i)->text());
    // Only texts were copied, so the old items can be destroyed; clear must come after the loop
    // that reads them.
    from->clear();
}

bool TfrmFieldList::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Return is the main key and Enter the one on the keypad. Returning true consumes the key,
        // so neither the list nor the dialog acts on it as well.
        if (watched == lstAll && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            MoveSelected(lstAll, lstSelect);
            return true;
        }
        if (watched == lstSelect && key == Qt::Key_Delete) {
            MoveSelected(lstSelect, lstAll);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmFieldList::LoadSettings()
{
    TzqRegistry reg;
    if (!reg.OpenKey(kFieldListKey, true))
        return;
    // Position is left out because ShowWindow has already placed the dialog by the connection
    // window; SaveSettings uses the same flags, and the two must stay in step.
    LoadPlacement(this, reg, ppState | ppSize);
}

void TfrmFieldList::SaveSettings()
{
    TzqRegistry reg;
    if (!reg.OpenKey(kFieldListKey, true))
        return;
    SavePlacement(this, reg, ppState | ppSize);
}

#include "moc_ffldlist.cpp"
