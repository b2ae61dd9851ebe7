// The table editor on the test server, opened through the dispatch table as the object list, the
// new-table button and a partition's entry open it: the column grid, the storage page and the
// tree of constraints, indexes and triggers on several server generations, object tables, missing
// tables, unreadable parts, a new table and the page walk.

#include "frames/editorfixture.h"
#include "tables/ftable.h"

#include "controls/zqtreeview.h"
#include "controls/zqgrid.h"
#include "controls/zqstdctl.h"
#include "core/zqdepsql.h"
#include "frames/rcross.h"
#include "frames/rdatapage.h"
#include "platform/zqdb.h"
#include "frames/rstorage.h"
#include "support/editoranswers.h"
#include "support/objectlists.h"
#include "support/pagetext.h"
#include "core/zqrunner.h"
#include "sqltext/zqscript.h"
#include "app/zqdispatch.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <set>

namespace {

// Gives the file's whole content, or the text "<missing>" when it cannot be opened. A comparison
// with the expected script then fails with a readable value, and a file that was not written is
// told apart from one that exists and is empty.
QByteArray Read(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Common ground of the table tests: a dictionary with the schemas HR and SCOTT, canned answers for
// the storage queries, and helpers that turn the column grid and the object tree into plain string
// lists, so that one comparison covers a whole page. The expected texts further down depend on the
// rows set up here; a change to EMP shows up in the grid, tree, alter and script tests together.
class TableEditor : public EditorTest {
protected:
    void SetUp() override
    {
        // The tablespace view is defined by its column text and its rows. USERS is its one row,
        // and it is also the tablespace the storage page and the scripts are expected to show.
        server.Dictionary().Define("USER_TABLESPACES", "TABLESPACE_NAME VARCHAR2(30)", {{"USERS"}});
        // Each User() call names the schema that the calls after it fill: DEPT and the first
        // PK_EMP index belong to HR, the rest to SCOTT. ColumnAttr and Set then overwrite single
        // dictionary values of an object added before them, so they have to follow the Table or
        // Index they change.
        server.Dictionary()
            .User("HR")
            .Table("DEPT", "DEPTNO NUMBER(2) NOT NULL, DNAME VARCHAR2(14)")
            .PrimaryKey("PK_DEPT", "DEPT", {"DEPTNO"})
            .Index("PK_DEPT", "DEPT", {"DEPTNO"}, true)
            // An index in another schema named as SCOTT's key: not the key's index.
            .Index("PK_EMP", "EMP", {"ENAME"})
            .Set("ALL_INDEXES", "PK_EMP", "TABLE_OWNER", "SCOTT")
            .User("SCOTT")
            .Table("EMP", "EMPNO NUMBER(4) NOT NULL, ENAME VARCHAR2(10), \"Low\" NUMBER(7,2), HIREDATE DATE, "
                          "DEPTNO NUMBER(2), NOTE CLOB")
            .Comment("EMP", {}, "员工")
            .Comment("EMP", "ENAME", "姓名")
            .ColumnAttr("EMP", "ENAME", "CHAR_USED", "C")
            .ColumnAttr("EMP", "ENAME", "DATA_DEFAULT", "NULL")
            .ColumnAttr("EMP", "NOTE", "DATA_DEFAULT", "null")
            .ColumnAttr("EMP", "HIREDATE", "DATA_DEFAULT", "SYSDATE\n")
            .Check("CK_LOW", "EMP", "\"Low\" > 0")
            .Check("NN_ENAME", "EMP", "\"ENAME\" IS NOT NULL")
            .ForeignKey("FK_DEPT", "EMP", {"DEPTNO"}, "HR", "PK_DEPT", "CASCADE")
            .PrimaryKey("PK_EMP", "EMP", {"EMPNO"})
            .Index("PK_EMP", "EMP", {"EMPNO"}, true)
            .Index("EMP_IX", "EMP", {"ENAME", "HIREDATE"})
            .Set("ALL_INDEXES", "EMP_IX", "VISIBILITY", "INVISIBLE")
            .FunctionIndex("EMP_FX", "EMP", {"UPPER(\"ENAME\")", "EMPNO", "HIREDATE DESC"})
            .Trigger("EMP_BIU", "EMP")
            .Table("VT", "SAL NUMBER, YEARLY NUMBER, ADDR ADDRESS_T")
            .ColumnAttr("VT", "YEARLY", "VIRTUAL_COLUMN", "YES")
            .ColumnAttr("VT", "YEARLY", "DATA_DEFAULT", "\"SAL\"*12")
            .ColumnAttr("VT", "ADDR", "DATA_TYPE_OWNER", "HR")
            .PartitionedTable("SALES", "ID NUMBER, D DATE", "RANGE", {"D"})
            .Partition("P1", "TO_DATE('2010-01-01', 'YYYY-MM-DD')")
            .IndexOrganizedTable("IOT", "ID NUMBER, V VARCHAR2(10)")
            .TemporaryTable("GTT", "A NUMBER", false)
            .ObjectTable("PERSONS", "SCOTT", "PERSON_T", "NAME VARCHAR2(30)")
            .Table("Mixed", "\"id\" NUMBER NOT NULL, \"Parent\" NUMBER")
            .PrimaryKey("Mixed_pk", "Mixed", {"id"})
            .ForeignKey("Mixed_fk", "Mixed", {"Parent"}, "SCOTT", "Mixed_pk");
        // The LOB storage joins the segments: EMP's NOTE has one.
        server.OnMatch("FROM ALL_LOBS A, USER_SEGMENTS B").Answers([](const zqtest::Call& call) {
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet(
                "COLUMN_NAME VARCHAR2(30), SEGMENT_NAME VARCHAR2(30), TABLESPACE_NAME VARCHAR2(30), IN_ROW VARCHAR2(3), "
                "CHUNK NUMBER, PCTVERSION NUMBER, CACHE VARCHAR2(10), LOGGING VARCHAR2(7), INITIAL_KB NUMBER, "
                "NEXT_KB NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, FREELISTS NUMBER, "
                "FREELIST_GROUPS NUMBER, BUFFER_POOL VARCHAR2(7), INDEX_NAME VARCHAR2(30)");
            // Another table gets the same columns with no row, which is a valid empty result and
            // not an error. For EMP the null values are the clauses to be left out: the script
            // test expects INITIAL 64K from the 64 in INITIAL_KB, MINEXTENTS 1 and the buffer
            // pool, but no NEXT, MAXEXTENTS or FREELISTS.
            if (call.binds.value("OWNER") == "SCOTT" && call.binds.value("NAME") == "EMP")
                reply.result->rows.push_back({"NOTE", "SYS_LOB9$$", "USERS", "YES", 8192, 10, "NO", "YES", 64, QVariant(),
                                              1, QVariant(), QVariant(), QVariant(), QVariant(), "DEFAULT", "SYS_IL9$$"});
            return reply;
        });
        // The key indexes' storage, read by the constraint editor for USING INDEX.
        server.OnMatch("^SELECT PCT_FREE, INI_TRANS").Answers([](const zqtest::Call& call) {
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet(kKeyIndexColumns);
            // The owner is tested along with the name because HR has a PK_EMP index too. The sizes
            // are in bytes here, unlike the LOB answer: 65536 comes out as INITIAL 64K and 1048576
            // as NEXT 1M, while the null PCT_INCREASE is left out. For other keys, such as
            // Mixed_pk, the result has no row, so their USING INDEX carries no storage lines.
            if (call.binds.value("OWNER") == "SCOTT" && call.binds.value("NAME") == "PK_EMP")
                reply.result->rows.push_back({10, 2, 255, "USERS", 65536, 1048576, 1, 2147483645, QVariant(), 1, 1,
                                              "DEFAULT", "YES", QVariant()});
            return reply;
        });
        // The base set-up comes last, when the dictionary and the answers are in place, so that
        // whatever it asks of the server already finds them.
        EditorTest::SetUp();
    }
    // Opens an object of SCOTT through the dispatch table. Code 45 is a table and 73 a partition's
    // entry, whose name is given as table.partition. The result is nullptr when no new window came
    // up, for a missing table as well as for one that is already open, so callers test it before
    // use.
    TfrmTable* Table(const QString& name, TOpenMode mode = omDefine, int code = 45)
    {
        return Open<TfrmTable>(code, "SCOTT", name, mode);
    }
    // The grid's data rows, each as its cells joined by "|" and the loaded position.
    static QStringList Grid(const TzqStringGrid* g)
    {
        QStringList rows;
        // Row 0 is the header, so the data begins at 1. The number kept with a row's first cell is
        // the column's position as loaded: ENAME gives "ENAME|VARCHAR2|10 CHAR| ||姓名 #2", and the
        // empty last row, which was not loaded, gives "||||| #0".
        for (int row = 1; row < g->RowCount(); ++row)
            rows << g->Rows(row).join("|") + " #" + QString::number(g->Objects(0, row));
        return rows;
    }
    // The tree, one line per node: indented name, its string list and image.
    static QStringList Tree(const TzqTreeView* tree)
    {
        QStringList lines;
        // A std::function, because the lambda has to call itself by name, which an auto variable
        // does not allow. It captures by reference; both lines and walk live until the function
        // returns, after the last call.
        std::function<void(const TzqTreeNode*, int)> walk = [&](const TzqTreeNode* n, int level) {
            // Two spaces per level, then the name, the further columns and the image number. An
            // empty column still gets its separators, which is why the trigger's line reads
            // "TRIGGER |  | ENABLED" with two spaces in the middle.
            lines << QString(level * 2, ' ') + n->Text() + (n->SubItems().isEmpty() ? "" : " | " + n->SubItems().join(" | ")) +
                         " @" + QString::number(n->ImageIndex());
            for (int i = 0; i < n->Count(); ++i)
                walk(n->Item(i), level + 1);
        };
        for (int i = 0; i < tree->TopCount(); ++i)
            walk(tree->TopItem(i), 0);
        return lines;
    }
    static bool Shown(const TfrmTable* t, const QWidget* page)
    {
        // Asks for the tab, not the page: a page behind the current one is hidden as a widget even
        // though its tab can be clicked. A page that is not in the tab widget has index -1 and
        // counts as not shown.
        return t->pagObject->isTabVisible(t->pagObject->indexOf(page));
    }
    TfrmObject* Connect(const QString& version)
    {
        // The version is set before the connection window is made, so that the window meets a
        // server of that generation from its first call on. The tests that need a certain version
        // open their tables on this window's session and not through Table().
        server.SetVersion(version);
        return new TfrmObject("ORCL", "scott", "tiger", 0);
    }
    static void Close(QWidget* w)
    {
        // Closing a window may leave its deletion to the event loop, and none runs between two
        // statements of a test. Sending the deferred deletions here destroys the window at once,
        // so a later open of the same table does not run into it.
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// What the definition page shows for SCOTT.EMP on an 11g server. The primary key leads and the
// other constraints follow by name. SCOTT's own PK_EMP index is absent because it belongs to the
// key, while HR's index of the same name on the same table is listed with HR as its owner. Image
// 115 stands for the invisible index. ServerGenerations compares the first five lines alone, so
// the constraints have to stay in front.
const QStringList kEmpTree{
    "CONSTRAINT @66",
    "  PK_EMP | PRIMARY KEY | (EMPNO) | ENABLED @66",
    "  CK_LOW | CHECK | (\"Low\" > 0) | ENABLED @66",
    "  FK_DEPT | FOREIGN KEY | (DEPTNO) REFERENCES HR.DEPT (DEPTNO) ON DELETE CASCADE | ENABLED | SCOTT @66",
    "  NN_ENAME | CHECK | (\"ENAME\" IS NOT NULL) | ENABLED @66",
    "INDEX @46",
    "  EMP_FX | NONUNIQUE INDEX | UPPER(\"ENAME\"), \"EMPNO\", \"HIREDATE\" DESC | VISIBLE | SCOTT @46",
    "  EMP_IX | NONUNIQUE INDEX | ENAME, HIREDATE | INVISIBLE | SCOTT @115",
    "  PK_EMP | NONUNIQUE INDEX | ENAME | VISIBLE | HR @46",
    "TRIGGER @57",
    "  EMP_BIU | TRIGGER |  | ENABLED | SCOTT @57",
};

// One load seen from all sides: title, grid, storage page, tree, tabs, menu and actions. The other
// tests rely on what is fixed here, above all on the row numbers: row 0 is the header, EMP's
// columns are rows 1 to 6 and row 7 is the empty one.
TEST_F(TableEditor, LoadsTheColumnsCommentStorageAndTree)
{
    TfrmTable* t = Table("EMP");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), "TABLE - SCOTT.EMP @ ORCL");
    EXPECT_EQ(t->TaskCaption(), "EMP");
    EXPECT_EQ(t->ObjType(), 45);
    // The name panel is locked for a table that exists; ANewTable checks that it is open for one
    // that does not.
    EXPECT_FALSE(t->pnlName->isEnabled());
    EXPECT_EQ(t->txtComment->text(), "员工");
    EXPECT_EQ(t->grdColumn->Header(), QStringList({"项目名", "类型", "长度", "必须", "缺省值", "注释"}));
    // The cells follow the attributes given in SetUp. CHAR_USED "C" turns ENAME's length into "10
    // CHAR", and NUMBER(4) shows its scale as "4,0". HIREDATE's default loses its line end.
    // ENAME's default of NULL shows empty, but NOTE's lower-case null stays, so the comparison
    // minds the case. The required column holds "1" or a blank.
    EXPECT_EQ(Grid(t->grdColumn), QStringList({"EMPNO|NUMBER|4,0|1|| #1", "ENAME|VARCHAR2|10 CHAR| ||姓名 #2",
                                               "Low|NUMBER|7,2| || #3", "HIREDATE|DATE|| |SYSDATE| #4",
                                               "DEPTNO|NUMBER|2,0| || #5", "NOTE|CLOB|| |null| #6", "||||| #0"}))
        << "a default of exactly NULL shows empty; the last row is the empty one";
    EXPECT_FALSE(t->grdColumn->IsChanged()) << "the snapshot is taken after the load";
    // Eight rows: the header, the six columns of EMP and the empty row for the next one.
    EXPECT_EQ(t->grdColumn->SaveRowCount(), 8);
    // EMP has plain columns only. VT, with a column of an object type, gives true in
    // KindsOfTables.
    EXPECT_FALSE(t->FNested);
    // The comment column takes the width the others leave.
    t->parentWidget()->resize(1100, 700);
    // The new size reaches the grid through events, so they have to run before the widths are
    // read; otherwise the widths from before the resize would be compared.
    QApplication::processEvents();
    // The first five columns take 540 pixels, and 5 more are kept free. With a viewport of 1000
    // pixels the comment column would get 1000 - 540 - 5 = 455; under 605 it would stop at its
    // least width of 60.
    const int others = 180 + 100 + 100 + 60 + 100;
    EXPECT_EQ(t->grdColumn->ColWidths(0), 180);
    EXPECT_EQ(t->grdColumn->ColWidths(5), std::max(60, t->grdColumn->viewport()->width() - others - 5));
    // Makes sure that the window is wide enough for the line above to test the remaining width and
    // not the least width of 60.
    EXPECT_GT(t->grdColumn->ColWidths(5), 107);
    EXPECT_EQ(t->fraStorage->txtPctFree->text(), "10");
    EXPECT_EQ(t->fraStorage->cmbTBS->currentText(), "USERS");
    EXPECT_TRUE(t->fraStorage->chkLogging->isChecked());
    EXPECT_FALSE(t->fraStorage->IsCreate());

    EXPECT_EQ(Tree(t->lstConst), kEmpTree);
    EXPECT_EQ(t->FPrimary, QStringList({"EMPNO"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(t->lstConst->TopItem(i)->Expanded());
    EXPECT_EQ(t->hedConst->count(), 4);
    EXPECT_EQ(t->lstConst->model()->headerData(2, Qt::Horizontal).toString(), "参数");
    // Filling the grid, the comment and the tree goes through the same controls a user edits, and
    // still must not count as a change; otherwise the first page change would ask whether to
    // compile.
    EXPECT_FALSE(t->Modified());

    // Pages in order.
    QStringList pages;
    // Counts the hidden tabs too, so this fixes the order of all the pages. Which of them can be
    // seen is checked separately below.
    for (int i = 0; i < t->pagObject->count(); ++i)
        pages << t->pagObject->tabText(i);
    EXPECT_EQ(pages, QStringList({"定义信息", "源代码", "数据", "空间信息", "权限", "相关"}));
    EXPECT_TRUE(Shown(t, t->tabSource));
    EXPECT_TRUE(Shown(t, t->tabData));
    EXPECT_TRUE(Shown(t, t->tabGrant));
    EXPECT_TRUE(Shown(t, t->tabCross));

    // The actions of later parts are there and disabled; the menu and hints as the window names them.
    for (QAction* a : {t->actCompile, t->actColUp})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(t->actDataGenerate->isEnabled()) << "the generator is registered";
    EXPECT_TRUE(t->actRefresh->isEnabled());
    EXPECT_TRUE(t->actPrint->isEnabled()) << "the definition prints";
    EXPECT_TRUE(t->actSave->isEnabled()) << "the CREATE script can be saved";
    EXPECT_TRUE(t->actDelete->isEnabled());
    EXPECT_EQ(t->mnuObject->title(), "TABLE(&O)");
    QStringList menu;
    for (QAction* a : t->mnuObject->actions())
        menu << (a->isSeparator() ? "-" : a->objectName());
    EXPECT_EQ(menu, QStringList({"actCompile", "actDelete", "actDataGenerate", "-", "actPrint"}));
    EXPECT_EQ(t->actPrint->toolTip(), "打印");
    EXPECT_EQ(t->actPrint->statusTip(), "打印对象信息。");
    EXPECT_EQ(t->actDataGenerate->toolTip(), "自动生成表数据。");
    EXPECT_EQ(t->actDataGenerate->text(), "生成(&W)");

    // Names reach the dictionary only as values.
    for (const zqtest::Call& call : server.Calls())
        if (call.sql.contains("ALL_TABLES") || call.sql.contains("ALL_CONSTRAINTS")) {
            // A name pasted into the statement would stand there in single quotes. Passed as a
            // bind it appears in call.binds and the text stays the same for every table.
            EXPECT_FALSE(call.sql.contains("'SCOTT'") || call.sql.contains("'EMP'")) << call.sql.toStdString();
        }
}

TEST_F(TableEditor, KindsOfTables)
{
    TfrmTable* vt = Table("VT");
    ASSERT_NE(vt, nullptr);
    // A virtual column shows VIRTUAL in place of its data type and its expression in the default
    // cell. A type with an owner is shown as owner.type. NUMBER without a precision leaves the
    // length empty.
    EXPECT_EQ(Grid(vt->grdColumn), QStringList({"SAL|NUMBER|| || #1", "YEARLY|VIRTUAL|| |\"SAL\"*12| #2",
                                                "ADDR|HR.ADDRESS_T|| || #3", "||||| #0"}));
    EXPECT_TRUE(vt->FNested);

    // The part before the dot is the table to open and P1 is one of its partitions. The title
    // names SALES alone, and the partition grid lists P1 in row 1, under its header.
    TfrmTable* sales = Table("SALES.P1", omDefine, 73);
    ASSERT_NE(sales, nullptr) << "a partition opens its table";
    EXPECT_EQ(sales->windowTitle(), "TABLE - SCOTT.SALES @ ORCL");
    EXPECT_EQ(sales->fraStorage->cmbStorageType->currentText(), "RANGE PARTITION");
    EXPECT_EQ(sales->fraStorage->grdPartition->Rows(1).value(0), "P1");

    TfrmTable* iot = Table("IOT");
    ASSERT_NE(iot, nullptr);
    EXPECT_TRUE(iot->fraStorage->isIOT);
    EXPECT_EQ(iot->fraStorage->cmbStorageType->currentText(), "索引构成表");

    TfrmTable* gtt = Table("GTT");
    ASSERT_NE(gtt, nullptr);
    EXPECT_EQ(gtt->fraStorage->cmbStorageType->currentText(), "临时表");
    // The false given for GTT in SetUp comes back here as the session choice.
    EXPECT_TRUE(gtt->fraStorage->rdoSession->isChecked());

    // An object table is read from ALL_OBJECT_TABLES, and its text serves the later loads.
    TfrmTable* persons = Table("PERSONS");
    ASSERT_NE(persons, nullptr);
    EXPECT_EQ(persons->FTypeSchema, "SCOTT");
    EXPECT_EQ(persons->FTypeName, "PERSON_T");
    EXPECT_EQ(Grid(persons->grdColumn), QStringList({"NAME|VARCHAR2|30| || #1", "||||| #0"}));
    // The first open also queried ALL_TABLES before it fell back to the object tables, so the
    // journal is emptied here. After the reload it must hold the one read that worked, without
    // another try of the first.
    server.ClearJournal();
    persons->Reload();
    const QStringList reads = server.Statements().filter("ALL_OBJECT_TABLES");
    EXPECT_EQ(reads.size(), 1);
    EXPECT_TRUE(server.Statements().filter("FROM ALL_TABLES A").isEmpty());
}

TEST_F(TableEditor, LowerCaseNamesComeBackQuoted)
{
    TfrmTable* t = Table("Mixed");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), "TABLE - SCOTT.Mixed @ ORCL");
    // The first cell of the column is the header, so mid(1, 2) gives the two names. The grid keeps
    // them as the dictionary has them, without quotes; the quotes belong to the SQL text shown in
    // the tree.
    EXPECT_EQ(t->grdColumn->Cols(0).mid(1, 2), QStringList({"id", "Parent"}));
    EXPECT_EQ(Tree(t->lstConst).mid(0, 3),
              QStringList({"CONSTRAINT @66", "  Mixed_pk | PRIMARY KEY | (\"id\") | ENABLED @66",
                           "  Mixed_fk | FOREIGN KEY | (\"Parent\") REFERENCES SCOTT.\"Mixed\" (\"id\") | ENABLED | SCOTT @66"}));
    EXPECT_EQ(t->FPrimary, QStringList({"id"})) << "as the dictionary spells them";
}

TEST_F(TableEditor, ServerGenerations)
{
    // One row per server version, with what the same EMP and VT look like there. The dictionary
    // does not change between the rows, so each difference comes from the version. The client
    // number varies apart from it: 7.3.4 and 9.2.0 run with the same client, which shows that
    // these results follow the server.
    struct Case {
        const char* version;
        qint64 client;
        // ENAME is declared with character length throughout; "CHAR" is shown from the 9.2 rows
        // on, and before them the bare number.
        QString enameSize;
        // EMP_IX is invisible in the dictionary, but the state appears as INVISIBLE in the 11.2
        // row only; the older servers show ENABLED for the same index.
        QString indexStatus;
        QString yearlyType;
        bool compress; // read only while its box is shown
    } cases[] = {
        {"7.3.4.0.0", 902000000, "10", "ENABLED", "NUMBER", false},
        {"8.0.5.0.0", 1002000000, "10", "ENABLED", "NUMBER", false},
        {"8.1.7.0.0", 1002000000, "10", "ENABLED", "NUMBER", false},
        {"9.2.0.1.0", 902000000, "10 CHAR", "ENABLED", "NUMBER", false},
        {"9.2.0.3.0", 902000000, "10 CHAR", "ENABLED", "NUMBER", true},
        {"10.2.0.4.0", 1102000000, "10 CHAR", "ENABLED", "NUMBER", true},
        {"11.2.0.1.0", 1102000000, "10 CHAR", "INVISIBLE", "VIRTUAL", true},
    };
    server.Dictionary().User("SCOTT").Set("ALL_TABLES", "EMP", "COMPRESSION", "ENABLED");
    zqtest::AnswerEmptyObjectLists(server);
    Logon();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // A global that the code under test reads, so it is set anew for each row, before the
        // connection is made.
        OciClientVersion = c.client;
        TfrmObject* conn = Connect(c.version);
        // Opened on this row's own session, which Table() cannot do. The cast gives nullptr both
        // when nothing opened and when another kind of window did, and the assertion stops the
        // test before it is used.
        auto* t = dynamic_cast<TfrmTable*>(OpenObject(conn->Session(), 45, "SCOTT", "EMP", omDefine, false, 0));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->grdColumn->Rows(2).mid(0, 3), QStringList({"ENAME", "VARCHAR2", c.enameSize}));
        EXPECT_EQ(t->grdColumn->Cells(4, 4), "SYSDATE") << "the LONG default, whatever the client";
        EXPECT_EQ(t->fraStorage->chkCompress->isChecked(), c.compress);
        // The storage page lies behind the definition page, so isVisible() would be false in every
        // row. isHidden() tells whether the box itself was hidden.
        EXPECT_EQ(t->fraStorage->chkCompress->isHidden(), !c.compress);
        const QStringList tree = Tree(t->lstConst);
        EXPECT_EQ(tree.mid(0, 5), kEmpTree.mid(0, 5)) << "the server's NOT NULL check is left out everywhere";
        // value(0) gives an empty string when the index is not listed, so a missing line fails the
        // expectation and does not index out of range.
        EXPECT_TRUE(tree.filter("EMP_IX").value(0).contains("| " + c.indexStatus + " |"));
        Close(t);
        auto* vt = dynamic_cast<TfrmTable*>(OpenObject(conn->Session(), 45, "SCOTT", "VT", omDefine, false, 0));
        ASSERT_NE(vt, nullptr);
        // Cells takes the column first and then the row: column 1 is the type and row 2 is YEARLY.
        EXPECT_EQ(vt->grdColumn->Cells(1, 2), c.yearlyType) << "virtual columns from 11g";
        Close(vt);
    }
}

TEST_F(TableEditor, AMissingTableOpensNoWindow)
{
    Logon();
    // Counted after the logon, so the connection window is included, and a table window left
    // behind by the failed open would show as one more.
    const int before = Windows();
    DialogResponder r;
    // The answer is prepared before the open, because the box comes up inside Table() and would
    // otherwise wait there for a click.
    r.Answer(IDOK);
    EXPECT_EQ(Table("GONE"), nullptr);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "无法读取定义信息。");
    EXPECT_EQ(Windows(), before);
    // The wait cursor is an application-wide stack. A load that ends in an error still has to take
    // its own off, or the whole program would keep showing it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(server.Statements().filter("ALL_OBJECT_TABLES").size(), 1) << "the object-table fallback was tried";

    // Dropped while its window is open: the reload says so and the window stays.
    TfrmTable* t = Table("EMP");
    ASSERT_NE(t, nullptr);
    // Takes the place of the dictionary's answer from here on: the columns are there but no row,
    // which is what a dropped table looks like to the reload.
    server.OnMatch("FROM ALL_TABLES A, ALL_TAB_COMMENTS B").Returns(zqtest::ResultSet(
        "COMMENTS VARCHAR2(4000), CLUSTER_NAME VARCHAR2(30)"));
    DialogResponder again;
    again.Answer(IDOK);
    // The message is shown first and EAbort then ends the caller's work without a second one. The
    // count below shows that the window stays: the windows from before plus this one.
    EXPECT_THROW(t->Reload(), EAbort);
    EXPECT_EQ(again.Asked(0).text, "无法读取定义信息。");
    EXPECT_EQ(Windows(), before + 1);
    EXPECT_FALSE(t->Modified());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TableEditor, UnreadableCommentsLeaveAUsableWindow)
{
    // Lets the query for the columns and their comments fail, while the constraint, index and
    // trigger queries still get their answers. One box reports it, and the load goes on with the
    // tree.
    server.OnMatch("FROM ALL_TAB_COLS A, ALL_COL_COMMENTS B").Fails(1031, "insufficient privileges");
    DialogResponder r;
    r.Answer(IDOK);
    TfrmTable* t = Table("EMP");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_TRUE(r.Asked(0).text.contains("ORA-01031")) << r.Asked(0).text.toStdString();
    EXPECT_EQ(Tree(t->lstConst), kEmpTree) << "the rest is read";
    EXPECT_FALSE(t->Modified());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TableEditor, ANewTable)
{
    TfrmObject* conn = Logon();
    server.ClearJournal();
    // Set on purpose, so that the check further down can see the new editor put it back to false.
    zqOption.flgCallFromTbl = true;
    conn->actNewExecute(45);
    // actNewExecute does not return the window it makes. The new editor is in front afterwards, so
    // it is taken from the active sub-window.
    auto* t = dynamic_cast<TfrmTable*>(main->mdiArea->activeSubWindow()->widget());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), "TABLE - 新建");
    EXPECT_EQ(t->TaskCaption(), "新建");
    EXPECT_TRUE(t->IsNew());
    EXPECT_FALSE(zqOption.flgCallFromTbl) << "a table editor starts with the dependants' scripts done";
    EXPECT_TRUE(t->pnlName->isEnabled());
    EXPECT_EQ(Tree(t->lstConst), QStringList({"CONSTRAINT @66", "INDEX @46", "TRIGGER @57"}));
    EXPECT_FALSE(t->lstConst->TopItem(0)->Expanded());
    // The header and one empty row to type into.
    EXPECT_EQ(t->grdColumn->RowCount(), 2);
    for (QWidget* page : {t->tabSource, t->tabData, t->tabGrant, t->tabCross})
        EXPECT_FALSE(Shown(t, page));
    EXPECT_TRUE(Shown(t, t->tabStorage));
    EXPECT_TRUE(server.Statements().filter("ALL_TABLES").isEmpty()) << "nothing is read for a new table";

    // Typed rows survive a page change answered with No; every page change leaves Modified False.
    t->grdColumn->SetEditText(0, 1, "ID");
    EXPECT_TRUE(t->Modified());
    DialogResponder r;
    r.Answer(IDNO);
    // The change of page asks its question while this call runs. With No the page still changes,
    // the typed row stays in the grid, and Modified goes back to false although "ID" is not stored
    // anywhere.
    t->pagObject->setCurrentWidget(t->tabStorage);
    EXPECT_EQ(r.Asked(0).text, "当前信息已被改变，需要重新编译吗？");
    EXPECT_EQ(t->pagObject->currentWidget(), t->tabStorage);
    EXPECT_EQ(t->grdColumn->Cells(0, 1), "ID");
    EXPECT_FALSE(t->Modified());

    // A second new table is a window of its own.
    conn->actNewExecute(45);
    EXPECT_NE(main->mdiArea->activeSubWindow()->widget(), t);
}

// The type list is read from the server while a key is handled in the 类型 cell; when the read
// fails its box comes up in the middle of the key, and the grid closes the cell editor meanwhile.
// Typing goes on afterwards: the failure is told once, the built-in types are still offered.
struct TypeListFailure {
    // A label for test output, printed by PrintTo; it does not steer the test.
    const char* road;
    bool newTable;   // a new table from the tool bar, or SCOTT.EMP
    const char* key; // the letter typed into the 类型 cell first
    bool dropped;    // the connection drops (ORA-03113), or the view is missing (ORA-00942)
};

// googletest finds this through the argument's type, so it has to stand in the same namespace as
// the struct. Without it the parameter would be printed as raw bytes.
void PrintTo(const TypeListFailure& c, std::ostream* os)
{
    *os << c.road << (c.dropped ? ", connection dropped" : ", no ALL_TYPES");
}

// Keys and clicks of a user typing into the editor's grids.
class TypingInGrids : public TableEditor {
protected:
    // The user's keys go where the focus is, as from the keyboard.
    void Type(QWidget* fallback, const QString& keys)
    {
        // The focus is looked up again for every key, as the first letter typed into a cell can
        // open an editor that takes the focus, and the next letter has to go there. With no focus
        // the key goes to the fallback. The keys are sent as Latin-1 characters, which is enough
        // for the letters used here.
        for (const QChar c : keys) {
            QWidget* w = QApplication::focusWidget();
            QTest::keyClick(w ? w : fallback, c.toLatin1());
        }
    }
    void Key(QWidget* fallback, Qt::Key key)
    {
        QWidget* w = QApplication::focusWidget();
        QTest::keyClick(w ? w : fallback, key);
    }
    void Click(TzqStringGrid* g, int col, int row)
    {
        // The grid counts its fixed header rows and columns, the model beneath it does not: with
        // one header row, grid row 1 is model row 0. The click goes to the viewport, where an item
        // view takes its mouse events and which visualRect's coordinates refer to.
        const QRect cell = g->visualRect(g->model()->index(row - g->FixedRows(), col - g->FixedCols()));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

class TypeListFails : public TypingInGrids, public ::testing::WithParamInterface<TypeListFailure> {};

TEST_P(TypeListFails, TypingGoesOnInTheCell)
{
    const TypeListFailure& c = GetParam();
    TfrmObject* conn = Logon();
    // The reference lets one rule be set up in either way: a lost connection, or an error after
    // which the session can still be used.
    auto& rule = server.OnMatch("FROM ALL_TYPES");
    c.dropped ? rule.DropsConnection() : rule.Fails(942, "table or view does not exist");
    TfrmTable* t = nullptr;
    if (c.newTable) {
        // The new-table button belongs to the main window, so the connection's window is brought
        // to the front before it is pressed.
        conn->activateWindow();
        main->btnNew[0]->trigger(); // 新建表
        t = dynamic_cast<TfrmTable*>(main->mdiArea->activeSubWindow()->widget());
    } else {
        t = Table("EMP");
    }
    ASSERT_NE(t, nullptr);
    t->activateWindow();
    // Type() and Key() send to the widget with the focus, and an application has one only while a
    // window of it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    TzqStringGrid* g = t->grdColumn;
    const int row = c.newTable ? 1 : 2; // EMP's ENAME, a VARCHAR2
    if (c.newTable) {
        // A new row has no name yet, so the name is typed and Tab leads on to the type cell. The
        // lower-case "id" is expected as ID at the end of the test. For EMP the name exists and
        // the type cell is clicked directly.
        Click(g, 0, row);
        Type(g, "id");
        Key(g, Qt::Key_Tab);
    } else {
        Click(g, 1, row);
    }
    {
        DialogResponder r;
        // The box comes up in the middle of the key press, so its answer has to be ready before
        // Type() is called. The braces end the responder with this first key, as no further box
        // may come during the later typing.
        r.Modal().Answer(IDOK);
        Type(g, c.key);
        ASSERT_EQ(r.Count(), 1);
        EXPECT_TRUE(r.Asked(0).text.contains(c.dropped ? "ORA-03113" : "ORA-00942")) << r.Asked(0).text.toStdString();
    }
    // The cell editor that the grid closed while the box was up may still wait for its deletion.
    // Destroying it now makes the typing below start with an editor of its own and brings out
    // anything that still holds on to the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The cell takes a type as before, with the built-in types offered as it is typed.
    Click(g, 1, row);
    Type(g, "NUMBER");
    Key(g, Qt::Key_Tab);
    EXPECT_EQ(g->Cells(1, row), "NUMBER");
    EXPECT_EQ(g->Cells(0, row), c.newTable ? "ID" : "ENAME");
    EXPECT_EQ(server.Statements().filter("ALL_TYPES").size(), 1) << "the failed list is not asked for again";
}

// Three ways into the type cell, each with a missing view and with a dropped connection. The
// letters differ in what they can match: N and B begin built-in types, while for Q there is
// nothing to offer.
INSTANTIATE_TEST_SUITE_P(TableEditor, TypeListFails,
                         ::testing::Values(TypeListFailure{"new table, N", true, "N", false},
                                           TypeListFailure{"new table, N", true, "N", true},
                                           TypeListFailure{"EMP, B", false, "B", false},
                                           TypeListFailure{"EMP, B", false, "B", true},
                                           TypeListFailure{"EMP, Q (no type)", false, "Q", false},
                                           TypeListFailure{"EMP, Q (no type)", false, "Q", true}));

// The tablespace list is read while a key is handled in a partition's 表空间 cell: a failed read is
// told once, for the whole window, and the box's list asks nothing more either.
TEST_F(TypingInGrids, TheTablespaceListThatFailedIsReadOnce)
{
    TfrmTable* t = Table("SALES.P1", omDefine, 73);
    ASSERT_NE(t, nullptr);
    // The pattern covers both views, as either may be the one asked. The rule is added after the
    // window is open, so the failure belongs to the typing and not to the load.
    server.OnMatch("SELECT TABLESPACE_NAME FROM (USER|DBA)_TABLESPACES").Fails(942, "table or view does not exist");
    t->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    t->pagObject->setCurrentWidget(t->tabStorage);
    TzqStringGrid* g = t->fraStorage->grdPartition;
    // Counts from the start of the test, since the journal is not cleared here. A total of 1
    // therefore also says that opening the window did not read the list.
    const auto reads = [&] { return server.Statements().filter("_TABLESPACES").size(); };
    {
        DialogResponder r;
        r.Modal().Answer(IDOK);
        // The cell is entered twice within one responder. A second read would fail again and bring
        // a second box, which the count of 1 below rules out.
        Click(g, pcTBS, 1);
        Type(g, "US");
        Click(g, pcTBS, 1);
        Type(g, "ERS");
        ASSERT_EQ(r.Count(), 1);
        EXPECT_TRUE(r.Asked(0).text.contains("ORA-00942")) << r.Asked(0).text.toStdString();
    }
    // Opening the box's list is another road to the same read. After the failure it stays empty
    // and asks nothing.
    t->fraStorage->cmbTBS->showPopup();
    t->fraStorage->cmbTBS->hidePopup();
    EXPECT_EQ(t->fraStorage->cmbTBS->count(), 0);
    EXPECT_EQ(reads(), 1);
    // A load of the definition does not read it again either.
    DialogResponder r;
    r.Answer(IDYES);
    // The typing above left the window changed, so the refresh first asks whether to give the
    // changes up. Yes loads the definition again, and the mark of the failed list has to outlive
    // that.
    t->actRefresh->trigger();
    EXPECT_EQ(r.Asked(0).text, "取消所有的变更吗？");
    Click(g, pcTBS, 1);
    Type(g, "X");
    EXPECT_EQ(reads(), 1);
}

TEST_F(TableEditor, ASecondOpenBringsTheFirstForward)
{
    TfrmTable* first = Table("EMP");
    ASSERT_NE(first, nullptr);
    // Another table goes in front first; otherwise EMP would still be the active window and the
    // last check would prove nothing.
    TfrmTable* other = Table("GTT");
    ASSERT_NE(other, nullptr);
    const int windows = Windows();
    // The open mode differs from the first time, and still no second window is made. nullptr here
    // means that nothing new was opened, not that the open failed.
    EXPECT_EQ(Table("EMP", omGrant), nullptr);
    EXPECT_EQ(Windows(), windows);
    EXPECT_EQ(main->mdiArea->activeSubWindow()->widget(), first);
}

// Opened beside the maximized connection window, a table opens maximized, and its 退出 gives the
// front back to the connection window, still maximized.
TEST_F(TableEditor, ItsExitGivesTheMaximizedConnectionWindowBack)
{
    // The editor sits inside an MDI frame, and it is the frame that is maximized and activated, so
    // the frame is what the test keeps.
    QWidget* connectionFrame = Logon()->parentWidget();
    connectionFrame->showMaximized();
    for (const char* name : {"EMP", "GTT"}) {
        TfrmTable* t = Table(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_TRUE(t->parentWidget()->isMaximized()) << name;
        t->actExit->trigger();
        // Makes sure that the closed table is really gone before the test looks at who is in
        // front. The second pass of the loop then opens GTT from the state that the first exit
        // left behind.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(main->mdiArea->activeSubWindow(), connectionFrame) << name;
        EXPECT_TRUE(connectionFrame->isMaximized()) << name;
    }
}

// However narrow its window, the column grid comes to rest with its columns inside it: the comment
// column takes the rest of the width (one held wider pushed the columns past the edge, the grid's
// fitting took that back, and the two resized it for ever, the processor busy).
TEST_F(TableEditor, TheColumnGridComesToRestAtAnyWidth)
{
    Logon()->actNewExecute(45);
    auto* t = dynamic_cast<TfrmTable*>(main->mdiArea->activeSubWindow()->widget());
    ASSERT_NE(t, nullptr);
    QWidget* frame = t->parentWidget();
    // The test sets exact sizes, and a maximized frame would not keep them.
    frame->showNormal();
    const QHeaderView* header = t->grdColumn->horizontalHeader();
    const QWidget* viewport = t->grdColumn->viewport();
    // The width the five columns before the comment need, together with the same 5 pixels that the
    // load test subtracts.
    int used = 5;
    for (int col = 0; col < 5; ++col)
        used += header->sectionSize(col);
    QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    // From a grid narrower than the other columns to one with room to spare, through those where
    // the rest is less than the comment column's caption needs.
    std::set<int> reached;
    // The loop counts in viewport widths, from 20 below what the other columns need up to 76 above
    // it, in steps of 6.
    for (int width = used - 20; width <= used + 80; width += 6) {
        // The frame is wider than the viewport by its borders and whatever lies beside the grid,
        // so it is changed by the difference still missing and not set to the wanted width itself.
        frame->resize(frame->width() + width - viewport->width(), frame->height());
        int rounds = 0;
        // processEvents returns false once nothing was left to handle, which is the state of rest
        // wanted here. The limit of 2000 rounds turns an endless exchange of resizes into a failed
        // check and not into a test that hangs.
        while (rounds < 2000 && loop->processEvents(QEventLoop::AllEvents))
            ++rounds;
        SCOPED_TRACE(viewport->width());
        reached.insert(viewport->width());
        EXPECT_LT(rounds, 2000) << "the grid keeps resizing its columns";
        EXPECT_LE(header->length(), viewport->width());
    }
    // Checks the test itself: a frame may not take every size asked for. The steps aim at ten
    // widths between the used width and 60 above it, from +4 to +58, where the rest is less than
    // the comment column's least width. At least three different ones must have been reached.
    EXPECT_GE(std::count_if(reached.begin(), reached.end(), [&](int w) { return w > used && w < used + 60; }), 3);
}

TEST_F(TableEditor, PagesByOpenModeAndKeys)
{
    server.OnMatch("FROM ALL_TAB_PRIVS").Returns("GRANTEE VARCHAR2(30), PRIVILEGE VARCHAR2(40), GRANTABLE VARCHAR2(3)",
                                                 {{"HR", "SELECT", "NO"}});
    AnswerDependencies(server, "EMP", {"SCOTT", "V_EMP", "VIEW"});

    // Opens straight on the last page. The walk below goes back from there to the definition, so
    // each page is shown for the first time by a key.
    TfrmTable* t = Table("EMP", omCross);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pagObject->currentWidget(), t->tabCross);
    EXPECT_EQ(TreeLines(t->fraCross->lstTree2), QStringList({"SCOTT.EMP", "\tSCOTT.V_EMP"}));
    EXPECT_TRUE(server.Statements().filter("FROM ALL_TAB_PRIVS").isEmpty()) << "only the page shown is read";

    // Ctrl+PgDn walks the pages shown and reads each; the hidden ones are passed over.
    main->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(t->parentWidget()));
    t->pagObject->setFocus();
    QTest::keyClick(t->pagObject, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(t->pagObject->currentWidget(), t->tabGrant);
    EXPECT_FALSE(server.Statements().filter("FROM ALL_TAB_PRIVS").isEmpty());
    QTest::keyClick(t->pagObject, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(t->pagObject->currentWidget(), t->tabStorage);
    // Each page reads when it is first shown, so the rows' answer has to be there before the next
    // key reaches the data page. The query asks for the ROWID too, so the answer has it as its
    // last column.
    server.OnMatch("ROWID FROM \"SCOTT\".\"EMP\"").Returns("EMPNO NUMBER, ENAME VARCHAR2(10), \"Low\" NUMBER, "
                                                               "HIREDATE DATE, DEPTNO NUMBER, NOTE CLOB, ROWID VARCHAR2(18)");
    QTest::keyClick(t->pagObject, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(t->pagObject->currentWidget(), t->tabData);
    EXPECT_TRUE(t->fraDataPage->fraData->qryData->Active()) << "the data page queries the rows";
    QTest::keyClick(t->pagObject, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(t->pagObject->currentWidget(), t->tabSource);
    EXPECT_TRUE(t->txtSource->text().startsWith("CREATE TABLE SCOTT.EMP\n"));
    QTest::keyClick(t->pagObject, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(t->pagObject->currentWidget(), t->tabDefine);
    EXPECT_EQ(Tree(t->lstConst), kEmpTree);
    // From the column grid too.
    t->grdColumn->setFocus();
    // The grid handles page keys of its own, so this shows that with Ctrl they still change the
    // page while the grid has the focus.
    QTest::keyClick(t->grdColumn, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(t->pagObject->currentWidget(), t->tabSource);
    EXPECT_FALSE(t->Modified());

    TfrmTable* gtt = Table("GTT", omSource);
    ASSERT_NE(gtt, nullptr);
    EXPECT_EQ(gtt->pagObject->currentWidget(), gtt->tabSource);
    server.OnMatch("ROWID FROM \"SCOTT\".\"IOT\"").Returns("ID NUMBER, V VARCHAR2(10), ROWID VARCHAR2(18)");
    TfrmTable* data = Table("IOT", omData);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->pagObject->currentWidget(), data->tabData);
    EXPECT_TRUE(data->fraDataPage->fraData->qryData->Active());
}

TEST_F(TableEditor, TheTreeOpensItsObjects)
{
    // Prepares what the index editor will ask about EMP's indexes; without an answer the second
    // window could not load.
    zqtest::AnswerIndexQuery(server, "SCOTT", "EMP", "INVISIBLE");
    TfrmTable* t = Table("EMP");
    ASSERT_NE(t, nullptr);
    // Root 1 is the INDEX branch, and its children stand in the order of kEmpTree: EMP_FX is 0 and
    // EMP_IX is 1. The name is asserted next, so a changed order stops the test here.
    TzqTreeNode* index = t->lstConst->TopItem(1)->Item(1);
    ASSERT_EQ(index->Text(), "EMP_IX");
    t->lstConst->SetSelected(index);
    t->mnuConstOpenClick();
    QWidget* opened = main->mdiArea->activeSubWindow()->widget();
    EXPECT_EQ(opened->windowTitle(), "INDEX - SCOTT.EMP_IX @ ORCL");
}

TEST_F(TableEditor, TheSourcePageShowsTheCreateScript)
{
    // The expected script is put together from parts, since the two settings of ShowStorageSource
    // share most of them: the columns, the key, the other constraints with the LOB clause, the
    // table's storage and the comments.
    const QStringList columns{"CREATE TABLE SCOTT.EMP",
                              "(",
                              "    EMPNO                          NUMBER(4,0) NOT NULL,",
                              "    ENAME                          VARCHAR2(10 CHAR),",
                              "    \"Low\"                          NUMBER(7,2),",
                              "    HIREDATE                       DATE DEFAULT SYSDATE,",
                              "    DEPTNO                         NUMBER(2,0),",
                              "    NOTE                           CLOB DEFAULT null,"};
    // The LOB clause belongs to this part because it appears with and without the storage option.
    // It is written from the answer in SetUp, and a value that was null there has no word here.
    const QStringList others{"    CONSTRAINT CK_LOW CHECK (\"Low\" > 0),",
                             "    CONSTRAINT FK_DEPT FOREIGN KEY (DEPTNO) REFERENCES HR.DEPT (DEPTNO) ON DELETE CASCADE,",
                             "    CONSTRAINT NN_ENAME CHECK (\"ENAME\" IS NOT NULL)",
                             ")",
                             "LOB (NOTE) STORE AS SYS_LOB9$$",
                             "(",
                             "    TABLESPACE USERS",
                             "    ENABLE STORAGE IN ROW",
                             "    CHUNK 8192",
                             "    PCTVERSION 10",
                             "    NOCACHE",
                             "    LOGGING",
                             "    STORAGE( INITIAL 64K MINEXTENTS 1 BUFFER_POOL DEFAULT )",
                             "    INDEX SYS_IL9$$",
                             ")"};
    // The first slash ends the CREATE TABLE, and each COMMENT is a statement with a slash of its
    // own. Only the table and ENAME have a comment in the dictionary, so no other column appears.
    const QStringList comments{"/", "COMMENT ON TABLE SCOTT.EMP IS '员工'", "/", "COMMENT ON COLUMN SCOTT.EMP.ENAME IS '姓名'",
                               "/"};
    const QString storage = "STORAGE(INITIAL 64K NEXT 1M MINEXTENTS 1 MAXEXTENTS 2147483645 FREELISTS 1 FREELIST GROUPS 1 "
                            "BUFFER_POOL DEFAULT)";
    const QStringList tableStorage{"PCTFREE 10", "PCTUSED 40", "MAXTRANS 255", "TABLESPACE USERS", storage, "NOCACHE",
                                   "LOGGING"};

    // Without the storage clauses: the key without its index, nothing of the table's storage.
    zqOption.ShowStorageSource = false;
    TfrmTable* t = Table("EMP");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(server.Statements().filter("FROM ALL_LOBS").isEmpty()) << "the script waits for its page";
    t->pagObject->setCurrentWidget(t->tabSource);
    EXPECT_EQ(t->txtSource->text().split('\n'),
              (columns + QStringList{"    CONSTRAINT PK_EMP PRIMARY KEY (EMPNO),"} + others + comments));
    EXPECT_FALSE(t->Modified());
    // With them: the key's index storage from the constraint, then the table's own.
    zqOption.ShowStorageSource = true;
    // The option is read when the script is built. The source page is in front, so the reload
    // writes its text anew and the change of the option shows up.
    t->Reload();
    const QStringList key{"    CONSTRAINT PK_EMP PRIMARY KEY (EMPNO) USING INDEX", "        PCTFREE 10",
                              "        INITRANS 2", "        MAXTRANS 255", "        TABLESPACE USERS", "        " + storage,
                              "        LOGGING", "        ENABLE,"};
    EXPECT_EQ(t->txtSource->text().split('\n'), columns + key + others + tableStorage + comments);

    // A virtual column on 11g; an object table with no NOT NULL or defaulted column has no list.
    TfrmTable* vt = Table("VT");
    ASSERT_NE(vt, nullptr);
    vt->pagObject->setCurrentWidget(vt->tabSource);
    // A virtual column is written with its expression and without a data type. Just the head is
    // compared, as the storage lines that follow are covered by EMP above.
    EXPECT_EQ(vt->txtSource->text().split('\n').mid(0, 6),
              QStringList({"CREATE TABLE SCOTT.VT", "(", "    SAL                            NUMBER,",
                           "    YEARLY                         AS (\"SAL\"*12) VIRTUAL,",
                           "    ADDR                           HR.ADDRESS_T", ")"}));
    TfrmTable* persons = Table("PERSONS");
    ASSERT_NE(persons, nullptr);
    persons->pagObject->setCurrentWidget(persons->tabSource);
    // The type supplies the columns, so the line ends after its name and the storage follows
    // directly. There are no comments, which leaves one slash at the end.
    EXPECT_EQ(persons->txtSource->text().split('\n'),
              QStringList({"CREATE TABLE SCOTT.PERSONS OF SCOTT.PERSON_T"}) + tableStorage + QStringList("/"));
}

TEST_F(TableEditor, ANewTableIsCreatedFromItsDefinition)
{
    zqOption.ShowStorageSource = false;
    TfrmObject* conn = Logon();
    conn->actNewExecute(45);
    auto* t = dynamic_cast<TfrmTable*>(main->mdiArea->activeSubWindow()->widget());
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->actCompile->isEnabled());
    // Fills in the least that can be compiled: a schema, a name and one column with its type. The
    // "1" in the fourth cell stands for required and becomes NOT NULL, and the quote in the
    // comment has to be doubled in the SQL.
    t->cmbSchema->setEditText("SCOTT");
    t->txtName->setText("NOTES");
    t->txtComment->setText("它's");
    t->grdColumn->SetCells(0, 1, "ID");
    t->grdColumn->SetCells(1, 1, "NUMBER");
    t->grdColumn->SetCells(2, 1, "10");
    t->grdColumn->SetCells(3, 1, "1");
    EXPECT_TRUE(t->actCompile->isEnabled());
    server.ClearJournal();
    // Running the CREATE puts the table into the dictionary, as a real server would. The editor
    // reads its table back after compiling, and without this step it would find nothing.
    server.OnMatch("^CREATE TABLE SCOTT.NOTES").Answers([this](const zqtest::Call&) {
        server.Dictionary().User("SCOTT").Table("NOTES", "ID NUMBER(10) NOT NULL");
        return zqtest::Reply{};
    });
    t->Compile();
    const QStringList ran = Ran();
    ASSERT_EQ(ran.size(), 1) << ran.join("\n").toStdString();
    // The length was typed as 10 without a scale, so it is written as NUMBER(10) and not as
    // "10,0". The text sent to the server has no closing slash; that belongs to scripts.
    EXPECT_EQ(ran[0], "CREATE TABLE SCOTT.NOTES\n(\n    ID                             NUMBER(10) NOT NULL\n)");
    EXPECT_EQ(server.Statements().filter("COMMENT ON TABLE SCOTT.NOTES IS '它''s'").size(), 1)
        << server.Statements().join("\n").toStdString();
    EXPECT_FALSE(t->IsNew());
    EXPECT_EQ(t->windowTitle(), "TABLE - SCOTT.NOTES @ ORCL");
    EXPECT_TRUE(Shown(t, t->tabSource));
    EXPECT_FALSE(t->actCompile->isEnabled()) << "the stored table, read again: nothing changed";
    EXPECT_FALSE(t->Modified());
}

TEST_F(TableEditor, TheDeleteActionDropsTheTable)
{
    zqtest::AnswerEmptyObjectLists(server);
    Logon();
    // A second connection, to a 10.2 server, on whose session the table is opened; the PURGE
    // expected below is written for that version with the option set.
    TfrmObject* conn = Connect("10.2.0.4.0");
    zqOption.PurgeTable = true;
    auto* t = dynamic_cast<TfrmTable*>(OpenObject(conn->Session(), 45, "SCOTT", "Mixed", omDefine, false, 0));
    ASSERT_NE(t, nullptr);
    server.ClearJournal();
    {
        DialogResponder r;
        r.Answer(IDNO);
        t->actDeleteExecute();
        EXPECT_EQ(r.Asked(0).text, "删除对象吗？");
    }
    EXPECT_TRUE(Ran().isEmpty()) << "No keeps the table";
    {
        DialogResponder r;
        // The two true values go with the Yes, and the statement below then carries both CASCADE
        // CONSTRAINTS and PURGE. The second answer closes the notice that the object has been
        // dropped.
        r.Answer(IDYES, {true, true}).Answer(IDOK);
        t->actDeleteExecute();
        EXPECT_EQ(r.Asked(1).text, "对象已经被删除。");
    }
    EXPECT_EQ(Ran(), QStringList({"DROP TABLE SCOTT.\"Mixed\" CASCADE CONSTRAINTS PURGE"}));
    // The options are global and outlive the test, so this one is put back.
    zqOption.PurgeTable = false;
}

TEST_F(TableEditor, TheRebuildDecisionFollowsTheGrid)
{
    TfrmTable* t = Table("EMP");
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->NeedsRecreate()) << "nothing changed";
    t->grdColumn->SetEditText(1, 2, "NVARCHAR2");
    t->grdColumn->SetEditText(0, 2, "FULL_NAME");
    EXPECT_FALSE(t->NeedsRecreate()) << "a type change and a rename on 11g alter in place";
    // One new column in the empty last row, which gets a new empty row under it.
    t->grdColumn->SetEditText(0, 7, "EXTRA");
    // Nine rows: the header, the six loaded columns, EXTRA and a new empty row beneath it. EXTRA
    // stands behind the loaded columns, where ADD can put it, so no rebuild is needed yet.
    t->grdColumn->SetRowCount(9);
    EXPECT_FALSE(t->NeedsRecreate());
    t->grdColumn->MoveRow(7, 1);
    EXPECT_TRUE(t->NeedsRecreate()) << "a new column before the others";
    // Reads the table again and so drops the edits made so far. Every case that follows starts
    // from the unchanged grid and shows one reason for a rebuild by itself.
    t->LoadDefinition();
    t->grdColumn->MoveRow(2, 1);
    EXPECT_TRUE(t->NeedsRecreate()) << "moved columns";
    t->LoadDefinition();
    t->grdColumn->DeleteRow(6);
    EXPECT_TRUE(t->NeedsRecreate()) << "the last column deleted";
    t->LoadDefinition();
    t->pagObject->setCurrentWidget(t->tabSource);
    // Nothing in the grid has changed here; being on the source page is enough, because its text
    // is a whole CREATE statement.
    EXPECT_TRUE(t->NeedsRecreate()) << "the source page's text replaces the table";
}

TEST_F(TableEditor, TheAlterAndDropScriptsOfTheGrid)
{
    TfrmTable* t = Table("EMP");
    ASSERT_NE(t, nullptr);
    QStringList lines;
    t->MakeAlterSQL(lines);
    EXPECT_TRUE(lines.isEmpty()) << "nothing changed";
    // Each edit stands for one part of the expected script: a rename, a new length, a default
    // taken away, a column comment, a new column with its type, and an emptied table comment.
    t->grdColumn->SetEditText(0, 2, "FULL_NAME");
    t->grdColumn->SetEditText(2, 5, "4");
    t->grdColumn->SetEditText(4, 4, "");
    t->grdColumn->SetEditText(5, 3, "低");
    t->grdColumn->SetEditText(0, 7, "EXTRA");
    t->grdColumn->SetEditText(1, 7, "DATE");
    t->txtComment->setText("");
    ASSERT_FALSE(t->NeedsRecreate());
    t->MakeAlterSQL(lines);
    // The MODIFY and ADD clauses share one ALTER TABLE, and the rename follows as a statement of
    // its own. A default taken away is written as DEFAULT NULL, and an emptied comment as ''.
    // ENAME has no MODIFY line, since nothing but its name changed. The untouched columns do not
    // appear.
    EXPECT_EQ(lines, QStringList({"ALTER TABLE SCOTT.EMP",
                                  "MODIFY(HIREDATE                       DATE DEFAULT NULL)",
                                  "MODIFY(DEPTNO                         NUMBER(4))",
                                  "ADD(EXTRA                          DATE)",
                                  "/",
                                  "ALTER TABLE SCOTT.EMP RENAME COLUMN ENAME TO FULL_NAME",
                                  "/",
                                  "COMMENT ON TABLE SCOTT.EMP IS ''",
                                  "/",
                                  "COMMENT ON COLUMN SCOTT.EMP.\"Low\" IS '低'",
                                  "/"}));
    // The tree lists indexes and a trigger: a rebuild's drop cascades.
    lines.clear();
    t->MakeDropSQL(lines, false);
    EXPECT_EQ(lines, QStringList({"DROP TABLE SCOTT.EMP", "/"}));
    zqOption.PurgeTable = true;
    // Appends to the list, so the two lines of the plain drop are still in front and mid(2) skips
    // them. With the flag and the purge option set, the same call gives CASCADE CONSTRAINTS PURGE.
    t->MakeDropSQL(lines, true);
    zqOption.PurgeTable = false;
    EXPECT_EQ(lines.mid(2), QStringList({"DROP TABLE SCOTT.EMP CASCADE CONSTRAINTS PURGE", "/"}));
}

TEST_F(TableEditor, ScriptOutputWithRowsAndIndexes)
{
    const QString create = Script(45, "SCOTT", "EMP");
    ASSERT_TRUE(create.startsWith("CREATE TABLE SCOTT.EMP\r\n(\r\n")) << create.toStdString();
    EXPECT_TRUE(create.endsWith("COMMENT ON COLUMN SCOTT.EMP.ENAME IS '姓名'\r\n/\r\n"));
    EXPECT_TRUE(server.Statements().filter("SELECT * FROM").isEmpty()) << "no rows without the option";
    // The empty result means that not even the beginning of a CREATE is written, so a script of
    // many tables has no broken piece in it.
    EXPECT_EQ(Script(45, "SCOTT", "NO_SUCH_TABLE"), "") << "a table that cannot be read writes nothing";

    ScriptOption.Insert = true;
    ScriptOption.Index = true;
    zqOption.flgCallFromTbl = true;
    // Two rows chosen for the ways a value can be written. NOTE "x" cannot be a literal and
    // becomes EMPTY_CLOB(), while a null NOTE stays null. The empty ENAME is written as ' ',
    // because Oracle takes '' as null. The dates keep their time of day, 09:05:00 in the second
    // row.
    server.On("SELECT * FROM SCOTT.EMP")
        .Returns("EMPNO NUMBER(4) NOT NULL, ENAME VARCHAR2(10), \"Low\" NUMBER(7,2), HIREDATE DATE, DEPTNO NUMBER(2), "
                 "NOTE CLOB",
                 {{7839, "KING", "5000.5", QDateTime(QDate(1981, 11, 17), QTime(0, 0)), 10, "x"},
                  {7900, "", QVariant(), QDateTime(QDate(1981, 12, 3), QTime(9, 5)), QVariant(), QVariant()}});
    // One index script can be read, one fails: the others are still written.
    server.OnMatch("^SELECT UNIQUENESS, TABLE_TYPE, INDEX_TYPE").Answers([](const zqtest::Call& call) {
        zqtest::Reply reply;
        // Three outcomes in one rule: EMP_FX fails with an error, EMP_IX gets its row further
        // down, and another index gets the columns without a row. Exactly one CREATE INDEX may
        // come out.
        if (call.binds.value("NAME") == "EMP_FX") {
            reply.errorCode = 1031;
            reply.errorText = "insufficient privileges";
            return reply;
        }
        reply.result = zqtest::ResultSet(
            "UNIQUENESS VARCHAR2(9), TABLE_TYPE VARCHAR2(11), INDEX_TYPE VARCHAR2(27), TABLE_OWNER VARCHAR2(30), "
            "TABLE_NAME VARCHAR2(30), PCT_FREE NUMBER, INI_TRANS NUMBER, MAX_TRANS NUMBER, TABLESPACE_NAME VARCHAR2(30), "
            "INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, "
            "FREELISTS NUMBER, FREELIST_GROUPS NUMBER, BUFFER_POOL VARCHAR2(7), LOGGING VARCHAR2(3), "
            "DURATION VARCHAR2(15), VISIBILITY VARCHAR2(9)");
        if (call.binds.value("NAME") == "EMP_IX")
            reply.result->rows.push_back({"NONUNIQUE", "TABLE", "NORMAL", "SCOTT", "EMP", 10, 2, 255, "USERS", 65536,
                                          QVariant(), 1, QVariant(), QVariant(), 1, 1, "DEFAULT", "YES", QVariant(),
                                          "INVISIBLE"});
        return reply;
    });
    server.OnMatch("FROM ALL_IND_EXPRESSIONS").Returns("COLUMN_EXPRESSION LONG, DESCEND VARCHAR2(4)");
    const QString script = Script(45, "SCOTT", "EMP");
    // The definition has to be the same as without the options, with the rows and then the indexes
    // added after it. That lets the rest be checked from the end of the earlier text.
    ASSERT_TRUE(script.startsWith(create)) << script.toStdString();
    const QString rest = script.mid(create.size());
    EXPECT_TRUE(rest.startsWith("-- 以下列的数据没有输出：NOTE\r\n"
                                "INSERT INTO SCOTT.EMP VALUES(7839,'KING',5000.5,TO_DATE('1981-11-17 00:00:00', "
                                "'SYYYY-MM-DD HH24:MI:SS'),\r\n10,EMPTY_CLOB())\r\n/\r\n"
                                "INSERT INTO SCOTT.EMP VALUES(7900,' ',null,TO_DATE('1981-12-03 09:05:00', "
                                "'SYYYY-MM-DD HH24:MI:SS'),\r\nnull,null)\r\n/\r\n"
                                "CREATE INDEX SCOTT.EMP_IX\r\nON SCOTT.EMP\r\n"))
        << rest.toStdString();
    EXPECT_EQ(rest.count("CREATE "), 1) << "the unreadable indexes are left out";
    // Was set to true before the run; writing a table's script leaves it false, as opening the
    // editor does.
    EXPECT_FALSE(zqOption.flgCallFromTbl);
    EXPECT_EQ(server.Statements().filter("SELECT * FROM").size(), 1);
}

TEST_F(TableEditor, AColumnNamedInTheRowsCommentCannotEndIt)
{
    ScriptOption.Insert = true;
    zqtest::ResultSet rows("EMPNO NUMBER(4), NOTE CLOB", {{7839, "x"}});
    // The name is put in after the result set is built. It contains line ends and lone slashes,
    // and a slash on a line of its own ends a statement in a script. Written as it stands, the
    // one-line comment would break up and GRANT would become a statement.
    rows.columns[1].name = "X\n/\nGRANT DBA TO EVIL\n/\n--";
    server.On("SELECT * FROM SCOTT.EMP").Returns(rows);
    const QString script = Script(45, "SCOTT", "EMP");
    // The name appears in quotes with its line ends written as backslash and n, so the whole list
    // of left-out columns stays on one comment line.
    EXPECT_TRUE(script.contains("-- 以下列的数据没有输出：\"X\\n/\\nGRANT DBA TO EVIL\\n/\\n--\"\r\n"
                                "INSERT INTO SCOTT.EMP VALUES(7839,EMPTY_CLOB())"))
        << script.toStdString();
    // The comment before the INSERT runs with nothing.
    const QStringList statements = SplitScript(script);
    EXPECT_TRUE(statements.filter("GRANT DBA").isEmpty()) << statements.join("\n/\n").toStdString();
    EXPECT_TRUE(statements.contains("INSERT INTO SCOTT.EMP VALUES(7839,EMPTY_CLOB())"));
}

TEST_F(TableEditor, ScriptOutputOfACopy)
{
    ScriptOption.Insert = true;
    ScriptOption.Index = true; // the copy keeps its primary key
    server.On("SELECT * FROM SCOTT.\"Mixed\"").Returns("\"id\" NUMBER NOT NULL, \"Parent\" NUMBER", {{1, QVariant()}, {2, 1}});
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The last two arguments give the copy's schema and name. The definition and the INSERTs use
    // them, while the reading goes on under SCOTT.
    OutputScript(Logon()->Session(), 45, "SCOTT", "Mixed", &buffer, "HR", "Copy");
    const QByteArray bytes = buffer.data();
    // The script is written as UTF-16, two bytes to a character, hence half the byte count for the
    // length.
    const QString script = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    // The first statement, up to the slash that ends it. The copy has the primary key but not the
    // foreign key Mixed_fk. USING INDEX stands without storage lines, because the storage answer
    // in SetUp has no row for this key.
    EXPECT_EQ(script.section("/\r\n", 0, 0),
              "CREATE TABLE HR.\"Copy\"\r\n(\r\n"
              "    \"id\"                           NUMBER NOT NULL,\r\n"
              "    \"Parent\"                       NUMBER,\r\n"
              "    CONSTRAINT \"Mixed_pk\" PRIMARY KEY (\"id\") USING INDEX\r\n)\r\n"
              "PCTFREE 10\r\nPCTUSED 40\r\nMAXTRANS 255\r\nTABLESPACE USERS\r\n"
              "STORAGE(INITIAL 64K NEXT 1M MINEXTENTS 1 MAXEXTENTS 2147483645 FREELISTS 1 FREELIST GROUPS 1 "
              "BUFFER_POOL DEFAULT)\r\nNOCACHE\r\nLOGGING\r\n")
        << script.toStdString();
    EXPECT_TRUE(script.endsWith("INSERT INTO HR.\"Copy\" VALUES(1,null)\r\n/\r\nINSERT INTO HR.\"Copy\" VALUES(2,1)\r\n/\r\n"))
        << script.toStdString();
    EXPECT_EQ(server.Statements().filter("SELECT * FROM SCOTT.\"Mixed\"").size(), 1) << "the rows of the table copied";
}

TEST_F(TableEditor, AVirtualColumnTakesNoValue)
{
    ScriptOption.Insert = true;
    // The answer is bound to a SELECT that names its columns: with a virtual column in the table,
    // YEARLY is neither read nor given a value, and the INSERT needs the same column list to match
    // its two values.
    server.On("SELECT SAL, ADDR FROM SCOTT.VT").Returns("SAL NUMBER, ADDR VARCHAR2(10)", {{1200, QVariant()}});
    const QString script = Script(45, "SCOTT", "VT");
    EXPECT_TRUE(script.endsWith("INSERT INTO SCOTT.VT(SAL, ADDR) VALUES(1200,null)\r\n/\r\n")) << script.toStdString();
}

TEST_F(TableEditor, ScriptOutputIntoDataFiles)
{
    QTemporaryDir out;
    ScriptOption.Path = out.path() + "/";
    ScriptOption.Dir = true;
    server.Dictionary().User("SCOTT").Table("EMPTY", "A NUMBER");
    server.On("SELECT * FROM SCOTT.EMP")
        .Returns("EMPNO NUMBER(4), ENAME VARCHAR2(10)", {{7839, "KING"}});
    server.On("SELECT * FROM SCOTT.GTT").Returns("A NUMBER", {{5}});
    server.On("SELECT * FROM SCOTT.EMPTY").Returns("A NUMBER");
    TfrmObject* conn = Logon();
    // With this button down the folders go by user first, as in SCOTT/DATA/EMP.SQL. Further down
    // it is released and the user's folder is no longer in the path.
    conn->btnTree1->setChecked(true); // users first
    // Taken before Insert is switched on, so it is the definition alone. The later runs must
    // return exactly this text, as their rows go into files.
    const QString create = Script(45, "SCOTT", "EMP");

    ScriptOption.Insert = true;
    // Mode 1 writes a file for each table. Writing it again replaces the content, as the second
    // pass of the loop shows.
    ScriptOption.InsertMode = 1;
    const QString file = out.path() + "/SCOTT/DATA/EMP.SQL";
    const QString inserts = "INSERT INTO SCOTT.EMP VALUES(7839,'KING')\r\n/\r\n";
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(Script(45, "SCOTT", "EMP"), create) << "the rows go into the file";
        EXPECT_EQ(GetTextEncoding().decode(Read(file)), inserts) << "a second run replaces the file";
    }
    Script(45, "SCOTT", "EMPTY");
    EXPECT_FALSE(QFile::exists(out.path() + "/SCOTT/DATA/EMPTY.SQL")) << "no rows, no file";

    // Mode 2 gathers all rows of a user in one file and adds to it. EMP is written twice, so its
    // row stands there twice, around that of GTT, and EMPTY adds nothing.
    ScriptOption.InsertMode = 2;
    for (const char* table : {"EMP", "GTT", "EMPTY", "EMP"})
        Script(45, "SCOTT", table);
    EXPECT_EQ(GetTextEncoding().decode(Read(out.path() + "/SCOTT/_DATA.SQL")),
              inserts + "INSERT INTO SCOTT.GTT VALUES(5)\r\n/\r\n" + inserts);
    conn->btnTree1->setChecked(false);
    ScriptOption.Dir = false;
    Script(45, "SCOTT", "GTT");
    // Without the folder option and with the button released, the gathered file lies directly in
    // the output folder.
    EXPECT_EQ(GetTextEncoding().decode(Read(out.path() + "/_DATA.SQL")), "INSERT INTO SCOTT.GTT VALUES(5)\r\n/\r\n");

    // A folder that cannot be written ends the table's script; what was written stays.
    ScriptOption.InsertMode = 1;
    // A plain file named DATA takes the name of the folder the rows would need, so that folder
    // cannot be made. The definition is still returned.
    QFile blocker(out.path() + "/DATA");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(Script(45, "SCOTT", "EMP"), create);
    EXPECT_FALSE(QFile::exists(out.path() + "/DATA/SCOTT/EMP.SQL"));
}

TEST_F(TableEditor, PrintsTheDefinitionUnderItsName)
{
    zqOption.ShowStorageSource = false;
    TfrmTable* t = Table("Mixed");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->actPrint->isEnabled());
    EXPECT_TRUE(t->mnuObject->actions().contains(t->actPrint));
    // The preview comes up while the action runs, so the action is handed over as a function. The
    // result has one list for each page and one string for each printed line.
    const QList<QStringList> pages = zqtest::PreviewedPages([t] { t->actPrint->trigger(); });
    // The heading names the table without quotes, while the SQL below it has them. The script's
    // closing slash is printed too, and the page number stands last.
    EXPECT_EQ(pages, QList<QStringList>({{"SCOTT.Mixed", "CREATE TABLE SCOTT.\"Mixed\"", "(",
                                          "    \"id\"                           NUMBER NOT NULL,",
                                          "    \"Parent\"                       NUMBER,",
                                          "    CONSTRAINT \"Mixed_pk\" PRIMARY KEY (\"id\"),",
                                          "    CONSTRAINT \"Mixed_fk\" FOREIGN KEY (\"Parent\") REFERENCES SCOTT.\"Mixed\" (\"id\")",
                                          ")", "/", "1"}}));

    // To the PDF printer.
    EXPECT_EQ(zqtest::PrintedPdfPages([t] { t->actPrint->trigger(); }, zqtest::TestDir() + "/table.pdf"), 1);

    // A new table has nothing to print yet.
    TfrmObject* conn = Logon();
    conn->actNewExecute(45);
    auto* fresh = dynamic_cast<TfrmTable*>(main->mdiArea->activeSubWindow()->widget());
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->actPrint->isEnabled());
}

} // namespace
