// The code-assist feed driven as a user drives it: an editor of a window on a connection, the
// name typed, Ctrl+Space, keys in the pop-up; the dictionary on the scripted test server.

#include "sqltext/zqcodeassist.h"

#include "main/fmain.h"
#include "core/zqclient.h"
#include "app/zqdialogs.h"
#include "app/zqforms.h"
#include "core/zqoption.h"
#include "controls/zqmemo.h"
#include "objects/fobject.h"
#include "support/dialogresponder.h"
#include "support/objectlists.h"
#include "support/testserver.h"
#include "support/zqtest.h"

#include <QHeaderView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A child window of a connection with one code editor.
class SqlEditor : public TzqForm {
public:
    explicit SqlEditor(TzqSession* owner) : TzqForm(owner)
    {
        auto* layout = new QVBoxLayout(this);
        txtSQL = new TzqMemo(this);
        layout->addWidget(txtSQL);
        resize(700, 500);
        // Comes last, so the editor and its layout already exist when the form is loaded.
        Loaded();
    }
    TzqMemo* txtSQL;
};

// These patterns are for OnMatch, where the caret ties them to the start of a statement. Sent and
// WasSent take plain prefixes, without the caret.
const QString kKeyColumns = "^SELECT B.COLUMN_NAME FROM ALL_CONSTRAINTS A, ALL_IND_COLUMNS B";
const QString kArguments = "^SELECT OBJECT_NAME FROM ALL_ARGUMENTS";
const QString kSubprograms = "^SELECT SUBPGM.SUBPGM_NAME";
const QString kAssistObjects = "^SELECT OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS";

// A test places text with Open, presses Ctrl+Space with Ask, then checks three things: the pop-up
// held in memo->CodeAssist, the editor's text, and the statements in the server's journal. Rules
// added in a test come after those of SetUp and so take precedence over them.
class CodeAssistFeed : public ::testing::Test {
protected:
    void SetUp() override
    {
        OciClientVersion = 1902000000;
        zqOption.CodeAssist = true;
        server.Dictionary()
            .User("HR")
            .Table("JOBS", "JOB_ID VARCHAR2(10), JOB_TITLE VARCHAR2(35)")
            .User("SCOTT")
            .Table("EMP", "EMPNO NUMBER(4) NOT NULL, ENAME VARCHAR2(10), HIREDATE DATE")
            .Object("PACKAGE", "PKG")
            .Object("SEQUENCE", "EMP_SEQ");
        // Answers with EMPNO whatever table is asked for; this is what marks EMPNO as a key column
        // in the pop-up.
        server.OnMatch(kKeyColumns).Returns("COLUMN_NAME VARCHAR2(30)", {{"EMPNO"}});
        // Columns but no rows: the query succeeds and finds nothing.
        server.OnMatch(kArguments).Returns("OBJECT_NAME VARCHAR2(30)");
        zqtest::AnswerEmptyObjectLists(server);
        main = std::make_unique<TfrmMain>();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    void TearDown() override
    {
        // Both settings are globals that outlive the fixture, so they are put back here to keep
        // them from reaching tests that run later in the same program.
        zqOption.CodeAssist = false;
        OciClientVersion = 0;
    }

    // Logs on and opens the editor with text, the caret at its end.
    TzqMemo* Open(const QString& text, const QString& user = "scott")
    {
        connection = new TfrmObject("ORCL", user, "tiger", 0);
        editor = new SqlEditor(connection->Session());
        TzqMemo* memo = editor->txtSQL;
        memo->setText(text);
        // Rows and columns count from 0: for "SELECT emp." this is row 0, column 11, just behind
        // the dot.
        memo->SetRowCol(memo->lines() - 1, memo->RowLength(memo->lines() - 1));
        memo->setFocus();
        // Drops the statements sent by the logon, so the journal holds just what the test itself
        // causes.
        server.ClearJournal();
        return memo;
    }
    // Ctrl+Space in the editor.
    void Ask(TzqMemo* memo) { QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier); }

    // Reads the rows in the order shown, so the expected lists check the sorting as well as the
    // content.
    static QStringList Column(const TzqCodeAssist* popup, int column)
    {
        QStringList texts;
        for (int i = 0; i < popup->topLevelItemCount(); ++i)
            texts << popup->topLevelItem(i)->text(column);
        return texts;
    }
    static QList<int> Images(const TzqCodeAssist* popup)
    {
        QList<int> images;
        // The image number is kept as user data of the first column, and -1 stands for no image. A
        // row without that data would read as 0, so it cannot pass for -1.
        for (int i = 0; i < popup->topLevelItemCount(); ++i)
            images << popup->topLevelItem(i)->data(0, Qt::UserRole).toInt();
        return images;
    }
    static QStringList Headers(const TzqCodeAssist* popup)
    {
        return {popup->headerItem()->text(0), popup->headerItem()->text(1)};
    }
    // The statement sent that starts with prefix; fails the test when none was.
    zqtest::Call Sent(const QString& prefix) const
    {
        // Returns the earliest match in the journal. A test that asks twice must clear the journal
        // in between, or it gets the statement of the first request again.
        for (const zqtest::Call& call : server.Calls())
            if (call.sql.startsWith(prefix))
                return call;
        // Does not stop the test: the caller goes on with an empty call, so its checks on binds or
        // text may fail as well.
        ADD_FAILURE() << "not sent: " << prefix.toStdString();
        return {};
    }
    // Unlike Sent, a missing statement is no failure here, which makes this the one to use for
    // checking that something was not asked.
    bool WasSent(const QString& prefix) const
    {
        const QStringList statements = server.Statements();
        return std::any_of(statements.begin(), statements.end(), [&](const QString& s) { return s.startsWith(prefix); });
    }

    // Declared before main, so the windows go first and the server outlives them.
    zqtest::TestServer server;
    std::unique_ptr<TfrmMain> main;
    // Both pointers refer to the windows of the latest Open; a further Open replaces them without
    // closing the earlier ones.
    TfrmObject* connection = nullptr;
    SqlEditor* editor = nullptr;
};

TEST_F(CodeAssistFeed, ATableAfterADotListsItsColumnsAndTheChoiceReplacesWhatIsTyped)
{
    // The last two values of a row are the hidden and the virtual flag: TOTAL is virtual but
    // visible, SYS_NC1$ is hidden and must not be listed.
    server.Dictionary().AddRows("ALL_TAB_COLS",
                                {{"SCOTT", "EMP", "TOTAL", "NUMBER", {}, 22, {}, {}, "Y", 4, {}, 0, {}, "NO", "YES"},
                                 {"SCOTT", "EMP", "SYS_NC1$", "RAW", {}, 16, {}, {}, "Y", 5, {}, 0, {}, "YES", "NO"}});
    TzqMemo* memo = Open("SELECT emp.");
    Ask(memo);

    TzqCodeAssist* popup = memo->CodeAssist;
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->hasFocus());
    EXPECT_EQ(popup->parentWidget(), editor);
    EXPECT_EQ(Headers(popup), QStringList({"列名", "数据型"}));
    EXPECT_EQ(popup->columnWidth(0), 125);
    EXPECT_EQ(Column(popup, 0), QStringList({"*", "EMPNO", "ENAME", "HIREDATE", "TOTAL"})) << "hidden columns are left out";
    // NUMBER(4) is shown with its scale as NUMBER(4,0), and a virtual column shows VIRTUAL in
    // place of its type.
    EXPECT_EQ(Column(popup, 1), QStringList({"", "NUMBER(4,0)", "VARCHAR2(10)", "DATE", "VIRTUAL"}));
    EXPECT_EQ(Images(popup), QList<int>({-1, 46, -1, -1, -1})) << "the key column";

    const zqtest::Call lookup = Sent("SELECT TABLE_NAME FROM ALL_TABLES");
    EXPECT_EQ(lookup.binds["OWNER"], "SCOTT");
    EXPECT_EQ(lookup.binds["TABLE_NAME"], "EMP") << "names compare in upper case";
    EXPECT_EQ(Sent("SELECT COLUMN_NAME").binds["TABLENAME"], "EMP");
    EXPECT_EQ(Sent("SELECT B.COLUMN_NAME").binds["OWNER"], "SCOTT");
    for (const QString& statement : server.Statements())
        EXPECT_FALSE(statement.contains("'EMP'") || statement.contains("'SCOTT'")) << "values are bound";

    // The keys go to the pop-up, which has the focus, and narrow the list regardless of case.
    // Return then puts ENAME behind the dot and leaves emp. as it was typed.
    QTest::keyClicks(popup, "en");
    EXPECT_EQ(Column(popup, 0), QStringList({"ENAME"}));
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_FALSE(memo->CodeAssist);
    EXPECT_EQ(memo->text(), "SELECT emp.ENAME");
}

TEST_F(CodeAssistFeed, AnAliasOfTheStatementListsItsTablesColumnsAndComesBeforeAUserOfThatName)
{
    TzqMemo* memo = Open("SELECT * FROM HR.JOBS hr -- HR.JOBS E\r\nWHERE hr.");
    Ask(memo);

    TzqCodeAssist* popup = memo->CodeAssist;
    ASSERT_TRUE(popup);
    EXPECT_EQ(Column(popup, 0), QStringList({"*", "JOB_ID", "JOB_TITLE"}));
    EXPECT_EQ(Column(popup, 1), QStringList({"", "VARCHAR2(10)", "VARCHAR2(35)"}));
    const zqtest::Call columns = Sent("SELECT COLUMN_NAME");
    EXPECT_EQ(columns.binds["OWNER"], "HR");
    EXPECT_EQ(columns.binds["TABLENAME"], "JOBS");
    EXPECT_FALSE(WasSent("SELECT * FROM ALL_USERS")) << "the alias decided before the user HR was looked up";

    // The list starts on its first row, the asterisk, so two steps down reach JOB_TITLE.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(memo->RowText(1), "WHERE hr.JOB_TITLE");
}

// Quotes inside comments and quoted names and every kind of line end leave the alias found.
TEST_F(CodeAssistFeed, AnAliasIsFoundWhateverTheStatementHolds)
{
    // An apostrophe in a comment or a quoted name must not count as the start of a string. In the
    // first text, the one in don't would otherwise swallow the rest, WHERE hr. included. The
    // fourth text has a doubled quote, which does not end its string.
    const char* texts[] = {
        "SELECT * FROM HR.JOBS hr -- don't\nWHERE hr.",
        "SELECT * FROM HR.JOBS hr /* it's */\nWHERE hr.",
        "SELECT \"it's\" X FROM HR.JOBS hr\nWHERE hr.",
        "SELECT 'it''s' X FROM HR.JOBS hr\nWHERE hr.",
        "SELECT *\nFROM HR.JOBS hr\nWHERE hr.",
        "SELECT *\rFROM HR.JOBS hr\rWHERE hr.",
        "SELECT *\r\nFROM HR.JOBS hr\r\nWHERE hr.",
    };
    TzqMemo* memo = Open("");
    for (const char* text : texts) {
        memo->setText(text);
        memo->SetRowCol(memo->lines() - 1, memo->RowLength(memo->lines() - 1));
        Ask(memo);
        ASSERT_TRUE(memo->CodeAssist) << text;
        EXPECT_EQ(Column(memo->CodeAssist, 0), QStringList({"*", "JOB_ID", "JOB_TITLE"})) << text;
        // The pop-up has to be closed before the next text, since Ctrl+Space does nothing while
        // one is open.
        QTest::keyClick(memo->CodeAssist, Qt::Key_Escape);
        ASSERT_FALSE(memo->CodeAssist);
    }
}

TEST_F(CodeAssistFeed, ATableComesBeforeAnAliasOfTheSameName)
{
    // EMP is both a table of the logged-on user and an alias of HR.JOBS. Getting EMPNO rather than
    // JOB_ID shows that the table wins, whereas an alias wins over a user of the same name.
    TzqMemo* memo = Open("SELECT * FROM HR.JOBS EMP WHERE EMP.");
    Ask(memo);
    ASSERT_TRUE(memo->CodeAssist);
    EXPECT_EQ(Column(memo->CodeAssist, 0), QStringList({"*", "EMPNO", "ENAME", "HIREDATE"}));
}

TEST_F(CodeAssistFeed, ASchemaListsItsObjectsAndADotAcceptsAndIsTyped)
{
    // These rows come back whatever owner is bound, so the owner is checked separately through the
    // binds below.
    server.OnMatch(kAssistObjects).Returns("OBJECT_NAME VARCHAR2(30), OBJECT_TYPE VARCHAR2(19)",
                                     {{"EMP", "TABLE"}, {"PKG", "PACKAGE"}, {"DATA_DIR", "DIRECTORY"}});
    TzqMemo* memo = Open("SELECT * FROM hr.");
    Ask(memo);

    TzqCodeAssist* popup = memo->CodeAssist;
    ASSERT_TRUE(popup);
    EXPECT_EQ(Headers(popup), QStringList({"对象名", "类型"}));
    EXPECT_EQ(Column(popup, 0), QStringList({"EMP", "PKG", "DATA_DIR"}));
    EXPECT_EQ(Images(popup), QList<int>({45, 53, -1}));
    EXPECT_EQ(Sent("SELECT * FROM ALL_USERS").binds["USERNAME"], "HR");
    EXPECT_EQ(Sent("SELECT OBJECT_NAME, OBJECT_TYPE").binds["OWNER"], "HR");

    // The p picks PKG and not EMP, which merely contains that letter. The dot then accepts PKG and
    // is itself added to the text.
    QTest::keyClicks(popup, "p.");
    EXPECT_FALSE(memo->CodeAssist);
    EXPECT_EQ(memo->text(), "SELECT * FROM hr.PKG.");
}

TEST_F(CodeAssistFeed, APackageListsItsSubprogramsAndASingleOneIsInsertedAtOnce)
{
    // The newest rule answers first.
    server.OnMatch(kSubprograms).Returns("SUBPGM_NAME VARCHAR2(30), SUBPGM_TYPE VARCHAR2(9)", {{"RAISE_SAL", "PROCEDURE"}});
    // Serves the first request with two entries and is then used up, so the second request falls
    // back to the rule above and its single entry.
    server.OnMatch(kSubprograms)
        .Returns("SUBPGM_NAME VARCHAR2(30), SUBPGM_TYPE VARCHAR2(9)", {{"GET_SAL", "FUNCTION"}, {"RAISE_SAL", "PROCEDURE"}})
        .Times(1);

    TzqMemo* memo = Open("BEGIN pkg.");
    Ask(memo);
    TzqCodeAssist* popup = memo->CodeAssist;
    ASSERT_TRUE(popup);
    EXPECT_EQ(Headers(popup), QStringList({"程序名", "类型"}));
    EXPECT_EQ(Column(popup, 0), QStringList({"GET_SAL", "RAISE_SAL"}));
    EXPECT_EQ(Column(popup, 1), QStringList({"FUNCTION", "PROCEDURE"}));
    EXPECT_EQ(Images(popup), QList<int>({52, 51}));
    const zqtest::Call subprograms = Sent("SELECT SUBPGM.SUBPGM_NAME");
    // The name was typed without an owner, so the logged-on user is taken.
    EXPECT_EQ(subprograms.binds["OWNER"], "SCOTT");
    EXPECT_EQ(subprograms.binds["PACKAGE_NAME"], "PKG");
    EXPECT_FALSE(subprograms.sql.contains("'PKG'")) << "the package name is bound, not pasted";
    QTest::keyClick(popup, Qt::Key_Escape);

    memo->setText("BEGIN scott.pkg.");
    memo->SetRowCol(0, memo->RowLength(0));
    // Without this, the last check would find the statement of the first request.
    server.ClearJournal();
    Ask(memo);
    EXPECT_FALSE(memo->CodeAssist) << "one entry: no pop-up";
    EXPECT_EQ(memo->text(), "BEGIN scott.pkg.RAISE_SAL");
    EXPECT_EQ(Sent("SELECT SUBPGM.SUBPGM_NAME").binds["OWNER"], "SCOTT");
}

TEST_F(CodeAssistFeed, NamesTheFeedCannotCompleteShowNothing)
{
    // Where queries is false, the text must be turned down by its form alone, before anything is
    // sent. In the other cases the dictionary is asked, but the answer leads to no list.
    const struct {
        QString text;
        bool queries; // whether the dictionary is asked at all
    } cases[] = {
        {"x ..", false},             // dots only
        {"A.B.C.D.", false},         // a fourth dot
        {"SELECT EMP_SEQ.", true},   // another kind of object
        {"SELECT NOSUCH.", true},    // unknown
        {"SELECT EMP.ENAME.", true}, // a column is no table
        {"SELECT SCOTT.PKG.EMP.", true}, // a package followed by a further name
    };
    TzqMemo* memo = Open("");
    for (const auto& c : cases) {
        memo->setText(c.text);
        memo->SetRowCol(0, memo->RowLength(0));
        // Cleared for each text, so that the queries check does not see statements of the one
        // before.
        server.ClearJournal();
        Ask(memo);
        EXPECT_FALSE(memo->CodeAssist) << c.text.toStdString();
        EXPECT_EQ(memo->text(), c.text);
        EXPECT_EQ(!server.Statements().isEmpty(), c.queries) << c.text.toStdString();
    }

    memo->setText("SELECT EMP.");
    memo->SetRowCol(0, memo->RowLength(0));
    // Switched off with the editor already open: the option is obeyed at the time of the key
    // press, not just when the editor is created.
    zqOption.CodeAssist = false;
    server.ClearJournal();
    Ask(memo);
    EXPECT_FALSE(memo->CodeAssist);
    EXPECT_TRUE(server.Statements().isEmpty()) << "the option is off";

    zqOption.CodeAssist = true;
    Ask(memo);
    TzqCodeAssist* popup = memo->CodeAssist;
    ASSERT_TRUE(popup);
    server.ClearJournal();
    // The key goes to the editor, not to the pop-up. The same pointer and an empty journal show
    // that the open list is neither rebuilt nor asked for again.
    Ask(memo);
    EXPECT_EQ(memo->CodeAssist, popup);
    EXPECT_TRUE(server.Statements().isEmpty()) << "a pop-up is open";
}

TEST_F(CodeAssistFeed, ADictionaryErrorIsShownAndLeavesNoPopup)
{
    // Makes the table lookup fail, which is sent before any columns are asked for.
    server.OnMatch("^SELECT TABLE_NAME FROM ALL_TABLES").Fails(3113, "end-of-file on communication channel");
    TzqMemo* memo = Open("SELECT EMP.");
    DialogResponder r;
    // Must be queued before Ask, because the message box opens during the key press.
    r.Answer(IDOK);
    Ask(memo);
    // The code is padded to five digits: 3113 becomes 03113.
    EXPECT_EQ(r.Asked(0).text, "ORA-03113: end-of-file on communication channel");
    EXPECT_FALSE(memo->CodeAssist);
}

TEST_F(CodeAssistFeed, QueryTextsFollowTheServerVersion)
{
    // The pieces are joined as they stand, so each one that is followed by another needs its
    // closing blank. Folding runs of blanks does not remove the single ones before commas; those
    // must match too.
    const QString kColumns = "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE ";
    // Compared with runs of blanks as one.
    const QString kWhere = "WHERE UPPER(OWNER) = :OWNER AND UPPER(TABLE_NAME) = :TABLENAME ";
    const QString kObjectsHead =
        "SELECT OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS WHERE UPPER(OWNER) = :OWNER AND OBJECT_TYPE IN ('TABLE' , "
        "'VIEW', 'INDEX', 'PROCEDURE', 'FUNCTION', 'PACKAGE', 'TYPE', 'TRIGGER', 'CLUSTER', 'SYNONYM', "
        "'MATERIALIZED VIEW', 'MATERIALIZED VIEW LOG', 'SEQUENCE', 'DIRECTORY', 'REFRESH GROUP', 'DATABASE LINK', "
        "'LIBRARY', 'CONSTRAINT', 'JAVA SOURCE', 'JAVA RESOURCE', 'JAVA CLASS') ";
    // Sorts by type in the order of the IN list above, 1 for TABLE to 21 for JAVA CLASS, then by
    // name. The default 22 is for types outside that list, which the condition already keeps out.
    const QString kObjectsOrder =
        "ORDER BY DECODE( OBJECT_TYPE ,'TABLE' , 1,'VIEW' , 2,'INDEX' , 3,'PROCEDURE' , 4,'FUNCTION' , 5,'PACKAGE' , "
        "6,'TYPE' , 7,'TRIGGER' , 8,'CLUSTER' , 9,'SYNONYM' , 10,'MATERIALIZED VIEW' , 11,'MATERIALIZED VIEW LOG' , "
        "12,'SEQUENCE' , 13,'DIRECTORY' , 14,'REFRESH GROUP' , 15,'DATABASE LINK' , 16,'LIBRARY' , 17,'CONSTRAINT' , "
        "18,'JAVA SOURCE' , 19,'JAVA RESOURCE' , 20,'JAVA CLASS' , 21,22), OBJECT_NAME";
    // The first case has no CHAR_LENGTH or CHAR_USED column to read, so DATA_LENGTH and 'B' take
    // their place. The recycle bin is left out of the object list from the 10.2 case on. The 11.2
    // case reads real virtual flags from ALL_TAB_COLS and skips hidden columns; it is also the one
    // case with dba set and the one expecting DBA_RECYCLEBIN.
    const struct {
        QString version;
        bool dba;
        QString columns, recycleBin;
    } cases[] = {
        {"8.1.7.0.0", false,
         kColumns + ",DATA_LENGTH ,'B' CHAR_USED ,'NO' VIRTUAL_COLUMN FROM ALL_TAB_COLUMNS " + kWhere + "ORDER BY COLUMN_ID",
         ""},
        {"9.2.0.8.0", false,
         kColumns + ",CHAR_LENGTH ,CHAR_USED ,'NO' VIRTUAL_COLUMN FROM ALL_TAB_COLUMNS " + kWhere + "ORDER BY COLUMN_ID",
         ""},
        {"10.2.0.4.0", false,
         kColumns + ",CHAR_LENGTH ,CHAR_USED ,'NO' VIRTUAL_COLUMN FROM ALL_TAB_COLUMNS " + kWhere + "ORDER BY COLUMN_ID",
         "AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN) "},
        {"11.2.0.1.0", true,
         kColumns + ",CHAR_LENGTH ,CHAR_USED ,VIRTUAL_COLUMN FROM ALL_TAB_COLS " + kWhere
             + "AND HIDDEN_COLUMN = 'NO' ORDER BY COLUMN_ID",
         "AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM DBA_RECYCLEBIN) "},
    };
    // Older servers' column queries are beyond the dictionary's simple queries.
    server.OnMatch("FROM ALL_TAB_COLUMNS WHERE")
        .Returns("COLUMN_NAME VARCHAR2(30), DATA_TYPE VARCHAR2(30), DATA_LENGTH NUMBER, DATA_PRECISION NUMBER, "
                 "DATA_SCALE NUMBER, CHAR_LENGTH NUMBER, CHAR_USED VARCHAR2(1), VIRTUAL_COLUMN VARCHAR2(3)",
                 {{"ENAME", "VARCHAR2", 10, {}, {}, 10, "B", "NO"}, {"SAL", "NUMBER", 22, 7, 2, 0, {}, "NO"}});
    // Two rows are needed: a single one would be inserted at once, and the check for an open
    // pop-up would fail.
    server.OnMatch(kAssistObjects).Returns("OBJECT_NAME VARCHAR2(30), OBJECT_TYPE VARCHAR2(19)",
                                     {{"EMP", "TABLE"}, {"PKG", "PACKAGE"}});
    for (const auto& c : cases) {
        // Version and dba are set before Open, so that the new connection logs on to a server that
        // already has them.
        server.SetVersion(c.version);
        server.SetDba(c.dba);
        TzqMemo* memo = Open("SELECT EMP.");
        Ask(memo);
        ASSERT_TRUE(memo->CodeAssist) << c.version.toStdString();
        EXPECT_EQ(Sent("SELECT COLUMN_NAME").sql.simplified(), c.columns) << c.version.toStdString();
        // An open pop-up would make the next Ctrl+Space do nothing.
        memo->CloseCodeAssist();

        memo->setText("SCOTT.");
        // Column 6 is just behind the dot of "SCOTT.".
        memo->SetRowCol(0, 6);
        server.ClearJournal();
        Ask(memo);
        ASSERT_TRUE(memo->CodeAssist) << c.version.toStdString();
        EXPECT_EQ(Sent("SELECT OBJECT_NAME, OBJECT_TYPE").sql.simplified(), kObjectsHead + c.recycleBin + kObjectsOrder)
            << c.version.toStdString();
        // Open makes a new connection in each round, so this one is closed before the server
        // changes its version.
        connection->close();
    }
}

} // namespace
