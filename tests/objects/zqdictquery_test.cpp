// The SQL text services bound to a connection window: the error locator on the scripted test
// server, and the statement parser's table list it takes.

#include "app/zqdictquery.h"

#include "main/fmain.h"
#include "core/zqclient.h"
#include "controls/zqmemo.h"
#include "objects/fobject.h"
#include "support/objectlists.h"
#include "support/testserver.h"
#include "support/zqtest.h"

#include <QTest>
#include <gtest/gtest.h>

// Covers three services that work for a connection: the table list parsed out of a statement, the
// locator that marks the place of an error in a memo, and the function that runs queries on a
// session. The parse test needs no connection. The other two script a TestServer first, then
// create a TfrmMain and a TfrmObject and hand the session of that object to the service under
// test.
TEST(ParsedStatementTables, ListsTheTablesAsWrittenAndReportsAParseError)
{
    const struct {
        QString statement;
        QStringList tables;
        bool failed;
    } cases[] = {
        {"SELECT * FROM EMP E, scott.dept D WHERE E.DEPTNO = D.DEPTNO", {"EMP", "scott.dept"}, false},
        {"SELECT A FROM T WHERE X IN (1, 2)", {"T"}, true}, // the tables found before the error stay
        {"", {}, false},
    };
    for (const auto& c : cases) {
        const TzqStatementTables found = ParsedStatementTables(c.statement);
        EXPECT_EQ(found.Tables, c.tables) << c.statement.toStdString();
        EXPECT_EQ(found.ParseFailed, c.failed) << c.statement.toStdString();
    }
}

TEST(ConnectionErrorLocator, LooksTablesUpOnTheConnectionAndSelectsTheMissingOne)
{
    // The client version is a global, so it is set before the window connects and put back to 0 on
    // the last line.
    OciClientVersion = 1902000000;
    zqtest::TestServer server;
    server.Dictionary().User("SCOTT").Table("EMP", "EMPNO NUMBER(4)");
    zqtest::AnswerEmptyObjectLists(server);
    TfrmMain main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    auto* connection = new TfrmObject("ORCL", "scott", "tiger", 0);
    EXPECT_EQ(ConnectionUserName(connection->Session()), "SCOTT");

    TzqMemo memo;
    memo.setText("SELECT *\nFROM emp e, scott.nosuch n");
    // Drops what connecting has recorded, so that the calls counted below are the locator's table
    // lookups alone.
    server.ClearJournal();
    LocateSQLError(&memo, connection->Session(), 0, 1, "ORA-00942: table or view does not exist");
    EXPECT_EQ(memo.SelText(), "scott.nosuch");
    const std::vector<zqtest::Call> calls = server.Calls();
    ASSERT_EQ(calls.size(), 2u);
    // "emp" has no prefix and takes the connection's user as owner, while "scott.nosuch" brings
    // its own. Both are bound in upper case. EMP is found, so the search goes on to NOSUCH, which
    // is the one selected.
    EXPECT_EQ(calls[0].binds, QVariantMap({{"OWNER", "SCOTT"}, {"TABLE_NAME", "EMP"}}));
    EXPECT_EQ(calls[1].binds, QVariantMap({{"OWNER", "SCOTT"}, {"TABLE_NAME", "NOSUCH"}}));
    OciClientVersion = 0;
}

TEST(ConnectionQuery, ReturnsEveryRowWithNullsAndPassesErrorsOn)
{
    zqtest::TestServer server;
    // The empty value in the second row is the null that isNull() checks below.
    server.On("SELECT A, B FROM T WHERE C = :C").Returns("A VARCHAR2(5), B NUMBER", {{"x", 1}, {"y", {}}});
    server.On("SELECT A FROM GONE").Fails(942, "table or view does not exist");
    TfrmMain main;
    auto* connection = new TfrmObject("ORCL", "scott", "tiger", 0);
    const TzqQueryFunc query = ConnectionQuery(connection->Session());

    const TzqQueryRows rows = query("SELECT A, B FROM T WHERE C = :C", {"z"});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0], "x");
    EXPECT_EQ(rows[0][1].toInt(), 1);
    EXPECT_TRUE(rows[1][1].isNull());
    // The values are passed by position, so the single "z" must arrive under the name of the
    // statement's only placeholder.
    EXPECT_EQ(server.LastCall().binds["C"], "z");
    EXPECT_THROW(query("SELECT A FROM GONE", {}), std::exception);
}
