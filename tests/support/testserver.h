#pragma once
// The scripted test server: an Oracle server for tests. While a TestServer lives, every
// connection of the data-access layer (DriverID "Ora") reaches it instead of the Oracle client.
// Tests register answers for statements, set the server's facts, read back what the program sent,
// and make calls fail, hang or lose the connection where they want.
//
//   zqtest::TestServer server;                   // connections now reach it
//   server.SetVersion("10.2.0.4.0");             // also answers PRODUCT_COMPONENT_VERSION
//   server.Dictionary().User("SCOTT")
//       .Table("EMP", "EMPNO NUMBER(4) NOT NULL, ENAME VARCHAR2(10), HIREDATE DATE");
//   server.On("SELECT ENAME FROM EMP WHERE EMPNO = :E").Returns("ENAME VARCHAR2(10)", {{"KING"}});
//   server.OnMatch("^DELETE FROM EMP").Affects(3);
//   server.On("DROP TABLE X").Fails(942, "table or view does not exist");
//
//   ... run the window ...
//
//   EXPECT_EQ(server.LastCall().sql, "DELETE FROM EMP WHERE DEPTNO = :D");
//   EXPECT_EQ(server.LastCall().binds["D"], 10);
//   EXPECT_EQ(server.Journal(), QStringList({"CONNECT SCOTT@ORCL", "DELETE FROM EMP ...", "COMMIT"}));
//
// Answers: the newest matching rule wins. Without a rule, simple queries of the dictionary views
// (ALL_USERS, ALL_OBJECTS, ALL_TABLES, ALL_TAB_COLUMNS, ALL_TAB_COLS, ALL_VIEWS, ALL_INDEXES,
// ALL_IND_COLUMNS with their DBA_ and USER_ twins, and the facts V$INSTANCE,
// PRODUCT_COMPONENT_VERSION, V$VERSION, USER_USERS, USER_ROLE_PRIVS, V$MYSTAT, DUAL) are answered
// from Dictionary(); any other statement succeeds affecting no row, and any other query fails with
// ORA-00942 and is listed in Unanswered().
//
// Transactions: each session holds one as Oracle does. DML (INSERT, UPDATE, DELETE, MERGE, SELECT
// ... FOR UPDATE, LOCK TABLE) opens it; COMMIT, a whole ROLLBACK, an auto-committed statement and
// DDL (committing before it runs, so also when it fails) end it; what a block does is the test's
// to say (OpensTransaction, EndsTransaction). "SELECT DBMS_TRANSACTION.LOCAL_TRANSACTION_ID FROM
// DUAL" answers NULL without one and an id such as "5.12.1234" with one. A session that ends with
// one open journals what the server does with it: "IMPLICIT COMMIT" at an orderly end (the client
// library's session end commits), "IMPLICIT ROLLBACK" when the session was abandoned or lost.
//
// Sessions: each connection is a session of its own, numbered from 1 in the order of connecting;
// a rule can make its call wait until a call on another session releases it (WaitsFor, Releases),
// or until it is broken (BlocksUntilBroken, BlocksAfterRows for a fetch); a waiting call ends with
// ORA-01013 when the connection's AbortJob breaks it.

#include "platform/dbdriver.h"
#include "support/testdictionary.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVariantMap>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

namespace zqtest {

class TestStatement;

// One call the server received.
struct Call {
    int session = 0;
    QString sql;
    QVariantMap binds; // in values by parameter name as written
};

// What the server answers to one call.
struct Reply {
    std::optional<ResultSet> result; // for a query, or for a block's cursor parameter
    qint64 rowsAffected = 0;
    int errorCode = 0;
    QString errorText;
    QString warning;                 // success with information
    QVariantMap out;                 // out values by parameter name
    bool dropConnection = false;     // the call fails with ORA-03113 and the session is gone
    int failAfterRows = -1;          // the fetch fails after so many rows ...
    int fetchErrorCode = 0;          // ... with this error (3113 also ends the session)
    QString fetchErrorText;
    int blockAfterRows = -1;         // the fetch blocks after so many rows until it is broken
    // The session holds a transaction after the call (true) or none (false); unset: as the
    // statement's text says.
    std::optional<bool> inTransaction;
};

class Rule {
public:
    Rule& Returns(const ResultSet& result);
    Rule& Returns(const QString& columns, std::vector<QVariantList> rows = {});
    Rule& Affects(qint64 rows);
    Rule& Fails(int oraCode, const QString& text);
    Rule& Warns(const QString& text); // "ORA-24344: success with compilation error"
    Rule& SetsOut(const QString& param, const QVariant& value);
    Rule& DropsConnection();
    Rule& FailsAfterRows(int rows, int oraCode, const QString& text);
    Rule& DropsAfterRows(int rows);
    // The answer computed from the call. Statements a window runs inside DbWait reach the server
    // from a worker thread, and the answer runs there: what it does to a window goes to the
    // window's thread (QTimer::singleShot(0, qApp, ...)).
    Rule& Answers(std::function<Reply(const Call&)> answer);
    // The call waits until another call releases the signal (see TestServer::SetWaitTimeout).
    Rule& WaitsFor(const QString& signal);
    // The call hangs until the connection's AbortJob breaks it, then fails with ORA-01013.
    Rule& BlocksUntilBroken();
    // The fetch hangs after so many rows until it is broken, then fails with ORA-01013.
    Rule& BlocksAfterRows(int rows);
    // The call releases the signal once, before it answers.
    Rule& Releases(const QString& signal);
    // After the call the session holds a transaction (a block's own DML) or none (a block that
    // commits or rolls back inside).
    Rule& OpensTransaction();
    Rule& EndsTransaction();
    // Answers only the next n matching calls, then stands aside.
    Rule& Times(int n);

private:
    friend class TestServer;
    friend class TestStatement;
    QString exact_;
    std::optional<QRegularExpression> pattern_;
    Reply reply_;
    std::function<Reply(const Call&)> answer_;
    QString waitFor_, release_;
    bool blocks_ = false;
    int times_ = -1;
};

class TestSession;
class TestStatement;

class TestServer : public zq::DbDriver {
public:
    TestServer();
    ~TestServer() override;
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Server facts.
    void SetVersion(const QString& version); // "10.2.0.4.0"; default "11.2.0.1.0"
    QString Version() const;
    void SetBanner(const QString& banner);   // default derived from the version
    void SetInstance(const QString& name);   // default "orcl"
    void SetUser(const QString& user);       // default: the logon user in upper case
    void SetDba(bool dba);                   // the user holds the DBA role; default false
    void SetFirstSessionId(int sid);         // session n has id sid + n - 1; default 101
    // Logons fail with this error (0: they succeed again).
    void FailLogon(int oraCode, const QString& text = {});
    // Logons wait until the signal is released (empty: they answer at once).
    void LogonWaitsFor(const QString& signal);
    void Release(const QString& signal);

    // Answers. On matches the text with runs of white space taken as one blank; OnMatch searches
    // a regular expression, ignoring case.
    Rule& On(const QString& sql);
    Rule& OnMatch(const QString& pattern);
    TestDictionary& Dictionary() { return dictionary_; }

    // What was received.
    std::vector<Call> Calls() const;
    Call LastCall() const; // empty when none
    QStringList Statements(int session = 0) const; // texts; 0: every session
    // Everything in order: "CONNECT SCOTT@ORCL", "CONNECT SYS@ORCL AS SYSDBA", statements,
    // "COMMIT", "ROLLBACK", "AUTOCOMMIT OFF", "AUTOCOMMIT ON", "BREAK", "IMPLICIT COMMIT",
    // "IMPLICIT ROLLBACK", "DISCONNECT".
    QStringList Journal(int session = 0) const;
    std::vector<zq::ConnectParams> Logons() const;
    QStringList Unanswered() const;
    void ClearJournal();

    // Sessions.
    int SessionCount() const;        // connected now
    bool InTransaction(int session) const; // the live session holds an open transaction
    void DropConnections();          // every live session is lost (ORA-03113 at its next call)
    void SetWaitTimeout(int msecs);  // default a minute; a wait or block that runs out fails the test
    int WaitingCalls() const;        // calls waiting now (for a signal or to be broken)
    // Of every hundred calls, so many answer late, each by up to mostMs, as on a busy machine
    // (0: every call answers at once, the default).
    void SetJitter(int percent, int mostMs);

    // The driver side.
    std::unique_ptr<zq::DbSession> connect(const zq::ConnectParams& params) override;

private:
    friend class TestSession;
    friend class TestStatement;
    Rule* FindRule(const QString& sql);
    void Log(int session, const QString& text);
    Reply Answer(TestSession& session, const Call& call, bool isQuery);
    // broken: the waiting session's break mark (none for a logon, which cannot be broken).
    void Wait(bool* broken, const QString& signal, std::unique_lock<std::mutex>& lock);

    mutable std::mutex lock_;
    std::condition_variable changed_;
    zq::DbDriver* replaced_ = nullptr;
    std::vector<std::unique_ptr<Rule>> rules_;
    TestDictionary dictionary_;
    QString version_ = QStringLiteral("11.2.0.1.0");
    QString banner_;
    QString instance_ = QStringLiteral("orcl");
    QString user_;
    bool dba_ = false;
    int firstSid_ = 101;
    int logonError_ = 0;
    QString logonErrorText_;
    QString logonWait_;
    int sessions_ = 0;
    int transactions_ = 0;
    std::vector<TestSession*> live_;
    std::vector<Call> calls_;
    std::vector<std::pair<int, QString>> journal_;
    std::vector<zq::ConnectParams> logons_;
    QStringList unanswered_;
    std::map<QString, int> signals_;
    // Only a hang runs out: a break or a release comes long before, however busy the machine.
    int waitTimeout_ = 60000;
    int jitterPercent_ = 0;
    int jitterMostMs_ = 0;
    std::mt19937 jitter_{std::random_device{}()};
    int waiting_ = 0;
};

} // namespace zqtest
