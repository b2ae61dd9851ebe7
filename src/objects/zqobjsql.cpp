/*
 * Builds the dictionary queries and column layouts that fill the object list for a selected tree
 * node, together with the SQL for index analysis, renaming and grants. ObjectListQuery turns the
 * node into a kind and an owner, offers them to kindLayout, and falls back on generalLayout, which
 * reads ALL_OBJECTS. Each list query starts with the same four fields (type, name, owner, type),
 * so the order of the SELECT fields and the order of the layout's columns must be changed
 * together. The name filter travels as the parameter :NAME, while the owner condition is written
 * into the SQL text.
 */
#include "objects/zqobjsql.h"

#include "core/zqsub.h"

namespace {

// The leading blank lets this follow LIKE directly when the SQL text is put together.
const QString kName = QStringLiteral(" :NAME");

// Captions are decoded as UTF-8, so the source must stay in that encoding.
TObjectColumn col(const char* caption, int width, bool right = false)
{
    return {QString::fromUtf8(caption), width, right ? Qt::AlignRight : Qt::AlignLeft};
}

// Puts the three columns shared by the lists in front. The query's field 0 is the type code and
// has no column, so field n belongs to column n - 1: the name is field 1 and column 0.
QList<TObjectColumn> withFirstColumns(const QList<TObjectColumn>& further)
{
    return QList<TObjectColumn>{col("对象名", 200), col("所有者", 100), col("类型", 140)} + further;
}

const QString kRecycleDba = QStringLiteral("DBA_RECYCLEBIN");
const QString kRecycleUser = QStringLiteral("USER_RECYCLEBIN");

// DBA_RECYCLEBIN covers the bins of all users, USER_RECYCLEBIN just that of the current one.
// Callers use the result only from DBVer 100000 on.
QString recycleBin(bool dba) { return dba ? kRecycleDba : kRecycleUser; }

// The index list, by version and the fragmentation switch.
void indexLayout(const TObjectListInput& in, const QString& o, TObjectListQuery& q)
{
    // Below 90000 the list does without the monitoring columns and so never names V$OBJECT_USAGE.
    if (in.DBVer < 90000) {
        q.SQL = "SELECT 'INDEX', INDEX_NAME, OWNER, 'INDEX', TABLE_NAME, '0', TABLE_OWNER, TABLE_TYPE, "
                "TABLESPACE_NAME, STATUS FROM ALL_INDEXES WHERE OWNER " + o + " AND INDEX_NAME LIKE" + kName;
        q.Layout.Columns = withFirstColumns({col("表的名称", 200), col("表的所有者", 110), col("表的类型", 110),
                                             col("表空间名", 100), col("状态", 50)});
    } else {
        // V$OBJECT_USAGE lists the indexes of the current schema only: without the owner in the
        // join, another owner's index of the same name would show that index's monitoring.
        q.SQL = QStringLiteral("SELECT 'INDEX', A.INDEX_NAME, A.OWNER, 'INDEX', A.TABLE_NAME, ")
                + (in.FragmentSwitch ? "'0' , " : "'0', ")
                + "A.TABLE_OWNER, A.TABLE_TYPE, A.TABLESPACE_NAME, " + (in.FragmentSwitch ? "" : " ")
                + "NVL(B.MONITORING, '(NULL)'), NVL(B.START_MONITORING, '(NULL)'), "
                  "NVL(B.END_MONITORING, '(NULL)'), NVL(B.USED, '(NULL)'), A.STATUS FROM ALL_INDEXES A "
                  "LEFT OUTER JOIN V$OBJECT_USAGE B ON A.INDEX_NAME = B.INDEX_NAME AND A.TABLE_NAME = "
                  "B.TABLE_NAME AND A.OWNER = SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA') WHERE A.OWNER "
                + o + " AND A.INDEX_NAME LIKE" + kName;
        // The four monitoring columns take their texts from the outer join; an index without a
        // matching usage row stays in the list and shows "(NULL)" there.
        q.Layout.Columns = withFirstColumns({col("表的名称", 200), col("表的所有者", 110), col("表的类型", 110),
                                             col("表空间名", 100), col("监视状态", 110), col("监视开始日", 100),
                                             col("监视结束日", 100), col("有无使用", 100), col("状态", 50)});
    }
    q.Layout.ViewType = QStringLiteral("INDEX");
    // Both queries select the literal '0' as field 5, right after the table name, whether the
    // switch is on or not, so the field number holds in either case.
    q.Layout.PlaceholderField = 5;
    // Must come after the columns are assigned. Position 4 is PlaceholderField - 1; with the
    // column in place, TABLE_OWNER (field 6) lines up with column 5. With the switch off there is
    // no such column, and the row builder has to drop the placeholder to keep later fields under
    // their captions.
    if (in.FragmentSwitch) {
        q.Layout.Fragment = true;
        q.Layout.Columns.insert(4, col("碎片率", 100));
    }
}

// The layouts of single kinds; false when the kind has none under the options.
bool kindLayout(const TObjectListInput& in, const QString& type, const QString& o, TObjectListQuery& q)
{
    // TreeData gates just the kinds that test it below. With it off, those fall through to
    // generalLayout, while materialized views, their logs, refresh groups, database links and
    // constraints keep their own layouts.
    const bool treeData = in.Options->TreeData;
    const bool v10 = in.DBVer >= 100000;
    TObjectListLayout& l = q.Layout;
    if (type == u"TABLE" && treeData) {
        q.SQL = "SELECT 'TABLE', B.TABLE_NAME, B.OWNER, 'TABLE', B.TABLESPACE_NAME, B.PCT_FREE, B.PCT_USED, "
                "B.NUM_ROWS, B.AVG_ROW_LEN, B.BACKED_UP, C.COMMENTS FROM ALL_TABLES B, ALL_TAB_COMMENTS C "
                "WHERE B.OWNER = C.OWNER AND B.TABLE_NAME = C.TABLE_NAME AND B.OWNER " + o
                + " AND B.TABLE_NAME LIKE" + kName;
        // DROPPED is asked for only from 100000 on; it keeps tables that lie in the recycle bin
        // out of the list.
        if (v10)
            q.SQL += QStringLiteral("\nAND B.DROPPED <> 'YES'");
        l.ViewType = type;
        l.Columns = withFirstColumns({col("表空间名称", 100), col("空闲空间", 70, true), col("使用空间", 70, true),
                                      col("行数", 80, true), col("REC长度", 60, true), col("副本", 100),
                                      col("注释", 200)});
    } else if (type == u"INDEX" && treeData) {
        indexLayout(in, o, q);
    } else if (type == u"TRIGGER" && treeData) {
        q.SQL = "SELECT 'TRIGGER', TRIGGER_NAME, OWNER, 'TRIGGER', TRIGGER_TYPE, TRIGGERING_EVENT, TABLE_NAME, "
                "TABLE_OWNER, STATUS FROM ALL_TRIGGERS WHERE OWNER " + o + " AND TRIGGER_NAME LIKE" + kName;
        l.ViewType = type;
        l.Columns = withFirstColumns({col("触发器", 110), col("活动", 100), col("表的名称", 100),
                                      col("表的所有者", 110), col("使用", 80)});
    } else if (type == u"SEQUENCE" && treeData) {
        q.SQL = "SELECT 'SEQUENCE', SEQUENCE_NAME, SEQUENCE_OWNER, 'SEQUENCE', LAST_NUMBER, MIN_VALUE, "
                "MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE FROM ALL_SEQUENCES WHERE "
                "SEQUENCE_OWNER " + o + " AND SEQUENCE_NAME LIKE" + kName;
        l.ViewType = type;
        l.Columns = withFirstColumns({col("最后编号", 70, true), col("最小值", 60, true), col("最大值", 60, true),
                                      col("增量", 50, true), col("循环", 100), col("顺序生成", 100),
                                      col("CACHE", 100, true)});
    } else if (type == u"CLUSTER" && treeData) {
        q.SQL = "SELECT 'CLUSTER', CLUSTER_NAME, OWNER, 'CLUSTER', CLUSTER_TYPE, TABLESPACE_NAME, PCT_FREE, "
                "PCT_USED FROM ALL_CLUSTERS WHERE OWNER " + o + " AND CLUSTER_NAME LIKE" + kName;
        l.ViewType = type;
        l.Columns = withFirstColumns({col("聚簇类型", 110), col("表空间名", 100), col("空闲空间", 70, true),
                                      col("使用空间", 70, true)});
    } else if (type == u"SYNONYM" && treeData) {
        // arg() fills in the view prefix before the owner condition is appended, so a percent sign
        // in an owner pattern is never taken for a place marker.
        q.SQL = QStringLiteral("SELECT 'SYNONYM', SYNONYM_NAME, OWNER, 'SYNONYM', TABLE_NAME, TABLE_OWNER, DB_LINK "
                               "FROM %1_SYNONYMS WHERE OWNER ").arg(in.DBA ? "DBA" : "ALL")
                + o + " AND SYNONYM_NAME LIKE" + kName;
        l.ViewType = type;
        l.Columns = withFirstColumns({col("表的名称", 200), col("表的所有者", 110), col("ＤＢ链接", 100)});
    } else if (type == u"MATERIALIZED VIEW") {
        q.SQL = "SELECT 'MATERIALIZED VIEW', MVIEW_NAME, OWNER, 'MATERIALIZED VIEW', UPDATABLE, REFRESH_MODE, "
                "REFRESH_METHOD, LAST_REFRESH_DATE FROM ALL_MVIEWS WHERE OWNER " + o + " AND MVIEW_NAME LIKE"
                + kName;
        l.ViewType = type;
        l.Columns = withFirstColumns({col("可以更改", 90), col("更新属性", 140), col("更新方法", 140),
                                      col("更新日期", 160)});
    } else if (type == u"MATERIALIZED VIEW LOG") {
        // A log is listed under the name of its master table, and the find pattern tests that name
        // too; the log table's own name is just a further column. Without DBA the USER view is
        // read here, not the ALL view.
        q.SQL = QStringLiteral("SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER, 'MATERIALIZED VIEW LOG', "
                               "LOG_TABLE FROM %1_MVIEW_LOGS WHERE LOG_OWNER ").arg(in.DBA ? "DBA" : "USER")
                + o + " AND MASTER LIKE" + kName;
        l.ViewType = type;
        l.Columns = withFirstColumns({col("记录表名称", 200)});
    } else if (type == u"REFRESH GROUP") {
        q.SQL = "SELECT 'REFRESH GROUP', RNAME, ROWNER, 'REFRESH GROUP', NEXT_DATE, INTERVAL FROM ALL_REFRESH "
                "WHERE ROWNER " + o + " AND RNAME LIKE" + kName;
        // Written without the blank of the kind's name. The view type is part of the registry
        // names of the stored column widths, so another spelling would no longer find widths
        // already saved.
        l.ViewType = QStringLiteral("REFRESHGROUP");
        l.Columns = withFirstColumns({col("下次更新时间", 200), col("间隔", 140)});
    } else if (type == u"DATABASE LINK") {
        q.SQL = QStringLiteral("SELECT 'DATABASE LINK', DB_LINK, OWNER, 'DATABASE LINK', USERNAME, HOST, CREATED "
                               "FROM %1_DB_LINKS WHERE OWNER ").arg(in.DBA ? "DBA" : "ALL")
                + o + " AND DB_LINK LIKE" + kName;
        l.ViewType = QStringLiteral("DATABASELINK");
        l.Columns = withFirstColumns({col("用户ＩＤ", 200), col("连接目标名称", 200), col("创建日期", 160)});
    } else if (type == u"CONSTRAINT") {
        // The join to ALL_TABLES leaves out constraints of dropped tables. Being an inner join, it
        // also leaves out constraints on views, which have no row there. Both forms select the
        // same fields, so one set of columns serves them.
        if (v10)
            q.SQL = "SELECT 'CONSTRAINT', C.CONSTRAINT_NAME, C.OWNER, 'CONSTRAINT', C.CONSTRAINT_TYPE, "
                    "C.TABLE_NAME, C.STATUS FROM ALL_TABLES B, ALL_CONSTRAINTS C WHERE C.OWNER " + o
                    + " AND C.CONSTRAINT_NAME LIKE" + kName
                    + " AND C.OWNER = B.OWNER AND C.TABLE_NAME = B.TABLE_NAME AND B.DROPPED <> 'YES'";
        else
            q.SQL = "SELECT 'CONSTRAINT', CONSTRAINT_NAME, OWNER, 'CONSTRAINT', CONSTRAINT_TYPE, TABLE_NAME, "
                    "STATUS FROM ALL_CONSTRAINTS WHERE OWNER " + o + " AND CONSTRAINT_NAME LIKE" + kName;
        l.ViewType = type;
        l.Columns = withFirstColumns({col("制约类型", 90), col("表的名称", 110), col("状态", 70)});
    } else {
        // Nothing has been written to q on this path, so the caller can hand it to generalLayout
        // as it is.
        return false;
    }
    return true;
}

// The layouts read from ALL_OBJECTS, for one kind or for all ("%").
void generalLayout(const TObjectListInput& in, const QString& type, const QString& o, TObjectListQuery& q)
{
    const bool v8 = in.DBVer >= 80000;
    const bool v10 = in.DBVer >= 100000;
    // Partitions share their table's OBJECT_NAME, so the subobject is appended to tell them apart:
    // SALES with P1 becomes SALES.P1. The WHERE clauses still test the plain column, so a find
    // pattern is matched against SALES and not against P1.
    const QString x = v8 ? QStringLiteral("OBJECT_NAME || DECODE(SUBOBJECT_NAME , NULL, NULL, '.' || "
                                          "SUBOBJECT_NAME) OBJECT_NAME, ")
                         : QStringLiteral("OBJECT_NAME, ");
    // The same expression for the query that joins ALL_OBJECTS, under the alias B, with the table
    // comments.
    const QString xb = v8 ? QStringLiteral("B.OBJECT_NAME || DECODE(B.SUBOBJECT_NAME , NULL, NULL, '.' || "
                                           "B.SUBOBJECT_NAME) OBJECT_NAME, ")
                          : QStringLiteral("B.OBJECT_NAME, ");
    const QString t = QuoteSingle(type);
    // The later of the last DDL time and the object's TIMESTAMP text. An all-zero TIMESTAMP is no
    // valid date and would make TO_DATE fail, so LAST_DDL_TIME, written in the same format, takes
    // its place.
    const QString d = QStringLiteral("CREATED, GREATEST(LAST_DDL_TIME, TO_DATE(DECODE(TIMESTAMP, "
                                     "'0000-00-00:00:00:00', TO_CHAR(LAST_DDL_TIME, 'YYYY-MM-DD:HH24:MI:SS'), "
                                     "TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss')) ");
    const QString bin = recycleBin(in.DBA);

    if (type == u"TABLE" || type == u"VIEW") {
        q.SQL = "SELECT B.OBJECT_TYPE, " + xb
                + "B.OWNER, B.OBJECT_TYPE, DECODE(B.STATUS, 'INVALID', '*', ' ') STATUS, B.CREATED, "
                  "GREATEST(B.LAST_DDL_TIME, TO_DATE(DECODE(B.TIMESTAMP, '0000-00-00:00:00:00', "
                  "TO_CHAR(B.LAST_DDL_TIME, 'YYYY-MM-DD:HH24:MI:SS'), B.TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss')), "
                  "C.COMMENTS FROM ALL_OBJECTS B, ALL_TAB_COMMENTS C WHERE B.OWNER = C.OWNER AND "
                  "B.OBJECT_NAME = C.TABLE_NAME AND B.OWNER " + o + " AND B.OBJECT_TYPE LIKE " + t
                + " AND B.OBJECT_NAME LIKE" + kName;
        if (v10)
            q.SQL += "\nAND B.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM " + bin + ")";
    } else if (type == u"INDEX" || type == u"TRIGGER") {
        // An index gets the additional placeholder '0' ahead of the status; a trigger does not.
        // The closing ' ' fills the comment column, since these objects have no row in
        // ALL_TAB_COMMENTS.
        q.SQL = "SELECT OBJECT_TYPE, " + x + "\nOWNER, OBJECT_TYPE, "
                + (type == u"INDEX" ? "'0', " : "") + "DECODE(STATUS, 'INVALID', '*', ' ') STATUS, \n"
                + "CREATED, GREATEST(LAST_DDL_TIME, TO_DATE(DECODE(TIMESTAMP, '0000-00-00:00:00:00', "
                  "TO_CHAR(LAST_DDL_TIME, 'YYYY-MM-DD:HH24:MI:SS'), TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss')), ' ' "
                  "FROM ALL_OBJECTS WHERE OWNER " + o + " AND OBJECT_TYPE LIKE " + t + " AND OBJECT_NAME LIKE"
                + kName;
        if (v10)
            q.SQL += "\nAND (OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM " + bin
                     + ") AND OBJECT_NAME NOT IN (SELECT OBJECT_NAME FROM " + bin + "))";
    } else if (type != u"%") {
        q.SQL = "SELECT OBJECT_TYPE, " + x + "OWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') STATUS, " + d
                + "FROM ALL_OBJECTS WHERE OWNER " + o + " AND OBJECT_TYPE LIKE " + t + " AND OBJECT_NAME LIKE"
                + kName;
    } else {
        q.SQL = "SELECT OBJECT_TYPE, " + x + "OWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') STATUS, " + d
                + "FROM ALL_OBJECTS WHERE OWNER " + o + " AND OBJECT_NAME LIKE" + kName;
        // These conditions must be appended before the UNION ALL below, or they would apply to its
        // last SELECT instead. The owner filter on the bin is added only for DBA_RECYCLEBIN,
        // because USER_RECYCLEBIN has no OWNER column.
        if (v10) {
            // Partitions of dropped tables stay out too.
            const QString binOwner = in.DBA ? " AND B.OWNER " + o : QStringLiteral(" ");
            q.SQL += "\nAND (OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM " + bin
                     + ") AND OBJECT_NAME NOT IN (SELECT OBJECT_NAME FROM " + bin
                     + ")) AND ((OBJECT_TYPE <> 'TABLE PARTITION' AND OBJECT_TYPE <> 'TABLE SUBPARTITION') OR "
                       "(OBJECT_TYPE = 'TABLE PARTITION' AND OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME FROM "
                       "ALL_TAB_PARTITIONS A, " + bin + " B WHERE  A.TABLE_NAME = B.OBJECT_NAME" + binOwner
                     + ")) OR (OBJECT_TYPE = 'TABLE SUBPARTITION' AND OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME "
                       "FROM ALL_TAB_SUBPARTITIONS A, " + bin + " B WHERE  A.TABLE_NAME = B.OBJECT_NAME"
                     + binOwner + ")))";
        }
        // Adds database links and refresh groups to the list of all kinds. Both parts must supply
        // the same seven fields as the first SELECT, so a link repeats CREATED and a refresh group
        // shows NEXT_DATE in both date columns.
        q.SQL += QStringLiteral("\nUNION ALL\nSELECT 'DATABASE LINK', DB_LINK, OWNER, 'DATABASE LINK', '  ', "
                                "CREATED, CREATED FROM %1_DB_LINKS WHERE OWNER ").arg(in.DBA ? "DBA" : "ALL")
                 + o + " AND DB_LINK LIKE" + kName
                 + "\nUNION ALL\nSELECT 'REFRESH GROUP', RNAME, ROWNER, 'REFRESH GROUP', '  ', NEXT_DATE, "
                   "NEXT_DATE FROM ALL_REFRESH WHERE ROWNER " + o + " AND RNAME LIKE" + kName;
    }

    // One view type for the kinds handled here, which therefore share their stored column widths.
    q.Layout.ViewType = QStringLiteral("SOURCE");
    q.Layout.Columns = withFirstColumns({col("状态", 50), col("创建时间", 160), col("更新时间", 160), col("注释", 200)});
    if (type == u"INDEX") {
        // Here the '0' directly follows the four leading fields, unlike in indexLayout, where the
        // table name comes first. The ratio column accordingly goes to position 3, and
        // FragmentColumn gives 4 - 1 = 3.
        q.Layout.PlaceholderField = 4;
        if (in.FragmentSwitch) {
            q.Layout.Fragment = true;
            q.Layout.Columns.insert(3, col("碎片率", 100));
        }
    }
}

} // namespace

// Gives 4 for the detailed index list and 3 for the one from ALL_OBJECTS, matching the positions
// where the ratio column is inserted; -1 when the list has no such column.
int TObjectListLayout::FragmentColumn() const
{
    // The placeholder's result column less the type column before the caption.
    return Fragment ? PlaceholderField - 1 : -1;
}

// Turns the find text into a LIKE pattern: with autoWildcards, "EMP" becomes "%EMP%", while "EMP%"
// is kept because it already holds a wildcard. Blank text matches everything. Letter case is left
// as typed.
QString ObjectNamePattern(const QString& findText, bool autoWildcards)
{
    const QString text = findText.trimmed();
    if (text.isEmpty())
        return QStringLiteral("%");
    if (autoWildcards && !text.contains(u'%'))
        return u'%' + text + u'%';
    return text;
}

// Returns the operator and operand only; the caller writes the owner column in front. The chosen
// owners count just when no single owner is asked for ("%") and disp is 2; an empty choice falls
// back on LIKE '%' and so lists all owners instead of producing an invalid "IN ()".
QString OwnerCondition(const QString& owner, int disp, const QStringList& chosenOwners)
{
    if (owner == u"%" && disp == 2 && !chosenOwners.isEmpty()) {
        QStringList quoted;
        for (const QString& name : chosenOwners)
            quoted << QuoteSingle(name);
        return "IN (" + quoted.join(u',') + ")";
    }
    return "LIKE " + QuoteSingle(owner);
}

// Works out what the list shows for the selected node. Run is set only at the end, so the early
// returns hand back a query that this function has not marked for running.
TObjectListQuery ObjectListQuery(const TObjectListInput& in)
{
    TObjectListQuery q;
    const TzqOption& opt = *in.Options;
    const bool usersFirst = opt.TreeSort == 0;
    // The owner for nodes that name no user: the login user when Disp is 1, otherwise "%", which
    // OwnerCondition may still narrow to the chosen owners.
    const QString ownerAll = in.Disp == 1 ? in.LoginUser : QStringLiteral("%");
    QString type, owner;
    switch (in.Node.Level) {
    case 0:
        // The options can keep the two upper levels from listing anything; a grep lists them
        // regardless. Level 2 has no such option.
        if (!opt.ShowLevel0 && !in.IsGrep)
            return q;
        type = QStringLiteral("%");
        owner = ownerAll;
        break;
    case 1:
        if (!opt.ShowLevel1 && !in.IsGrep)
            return q;
        // A level-1 node names a user or a kind depending on the tree's order; the other half is
        // left open. With users first, node SCOTT gives type "%" and owner SCOTT; with kinds
        // first, node TABLE gives type TABLE and the owner from ownerAll.
        type = usersFirst ? QStringLiteral("%") : in.Node.Text;
        owner = usersFirst ? in.Node.Text : ownerAll;
        break;
    case 2:
        type = usersFirst ? in.Node.Text : in.Node.ParentText;
        owner = usersFirst ? in.Node.ParentText : in.Node.Text;
        break;
    // Other levels, such as -1 for no selected node, list nothing.
    default:
        return q;
    }

    // A grep ignores the find box. The test uses the untrimmed text, so a find text of blanks
    // counts as used although its pattern comes out as "%".
    q.FindUsed = opt.Find && !in.FindText.isEmpty() && !in.IsGrep;
    // One value is enough: the list queries have no parameter but :NAME, even where the UNION ALL
    // repeats it.
    q.Params = {q.FindUsed ? ObjectNamePattern(in.FindText, opt.FindAuto) : QStringLiteral("%")};
    const QString o = OwnerCondition(owner, in.Disp, in.ChosenOwners);
    if (!kindLayout(in, type, o, q))
        generalLayout(in, type, o, q);
    q.Run = true;
    return q;
}

// VALIDATE STRUCTURE makes Oracle fill INDEX_STATS, which is visible only to the session that ran
// it. Run this first, then kIndexStatsSQL on the same session.
QString IndexAnalyzeSQL(const QString& owner, const QString& indexName)
{
    return "ANALYZE INDEX " + QuoteName(owner) + "." + QuoteName(indexName) + " VALIDATE STRUCTURE";
}

// INDEX_STATS holds the result of the session's latest analysis and has no owner column, so the
// join with ALL_INDEXES brings the owner in. The deleted leaf rows come first, the total second.
const QString kIndexStatsSQL = QStringLiteral(
    "SELECT  A.DEL_LF_ROWS, A.LF_ROWS FROM INDEX_STATS a, ALL_INDEXES b WHERE B.INDEX_NAME = A.NAME AND "
    "B.OWNER = :OWNER AND B.INDEX_NAME = :NAME");

// RENAME takes no schema and acts on the current user's objects, so the old name must be one of
// the user's own.
QString RenameObjectSQL(const QString& oldName, const QString& newName)
{
    return "RENAME " + QuoteName(oldName) + " TO " + QuoteName(newName);
}

// Both views deliver the same four fields in the same order, though the owner column is named
// differently. :NAME is in the text only when allObjects is false, so the caller must supply it
// just then.
QString GrantQuerySQL(bool dba, bool allObjects)
{
    // Owner and name are compared whole: as LIKE patterns, a "_" in a name would match other
    // objects' grants too.
    QString sql = dba ? QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE, TABLE_NAME FROM DBA_TAB_PRIVS "
                                       "WHERE OWNER = :OWNER")
                      : QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE, TABLE_NAME FROM ALL_TAB_PRIVS "
                                       "WHERE TABLE_SCHEMA = :OWNER");
    if (!allObjects)
        sql += QStringLiteral(" AND TABLE_NAME = :NAME");
    return sql + QStringLiteral(" ORDER BY 1, 2, 3");
}
