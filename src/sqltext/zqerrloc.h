#pragma once
// The error locator: after a statement typed by the user fails, selects in the code editor what
// the error is about, so that the user sees it while the message is shown. ORA-00904 selects the
// identifier the message names; ORA-00942 the first table of the statement that the dictionary
// does not list; any other error, and an error whose text is not found, the statement's rows.

#include "core/zqrunner.h"

#include <QStringList>
#include <functional>

// The table references of a statement as the statement parser lists them in lenient mode, in
// their order and as written (with a schema prefix when there is one). ParseFailed: the parse
// stopped early; the tables found before stay.
struct TzqStatementTables {
    QStringList Tables;
    bool ParseFailed = false;
};
using TzqTableLister = std::function<TzqStatementTables(const QString& statement)>;

// The statement parser's tables, a parse error keeping the tables found before it.
TzqStatementTables ParsedStatementTables(const QString& Statement);

// What to select in the code editor: nothing new, the statement's rows, the rows only when nothing
// is selected yet, or the word at Row from column From to To (characters, To excluded).
struct TzqErrorTarget {
    enum Action { Keep, Rows, RowsUnlessSelected, Word } action = Keep;
    int Row = 0, From = 0, To = 0;
};
using TzqRowText = std::function<QString(int row)>;

// The editor holds the failed statement in rows FirstLine to LastLine (from 0, both included) of its
// RowCount rows, read through RowText; Owner is the schema of tables written without one; Query looks
// tables up on the caller's connection (its errors reach the caller).
TzqErrorTarget FindSQLErrorTarget(const TzqRowText& RowText, int RowCount, const TzqQueryFunc& Query,
                                  const QString& Owner, int FirstLine, int LastLine, const QString& ErrorText,
                                  const TzqTableLister& ListTables);
