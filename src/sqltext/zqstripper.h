#pragma once
// Cleans the lines of an SQL text before it is parsed or run: drops the lines before its code and
// the blank and remark lines after it, trims every line, removes comments outside quoted text
// and, when asked, cuts the text at its first ";". Also the pieces of running a script: its split into
// statements at "/" lines, a statement's trim and the final ";" that Oracle refuses.

#include <QList>
#include <QStringList>

void StripSQLComments(QStringList& Lines, bool CutAtSemicolon);

// Drops the lines at both ends that StatementRange leaves out: blank, remark and comment lines
// before the first line of code, blank and remark lines after the last.
void DropRemarkLinesAtEnds(QStringList& lines);

// One statement of a script: its lines are From to To (To excluded); End is the "/" line that
// closed it, or the script's last line for the last statement.
struct TzqScriptStatement {
    int From = 0;
    int To = 0;
    int End = 0;
};
// The statements of a script in order, empty ones included; a script without lines has none.
// A statement ends where TStatementEnds says.
QList<TzqScriptStatement> ScriptStatements(const QStringList& lines);

// Drops the lines at both ends of a statement that DropRemarkLinesAtEnds drops; when the first or
// last line left is a SELECT, every tab becomes a blank.
void TrimStatement(QStringList& lines);

// A stored unit's source: CREATE [OR REPLACE] PROCEDURE, FUNCTION, PACKAGE, TRIGGER or TYPE, in
// any case and with any white space or comments between the words.
bool IsStoredUnitSource(const QString& statement);
// A PL/SQL block: BEGIN, DECLARE or a "<<label>>" first.
bool IsPlSqlBlock(const QString& statement);
// The statement trimmed and without a final ";", which Oracle refuses after SQL; a stored unit's
// source and a PL/SQL block keep theirs.
QString WithoutFinalSemicolon(const QString& statement);
