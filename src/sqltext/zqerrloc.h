#pragma once
// The error locator: after a statement typed by the user fails, selects in the code editor what
// the error is about, so that the user sees it while the message is shown. ORA-00904 selects the
// identifier the message names; ORA-00942 the first table of the statement that the dictionary
// does not list; any other error, and an error whose text is not found, the statement's rows.

#include "app/zqrunner.h"

#include <QStringList>
#include <functional>

class TzqMemo;

// The table references of a statement as the statement parser lists them in lenient mode, in
// their order and as written (with a schema prefix when there is one). ParseFailed: the parse
// stopped early; the tables found before stay.
struct TzqStatementTables {
    QStringList Tables;
    bool ParseFailed = false;
};
using TzqTableLister = std::function<TzqStatementTables(const QString& statement)>;

// Editor holds the failed statement in rows FirstLine to LastLine (from 0, both included); Owner
// is the schema of tables written without one; Query looks tables up on the caller's connection
// (its errors reach the caller). Only the editor's selection changes.
void LocateSQLError(TzqMemo* Editor, const TzqQueryFunc& Query, const QString& Owner, int FirstLine, int LastLine,
                    const QString& ErrorText, const TzqTableLister& ListTables);
