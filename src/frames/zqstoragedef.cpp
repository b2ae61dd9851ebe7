/*
 * Reads from Oracle's dictionary how an object is stored and reduces the answer to one
 * TStorageDefine. ReadStorageDefine runs the queries it is handed through StorageRows and settles
 * the method step by step from the partition header, key columns, partition rows and locality; the
 * caller's cluster and tablespace facts come last. Steps above the server's version are skipped,
 * and their fields keep the defaults. The two text helpers reduce a stored value to one its box
 * offers, or to empty text.
 */
#include "frames/zqstoragedef.h"

#include "app/zqsession.h"
#include "core/zqsub.h"
#include "platform/zqdb.h"

#include <QScopeGuard>

QList<QStringList> StorageRows(TzqSession* conn, const QString& sql, const QString& schema, const QString& name, int cols)
{
    TADQuery* q = conn->OpenSQL(sql, {schema, name});
    // The guard closes the query on every way out, also when reading a row throws.
    const auto close = qScopeGuard([q] { q->Close(); });
    QList<QStringList> rows;
    for (; !q->Eof(); q->Next()) {
        QStringList row;
        for (int col = 0; col < cols; ++col)
            row << q->Fields(col)->AsString();
        rows << row;
    }
    return rows;
}

QString StorageKeyColumns(TzqSession* conn, const QString& sql, const QString& schema, const QString& name)
{
    QStringList keys;
    for (const QStringList& row : StorageRows(conn, sql, schema, name, 1))
        keys << QuoteName(row.value(0));
    return keys.join(QStringLiteral(", "));
}

TStorageDefine ReadStorageDefine(TzqSession* conn, const TStorageQueries& queries, int kind, const QString& schema,
                                 const QString& table, bool clustered, bool noTablespace, bool iot)
{
    TStorageDefine d;
    TStorageType& m = d.Method;
    const int ver = conn->DBVer;
    const bool partitionKinds =
        kind == kStorageTable || IsIndexKind(kind) || kind == kStorageMView || kind == kStorageMViewLog;
    if (partitionKinds && ver >= 80000) {
        d.PartitionsRead = true;
        if (ver >= 80100) {
            const QList<QStringList> header = StorageRows(conn, queries.PartHeader, schema, table, 2);
            if (!header.isEmpty())
                m = PartitionMapping(header[0][0], header[0][1]);
        }
        d.PartItem = StorageKeyColumns(conn, queries.PartItem, schema, table);
        // Below 80100 no header was read, and PartitionMapping gives ptNormal for a type it does
        // not know. Key columns, or below a named partition, still prove a partitioning, which is
        // then taken as a range.
        if (m == ptNormal && !d.PartItem.isEmpty())
            m = ptRange;
        d.Partitions = StorageRows(conn, queries.Partition, schema, table, kPartitionCols);
        if (m == ptNormal && !d.Partitions.isEmpty() && !IsBlankText(d.Partitions[0][pcName]))
            m = ptRange;
        if (ver >= kServer92) {
            d.SubPartitionsRead = true;
            d.SubPartItem = StorageKeyColumns(conn, queries.SubPartItem, schema, table);
            d.SubPartitions = StorageRows(conn, queries.SubPartition, schema, table, kSubPartitionCols);
        }
        // A LOCAL answer replaces the method found so far: a local index partitioned by RANGE ends
        // as ptLocal, not ptRange.
        if (IsPartitioned(m)) {
            const QList<QStringList> locality = StorageRows(conn, queries.IdxPart, schema, table, 1);
            if (!locality.isEmpty() && locality[0][0].trimmed() == QLatin1String("LOCAL"))
                m = ptLocal;
        }
    }
    // A cluster overrides whatever the partition queries found. A missing tablespace tells
    // something only about an unpartitioned object, because a partitioned one keeps its
    // tablespaces on the partitions.
    if (clustered) {
        m = ptCluster;
    } else if (noTablespace && !IsPartitioned(m) && m != ptLocal) {
        if (iot) {
            m = ptIndexOrganized;
            for (const QStringList& type : StorageRows(conn, queries.IOTType, schema, table, 1)) {
                if (type[0].trimmed() == QLatin1String("IOT_MAPPING")) {
                    d.Mapping = true;
                } else if (type[0].trimmed() == QLatin1String("IOT_OVERFLOW")) {
                    d.OverFlow = true;
                    // value(0) gives an empty list when the query returns no row.
                    d.OverFlowRow = StorageRows(conn, queries.IOTOverFlowTBS, schema, table, 14).value(0);
                }
            }
            d.TopIndexRow = StorageRows(conn, IOTTopIndexSQL(), schema, table, 13).value(0);
        } else if (ver >= 80100) {
            m = ptTemp;
        }
    }
    return d;
}

QString StorageMethodText(TStorageType method, int kind, int dbVer)
{
    const QString& label = StorageTypeLabels[method];
    return StorageMethods(kind, dbVer, false).contains(label) ? label : QString();
}

QString BufferPoolText(const QString& pool)
{
    return pool == QLatin1String("KEEP") || pool == QLatin1String("RECYCLE") || pool == QLatin1String("DEFAULT")
               ? pool
               : QString();
}

