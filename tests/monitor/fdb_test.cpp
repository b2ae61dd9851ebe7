// The database information window on the scripted test server: the SGA ratios and their colours,
// the memory and parameter changes, the redo log groups and members, the advice dialogs, the
// version banners and the alert log.

#include "monitor/fdb.h"

#include "app/zqdialogs.h"
#include "controls/zqeditcmd.h"
#include "controls/zqgrid.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "controls/zqtreeview.h"
#include "core/zqoption.h"
#include "monitor/fcacheadvice.h"
#include "monitor/fperformhint.h"
#include "monitor/fpgaadvice.h"
#include "monitor/fredolog.h"
#include "monitor/fsharedadvice.h"
#include "monitor/monitorfixture.h"
#include "support/dialogresponder.h"
#include "support/watchdog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <sys/stat.h>

namespace {

// Being a double, this turns the sizes built from it, such as 200 * MB, into doubles too, while
// sizes written as plain integers, such as 3145728, stay integers.
constexpr double MB = 1048576.0;

// Every test starts from the replies that SetUp registers and then overrides or adds its own, so
// the tests rely on a later reply for the same query taking the place of an earlier one. Replies
// have to be registered before the step that sends the query: before Open() for the SGA page,
// before the tab is selected for the other pages.
class DbInfo : public MonitorWindow {
protected:
    void SetUp() override
    {
        MonitorWindow::SetUp();
        // The option object is global, so a folder remembered by one test would otherwise decide
        // whether the next one is asked for a folder.
        zqOption.AlertLogPas.clear();
        // The four sizes add up to the 506 MB that the total panel must show. Variable Size, 200
        // MB, is also the base of the free memory rate and of the "other" figure.
        server.On("SELECT NAME, VALUE FROM V$SGA")
            .Returns("NAME VARCHAR2(30), VALUE NUMBER", {{"Fixed Size", 1 * MB}, {"Variable Size", 200 * MB},
                                                         {"Database Buffers", 300 * MB}, {"Redo Buffers", 5 * MB}});
        // These make 90 MB in all. The 20 MB of free memory against the 200 MB of Variable Size
        // gives the 10.00% the first test expects.
        server.On("SELECT NAME, BYTES FROM V$SGASTAT WHERE POOL = 'shared pool'")
            .Returns("NAME VARCHAR2(30), BYTES NUMBER",
                     {{"library cache", 50 * MB}, {"dictionary cache", 20 * MB}, {"free memory", 20 * MB}});
        // 10 MB free out of 30 + 10 = 40 MB gives the java pool rate of 25.00%.
        server.On("SELECT NAME, BYTES FROM V$SGASTAT WHERE POOL = 'java pool'")
            .Returns("NAME VARCHAR2(30), BYTES NUMBER", {{"memory in use", 30 * MB}, {"free memory", 10 * MB}});
        // The second count is what missed, so the rate is (first - second) / first: 992 / 1000 =
        // 99.20% here, 880 / 1000 = 88.00% for the row cache and 7500 / 10000 = 75.00% for the
        // buffers. The three land on plain, yellow and red in turn.
        Counts("V$LIBRARYCACHE", 1000, 8);
        Counts("V$ROWCACHE", 1000, 120);
        Counts("V$SYSSTAT A", 10000, 2500);
        server.OnMatch("^SELECT VALUE FROM V\\$SYSSTAT WHERE NAME = 'redo buffer allocation retries'")
            .Returns("VALUE NUMBER", {{50}});
    }
    void TearDown() override
    {
        // Cleared here as well, because the alert log tests leave a folder of a temporary
        // directory in the global option.
        zqOption.AlertLogPas.clear();
        MonitorWindow::TearDown();
    }
    // The two counts of a ratio query.
    void Counts(const QString& view, qint64 first, qint64 second)
    {
        // The pattern requires SUM or A.VALUE right after SELECT, so it catches neither the redo
        // retries query, which selects VALUE, nor the library cache query of the advice dialog,
        // which starts with NAMESPACE. The view name is escaped because its $ would otherwise be
        // an end anchor.
        server.OnMatch("^SELECT (SUM|A\\.VALUE).*FROM " + QRegularExpression::escape(view))
            .Returns("A NUMBER, B NUMBER", {{first, second}});
    }
    // Connects, then opens the window through the main window's action as a user would. The
    // journal is cleared in between, so Sent() reports what the window sent and nothing from
    // connecting. Anything that must hold at connect time, such as the server version, has to be
    // set before this call. Callers check the result for null before using it.
    TfrmDB* Open()
    {
        Connect();
        server.ClearJournal();
        A("actAdminDatabase")->trigger();
        return Active<TfrmDB>();
    }
    // The panels carry their warning colour in the Base role of their palette, so that role is
    // what the tests read.
    static QColor Colour(const QLabel* panel) { return panel->palette().color(QPalette::Base); }
    // Compares with the application's palette instead of a fixed white, so the check holds under
    // any colour scheme.
    static bool Plain(const QLabel* panel) { return Colour(panel) == QApplication::palette().color(QPalette::Base); }
    // Replies for the memory page. The byte values are whole megabytes: 67108864 is 64 MB, 8388608
    // is 8 MB and 209715200 is 200 MB. The java pool is marked FALSE so that one edit must come up
    // disabled.
    void ServeMemory(const QString& poolModifiable = "IMMEDIATE")
    {
        server.On("SELECT NAME, VALUE, ISSYS_MODIFIABLE FROM V$PARAMETER")
            .Returns("NAME VARCHAR2(80), VALUE VARCHAR2(512), ISSYS_MODIFIABLE VARCHAR2(9)",
                     {{"shared_pool_size", "67108864", poolModifiable},
                      {"large_pool_size", "8388608", "IMMEDIATE"},
                      {"java_pool_size", "0", "FALSE"},
                      {"pga_aggregate_target", "209715200", "IMMEDIATE"},
                      {"open_cursors", "300", "IMMEDIATE"}});
        // The buffer cache size comes from this sum and not from a parameter: 3145728 bytes are
        // the 3 MB the page shows.
        server.On("SELECT SUM(VALUE) FROM V$SGA WHERE NAME = 'Database Buffers'")
            .Returns("S NUMBER", {{3145728}});
        server.On("SELECT SUM(VALUE) FROM V$SGA").Returns("S NUMBER", {{512 * MB}});
        server.On("SELECT POOL, NAME, BYTES FROM V$SGASTAT")
            .Returns("POOL VARCHAR2(30), NAME VARCHAR2(30), BYTES NUMBER",
                     {{"shared pool", "free memory", 16 * MB},
                      {"large pool", "free memory", 2 * MB},
                      {"java pool", "free memory", 4 * MB},
                      {"shared pool", "library cache", 8 * MB}});
    }
    // One row for each way a change is treated: open_cursors is changeable at once, db_name not at
    // all, sort_area_size only as DEFERRED. TYPE decides on quoting, with 2 sent as a quoted
    // string and 3 sent bare.
    void ServeParameters()
    {
        server.On("SELECT NUM, NAME, VALUE, ISSYS_MODIFIABLE, TYPE FROM V$PARAMETER")
            .Returns("NUM NUMBER, NAME VARCHAR2(80), VALUE VARCHAR2(512), ISSYS_MODIFIABLE VARCHAR2(9), TYPE NUMBER",
                     {{7, "open_cursors", "300", "IMMEDIATE", 3},
                      {12, "db_name", "ORCL", "FALSE", 2},
                      {20, "sort_area_size", "65536", "DEFERRED", 3},
                      {31, "user_dump_dest", "/u01/trace", "IMMEDIATE", 2}});
    }
    // Rows come one per member, so the two rows of group 1 must be folded into one tree node with
    // two children. Each size is 52428800 bytes, shown as 51,200.0 in KB.
    void ServeLogFiles()
    {
        server.OnMatch("^SELECT A.GROUP#, A.MEMBER")
            .Returns("G NUMBER, MEMBER VARCHAR2(200), BYTES NUMBER, THREAD NUMBER, SCN NUMBER, T VARCHAR2(20), "
                     "LS VARCHAR2(16), FS VARCHAR2(7)",
                     {{1, "/u01/redo01a.log", 51200 * 1024, 1, 1000, "2026-12-01", "INACTIVE", ""},
                      {1, "/u01/redo01b.log", 51200 * 1024, 1, 1000, "2026-12-01", "INACTIVE", ""},
                      {2, "/u01/redo02a.log", 51200 * 1024, 1, 2000, "2026-12-02", "CURRENT", ""}});
    }
    // Finds a parameter by its name, which sits in the first sub item because the caption holds
    // the number. Returns -1 when the name is not listed. The tests look a row up again before
    // each use and keep no index across a reload.
    static int Row(const TzqListView* list, const QString& name)
    {
        for (int i = 0; i < list->Count(); ++i)
            if (list->Item(i).SubItems.value(0) == name)
                return i;
        return -1;
    }
};

TEST_F(DbInfo, SgaPageShowsSizesRatiosAndTheirColours)
{
    TfrmDB* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "数据库信息 - SCOTT @ ORCL");
    EXPECT_EQ(f->pagDB->currentWidget(), f->tabSGA);
    EXPECT_EQ(f->pnlTotal->text().trimmed(), "506");
    // What remains of Variable Size after the pools: 200 - 90 - 40 = 70.
    EXPECT_EQ(f->pnlOther->text().trimmed(), "70");
    EXPECT_EQ(f->pnlJVSize->text().trimmed(), "40");
    EXPECT_EQ(f->pnlJVRate->text(), "25.00%");
    EXPECT_EQ(f->pnlLCHit->text().trimmed(), "1,000");
    EXPECT_EQ(f->pnlLCRate->text(), "99.20%");
    EXPECT_TRUE(Plain(f->pnlLCRate));
    EXPECT_EQ(f->pnlDCRate->text(), "88.00%");
    // 88% is below the limit for plain but not low enough for red.
    EXPECT_EQ(Colour(f->pnlDCRate), QColor(Qt::yellow));
    EXPECT_EQ(f->pnlDBRate->text(), "75.00%");
    EXPECT_EQ(Colour(f->pnlDBRate), QColor(Qt::red));
    EXPECT_EQ(f->pnlFreeRate->text(), "10.00%");
    // Free memory is judged the other way round from the hit rates: 10% is plain here, while
    // 22.50% turns yellow in the old server test.
    EXPECT_TRUE(Plain(f->pnlFreeRate));
    // This panel is coloured by the count of 50 retries that SetUp serves.
    EXPECT_EQ(Colour(f->pnlRLRate), QColor(Qt::yellow));
    EXPECT_EQ(f->pnlDBHint->text(), "命中率低时(不满80%) → 扩大DB_CACHE_SIZE ");

    // The library cache just under and over its thresholds, counters beyond 32 bits.
    const struct {
        // 64 bits are needed because 10'000'000'000 does not fit in 32.
        qint64 pins, reloads;
        const char* text;
        // An invalid colour, QColor(), stands for a panel that must stay plain.
        QColor colour;
    } cases[] = {
        {10'000'000'000LL, 100'000'001LL, "99.00%", Qt::red}, // shown rounded, marked as it is
        {10'000'000'000LL, 100'000'000LL, "99.00%", Qt::yellow},
        {10'000'000'000LL, 80'000'000LL, "99.20%", QColor()},
        {1000, 11, "98.90%", Qt::red},
    };
    for (const auto& c : cases) {
        // Registering new counts changes nothing on screen by itself; the refresh makes the window
        // query again.
        Counts("V$LIBRARYCACHE", c.pins, c.reloads);
        f->actRefresh->trigger();
        EXPECT_EQ(f->pnlLCRate->text(), c.text);
        if (c.colour.isValid())
            EXPECT_EQ(Colour(f->pnlLCRate), c.colour) << c.reloads;
        else
            EXPECT_TRUE(Plain(f->pnlLCRate)) << c.reloads;
    }
    // A second request brings the window forward and opens nothing more.
    A("actAdminDatabase")->trigger();
    int windows = 0;
    // Other windows may be open in the area, so only those whose widget really is a TfrmDB are
    // counted; the cast gives null for the rest.
    for (QMdiSubWindow* sub : main->mdiArea->subWindowList())
        windows += qobject_cast<TfrmDB*>(sub->widget()) != nullptr;
    EXPECT_EQ(windows, 1);
}

// With no figures at all the window must open anyway, give a single warning for the whole page and
// mark every rate panel red.
TEST_F(DbInfo, EmptyViewsWarnAndLeaveTheRatiosRed)
{
    // The pattern has no end anchor, so the one for V$SYSSTAT also empties the redo retries query.
    for (const char* view : {"V$SGA", "V$SGASTAT", "V$LIBRARYCACHE", "V$ROWCACHE", "V$SYSSTAT"})
        server.OnMatch(QString("^SELECT .* FROM ") + QRegularExpression::escape(view)).Returns("A NUMBER, B NUMBER");
    // The warning appears while the window is opening, so the responder and its answer must be in
    // place before Open().
    DialogResponder r;
    r.Answer(IDOK);
    TfrmDB* f = Open();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "由于权限不够，一部分值无法正确显示。");
    for (QLabel* p : {f->pnlLCRate, f->pnlDCRate, f->pnlDBRate, f->pnlFreeRate, f->pnlRLRate})
        EXPECT_EQ(Colour(p), QColor(Qt::red)) << p->objectName().toStdString();
    EXPECT_EQ(f->pnlTotal->text().trimmed(), "0");

    // One ratio that answers is enough to say nothing; pins of 0 still cannot be computed.
    Counts("V$LIBRARYCACHE", 0, 0);
    f->actRefresh->trigger();
    EXPECT_EQ(r.Count(), 1);
    EXPECT_EQ(Colour(f->pnlLCRate), QColor(Qt::red));
}

// On a 7.3 server the pool figures must come from V$SGASTAT without a condition on POOL. The java
// pool rate then stays empty and the hint names the older parameter.
TEST_F(DbInfo, OldServerReadsPoolsWithoutFilterAndNamesDbBlockBuffers)
{
    // Has to come before Open(), which makes the connection.
    server.SetVersion("7.3.4.0.0");
    server.On("SELECT NAME, BYTES FROM V$SGASTAT")
        .Returns("NAME VARCHAR2(30), BYTES NUMBER", {{"library cache", 50 * MB}, {"free memory", 45 * MB}});
    TfrmDB* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(Sent("SELECT NAME, BYTES FROM V$SGASTAT WHERE").isEmpty());
    EXPECT_EQ(f->pnlLCSize->text().trimmed(), "50");
    EXPECT_EQ(f->pnlJVRate->text(), "");
    // 45 MB free out of the 200 MB of Variable Size.
    EXPECT_EQ(f->pnlFreeRate->text(), "22.50%");
    EXPECT_EQ(Colour(f->pnlFreeRate), QColor(Qt::yellow));
    EXPECT_EQ(f->pnlDBHint->text(), "命中率低时(不满80%) → 扩大DB_BLOCK_BUFFERS ");
}

TEST_F(DbInfo, MemoryPageCommitsTheChangedPairsOnly)
{
    ServeMemory();
    TfrmDB* f = Open();
    ASSERT_NE(f, nullptr);
    // Selecting the tab loads the page, so the replies above must already be registered.
    f->pagDB->setCurrentWidget(f->tabMemory);
    EXPECT_EQ(f->txtSharedPoolSize->text(), "64");
    EXPECT_EQ(f->cmbSharedPoolSize->currentText(), "MB");
    EXPECT_EQ(f->txtBufferCacheSize->text(), "3"); // from V$SGA, not changeable
    EXPECT_EQ(f->cmbBufferCacheSize->currentText(), "MB");
    EXPECT_FALSE(f->txtBufferCacheSize->isEnabled());
    EXPECT_FALSE(f->txtJavaPoolSize->isEnabled());
    EXPECT_TRUE(f->txtLargePoolSize->isEnabled());
    EXPECT_TRUE(f->btnPGAAggregateTarget->isEnabled());
    EXPECT_EQ(f->pnlSGASize2->text(), "512.000000 MB");
    // Numbers are padded to ten characters, hence the two leading blanks that 512.000000 does not
    // need.
    EXPECT_EQ(f->pnlLargePoolSize3->text(), "  2.000000 MB");

    server.ClearJournal();
    f->txtSharedPoolSize->setText("96");
    // Changing the unit alone counts as a change, and the number is not converted: 8 MB becomes 8
    // KB, sent as 8K.
    f->cmbLargePoolSize->setCurrentText("KB");
    f->txtPGAAggregateTarget->setText("300");
    f->txtPGAAggregateTarget->setText("200"); // back to the loaded value: not sent
    DialogResponder r;
    r.Answer(IDOK);
    f->btnCommit->click();
    EXPECT_EQ(Sent("ALTER SYSTEM"),
              QStringList({"ALTER SYSTEM SET SHARED_POOL_SIZE = 96M", "ALTER SYSTEM SET LARGE_POOL_SIZE = 8K"}));
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "设置值已变更。");
    // The server still answers 64 MB, so seeing 64 in place of the typed 96 proves that the page
    // queried again after the commit.
    EXPECT_EQ(f->txtSharedPoolSize->text(), "64"); // reloaded
}

// Three values are changed and the second is refused, which separates the three outcomes: accepted
// and reloaded, refused and kept, never sent and kept.
TEST_F(DbInfo, RefusedMemoryValueStaysAsTyped)
{
    ServeMemory();
    TfrmDB* f = Open();
    ASSERT_NE(f, nullptr);
    f->pagDB->setCurrentWidget(f->tabMemory);
    server.On("ALTER SYSTEM SET LARGE_POOL_SIZE = 99999M").Fails(4033, "Insufficient memory to grow pool");
    server.ClearJournal();
    f->txtSharedPoolSize->setText("96");
    f->txtLargePoolSize->setText("99999");
    f->txtPGAAggregateTarget->setText("300");
    DialogResponder r;
    r.Answer(IDOK);
    f->btnCommit->click();
    ASSERT_EQ(r.Count(), 1);
    EXPECT_TRUE(r.Asked(0).text.contains("ORA-04033")) << r.Asked(0).text.toStdString();
    // The statements after the refused one are not sent; the refused value and the unsent one stay.
    EXPECT_EQ(Sent("ALTER SYSTEM"), QStringList({"ALTER SYSTEM SET SHARED_POOL_SIZE = 96M",
                                                 "ALTER SYSTEM SET LARGE_POOL_SIZE = 99999M"}));
    // This statement went through before the refusal, so its edit shows what the server reports,
    // not the 96 that was typed.
    EXPECT_EQ(f->txtSharedPoolSize->text(), "64");
    EXPECT_EQ(f->txtLargePoolSize->text(), "99999");
    // Still marked as changed, so the refused value is not mistaken for one the server holds.
    EXPECT_TRUE(f->txtLargePoolSize->IsChanged());
    EXPECT_EQ(f->txtPGAAggregateTarget->text(), "300");
}

// Opens three advice dialogs from the memory page. Each click blocks until the queued handler
// closes its dialog, so every handler has to be queued before the click and has to end with
// accept(). The casts to references throw if the wrong dialog appears.
TEST_F(DbInfo, AdviceDialogsMarkTheCurrentRow)
{
    ServeMemory();
    // SQL AREA has counts beyond 32 bits and a hit rate of 4 / 5 = 80%. BODY has 0 pins, so its
    // rate cell must stay empty.
    server.On("SELECT NAMESPACE, SUM(PINS), SUM(PINHITS), SUM(RELOADS) FROM V$LIBRARYCACHE GROUP BY NAMESPACE")
        .Returns("NS VARCHAR2(30), P NUMBER, H NUMBER, R NUMBER",
                 {{"SQL AREA", 5'000'000'000LL, 4'000'000'000LL, 12}, {"BODY", 0, 0, 0}});
    // The current pool of 64 MB matches the second advice row. Row 0 of the grid is the heading,
    // so that is row 2 of 4.
    server.OnMatch("FROM V\\$SHARED_POOL_ADVICE")
        .Returns("S NUMBER, F NUMBER, T NUMBER, TF NUMBER", {{48, 0.75, 100, 0.9}, {64, 1, 120, 1}, {80, 1.25, 130, 1.1}});
    // These sizes are in bytes. The extra 1024 on the middle one would defeat an exact comparison
    // with the current 200 MB.
    server.OnMatch("FROM V\\$PGA_TARGET_ADVICE")
        .Returns("T NUMBER, H NUMBER, O NUMBER",
                 {{100 * MB, 80.5, 3}, {200 * MB + 1024, 91.25, 0}, {400 * MB, 95, 0}});
    TfrmDB* f = Open();
    ASSERT_NE(f, nullptr);
    f->pagDB->setCurrentWidget(f->tabMemory);

    DialogResponder r;
    r.AnswerWith([](QDialog& d) {
        auto& a = dynamic_cast<TfrmSharedAdvice&>(d);
        EXPECT_EQ(a.windowTitle(), "详细信息 - 共享池大小");
        EXPECT_EQ(a.grdHits->Rows(1), QStringList({"SQL AREA", "  5000000000", "  4000000000", "   80.0000",
                                                   "          12"}));
        EXPECT_EQ(a.grdHits->Cells(3, 2), ""); // no pins
        EXPECT_EQ(a.grdData->RowCount(), 4);
        EXPECT_EQ(a.CurrentRow(), 2);
        d.accept();
    });
    f->btnSharedPoolSize->click();

    // 200 MB as the edit shows it; the advice row of 200 MB and a little is truncated to 200.
    r.AnswerWith([](QDialog& d) {
        auto& a = dynamic_cast<TfrmPGAAdvice&>(d);
        EXPECT_EQ(a.FCurrentSize, 200);
        EXPECT_EQ(a.grdData->Cells(0, 2).trimmed(), "200");
        EXPECT_EQ(a.CurrentRow(), 2);
        d.accept();
    });
    f->btnPGAAggregateTarget->click();

    // No advice view: an empty grid and no message; the current figures still show.
    server.On("SELECT NAME, VALUE FROM V$SYSSTAT WHERE NAME IN ('session logical reads','physical reads',"
              "'physical reads direct','physical reads direct (lob)')")
        .Returns("NAME VARCHAR2(64), VALUE VARCHAR2(40)",
                 {{"session logical reads", "10000000000"}, {"physical reads", "600"},
                  {"physical reads direct", "100"}, {"physical reads direct (lob)", "0"}});
    r.AnswerWith([](QDialog& d) {
        auto& a = dynamic_cast<TfrmCacheAdvice&>(d);
        EXPECT_EQ(a.FCurrentSize, 3);
        EXPECT_EQ(a.pnlLogicalReads2->text(), "10000000000");
        // Direct reads are taken off the physical reads: 600 - 100 - 0 = 500, padded to ten
        // characters.
        EXPECT_EQ(a.pnlPhysicalReads2->text(), "       500");
        // Only the heading row is left, so there is no current row and CurrentRow() gives -1.
        EXPECT_EQ(a.grdData->RowCount(), 1);
        EXPECT_EQ(a.CurrentRow(), -1);
        EXPECT_FALSE(a.chkCacheAdvice->isChecked());
        d.accept();
    });
    // click() does nothing on a disabled button, so the three dialogs counted below also show that
    // this button works although its edit is disabled.
    f->btnBufferCacheSize->click();
    EXPECT_EQ(r.Count(), 3);
}

TEST_F(DbInfo, SgaDetailListsGroupsWithTheirRows)
{
    ServeMemory();
    // The detail window has its own query, ordered by name, apart from the one the SGA page sends.
    server.On("SELECT NAME, BYTES FROM V$SGASTAT WHERE POOL = 'shared pool' ORDER BY NAME")
        .Returns("NAME VARCHAR2(30), BYTES NUMBER", {{"free memory", 20 * MB}, {"library cache", 50 * MB}});
    TfrmDB* f = Open();
    ASSERT_NE(f, nullptr);
    f->pagDB->setCurrentWidget(f->tabMemory);
    DialogResponder r;
    r.AnswerWith([](QDialog& d) {
        auto& h = dynamic_cast<TfrmPerformHint&>(d);
        EXPECT_EQ(h.windowTitle(), "详细信息 - SGA大小");
        ASSERT_EQ(h.lstValues->TopCount(), 2);
        EXPECT_EQ(h.lstValues->TopItem(0)->Text(), "V$SGA值");
        // The four rows of V$SGA that SetUp serves.
        EXPECT_EQ(h.lstValues->TopItem(0)->Count(), 4);
        EXPECT_EQ(h.lstValues->TopItem(1)->Text(), "V$SGASTAT值");
        EXPECT_EQ(h.lstValues->TopItem(1)->Item(1)->Text(), "library cache");
        // Detail values are plain bytes without separators: 50 * 1048576 = 52428800.
        EXPECT_EQ(h.lstValues->TopItem(1)->Item(1)->SubItems(), QStringList({"52428800"}));
        d.accept();
    });
    f->btnSGASize->click();
}

TEST_F(DbInfo, ParametersAreFoundChangedAndCopied)
{
    ServeParameters();
    TfrmDB* f = Open();
    ASSERT_NE(f, nullptr);
    f->pagDB->setCurrentWidget(f->tabParam);
    TzqListView* list = f->lstParameter;
    ASSERT_EQ(list->Count(), 4);
    const int cursors = Row(list, "open_cursors");
    EXPECT_EQ(list->Item(cursors).Caption, "   7");
    EXPECT_EQ(list->Item(cursors).SubItems.value(2), "可");

    // Upper case on purpose: the search must find user_dump_dest regardless of case and leave only
    // that row in the list.
    f->txtFind->setText("DUMP");
    f->btnFind->click();
    ASSERT_EQ(list->Count(), 1);
    f->txtFind->clear();
    f->actRefresh->trigger();
    ASSERT_EQ(list->Count(), 4);

    DialogResponder r;
    server.ClearJournal();
    // A string parameter travels quoted; a deferred one gets DEFERRED; "不可" asks nothing.
    list->SetItemIndex(Row(list, "user_dump_dest"));
    // The quote inside the value must be doubled in the statement, or it would end the string
    // early.
    r.AnswerText("/u01/o'trace");
    f->lstParameterDblClick();
    EXPECT_EQ(r.Asked(0).text, "user_dump_dest的值改变。");
    EXPECT_EQ(r.Asked(0).value, "/u01/trace");
    list->SetItemIndex(Row(list, "sort_area_size"));
    r.AnswerText("131072");
    f->lstParameterDblClick();
    list->SetItemIndex(Row(list, "db_name"));
    f->lstParameterDblClick();
    list->SetItemIndex(Row(list, "open_cursors"));
    // Meant for open_cursors. Had db_name asked anything just before, it would have used up this
    // answer and the count below would be 4.
    r.Answer(IDCANCEL);
    f->lstParameterDblClick();
    EXPECT_EQ(r.Count(), 3);
    EXPECT_EQ(Sent("ALTER SYSTEM"), QStringList({"ALTER SYSTEM SET USER_DUMP_DEST='/u01/o''trace'",
                                                 "ALTER SYSTEM SET SORT_AREA_SIZE=131072 DEFERRED"}));

    // A refused value is shown and asked for again as typed.
    server.On("ALTER SYSTEM SET OPEN_CURSORS=-1").Fails(2017, "integer value required");
    // Three dialogs follow in turn, numbers 3 to 5 of the responder: the input, the error message
    // and the input again, which must offer -1 and not the old 300. Cancel then ends the loop.
    r.AnswerText("-1").Answer(IDOK).Answer(IDCANCEL);
    f->lstParameterDblClick();
    EXPECT_TRUE(r.Asked(4).text.contains("ORA-02017"));
    EXPECT_EQ(r.Asked(5).value, "-1");

    const int row = Row(list, "db_name");
    list->SetItemIndex(row);
    list->SetSelected(row, true);
    EditCommandsOf(list)->Copy();
    // The caption keeps its padding to four characters, and the columns are joined by tabs.
    EXPECT_EQ(QApplication::clipboard()->text(), "  12\tdb_name\tORCL\t不可");
}

// The page replaces the server's ORA-00942 with a message of its own, worded differently from the
// SGA page's warning. The responder can be made after Open() because the parameters are read only
// when their tab is selected.
TEST_F(DbInfo, RefusedParameterViewWarnsWithTheWindowsOwnText)
{
    server.On("SELECT NUM, NAME, VALUE, ISSYS_MODIFIABLE, TYPE FROM V$PARAMETER").Fails(942, "table or view does not exist");
    TfrmDB* f = Open();
    ASSERT_NE(f, nullptr);
    DialogResponder r;
    r.Answer(IDOK);
    f->pagDB->setCurrentWidget(f->tabParam);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "由于权限不够、无法显示信息。");
    EXPECT_EQ(f->lstParameter->Count(), 0);
}

// Walks through all the actions of the redo page. Dialogs and messages share one running number in
// the responder: 0 to 2 for the new group, 3 for the new member, 4 to 7 for the four questions.
TEST_F(DbInfo, RedoGroupsMembersAndTheSwitch)
{
    ServeLogFiles();
    TfrmDB* f = Open();
    ASSERT_NE(f, nullptr);
    f->pagDB->setCurrentWidget(f->tabLogFile);
    TzqTreeView* tree = f->lstLogFile;
    ASSERT_EQ(tree->TopCount(), 2);
    EXPECT_EQ(tree->TopItem(0)->Text(), "1");
    ASSERT_EQ(tree->TopItem(0)->Count(), 2);
    TzqTreeNode* current = tree->TopItem(1)->Item(0);
    EXPECT_EQ(current->SubItems().value(0), "51,200.0");
    // The member of the CURRENT group is red; an INACTIVE one gives an invalid colour, meaning the
    // normal text colour.
    EXPECT_EQ(TfrmDB::LogFileTextColor(current), QColor(Qt::red));
    EXPECT_FALSE(TfrmDB::LogFileTextColor(tree->TopItem(0)->Item(0)).isValid());

    // The menu's states follow the selection.
    tree->SetSelected(tree->TopItem(0));
    f->popLogFilePopup();
    EXPECT_TRUE(f->mnuDropGroup->isEnabled());
    EXPECT_FALSE(f->mnuDropMember->isEnabled());

    DialogResponder r;
    server.ClearJournal();
    // A new group: the file name is asked for first, then the statement runs.
    r.AnswerWith([](QDialog& d) {
        auto& g = dynamic_cast<TfrmRedoLog&>(d);
        EXPECT_EQ(g.cmbSize->currentText(), "KB");
        g.btnOK->click(); // no file name
        g.txtFileName->setText("/u01/redo03.log");
        g.btnOK->click(); // no size
        g.txtSize->setText("51200");
        g.btnOK->click();
    });
    r.Answer(IDOK).Answer(IDOK);
    f->mnuAddGroupClick();
    EXPECT_EQ(r.Asked(1).text, "请指定文件名。");
    EXPECT_EQ(r.Asked(2).text, "请指定文件大小。");
    // A member of the selected member's group: size and reuse play no part.
    tree = f->lstLogFile;
    // Only a member is selected, yet the dialog must come up with the number of its parent group,
    // 2.
    tree->SetSelected(tree->TopItem(1)->Item(0));
    r.AnswerWith([](QDialog& d) {
        auto& m = dynamic_cast<TfrmRedoLog&>(d);
        EXPECT_EQ(m.txtGroup->text(), "2");
        EXPECT_FALSE(m.txtSize->isEnabled());
        m.txtFileName->setText("/u02/redo02b.log");
        m.btnOK->click();
    });
    f->mnuAddMemberClick();
    tree->SetSelected(tree->TopItem(0)->Item(1));
    // In order: drop the member, refuse to drop the group, drop it after all, switch the log.
    r.Answer(IDYES).Answer(IDNO).Answer(IDYES).Answer(IDYES);
    f->mnuDropMemberClick();
    tree->SetSelected(tree->TopItem(1));
    f->mnuDropGroupClick(); // No
    // Nothing was run after the No, so the group is still selected and the question comes again.
    f->mnuDropGroupClick();
    f->mnuSwitchClick();
    EXPECT_EQ(r.Asked(4).text, "删除REDO日志组员吗？");
    EXPECT_EQ(r.Asked(4).defaultButton, IDNO);
    EXPECT_EQ(r.Asked(5).text, "删除REDO日志组吗？");
    EXPECT_EQ(r.Asked(7).text, "交换REDO日志组吗？");
    // The prefix takes in both ALTER DATABASE and ALTER SYSTEM. Group 2 appears in one DROP
    // although it was asked about twice, and the new group has no THREAD, GROUP or REUSE because
    // those fields were left alone.
    EXPECT_EQ(Sent("ALTER "), QStringList({"ALTER DATABASE ADD LOGFILE '/u01/redo03.log' SIZE 51200K",
                                           "ALTER DATABASE ADD LOGFILE MEMBER '/u02/redo02b.log' TO GROUP 2",
                                           "ALTER DATABASE DROP LOGFILE MEMBER '/u01/redo01b.log'",
                                           "ALTER DATABASE DROP LOGFILE GROUP 2", "ALTER SYSTEM SWITCH LOGFILE"}));
}

TEST_F(DbInfo, RefusedRedoStatementKeepsTheDialogOpen)
{
    ServeLogFiles();
    server.OnMatch("^ALTER DATABASE ADD LOGFILE").Fails(1184, "logfile group 1 already exists");
    TfrmDB* f = Open();
    ASSERT_NE(f, nullptr);
    f->pagDB->setCurrentWidget(f->tabLogFile);
    DialogResponder r;
    // Recorded inside the handler, since the dialog is closed by the time mnuAddGroupClick()
    // returns.
    bool stillOpen = false;
    r.AnswerWith([&](QDialog& d) {
        auto& g = dynamic_cast<TfrmRedoLog&>(d);
        g.txtGroup->setText("1");
        g.txtThread->setText("1");
        g.chkReuse->setChecked(true);
        g.cmbSize->setCurrentText("MB");
        g.txtFileName->setText("/u01/redo01c.log");
        g.txtSize->setText("50");
        g.btnOK->click();
        // By now the click has returned, which means the error message has already been shown and
        // answered.
        stillOpen = g.isVisible() && g.result() != QDialog::Accepted;
        // The dialog stays open after a refusal, so without this the call that opened it would not
        // return.
        d.reject();
    });
    r.Answer(IDOK);
    f->mnuAddGroupClick();
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(r.Asked(1).text.contains("ORA-01184"));
    // With every field filled in, this fixes the order of the clauses: THREAD, GROUP, file, SIZE,
    // REUSE.
    EXPECT_EQ(Sent("ALTER "), QStringList({"ALTER DATABASE ADD LOGFILE THREAD 1 GROUP 1 '/u01/redo01c.log' SIZE 50M REUSE"}));
}

TEST_F(DbInfo, VersionBanners)
{
    server.On("SELECT BANNER FROM V$VERSION")
        .Returns("BANNER VARCHAR2(80)", {{"Oracle Database 11g Release 11.2.0.1.0"}, {"PL/SQL Release 11.2.0.1.0"}});
    TfrmDB* f = Open();
    ASSERT_NE(f, nullptr);
    f->pagDB->setCurrentWidget(f->tabVersion);
    // One list line per row, in the order the server returned them.
    ASSERT_EQ(f->lstVersion->count(), 2);
    EXPECT_EQ(f->lstVersion->item(1)->text(), "PL/SQL Release 11.2.0.1.0");
}

// Follows the choice of folder and file through one window: no folder stored, then a folder
// without logs, then the same folder with two logs in it.
TEST_F(DbInfo, AlertLogOfTheStoredFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(QDir(dir.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    TfrmDB* f = Open();
    ASSERT_NE(f, nullptr);
    DialogResponder r;
    // No folder stored: it is asked for; after Cancel the log is looked for in the current folder.
    QTemporaryDir current;
    ASSERT_TRUE(current.isValid());
    {
        // The block closes the file, so its text is on disk before the page reads it.
        QFile log(QDir(current.path()).filePath("alert_x.log"));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("ORA-01555 in the current folder\n");
    }
    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back as soon as the page has
    // loaded.
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    r.AnswerWith([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "选择警告日志文件的保存目录");
        d.reject();
    });
    f->pagDB->setCurrentWidget(f->tabAlertLog);
    QDir::setCurrent(before);
    EXPECT_TRUE(f->actSelectFolder->isEnabled());
    // alert_x.log does not bear the instance's name, but is taken when there is nothing better.
    EXPECT_EQ(f->txtLog->text(), "ORA-01555 in the current folder\n");
    // Cancel must not store the fallback folder.
    EXPECT_TRUE(zqOption.AlertLogPas.isEmpty());

    // A folder without logs.
    r.AnswerWith([&](QDialog& d) {
        auto& fd = static_cast<QFileDialog&>(d);
        fd.setDirectory(dir.path());
        fd.selectFile(dir.path());
        d.accept();
    });
    f->actSelectFolder->trigger();
    // The message takes the place of the log text; no dialog is raised for it.
    EXPECT_EQ(f->txtLog->text(), "指定目录里警告文件不存在。");
    ASSERT_EQ(zqOption.AlertLogPas.size(), 1);
    // An entry has the form instance=folder with a closing slash, which the next test relies on
    // when it writes one itself.
    EXPECT_TRUE(zqOption.AlertLogPas[0].startsWith("ORCL=")) << zqOption.AlertLogPas[0].toStdString();
    EXPECT_TRUE(zqOption.AlertLogPas[0].endsWith("/"));

    // The instance's log before any other; UTF-8 by its mark.
    write("a_listener.log", "listener\n");
    write("alert_orcl.log", "\xEF\xBB\xBF" "ORA-00600 内部错误\n");
    f->actRefresh->trigger();
    // The three bytes of the mark select UTF-8 and are not part of the text shown.
    EXPECT_EQ(f->txtLog->text(), "ORA-00600 内部错误\n");
    // The folder was stored by the earlier choice, so the refresh does not ask for it again.
    EXPECT_EQ(r.Count(), 2);
    f->pagDB->setCurrentWidget(f->tabSGA);
    EXPECT_FALSE(f->actSelectFolder->isEnabled());
}

// An alert log that is a named pipe nobody writes to, or a link to a device that never ends, is
// refused at once with the page's message, and the window goes on answering.
TEST_F(DbInfo, AnAlertLogThatIsNoRegularFileIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log = dir.filePath("alert_orcl.log");
    // Opening a pipe for reading normally waits for a writer, which would freeze the window. Mode
    // 0600 lets the owner read it, so the refusal cannot come from missing rights.
    ASSERT_EQ(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
    // With the folder already stored, the page goes straight to the file and no folder dialog
    // appears.
    zqOption.AlertLogPas = QStringList({"ORCL=" + dir.path() + "/"});
    TfrmDB* f = Open();
    ASSERT_NE(f, nullptr);
    {
        // The watchdog's scope covers just the step that could hang.
        const zqtest::Watchdog watchdog("the alert log page on a pipe", std::chrono::seconds(60));
        f->pagDB->setCurrentWidget(f->tabAlertLog);
    }
    EXPECT_EQ(f->txtLog->text(), "无法读取警告文件。");
    // The pipe has to go first, because QFile::link() does not replace an existing file.
    ASSERT_TRUE(QFile::remove(log));
    ASSERT_TRUE(QFile::link("/dev/zero", log));
    {
        const zqtest::Watchdog watchdog("the alert log page on /dev/zero", std::chrono::seconds(60));
        // The same message is already on the page from the pipe; clearing it makes sure the check
        // below sees a new one.
        f->txtLog->setText(QString());
        f->actRefresh->trigger();
    }
    EXPECT_EQ(f->txtLog->text(), "无法读取警告文件。");
    // Still answering: a log in its place is shown.
    ASSERT_TRUE(QFile::remove(log));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ORA-00600\n");
    // Closed explicitly so that the text is written out before the refresh reads it.
    file.close();
    f->actRefresh->trigger();
    EXPECT_EQ(f->txtLog->text(), "ORA-00600\n");
}

// Calls the detail window directly with lists that do not agree, which the memory page's own data
// would not produce.
TEST_F(DbInfo, SgaDetailUsesTheShorterListAndRootsAnEarlyChild)
{
    DialogResponder r;
    r.AnswerWith([](QDialog& d) {
        auto& h = dynamic_cast<TfrmPerformHint&>(d);
        ASSERT_EQ(h.lstValues->TopCount(), 2);
        // Marked as a child, but no group comes before it, so it becomes a top item and is not
        // dropped.
        EXPECT_EQ(h.lstValues->TopItem(0)->Text(), "orphan");
        EXPECT_EQ(h.lstValues->TopItem(1)->Text(), "V$SGA值");
        ASSERT_EQ(h.lstValues->TopItem(1)->Count(), 1);
        EXPECT_EQ(h.lstValues->TopItem(1)->Item(0)->SubItems(), QStringList({"3"}));
        d.accept();
    });
    // The lists run in parallel: names, whether each is a child, and values. There are four names
    // and flags but three values, so only three entries are used: "Fixed Size" gets "3" and "Redo
    // Buffers" is left out.
    TfrmPerformHint::ShowWindow(main.get(), {"orphan", "V$SGA值", "Fixed Size", "Redo Buffers"},
                                {true, false, true, true}, {"1", "", "3"});
    EXPECT_EQ(r.Count(), 1);
}

} // namespace
