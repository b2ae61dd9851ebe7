/*
 * Checks how a DDL script, held as a list of lines, is cut into statements, previewed, run against
 * a scripted server, and taken through both windows by RunDDLScript. Dialogs are driven from
 * within: a DialogResponder is given its answers before the call that opens a dialog, and uses
 * them in the order queued, nested dialogs included. The run window is reached through
 * TfrmDDLExec::Instance(), so a test that leaves it open has to close it and call WaitProc before
 * it ends. The options in zqOption are global and decide whether the preview appears and whether
 * the run window closes by itself.
 */
#include "frames/fddlexec.h"
#include "frames/fddlpreview.h"

#include "framefixture.h"

#include "app/zqdialogs.h"
#include "app/zqopeners.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "core/zqtextfile.h"
#include "support/ddlrun.h"
#include "support/dialogresponder.h"
#include "support/hostilesql.h"

#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

namespace {

class DDLWindows : public FrameTest {
protected:
    // The statements of the script that reached the server, as it logs them.
    QStringList Ran() const
    {
        // Keeps the statements that begin with one of these verbs, so a query such as a SELECT
        // sent by the session does not disturb the comparisons. simplified() then folds line
        // breaks and runs of blanks: "CREATE USER U\r\n  IDENTIFIED BY s3cret\r\n" is compared as
        // "CREATE USER U IDENTIFIED BY s3cret".
        QStringList ran;
        for (const QString& s : server.Statements().filter(QRegularExpression("^(CREATE|DROP|ALTER|GRANT|INSERT)")))
            ran << s.simplified();
        return ran;
    }
    static QString LogText()
    {
        // Instance() is null once the window has gone, and the log then reads as empty. A test
        // that compares the log must therefore keep the window open.
        return TfrmDDLExec::Instance() ? TfrmDDLExec::Instance()->txtLog->text() : QString();
    }
    static bool Closed() { return !TfrmDDLExec::Instance() || !TfrmDDLExec::Instance()->isVisible(); }
    int IntValue(const QString& key, const QString& name)
    {
        TzqRegistry reg;
        // A key that does not open gives -1, the same as the default passed to GetInteger, so a
        // check for a width above 0 fails in either case.
        return reg.OpenKey(kRegRoot + key, false) ? reg.GetInteger(name, -1) : -1;
    }
};

TfrmDDLPreview& Preview(QDialog& d)
{
    auto* p = qobject_cast<TfrmDDLPreview*>(&d);
    // Throws instead of using ASSERT_NE, because a fatal gtest assertion returns without a value
    // and this function has to return a reference.
    if (!p)
        throw std::runtime_error("not the preview");
    return *p;
}

// A file dialog answered with a path, or cancelled with an empty one.
std::function<void(QDialog&)> ChooseFile(const QString& path)
{
    // The path is captured by value because the handler runs long after ChooseFile has returned.
    return [path](QDialog& d) {
        auto* fd = qobject_cast<QFileDialog*>(&d);
        ASSERT_NE(fd, nullptr);
        EXPECT_EQ(fd->windowTitle(), "SQL语句的保存");
        if (path.isEmpty()) {
            fd->reject();
            return;
        }
        fd->selectFile(path);
        // QFileDialog makes done() protected, so the call goes through the QDialog base, where it
        // is public. Ending the dialog this way also skips the checks in QFileDialog's accept(),
        // which lets a test hand over a path that cannot be written.
        static_cast<QDialog*>(fd)->done(QDialog::Accepted);
    };
}

using zqtest::WhenStopped;

TEST(TakeStatement, EndsAStatementOnlyAtALineThatIsExactlyASlash)
{
    // Traced: the two leading slashes give two empty statements. " /" and "/ " carry a blank and
    // stay as text, so the third statement has five lines, the empty one included. The slash right
    // after its end gives another empty statement, the two blank lines are returned as they are,
    // and LAST ends with the list, without a slash.
    QStringList script{"/", "/", "CREATE A", "  (X NUMBER)", " /", "/ ", "", "/", "/", "", "  ", "/", "LAST"};
    QList<QStringList> taken;
    // TakeStatement removes what it returns, together with the slash that ended it. The loop ends
    // because even an empty statement uses up its slash line.
    while (!script.isEmpty())
        taken << TakeStatement(script);
    EXPECT_EQ(taken, (QList<QStringList>{{},
                                         {},
                                         {"CREATE A", "  (X NUMBER)", " /", "/ ", ""},
                                         {},
                                         {"", "  "},
                                         {"LAST"}}));
}

TEST_F(DDLWindows, PreviewOffReturnsAtOnceAndTouchesNothing)
{
    zqOption.ShowDDL = false;
    const QStringList script{"CREATE USER U IDENTIFIED BY pw", "/"};
    QStringList copy = script;
    // No answer is queued here; the count of 0 below shows that no dialog was opened.
    DialogResponder none;
    EXPECT_TRUE(TfrmDDLPreview::ShowWindow(copy, "S", "N"));
    EXPECT_EQ(copy, script);
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(DDLWindows, PreviewCaptionsFileNamesAndCancel)
{
    zqOption.ShowDDL = true;
    // The schema and a dot are put in front when the schema is not empty. The rebuild title
    // replaces the whole caption, schema included, and gives "script" as the file name, but there
    // the schema is still put in front: SCOTT yields "SCOTT.script.sql".
    struct Case {
        QString schema, name, caption, file;
    } cases[] = {
        {"SCOTT", "EMP_IX", "SCOTT.EMP_IX 的编译", "SCOTT.EMP_IX.sql"},
        {"", "APP_USER", "APP_USER 的编译", "APP_USER.sql"},
        {"", kIndexRebuildTitle, "消除索引的碎片执行", "script.sql"},
        {"SCOTT", kIndexRebuildTitle, "消除索引的碎片执行", "SCOTT.script.sql"},
    };
    for (const Case& c : cases) {
        DialogResponder r;
        // Copied out while the dialog is open, since the preview cannot be asked once ShowWindow
        // has returned.
        QString caption, file;
        r.AnswerWith([&](QDialog& d) {
            caption = d.windowTitle();
            file = Preview(d).DefaultFileName();
            EXPECT_TRUE(Preview(d).txtLog->isReadOnly());
            QTest::mouseClick(Preview(d).btnCancel, Qt::LeftButton);
        });
        QStringList script{"ALTER INDEX X REBUILD", "/"};
        EXPECT_FALSE(TfrmDDLPreview::ShowWindow(script, c.schema, c.name));
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(script, QStringList({"ALTER INDEX X REBUILD", "/"}));
    }
    // The geometry is kept after a cancel too; the close box cancels as well.
    EXPECT_GT(IntValue("\\GUI\\SQLPREVIEW", "Width"), 0);
    DialogResponder r;
    r.AnswerWith([](QDialog& d) { d.close(); });
    QStringList script{"X"};
    EXPECT_FALSE(TfrmDDLPreview::ShowWindow(script, "", "N"));
}

TEST_F(DDLWindows, PreviewShowsAndSavesPasswordsMaskedButLeavesTheScriptAlone)
{
    zqOption.ShowDDL = true;
    zqOption.Encoding = 2; // UTF-8
    const QString path = zqtest::TestDir() + "/out.sql";
    const QStringList script{"CREATE USER 张三 IDENTIFIED BY secret1", "/", "GRANT CONNECT TO 张三", "/"};
    QStringList list = script;
    // The dialogs are numbered in the order they open: preview 0, cancelled file dialog 1, second
    // file dialog 2, completion message 3. The last three open while the preview's own handler is
    // still running, so their answers must be queued before ShowWindow is called.
    DialogResponder r;
    QString shown;
    r.AnswerWith([&](QDialog& d) {
        shown = Preview(d).txtLog->text();
        QTest::mouseClick(Preview(d).btnSave, Qt::LeftButton);   // cancelled: nothing happens
        QTest::mouseClick(Preview(d).btnSave, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible()); // saving neither confirms nor cancels
        QTest::mouseClick(Preview(d).btnOK, Qt::LeftButton);
    });
    r.AnswerWith(ChooseFile({}));
    r.AnswerWith(ChooseFile(path)).Answer(IDOK);
    EXPECT_TRUE(TfrmDDLPreview::ShowWindow(list, "", "张三"));
    EXPECT_EQ(list, script);
    // The memo joins its lines with "\n" and has none after the last line, while the file ends its
    // lines with "\r\n", the last one included. The password is masked in both, but the list keeps
    // secret1, which is what a later run has to send.
    EXPECT_EQ(shown, "CREATE USER 张三 IDENTIFIED BY ********\n/\nGRANT CONNECT TO 张三\n/");
    EXPECT_EQ(r.Asked(3).text, "SQL语句的保存已经完成。");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              "CREATE USER 张三 IDENTIFIED BY ********\r\n/\r\nGRANT CONNECT TO 张三\r\n/\r\n");
}

// Under ANSI a character GBK lacks goes out in UTF-8 with its mark when the user agrees, never as
// "?"; No writes nothing. A UTF-16 file carries its mark. Each reads back as it was shown.
TEST_F(DDLWindows, PreviewSaveKeepsEveryCharacterAndReadsBackAsWritten)
{
    zqOption.ShowDDL = true;
    const QString path = zqtest::TestDir() + "/kept.sql";
    const QStringList script{"COMMENT ON TABLE T IS 'Trương ✔'", "/"};
    const QString text = "COMMENT ON TABLE T IS 'Trương ✔'\r\n/\r\n";
    const zq::TextEncoding& le = zq::TextEncoding::of(zq::TextEncoding::Utf16LE);
    const zq::TextEncoding& be = zq::TextEncoding::of(zq::TextEncoding::Utf16BE);
    // An empty bytes field means that no file may exist afterwards. The two cases with option 0
    // differ just in the answer to the UTF-8 question; the UTF-16 cases can hold the text and go
    // straight to the result message.
    const struct {
        int option;
        int answer; // to the question whether to save in UTF-8; 0: not asked
        QByteArray bytes;
    } cases[] = {
        {0, IDNO, {}},
        {0, IDYES, "\xEF\xBB\xBF" + text.toUtf8()},
        {3, 0, le.preamble() + le.encode(text)},
        {4, 0, be.preamble() + be.encode(text)},
    };
    for (const auto& c : cases) {
        // Starts without the file, so that what is found afterwards comes from this save and not
        // from the case before.
        QFile::remove(path);
        zqOption.Encoding = c.option;
        QStringList list = script;
        DialogResponder r;
        r.AnswerWith([](QDialog& d) {
            QTest::mouseClick(Preview(d).btnSave, Qt::LeftButton);
            QTest::mouseClick(Preview(d).btnOK, Qt::LeftButton);
        });
        r.AnswerWith(ChooseFile(path));
        // The question is queued only where it is expected, which shifts the later indexes. With
        // it the order is preview 0, file dialog 1, question 2, result 3; without it the result
        // message is number 2.
        if (c.answer)
            r.Answer(c.answer);
        r.Answer(IDOK); // what the save did
        EXPECT_TRUE(TfrmDDLPreview::ShowWindow(list, "", "T"));
        if (c.answer) {
            EXPECT_EQ(r.Asked(2).text, TextFileWidenQuestion(path));
        }
        if (c.answer == IDNO) {
            EXPECT_EQ(r.Asked(3).text, "没有输出到文件。");
        }
        if (c.bytes.isEmpty()) {
            EXPECT_FALSE(QFile::exists(path)) << c.option;
            continue;
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.bytes) << c.option;
        // With option 0 and the answer Yes the file is UTF-8, so getting the script back depends
        // on the reader recognising the mark at its start.
        EXPECT_EQ(ReadTextLines(path, GetTextEncoding()), script) << c.option;
    }
}

TEST_F(DDLWindows, PreviewSaveThatFailsShowsTheErrorAndStaysOpen)
{
    zqOption.ShowDDL = true;
    // An empty regular file takes the name that the path below uses as a folder, so opening
    // out.sql for writing has to fail.
    QFile blocker(zqtest::TestDir() + "/afile");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = zqtest::TestDir() + "/afile/out.sql"; // a folder that is a file
    DialogResponder r;
    bool openAfter = false;
    r.AnswerWith([&](QDialog& d) {
        QTest::mouseClick(Preview(d).btnSave, Qt::LeftButton);
        // Noted before the click on OK, which closes the preview and would hide whether the failed
        // save had closed it already. OK still confirms after the failure, so ShowWindow returns
        // true.
        openAfter = d.isVisible();
        QTest::mouseClick(Preview(d).btnOK, Qt::LeftButton);
    });
    r.AnswerWith(ChooseFile(path)).Answer(IDOK);
    QStringList list{"DROP TABLE T"};
    EXPECT_TRUE(TfrmDDLPreview::ShowWindow(list, "S", "T"));
    EXPECT_TRUE(openAfter);
    EXPECT_TRUE(r.Asked(2).text.contains("afile/out.sql"));
    // The mask leaves the icon bits of the message box flags, so the button bits do not matter to
    // the comparison.
    EXPECT_EQ(r.Asked(2).flags & 0xF0, MB_ICONERROR);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(DDLWindows, CleanRunClosesByItselfAndFreesTheMainWindow)
{
    zqOption.CloseDDL = true;
    TfrmObject* owner = Logon();
    // Holds two ordinary statements, one made of an empty line, and a last one without a slash.
    // The empty one is dropped and the last one still runs, so three reach the server.
    QStringList script{"CREATE TABLE A (X NUMBER)", "/", "CREATE TABLE B (X NUMBER)", "/", "", "/",
                       "CREATE TABLE C (X NUMBER)"};
    EXPECT_EQ(TfrmDDLExec::ShowWindow(owner->Session(), script), 0);
    // Fails only if the main window is enabled while the run window is still visible. A run window
    // that is already hidden or gone passes, since closing may not have finished yet.
    EXPECT_FALSE(main->isEnabled() && TfrmDDLExec::Instance() && TfrmDDLExec::Instance()->isVisible());
    // Waits for the closing to finish; the checks on Instance() and on the main window hold only
    // after that.
    TfrmDDLExec::WaitProc();
    EXPECT_EQ(TfrmDDLExec::Instance(), nullptr);
    EXPECT_TRUE(script.isEmpty());
    EXPECT_EQ(Ran(), QStringList({"CREATE TABLE A (X NUMBER)", "CREATE TABLE B (X NUMBER)", "CREATE TABLE C (X NUMBER)"}));
    EXPECT_TRUE(main->isEnabled());
    EXPECT_EQ(main->cursor().shape(), Qt::ArrowCursor);
    EXPECT_GT(IntValue("\\GUI\\LOG", "Width"), 0);
}

TEST_F(DDLWindows, StopAtAnErrorKeepsTheRestAndResumes)
{
    zqOption.CloseDDL = true;
    TfrmObject* owner = Logon();
    server.OnMatch("^DROP TABLE B").Fails(942, "table or view does not exist");
    QStringList script{"CREATE TABLE A (X NUMBER)", "/", "DROP TABLE B", "/", "CREATE TABLE C (X NUMBER)"};
    // A stop at an error leaves ShowWindow by EAbort, but the window stays and goes on using the
    // caller's list: the click on btnOK further down empties this very variable. The list must
    // therefore live as long as the window can resume.
    EXPECT_THROW(TfrmDDLExec::ShowWindow(owner->Session(), script), EAbort);
    TfrmDDLExec* w = TfrmDDLExec::Instance();
    ASSERT_NE(w, nullptr);
    // The failed DROP has already been taken off the list, so resuming goes on with CREATE TABLE C
    // and does not try the DROP again.
    EXPECT_EQ(script, QStringList({"CREATE TABLE C (X NUMBER)"}));
    EXPECT_EQ(Ran(), QStringList({"CREATE TABLE A (X NUMBER)", "DROP TABLE B"}));
    EXPECT_EQ(LogText(), "CREATE TABLE A (X NUMBER)\n《正常结束》\n\nDROP TABLE B\n《错误》\n"
                         "ORA-00942: table or view does not exist\n\n");
    EXPECT_FALSE(main->isEnabled());
    EXPECT_TRUE(w->btnOK->isEnabled());
    EXPECT_TRUE(w->btnOK->hasFocus());

    // Closing now asks, No the default; No keeps the window.
    {
        DialogResponder r;
        r.Answer(IDNO);
        w->close();
        EXPECT_EQ(r.Asked(0).text, "终止处理吗？");
        EXPECT_EQ(r.Asked(0).defaultButton, IDNO);
        EXPECT_TRUE(w->isVisible());
    }
    // The rest of the script runs inside this click, so the list and the log can be checked right
    // after it. The error from before the stop still counts in the total.
    QTest::mouseClick(w->btnOK, Qt::LeftButton);
    EXPECT_TRUE(script.isEmpty());
    EXPECT_TRUE(LogText().endsWith("CREATE TABLE C (X NUMBER)\n《正常结束》\n\n脚本运行结束。\n错误: 1 件\n"));
    EXPECT_EQ(w->btnCancel->text(), "退出(&X)");
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 1);
    // Errors keep the window open; once finished it closes without a question.
    EXPECT_TRUE(w->isVisible());
    {
        DialogResponder none;
        QTest::mouseClick(w->btnCancel, Qt::LeftButton);
    }
    TfrmDDLExec::WaitProc();
    EXPECT_EQ(TfrmDDLExec::Instance(), nullptr);
    EXPECT_TRUE(main->isEnabled());
}

TEST_F(DDLWindows, WithoutStopOnErrorEveryStatementRunsAndTheCountIsReturned)
{
    zqOption.CloseDDL = true;
    TfrmObject* owner = Logon();
    server.OnMatch("^DROP").Fails(942, "table or view does not exist");
    QStringList script{"DROP TABLE A", "/", "DROP TABLE B", "/", "CREATE TABLE C (X NUMBER)"};
    // The box is unticked before the run starts: the first log line gives the chance.
    QTimer::singleShot(0, [] { TfrmDDLExec::Instance()->chkErrorStop->setChecked(false); });
    // The return value is the number of failed statements, here the two DROPs. CloseDDL is on, yet
    // the window stays open because there were errors.
    EXPECT_EQ(TfrmDDLExec::ShowWindow(owner->Session(), script), 2);
    EXPECT_EQ(Ran().size(), 3);
    EXPECT_TRUE(TfrmDDLExec::Instance()->isVisible());
    TfrmDDLExec::Instance()->close();
    TfrmDDLExec::WaitProc();
    EXPECT_TRUE(main->isEnabled());
}

TEST_F(DDLWindows, LockedStopOnErrorCannotBeUnticked)
{
    TfrmObject* owner = Logon();
    server.OnMatch("^INSERT").Fails(1, "unique constraint violated");
    // The order matters here: if the copy fails and the DROP still ran, the rows would be lost.
    // Passing true as the third argument locks the stop on.
    QStringList script{"INSERT INTO T_BAK SELECT * FROM T", "/", "DROP TABLE T"};
    EXPECT_THROW(TfrmDDLExec::ShowWindow(owner->Session(), script, true), EAbort);
    TfrmDDLExec* w = TfrmDDLExec::Instance();
    EXPECT_TRUE(w->chkErrorStop->isChecked());
    EXPECT_FALSE(w->chkErrorStop->isEnabled());
    EXPECT_EQ(Ran(), QStringList({"INSERT INTO T_BAK SELECT * FROM T"}));
    EXPECT_EQ(script, QStringList({"DROP TABLE T"}));
    DialogResponder r;
    // DROP TABLE T is still waiting in the list, so closing asks first and needs a Yes.
    r.Answer(IDYES);
    w->close();
    TfrmDDLExec::WaitProc();
    EXPECT_TRUE(main->isEnabled());
}

TEST_F(DDLWindows, YesDuringTheRunStartsNoFurtherStatement)
{
    TfrmObject* owner = Logon();
    // While the second statement runs the user closes the window and confirms. (The statement runs
    // on a worker thread: the close goes to the window's thread.)
    server.OnMatch("^CREATE TABLE B").Answers([](const zqtest::Call&) {
        QTimer::singleShot(0, qApp, [] { TfrmDDLExec::Instance()->close(); });
        return zqtest::Reply{};
    });
    // Must exist before the run starts, because the question comes up while ShowWindow is still
    // executing.
    DialogResponder r;
    r.Answer(IDYES);
    QStringList script{"CREATE TABLE A (X NUMBER)", "/", "CREATE TABLE B (X NUMBER)", "/", "CREATE TABLE C (X NUMBER)"};
    EXPECT_THROW(TfrmDDLExec::ShowWindow(owner->Session(), script), EAbort);
    // B was already with the server when the user confirmed, so it counts as run. C is not taken
    // off the list, and the stop ends in EAbort just as an error does.
    EXPECT_EQ(Ran(), QStringList({"CREATE TABLE A (X NUMBER)", "CREATE TABLE B (X NUMBER)"}));
    EXPECT_EQ(script, QStringList({"CREATE TABLE C (X NUMBER)"}));
    TfrmDDLExec::WaitProc();
    EXPECT_EQ(TfrmDDLExec::Instance(), nullptr);
    EXPECT_TRUE(main->isEnabled());
}

TEST_F(DDLWindows, TheLogMasksPasswordsAndTheServerGetsThem)
{
    // The window has to stay open after this clean run, or LogText() would have nothing to read.
    zqOption.CloseDDL = false;
    TfrmObject* owner = Logon();
    // The statement spans two lines, with the password on the second. The blank statement and the
    // empty one after it are neither sent nor logged, so the log shows one result before the
    // summary.
    QStringList script{"CREATE USER U", "  IDENTIFIED BY s3cret", "/", "   ", "/", "/"};
    EXPECT_EQ(TfrmDDLExec::ShowWindow(owner->Session(), script), 0);
    EXPECT_EQ(LogText(), "CREATE USER U\n  IDENTIFIED BY ********\n《正常结束》\n\n脚本运行结束。\n错误: 0 件\n");
    EXPECT_EQ(Ran(), QStringList({"CREATE USER U IDENTIFIED BY s3cret"}));
    // The text as sent: the lines are kept and each ends in "\r\n", the last one too.
    EXPECT_EQ(server.LastCall().sql, "CREATE USER U\r\n  IDENTIFIED BY s3cret\r\n");
    TfrmDDLExec::Instance()->close();
    TfrmDDLExec::WaitProc();
}

TEST_F(DDLWindows, EachStatementOfAHostileScriptRunsWholeWithoutTheLinesBeforeItsCode)
{
    zqOption.CloseDDL = true;
    TfrmObject* owner = Logon();
    server.OnMatch("^SELECT").Returns("X NUMBER", {{1}});
    for (const zqtest::THostileScript& c : zqtest::HostileScripts()) {
        // As the source page gives its rows, and as a generator gives its items (a statement each).
        QStringList generated;
        for (const QString& statement : c.statements)
            generated << statement << "/";
        // The loop variable is a copy on purpose, as ShowWindow empties the list it is given.
        for (QStringList script : {zqtest::HostileScriptText(c).split(u'\n'), generated}) {
            server.ClearJournal();
            EXPECT_EQ(TfrmDDLExec::ShowWindow(owner->Session(), script), 0) << c.name;
            TfrmDDLExec::WaitProc();
            // Ran() is of no use here, since it would hide changed blanks and line breaks. Instead
            // the sent form is undone: "A\r\nB\r\n" becomes "A\nB\n", and dropping the last
            // character gives "A\nB".
            QStringList ran;
            for (const QString& sql : server.Statements())
                ran << QString(sql).replace("\r\n", "\n").chopped(1);
            EXPECT_EQ(ran, c.statements) << c.name;
        }
    }
}

TEST_F(DDLWindows, AnEmptyScriptLogsOnlyTheEndAndClosesByItself)
{
    zqOption.CloseDDL = true;
    QStringList script;
    EXPECT_EQ(TfrmDDLExec::ShowWindow(Logon()->Session(), script), 0);
    TfrmDDLExec::WaitProc();
    EXPECT_TRUE(main->isEnabled());
}

TEST_F(DDLWindows, RunDDLScriptDoesTheAfterRunWorkOnlyAfterANormalEnd)
{
    zqOption.ShowDDL = false;
    zqOption.CloseDDL = true;
    TfrmObject* owner = Logon();
    QStringList backups;
    // Both hooks are global and hold a reference to the local list, so they are reset at the end
    // of the test, before that list is gone.
    Openers().SaveBeforeSource = [&](TzqSession*, const QString& s, const QString& n, int t) {
        backups << QString("before %1.%2 %3").arg(s, n).arg(t);
    };
    Openers().SaveAfterSource = [&](TzqSession*, const QString& s, const QString& n, int t) {
        backups << QString("after %1.%2 %3").arg(s, n).arg(t);
    };
    int after = 0;
    TDDLRun run;
    run.Schema = "SCOTT";
    run.ObjName = "T";
    run.ObjType = 45;
    run.AfterRun = [&] { ++after; };

    QStringList ok{"ALTER TABLE T ADD (Y NUMBER)"};
    // Starts at -1 so that the 0 checked below proves the count was written.
    int failures = -1;
    EXPECT_EQ(RunDDLScript(owner->Session(), ok, run, &failures), drDone);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(backups, QStringList({"before SCOTT.T 45", "after SCOTT.T 45"}));

    // Stopped at an error and then resumed to the end: the after-run work is skipped.
    server.OnMatch("^ALTER TABLE T DROP").Fails(904, "invalid identifier");
    QStringList bad{"ALTER TABLE T DROP (Z)", "/", "ALTER TABLE T ADD (W NUMBER)"};
    backups.clear();
    // Set up before the call, since RunDDLScript does not return until the stopped window has been
    // dealt with. The first click runs the remaining ALTER, the second closes the finished window.
    WhenStopped([](TfrmDDLExec* w) {
        QTest::mouseClick(w->btnOK, Qt::LeftButton);
        QTest::mouseClick(w->btnCancel, Qt::LeftButton);
    });
    // The list is empty and the last statement succeeded, but one stop is enough for drStopped. So
    // neither AfterRun nor SaveAfterSource is called, and the counter stays at 1.
    EXPECT_EQ(RunDDLScript(owner->Session(), bad, run), drStopped);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(backups, QStringList({"before SCOTT.T 45"}));
    EXPECT_TRUE(bad.isEmpty());
    EXPECT_TRUE(main->isEnabled());

    // A new object has no old DDL to keep; a cancelled preview runs nothing.
    run.IsNew = true;
    backups.clear();
    QStringList fresh{"CREATE TABLE T2 (X NUMBER)"};
    EXPECT_EQ(RunDDLScript(owner->Session(), fresh, run), drDone);
    EXPECT_EQ(backups, QStringList({"after SCOTT.T 45"}));
    zqOption.ShowDDL = true;
    DialogResponder r;
    r.AnswerWith([](QDialog& d) { d.reject(); });
    // Compared as a count, because the journal still holds the statements of the earlier runs. The
    // counter ends at 2: the first run and the new object.
    const int ran = Ran().size();
    QStringList cancelled{"DROP TABLE T"};
    EXPECT_EQ(RunDDLScript(owner->Session(), cancelled, run), drCancelled);
    EXPECT_EQ(Ran().size(), ran);
    EXPECT_EQ(after, 2);
    Openers().SaveBeforeSource = nullptr;
    Openers().SaveAfterSource = nullptr;
    EXPECT_EQ(server.Unanswered(), QStringList());
}

} // namespace
