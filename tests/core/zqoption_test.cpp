/*
 * Checks how the option records are loaded from and saved to the settings store. The Entries table
 * ties the place of a stored value to its kind, its default and a reader for the global field, and
 * kPasswords does the like for passwords. Helpers turn an entry into its default, a changed value
 * or its stored form, so most tests are loops over the tables. A test puts values in with Store,
 * loads them with LoadFresh and compares the fields, or saves and looks at the result with Stored.
 * The records are globals shared between tests, so a test loads before it relies on them.
 */
#include "core/zqoption.h"

#include "main/fmain.h"
#include "core/zqdatetime.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "platform/registrystore.h"
#include "platform/secretstore.h"
#include "support/zqtest.h"

#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

using zq::RegValue;

// How a value is kept. Text values read empty as empty, Required ones as their default.
enum Kind { Bool, Int, Enum, Text, Required, List, Date, BoolNotWritten, TextNotWritten };

// Describes one stored value: where it lies, how it is encoded, what a load gives without it, and
// how to read the field it ends up in. Key and name are needed together, since names such as
// UserID and LogFile occur under several keys.
struct Entry {
    const char* key; // subkey of the root; "" for the root itself
    const char* name;
    Kind kind;
    // The placeholders stay in the table and are filled in by Default at each call, so the table
    // does not depend on the folders known when it was built.
    QVariant def; // "{doc}" and "{data}" stand for the documents and data folders
    // Reads the field at the moment of the call. A copy taken while building the table would keep
    // showing the value from before the load.
    std::function<QVariant()> field;
};

// Wraps the field expression in a lambda that captures nothing, which works because the records
// are globals. A default containing commas, such as the QDateTime one, passes as a single argument
// because its commas lie inside parentheses.
#define E(key, name, kind, def, field) {key, name, kind, QVariant(def), [] { return QVariant(field); }}

// Every stored value of every record, as the settings file must hold it.
const std::vector<Entry>& Entries()
{
    // Built once, at the first call. Enumeration fields are cast to int so that they compare with
    // the integer defaults and with what Changed returns. A new option needs a row here, or the
    // exact comparison of value names after a save fails.
    static const std::vector<Entry> entries = {
        E("", "TreeSort", Int, 0, zqOption.TreeSort),
        E("", "ShowLevel0", Bool, true, zqOption.ShowLevel0),
        E("", "ShowLevel1", Bool, true, zqOption.ShowLevel1),
        E("", "TypeTable", Bool, true, zqOption.ShowTable),
        E("", "TypeIndex", Bool, true, zqOption.ShowIndex),
        E("", "TypeView", Bool, true, zqOption.ShowView),
        E("", "TypeJavaS", Bool, true, zqOption.ShowJavaS),
        E("", "TypeJavaC", Bool, true, zqOption.ShowJavaC),
        E("", "TypeJavaR", Bool, true, zqOption.ShowJavaR),
        E("", "TypeProc", Bool, true, zqOption.ShowProc),
        E("", "TypeFunc", Bool, true, zqOption.ShowFunc),
        E("", "TypePack", Bool, true, zqOption.ShowPack),
        E("", "TypePackB", Bool, true, zqOption.ShowPackB),
        E("", "TypeType", Bool, true, zqOption.ShowType),
        E("", "TypeTypeB", Bool, true, zqOption.ShowTypeB),
        E("", "TypeTrigger", Bool, true, zqOption.ShowTrigger),
        E("", "TypeSeq", Bool, true, zqOption.ShowSeq),
        E("", "TypeCluster", Bool, true, zqOption.ShowCluster),
        E("", "TypeSynonym", Bool, true, zqOption.ShowSynonym),
        E("", "TypeMView", Bool, true, zqOption.ShowMView),
        E("", "TypeMViewLog", Bool, true, zqOption.ShowMViewlog),
        E("", "TypeRefresh", Bool, true, zqOption.ShowRefresh),
        E("", "TypeDBLink", Bool, true, zqOption.ShowDBLink),
        E("", "TypeLibrary", Bool, true, zqOption.ShowLibrary),
        E("", "TypeConst", Bool, true, zqOption.ShowConst),
        E("", "OpenMode", Enum, 0, int(zqOption.OpenMode)),
        E("", "UserFirst", Bool, false, zqOption.UserFirst),
        E("", "TreeData", Bool, false, zqOption.TreeData),
        E("", "Progress", Bool, true, zqOption.Progress),
        E("", "RowSelect", Bool, false, zqOption.RowSelect),
        E("", "DelErr", Bool, false, zqOption.DelErr),
        E("", "Find", Bool, true, zqOption.Find),
        E("", "FindAuto", Bool, true, zqOption.FindAuto),
        E("", "DefaultAutoQuote", Bool, false, zqOption.DefaultAutoQuote),
        E("", "ShowDDL", Bool, false, zqOption.ShowDDL),
        E("", "CloseDDL", Bool, true, zqOption.CloseDDL),
        E("", "BackupData", Bool, true, zqOption.BackupData),
        E("", "PurgeTable", Bool, false, zqOption.PurgeTable),
        E("", "ShowStorageSource", Bool, true, zqOption.ShowStorageSource),
        E("", "ShowColumnSource", Bool, true, zqOption.ShowColumnSource),
        E("", "SaveBeforeSource", Bool, false, zqOption.SaveBeforeSrc),
        E("", "SaveBeforeSrcDialog", Bool, false, zqOption.SaveBeforeSrcDialog),
        E("", "SaveBeforeSrcRenum", Bool, false, zqOption.SaveBeforeSrcRenum),
        E("", "SaveBeforeSrcHead", Bool, false, zqOption.SaveBeforeSrcHead),
        E("", "SaveBeforeSrcDir", Required, "{data}", zqOption.SaveBeforeSrcDir),
        E("", "SaveAfterSource", Bool, false, zqOption.SaveAfterSrc),
        E("", "SaveAfterSrcDialog", Bool, false, zqOption.SaveAfterSrcDialog),
        E("", "SaveAfterSrcRenum", Bool, false, zqOption.SaveAfterSrcRenum),
        E("", "SaveAfterSrcHead", Bool, false, zqOption.SaveAfterSrcHead),
        E("", "SaveAfterSrcDir", Required, "{data}", zqOption.SaveAfterSrcDir),
        E("", "ShowFragment", Bool, false, zqOption.ShowFragment),
        E("", "DataFontSize", Int, 10, zqOption.DataFontSize),
        E("", "DataFontName", Required, "ＭＳ Gothic", zqOption.DataFontName),
        E("", "DataShowMode", Int, 0, zqOption.DataShowMode),
        E("", "DataColWidthV", Int, 30, zqOption.DataColWidthV),
        E("", "DataColWidthH", Int, 20, zqOption.DataColWidthH),
        E("", "ShowWhereGrid", Bool, true, zqOption.ShowWhereGrid),
        E("", "WhereAutoQuote", Bool, true, zqOption.WhereAutoQuote),
        E("", "ShowNull", Bool, true, zqOption.ShowNull),
        E("", "DefTopRecord", Int, 1000, zqOption.DefTopRecord),
        E("", "DateFormat", Required, "yyyy/MM/dd", zqOption.DateFormat),
        E("", "TimeFormat", Required, "HH:mm:ss", zqOption.TimeDelphi),
        E("", "DefaultDateFormat", Int, 0, zqOption.NLSDateFormat),
        E("", "AddStripe", Bool, true, zqOption.AddStripe),
        E("", "SQLBuf", Int, 32, zqOption.SQLBuf),
        E("", "UsePartial", Bool, true, zqOption.UsePartial),
        E("", "DiagramFontSize", Int, 9, zqOption.DiagramFontSize),
        E("", "DiagramFontName", Required, "ＭＳ Gothic", zqOption.DiagramFontName),
        E("", "GridFontSize", Int, 9, zqOption.GridFontSize),
        E("", "GridFontName", Required, "ＭＳ Gothic", zqOption.GridFontName),
        E("", "PasteTitle", Enum, 0, int(zqOption.PasteTitle)),
        E("", "PasteColumn", Int, 0, zqOption.PasteColumn),
        E("", "PasteDialog", Bool, false, zqOption.PasteDialog),
        E("", "FileDir", Required, "{doc}", zqOption.FileDir),
        E("", "ExcelDir", Required, "{doc}", zqOption.ExcelDir),
        E("", "ScrExecDir", Text, "", zqOption.ScrExecDir),
        E("", "ExcelSheet", Text, "", zqOption.ExcelSheet),
        E("", "ExcelForm", Text, "", zqOption.ExcelForm),
        E("", "ExcelTop", Int, 0, zqOption.ExcelTop),
        E("", "ExcelLeft", Int, 0, zqOption.ExcelLeft),
        E("", "ExcelFormMatrix", Text, "{data}xlsdef/zqmatrix.xls", zqOption.ExcelFormMatrix),
        E("", "ExcelMatrixRow", Int, 60, zqOption.ExcelMatrixRow),
        E("", "ExcelMatrixCol", Int, 30, zqOption.ExcelMatrixCol),
        E("", "ExcelTitle", Enum, 0, int(zqOption.ExcelTitle)),
        E("", "ExcelMode", Int, 0, zqOption.ExcelMode),
        E("", "ExcelRefresh", Bool, false, zqOption.ExcelRefresh),
        E("", "ExcelDialog", Bool, false, zqOption.ExcelDialog),
        E("", "CrossLevel", Int, 3, zqOption.CrossLevel),
        E("", "DataGenCommit", Int, 50, zqOption.DataGenCommit),
        E("", "OutputBuf", Int, 65535, zqOption.OutputBuf),
        E("", "PlanTable", Required, "PLAN_TABLE", zqOption.PlanTable),
        E("", "PlanTableID", Required, "ZQP", zqOption.PlanTableID),
        E("", "OracleHome", Text, "", zqOption.OracleHome),
        E("", "SQLPlus", Text, "", zqOption.SQLPlus),
        E("", "SQLPlusOP", Text, "", zqOption.SQLPlusOP),
        E("", "Terminal", Text, "", zqOption.Terminal),
        E("", "UpdateToCommit", Bool, true, zqOption.UpdateToCommit),
        E("", "UpdateMode", Bool, true, zqOption.UpdateMode),
        E("", "ScriptErrStop", Bool, false, zqOption.ScriptErrStop),
        E("", "ScriptCompDel", Bool, false, zqOption.ScriptCompDel),
        E("", "UserLowerName", Bool, false, zqOption.UseLowerName),
        E("", "DebugDialog", Bool, true, zqOption.DebugDialog),
        E("", "CodeAssist", Bool, true, zqOption.CodeAssist),
        E("", "TempDir", Required, "{data}temp/", zqOption.TempDir),
        E("", "PerformMode", Enum, 1, int(zqOption.PerformMode)),
        E("", "PerformDay", Int, 30, zqOption.PerformDay),
        E("", "PerformDialog", Bool, true, zqOption.PerformDialog),
        E("", "ExcelExt", TextNotWritten, "", zqOption.ExcelExt),
        E("", "CLOB_TO_CHAR", BoolNotWritten, false, zqOption.CLOB_TO_CHAR),
        E("", "CharacterSet", TextNotWritten, "UTF8", zqOption.CharacterSet),
        E("", "Encoding", Int, 2, zqOption.Encoding),
        E("", "NLS_LANG", Text, "", zqOption.NLS_LANG),
        E("", "AlertLogPas", List, QStringList(), zqOption.AlertLogPas),
        E("", "IdxRebuild", Int, 20, zqOption.IdxRebuild),
        E("", "SleepTime", Int, 70, zqOption.SleepTime),

        E("PRINTOPTION", "Orientation", Enum, 0, int(zqPrintOption.Orientation)),
        E("PRINTOPTION", "LeftMargin", Int, 20, zqPrintOption.MMLeftMargin),
        E("PRINTOPTION", "TopMargin", Int, 20, zqPrintOption.MMTopMargin),
        E("PRINTOPTION", "RightMargin", Int, 20, zqPrintOption.MMRightMargin),
        E("PRINTOPTION", "BottomMargin", Int, 20, zqPrintOption.MMBottomMargin),
        E("PRINTOPTION", "FontName", Required, "ＭＳ Gothic", zqPrintOption.FontName),
        E("PRINTOPTION", "FontSize", Int, 10, zqPrintOption.FontSize),

        E("TEXTOUT", "OneScript", Bool, false, ScriptOption.OneScript),
        E("TEXTOUT", "SubDir", Bool, false, ScriptOption.Dir),
        E("TEXTOUT", "SameName", Bool, true, ScriptOption.SameName),
        E("TEXTOUT", "Path", Required, "{doc}", ScriptOption.Path),
        E("TEXTOUT", "NameTable", List, QStringList(), ScriptOption.NameTable),
        E("TEXTOUT", "Schema", Int, 2, ScriptOption.Owner),
        E("TEXTOUT", "Index", Bool, false, ScriptOption.Index),
        E("TEXTOUT", "Insert", Bool, false, ScriptOption.Insert),
        E("TEXTOUT", "InsertMode", Int, 0, ScriptOption.InsertMode),
        E("TEXTOUT", "Pct", Bool, true, ScriptOption.Pct),
        E("TEXTOUT", "Trn", Bool, true, ScriptOption.Trn),
        E("TEXTOUT", "Tablespace", Bool, true, ScriptOption.TBS),
        E("TEXTOUT", "Storage", Bool, true, ScriptOption.Storage),
        E("TEXTOUT", "CacheLog", Bool, true, ScriptOption.CacheLog),
        E("TEXTOUT", "ViewCol", Bool, true, ScriptOption.ViewCol),
        E("TEXTOUT", "ViewForce", Bool, false, ScriptOption.ViewForce),
        E("TEXTOUT", "Grant", Bool, false, ScriptOption.Grant),
        E("TEXTOUT", "GrantMode", Int, 0, ScriptOption.GrantMode),
        E("TEXTOUT", "NullLine", Bool, false, ScriptOption.NullLine),

        E("EXPORT", "FileName", Text, "{doc}EXPDAT.DMP", ExpOption.ExpFile),
        E("EXPORT", "UserID", Text, "", ExpOption.UserID),
        E("EXPORT", "BufSize", Int, 4096, ExpOption.BufSize),
        E("EXPORT", "RecSize", Int, 1024, ExpOption.RecSize),
        E("EXPORT", "Grants", Bool, true, ExpOption.Grants),
        E("EXPORT", "Indexes", Bool, true, ExpOption.Indexes),
        E("EXPORT", "Rows", Bool, true, ExpOption.Rows),
        E("EXPORT", "Constraints", Bool, true, ExpOption.Constraints),
        E("EXPORT", "Compress", Bool, true, ExpOption.Compress),
        E("EXPORT", "IncType", Int, 0, ExpOption.IncType),
        E("EXPORT", "Record", Bool, true, ExpOption.Records),
        E("EXPORT", "Consistent", Bool, false, ExpOption.Consistent),
        E("EXPORT", "Statistics", Int, 0, ExpOption.Statics),
        E("EXPORT", "ExpPgm", Text, "", ExpOption.ExpPgm),
        E("EXPORT", "Background", Bool, false, ExpOption.Background),
        E("EXPORT", "LogFile", Text, "{doc}EXP.LOG", ExpOption.LogFile),

        E("IMPORT", "FileName", Text, "{doc}EXPDAT.DMP", ImpOption.ImpFile),
        E("IMPORT", "UserID", Text, "", ImpOption.UserID),
        E("IMPORT", "BufSize", Int, 4096, ImpOption.BufSize),
        E("IMPORT", "RecSize", Int, 1024, ImpOption.RecSize),
        E("IMPORT", "Grants", Bool, true, ImpOption.Grants),
        E("IMPORT", "Indexes", Bool, true, ImpOption.Indexes),
        E("IMPORT", "Rows", Bool, true, ImpOption.Rows),
        E("IMPORT", "Constraints", Bool, true, ImpOption.Constraints),
        E("IMPORT", "IncType", Int, 0, ImpOption.IncType),
        E("IMPORT", "IndexFile", Text, "", ImpOption.IndexFile),
        E("IMPORT", "Ignore", Bool, false, ImpOption.Ignore),
        E("IMPORT", "Commit", Bool, false, ImpOption.Commit),
        E("IMPORT", "Destroy", Bool, false, ImpOption.Destroy),
        E("IMPORT", "ImpPgm", Text, "", ImpOption.ImpPgm),
        E("IMPORT", "Background", Bool, false, ImpOption.Background),
        E("IMPORT", "LogFile", Text, "{doc}IMP.LOG", ImpOption.LogFile),
        E("IMPORT", "UserList", Text, "", ImpOption.UserList),
        E("IMPORT", "TableList", Text, "", ImpOption.TableList),

        E("EXPORT_DP", "ExpdpDirObj", Text, "", ExpdpOption.ExpdpDirObj),
        E("EXPORT_DP", "FileName", Text, "EXPDPDAT.DMP", ExpdpOption.ExpdpFile),
        E("EXPORT_DP", "UserID", Text, "", ExpdpOption.UserID),
        E("EXPORT_DP", "Grants", Bool, true, ExpdpOption.Grants),
        E("EXPORT_DP", "Indexes", Bool, true, ExpdpOption.Indexes),
        E("EXPORT_DP", "Rows", Bool, true, ExpdpOption.Rows),
        E("EXPORT_DP", "Constraints", Bool, true, ExpdpOption.Constraints),
        E("EXPORT_DP", "ExpPgm", Text, "", ExpdpOption.ExpPgm),
        E("EXPORT_DP", "Background", Bool, false, ExpdpOption.Background),
        E("EXPORT_DP", "ExpdpLogDirObj", Text, "", ExpdpOption.ExpdpLogDirObj),
        E("EXPORT_DP", "LogFile", Text, "EXPDP.LOG", ExpdpOption.LogFile),

        E("IMPORT_DP", "ImpdpDirObj", Text, "", ImpdpOption.ImpdpDirObj),
        E("IMPORT_DP", "FileName", Text, "EXPDPDAT.DMP", ImpdpOption.ImpFile),
        E("IMPORT_DP", "UserID", Text, "", ImpdpOption.UserID),
        E("IMPORT_DP", "Grants", Bool, true, ImpdpOption.Grants),
        E("IMPORT_DP", "Indexes", Bool, true, ImpdpOption.Indexes),
        E("IMPORT_DP", "Rows", Bool, true, ImpdpOption.Rows),
        E("IMPORT_DP", "Constraints", Bool, true, ImpdpOption.Constraints),
        E("IMPORT_DP", "ImpdpInfoDirObj", Text, "", ImpdpOption.ImpdpInfoDirObj),
        E("IMPORT_DP", "IndexFile", Text, "", ImpdpOption.IndexFile),
        E("IMPORT_DP", "Ignore", Bool, false, ImpdpOption.Ignore),
        E("IMPORT_DP", "IgnoreItem", Int, 0, ImpdpOption.IgnoreItem),
        E("IMPORT_DP", "Destroy", Bool, false, ImpdpOption.Destroy),
        E("IMPORT_DP", "ImpPgm", Text, "", ImpdpOption.ImpPgm),
        E("IMPORT_DP", "Background", Bool, false, ImpdpOption.Background),
        E("IMPORT_DP", "ImpdpLogDirObj", Text, "", ImpdpOption.ImpdpLogDirObj),
        E("IMPORT_DP", "LogFile", Text, "IMPDP.LOG", ImpdpOption.LogFile),
        E("IMPORT_DP", "UserList", Text, "", ImpdpOption.UserList),
        E("IMPORT_DP", "TableList", Text, "", ImpdpOption.TableList),

        E("LOADER", "SaveDir", Required, "{doc}", LoaderOption.SaveDir),
        E("LOADER", "WriteCtlFile", Bool, true, LoaderOption.WriteCtlFile),
        E("LOADER", "WriteDataFile", Bool, true, LoaderOption.WriteDataFile),
        E("LOADER", "ControlFile", Text, "", LoaderOption.ControlFile),
        E("LOADER", "DataFile", Text, "", LoaderOption.DataFile),
        E("LOADER", "LogFile", Text, "", LoaderOption.LogFile),
        E("LOADER", "BadFile", Text, "", LoaderOption.BadFile),
        E("LOADER", "DiscardFile", Text, "", LoaderOption.DiscardFile),
        E("LOADER", "UserID", Text, "", LoaderOption.UserID),
        E("LOADER", "Discard", Int, 0, LoaderOption.Discard),
        E("LOADER", "Skip", Int, 0, LoaderOption.Skip),
        E("LOADER", "Load", Int, 0, LoaderOption.Load),
        E("LOADER", "Errors", Int, 50, LoaderOption.Errors),
        E("LOADER", "Rows", Int, 64, LoaderOption.Rows),
        E("LOADER", "BindSize", Int, 65536, LoaderOption.BindSize),
        E("LOADER", "Direct", Bool, false, LoaderOption.Direct),
        E("LOADER", "Background", Bool, false, LoaderOption.Background),
        E("LOADER", "Loader", Text, "", LoaderOption.Loader),

        E("STATSPACK", "STATSPACK", Text, "", StatsOption.StatsPack),
        E("STATSPACK", "REPORT", Text, "{doc}REPORT.LST", StatsOption.Report),
        E("STATSPACK", "PURGE", Text, "", StatsOption.Purge),
        E("STATSPACK", "TRUNCATE", Text, "", StatsOption.Truncate),

        E("TRACE", "Path", List, QStringList(), TrcOption.Path),
        E("TRACE", "TKPROF", Bool, false, TrcOption.TKProf),
        E("TRACE", "Explan", Bool, true, TrcOption.ExplainPlan),
        E("TRACE", "PlanUser", Text, "", TrcOption.PlanUserID),
        E("TRACE", "PlanTable", Text, "", TrcOption.PlanTable),
        E("TRACE", "Aggregate", Bool, true, TrcOption.Aggregate),
        E("TRACE", "Sys", Bool, false, TrcOption.Sys),
        E("TRACE", "Sort", Text, "", TrcOption.Sort),
        E("TRACE", "Print", Text, "", TrcOption.Print),
        E("TRACE", "TrcPgm", Required, "/bin/tkprof", TrcOption.TrcPgm), // no Oracle home found

        E("COMP", "Equrl", Bool, true, CompOption.Equrl),
        E("COMP", "NotEqurl", Bool, true, CompOption.NotEqurl),
        E("COMP", "Only1", Bool, true, CompOption.Only1),
        E("COMP", "Only2", Bool, true, CompOption.Only2),

        E("PERFORM", "LastAutoSave", Date, QDateTime(QDate(1899, 12, 30), QTime(0, 0)), LastAutoSave),
        E("LOCK", "AlertPath", List, QStringList(), LockAlertPath),

        E("FORMAT", "Indent", Int, 4, FormatOption.Indent),
        E("FORMAT", "ItemReturn", Int, 0, FormatOption.ItemReturn),
        E("FORMAT", "ReservePos", Int, 0, FormatOption.ReservePos),
        E("FORMAT", "CommaPos", Int, 0, FormatOption.CommaPos),
        E("FORMAT", "AndPos", Int, 0, FormatOption.AndPos),
        E("FORMAT", "ReserveTrans", Int, 0, FormatOption.ReserveTrans),
        E("FORMAT", "ItemTrans", Int, 0, FormatOption.ItemTrans),

        E("DBTEST", "Session", Int, 10, DBTestOption.Session),
        E("DBTEST", "SpanTime", Int, 0, DBTestOption.SpanTime),
        E("DBTEST", "UserId", Text, "", DBTestOption.UserId),
        E("DBTEST", "Error", Bool, true, DBTestOption.Error),
    };
    return entries;
}

#undef E

// The passwords: kept by the secret store, never in the file.
struct PasswordEntry {
    // The subkey and value name under which the store holds a marker or an empty string in place
    // of the password.
    const char* key;
    const char* name;
    // A pointer rather than a reader function, because the tests set and clear the passwords as
    // well as read them.
    QString* field;
};

// The value names are not uniform: TRACE uses PlanPass and DBTEST uses Password, the others Pass.
// These values are missing from Entries because their stored form does not follow from the field.
const PasswordEntry kPasswords[] = {
    {"EXPORT", "Pass", &ExpOption.Pass},        {"IMPORT", "Pass", &ImpOption.Pass},
    {"EXPORT_DP", "Pass", &ExpdpOption.Pass},   {"IMPORT_DP", "Pass", &ImpdpOption.Pass},
    {"LOADER", "Pass", &LoaderOption.Pass},     {"TRACE", "PlanPass", &TrcOption.PlanPass},
    {"DBTEST", "Password", &DBTestOption.Password},
};

// The subkeys a load creates, without the root. Their number plus one for the root must equal the
// number of distinct keys in Entries, so a new key has to be added in both places.
const char* const kOptionKeys[] = {"PRINTOPTION", "TEXTOUT", "EXPORT", "IMPORT", "EXPORT_DP", "IMPORT_DP",
                                   "LOADER", "STATSPACK", "TRACE", "COMP", "PERFORM", "LOCK", "FORMAT",
                                   "DBTEST"};

// An empty key gives the root itself, without a trailing backslash; EXPORT gives the root followed
// by \EXPORT.
QString KeyPath(const QString& key)
{
    return key.isEmpty() ? kRegRoot : kRegRoot + "\\" + key;
}

// The overload without arguments gives access to the current user's store; the one with three
// arguments below writes a value into it.
zq::RegistryStore& Store()
{
    return zq::RegistryStore::instance(zq::RegistryStore::CurrentUser);
}

// Gives an empty optional for a value that does not exist. Compared with a RegValue that counts as
// unequal, so a missing value fails a check instead of passing for an empty string.
std::optional<RegValue> Stored(const char* key, const char* name)
{
    return Store().value(KeyPath(key), name);
}

// Writes the raw value past the option code, which lets a test store a kind that SaveOption would
// not write, such as text where a number belongs.
void Store(const char* key, const char* name, const RegValue& v)
{
    Store().setValue(KeyPath(key), name, v);
}

// Names the entry in a failure message, for example EXPORT\BufSize. Entries of the root start with
// the backslash.
QString Label(const Entry& e)
{
    return QString("%1\\%2").arg(e.key, e.name);
}

// Gives the value a field should hold when nothing usable is stored. The folder replaces the
// placeholder without a separator being added, so for {data}temp/ the folder text has to bring its
// own trailing slash.
QVariant Default(const Entry& e)
{
    // Only text defaults can contain placeholders; numbers, lists and dates go back with their
    // type unchanged, which the comparison with the field needs.
    if (e.def.typeId() != QMetaType::QString)
        return e.def;
    return QVariant(e.def.toString().replace("{doc}", DocumentsFolder).replace("{data}", DataFolder));
}

// The two NotWritten kinds are read at a load but skipped by a save, so they stay out of the set
// of names expected after one.
bool Written(const Entry& e)
{
    return e.kind != BoolNotWritten && e.kind != TextNotWritten;
}

// The value a field of this kind holds when loaded from v, as the entry's field gives it.
RegValue AsStored(const Entry& e, const QVariant& v)
{
    // Must match byte for byte what SaveOption writes, as the results are compared with the store
    // directly.
    switch (e.kind) {
    // Written as 1 or 0, although a load takes other numbers as true too: a stored -1 gives true
    // in the test of the never written values.
    case Bool: case BoolNotWritten: return RegValue::fromInteger(v.toBool() ? 1 : 0);
    case Int: case Enum: return RegValue::fromInteger(v.toInt());
    // The break stands between the items and not after the last one, so two items give one CRLF.
    case List: return RegValue::fromString(v.toStringList().join("\r\n"));
    // A date is kept as the 8 bytes of a double, lowest byte first whatever the machine's byte
    // order. The array must have its full size beforehand, since qToLittleEndian writes straight
    // into it.
    case Date: {
        QByteArray bytes(8, '\0');
        qToLittleEndian(DateTimeToDouble(v.toDateTime()), bytes.data());
        return RegValue::fromBinary(bytes);
    }
    // Covers Text, Required and TextNotWritten, which differ in how an empty value is read but not
    // in how the text is stored.
    default: return RegValue::fromString(v.toString());
    }
}

// A value of the right kind that differs from the default.
QVariant Changed(const Entry& e)
{
    // The result must be a value the load accepts, or the field would fall back to its default and
    // the round trip would fail.
    switch (e.kind) {
    case Bool: case BoolNotWritten: return !e.def.toBool();
    // Turns a BufSize of 4096 into 4103 and a Schema of 2 into 9. Entries of kind Int are thus
    // expected back without any range check, in contrast to those of kind Enum.
    case Int: return e.def.toInt() + 7;
    case Enum: return e.def.toInt() == 0 ? 1 : 0; // every enumeration has a 0 and a 1
    // The text outside ASCII shows that the encoding survives the file. The items contain an
    // equals sign, like the name and path pairs such lists hold, and one contains the entry's
    // name, so two lists mixed up are noticed.
    case List: return QStringList{QString("库=%1").arg(e.name), "b=/x"};
    // A leap day with a time down to the second, so both the day and the fraction of the stored
    // double matter.
    case Date: return QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30));
    default: return QString("值 %1").arg(e.name);
    }
}

// Reloads the registry before the options, so the fields reflect the stored settings as they would
// at a new start. Tests call it after Store or SaveOption.
void LoadFresh()
{
    zqtest::ReloadRegistry();
    LoadOption();
}

// Starts from a registry without settings. Every field has to receive its default even though no
// value is found, and the passwords have to be empty.
TEST(Option, FirstStartGivesTheDefaultsAndWritesOnlyTheVersion)
{
    LoadOption();
    for (const Entry& e : Entries())
        EXPECT_EQ(e.field(), Default(e)) << qPrintable(Label(e));
    for (const PasswordEntry& p : kPasswords)
        EXPECT_TRUE(p.field->isEmpty()) << p.key << " " << p.name;

    // Nothing but the version stamp is written before a normal close; the keys exist empty.
    zqtest::ReloadRegistry();
    // An exact list, so a load that wrote back even one default would fail here.
    EXPECT_EQ(Store().valueNames(kRegRoot), QStringList{"Version"});
    EXPECT_EQ(Stored("", "Version"), RegValue::fromInteger(80004));
    for (const char* key : kOptionKeys) {
        // The keys are created by the load although no values are put in them; existence and
        // emptiness are therefore checked separately.
        EXPECT_TRUE(Store().keyExists(KeyPath(key))) << key;
        EXPECT_TRUE(Store().valueNames(KeyPath(key)).isEmpty()) << key;
    }
}

// Saves untouched defaults and compares in both directions: each expected value must be there in
// its stored form, and no name may be there that the tables do not list.
TEST(Option, ANormalCloseWritesEveryValueWithItsDefault)
{
    LoadOption();
    SaveOption();
    zqtest::ReloadRegistry();

    // Collects the expected names for each key as the loops go; a set, because the order in which
    // the store lists its names does not matter.
    std::map<QString, std::set<QString>> expected;
    for (const Entry& e : Entries()) {
        // A value that is never written must be absent altogether, not present with its default.
        // Skipping it here also keeps it out of the expected names.
        if (!Written(e)) {
            EXPECT_FALSE(Stored(e.key, e.name).has_value()) << "never written: " << qPrintable(Label(e));
            continue;
        }
        expected[e.key].insert(e.name);
        EXPECT_EQ(Stored(e.key, e.name), AsStored(e, Default(e))) << qPrintable(Label(e));
    }
    for (const PasswordEntry& p : kPasswords) {
        expected[p.key].insert(p.name);
        // An empty password is stored as an empty string. The marker is written only when the
        // secret store holds something.
        EXPECT_EQ(Stored(p.key, p.name), RegValue::fromString(QString())) << p.key << " " << p.name;
    }
    // The version stamp belongs to no option record and has no row in Entries, so it is added by
    // hand.
    expected[""].insert("Version");
    // Exactly these values and no others, in every key.
    EXPECT_EQ(expected.size(), std::size(kOptionKeys) + 1);
    // Comparing whole sets catches surplus names as well as missing ones.
    for (const auto& [key, names] : expected) {
        const QStringList stored = Store().valueNames(KeyPath(key));
        EXPECT_EQ(std::set<QString>(stored.begin(), stored.end()), names) << qPrintable(key);
    }
    // The value names are the ones on disk, not the field names.
    const QString file = zqtest::RegistryFileText();
    // These names differ from the fields behind them: UserLowerName holds UseLowerName, and SubDir
    // holds Dir. Renaming a field must not rename its stored value, or existing settings would no
    // longer be found.
    for (const char* onDisk : {"\"UserLowerName\"", "\"TimeFormat\"", "\"DefaultDateFormat\"", "\"SubDir\"", "\"Explan\""})
        EXPECT_TRUE(file.contains(onDisk)) << onDisk;
}

TEST(Option, StoredValuesAreReadBackAndWrittenBackUnchanged)
{
    // Stores a value unlike the default in each entry, including the kinds that are not written,
    // since those are still read. A field tied to the wrong name would show up as a default or as
    // another entry's text.
    for (const Entry& e : Entries())
        Store(e.key, e.name, AsStored(e, Changed(e)));
    LoadFresh();
    for (const Entry& e : Entries())
        EXPECT_EQ(e.field(), Changed(e)) << qPrintable(Label(e));

    SaveOption();
    zqtest::ReloadRegistry();
    // This holds for the NotWritten kinds as well: the save does not touch them, so what was
    // stored before the load is still there.
    for (const Entry& e : Entries())
        EXPECT_EQ(Stored(e.key, e.name), AsStored(e, Changed(e))) << qPrintable(Label(e));
}

TEST(Option, NeverWrittenValuesKeepWhatWasSetByHand)
{
    Store("", "ExcelExt", RegValue::fromString(".XLSX"));
    // Any number that is not 0 counts as true, and the exact -1 must survive; a save that rewrote
    // the value would turn it into 1.
    Store("", "CLOB_TO_CHAR", RegValue::fromInteger(-1));
    Store("", "CharacterSet", RegValue::fromString("ZHS16GBK"));
    LoadFresh();
    EXPECT_EQ(zqOption.ExcelExt, ".XLSX");
    EXPECT_TRUE(zqOption.CLOB_TO_CHAR);
    EXPECT_EQ(zqOption.CharacterSet, "ZHS16GBK");

    // The fields are changed after the load so that a save which did write them would leave other
    // values in the store than those checked below.
    zqOption.ExcelExt = ".XLS";
    zqOption.CLOB_TO_CHAR = false;
    zqOption.CharacterSet = "UTF8";
    SaveOption();
    zqtest::ReloadRegistry();
    EXPECT_EQ(Stored("", "ExcelExt"), RegValue::fromString(".XLSX"));
    EXPECT_EQ(Stored("", "CLOB_TO_CHAR"), RegValue::fromInteger(-1));
    EXPECT_EQ(Stored("", "CharacterSet"), RegValue::fromString("ZHS16GBK"));
}

// Gives each entry a value of another kind, or of a wrong length, and expects the same result as
// for a missing one. No conversion between text and numbers may take place.
TEST(Option, AValueOfTheWrongKindOrAnUnreadableOneGivesTheDefault)
{
    for (const Entry& e : Entries()) {
        switch (e.kind) {
        case Bool: case BoolNotWritten: case Int: case Enum:
            // The text 1 must not be read as the number 1; entries whose default is false, or a
            // number other than 1, would reveal it.
            Store(e.key, e.name, RegValue::fromString("1"));
            break;
        case Date: // not the 8 bytes of a date-time
            Store(e.key, e.name, RegValue::fromBinary(QByteArray(4, '\x01')));
            break;
        default:
            // An integer under a text or list entry must not come back as the text 5.
            Store(e.key, e.name, RegValue::fromInteger(5));
        }
    }
    for (const PasswordEntry& p : kPasswords)
        Store(p.key, p.name, RegValue::fromInteger(5));
    LoadFresh();
    for (const Entry& e : Entries())
        EXPECT_EQ(e.field(), Default(e)) << qPrintable(Label(e));
    for (const PasswordEntry& p : kPasswords)
        EXPECT_TRUE(p.field->isEmpty()) << p.key << " " << p.name;
}

// Separates Text from Required. An empty export LogFile stays empty although its default is a
// path, while an empty DateFormat becomes yyyy/MM/dd again.
TEST(Option, AnEmptyStringStaysEmptyUnlessTheValueCannotBeEmpty)
{
    for (const Entry& e : Entries())
        if (e.kind == Text || e.kind == TextNotWritten || e.kind == Required || e.kind == List)
            Store(e.key, e.name, RegValue::fromString(QString()));
    LoadFresh();
    for (const Entry& e : Entries()) {
        if (e.kind == Required) {
            EXPECT_EQ(e.field(), Default(e)) << qPrintable(Label(e));
        } else if (e.kind == Text || e.kind == TextNotWritten) {
            EXPECT_EQ(e.field(), QString()) << qPrintable(Label(e));
        } else if (e.kind == List) {
            EXPECT_EQ(e.field(), QStringList()) << qPrintable(Label(e));
        }
    }
}

TEST(Option, AnEnumerationOutsideItsRangeReadsAsTheDefault)
{
    // The numbers lie above the range, below it, just past its end and far outside. PerformMode
    // has 1 as its default, so the fallback is the entry's own default and not simply 0.
    Store("", "OpenMode", RegValue::fromInteger(5));
    Store("", "PasteTitle", RegValue::fromInteger(-1));
    Store("", "PerformMode", RegValue::fromInteger(2));
    Store("PRINTOPTION", "Orientation", RegValue::fromInteger(200));
    Store("", "ExcelTitle", RegValue::fromInteger(2)); // the last one is in range
    LoadFresh();
    EXPECT_EQ(zqOption.OpenMode, omDefine);
    EXPECT_EQ(zqOption.PasteTitle, tmColumnName);
    EXPECT_EQ(zqOption.PerformMode, pmNone);
    EXPECT_EQ(zqPrintOption.Orientation, QPageLayout::Portrait);
    EXPECT_EQ(zqOption.ExcelTitle, tmNone);
}

TEST(Option, StringListsSplitAtAnyLineBreakAndAreWrittenWithCrLf)
{
    // The break after the last item must not add an empty third one, and CR with LF counts as one
    // break, not two.
    Store("", "AlertLogPas", RegValue::fromString("ORCL=/u01/trace\r\nTEST=/u02\r\n"));
    // Mixes a lone LF with a lone CR; both split the text, and the save below turns them into
    // CRLF.
    Store("TEXTOUT", "NameTable", RegValue::fromString("A=T1\nB=T2\rC=T3"));
    LoadFresh();
    EXPECT_EQ(zqOption.AlertLogPas, QStringList({"ORCL=/u01/trace", "TEST=/u02"}));
    EXPECT_EQ(ScriptOption.NameTable, QStringList({"A=T1", "B=T2", "C=T3"}));
    SaveOption();
    EXPECT_EQ(Stored("TEXTOUT", "NameTable"), RegValue::fromString("A=T1\r\nB=T2\r\nC=T3"));
}

TEST(Option, PasswordsAreKeptByTheSecretStoreAndNeverInTheFile)
{
    LoadOption();
    // Builds each password from its key and name, so that two passwords exchanged on the way are
    // noticed.
    for (const PasswordEntry& p : kPasswords)
        *p.field = QString("秘密-%1-%2").arg(p.key, p.name);
    SaveOption();
    const QString file = zqtest::RegistryFileText();
    for (const PasswordEntry& p : kPasswords) {
        EXPECT_FALSE(file.contains(*p.field)) << p.key;
        // The encoded form must not reach the file either. Its first 20 characters are enough to
        // find it, even if the rest were broken up or altered.
        EXPECT_FALSE(file.contains(EncodePassword(*p.field).left(20))) << p.key;
        // The file keeps a fixed marker in place of the password, which shows that the secret
        // store has one for this value.
        EXPECT_EQ(Stored(p.key, p.name), RegValue::fromString(kSecretMarker)) << p.key;
    }
    // Empties the fields so that the comparison after the load cannot succeed on values left over
    // from before.
    for (const PasswordEntry& p : kPasswords)
        p.field->clear();
    LoadFresh();
    for (const PasswordEntry& p : kPasswords)
        EXPECT_EQ(*p.field, QString("秘密-%1-%2").arg(p.key, p.name));

    // A password cleared by the user is dropped from the secret store as well.
    ExpOption.Pass.clear();
    // This save has to treat the empty field as a deletion, because the password was read properly
    // before. The import password shows that the others are untouched.
    SaveOption();
    LoadFresh();
    EXPECT_TRUE(ExpOption.Pass.isEmpty());
    EXPECT_EQ(ImpOption.Pass, "秘密-IMPORT-Pass");
}

TEST(Option, WithoutASecretServiceNoPasswordIsKept)
{
    auto store = std::make_unique<zq::MemorySecretStore>();
    // Set before the store becomes the shared instance and before the load, so both the load and
    // the save meet an unavailable service.
    store->available = false;
    zq::SecretStore::setInstance(std::move(store));
    LoadOption();
    DBTestOption.Password = "load-test-secret";
    TrcOption.PlanPass = "plan-secret";
    SaveOption();
    const QString file = zqtest::RegistryFileText();
    EXPECT_FALSE(file.contains("load-test-secret"));
    EXPECT_FALSE(file.contains("plan-secret"));
    // The passwords given above are lost at this point: the file has no copy to fall back on, so
    // the fields come back empty.
    LoadFresh();
    EXPECT_TRUE(DBTestOption.Password.isEmpty());
    EXPECT_TRUE(TrcOption.PlanPass.isEmpty());
}

// An empty field can mean a password the user cleared or one that could not be read. Only the
// first may delete the stored one, so the save has to remember which passwords the load failed to
// read.
TEST(Option, APasswordThatCouldNotBeReadIsLeftAloneAtTheSave)
{
    LoadOption();
    for (const PasswordEntry& p : kPasswords)
        *p.field = QString("kept-%1").arg(p.key);
    SaveOption();

    // A session whose secret service is locked reads no passwords ...
    auto locked = std::make_unique<zq::MemorySecretStore>();
    // Ownership passes to the shared instance below, so this plain pointer is kept to switch the
    // service on again later.
    auto* store = locked.get();
    // Copies the secrets saved above before the old store is replaced. The cast relies on the
    // current instance being a MemorySecretStore too.
    store->secrets = static_cast<zq::MemorySecretStore&>(zq::SecretStore::instance()).secrets;
    store->available = false;
    zq::SecretStore::setInstance(std::move(locked));
    LoadFresh();
    EXPECT_TRUE(ExpOption.Pass.isEmpty());
    ImpOption.Pass = "typed anew"; // ... and the user gives one again, which is kept.
    // The service answers again before the save. The fields left empty by the failed load must not
    // delete anything now, while the newly typed import password has to replace the old one.
    store->available = true;
    SaveOption();

    LoadFresh();
    for (const PasswordEntry& p : kPasswords) {
        // Compares addresses, so just the IMPORT entry is left out; IMPORT_DP is a different field
        // and must still have its old password.
        if (p.field != &ImpOption.Pass) {
            EXPECT_EQ(*p.field, QString("kept-%1").arg(p.key)) << p.key;
        }
    }
    EXPECT_EQ(ImpOption.Pass, "typed anew");
}

TEST(Option, TheVersionStampDiscardsOldWindowLayoutsOnce)
{
    // 0 stands for no stamp at all, as nothing is stored for it. It has to come first: the load
    // stamps 80004, and a second round without a stamp of its own would then discard nothing.
    for (int version : {0, 80003}) {
        zqtest::ReloadRegistry();
        if (version)
            Store("", "Version", RegValue::fromInteger(version));
        Store("GUI\\MAIN", "Left", RegValue::fromInteger(10));
        LoadFresh();
        zqtest::ReloadRegistry();
        // The whole GUI key goes, not just the MAIN subkey that was filled.
        EXPECT_FALSE(Store().keyExists(KeyPath("GUI"))) << version;
        EXPECT_EQ(Stored("", "Version"), RegValue::fromInteger(80004));
    }
    // With the current stamp in place the same layout value survives a load, so the clearing
    // happens once and not at each start.
    Store("GUI\\MAIN", "Left", RegValue::fromInteger(10));
    LoadFresh();
    EXPECT_EQ(Stored("GUI\\MAIN", "Left"), RegValue::fromInteger(10));
}

TEST(Option, TheSessionDateMaskFollowsTheLoadedFormats)
{
    // nls selects the mask: 0 gives none, 1 date and time, 2 the date alone. The time part is
    // translated, with minutes becoming mi and hours becoming hh24, or hh when the format has an
    // AM/PM marker.
    const struct {
        int nls;
        const char* time;
        const char* mask;
    } cases[] = {
        {0, "HH:mm:ss", ""},
        {1, "HH:mm:ss", "yyyy/MM/dd hh24:mi:ss"},
        {1, "hh:mm", "yyyy/MM/dd hh24:mi"},
        {1, "H:mm:ss", "yyyy/MM/dd hh24:mi:ss"}, // a lone H is no element of a mask
        {1, "h:mm:ss AM/PM", "yyyy/MM/dd hh:mi:ss AM"},
        {2, "HH:mm:ss", "yyyy/MM/dd"},
    };
    for (const auto& c : cases) {
        // The date format is not stored here, so its default yyyy/MM/dd appears in the masks.
        Store("", "TimeFormat", RegValue::fromString(c.time));
        Store("", "DefaultDateFormat", RegValue::fromInteger(c.nls));
        LoadFresh();
        EXPECT_EQ(SessionDateMask(zqOption), c.mask) << c.time;
    }
}

TEST(Option, LoadingSetsTheProcessDateAndTimeFormats)
{
    // In these formats mm is the month and nn the minutes, as the last check shows with 03 and 07.
    Store("", "DateFormat", RegValue::fromString("yyyy-mm-dd"));
    Store("", "TimeFormat", RegValue::fromString("hh:nn"));
    LoadFresh();
    EXPECT_EQ(FormatSettings.ShortDateFormat, "yyyy-mm-dd");
    EXPECT_EQ(FormatSettings.LongDateFormat, "yyyy-mm-dd");
    EXPECT_EQ(FormatSettings.ShortTimeFormat, "hh:nn");
    EXPECT_EQ(FormatSettings.LongTimeFormat, "hh:nn");
    // The result has no seconds, because the time format just loaded has none. The formatting thus
    // follows the process-wide settings and not the options directly.
    EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2024, 3, 5), QTime(14, 7))), "2024-03-05 14:07");
}

// Without a stored TrcPgm the default is the Oracle home followed by bin/tkprof. The home brings
// its own trailing slash here; the table's /bin/tkprof is the result when no home was found.
TEST(Option, TheTkprofDefaultLiesUnderTheMachinesOracleHome)
{
    const QString saved = RegistryOracleHome;
    RegistryOracleHome = "/opt/oracle/product/19c/";
    LoadOption();
    EXPECT_EQ(TrcOption.TrcPgm, "/opt/oracle/product/19c/bin/tkprof");
    // Puts the global back for later tests. The check above is an EXPECT and does not leave the
    // function when it fails, so this line still runs.
    RegistryOracleHome = saved;
}

} // namespace
