// The connection window's tools for the objects of its list, as a user runs them: user commands
// from either command menu, new synonyms, dependency pages, the full-text search, the workspace,
// the export list text, a logon from the tree and the trace file name.

#include "objects/fobject.h"

#include "main/fmain.h"
#include "main/flogon.h"
#include "app/zqdialogs.h"
#include "controls/zqlistview.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "app/zqdispatch.h"
#include "schema/fsynonym.h"
#include "sql/fsql.h"
#include "support/dialogresponder.h"
#include "support/objectwindow.h"
#include "support/testserver.h"
#include "support/zqtest.h"
#include "objects/fgrep.h"

#include <QAction>
#include <QTemporaryDir>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// One row of the connection window's list. The sub-items fill the columns after the caption, in
// the order owner, type, status; code is the object type number under which editors and script
// writers are registered.
struct ToolRow {
    QString caption;
    int code;
    QStringList subItems;
};

// Runs a real main window and connection window against a scripted server. Options, client version
// and the editor registry are globals, so whatever a test changes there has to be put back in
// TearDown or it leaks into the next test.
class ObjectTools : public ::testing::Test {
protected:
    // The users are put into the dictionary before the connection window is created, so that its
    // tree can show them.
    void SetUp() override
    {
        OciClientVersion = 1902000000;
        QInputDevice::primaryKeyboard();
        server.Dictionary().User("HR").User("SCOTT");
        // A fatal assertion inside StartMainWindow only leaves that function. The macro makes
        // SetUp stop as well, before a connection window is built on a main window that is not
        // there.
        ASSERT_NO_FATAL_FAILURE(zqtest::StartMainWindow(main));
        w = new TfrmObject("ORCL", "scott", "tiger", 0);
        // Drops the statements sent while connecting, so that the tests count only what they cause
        // themselves.
        server.ClearJournal();
    }
    void TearDown() override
    {
        // Puts back the editors that Replace swapped out. The fakes capture locals of the test
        // body, which are gone by now, so they must not stay registered.
        for (auto& [code, editor] : saved)
            RegisterEditor(code, editor);
        OciClientVersion = 0;
        zqOption = TzqOption();
        ScriptOption = TScriptOption();
    }

    // Replaces the whole content of the list, columns included, so a test can call it repeatedly
    // without columns or rows adding up. The selected numbers are row indexes, applied after all
    // rows exist.
    void Fill(const std::vector<ToolRow>& rows, QList<int> selected)
    {
        TzqListView* list = w->lstObject;
        list->Clear();
        list->ClearColumns();
        for (const char* c : {"名称", "所有者", "类型", "状态"})
            list->AddColumn(c);
        for (const ToolRow& r : rows)
            list->AddItem(r.caption, r.subItems, r.code);
        for (int row : selected)
            list->SetSelected(row, true);
    }
    // Captions of the rows still selected. Per-object runs deselect each object they finish, so
    // after a run this tells which objects failed or were not reached.
    QStringList Selected() const
    {
        QStringList c;
        for (int row : w->lstObject->SelectedRows())
            c << w->lstObject->Item(row).Caption;
        return c;
    }
    QStringList Captions() const
    {
        QStringList c;
        for (int i = 0; i < w->lstObject->Count(); ++i)
            c << w->lstObject->Item(i).Caption;
        return c;
    }
    // Statements since the last ClearJournal that begin with the given text. The comparison is
    // case-sensitive, and the order of the journal is kept so that tests can check the order of
    // execution.
    QStringList Sent(const QString& start) const
    {
        QStringList out;
        for (const QString& s : server.Statements())
            if (s.startsWith(start))
                out << s;
        return out;
    }
    void Trigger(const char* name)
    {
        QAction* a = w->Action(name);
        // QAction::trigger does nothing on a disabled action. Enabling it here bypasses the
        // window's own rules, so a test of those rules has to call mnuObjectClick and read
        // isEnabled instead.
        a->setEnabled(true);
        a->trigger();
    }
    // Posts the key instead of sending it, because it is called from inside a server answer or a
    // script writer. The key waits in the event queue until the running operation processes
    // events, so the current object is finished first.
    void PressEsc()
    {
        QApplication::setActiveWindow(main.get());
        QCoreApplication::postEvent(w->lstObject, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    }
    // A command file as the command editor writes it.
    static void Command(const QString& name, const QString& sql, bool dialog = false, bool sqlWindow = false,
                        bool error = false, int shortcut = 0)
    {
        QDir().mkpath(DataFolder + "USERCMD");
        QFile f(DataFolder + "USERCMD/" + name + ".cmd");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Escaping has to come before the newline replacement. The other way round, the ampersand
        // of the character reference would itself be escaped and the reader would get its text
        // instead of a line break.
        QString escaped = sql.toHtmlEscaped();
        // An XML reader turns a raw line break inside an attribute into a space; a character
        // reference survives.
        escaped.replace("\n", "&#10;");
        // Each arg call fills the lowest-numbered marker left, so the calls follow the numbers and
        // not the order of the attributes. The SQL goes in before the shortcut and must therefore
        // contain no marker of its own, such as %5.
        f.write(QString(R"(<ZQDOC ZQDOC-VERSION="2"><USERCMD SEQ="0" SHORTCUT="%5" DIALOG="%1" SQLWINDOW="%2" ERROR="%3" SQL="%4"/></ZQDOC>)")
                    .arg(int(dialog))
                    .arg(int(sqlWindow))
                    .arg(int(error))
                    .arg(escaped)
                    .arg(shortcut)
                    .toUtf8());
    }
    // The connection window's copy of a command item.
    QAction* CommandItem(const QString& name) const
    {
        // Compares the stored command name and not the visible text, where an ampersand is
        // doubled: the file A&B has the item text A&&B. Without a match the result is null, and
        // the callers use it unchecked.
        for (QAction* a : w->Action("mnuCommand")->menu()->actions())
            if (a->property("zqCommand").toString() == name)
                return a;
        return nullptr;
    }
    QList<TfrmSQL*> SQLWindows() const
    {
        QList<TfrmSQL*> windows;
        for (QWidget* child : main->ChildWindows())
            if (auto* f = qobject_cast<TfrmSQL*>(child))
                windows << f;
        return windows;
    }
    // Registers an editor for a type code and keeps the one it displaces. Only the first displaced
    // editor per code is kept: a second Replace of 51 in the same test gets the first fake back,
    // and saving that would lose the real one.
    void Replace(int code, const TzqEditorClass& editor)
    {
        const TzqEditorClass previous = RegisterEditor(code, editor);
        if (!saved.count(code))
            saved[code] = previous;
    }
    // A script writer that writes the given text per object name.
    void FakeScripts(int code, std::map<QString, QString> texts)
    {
        // The first member, which opens an editor, stays empty; only the script writer is given.
        // The texts are captured by value because the writer outlives this call.
        Replace(code, {{}, [texts](TzqSession*, int, const QString&, const QString& name, QIODevice* stream,
                                   const QString&, const QString&) {
                           // Encodes with the encoding the stream asks for, so the reader decodes
                           // the same text. A name without an entry writes nothing, and its object
                           // cannot match a search.
                           stream->write(ScriptEncoding(stream).encode(texts.count(name) ? texts.at(name) : QString()));
                       }});
    }
    // Answers the search dialog with a word, a mode and the case box, noting the preset mode.
    void AnswerGrep(DialogResponder& r, const QString& word, int mode, bool charCase, int* presetMode = nullptr)
    {
        // Only queues the answer; the lambda runs later, when the dialog opens. Word and mode are
        // therefore captured by value, and the variable behind presetMode must still exist at that
        // time.
        r.AnswerWith([=](QDialog& d) {
            auto& g = static_cast<TfrmGrep&>(d);
            // Has to be read before the next lines check another button, or it would report the
            // test's own choice.
            if (presetMode)
                *presetMode = g.rdoObject->checkedId();
            g.txtGrepWord->setText(word);
            g.rdoObject->button(mode)->setChecked(true);
            g.chkCharCase->setChecked(charCase);
            g.btnOk->click();
        });
    }

    // Declared before the main window and so destroyed after it: windows that are closing can
    // still reach the server.
    zqtest::TestServer server;
    std::unique_ptr<TfrmMain> main;
    TfrmObject* w = nullptr;
    // The original editor per type code, filled by Replace and registered again in TearDown.
    std::map<int, TzqEditorClass> saved;
};

// Mixed on purpose: two tables whose names differ only in case, so one of them needs quotes in
// SQL, and an object of another type with a status mark.
const std::vector<ToolRow> kThree = {{"EMP", 45, {"SCOTT", "TABLE", " "}},
                                 {"emp", 45, {"SCOTT", "TABLE", " "}},
                                 {"P1", 51, {"SCOTT", "PROCEDURE", "*"}}};

// ---- user commands ----

TEST_F(ObjectTools, TheCommandMenusAreCopiedAndAPlainCommandRunsOnceWhateverIsSelected)
{
    Command("commit it", "COMMIT", true);
    // The shortcut is stored as a number: 0x4000 plus the letter's code, here 0x4000 + 0x42 =
    // 0x4042, which the menu has to show as Ctrl+B.
    Command("A&B", "SELECT 1 FROM DUAL", false, false, false, 0x4000 + 'B');
    // Builds both command menus from the files on disk. It must follow the Command calls, or
    // CommandItem finds nothing.
    main->SetCommandList();
    QMenu* copy = w->Action("mnuCommand")->menu();
    ASSERT_EQ(copy->actions().size(), 2);
    // The items are sorted by name and not by the order of writing, so index 0 is A&B and index 1
    // is the commit command in both menus below.
    EXPECT_EQ(copy->actions()[0]->text(), "A&&B");
    EXPECT_EQ(copy->actions()[0]->shortcut(), QKeySequence("Ctrl+B"));
    EXPECT_EQ(copy->actions()[0]->shortcutContext(), Qt::WidgetShortcut) << "the key is the main window's";
    w->mnuObjectClick();
    EXPECT_TRUE(w->Action("mnuCommand")->isEnabled());

    Fill(kThree, {0, 1, 2});
    DialogResponder r;
    // Answers are used up in order: Yes for the question that the DIALOG flag asks for, OK for the
    // completion message.
    r.Answer(IDYES).Answer(IDOK);
    CommandItem("commit it")->trigger();
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(0).text, " 执行commit it 吗？");
    EXPECT_EQ(r.Asked(0).flags & (MB_ICONQUESTION | MB_YESNO), MB_ICONQUESTION | MB_YESNO);
    EXPECT_EQ(r.Asked(1).text, "命令已经执行。");
    EXPECT_EQ(r.Asked(1).flags & MB_ICONINFORMATION, MB_ICONINFORMATION);
    // Three objects are selected but the SQL has no object marker, so it is sent once and not
    // three times.
    EXPECT_EQ(Sent("COMMIT"), QStringList({"COMMIT"}));
    EXPECT_EQ(Selected().size(), 3) << "a plain command touches no selection";

    // No leaves no trace; the main window's item runs the same on the current connection.
    server.ClearJournal();
    r.Answer(IDNO);
    main->mnuCommandMenu->actions()[1]->trigger();
    EXPECT_EQ(r.Count(), 3);
    EXPECT_TRUE(server.Statements().isEmpty());

    // Nothing selected: still runs.
    w->lstObject->clearSelection();
    // This command has no DIALOG flag, so only the completion message appears and the dialog count
    // goes from 3 to 4.
    server.On("SELECT 1 FROM DUAL").Returns("X NUMBER", {{1}});
    r.Answer(IDOK);
    main->mnuCommandMenu->actions()[0]->trigger();
    EXPECT_EQ(Sent("SELECT 1"), QStringList({"SELECT 1 FROM DUAL"}));

    // An invisible sender does nothing at all.
    QAction* hidden = CommandItem("A&B");
    hidden->setVisible(false);
    server.ClearJournal();
    // Calls the handler directly so that its own check of the sender is reached, whatever QAction
    // does when a hidden item is triggered.
    w->UserCommandClick(hidden);
    EXPECT_TRUE(server.Statements().isEmpty());
    EXPECT_EQ(r.Count(), 4);
}

TEST_F(ObjectTools, APerObjectCommandRunsOnAMixedSelectionWithEveryNameQuoted)
{
    // The markers make this a per-object command. The dot between them is plain text, so the first
    // row gives SCOTT.EMP.
    Command("count", "SELECT COUNT(*) FROM &OWNER.&NAME");
    main->SetCommandList();
    server.OnMatch("^SELECT COUNT\\(\\*\\) FROM ").Returns("C NUMBER", {{0}});
    Fill(kThree, {0, 1, 2});
    DialogResponder r;
    r.Answer(IDOK);
    CommandItem("count")->trigger();
    // Quotes appear only where the name needs them: EMP and P1 go in as they are, the lower-case
    // emp as "emp". Without the quotes the server would read it as EMP and count the wrong table.
    EXPECT_EQ(Sent("SELECT COUNT"), QStringList({"SELECT COUNT(*) FROM SCOTT.EMP", "SELECT COUNT(*) FROM SCOTT.\"emp\"",
                                                 "SELECT COUNT(*) FROM SCOTT.P1"}));
    // One message for the whole run, not one per object.
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "命令已经执行。");
    EXPECT_TRUE(Selected().isEmpty());

    // With nothing selected it does nothing and says nothing.
    server.ClearJournal();
    // The run above deselected all rows, so there is no object left to run on. A plain command
    // would still run here.
    CommandItem("count")->trigger();
    EXPECT_TRUE(server.Statements().isEmpty());
    EXPECT_EQ(r.Count(), 1);
}

TEST_F(ObjectTools, ErrorsStopAPerObjectRunUnlessTheCommandIgnoresThem)
{
    Command("strict", "ANALYZE TABLE &NAME COMPUTE STATISTICS");
    // The last flag is the ERROR attribute: set, a failing object is skipped and the run goes on.
    Command("lenient", "ANALYZE TABLE &NAME COMPUTE STATISTICS", false, false, true);
    main->SetCommandList();
    server.On("ANALYZE TABLE B COMPUTE STATISTICS").Fails(942, "table or view does not exist");
    const std::vector<ToolRow> rows = {{"A", 45, {"SCOTT", "TABLE"}}, {"B", 45, {"SCOTT", "TABLE"}}, {"C", 45, {"SCOTT", "TABLE"}}};

    // Ignored: all three are tried, the failed one stays selected, one message at the end.
    Fill(rows, {0, 1, 2});
    DialogResponder r;
    r.Answer(IDOK);
    CommandItem("lenient")->trigger();
    EXPECT_EQ(Sent("ANALYZE").size(), 3);
    EXPECT_EQ(Selected(), QStringList({"B"}));
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "命令已经执行。");

    // Not ignored: the run ends at B with the error and the statement, C not run.
    server.ClearJournal();
    // The lenient run left only B selected, so the strict one needs its starting selection again.
    Fill(rows, {0, 1, 2});
    // This OK closes the error message; a run stopped by an error shows no completion message.
    r.Answer(IDOK);
    CommandItem("strict")->trigger();
    EXPECT_EQ(Sent("ANALYZE"), QStringList({"ANALYZE TABLE A COMPUTE STATISTICS", "ANALYZE TABLE B COMPUTE STATISTICS"}));
    // A was done and is deselected. The failed B and the untouched C stay selected, so the user
    // can see where to go on.
    EXPECT_EQ(Selected(), QStringList({"B", "C"}));
    ASSERT_EQ(r.Count(), 2);
    EXPECT_TRUE(r.Asked(1).text.startsWith("ORA-00942")) << r.Asked(1).text.toStdString();
    EXPECT_TRUE(r.Asked(1).text.endsWith("\r\n\r\nANALYZE TABLE B COMPUTE STATISTICS")) << r.Asked(1).text.toStdString();
    EXPECT_EQ(r.Asked(1).flags & MB_ICONERROR, MB_ICONERROR);

    // A value that could change the statement is that object's error.
    server.ClearJournal();
    // The type is put into the statement as it stands, and the quote in TAB'LE would open a string
    // literal. B is refused before anything is sent.
    Fill({{"A", 45, {"SCOTT", "TABLE"}}, {"B", 45, {"SCOTT", "TAB'LE"}}, {"C", 45, {"SCOTT", "TABLE"}}}, {0, 1, 2});
    Command("typed", "SELECT &TYPE FROM DUAL", false, false, true);
    main->SetCommandList();
    server.OnMatch("^SELECT TABLE").Returns("X NUMBER", {{1}});
    r.Answer(IDOK);
    CommandItem("typed")->trigger();
    // The short prefix would also catch a statement for B, so a count of 2 shows that only A and C
    // were sent.
    EXPECT_EQ(Sent("SELECT TAB").size(), 2);
    EXPECT_EQ(Selected(), QStringList({"B"}));
}

TEST_F(ObjectTools, EscEndsAPerObjectRunAfterTheCurrentObject)
{
    Command("stats", "ANALYZE TABLE &NAME COMPUTE STATISTICS");
    main->SetCommandList();
    // Esc arrives while A is being executed. A still completes and is deselected; the key takes
    // effect before B starts.
    server.On("ANALYZE TABLE A COMPUTE STATISTICS").Answers([this](const zqtest::Call&) {
        PressEsc();
        return zqtest::Reply();
    });
    Fill({{"A", 45, {"SCOTT", "TABLE"}}, {"B", 45, {"SCOTT", "TABLE"}}, {"C", 45, {"SCOTT", "TABLE"}}}, {0, 1, 2});
    DialogResponder r;
    r.Answer(IDOK);
    CommandItem("stats")->trigger();
    EXPECT_EQ(Sent("ANALYZE"), QStringList({"ANALYZE TABLE A COMPUTE STATISTICS"}));
    EXPECT_EQ(Selected(), QStringList({"B", "C"}));
    ASSERT_EQ(r.Count(), 1);
    // Ending the run with Esc still brings the completion message, unlike the full-text search,
    // which then closes silently.
    EXPECT_EQ(r.Asked(0).text, "命令已经执行。");
}

TEST_F(ObjectTools, SQLWindowCommandsOpenOneWindowPerObject)
{
    // With the SQLWINDOW flag the finished statement goes to a new SQL window for each object,
    // where it is also run, as the journal check below shows.
    Command("look", "SELECT * FROM &OWNER.&NAME", false, true);
    main->SetCommandList();
    server.OnMatch("^SELECT \\* FROM SCOTT\\.").Returns("X NUMBER", {{1}});
    Fill({{"A", 45, {"SCOTT", "TABLE"}}, {"B", 47, {"SCOTT", "VIEW"}}}, {0, 1});
    DialogResponder r; // no completion message
    CommandItem("look")->trigger();
    const QList<TfrmSQL*> windows = SQLWindows();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0]->txtSQL->text(), "SELECT * FROM SCOTT.A");
    EXPECT_EQ(windows[1]->txtSQL->text(), "SELECT * FROM SCOTT.B");
    EXPECT_EQ(Sent("SELECT * FROM"), QStringList({"SELECT * FROM SCOTT.A", "SELECT * FROM SCOTT.B"}));
    EXPECT_EQ(r.Count(), 0);
}

TEST_F(ObjectTools, ACommandFileThatCannotBeReadRunsNothing)
{
    Command("good", "COMMIT");
    // Each body breaks one condition: a version other than 2, no version, a different root
    // element, a missing flag, a flag that is not a number, and XML that ends too early.
    const std::pair<const char*, QByteArray> bad[] = {
        {"newer", R"(<ZQDOC ZQDOC-VERSION="3"><USERCMD DIALOG="0" SQLWINDOW="0" ERROR="0" SQL="COMMIT"/></ZQDOC>)"},
        {"noversion", R"(<ZQDOC><USERCMD DIALOG="0" SQLWINDOW="0" ERROR="0" SQL="COMMIT"/></ZQDOC>)"},
        {"other", R"(<OTHER ZQDOC-VERSION="2"><USERCMD DIALOG="0" SQLWINDOW="0" ERROR="0" SQL="COMMIT"/></OTHER>)"},
        {"noerror", R"(<ZQDOC ZQDOC-VERSION="2"><USERCMD DIALOG="0" SQLWINDOW="0" SQL="COMMIT"/></ZQDOC>)"},
        {"badflag", R"(<ZQDOC ZQDOC-VERSION="2"><USERCMD DIALOG="yes" SQLWINDOW="0" ERROR="0" SQL="COMMIT"/></ZQDOC>)"},
        {"broken", "<ZQDOC"}};
    for (const auto& [name, body] : bad) {
        QFile f(DataFolder + "USERCMD/" + name + ".cmd");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    // The menu is built while good.cmd still exists. Its file is removed afterwards, so the item
    // remains and triggering it shows that the file is read at that moment and not kept from the
    // listing.
    main->SetCommandList();
    QFile::remove(DataFolder + "USERCMD/good.cmd");
    DialogResponder r;
    // From the connection window's menu the error shows; from the main window's it is dropped.
    for (const char* name : {"good", "newer", "noversion", "other", "noerror", "badflag", "broken"}) {
        r.Answer(IDOK);
        CommandItem(name)->trigger();
    }
    ASSERT_EQ(r.Count(), 7);
    EXPECT_TRUE(r.Asked(0).text.contains("good.cmd"));
    EXPECT_EQ(r.Asked(1).text, "与该版本的文件不对应。");
    EXPECT_EQ(r.Asked(2).text, "与该版本的文件不对应。");
    EXPECT_EQ(r.Asked(3).text, "与该版本的文件不对应。");
    // For a missing or malformed flag the message names the attribute concerned.
    EXPECT_TRUE(r.Asked(4).text.contains("ERROR"));
    EXPECT_TRUE(r.Asked(5).text.contains("DIALOG"));
    // The command items come first in this menu; the loop ends at the separator so that no other
    // item is triggered.
    for (QAction* item : main->mnuCommandMenu->actions()) {
        if (item->isSeparator())
            break;
        item->trigger();
    }
    // No answer is queued for this loop. The count stays at 7 because errors from this menu are
    // not shown.
    EXPECT_EQ(r.Count(), 7);
    EXPECT_TRUE(server.Statements().isEmpty());
}

TEST_F(ObjectTools, TheTraceFileIsNamedAfterTheInstanceAndFoundRegardlessOfCase)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    // Each entry is a name and a folder. The first one belongs to another name and must not be
    // picked.
    TrcOption.Path = QStringList{"OTHER=/x/", "orcl=" + folder};
    server.SetInstance("orcl");
    // Builds a server answer with one column. Only session 17 with serial 3 gets a row; any other
    // gets an empty result, as for a session that has ended. Both pointers refer to string
    // literals, so capturing them is enough.
    const auto process = [](const char* column, const char* value) {
        return [column, value](const zqtest::Call& call) {
            zqtest::Reply reply;
            std::vector<QVariantList> rows;
            if (call.binds.value("SID").toString() == "17" && call.binds.value("SERIAL").toString() == "3")
                rows.push_back({value});
            reply.result = zqtest::ResultSet(QString(column) + " VARCHAR2(200)", rows);
            return reply;
        };
    };
    server.OnMatch("^SELECT A.SPID FROM V\\$PROCESS A, V\\$SESSION B").Answers(process("SPID", "4711"));
    server.OnMatch("^SELECT A.TRACEFILE FROM V\\$PROCESS A, V\\$SESSION B")
        .Answers(process("TRACEFILE", "/u01/diag/rdbms/orcl/orcl/trace/orcl_ora_815.trc"));

    // The version is set by hand to choose the naming rule: here the instance name, _ora_ and the
    // process number.
    w->Session()->DBVer = 100200;
    EXPECT_EQ(w->GetTraceFileName(17, 3), folder + "orcl_ora_4711.trc");
    // The file as the server wrote it is found whatever the case of the name.
    QFile(folder + "ORCL_ORA_4711.TRC").open(QIODevice::WriteOnly);
    EXPECT_EQ(w->GetTraceFileName(17, 3), folder + "ORCL_ORA_4711.TRC");
    w->Session()->DBVer = 80000;
    // The process number's digits are read as hexadecimal: 0x4711 is 18193 in decimal.
    EXPECT_EQ(w->GetTraceFileName(17, 3), folder + "ora18193.trc"); // hexadecimal 4711
    // Without a row the name part is empty, and only the folder and the extension remain.
    EXPECT_EQ(w->GetTraceFileName(18, 3), folder + ".trc") << "a session that is gone";
    // From 11g the process names its file; the folder is the workstation's.
    w->Session()->DBVer = 110200;
    // Only the last part of the server's path is kept, so orcl_ora_815.trc is looked for in the
    // configured folder. The process number 4711 plays no part.
    EXPECT_EQ(w->GetTraceFileName(17, 3), folder + "orcl_ora_815.trc");
    EXPECT_EQ(w->GetTraceFileName(18, 3), folder + ".trc");
    // TearDown does not reset this option, so the test does it itself. The checks above are all
    // EXPECTs, so a failing one does not skip this line.
    TrcOption = TTrcOption();
}

// ---- synonyms and dependencies ----

TEST_F(ObjectTools, NewSynonymsArePrefilledForTheKindsThatHaveThem)
{
    Fill({{"EMP", 45, {"HR", "TABLE"}}, {"IX", 46, {"HR", "INDEX"}}, {"V", 47, {"HR", "VIEW"}}}, {0, 1, 2});
    Trigger("actSynonym");
    QList<TfrmSynonym*> editors;
    for (QWidget* child : main->ChildWindows())
        if (auto* e = qobject_cast<TfrmSynonym*>(child))
            editors << e;
    // Three rows were selected, but the index opens no synonym editor.
    ASSERT_EQ(editors.size(), 2);
    EXPECT_EQ(editors[0]->txtName->text(), "EMP");
    EXPECT_EQ(editors[0]->cmbTableOwner->currentText(), "HR");
    EXPECT_EQ(editors[0]->cmbType->currentText(), "TABLE");
    EXPECT_EQ(editors[0]->cmbSchema->currentText(), "SCOTT") << "the connection's user";
    EXPECT_EQ(editors[1]->cmbTableName->currentText(), "V");
    // The index is deselected too, although nothing was opened for it.
    EXPECT_TRUE(Selected().isEmpty());
}

TEST_F(ObjectTools, DependencyPagesOpenThroughTheDispatchTable)
{
    QStringList opened;
    QWidget window;
    // Makes an editor whose opening function only notes its arguments. A window as the result
    // means opened; null means refused.
    const auto fake = [&](bool refuse) {
        return TzqEditorClass{[&opened, &window, refuse](TzqSession*, int code, const QString& s, const QString& n,
                                                         TOpenMode mode, bool, int top) -> QWidget* {
                                  // Written as type code, schema.name, open mode and top, so "45
                                  // SCOTT.EMP 3 0" is the table EMP opened in mode 3.
                                  opened << QString("%1 %2.%3 %4 %5").arg(code).arg(s, n).arg(int(mode)).arg(top);
                                  // Refused: an editor already open, which ends the run there.
                                  return refuse ? nullptr : &window;
                              },
                              {}};
    };
    Replace(45, fake(false));
    Replace(51, fake(false));
    Replace(57, fake(true));
    Fill({{"EMP.P1", 73, {"SCOTT", "TABLE PARTITION"}},
          {"IX", 46, {"SCOTT", "INDEX"}},
          {"P", 51, {"SCOTT", "PROCEDURE"}},
          {"TR", 57, {"SCOTT", "TRIGGER"}},
          {"Q", 51, {"SCOTT", "PROCEDURE"}}},
         {0, 1, 2, 3, 4});
    Trigger("actCross");
    // The partition row EMP.P1 with code 73 opens its table: the code becomes 45 and the part
    // after the dot is cut off. IX leaves no line because code 46 has no fake here.
    EXPECT_EQ(opened, QStringList({"45 SCOTT.EMP 3 0", "51 SCOTT.P 3 0", "57 SCOTT.TR 3 0"}));
    // The refused TR stays selected, and Q is not reached although its editor would have opened.
    EXPECT_EQ(Selected(), QStringList({"TR", "Q"}));
}

// ---- full-text search ----

TEST_F(ObjectTools, TheSearchLooksInTheSelectedObjectsWithAndWithoutCase)
{
    // What follows a null character is not read.
    FakeScripts(51, {{"P1", "create procedure p1 as begin find_me; end;"},
                     {"P2", QString("CREATE PROCEDURE P2 AS BEGIN NULL; END;") + QChar(0) + "FIND_ME"},
                     {"P3", "CREATE PROCEDURE P3 AS BEGIN FIND_ME; END;"}});
    const std::vector<ToolRow> rows = {{"P1", 51, {"SCOTT", "PROCEDURE"}},
                                   {"P2", 51, {"SCOTT", "PROCEDURE"}},
                                   {"P3", 51, {"SCOTT", "PROCEDURE"}}};
    ScriptOption.Insert = true;
    // Starts as true, so a false at the end proves that the table writer was called while the
    // option was off.
    bool insertDuring = true;
    Replace(45, {{}, [&](TzqSession*, int, const QString&, const QString&, QIODevice*, const QString&, const QString&) {
                     insertDuring = ScriptOption.Insert;
                 }});

    w->mnuObjectClick();
    EXPECT_TRUE(w->Action("actGrep")->isEnabled()) << "with no selection too";
    EXPECT_TRUE(w->btnGrep->isEnabled());
    // Mode 0, case off: the word and the scripts are compared in upper case.
    Fill(rows, {0, 1});
    w->cmbFind->setEditText("FIND");
    DialogResponder r;
    // No mode has this value, so the check below fails if the dialog was never shown.
    int preset = -1;
    // The answer for the dialog must be queued before the OK for the closing message, which comes
    // second.
    AnswerGrep(r, "find_me", TfrmGrep::gmSelected, false, &preset);
    r.Answer(IDOK);
    Trigger("actGrep");
    EXPECT_EQ(preset, TfrmGrep::gmSelected) << "a selection proposes the selected objects";
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(1).text, "查找结束。");
    // The list is replaced by the matches. P1 is found although its text is lower-case, P2 has the
    // word only behind the null character, and P3 would match but was not selected.
    EXPECT_EQ(Captions(), QStringList({"P1"}));
    EXPECT_EQ(w->lstObject->Item(0).SubItems, QStringList({"SCOTT", "PROCEDURE"}));

    // Mode 1, case on: only the upper-case text matches.
    std::vector<ToolRow> withTable = rows;
    // The table is there so that its script writer gets called. It writes nothing, so T cannot
    // become a match.
    withTable.push_back({"T", 45, {"SCOTT", "TABLE"}});
    Fill(withTable, {});
    AnswerGrep(r, "FIND_ME", TfrmGrep::gmListed, true, &preset);
    r.Answer(IDOK);
    Trigger("actGrep");
    EXPECT_EQ(preset, TfrmGrep::gmListed);
    EXPECT_EQ(Captions(), QStringList({"P3"}));
    EXPECT_FALSE(insertDuring) << "table scripts carry no data during the search";
    // The search switches the option off only for its own duration and puts the user's setting
    // back.
    EXPECT_TRUE(ScriptOption.Insert);

    // With case on a lower-case word finds the lower-case text; Cancel leaves the list alone.
    Fill(rows, {});
    AnswerGrep(r, "find_me", TfrmGrep::gmListed, true);
    r.Answer(IDOK);
    Trigger("actGrep");
    EXPECT_EQ(Captions(), QStringList({"P1"}));
    // A cancelled dialog brings no closing message, so no second answer is queued.
    r.AnswerWith([](QDialog& d) { d.reject(); });
    Trigger("actGrep");
    EXPECT_EQ(Captions(), QStringList({"P1"}));
}

TEST_F(ObjectTools, TheSearchRereadsTheNodeOrTheWholeDatabaseAndStopsAtEsc)
{
    FakeScripts(51, {{"P1", "BEGIN FIND_ME; END;"}, {"P2", "BEGIN NULL; END;"}, {"HRP", "BEGIN FIND_ME; END;"}});
    // One pattern serves both searches: a single owner for the user node, and the wildcard for the
    // whole database.
    server.OnMatch("FROM ALL_OBJECTS WHERE OWNER LIKE '(%|SCOTT)' AND OBJECT_NAME LIKE")
        .Answers([](const zqtest::Call& call) {
            zqtest::Reply reply;
            std::vector<QVariantList> rows = {{"PROCEDURE", "P1", "SCOTT", "PROCEDURE", " ", QVariant(), QVariant()},
                                              {"PROCEDURE", "P2", "SCOTT", "PROCEDURE", " ", QVariant(), QVariant()}};
            // HR's procedure is returned only for the wildcard, so its presence in the list tells
            // the two searches apart.
            if (call.sql.contains("OWNER LIKE '%'"))
                rows.push_back({"PROCEDURE", "HRP", "HR", "PROCEDURE", " ", QVariant(), QVariant()});
            reply.result = zqtest::ResultSet("OBJECT_TYPE VARCHAR2(30), OBJECT_NAME VARCHAR2(128), OWNER VARCHAR2(30), "
                                             "T VARCHAR2(30), STATUS VARCHAR2(1), CREATED DATE, LAST_DDL DATE",
                                             rows);
            return reply;
        });
    zqOption.ShowLevel0 = false;
    zqOption.ShowLevel1 = false;
    QTreeWidgetItem* root = w->lstTree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    QTreeWidgetItem* scott = nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == "SCOTT")
            scott = root->child(i);
    ASSERT_NE(scott, nullptr);
    w->lstTree->setCurrentItem(scott);
    // The tree lists a node with a delay. Without the wait, the count below would be taken before
    // the listing had its chance to run.
    zqtest::WaitForTree(w);
    EXPECT_EQ(w->lstObject->Count(), 0) << "the level switch keeps the user node's list empty";

    // Mode 2: the selected user node read again, whatever the level switch says.
    DialogResponder r;
    AnswerGrep(r, "FIND_ME", TfrmGrep::gmReread, false);
    r.Answer(IDOK);
    Trigger("actGrep");
    EXPECT_EQ(Captions(), QStringList({"P1"}));
    // Gives a late listing by the tree the time to overwrite the matches, which must not happen.
    zqtest::WaitForTree(w);
    EXPECT_EQ(Captions(), QStringList({"P1"})) << "the tree does not list the node again afterwards";

    // Mode 3: the tree jumps to the database root, every owner's objects are searched.
    AnswerGrep(r, "FIND_ME", TfrmGrep::gmAll, false);
    r.Answer(IDOK);
    Trigger("actGrep");
    EXPECT_EQ(w->lstTree->currentItem(), root);
    // The server returned HRP last; the list puts it first. The Esc case below relies on HRP being
    // searched first.
    EXPECT_EQ(Captions(), QStringList({"HRP", "P1"})) << "in the list's order";

    // Esc while the first object is searched: the matches so far stay, no closing message.
    Replace(51, {{}, [this](TzqSession*, int, const QString&, const QString& name, QIODevice* stream, const QString&,
                            const QString&) {
                     if (name == "HRP")
                         PressEsc();
                     // Writes a match for every name, so P1 and P2 would appear as well if the
                     // search went on after Esc.
                     stream->write(ScriptEncoding(stream).encode("FIND_ME"));
                 }});
    AnswerGrep(r, "FIND_ME", TfrmGrep::gmAll, false);
    Trigger("actGrep");
    // Two dialogs for each of the first two searches and one for this one: 2 + 2 + 1 = 5.
    EXPECT_EQ(r.Count(), 5);
    EXPECT_EQ(Captions(), QStringList({"HRP"}));
}

// ---- workspace, export list, logon ----

TEST_F(ObjectTools, AddingToTheWorkspaceTwiceKeepsOneEntry)
{
    Fill({{"EMP", 45, {"SCOTT", "TABLE"}}, {"P", 51, {"HR", "PROCEDURE"}}}, {0, 1});
    Trigger("actAddWorkSpace");
    EXPECT_EQ(Selected().size(), 2) << "the selection stays";
    Trigger("actAddWorkSpace");
    LoadWorkSpace();
    ASSERT_EQ(WorkSpaceList.size(), 2);
    EXPECT_EQ(WorkSpaceList[0].Title, "EMP (SCOTT)");
    // The connection is kept as user @ database, separately from the object's owner: the second
    // entry has HR as its schema although the connection is SCOTT's.
    EXPECT_EQ(WorkSpaceList[0].Connect, "SCOTT @ ORCL");
    EXPECT_EQ(WorkSpaceList[1].ObjectType, 51);
    EXPECT_EQ(WorkSpaceList[1].Schema, "HR");
    EXPECT_EQ(main->lstWorkSpace->Count(), 2);
}

TEST_F(ObjectTools, TheExportListNamesEachSelectedObject)
{
    // The blanks around EMP and SCOTT must be trimmed in the result, and the unselected X left
    // out.
    Fill({{" EMP", 45, {"SCOTT ", "TABLE"}}, {"X", 45, {"SCOTT", "TABLE"}}, {"V", 47, {"HR", "VIEW"}}}, {0, 2});
    // Every line ends with a line break, the last one included.
    EXPECT_EQ(w->SelectedListText(), "SCOTT.EMP\r\nHR.V\r\n");
    w->lstObject->clearSelection();
    EXPECT_EQ(w->SelectedListText(), "");
}

TEST_F(ObjectTools, TheTreeLogsOnAsTheUserOfTheNode)
{
    QTreeWidgetItem* root = w->lstTree->topLevelItem(0);
    QTreeWidgetItem* hr = nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == "HR")
            hr = root->child(i);
    ASSERT_NE(hr, nullptr);
    w->lstTree->setCurrentItem(hr);
    // Emits the signal a right click would cause. The point is the middle of HR's row, so that the
    // handler finds that node under it.
    QMetaObject::invokeMethod(w->lstTree, "customContextMenuRequested", Q_ARG(QPoint, w->lstTree->visualItemRect(hr).center()));
    // The handler leaves its popup menu open; it is hidden so that it does not cover the logon
    // dialog that follows.
    w->findChild<QMenu*>("popTree")->hide();
    EXPECT_TRUE(w->Action("actLogon")->isVisible());
    EXPECT_TRUE(w->Action("actLogon")->isEnabled());
    DialogResponder r;
    QString user, database, password;
    // The fields are copied while the dialog exists; the checks run after it has closed. Rejecting
    // it ends the test without a second connection.
    r.AnswerWith([&](QDialog& d) {
        auto& logon = static_cast<TfrmLogon&>(d);
        user = logon.txtUserID->text();
        database = logon.cmbDatabase->currentText();
        password = logon.txtPassword->text();
        d.reject();
    });
    w->Action("actLogon")->trigger();
    EXPECT_EQ(user, "HR");
    EXPECT_EQ(database, "ORCL");
    // The password of the current connection is not carried over to the other user.
    EXPECT_EQ(password, "");
}

} // namespace
