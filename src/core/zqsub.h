#pragma once
// Shared services of the whole program: the process folders and lists that exist before the main
// window, the silent abort and the exception box, and the small text, identifier and file helpers.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QDateTime>
#include <exception>
#include <initializer_list>
#include <stdexcept>

inline const QString kAppTitle = QStringLiteral("Zequora for Oracle");

// Process folders, each ending with "/". $ZQ_DATA_DIR and $ZQ_DOCUMENTS_DIR move the data and
// documents folders (tests use them).
extern QString ProgramFolder;
extern QString DocumentsFolder;
extern QString DataFolder;

// Process-wide values the main window sets.
extern QString RegistryOracleHome;
extern QString OracleHomePath;
extern QString ExcelFileFilter;
extern int ForcedServerVersion;
extern bool DebugSwitch;

extern QStringList SQLLogList;       // SQL history file names, newest first
extern QStringList ReservedWordList; // the code editor's reserved words

// The process settings the program makes first thing in main(), before the application object;
// benchmarks make the same ones.
void PrepareProcess();
// Creates the registry object, the folders and the lists; run before the main window exists.
void InitSharedServices();
void FinalizeSharedServices();
// Copies the files of folder from that folder to lacks: what ships with the program (the sample
// sources) reaches a new data folder, and what the user changed there is kept.
void CopyMissingFiles(const QString& from, const QString& to);

// The silent abort: ends an action without a message. Every boundary where Qt calls our code
// catches it and lets it go; any other exception there is shown in the exception box.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};
[[noreturn]] void Abort();

// An error with a message for the user.
class EzqError : public std::runtime_error {
public:
    explicit EzqError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// What an error says to the user: the program's or the server's own message. An error of the C++
// library (a fault of the program) is told in the program's words; its own text, meaningless to a
// user, goes to the program's log.
QString ErrorText(const std::exception& e);

// Text and identifier helpers.
QString TrimBlanks(const QString& s);
// TrimBlanks without a copy: blank, TAB, CR and LF off both ends.
QStringView TrimBlanksView(QStringView s);
QString CopyRange(const QString& s, int fromIndex, int toIndex);
int PosFrom(const QString& sub, const QString& s, int offset);
bool InStrList(const QString& s, std::initializer_list<QString> items);
bool InStrListEx(const QString& s, std::initializer_list<QString> items, bool exact);
QString QuoteSingle(const QString& s);
// A name as SQL must hold it: quoted (inner quotes doubled) when it has lower-case letters, "-",
// a bracket, anything beyond A-Z, 0-9, _, $ and # or is a reserved word, or when UseLowerName is
// on; a name already quoted stays as it is only when the whole of it is one quoted name.
QString QuoteName(const QString& name);
// schema.name, each part as QuoteName gives it.
QString QuoteQualified(const QString& schema, const QString& name);
// A name written into a comment ("--" or "/* */"), as QuoteName gives it and on one line: a line
// break is shown as \r or \n and "*/" as *\/, so that no name can end the comment.
QString CommentName(const QString& name);
QString UnquoteName(const QString& name);
// A name as one component of a file path, one to one: / * ? \ : < > | " and control characters
// become "%" and two hex digits (as does a "%" followed by two hex digits), and the first dot of
// "." or ".." too; any other name comes out as it is.
QString SafeFileName(const QString& s);
int ByteWidth(const QString& s);
QString StrToHex(const QString& s, int maxBytes);
double VarToFloatDef(const QVariant& v, double defaultValue);
// S read as a decimal number ("." as the decimal point, blanks around it, optional sign and
// exponent); defaultValue when S is no such number, an empty S included.
double StrToFloatOrDefault(const QString& s, double defaultValue);
// A number in the general form with 15 significant digits: "0.1", "-2.5", "1E20", "1.5E-5".
QString FloatToStr(double value);
// True when nothing is left of s once blanks and control characters are taken off both ends.
bool IsBlankText(const QString& s);

// Rounds to the nearest integer, a half to the even neighbour (2.5 gives 2, 3.5 gives 4); values
// beyond the 64-bit range give its limits, NaN gives 0.
qint64 Round(double value);
int VarToIntDef(const QVariant& v, int defaultValue);
QDateTime VarToDateTimeDef(const QVariant& v, const QDateTime& defaultValue);
// When the script option NullLine is on, deletes the lines that are exactly empty (a line of
// blanks stays); otherwise leaves the lines alone.
void RemoveEmptyLines(QStringList& lines);

// The schema prefix ("SCOTT.") of a generated statement: always in a window; in script text by
// the script option Owner (0 always, 1 for other users than the logged-on one, 2 when the schema
// differs from Other, the object's own schema, else never). Never for a blank schema.
struct TPrefixRule {
    bool Script = false;
    int Owner = 0;
    QString LoginUser;
    QString Of(const QString& Schema, const QString& Other) const;
    QString Of(const QString& Schema) const { return Of(Schema, Schema); }
};

// Object type codes and the dictionary's OBJECT_TYPE texts.
int ObjTypeCode(const QString& typeName);
QString ObjTypeName(int code);

// Files and folders.
QString UniqueFileName(const QString& fileName);
QString AddBackslash(const QString& path);

// The wait cursor for as long as it lives; the cursor before it comes back whatever happens.
class TWaitCursor {
public:
    explicit TWaitCursor(Qt::CursorShape shape = Qt::WaitCursor);
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};
// The cursor while a statement runs on the server.
inline constexpr Qt::CursorShape kSQLWait = Qt::BusyCursor;

// One favourite object of the workspace pane: the object, its owner and the connection (user
// " @ " database) it was added through. ObjectType, ObjectName, Schema and Connect identify an
// entry; Title is free text.
struct TzqWorkSpace {
    int ObjectType = 45;
    QString Title;
    QString Schema;
    QString ObjectName;
    QString Connect;
    // The entry's subkey under WORKSPACE; empty until it is stored.
    QString Key;
};
// The workspace entries, as last read from or written to the settings (key WORKSPACE).
extern QList<TzqWorkSpace> WorkSpaceList;
// WorkSpaceList := the stored entries, one subkey each, named by a number, in the order of the
// numbers; what other running copies stored since counts too.
void LoadWorkSpace();
// Stores the changes of WorkSpaceList since it was last loaded or saved, in one write: the
// subkeys of entries removed go, entries changed are written, new entries take the next free
// number. Entries that another running copy stored, changed or removed since stay as it left
// them. A failing write leaves the file as it was.
void SaveWorkSpace();
