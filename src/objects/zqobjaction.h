#pragma once
// The statements of the actions on the objects selected in the connection window's list:
// recompile, drop, index usage monitoring, constraint states, index rebuild and ANALYZE. Every
// text is built here from plain values, so that it can be checked without a window; the window
// runs what these return. Names always go through QuoteName, values through bind parameters.

#include <QString>
#include <QStringList>

// An object of the list as the actions read it.
struct TObjectRef {
    int TypeCode = -1;
    QString Owner;
    QString Name;  // for partitions: the table or index, "." and the partition
    QString Table; // the table of a constraint
};

// ---- recompile ----

// The state query of one object, bound to owner, name and dictionary type.
extern const QString kObjectStatusSQL;
// The ALTER ... COMPILE statement of an invalid object; empty for a kind that has none (and for a
// trigger on a server below 7.3).
QString CompileObjectSQL(const TObjectRef& object, int dbVer);

// ---- drop ----

struct TDropOptions {
    bool IncludingTables = false;
    bool CascadeConstraints = false;
    bool Force = false;
    bool Purge = false;
};

// The options a selection of these kinds offers: cascade and purge (from 10.0) for tables, force
// for types, including tables and cascade for clusters.
TDropOptions OfferedDropOptions(const QList<int>& typeCodes, int dbVer);

struct TDropStatement {
    QString SQL;      // empty: no statement (a kind without one)
    QStringList Binds; // the values of the text's parameters, in order
    bool OtherUsersLink = false; // a private database link of another user: cannot be dropped
};

// The drop statement of an object; loginUser is the connection's user name.
TDropStatement DropObjectSQL(const TObjectRef& object, const TDropOptions& options, const QString& loginUser);

// True when the error message says the object does not exist any more (dropped along with
// another one): such a drop counts as done.
bool IsObjectGoneError(const QString& message);

// ---- index usage monitoring and constraint states ----

extern const QString kIndexMonitoringSQL;   // bound to the index name
extern const QString kConstraintStatusSQL;  // bound to owner, table and constraint
QString IndexMonitoringSQL(const QString& index, bool monitoring);
// ENABLE [NOVALIDATE] or DISABLE ... [CASCADE]; option is NOVALIDATE when enabling, CASCADE
// when disabling.
QString ConstraintStateSQL(const TObjectRef& constraint, bool enable, bool option);

// ---- index rebuild ----

// The partitioning of an index: partitioning and subpartitioning type, bound to owner and index.
QString IndexPartitioningSQL(int dbVer);
extern const QString kIndexPartitionsSQL;    // first column: partition names, in order
extern const QString kIndexSubpartitionsSQL; // second column: subpartition names, in order
// 1-3 rebuild by partition, 4-9 by subpartition, 0 the whole index.
int PartitionMethod(const QString& partitioning, const QString& subpartitioning);
// The REBUILD statements of one index, each followed by a line "/".
QStringList RebuildIndexScript(const QString& owner, const QString& index, int method,
                               const QStringList& partitions, const QStringList& subpartitions, bool online);

// ---- ANALYZE ----

enum class TAnalyzeOperation { Compute, Estimate, Delete, Check, Chain, Ref };

struct TAnalyzeOptions {
    TAnalyzeOperation Operation = TAnalyzeOperation::Compute;
    QString Sample;        // the sample size of an estimate; empty sends no number
    bool Percent = false;  // the sample is a percentage, else rows
    bool Cascade = false;  // structure check of dependent objects
};

// The ANALYZE statement of an object; empty for a kind that has none.
QString AnalyzeSQL(const TObjectRef& object, const TAnalyzeOptions& options);
