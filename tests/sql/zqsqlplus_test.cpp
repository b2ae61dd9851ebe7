// The hand-off to SQL*Plus: the script's lines, the start file and the terminal's command, and
// SQL*Plus started in the stand-in terminal from the SQL window.

#include "sql/zqsqlplus.h"

#include "app/zqdialogs.h"
#include "app/zqprocess.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "main/fmain.h"
#include "objects/fobject.h"
#include "sql/fsql.h"
#include "support/dialogresponder.h"
#include "support/objectlists.h"
#include "support/oratools.h"
#include "support/testserver.h"
#include "support/typeover.h"
#include "support/zqtest.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(SQLPlusScript, TheLastStatementGetsItsTerminator)
{
    struct Case {
        const char *options, *text;
        QStringList lines;
    };
    // The ";" goes on the last line that is not blank, after any trailing spaces, so "FROM DUAL  "
    // becomes "FROM DUAL  ;" and the blank lines below stay. A text already ending in ";" or in a
    // "/" line gets none. The line break that ends the options adds no empty line.
    const Case cases[] = {
        {"", "", {}},
        {"SET ECHO ON\n", "", {"SET ECHO ON"}},
        {"", "SELECT 1 FROM DUAL", {"SELECT 1 FROM DUAL;"}},
        {"", "BEGIN\n  NULL;\nEND;\n/\n", {"BEGIN", "  NULL;", "END;", "/", ""}},
        {"", "SELECT 1\nFROM DUAL  \n\n   \n", {"SELECT 1", "FROM DUAL  ;", "", "   ", ""}},
        {"", "SELECT 1 FROM DUAL;  ", {"SELECT 1 FROM DUAL;  "}},
        {"SET LINESIZE 200\nSET PAGESIZE 50\n", "A\r\nB", {"SET LINESIZE 200", "SET PAGESIZE 50", "A", "B;"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SQLPlusScriptLines(c.options, c.text), c.lines) << c.text;
}

TEST(SQLPlusScript, IsWrittenInAnEncodingSQLPlusReads)
{
    using E = zq::TextEncoding;
    // Ansi and UTF-8 are kept as chosen; the other three settings all fall back to UTF-8.
    const struct {
        E::Kind option, written;
    } cases[] = {{E::Ansi, E::Ansi}, {E::Utf8, E::Utf8}, {E::Utf7, E::Utf8}, {E::Utf16LE, E::Utf8}, {E::Utf16BE, E::Utf8}};
    for (const auto& c : cases)
        EXPECT_EQ(SQLPlusScriptEncoding(E::of(c.option)).kind(), c.written) << c.option;
}

TEST(SQLPlusScript, TheStartFileRemovesItselfThenLogsOnAndCalls)
{
    // The removal stands before CONNECT, so the file holding the password goes even when the logon
    // fails.
    EXPECT_EQ(SQLPlusStartLines("/run/u/zq12-utility/1-a.sql", "scott/tiger@ORCL", "/tmp/w/SQLPLUS.SQL"),
              QStringList({"HOST rm -f -- '/run/u/zq12-utility/1-a.sql'", "CONNECT scott/tiger@ORCL",
                           "@\"/tmp/w/SQLPLUS.SQL\""}));
    // A quote inside a shell-quoted path closes the string, adds an escaped quote and opens it
    // again. A null script path leaves out the call line.
    EXPECT_EQ(SQLPlusStartLines("/r/it's.sql", "/", QString()),
              QStringList({"HOST rm -f -- '/r/it'\\''s.sql'", "CONNECT /"}));
    // /nolog starts SQL*Plus without a logon, since the CONNECT line in the start file does that.
    EXPECT_EQ(TerminalArguments("/o/bin/sqlplus", "/r/1-a.sql"), QStringList({"-e", "/o/bin/sqlplus", "/nolog", "@/r/1-a.sql"}));
    EXPECT_EQ(TerminalProgram(" /usr/bin/konsole "), "/usr/bin/konsole");
    EXPECT_FALSE(TerminalProgram("").isEmpty());
}

// The SQL window on the scripted server, handing over to the stand-ins.
class SQLPlusHandOff : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = zqOption;
        main = std::make_unique<TfrmMain>();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        // After the main window read the options and the client's home.
        OracleHomePath = tools.Home();
        zqOption.TempDir = work.path() + "/temp/";
        // Emptied so that opening the SQL window has to look the program up in the client's home.
        zqOption.SQLPlus.clear();
        zqOption.SQLPlusOP = "SET ECHO ON\n";
        zqOption.Terminal = tools.Program("terminal");
        zqOption.Encoding = 3; // the default, UTF-16LE: the script is written in UTF-8 all the same
        zqOption.UsePartial = true;
        zqtest::AnswerEmptyObjectLists(server);
        // The space in the password forces quotes in the CONNECT line and makes the password easy
        // to search for in the recorded arguments.
        new TfrmObject("ORCL", "scott", "se cret", 0);
        main->Action("actViewSQL")->trigger();
        f = qobject_cast<TfrmSQL*>(main->mdiArea->activeSubWindow()->widget());
        ASSERT_NE(f, nullptr);
    }
    void TearDown() override
    {
        main.reset();
        // Objects released with deleteLater go only when their events are delivered, so this is
        // forced here. The options are restored last, which also undoes anything the closing
        // windows wrote to them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        zqOption = saved;
    }
    // Waits for the terminal and SQL*Plus in it.
    QList<zqtest::OraRun> Runs(int count) const
    {
        // Waits for at least this many, so a surplus run still shows in the caller's size check.
        // After a timeout the list may be shorter, and callers must check it before indexing.
        EXPECT_TRUE(QTest::qWaitFor([&] { return tools.Runs().size() >= count; }, zqtest::kWaitMs));
        return tools.Runs();
    }
    // The private files of this instance left in their folder.
    static QStringList LeftFiles()
    {
        // File names start with the process id, which keeps files of other running instances out
        // of the result.
        return QDir(PrivateFilesFolder()).entryList({QString::number(QCoreApplication::applicationPid()) + "-*"}, QDir::Files);
    }

    zqtest::OraTools tools{"sqlplus", "terminal"};
    QTemporaryDir work;
    TzqOption saved;
    zqtest::TestServer server;
    std::unique_ptr<TfrmMain> main;
    // Belongs to the window tree of main and is dead once main is reset.
    TfrmSQL* f = nullptr;
};

TEST_F(SQLPlusHandOff, RunsTheSelectionInATerminalWithAPrivateStartFile)
{
    // The client's SQL*Plus was found when the window opened.
    EXPECT_EQ(zqOption.SQLPlus, tools.Program("sqlplus"));
    ASSERT_TRUE(f->actSQLPlus->isEnabled());
    f->txtSQL->setText("SELECT * FROM EMP\nSELECT * FROM DEPT\n");
    // Lines count from 0, and "SELECT * FROM DEPT" is 18 characters long, so exactly the second
    // statement is selected.
    f->txtSQL->setSelection(1, 0, 1, 18);
    f->actSQLPlus->trigger();
    // One hand-over with a script gives three records in order: the terminal, SQL*Plus, and the
    // script called with "@".
    const QList<zqtest::OraRun> runs = Runs(3);
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0].program, "terminal");
    ASSERT_EQ(runs[0].argv.size(), 5);
    EXPECT_EQ(runs[0].argv.mid(1, 3), QStringList({"-e", tools.Program("sqlplus"), "/nolog"}));
    // Drops the "@" in front of the path.
    const QString start = runs[0].argv[4].mid(1);
    EXPECT_EQ(QFileInfo(start).absolutePath(), PrivateFilesFolder());
    EXPECT_FALSE(runs[0].argv.join(" ").contains("se cret"));
    EXPECT_EQ(runs[1].argv.mid(1), QStringList({"/nolog", "@" + start}));
    ASSERT_EQ(runs[1].parfiles.size(), 1);
    EXPECT_EQ(runs[1].parfiles[0].mode, "0o600");
    // The script it calls: private beside it, the text as the user wrote it.
    ASSERT_EQ(runs[2].program, "@");
    ASSERT_EQ(runs[2].parfiles.size(), 1);
    const QString script = runs[2].parfiles[0].path;
    EXPECT_EQ(QFileInfo(script).absolutePath(), PrivateFilesFolder());
    EXPECT_TRUE(script.endsWith("SQLPLUS.SQL")) << script.toStdString();
    EXPECT_EQ(runs[2].parfiles[0].mode, "0o600");
    EXPECT_EQ(runs[1].parfiles[0].text,
              "HOST rm -f -- '" + start + "'\nCONNECT SCOTT/\"se cret\"@ORCL\n@\"" + script + "\"\n");
    // The script also removes itself first; then come the options and the selected line with its
    // terminator.
    EXPECT_EQ(runs[2].parfiles[0].text, "HOST rm -f -- '" + script + "'\nSET ECHO ON\nSELECT * FROM DEPT;\n");
    // SQL*Plus removed both as it read them; nothing is left in the work folder either.
    EXPECT_TRUE(QTest::qWaitFor([&] { return LeftFiles().isEmpty(); }, zqtest::kWaitMs)) << LeftFiles().join(", ").toStdString();
    EXPECT_FALSE(QFile::exists(work.path() + "/temp/SQLPLUS.SQL"));
}

// Typed over a selection, the typed statement goes; a selection that stands goes alone.
TEST_F(SQLPlusHandOff, TakesWhatWasTypedOverASelection)
{
    zqOption.SQLPlusOP.clear();
    int handed = 0;
    // The script SQL*Plus was given at the last hand-over, without its first line (its own removal).
    const auto script = [&] {
        // Records add up over the whole test, three per hand-over, so this must be called exactly
        // once after each trigger.
        const QList<zqtest::OraRun> runs = Runs(3 * ++handed);
        EXPECT_EQ(runs.size(), 3 * handed);
        if (runs.size() != 3 * handed || runs.last().parfiles.size() != 1)
            return QString();
        // Everything after the first line break. With the options cleared above, that is the
        // statement alone.
        return runs.last().parfiles[0].text.section('\n', 1);
    };
    for (const zqtest::SelectBy way : zqtest::kSelectWays) {
        f->txtSQL->setText("SELECT 1 FROM DUAL");
        zqtest::TypeOver(f->txtSQL, way, "SELECT 2 FROM DUAL");
        f->actSQLPlus->trigger();
        EXPECT_EQ(script(), "SELECT 2 FROM DUAL;\n") << zqtest::Name(way);

        zqtest::TypeText(f->txtSQL, "\nSELECT 3 FROM DUAL");
        zqtest::Select(f->txtSQL, way);
        f->actSQLPlus->trigger();
        // Ctrl+A takes both lines, and only the last gets the ";". The other ways select just the
        // line typed last.
        EXPECT_EQ(script(), way == zqtest::SelectBy::CtrlA ? "SELECT 2 FROM DUAL\nSELECT 3 FROM DUAL;\n" : "SELECT 3 FROM DUAL;\n")
            << zqtest::Name(way);
    }
}

TEST_F(SQLPlusHandOff, AnEmptyEditorLogsOnWithoutAScript)
{
    zqOption.SQLPlusOP.clear();
    f->actSQLPlusExecute();
    // Two records instead of three: with neither options nor text there is no script to call.
    const QList<zqtest::OraRun> runs = Runs(2);
    ASSERT_EQ(runs.size(), 2);
    ASSERT_EQ(runs[1].parfiles.size(), 1);
    EXPECT_TRUE(runs[1].parfiles[0].text.endsWith("\nCONNECT SCOTT/\"se cret\"@ORCL\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return LeftFiles().isEmpty(); }, zqtest::kWaitMs)) << "no script was written";
}

TEST_F(SQLPlusHandOff, ATerminalThatCannotStartIsNamedAndLeavesNoStartFile)
{
    zqOption.Terminal = work.path() + "/noterm";
    f->txtSQL->setText("SELECT 1 FROM DUAL");
    DialogResponder r;
    // The answer is set up before the trigger, because the message appears while the action runs.
    r.Answer(IDOK);
    f->actSQLPlus->trigger();
    ASSERT_EQ(r.Count(), 1);
    EXPECT_TRUE(r.Asked(0).text.contains(work.path() + "/noterm"));
    EXPECT_TRUE(LeftFiles().isEmpty()) << "neither the start file nor the script stays";

    // Files of instances no longer running are swept; a name no instance gives is no file of ours.
    const QString dead = PrivateFilesFolder() + "/999999999-0123456789abcdef0123456789abcdef.sql";
    const QString other = PrivateFilesFolder() + "/999999999-x.sql";
    for (const QString& name : {dead, other})
        QFile(name).open(QIODevice::WriteOnly);
    SweepSQLPlusStartFiles(false);
    EXPECT_FALSE(QFile::exists(dead));
    // remove succeeds only if the file is still there, so this proves the sweep kept it and also
    // tidies up.
    EXPECT_TRUE(QFile::remove(other));
}

TEST_F(SQLPlusHandOff, WithoutSQLPlusTheActionStaysOff)
{
    // The window from SetUp has already found SQL*Plus, so a fresh one is opened with an empty
    // folder as the client's home and the found path cleared.
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main = std::make_unique<TfrmMain>();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    OracleHomePath = work.path();
    zqOption.SQLPlus.clear();
    new TfrmObject("ORCL", "scott", "tiger", 0);
    main->Action("actViewSQL")->trigger();
    auto* w = qobject_cast<TfrmSQL*>(main->mdiArea->activeSubWindow()->widget());
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->actSQLPlus->isEnabled());
    OracleHomePath = tools.Home();
}

} // namespace
