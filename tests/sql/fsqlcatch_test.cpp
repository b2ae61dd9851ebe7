// The SQL capture window on the test server with a trace folder of fixture files: the folder
// question, files chosen by modification time or by the checked sessions, the row texts, the
// explain hand-off, the workbook read back and the clipboard with a comma inside SQL.

#include "sql/fsqlcatch.h"

#include "app/zqopeners.h"
#include "objects/zqusercmd.h"
#include "platform/workbook.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "support/objectwindow.h"

#include <QAction>
#include <QClipboard>
#include <QDateEdit>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

using zqtest::ObjectWindowTest;

namespace {

const QString kSep = QStringLiteral("=====================");
// The scripted server answers by statement text, so this must match the query the capture window
// sends, down to the spacing.
const QString kUserSessions = QStringLiteral(
    "SELECT SID, STATUS, USERNAME, SCHEMANAME, OSUSER, MACHINE, PROGRAM, SERIAL#, COMMAND FROM V$SESSION WHERE TYPE = 'USER'");
const QString kSessionColumns = QStringLiteral(
    "SID NUMBER, STATUS VARCHAR2(8), USERNAME VARCHAR2(30), SCHEMANAME VARCHAR2(30), OSUSER VARCHAR2(30), "
    "MACHINE VARCHAR2(64), PROGRAM VARCHAR2(64), SERIAL# NUMBER, COMMAND NUMBER");

// A trace of one session that ran sql n times (one EXEC line each, 2 s CPU, 3 rows per run).
QStringList Trace(const QString& session, const QString& sql, int n)
{
    // The two header lines tie the file to a session: the number before .9 is the SID shown in the
    // first column of a row. Anything that appends a second trace to the same file has to drop
    // these two lines.
    QStringList lines{QStringLiteral("/u01/trace/x.trc"), QStringLiteral("*** SESSION ID:(") + session + QStringLiteral(".9) 2024-01-01 10:00:00.000")};
    // Each run repeats the whole cursor block. The times are in microseconds, so c=2000000 and
    // e=2500000 show as 2.0000 and 2.5000 seconds, and p, cr, cu and r follow as 1.0, 2.0, 0.0 and
    // 3.0.
    for (int i = 0; i < n; ++i)
        lines << kSep << QStringLiteral("PARSING IN CURSOR #1234 len=1") << sql << QStringLiteral("END OF STMT")
              << QStringLiteral("EXEC #1234:c=2000000,e=2500000,p=1,cr=2,cu=0,mis=0,r=3,dep=0,og=1,tim=1");
    return lines;
}

// Gives each test a database with two user sessions, 101 and 12, and an empty trace folder already
// assigned to it. The SIDs are the ones the tests pass to Trace, so files and session rows can be
// matched.
class CaptureWindow : public ObjectWindowTest {
protected:
    void SetUp() override
    {
        ObjectWindowTest::SetUp();
        server.On(kUserSessions)
            .Returns(kSessionColumns, {{101, "ACTIVE", "SCOTT", "SCOTT", "ann", "pc1", "app.exe", 7, 3},
                                       {12, "INACTIVE", "HR", "HR", "bob", "pc2", "sqlplus", 4321, 0}});
        // An entry has the form database=folder with a closing slash; TraceFolder looks the folder
        // up by the database name.
        TrcOption.Path = {QStringLiteral("ORCL=") + traces.path() + QStringLiteral("/")};
        zqOption.PasteDialog = false;
    }
    void TearDown() override
    {
        // The options are global, so without this reset the next test would inherit a folder that
        // is deleted together with this fixture.
        TrcOption = TTrcOption();
        ObjectWindowTest::TearDown();
    }
    // Writes a trace file and backdates it when asked. A failed open leaves only this helper, not
    // the calling test, because ASSERT_TRUE merely returns from the function it stands in.
    void WriteTrace(const QString& name, const QStringList& lines, const QDateTime& written = QDateTime::currentDateTime())
    {
        QFile f(traces.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join(QStringLiteral("\n")).toUtf8());
        // The buffer must reach the disk before the time is set; a write left over for the closing
        // of the file would move the modification time back to now.
        f.flush();
        f.setFileTime(written, QFileDevice::FileModificationTime);
    }
    // The pointer stays null when the constructor throws, which is why callers assert on it before
    // using the window.
    TfrmSQLCatch* Open()
    {
        TfrmSQLCatch* c = nullptr;
        Guarded([&] { c = new TfrmSQLCatch(w->Session()); });
        return c;
    }
    // Joins caption and columns with bars in list order: SID, number of runs, the six figures,
    // then the SQL. A whole row can then be compared as one string.
    QStringList Rows(TfrmSQLCatch* c) const
    {
        QStringList rows;
        for (int i = 0; i < c->lstTrace->Count(); ++i)
            rows << (QStringList{c->lstTrace->Item(i).Caption} + c->lstTrace->Item(i).SubItems).join(QStringLiteral("|"));
        return rows;
    }

    QTemporaryDir traces;
};

TEST_F(CaptureWindow, AsksForTheFolderOnceAndReadsFilesWrittenSinceTheFromTime)
{
    // Undoes the folder set in SetUp, since the window asks only when its database has none.
    TrcOption.Path.clear();
    {
        DialogResponder r;
        QStringList buttons;
        r.AnswerWith([&](QDialog& d) { // the folder question, cancelled
            // The captions are collected while the dialog still exists; they are sorted later so
            // that the order of the child widgets does not matter.
            for (const QPushButton* b : d.findChildren<QPushButton*>())
                buttons << b->text();
            d.reject();
        });
        // Cancelling the question does not stop the window from opening. It only leaves the path
        // empty, so the next opening asks again.
        TfrmSQLCatch* c = Open();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(r.Asked(0).caption, QStringLiteral("选择跟踪文件的保存目录"));
        buttons.sort();
        EXPECT_EQ(buttons, QStringList({"取消", "选择(&C)"})) << "the folder picker speaks the program's language";
        EXPECT_EQ(c->windowTitle(), QStringLiteral("SQL捕捉 - ") + w->Session()->ConnectionText());
        EXPECT_TRUE(TrcOption.Path.isEmpty());
        c->parentWidget()->close();
    }
    // Two fresh files from different sessions and one written two days ago, which the from date
    // set further down must leave out.
    WriteTrace("new.trc", Trace("12", "SELECT * FROM EMP", 3));
    WriteTrace("other.trc", Trace("101", "UPDATE EMP SET SAL = 1", 1));
    WriteTrace("old.trc", Trace("12", "SELECT OLD FROM T", 1), QDateTime::currentDateTime().addDays(-2));
    DialogResponder r;
    r.AnswerWith([this](QDialog& d) {
        // Selecting the folder itself after entering its directory makes it the chosen result when
        // the dialog is accepted.
        auto& f = static_cast<QFileDialog&>(d);
        f.setDirectory(traces.path());
        f.selectFile(traces.path());
        d.accept();
    });
    // Opened from the main menu, after the question the window is in front and takes the keys.
    main->findChild<QAction*>("actViewSQLCatch")->trigger();
    QMdiSubWindow* frame = main->mdiArea->activeSubWindow();
    ASSERT_NE(frame, nullptr);
    auto* c = qobject_cast<TfrmSQLCatch*>(frame->widget());
    ASSERT_NE(c, nullptr) << "the connection window stays in front";
    // Once the question has closed, the desktop gives the main window back its activation (here
    // the test does, whether or not the platform had activated the question) and the keys go to
    // the capture window.
    ASSERT_TRUE(zqtest::ActivateWindow(main.get()));
    EXPECT_TRUE(c->isAncestorOf(QApplication::focusWidget()));
    // The picked path has no closing slash, but the stored folder does.
    EXPECT_EQ(TraceFolder(TrcOption.Path, "ORCL"), traces.path() + "/");
    // Yesterday is later than the time of old.trc and earlier than that of the two new files at
    // any hour, so the result does not depend on when the test runs.
    c->dtpFromDate->setDate(QDate::currentDate().addDays(-1));
    c->actRefresh->trigger();
    QStringList rows = Rows(c);
    rows.sort();
    // Three runs collapse into one row with the count 3, while CPU stays at 2.0000 and not 6.0000:
    // the figures are averages per run.
    EXPECT_EQ(rows, (QStringList{"101|1|2.0000|2.5000|1.0|2.0|0.0|3.0|UPDATE EMP SET SAL = 1",
                                 "12|3|2.0000|2.5000|1.0|2.0|0.0|3.0|SELECT * FROM EMP"}));
    EXPECT_TRUE(c->actExcel->isEnabled());
}

TEST_F(CaptureWindow, RowsOpenAsPlansAndGoToAWorkbookAndTheClipboard)
{
    // Dropping the second header puts both statements into one file of session 12. The quoted name
    // with a comma inside is there for the clipboard check.
    WriteTrace("a.trc", Trace("12", "SELECT A, B FROM \"T,1\"", 1) + Trace("12", "SELECT 2 FROM DUAL", 2).mid(2));
    QString opened;
    bool explain = false;
    // The openers are global and the replacement captures locals by reference, so the saved one
    // has to be put back before this test returns.
    const auto saved = Openers().SQLWindow;
    Openers().SQLWindow = [&](TzqSession*, const QString& text, bool e) {
        opened = text;
        explain = e;
    };
    TfrmSQLCatch* c = Open();
    ASSERT_NE(c, nullptr);
    c->actRefresh->trigger();
    ASSERT_EQ(c->lstTrace->Count(), 2);
    // Rows alone are not enough to enable the plan action; one has to be selected.
    EXPECT_FALSE(c->actExplan->isEnabled());
    c->lstTrace->SetItemIndex(0);
    EXPECT_TRUE(c->actExplan->isEnabled());
    c->actExplan->trigger();
    EXPECT_EQ(opened, QStringLiteral("SELECT A, B FROM \"T,1\""));
    EXPECT_TRUE(explain);
    // without the mouse: Enter on the row
    opened.clear();
    c->lstTrace->SetItemIndex(1);
    QTest::keyClick(c->lstTrace, Qt::Key_Return);
    Openers().SQLWindow = saved;
    EXPECT_EQ(opened, QStringLiteral("SELECT 2 FROM DUAL"));

    // the index adviser, analysing the row's statement at once
    const auto savedAdviser = Openers().IndexAdviser;
    bool analyse = false;
    Openers().IndexAdviser = [&](TzqSession*, const QString& sql, bool a) {
        opened = sql;
        analyse = a;
    };
    c->lstTrace->SetItemIndex(0);
    ASSERT_TRUE(c->actIndexAdviser->isEnabled());
    c->actIndexAdviser->trigger();
    Openers().IndexAdviser = savedAdviser;
    EXPECT_EQ(opened, QStringLiteral("SELECT A, B FROM \"T,1\""));
    EXPECT_TRUE(analyse);

    zqOption.PasteColumn = 1;
    {
        DialogResponder r;
        r.Answer(IDOK);
        c->actCopy->trigger();
        EXPECT_EQ(r.Asked(0).text, QStringLiteral("已经输出到剪切板。"));
    }
    // The field holding a comma and quotes is wrapped in quotes and its inner quotes are doubled,
    // while the plain second statement stays bare. Each row ends with CR LF and no heading line is
    // written.
    EXPECT_EQ(QApplication::clipboard()->text(),
              "12,1,2.0000,2.5000,1.0,2.0,0.0,3.0,\"SELECT A, B FROM \"\"T,1\"\"\"\r\n"
              "12,2,2.0000,2.5000,1.0,2.0,0.0,3.0,SELECT 2 FROM DUAL\r\n");

    const QString target = dir.path() + "/c.xlsx";
    QString proposed;
    {
        DialogResponder r;
        // The save dialog is question 0 and the closing message question 1. The name the window
        // offered is kept in proposed before the target replaces it.
        zqtest::AnswerSaveDialog(r, target, &proposed);
        r.Answer(IDOK);
        c->actExcel->trigger();
        EXPECT_EQ(r.Asked(1).text, QStringLiteral("已经输出到文件。"));
    }
    EXPECT_EQ(QFileInfo(proposed).fileName(), "SQLCATCH" + zqOption.ExcelExt.toLower());
    // Rows and columns count from zero with the headings in row 0, so cell (2, 1) is the run count
    // of the second statement.
    const zq::TWorkbookSheet s = zq::ReadWorkbookSheet(target);
    EXPECT_EQ(s.Cell(0, 0), "SID");
    EXPECT_EQ(s.Cell(0, 8), "SQL");
    EXPECT_EQ(s.Cell(1, 0), "12");
    EXPECT_EQ(s.Cell(2, 1), "2");
    EXPECT_EQ(s.Cell(1, 8), "SELECT A, B FROM \"T,1\"");
}

TEST_F(CaptureWindow, ChosenSessionsReadTheirOwnTraceFilesFoundIgnoringCase)
{
    // From 11g the server names the file: its own path, of which the name counts.
    server.On(kTraceFileSQL).Answers([](const zqtest::Call& call) {
        zqtest::Reply reply;
        // The bound SID decides the answer: 12 gets the 4242 file, any other session the 777 file.
        // The directory in the reply is not the local trace folder.
        reply.result = zqtest::ResultSet("TRACEFILE VARCHAR2(200)",
                                         {{call.binds.value("SID").toString() == "12" ? "/u01/diag/trace/orcl_ora_4242.trc"
                                                                                     : "/u01/diag/trace/orcl_ora_777.trc"}});
        return reply;
    });
    // Upper case on disk against lower case from the server: on a case-sensitive file system an
    // exact lookup would miss it.
    WriteTrace("ORCL_ORA_4242.trc", Trace("12", "SELECT MINE FROM T", 1));
    WriteTrace("orcl_ora_777.trc", Trace("101", "SELECT OTHER FROM T", 1));
    TfrmSQLCatch* c = Open();
    ASSERT_NE(c, nullptr);
    c->rdoChosenSessions->setChecked(true);
    EXPECT_TRUE(c->lstSession->CheckBoxes());
    // nothing checked: an empty list
    c->actRefresh->trigger();
    EXPECT_EQ(c->lstTrace->Count(), 0);
    // The row is searched by SID because the list order is not assumed, and trimmed because
    // captions may be padded.
    for (int i = 0; i < c->lstSession->Count(); ++i)
        if (c->lstSession->Item(i).Caption.trimmed() == "12")
            c->lstSession->SetChecked(i, true);
    c->actRefresh->trigger();
    EXPECT_EQ(Rows(c), QStringList{"12|1|2.0000|2.5000|1.0|2.0|0.0|3.0|SELECT MINE FROM T"});
    // Only the checked session gets an image; 101 keeps -1 although its trace file lies in the
    // folder too.
    for (int i = 0; i < c->lstSession->Count(); ++i)
        EXPECT_EQ(c->lstSession->Item(i).ImageIndex, c->lstSession->Item(i).Caption.trimmed() == "12" ? 104 : -1);
}

} // namespace
