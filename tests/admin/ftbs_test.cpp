// The tablespace and rollback segment editors on the test server, with the contents page's drop.

#include "frames/editorfixture.h"
#include "tbsdictionary.h"
#include "support/fieldfit.h"

#include "admin/frbs.h"
#include "admin/ftbs.h"
#include "admin/zqtbssql.h"
#include "controls/zqlistview.h"
#include "controls/zqgrid.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"

#include <QAction>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Runs both editors against data that tests can change while they run: files and rollback are
// members read at each query, so a row added to rollback before Compile is there when the editor
// reads again. Ran() gives the statements sent, and DialogResponder answers the questions on the
// way.
class TBSEditor : public EditorTest {
protected:
    void SetUp() override
    {
        server.Dictionary().Define(
            "DBA_TABLESPACES", kDbaTablespacesColumns,
            {{"USERS", "PERMANENT", "READ ONLY", "LOGGING", 1048576, 1048576, 1, 2147483645, 0, 1048576, 8192, "LOCAL",
              "UNIFORM", "AUTO"},
             {"TEMP", "TEMPORARY", "ONLINE", "NOLOGGING", 1048576, 1048576, 1, QVariant(), 0, 1048576, 8192, "LOCAL",
              "UNIFORM", "MANUAL"}});
        // Computed at each call and not fixed once. Only USERS has files; TEMP and new tablespaces
        // get an empty result, so their editors start without file rows.
        server.OnMatch("^SELECT D.FILE_NAME, SUM\\(S.BYTES\\)").Answers([this](const zqtest::Call& call) {
            zqtest::Reply reply;
            std::vector<QVariantList> rows;
            if (call.binds.value("NAME").toString() == "USERS")
                rows = files;
            reply.result = zqtest::ResultSet(kTBSFileColumns, rows);
            return reply;
        });
        // The view is defined without rows; the editor's own query is answered below from the
        // rollback member.
        server.Dictionary().Define("DBA_ROLLBACK_SEGS",
                                   "SEGMENT_NAME VARCHAR2(30), OWNER VARCHAR2(6), TABLESPACE_NAME VARCHAR2(30), "
                                   "SEGMENT_ID NUMBER, INITIAL_EXTENT NUMBER, NEXT_EXTENT NUMBER, PCT_INCREASE NUMBER, "
                                   "MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, STATUS VARCHAR2(16)");
        server.On(kRBSQuerySQL).Answers([this](const zqtest::Call& call) {
            zqtest::Reply reply;
            std::vector<QVariantList> rows;
            // The first value of each row is the name, which serves only to match the bind
            // variable. The query does not return it, so mid(1) cuts it off and leaves nine values
            // for nine columns.
            for (const QVariantList& r : rollback)
                if (r[0] == call.binds.value("NAME"))
                    rows.push_back(r.mid(1));
            reply.result = zqtest::ResultSet("OWNER VARCHAR2(6), TABLESPACE_NAME VARCHAR2(30), INITIAL_EXTENT NUMBER, "
                                             "NEXT_EXTENT NUMBER, PCT_INCREASE NUMBER, MIN_EXTENTS NUMBER, "
                                             "MAX_EXTENTS NUMBER, STATUS VARCHAR2(16), OPTSIZE NUMBER",
                                             rows);
            return reply;
        });
        // Deliberately out of name order, and with a LOB segment for which there is no DROP
        // statement.
        server.On(kTBSContentsSQL).Returns("SEGMENT_NAME VARCHAR2(81), OWNER VARCHAR2(30), SEGMENT_TYPE VARCHAR2(18), "
                                           "BYTES NUMBER",
                                           {{"EMP", "SCOTT", "TABLE", 65536},
                                            {"PK_EMP", "SCOTT", "INDEX", 65536},
                                            {"SYS_LOB0000012345C00002$$", "SCOTT", "LOBSEGMENT", 131072},
                                            {"DEPT", "SCOTT", "TABLE", 65536}});
        server.On(kTBSFreeSpaceSQL).Returns("FILE_NAME VARCHAR2(513), BYTES NUMBER",
                                            {{"/u01/users01.dbf", 1048576}, {"/u01/users01.dbf", 2097152}});
        // Called last, so that whatever the base set-up sends meets a server that already has its
        // answers.
        EditorTest::SetUp();
    }
    TfrmTBS* TBS(const QString& name, TOpenMode mode = omDefine) { return Open<TfrmTBS>(69, "", name, mode); }
    // A new tablespace of type with two files typed in, compiled: the statement sent.
    QString CreateNew(int type, int types)
    {
        auto* t = TBS("");
        // EXPECT and a return by hand, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_NE(t, nullptr);
        if (!t)
            return {};
        // The number of types on offer depends on the server version: two at 8.1, three from 9 on
        // in these tests.
        EXPECT_EQ(t->cmbType->count(), types);
        // Typed in lower case; the statement and the title have the name in capitals.
        QTest::keyClicks(t->txtName, "newts");
        t->cmbType->setCurrentIndex(type);
        // Grid cells are given as column, then row, with the header in row 0. Columns 0 to 3 are
        // name, size, increment and maximum, the sizes in MB.
        t->grdFile->SetEditText(0, 1, "/u01/n1.dbf");
        t->grdFile->SetEditText(1, 1, "10");
        t->grdFile->SetEditText(0, 2, "/u01/n2.dbf");
        t->grdFile->SetEditText(1, 2, "20");
        t->grdFile->SetEditText(2, 2, "5");
        t->grdFile->SetEditText(3, 2, "UNLIMITED");
        // Stored before Compile, so that the editor can read the new tablespace back. Its contents
        // say PERMANENT whatever type was chosen; only the statement sent is under test.
        server.Dictionary().AddRows("DBA_TABLESPACES", {{"NEWTS", "PERMANENT", "ONLINE", "LOGGING", 65536, 65536, 1,
                                                         505, 50, 0, 8192, "DICTIONARY", "USER", "MANUAL"}});
        t->Compile();
        EXPECT_EQ(t->windowTitle(), "TABLESPACE - NEWTS @ ORCL");
        // value(0) gives an empty text if nothing was sent, so the comparison in the caller fails
        // instead of crashing.
        return Ran().value(0);
    }
    // name, free KB, size KB, status, increment KB, max extension KB, max KB, autoextensible, max blocks
    std::vector<QVariantList> files = {
        {"/u01/users01.dbf", 1024, 102400, "AVAILABLE", 10240, 0, 33554416, "YES", 4194302},
        {"/u01/users02.dbf", 2560, 5120, "AVAILABLE", 0, 0, 4194304, "NO", 524288},
        {"/u01/users03.dbf", 0, 0, "AVAILABLE", 0, 0, 0, "NO", 0},
    };
    // Name first, then the columns of the query in their order. Sizes are in bytes, with the
    // optimal size last and 0 where there is none.
    std::vector<QVariantList> rollback = {
        {"RBS1", "PUBLIC", "SYSTEM", 1048576, 1048576, 0, 2, 32765, "ONLINE", 4194304},
        {"RBS2", "SYS", "SYSTEM", 65536, 65536, 0, 2, 32765, "OFFLINE", 0},
    };
};

// Calls the functions that build texts directly, without a server or a window. One TTBSSpec is
// carried through three types, so each later case also shows which settings a type ignores.
TEST(TBSSQL, FileCellsAndScripts)
{
    // Half to even; UNLIMITED by the block count only, so a 4 GB maximum stays 4 GB.
    TFileCells c = FileCells(2560, 0, 1536, 4194304, 524288, true);
    // 2560 KB are 2.5 MB and round down to the even 2; the increment of 1536 KB is 1.5 MB and
    // rounds up to the even 2.
    EXPECT_EQ(c.Size, "2");
    EXPECT_EQ(c.Increment, "2");
    EXPECT_EQ(c.Maximum, "4096");
    // 3.5 MB, which rounds up to the even 4.
    EXPECT_EQ(FileCells(3584, 1024, 0, 0, 0, false).Size, "4");
    EXPECT_EQ(FileCells(3584, 1024, 1024, 0, 0, false).Increment, "0") << "no autoextend";
    // 3584 KB less 1024 free leaves 2560 used, and 2560 / 3584 is 714 per mille. It is worked out
    // from the KB, not from the rounded cells.
    EXPECT_EQ(FileCells(3584, 1024, 0, 0, 0, false).PerMille, "714");
    // A size of zero must not be divided by.
    EXPECT_EQ(FileCells(0, 0, 0, 0, 0, false).PerMille, "0");
    EXPECT_EQ(FileCells(1024, 0, 0, 33554416, 4194302, true).Maximum, "UNLIMITED");
    EXPECT_TRUE(TBSFileQuerySQL(80100).contains("D.AUTOEXTENSIBLE, D.MAXBLOCKS FROM"));
    // At 7.3 constants stand in for the two columns, so the reader finds the same number of
    // columns at every version.
    EXPECT_TRUE(TBSFileQuerySQL(70300).contains("'NO' AUTOEXTENSIBLE, 0 MAXBLOCKS FROM"));
    // The same idea for the settings: at 8.1 the block size is a constant 0 and the segment space
    // management a blank.
    EXPECT_TRUE(TBSQuerySQL(80100).contains("MIN_EXTLEN, 0, EXTENT_MANAGEMENT, ALLOCATION_TYPE, ' ' FROM"));

    TTBSSpec t;
    t.Name = "APP";
    t.DBVer = 80100;
    // 0 is dictionary management and 1 local, as the two EXTENT MANAGEMENT lines expected below
    // show.
    t.ExtManagement = 0;
    t.Init = {"1", "MB", "", ""};
    t.PctInc = {"0", ""};
    t.Minimum = {"64", "KB", "", ""};
    // The first file has an increment of 0 and so gets no AUTOEXTEND clause. The apostrophe in its
    // name must come out doubled inside the SQL literal.
    t.Files = {{"/d/app'1.dbf", "100", "0", "", "", "", "", false}, {"/d/app2.dbf", "50", "10", "UNLIMITED", "", "", "", false}};
    QStringList out;
    TBSCreateSQL(t, out);
    EXPECT_EQ(out, QStringList({"CREATE TABLESPACE APP", "DATAFILE '/d/app''1.dbf' SIZE 100M REUSE ,",
                                "         '/d/app2.dbf' SIZE 50M REUSE AUTOEXTEND ON NEXT 10M MAXSIZE UNLIMITED",
                                "DEFAULT STORAGE(INITIAL 1M PCTINCREASE 0)", "MINIMUM EXTENT 64K", "LOGGING", "ONLINE",
                                "EXTENT MANAGEMENT DICTIONARY", "/"}));
    // The storage, the minimum extent and the extent management are still set in t, but the
    // statement for a temporary tablespace leaves them out, along with LOGGING and ONLINE.
    t.Type = ttTemporary;
    t.Uniform = {"1", "MB", "", ""};
    t.Files.resize(1);
    out.clear();
    TBSCreateSQL(t, out);
    EXPECT_EQ(out, QStringList({"CREATE TEMPORARY TABLESPACE APP", "TEMPFILE '/d/app''1.dbf' SIZE 100M REUSE ",
                                "UNIFORM SIZE 1M", "/"}));
    t.Type = ttUndo;
    t.DBVer = 100200;
    t.ExtManagement = 1;
    // An empty uniform size turns into AUTOALLOCATE.
    t.Uniform = {};
    t.SegManagement = 1;
    out.clear();
    TBSCreateSQL(t, out);
    EXPECT_EQ(out, QStringList({"CREATE UNDO TABLESPACE APP", "DATAFILE '/d/app''1.dbf' SIZE 100M REUSE ",
                                "EXTENT MANAGEMENT LOCAL AUTOALLOCATE", "SEGMENT SPACE MANAGEMENT MANUAL", "/"}));

    // CASCADE CONSTRAINTS depends on INCLUDING CONTENTS: asked for alone, it is left out.
    EXPECT_EQ(TBSDropStatement("APP", false, true), "DROP TABLESPACE APP");
    EXPECT_EQ(TBSDropStatement("APP", true, true), "DROP TABLESPACE APP INCLUDING CONTENTS CASCADE CONSTRAINTS");
    // The flags are cascade, purge and including tables. For a cluster, cascade has no effect
    // unless its tables are included.
    EXPECT_EQ(SegmentDropStatement(59, "S", "C", {true, false, false}), "DROP CLUSTER S.C");
    EXPECT_EQ(SegmentDropStatement(59, "S", "C", {true, false, true}), "DROP CLUSTER S.C INCLUDING TABLES CASCADE CONSTRAINTS");
    EXPECT_EQ(SegmentDropStatement(45, "S", "T", {true, true, false}), "DROP TABLE S.T CASCADE CONSTRAINTS PURGE");
    // Kind -1 stands for a segment that cannot be dropped by itself. The empty text means that
    // there is nothing to send.
    EXPECT_EQ(SegmentDropStatement(-1, "S", "SYS_LOB1$$", {}), "");
}

TEST_F(TBSEditor, LoadsFilesAndSettingsOfAReadOnlyTablespace)
{
    server.SetVersion("10.2.0.4.0");
    TfrmTBS* t = TBS("USERS");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), "TABLESPACE - USERS @ ORCL");
    // From the first row of files: 102400 KB less 1024 free is 99 MB used, or 990 per mille, with
    // 1 MB free.
    EXPECT_EQ(t->grdFile->Rows(1), QStringList({"/u01/users01.dbf", "100", "10", "UNLIMITED", "99", "990", "1", "AVAILABLE"}));
    // Used and free are both 2.5 MB and both round to the even 2, so they need not add up to the
    // size of 5.
    EXPECT_EQ(t->grdFile->Rows(2), QStringList({"/u01/users02.dbf", "5", "0", "4096", "2", "500", "2", "AVAILABLE"}));
    // The third file has size zero, and its figures must still be plain zeros.
    EXPECT_EQ(t->grdFile->Rows(3).mid(1, 5), QStringList({"0", "0", "0", "0", "0"}));
    // One header row and three files make four.
    EXPECT_EQ(t->grdFile->RowCount(), 5) << "and an empty row for a new file";
    EXPECT_TRUE(t->chkOnline->isChecked()) << "read only is online";
    // The single status READ ONLY sets both boxes.
    EXPECT_TRUE(t->chkReadOnly->isChecked());
    EXPECT_TRUE(t->chkReadOnly->isEnabled());
    EXPECT_EQ(t->txtLocalSize->text(), "1") << "a uniform size of 1 MB is shown";
    EXPECT_EQ(t->cmbLocalSize->currentText(), "MB");
    EXPECT_EQ(t->cmbExtManagement->currentIndex(), 1);
    EXPECT_EQ(t->cmbType->count(), 3);
    // Filling the fields on loading must not count as a change by the user.
    EXPECT_FALSE(t->Modified());
    EXPECT_EQ(t->txtMax->text(), "2147483645");
    EXPECT_TRUE(zqtest::ShowsWhole(t->txtMax, t->txtMax->text())) << "at the size the editor opens with";

    // Script output keeps the 1 MB uniform size.
    ScriptOption.Storage = true;
    ScriptOption.CacheLog = true;
    const QString script = Script(69, "", "USERS");
    EXPECT_TRUE(script.contains("EXTENT MANAGEMENT LOCAL UNIFORM SIZE 1M\r\n")) << script.toStdString();
    EXPECT_TRUE(script.contains("'/u01/users02.dbf' SIZE 5M REUSE AUTOEXTEND ON MAXSIZE 4096M ,"));
}

TEST_F(TBSEditor, ALoadFailingOnAnUnexpectedAnswerSaysSoInTheProgramsWords)
{
    // A view that lacks the columns asked for.
    server.OnMatch("FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = :NAME")
        .Returns("CONTENTS VARCHAR2(9), STATUS VARCHAR2(9)", {{"PERMANENT", "ONLINE"}});
    DialogResponder r;
    r.Answer(IDOK);
    EXPECT_EQ(TBS("USERS"), nullptr);
    ASSERT_EQ(r.Count(), 1);
    // The message counts columns from 1: with two in the result, the third is the first one
    // missing.
    EXPECT_EQ(r.Asked(0).text, "服务器的回答与预期不符：结果只有 2 列，没有第 3 列。");
}

TEST_F(TBSEditor, AltersFilesAndReadOnly)
{
    TfrmTBS* t = TBS("USERS");
    ASSERT_NE(t, nullptr);
    t->grdFile->SetEditText(1, 2, "10");         // resize
    t->grdFile->SetEditText(3, 1, "200");        // maximum of an unlimited file
    t->grdFile->SetEditText(0, 4, "/u01/users04.dbf");
    t->grdFile->SetEditText(1, 4, "20");
    // Five rows before: the header, three files and the empty one just used.
    EXPECT_EQ(t->grdFile->RowCount(), 6) << "typing in the last row adds one";
    t->chkReadOnly->click();
    EXPECT_TRUE(t->Modified());
    t->Compile();
    // Each changed cell leads to its own statement, while the third file and the untouched cells
    // lead to none.
    EXPECT_EQ(Ran(), QStringList({"ALTER TABLESPACE USERS ADD DATAFILE '/u01/users04.dbf' SIZE 20M",
                                  "ALTER TABLESPACE USERS READ WRITE",
                                  "ALTER DATABASE DATAFILE '/u01/users01.dbf' AUTOEXTEND ON  MAXSIZE 200M",
                                  "ALTER DATABASE DATAFILE '/u01/users02.dbf' RESIZE 10M"}));

    // Bad input is refused with the cell chosen.
    DialogResponder r;
    // One answer for each of the three refusals below.
    r.Answer(IDOK).Answer(IDOK).Answer(IDOK);
    // The digit one followed by the letter O, not the number ten. Text that is no number is
    // refused like an empty size.
    t->grdFile->SetEditText(1, 4, "1O");
    t->grdFile->SetEditText(0, 4, "/u01/x.dbf");
    EXPECT_THROW(t->Compile(), EAbort);
    EXPECT_EQ(r.Asked(0).text, "请指定大小。");
    // The grid stays on the faulty row, so the user sees where to correct.
    EXPECT_EQ(t->grdFile->Row(), 4);
    t->grdFile->SetEditText(1, 4, "");
    EXPECT_THROW(t->Compile(), EAbort);
    EXPECT_EQ(r.Asked(1).text, "请指定大小。");
    // The reverse case: an increment without a name shows that the row is in use, so the name is
    // asked for.
    t->grdFile->SetEditText(0, 4, "");
    t->grdFile->SetEditText(2, 4, "5");
    EXPECT_THROW(t->Compile(), EAbort);
    EXPECT_EQ(r.Asked(2).text, "请指定数据文件名。");
}

TEST_F(TBSEditor, ReCreateIsAskedAndDropOffersIncludingContents)
{
    TfrmTBS* t = TBS("TEMP");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cmbType->currentIndex(), ttTemporary);
    EXPECT_FALSE(t->chkReadOnly->isEnabled());
    // The server has no files for TEMP, so one is typed in for the CREATE to name.
    t->grdFile->SetEditText(0, 1, "/u01/temp01.dbf");
    t->grdFile->SetEditText(1, 1, "100");
    // A change of type is not made by ALTER: the editor drops the tablespace and creates it again,
    // and asks first.
    t->cmbType->setCurrentIndex(ttPermanent);
    DialogResponder r;
    r.Answer(IDNO);
    // Answering No ends Compile with EAbort before anything is sent, so the tablespace is still
    // there.
    EXPECT_THROW(t->Compile(), EAbort);
    EXPECT_TRUE(r.Asked(0).text.contains("先删除表空间 TEMP"));
    EXPECT_TRUE(Ran().isEmpty());
    r.Answer(IDYES);
    t->Compile();
    const QStringList ran = Ran();
    ASSERT_GE(ran.size(), 2);
    EXPECT_EQ(ran[0], "DROP TABLESPACE TEMP") << "never OFFLINE first";
    EXPECT_TRUE(ran[1].startsWith("CREATE TABLESPACE TEMP\nDATAFILE '/u01/temp01.dbf' SIZE 100M REUSE"));

    TfrmTBS* u = TBS("USERS");
    server.ClearJournal();
    // The responder is still the one from above: dialogs 0 and 1 were the two questions about
    // re-creating, so this one is number 2.
    r.Answer(IDYES, {true, true}).Answer(IDOK);
    u->actDelete->trigger();
    EXPECT_EQ(r.Asked(2).checks, QStringList({"INCLUDING CONTENTS 选项", "CASCADE CONSTRAINTS 选项"}));
    EXPECT_EQ(Ran(), QStringList({"DROP TABLESPACE USERS INCLUDING CONTENTS CASCADE CONSTRAINTS"}));
}

TEST_F(TBSEditor, CreatesPermanentOn81WithoutUndo)
{
    server.SetVersion("8.1.7.0.0");
    // At 8.1 the query holds constants for the last missing columns, so its whole answer is
    // scripted here for the read after the CREATE.
    server.On(TBSQuerySQL(80100))
        .Returns("CONTENTS VARCHAR2(9), STATUS VARCHAR2(9), LOGGING VARCHAR2(9), INITIAL_EXTENT NUMBER, NEXT_EXTENT "
                 "NUMBER, MIN_EXTENTS NUMBER, MAX_EXTENTS NUMBER, PCT_INCREASE NUMBER, MIN_EXTLEN NUMBER, BS NUMBER, "
                 "EXTENT_MANAGEMENT VARCHAR2(10), ALLOCATION_TYPE VARCHAR2(9), SSM VARCHAR2(6)",
                 {{"PERMANENT", "ONLINE", "LOGGING", 65536, 65536, 1, 505, 50, 0, 0, "DICTIONARY", "USER", " "}});
    // Two types only, as undo tablespaces came with Oracle 9. No storage values were typed, so
    // there is no storage clause.
    EXPECT_EQ(CreateNew(ttPermanent, 2),
              "CREATE TABLESPACE NEWTS\nDATAFILE '/u01/n1.dbf' SIZE 10M REUSE ,\n         '/u01/n2.dbf' SIZE 20M REUSE "
              "AUTOEXTEND ON NEXT 5M MAXSIZE UNLIMITED\nLOGGING\nONLINE");
}

TEST_F(TBSEditor, CreatesTemporaryOn92)
{
    server.SetVersion("9.2.0.1.0");
    // The files are named by TEMPFILE, and LOGGING and ONLINE are absent.
    EXPECT_EQ(CreateNew(ttTemporary, 3),
              "CREATE TEMPORARY TABLESPACE NEWTS\nTEMPFILE '/u01/n1.dbf' SIZE 10M REUSE ,\n         '/u01/n2.dbf' SIZE "
              "20M REUSE AUTOEXTEND ON NEXT 5M MAXSIZE UNLIMITED");
}

TEST_F(TBSEditor, CreatesUndoOn102)
{
    server.SetVersion("10.2.0.1.0");
    // Undo keeps DATAFILE but, like the temporary type, has neither LOGGING nor ONLINE.
    EXPECT_EQ(CreateNew(ttUndo, 3),
              "CREATE UNDO TABLESPACE NEWTS\nDATAFILE '/u01/n1.dbf' SIZE 10M REUSE ,\n         '/u01/n2.dbf' SIZE 20M "
              "REUSE AUTOEXTEND ON NEXT 5M MAXSIZE UNLIMITED");
}

TEST_F(TBSEditor, ContentsSizesShowInKBWithTheLocalesGroupingAndSortAsNumbers)
{
    server.SetVersion("10.2.0.4.0");
    // Replaces the answer from SetUp(). The null size must count as zero, in the cell as well as
    // in the sorting.
    server.On(kTBSContentsSQL).Returns("SEGMENT_NAME VARCHAR2(81), OWNER VARCHAR2(30), SEGMENT_TYPE VARCHAR2(18), "
                                       "BYTES NUMBER",
                                       {{"BIG", "SCOTT", "TABLE", qint64(1073741824)},
                                        {"SMALL", "SCOTT", "TABLE", 524288},
                                        {"NONE", "SCOTT", "TABLE", QVariant()}});
    TfrmTBS* t = TBS("USERS");
    ASSERT_NE(t, nullptr);
    t->pagObject->setCurrentWidget(t->tabContents);
    ASSERT_EQ(t->lstObject->Count(), 3);
    t->lstObject->SetSortID(4); // the size column, ascending
    t->lstObject->CustomSort();
    QStringList sizes;
    for (int i = 0; i < t->lstObject->Count(); ++i)
        sizes << t->lstObject->Item(i).SubItems.value(2);
    // Sorted as text, the grouped 1,048,576 would come before 512. QLocale builds the expected
    // text, so the test holds whatever grouping the machine uses.
    EXPECT_EQ(sizes, QStringList({"0", "512", QLocale().toString(qint64(1048576))}));
}

TEST_F(TBSEditor, ContentsPageDropsWithRetryAndKeepsWhatItCannotDrop)
{
    server.SetVersion("10.2.0.4.0");
    TfrmTBS* t = TBS("USERS");
    ASSERT_NE(t, nullptr);
    t->pagObject->setCurrentWidget(t->tabContents);
    ASSERT_EQ(t->lstObject->Count(), 4);
    QStringList names;
    for (int i = 0; i < t->lstObject->Count(); ++i)
        names << t->lstObject->Item(i).Caption;
    EXPECT_EQ(names, QStringList({"DEPT", "EMP", "PK_EMP", "SYS_LOB0000012345C00002$$"})) << "sorted by name";
    // The image index is the kind number, the same 45 for which SegmentDropStatement() writes DROP
    // TABLE.
    EXPECT_EQ(t->lstObject->Item(0).ImageIndex, 45);
    EXPECT_EQ(t->lstObject->Item(3).ImageIndex, -1) << "a LOB segment has no kind";
    EXPECT_EQ(t->lstObject->Item(0).SubItems, QStringList({"SCOTT", "TABLE", "64"}));
    EXPECT_EQ(t->lstObject->Item(3).SubItems, QStringList({"SCOTT", "LOBSEGMENT", "128"})) << "bytes shown in KB";
    for (int i = 0; i < 4; ++i)
        t->lstObject->SetSelected(i, true);
    // EMP fails once, as while another table still references it; the second pass drops it.
    server.On("DROP TABLE SCOTT.EMP CASCADE CONSTRAINTS").Fails(2449, "unique/primary keys in table referenced").Times(1);
    DialogResponder r;
    zqOption.DelErr = false;
    r.Answer(IDYES, {true, true, false}).Answer(IDOK);
    t->popDel->trigger();
    EXPECT_EQ(r.Asked(0).checks,
              QStringList({"忽略删除是发生的错误。", "CASCADE CONSTRAINTS 选项", "PURGE 选项"}));
    EXPECT_TRUE(zqOption.DelErr);
    // The first pass drops DEPT, fails on EMP and drops PK_EMP; the second drops EMP. The index
    // has no CASCADE clause, and nothing is sent for the LOB segment.
    EXPECT_EQ(Ran(), QStringList({"DROP TABLE SCOTT.DEPT CASCADE CONSTRAINTS", "DROP TABLE SCOTT.EMP CASCADE CONSTRAINTS",
                                  "DROP INDEX SCOTT.PK_EMP", "DROP TABLE SCOTT.EMP CASCADE CONSTRAINTS"}));
    // DEPT, EMP and PK_EMP make the three done. The LOB segment is counted as not done although it
    // raised no error.
    EXPECT_EQ(r.Asked(1).text, "对象已经被删除。\r\n完成 3 个，未完成 1 个。");
    ASSERT_EQ(t->lstObject->Count(), 1);
    EXPECT_EQ(t->lstObject->Item(0).Caption, "SYS_LOB0000012345C00002$$");

    t->pagObject->setCurrentWidget(t->tabFreeSpace);
    // Two free pieces of the same file stay two rows and are not added up.
    ASSERT_EQ(t->lstFreeSpace->Count(), 2);
    EXPECT_EQ(t->lstFreeSpace->Item(1).SubItems.value(0), QLocale().toString(2048));
}

TEST_F(TBSEditor, RollbackSegments)
{
    auto* r1 = Open<TfrmRBS>(70, "", "RBS1");
    ASSERT_NE(r1, nullptr);
    // The owner PUBLIC is what sets this box.
    EXPECT_TRUE(r1->chkPublic->isChecked());
    EXPECT_EQ(r1->txtOptimal->text(), "4");
    EXPECT_EQ(r1->cmbOptimal->currentText(), "MB");
    // Clearing the optimal size is itself a change: it is sent as OPTIMAL NULL and not merely left
    // out.
    r1->txtOptimal->clear();
    r1->txtMax->setText("100");
    // The segment was online, so this click takes it offline, which needs a statement of its own.
    r1->chkOnline->click();
    r1->Compile();
    EXPECT_EQ(Ran(), QStringList({"ALTER ROLLBACK SEGMENT RBS1\nSTORAGE( MAXEXTENTS 100 OPTIMAL NULL)",
                                  "ALTER ROLLBACK SEGMENT RBS1 OFFLINE"}));

    // Shrink, then a change of tablespace re-creates after the question.
    server.ClearJournal();
    DialogResponder r;
    r.Answer(IDYES);
    r1->actShrink->trigger();
    EXPECT_EQ(r.Asked(0).text, "缩小成最优大小吗？");
    EXPECT_TRUE(server.Statements().contains("ALTER ROLLBACK SEGMENT RBS1 SHRINK"));
    server.ClearJournal();
    // The rollback member still holds the first values, and the editor has read them again. That
    // is why the CREATE below has 32765 extents and 4M, not the 100 and NULL just sent.
    r1->cmbTBS->setEditText("RBSDATA");
    r.Answer(IDYES);
    r1->Compile();
    // Oracle does not drop a rollback segment that is online, so OFFLINE comes first. The new one
    // keeps PUBLIC, and ONLINE at the end restores the state it had.
    EXPECT_EQ(Ran(), QStringList({"ALTER ROLLBACK SEGMENT RBS1 OFFLINE", "DROP ROLLBACK SEGMENT RBS1",
                                  "CREATE PUBLIC ROLLBACK SEGMENT RBS1\nTABLESPACE RBSDATA\nSTORAGE(INITIAL 1M NEXT 1M "
                                  "MINEXTENTS 2 MAXEXTENTS 32765 OPTIMAL 4M)",
                                  "ALTER ROLLBACK SEGMENT RBS1 ONLINE"}));

    // A new segment goes online after CREATE; an offline one has no optimal size in its script.
    server.ClearJournal();
    auto* n = Open<TfrmRBS>(70, "", "");
    n->txtName->setText("RBS3");
    n->cmbTBS->setEditText("SYSTEM");
    n->txtInit->setText("64");
    n->cmbInit->setCurrentText("KB");
    n->chkOnline->click();
    // Added before Compile, so that the query for RBS3 finds a row when the editor reads it back.
    rollback.push_back({"RBS3", "SYS", "SYSTEM", 65536, 65536, 0, 2, 32765, "ONLINE", 0});
    n->Compile();
    // Only what was filled in reaches the storage clause, here the initial extent.
    EXPECT_EQ(Ran(), QStringList({"CREATE ROLLBACK SEGMENT RBS3\nTABLESPACE SYSTEM\nSTORAGE(INITIAL 64K)",
                                  "ALTER ROLLBACK SEGMENT RBS3 ONLINE"}));
    // Both options are needed for the TABLESPACE and STORAGE lines expected in the script.
    ScriptOption.TBS = ScriptOption.Storage = true;
    EXPECT_EQ(Script(70, "", "RBS2"), "CREATE ROLLBACK SEGMENT RBS2\r\nTABLESPACE SYSTEM\r\nSTORAGE(INITIAL 64K NEXT 64K "
                                      "MINEXTENTS 2 MAXEXTENTS 32765)\r\n/\r\n");
}

} // namespace
