#pragma once
// The figures and statements of the database information window (monitor/fdb) and its dialogs,
// without a window: the hit ratios and their colour marks, the number formats of the panels and
// advice grids, the memory and parameter changes, the redo log statements, the copied parameter
// line and the choice of the alert log in a folder.

#include <QString>
#include <QStringList>

// ---- SGA page ----

// (1 - misses / requests) x 100 on 64-bit counters; no requests give not-a-number (or minus
// infinity with misses), which every threshold refuses.
double HitRatio(qint64 requests, qint64 misses);

enum class TRatioPanel { LibraryCache, DictionaryCache, BufferCache, SharedPoolFree, RedoRetries };
enum class TRatioMark { Normal, Yellow, Red };
// The colour mark of an indicator: the window colour, yellow, or red (not-a-number is red).
TRatioMark RatioMark(TRatioPanel panel, double value);

// "%3.2f" and "%".
QString FormatRatio(double percent);
// "%12.<decimals>n": rounded half to even, thousands separated by ",", right-aligned in 12.
QString FormatCount(double value, int decimals = 0);
// Bytes as megabytes with FormatCount.
QString FormatMegabytes(double bytes);
// Bytes as megabytes with "%10f" and " MB".
QString FormatFreeMegabytes(double bytes);

// ---- memory page ----

// The five memory settings in the order the commit sends them.
struct TMemorySetting {
    const char* Parameter; // V$PARAMETER.NAME
    const char* Statement; // "ALTER SYSTEM SET SHARED_POOL_SIZE = "
};
extern const TMemorySetting kMemorySettings[5];

// A whole number of the unit in bytes (64-bit).
qint64 SizeInBytes(qint64 value, const QString& unit);
// statement + value + the unit's suffix.
QString MemorySetSQL(const TMemorySetting& setting, const QString& value, const QString& unit);

// ---- parameter page ----

// "可", "延迟" or "不可" for V$PARAMETER.ISSYS_MODIFIABLE.
QString ParameterChangeText(const QString& issysModifiable);
// "ALTER SYSTEM SET " name "=" value, the value in quotes for a string parameter (type "2"),
// " DEFERRED" for a deferred one. A name that is no plain identifier (the hidden "_" ones) goes
// in double quotes, so that it cannot carry more than a name.
QString ParameterSetSQL(const QString& name, const QString& value, const QString& type, const QString& changeText);
// The clipboard line of a row: number, name, value and change text separated by TAB.
QString ParameterCopyLine(const QString& number, const QString& name, const QString& value,
                          const QString& changeText);
// The row is listed for the find text (upper-cased, contained in the upper-cased name).
bool ParameterMatches(const QString& name, const QString& find);

// ---- log-file page and the redo dialog ----

// What the new-group dialog holds; an empty thread or group is left out.
struct TRedoGroupSpec {
    QString Thread;
    QString Group;
    QString FileName;
    QString Size;
    QString Unit = QStringLiteral("KB");
    bool Reuse = false;
};
QString AddLogGroupSQL(const TRedoGroupSpec& spec);
QString AddLogMemberSQL(const QString& fileName, int group);
QString DropLogGroupSQL(int group);
QString DropLogMemberSQL(const QString& member);
extern const QString kSwitchLogFileSQL;
// A group node's text as the group number: 1 when it is no number.
int LogGroupNumber(const QString& text);

// ---- advice dialogs ----

// "%12d" of a 64-bit count.
QString AdviceCount(qint64 value);
// "%10.4f".
QString AdviceFactor(double value);
// hits / pins x 100 with "%10.4f"; empty when pins is 0.
QString AdviceHitRatio(qint64 hits, qint64 pins);
// A factor cell (trimmed, read as a number, 0 when unreadable) that stands for the present size.
bool IsCurrentFactor(const QString& cell);
// Bytes as whole megabytes, truncated.
qint64 WholeMegabytes(qint64 bytes);

// ---- alert-log page ----

// The alert log of instance sid in folder (the current folder when none is given):
// "alert_<sid>.log" (in any letter case) when it is there, else the first "*.log" by name; empty
// when the folder holds none.
QString FindAlertLog(const QString& folder, const QString& sid);
