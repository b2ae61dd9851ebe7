#pragma once
// The SQL text services on a code editor and a connection window: dictionary lookups run on the
// window's main session through its SQL helpers, the code-assist pop-up of an editor, and the
// error locator selecting in an editor what a failed statement's error is about.

#include "core/zqrunner.h"
#include "sqltext/zqerrloc.h"

class QWidget;
class TzqSession;
class TzqForm;
class TzqMemo;

// Runs each statement on the connection window's shared query (OpenSQL), the values bound to the
// statement's parameters in order, and returns every row; the query is closed afterwards.
TzqQueryFunc ConnectionQuery(TzqSession* Connection);

// The schema the connection window's main session is logged into.
QString ConnectionUserName(TzqSession* Connection);

// Memo asked for completion at (X, Y), its coordinates; Owner is the window holding it and becomes
// the pop-up's parent. Nothing happens when a pop-up is open or the feed has no candidates; a list
// of one entry is inserted at once. The other arguments are those of CodeAssistList.
void ShowCodeAssist(TzqMemo* Memo, QWidget* Owner, const TzqQueryFunc& Query, const QString& UserName, int DBVer,
                    bool DBAMode, int X, int Y);

// Completion for a code editor of a window: each request runs ShowCodeAssist on the connection
// window the window belongs to at that moment; a database error is shown, and a window without a
// connection offers nothing.
void ConnectCodeAssist(TzqMemo* Memo, TzqForm* Form);

// Selects in Editor what FindSQLErrorTarget finds for the statement in rows FirstLine to LastLine;
// only the editor's selection changes.
void LocateSQLError(TzqMemo* Editor, const TzqQueryFunc& Query, const QString& Owner, int FirstLine, int LastLine,
                    const QString& ErrorText, const TzqTableLister& ListTables);

// The error locator on the connection window's session, tables without a schema belonging to the
// logged-on user.
void LocateSQLError(TzqMemo* Editor, TzqSession* Connection, int FirstLine, int LastLine, const QString& ErrorText);
