#pragma once
// The statements of the cluster editor (schema/fcluster), without a window: its dictionary
// queries by server version, the key-column checks, the re-create decision, the CREATE, ALTER and
// DROP texts and the query of the tables page.

#include "core/zqsub.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TClusterQueries {
    QString Cluster; // type, hash keys, key size, cache and the physical attributes (:OWNER, :NAME)
    QString Hash;    // the hash expression (:OWNER, :NAME)
    QString Column;  // the key columns (:OWNER, :NAME)
};
// dbVer: major*10000 + minor*100 + release.
TClusterQueries ClusterQueries(int dbVer);
// The tables page: the owner bound from DBA_CLU_COLUMNS for a DBA (:OWNER, :NAME); otherwise
// USER_CLU_COLUMNS (:NAME), which holds the user's own clusters only.
QString ClusterTablesSQL(bool dba);

// The types whose length cell takes a value.
bool ClusterTypeHasLength(const QString& type);

struct TClusterKey {
    QString Name, Type, Length;
};
// The first error of the key rows (row 0 is the grid's first data row): its row and cell and
// message; Row -1 with a message when no row names a column; an empty message when all is well.
struct TClusterKeyCheck {
    int Row = 0;
    int Col = 0;
    QString Message;
};
TClusterKeyCheck CheckClusterKeys(const QList<TClusterKey>& keys);

struct TClusterChange {
    bool IsNew = false;
    bool TextMode = false;
    bool SourcePage = false;
    bool StorageIsCreate = false;
    bool TypeChanged = false; // index or hash
    bool HashChanged = false; // hash keys or expression
    bool KeysChanged = false;
};
bool ClusterNeedsRecreate(const TClusterChange& c);

struct TClusterSpec {
    QString Schema, Name;
    TPrefixRule Prefix;
    QList<TClusterKey> Keys; // rows without a name are skipped
    bool Hash = false;
    QString HashKeys;
    QString HashIs;          // an expression, written as typed
    QString Size;
    QString SizeUnit;        // "MB", "KB", "B" or empty
    bool SizeChanged = false;
    bool Cache = false;
    bool CacheChanged = false;
    bool WriteCache = true;  // in script text only by the script option CacheLog
    QStringList StorageCreate, StorageAlter;
};
void ClusterCreateSQL(const TClusterSpec& spec, QStringList& lines);
void ClusterAlterSQL(const TClusterSpec& spec, QStringList& lines);
// The DROP the re-create runs.
QString ClusterDropStatement(const QString& schema, const QString& name);
// The delete's DROP: INCLUDING TABLES, and CASCADE CONSTRAINTS only with it.
QString ClusterDeleteStatement(const QString& schema, const QString& name, bool includingTables, bool cascade);
