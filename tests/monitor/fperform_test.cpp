// The performance statistics window on the scripted test server: its pages with marks, saves by
// hand and at log-off, history columns matched by key, increments, the deletion dialog and the
// workbook of a page.

#include "monitor/fperform.h"

#include "app/zqdialogs.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "monitor/fstatlist.h"
#include "monitor/monitorfixture.h"
#include "monitor/zqperfhist.h"
#include "platform/workbook.h"
#include "support/dialogresponder.h"
#include "support/zqtest.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QTest>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Runs the performance window on fixed statistics and a clock the test controls, so that file
// names and column captions can be predicted. A save writes a page as lines of key, tab and value
// to a file named after page, database and minute; the page reads the newest such files back and
// joins them to its rows by key as history columns. SetUp and TearDown empty the history folder
// and reset the global options and clock, which the tests change freely. Files that should appear
// when the window opens are written before Open, later ones need a refresh.
class Perform : public MonitorWindow {
protected:
    void SetUp() override
    {
        MonitorWindow::SetUp();
        // 7000000000 does not fit in 32 bits, so a narrowing anywhere between query, file and
        // increment would show.
        server.On("SELECT STATISTIC#, CLASS, NAME, VALUE FROM V$SYSSTAT")
            .Returns("STATISTIC NUMBER, CLASS NUMBER, NAME VARCHAR2(64), VALUE NUMBER",
                     {{9, 1, "session logical reads", 7000000000LL}, {50, 8, "consistent gets", 1500}, {4, 72, "user commits", 3}});
        // The row without a POOL checks that a NULL adds nothing to the key.
        server.On("SELECT POOL, NAME, BYTES FROM V$SGASTAT")
            .Returns("POOL VARCHAR2(12), NAME VARCHAR2(26), BYTES NUMBER",
                     {{QVariant(), "buffer_cache", 1000}, {"shared pool", "free memory", 200}});
        server.On("SELECT NAME, VALUE FROM V$PGASTAT")
            .Returns("NAME VARCHAR2(64), VALUE NUMBER", {{"global memory bound", 104857}, {"over allocation count", 0}});
        stat = PerformHistoryFolder(DataFolder);
        // Files left by a run that broke off would turn up as extra history columns.
        QDir(stat).removeRecursively();
        clock = QDateTime(QDate(2024, 5, 1), QTime(13, 45));
        // The lambda reads the member at call time, so a test moves the window's time by assigning
        // clock. It holds this, which is why TearDown takes it out before the fixture is gone.
        SetPerformClock([this] { return clock; });
        saved = zqOption;
        // An invalid time means nothing was saved yet, which makes an automatic save due at once.
        LastAutoSave = QDateTime();
    }
    void TearDown() override
    {
        SetPerformClock({});
        zqOption = saved;
        QDir(stat).removeRecursively();
        MonitorWindow::TearDown();
    }
    TfrmPerform* Open()
    {
        Connect();
        A("actAdminPerform")->trigger();
        return Active<TfrmPerform>();
    }
    // Creates the folder first, since SetUp has removed it.
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing file reads as empty, so a comparison with expected content also proves that the
    // file exists.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Starts with the caption column, so a heading at n belongs to sub-item n-1. On the first page
    // mid(4) therefore leaves just the history columns, whose values start at sub-item 3.
    static QStringList Captions(const TzqListView* list)
    {
        QStringList out;
        for (int i = 0; i < list->ColumnCount(); ++i)
            out << list->Column(i).Caption;
        return out;
    }

    // Ends with a slash: file names are appended directly, and chopped(1) gives the bare folder
    // path.
    QString stat;
    QDateTime clock;
    TzqOption saved;
};

TEST_F(Perform, ThePagesShowTheirRowsWithMarksAndHints)
{
    TfrmPerform* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "性能信息 - SCOTT @ ORCL");
    TzqListView* list = f->lstSysStat;
    EXPECT_EQ(Column(list, -1), QStringList({"   9", "  50", "   4"}));
    // CLASS is a sum of bits: 72 is 64 + 8 and yields both SQL and CACHE, while 8 alone yields
    // CACHE.
    EXPECT_EQ(Column(list, 0), QStringList({"USER ", "CACHE ", "CACHE SQL "}));
    EXPECT_EQ(list->Item(1).ImageIndex, 118) << "consistent gets is explained";
    EXPECT_EQ(list->Item(0).ImageIndex, -1);
    list->SetItemIndex(1);
    EXPECT_TRUE(list->toolTip().startsWith("针对BLOCK所要求的读取连贯性次数。\r\n"));
    // The hint follows the current row and has to be cleared on a row without an explanation.
    list->SetItemIndex(0);
    EXPECT_EQ(list->toolTip(), "");

    // Upper case finds the lower-case name, so the search ignores case.
    f->txtFind->setText("CONSISTENT");
    f->btnFind->click();
    EXPECT_EQ(Column(list, 1), QStringList({"consistent gets"}));

    f->pagStat->setCurrentWidget(f->tabSGASTAT);
    EXPECT_EQ(f->lstSGAStat->Count(), 0) << "the find text applies to the SGA page too";
    f->txtFind->clear();
    f->btnFind->click();
    ASSERT_EQ(Column(f->lstSGAStat, -1), QStringList({"", "shared pool"}));
    EXPECT_EQ(f->lstSGAStat->Item(1).ImageIndex, 118) << "the key is POOL, a blank and NAME";
    EXPECT_EQ(f->lstSGAStat->Item(0).ImageIndex, -1);
    EXPECT_TRUE(f->pagStat->isTabVisible(2));
    EXPECT_TRUE(f->pagStat->isTabVisible(3));
}

TEST_F(Perform, ASaveWritesTheFileAndItsHistoryColumnsFollow)
{
    TfrmPerform* f = Open();
    ASSERT_NE(f, nullptr);
    DialogResponder r;
    // Answers are used up in order: Yes to the question, OK to the message about the result.
    r.Answer(IDYES).Answer(IDOK);
    f->actSave->trigger();
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(0).text, "保存当前的性能信息吗？\r\n( 忽略提取条件、移出所有数据 )");
    EXPECT_EQ(r.Asked(1).text, "已成功保存。");
    EXPECT_EQ(LastAutoSave, clock);
    // The key is the number padded to four characters with the name directly behind it, no
    // separator between them.
    EXPECT_EQ(Read(stat + "SYSSTATORCL202405011345.log"),
              "   9session logical reads\t7000000000\r\n  50consistent gets\t1500\r\n   4user commits\t3\r\n");
    // The caption comes from the stamp in the file name: 202405011345 becomes 24/05/01 13:45.
    EXPECT_EQ(Captions(f->lstSysStat).mid(4), QStringList({"24/05/01 13:45"}));

    // A second save in the same minute; older saves of this and another database beside them.
    r.Answer(IDYES).Answer(IDOK);
    f->actSave->trigger();
    // The name for that minute is taken, so 01 is appended and the first file is kept.
    EXPECT_FALSE(Read(stat + "SYSSTATORCL20240501134501.log").isEmpty());
    // Lists the rows in another order than the page and lacks user commits, so joining by line
    // position would give wrong values.
    Write(stat + "SYSSTATORCL202404010800.log", "  50consistent gets\t1200\r\n   9session logical reads\t2000000000\r\n");
    Write(stat + "SYSSTATORCL202403010800.log", "  50consistent gets\t1000\r\n");
    Write(stat + "SYSSTATORCL202402010800.log", "  50consistent gets\t900\r\n");
    // Belongs to database ORCL2 but also begins with SYSSTATORCL. Taken for one of ORCL's, it
    // would be the newest file and push out a right one.
    Write(stat + "SYSSTATORCL2202406010800.log", "  50consistent gets\t1\r\n");
    // Five files of ORCL exist by now, so the limit drops the two oldest.
    f->txtLogCount->setText("3");
    f->actRefresh->trigger();
    EXPECT_EQ(Captions(f->lstSysStat).mid(4), QStringList({"24/05/01 13:45", "24/05/01 13:45", "24/04/01 08:00"}))
        << "the newest three, newest leftmost, ORCL2's left out";
    // Row "  50": the values join by key whatever the order of the file.
    EXPECT_EQ(f->lstSysStat->Item(1).SubItems.mid(2, 4), QStringList({"1500", "1500", "1500", "1200"}));
    EXPECT_EQ(f->lstSysStat->Item(0).SubItems.mid(2, 4), QStringList({"7000000000", "7000000000", "7000000000", "2000000000"}));

    f->chkInc->setChecked(true);
    // Each value has the next older one subtracted: 1500-1500, 1500-1500, 1500-1200. The last
    // column shown keeps its plain 1200, although an older file with 1000 lies in the folder.
    EXPECT_EQ(f->lstSysStat->Item(1).SubItems.mid(2, 4), QStringList({"0", "0", "300", "1200"}));
    EXPECT_EQ(f->lstSysStat->Item(0).SubItems.mid(2, 4), QStringList({"0", "0", "5000000000", "2000000000"}));

    f->txtLogCount->setText("0");
    f->actRefresh->trigger();
    // A count of zero leaves the four fixed columns and no history.
    EXPECT_EQ(f->lstSysStat->ColumnCount(), 4);
}

TEST_F(Perform, ASaveThatCannotWriteItsFileSaysSoAndShowsNoColumnForIt)
{
    TfrmPerform* f = Open();
    ASSERT_NE(f, nullptr);
    // The folder's place is taken by a file.
    QDir(stat).removeRecursively();
    // A file where the folder belongs makes the write fail whatever rights the test runs with.
    Write(stat.chopped(1), "not a folder");
    DialogResponder r;
    r.Answer(IDYES).Answer(IDOK);
    f->actSave->trigger();
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(1).text, "不能写入文件。\r\n" + stat + "SYSSTATORCL202405011345.log");
    // A failed save must not count as done, or the next automatic one would be put off.
    EXPECT_FALSE(LastAutoSave.isValid());
    EXPECT_EQ(f->lstSysStat->ColumnCount(), 4);
    // TearDown's removeRecursively works on folders, so this file would stay and block the saves
    // of later tests.
    QFile::remove(stat.chopped(1));
}

TEST_F(Perform, AChangedFileIsReadAgainAndASaveShowsTheIncrementsAsked)
{
    Write(stat + "SYSSTATORCL202404010800.log", "  50consistent gets\t1200\r\n");
    TfrmPerform* f = Open();
    ASSERT_NE(f, nullptr);
    TzqListView* list = f->lstSysStat;
    EXPECT_EQ(list->Item(1).SubItems.mid(2, 2), QStringList({"1500", "1200"}));

    // Another hand rewrites the file: a refresh shows what it holds now.
    Write(stat + "SYSSTATORCL202404010800.log", "  50consistent gets\t900\r\n   4user commits\t1\r\n");
    f->actRefresh->trigger();
    // The name is unchanged and the content is not, so values remembered by file name alone would
    // still show 1200.
    EXPECT_EQ(list->Item(1).SubItems.mid(2, 2), QStringList({"1500", "900"}));
    EXPECT_EQ(list->Item(2).SubItems.mid(2, 2), QStringList({"3", "1"}));

    // With increments shown, the page after a save shows increments too, over today's file first.
    f->chkInc->setChecked(true);
    DialogResponder r;
    r.Answer(IDYES).Answer(IDOK);
    f->actSave->trigger();
    ASSERT_EQ(r.Count(), 2);
    EXPECT_TRUE(f->chkInc->isChecked());
    // Today's file holds the current value, so the first increment is 1500-1500 = 0; then 1500-900
    // = 600, and the oldest column keeps 900.
    EXPECT_EQ(list->Item(1).SubItems.mid(2, 3), QStringList({"0", "600", "900"}));
    EXPECT_EQ(list->Item(2).SubItems.mid(2, 3), QStringList({"0", "2", "1"}));
}

TEST_F(Perform, ALargePageJoinsEveryFileByKeyOnThreadsAside)
{
    // Enough rows and files for the history to be read on threads of their own; each file lists
    // the rows backwards, one row missing from each and one text among the values.
    constexpr int kRows = 7000, kFiles = 10;
    const auto name = [](qint64 r) { return QStringLiteral("APP.T%1").arg(r); };
    // The bars are escaped because the pattern is a regular expression, where a bare bar separates
    // alternatives.
    server.OnMatch("^SELECT OWNER \\|\\| '.' \\|\\| OBJECT_NAME NAME")
        .Returns(zqtest::ResultSet::Generated("NAME VARCHAR2(61), OBJECT_TYPE VARCHAR2(18), TABLESPACE_NAME VARCHAR2(30), "
                                              "STATISTIC_NAME VARCHAR2(64), VALUE NUMBER",
                                              kRows, [&](qint64 r, zq::RowBuilder& o) {
                                                  o.setText(0, name(r));
                                                  o.setText(1, u"TABLE");
                                                  o.setText(2, u"USERS");
                                                  o.setText(3, u"logical reads");
                                                  o.setInt(4, 3000000000LL + 100 * r);
                                              }));
    // File f leaves out row f, has "n/a" in row 6999-f and otherwise holds 1000*r+f. File 9, for
    // example, lacks row 9, has the text in row 6990 and 5000009 in row 5000. Its name carries
    // 202401091009, so a higher f is a newer file.
    for (int f = 0; f < kFiles; ++f) {
        std::vector<std::pair<QString, QString>> lines;
        for (int r = kRows - 1; r >= 0; --r)
            if (r != f)
                lines.emplace_back(name(r) + "TABLEUSERSlogical reads", r == kRows - 1 - f ? "n/a" : QString::number(1000LL * r + f));
        ASSERT_TRUE(WritePerformHistory(stat + QString("SEGSTOBORCL2024010%1%2.log").arg(f).arg(1000 + f), lines));
    }
    TfrmPerform* f = Open();
    ASSERT_NE(f, nullptr);
    // Count and grouping are set before the page is turned to, as no refresh follows.
    f->txtLogCount->setText(QString::number(kFiles));
    // This grouping is the one that lists single objects, with the query scripted above and files
    // that begin with SEGSTOB.
    f->rdoGrouping->button(2)->setChecked(true);
    f->pagStat->setCurrentWidget(f->tabSegStat);
    TzqListView* list = f->lstSegStat;
    ASSERT_EQ(list->Count(), kRows);
    ASSERT_EQ(list->ColumnCount(), 5 + kFiles);
    // Turns a column into the file behind it: column 0 is file 9 and column 9 is file 0.
    const auto expected = [&](int r, int file) { // file 0: the newest, leftmost
        const int saved = kFiles - 1 - file;
        return r == saved ? QString() : r == kRows - 1 - saved ? QString("n/a") : QString::number(1000LL * r + saved);
    };
    // Counting the mismatches gives one failure with a number instead of up to 77000 messages,
    // 7000 rows of 11 values.
    int wrong = 0;
    for (int r = 0; r < kRows; ++r) {
        const QStringList cells = list->Item(r).SubItems;
        // value() yields an empty string past the end, so a row that is too short counts as wrong
        // instead of ending the run.
        wrong += cells.value(3) != QString::number(3000000000LL + 100 * r);
        for (int file = 0; file < kFiles; ++file)
            wrong += cells.value(4 + file) != expected(r, file);
    }
    EXPECT_EQ(wrong, 0);

    f->chkInc->setChecked(true);
    ASSERT_EQ(list->Count(), kRows);
    // Row 5000 is now 3000500000 and file 9 holds 5000009, which leaves 2995499991; neighbouring
    // files differ by 1.
    EXPECT_EQ(list->Item(5000).SubItems.mid(3, 3), QStringList({"2995499991", "1", "1"}));
    EXPECT_EQ(list->Item(0).SubItems.mid(3, 2), QStringList({"2999999991", "1"}));
    // Sub-items 12 and 13 are files 1 and 0. Row 0 is missing from file 0, so file 1 has nothing
    // to be subtracted from, and file 0 has no value to show.
    EXPECT_EQ(list->Item(0).SubItems.mid(12, 2), QStringList({"", ""})) << "nothing over a missing value";
    // Row 6998 has its text in file 1. That blanks the increment of file 2 over it and its own
    // over file 0, which still shows 6998000.
    EXPECT_EQ(list->Item(kRows - 2).SubItems.mid(11, 3), QStringList({"", "", "6998000"}))
        << "nothing over a text, nor for it; the oldest column keeps its value";

    // A save with the increments shown: today's file holds every row's value, and the page shows
    // the increments over it, then today's over the newest earlier file.
    DialogResponder r;
    r.Answer(IDYES).Answer(IDOK);
    f->actSave->trigger();
    ASSERT_EQ(r.Count(), 2);
    const QByteArray today = Read(stat + "SEGSTOBORCL202405011345.log");
    EXPECT_EQ(today.count("\r\n"), kRows);
    // The file gets the values themselves, 3000000000 for the first row, and not the increments on
    // display.
    EXPECT_TRUE(today.startsWith("APP.T0TABLEUSERSlogical reads\t3000000000\r\nAPP.T1TABLEUSERSlogical reads\t3000000100\r\n"));
    EXPECT_TRUE(today.endsWith("APP.T6999TABLEUSERSlogical reads\t3000699900\r\n"));
    ASSERT_EQ(list->Count(), kRows);
    EXPECT_EQ(list->Column(5).Caption, "24/05/01 13:45");
    // The new file pushes the older ones one place to the right: 3000500000 less itself is 0, and
    // today's file less file 9 gives the 2995499991 seen before.
    EXPECT_EQ(list->Item(5000).SubItems.mid(3, 3), QStringList({"0", "2995499991", "1"}));
}

TEST_F(Perform, OldFilesAreDeletedInTheirDialog)
{
    Write(stat + "SYSSTATORCL202404010800.log", "  50consistent gets\t1200\r\n");
    Write(stat + "SYSSTATORCL202403010800.log", "  50consistent gets\t1000\r\n");
    TfrmPerform* f = Open();
    ASSERT_NE(f, nullptr);
    DialogResponder r;
    QStringList shown;
    // shown is captured by reference, which holds because the dialog runs and closes inside the
    // trigger below.
    r.AnswerWith([&](QDialog& d) {
        auto& list = *static_cast<TfrmStatList&>(d).lstLog;
        for (int i = 0; i < list.count(); ++i)
            shown << list.item(i)->text();
        list.item(0)->setCheckState(Qt::Checked);
        d.accept();
    });
    f->actDelete->trigger();
    // The dialog lists the oldest first, the reverse of the page's columns, so the ticked item 0
    // is the March file.
    EXPECT_EQ(shown, QStringList({"24/03/01 08:00", "24/04/01 08:00"}));
    EXPECT_FALSE(QFile::exists(stat + "SYSSTATORCL202403010800.log"));
    EXPECT_TRUE(QFile::exists(stat + "SYSSTATORCL202404010800.log"));
    // The page drops the deleted file's column without a refresh being triggered.
    EXPECT_EQ(Captions(f->lstSysStat).mid(4), QStringList({"24/04/01 08:00"}));
}

TEST_F(Perform, ThePgaPageGoesToAWorkbookWithoutItsMarkColumn)
{
    QTemporaryDir out;
    // The export suggests its file here; the closing slash is needed because name and extension
    // are appended. TearDown restores the options.
    zqOption.ExcelDir = out.path() + "/";
    zqOption.ExcelExt = ".xlsx";
    TfrmPerform* f = Open();
    ASSERT_NE(f, nullptr);
    f->pagStat->setCurrentWidget(f->tabPGAStat);
    DialogResponder r;
    QString target;
    r.AnswerWith([&](QDialog& d) {
        // Accepts the suggested name as it is and keeps it, to check it and read the workbook
        // back.
        target = static_cast<QFileDialog&>(d).selectedFiles().value(0);
        d.accept();
    });
    r.Answer(IDOK);
    f->actExcel->trigger();
    ASSERT_EQ(r.Count(), 2);
    EXPECT_TRUE(target.endsWith("/PGASTAT.xlsx")) << target.toStdString();
    const zq::TWorkbookSheet sheet = zq::ReadWorkbookSheet(target);
    // Row 0 holds the headings. The name in cell 0 shows that the page's first column was left out
    // and the rest moved up.
    EXPECT_EQ(sheet.Cell(0, 0), "项目名");
    EXPECT_EQ(sheet.Cell(0, 1), "当前值");
    EXPECT_EQ(sheet.Cell(1, 0), "global memory bound");
    EXPECT_EQ(sheet.Cell(1, 1), "104857");
    EXPECT_EQ(sheet.Cell(2, 0), "over allocation count");
}

TEST_F(Perform, TheAutomaticSaveAtLogOff)
{
    // The role is set before connecting, and the assertion on DBAMODE below confirms that the
    // session took it up.
    server.SetDba(true);
    // The summary over all segments: name, type and tablespace are NULL, so the key shrinks to the
    // statistic's name.
    server.OnMatch("^SELECT NULL NAME, NULL OBJECT_TYPE, NULL TABLESPACE_NAME")
        .Returns("NAME VARCHAR2(60), OBJECT_TYPE VARCHAR2(18), TABLESPACE_NAME VARCHAR2(30), STATISTIC_NAME VARCHAR2(64), "
                 "V NUMBER", {{QVariant(), QVariant(), QVariant(), "logical reads", 77}});
    Connect();
    ASSERT_TRUE(connection->Session()->DBAMODE);
    zqOption.PerformMode = pmSave;
    zqOption.PerformDay = 30;

    // The question's Cancel keeps the connection.
    zqOption.PerformDialog = true;
    DialogResponder r;
    r.Answer(IDCANCEL);
    // Cancel is reported as an exception, so that a log-off in progress can stop; nothing may have
    // been written by then.
    EXPECT_THROW(TfrmPerform::AutoSave(connection->Session()), EAbort);
    EXPECT_EQ(r.Asked(0).text, "性能信息的自动保存设置为有效。。\r\n保存当前的性能信息吗？？");
    EXPECT_TRUE(QDir(stat).entryList(QDir::Files).isEmpty());

    // Without the question: four files, one per page.
    zqOption.PerformDialog = false;
    TfrmPerform::AutoSave(connection->Session());
    // entryList sorts by name, so the expected order is alphabetical and not that of the pages.
    EXPECT_EQ(QDir(stat).entryList(QDir::Files),
              QStringList({"PGASTATORCL202405011345.log", "SEGSTALORCL202405011345.log", "SGASTATORCL202405011345.log",
                           "SYSSTATORCL202405011345.log"}));
    EXPECT_EQ(Read(stat + "SEGSTALORCL202405011345.log"), "logical reads\t77\r\n");
    // POOL and NAME are joined without a blank here, unlike the key that looks up the hint.
    EXPECT_EQ(Read(stat + "SGASTATORCL202405011345.log"), "buffer_cache\t1000\r\nshared poolfree memory\t200\r\n");
    EXPECT_EQ(LastAutoSave, clock);

    // Not due again within the interval; due after it, with its question.
    TfrmPerform::AutoSave(connection->Session());
    EXPECT_EQ(QDir(stat).entryList(QDir::Files).size(), 4);
    // 31 days exceed the interval of 30, and the new date of 1 June keeps the names apart from the
    // first four files.
    clock = clock.addDays(31);
    zqOption.PerformDialog = true;
    r.Answer(IDYES).Answer(IDOK);
    A("actDBLogoff")->trigger();
    // The responder keeps counting: the earlier Cancel is number 0, the question 1 and the message
    // 2.
    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(r.Asked(1).text, "从上一次的自动保存开始已经过了30天了。。\r\n保存当前的性能信息吗？");
    EXPECT_EQ(r.Asked(2).text, "保存成功。");
    EXPECT_EQ(QDir(stat).entryList(QDir::Files).size(), 8);
}

TEST_F(Perform, YesterdayAndTodayAreComparedWithTheKeyboardAlone)
{
    Write(stat + "SYSSTATORCL202404301345.log", "  50consistent gets\t1200\r\n   9session logical reads\t6000000000\r\n");
    Connect();
    // The main menu: Alt+A, then Q.
    QTest::keyClick(main.get(), Qt::Key_A, Qt::AltModifier);
    QMenu* menu = nullptr;
    // The menu pops up through the event loop, so the test waits for it; the condition also stores
    // the pointer for the next key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }, zqtest::kWaitMs));
    QTest::keyClick(menu, Qt::Key_Q);
    TfrmPerform* f = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (f = Active<TfrmPerform>()); }, zqtest::kWaitMs));
    TzqListView* list = f->lstSysStat;
    ASSERT_EQ(Captions(list).mid(4), QStringList({"24/04/30 13:45"}));

    // Today's save: Alt+S and its question.
    DialogResponder r;
    r.Answer(IDYES).Answer(IDOK);
    // The menu took the activation while it was up: a desktop gives it back once the menu has
    // closed (here the test does).
    Activate();
    // A shortcut acts in the window that has the focus, so the list gets it before the key is
    // sent.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_S, Qt::AltModifier);
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(Captions(list).mid(4), QStringList({"24/05/01 13:45", "24/04/30 13:45"}));
    Activate(); // a desktop gives the activation back when the message box closes

    // Tab to the increments' box, Space ticks it.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The limit of 30 turns a box that Tab cannot reach into a failure instead of an endless loop.
    // Keys go to whichever widget has the focus at that moment.
    for (int i = 0; i < 30 && !f->chkInc->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(f->chkInc->hasFocus());
    QTest::keyClick(f->chkInc, Qt::Key_Space);
    ASSERT_TRUE(f->chkInc->isChecked());

    // Back in the list, Down to "consistent gets": today's value, today's increment over yesterday.
    for (int i = 0; i < 30 && !list->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    // Home makes the starting row certain, so a single Down lands on row 1.
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Down);
    const TzqListItem& row = list->Item(list->ItemIndex());
    EXPECT_EQ(row.SubItems.value(1), "consistent gets");
    // 1500-1500 = 0 over today's file, 1500-1200 = 300 over yesterday's, then yesterday's own
    // 1200.
    EXPECT_EQ(row.SubItems.mid(2, 3), QStringList({"0", "300", "1200"}));
    EXPECT_TRUE(list->toolTip().startsWith("针对BLOCK所要求的读取连贯性次数。"));
    QTest::keyClick(list, Qt::Key_Up);
    // The same sums one row up: 7000000000-6000000000 = 1000000000.
    EXPECT_EQ(list->Item(list->ItemIndex()).SubItems.mid(2, 3), QStringList({"0", "1000000000", "6000000000"}));

    // Alt+X closes the window.
    QTest::keyClick(list, Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Active<TfrmPerform>(); }, zqtest::kWaitMs));
}

// Inherits the whole setup and changes just the reported version, so a difference from Perform
// comes from that alone.
class Perform8 : public Perform {
protected:
    const char* Version() const override { return "8.1.7.0.0"; }
};

TEST_F(Perform8, OnlyTheFirstTwoPagesBeforeNine)
{
    TfrmPerform* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->pagStat->isTabVisible(0));
    EXPECT_TRUE(f->pagStat->isTabVisible(1));
    // Pages 2 and 3 are visible in the first test of Perform, which uses the default version.
    EXPECT_FALSE(f->pagStat->isTabVisible(2));
    EXPECT_FALSE(f->pagStat->isTabVisible(3));
}

} // namespace
