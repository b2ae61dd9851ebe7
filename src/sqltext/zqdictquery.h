#pragma once
// The SQL text services on a connection window: dictionary lookups run on its main session
// through its SQL helpers, the statement parser's table list for the error locator, and the error
// locator bound to both.

#include "app/zqrunner.h"
#include "sqltext/zqerrloc.h"

class TfrmObject;
class TzqMemo;

// Runs each statement on the connection window's shared query (OpenSQL), the values bound to the
// statement's parameters in order, and returns every row; the query is closed afterwards.
TzqQueryFunc ConnectionQuery(TfrmObject* Connection);

// The schema the connection window's main session is logged into.
QString ConnectionUserName(TfrmObject* Connection);

// The tables of the statement as the lenient parse lists them; a parse error keeps the tables
// found before it and reports ParseFailed.
TzqStatementTables ParsedStatementTables(const QString& Statement);

// The error locator on the connection window's session, tables without a schema belonging to the
// logged-on user.
void LocateSQLError(TzqMemo* Editor, TfrmObject* Connection, int FirstLine, int LastLine, const QString& ErrorText);
