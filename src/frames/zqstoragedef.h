#pragma once
// What the storage page shows of a stored object, read from the dictionary without the page: the
// storage method with the partition keys and partitions, and an index-organized table's mapping,
// overflow segment and top index. The storage frame (frames/rstorage) shows it; the table's
// definition report reads the method and the partition key from it.

#include "frames/zqstoragesql.h"

#include <QList>
#include <QString>
#include <QStringList>

class TzqSession;

struct TStorageDefine {
    TStorageType Method = ptNormal;
    bool PartitionsRead = false;    // the kind has partitions on this server
    bool SubPartitionsRead = false; // from 9.2
    QString PartItem, SubPartItem;  // the key columns, quoted, ", " between
    QList<QStringList> Partitions;  // kPartitionCols cells a row
    QList<QStringList> SubPartitions; // kSubPartitionCols cells a row
    // An index-organized table.
    bool Mapping = false;
    bool OverFlow = false;
    QStringList OverFlowRow; // the IOTOverFlowTBS row (14 cells); empty when none
    QStringList TopIndexRow; // the IOTTopIndexSQL row (13 cells); empty when none
};

// Reads the storage of schema.table, an object of kind. clustered: the object names a cluster;
// noTablespace: it names no tablespace; iot: the table is index-organized (the last two decide
// between index-organized and temporary when nothing else holds). Dictionary errors propagate.
TStorageDefine ReadStorageDefine(TzqSession* conn, const TStorageQueries& queries, int kind, const QString& schema,
                                 const QString& table, bool clustered, bool noTablespace, bool iot);

// The rows of sql (:OWNER, :NAME), cols cells each, read whole; the key columns of sql's rows
// quoted, ", " between.
QList<QStringList> StorageRows(TzqSession* conn, const QString& sql, const QString& schema, const QString& name,
                               int cols);
QString StorageKeyColumns(TzqSession* conn, const QString& sql, const QString& schema, const QString& name);

// The text of a storage method's box for kind on a server of dbVer: its label, empty when the
// box does not offer it.
QString StorageMethodText(TStorageType method, int kind, int dbVer);
// A buffer pool's box text: the pool when the box offers it, else empty.
QString BufferPoolText(const QString& pool);
