#pragma once
// What the script output, the source backups and the script-name table share, without a window:
// the file and folder names of the scripts, the writer that puts each object's text on disk whole,
// the backup file names, and the statements on the script-name table.
//
// Every name that comes from the database (owners, object names, SCRIPT_NAME values) passes
// through here before it becomes part of a path, so that no such name can lead a file outside the
// folder the user chose.

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>

class QIODevice;
class TADConnection;

struct TScriptOption;

// ---- file and folder names ----

// Every name becomes a single path component through SafeFileName.
// The file name of an object's script: the name and ".SQL"; a package or type body while the
// folders per kind are off gets "B.SQL", so that it does not share the file of its specification.
QString ScriptFileName(const QString& objectName, int typeCode, bool dir);
// A SCRIPT_NAME of the script-name table as a relative path under the output folder ("\" read as
// "/"; each part made file-safe). Raises EzqError naming the object and the value when it is
// absolute, climbs with "..", or names no file.
QString CheckedScriptName(const QString& scriptName, const QString& owner, const QString& objectName);

// Where the scripts of one output run go. Path is the script file (OneScript) or the output folder
// ending with "/"; KindsFirst follows the tree (kinds above users).
struct TScriptTarget {
    QString Path;
    bool OneScript = false;
    bool Dir = false;
    bool KindsFirst = false;
    bool Grant = false;
    int GrantMode = 0;
    // The options of the record, with the path and tree mode of the run.
    static TScriptTarget Of(const TScriptOption& option, const QString& path, bool kindsFirst);
};
// The file of an object's script. file is the object's file name (ScriptFileName, or a checked
// SCRIPT_NAME); owner and kind are made file-safe here.
QString ObjectScriptPath(const TScriptTarget& t, const QString& owner, const QString& kind, const QString& file);
// The file the object's privileges go to; empty when they go with its script (GrantMode 0, one
// file for all, or no privileges at all).
QString GrantScriptPath(const TScriptTarget& t, const QString& owner, const QString& kind, const QString& file);

// ---- writing ----

// Writes the scripts of one run. An object's text goes on disk in one write: a new file or one
// replaced is written to a temporary file and renamed into place, an appended one gets its text at
// the end in one piece, so that an error or Esc never leaves half a script. A file this writer has
// written before is always appended to; any other is replaced when SameName is on and appended to
// otherwise. A file it creates or replaces starts with mark (ScriptFileMark). Missing folders are
// made. Errors raise EzqError naming the path.
class TScriptFileWriter {
public:
    explicit TScriptFileWriter(bool sameName, QByteArray mark = {}) : FSameName(sameName), FMark(std::move(mark)) {}
    void Write(const QString& path, const QByteArray& bytes);
    // Creates the file anew and empty: the one file of a run that replaces its old content.
    void Reset(const QString& path);
    bool Written(const QString& path) const { return FWritten.contains(path); }

private:
    void MakeFolder(const QString& path);
    bool FSameName;
    QByteArray FMark;
    QSet<QString> FWritten;
    QSet<QString> FFolders;
};

// Replaces the file at path with bytes through a temporary file; raises EzqError naming the path.
void ReplaceFile(const QString& path, const QByteArray& bytes);

// The text of a script as it goes into a file: passwords masked, in the option Encoding.
QByteArray ScriptFileBytes(const QString& text);
// The byte-order mark a new script file starts with in the option Encoding: UTF-16's, without which
// no reader can tell the file for sure (NewTextFormat); none for the others.
QByteArray ScriptFileMark();

// ---- source backups ----

// The folder of an object's backups: the base folder, the owner and the kind name.
QString SourceBackupFolder(const QString& baseDir, const QString& schema, int typeCode);
// The base name of the backup files: a SCRIPT_NAME without its ".SQL" (checked as a path under the
// folder), or else the object name.
QString SourceBackupBase(const QString& objectName, const QString& scriptName, const QString& schema);
// folder/base.SQL, or with numbering the first of folder/base_00.SQL, _01, ... _99, _100 ... that
// does not exist.
QString SourceBackupFile(const QString& folder, const QString& base, bool renumber);
// "-- " date and time " 变更前的代码" and a line break: the first line of a backup.
QString SourceBackupComment(const QDateTime& at);

// ---- the script-name table ----

// The script-name table of a database in the option NameTable ("database=schema.table" lines);
// empty when none is registered.
QString NameTableOf(const QStringList& nameTable, const QString& database);
void SetNameTableOf(QStringList& nameTable, const QString& database, const QString& table);
// The name-table text ("table" or "schema.table" of identifiers, quoted ones included) as it
// follows FROM, each part through QuoteName; schema PUBLIC names its public synonym. False when
// the text is no such name.
bool NameTableSQLName(const QString& text, QString& sqlName);
// The same from the two boxes of the script-name table window.
QString QuotedNameTable(const QString& schema, const QString& name);
// The query that tests a name table, and the one that reads an object's SCRIPT_NAME (binds OWNER,
// OBJECT_NAME, OBJECT_TYPE).
QString NameTableTestSQL(const QString& sqlName);
QString ScriptNameQuerySQL(const QString& sqlName);
QString NameTableSelectSQL(const QString& sqlName);
// The statement that creates a script-name table, and the block that fills it with one row per
// object (every object the user can see, or the user's own).
QString NameTableCreateSQL(const QString& schema, const QString& name);
QStringList NameTableFillScript(const QString& schema, const QString& name, bool allObjects, const QString& user);

// Writes the GRANT statements of the privileges granted on schema.objectName (objectName "%":
// on every object of the schema) into stream, each followed by a line "/". The schema prefix
// follows the script option Owner (loginUser is the main session's User_Name). A query error
// propagates and leaves stream unchanged.
void OutputGrant(TADConnection* db, bool dba, const QString& loginUser, const QString& schema,
                 const QString& objectName, QIODevice* stream);
