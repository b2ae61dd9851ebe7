// The stored source editor on the test server: loaded headers, compiles clean and with errors,
// the error list and its jump, a new unit from its skeleton, delete, the run action, the sample
// window and the script output.

#include "frames/editorfixture.h"
#include "schema/fsource.h"
#include "tools/fsample.h"

#include "app/zqopeners.h"
#include "controls/fprint.h"
#include "controls/zqchklst.h"
#include "controls/zqlistview.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "core/zqtextfile.h"
#include "frames/rgrant.h"
#include "sql/fexecprc.h"
#include "support/oraclestub.h"
#include "support/pagetext.h"
#include "support/sourcedir.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QScopeGuard>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// SetUp() and Errors() both define ALL_ERRORS from this list, so a table filled by a test has the
// same columns as the empty one. The rows the tests write follow this order: owner, name, type,
// sequence, line, position, text.
const char* const kErrorColumns = "OWNER VARCHAR2(30), NAME VARCHAR2(128), TYPE VARCHAR2(12), SEQUENCE NUMBER, "
                                   "LINE NUMBER, POSITION NUMBER, TEXT VARCHAR2(4000)";

// Fixture that puts a small set of stored units into the test server's dictionary and records the
// backup hooks. A test opens an editor with Source(), sets the answers to the message boxes it
// expects, acts on the editor, then compares the statements the server ran with Ran(). The numeric
// codes choose the kind of unit: 48 is JAVA SOURCE, 51 PROCEDURE, 52 FUNCTION, 53 PACKAGE, 54
// PACKAGE BODY, 55 TYPE and 56 TYPE BODY.
class SourceEditor : public EditorTest {
protected:
    void SetUp() override
    {
        // The table has to be defined before the Stored() calls below, which only add rows to it.
        server.Dictionary().Define("ALL_SOURCE", "OWNER VARCHAR2(30), NAME VARCHAR2(128), TYPE VARCHAR2(12), "
                                                 "LINE NUMBER, TEXT VARCHAR2(4000)");
        server.Dictionary().Define("ALL_ERRORS", kErrorColumns);
        // HR is the second user some tests need: the privilege test grants to it and the new unit
        // test moves its procedure into that schema.
        server.Dictionary().User("SCOTT").User("HR");
        // The four units differ where the editor has to treat them differently: a lower case
        // header with a parameter, a two-word kind, a Java name with slashes that needs quotes,
        // and a type on a single line.
        Stored("PROCEDURE", "FOO", "procedure foo(a NUMBER)\nis\nbegin\n  null;\nend;");
        Stored("PACKAGE BODY", "PK", "PACKAGE BODY pk IS\nEND pk;");
        Stored("JAVA SOURCE", "com/acme/Hello", "public class Hello {\n}");
        Stored("TYPE", "T", "TYPE t AS OBJECT (x NUMBER);");
        EditorTest::SetUp();
        // The hooks live outside the fixture and outlast it, so the old ones are kept here for
        // TearDown() to put back.
        savedBefore = Openers().SaveBeforeSource;
        savedAfter = Openers().SaveAfterSource;
        // The hook only notes its call, for example "before SCOTT.FOO 51". A test can then tell
        // whether a backup was asked for, for which unit, and in what order.
        Openers().SaveBeforeSource = [this](TzqSession*, const QString& s, const QString& n, int t) {
            backups << QString("before %1.%2 %3").arg(s, n).arg(t);
        };
        Openers().SaveAfterSource = [this](TzqSession*, const QString& s, const QString& n, int t) {
            backups << QString("after %1.%2 %3").arg(s, n).arg(t);
        };
    }
    void TearDown() override
    {
        // The recording hooks hold a pointer to this fixture, which is destroyed after its test,
        // so they must not stay installed.
        Openers().SaveBeforeSource = savedBefore;
        Openers().SaveAfterSource = savedAfter;
        EditorTest::TearDown();
    }
    // The unit's rows in ALL_SOURCE: one per line, each but the last ending in a line feed.
    void Stored(const QString& type, const QString& name, const QString& text, const QString& owner = "SCOTT")
    {
        // The text "a\nb" becomes row 1 "a\n" and row 2 "b"; line numbers start at 1 as in the
        // Oracle dictionary. A text without a line feed gives one row, and so does an empty one.
        const QStringList lines = text.split('\n');
        std::vector<QVariantList> rows;
        for (int i = 0; i < lines.size(); ++i)
            rows.push_back({owner, name, type, i + 1, lines[i] + (i + 1 < lines.size() ? "\n" : "")});
        server.Dictionary().AddRows("ALL_SOURCE", rows);
    }
    // Defines the table anew with exactly these rows, so a call replaces what an earlier one set
    // and Errors({}) stands for a unit without errors. Stored(), by contrast, adds to what is
    // there.
    void Errors(std::vector<QVariantList> rows) { server.Dictionary().Define("ALL_ERRORS", kErrorColumns, rows); }
    // Returns null when no new window came up, which is also the case for a unit whose editor is
    // already open. A test therefore keeps the pointer from its first call.
    TfrmSource* Source(int code, const QString& schema, const QString& name, TOpenMode mode = omSource)
    {
        return Open<TfrmSource>(code, schema, name, mode);
    }
    // Collects the error list from top to bottom, so comparing the result checks the order of the
    // entries as well as their text.
    static QStringList Items(const TfrmSource* e)
    {
        QStringList items;
        for (int i = 0; i < e->lstError->count(); ++i)
            items << e->lstError->item(i)->text();
        return items;
    }
    // Compiles with the one message it shows answered; returns that message.
    QString CompileAnswered(TfrmSource* e)
    {
        // The answer has to be in place before Compile(), which shows its box before it returns.
        // If no box appears the result is an empty string, so a comparison with an expected
        // message fails instead of reading a missing entry.
        DialogResponder r;
        r.Answer(IDOK);
        e->Compile();
        return r.Count() ? r.Asked(0).text : QString();
    }

    // Filled by both hooks in the order they are called. It starts empty in each test, since gtest
    // builds a new fixture object for every one.
    QStringList backups;
    // Both hooks are kept in the type of the first, so the two openers must go on taking the same
    // arguments.
    decltype(TzqOpeners::SaveBeforeSource) savedBefore, savedAfter;
};

// Covers how the editor builds its text from the stored rows: CREATE OR REPLACE goes in front, the
// schema before the name, and a line with "/" at the end. The unit's own spelling stays, so
// "procedure foo(a NUMBER)" turns into "procedure SCOTT.foo(a NUMBER)" with its lower case kept.
TEST_F(SourceEditor, OpensUnitsAsOneCreateOrReplaceText)
{
    TfrmSource* p = Source(51, "SCOTT", "FOO");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), "PROCEDURE - SCOTT.FOO @ ORCL");
    EXPECT_EQ(p->txtSource->text(), "CREATE OR REPLACE procedure SCOTT.foo(a NUMBER)\nis\nbegin\n  null;\nend;\n/");
    EXPECT_FALSE(p->Modified());
    // A height of 0 means the error list is folded away, as ALL_ERRORS holds no rows for this
    // unit.
    EXPECT_EQ(p->ErrorHeight(), 0);
    EXPECT_FALSE(p->pnlName->isEnabled());
    EXPECT_EQ(p->pagObject->count(), 3);
    EXPECT_EQ(p->pagObject->tabText(0), "源代码");
    EXPECT_EQ(p->pagObject->tabText(1), "权限");
    EXPECT_EQ(p->pagObject->tabText(2), "相关");
    EXPECT_EQ(p->mnuObject->title(), "PROCEDURE(&O)");
    EXPECT_TRUE(p->actExec->isEnabled());
    EXPECT_TRUE(p->actSample->isVisible());
    EXPECT_TRUE(p->actCompile->isEnabled());
    EXPECT_TRUE(p->actSave->isEnabled());

    TfrmSource* b = Source(54, "SCOTT", "PK");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->txtSource->text(), "CREATE OR REPLACE PACKAGE BODY SCOTT.pk IS\nEND pk;\n/");
    EXPECT_TRUE(b->actExec->isEnabled());

    TfrmSource* j = Source(48, "SCOTT", "com/acme/Hello");
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->windowTitle(), "JAVA SOURCE - SCOTT.com/acme/Hello @ ORCL");
    // Java gets a header line of its own with the name in quotes, because the stored source does
    // not name its schema object. This moves every stored line down by one row, which the jump
    // from an error has to allow for.
    EXPECT_EQ(j->txtSource->text(),
              "CREATE OR REPLACE JAVA SOURCE NAMED SCOTT.\"com/acme/Hello\" AS\npublic class Hello {\n}\n/");
    EXPECT_FALSE(j->actExec->isEnabled());
    EXPECT_FALSE(j->actSample->isVisible()) << "no sample for Java";

    TfrmSource* t = Source(55, "SCOTT", "T");
    ASSERT_NE(t, nullptr);
    // A type cannot be run by itself, while the package body above can.
    EXPECT_FALSE(t->actExec->isEnabled());

    // One window per unit; a unit that is not there opens nothing.
    const int windows = Windows();
    // The unit is still open from the start of the test, so no second window is made and Source()
    // has nothing new to return. The window count is compared as well, since null alone would not
    // show that nothing was opened.
    EXPECT_EQ(Source(51, "SCOTT", "FOO"), nullptr);
    EXPECT_EQ(Windows(), windows);
    DialogResponder r;
    r.Answer(IDOK);
    // No row in ALL_SOURCE has this name. The failure is reported in a box, which is why the
    // responder is set up first.
    EXPECT_EQ(Source(52, "SCOTT", "NONE"), nullptr);
    EXPECT_EQ(r.Asked(0).text, "无法读取定义信息。");
    EXPECT_EQ(Windows(), windows);
}

// The text holds two statements, each closed by a "/" line. They have to reach the server one by
// one, in order and without the slash, while the backup hooks are called once for the whole
// compile and not once per statement.
TEST_F(SourceEditor, CleanCompileRunsTheTextAsItStands)
{
    TfrmSource* e = Source(51, "SCOTT", "FOO");
    ASSERT_NE(e, nullptr);
    e->txtSource->setText("CREATE OR REPLACE TRIGGER X BEFORE INSERT ON T FOR EACH ROW\nBEGIN\n  :NEW.A := 1;\nEND;\n"
                          "/\nCREATE OR REPLACE procedure SCOTT.foo IS BEGIN NULL; END;\n/");
    EXPECT_TRUE(e->Modified());
    EXPECT_FALSE(e->actExec->isEnabled()) << "not while modified";
    // Drops what opening the editor sent to the server, so that Ran() and Calls()[0] below start
    // with the first statement of the compile.
    server.ClearJournal();
    EXPECT_EQ(CompileAnswered(e), "编译已经正常结束。");
    EXPECT_EQ(Ran(), QStringList({"CREATE OR REPLACE TRIGGER X BEFORE INSERT ON T FOR EACH ROW\nBEGIN\n  :NEW.A := 1;\nEND;",
                                  "CREATE OR REPLACE procedure SCOTT.foo IS BEGIN NULL; END;"}));
    EXPECT_TRUE(server.Calls()[0].binds.isEmpty()) << ":NEW is text, not a parameter";
    EXPECT_EQ(backups, QStringList({"before SCOTT.FOO 51", "after SCOTT.FOO 51"}));
    EXPECT_FALSE(e->Modified());
    EXPECT_TRUE(e->actExec->isEnabled());
    EXPECT_TRUE(e->txtSource->text().contains(":NEW.A")) << "an existing unit's text is not reloaded";
}

// Follows an error from the dictionary row to the list and from there to the cursor in the text,
// then checks that the list's height and the typed text survive a failed compile.
TEST_F(SourceEditor, CompileErrorsAreListedAndJumpedTo)
{
    TfrmSource* e = Source(51, "SCOTT", "FOO");
    ASSERT_NE(e, nullptr);
    e->txtSource->setText("CREATE OR REPLACE procedure SCOTT.foo IS\nBEGIN\n  x;\nEND;\n/");
    // A warning is not a failure: the statement has been carried out and the unit exists, only
    // invalid. Compare Fails() in the test of a refused text, which ends the run.
    server.OnMatch("^CREATE OR REPLACE procedure").Warns("ORA-24344: success with compilation error");
    // Listed in the order the server numbered them, whatever order the rows come in.
    Errors({{"SCOTT", "FOO", "PROCEDURE", 2, 3, 3, "PL/SQL: Statement ignored"},
            {"SCOTT", "FOO", "PROCEDURE", 1, 3, 3, "PLS-00201: identifier 'X' must be declared"},
            {"SCOTT", "FOO", "PROCEDURE", 3, 40, 1, "PLS-00103: beyond the text"},
            {"SCOTT", "FOO", "FUNCTION", 1, 1, 1, "another unit"}});
    EXPECT_EQ(CompileAnswered(e), "出现了编译错误。");
    // Of the four rows two are listed. Sequence 1 comes before sequence 3 although it was supplied
    // later, the "Statement ignored" row is left out, and the FUNCTION row belongs to another kind
    // of unit with the same name. Each entry begins with the server's line and position.
    EXPECT_EQ(Items(e), QStringList({"3,3:PLS-00201: identifier 'X' must be declared", "40,1:PLS-00103: beyond the text"}));
    EXPECT_GT(e->ErrorHeight(), 0);
    // The list takes what its errors need, the source the rest of the page.
    const QRect last = e->lstError->visualItemRect(e->lstError->item(1));
    EXPECT_LE(last.bottom(), e->lstError->viewport()->height()) << "every error shows";
    // The upper limit is four rows, which leaves two to spare, plus the frame above and below and
    // room for a horizontal scroll bar.
    EXPECT_LE(e->ErrorHeight(), 4 * last.height() + 2 * e->lstError->frameWidth() +
                                    e->lstError->horizontalScrollBar()->sizeHint().height())
        << "not half the page for two errors";
    EXPECT_TRUE(e->Modified()) << "the typed text stays unsaved";
    EXPECT_EQ(backups, QStringList({"before SCOTT.FOO 51"})) << "no after-change backup";
    EXPECT_FALSE(e->actExec->isEnabled());

    // The server counts lines and positions from 1 and the editor counts rows and columns from 0,
    // so the entry "3,3" leads to row 2, column 2.
    e->lstError->setCurrentRow(0);
    e->lstErrorDblClick();
    EXPECT_EQ(e->txtSource->Row(), 2);
    EXPECT_EQ(e->txtSource->Col(), 2);
    EXPECT_TRUE(e->txtSource->hasFocus());
    e->lstError->setCurrentRow(1);
    e->lstErrorDblClick();
    EXPECT_EQ(e->txtSource->Row(), 4) << "beyond the text: the start of the last line";
    EXPECT_EQ(e->txtSource->Col(), 0);

    // A height the user gave the list survives the next compile.
    e->spl1->setSizes({e->spl1->height() - 60, 50});
    // The height is read back after the splitter has been moved, because the splitter fits the
    // requested sizes to the space it has and need not give exactly 50.
    const int height = e->ErrorHeight();
    EXPECT_EQ(CompileAnswered(e), "出现了编译错误。");
    EXPECT_EQ(e->SaveHeight, height);
    EXPECT_EQ(e->ErrorHeight(), height);

    // Reopening lists the stored errors at once.
    Errors({});
    DialogResponder r;
    // The editor still holds unsaved text from the failed compile, so refreshing asks before it
    // throws that away. Yes reloads the unit, and with ALL_ERRORS now empty the list folds up and
    // the unit can be run again.
    r.Answer(IDYES);
    e->actRefresh->trigger();
    EXPECT_EQ(r.Asked(0).text, "取消所有的变更吗？");
    EXPECT_EQ(e->lstError->count(), 0);
    EXPECT_EQ(e->ErrorHeight(), 0);
    EXPECT_TRUE(e->actExec->isEnabled());
}

TEST_F(SourceEditor, JavaErrorsCountTheHeaderLine)
{
    TfrmSource* j = Source(48, "SCOTT", "com/acme/Hello");
    ASSERT_NE(j, nullptr);
    // No warning is set up for the statement in this test, so the listed error comes from the
    // ALL_ERRORS row alone.
    Errors({{"SCOTT", "com/acme/Hello", "JAVA SOURCE", 1, 2, 1, "error: ';' expected"}});
    DialogResponder r;
    r.Answer(IDOK);
    j->Compile();
    EXPECT_EQ(Items(j), QStringList({"2,1:error: ';' expected"}));
    j->lstError->setCurrentRow(0);
    j->lstErrorDblClick();
    EXPECT_EQ(j->txtSource->Row(), 2) << "stored line 2 is editor row 2 under the header";
    EXPECT_EQ(j->txtSource->RowText(2), "}");
}

// A statement the server refuses ends the compile at once, unlike one that compiles with errors.
// The backup of the old text has been made by then, but the one after the change must not follow.
TEST_F(SourceEditor, RefusedTextStopsTheRestAndKeepsTheEdits)
{
    TfrmSource* e = Source(51, "SCOTT", "FOO");
    ASSERT_NE(e, nullptr);
    server.OnMatch("^CREATE BAD").Fails(900, "invalid SQL statement");
    e->txtSource->setText("CREATE BAD\n/\nCREATE OR REPLACE procedure SCOTT.foo IS BEGIN NULL; END;\n/");
    server.ClearJournal();
    DialogResponder r;
    r.Answer(IDOK);
    e->Compile();
    EXPECT_TRUE(r.Asked(0).text.contains("ORA-00900")) << r.Asked(0).text.toStdString();
    EXPECT_EQ(Ran(), QStringList({"CREATE BAD"})) << "the rest does not run";
    EXPECT_TRUE(e->Modified());
    EXPECT_EQ(e->txtSource->RowText(0), "CREATE BAD");
    EXPECT_EQ(backups, QStringList({"before SCOTT.FOO 51"}));
}

TEST_F(SourceEditor, PackageAndBodyInOneTextListTheEditorsOwnKind)
{
    // The fixture stores only the body of PK. Without these rows the editor for kind 53 would find
    // no definition and would not open.
    Stored("PACKAGE", "PK", "PACKAGE pk IS\nEND pk;");
    TfrmSource* e = Source(53, "SCOTT", "PK");
    ASSERT_NE(e, nullptr);
    e->txtSource->setText("CREATE OR REPLACE PACKAGE SCOTT.pk IS\n  x;\nEND pk;\n/\n"
                          "CREATE OR REPLACE PACKAGE BODY SCOTT.pk IS\nEND pk;\n/");
    // The pattern asks for the schema right after PACKAGE, so it matches the specification but not
    // the PACKAGE BODY statement that follows it.
    server.OnMatch("^CREATE OR REPLACE PACKAGE SCOTT").Warns("ORA-24344: success with compilation error");
    Errors({{"SCOTT", "PK", "PACKAGE", 1, 2, 3, "PLS-00103: Encountered the symbol \";\""},
            {"SCOTT", "PK", "PACKAGE BODY", 1, 1, 1, "PLS-00304: cannot compile body without its specification"}});
    server.ClearJournal();
    EXPECT_EQ(CompileAnswered(e), "出现了编译错误。");
    EXPECT_EQ(Ran().size(), 2) << "the body still runs";
    // The body's error is in the dictionary under the same owner and name, but this editor is of
    // kind PACKAGE and lists only the rows of its own type.
    EXPECT_EQ(Items(e), QStringList({"2,3:PLS-00103: Encountered the symbol \";\""}));
}

// Takes a unit through its whole start: an empty name opens a blank editor, the name box writes
// the skeleton, and the first compile turns the window into the editor of an existing unit. The
// later steps use the text and names left by the earlier ones, so their order matters.
TEST_F(SourceEditor, NewUnitFromItsSkeletonBecomesTheExistingOne)
{
    auto* e = Open<TfrmSource>(51, "SCOTT", "");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), "PROCEDURE - 新建");
    EXPECT_TRUE(e->pnlName->isEnabled());
    EXPECT_EQ(e->pagObject->currentWidget(), e->tabSource);
    EXPECT_FALSE(e->pagObject->isTabVisible(1));
    EXPECT_FALSE(e->pagObject->isTabVisible(2));
    EXPECT_FALSE(e->actDelete->isEnabled());
    EXPECT_FALSE(e->actExec->isEnabled());
    EXPECT_EQ(e->txtSource->text(), "");

    // Leaving the name box of an empty editor writes the skeleton; a rename follows in the header.
    QApplication::setActiveWindow(main.get());
    e->txtName->setFocus();
    // Typed in lower case; the name arrives in the skeleton as NEW_P.
    QTest::keyClicks(e->txtName, "new_p");
    e->txtSource->setFocus();
    EXPECT_EQ(e->txtSource->text(),
              "CREATE PROCEDURE SCOTT.NEW_P /* (参数, 参数...) */\nIS\nBEGIN\n  NULL;\nEND NEW_P;");
    EXPECT_TRUE(e->Modified());
    e->txtName->setFocus();
    // Puts the cursor behind the present name, so that the digit is appended and gives NEW_P2.
    QTest::keyClick(e->txtName, Qt::Key_End);
    QTest::keyClicks(e->txtName, "2");
    e->txtSource->setFocus();
    EXPECT_EQ(e->txtSource->RowText(0), "CREATE PROCEDURE SCOTT.NEW_P2 /* (参数, 参数...) */");
    EXPECT_EQ(e->txtSource->RowText(4), "END NEW_P;") << "the closing line keeps the old name";
    e->cmbSchema->setFocus();
    // With the old schema selected, typing "hr" replaces SCOTT instead of adding to it.
    e->cmbSchema->lineEdit()->selectAll();
    QTest::keyClicks(e->cmbSchema, "hr");
    e->txtSource->setFocus();
    EXPECT_EQ(e->txtSource->RowText(0), "CREATE PROCEDURE HR.NEW_P2 /* (参数, 参数...) */");

    // Compiled with errors, it is created all the same: the window becomes the existing unit.
    e->txtSource->setText("CREATE PROCEDURE HR.NEW_P2 IS\nBEGIN\n  x;\nEND;");
    server.OnMatch("^CREATE PROCEDURE HR.NEW_P2").Warns("ORA-24344: success with compilation error");
    // These rows stand for what the server would hold once the CREATE has run. The editor looks
    // the unit up again after compiling, and without them it would report that the definition
    // cannot be read and stay a new one.
    Stored("PROCEDURE", "NEW_P2", "PROCEDURE new_p2 IS\nBEGIN\n  x;\nEND;", "HR");
    Errors({{"HR", "NEW_P2", "PROCEDURE", 1, 3, 3, "PLS-00201: identifier 'X' must be declared"}});
    server.ClearJournal();
    EXPECT_EQ(CompileAnswered(e), "出现了编译错误。");
    EXPECT_EQ(Ran(), QStringList({"CREATE PROCEDURE HR.NEW_P2 IS\nBEGIN\n  x;\nEND;"}));
    EXPECT_FALSE(e->IsNew());
    EXPECT_EQ(e->windowTitle(), "PROCEDURE - HR.NEW_P2 @ ORCL");
    EXPECT_EQ(e->txtSource->RowText(0), "CREATE OR REPLACE PROCEDURE HR.new_p2 IS") << "reloaded from the dictionary";
    EXPECT_FALSE(e->pnlName->isEnabled());
    EXPECT_TRUE(e->pagObject->isTabVisible(1));
    EXPECT_TRUE(e->pagObject->isTabVisible(2));
    // Neither hook was called, not even the one after the change.
    EXPECT_EQ(backups, QStringList()) << "a new unit has no old text to keep";

    // The next compile replaces it.
    Errors({});
    server.ClearJournal();
    EXPECT_EQ(CompileAnswered(e), "编译已经正常结束。");
    EXPECT_TRUE(Ran().value(0).startsWith("CREATE OR REPLACE PROCEDURE HR.new_p2"));
}

// The name box says F1 while the statement creates OTHER. The editor looks for the name in its box
// after the compile, finds no such unit and says so. It must then stay a new editor with the typed
// text, as the user would otherwise lose it.
TEST_F(SourceEditor, NewUnitWhoseTextNamesAnotherKeepsTheText)
{
    auto* e = Open<TfrmSource>(52, "SCOTT", "");
    ASSERT_NE(e, nullptr);
    QApplication::setActiveWindow(main.get());
    e->txtName->setFocus();
    QTest::keyClicks(e->txtName, "f1");
    e->txtSource->setFocus();
    // The blank at the end of the prefix makes sure the name is exactly F1 and not just the
    // beginning of a longer one.
    ASSERT_TRUE(e->txtSource->text().startsWith("CREATE FUNCTION SCOTT.F1 "));
    e->txtSource->setText("CREATE FUNCTION SCOTT.OTHER RETURN NUMBER IS BEGIN RETURN 1; END;");
    DialogResponder r;
    r.Answer(IDOK);
    e->Compile();
    EXPECT_EQ(r.Asked(0).text, "无法读取定义信息。");
    EXPECT_TRUE(e->IsNew());
    EXPECT_EQ(e->txtSource->text(), "CREATE FUNCTION SCOTT.OTHER RETURN NUMBER IS BEGIN RETURN 1; END;");
    EXPECT_TRUE(e->Modified());
}

// The checks run before anything is sent, the name first and then the schema. Each one shows its
// message and leaves Compile() through EAbort, so the caller sees an exception and the server's
// journal stays empty.
TEST_F(SourceEditor, EmptyNameOrSchemaRunsNothing)
{
    auto* e = Open<TfrmSource>(51, "", "");
    ASSERT_NE(e, nullptr);
    e->txtSource->setText("CREATE PROCEDURE X IS BEGIN NULL; END;");
    server.ClearJournal();
    DialogResponder r;
    // Both answers are set up at once because one responder serves the two compiles; Asked(0) and
    // Asked(1) are their messages in order.
    r.Answer(IDOK).Answer(IDOK);
    EXPECT_THROW(e->Compile(), EAbort);
    EXPECT_EQ(r.Asked(0).text, "请输入名称。");
    e->txtName->setText("X");
    EXPECT_THROW(e->Compile(), EAbort);
    EXPECT_EQ(r.Asked(1).text, "请输入schema名。");
    EXPECT_EQ(Ran(), QStringList());
}

// Only a type offers the FORCE option. The test refuses the deletion first and confirms it
// afterwards, to show that a ticked box has no effect without Yes.
TEST_F(SourceEditor, DeletesTypesWithForce)
{
    TfrmSource* t = Source(55, "SCOTT", "T");
    ASSERT_NE(t, nullptr);
    server.ClearJournal();
    {
        DialogResponder r;
        // The second argument ticks the box before No is pressed. The "checked" value read below
        // is the state the box was offered in, which is unticked.
        r.Answer(IDNO, {true});
        t->actDelete->trigger();
        EXPECT_EQ(r.Asked(0).text, "删除对象吗？");
        EXPECT_EQ(r.Asked(0).checks, QStringList({"FORCE 选项"}));
        EXPECT_EQ(r.Asked(0).checked, QList<bool>({false}));
        EXPECT_EQ(r.Asked(0).defaultButton, IDNO);
    }
    EXPECT_EQ(Ran(), QStringList());
    // A QPointer turns null when its object is destroyed, so it can tell that the editor is gone
    // without touching freed memory.
    QPointer<TfrmSource> alive(t);
    {
        DialogResponder r;
        // The second answer closes the message that follows a successful deletion.
        r.Answer(IDYES, {true}).Answer(IDOK);
        t->actDelete->trigger();
        EXPECT_EQ(r.Asked(1).text, "对象已经被删除。");
    }
    EXPECT_EQ(Ran(), QStringList({"DROP TYPE SCOTT.T FORCE"}));
    // A closed window is deleted through a posted event, and no event loop is running here to
    // deliver it. It has to be sent by hand before the pointer is looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());

    // Other kinds ask without options.
    TfrmSource* b = Source(54, "SCOTT", "PK");
    ASSERT_NE(b, nullptr);
    server.ClearJournal();
    DialogResponder r;
    r.Answer(IDYES).Answer(IDOK);
    b->actDelete->trigger();
    EXPECT_EQ(r.Asked(0).checks, QStringList());
    EXPECT_EQ(Ran(), QStringList({"DROP PACKAGE BODY SCOTT.PK"}));
}

// Compiling from the privileges page runs the source first and the grants after it, since a grant
// needs the unit to exist. Once a grant has been carried out it must no longer count as a pending
// change.
TEST_F(SourceEditor, PrivilegeChangesRunOnceAfterTheText)
{
    server.Dictionary().Define("ALL_TAB_PRIVS",
                               "GRANTEE VARCHAR2(30), PRIVILEGE VARCHAR2(40), GRANTABLE VARCHAR2(3), "
                               "TABLE_SCHEMA VARCHAR2(30), TABLE_NAME VARCHAR2(30)");
    TfrmSource* e = Source(51, "SCOTT", "FOO", omGrant);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->pagObject->currentWidget(), e->tabGrant);
    TfraGrant* f = e->fraGrant;
    // HR holds no privilege on the unit yet, so it is looked for in the list of everybody.
    f->rdoShowAll->click();
    // Stays -1 if HR is not listed, and the assertion after the loop then ends the test before the
    // value is used as a row.
    int hr = -1;
    for (int row = 0; row < f->lstGrant->Count(); ++row)
        if (f->lstGrant->Item(row).Caption == "HR")
            hr = row;
    ASSERT_GE(hr, 0);
    f->lstGrant->SetSelected(hr, true);
    // The click has to land on the check box itself: half the box's width from the left edge of
    // the entry and halfway down its height.
    const QRect box = f->chkGrant->visualItemRect(f->chkGrant->item(0));
    QTest::mouseClick(f->chkGrant->viewport(), Qt::LeftButton, {},
                      QPoint(box.left() + f->chkGrant->CheckWidth() / 2, box.center().y()));
    ASSERT_TRUE(e->Modified());

    server.ClearJournal();
    // The server now holds the grant.
    server.Dictionary().AddRows("ALL_TAB_PRIVS", {{"HR", "EXECUTE", "NO", "SCOTT", "FOO"}});
    EXPECT_EQ(CompileAnswered(e), "编译已经正常结束。");
    EXPECT_EQ(Ran(), QStringList({"CREATE OR REPLACE procedure SCOTT.foo(a NUMBER)\nis\nbegin\n  null;\nend;",
                                  "GRANT EXECUTE ON SCOTT.FOO TO HR"}))
        << "the whole text runs before the privileges";
    server.ClearJournal();
    EXPECT_EQ(CompileAnswered(e), "编译已经正常结束。");
    // The one statement left is the source, which is sent again even though nothing was changed.
    EXPECT_EQ(Ran().size(), 1) << "a second compile repeats no GRANT";
}

TEST_F(SourceEditor, RunActionOpensTheRunWindow)
{
    // Answers the argument query with columns but no rows, so the run window can open for the
    // procedure without any arguments to show.
    server.OnMatch("^SELECT POSITION").Returns("POSITION NUMBER, SEQUENCE NUMBER, ARGUMENT_NAME VARCHAR2(30), "
                                               "DATA_TYPE VARCHAR2(30), DEFAULT_VALUE VARCHAR2(100), IN_OUT VARCHAR2(9), "
                                               "DATA_LEVEL NUMBER, DATA_LENGTH NUMBER, DATA_PRECISION NUMBER, "
                                               "DATA_SCALE NUMBER, TYPE_OWNER VARCHAR2(30), TYPE_NAME VARCHAR2(30), "
                                               "TYPE_SUBNAME VARCHAR2(30), CHAR_USED VARCHAR2(1)");
    TfrmSource* e = Source(51, "SCOTT", "FOO");
    ASSERT_NE(e, nullptr);
    e->txtSource->setText("changed");
    EXPECT_FALSE(e->actExec->isEnabled());
    // Clearing the flag is enough to enable the action again, although the text is still
    // "changed": the action depends on the modified state and not on a comparison with the stored
    // source.
    e->SetModified(false);
    EXPECT_TRUE(e->actExec->isEnabled());
    // Alt+E, though the Edit menu has the same letter.
    QApplication::setActiveWindow(main.get());
    e->txtSource->setFocus();
    // The key goes to the source box, where the cursor is when a user presses it, and has to reach
    // the editor's run action from there.
    QTest::keyClick(e->txtSource, Qt::Key_E, Qt::AltModifier);
    TfrmExecProc* run = nullptr;
    for (QWidget* w : main->ChildWindows())
        if (auto* f = qobject_cast<TfrmExecProc*>(w))
            run = f;
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->ObjectType(), 51);
    EXPECT_EQ(run->txtName->text(), "FOO");
    // Again: the open one comes forward.
    const int windows = Windows();
    // The run window for this procedure is still open, so the count of windows must not grow.
    e->actExec->trigger();
    EXPECT_EQ(Windows(), windows);
}

// Checks the first start, when every sample is copied, and a later one, when only missing files
// may be written. In between, each kind of unit opens its own sample.
TEST_F(SourceEditor, ANewDataFolderGetsTheSamplesShippedWithTheProgram)
{
    // Removes whatever earlier tests left in the folder, so the copy begins with nothing there.
    QDir(DataFolder + "sample").removeRecursively();
    CopyMissingFiles(zqtest::SourceDir() + "/sample/", DataFolder + "sample/");
    const struct {
        int code;
        const char* type;
        const char* start;
    } kinds[] = {{51, "PROCEDURE", "CREATE OR REPLACE PROCEDURE"},
                 {52, "FUNCTION", "CREATE OR REPLACE FUNCTION"},
                 {53, "PACKAGE", "CREATE OR REPLACE PACKAGE "},
                 {54, "PACKAGE BODY", "CREATE OR REPLACE PACKAGE BODY"},
                 {55, "TYPE", "CREATE OR REPLACE TYPE "},
                 {56, "TYPE BODY", "CREATE OR REPLACE TYPE BODY"}};
    for (const auto& k : kinds) {
        // Each kind gets a unit of its own, named S51 to S56. Its text only has to be good enough
        // to open an editor, as it is the sample that is compared.
        const QString name = QStringLiteral("S%1").arg(k.code);
        Stored(k.type, name, QStringLiteral("%1 %2 is\nbegin\n  null;\nend;").arg(k.type, name));
        TfrmSource* e = Source(k.code, "SCOTT", name);
        ASSERT_NE(e, nullptr) << k.code;
        e->actSample->trigger();
        auto* sample = qobject_cast<TfrmSample*>(e->SampleWindow.data());
        ASSERT_NE(sample, nullptr) << "no sample for " << k.code;
        EXPECT_TRUE(sample->txtSample->text().startsWith(k.start)) << k.code << ": " << sample->txtSample->text().left(60).toStdString();
    }
    // What the user changed in the data folder is kept when the program starts again.
    WriteFileBytes(DataFolder + "sample/procedure.sql", GetTextEncoding().encode("-- mine"));
    QFile::remove(DataFolder + "sample/function.sql");
    CopyMissingFiles(zqtest::SourceDir() + "/sample/", DataFolder + "sample/");
    EXPECT_EQ(ReadTextLines(DataFolder + "sample/procedure.sql", GetTextEncoding()), QStringList{"-- mine"});
    EXPECT_TRUE(QFile::exists(DataFolder + "sample/function.sql"));
}

TEST_F(SourceEditor, TheSampleWindowOpensWholeOnTheScreenWhereverTheMouseIs)
{
    QDir(DataFolder).mkpath("sample");
    WriteFileBytes(DataFolder + "sample/type.sql", GetTextEncoding().encode("CREATE OR REPLACE TYPE T AS OBJECT (X NUMBER);"));
    // A new TYPE's editor, from its button on the tool bar.
    Logon();
    // The buttons carry the code of their kind as data, so the one for a type is found by 55 and
    // not by its place on the bar.
    const auto button = std::find_if(main->btnNew.begin(), main->btnNew.end(),
                                     [](QAction* b) { return b->data().toInt() == 55; });
    ASSERT_NE(button, main->btnNew.end());
    (*button)->trigger();
    TfrmSource* e = nullptr;
    // The new editor has no name to be found by. It is the one source window that still counts as
    // new.
    for (QWidget* w : main->ChildWindows())
        if (auto* s = qobject_cast<TfrmSource*>(w); s && s->IsNew())
            e = s;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), "TYPE - 新建");

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QString key = kRegRoot + "\\GUI\\SAMPLE";
    // Three cases put the mouse where a window opened next to it would run over the edge. The last
    // one stores a placement that lies outside the screen and is larger than it, so both position
    // and size have to be corrected.
    const struct {
        const char* name;
        QPoint mouse;
        QRect saved; // the placement left by an earlier run; none when empty
    } cases[] = {
        {"the mouse at the right edge", QPoint(area.right(), area.center().y()), {}},
        {"the mouse at the bottom edge", QPoint(area.center().x(), area.bottom()), {}},
        {"the mouse in the bottom right corner", area.bottomRight(), {}},
        {"a saved placement off and larger than the screen", area.center(),
         QRect(area.right() + 100, area.bottom() + 100, area.width() + 200, area.height() + 100)},
    };
    for (const auto& c : cases) {
        if (!c.saved.isEmpty()) {
            TzqRegistry reg;
            ASSERT_TRUE(reg.OpenKey(key, true));
            reg.WriteInteger("Left", c.saved.x());
            reg.WriteInteger("Top", c.saved.y());
            reg.WriteInteger("Width", c.saved.width());
            reg.WriteInteger("Height", c.saved.height());
        }
        QCursor::setPos(c.mouse);
        // The placement depends on the real mouse position, so the case proves something only if
        // the platform has actually moved the pointer.
        ASSERT_EQ(QCursor::pos(), c.mouse);
        e->actSample->trigger();
        QPointer<TfrmSample> s = qobject_cast<TfrmSample*>(e->SampleWindow.data());
        ASSERT_FALSE(s.isNull()) << c.name;
        // The frame geometry includes the caption and borders, so the whole window has to fit and
        // not just its contents.
        EXPECT_TRUE(area.contains(s->frameGeometry())) << c.name;
        // The window must be gone before the next case. Otherwise the action would find it still
        // open and bring up the same one again without placing it anew.
        s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(s.isNull());
    }

    // With room around the mouse it opens one caption height above and left of it.
    TzqRegistry().DeleteKey(key);
    const QPoint mouse = area.topLeft() + QPoint(100, 100);
    QCursor::setPos(mouse);
    e->actSample->trigger();
    auto* s = qobject_cast<TfrmSample*>(e->SampleWindow.data());
    ASSERT_NE(s, nullptr);
    const int caption = s->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, s);
    // With a caption 30 pixels high and the mouse at (100, 100) the window opens at (70, 70).
    EXPECT_EQ(s->pos(), mouse - QPoint(caption, caption));
}

// Follows the tie between an editor and its sample window: a second request shows the same window,
// another editor does not share it, and it goes when its file is missing or its editor closes.
TEST_F(SourceEditor, SampleWindowOnePerEditor)
{
    QDir(DataFolder).mkpath("sample");
    WriteFileBytes(DataFolder + "sample/procedure.sql", GetTextEncoding().encode("-- 样本\nCREATE PROCEDURE P IS BEGIN NULL; END;"));
    TfrmSource* e = Source(51, "SCOTT", "FOO");
    ASSERT_NE(e, nullptr);
    e->actSample->trigger();
    QPointer<TfrmSample> s = qobject_cast<TfrmSample*>(e->SampleWindow.data());
    ASSERT_FALSE(s.isNull());
    EXPECT_EQ(s->windowTitle(), "PROCEDURE - 样本");
    EXPECT_TRUE(s->isVisible());
    EXPECT_TRUE(s->txtSample->isReadOnly());
    EXPECT_EQ(s->txtSample->text(), "-- 样本\nCREATE PROCEDURE P IS BEGIN NULL; END;");
    // Loading the sample must not count as an edit that could be undone.
    EXPECT_FALSE(s->txtSample->isUndoAvailable());
    e->actSample->trigger();
    EXPECT_EQ(e->SampleWindow, s) << "the same window again";

    // Another editor has its own.
    TfrmSource* b = Source(54, "SCOTT", "PK");
    ASSERT_NE(b, nullptr);
    {
        DialogResponder r;
        r.Answer(IDOK);
        // This test writes a sample for procedures only, so the editor of a package body has none
        // to show.
        b->actSample->trigger();
        EXPECT_EQ(r.Asked(0).text, "该文件不存在。");
        EXPECT_TRUE(b->SampleWindow.isNull());
    }

    // The file gone, the next request says so and closes the open window.
    QFile::remove(DataFolder + "sample/procedure.sql");
    {
        DialogResponder r;
        r.Answer(IDOK);
        e->actSample->trigger();
        EXPECT_EQ(r.Asked(0).text, "该文件不存在。");
    }
    EXPECT_TRUE(e->SampleWindow.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(s.isNull());
    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\SAMPLE", false));
    EXPECT_EQ(reg.GetInteger("Width", 0), 560) << "its layout is kept";

    // The editor closing takes its sample window with it.
    WriteFileBytes(DataFolder + "sample/procedure.sql", GetTextEncoding().encode("x"));
    e->actSample->trigger();
    s = qobject_cast<TfrmSample*>(e->SampleWindow.data());
    ASSERT_FALSE(s.isNull());
    // Only the editor is closed here; the sample window has to follow by itself.
    e->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(s.isNull());
}

// "该文件不存在。" is a box with an event loop of its own: the sample window it is about may be
// closed and freed while it is up, and a new editor makes no window for a missing sample.
TEST_F(SourceEditor, AMissingSampleWhileItsWindowGoes)
{
    Logon();
    // The buttons start at kind 45, so the one for a type, 55, is number 10. The title checked
    // below confirms that the right one was taken.
    main->btnNew[55 - 45]->trigger(); // 新建类型
    auto* type = qobject_cast<TfrmSource*>(main->mdiArea->activeSubWindow()->widget());
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(type->windowTitle(), "TYPE - 新建");
    QFile::remove(DataFolder + "sample/type.sql");
    {
        DialogResponder r;
        // Modal() lets the box run its real event loop, the situation this test is about.
        r.Modal().Answer(IDOK);
        type->actSample->trigger();
        EXPECT_EQ(r.Count(), 1);
    }
    EXPECT_TRUE(type->SampleWindow.isNull());
    // SampleWindow being null would not show a window that was made and then left behind, so the
    // editor's children are searched as well.
    EXPECT_TRUE(type->findChildren<TfrmSample*>().isEmpty()) << "no window is made for nothing to show";

    // The open window of a procedure editor goes while the box is up.
    QDir(DataFolder).mkpath("sample");
    WriteFileBytes(DataFolder + "sample/procedure.sql", GetTextEncoding().encode("x"));
    TfrmSource* e = Source(51, "SCOTT", "FOO");
    ASSERT_NE(e, nullptr);
    e->actSample->trigger();
    QPointer<TfrmSample> s = qobject_cast<TfrmSample*>(e->SampleWindow.data());
    ASSERT_FALSE(s.isNull());
    QFile::remove(DataFolder + "sample/procedure.sql");
    // The user clicks 样本 in the editor: the box stands over the main window.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    {
        DialogResponder r;
        // Runs while the box is up. The sample window is closed and, by sending the posted
        // deletion at once, freed before OK is clicked. When the action goes on after the box, it
        // must not use the window it knew before.
        r.Modal().AnswerWith([&](QDialog& box) {
            s->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            static_cast<TzqMessageDialog&>(box).Button(IDOK)->click();
        });
        e->actSample->trigger();
        EXPECT_EQ(r.Asked(0).text, "该文件不存在。");
    }
    EXPECT_TRUE(s.isNull());
    EXPECT_TRUE(e->SampleWindow.isNull());
    // Another request makes a new window once the file is back.
    WriteFileBytes(DataFolder + "sample/procedure.sql", GetTextEncoding().encode("y"));
    e->actSample->trigger();
    ASSERT_FALSE(e->SampleWindow.isNull());
}

// The script output uses the same text as the editor, but with CR LF line ends and a line feed
// after the closing slash. The owner setting removes the schema from the PL/SQL header, while the
// Java header keeps it.
TEST_F(SourceEditor, ScriptOutputOfAUnit)
{
    EXPECT_EQ(Script(51, "SCOTT", "FOO"),
              "CREATE OR REPLACE procedure SCOTT.foo(a NUMBER)\r\nis\r\nbegin\r\n  null;\r\nend;\r\n/\r\n");
    ScriptOption.Owner = 1; // SCOTT is the logged-on user
    EXPECT_EQ(Script(54, "SCOTT", "PK"), "CREATE OR REPLACE PACKAGE BODY pk IS\r\nEND pk;\r\n/\r\n");
    EXPECT_EQ(Script(48, "SCOTT", "com/acme/Hello"),
              "CREATE OR REPLACE JAVA SOURCE NAMED SCOTT.\"com/acme/Hello\" AS\r\npublic class Hello {\r\n}\r\n/\r\n");
    EXPECT_EQ(Script(51, "SCOTT", "GONE"), "") << "a missing unit writes nothing and says nothing";
    // Writing a script works through source editors of its own, and none of them may be left among
    // the main window's children.
    for (QWidget* w : main->ChildWindows())
        EXPECT_EQ(qobject_cast<TfrmSource*>(w), nullptr) << "the hidden editors are gone";
}

// Goes through the whole repair without the mouse. Focus has to move from the text to the error
// list after the message and back to the text on Return, or the next key would go to the wrong
// place.
TEST_F(SourceEditor, FixAnErrorWithTheKeyboardOnly)
{
    TfrmSource* e = Source(51, "SCOTT", "FOO");
    ASSERT_NE(e, nullptr);
    QApplication::setActiveWindow(main.get());
    e->txtSource->setFocus();
    // Line 4 "  null;" becomes "  nul;".
    e->txtSource->SetRowCol(3, 5);
    QTest::keyClick(e->txtSource, Qt::Key_Backspace);
    ASSERT_EQ(e->txtSource->RowText(3), "  nul;");
    server.OnMatch("^CREATE OR REPLACE procedure").Warns("ORA-24344: success with compilation error");
    Errors({{"SCOTT", "FOO", "PROCEDURE", 1, 4, 3, "PLS-00201: identifier 'NUL' must be declared"}});
    {
        DialogResponder r;
        r.Answer(IDOK);
        QTest::keyClick(e->txtSource, Qt::Key_C, Qt::AltModifier);
        EXPECT_EQ(r.Asked(0).text, "出现了编译错误。");
    }
    ASSERT_TRUE(e->lstError->hasFocus()) << "the list takes the keys after the message";
    QTest::keyClick(e->lstError, Qt::Key_Return);
    ASSERT_TRUE(e->txtSource->hasFocus());
    // The entry "4,3" leads to row 3, column 2, the first letter of the wrong word.
    EXPECT_EQ(e->txtSource->Row(), 3);
    EXPECT_EQ(e->txtSource->Col(), 2);
    // End goes behind the semicolon and Left steps back over it, so the typed "l" completes the
    // word.
    QTest::keyClick(e->txtSource, Qt::Key_End);
    QTest::keyClick(e->txtSource, Qt::Key_Left);
    QTest::keyClicks(e->txtSource, "l");
    EXPECT_EQ(e->txtSource->RowText(3), "  null;");
    Errors({});
    server.ClearJournal();
    {
        DialogResponder r;
        r.Answer(IDOK);
        QTest::keyClick(e->txtSource, Qt::Key_C, Qt::AltModifier);
        EXPECT_EQ(r.Asked(0).text, "编译已经正常结束。");
    }
    // The repaired text equals the one first loaded, which shows that none of the keys for
    // compiling and jumping left a character in it.
    EXPECT_EQ(Ran(), QStringList({"CREATE OR REPLACE procedure SCOTT.foo(a NUMBER)\nis\nbegin\n  null;\nend;"}));
    EXPECT_FALSE(e->Modified());
    EXPECT_EQ(e->lstError->count(), 0);
}

TEST_F(SourceEditor, NewObjectButtonsOpenTheEmptyEditorOfTheirKind)
{
    Logon();
    QStringList titles;
    // The codes run in the order of the titles compared at the end, as each pass adds its title to
    // the list.
    for (int code : {48, 51, 52, 53, 54, 55, 56}) {
        const auto button = std::find_if(main->btnNew.begin(), main->btnNew.end(),
                                         [code](QAction* b) { return b->data().toInt() == code; });
        ASSERT_NE(button, main->btnNew.end());
        EXPECT_TRUE((*button)->isEnabled()) << code;
        const int before = Windows();
        (*button)->trigger();
        ASSERT_EQ(Windows(), before + 1) << code;
        TfrmSource* e = nullptr;
        // The editors from earlier passes stay open, so the new one is recognised by a title that
        // has not been seen yet.
        for (QWidget* w : main->ChildWindows())
            if (auto* s = qobject_cast<TfrmSource*>(w); s && !titles.contains(s->windowTitle()))
                e = s;
        ASSERT_NE(e, nullptr) << code;
        EXPECT_TRUE(e->IsNew());
        EXPECT_EQ(e->Schema(), "SCOTT") << "the logged-on user";
        titles << e->windowTitle();
    }
    EXPECT_EQ(titles, QStringList({"JAVA SOURCE - 新建", "PROCEDURE - 新建", "FUNCTION - 新建", "PACKAGE - 新建",
                                   "PACKAGE BODY - 新建", "TYPE - 新建", "TYPE BODY - 新建"}));
}

// Repeats a compile with errors through the driver for the Oracle client library, with a stub in
// the library's place. Both statements give a warning, and both have to run before the errors are
// listed.
TEST_F(SourceEditor, CompileWithErrorsThroughTheOracleDriver)
{
    // The client's success-with-information answer is no failure: the next statement runs.
    zqtest::OracleStub stub(server);
    const QString savedPath = OciDllPath;
    OciDllPath = zqtest::OracleStub::Path();
    // Puts the library path back when the test ends, even if an assertion leaves it early. It
    // refers to savedPath, which is declared before it and therefore outlives it.
    struct Restore {
        const QString& path;
        ~Restore() { OciDllPath = path; }
    } restore{savedPath};
    TfrmSource* e = Source(51, "SCOTT", "FOO");
    ASSERT_NE(e, nullptr);
    e->txtSource->setText("CREATE OR REPLACE procedure SCOTT.foo IS BEGIN x; END;\n/\nCREATE OR REPLACE procedure "
                          "SCOTT.foo IS BEGIN x; END;\n/");
    server.OnMatch("^CREATE OR REPLACE procedure").Warns("ORA-24344: success with compilation error");
    Errors({{"SCOTT", "FOO", "PROCEDURE", 1, 1, 30, "PLS-00201: identifier 'X' must be declared"}});
    server.ClearJournal();
    EXPECT_EQ(CompileAnswered(e), "出现了编译错误。");
    EXPECT_EQ(Ran().size(), 2);
    EXPECT_EQ(Items(e), QStringList({"1,30:PLS-00201: identifier 'X' must be declared"}));
    EXPECT_GT(stub.FetchCalls(), 0) << "the driver's own code ran";
}

// The suggested file name is the schema and the unit's name. The slashes of a Java name become
// %2F, as they would otherwise be taken for folders.
TEST_F(SourceEditor, SavesTheEditorTextUnderASafeName)
{
    TfrmSource* j = Source(48, "SCOTT", "com/acme/Hello");
    ASSERT_NE(j, nullptr);
    const QString path = zqtest::TestDir() + "/hello.sql";
    DialogResponder r;
    r.AnswerWith([&](QDialog& d) {
         auto* fd = qobject_cast<QFileDialog*>(&d);
         ASSERT_NE(fd, nullptr);
         // The part after the last slash is the file name the dialog offers. With unescaped
         // slashes in the name it would be just "Hello.sql".
         EXPECT_EQ(fd->selectedFiles().value(0).section('/', -1), "SCOTT.com%2Facme%2FHello.sql");
         fd->selectFile(path);
         // done() is called through QDialog because QFileDialog declares its own version
         // protected; being virtual, that version still runs.
         static_cast<QDialog*>(fd)->done(QDialog::Accepted);
     }).Answer(IDOK);
    j->actSaveExecute();
    EXPECT_EQ(r.Asked(1).text, "脚本已输出。");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(GetTextEncoding().decodeFile(file.readAll()),
              "CREATE OR REPLACE JAVA SOURCE NAMED SCOTT.\"com/acme/Hello\" AS\r\npublic class Hello {\r\n}\r\n/\r\n");
}

// Under ANSI a character GBK lacks goes out in UTF-8 with its mark when the user agrees, never as
// "?", and the file reads back as the editor showed it.
TEST_F(SourceEditor, SavingUnderAnsiKeepsACharacterGbkLacks)
{
    // The comment holds Vietnamese letters and a check mark, so the text cannot be written in GBK
    // without loss.
    Stored("PROCEDURE", "VN", "procedure vn is\nbegin\n  null; -- Trương ✔\nend;");
    const int encoding = zqOption.Encoding;
    // The option is shared by the whole program, so it is put back however the test ends, a failed
    // assertion included.
    const auto restore = qScopeGuard([encoding] { zqOption.Encoding = encoding; });
    zqOption.Encoding = 0;
    TfrmSource* e = Source(51, "SCOTT", "VN");
    ASSERT_NE(e, nullptr);
    const QString path = zqtest::TestDir() + "/vn.sql";
    DialogResponder r;
    r.AnswerWith([&](QDialog& d) {
         auto* fd = qobject_cast<QFileDialog*>(&d);
         ASSERT_NE(fd, nullptr);
         fd->selectFile(path);
         // Three boxes follow one another: the file dialog, the question whether to write in
         // UTF-8, answered with Yes, and the closing message.
         static_cast<QDialog*>(fd)->done(QDialog::Accepted);
     }).Answer(IDYES).Answer(IDOK);
    e->actSaveExecute();
    EXPECT_EQ(r.Asked(1).text, TextFileWidenQuestion(path));
    EXPECT_EQ(r.Asked(2).text, "脚本已输出。");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // These three bytes are the UTF-8 byte order mark. With it the file can be told from an ANSI
    // one, which the reading below relies on to get the characters back.
    EXPECT_TRUE(file.readAll().startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(ReadTextLines(path, GetTextEncoding()).contains("  null; -- Trương ✔"));
}

// Yes to the question compiles first and closes only if that succeeds. The compile fails here, so
// closing is called off and the text stays; a second attempt answered with No drops it.
TEST_F(SourceEditor, ClosingWithUnsavedTextThatCompilesWithErrorsKeepsTheWindow)
{
    TfrmSource* e = Source(51, "SCOTT", "FOO");
    ASSERT_NE(e, nullptr);
    e->txtSource->setText("CREATE OR REPLACE procedure SCOTT.foo IS BEGIN x; END;");
    server.OnMatch("^CREATE OR REPLACE procedure").Warns("ORA-24344: success with compilation error");
    Errors({{"SCOTT", "FOO", "PROCEDURE", 1, 1, 30, "PLS-00201: identifier 'X' must be declared"}});
    QPointer<TfrmSource> alive(e);
    {
        DialogResponder r;
        r.Answer(IDYES).Answer(IDOK);
        e->close();
        EXPECT_EQ(r.Asked(0).text, "当前信息已被改变，需要重新编译吗？");
        EXPECT_EQ(r.Asked(1).text, "出现了编译错误。");
    }
    // Delivers any pending deletion first. Without this the pointer would still be set even if the
    // window had been closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive.isNull()) << "the typed text is not lost";
    EXPECT_TRUE(e->Modified());
    // No discards the text and closes.
    DialogResponder r;
    // One answer is enough this time, as No compiles nothing and so brings up no second message.
    r.Answer(IDNO);
    e->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(SourceEditor, PrintsTheTextUnderItsName)
{
    TfrmSource* e = Source(54, "SCOTT", "PK");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->actPrint->isEnabled());
    // Collects the texts of the previewed pages while the lambda triggers printing. The unit fits
    // on one page, with its name first and the rows of the editor below it.
    const QList<QStringList> pages = zqtest::PreviewedPages([e] { e->actPrint->trigger(); });
    EXPECT_EQ(pages, QList<QStringList>({{"SCOTT.PK", "CREATE OR REPLACE PACKAGE BODY SCOTT.pk IS", "END pk;", "/", "1"}}));
    e->txtSource->setText("changed");
    EXPECT_FALSE(e->actPrint->isEnabled()) << "not while modified";
}

} // namespace
