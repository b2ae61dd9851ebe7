#pragma once
// The statements of the materialized view log editor (schema/fmviewlog), without a window: the
// definition query by server version and DBA standing, the key choice read from the dictionary,
// the re-create decision, the CREATE, ALTER and DROP texts and the log page's queries.

#include "core/zqsub.h"

#include <QString>
#include <QStringList>

// The log of the master table :OWNER.:NAME: columns 0 log table, 1 rowids, 2 primary key, 4 to 13
// the physical attributes, 14 logging, 15 cache. dbVer: major*10000 + minor*100 + release.
QString MViewLogQuerySQL(int dbVer, bool dba);

// The key box's items; the key clause of an item is "WITH " + the item.
QStringList MViewLogKeyItems(); // "PRIMARY KEY", "ROWID", "PRIMARY KEY, ROWID"
// The item of the dictionary's ROWIDS and PRIMARY_KEY flags; -1 for another combination.
int MViewLogKeyIndex(const QString& rowids, const QString& primaryKey);
// Whether the server knows the key choice (from 8.0).
bool MViewLogHasKey(int dbVer);

struct TMViewLogChange {
    bool IsNew = false;
    bool TextMode = false;
    bool SourcePage = false;
    bool StorageIsCreate = false;
    bool MasterChanged = false; // owner or table
    bool KeyChanged = false;
};
bool MViewLogNeedsRecreate(const TMViewLogChange& c);

struct TMViewLogSpec {
    QString Owner, Table; // the master table as the boxes name it
    TPrefixRule Prefix;
    int Key = -1;         // item of the key box, -1 none
    int DBVer = 0;
    QStringList StorageCreate, StorageAlter, StoragePartitions;
};
void MViewLogCreateSQL(const TMViewLogSpec& spec, QStringList& lines);
void MViewLogAlterSQL(const TMViewLogSpec& spec, QStringList& lines);
QString MViewLogDropStatement(const QString& owner, const QString& table);

// The log page: every row of the log table owner.logTable with the master row its rowid points to.
QString MViewLogRowsSQL(const QString& owner, const QString& master, const QString& logTable);
// The log table alone, when the joined query fails.
QString MViewLogTableSQL(const QString& owner, const QString& logTable);
