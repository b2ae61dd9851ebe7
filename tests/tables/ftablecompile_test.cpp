// The table editor applying a change on the test server: the re-create with its holding table and
// the objects it carries over, a run that fails half way, the source page, temporary and LONG
// tables, dependants that cannot be scripted, the delete boxes by server version, the column grid
// and the tree's menu.

#include "frames/editorfixture.h"
#include "app/zqopeners.h"
#include "tables/ftable.h"
#include "tables/zqtablerebuild.h"

#include "controls/zqtreeview.h"
#include "controls/zqgrid.h"
#include "controls/zqstdctl.h"
#include "core/zqreg.h"
#include "core/zqrunner.h"
#include "frames/fmemo.h"
#include "frames/rstorage.h"
#include "support/objectlists.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The frozen time for the holding table's name. Month, day, hour, minute and second are appended
// as two digits apiece, so 14 December 09:08:07 gives 1214090807, and EMP becomes EMP_1214090807.
// The year is not part of the name.
const QDateTime kNow(QDate(2026, 12, 14), QTime(9, 8, 7));
const char* const kHolding = "EMP_1214090807";

// Fixture for the table editor's Compile. A scripted server holds the SCOTT schema, the clock is
// fixed, and the editors that script indexes, triggers and constraints are replaced by fakes, so a
// test can compare the exact statements sent, in order, with literal text.
class TableChange : public EditorTest {
protected:
    void SetUp() override
    {
        server.Dictionary().Define("USER_TABLESPACES", "TABLESPACE_NAME VARCHAR2(30)", {{"USERS"}});
        server.Dictionary()
            .User("SCOTT")
            .Table("EMP", "EMPNO NUMBER(4) NOT NULL, ENAME VARCHAR2(10), SAL NUMBER(7,2), COMM NUMBER")
            .PrimaryKey("PK_EMP", "EMP", {"EMPNO"})
            .Index("PK_EMP", "EMP", {"EMPNO"}, true)
            .Index("EMP_IX", "EMP", {"ENAME"})
            .Trigger("EMP_BIU", "EMP")
            .ForeignKey("FK_MGR", "EMP", {"COMM"}, "SCOTT", "PK_EMP")
            .Table("NOTES", "ID NUMBER, BODY LONG")
            .Index("NOTES_IX", "NOTES", {"ID"})
            .TemporaryTable("GTT", "A NUMBER, B NUMBER", false)
            .Table("DEPT", "DEPTNO NUMBER(2), DNAME VARCHAR2(14)");
        // Other tables' foreign keys onto EMP, its own self-reference among them.
        server.OnMatch("FROM ALL_CONSTRAINTS A, ALL_CONSTRAINTS B").Answers([](const zqtest::Call& call) {
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet("OWNER VARCHAR2(30), CONSTRAINT_NAME VARCHAR2(30)");
            // FK_MGR is EMP's key onto itself, so it shows up here and also among EMP's own
            // constraints. A re-create has to leave it out of the carried scripts, since the new
            // CREATE TABLE already contains it; HR.FK_JOBS_EMP belongs to another table and must
            // be carried.
            if (call.binds.value("NAME") == "EMP")
                reply.result->rows = {{"HR", "FK_JOBS_EMP"}, {"SCOTT", "FK_MGR"}};
            if (call.binds.value("NAME") == "DEPT")
                reply.result->rows = {{"HR", "FK_EMP_DEPT"}};
            return reply;
        });
        server.OnMatch("FROM ALL_TAB_PRIVS WHERE TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME")
            .Answers([](const zqtest::Call& call) {
                zqtest::Reply reply;
                reply.result = zqtest::ResultSet("GRANTEE VARCHAR2(30), PRIVILEGE VARCHAR2(40), GRANTABLE VARCHAR2(3)");
                // The two rows cover both branches of the GRANT text: YES adds WITH GRANT OPTION
                // and NO does not. The mixed-case grantee Ops has to come out in double quotes,
                // because Oracle would otherwise fold it to OPS. The privilege with a space in it
                // must pass through whole.
                if (call.binds.value("NAME") == "EMP")
                    reply.result->rows = {{"HR", "SELECT", "YES"}, {"Ops", "QUERY REWRITE", "NO"}};
                return reply;
            });
        // Columns but no rows: none of the tables here has a LOB, yet the query needs an answer
        // with the right shape.
        server.OnMatch("FROM ALL_LOBS A, USER_SEGMENTS B").Returns(
            "COLUMN_NAME VARCHAR2(30), SEGMENT_NAME VARCHAR2(30), TABLESPACE_NAME VARCHAR2(30), IN_ROW VARCHAR2(3), "
            "CHUNK NUMBER, PCTVERSION NUMBER, CACHE VARCHAR2(10), LOGGING VARCHAR2(7), INITIAL_KB NUMBER, "
            "NEXT_KB NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, FREELISTS NUMBER, "
            "FREELIST_GROUPS NUMBER, BUFFER_POOL VARCHAR2(7), INDEX_NAME VARCHAR2(30)");
        // The holding copy makes its table.
        server.OnMatch("^CREATE TABLE SCOTT\\.EMP_[0-9]").Answers([this](const zqtest::Call&) {
            // The new table enters the dictionary under the fixed name, so later lookups find it.
            // This fits because the clock set below makes the editor build the same name as
            // kHolding.
            server.Dictionary().User("SCOTT").Table(kHolding, "EMPNO NUMBER(4)");
            return zqtest::Reply{};
        });
        EditorTest::SetUp();
        zqOption.ShowStorageSource = false;
        zqOption.BackupData = true;
        savedClock = TableCompileClock;
        TableCompileClock = [] { return kNow; };
        // The dependants' scripts, as their editors write them into memory; the script option
        // Owner they saw.
        for (int code : {46, 57, 66}) {
            // Registering returns the entry it replaces, so an empty one is put in first just to
            // get hold of the real one. The fake is a copy of that entry with GetScript exchanged,
            // which leaves the editor's other callbacks as they were.
            TzqEditorClass fake = RegisterEditor(code, {});
            saved[code] = fake;
            fake.GetScript = [this, code](TzqSession*, int, const QString& schema, const QString& name, QIODevice* stream,
                                          const QString&, const QString&) {
                // Noted before the check for unscriptable names, so a dependant that yields no
                // script still leaves its entry in owners.
                owners << ScriptOption.Owner;
                // Returning with nothing written is how the fake reports a failure: the stream
                // stays empty, and Compile has to notice that by itself.
                if (unscriptable.contains(name))
                    return;
                const QString word = code == 46 ? "INDEX" : code == 57 ? "TRIGGER" : "CONSTRAINT";
                const QString text = QString("CREATE %1 %2.%3\r\n/\r\n").arg(word, schema, name);
                // The script goes out as raw UTF-16 units with no byte order mark, hence two bytes
                // per unit. The slash line ends the statement for the runner and does not appear
                // in the text that Sent() returns.
                stream->write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
            };
            RegisterEditor(code, fake);
        }
    }
    // The fakes capture this fixture, so they must be out of the registry before it is destroyed;
    // a later test calling one would reach a dead object. The clock is global too and is put back
    // for the same reason.
    void TearDown() override
    {
        for (const auto& [code, editor] : saved)
            RegisterEditor(code, editor);
        TableCompileClock = savedClock;
        EditorTest::TearDown();
    }
    // Opens the editor for object type 45, the table, in schema SCOTT. The result can be null,
    // which is why callers assert on it before use.
    TfrmTable* Table(const QString& name, TOpenMode mode = omDefine)
    {
        return Open<TfrmTable>(45, "SCOTT", name, mode);
    }
    // Everything sent since the journal was cleared that changes something.
    QStringList Sent() const
    {
        // Queries are dropped by the anchored pattern, and line ends become plain newlines so that
        // expected texts can be written with \n. The order is the order of sending, and a
        // statement the server refused is listed as well.
        QStringList sent;
        for (const QString& s : server.Statements()) {
            const QString text = QString(s).replace("\r\n", "\n").trimmed();
            if (text.contains(QRegularExpression("^(CREATE|DROP|ALTER|GRANT|REVOKE|INSERT|COMMIT)")))
                sent << text;
        }
        return sent;
    }
    // EMP as the user leaves it: ENAME dropped, SAL renamed, BONUS added; the journal cleared.
    TfrmTable* EditedEmp()
    {
        // The journal is cleared after the edits, so what the editor read while opening does not
        // mix with what Compile sends. When the window did not open, the null pointer is passed on
        // for the caller to assert.
        TfrmTable* t = Table("EMP");
        if (t)
            RenameDropAdd(t);
        server.ClearJournal();
        return t;
    }
    // Acts on the run window once its run has ended for good, then closes it.
    static void WhenEnded(std::function<void(TfrmDDLExec*)> act)
    {
        // Compile does not return until its run window is closed, so this has to be armed before
        // the call and then polls from within it every millisecond. The end of a run is recognised
        // by the cancel button's caption changing to the exit text.
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            TfrmDDLExec* w = TfrmDDLExec::Instance();
            if (!w || w->btnCancel->text() != "退出(&X)")
                return;
            // Stopped before acting: act or the close may process events, and a timer still
            // running could then enter this handler a second time.
            timer->stop();
            timer->deleteLater();
            act(w);
            w->close();
        });
        timer->start(1);
    }
    static void RenameDropAdd(TfrmTable* t)
    {
        // The rename comes first because SAL is in row 3 only while ENAME still occupies row 2.
        // After the deletion the rows are EMPNO, SALARY, COMM and the empty one, so last is 4.
        t->grdColumn->SetEditText(0, 3, "SALARY");
        t->grdColumn->FocusCell(0, 2);
        t->btnColDeleteClick();
        // Read once and kept. Typing the name into the empty row appends another empty row below
        // it, so asking for the last row again would put the type on the wrong line.
        const int last = t->grdColumn->RowCount() - 1;
        t->grdColumn->SetEditText(0, last, "BONUS");
        t->grdColumn->SetEditText(1, last, "NUMBER");
    }

    // The registrations replaced in SetUp, by object type code, for TearDown to put back.
    std::map<int, TzqEditorClass> saved;
    std::function<QDateTime()> savedClock;
    // Names for which the fake editors write no script. A test fills this before calling Compile.
    QStringList unscriptable;
    // The value of ScriptOption.Owner at each call of a fake GetScript. An empty list therefore
    // also shows that no dependant was scripted.
    QList<int> owners;
};

// What a re-create of EMP must restore, in the order it is sent: index, trigger, foreign key of
// the other table, grants. PK_EMP's index and FK_MGR are absent on purpose, as they come with the
// table's own CREATE.
const QStringList kCarried{"CREATE INDEX SCOTT.EMP_IX", "CREATE TRIGGER SCOTT.EMP_BIU", "CREATE CONSTRAINT HR.FK_JOBS_EMP",
                           "GRANT SELECT ON SCOTT.EMP TO HR WITH GRANT OPTION",
                           "GRANT QUERY REWRITE ON SCOTT.EMP TO \"Ops\""};

TEST_F(TableChange, ARecreateKeepsEveryRowAndWhatBelongsToTheTable)
{
    // A value other than 0, so the checks at the end can tell two things apart: that the carried
    // scripts were made with 0, and that the user's setting was put back afterwards.
    ScriptOption.Owner = 2;
    // Adds PURGE to both drops of the run, the one of EMP and the one of the holding table.
    zqOption.PurgeTable = true;
    TfrmTable* t = Table("EMP");
    ASSERT_NE(t, nullptr);
    RenameDropAdd(t);
    EXPECT_TRUE(t->Modified());
    EXPECT_TRUE(t->NeedsRecreate());
    server.ClearJournal();
    t->Compile();
    const QStringList sent = Sent();
    // The CREATE is long, so its actual text is placed into the expected list and this comparison
    // proves just its position; the lines below check its content. In the INSERT, SALARY is filled
    // from SAL, while the dropped ENAME and the new BONUS are in neither list.
    const QStringList expected = QStringList{
        "CREATE TABLE SCOTT.EMP_1214090807\n  AS SELECT * FROM SCOTT.EMP",
        "DROP TABLE SCOTT.EMP CASCADE CONSTRAINTS PURGE",
    } + QStringList{sent.value(2)} + QStringList{
        "INSERT INTO SCOTT.EMP\n  (EMPNO, SALARY, COMM)\n  SELECT EMPNO, SAL, COMM FROM SCOTT.EMP_1214090807",
        "COMMIT"} + kCarried + QStringList{"DROP TABLE SCOTT.EMP_1214090807 PURGE"};
    EXPECT_EQ(sent, expected) << sent.join("\n\n").toStdString();
    EXPECT_TRUE(sent.value(2).startsWith("CREATE TABLE SCOTT.EMP\n(\n    EMPNO "));
    EXPECT_TRUE(sent.value(2).contains("BONUS")) << "the new column is in the CREATE and takes its default";
    EXPECT_TRUE(sent.value(2).contains("CONSTRAINT FK_MGR FOREIGN KEY")) << "the self-reference comes with the CREATE";
    EXPECT_EQ(owners, QList<int>({0, 0, 0})) << "the carried scripts name their schema, whatever the options say";
    EXPECT_EQ(ScriptOption.Owner, 2);
    EXPECT_FALSE(t->Modified());
    EXPECT_TRUE(zqOption.flgCallFromTbl) << "until the next table editor or table script";
    // The binds carried the names, exactly.
    for (const zqtest::Call& call : server.Calls())
        if (call.sql.contains("ALL_TAB_PRIVS")) {
            EXPECT_EQ(call.binds.value("OWNER"), "SCOTT");
            EXPECT_FALSE(call.sql.contains("LIKE") || call.sql.contains("RPAD")) << call.sql.toStdString();
        }
}

TEST_F(TableChange, AnAlterAlone)
{
    TfrmTable* t = Table("EMP");
    ASSERT_NE(t, nullptr);
    // Renaming a column and adding one at the end can both be done in place. Row 5 is the empty
    // row below the four columns, so BONUS becomes a new last column.
    t->grdColumn->SetEditText(0, 2, "FULL_NAME");
    t->grdColumn->SetEditText(0, 5, "BONUS");
    t->grdColumn->SetEditText(1, 5, "NUMBER");
    ASSERT_FALSE(t->NeedsRecreate());
    server.ClearJournal();
    t->Compile();
    EXPECT_EQ(Sent(), QStringList({"ALTER TABLE SCOTT.EMP\nADD(BONUS                          NUMBER)",
                                   "ALTER TABLE SCOTT.EMP RENAME COLUMN ENAME TO FULL_NAME"}))
        << "no holding table, no drop, nothing carried over, no question";
    // The dependants are not even read: neither their grants nor their scripts are asked for when
    // the table itself stays.
    EXPECT_TRUE(server.Statements().filter("ALL_TAB_PRIVS").isEmpty());
    EXPECT_TRUE(owners.isEmpty());
    EXPECT_FALSE(t->Modified());
}

TEST_F(TableChange, AFailedCopyBackKeepsTheHoldingTable)
{
    // By now the old table is dropped and the new one is empty, so the holding table has the sole
    // copy of the rows. It must survive even though the user lets the remaining statements run.
    server.OnMatch("^INSERT INTO SCOTT.EMP").Fails(1400, "cannot insert NULL into (\"SCOTT\".\"EMP\".\"BONUS\")");
    TfrmTable* t = EditedEmp();
    ASSERT_NE(t, nullptr);
    // The user lets the stopped run go on, then closes it.
    WhenStopped([](TfrmDDLExec* w) {
        EXPECT_TRUE(w->chkErrorStop->isChecked());
        EXPECT_FALSE(w->chkErrorStop->isEnabled()) << "a re-create stops at its first error";
        w->btnOK->click();
        // Queued rather than called directly, so the click returns first. With the window as the
        // timer's context, the call is dropped if the window has gone by then.
        QTimer::singleShot(0, w, [w] { w->close(); });
    });
    DialogResponder r;
    r.Answer(IDOK);
    t->Compile();
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "表的重新创建没有正常结束。\r\n现有的数据保存在表 SCOTT.EMP_1214090807 中，该表没有被删除。");
    // The mask 0xF0 picks the icon out of the message box flags; the buttons and the default
    // button are in other bits. The same mask is used in the tests below.
    EXPECT_EQ(r.Asked(0).flags & 0xF0, MB_ICONWARNING);
    EXPECT_TRUE(Sent().filter("DROP TABLE SCOTT.EMP_1214090807").isEmpty()) << Sent().join("\n").toStdString();
    EXPECT_FALSE(Sent().filter("CREATE INDEX SCOTT.EMP_IX").isEmpty()) << "the continued run went on";
    EXPECT_TRUE(t->Modified());
    EXPECT_EQ(t->grdColumn->Cells(0, 2), "SALARY") << "the edits stay";
}

TEST_F(TableChange, AFailedHoldingCopyStopsBeforeTheDrop)
{
    // The pattern is the one SetUp already answers; the test relies on the later rule taking
    // precedence.
    server.OnMatch("^CREATE TABLE SCOTT\\.EMP_[0-9]").Fails(1536, "space quota exceeded for tablespace 'USERS'");
    TfrmTable* t = EditedEmp();
    ASSERT_NE(t, nullptr);
    // The run ends there: nothing to resume, and closing asks nothing.
    bool resumable = true;
    // The flag starts as true, so finding it false also proves that the run window appeared and
    // the callback ran. No responder is set up here, since the rows are still in EMP and there is
    // nothing to warn about.
    WhenEnded([&resumable](TfrmDDLExec* w) { resumable = w->btnOK->isEnabled(); });
    t->Compile();
    EXPECT_FALSE(resumable);
    EXPECT_EQ(Sent(), QStringList({"CREATE TABLE SCOTT.EMP_1214090807\n  AS SELECT * FROM SCOTT.EMP"}));
    EXPECT_TRUE(t->Modified());
}

TEST_F(TableChange, AFailedDropEndsTheRun)
{
    // CASCADE directly after the name keeps this rule away from the holding table, whose name also
    // begins with EMP. At this point both tables have the rows.
    server.OnMatch("^DROP TABLE SCOTT.EMP CASCADE").Fails(54, "resource busy and acquire with NOWAIT specified");
    TfrmTable* t = EditedEmp();
    ASSERT_NE(t, nullptr);
    // Nothing to look at, but the window still has to be closed for Compile to return.
    WhenEnded([](TfrmDDLExec*) {});
    DialogResponder r;
    r.Answer(IDOK);
    t->Compile();
    // The two are the holding copy and the refused DROP. Going on would run a CREATE for a name
    // still in use, and then an INSERT that doubles the rows in the old table.
    EXPECT_EQ(Sent().size(), 2) << "no CREATE over the old table, no second copy of its rows";
    EXPECT_TRUE(r.Asked(0).text.contains("SCOTT.EMP_1214090807")) << "the rows are also in the holding table";
    EXPECT_TRUE(t->Modified());
}

TEST_F(TableChange, OtherTablesKeysMakeTheDropCascade)
{
    // With no holding copy the rows are lost, so Compile asks first, and IDYES below answers that.
    // Three statements remain: the drop, the new CREATE, and HR's foreign key, which CASCADE
    // CONSTRAINTS removed together with the old table.
    zqOption.BackupData = false;
    TfrmTable* t = Table("DEPT");
    ASSERT_NE(t, nullptr);
    t->grdColumn->FocusCell(0, 2);
    t->btnColDeleteClick();
    server.ClearJournal();
    DialogResponder r;
    r.Answer(IDYES);
    t->Compile();
    const QStringList sent = Sent();
    ASSERT_EQ(sent.size(), 3) << sent.join("\n").toStdString();
    EXPECT_EQ(sent[0], "DROP TABLE SCOTT.DEPT CASCADE CONSTRAINTS");
    EXPECT_EQ(sent[2], "CREATE CONSTRAINT HR.FK_EMP_DEPT");
}

TEST_F(TableChange, TheSourcePageRecreatesIntoAnEmptyTable)
{
    TfrmTable* t = Table("EMP", omSource);
    ASSERT_NE(t, nullptr);
    // On the source page the text is free, so there is no mapping from old columns to new ones and
    // no INSERT can be built. That is why the user is asked first, although a holding copy is
    // made.
    t->txtSource->setText("CREATE TABLE SCOTT.EMP (EMPNO NUMBER(4))\n/\n");
    server.ClearJournal();
    {
        DialogResponder r;
        r.Answer(IDNO);
        // Answering No leaves through EAbort, and the check after this block shows that no
        // changing statement had been sent by then.
        EXPECT_THROW(t->Compile(), EAbort);
        EXPECT_EQ(r.Asked(0).text, "修正代码时，把现有数据移出到别的表中、重新创建后的表是空的。\r\n继续处理吗？");
        EXPECT_EQ(r.Asked(0).defaultButton, IDNO);
        EXPECT_EQ(r.Asked(0).flags & 0xF0, MB_ICONWARNING);
    }
    EXPECT_TRUE(Sent().isEmpty());
    DialogResponder r;
    r.Answer(IDYES);
    t->Compile();
    EXPECT_EQ(Sent(), QStringList({"CREATE TABLE SCOTT.EMP_1214090807\n  AS SELECT * FROM SCOTT.EMP",
                                   "DROP TABLE SCOTT.EMP CASCADE CONSTRAINTS", "CREATE TABLE SCOTT.EMP (EMPNO NUMBER(4))"}) +
                          kCarried)
        << "no copy back, and the holding table stays";
}

TEST_F(TableChange, TemporaryAndLongTables)
{
    // A temporary table: no copy and no question.
    TfrmTable* gtt = Table("GTT");
    ASSERT_NE(gtt, nullptr);
    // Removing A from a two-column table leaves B as the first column, which the CREATE below is
    // checked for. BackupData is on here, yet a temporary table gets neither a copy nor a
    // question; without a responder, no dialog is expected.
    gtt->grdColumn->FocusCell(0, 1);
    gtt->btnColDeleteClick();
    server.ClearJournal();
    gtt->Compile();
    const QStringList sent = Sent();
    ASSERT_EQ(sent.size(), 2) << sent.join("\n").toStdString();
    EXPECT_EQ(sent[0], "DROP TABLE SCOTT.GTT");
    EXPECT_TRUE(sent[1].startsWith("CREATE GLOBAL TEMPORARY TABLE SCOTT.GTT\n(\n    B "));

    // A LONG column: the three-line question, no holding table, the dependants still come back.
    TfrmTable* notes = Table("NOTES");
    ASSERT_NE(notes, nullptr);
    // Moving ID below BODY changes just the order, which ALTER TABLE cannot do to existing
    // columns, so this alone forces a re-create. BackupData does not help: Oracle refuses a LONG
    // column in CREATE TABLE AS SELECT, so the rows cannot be put aside.
    notes->grdColumn->FocusCell(0, 1);
    notes->actColDownExecute();
    server.ClearJournal();
    {
        DialogResponder r;
        r.Answer(IDNO);
        EXPECT_THROW(notes->Compile(), EAbort);
        EXPECT_EQ(r.Asked(0).text,
                  "由于要重新创建表，现有的数据要全部丢失。\r\n另外，即使创建失败表也会被删除。\r\n继续处理吗？");
        EXPECT_EQ(r.Asked(0).defaultButton, IDNO);
    }
    EXPECT_TRUE(Sent().isEmpty());
    DialogResponder r;
    r.Answer(IDYES);
    notes->Compile();
    const QStringList longSent = Sent();
    ASSERT_EQ(longSent.size(), 3) << longSent.join("\n").toStdString();
    EXPECT_EQ(longSent[0], "DROP TABLE SCOTT.NOTES CASCADE CONSTRAINTS");
    EXPECT_TRUE(longSent[1].startsWith("CREATE TABLE SCOTT.NOTES\n(\n    BODY "));
    EXPECT_EQ(longSent[2], "CREATE INDEX SCOTT.NOTES_IX");
}

TEST_F(TableChange, ADependantThatCannotBeScriptedStopsEverything)
{
    // The trigger's script comes back empty. The scripts must be collected before the first
    // statement is sent, because after the drop there would be nothing left to script them from.
    unscriptable << "EMP_BIU";
    TfrmTable* t = EditedEmp();
    ASSERT_NE(t, nullptr);
    DialogResponder r;
    r.Answer(IDOK);
    EXPECT_THROW(t->Compile(), EAbort);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_TRUE(r.Asked(0).text.contains("\r\nTRIGGER SCOTT.EMP_BIU\r\n")) << r.Asked(0).text.toStdString();
    EXPECT_EQ(r.Asked(0).flags & 0xF0, MB_ICONWARNING);
    EXPECT_TRUE(Sent().isEmpty()) << "nothing runs";
    EXPECT_TRUE(t->Modified());
}

TEST_F(TableChange, InputChecksAndNoChange)
{
    TfrmTable* t = Table("EMP");
    ASSERT_NE(t, nullptr);
    server.ClearJournal();
    // One wrong cell per case: where it is and what is typed, then the expected message and the
    // column the focus must move to. In the last case a default is typed into the empty row 5,
    // which makes it a column without a name, so the focus goes to cell 0 and not to cell 4.
    struct Case {
        int col, row;
        const char* value;
        const char* message;
        int cell;
    } cases[] = {
        {0, 2, "", "请指定列的名称。", 0},
        {1, 2, "", "请指定列类型。", 1},
        {2, 2, "", "请指定列长度。", 2},
        {4, 5, "0", "请指定列的名称。", 0},
    };
    for (const Case& c : cases) {
        // Reads the table afresh, so the wrong cell of the previous case is gone and cannot
        // trigger its own message first.
        t->LoadDefinition();
        t->grdColumn->SetEditText(c.col, c.row, c.value);
        DialogResponder r;
        r.Answer(IDOK);
        EXPECT_THROW(t->Compile(), EAbort);
        EXPECT_EQ(r.Asked(0).text, c.message);
        EXPECT_EQ(t->grdColumn->Col(), c.cell) << c.message;
        EXPECT_EQ(t->grdColumn->Row(), c.row) << c.message;
    }
    EXPECT_TRUE(Sent().isEmpty());

    // Nothing changed: the information icon, and the window read again.
    t->LoadDefinition();
    t->pagObject->setCurrentWidget(t->tabStorage);
    DialogResponder r;
    r.Answer(IDOK);
    t->Compile();
    EXPECT_EQ(r.Asked(0).text, "没有找到更改的地方。");
    EXPECT_EQ(r.Asked(0).flags & 0xF0, MB_ICONINFORMATION);
}

TEST_F(TableChange, DefaultsAreQuotedByTheOption)
{
    // Whether a default counts as a number may depend on the locale, so the C locale is set for
    // 12.5 to be read with a point. The previous default is put back at the end.
    const QLocale locale;
    QLocale::setDefault(QLocale::c());
    zqOption.DefaultAutoQuote = true;
    zqOption.BackupData = false;
    TfrmTable* t = Table("EMP");
    ASSERT_NE(t, nullptr);
    t->grdColumn->SetEditText(4, 2, "abc");
    t->grdColumn->SetEditText(4, 3, "12.5");
    t->grdColumn->SetEditText(4, 4, "SYSDATE");
    // Swapping EMPNO and ENAME forces a re-create and thereby the question. It also moves the
    // default of ENAME from row 2 to row 1.
    t->grdColumn->FocusCell(0, 1);
    t->actColDownExecute();
    // The quoting comes before the data-loss question, which No answers.
    DialogResponder r;
    r.Answer(IDNO);
    EXPECT_THROW(t->Compile(), EAbort);
    // From row 1 the columns are now ENAME, EMPNO, SAL and COMM. An empty default stays empty and
    // a number stays bare; other text is quoted, SYSDATE included. The grid keeps the quoted
    // values after the abort.
    EXPECT_EQ(t->grdColumn->Cols(4).mid(1, 4), QStringList({"'abc'", "", "12.5", "'SYSDATE'"}));
    QLocale::setDefault(locale);
}

TEST_F(TableChange, DeleteOffersItsBoxesByServerVersion)
{
    zqtest::AnswerEmptyObjectLists(server);
    Logon();
    for (const char* version : {"9.2.0.1.0", "10.2.0.4.0"}) {
        SCOPED_TRACE(version);
        server.SetVersion(version);
        // A connection of its own for each version, opened after SetVersion, so the editor works
        // with a session that has seen that version. PURGE exists from Oracle 10g on, hence one
        // box for 9.2 and two for 10.2.
        auto* conn = new TfrmObject("ORCL", "scott", "tiger", 0);
        auto* t = dynamic_cast<TfrmTable*>(OpenObject(conn->Session(), 45, "SCOTT", "EMP", omDefine, false, 0));
        ASSERT_NE(t, nullptr);
        const bool purge = QString(version).startsWith("10");
        server.ClearJournal();
        DialogResponder r;
        // The second argument ticks the boxes, and its length must match the number offered. The
        // IDOK after it closes the message that reports the deletion.
        r.Answer(IDYES, purge ? QList<bool>{true, true} : QList<bool>{true}).Answer(IDOK);
        t->actDeleteExecute();
        EXPECT_EQ(r.Asked(0).text, "删除对象吗？");
        EXPECT_EQ(r.Asked(0).defaultButton, IDNO);
        EXPECT_EQ(r.Asked(0).checks, purge ? QStringList({"CASCADE CONSTRAINTS 选项", "PURGE 选项"})
                                           : QStringList({"CASCADE CONSTRAINTS 选项"}));
        EXPECT_EQ(r.Asked(0).checked, purge ? QList<bool>({false, false}) : QList<bool>({false}));
        EXPECT_EQ(Sent(), QStringList({purge ? "DROP TABLE SCOTT.EMP CASCADE CONSTRAINTS PURGE"
                                             : "DROP TABLE SCOTT.EMP CASCADE CONSTRAINTS"}));
        // Deletions requested with deleteLater are not carried out by ordinary event processing at
        // this level. Sending them explicitly destroys the closed window before the next version
        // is tried.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Unticked boxes: the plain statement.
    auto* t = Table("EMP");
    ASSERT_NE(t, nullptr);
    server.ClearJournal();
    DialogResponder r;
    r.Answer(IDYES).Answer(IDOK);
    t->actDeleteExecute();
    EXPECT_EQ(Sent(), QStringList({"DROP TABLE SCOTT.EMP"}));
}

TEST_F(TableChange, TheColumnGrid)
{
    server.OnMatch("FROM ALL_TYPES").Returns("OWNER VARCHAR2(30), TYPE_NAME VARCHAR2(30)", {{"SCOTT", "ADDRESS_T"}});
    TfrmTable* t = Table("EMP");
    ASSERT_NE(t, nullptr);
    TzqStringGrid* g = t->grdColumn;
    main->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(t->parentWidget()));
    // Rows 1-4 the columns, 5 the empty one.
    g->FocusCell(0, 1);
    QApplication::processEvents();
    EXPECT_FALSE(t->actColUp->isEnabled());
    EXPECT_TRUE(t->actColDown->isEnabled());
    g->FocusCell(0, 4);
    EXPECT_TRUE(t->actColUp->isEnabled());
    EXPECT_FALSE(t->actColDown->isEnabled()) << "nothing to pass below the last column";
    g->FocusCell(0, 5);
    EXPECT_FALSE(t->actColUp->isEnabled());

    // Insert: an empty new row at the current one, not yet a change.
    g->FocusCell(0, 2);
    t->btnColInsertClick();
    EXPECT_EQ(g->RowCount(), 7);
    EXPECT_EQ(g->Cells(0, 2), "");
    // The object in column 0 is the position the column had when it was loaded; 0 marks a row that
    // is new.
    EXPECT_EQ(g->Objects(0, 2), 0);
    EXPECT_EQ(g->Cells(0, 3), "ENAME");
    EXPECT_FALSE(t->Modified());
    // Delete it again: a change.
    t->btnColDeleteClick();
    EXPECT_EQ(g->Cells(0, 2), "ENAME");
    EXPECT_TRUE(t->Modified());
    // Up and down move the row with its position.
    t->LoadDefinition();
    g->FocusCell(0, 3);
    t->actColUpExecute();
    EXPECT_EQ(g->Cols(0).mid(1, 3), QStringList({"EMPNO", "SAL", "ENAME"}));
    // SAL was loaded as column 3 and still carries that number in row 2. This is how a moved
    // column remains tied to its old place.
    EXPECT_EQ(g->Objects(0, 2), 3);
    EXPECT_EQ(g->Row(), 2);
    EXPECT_TRUE(t->Modified());
    t->actColDownExecute();
    EXPECT_EQ(g->Cols(0).mid(1, 3), QStringList({"EMPNO", "ENAME", "SAL"}));
    // Deleting the last column leaves the empty row selected and empty; on the empty row delete
    // only empties it.
    t->LoadDefinition();
    g->FocusCell(0, 4);
    t->btnColDeleteClick();
    // Header, three columns and the empty row. The empty row must stay, as it is where a new
    // column is typed; deleting there clears the stray x and leaves the count at 5.
    EXPECT_EQ(g->RowCount(), 5);
    EXPECT_EQ(g->Row(), 4);
    g->SetCells(2, 4, "x");
    t->btnColDeleteClick();
    EXPECT_EQ(g->RowCount(), 5);
    EXPECT_EQ(g->Rows(4).join(""), "");

    // Typing into the empty row makes it a new column with an empty row below.
    t->LoadDefinition();
    g->SetEditText(0, 5, "NEW_COL");
    EXPECT_EQ(g->RowCount(), 7);
    EXPECT_EQ(g->Objects(0, 5), 0);
    EXPECT_EQ(g->Rows(6).join(""), "");
    // Typing a cell back to its loaded value keeps the change; a fresh load has none.
    t->LoadDefinition();
    g->SetEditText(0, 2, "X");
    g->SetEditText(0, 2, "ENAME");
    EXPECT_TRUE(t->Modified());
    t->LoadDefinition();
    g->SetEditText(0, 2, "ENAME");
    EXPECT_FALSE(t->Modified());

    // Which cells edit: the type needs a name, the length a type with a length, the mark never.
    g->setFocus();
    // Whether a cell can be edited is decided when it gets the focus, by switching goEditing in
    // the grid's options. The cell therefore has to be focused before the option is read.
    auto editable = [g](int col, int row) {
        g->FocusCell(col, row);
        return bool(g->Options() & goEditing);
    };
    EXPECT_TRUE(editable(2, 1)) << "NUMBER";
    g->SetCells(1, 4, "DATE");
    EXPECT_FALSE(editable(2, 4)) << "DATE";
    EXPECT_FALSE(editable(3, 1));
    EXPECT_FALSE(editable(1, 5)) << "no name yet";
    EXPECT_TRUE(editable(0, 5));
    EXPECT_TRUE(editable(5, 1));
    // No input method for types and lengths; names are typed in upper case.
    g->FocusCell(1, 1);
    EXPECT_FALSE(g->testAttribute(Qt::WA_InputMethodEnabled));
    g->FocusCell(0, 1);
    EXPECT_TRUE(g->testAttribute(Qt::WA_InputMethodEnabled));
    g->SetEditorMode(true);
    ASSERT_NE(g->InplaceEditor(), nullptr);
    // Entering the editor may select the whole text, and typing would then replace it. End moves
    // behind the O, so abc is appended and appears in capitals.
    QTest::keyClick(g->InplaceEditor(), Qt::Key_End);
    QTest::keyClicks(g->InplaceEditor(), "abc");
    EXPECT_EQ(g->Cells(0, 1), "EMPNOABC");
    g->SetEditorMode(false);

    // The pick list, read once.
    QStringList items;
    emit g->OnGetPickListitems(1, 1, items);
    EXPECT_TRUE(items.contains("VARCHAR2"));
    EXPECT_TRUE(items.contains("SCOTT.ADDRESS_T"));
    // The number of reads after the first list is the baseline; asking for another row's list must
    // not add to it.
    const int reads = int(server.Statements().filter("FROM ALL_TYPES").size());
    emit g->OnGetPickListitems(1, 2, items);
    EXPECT_EQ(server.Statements().filter("FROM ALL_TYPES").size(), reads);

    // The long-text dialog: a changed text marks the window modified.
    t->LoadDefinition();
    g->FocusCell(4, 2);
    {
        DialogResponder r;
        r.AnswerWith([](QDialog& d) { d.done(QDialog::Accepted); });
        t->grdColumnEditButtonClick();
    }
    EXPECT_FALSE(t->Modified()) << "unchanged";
    {
        DialogResponder r;
        r.AnswerWith([](QDialog& d) {
            // The dialog is known to be the memo window, so its text box can be filled directly.
            // The value 1 is QDialog::Accepted, the same result as in the unchanged case above;
            // the difference in text alone decides.
            static_cast<TfrmMemo&>(d).txtComment->setText("'none'");
            d.done(1);
        });
        t->grdColumnEditButtonClick();
    }
    EXPECT_EQ(g->Cells(4, 2), "'none'");
    EXPECT_TRUE(t->Modified());
}

TEST_F(TableChange, TheTreeMenuByVersion)
{
    zqtest::AnswerEmptyObjectLists(server);
    server.OnMatch("FROM ALL_ERRORS").Returns("SEQUENCE NUMBER, LINE NUMBER, POSITION NUMBER, TEXT VARCHAR2(4000)");
    // EMP_IX is made invisible and EMP_IX2 is left as it is, which gives one index for each state
    // of the menu.
    server.Dictionary().User("SCOTT").Set("ALL_INDEXES", "EMP_IX", "VISIBILITY", "INVISIBLE").Index("EMP_IX2", "EMP", {"SAL"});
    Logon();
    // Selects the node with this text, refreshes the menu as a right click would, and returns one
    // digit per item in the order open, delete, new, enable, disable. For example, 11110 means
    // everything but disable. The search goes depth first and takes the first match.
    auto states = [](TfrmTable* t, const QString& name) {
        std::function<TzqTreeNode*(TzqTreeNode*)> find = [&](TzqTreeNode* n) -> TzqTreeNode* {
            if (n->Text() == name)
                return n;
            for (int i = 0; i < n->Count(); ++i)
                if (TzqTreeNode* f = find(n->Item(i)))
                    return f;
            return nullptr;
        };
        TzqTreeNode* node = nullptr;
        for (int i = 0; i < t->lstConst->TopCount() && !node; ++i)
            node = find(t->lstConst->TopItem(i));
        t->lstConst->SetSelected(node);
        EXPECT_EQ(t->lstConst->Selected(), node) << name.toStdString();
        t->popConstPopup();
        QString s;
        for (QAction* a : {t->mnuConstOpen, t->mnuConstDelete, t->mnuConstNew, t->mnuConstEnable, t->mnuConstDisable})
            s += a->isEnabled() ? "1" : "0";
        return s;
    };
    server.SetVersion("10.2.0.4.0");
    auto* conn = new TfrmObject("ORCL", "scott", "tiger", 0);
    auto* old = dynamic_cast<TfrmTable*>(OpenObject(conn->Session(), 45, "SCOTT", "EMP", omDefine, false, 0));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(states(old, "EMP_IX"), "11100") << "no visibility before 11g";
    EXPECT_EQ(states(old, "INDEX"), "00100");
    EXPECT_FALSE(old->mnuConstNew->icon().isNull());
    old->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Opened through the fixture and not through the 10.2 connection above, so index visibility
    // applies here.
    TfrmTable* t = Table("EMP");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(states(t, "EMP_IX"), "11110") << "invisible: only enable";
    EXPECT_EQ(states(t, "EMP_IX2"), "11101") << "visible: only disable";
    EXPECT_EQ(states(t, "EMP_BIU"), "11101");
    EXPECT_EQ(states(t, "PK_EMP"), "11101");

    // One menu action on one node: the question asked, its default button, the single statement
    // sent on Yes, and the closing message. A null done means that no message follows. Deletions
    // default to No, while enabling and disabling default to Yes.
    struct Case {
        const char* node;
        void (TfrmTable::*action)();
        const char* question;
        int defaultButton;
        const char* sql;
        const char* done;
    } cases[] = {
        {"EMP_IX", &TfrmTable::mnuConstEnableClick, "将索引设置成有效吗？", IDYES, "ALTER INDEX SCOTT.EMP_IX VISIBLE", nullptr},
        {"EMP_IX2", &TfrmTable::mnuConstDisableClick, "将索引设置成无效吗？", IDYES, "ALTER INDEX SCOTT.EMP_IX2 INVISIBLE",
         nullptr},
        {"EMP_BIU", &TfrmTable::mnuConstDisableClick, "将触发器设置成无效状态吗？", IDYES,
         "ALTER TRIGGER SCOTT.EMP_BIU DISABLE", nullptr},
        {"PK_EMP", &TfrmTable::mnuConstDisableClick, "将制约设置成无效吗？", IDYES,
         "ALTER TABLE SCOTT.EMP DISABLE CONSTRAINT PK_EMP", nullptr},
        {"EMP_IX2", &TfrmTable::mnuConstDeleteClick, "删除索引吗？", IDNO, "DROP INDEX SCOTT.EMP_IX2", "已删除索引。"},
        {"EMP_BIU", &TfrmTable::mnuConstDeleteClick, "删除触发器吗？", IDNO, "DROP TRIGGER SCOTT.EMP_BIU", "已经删除触发器。"},
        {"FK_MGR", &TfrmTable::mnuConstDeleteClick, "删除制约吗？", IDNO, "ALTER TABLE SCOTT.EMP DROP CONSTRAINT FK_MGR",
         "制约已经被删除。"},
    };
    // Each action runs twice. No must send nothing; Yes must send exactly the one statement. The
    // node is selected anew per case, because the tree was rebuilt after the previous one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        states(t, c.node);
        server.ClearJournal();
        {
            DialogResponder r;
            r.Answer(IDNO);
            (t->*c.action)();
            EXPECT_EQ(r.Asked(0).text, c.question);
            EXPECT_EQ(r.Asked(0).defaultButton, c.defaultButton);
        }
        EXPECT_TRUE(Sent().isEmpty());
        DialogResponder r;
        r.Answer(IDYES);
        // A second answer is queued only where a closing message is expected.
        if (c.done)
            r.Answer(IDOK);
        (t->*c.action)();
        EXPECT_EQ(Sent(), QStringList({c.sql}));
        if (c.done) {
            EXPECT_EQ(r.Asked(1).text, c.done);
        }
        EXPECT_FALSE(server.Statements().filter("ALL_CONSTRAINTS").isEmpty()) << "the tree is read again";
        // These statements act on the server at once and are no pending edit of the table, so the
        // window must not ask to be saved.
        EXPECT_FALSE(t->Modified());
    }

    // The keys: Delete drops, Enter opens.
    states(t, "EMP_IX");
    server.ClearJournal();
    {
        DialogResponder r;
        r.Answer(IDNO);
        QTest::keyClick(t->lstConst, Qt::Key_Delete);
        EXPECT_EQ(r.Asked(0).text, "删除索引吗？");
    }
    // New on the TRIGGER root opens a new trigger of this table.
    states(t, "TRIGGER");
    const int windows = Windows();
    t->mnuConstNewClick();
    EXPECT_EQ(Windows(), windows + 1);
    EXPECT_EQ(main->mdiArea->activeSubWindow()->widget()->windowTitle(), "TRIGGER - 新建");
}

TEST_F(TableChange, TheTreePanelKeepsItsHeight)
{
    TfrmTable* t = Table("EMP");
    ASSERT_NE(t, nullptr);
    t->spl1->setSizes({200, 123});
    // Read back instead of assuming 123, as a splitter adjusts the requested sizes to the room it
    // has.
    const int height = t->pnlConst->height();
    t->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\TABLE", false));
    // The default of -1 cannot be a real height, so a missing value makes the comparison fail.
    EXPECT_EQ(reg.GetInteger("ConstHeight", -1), height);
    TfrmTable* again = Table("EMP");
    ASSERT_NE(again, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(again->pnlConst->height(), height);
}

TEST_F(TableChange, TheGeneratorWaitsForItsWindow)
{
    TfrmTable* t = Table("EMP");
    ASSERT_NE(t, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(t->actDataGenerate->isEnabled()) << "the generator is registered";
    // Restores the global opener when the test leaves, also through a failed ASSERT, which returns
    // from the middle of the function.
    struct Reset {
        decltype(TzqOpeners::DataGenerate) saved = Openers().DataGenerate;
        ~Reset() { Openers().DataGenerate = saved; }
    } reset;
    Openers().DataGenerate = nullptr;
    // The action's state is worked out when the definition is loaded, so changing the opener has
    // no effect until this call. The same holds for the reload further down.
    t->LoadDefinition();
    EXPECT_FALSE(t->actDataGenerate->isEnabled()) << "no generator window";
    QStringList called;
    Openers().DataGenerate = [&called](TzqSession*, const QString& schema, const QString& name) {
        called << schema + "." + name;
    };
    t->LoadDefinition();
    EXPECT_TRUE(t->actDataGenerate->isEnabled());
    t->actDataGenerate->trigger();
    EXPECT_EQ(called, QStringList({"SCOTT.EMP"}));
    // Print and save wait while the window is modified.
    EXPECT_TRUE(t->actPrint->isEnabled());
    // From here the grid differs from the table on the server, so output would not match either
    // reliably; deleting does not depend on the edits and stays available.
    t->grdColumn->SetEditText(0, 2, "X");
    EXPECT_FALSE(t->actPrint->isEnabled());
    EXPECT_FALSE(t->actSave->isEnabled());
    EXPECT_FALSE(t->actOutput->isEnabled());
    EXPECT_TRUE(t->actDelete->isEnabled());
}

TEST_F(TableChange, TheOutputMenuSavesTheCreateScript)
{
    TfrmTable* t = Table("EMP");
    ASSERT_NE(t, nullptr);
    QStringList menu;
    for (QAction* a : t->actOutput->menu()->actions())
        menu << a->objectName();
    EXPECT_EQ(menu, QStringList({"actPrint", "actSave"}));
    const QString path = zqtest::TestDir() + "/emp.sql";
    DialogResponder r;
    r.AnswerWith([&](QDialog& d) {
         auto* fd = qobject_cast<QFileDialog*>(&d);
         ASSERT_NE(fd, nullptr);
         // The proposed file name is schema and table with .sql; the directory part is cut off
         // because it depends on the user's last choice.
         EXPECT_EQ(fd->selectedFiles().value(0).section('/', -1), "SCOTT.EMP.sql");
         fd->selectFile(path);
         d.done(QDialog::Accepted);
     }).Answer(IDOK);
    t->actSave->trigger();
    EXPECT_EQ(r.Asked(1).text, "脚本已输出。");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Decoded with the configured text encoding, the one for output files, and with Windows line
    // ends, unlike the statements that Sent() has normalised.
    EXPECT_TRUE(GetTextEncoding().decodeFile(file.readAll()).startsWith("CREATE TABLE SCOTT.EMP\r\n(\r\n"));
    EXPECT_EQ(zqOption.FileDir, zqtest::TestDir() + "/");
}

TEST_F(TableChange, AChineseNameFitsTheDatabasesCharacterSet)
{
    server.Dictionary().User("SCOTT").Table("员工记录表的历史数据", "ID NUMBER, NAME VARCHAR2(10)");
    // The character set decides how many bytes a name takes. In AL32UTF8 these characters need
    // three each, so the ten of the full name already fill Oracle's classic limit of 30 bytes.
    server.On("SELECT VALUE FROM NLS_DATABASE_PARAMETERS WHERE PARAMETER = 'NLS_CHARACTERSET'")
        .Returns("VALUE VARCHAR2(64)", {{"AL32UTF8"}});
    TfrmTable* t = Table("员工记录表的历史数据");
    ASSERT_NE(t, nullptr);
    t->grdColumn->FocusCell(0, 2);
    t->btnColDeleteClick();
    server.ClearJournal();
    t->Compile();
    // The eleven bytes of the suffix leave 19, which hold six characters. A seventh would give 21
    // + 11 = 32 bytes and the CREATE would be refused. The cut has to fall between characters, so
    // one byte stays unused.
    EXPECT_EQ(Sent().value(0), "CREATE TABLE SCOTT.\"员工记录表的_1214090807\"\n  AS SELECT * FROM SCOTT.\"员工记录表的历史数据\"")
        << "six characters of three bytes and the eleven of the time: 29 bytes";
    EXPECT_EQ(Sent().filter("DROP TABLE SCOTT.\"员工记录表的_1214090807\"").size(), 1);
}

} // namespace
