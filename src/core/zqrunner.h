#pragma once
// Shared services for work outside the user interface: the logon text of Oracle's utilities, the
// encoding of the text files written for the user, the WHERE history kept per table, the size text
// of a column's type and the dependency walk of stored programs.

#include "platform/textencoding.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>


// A query on a connection: the statement and its parameter values in order; the rows, each with
// its columns in select order. Database errors are raised as exceptions. Callers bind it to the
// connection they work on.
using TzqQueryRows = QList<QVariantList>;
using TzqQueryFunc = std::function<TzqQueryRows(const QString& sql, const QVariantList& params)>;

// user/password@database, followed by " AS " and the mode for a mode other than normal. A
// password holding anything but letters, digits, "_", "$" and "#" is written in Oracle's quoted
// form user/"password"@database. The text holds the password: it belongs in a parameter file
// readable by the user alone, never on a command line.
QString MakeConnectString(const QString& userName, const QString& password, const QString& database,
                          const QString& authMode);

// The logon of SQL*Plus's CONNECT command: MakeConnectString of the connection, "/" for one with
// the operating system's authentication, only SYSDBA and SYSOPER as a mode, and no database part
// for the local database ("<LOCAL>"). It holds the password: it goes to SQL*Plus's standard input
// or a private file, never onto a command line.
QString SQLPlusConnectText(const QString& userName, const QString& password, const QString& database,
                           const QString& authMode, bool osAuthent);

// The parts of "user[/password][@database]" as MakeConnectString writes it: a password in
// double quotes may hold "/", "@" and blanks; an unquoted one ends at the first "@".
// PasswordFrom and PasswordLength give where the password's characters stand in the text.
struct TzqConnectParts {
    QString User, Password, Database;
    qsizetype PasswordFrom = 0, PasswordLength = 0;
};
TzqConnectParts SplitConnectString(const QString& text);

// The encoding of the option Encoding: 1 UTF-7, 2 UTF-8, 3 UTF-16 little-endian, 4 UTF-16
// big-endian, anything else the ANSI code page.
const zq::TextEncoding& GetTextEncoding();

// An INI file read and written whole in a given encoding (a byte-order mark read wins).
// Sections and keys compare without regard to case; written entries keep the file's order.
class TzqIniFile {
public:
    // A missing or unreadable file reads as empty.
    TzqIniFile(const QString& fileName, const zq::TextEncoding& encoding);
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    // Writes the whole file through a temporary file; raises EzqError when it cannot. A value with
    // line breaks or blanks at either end is written quoted with escapes and reads back exactly.
    void UpdateFile() const;

private:
    struct Section {
        QString name;
        QList<std::pair<QString, QString>> values;
    };
    const Section* find(const QString& section) const;
    QString fileName_;
    const zq::TextEncoding& encoding_;
    QList<Section> sections_;
};

// The history file of a table: the work folder followed by the file-safe schema.table.ini.
QString WhereHistoryFile(const QString& schema, const QString& table);
// The non-empty conditions "00" to "19" of section WHERE; nothing for an empty table name.
void LoadWhereHistory(const QString& schema, const QString& table, QStringList& items);
// The first 20 items under "00" upwards; later keys and other sections stay.
void SaveWhereHistory(const QString& schema, const QString& table, const QStringList& items);

// The size part of a column type as DDL writes it between the brackets ("20 CHAR", "10,2");
// the column values are null when the dictionary has none.
QString DataTypeSizeText(const QString& dataType, const QVariant& dataLength, const QVariant& dataPrecision,
                         const QVariant& dataScale, const QVariant& charLength, const QString& charUsed);

// Appends every object of owner's schema that the object depends on, directly and indirectly:
// the direct dependencies of an object together, then each of them walked in turn. An object is
// walked once, so a package whose body depends on it ends the walk. typeList holds the object
// type codes as decimal text.
void ListDependencyTree(const TzqQueryFunc& query, bool useDictionaryTables, const QString& owner,
                        const QString& name, int objType, QStringList& ownerList, QStringList& nameList,
                        QStringList& typeList);

// Writes a file of the program's own (the SQL history, the WHERE history) whole, so that it reads
// back as written whatever the option is then: in encoding with its byte-order mark, or in UTF-8
// with its mark for an encoding that has none (ANSI, UTF-7), whose text no reader could tell for
// sure. Through a temporary file, so that a failure leaves the old file (or none) in place.
// Raises EzqError naming the file when it cannot be written. A private file is readable and
// writable by its owner only.
void WriteOwnTextFile(const QString& fileName, const QString& text, const zq::TextEncoding& encoding,
                      bool privateFile = false);
// The lines of a text file as ReadTextFile reads it (encoding decides only what the bytes do
// not); CR LF, LF and CR end lines, and a final line break adds no empty line. Raises EzqError
// naming the file when it cannot be read.
QStringList ReadTextLines(const QString& fileName, const zq::TextEncoding& encoding);
