/*
 * Keeps the program's options in global records and moves them between memory and the registry.
 * LoadOption and SaveOption each build an OptionIO that differs only in its direction flag and
 * then run the same lists of values, so one call such as io.Bool reads or writes a field depending
 * on that flag. The general options lie in the root key; RecordValues handles the other records,
 * each in its own subkey. AppRegistry must point to a registry object, and the folder globals used
 * in the defaults must be set, before either function runs.
 */
#include "core/zqoption.h"

#include "core/zqeditopt.h"
#include "platform/zqdataset.h"

#include "core/zqdatetime.h"
#include "core/zqreg.h"
#include "core/zqsub.h"

#include <QDir>

// Until LoadOption runs, these hold the initial values of their types, not the defaults listed
// further down: zqOption.DataFontSize, for example, is 0 here and becomes 10 when a load finds
// nothing stored.
TzqOption zqOption;
TzqPrintOption zqPrintOption;
TScriptOption ScriptOption;
TExpOption ExpOption;
TImpOption ImpOption;
TExpdpOption ExpdpOption;
TImpdpOption ImpdpOption;
TLoadOption LoaderOption;
TStatsOption StatsOption;
TTrcOption TrcOption;
TCompOption CompOption;
TFormatOption FormatOption;
TDBTestOption DBTestOption;
QDateTime LastAutoSave;
QStringList LockAlertPath;

// Works from the record passed in and does not read zqOption. With NLSDateFormat 1, DateFormat
// "yyyy/MM/dd" and TimeDelphi "HH:mm:ss", the text handed to OracleDateMask is "yyyy/MM/dd
// HH:mm:ss"; with 2 it is "yyyy/MM/dd". Besides 0, any number other than 1 and 2 gives the empty
// string, which matters because the field is loaded without a range check.
QString SessionDateMask(const TzqOption& option)
{
    switch (option.NLSDateFormat) {
    case 1: return OracleDateMask(option.DateFormat + u' ' + option.TimeDelphi);
    case 2: return OracleDateMask(option.DateFormat);
    default: return {};
    }
}

// Copies the two formats out of zqOption, so it has to run again whenever DateFormat or TimeDelphi
// changes; otherwise FormatSettings and DbFormats go on using the earlier text.
void ApplyDateTimeFormats()
{
    // The short and long forms get the same text, so it makes no difference which of the two a
    // conversion uses.
    FormatSettings.ShortDateFormat = FormatSettings.LongDateFormat = zqOption.DateFormat;
    FormatSettings.ShortTimeFormat = FormatSettings.LongTimeFormat = zqOption.TimeDelphi;
    // Date-time values shown as text by the data sets follow the same formats.
    DbFormats.DateFormat = QtDateTimeFormat(zqOption.DateFormat);
    DbFormats.TimeFormat = QtDateTimeFormat(zqOption.TimeDelphi);
}

namespace {

// A string list is kept as its text, one line per entry, lines separated by CR LF.
QStringList ListFromText(const QString& text)
{
    // CR LF has to be replaced before a lone CR. "a\r\nb" then becomes "a\nb", two entries; in the
    // opposite order the CR would turn into a line feed of its own and give "a\n\nb", with an
    // empty entry in the middle.
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // A single closing line break ends the last entry and does not start another: "a\nb\n" gives
    // two entries. Just one is removed, so "a\n\n" gives "a" and an empty entry.
    if (normal.endsWith(u'\n'))
        normal.chop(1);
    // Splitting an empty string would give a list with one empty entry, so empty text is turned
    // into an empty list here.
    return normal.isEmpty() ? QStringList() : normal.split(u'\n');
}

// Carries the values of one key between the records and the registry. Load and save run the same
// list of calls, so that a value's name, kind and default are written once.
class OptionIO {
public:
    // Keeps a reference to the registry without owning it, so the registry must outlive this
    // object. The direction is fixed for the object's lifetime.
    OptionIO(TzqRegistry& reg, bool saving) : reg_(reg), saving_(saving) {}

    // Opens the key with creation allowed, so that it exists after the first start even when it
    // holds no values. A key that cannot be opened leaves the defaults on load; on save the writes
    // raise the registry error.
    template <typename F>
    void Key(const QString& subkey, F&& values)
    {
        // The registry object has one current key, and closing it first also clears away a key
        // left open when an earlier values() ended in an exception. For the same reason calls of
        // Key must not be nested: the inner call would close the outer key, and the outer values
        // after it would run with no key open.
        reg_.CloseKey();
        // An empty subkey means the root key itself, with no trailing backslash; "TRACE" opens
        // kRegRoot followed by "\TRACE".
        reg_.OpenKey(subkey.isEmpty() ? kRegRoot : kRegRoot + u'\\' + subkey, true);
        values();
        reg_.CloseKey();
    }

    // As in the other value methods that take one, the default counts on load alone. On save the
    // field is written whatever it holds, though the caller's default expression is still
    // evaluated.
    void Bool(const char* name, bool& field, bool defaultValue)
    {
        if (saving_)
            reg_.WriteBool(QLatin1String(name), field);
        else
            field = reg_.GetBool(QLatin1String(name), defaultValue);
    }

    // There is no range check: whatever number is stored reaches the field. Code that picks a case
    // by such a field needs an answer for unexpected numbers, as SessionDateMask has.
    void Integer(const char* name, int& field, int defaultValue)
    {
        if (saving_)
            reg_.WriteInteger(QLatin1String(name), field);
        else
            field = reg_.GetInteger(QLatin1String(name), defaultValue);
    }

    // An enumeration is stored as its number; a number outside the enumeration reads as the default.
    template <typename E>
    void Enum(const char* name, E& field, E defaultValue, E last)
    {
        if (saving_) {
            reg_.WriteInteger(QLatin1String(name), int(field));
            return;
        }
        // The check relies on enumerators that run from 0 to last without gaps. For OpenMode, last
        // is omGrant, number 4: a stored 4 is accepted, while 5 or -1 gives omDefine. An
        // enumerator added at the end must also be passed as the new last, or it is saved but
        // reads back as the default; one inserted in the middle changes the meaning of numbers
        // already stored.
        const int v = reg_.GetInteger(QLatin1String(name), int(defaultValue));
        field = v >= 0 && v <= int(last) ? E(v) : defaultValue;
    }

    // A value stored as the empty string stays empty.
    void String(const char* name, QString& field, const QString& defaultValue)
    {
        if (saving_)
            reg_.WriteString(QLatin1String(name), field);
        else
            field = reg_.GetString(QLatin1String(name), defaultValue);
    }

    // For a value that cannot sensibly be empty (a format, a folder that must exist, a program, a
    // font or table name): a value stored empty reads as the default.
    void Required(const char* name, QString& field, const QString& defaultValue)
    {
        // The default is put in on load alone. A field emptied while the program runs stays empty,
        // is saved as empty, and gets its default back at the next load.
        String(name, field, defaultValue);
        if (!saving_ && field.isEmpty())
            field = defaultValue;
    }

    void List(const char* name, QStringList& field)
    {
        // Entries must not contain line breaks themselves, since ListFromText would return such an
        // entry as several.
        if (saving_)
            reg_.WriteString(QLatin1String(name), field.join(QStringLiteral("\r\n")));
        else
            field = ListFromText(reg_.GetString(QLatin1String(name), QString()));
    }

    // The secret store keeps the password; the registry value holds only a marker.
    void Password(const char* name, QString& field)
    {
        if (saving_)
            reg_.WritePassword(QLatin1String(name), field);
        else
            field = reg_.ReadPassword(QLatin1String(name));
    }

    void DateTime(const char* name, QDateTime& field, const QDateTime& defaultValue)
    {
        if (saving_)
            reg_.WriteDateTime(QLatin1String(name), field);
        else
            field = reg_.GetDateTime(QLatin1String(name), defaultValue);
    }

    // Values the program reads but never writes: they are set by hand in the registry.
    void BoolNotWritten(const char* name, bool& field, bool defaultValue)
    {
        // On save nothing happens, so a value set by hand stays in the registry as it was. On load
        // this is the same as Bool.
        if (!saving_)
            Bool(name, field, defaultValue);
    }

    void StringNotWritten(const char* name, QString& field, const QString& defaultValue)
    {
        if (!saving_)
            String(name, field, defaultValue);
    }

private:
    TzqRegistry& reg_;
    // Each value method tests this flag to choose between reading and writing.
    bool saving_;
};

// The quoted names are the registry's and must stay as they are, even where the field is named
// differently: under a new name the saved value is no longer found and the default applies. A name
// must also be unique within its key, since two fields sharing one would overwrite each other on
// save. A new option needs one line here to be both loaded and saved.
void GeneralValues(OptionIO& io, TzqOption& o)
{
    // Object list and tree.
    io.Integer("TreeSort", o.TreeSort, 0);
    io.Bool("ShowLevel0", o.ShowLevel0, true);
    io.Bool("ShowLevel1", o.ShowLevel1, true);
    io.Bool("TypeTable", o.ShowTable, true);
    io.Bool("TypeIndex", o.ShowIndex, true);
    io.Bool("TypeView", o.ShowView, true);
    io.Bool("TypeJavaS", o.ShowJavaS, true);
    io.Bool("TypeJavaC", o.ShowJavaC, true);
    io.Bool("TypeJavaR", o.ShowJavaR, true);
    io.Bool("TypeProc", o.ShowProc, true);
    io.Bool("TypeFunc", o.ShowFunc, true);
    io.Bool("TypePack", o.ShowPack, true);
    io.Bool("TypePackB", o.ShowPackB, true);
    io.Bool("TypeType", o.ShowType, true);
    io.Bool("TypeTypeB", o.ShowTypeB, true);
    io.Bool("TypeTrigger", o.ShowTrigger, true);
    io.Bool("TypeSeq", o.ShowSeq, true);
    io.Bool("TypeCluster", o.ShowCluster, true);
    io.Bool("TypeSynonym", o.ShowSynonym, true);
    io.Bool("TypeMView", o.ShowMView, true);
    io.Bool("TypeMViewLog", o.ShowMViewlog, true);
    io.Bool("TypeRefresh", o.ShowRefresh, true);
    io.Bool("TypeDBLink", o.ShowDBLink, true);
    io.Bool("TypeLibrary", o.ShowLibrary, true);
    io.Bool("TypeConst", o.ShowConst, true);
    io.Enum("OpenMode", o.OpenMode, omDefine, omGrant);
    io.Bool("UserFirst", o.UserFirst, false);
    io.Bool("TreeData", o.TreeData, false);
    io.Bool("Progress", o.Progress, true);
    io.Bool("RowSelect", o.RowSelect, false);
    io.Bool("DelErr", o.DelErr, false);
    io.Bool("Find", o.Find, true);
    io.Bool("FindAuto", o.FindAuto, true);

    // Definition windows and DDL.
    io.Bool("DefaultAutoQuote", o.DefaultAutoQuote, false);
    io.Bool("ShowDDL", o.ShowDDL, false);
    io.Bool("CloseDDL", o.CloseDDL, true);
    io.Bool("BackupData", o.BackupData, true);
    io.Bool("PurgeTable", o.PurgeTable, false);
    io.Bool("ShowStorageSource", o.ShowStorageSource, true);
    io.Bool("ShowColumnSource", o.ShowColumnSource, true);
    io.Bool("SaveBeforeSource", o.SaveBeforeSrc, false);
    io.Bool("SaveBeforeSrcDialog", o.SaveBeforeSrcDialog, false);
    io.Bool("SaveBeforeSrcRenum", o.SaveBeforeSrcRenum, false);
    io.Bool("SaveBeforeSrcHead", o.SaveBeforeSrcHead, false);
    // Required suits this folder because clearing it means going back to DataFolder. Where empty
    // is a meaningful setting, as for OracleHome or Terminal, String is used.
    io.Required("SaveBeforeSrcDir", o.SaveBeforeSrcDir, DataFolder);
    io.Bool("SaveAfterSource", o.SaveAfterSrc, false);
    io.Bool("SaveAfterSrcDialog", o.SaveAfterSrcDialog, false);
    io.Bool("SaveAfterSrcRenum", o.SaveAfterSrcRenum, false);
    io.Bool("SaveAfterSrcHead", o.SaveAfterSrcHead, false);
    io.Required("SaveAfterSrcDir", o.SaveAfterSrcDir, DataFolder);
    io.Bool("ShowFragment", o.ShowFragment, false);

    // Query results and data pages.
    io.Integer("DataFontSize", o.DataFontSize, 10);
    io.Required("DataFontName", o.DataFontName, QStringLiteral("ＭＳ Gothic"));
    io.Integer("DataShowMode", o.DataShowMode, 0);
    io.Integer("DataColWidthV", o.DataColWidthV, 30);
    io.Integer("DataColWidthH", o.DataColWidthH, 20);
    io.Bool("ShowWhereGrid", o.ShowWhereGrid, true);
    io.Bool("WhereAutoQuote", o.WhereAutoQuote, true);
    io.Bool("ShowNull", o.ShowNull, true);
    io.Integer("DefTopRecord", o.DefTopRecord, 1000);
    // LoadOption passes this format and the next on through ApplyDateTimeFormats. Both are
    // Required, so a value stored empty cannot leave the program without a date or time format
    // after a load.
    io.Required("DateFormat", o.DateFormat, QStringLiteral("yyyy/MM/dd"));
    io.Required("TimeFormat", o.TimeDelphi, QStringLiteral("HH:mm:ss"));
    io.Integer("DefaultDateFormat", o.NLSDateFormat, 0);
    io.Bool("AddStripe", o.AddStripe, true);

    // SQL window and query builder.
    io.Integer("SQLBuf", o.SQLBuf, 32);
    io.Bool("UsePartial", o.UsePartial, true);
    io.Integer("DiagramFontSize", o.DiagramFontSize, 9);
    io.Required("DiagramFontName", o.DiagramFontName, QStringLiteral("ＭＳ Gothic"));
    io.Integer("GridFontSize", o.GridFontSize, 9);
    io.Required("GridFontName", o.GridFontName, QStringLiteral("ＭＳ Gothic"));

    // Clipboard, files and Excel output.
    io.Enum("PasteTitle", o.PasteTitle, tmColumnName, tmNone);
    io.Integer("PasteColumn", o.PasteColumn, 0);
    io.Bool("PasteDialog", o.PasteDialog, false);
    io.Required("FileDir", o.FileDir, DocumentsFolder);
    io.Required("ExcelDir", o.ExcelDir, DocumentsFolder);
    io.String("ScrExecDir", o.ScrExecDir, QString());
    io.String("ExcelSheet", o.ExcelSheet, QString());
    io.String("ExcelForm", o.ExcelForm, QString());
    io.Integer("ExcelTop", o.ExcelTop, 0);
    io.Integer("ExcelLeft", o.ExcelLeft, 0);
    // The path is joined without a separator, so DataFolder has to end in one. Being a String
    // value, a path the user has cleared stays cleared.
    io.String("ExcelFormMatrix", o.ExcelFormMatrix, DataFolder + QStringLiteral("xlsdef/zqmatrix.xls"));
    io.Integer("ExcelMatrixRow", o.ExcelMatrixRow, 60);
    io.Integer("ExcelMatrixCol", o.ExcelMatrixCol, 30);
    io.Enum("ExcelTitle", o.ExcelTitle, tmColumnName, tmNone);
    io.Integer("ExcelMode", o.ExcelMode, 0);
    io.Bool("ExcelRefresh", o.ExcelRefresh, false);
    io.Bool("ExcelDialog", o.ExcelDialog, false);

    // Execution, tools and paths.
    io.Integer("CrossLevel", o.CrossLevel, 3);
    io.Integer("DataGenCommit", o.DataGenCommit, 50);
    io.Integer("OutputBuf", o.OutputBuf, 65535);
    io.Required("PlanTable", o.PlanTable, QStringLiteral("PLAN_TABLE"));
    io.Required("PlanTableID", o.PlanTableID, QStringLiteral("ZQP"));
    io.String("OracleHome", o.OracleHome, QString());
    io.String("SQLPlus", o.SQLPlus, QString());
    io.String("SQLPlusOP", o.SQLPlusOP, QString());
    io.String("Terminal", o.Terminal, QString());
    io.Bool("UpdateToCommit", o.UpdateToCommit, true);
    io.Bool("UpdateMode", o.UpdateMode, true);
    io.Bool("ScriptErrStop", o.ScriptErrStop, false);
    io.Bool("ScriptCompDel", o.ScriptCompDel, false);
    io.Bool("UserLowerName", o.UseLowerName, false);
    io.Bool("DebugDialog", o.DebugDialog, true);
    io.Bool("CodeAssist", o.CodeAssist, true);
    io.Required("TempDir", o.TempDir, DefaultTempFolder());
    // A missing or invalid number reads as pmNone, although the record itself starts with pmSave;
    // history is therefore saved automatically only if that has been stored.
    io.Enum("PerformMode", o.PerformMode, pmNone, pmNone);
    io.Integer("PerformDay", o.PerformDay, 30);
    io.Bool("PerformDialog", o.PerformDialog, true);
    // Changes made to this field, CLOB_TO_CHAR or CharacterSet while the program runs are lost at
    // close; the next load takes the registry's value again.
    io.StringNotWritten("ExcelExt", o.ExcelExt, QString());
    io.BoolNotWritten("CLOB_TO_CHAR", o.CLOB_TO_CHAR, false);
    io.StringNotWritten("CharacterSet", o.CharacterSet, QStringLiteral("UTF8"));
    io.Integer("Encoding", o.Encoding, 2);
    io.String("NLS_LANG", o.NLS_LANG, QString());
    io.List("AlertLogPas", o.AlertLogPas);
    io.Integer("IdxRebuild", o.IdxRebuild, 20);
    io.Integer("SleepTime", o.SleepTime, 70);
}

void PrintValues(OptionIO& io, TzqPrintOption& o)
{
    // Portrait is 0 and Landscape 1 in QPageLayout, so any other stored number gives Portrait.
    io.Enum("Orientation", o.Orientation, QPageLayout::Portrait, QPageLayout::Landscape);
    io.Integer("LeftMargin", o.MMLeftMargin, 20);
    io.Integer("TopMargin", o.MMTopMargin, 20);
    io.Integer("RightMargin", o.MMRightMargin, 20);
    io.Integer("BottomMargin", o.MMBottomMargin, 20);
    io.Required("FontName", o.FontName, QStringLiteral("ＭＳ Gothic"));
    io.Integer("FontSize", o.FontSize, 10);
}

void ScriptValues(OptionIO& io, TScriptOption& o)
{
    io.Bool("OneScript", o.OneScript, false);
    io.Bool("SubDir", o.Dir, false);
    io.Bool("SameName", o.SameName, true);
    io.Required("Path", o.Path, DocumentsFolder);
    io.List("NameTable", o.NameTable);
    io.Integer("Schema", o.Owner, 2);
    io.Bool("Index", o.Index, false);
    io.Bool("Insert", o.Insert, false);
    io.Integer("InsertMode", o.InsertMode, 0);
    io.Bool("Pct", o.Pct, true);
    io.Bool("Trn", o.Trn, true);
    io.Bool("Tablespace", o.TBS, true);
    io.Bool("Storage", o.Storage, true);
    io.Bool("CacheLog", o.CacheLog, true);
    io.Bool("ViewCol", o.ViewCol, true);
    io.Bool("ViewForce", o.ViewForce, false);
    io.Bool("Grant", o.Grant, false);
    io.Integer("GrantMode", o.GrantMode, 0);
    io.Bool("NullLine", o.NullLine, false);
}

void ExportValues(OptionIO& io, TExpOption& o)
{
    // A file name may be left empty, hence String; the default in the documents folder applies
    // when no value has been stored yet.
    io.String("FileName", o.ExpFile, DocumentsFolder + QStringLiteral("EXPDAT.DMP"));
    io.String("UserID", o.UserID, QString());
    // Passwords have to go through this method: String would write the text itself to the
    // registry.
    io.Password("Pass", o.Pass);
    io.Integer("BufSize", o.BufSize, 4096);
    io.Integer("RecSize", o.RecSize, 1024);
    io.Bool("Grants", o.Grants, true);
    io.Bool("Indexes", o.Indexes, true);
    io.Bool("Rows", o.Rows, true);
    io.Bool("Constraints", o.Constraints, true);
    io.Bool("Compress", o.Compress, true);
    io.Integer("IncType", o.IncType, 0);
    io.Bool("Record", o.Records, true);
    io.Bool("Consistent", o.Consistent, false);
    io.Integer("Statistics", o.Statics, 0);
    io.String("ExpPgm", o.ExpPgm, QString());
    io.Bool("Background", o.Background, false);
    io.String("LogFile", o.LogFile, DocumentsFolder + QStringLiteral("EXP.LOG"));
}

void ImportValues(OptionIO& io, TImpOption& o)
{
    // The default is the same path as in ExportValues, so with untouched settings an import reads
    // the file that an export wrote.
    io.String("FileName", o.ImpFile, DocumentsFolder + QStringLiteral("EXPDAT.DMP"));
    io.String("UserID", o.UserID, QString());
    io.Password("Pass", o.Pass);
    io.Integer("BufSize", o.BufSize, 4096);
    io.Integer("RecSize", o.RecSize, 1024);
    io.Bool("Grants", o.Grants, true);
    io.Bool("Indexes", o.Indexes, true);
    io.Bool("Rows", o.Rows, true);
    io.Bool("Constraints", o.Constraints, true);
    io.Integer("IncType", o.IncType, 0);
    io.String("IndexFile", o.IndexFile, QString());
    io.Bool("Ignore", o.Ignore, false);
    io.Bool("Commit", o.Commit, false);
    io.Bool("Destroy", o.Destroy, false);
    io.String("ImpPgm", o.ImpPgm, QString());
    io.Bool("Background", o.Background, false);
    io.String("LogFile", o.LogFile, DocumentsFolder + QStringLiteral("IMP.LOG"));
    io.String("UserList", o.UserList, QString());
    io.String("TableList", o.TableList, QString());
}

void ExpdpValues(OptionIO& io, TExpdpOption& o)
{
    io.String("ExpdpDirObj", o.ExpdpDirObj, QString());
    // The default has no folder, unlike that of ExportValues: Data Pump files are written on the
    // database server, in the place named by a directory object, here ExpdpDirObj.
    io.String("FileName", o.ExpdpFile, QStringLiteral("EXPDPDAT.DMP"));
    io.String("UserID", o.UserID, QString());
    io.Password("Pass", o.Pass);
    io.Bool("Grants", o.Grants, true);
    io.Bool("Indexes", o.Indexes, true);
    io.Bool("Rows", o.Rows, true);
    io.Bool("Constraints", o.Constraints, true);
    io.String("ExpPgm", o.ExpPgm, QString());
    io.Bool("Background", o.Background, false);
    io.String("ExpdpLogDirObj", o.ExpdpLogDirObj, QString());
    io.String("LogFile", o.LogFile, QStringLiteral("EXPDP.LOG"));
}

void ImpdpValues(OptionIO& io, TImpdpOption& o)
{
    io.String("ImpdpDirObj", o.ImpdpDirObj, QString());
    // Matches the default file name in ExpdpValues, so that an export can be imported again
    // without retyping it.
    io.String("FileName", o.ImpFile, QStringLiteral("EXPDPDAT.DMP"));
    io.String("UserID", o.UserID, QString());
    io.Password("Pass", o.Pass);
    io.Bool("Grants", o.Grants, true);
    io.Bool("Indexes", o.Indexes, true);
    io.Bool("Rows", o.Rows, true);
    io.Bool("Constraints", o.Constraints, true);
    io.String("ImpdpInfoDirObj", o.ImpdpInfoDirObj, QString());
    io.String("IndexFile", o.IndexFile, QString());
    io.Bool("Ignore", o.Ignore, false);
    io.Integer("IgnoreItem", o.IgnoreItem, 0);
    io.Bool("Destroy", o.Destroy, false);
    io.String("ImpPgm", o.ImpPgm, QString());
    io.Bool("Background", o.Background, false);
    io.String("ImpdpLogDirObj", o.ImpdpLogDirObj, QString());
    io.String("LogFile", o.LogFile, QStringLiteral("IMPDP.LOG"));
    io.String("UserList", o.UserList, QString());
    io.String("TableList", o.TableList, QString());
}

void LoaderValues(OptionIO& io, TLoadOption& o)
{
    // The output folder must be known, so empty reads as the documents folder; the single file
    // names below may be empty.
    io.Required("SaveDir", o.SaveDir, DocumentsFolder);
    io.Bool("WriteCtlFile", o.WriteCtlFile, true);
    io.Bool("WriteDataFile", o.WriteDataFile, true);
    io.String("ControlFile", o.ControlFile, QString());
    io.String("DataFile", o.DataFile, QString());
    io.String("LogFile", o.LogFile, QString());
    io.String("BadFile", o.BadFile, QString());
    io.String("DiscardFile", o.DiscardFile, QString());
    io.String("UserID", o.UserID, QString());
    io.Password("Pass", o.Pass);
    io.Integer("Discard", o.Discard, 0);
    io.Integer("Skip", o.Skip, 0);
    io.Integer("Load", o.Load, 0);
    io.Integer("Errors", o.Errors, 50);
    io.Integer("Rows", o.Rows, 64);
    io.Integer("BindSize", o.BindSize, 65536);
    io.Bool("Direct", o.Direct, false);
    io.Bool("Background", o.Background, false);
    io.String("Loader", o.Loader, QString());
}

void StatspackValues(OptionIO& io, TStatsOption& o)
{
    io.String("STATSPACK", o.StatsPack, QString());
    io.String("REPORT", o.Report, DocumentsFolder + QStringLiteral("REPORT.LST"));
    io.String("PURGE", o.Purge, QString());
    io.String("TRUNCATE", o.Truncate, QString());
}

void TraceValues(OptionIO& io, TTrcOption& o)
{
    io.List("Path", o.Path);
    io.Bool("TKPROF", o.TKProf, false);
    io.Bool("Explan", o.ExplainPlan, true);
    io.String("PlanUser", o.PlanUserID, QString());
    io.Password("PlanPass", o.PlanPass);
    io.String("PlanTable", o.PlanTable, QString());
    io.Bool("Aggregate", o.Aggregate, true);
    io.Bool("Sys", o.Sys, false);
    io.String("Sort", o.Sort, QString());
    io.String("Print", o.Print, QString());
    // cleanPath removes a doubled slash, so the Oracle home may be given with or without a closing
    // one: "/opt/ora/" and "/opt/ora" both give "/opt/ora/bin/tkprof". RegistryOracleHome has to
    // be set before the options are loaded.
    io.Required("TrcPgm", o.TrcPgm, QDir::cleanPath(RegistryOracleHome + QStringLiteral("/bin/tkprof")));
}

void CompValues(OptionIO& io, TCompOption& o)
{
    // The spelling is part of the stored name; with another one, saved choices would read as true
    // again.
    io.Bool("Equrl", o.Equrl, true);
    io.Bool("NotEqurl", o.NotEqurl, true);
    io.Bool("Only1", o.Only1, true);
    io.Bool("Only2", o.Only2, true);
}

void FormatValues(OptionIO& io, TFormatOption& o)
{
    // These defaults equal the initial values in TFormatOption, so formatting is the same before a
    // load and after one that finds nothing stored. Change both places together.
    io.Integer("Indent", o.Indent, 4);
    io.Integer("ItemReturn", o.ItemReturn, 0);
    io.Integer("ReservePos", o.ReservePos, 0);
    io.Integer("CommaPos", o.CommaPos, 0);
    io.Integer("AndPos", o.AndPos, 0);
    io.Integer("ReserveTrans", o.ReserveTrans, 0);
    io.Integer("ItemTrans", o.ItemTrans, 0);
}

void DBTestValues(OptionIO& io, TDBTestOption& o)
{
    io.Integer("Session", o.Session, 10);
    io.Integer("SpanTime", o.SpanTime, 0);
    io.String("UserId", o.UserId, QString());
    io.Password("Password", o.Password);
    io.Bool("Error", o.Error, true);
}

// The keys of the records, in the order they are read and written.
void RecordValues(OptionIO& io)
{
    // Each lambda runs inside Key, while its subkey is open, and is finished when Key returns;
    // capturing by reference is therefore sound.
    io.Key(QStringLiteral("PRINTOPTION"), [&] { PrintValues(io, zqPrintOption); });
    io.Key(QStringLiteral("TEXTOUT"), [&] { ScriptValues(io, ScriptOption); });
    // The separate subkeys allow the same value names, such as "FileName", "UserID" and "Pass", to
    // be used by several records.
    io.Key(QStringLiteral("EXPORT"), [&] { ExportValues(io, ExpOption); });
    io.Key(QStringLiteral("IMPORT"), [&] { ImportValues(io, ImpOption); });
    io.Key(QStringLiteral("EXPORT_DP"), [&] { ExpdpValues(io, ExpdpOption); });
    io.Key(QStringLiteral("IMPORT_DP"), [&] { ImpdpValues(io, ImpdpOption); });
    io.Key(QStringLiteral("LOADER"), [&] { LoaderValues(io, LoaderOption); });
    io.Key(QStringLiteral("STATSPACK"), [&] { StatspackValues(io, StatsOption); });
    io.Key(QStringLiteral("TRACE"), [&] { TraceValues(io, TrcOption); });
    io.Key(QStringLiteral("COMP"), [&] { CompValues(io, CompOption); });
    io.Key(QStringLiteral("PERFORM"), [&] {
        io.DateTime("LastAutoSave", LastAutoSave, DoubleToDateTime(0)); // due at once
    });
    io.Key(QStringLiteral("LOCK"), [&] { io.List("AlertPath", LockAlertPath); });
    io.Key(QStringLiteral("FORMAT"), [&] { FormatValues(io, FormatOption); });
    io.Key(QStringLiteral("DBTEST"), [&] { DBTestValues(io, DBTestOption); });
}

} // namespace

// Only builds the path and does not create the folder. The closing slash lets a file name be
// appended directly.
QString DefaultTempFolder()
{
    return DataFolder + QStringLiteral("temp/");
}

// The root key comes first, since ApplyDateTimeFormats needs the formats that GeneralValues reads.
// Fields are overwritten in place, so a second call discards changes that have not been saved.
void LoadOption()
{
    TzqRegistry& reg = *AppRegistry;
    OptionIO io(reg, false);
    io.Key(QString(), [&] {
        // This runs inside Key, so the version is read from the root key that io has just opened
        // on the same registry object. A missing version counts as 0, so a first start takes this
        // branch too; a stored 80003 does as well, while 80004 or more skips it.
        if (reg.GetInteger(QStringLiteral("Version"), 0) < kSettingsVersion) {
            // The key is deleted before the new version is written. If the program stops between
            // the two steps, the next start still sees the old version and deletes again; once the
            // version is stored, later starts keep the window geometry.
            reg.DeleteKey(kRegRoot + QStringLiteral("\\GUI"));
            reg.WriteInteger(QStringLiteral("Version"), kSettingsVersion);
        }
        GeneralValues(io, zqOption);
    });
    ApplyDateTimeFormats();
    RecordValues(io);
}

// Writes the fields whether or not they have changed, so LoadOption must have run before: records
// still in their initial or cleared state would replace the user's settings with zeros and empty
// strings. The keys are written one after another, so an error raised partway leaves the earlier
// ones saved and the later ones as they were. The version number is left to LoadOption.
void SaveOption()
{
    OptionIO io(*AppRegistry, true);
    io.Key(QString(), [&] { GeneralValues(io, zqOption); });
    RecordValues(io);
}

// Assigning a newly built record brings back the initial values of the type, not the defaults of a
// load: ShowTable becomes false, for instance. The registry is not touched. A new global option
// variable needs a line here as well, or its old value would survive the reset.
void ClearOptions()
{
    zqOption = TzqOption();
    zqPrintOption = TzqPrintOption();
    ScriptOption = TScriptOption();
    ExpOption = TExpOption();
    ImpOption = TImpOption();
    ExpdpOption = TExpdpOption();
    ImpdpOption = TImpdpOption();
    LoaderOption = TLoadOption();
    StatsOption = TStatsOption();
    TrcOption = TTrcOption();
    CompOption = TCompOption();
    FormatOption = TFormatOption();
    DBTestOption = TDBTestOption();
    LastAutoSave = QDateTime();
    LockAlertPath.clear();
}
