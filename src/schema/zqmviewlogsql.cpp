/*
 * Produces the SQL for reading, creating, altering and dropping a materialized view log and for
 * listing its rows. The dictionary flags become a key index through MViewLogKeyIndex, and
 * MViewLogCreateSQL turns that index back into a WITH clause, so both depend on the order of
 * MViewLogKeyItems. Scripts are appended to lines with their slashes; the other texts are single
 * statements.
 */
#include "schema/zqmviewlogsql.h"

namespace {

const QString kSlash = QStringLiteral("/");

} // namespace

QString MViewLogQuerySQL(int dbVer, bool dba)
{
    // Older servers get blanks in place of the columns they lack, so the positions read by number
    // stay the same. For 7.3.4, dbVer is 70304 and the ROWIDS flag comes back as ' ', which
    // MViewLogKeyIndex maps to -1.
    const bool v8 = dbVer >= 80000;
    return QStringLiteral("SELECT A.LOG_TABLE, ") +
           (v8 ? QStringLiteral("A.ROWIDS, A.PRIMARY_KEY, A.FILTER_COLUMNS, ")
               : QStringLiteral("' ' ROWIDS, ' ' REFRESH_METHOD, ' ' FILTER_COLUMNS, ")) +
           QStringLiteral("B.PCT_FREE, B.PCT_USED, B.INI_TRANS, B.MAX_TRANS, B.TABLESPACE_NAME, B.INITIAL_EXTENT, "
                          "B.NEXT_EXTENT, B.MIN_EXTENTS, B.MAX_EXTENTS, B.PCT_INCREASE, ") +
           (v8 ? QStringLiteral("B.LOGGING, ") : QStringLiteral("' ' LOGGING, ")) + QStringLiteral("B.CACHE ") +
           (dba ? QStringLiteral("FROM DBA_MVIEW_LOGS A, ") : QStringLiteral("FROM USER_MVIEW_LOGS A, ")) +
           QStringLiteral("ALL_TABLES B WHERE A.LOG_OWNER = :OWNER AND A.MASTER = :NAME "
                          "AND A.LOG_OWNER = B.OWNER AND A.LOG_TABLE = B.TABLE_NAME");
}

QStringList MViewLogKeyItems()
{
    return {QStringLiteral("PRIMARY KEY"), QStringLiteral("ROWID"), QStringLiteral("PRIMARY KEY, ROWID")};
}

int MViewLogKeyIndex(const QString& rowids, const QString& primaryKey)
{
    if (rowids == u"NO" && primaryKey == u"YES")
        return 0;
    if (rowids == u"YES" && primaryKey == u"NO")
        return 1;
    if (rowids == u"YES" && primaryKey == u"YES")
        return 2;
    return -1;
}

bool MViewLogHasKey(int dbVer)
{
    return dbVer >= 80000;
}

bool MViewLogNeedsRecreate(const TMViewLogChange& c)
{
    // IsNew counts too, so true does not by itself mean that there is a log to drop.
    return c.IsNew || c.TextMode || c.SourcePage || c.StorageIsCreate || c.MasterChanged || c.KeyChanged;
}

void MViewLogCreateSQL(const TMViewLogSpec& spec, QStringList& lines)
{
    lines << QStringLiteral("CREATE MATERIALIZED VIEW LOG ON ") + spec.Prefix.Of(spec.Owner) + QuoteName(spec.Table);
    lines << spec.StorageCreate;
    // The range test guards at(); with -1 no WITH is written and the server's default key applies.
    if (MViewLogHasKey(spec.DBVer) && spec.Key >= 0 && spec.Key < 3)
        lines << QStringLiteral("WITH ") + MViewLogKeyItems().at(spec.Key);
    lines << kSlash;
}

void MViewLogAlterSQL(const TMViewLogSpec& spec, QStringList& lines)
{
    if (!spec.StorageAlter.isEmpty())
        lines << QStringLiteral("ALTER MATERIALIZED VIEW LOG ON ") + QuoteQualified(spec.Owner, spec.Table) << spec.StorageAlter
              << kSlash;
    // These follow the closing slash, so they must be complete statements with their own
    // terminators.
    lines << spec.StoragePartitions;
}

QString MViewLogDropStatement(const QString& owner, const QString& table)
{
    return QStringLiteral("DROP MATERIALIZED VIEW LOG ON ") + QuoteQualified(owner, table);
}

QString MViewLogRowsSQL(const QString& owner, const QString& master, const QString& logTable)
{
    // The outer join keeps log rows whose master row is gone, with nulls in the B columns. M_ROW$$
    // exists only in logs that record rowids.
    return QStringLiteral("SELECT B.*, A.DMLTYPE$$, A.SNAPTIME$$, A.M_ROW$$ FROM ") + QuoteQualified(owner, logTable) +
           QStringLiteral(" A, ") + QuoteQualified(owner, master) + QStringLiteral(" B WHERE A.M_ROW$$ = B.ROWID(+)");
}

QString MViewLogTableSQL(const QString& owner, const QString& logTable)
{
    return QStringLiteral("SELECT * FROM ") + QuoteQualified(owner, logTable);
}
