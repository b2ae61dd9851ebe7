#include "tables/zqtableddl.h"

#include "objects/zqobjaction.h"

namespace {

const QString kSlash = QStringLiteral("/");

void AppendLobClauses(const TTableLob& lob, QStringList& lines)
{
    lines << QStringLiteral("LOB (") + QuoteName(lob.Column) + QStringLiteral(") STORE AS ") + QuoteName(lob.Segment)
          << QStringLiteral("(");
    lines << QStringLiteral("    TABLESPACE ") + QuoteName(lob.Tablespace);
    lines << (lob.InRow == u"YES" ? QStringLiteral("    ENABLE STORAGE IN ROW") : QStringLiteral("    DISABLE STORAGE IN ROW"));
    if (!lob.Chunk.isEmpty())
        lines << QStringLiteral("    CHUNK ") + lob.Chunk;
    if (!lob.PctVersion.isEmpty())
        lines << QStringLiteral("    PCTVERSION ") + lob.PctVersion;
    if (lob.Cache == u"YES")
        lines << QStringLiteral("    CACHE");
    else if (lob.Cache == u"CACHEREADS")
        lines << QStringLiteral("    CACHE READS");
    else
        lines << QStringLiteral("    NOCACHE");
    lines << (lob.Logging == u"YES" ? QStringLiteral("    LOGGING") : QStringLiteral("    NOLOGGING"));
    QString storage;
    auto item = [&storage](const char* word, const QString& value, const char* unit) {
        if (!value.isEmpty())
            storage += QLatin1String(word) + value + QLatin1String(unit);
    };
    item("INITIAL ", lob.InitialKB, "K ");
    item("NEXT ", lob.NextKB, "K ");
    item("MINEXTENTS ", lob.MinExtents, " ");
    item("MAXEXTENTS ", lob.MaxExtents, " ");
    item("PCTINCREASE ", lob.PctIncrease, " ");
    item("FREELISTS ", lob.FreeLists, " ");
    item("FREELIST GROUPS ", lob.FreeListGroups, " ");
    item("BUFFER_POOL ", lob.BufferPool, " ");
    if (!storage.isEmpty())
        lines << QStringLiteral("    STORAGE( ") + storage + QLatin1Char(')');
    lines << QStringLiteral("    INDEX ") + QuoteName(lob.IndexName) << QStringLiteral(")");
}

} // namespace

QString TableColumnHead(const QString& name)
{
    const QString quoted = QuoteName(name);
    return QStringLiteral("    ") + quoted + QString(std::max(1, 31 - ByteWidth(quoted)), QLatin1Char(' '));
}

void TableCreateSQL(const TTableSpec& spec, QStringList& lines)
{
    const QString table = spec.Prefix.Of(spec.Schema) + QuoteName(spec.Name);
    const bool objectTable = !spec.TypeName.isEmpty();
    QString create = (spec.StorageLabel == kTemporaryLabel ? QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ")
                                                           : QStringLiteral("CREATE TABLE ")) +
                     table;
    if (objectTable)
        create += QStringLiteral(" OF ") + spec.Prefix.Of(spec.TypeSchema, spec.Schema) + QuoteName(spec.TypeName);
    lines << create;

    // The statement's own lines between the parentheses; "(" opens them on the first one.
    QStringList body;
    for (const TTableColumn& c : spec.Columns) {
        if (c.Name.isEmpty())
            continue;
        QString line = TableColumnHead(c.Name);
        if (objectTable) {
            if (!c.NotNull && c.Default.isEmpty())
                continue;
            if (!c.Default.isEmpty())
                line += QStringLiteral(" DEFAULT ") + c.Default;
        } else if (spec.DBVer > 109999 && c.Type == u"VIRTUAL") {
            line += QStringLiteral("AS (") + c.Default + QStringLiteral(") VIRTUAL");
        } else {
            line += c.Type;
            if (!c.Size.isEmpty())
                line += QLatin1Char('(') + c.Size + QLatin1Char(')');
            if (!c.Default.isEmpty())
                line += QStringLiteral(" DEFAULT ") + c.Default;
        }
        if (c.NotNull)
            line += QStringLiteral(" NOT NULL");
        body << line + QLatin1Char(',');
    }
    for (const TTableConstraint& k : spec.Constraints) {
        if (spec.Copy && (!spec.CopyIndex || k.Kind != u"PRIMARY KEY"))
            break;
        const QString head = QStringLiteral("    CONSTRAINT ") + QuoteName(k.Name) + QLatin1Char(' ') + k.Kind +
                             QLatin1Char(' ') + k.Parameter;
        const bool key = k.Kind == u"PRIMARY KEY" || k.Kind == u"UNIQUE";
        if (key && spec.UsingIndex) {
            if (k.Kind == u"PRIMARY KEY" && spec.StorageLabel == kIndexOrganizedLabel) {
                body << head;
            } else {
                body << head + QStringLiteral(" USING INDEX");
                body << k.UsingIndex;
            }
            body.last() += QLatin1Char(',');
        } else {
            body << head + (k.Status == u"DISABLED" ? QStringLiteral(" DISABLE,") : QStringLiteral(","));
        }
    }
    if (!body.isEmpty()) {
        body.last().chop(1);
        lines << QStringLiteral("(") << body << QStringLiteral(")");
    } else if (!objectTable) {
        lines << QStringLiteral("(") << QStringLiteral(")");
    }

    if (spec.DBVer > 79999) {
        if (spec.LobClauses)
            for (const TTableLob& lob : spec.Lobs)
                AppendLobClauses(lob, lines);
        // Always written: a re-create without it would fail after the DROP.
        for (const TTableNested& n : spec.Nested)
            lines << QStringLiteral("NESTED TABLE ") + QuoteName(n.Column) + QStringLiteral(" STORE AS ") +
                         QuoteName(n.StorageTable);
    }
    lines << spec.StorageCreate << kSlash;

    if (!spec.Comment.isEmpty())
        lines << QStringLiteral("COMMENT ON TABLE ") + table + QStringLiteral(" IS ") + QuoteSingle(spec.Comment) << kSlash;
    for (const TTableColumn& c : spec.Columns)
        if (!c.Name.isEmpty() && !c.Comment.isEmpty())
            lines << QStringLiteral("COMMENT ON COLUMN ") + table + QLatin1Char('.') + QuoteName(c.Name) +
                         QStringLiteral(" IS ") + QuoteSingle(c.Comment)
                  << kSlash;
}

QString TableDropStatement(const QString& schema, const QString& name, bool cascade, bool purgeOption, int dbVer)
{
    TDropOptions options;
    options.CascadeConstraints = cascade;
    options.Purge = purgeOption && dbVer > 99999;
    return DropObjectSQL({45, schema, name, {}}, options, {}).SQL;
}

bool ColumnsNeedRecreate(const QList<TColumnMove>& rows, int loadedCount, int dbVer)
{
    int k = 0;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const TColumnMove& row = rows[r];
        if (row.Position != 0) {
            ++k;
            if (row.Position != k)
                return true;
            if (row.Renamed && dbVer < 90002)
                return true;
        } else if (r != rows.size() - 1) {
            return true;
        }
    }
    return k < loadedCount;
}

QString AlterColumnHead(const QString& clause, const QString& name)
{
    const QString quoted = QuoteName(name);
    return clause + quoted + QString(std::max<qsizetype>(1, 31 - quoted.size()), QLatin1Char(' '));
}

namespace {

bool IsVirtual(const TTableColumn& c, int dbVer)
{
    return dbVer >= 110000 && c.Type == u"VIRTUAL";
}

QString TypeAndSize(const TTableColumn& c)
{
    return c.Size.isEmpty() ? c.Type : c.Type + QLatin1Char('(') + c.Size + QLatin1Char(')');
}

} // namespace

void TableAlterSQL(const TTableAlterSpec& spec, QStringList& lines)
{
    QStringList clauses;
    for (const TAlterColumn& row : spec.Columns) {
        const TTableColumn& now = row.Now;
        const TTableColumn& saved = row.Saved;
        if (now.Name.isEmpty())
            continue;
        if (row.Position == 0) {
            QString clause = AlterColumnHead(QStringLiteral("ADD("), now.Name);
            if (IsVirtual(now, spec.DBVer)) {
                clause += QStringLiteral("AS (") + now.Default + QLatin1Char(')');
            } else {
                clause += TypeAndSize(now);
                if (!now.Default.isEmpty())
                    clause += QStringLiteral(" DEFAULT ") + now.Default;
            }
            if (now.NotNull)
                clause += QStringLiteral(" NOT NULL");
            clauses << clause + QLatin1Char(')');
            continue;
        }
        const bool defaultChanged = now.Default != saved.Default;
        const bool nullChanged = now.NotNull != saved.NotNull;
        if (now.Type == saved.Type && now.Size == saved.Size && !defaultChanged && !nullChanged)
            continue;
        // The column still has its loaded name here: the rename follows.
        QString clause = AlterColumnHead(QStringLiteral("MODIFY("), saved.Name);
        if (IsVirtual(now, spec.DBVer)) {
            clause += QStringLiteral("AS (") + now.Default + QLatin1Char(')');
        } else {
            clause += TypeAndSize(now);
            if (defaultChanged)
                clause += now.Default.isEmpty() ? QStringLiteral(" DEFAULT NULL") : QStringLiteral(" DEFAULT ") + now.Default;
        }
        if (nullChanged)
            clause += now.NotNull ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL");
        clauses << clause + QLatin1Char(')');
    }
    clauses << spec.StorageClauses;

    const QString table = QuoteName(spec.Schema) + QLatin1Char('.') + QuoteName(spec.Name);
    const QString alter = QStringLiteral("ALTER TABLE ") + table;
    if (!clauses.isEmpty()) {
        // Compression changes only the blocks written from now on: the rows are moved to be
        // stored the new way, uncompressed before the attribute goes, compressed after it comes.
        const bool move = spec.DBVerEx > 9020002 && spec.CompressChanged;
        if (move && !spec.CompressOn)
            lines << alter << QStringLiteral("MOVE NOCOMPRESS") << kSlash;
        lines << alter << clauses << kSlash;
        if (move && spec.CompressOn)
            lines << alter << QStringLiteral("MOVE COMPRESS") << kSlash;
    }
    if (spec.DBVer > 90001)
        for (const TAlterColumn& row : spec.Columns)
            if (row.Position != 0 && !row.Now.Name.isEmpty() && row.Now.Name != row.Saved.Name)
                lines << alter + QStringLiteral(" RENAME COLUMN ") + QuoteName(row.Saved.Name) + QStringLiteral(" TO ") +
                             QuoteName(row.Now.Name)
                      << kSlash;
    lines << spec.PartitionStatements;

    const QString commented = spec.Prefix.Of(spec.Schema) + QuoteName(spec.Name);
    if (spec.CommentChanged)
        lines << QStringLiteral("COMMENT ON TABLE ") + commented + QStringLiteral(" IS ") + QuoteSingle(spec.Comment)
              << kSlash;
    for (const TAlterColumn& row : spec.Columns)
        if (!TrimBlanks(row.Now.Name).isEmpty() && row.Now.Comment != row.Saved.Comment)
            lines << QStringLiteral("COMMENT ON COLUMN ") + commented + QLatin1Char('.') + QuoteName(row.Now.Name) +
                         QStringLiteral(" IS ") + QuoteSingle(row.Now.Comment)
                  << kSlash;
}
