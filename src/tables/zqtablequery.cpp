#include "tables/zqtablequery.h"

#include "core/zqsub.h"

#include <QRegularExpression>
#include <QStringDecoder>

QString TTableDbLevel::VerStr(int version, const QString& now, const QString& before) const
{
    const int server = QString::number(version).size() < 7 ? DBVer : DBVerEx;
    return server < version ? before : now;
}

TTableQueries TableQueries(const TTableDbLevel& v)
{
    TTableQueries q;
    const QString compression = v.VerStr(9020003, QStringLiteral(", A.COMPRESSION "), QStringLiteral(", ''"));
    const QString fromTable =
        QStringLiteral(" A, ALL_TAB_COMMENTS B WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :NAME AND A.OWNER = B.OWNER "
                       "AND A.TABLE_NAME = B.TABLE_NAME");
    const QString physical = QStringLiteral(
        "SELECT B.COMMENTS, A.CLUSTER_NAME, A.PCT_FREE, A.PCT_USED, A.INI_TRANS, A.MAX_TRANS, A.TABLESPACE_NAME, "
        "A.INITIAL_EXTENT, A.NEXT_EXTENT, A.MIN_EXTENTS, A.MAX_EXTENTS, A.PCT_INCREASE, ");
    q.Table = physical +
              v.VerStr(70200, QStringLiteral("A.FREELISTS, A.FREELIST_GROUPS, "),
                       QStringLiteral("' ' FREELISTS, ' ' FREELIST_GROUPS, ")) +
              v.VerStr(80000, QStringLiteral("A.BUFFER_POOL, A.LOGGING, "), QStringLiteral("' ' BUFFER_POOL, ' ' LOGGING, ")) +
              QStringLiteral("A.CACHE, ") +
              v.VerStr(80100, QStringLiteral("A.DURATION, A.TEMPORARY, A.ROW_MOVEMENT, A.IOT_TYPE "),
                       QStringLiteral("' ' DURATION, ' ' TEMPORARY, ' ' ROW_MOVEMENT, A.IOT_TYPE ")) +
              compression + QStringLiteral("FROM ALL_TABLES") + fromTable;
    q.ObjectTable = physical +
                    QStringLiteral("A.FREELISTS, A.FREELIST_GROUPS, A.BUFFER_POOL, A.LOGGING, A.CACHE, "
                                   "A.TABLE_TYPE_OWNER, A.TABLE_TYPE, A.ROW_MOVEMENT, A.IOT_TYPE ") +
                    compression + QStringLiteral("FROM ALL_OBJECT_TABLES") + fromTable;
    q.Column = QStringLiteral("SELECT A.COLUMN_NAME, A.DATA_TYPE, ") +
               v.VerStr(80000, QStringLiteral("A.DATA_TYPE_OWNER, "), QStringLiteral("' ' DATA_TYPE_OWNER, ")) +
               QStringLiteral("A.DATA_LENGTH, A.DATA_PRECISION, A.DATA_SCALE, ") +
               QStringLiteral("DECODE(A.NULLABLE, 'Y', ' ', '1'), A.DATA_DEFAULT, B.COMMENTS, ") +
               v.VerStr(90000, QStringLiteral("A.CHAR_LENGTH,"), QStringLiteral("A.DATA_LENGTH, ")) +
               v.VerStr(90000, QStringLiteral("A.CHAR_USED, "), QStringLiteral("'B' CHAR_USED, ")) +
               v.VerStr(110000, QStringLiteral("A.VIRTUAL_COLUMN "), QStringLiteral("'NO' VIRTUAL_COLUMN ")) +
               QStringLiteral("FROM ") +
               v.VerStr(110000, QStringLiteral("ALL_TAB_COLS A, "), QStringLiteral("ALL_TAB_COLUMNS A, ")) +
               QStringLiteral("ALL_COL_COMMENTS B ") +
               QStringLiteral("WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :TABLENAME AND A.OWNER = B.OWNER AND "
                              "A.TABLE_NAME = B.TABLE_NAME AND A.COLUMN_NAME = B.COLUMN_NAME ") +
               v.VerStr(110000, QStringLiteral("AND A.HIDDEN_COLUMN = 'NO' "), QString()) +
               QStringLiteral("ORDER BY A.COLUMN_ID");
    q.Const1 = QStringLiteral("SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME, "
                              "DELETE_RULE, STATUS, ") +
               v.VerStr(80000, QStringLiteral("GENERATED "), QStringLiteral("' ' GENERATED ")) +
               QStringLiteral("FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND TABLE_NAME = :TABLENAME ORDER BY "
                              "CONSTRAINT_NAME");
    q.Const2 = QStringLiteral("SELECT OWNER, INDEX_NAME, UNIQUENESS, ") +
               v.VerStr(80000, QStringLiteral("INDEX_TYPE "), QStringLiteral("' ' INDEX_TYPE ")) + QStringLiteral(",") +
               v.VerStr(110000, QStringLiteral("VISIBILITY "), QStringLiteral("' ' VISIBILITY ")) +
               QStringLiteral("FROM ALL_INDEXES WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :TABLENAME ORDER BY "
                              "INDEX_NAME");
    q.IdxExp = QStringLiteral(
        "SELECT A.COLUMN_EXPRESSION, B.DESCEND FROM ALL_IND_EXPRESSIONS A, ALL_IND_COLUMNS B WHERE "
        "A.INDEX_OWNER = :OWNER AND A.INDEX_NAME = :NAME AND B.INDEX_OWNER = :OWNER AND B.INDEX_NAME = :NAME AND "
        "A.COLUMN_POSITION = B.COLUMN_POSITION AND B.COLUMN_NAME = :COLUMN_NAME ORDER BY A.COLUMN_POSITION");
    q.Const3 = QStringLiteral("SELECT OWNER, TRIGGER_NAME, STATUS FROM ALL_TRIGGERS WHERE TABLE_OWNER = :OWNER AND "
                              "TABLE_NAME = :TABLENAME ORDER BY TRIGGER_NAME");
    q.Nested = QStringLiteral("SELECT PARENT_TABLE_COLUMN, TABLE_NAME FROM ALL_NESTED_TABLES WHERE OWNER = :OWNER AND "
                              "PARENT_TABLE_NAME = :NAME");
    q.ConstRef = QStringLiteral("SELECT A.OWNER, A.CONSTRAINT_NAME FROM ALL_CONSTRAINTS A, ALL_CONSTRAINTS B WHERE "
                                "A.R_OWNER = B.OWNER AND A.R_CONSTRAINT_NAME = B.CONSTRAINT_NAME AND B.OWNER = :OWNER "
                                "AND B.TABLE_NAME = :NAME");
    q.LobStrage = QStringLiteral("SELECT A.COLUMN_NAME, A.SEGMENT_NAME, B.TABLESPACE_NAME,  A.IN_ROW, A.CHUNK, "
                                 "A.PCTVERSION, A.CACHE, A.LOGGING, B.INITIAL_EXTENT / 1024, B.NEXT_EXTENT / 1024, "
                                 "B.MIN_EXTENTS, B.MAX_EXTENTS, B.PCT_INCREASE, B.FREELISTS, B.FREELIST_GROUPS, "
                                 "B.BUFFER_POOL, A.INDEX_NAME FROM ALL_LOBS A, ") +
                  (v.DBAMODE ? QStringLiteral("DBA_SEGMENTS B ") : QStringLiteral("USER_SEGMENTS B ")) +
                  QStringLiteral("WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :NAME AND A.SEGMENT_NAME = B.SEGMENT_NAME "
                                 "AND B.SEGMENT_TYPE = 'LOBSEGMENT'") +
                  (v.DBAMODE ? QStringLiteral(" AND A.OWNER = B.OWNER") : QString());
    return q;
}

QString ConstColumnsSQL()
{
    return QStringLiteral("SELECT COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME AND "
                          "CONSTRAINT_NAME = :CONST ORDER BY POSITION");
}

QString RefColumnsSQL()
{
    return QStringLiteral("SELECT OWNER, TABLE_NAME, COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE OWNER = :OWNER AND "
                          "CONSTRAINT_NAME = :NAME ORDER BY POSITION");
}

QString IndexTreeColumnsSQL()
{
    return QStringLiteral("SELECT COLUMN_NAME FROM ALL_IND_COLUMNS WHERE INDEX_OWNER = :OWNER AND INDEX_NAME = :NAME "
                          "ORDER BY COLUMN_POSITION");
}

bool CheckConstraintListed(const QString& name, const QString& condition, const QString& generated, int dbVer)
{
    static const QRegularExpression notNull(QStringLiteral("^\"[^\"]+\" IS NOT NULL$"));
    if (!notNull.match(condition).hasMatch())
        return true;
    const bool userNamed = dbVer > 79999 ? generated.contains(u"USER") : !name.startsWith(u"SYS_C");
    return userNamed;
}

QString KeyColumnsText(const QStringList& columns)
{
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QuoteName(c);
    return QLatin1Char('(') + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString ReferenceText(const QStringList& localColumns, const QString& refPrefix, const QString& refTable,
                      const QStringList& refColumns, const QString& deleteRule)
{
    QString text = KeyColumnsText(localColumns) + QStringLiteral(" REFERENCES ");
    if (!refTable.isEmpty())
        text += refPrefix + QuoteName(refTable);
    if (!refColumns.isEmpty() && !refColumns.first().isEmpty())
        text += QLatin1Char(' ') + KeyColumnsText(refColumns);
    if (deleteRule == u"CASCADE")
        text += QStringLiteral(" ON DELETE CASCADE");
    else if (deleteRule == u"SET NULL")
        text += QStringLiteral(" ON DELETE SET NULL");
    return text;
}

void AppendIndexPart(QString& text, const QString& part)
{
    if (!text.isEmpty() && !text.endsWith(QLatin1Char(',')))
        text += QStringLiteral(", ");
    text += part;
}

bool IsExpressionColumn(const QString& columnName)
{
    return columnName.contains(u"SYS_NC");
}

QString ExpressionPart(const QString& expression, const QString& descend)
{
    return descend == u"DESC" ? expression + QStringLiteral(" DESC") : expression;
}

QString IndexKindText(const QString& uniqueness)
{
    return uniqueness + QStringLiteral(" INDEX");
}

int IndexImage(const QString& visibility)
{
    return visibility == u"INVISIBLE" ? ciInvisibleIndex : ciIndex;
}

QString IndexStatus(const QString& visibility, int dbVer)
{
    return dbVer < 110000 ? QStringLiteral("ENABLED") : visibility;
}
