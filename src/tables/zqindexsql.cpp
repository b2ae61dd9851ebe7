/*
 * Supplies the dictionary queries of an index, classifies what they return and writes its CREATE,
 * ALTER and DROP text. ClassifyIndex reduces three dictionary strings to a kind and flags of the
 * sort that TIndexSpec carries into IndexCreateSQL. The writers append to the caller's list, so
 * several statements can be gathered in one script. Server differences are settled by DBVer, both
 * in the selected columns and in whether a visibility clause is written.
 */
#include "tables/zqindexsql.h"

namespace {

QString indexSince(int dbVer, int version, const QString& now, const QString& before)
{
    return dbVer >= version ? now : before;
}

QString visibility(const TIndexSpec& spec)
{
    return spec.Visible ? QStringLiteral("VISIBLE") : QStringLiteral("INVISIBLE");
}

bool hasVisibility(int dbVer)
{
    return dbVer > 109999;
}

} // namespace

QString IndexQuerySQL(int dbVer, bool dba)
{
    return QStringLiteral("SELECT UNIQUENESS, TABLE_TYPE, ") +
           indexSince(dbVer, 80000, QStringLiteral("INDEX_TYPE, "), QStringLiteral("' ' INDEX_TYPE, ")) +
           QStringLiteral("TABLE_OWNER, TABLE_NAME, ") +
           QStringLiteral("PCT_FREE, INI_TRANS, MAX_TRANS, TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT, ") +
           QStringLiteral("MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, ") +
           indexSince(dbVer, 70200, QStringLiteral("FREELISTS, FREELIST_GROUPS, "),
                 QStringLiteral("' ' FREELISTS, ' ' FREELIST_GROUPS, ")) +
           indexSince(dbVer, 80000, QStringLiteral("BUFFER_POOL, LOGGING, "), QStringLiteral("' ' BUFFER_POOL, ' ' LOGGING, ")) +
           indexSince(dbVer, 80100, QStringLiteral("DURATION "), QStringLiteral("' ' DURATION ")) + QStringLiteral(", ") +
           indexSince(dbVer, 110100, QStringLiteral("VISIBILITY "), QStringLiteral("' ' VISIBILITY ")) +
           (dba ? QStringLiteral("FROM DBA_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME")
                : QStringLiteral("FROM ALL_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME"));
}

QString IndexTableColumnsSQL()
{
    return QStringLiteral("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_ID");
}

QString IndexColumnsSQL()
{
    return QStringLiteral("SELECT COLUMN_NAME FROM ALL_IND_COLUMNS WHERE INDEX_OWNER = :OWNER AND INDEX_NAME = :NAME "
                          "ORDER BY COLUMN_POSITION");
}

// ALL_IND_EXPRESSIONS does not hold the generated column name, so the row is found by name in
// ALL_IND_COLUMNS and matched by COLUMN_POSITION. The names to bind come from IndexColumnsSQL.
// :OWNER and :NAME each occur twice in the text.
QString IndexExpressionSQL()
{
    return QStringLiteral("SELECT A.COLUMN_EXPRESSION, B.DESCEND FROM ALL_IND_EXPRESSIONS A, ALL_IND_COLUMNS B "
                          "WHERE A.INDEX_OWNER = :OWNER AND A.INDEX_NAME = :NAME AND B.INDEX_OWNER = :OWNER "
                          "AND B.INDEX_NAME = :NAME AND A.COLUMN_POSITION = B.COLUMN_POSITION "
                          "AND B.COLUMN_NAME = :COLUMN_NAME ORDER BY A.COLUMN_POSITION");
}

// INDEX_TYPE can combine several properties, so it is searched for parts, not compared whole:
// "FUNCTION-BASED BITMAP" sets both the function kind and Bitmap, "NORMAL/REV" sets Reverse. A
// cluster is tested first and wins over the index type; anything unrecognised stays an ordinary
// table index.
TIndexClass ClassifyIndex(const QString& tableType, const QString& indexType, const QString& uniqueness)
{
    TIndexClass c;
    if (tableType == u"CLUSTER")
        c.Kind = ikCluster;
    else if (indexType.contains(u"FUNCTION-BASED") || indexType.contains(u"DOMAIN"))
        c.Kind = ikFunction;
    c.Unique = uniqueness == u"UNIQUE";
    c.Bitmap = indexType.contains(u"BITMAP");
    c.Reverse = indexType.contains(u"/REV");
    return c;
}

// The lines "UPPER(A)", an empty one, "B," and "C" give "UPPER(A), B,C": the empty line adds no
// separator, and the comma typed after B is not doubled.
QString IndexExpressionList(const QString& text)
{
    QString out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString expression = TrimBlanks(line);
        if (expression.isEmpty())
            continue;
        if (!out.isEmpty() && !out.endsWith(QLatin1Char(',')))
            out += QStringLiteral(", ");
        out += expression;
    }
    return out;
}

void IndexCreateSQL(const TIndexSpec& spec, QStringList& lines)
{
    QString head = QStringLiteral("CREATE ");
    // A cluster index takes neither UNIQUE nor BITMAP, so those flags are ignored for it, as
    // Reverse is below.
    if (spec.Kind != ikCluster) {
        if (spec.Unique)
            head += QStringLiteral("UNIQUE ");
        if (spec.Bitmap)
            head += QStringLiteral("BITMAP ");
    }
    lines << head + QStringLiteral("INDEX ") + spec.Prefix.Of(spec.Schema) + QuoteName(spec.Name);
    const QString table = spec.Prefix.Of(spec.TableOwner, spec.Schema) + QuoteName(spec.TableName);
    const QString reverse = spec.Reverse ? QStringLiteral(" REVERSE") : QString();
    switch (spec.Kind) {
    case ikCluster:
        lines << QStringLiteral("ON CLUSTER ") + table;
        break;
    case ikFunction:
        // The + binds tighter than <<, so this appends two lines: the ON clause, then the
        // bracketed list with REVERSE. The ordinary index below is laid out the same way.
        lines << QStringLiteral("ON ") + table << QLatin1Char('(') + IndexExpressionList(spec.Expressions) + QLatin1Char(')') + reverse;
        break;
    default: {
        QStringList columns;
        for (const QString& column : spec.Columns)
            columns << QuoteName(column);
        lines << QStringLiteral("ON ") + table << QLatin1Char('(') + columns.join(QStringLiteral(", ")) + QLatin1Char(')') + reverse;
        break;
    }
    }
    lines << spec.StorageCreate;
    if (hasVisibility(spec.DBVer))
        lines << visibility(spec);
    lines << QStringLiteral("/");
}

// The ALTER INDEX head is written only when a clause follows, as it would be an incomplete
// statement alone. The partition lines are appended unchanged after the "/", even when there is no
// head.
void IndexAlterSQL(const TIndexSpec& spec, QStringList& lines)
{
    QStringList clauses = spec.StorageAlterN;
    if (hasVisibility(spec.DBVer) && spec.VisibleChanged)
        clauses << visibility(spec);
    if (!clauses.isEmpty())
        lines << QStringLiteral("ALTER INDEX ") + QuoteName(spec.Schema) + QLatin1Char('.') + QuoteName(spec.Name) << clauses
              << QStringLiteral("/");
    lines << spec.StorageAlterP;
}

// Returns the bare statement without "/", which is a script terminator and not part of the SQL;
// IndexDropSQL adds it for scripts.
QString IndexDropStatement(const QString& schema, const QString& name)
{
    return QStringLiteral("DROP INDEX ") + QuoteName(schema) + QLatin1Char('.') + QuoteName(name);
}

void IndexDropSQL(const QString& schema, const QString& name, QStringList& lines)
{
    lines << IndexDropStatement(schema, name) << QStringLiteral("/");
}
