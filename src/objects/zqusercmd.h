#pragma once
// The texts of two services of the connection window, built from plain values: a user command's
// text for one object of the list (its placeholders replaced), and the name of a session's SQL
// trace file on the server.

#include <QString>
#include <QStringList>

// A command text with a "&" runs once per selected object, its placeholders replaced.
bool IsPerObjectCommand(const QString& text);

// The command text for one list row: caption is the object name, subItems the row's further
// columns (owner, type, ...). Every placeholder, in any letter case, is replaced: "&NAME" and
// "&0" by the caption, "&OWNER" by the first sub-column, "&TYPE" by the second, "&n" by the n-th
// (from 1) for n from the number of sub-columns - 1 down to 1 (the highest first, so "&12" is
// column 12, not column 1 followed by "2"); the last sub-column has no number, and any other "&"
// stays. Values are put in as written, never read again as placeholders.
// Dictionary text that other users write must not change the statement. The text is read as SQL
// (comments, literals with q-quotes, quoted names), and a value never ends the token it stands
// in nor opens another, also with the characters around it: inside a '...' literal its quotes are
// doubled; inside a q-quoted literal, a comment or a quoted name a value that would close it is
// refused; in code, name, owner and "&0" go in through QuoteName (a name holding a double quote
// is refused), and any other value holding a quote, ";", a comment mark or a control character is
// refused. A refusal is an EzqError.
QString ExpandUserCommand(const QString& text, const QString& caption, const QStringList& subItems);

// The queries of the trace file name: the instance, then the server process of a session (bound
// to the SID and the serial number); from 11g the process names its trace file itself.
extern const QString kTraceInstanceSQL;
extern const QString kTraceSpidSQL;
extern const QString kTraceFileSQL;
// The file part of a session's trace file by the server's version (DBVer): from 9.0 the instance
// name, "_ora_" and the process id; from 8.1 "ora" and the decimal process id in five digits; below
// that "ora" and the low 16 bits of the hexadecimal process id in five digits. A process id that
// is no number counts as 0.
QString TraceFileName(int dbVer, const QString& instance, const QString& spid);
// The file name of a path the server gives (either separator), without its folder.
QString ServerFileName(const QString& serverPath);
// folder + name, where name becomes the name of the file in folder that equals it regardless of
// case when no file has it exactly: servers write "orcl_ora_1.trc" where a name may be upper case.
QString FindFileNoCase(const QString& folder, const QString& name);
// The trace folder of a database from "database=folder" lines (the name in any letter case);
// empty when it has none. The folder is used as stored.
QString TraceFolder(const QStringList& paths, const QString& database);
// paths with database's folder set (any earlier line of it removed), or removed when folder is
// empty.
void SetDatabaseFolder(QStringList& paths, const QString& database, const QString& folder);
