#pragma once
// The statements of the tablespace and rollback segment editors and of the tablespace's contents
// page, without a window: the dictionary reads by server version, the file grid's values, the
// CREATE, ALTER and DROP scripts and the drop of a listed segment.

#include "frames/zqstoragesql.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The dictionary reads; ":NAME" is the tablespace or rollback segment.
QString TBSQuerySQL(int dbVer);
// Nine columns: file name, free KB, size KB, status, increment KB, maximum extension KB, maximum
// KB, autoextensible, maximum in blocks.
QString TBSFileQuerySQL(int dbVer);
extern const char* const kTBSContentsSQL;
extern const char* const kTBSFreeSpaceSQL;
extern const char* const kRBSQuerySQL;

// A size edit beside its unit box, as loaded and as it stands.
struct TSizeValue {
    QString Value, Unit;
    QString SavedValue, SavedUnit;
    bool Changed() const { return Value != SavedValue || Unit != SavedUnit; }
    QString SQL() const { return Value + UnitSuffix(Unit); }
};

// A count edit.
struct TTextValue {
    QString Value, SavedValue;
    bool Changed() const { return Value != SavedValue; }
};

// The grid's texts of one file from the dictionary's numbers (KB, blocks): size, increment,
// maximum, used (MB, half to even), use in per mille, free (MB), status.
struct TFileCells {
    QString Size, Increment, Maximum, Used, PerMille, Free;
};
TFileCells FileCells(qint64 sizeKB, qint64 freeKB, qint64 incrementKB, qint64 maximumKB, qint64 maximumBlocks,
                     bool autoExtensible);

struct TTBSFile {
    QString Name, Size, Increment, Maximum;
    QString SavedSize, SavedIncrement, SavedMaximum;
    bool Existing = false; // listed at the last load
};

enum TTBSType { ttPermanent, ttTemporary, ttUndo };

struct TTBSSpec {
    QString Name;
    int DBVer = 0;
    bool TextMode = false;
    bool ScriptStorage = true;  // script option Storage (text mode)
    bool ScriptCacheLog = true; // script option CacheLog (text mode)
    int Type = ttPermanent;
    bool Online = true, Logging = true, ReadOnly = false;
    bool SavedOnline = true, SavedLogging = true, SavedReadOnly = false;
    TSizeValue Init, Next, Minimum, BlockSize, Uniform;
    TTextValue PctInc, MinExtents, MaxExtents;
    int ExtManagement = -1; // 0 dictionary, 1 local, -1 none chosen
    int SegManagement = -1; // 0 AUTO, 1 MANUAL, -1 none chosen
    bool FilesChanged = false;
    QVector<TTBSFile> Files; // rows with a name
};

void TBSCreateSQL(const TTBSSpec& tbs, QStringList& out);
void TBSAlterSQL(const TTBSSpec& tbs, QStringList& out);
// "DROP TABLESPACE t" with INCLUDING CONTENTS (and CASCADE CONSTRAINTS only with it).
QString TBSDropStatement(const QString& name, bool includingContents, bool cascadeConstraints);

struct TRBSSpec {
    QString Name;
    bool TextMode = false;
    bool ScriptTBS = true, ScriptStorage = true; // script options TBS and Storage (text mode)
    bool Public = false;
    QString Tablespace;
    TSizeValue Init, Next, Optimal;
    TTextValue MinExtents, MaxExtents;
    bool Online = false, SavedOnline = false;
};

void RBSCreateSQL(const TRBSSpec& rbs, QStringList& out);
void RBSAlterSQL(const TRBSSpec& rbs, QStringList& out);
void RBSDropSQL(const QString& name, QStringList& out);

// The drop of a segment listed on the contents page, by its type code: empty for a kind that
// cannot be dropped from there (LOB segments, partitions, ...).
struct TSegmentDrop {
    bool CascadeConstraints = false, Purge = false, IncludingTables = false;
};
QString SegmentDropStatement(int objType, const QString& owner, const QString& name, const TSegmentDrop& options);
