#pragma once
// The statements of Oracle SQL trace files: the list the capture window shows (one item per
// statement with its summed statistics), the walk over one file that finds the statements, and the
// statistics of one PARSE, EXEC or FETCH line. No window: the capture window, the table access
// matrix and the load test's import hand in their settings as values.
//
// A file is read as a stream, a block at a time, never whole. The markers of the format are ASCII
// and stand at line starts, so the walk looks at bytes; only statement texts are decoded: by the
// byte-order mark (UTF-8, UTF-16 either way), else as the legacy code page.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// One captured statement.
struct TTraceItem {
    QString FSQL;
    // The session of its statistics lines; "*" once two sessions ran it; empty before any.
    QString FSID;
    qint64 FExecCount = 0;
    qint64 FCPU = 0;     // microseconds
    qint64 FElapsed = 0; // microseconds
    qint64 FDisk = 0;
    qint64 FQuery = 0;
    qint64 FCurrent = 0;
    qint64 FRows = 0;
};

// The captured statements in the order they were added. IndexOf is a hash look-up, so merging
// the statements of a large trace costs the same per statement however many there are.
class TTraceList {
public:
    int Count() const { return int(FList.size()); }
    // Appends an item for SQL (empty session, counters 0); its index.
    int Add(const QString& SQL);
    // Index must lie in 0..Count().
    void Insert(int Index, const QString& SQL);
    void Delete(int Index);
    void Clear();
    // The first item whose text equals SQL exactly; -1 when none does.
    int IndexOf(const QString& SQL) const;

    // Every accessor raises EListError "List index out of bounds (n)" outside 0..Count()-1.
    const TTraceItem& Item(int Index) const;
    QString SQL(int Index) const { return Item(Index).FSQL; }
    void SetSQL(int Index, const QString& Value);
    QString SID(int Index) const { return Item(Index).FSID; }
    void SetSID(int Index, const QString& Value) { Ref(Index).FSID = Value; }
    qint64 ExecCount(int Index) const { return Item(Index).FExecCount; }
    void SetExecCount(int Index, qint64 Value) { Ref(Index).FExecCount = Value; }
    qint64 CPU(int Index) const { return Item(Index).FCPU; }
    void SetCPU(int Index, qint64 Value) { Ref(Index).FCPU = Value; }
    qint64 Elapsed(int Index) const { return Item(Index).FElapsed; }
    void SetElapsed(int Index, qint64 Value) { Ref(Index).FElapsed = Value; }
    qint64 Disk(int Index) const { return Item(Index).FDisk; }
    void SetDisk(int Index, qint64 Value) { Ref(Index).FDisk = Value; }
    qint64 Query(int Index) const { return Item(Index).FQuery; }
    void SetQuery(int Index, qint64 Value) { Ref(Index).FQuery = Value; }
    qint64 Current(int Index) const { return Item(Index).FCurrent; }
    void SetCurrent(int Index, qint64 Value) { Ref(Index).FCurrent = Value; }
    qint64 Rows(int Index) const { return Item(Index).FRows; }
    void SetRows(int Index, qint64 Value) { Ref(Index).FRows = Value; }

private:
    TTraceItem& Ref(int Index);
    void CheckIndex(int Index) const;

    QList<TTraceItem> FList;
    // The first index of each text; rebuilt after a change other than an append.
    mutable QHash<QString, int> FIndex;
    mutable bool FIndexValid = true;
};

// The texts of an item's row in the capture window after its SID: COUNT, CPU, ELAPSED, DISK,
// QUERY, CURRENT, ROWS and the SQL. Up to one execution the totals (seconds "%.4f", counts "%d.0"),
// from two the averages per execution (seconds "%.4f", counts "%.1f").
QStringList TraceRowTexts(const TTraceItem& item);

// The ten figures of a statistics line.
struct TTraceStats {
    quint64 c = 0, e = 0, p = 0, cr = 0, cu = 0, mis = 0, r = 0, dep = 0, og = 0, tim = 0;
};
// The figures after ":c=", ",e=", ",p=", ",cr=", ",cu=", ",mis=", ",r=", ",dep=", ",og=" and
// ",tim=" (each up to the next comma, ",tim=" to the end of the line); 0 for a key that is missing,
// a value without a comma behind it or one that is no unsigned number.
TTraceStats ParseTraceStats(QByteArrayView Line);
TTraceStats ParseTraceStats(const QString& Line);

// How a walk takes the statements of a file.
struct TTraceWalk {
    // Statements are taken from the first time line at or after From on ("*** " and a date-time,
    // old form "2009-05-01 10:00:00.123" or ISO "2021-05-01T10:00:00.123456+08:00"; the wall-clock
    // time is compared, any offset ignored) until a time line before it.
    QDateTime From;
    // The capture walk: a first line that is a path (it begins with "/" and holds ".trc") takes
    // statements from the start; each statement's block, up to the next separator, is scanned for
    // its statistics lines (a session line there switches the session, as shared servers write
    // them), and the walk goes on at that separator, so no time line inside the block is read. Otherwise (the statement walk) the walk goes on after the
    // END OF STMT line and every later line is read.
    bool Capture = true;
    // Every statement of the file, whatever its time lines say (the load test's import).
    bool All = false;
};

// One statement met by the walk, and the statistics lines of its cursor in its block (Capture).
struct TTraceStatementSink {
    std::function<void(const QString& sql)> Statement;
    // A PARSE, EXEC or FETCH line of the statement's cursor; sid is the session of the last
    // "*** SESSION ID:(" line, empty before one.
    std::function<void(QByteArrayView line, const QString& sid)> Stats;
    // Asked after each block of the file is read (a megabyte): false ends the walk there, as if
    // the file ended.
    std::function<bool()> Continue;
};

// Walks one trace file. False when the file cannot be opened or read (what was met before a read
// error was delivered); nothing the file holds makes it fail otherwise.
bool WalkTraceFile(const QString& FileName, const TTraceWalk& Walk, const TTraceStatementSink& Sink);

// The capture window's read of one file into List: with Merge, a statement already in the list
// takes the new statistics, otherwise every occurrence is an item of its own. An unreadable file
// adds nothing. Continue as in the sink.
void ParseTraceFile(const QString& FileName, TTraceList& List, bool Merge, const QDateTime& From,
                    const std::function<bool()>& Continue = {});

// The statement walk of one file: the texts in file order (repeats included).
QStringList ReadTraceStatements(const QString& FileName, const QDateTime& From);
// The statement walk over the whole file into Statements; false when it cannot be read.
bool ReadAllTraceStatements(const QString& FileName, QStringList& Statements);
