/*
 * Builds the statements that fetch an Oracle execution plan through a plan table, and those for
 * session statistics and text output. PlanDeleteSQL, ExplainPlanSQL and PlanQuerySQL share
 * planTable and statementId and belong in that order: rows left from an earlier plan with the same
 * id would mix into the tree. Both values go into the text unchanged, so the table name must have
 * the form IsPlanTableName accepts and the id must arrive as a finished SQL expression.
 */
#include "frames/zqexplansql.h"

#include <QRegularExpression>
#include <QStringList>

// The first ten names are spelled and ordered as in the list of SessionStatSQL; "Rows processed"
// is not among the statistics read there.
const TExplainStat kExplainStats[kExplainStatCount + 1] = {
    {"recursive calls", "为分析SQL语句等在内部发生的SQL语句次数"},
    {"db block gets", "执行INSERT, UPDATE, DELETE, SELECT(有FOR UPDATE语句)语句时数据要求数"},
    {"consistent gets", "执行SELECT(无FOR UPDATE语句)语句时的数据要求数"},
    {"physical reads", "给磁盘数据的要求数"},
    {"redo size", "REDO字节数"},
    {"bytes sent via SQL*Net to client", "客户端收发的字节数"},
    {"bytes received via SQL*Net from client", "从客户端获取的字节数"},
    {"SQL*Net roundtrips to/from client", "客户端收发的SQL*Net的消息数"},
    {"sorts (memory)", "使用内存进行的排序"},
    {"sorts (disk)", "使用磁盘排列的回数"},
    {"Rows processed", "处理数据行数"},
};

bool IsPlanTableName(const QString& name)
{
    // An optional owner and a name, each either a plain identifier or a non-empty name in double
    // quotes. PLAN_TABLE and HR."My Plan" pass; an empty text, 1X and A.B.C do not.
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:(?:[A-Za-z][A-Za-z0-9_$#]*|\"[^\"]+\")\\.)?(?:[A-Za-z][A-Za-z0-9_$#]*|\"[^\"]+\")$"));
    return pattern.match(name).hasMatch();
}

QString PlanTableScript(const QString& planTable, int dbVer)
{
    // Each column from the server version that writes it (until the one that widens it).
    static const struct {
        const char* Name;
        const char* Type;
        // From is included, Until is not, and an Until of 0 means no end. The ranges of a repeated
        // name must meet without overlapping, or the table would get the column twice: at 110200
        // OBJECT_OWNER has 30 characters, from 120200 on it has 128.
        int From;
        int Until;
    } columns[] = {
        {"STATEMENT_ID", "VARCHAR2(30)", 0, 0},
        {"PLAN_ID", "NUMBER", 100200, 0},
        {"TIMESTAMP", "DATE", 0, 0},
        {"REMARKS", "VARCHAR2(80)", 0, 100000},
        {"REMARKS", "VARCHAR2(4000)", 100000, 0},
        {"OPERATION", "VARCHAR2(30)", 0, 0},
        {"OPTIONS", "VARCHAR2(30)", 0, 100000},
        {"OPTIONS", "VARCHAR2(255)", 100000, 0},
        {"OBJECT_NODE", "VARCHAR2(128)", 0, 0},
        {"OBJECT_OWNER", "VARCHAR2(30)", 0, 120200},
        {"OBJECT_OWNER", "VARCHAR2(128)", 120200, 0},
        {"OBJECT_NAME", "VARCHAR2(30)", 0, 120200},
        {"OBJECT_NAME", "VARCHAR2(128)", 120200, 0},
        {"OBJECT_ALIAS", "VARCHAR2(65)", 100000, 120200},
        {"OBJECT_ALIAS", "VARCHAR2(261)", 120200, 0},
        {"OBJECT_INSTANCE", "NUMBER(38)", 0, 0},
        {"OBJECT_TYPE", "VARCHAR2(30)", 0, 0},
        {"OPTIMIZER", "VARCHAR2(255)", 0, 0},
        {"SEARCH_COLUMNS", "NUMBER", 0, 0},
        {"ID", "NUMBER(38)", 0, 0},
        {"PARENT_ID", "NUMBER(38)", 0, 0},
        {"DEPTH", "NUMBER(38)", 100200, 0},
        {"POSITION", "NUMBER(38)", 0, 0},
        {"COST", "NUMBER(38)", 0, 0},
        {"CARDINALITY", "NUMBER(38)", 0, 0},
        {"BYTES", "NUMBER(38)", 0, 0},
        {"OTHER_TAG", "VARCHAR2(255)", 0, 0},
        {"PARTITION_START", "VARCHAR2(255)", 80000, 0},
        {"PARTITION_STOP", "VARCHAR2(255)", 80000, 0},
        {"PARTITION_ID", "NUMBER(38)", 80000, 0},
        {"OTHER", "LONG", 0, 0},
        {"OTHER_XML", "CLOB", 100200, 0},
        {"DISTRIBUTION", "VARCHAR2(30)", 80100, 0},
        {"CPU_COST", "NUMBER(38)", 90000, 0},
        {"IO_COST", "NUMBER(38)", 90000, 0},
        {"TEMP_SPACE", "NUMBER(38)", 90000, 0},
        {"ACCESS_PREDICATES", "VARCHAR2(4000)", 90000, 0},
        {"FILTER_PREDICATES", "VARCHAR2(4000)", 90000, 0},
        {"PROJECTION", "VARCHAR2(4000)", 100000, 0},
        {"TIME", "NUMBER(38)", 100000, 0},
        {"QBLOCK_NAME", "VARCHAR2(30)", 100000, 120200},
        {"QBLOCK_NAME", "VARCHAR2(128)", 120200, 0},
    };
    // Collected first and joined afterwards, so no comma follows the last column whichever ones
    // the version leaves out.
    QStringList lines;
    for (const auto& c : columns)
        if (dbVer >= c.From && (c.Until == 0 || dbVer < c.Until))
            lines << QStringLiteral("  %1 %2").arg(QString::fromLatin1(c.Name).leftJustified(18), QLatin1String(c.Type));
    return QStringLiteral("CREATE TABLE ") + planTable + QStringLiteral(" (\n") + lines.join(QStringLiteral(",\n")) +
           QStringLiteral("\n)");
}

QString PlanDeleteSQL(const QString& planTable, const QString& statementId)
{
    return QStringLiteral("DELETE FROM ") + planTable + QStringLiteral(" WHERE STATEMENT_ID = ") + statementId;
}

QString ExplainPlanSQL(const QString& planTable, const QString& statementId, const QString& sql)
{
    return QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = ") + statementId + QStringLiteral(" INTO ") + planTable +
           QStringLiteral(" FOR ") + sql;
}

QString PlanQuerySQL(const QString& planTable, const QString& statementId, const QString& costPart)
{
    // LEVEL - 1 gives the root depth 0. costPart stands directly before OPTIMIZER, so it is either
    // empty or ends with a comma. The id is tested at the start and again at each step down,
    // because ID begins at 0 in every plan and PARENT_ID alone would link rows of different plans.
    return QStringLiteral("SELECT LEVEL - 1, OPERATION, OPTIONS, OBJECT_OWNER, OBJECT_NAME, ") + costPart +
           QStringLiteral("OPTIMIZER") + QStringLiteral(" FROM ") + planTable +
           QStringLiteral(" START WITH ID = 0 AND STATEMENT_ID = ") + statementId +
           QStringLiteral(" CONNECT BY PRIOR ID = PARENT_ID AND STATEMENT_ID = ") + statementId +
           QStringLiteral(" ORDER BY ID, PARENT_ID, POSITION");
}

QString SessionStatSQL(int sid)
{
    // V$SESSTAT counts from the start of the session, so the share of one statement is the
    // difference between a reading before it and one after it. Statistics are chosen by name
    // because their numbers can change between server versions.
    return QStringLiteral("SELECT B.NAME, A.VALUE FROM V$SESSTAT A, V$STATNAME B WHERE A.SID = ") +
           QString::number(sid) + QStringLiteral(" AND A.STATISTIC# = B.STATISTIC# AND ") +
           QStringLiteral("B.NAME IN('recursive calls','db block gets', 'consistent gets', ") +
           QStringLiteral("'physical reads', 'redo size', 'bytes sent via SQL*Net to client', ") +
           QStringLiteral("'bytes received via SQL*Net from client', 'SQL*Net roundtrips to/from client', ") +
           QStringLiteral("'sorts (memory)', 'sorts (disk)')");
}

bool StatisticsAllowed(TADPhysCommandKind kind)
{
    switch (kind) {
    case skSelect: case skSelectForLock: case skInsert: case skUpdate: case skDelete: case skMerge:
        return true;
    // A kind not listed above gets no statistics, so a newly supported one has to be added there.
    default:
        return false;
    }
}

QString PlanOutputCaption(const QString& caption, int level)
{
    // Level 0, the root of the plan, stays plain and a negative level never reaches the blank
    // count. Level 2 gives four blanks, the mark and the caption.
    if (level < 1)
        return caption;
    return QString(2 * level, QLatin1Char(' ')) + QStringLiteral("┗") + caption;
}

QString ClipboardCell(const QString& text)
{
    QString s = text;
    // The pair is replaced as one, giving a single blank. Tabs go too, since in clipboard text a
    // tab starts the next cell.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return s;
}
