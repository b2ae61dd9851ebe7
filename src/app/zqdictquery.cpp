/*
 * Connects an SQL editor to the database session of its window for code completion and for marking
 * the source of an error. ConnectionQuery wraps a session as a plain query function, and both
 * services take that function, so their main routines need no session themselves. The overloads
 * and handlers that start from a session or form only look up the query function and user name and
 * pass them on. What to offer or select is decided by CodeAssistList and FindSQLErrorTarget; the
 * code here applies their answer to the editor.
 */
#include "app/zqdictquery.h"

#include "app/zqmainframe.h"
#include "app/zqdbwait.h"
#include "app/zqapplication.h"
#include "app/zqforms.h"
#include "controls/zqmemo.h"
#include "app/zqsession.h"
#include "sqltext/zqcodeassist.h"

#include <QCoreApplication>
#include <QKeyEvent>

TzqQueryFunc ConnectionQuery(TzqSession* Connection)
{
    // Only the pointer is captured, so the session must outlive the returned function.
    return [Connection](const QString& sql, const QVariantList& params) {
        QStringList values;
        // Parameters are handed over as text, so a null value becomes an empty string.
        for (const QVariant& value : params)
            values << value.toString();
        TzqQueryRows rows;
        DbWait(Connection->dbsMain, [&] {
            TADQuery* query = Connection->OpenSQL(sql, values);
            for (; !query->Eof(); query->Next()) {
                QVariantList row;
                for (int i = 0; i < query->FieldCount(); ++i)
                    row << query->Fields(i)->Value();
                // The values are copied out row by row, so the result stays usable after the query
                // is closed.
                rows << row;
            }
            query->Close();
        });
        return rows;
    };
}

namespace {

void ShowPopup(TzqMemo* memo, QWidget* owner, const TzqCodeAssistList& list, int x, int y)
{
    auto* popup = new TzqCodeAssist(memo, owner, x, y);
    // Registers the pop-up with the editor, which is what makes ShowCodeAssist ignore further
    // requests.
    memo->CodeAssist = popup;
    if (frmMain)
        popup->SmallImages = frmMain->imgMain;
    popup->setHeaderLabels({list.caption1, list.caption2});
    // 125 and 90 are the widths used when the editor has none stored for the column.
    popup->setColumnWidth(0, memo->CASize.ColumnWidth.value(0, 125));
    popup->setColumnWidth(1, memo->CASize.ColumnWidth.value(1, 90));
    popup->CaptionList = list.captions;
    popup->SubItemList = list.subItems;
    popup->ImageList = list.images;
    // The open part is the filter, and it is empty: the list opens unfiltered.
    popup->ShowItems();
    // A single candidate is accepted by sending the pop-up a Return key without showing it.
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    // The pop-up is not touched afterwards.
    if (popup->topLevelItemCount() == 1) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(popup, &enter);
        return;
    }
    popup->show();
    popup->raise();
    popup->setFocus();
    popup->setCurrentItem(popup->topLevelItem(0));
}

} // namespace

QString ConnectionUserName(TzqSession* Connection)
{
    return Connection->dbsMain.Params().Values(QStringLiteral("User_Name"));
}

void LocateSQLError(TzqMemo* Editor, TzqSession* Connection, int FirstLine, int LastLine, const QString& ErrorText)
{
    LocateSQLError(Editor, ConnectionQuery(Connection), ConnectionUserName(Connection), FirstLine, LastLine,
                   ErrorText, ParsedStatementTables);
}

void ShowCodeAssist(TzqMemo* Memo, QWidget* Owner, const TzqQueryFunc& Query, const QString& UserName, int DBVer,
                    bool DBAMode, int X, int Y)
{
    if (Memo->CodeAssist)
        return;
    // Passed as a function, so the editor's rows are collected only if CodeAssistList calls it.
    const auto statementLines = [Memo] {
        QStringList lines;
        for (int row = 0; row < Memo->lines(); ++row)
            lines << Memo->RowText(row);
        return lines;
    };
    const TzqCodeAssistList list =
        CodeAssistList(Memo->GetCodeAssistToken(), statementLines, Query, UserName, DBVer, DBAMode);
    // With no candidates no pop-up is created, and the editor remains free for the next request.
    if (!list.captions.isEmpty())
        ShowPopup(Memo, Owner, list, X, Y);
}

void ConnectCodeAssist(TzqMemo* Memo, TzqForm* Form)
{
    // The handler keeps both raw pointers, so editor and form must exist whenever it is called.
    // The connection is looked up inside it, on each request, instead of being captured.
    Memo->OnCodeAssist = [Memo, Form](int X, int Y) {
        Guarded([&] {
            TzqSession* connection = Form->OwnerForm();
            if (!connection)
                return;
            ShowCodeAssist(Memo, Form, ConnectionQuery(connection), ConnectionUserName(connection),
                           connection->DBVer, connection->DBAMODE, X, Y);
        });
    };
}

void LocateSQLError(TzqMemo* Editor, const TzqQueryFunc& Query, const QString& Owner, int FirstLine, int LastLine,
                    const QString& ErrorText, const TzqTableLister& ListTables)
{
    const TzqErrorTarget target = FindSQLErrorTarget([Editor](int row) { return Editor->RowText(row); },
                                                     Editor->lines(), Query, Owner, FirstLine, LastLine, ErrorText,
                                                     ListTables);
    switch (target.action) {
    case TzqErrorTarget::Keep:
        break;
    case TzqErrorTarget::RowsUnlessSelected:
        // An existing selection is left as it is; without one this case falls through and selects
        // the statement's rows.
        if (Editor->HasSelection())
            break;
        [[fallthrough]];
    case TzqErrorTarget::Rows:
        // Selects the rows the caller passed in, whereas the word case uses the position in
        // target, with both ends on one row.
        Editor->MultiLineSelect(FirstLine, LastLine);
        break;
    case TzqErrorTarget::Word:
        Editor->SelectRange(target.Row, target.From, target.Row, target.To);
        break;
    }
}
