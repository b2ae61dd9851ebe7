#pragma once
// What the table editor's script output (tables/ftable) writes besides the CREATE script, without
// a window: a table's rows as INSERT statements, the data file they go to by the script options,
// and the writers that put text into the script or into such a file.

#include "core/zqoption.h"
#include "platform/dbdriver.h"
#include "platform/textencoding.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

// One column of the rows read.
struct TInsertColumn {
    QString Name;
    TFieldType Type = ftUnknown;
    QString OracleType; // "BFILE" is told apart from LONG RAW by it
};

// Builds the INSERT statements of one table's rows. A value is written by its column's type:
// "null", a quoted text ("' '" for an empty one), a number with "." as decimal point, TO_DATE or
// TO_TIMESTAMP in the program's fixed mask (kSqlDateMask), HEXTORAW for RAW; a LOB is written as EMPTY_BLOB() or
// EMPTY_CLOB() and a BFILE or LONG RAW as NULL, their data not being carried.
class TInsertWriter {
public:
    // target: the table the statements insert into, prefixed and quoted.
    TInsertWriter(const QString& target, std::vector<TInsertColumn> columns);

    // One comment line naming the columns whose data is not carried (each as CommentName writes it);
    // empty when there are none.
    QString UncarriedComment() const;
    // Appends one row's statement to out, each line ended by CR LF: "INSERT INTO t VALUES(", the
    // values joined by "," with a new line after a value that takes the line past 70 characters,
    // ")", then the line "/".
    void AppendRow(const std::function<QVariant(int column)>& value, QString& out) const;
    // The text of one value.
    QString ValueText(int column, const QVariant& value) const;

private:
    QString FTarget;
    std::vector<TInsertColumn> FColumns;
};

// Where a table's rows go.
struct TDataFile {
    QString File;  // empty: into the script itself
    bool Append = false;
    QString Error; // the path was refused; nothing may be written
};

// The data file of schema.table's rows by the script options (OneScript, InsertMode, Dir, Path)
// and the object list's grouping (byUser: users first). Schema and table pass through
// SafeFileName; a blank name, "." and ".." and a path that leaves Path are refused.
TDataFile TableDataFile(const TScriptOption& option, bool byUser, const QString& schema, const QString& table);

// Text written in the encoding of its destination, in blocks.
class TScriptSink {
public:
    virtual ~TScriptSink() = default;
    void Write(const QString& text);
    // Writes what is held and completes the destination; raises EzqError when it cannot.
    virtual void Commit();

protected:
    explicit TScriptSink(const zq::TextEncoding& encoding) : FEncoding(encoding) {}
    void Flush();
    virtual void WriteBytes(const QByteArray& bytes) = 0;

private:
    const zq::TextEncoding& FEncoding;
    QString FPending;
};

// Into the script's stream, as it goes.
std::unique_ptr<TScriptSink> StreamSink(QIODevice* stream, const zq::TextEncoding& encoding);
// Into a data file: a new one replaces the file only at Commit (written beside it, then renamed);
// an appended one receives all of a table's statements at Commit, or nothing. The folders are
// created first. Raises EzqError when the file cannot be written.
std::unique_ptr<TScriptSink> FileSink(const TDataFile& file, const zq::TextEncoding& encoding);
