/*
 * Plays an Oracle server inside the test process: it registers itself as the "Ora" driver and
 * hands out sessions whose statements are answered from memory. A statement goes through execute
 * to the newest matching rule, then to the open-transaction query, then to the dictionary, and a
 * query none of them knows fails with ORA-00942. The reply drives the session's transaction, the
 * out parameters and what fetch delivers row by row. Sessions on several threads share one server,
 * so its state is guarded by one mutex, which is released only while a call waits, sleeps or runs
 * an answer computed by the test.
 */
#include "support/testserver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zqtest {

// ------------------------------------------------------------------------------------ rules --

Rule& Rule::Returns(const ResultSet& result)
{
    reply_.result = result;
    return *this;
}

Rule& Rule::Returns(const QString& columns, std::vector<QVariantList> rows)
{
    return Returns(ResultSet(columns, std::move(rows)));
}

// The count reaches the caller only for statements that are not queries; execute reports 0 for a
// query whatever is set here.
Rule& Rule::Affects(qint64 rows)
{
    reply_.rowsAffected = rows;
    return *this;
}

Rule& Rule::Fails(int oraCode, const QString& text)
{
    reply_.errorCode = oraCode;
    reply_.errorText = text;
    return *this;
}

Rule& Rule::Warns(const QString& text)
{
    reply_.warning = text;
    return *this;
}

Rule& Rule::SetsOut(const QString& param, const QVariant& value)
{
    reply_.out.insert(param, value);
    return *this;
}

Rule& Rule::DropsConnection()
{
    reply_.dropConnection = true;
    return *this;
}

// Rows are delivered up to the given number and the fetch that would go on raises the error. With
// 5 rows and a limit of 3, a fetch of 10 appends three rows and then raises; a limit of 5 raises
// instead of ending, and a limit of 6 is never reached.
Rule& Rule::FailsAfterRows(int rows, int oraCode, const QString& text)
{
    reply_.failAfterRows = rows;
    reply_.fetchErrorCode = oraCode;
    reply_.fetchErrorText = text;
    return *this;
}

Rule& Rule::DropsAfterRows(int rows)
{
    return FailsAfterRows(rows, 3113, QStringLiteral("end-of-file on communication channel"));
}

// A computed answer replaces the whole stored reply: what Returns, Fails or Affects set on the
// same rule is then not used. Waiting, releasing and the Times count still apply.
Rule& Rule::Answers(std::function<Reply(const Call&)> answer)
{
    answer_ = std::move(answer);
    return *this;
}

Rule& Rule::WaitsFor(const QString& signal)
{
    waitFor_ = signal;
    return *this;
}

Rule& Rule::BlocksUntilBroken()
{
    blocks_ = true;
    return *this;
}

Rule& Rule::BlocksAfterRows(int rows)
{
    reply_.blockAfterRows = rows;
    return *this;
}

// The signal is given when the rule is matched, before the rule's own wait, so a test can learn
// that a call has arrived and then let it go on with a second signal.
Rule& Rule::Releases(const QString& signal)
{
    release_ = signal;
    return *this;
}

Rule& Rule::OpensTransaction()
{
    reply_.inTransaction = true;
    return *this;
}

Rule& Rule::EndsTransaction()
{
    reply_.inTransaction = false;
    return *this;
}

// Each answered call uses up one, and describing a statement counts as well as executing it. At 0
// the rule is passed over and an older one can match again; a negative count is never used up.
Rule& Rule::Times(int n)
{
    times_ = n;
    return *this;
}

// --------------------------------------------------------------------------------- sessions --

namespace {

// What a statement does to its session's transaction, as Oracle tells from its text.
enum class Effect { None, Opens, Ends };

// Goes by the leading words only, with every other character as a separator. "rollback work to
// sp1" splits into ROLLBACK, WORK, TO, SP1 and keeps the transaction, while "ALTER TABLE" ends it
// and "ALTER SESSION" does not. A PL/SQL block has no effect here, so its rule must say
// OpensTransaction or EndsTransaction.
Effect EffectOf(const QString& sql)
{
    static const QRegularExpression separators(QStringLiteral("[^A-Z0-9_$#]+"));
    static const QRegularExpression forUpdate(QStringLiteral("\\bFOR\\s+UPDATE\\b"));
    const QString text = sql.toUpper();
    const QStringList w = text.split(separators, Qt::SkipEmptyParts);
    const QString first = w.value(0), second = w.value(1);
    static const QStringList dml{"INSERT", "UPDATE", "DELETE", "MERGE", "LOCK"};
    // DDL commits what is open before it runs.
    static const QStringList ddl{"CREATE", "DROP",  "TRUNCATE", "GRANT",   "REVOKE", "COMMENT",
                                 "RENAME", "ANALYZE", "AUDIT",  "NOAUDIT", "PURGE",  "FLASHBACK"};
    if (dml.contains(first))
        return Effect::Opens;
    if (first == "SELECT" || first == "WITH")
        return forUpdate.match(text).hasMatch() ? Effect::Opens : Effect::None;
    if (first == "COMMIT" || ddl.contains(first))
        return Effect::Ends;
    if (first == "ROLLBACK") // to a savepoint it keeps the transaction
        return second == "TO" || (second == "WORK" && w.value(2) == "TO") ? Effect::None : Effect::Ends;
    if (first == "ALTER")
        return second == "SESSION" || second == "SYSTEM" ? Effect::None : Effect::Ends;
    return Effect::None;
}

bool IsTransactionQuery(const QString& sql)
{
    return sql.simplified().compare(QLatin1String("SELECT DBMS_TRANSACTION.LOCAL_TRANSACTION_ID FROM DUAL"),
                                    Qt::CaseInsensitive) == 0;
}

} // namespace

// One connection. The server keeps a plain pointer to it in its list of live sessions, and the
// destructor takes it out again. A session may outlive its server, which then sets server_ to
// null; that is why the pointer is tested before the server's lock is taken.
class TestSession : public zq::DbSession {
public:
    TestSession(TestServer* server, int id, const QString& user) : server_(server), id_(id), user_(user) {}
    ~TestSession() override
    {
        if (!server_)
            return;
        std::lock_guard lock(server_->lock_);
        // An open transaction leaves a trace in the journal before the disconnect: an orderly
        // close commits it, an abandoned or lost connection rolls it back.
        if (!transaction_.isEmpty())
            server_->Log(id_, abandoned_ || state_ != Alive ? QStringLiteral("IMPLICIT ROLLBACK")
                                                           : QStringLiteral("IMPLICIT COMMIT"));
        server_->Log(id_, QStringLiteral("DISCONNECT"));
        std::erase(server_->live_, this);
    }

    std::unique_ptr<zq::DbStatement> prepare(const QString& sql) override;
    void commit() override { transaction(QStringLiteral("COMMIT")); }
    void rollback() override { transaction(QStringLiteral("ROLLBACK")); }
    void setAutoCommit(bool on) override
    {
        if (!server_)
            return;
        std::lock_guard lock(server_->lock_);
        // Only a change is journaled, and a session starts with autocommit on, so turning it on
        // first thing writes nothing. Whether a statement commits is decided by the
        // commitOnSuccess that execute is given.
        if (on != autoCommit_)
            server_->Log(id_, on ? QStringLiteral("AUTOCOMMIT ON") : QStringLiteral("AUTOCOMMIT OFF"));
        autoCommit_ = on;
    }
    void abandon() override
    {
        if (!server_)
            return;
        std::lock_guard lock(server_->lock_);
        abandoned_ = true;
    }
    void breakCall() override
    {
        if (!server_)
            return;
        std::lock_guard lock(server_->lock_);
        server_->Log(id_, QStringLiteral("BREAK"));
        // A break outside a call is journaled but leaves no mark, so it cannot cancel the next
        // statement. All waiting calls are woken, and only the one whose flag is set gives up.
        if (inCall_) {
            broken_ = true;
            server_->changed_.notify_all();
        }
    }
    QString serverVersion() override
    {
        std::lock_guard lock(server_->lock_);
        check();
        return server_->banner_;
    }

    // Raises the error of a lost session. Called with the server's lock held.
    void check()
    {
        if (!server_ || state_ == Gone)
            RaiseOracleError(3114, QStringLiteral("not connected to ORACLE"));
        // A connection dropped from outside reports the loss once, with ORA-03113; from then on it
        // is Gone and each checked call gets ORA-03114.
        if (state_ == Dropped) {
            state_ = Gone;
            RaiseOracleError(3113, QStringLiteral("end-of-file on communication channel"));
        }
    }
    SessionFacts facts() const
    {
        SessionFacts f;
        // A user set on the server takes the place of the logon's name for every session.
        f.user = server_->user_.isEmpty() ? user_ : server_->user_;
        f.version = server_->version_;
        f.banner = server_->banner_;
        f.instance = server_->instance_;
        // Session ids count from 1, so session 1 has the first SID itself: with a first SID of 7,
        // session 3 shows 9.
        f.sid = server_->firstSid_ + id_ - 1;
        f.dba = server_->dba_;
        return f;
    }

    // Called with the server's lock held.
    void SetInTransaction(bool open)
    {
        if (!open)
            transaction_.clear();
        else if (transaction_.isEmpty())
            transaction_ = QStringLiteral("%1.12.%2").arg(id_ + 4).arg(1233 + ++server_->transactions_);
    }

    TestServer* server_;
    int id_;
    QString user_;
    enum { Alive, Dropped, Gone } state_ = Alive;
    bool autoCommit_ = true;
    bool inCall_ = false;
    bool broken_ = false;
    bool abandoned_ = false;
    QString transaction_; // the open transaction's id; empty: none

private:
    void transaction(const QString& what)
    {
        if (!server_)
            RaiseOracleError(3114, QStringLiteral("not connected to ORACLE"));
        std::lock_guard lock(server_->lock_);
        check();
        server_->Log(id_, what);
        SetInTransaction(false);
    }
};

// A statement holds a plain pointer to its session and reaches the server through it, so it must
// not be used once the session is destroyed. Executing again starts over with a fresh result and
// position.
class TestStatement : public zq::DbStatement {
public:
    TestStatement(TestSession* session, const QString& sql) : session_(session), sql_(sql) {}

    std::vector<zq::ColumnDesc> describe() override
    {
        TestServer* server = session_->server_;
        if (!server)
            RaiseOracleError(3114, QStringLiteral("not connected to ORACLE"));
        std::unique_lock lock(server->lock_);
        session_->check();
        // Describing passes no bind values and records no call, but it asks the rules just as
        // execute does: it can wait, release a signal and use up a rule's count.
        Call call{session_->id_, sql_, {}};
        const Reply reply = answer(*server, call, true, lock);
        if (reply.errorCode)
            RaiseOracleError(reply.errorCode, reply.errorText);
        return reply.result ? reply.result->columns : std::vector<zq::ColumnDesc>();
    }

    void execute(std::vector<zq::BindValue>& binds, bool isQuery, bool commitOnSuccess) override
    {
        TestServer* server = session_->server_;
        if (!server)
            RaiseOracleError(3114, QStringLiteral("not connected to ORACLE"));
        std::unique_lock lock(server->lock_);
        session_->check();
        result_.reset();
        position_ = 0;
        rowsAffected_ = 0;
        warning_.clear();
        Call call{session_->id_, sql_, {}};
        for (const zq::BindValue& b : binds)
            call.binds.insert(b.name, b.value);
        // Recorded before the answer is looked for, so statements that fail or are still blocked
        // are seen by the test too.
        server->calls_.push_back(call);
        server->Log(session_->id_, sql_.simplified());
        // From here a break is meant for this call. The flag of an earlier break is cleared under
        // the same lock, before the wait that tests it.
        session_->inCall_ = true;
        session_->broken_ = false;
        const Effect effect = EffectOf(sql_);
        // What ends a transaction does so before the answer, even if the statement then fails,
        // whereas a statement that opens one must first succeed, further down.
        if (effect == Effect::Ends)
            session_->SetInTransaction(false);
        Reply reply;
        try {
            reply = answer(*server, call, isQuery, lock);
        } catch (...) {
            session_->inCall_ = false;
            throw;
        }
        session_->inCall_ = false;
        if (reply.dropConnection) {
            // This call reports the loss itself, so the session goes straight to Gone and skips
            // Dropped, which would raise ORA-03113 a second time.
            session_->state_ = TestSession::Gone;
            RaiseOracleError(3113, QStringLiteral("end-of-file on communication channel"));
        }
        if (reply.errorCode)
            RaiseOracleError(reply.errorCode, reply.errorText);
        if (effect == Effect::Opens)
            session_->SetInTransaction(true);
        // The rule has the last word over what the statement's text suggests.
        if (reply.inTransaction)
            session_->SetInTransaction(*reply.inTransaction);
        // A query whose rule sets no result gets an empty one without columns, so that fetch finds
        // no rows. A statement not run as a query keeps a result only if the reply brings one.
        if (isQuery || reply.result)
            result_ = reply.result ? std::move(*reply.result) : ResultSet();
        rowsAffected_ = isQuery ? 0 : reply.rowsAffected;
        warning_ = reply.warning;
        failAfter_ = reply.failAfterRows;
        fetchError_ = reply.fetchErrorCode;
        fetchErrorText_ = reply.fetchErrorText;
        blockAfter_ = reply.blockAfterRows;
        for (zq::BindValue& b : binds) {
            if (b.direction != ptOutput && b.direction != ptInputOutput && b.direction != ptResult)
                continue;
            // By the name as written first: a block of many out values stays linear.
            if (const auto exact = reply.out.constFind(b.name); exact != reply.out.constEnd()) {
                b.value = exact.value();
                continue;
            }
            for (auto it = reply.out.begin(); it != reply.out.end(); ++it)
                if (it.key().compare(b.name, Qt::CaseInsensitive) == 0)
                    b.value = it.value();
        }
        // Reached only when no error was raised. A query is not committed, so a SELECT FOR UPDATE
        // keeps its transaction open.
        if (commitOnSuccess && !isQuery) {
            server->Log(session_->id_, QStringLiteral("COMMIT"));
            session_->SetInTransaction(false);
        }
    }

    std::vector<zq::ColumnDesc> columns() override
    {
        return result_ ? result_->columns : std::vector<zq::ColumnDesc>();
    }

    int fetch(zq::RowBuilder& rows, int maxRows) override
    {
        TestServer* server = session_->server_;
        if (!server)
            RaiseOracleError(3114, QStringLiteral("not connected to ORACLE"));
        std::unique_lock lock(server->lock_);
        session_->check();
        if (!result_)
            return 0;
        const qint64 count = result_->RowCount();
        const int width = int(result_->columns.size());
        int n = 0;
        for (; n < maxRows; ++n) {
            // The order of the checks matters: blocking comes first, then the scripted error, then
            // the end of the rows, so both also work at exactly the row count. Each limit is
            // cleared as it takes effect. The wait has no signal and can end only in an error,
            // after which the result is gone and a later fetch returns 0.
            if (blockAfter_ >= 0 && position_ >= blockAfter_) {
                blockAfter_ = -1;
                session_->inCall_ = true;
                session_->broken_ = false;
                try {
                    server->Wait(&session_->broken_, QString(), lock);
                } catch (...) {
                    session_->inCall_ = false;
                    result_.reset();
                    throw;
                }
            }
            if (failAfter_ >= 0 && position_ >= failAfter_) {
                failAfter_ = -1;
                result_.reset();
                if (fetchError_ == 3113)
                    session_->state_ = TestSession::Gone;
                RaiseOracleError(fetchError_, fetchErrorText_);
            }
            if (position_ >= count)
                break;
            if (result_->generator) {
                result_->generator(position_, rows);
            } else {
                const QVariantList& row = result_->rows[size_t(position_)];
                // A row shorter than the column list is filled up with NULL, since value() gives
                // an invalid QVariant past the end.
                for (int c = 0; c < width; ++c)
                    rows.setVariant(c, row.value(c));
            }
            rows.append();
            ++position_;
        }
        return n;
    }

    qint64 rowsAffected() override { return rowsAffected_; }
    QString warning() override { return warning_; }

private:
    // The reply of the newest matching rule, else of the dictionary or the defaults. Called with
    // the lock held; an answer computed by the test runs without it.
    Reply answer(TestServer& server, const Call& call, bool isQuery, std::unique_lock<std::mutex>& lock)
    {
        // The delay comes before the rule is looked up and without the lock, so other sessions can
        // overtake this call, and rules they use up meanwhile are no longer found.
        if (server.jitterPercent_ > 0 && std::uniform_int_distribution<int>(0, 99)(server.jitter_) < server.jitterPercent_) {
            const int ms = std::uniform_int_distribution<int>(1, server.jitterMostMs_)(server.jitter_);
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            lock.lock();
        }
        Rule* rule = server.FindRule(sql_);
        if (!rule)
            return server.Answer(*session_, call, isQuery);
        if (rule->times_ > 0)
            --rule->times_;
        if (!rule->release_.isEmpty()) {
            ++server.signals_[rule->release_];
            server.changed_.notify_all();
        }
        if (!rule->waitFor_.isEmpty() || rule->blocks_)
            server.Wait(&session_->broken_, rule->waitFor_, lock);
        if (!rule->answer_)
            return rule->reply_;
        // The function is copied and called without the lock because it may itself use the server,
        // for example Release or Calls; the mutex is not recursive, so that would otherwise
        // deadlock.
        const auto answer = rule->answer_;
        lock.unlock();
        Reply r = answer(call);
        lock.lock();
        return r;
    }

    TestSession* session_;
    QString sql_;
    std::optional<ResultSet> result_;
    qint64 position_ = 0;
    qint64 rowsAffected_ = 0;
    QString warning_;
    int failAfter_ = -1;
    int blockAfter_ = -1;
    int fetchError_ = 0;
    QString fetchErrorText_;
};

std::unique_ptr<zq::DbStatement> TestSession::prepare(const QString& sql)
{
    if (!server_)
        RaiseOracleError(3114, QStringLiteral("not connected to ORACLE"));
    std::lock_guard lock(server_->lock_);
    check();
    return std::make_unique<TestStatement>(this, sql);
}

// ----------------------------------------------------------------------------------- server --

TestServer::TestServer()
{
    // The banner is made before the driver is registered, as a connection could be asked for from
    // then on.
    SetVersion(version_);
    replaced_ = zq::RegisterDriver(QStringLiteral("Ora"), this);
}

TestServer::~TestServer()
{
    // The earlier driver is put back first, so that new connections no longer come here while the
    // live sessions are cut off.
    zq::RegisterDriver(QStringLiteral("Ora"), replaced_);
    std::lock_guard lock(lock_);
    for (TestSession* s : live_)
        s->server_ = nullptr; // later calls of a forgotten connection fail as not connected
}

// Also rebuilds the banner, so a banner of the test's own must be set afterwards. "11.2.0.4.0"
// gives "Oracle Database 11g Enterprise Edition Release 11.2.0.4.0 - 64bit Production"; from major
// version 12 on the letter is c.
void TestServer::SetVersion(const QString& version)
{
    std::lock_guard lock(lock_);
    version_ = version;
    const int major = version.section(u'.', 0, 0).toInt();
    banner_ = QStringLiteral("Oracle Database %1%2 Enterprise Edition Release %3 - 64bit Production")
                  .arg(major)
                  .arg(major >= 12 ? QLatin1Char('c') : QLatin1Char('g'))
                  .arg(version);
}

QString TestServer::Version() const
{
    std::lock_guard lock(lock_);
    return version_;
}

void TestServer::SetBanner(const QString& banner)
{
    std::lock_guard lock(lock_);
    banner_ = banner;
}

void TestServer::SetInstance(const QString& name)
{
    std::lock_guard lock(lock_);
    instance_ = name;
}

void TestServer::SetUser(const QString& user)
{
    std::lock_guard lock(lock_);
    user_ = user;
}

void TestServer::SetDba(bool dba)
{
    std::lock_guard lock(lock_);
    dba_ = dba;
}

void TestServer::SetFirstSessionId(int sid)
{
    std::lock_guard lock(lock_);
    firstSid_ = sid;
}

// A code of 0 lets logons succeed again. Refused logons are still listed in Logons.
void TestServer::FailLogon(int oraCode, const QString& text)
{
    std::lock_guard lock(lock_);
    logonError_ = oraCode;
    logonErrorText_ = text;
}

// Matches the whole statement with runs of white space taken as one space, but with regard to
// case. The rules are held by pointer, so the returned reference stays good when more are added.
Rule& TestServer::On(const QString& sql)
{
    std::lock_guard lock(lock_);
    rules_.push_back(std::make_unique<Rule>());
    rules_.back()->exact_ = sql.simplified();
    return *rules_.back();
}

Rule& TestServer::OnMatch(const QString& pattern)
{
    std::lock_guard lock(lock_);
    rules_.push_back(std::make_unique<Rule>());
    rules_.back()->pattern_ = QRegularExpression(
        pattern, QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // A pattern that does not compile fails the test here, where the cause is plain, rather than
    // by never matching.
    EXPECT_TRUE(rules_.back()->pattern_->isValid()) << pattern.toStdString();
    return *rules_.back();
}

Rule* TestServer::FindRule(const QString& sql)
{
    const QString simple = sql.simplified();
    // Newest first, so a test can override a general rule for a while: a later rule with Times(1)
    // answers one call, and the general one takes over again.
    for (auto it = rules_.rbegin(); it != rules_.rend(); ++it) {
        Rule& r = **it;
        if (r.times_ == 0)
            continue;
        if (r.pattern_ ? r.pattern_->match(sql).hasMatch() : r.exact_ == simple)
            return &r;
    }
    return nullptr;
}

Reply TestServer::Answer(TestSession& session, const Call& call, bool isQuery)
{
    Reply r;
    if (IsTransactionQuery(call.sql)) {
        // NULL when no transaction is open, as the session's id is then empty.
        r.result = ResultSet(QStringLiteral("LOCAL_TRANSACTION_ID VARCHAR2(64)"),
                             {{session.transaction_.isEmpty() ? QVariant() : QVariant(session.transaction_)}});
        return r;
    }
    if (std::optional<ResultSet> rs = dictionary_.Answer(call.sql, call.binds, session.facts())) {
        r.result = std::move(rs);
        return r;
    }
    // Only queries fail when nothing answers them; any other statement succeeds with an empty
    // reply. The text is kept so that a test can see what it did not script.
    if (isQuery) {
        unanswered_ << call.sql;
        r.errorCode = 942;
        r.errorText = QStringLiteral("table or view does not exist");
    }
    return r;
}

// Signals are counted: one released early is kept for a later wait, and each wait uses up one, so
// two waiting calls need two releases. The caller's lock is given up only while sleeping and is
// held again on return and on an error. A null broken means that the wait cannot be cancelled, as
// for a logon.
void TestServer::Wait(bool* broken, const QString& signal, std::unique_lock<std::mutex>& lock)
{
    // Without a signal the call waits until it is broken.
    const auto released = [&] { return !signal.isEmpty() && signals_[signal] > 0; };
    const QString what = signal.isEmpty() ? QStringLiteral("nothing broke the call in time")
                                          : QStringLiteral("nothing released \"%1\" in time").arg(signal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitTimeout_);
    // Counts the call as waiting for as long as this function runs, also when it leaves by an
    // error.
    struct Count {
        int& waiting;
        ~Count() { --waiting; }
    } count{++waiting_};
    while (!released()) {
        if (broken && *broken) {
            *broken = false;
            RaiseOracleError(1013, QStringLiteral("user requested cancel of current operation"));
        }
        // The deadline is fixed for the whole wait, so being woken for another signal does not
        // extend it. A release or break that arrives just as time runs out still counts, hence the
        // second look before the test is failed.
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && !released() && !(broken && *broken)) {
            ADD_FAILURE() << "test server: " << what.toStdString();
            RaiseOracleError(20999, QStringLiteral("test server: ") + what);
        }
    }
    --signals_[signal];
}

// Called with the server's lock held.
void TestServer::Log(int session, const QString& text)
{
    journal_.push_back({session, text});
}

std::vector<Call> TestServer::Calls() const
{
    std::lock_guard lock(lock_);
    return calls_;
}

Call TestServer::LastCall() const
{
    std::lock_guard lock(lock_);
    return calls_.empty() ? Call() : calls_.back();
}

// Session 0 stands for all sessions, here and in Journal.
QStringList TestServer::Statements(int session) const
{
    std::lock_guard lock(lock_);
    QStringList out;
    for (const Call& c : calls_)
        if (session == 0 || c.session == session)
            out << c.sql;
    return out;
}

QStringList TestServer::Journal(int session) const
{
    std::lock_guard lock(lock_);
    QStringList out;
    for (const auto& [s, text] : journal_)
        if (session == 0 || s == session)
            out << text;
    return out;
}

std::vector<zq::ConnectParams> TestServer::Logons() const
{
    std::lock_guard lock(lock_);
    return logons_;
}

QStringList TestServer::Unanswered() const
{
    std::lock_guard lock(lock_);
    return unanswered_;
}

void TestServer::ClearJournal()
{
    std::lock_guard lock(lock_);
    calls_.clear();
    journal_.clear();
    unanswered_.clear();
}

int TestServer::SessionCount() const
{
    std::lock_guard lock(lock_);
    return int(live_.size());
}

bool TestServer::InTransaction(int session) const
{
    std::lock_guard lock(lock_);
    for (const TestSession* s : live_)
        if (s->id_ == session)
            return !s->transaction_.isEmpty();
    return false;
}

// Nothing is raised here: each live session finds out at its next call. A call that is already
// waiting is not woken.
void TestServer::DropConnections()
{
    std::lock_guard lock(lock_);
    for (TestSession* s : live_)
        if (s->state_ == TestSession::Alive)
            s->state_ = TestSession::Dropped;
}

// Includes logons held back by LogonWaitsFor. A call is counted under the lock that its wait gives
// up, so once a test sees it here, a release or break will reach it.
int TestServer::WaitingCalls() const
{
    std::lock_guard lock(lock_);
    return waiting_;
}

void TestServer::SetWaitTimeout(int msecs)
{
    std::lock_guard lock(lock_);
    waitTimeout_ = msecs;
}

void TestServer::SetJitter(int percent, int mostMs)
{
    std::lock_guard lock(lock_);
    // With no longest delay jitter is off, because the delay is drawn from 1 to mostMs and that
    // range must not be empty.
    jitterPercent_ = mostMs > 0 ? percent : 0;
    jitterMostMs_ = mostMs;
}

void TestServer::LogonWaitsFor(const QString& signal)
{
    std::lock_guard lock(lock_);
    logonWait_ = signal;
}

void TestServer::Release(const QString& signal)
{
    std::lock_guard lock(lock_);
    ++signals_[signal];
    changed_.notify_all();
}

std::unique_ptr<zq::DbSession> TestServer::connect(const zq::ConnectParams& params)
{
    std::unique_lock lock(lock_);
    logons_.push_back(params);
    if (!logonWait_.isEmpty())
        Wait(nullptr, logonWait_, lock);
    // Tested after the wait, so a failure set while the logon was held back still applies. A
    // refused logon takes no session id and writes no CONNECT line.
    if (logonError_)
        RaiseOracleError(logonError_, logonErrorText_);
    auto s = std::make_unique<TestSession>(this, ++sessions_, params.user.toUpper());
    QString line = QStringLiteral("CONNECT ") + params.user.toUpper() + QLatin1Char('@') + params.database;
    if (params.authMode == amSysDBA)
        line += QStringLiteral(" AS SYSDBA");
    else if (params.authMode == amSysOper)
        line += QStringLiteral(" AS SYSOPER");
    Log(s->id_, line);
    live_.push_back(s.get());
    return s;
}

} // namespace zqtest
