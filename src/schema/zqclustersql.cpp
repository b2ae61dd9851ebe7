/*
 * Builds the SQL for Oracle clusters as plain text, without touching a database or a window. The
 * query functions fit the SELECTs to the server version and the user's rights, and
 * CheckClusterKeys tests the key rows before a statement is made from them. ClusterNeedsRecreate
 * tells whether a change calls for a new CREATE or can be put as an ALTER. The create and alter
 * builders append to the caller's list and share the SIZE clause.
 */
#include "schema/zqclustersql.h"

namespace {

// 512 with unit KB gives SIZE 512K and 2 with MB gives SIZE 2M. Another unit adds no letter, which
// Oracle reads as bytes.
QString SizeLine(const TClusterSpec& spec)
{
    const QString unit = spec.SizeUnit == u"MB" ? QStringLiteral("M") : spec.SizeUnit == u"KB" ? QStringLiteral("K") : QString();
    return QStringLiteral("SIZE ") + spec.Size + unit;
}

} // namespace

TClusterQueries ClusterQueries(int dbVer)
{
    TClusterQueries q;
    q.Cluster = QStringLiteral("SELECT CLUSTER_TYPE, HASHKEYS, KEY_SIZE, CACHE, PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, "
                               "TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, "
                               "FREELISTS, FREELIST_GROUPS, ") +
                (dbVer >= 80000 ? QStringLiteral("BUFFER_POOL ") : QStringLiteral("' ' BUFFER_POOL ")) +
                QStringLiteral("FROM ALL_CLUSTERS WHERE OWNER = :OWNER AND CLUSTER_NAME = :NAME");
    q.Hash = QStringLiteral(
        "SELECT HASH_EXPRESSION FROM ALL_CLUSTER_HASH_EXPRESSIONS WHERE OWNER = :OWNER AND CLUSTER_NAME = :NAME");
    // Below 90000 the byte length and a fixed 'B' take the places of CHAR_LENGTH and CHAR_USED,
    // and the select list has seven columns in both cases.
    const bool v9 = dbVer >= 90000;
    q.Column = QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, ") +
               (v9 ? QStringLiteral("CHAR_LENGTH, CHAR_USED ") : QStringLiteral("DATA_LENGTH, 'B' CHAR_USED ")) +
               QStringLiteral("FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_ID");
    return q;
}

// The two texts differ in their parameters: the DBA one needs OWNER and NAME, the USER one just
// NAME, and the latter sees clusters of the logged-in user alone.
QString ClusterTablesSQL(bool dba)
{
    return dba ? QStringLiteral("SELECT TABLE_NAME, TAB_COLUMN_NAME, CLU_COLUMN_NAME FROM DBA_CLU_COLUMNS "
                                "WHERE OWNER = :OWNER AND CLUSTER_NAME = :NAME")
               : QStringLiteral("SELECT TABLE_NAME, TAB_COLUMN_NAME, CLU_COLUMN_NAME FROM USER_CLU_COLUMNS "
                                "WHERE CLUSTER_NAME = :NAME");
}

bool ClusterTypeHasLength(const QString& type)
{
    return InStrList(type, {QStringLiteral("CHAR"), QStringLiteral("FLOAT"), QStringLiteral("NCHAR"), QStringLiteral("NUMBER"),
                            QStringLiteral("NVARCHAR2"), QStringLiteral("RAW"), QStringLiteral("VARCHAR2")});
}

// Stops at the first problem and returns its row, its column (0 name, 1 type, 2 length) and a
// message. If row 1 is ID, VARCHAR2 and no length, the result is row 1, column 2. Wholly blank
// rows are passed over, and a default result means that the keys are complete.
TClusterKeyCheck CheckClusterKeys(const QList<TClusterKey>& keys)
{
    bool named = false;
    for (int row = 0; row < keys.size(); ++row) {
        const TClusterKey& k = keys[row];
        if (k.Name.isEmpty()) {
            if (!k.Type.isEmpty() || !k.Length.isEmpty())
                return {row, 0, QStringLiteral("请指定列的名称。")};
            continue;
        }
        named = true;
        if (k.Type.isEmpty())
            return {row, 1, QStringLiteral("请指定列类型。")};
        if (k.Length.isEmpty() && InStrList(k.Type, {QStringLiteral("VARCHAR2"), QStringLiteral("NVARCHAR2"), QStringLiteral("RAW")}))
            return {row, 2, QStringLiteral("请指定列长度。")};
    }
    // Row -1 says that the problem belongs to no single row.
    if (!named)
        return {-1, 0, QStringLiteral("请指定一个以上的聚簇KEY列名。")};
    return {};
}

// One of these reasons is enough. Size and cache are absent because ClusterAlterSQL can change
// them in place.
bool ClusterNeedsRecreate(const TClusterChange& c)
{
    return c.IsNew || c.TextMode || c.SourcePage || c.StorageIsCreate || c.TypeChanged || c.HashChanged || c.KeysChanged;
}

void ClusterCreateSQL(const TClusterSpec& spec, QStringList& lines)
{
    lines << QStringLiteral("CREATE CLUSTER ") + spec.Prefix.Of(spec.Schema) + QuoteName(spec.Name) << QStringLiteral("(");
    // Marks where the key lines begin. The comma is cut from the last line only if a key was
    // added, since otherwise the opening bracket would be cut.
    const int first = int(lines.size());
    for (const TClusterKey& k : spec.Keys) {
        if (k.Name.isEmpty())
            continue;
        const QString name = QuoteName(k.Name);
        // Names are padded to 31 bytes so that the types line up: a name of 10 bytes gets 21
        // blanks. max keeps the count from going below zero.
        QString line = QStringLiteral("    ") + name + QString(std::max(0, 31 - ByteWidth(name)), QLatin1Char(' ')) + k.Type;
        if (!k.Length.isEmpty())
            line += QLatin1Char('(') + k.Length + QLatin1Char(')');
        lines << line + QLatin1Char(',');
    }
    if (lines.size() > first)
        lines.last().chop(1);
    lines << QStringLiteral(")");
    if (!spec.Hash) {
        lines << QStringLiteral("INDEX");
    } else {
        QString hash = QStringLiteral("HASHKEYS ");
        if (!spec.HashKeys.isEmpty())
            hash += spec.HashKeys;
        if (!spec.HashIs.isEmpty())
            hash += QStringLiteral(" HASH IS ") + spec.HashIs;
        lines << hash;
    }
    if (!spec.Size.isEmpty())
        lines << SizeLine(spec);
    lines << spec.StorageCreate;
    if (spec.WriteCache)
        lines << (spec.Cache ? QStringLiteral("CACHE") : QStringLiteral("NOCACHE"));
    lines << QStringLiteral("/");
}

// Collects the changed clauses first, so that an unchanged cluster adds no lines at all, not even
// the closing slash. If CACHE alone was switched on, the result is the ALTER CLUSTER line, CACHE
// and the slash.
void ClusterAlterSQL(const TClusterSpec& spec, QStringList& lines)
{
    QStringList clauses;
    if (spec.SizeChanged && !spec.Size.isEmpty())
        clauses << SizeLine(spec);
    clauses << spec.StorageAlter;
    if (spec.CacheChanged)
        clauses << (spec.Cache ? QStringLiteral("CACHE") : QStringLiteral("NOCACHE"));
    if (!clauses.isEmpty())
        lines << QStringLiteral("ALTER CLUSTER ") + QuoteQualified(spec.Schema, spec.Name) << clauses << QStringLiteral("/");
}

QString ClusterDropStatement(const QString& schema, const QString& name)
{
    return QStringLiteral("DROP CLUSTER ") + QuoteQualified(schema, name);
}

// cascade counts only together with includingTables, because Oracle accepts CASCADE CONSTRAINTS
// just after INCLUDING TABLES. The text has no closing slash, unlike the scripts above.
QString ClusterDeleteStatement(const QString& schema, const QString& name, bool includingTables, bool cascade)
{
    QString sql = ClusterDropStatement(schema, name);
    if (includingTables) {
        sql += QStringLiteral(" INCLUDING TABLES");
        if (cascade)
            sql += QStringLiteral(" CASCADE CONSTRAINTS");
    }
    return sql;
}
