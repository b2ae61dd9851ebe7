#pragma once
// The option records: plain records, one process-wide instance each, read from the registry by
// LoadOption at start-up and written back by SaveOption at close, the only place they are written.
// The comments name the registry value of each field where it differs from the field's name.

#include <QDateTime>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <cstdint>

// The page an object editor opens on.
enum TOpenMode : std::uint8_t { omDefine, omSource, omData, omCross, omGrant };
// The heading row of clipboard and Excel output.
enum TTitleMode : std::uint8_t { tmColumnName, tmComment, tmNone };
// Whether performance history is saved automatically when a connection ends.
enum TPerformMode : std::uint8_t { pmSave, pmNone };

// The general options (root key).
struct TzqOption {
    // Object list and tree.
    int TreeSort = 0; // 0 user, then object kind; 1 object kind, then user
    bool ShowLevel0 = false;
    bool ShowLevel1 = false;
    // The 22 object kinds of the tree ("TypeTable" ...), contiguous in this order for the
    // options dialog's kind buttons.
    bool ShowTable = false;
    bool ShowIndex = false;
    bool ShowView = false;
    bool ShowJavaS = false;
    bool ShowJavaC = false;
    bool ShowJavaR = false;
    bool ShowProc = false;
    bool ShowFunc = false;
    bool ShowPack = false;
    bool ShowPackB = false;
    bool ShowType = false;
    bool ShowTypeB = false;
    bool ShowTrigger = false;
    bool ShowSeq = false;
    bool ShowCluster = false;
    bool ShowSynonym = false;
    bool ShowMView = false;
    bool ShowMViewlog = false;
    bool ShowRefresh = false;
    bool ShowDBLink = false;
    bool ShowLibrary = false;
    bool ShowConst = false;
    TOpenMode OpenMode = omDefine;
    bool UserFirst = false;
    bool TreeData = false;
    bool Progress = false;
    bool RowSelect = false;
    bool DelErr = false;
    bool Find = false;
    bool FindAuto = false;

    // Definition windows and DDL.
    bool DefaultAutoQuote = false;
    bool ShowDDL = false;
    bool CloseDDL = false;
    bool BackupData = false;
    bool PurgeTable = false;
    bool ShowStorageSource = false;
    bool ShowColumnSource = false;
    bool SaveBeforeSrc = false; // "SaveBeforeSource"
    bool SaveBeforeSrcDialog = false;
    bool SaveBeforeSrcRenum = false;
    bool SaveBeforeSrcHead = false;
    QString SaveBeforeSrcDir;
    bool SaveAfterSrc = false; // "SaveAfterSource"
    bool SaveAfterSrcDialog = false;
    bool SaveAfterSrcRenum = false;
    bool SaveAfterSrcHead = false;
    QString SaveAfterSrcDir;
    bool ShowFragment = false;

    // Query results and data pages.
    int DataFontSize = 0;
    QString DataFontName;
    int DataShowMode = 0; // 0 standard, 1 left, 2 right
    int DataColWidthV = 0;
    int DataColWidthH = 0;
    bool ShowWhereGrid = false;
    bool WhereAutoQuote = false;
    bool ShowNull = false;
    int DefTopRecord = 0;
    QString DateFormat;
    QString TimeDelphi;    // "TimeFormat"
    int NLSDateFormat = 0; // "DefaultDateFormat": 0 none, 1 date and time, 2 date alone
    bool AddStripe = false;

    // SQL window and query builder.
    int SQLBuf = 0;
    bool UsePartial = false;
    int DiagramFontSize = 0;
    QString DiagramFontName;
    int GridFontSize = 0;
    QString GridFontName;

    // Clipboard, files and Excel output.
    TTitleMode PasteTitle = tmColumnName;
    int PasteColumn = 0; // 0 TAB, 1 comma
    bool PasteDialog = false;
    QString FileDir;
    QString ExcelDir;
    QString ScrExecDir;
    QString ExcelSheet;
    QString ExcelForm;
    int ExcelTop = 0;
    int ExcelLeft = 0; // 0 is column A
    QString ExcelFormMatrix;
    int ExcelMatrixRow = 0;
    int ExcelMatrixCol = 0;
    TTitleMode ExcelTitle = tmColumnName;
    int ExcelMode = 0; // 0 one record per row, 1 one record per column
    bool ExcelRefresh = false;
    bool ExcelDialog = false;

    // Execution, tools and paths.
    int CrossLevel = 0;
    int DataGenCommit = 0;
    int OutputBuf = 0;
    QString PlanTable;
    QString PlanTableID;
    QString OracleHome;
    QString SQLPlus;
    QString SQLPlusOP;
    QString Terminal; // the terminal SQL*Plus runs in (empty: the desktop's own, else xterm)
    bool UpdateToCommit = false;
    bool UpdateMode = false;
    bool ScriptErrStop = false;
    bool ScriptCompDel = false;
    bool UseLowerName = false; // "UserLowerName"
    bool DebugDialog = false;
    bool DebugCompile = false; // the options dialog's only; not stored
    bool CodeAssist = false;
    QString TempDir;
    TPerformMode PerformMode = pmSave;
    int PerformDay = 0;
    bool PerformDialog = false;
    QString ExcelExt;          // never written
    bool CLOB_TO_CHAR = false; // never written
    QString CharacterSet;      // never written
    int Encoding = 0; // 0 ANSI, 1 UTF-7, 2 UTF-8, 3 UTF-16LE, 4 UTF-16BE
    bool flgCallFromTbl = false; // set while the table editor builds its DDL; not stored
    QString NLS_LANG;
    QStringList AlertLogPas; // "database=folder" lines
    int IdxRebuild = 0;
    int SleepTime = 0;
};

// Print dialog and preview (subkey PRINTOPTION).
struct TzqPrintOption {
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    int MMLeftMargin = 0;   // "LeftMargin"
    int MMTopMargin = 0;    // "TopMargin"
    int MMRightMargin = 0;  // "RightMargin"
    int MMBottomMargin = 0; // "BottomMargin"
    QString FontName;
    int FontSize = 0;
};

// DDL script output (subkey TEXTOUT).
struct TScriptOption {
    bool OneScript = false;
    bool Dir = false; // "SubDir": one subfolder per object kind
    bool SameName = false;
    QString Path;
    QStringList NameTable; // "database=table" lines
    int Owner = 0;         // "Schema": 0 always, 1 other user, 2 other owner, 3 never
    bool Index = false;
    bool Insert = false;
    int InsertMode = 0; // 0 appended, 1 a file in another folder, 2 another file
    bool Pct = false;
    bool Trn = false;
    bool TBS = false; // "Tablespace"
    bool Storage = false;
    bool CacheLog = false;
    bool ViewCol = false;
    bool ViewForce = false;
    bool Grant = false;
    int GrantMode = 0; // as InsertMode
    bool NullLine = false; // leave blank lines out of the scripts
};

// Export front end (subkey EXPORT). Pass is kept by the secret store.
struct TExpOption {
    QString ExpFile; // "FileName"
    QString UserID;
    QString Pass;
    int BufSize = 0;
    int RecSize = 0;
    bool Grants = false;
    bool Indexes = false;
    bool Rows = false;
    bool Constraints = false;
    bool Compress = false;
    int IncType = 0; // 0 not given, 1 COMPLETE, 2 CUMULATIVE, 3 INCREMENTAL
    bool Records = false; // "Record"
    bool Consistent = false;
    int Statics = 0; // "Statistics": 0 NONE, 1 ESTIMATE, 2 COMPUTE
    QString ExpPgm;
    bool Background = false;
    QString LogFile;
};

// Import front end (subkey IMPORT).
struct TImpOption {
    QString ImpFile; // "FileName"
    QString UserID;
    QString Pass;
    int BufSize = 0;
    int RecSize = 0;
    bool Grants = false;
    bool Indexes = false;
    bool Rows = false;
    bool Constraints = false;
    int IncType = 0; // 0 not given, 1 RESTORE, 2 SYSTEM
    QString IndexFile;
    bool Ignore = false;
    bool Commit = false;
    bool Destroy = false;
    QString ImpPgm;
    bool Background = false;
    QString LogFile;
    QString UserList;
    QString TableList;
};

// Data Pump export front end (subkey EXPORT_DP).
struct TExpdpOption {
    QString ExpdpDirObj;
    QString ExpdpFile; // "FileName"
    QString UserID;
    QString Pass;
    bool Grants = false;
    bool Indexes = false;
    bool Rows = false;
    bool Constraints = false;
    QString ExpPgm;
    bool Background = false;
    QString ExpdpLogDirObj;
    QString LogFile;
};

// Data Pump import front end (subkey IMPORT_DP).
struct TImpdpOption {
    QString ImpdpDirObj;
    QString ImpFile; // "FileName"
    QString UserID;
    QString Pass;
    bool Grants = false;
    bool Indexes = false;
    bool Rows = false;
    bool Constraints = false;
    QString ImpdpInfoDirObj;
    QString IndexFile;
    bool Ignore = false;
    int IgnoreItem = 0; // 0 SKIP, 1 APPEND, 2 TRUNCATE, 3 REPLACE
    bool Destroy = false;
    QString ImpPgm;
    bool Background = false;
    QString ImpdpLogDirObj;
    QString LogFile;
    QString UserList;
    QString TableList;
};

// SQL*Loader front end and unloading (subkey LOADER).
struct TLoadOption {
    QString SaveDir;
    bool WriteCtlFile = false;
    bool WriteDataFile = false;
    QString ControlFile;
    QString DataFile;
    QString LogFile;
    QString BadFile;
    QString DiscardFile;
    QString UserID;
    QString Pass;
    int Discard = 0;
    int Skip = 0;
    int Load = 0;
    int Errors = 0;
    int Rows = 0;
    int BindSize = 0;
    bool Direct = false;
    bool Background = false;
    QString Loader;
};

// Statspack window (subkey STATSPACK; the values are in capitals).
struct TStatsOption {
    QString StatsPack;
    QString Report;
    QString Purge;
    QString Truncate;
};

// Trace-file viewer (subkey TRACE). PlanPass is kept by the secret store.
struct TTrcOption {
    QStringList Path; // "database=folder" lines
    bool TKProf = false;      // "TKPROF"
    bool ExplainPlan = false; // "Explan"
    QString PlanUserID;       // "PlanUser"
    QString PlanPass;
    QString PlanTable;
    bool Aggregate = false;
    bool Sys = false;
    QString Sort;
    QString Print;
    QString TrcPgm;
};

// Object comparison (subkey COMP): which outcomes are listed.
struct TCompOption {
    bool Equrl = false;
    bool NotEqurl = false;
    bool Only1 = false;
    bool Only2 = false;
};

// The SQL formatter's settings (subkey FORMAT).
struct TFormatOption {
    int Indent = 4;       // indent width in characters
    int ItemReturn = 0;   // 0 each list item on its own line, 1 no break
    int ReservePos = 0;   // clause keywords 0 right-aligned, 1 left-aligned
    int CommaPos = 0;     // commas 0 at line start, 1 at line end
    int AndPos = 0;       // AND and OR 0 at line start, 1 at line end
    int ReserveTrans = 0; // keywords 0 upper case, 1 lower case, 2 unchanged
    int ItemTrans = 0;    // identifiers 0 upper case, 1 lower case, 2 unchanged
};

// Load test (subkey DBTEST). Password is kept by the secret store.
struct TDBTestOption {
    int Session = 0;
    int SpanTime = 0; // seconds between opening one session and the next
    QString UserId;
    QString Password;
    bool Error = false; // errors do not stop the test
};

extern TzqOption zqOption;
extern TzqPrintOption zqPrintOption;
extern TScriptOption ScriptOption;
extern TExpOption ExpOption;
extern TImpOption ImpOption;
extern TExpdpOption ExpdpOption;
extern TImpdpOption ImpdpOption;
extern TLoadOption LoaderOption;
extern TStatsOption StatsOption;
extern TTrcOption TrcOption;
extern TCompOption CompOption;
extern TFormatOption FormatOption;
extern TDBTestOption DBTestOption;

// The performance monitor's last automatic history save (subkey PERFORM).
extern QDateTime LastAutoSave;
// Alert-log folders of the lock window (subkey LOCK, value "AlertPath"), kept as loaded.
extern QStringList LockAlertPath;

// The settings layout version: older layouts lose their window geometry once.
inline constexpr int kSettingsVersion = 80004;

// The program's own work folder under the data folder: the default of the option TempDir.
QString DefaultTempFolder();
// The session's NLS_DATE_FORMAT by NLSDateFormat, as Oracle masks of the display formats
// (OracleDateMask): 1 the date and time formats, 2 the date format alone; empty for none.
QString SessionDateMask(const TzqOption& option);
// The process's date and time formats, and the data sets', from DateFormat and TimeDelphi.
void ApplyDateTimeFormats();
void LoadOption();
void SaveOption();
// Back to the state of a process that has not loaded its options yet.
void ClearOptions();
