// The object list's dictionary queries: whole texts by version, standing, owner choice and options.

#include "objects/zqobjsql.h"

#include "support/zqtest.h"

#include <gtest/gtest.h>

namespace {

// TreeData decides where several kinds are read from: tables and indexes come from their own
// dictionary views with it and from ALL_OBJECTS without it. Both level switches are on, because
// with them off the database node and the nodes below it query nothing.
TzqOption options(bool treeData)
{
    TzqOption o;
    o.TreeData = treeData;
    o.ShowLevel0 = true;
    o.ShowLevel1 = true;
    return o;
}

// The input for a kind node under SCOTT in users-first mode.
TObjectListInput kindNode(const TzqOption& o, const QString& kind, int dbVer, bool dba = false)
{
    // The input keeps only a pointer to the options, so the object passed in must outlive it; a
    // temporary would leave the pointer dangling. The node is given as level, own text and parent
    // text, which with users first means the kind and then its owner.
    TObjectListInput in;
    in.Options = &o;
    in.DBVer = dbVer;
    in.DBA = dba;
    in.LoginUser = "SCOTT";
    in.Node = {2, kind, "SCOTT"};
    return in;
}

// The later of the two times is taken. TIMESTAMP is a text, and an all-zero one is no valid date,
// so DECODE puts LAST_DDL_TIME in its place before TO_DATE reads it.
const QString kDates = "CREATED, GREATEST(LAST_DDL_TIME, TO_DATE(DECODE(TIMESTAMP, '0000-00-00:00:00:00', "
                       "TO_CHAR(LAST_DDL_TIME, 'YYYY-MM-DD:HH24:MI:SS'), TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss')) ";
// Joins a partition to its table with a dot, so table SALES with partition P2024 reads
// SALES.P2024. Objects without a subobject keep their plain name, with no dot at the end.
const QString kName8 = "OBJECT_NAME || DECODE(SUBOBJECT_NAME , NULL, NULL, '.' || SUBOBJECT_NAME) OBJECT_NAME, ";

TEST(ObjectListSql, WholeTextsByVersionStandingAndOptions)
{
    // The cases below hold pointers to these objects, so they are named locals that last until the
    // end of the test.
    const TzqOption data = options(true);
    const TzqOption plain = options(false);
    TzqOption fragment = options(true);

    struct Case {
        const char* what;
        TObjectListInput in;
        bool fragmentSwitch;
        QString sql;
    };
    // The texts are compared whole, including blanks and line breaks: with the switch down the
    // index text has a blank after '0' that it lacks with the switch up. Both index texts select
    // the '0' field whatever the switch says, since the row code drops it or puts the ratio there.
    // From 9.0 the outer join keeps indexes that have no monitoring entry.
    const std::vector<Case> cases{
        {"table list on 10g leaves dropped tables out", kindNode(data, "TABLE", 100200), false,
         "SELECT 'TABLE', B.TABLE_NAME, B.OWNER, 'TABLE', B.TABLESPACE_NAME, B.PCT_FREE, B.PCT_USED, B.NUM_ROWS, "
         "B.AVG_ROW_LEN, B.BACKED_UP, C.COMMENTS FROM ALL_TABLES B, ALL_TAB_COMMENTS C WHERE B.OWNER = C.OWNER AND "
         "B.TABLE_NAME = C.TABLE_NAME AND B.OWNER LIKE 'SCOTT' AND B.TABLE_NAME LIKE :NAME\n"
         "AND B.DROPPED <> 'YES'"},
        {"table list on 9.2", kindNode(data, "TABLE", 90200), false,
         "SELECT 'TABLE', B.TABLE_NAME, B.OWNER, 'TABLE', B.TABLESPACE_NAME, B.PCT_FREE, B.PCT_USED, B.NUM_ROWS, "
         "B.AVG_ROW_LEN, B.BACKED_UP, C.COMMENTS FROM ALL_TABLES B, ALL_TAB_COMMENTS C WHERE B.OWNER = C.OWNER AND "
         "B.TABLE_NAME = C.TABLE_NAME AND B.OWNER LIKE 'SCOTT' AND B.TABLE_NAME LIKE :NAME"},
        {"index list before 9.0", kindNode(data, "INDEX", 80107), false,
         "SELECT 'INDEX', INDEX_NAME, OWNER, 'INDEX', TABLE_NAME, '0', TABLE_OWNER, TABLE_TYPE, TABLESPACE_NAME, "
         "STATUS FROM ALL_INDEXES WHERE OWNER LIKE 'SCOTT' AND INDEX_NAME LIKE :NAME"},
        {"index list from 9.0, switch up", kindNode(data, "INDEX", 90200), false,
         "SELECT 'INDEX', A.INDEX_NAME, A.OWNER, 'INDEX', A.TABLE_NAME, '0', A.TABLE_OWNER, A.TABLE_TYPE, "
         "A.TABLESPACE_NAME,  NVL(B.MONITORING, '(NULL)'), NVL(B.START_MONITORING, '(NULL)'), "
         "NVL(B.END_MONITORING, '(NULL)'), NVL(B.USED, '(NULL)'), A.STATUS FROM ALL_INDEXES A LEFT OUTER JOIN "
         "V$OBJECT_USAGE B ON A.INDEX_NAME = B.INDEX_NAME AND A.TABLE_NAME = B.TABLE_NAME AND "
         "A.OWNER = SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA') WHERE A.OWNER LIKE 'SCOTT' AND A.INDEX_NAME LIKE :NAME"},
        {"index list from 9.0, switch down", kindNode(fragment, "INDEX", 90200), true,
         "SELECT 'INDEX', A.INDEX_NAME, A.OWNER, 'INDEX', A.TABLE_NAME, '0' , A.TABLE_OWNER, A.TABLE_TYPE, "
         "A.TABLESPACE_NAME, NVL(B.MONITORING, '(NULL)'), NVL(B.START_MONITORING, '(NULL)'), "
         "NVL(B.END_MONITORING, '(NULL)'), NVL(B.USED, '(NULL)'), A.STATUS FROM ALL_INDEXES A LEFT OUTER JOIN "
         "V$OBJECT_USAGE B ON A.INDEX_NAME = B.INDEX_NAME AND A.TABLE_NAME = B.TABLE_NAME AND "
         "A.OWNER = SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA') WHERE A.OWNER LIKE 'SCOTT' AND A.INDEX_NAME LIKE :NAME"},
        {"synonyms of PUBLIC as DBA", [&] {
             // kindNode puts every node under SCOTT, so this case builds its input in a lambda,
             // called on the spot, to change the parent to PUBLIC.
             TObjectListInput in = kindNode(data, "SYNONYM", 100200, true);
             in.Node.ParentText = "PUBLIC";
             return in;
         }(), false,
         "SELECT 'SYNONYM', SYNONYM_NAME, OWNER, 'SYNONYM', TABLE_NAME, TABLE_OWNER, DB_LINK FROM DBA_SYNONYMS "
         "WHERE OWNER LIKE 'PUBLIC' AND SYNONYM_NAME LIKE :NAME"},
        {"materialized view logs without DBA", kindNode(plain, "MATERIALIZED VIEW LOG", 100200), false,
         "SELECT 'MATERIALIZED VIEW LOG', MASTER, LOG_OWNER, 'MATERIALIZED VIEW LOG', LOG_TABLE FROM "
         "USER_MVIEW_LOGS WHERE LOG_OWNER LIKE 'SCOTT' AND MASTER LIKE :NAME"},
        {"constraints on 10g join the live tables, also without TreeData", kindNode(plain, "CONSTRAINT", 100200),
         false,
         "SELECT 'CONSTRAINT', C.CONSTRAINT_NAME, C.OWNER, 'CONSTRAINT', C.CONSTRAINT_TYPE, C.TABLE_NAME, C.STATUS "
         "FROM ALL_TABLES B, ALL_CONSTRAINTS C WHERE C.OWNER LIKE 'SCOTT' AND C.CONSTRAINT_NAME LIKE :NAME AND "
         "C.OWNER = B.OWNER AND C.TABLE_NAME = B.TABLE_NAME AND B.DROPPED <> 'YES'"},
        {"views on 10g without DBA", kindNode(data, "VIEW", 100200), false,
         "SELECT B.OBJECT_TYPE, B.OBJECT_NAME || DECODE(B.SUBOBJECT_NAME , NULL, NULL, '.' || B.SUBOBJECT_NAME) "
         "OBJECT_NAME, B.OWNER, B.OBJECT_TYPE, DECODE(B.STATUS, 'INVALID', '*', ' ') STATUS, B.CREATED, "
         "GREATEST(B.LAST_DDL_TIME, TO_DATE(DECODE(B.TIMESTAMP, '0000-00-00:00:00:00', TO_CHAR(B.LAST_DDL_TIME, "
         "'YYYY-MM-DD:HH24:MI:SS'), B.TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss')), C.COMMENTS FROM ALL_OBJECTS B, "
         "ALL_TAB_COMMENTS C WHERE B.OWNER = C.OWNER AND B.OBJECT_NAME = C.TABLE_NAME AND B.OWNER LIKE 'SCOTT' AND "
         "B.OBJECT_TYPE LIKE 'VIEW' AND B.OBJECT_NAME LIKE :NAME\n"
         "AND B.OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)"},
        {"indexes from ALL_OBJECTS on 10g as DBA", kindNode(plain, "INDEX", 100200, true), false,
         "SELECT OBJECT_TYPE, " + kName8 + "\nOWNER, OBJECT_TYPE, '0', DECODE(STATUS, 'INVALID', '*', ' ') STATUS, \n"
         "CREATED, GREATEST(LAST_DDL_TIME, TO_DATE(DECODE(TIMESTAMP, '0000-00-00:00:00:00', TO_CHAR(LAST_DDL_TIME, "
         "'YYYY-MM-DD:HH24:MI:SS'), TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss')), ' ' FROM ALL_OBJECTS WHERE OWNER LIKE "
         "'SCOTT' AND OBJECT_TYPE LIKE 'INDEX' AND OBJECT_NAME LIKE :NAME\n"
         "AND (OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN) AND OBJECT_NAME NOT IN (SELECT "
         "OBJECT_NAME FROM DBA_RECYCLEBIN))"},
        {"triggers from ALL_OBJECTS on 9.2", kindNode(plain, "TRIGGER", 90200), false,
         "SELECT OBJECT_TYPE, " + kName8 + "\nOWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') STATUS, \n"
         "CREATED, GREATEST(LAST_DDL_TIME, TO_DATE(DECODE(TIMESTAMP, '0000-00-00:00:00:00', TO_CHAR(LAST_DDL_TIME, "
         "'YYYY-MM-DD:HH24:MI:SS'), TIMESTAMP), 'yyyy-mm-dd:hh24:mi:ss')), ' ' FROM ALL_OBJECTS WHERE OWNER LIKE "
         "'SCOTT' AND OBJECT_TYPE LIKE 'TRIGGER' AND OBJECT_NAME LIKE :NAME"},
        {"procedures on 7.3 have no subobject names", kindNode(plain, "PROCEDURE", 70304), false,
         "SELECT OBJECT_TYPE, OBJECT_NAME, OWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') STATUS, " + kDates
             + "FROM ALL_OBJECTS WHERE OWNER LIKE 'SCOTT' AND OBJECT_TYPE LIKE 'PROCEDURE' AND OBJECT_NAME LIKE :NAME"},
    };
    for (const Case& c : cases) {
        // The case is const, so the switch is set on a copy.
        TObjectListInput in = c.in;
        in.FragmentSwitch = c.fragmentSwitch;
        const TObjectListQuery q = ObjectListQuery(in);
        EXPECT_TRUE(q.Run) << c.what;
        EXPECT_EQ(q.SQL, c.sql) << c.what;
        // No search is active, so the one parameter is the pattern that matches every name. The
        // texts therefore keep the same :NAME condition with and without a search.
        EXPECT_EQ(q.Params, QStringList{"%"}) << c.what;
    }
}

TEST(ObjectListSql, AllKindsOfTheChosenOwners)
{
    const TzqOption o = options(false);
    TObjectListInput in;
    in.Options = &o;
    // Level 0 is the database node, which names neither a kind nor an owner. The owners come from
    // Disp and the chosen set instead.
    in.Node = {0, "ORCL", {}};
    in.Disp = 2;
    in.ChosenOwners = {"SCOTT", "O'NEIL"};
    in.LoginUser = "SCOTT";

    // The owners are written into the text, so a quote inside a name has to be doubled: O'NEIL
    // becomes 'O''NEIL'. Without that the literal would end after the O.
    const QString owners = "IN ('SCOTT','O''NEIL')";
    const QString first = "SELECT OBJECT_TYPE, " + kName8
                          + "OWNER, OBJECT_TYPE, DECODE(STATUS, 'INVALID', '*', ' ') STATUS, " + kDates
                          + "FROM ALL_OBJECTS WHERE OWNER " + owners + " AND OBJECT_NAME LIKE :NAME";
    // Links and refresh groups are added as further SELECTs. UNION ALL needs the same number of
    // columns in each, seven here, so blanks stand in for the status and a single date is given
    // twice. Only the links view changes with the DBA standing; the refresh groups are read from
    // ALL_REFRESH either way.
    const QString links = "\nUNION ALL\nSELECT 'DATABASE LINK', DB_LINK, OWNER, 'DATABASE LINK', '  ', CREATED, "
                          "CREATED FROM %1_DB_LINKS WHERE OWNER " + owners + " AND DB_LINK LIKE :NAME"
                          "\nUNION ALL\nSELECT 'REFRESH GROUP', RNAME, ROWNER, 'REFRESH GROUP', '  ', NEXT_DATE, "
                          "NEXT_DATE FROM ALL_REFRESH WHERE ROWNER " + owners + " AND RNAME LIKE :NAME";

    // Before 10g there is no recycle bin, so the first SELECT has no further condition and the
    // links follow directly.
    in.DBVer = 90200;
    EXPECT_EQ(ObjectListQuery(in).SQL, first + links.arg("ALL"));

    in.DBVer = 100200;
    in.DBA = true;
    // The recycle bin conditions belong to the first SELECT and must stand before the first UNION
    // ALL. Partitions and subpartitions are tested on their own against the dropped tables, within
    // the chosen owners.
    EXPECT_EQ(ObjectListQuery(in).SQL,
              first + "\nAND (OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN) AND OBJECT_NAME NOT IN "
                      "(SELECT OBJECT_NAME FROM DBA_RECYCLEBIN)) AND ((OBJECT_TYPE <> 'TABLE PARTITION' AND "
                      "OBJECT_TYPE <> 'TABLE SUBPARTITION') OR (OBJECT_TYPE = 'TABLE PARTITION' AND OBJECT_NAME NOT "
                      "IN (SELECT B.OBJECT_NAME FROM ALL_TAB_PARTITIONS A, DBA_RECYCLEBIN B WHERE  A.TABLE_NAME = "
                      "B.OBJECT_NAME AND B.OWNER " + owners + ")) OR (OBJECT_TYPE = 'TABLE SUBPARTITION' AND "
                      "OBJECT_NAME NOT IN (SELECT B.OBJECT_NAME FROM ALL_TAB_SUBPARTITIONS A, DBA_RECYCLEBIN B "
                      "WHERE  A.TABLE_NAME = B.OBJECT_NAME AND B.OWNER " + owners + ")))"
                  + links.arg("DBA"));

    // USER_RECYCLEBIN holds only the current user's objects and has no OWNER column, so the owner
    // condition inside the partition tests falls away. A change to the DBA text cannot simply be
    // copied here.
    in.DBA = false;
    EXPECT_EQ(ObjectListQuery(in).SQL,
              first + "\nAND (OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN) AND OBJECT_NAME NOT IN "
                      "(SELECT OBJECT_NAME FROM USER_RECYCLEBIN)) AND ((OBJECT_TYPE <> 'TABLE PARTITION' AND "
                      "OBJECT_TYPE <> 'TABLE SUBPARTITION') OR (OBJECT_TYPE = 'TABLE PARTITION' AND OBJECT_NAME NOT "
                      "IN (SELECT B.OBJECT_NAME FROM ALL_TAB_PARTITIONS A, USER_RECYCLEBIN B WHERE  A.TABLE_NAME = "
                      "B.OBJECT_NAME )) OR (OBJECT_TYPE = 'TABLE SUBPARTITION' AND OBJECT_NAME NOT IN (SELECT "
                      "B.OBJECT_NAME FROM ALL_TAB_SUBPARTITIONS A, USER_RECYCLEBIN B WHERE  A.TABLE_NAME = "
                      "B.OBJECT_NAME )))"
                  + links.arg("ALL"));
}

TEST(ObjectListSql, NodeGivesKindAndOwner)
{
    // Not const, because the test changes options between calls. The input points to this object,
    // so each call of the lambda below sees the current values.
    TzqOption o = options(false);
    TObjectListInput in;
    in.Options = &o;
    in.DBVer = 90200;
    in.LoginUser = "SCOTT";
    const auto sql = [&](int level, const QString& text, const QString& parent = {}) {
        in.Node = {level, text, parent};
        const TObjectListQuery q = ObjectListQuery(in);
        // Gives a marker instead of the SQL when Run is false, so that a refused query cannot be
        // taken for an empty or partial text.
        return q.Run ? q.SQL : QStringLiteral("(nothing)");
    };

    // Level -1 stands for no selected node, for which nothing may be queried.
    EXPECT_EQ(sql(-1, {}), "(nothing)");
    // Users first: a user node lists all its kinds, a kind node under it one kind.
    EXPECT_TRUE(sql(1, "HR").contains("WHERE OWNER LIKE 'HR' AND OBJECT_NAME LIKE :NAME"));
    EXPECT_TRUE(sql(2, "SEQUENCE", "HR").contains("WHERE OWNER LIKE 'HR' AND OBJECT_TYPE LIKE 'SEQUENCE'"));
    // Kinds first: the reverse.
    o.TreeSort = 1;
    // A kind node directly under the database names no owner, and Disp is still at its default, so
    // the owner pattern is '%'.
    EXPECT_TRUE(sql(1, "SEQUENCE").contains("WHERE OWNER LIKE '%' AND OBJECT_TYPE LIKE 'SEQUENCE'"));
    // The roles of text and parent are exchanged here: the node's text is the owner and the
    // parent's text the kind. The condition comes out as it does for a kind node under a user.
    EXPECT_TRUE(sql(2, "HR", "SEQUENCE").contains("WHERE OWNER LIKE 'HR' AND OBJECT_TYPE LIKE 'SEQUENCE'"));
    // The database node: every owner, or the login user alone with Disp 1.
    EXPECT_TRUE(sql(0, "ORCL").contains("WHERE OWNER LIKE '%' AND OBJECT_NAME"));
    in.Disp = 1;
    EXPECT_TRUE(sql(0, "ORCL").contains("WHERE OWNER LIKE 'SCOTT' AND OBJECT_NAME"));
    // Disp 2 with no owner chosen lists every owner.
    in.Disp = 2;
    // An empty set must not be written as an IN list: IN () is no valid SQL.
    EXPECT_TRUE(sql(0, "ORCL").contains("WHERE OWNER LIKE '%' AND OBJECT_NAME"));

    // The level switches off: the list stays empty, nothing is queried.
    o.ShowLevel0 = false;
    // TreeSort is still 1 here, so SEQUENCE at level 1 is a kind node. The switches cover levels 0
    // and 1 only; a level 2 node, which names both owner and kind, is still queried.
    o.ShowLevel1 = false;
    EXPECT_EQ(sql(0, "ORCL"), "(nothing)");
    EXPECT_EQ(sql(1, "SEQUENCE"), "(nothing)");
    EXPECT_NE(sql(2, "HR", "SEQUENCE"), "(nothing)");
}

TEST(ObjectListSql, FindTextIsBoundNeverWrittenIntoTheText)
{
    TzqOption o = options(false);
    o.Find = true;
    TObjectListInput in;
    in.Options = &o;
    in.DBVer = 100200;
    in.Node = {2, "TABLE", "SCOTT"};
    // The quote would end a literal if the text were written into the SQL. As a bound value it
    // arrives unchanged, without a doubled quote.
    in.FindText = "O'BRIEN' OR 1=1 --";
    TObjectListQuery q = ObjectListQuery(in);
    EXPECT_TRUE(q.FindUsed);
    EXPECT_EQ(q.Params, QStringList{"O'BRIEN' OR 1=1 --"});
    // Looks for the part after the quote, so the check would also catch a text that had been
    // written in with the quote doubled.
    EXPECT_FALSE(q.SQL.contains("BRIEN"));

    // The text search lists every candidate and leaves the history alone.
    in.IsGrep = true;
    // The find text is still set, so this shows that IsGrep alone replaces it with the pattern for
    // every name.
    q = ObjectListQuery(in);
    EXPECT_FALSE(q.FindUsed);
    EXPECT_EQ(q.Params, QStringList{"%"});

    // Without the find panel the box does not count.
    in.IsGrep = false;
    // IsGrep is back to false, which leaves the closed find panel as the only reason for the '%'.
    o.Find = false;
    EXPECT_EQ(ObjectListQuery(in).Params, QStringList{"%"});
}

TEST(ObjectListSql, NamePatternOfTheFindBox)
{
    // The text is trimmed first. With the switch on, % is put on both sides, so EMP finds every
    // name containing it, but a text that already has a % is left as typed. A blank text matches
    // every name, with the switch on or off.
    const std::vector<std::tuple<QString, bool, QString>> cases{
        {"EMP", true, "%EMP%"}, {" EMP ", true, "%EMP%"}, {"EMP%", true, "EMP%"},
        {"EMP", false, "EMP"},  {"  ", true, "%"},        {"", false, "%"},
    };
    for (const auto& [text, autoWildcards, pattern] : cases)
        EXPECT_EQ(ObjectNamePattern(text, autoWildcards), pattern) << text.toStdString();
}

TEST(ObjectListSql, LayoutsOfTheKinds)
{
    const TzqOption data = options(true);
    const TzqOption plain = options(false);
    struct Case {
        const TzqOption* o;
        QString kind;
        int dbVer;
        bool fragment;
        QString viewType;
        QStringList captions; // after the first three
    };
    // The view type also names the stored column widths, so a changed one would no longer find the
    // widths saved before. Kinds read from ALL_OBJECTS share the layout SOURCE and with it their
    // widths. The ratio column appears only with the switch down, at the place of the '0' field in
    // the SELECT.
    const std::vector<Case> cases{
        {&data, "TABLE", 100200, false, "TABLE", {"表空间名称", "空闲空间", "使用空间", "行数", "REC长度", "副本", "注释"}},
        {&data, "INDEX", 80107, false, "INDEX", {"表的名称", "表的所有者", "表的类型", "表空间名", "状态"}},
        {&data, "INDEX", 80107, true, "INDEX", {"表的名称", "碎片率", "表的所有者", "表的类型", "表空间名", "状态"}},
        {&data, "INDEX", 90200, true, "INDEX",
         {"表的名称", "碎片率", "表的所有者", "表的类型", "表空间名", "监视状态", "监视开始日", "监视结束日", "有无使用", "状态"}},
        {&data, "TRIGGER", 90200, false, "TRIGGER", {"触发器", "活动", "表的名称", "表的所有者", "使用"}},
        {&data, "SEQUENCE", 90200, false, "SEQUENCE", {"最后编号", "最小值", "最大值", "增量", "循环", "顺序生成", "CACHE"}},
        {&data, "CLUSTER", 90200, false, "CLUSTER", {"聚簇类型", "表空间名", "空闲空间", "使用空间"}},
        {&data, "SYNONYM", 90200, false, "SYNONYM", {"表的名称", "表的所有者", "ＤＢ链接"}},
        {&plain, "MATERIALIZED VIEW", 90200, false, "MATERIALIZED VIEW", {"可以更改", "更新属性", "更新方法", "更新日期"}},
        {&plain, "REFRESH GROUP", 90200, false, "REFRESHGROUP", {"下次更新时间", "间隔"}},
        {&plain, "DATABASE LINK", 90200, false, "DATABASELINK", {"用户ＩＤ", "连接目标名称", "创建日期"}},
        {&plain, "CONSTRAINT", 90200, false, "CONSTRAINT", {"制约类型", "表的名称", "状态"}},
        {&plain, "TABLE", 90200, false, "SOURCE", {"状态", "创建时间", "更新时间", "注释"}},
        {&plain, "INDEX", 90200, true, "SOURCE", {"碎片率", "状态", "创建时间", "更新时间", "注释"}},
    };
    for (const Case& c : cases) {
        TObjectListInput in = kindNode(*c.o, c.kind, c.dbVer);
        // kindNode leaves the switch alone, so it is set here before the query is built, because
        // the columns depend on it.
        in.FragmentSwitch = c.fragment;
        const TObjectListLayout l = ObjectListQuery(in).Layout;
        const std::string what = (c.kind + " " + QString::number(c.dbVer)).toStdString();
        EXPECT_EQ(l.ViewType, c.viewType) << what;
        QStringList captions;
        for (const TObjectColumn& column : l.Columns)
            captions << column.Caption;
        // Compares the whole list, so an extra, missing or moved column fails. The first three
        // captions are the same for each case and are added here.
        EXPECT_EQ(captions, QStringList({"对象名", "所有者", "类型"}) + c.captions) << what;
    }

    // Widths and alignment: the sequence numbers are right-aligned, the flags are not.
    const TObjectListLayout seq = ObjectListQuery(kindNode(data, "SEQUENCE", 90200)).Layout;
    EXPECT_EQ(seq.Columns[0].Width, 200);
    EXPECT_EQ(seq.Columns[2].Width, 140);
    // Counted from 0 after the three common columns, 3 is the last number, 7 the cycle flag and 9
    // the cache size. The flags therefore stand between right-aligned numbers.
    EXPECT_EQ(seq.Columns[3].Alignment, Qt::AlignRight);
    EXPECT_EQ(seq.Columns[7].Alignment, Qt::AlignLeft);
    EXPECT_EQ(seq.Columns[9].Alignment, Qt::AlignRight);
}

TEST(ObjectListSql, GrantAndFragmentationTexts)
{
    // The two views name the owner differently, OWNER in DBA_TAB_PRIVS and TABLE_SCHEMA in
    // ALL_TAB_PRIVS, so swapping the view name alone would break the query. The second argument
    // drops the condition on the name, which leaves :OWNER as the only bind.
    EXPECT_EQ(GrantQuerySQL(true, false), "SELECT GRANTEE, PRIVILEGE, GRANTABLE, TABLE_NAME FROM DBA_TAB_PRIVS WHERE "
                                          "OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY 1, 2, 3");
    EXPECT_EQ(GrantQuerySQL(false, true), "SELECT GRANTEE, PRIVILEGE, GRANTABLE, TABLE_NAME FROM ALL_TAB_PRIVS WHERE "
                                          "TABLE_SCHEMA = :OWNER ORDER BY 1, 2, 3");
    // Only the name that needs quotes gets them: the one with a blank is quoted and SCOTT stays
    // bare. ANALYZE takes no binds, so the names have to be written into the text.
    EXPECT_EQ(IndexAnalyzeSQL("SCOTT", "PK EMP"), "ANALYZE INDEX SCOTT.\"PK EMP\" VALIDATE STRUCTURE");
}

} // namespace
