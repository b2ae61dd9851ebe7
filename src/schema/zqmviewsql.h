#pragma once
// The statements of the materialized view editor (schema/fmview), without a window: its
// dictionary queries by server version, the load mapping of the refresh method and mode, the
// re-create decision, the CREATE, ALTER and DROP texts, the refresh call, and the schedule date.

#include "core/zqsub.h"

#include <QString>
#include <QStringList>

// The caption of the materialized view's start date, which its messages name.
extern const QString kMViewStartField;
// A schedule date typed as text: as typed when it holds SYSDATE (any case), else the date the text
// reads as in the display formats, in the program's fixed mask (TypedDateSQL: a text that is no
// such date raises EzqError naming field).
QString ScheduleDateSQL(const QString& text, const QString& field);

// The definition (:OWNER, :NAME): columns 0 method, 1 mode, 2 updatable, 4 query, 5 cluster, 6 to
// 15 the physical attributes, 16 logging, 17 cache, 18 compression. dbVer: major*10000 +
// minor*100 + release; dbVerEx: major*1000000 + minor*10000 + release*100 + patch.
QString MViewQuerySQL(int dbVer, int dbVerEx);
// The schedule (:OWNER, :NAME): NEXT_DATE, INTERVAL.
QString MViewScheduleSQL();
// The column names for the data page (:OWNER, :TABLENAME).
QString MViewColumnSQL();
// Whether the server knows COMPRESS for a materialized view (from 9.2.0.3).
bool MViewHasCompress(int dbVerEx);

// The refresh methods in the order of the method box.
QStringList MViewMethods();       // "COMPLETE", "FAST", "FORCE"
QStringList MViewMethodItems();   // the box's captions
// The box item of a method; -1 for any other text.
int MViewMethodIndex(const QString& method);

// What decides between ALTER and DROP plus CREATE.
struct TMViewChange {
    bool IsNew = false;
    bool TextMode = false;
    bool SourcePage = false;
    bool StorageIsCreate = false;
    bool MethodChanged = false;
    bool UpdateChanged = false;
    QString Query, QuerySaved;
};
bool MViewNeedsRecreate(const TMViewChange& c);

struct TMViewSpec {
    QString Schema, Name;
    TPrefixRule Prefix;
    int Method = -1;            // item of the method box, -1 none
    bool MethodChanged = false;
    bool OnCommit = false;      // the mode buttons
    bool OnDemand = false;
    QString StartDate, NextDate;
    bool StartChanged = false, NextChanged = false;
    bool ForUpdate = false;
    QString Query;              // the text after AS
    // The storage frame's clauses.
    QStringList StorageCreate, StorageAlter, StoragePartitions;
    // Compression on servers that know it: its change and the new state.
    bool HasCompress = false;
    bool CompressChanged = false;
    bool Compress = false;
};
void MViewCreateSQL(const TMViewSpec& spec, QStringList& lines);
void MViewAlterSQL(const TMViewSpec& spec, QStringList& lines);
QString MViewDropStatement(const QString& schema, const QString& name);
// The manual refresh of schema.name.
QString MViewRefreshSQL(const QString& schema, const QString& name);
