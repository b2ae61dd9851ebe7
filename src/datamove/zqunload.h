#pragma once
// The unload of tables into loader files: for a table entry "OWNER.NAME" a control file
// ("OWNER.NAME.CTL") and a data file ("OWNER.NAME.DAT", UTF-8) that the loader reads back
// unchanged. The control file comes from the column description, the data lines from the rows of
// the data query; the unload of one table streams its rows into temporary files beside the targets
// that replace them only when the whole table is written.

#include "platform/dbdriver.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

class TzqSession;

namespace zq {
class RecordStore;
}

// One column as the dictionary describes it.
struct TUnloadColumn {
    QString Name;
    QString Type;         // DATA_TYPE: "DATE", "TIMESTAMP(6) WITH TIME ZONE", "RAW", ...
    bool Virtual = false; // VIRTUAL_COLUMN "YES": written, and skipped by the loader
    // The longest field of the column the data file can hold, in bytes: written as CHAR(n), since
    // the loader reads at most 255 bytes of a field without a length. 0: no length (not a text).
    qint64 Length = 0;
};

// The Length of a column by its DATA_TYPE and DATA_LENGTH: room for its longest value in the data
// file, UTF-8 with inner quotes doubled, whatever the database's character set.
qint64 UnloadFieldLength(const QString& dataType, qint64 dataLength);

// Owner and table of an entry, split at its first ".".
std::pair<QString, QString> SplitTableEntry(const QString& entry);
// What the files of an entry are named before ".CTL" and ".DAT": the entry as one file-name
// component (SafeFileName). A name starting with "." is refused (EzqError).
QString UnloadFileBase(const QString& entry);
// A date or time column's value in the data file: the loader's type of the column ("DATE",
// "TIMESTAMP", "TIMESTAMP WITH TIME ZONE", "TIMESTAMP WITH LOCAL TIME ZONE") and the Oracle mask
// that both the data query writes it by (TO_CHAR) and the loader reads it by: the whole date and
// time, a time stamp's nine digits of fraction and its time zone. Empty for other types.
struct TUnloadTime {
    QString LoaderType;
    QString Mask;
};
TUnloadTime UnloadTimeOf(const QString& dataType);
// The lines of the control file; names are double-quoted with inner quotes doubled.
QStringList LoaderControlLines(const QString& owner, const QString& table, const QString& dataFileName,
                               const QList<TUnloadColumn>& columns);
// The column query by server version; owner and table bind to :OWNER and :NAME.
QString UnloadColumnSQL(int dbVer);
// The data query: every column in order; RAW ones through RAWTOHEX, dates and times through
// TO_CHAR by their mask, FLOAT through TO_CHAR (the server's own digits, which a double would cut,
// with a decimal point whatever the session's language).
QString UnloadSelectSQL(const QString& owner, const QString& table, const QList<TUnloadColumn>& columns);
// The type the row writer takes a field of the data query as: one selected as text by the query
// for the loader to convert is written as it is, not enclosed as a text.
TFieldType UnloadFieldType(const TUnloadColumn& column, TFieldType queried);

// One field of the data query: its column's name (for messages) and its type.
struct TUnloadField {
    QString Name;
    TFieldType Type = ftUnknown;
};

// Writes the data lines of one table: per column nothing for NULL, a character value in double
// quotes with inner ones doubled ("" when empty), any other value as its text (a number as the
// server gave it, a binary double in the fewest digits that read back to it), each followed by
// ","; the line ended by CR LF. UTF-8.
class TLoaderRowWriter {
public:
    TLoaderRowWriter(QString entry, std::vector<TUnloadField> fields);
    ~TLoaderRowWriter();
    // Appends the line of a row of rows. A character value holding a line break cannot be read
    // back as one record: EzqError naming the table and the column.
    void Append(const zq::RecordStore& rows, int row, QByteArray& out) const;
    // The longest enclosed value written in a column so far, in bytes.
    qint64 Longest(int col) const { return longest_[col]; }

private:
    QString entry_;
    std::vector<TUnloadField> fields_;
    std::vector<bool> enclosed_;
    mutable std::vector<qint64> longest_;
};

struct TUnloadOptions {
    QString Folder; // ends with "/"
    bool ControlFile = true;
    bool DataFile = true;
};

// Refuses a folder that is missing or cannot be written (EzqError), before anything is read.
void CheckUnloadFolder(const QString& folder);
// Unloads one table entry on the connection's main session; returns the rows written. Any failure
// (a table that is gone, a refused query, a value that cannot be written, a file error) raises
// EzqError naming the table, and none of the table's files is written; Esc ends it silently
// (EAbort), likewise.
qint64 UnloadTable(TzqSession& session, const QString& entry, const TUnloadOptions& options);
