/*
 * Connects to a database through a registered driver, runs SQL with parameters, feeds the rows to
 * a data set and writes edited records back. A scan of the SQL text, with literals and comments
 * blanked, finds the kind of command, the parameter names and the table that edits go to. A query
 * prepares its statement, executes it with copies of its parameters and fetches in round trips;
 * TADQuery::Call leads to TADConnection::Guard, which picks the thread and notes a lost session.
 * With a call runner set, one round trip may be fetched ahead into a store of its own, which must
 * be waited for before the statement or that store goes.
 */
#include "platform/zqdb.h"

#include "platform/oracledriver.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <type_traits>

namespace {

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// The text with the contents of literals and comments replaced by blanks, so that scans of its
// structure see neither; positions stay those of the original. Quoted identifiers stay.
QString blanked(const QString& sql)
{
    // Scanning reads sql and writes out, so a blanked character cannot change how the rest is
    // read. Each character is replaced by one blank and line breaks stay, which is what lets
    // callers use a position in the result to cut from the original.
    QString out = sql;
    const qsizetype n = sql.size();
    auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < n; ++k)
            if (out[k] != u'\n')
                out[k] = u' ';
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c == u'-' && next == u'-') {
            // The line break itself is not part of the comment; without one the comment runs to
            // the end of the text.
            qsizetype e = sql.indexOf(u'\n', i);
            e = e < 0 ? n : e;
            blank(i, e);
            i = e;
        } else if (c == u'/' && next == u'*') {
            qsizetype e = sql.indexOf(QLatin1String("*/"), i + 2);
            e = e < 0 ? n : e + 2;
            blank(i, e);
            i = e;
        } else if ((c == u'q' || c == u'Q') && next == u'\'' && i + 2 < n && (i == 0 || !isIdentChar(sql[i - 1]))) {
            // q'[...]' with its own closing delimiter
            const QChar open = sql[i + 2];
            const QChar close = open == u'[' ? u']' : open == u'(' ? u')' : open == u'{' ? u'}' : open == u'<' ? u'>' : open;
            qsizetype e = i + 3;
            // For q'[it's]' the loop passes the inner quote at 5, since no closing bracket stands
            // before it, and stops at 7; e becomes 9, and everything after the q is blanked. An
            // unterminated literal is blanked to the end of the text.
            while (e + 1 < n && !(sql[e] == close && sql[e + 1] == u'\''))
                ++e;
            e = std::min(n, e + 2);
            blank(i + 1, e);
            i = e;
        } else if (c == u'\'') {
            qsizetype e = i + 1;
            while (e < n) {
                if (sql[e] == u'\'') {
                    // A doubled quote is a quote inside the literal: 'it''s' is one literal and
                    // ends at its last quote. The two outer quotes stay in the text, the inner
                    // ones are blanked.
                    if (e + 1 < n && sql[e + 1] == u'\'') {
                        e += 2;
                        continue;
                    }
                    break;
                }
                ++e;
            }
            blank(i + 1, e);
            i = std::min(n, e + 1);
        } else if (c == u'"') {
            // Skipped as a whole, so that two dashes or a single quote inside a quoted name do not
            // start a comment or a literal.
            qsizetype e = sql.indexOf(u'"', i + 1);
            i = e < 0 ? n : e + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// Leading parentheses are skipped like spaces, so "(SELECT ..." gives SELECT. The result is in
// upper case, and empty when another character comes first. end receives the position just after
// the word, from where a second call can read the next one.
QString firstWord(const QString& text, qsizetype* end = nullptr)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i].isSpace() || text[i] == u'('))
        ++i;
    qsizetype j = i;
    while (j < text.size() && isIdentChar(text[j]))
        ++j;
    if (end)
        *end = j;
    return text.mid(i, j - i).toUpper();
}

// Tokens at parenthesis depth 0: words (with dots, "@" and quoted parts), and single characters.
struct Token {
    QString text;
    qsizetype pos;
};

std::vector<Token> topLevelTokens(const QString& s)
{
    std::vector<Token> out;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'(') {
            // The opening parenthesis leaves a token, its contents and the closing one do not:
            // "COUNT(*)" gives COUNT and "(". UpdateTableOf recognises a subquery after FROM by
            // this token.
            if (depth == 0)
                out.push_back({QStringLiteral("("), i});
            ++depth;
            ++i;
        } else if (c == u')') {
            --depth;
            ++i;
        } else if (isIdentChar(c) || c == u'"') {
            // Words inside parentheses are stepped over whole too, though not recorded, because a
            // parenthesis within a quoted name must not change the depth. A qualified name such as
            // "My Schema"."T"@LINK comes out as one token.
            qsizetype j = i;
            while (j < n && (isIdentChar(s[j]) || s[j] == u'.' || s[j] == u'@' || s[j] == u'"')) {
                if (s[j] == u'"') {
                    const qsizetype e = s.indexOf(u'"', j + 1);
                    j = e < 0 ? n : e + 1;
                } else {
                    ++j;
                }
            }
            if (depth == 0)
                out.push_back({s.mid(i, j - i), i});
            i = j;
        } else {
            if (depth == 0)
                out.push_back({QString(c), i});
            ++i;
        }
    }
    return out;
}

// Column names Oracle gives expressions ("B+1", "COUNT(*)") cannot be written to.
bool isColumnName(const QString& name)
{
    if (name.isEmpty() || !name[0].isLetter())
        return false;
    // A real column whose name has a space or another sign fails as well. It is then read-only and
    // takes no part in the WHERE clause of an update.
    return std::all_of(name.begin(), name.end(), isIdentChar);
}

// Quoting makes Oracle take the name letter for letter, so mixed case and reserved words work; a
// quote inside the name is doubled.
QString columnSql(const QString& name)
{
    if (name == QLatin1String("ROWID"))
        return name; // the pseudo-column, not a column called so
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// The types listed first are bound as they are; the rest fall back to one general type for their
// storage, so that all integer fields, for example, bind as ftLargeint.
TFieldType bindTypeOf(const TField& f)
{
    switch (f.DataType()) {
    case ftBCD:
    case ftFMTBcd:
    case ftOraClob:
    case ftOraBlob:
    case ftMemo:
    case ftWideMemo:
    case ftBlob:
    case ftTimeStamp:
    case ftFloat: return f.DataType();
    default: break;
    }
    switch (zq::StorageOf(f.DataType())) {
    case zq::Storage::Int: return ftLargeint;
    case zq::Storage::Float: return ftFloat;
    case zq::Storage::DateTime: return ftDateTime;
    case zq::Storage::Bytes: return ftVarBytes;
    case zq::Storage::Text: return ftWideString;
    }
    return ftWideString;
}

// Serves parameters whose DataType was not set. A null QVariant without a type ends in the default
// and is bound as text.
TFieldType typeOfValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool: return ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float: return ftFloat;
    case QMetaType::QDateTime:
    case QMetaType::QDate: return ftDateTime;
    case QMetaType::QByteArray: return ftVarBytes;
    default: return ftWideString;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

TADPhysCommandKind CommandKindOf(const QString& sql)
{
    // An empty text, or one that starts with something other than a word, gives skUnknown; a word
    // not in the table gives skOther. Blanking comes first, so a leading comment or a literal
    // containing FOR UPDATE does not mislead the result.
    const QString text = blanked(sql);
    qsizetype end = 0;
    const QString w = firstWord(text, &end);
    if (w.isEmpty())
        return skUnknown;
    if (w == QLatin1String("SELECT") || w == QLatin1String("WITH")) {
        static const QRegularExpression forUpdate(QStringLiteral("\\bFOR\\s+UPDATE\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
        return forUpdate.match(text).hasMatch() ? skSelectForLock : skSelect;
    }
    static const QHash<QString, TADPhysCommandKind> kinds{
        {QStringLiteral("INSERT"), skInsert},   {QStringLiteral("UPDATE"), skUpdate},
        {QStringLiteral("DELETE"), skDelete},   {QStringLiteral("MERGE"), skMerge},
        {QStringLiteral("CREATE"), skCreate},   {QStringLiteral("ALTER"), skAlter},
        {QStringLiteral("DROP"), skDrop},       {QStringLiteral("BEGIN"), skExecute},
        {QStringLiteral("DECLARE"), skExecute}, {QStringLiteral("CALL"), skStoredProc},
        {QStringLiteral("COMMIT"), skCommit},   {QStringLiteral("ROLLBACK"), skRollback},
        {QStringLiteral("SET"), skSet}};
    // SET alone does not tell the two commands apart, so the second word is read from where the
    // first one ended.
    if (w == QLatin1String("SET") && firstWord(text.mid(end)) == QLatin1String("TRANSACTION"))
        return skStartTransaction;
    return kinds.value(w, skOther);
}

// Names come in order of first use, each once without regard to case: ":a + :B + :A" gives a and
// B. An assignment ":=" is no marker because "=" cannot start a name, and colons in literals such
// as 'HH24:MI' are already blanked.
QStringList ParamNamesOf(const QString& sql)
{
    const QString text = blanked(sql);
    QStringList names;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == u'"') { // a quoted identifier is no marker
            const qsizetype e = text.indexOf(u'"', i + 1);
            i = e < 0 ? n : e;
            continue;
        }
        if (text[i] != u':' || i + 1 >= n || !isIdentChar(text[i + 1]))
            continue;
        qsizetype j = i + 1;
        while (j < n && isIdentChar(text[j]))
            ++j;
        const QString name = text.mid(i + 1, j - i - 1);
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
        // The loop's own increment then lands on the first character after the name.
        i = j - 1;
    }
    return names;
}

// Finds the one table whose records the query shows, or returns an empty string, which makes the
// query read-only. For "SELECT A FROM T1 X WHERE ..." the table is T1, X is passed as the alias
// and WHERE is an allowed follower; for "FROM T1, T2" the comma is not, and the result is empty.
QString UpdateTableOf(const QString& sql)
{
    const QString text = blanked(sql);
    const std::vector<Token> t = topLevelTokens(text);
    // Past the last token this gives an empty string, so the comparisons below need no bounds
    // check.
    auto upper = [&](size_t i) { return i < t.size() ? t[i].text.toUpper() : QString(); };
    if (upper(0) != QLatin1String("SELECT") || upper(1) == QLatin1String("DISTINCT") ||
        upper(1) == QLatin1String("UNIQUE"))
        return {};
    static const QStringList refused{QStringLiteral("GROUP"), QStringLiteral("UNION"), QStringLiteral("INTERSECT"),
                                     QStringLiteral("MINUS"), QStringLiteral("CONNECT"), QStringLiteral("HAVING"),
                                     QStringLiteral("JOIN")};
    // Zero can stand for "not found", since token 0 has been checked to be SELECT. A FROM inside
    // parentheses, as in a scalar subquery, leaves no token and is not mistaken for this one.
    size_t from = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (refused.contains(upper(i)))
            return {};
        if (!from && upper(i) == QLatin1String("FROM"))
            from = i;
    }
    if (!from || from + 1 >= t.size())
        return {};
    const Token& table = t[from + 1];
    if (!(isIdentChar(table.text[0]) || table.text[0] == u'"'))
        return {};
    static const QStringList ends{QStringLiteral("WHERE"), QStringLiteral("ORDER"), QStringLiteral("FOR"),
                                  QStringLiteral("START"), QStringLiteral("SAMPLE")};
    size_t next = from + 2;
    if (next < t.size() && !ends.contains(upper(next)) && isIdentChar(t[next].text[0]))
        ++next; // the alias
    if (next < t.size() && !ends.contains(upper(next)) && t[next].text != QLatin1String(";"))
        return {};
    return sql.mid(table.pos, table.text.size());
}

// ---------------------------------------------------------------------------------------------

namespace zq {

namespace {

std::mutex g_driversLock;
// Built on first use, so a driver registered during static initialisation of another file finds
// the map ready. Callers hold g_driversLock.
QHash<QString, DbDriver*>& drivers()
{
    static QHash<QString, DbDriver*> map;
    return map;
}

} // namespace

// Returns the driver registered before under this name, or null, so that a caller can put it back
// later; a null driver removes the entry. The map does not own its drivers: each must live as long
// as it is registered.
DbDriver* RegisterDriver(const QString& id, DbDriver* driver)
{
    std::lock_guard lock(g_driversLock);
    const QString key = id.toUpper();
    DbDriver* before = drivers().value(key);
    if (driver)
        drivers().insert(key, driver);
    else
        drivers().remove(key);
    return before;
}

DbDriver& FindDriver(const QString& id)
{
    {
        std::lock_guard lock(g_driversLock);
        if (DbDriver* d = drivers().value(id.toUpper()))
            return *d;
    }
    // Registered drivers are asked first, so one registered as "Ora" takes the place of the
    // built-in driver. The lock is already released here.
    if (id.compare(QLatin1String("Ora"), Qt::CaseInsensitive) == 0)
        return OracleDriver::Instance();
    throw EDatabaseError(QStringLiteral("未知的数据库驱动程序“%1”。").arg(id));
}

} // namespace zq

// ---------------------------------------------------------------------------------------------

QString TADConnectionDefParams::Values(const QString& name) const
{
    // The first line with this name counts. Spaces around the name are ignored, but the value is
    // returned exactly as it stands after the first "=". A missing name and an empty value both
    // give an empty string.
    for (const QString& line : lines_) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

void TADConnectionDefParams::SetValues(const QString& name, const QString& value)
{
    for (QString& line : lines_) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            // Keeps the name as it was spelled and replaces what follows the "=".
            line = line.left(eq + 1) + value;
            return;
        }
    }
    lines_ << name + QLatin1Char('=') + value;
}

// ---------------------------------------------------------------------------------------------

TADConnection::TADConnection() = default;

TADConnection::~TADConnection()
{
    // A destructor must not let an exception out. Queries may outlive the connection; clearing
    // their pointer keeps their own destructors from reaching for it.
    try {
        Close();
    } catch (...) {
    }
    for (TADQuery* q : queries_)
        q->connection_ = nullptr;
}

// Runs f where session calls belong and remembers a lost connection on the way out. Without a
// runner, or on a thread other than the one that set it, f runs directly. Otherwise a round trip
// goes to the runner, while a local call (roundTrip false) stays on this thread. Run must not
// return before f has ended, because f refers to variables of this frame.
template <typename F>
auto TADConnection::Guard(F&& f, bool roundTrip) -> decltype(f())
{
    using Result = decltype(f());
    try {
        if (!RunsCallsElsewhere())
            return f();
        if (!roundTrip) {
            runner_->Finish(); // a round trip ahead ends first: one thread at a time in a session
            return f();
        }
        if constexpr (std::is_void_v<Result>) {
            runner_->Run([&] { f(); });
        } else {
            // An optional, because Result need not have a default constructor; it is filled on the
            // runner's side and read after Run returns.
            std::optional<Result> result;
            runner_->Run([&] { result.emplace(f()); });
            return std::move(*result);
        }
    } catch (const EOCINativeException& e) {
        if (IsConnectionLost(e.ErrorCode()))
            lost_ = true;
        throw;
    }
}

void TADConnection::Open()
{
    if (Connected())
        return;
    if (session_)
        Close(); // a lost session goes first
    zq::ConnectParams p;
    p.user = params_.Values(QStringLiteral("User_Name"));
    p.password = params_.Values(QStringLiteral("Password"));
    p.database = params_.Values(QStringLiteral("Database"));
    const QString mode = params_.Values(QStringLiteral("AuthMode"));
    p.authMode = mode.compare(QLatin1String("SysDBA"), Qt::CaseInsensitive) == 0    ? amSysDBA
               : mode.compare(QLatin1String("SysOper"), Qt::CaseInsensitive) == 0 ? amSysOper
                                                                                    : amNormal;
    p.osAuthent = params_.Values(QStringLiteral("OSAuthent")).compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
    p.characterSet = params_.Values(QStringLiteral("CharacterSet"));
    QString driverId = params_.Values(QStringLiteral("DriverID"));
    if (driverId.isEmpty())
        driverId = QStringLiteral("Ora");
    // The new session is built in a local and becomes session_ after the logon has succeeded, so a
    // failed logon leaves the connection without a session.
    std::unique_ptr<zq::DbSession> s;
    const auto connect = [&] {
        s = zq::FindDriver(driverId).connect(p);
        s->setAutoCommit(autoCommit_);
    };
    // A logon can take long (a far server, a name lookup): under a wait it runs on the worker
    // while the windows paint. It cannot be broken: there is no session to break yet.
    if (RunsCallsElsewhere())
        runner_->Run(connect);
    else
        connect();
    // AbortJob reads session_ under the same lock, possibly from another thread.
    std::lock_guard lock(sessionLock_);
    session_ = std::move(s);
    lost_ = false;
    serverVersion_.clear();
}

void TADConnection::Close()
{
    // Cursors and statements are released while the session they came from still exists; an error
    // of one query does not stop the others from being closed.
    for (TADQuery* q : queries_) {
        try {
            q->Close();
        } catch (...) {
        }
        q->Unprepare();
    }
    bool rolledBack = false;
    if (Connected()) {
        try {
            Rollback();
            rolledBack = true;
        } catch (...) {
        }
    }
    // The pointer is taken out under the lock, but the session ends outside it, so a concurrent
    // AbortJob does not wait for that. Without a successful rollback, as after a lost connection,
    // the session is abandoned before it is destroyed.
    std::unique_ptr<zq::DbSession> gone;
    {
        std::lock_guard lock(sessionLock_);
        gone = std::move(session_);
        lost_ = false;
    }
    if (gone && !rolledBack)
        gone->abandon();
}

zq::DbSession& TADConnection::Session()
{
    if (!session_)
        throw EDatabaseError(QStringLiteral("没有连接到数据库。"));
    // Once the loss has been noted, further calls fail here with ORA-03114, without another trip
    // to the server.
    if (lost_)
        RaiseOracleError(3114, QStringLiteral("not connected to ORACLE"));
    return *session_;
}

void TADConnection::SetAutoCommit(bool on)
{
    if (on == autoCommit_)
        return;
    // Kept even without a session: Open hands it to the next one, and TADQuery reads it when it
    // executes.
    autoCommit_ = on;
    if (Connected())
        Guard([&] { session_->setAutoCommit(on); }, false);
}

void TADConnection::Commit()
{
    Guard([&] { Session().commit(); });
}

void TADConnection::Rollback()
{
    Guard([&] { Session().rollback(); });
}

// The Oracle function returns NULL when the session has no transaction.
bool TADConnection::InTransaction()
{
    TADQuery q(this);
    q.ResourceOptions.ParamCreate = false;
    q.SetSQL(QStringLiteral("SELECT DBMS_TRANSACTION.LOCAL_TRANSACTION_ID FROM DUAL"));
    q.Open();
    return !q.Eof() && !q.Fields(0)->IsNull();
}

// Sets a savepoint and returns the statement that undoes the work done after it. The name goes
// into the SQL unchanged, so it must be a plain identifier. With no transaction open before, the
// statement is a full rollback, which also ends the transaction the work began.
QString TADConnection::BeginScratchWork(const QString& savepoint)
{
    // True is the careful assumption: if the question fails, a rollback to the savepoint cannot
    // undo work the user had pending. A cancel (ORA-01013) is passed on instead of being taken for
    // such a failure.
    bool open = true;
    try {
        open = InTransaction();
    } catch (const EOCINativeException& e) {
        if (e.ErrorCode() == 1013)
            throw;
    } catch (const EDatabaseError&) {
    }
    TADQuery q(this);
    q.ResourceOptions.ParamCreate = false;
    q.SetSQL(QStringLiteral("SAVEPOINT ") + savepoint);
    q.ExecSQL();
    return open ? QStringLiteral("ROLLBACK WORK TO ") + savepoint : QStringLiteral("ROLLBACK WORK");
}

void TADConnection::AbortJob()
{
    // The flag is set before the break, because a break between two round trips may find no call
    // to interrupt; the next CheckAborted then stops the work. The lock keeps the session alive
    // during breakCall.
    aborted_ = true;
    std::lock_guard lock(sessionLock_);
    if (session_)
        session_->breakCall();
}

void TADConnection::CheckAborted()
{
    // Reading clears the flag, so one cancel stops one operation. The error is the one the server
    // gives for an interrupted call, so callers handle both alike.
    if (aborted_.exchange(false))
        RaiseOracleError(1013, QStringLiteral("user requested cancel of current operation"));
}

void TADConnection::SetCallRunner(TADCallRunner* runner)
{
    runner_ = runner;
    // Set this from the thread whose calls are to be moved away; calls from other threads are not
    // handed to the runner.
    runnerThread_ = std::this_thread::get_id();
}

bool TADConnection::RunsCallsElsewhere() const
{
    // False on the runner's own thread, so a guarded call nested in one that already runs there is
    // made directly instead of waiting for itself.
    return runner_ && std::this_thread::get_id() == runnerThread_;
}

void TADConnection::RunTogether(const std::function<void()>& calls)
{
    // The whole function is one call for the runner; the commits and statements inside it pass
    // through Guard again and run directly there.
    Guard(calls);
}

QString TADConnection::ServerVersion()
{
    // Asked once per session; Open clears the stored text.
    if (serverVersion_.isEmpty())
        serverVersion_ = Guard([&] { return Session().serverVersion(); });
    return serverVersion_;
}

// ---------------------------------------------------------------------------------------------

void TADParam::LoadFromBytes(const QByteArray& bytes, TFieldType type)
{
    DataType = type;
    if (zq::StorageOf(type) == zq::Storage::Bytes) {
        Value = bytes;
        return;
    }
    // Two bytes make one UTF-16 unit, the low byte first: 41 00 gives "A". A single byte left at
    // the end is dropped.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (int i = 0; i < text.size(); ++i)
        text[i] = QChar(quint16(quint8(bytes[2 * i]) | quint8(bytes[2 * i + 1]) << 8));
    Value = text;
}

TADParam* TADParams::FindParam(const QString& name) const
{
    for (const auto& p : items_)
        if (p->Name.compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TADParam* TADParams::ParamByName(const QString& name) const
{
    if (TADParam* p = FindParam(name))
        return p;
    throw EDatabaseError(QStringLiteral("找不到参数“%1”。").arg(name));
}

// Names are not checked for duplicates; FindParam would find the first.
TADParam* TADParams::Add(const QString& name)
{
    items_.push_back(std::make_unique<TADParam>());
    items_.back()->Name = name;
    return items_.back().get();
}

// ---------------------------------------------------------------------------------------------

TADQuery::TADQuery(TADConnection* connection)
{
    SetConnection(connection);
}

TADQuery::~TADQuery()
{
    // Must happen here and not be left to the base class, whose destructor can no longer reach
    // this class's CloseCursor. Unprepare also waits for a fetch ahead, which writes to members of
    // this object.
    try {
        Close();
    } catch (...) {
    }
    Unprepare();
    if (connection_)
        std::erase(connection_->queries_, this);
}

void TADQuery::SetConnection(TADConnection* connection)
{
    if (connection == connection_)
        return;
    // The cursor and statement belong to the old connection's session, so they go before the
    // pointer changes.
    Close();
    Unprepare();
    if (connection_)
        std::erase(connection_->queries_, this);
    connection_ = connection;
    if (connection_)
        connection_->queries_.push_back(this);
}

void TADQuery::SetSQL(const QString& sql)
{
    Close();
    Unprepare();
    sql_ = sql;
    if (!ResourceOptions.ParamCreate)
        return;
    // Parameters are rebuilt from the new text, and those whose names occur in both keep their
    // type, direction and value, with the new spelling of the name. Pointers got from ParamByName
    // earlier are invalid after this.
    TADParams old;
    std::swap(old, params_);
    for (const QString& name : ParamNamesOf(sql)) {
        TADParam* p = params_.Add(name);
        if (const TADParam* before = old.FindParam(name)) {
            *p = *before;
            p->Name = name;
        }
    }
}

template <typename F>
auto TADQuery::Call(F&& f, bool roundTrip) -> decltype(f())
{
    if (!connection_)
        throw EDatabaseError(QStringLiteral("查询没有指定连接。"));
    return connection_->Guard(std::forward<F>(f), roundTrip);
}

void TADQuery::Prepare()
{
    // A statement is kept over repeated runs until the SQL or the connection changes. kind_ is set
    // here, so callers that look at it call Prepare first.
    if (statement_)
        return;
    if (sql_.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("SQL 语句为空。"));
    kind_ = CommandKindOf(sql_);
    statement_ = Call([&] { return connection_->Session().prepare(sql_); }, false);
}

void TADQuery::Unprepare()
{
    if (Active())
        Close();
    // The runner may still be using the statement; it can be released after the wait in DropAhead.
    DropAhead();
    statement_.reset();
    kind_ = skUnknown;
}

// One bind for each parameter, in the same order: ReadOutValues matches them by position. An unset
// direction means input.
std::vector<zq::BindValue> TADQuery::Binds() const
{
    std::vector<zq::BindValue> binds;
    binds.reserve(size_t(params_.Count()));
    for (int i = 0; i < params_.Count(); ++i) {
        const TADParam& p = *params_[i];
        zq::BindValue b;
        b.name = p.Name;
        b.type = p.DataType != ftUnknown ? p.DataType : typeOfValue(p.Value);
        b.direction = p.ParamType == ptUnknown ? ptInput : p.ParamType;
        b.size = p.Size;
        b.value = p.Value;
        binds.push_back(std::move(b));
    }
    return binds;
}

void TADQuery::ReadOutValues(const std::vector<zq::BindValue>& binds)
{
    for (int i = 0; i < params_.Count() && i < int(binds.size()); ++i) {
        TADParam& p = *params_[i];
        if (p.ParamType == ptOutput || p.ParamType == ptInputOutput || p.ParamType == ptResult)
            if (p.DataType != ftCursor)
                p.Value = binds[size_t(i)].value;
    }
}

void TADQuery::Run(bool isQuery)
{
    Prepare();
    std::vector<zq::BindValue> binds = Binds();
    // A query is not committed here, since a commit would release the row locks of a SELECT FOR
    // UPDATE while its rows are being read.
    const bool commit = connection_->AutoCommit() && !isQuery;
    rowsAffected_ = 0;
    warning_.clear();
    // Execution and the reading of its results form one call, so the statement is used by one
    // thread throughout.
    Call([&] {
        connection_->CheckAborted();
        statement_->execute(binds, isQuery, commit);
        rowsAffected_ = statement_->rowsAffected();
        warning_ = statement_->warning();
    });
    ReadOutValues(binds);
}

void TADQuery::ExecSQL()
{
    Close();
    if (connection_)
        connection_->ClearAborted(); // new work: an old cancel does not stop it
    Prepare();
    // A query is executed as one, but no rows are fetched.
    Run(kind_ == skSelect || kind_ == skSelectForLock);
}

std::vector<zq::ColumnDesc> TADQuery::Describe()
{
    Prepare();
    return Call([&] { return statement_->describe(); });
}

void TADQuery::AbortJob()
{
    if (connection_)
        connection_->AbortJob();
}

std::vector<zq::ColumnDesc> TADQuery::OpenCursor()
{
    if (connection_)
        connection_->ClearAborted(); // new work: an old cancel does not stop it
    Prepare();
    // A PL/SQL block can be opened too when one of its parameters is a cursor. The check comes
    // before Run, so opening an UPDATE by mistake raises the error without changing data.
    bool cursorParam = false;
    for (int i = 0; i < params_.Count(); ++i)
        cursorParam |= params_[i]->DataType == ftCursor;
    if (kind_ != skSelect && kind_ != skSelectForLock && !cursorParam)
        throw EDatabaseError(QStringLiteral("该语句不返回结果集，不能打开。请执行它。"));
    Run(true);
    return Call([&] { return statement_->columns(); }, false);
}

void TADQuery::FieldsCreated()
{
    for (int i = 0; i < FieldCount(); ++i) {
        TField* f = Fields(i);
        // ROWID is named separately because it passes as a column name, yet Oracle does not let it
        // be assigned.
        if (f->FieldName() == QLatin1String("ROWID") || !isColumnName(f->FieldName()))
            f->SetReadOnly(true);
    }
}

void TADQuery::CloseCursor()
{
    DropAhead();
    fetched_.reset();
}

int TADQuery::FetchRows(zq::RowBuilder& rows, int maxRows)
{
    int got = 0;
    if (ahead_) {
        const int want = aheadWant_;
        got = TakeAhead(rows);
        // Compared with what that trip asked for, not with maxRows: 20 rows of 20 wanted for a
        // maxRows of 50 leave 30 to fetch below, while 13 of 20 mean the result has ended.
        if (got < want)
            return got; // the end of the result
    }
    if (got < maxRows) { // no round trip ahead, or a shorter one than the rowset is now
        const int rest = maxRows - got;
        if (!connection_ || !connection_->RunsCallsElsewhere())
            return got + Call([&] { return FetchTrips(rows, rest); });
        const int now = FetchElsewhere(rows, rest);
        got += now;
        if (now < rest)
            return got;
    }
    if (FetchOptions.ReadAhead && connection_ && connection_->RunsCallsElsewhere())
        StartAhead();
    return got;
}

int TADQuery::FetchTrips(zq::RowBuilder& rows, int count)
{
    // At least 1: a size of 0 would ask for no rows, get none, and never leave the loop. With a
    // size of 50, a count of 120 is fetched as 50, 50 and 20; a trip that brings fewer than asked
    // ends it.
    const int rowset = std::max(1, FetchOptions.RowsetSize);
    int got = 0;
    while (got < count) {
        connection_->CheckAborted(); // a cancel stops the fetch between round trips
        const int want = std::min(rowset, count - got);
        const int now = statement_->fetch(rows, want);
        got += now;
        if (now < want)
            break;
    }
    return got;
}

int TADQuery::FetchElsewhere(zq::RowBuilder& rows, int maxRows)
{
    // The call runs on another thread while views read the records: it fills a store of its own,
    // whose rows join the data set's here, also those read before an error. The store lives as
    // long as the cursor, so that each round trip fills the room the one before left.
    if (!fetched_ || fetched_->layout() != Records().layout())
        fetched_ = std::make_unique<zq::RecordStore>(Records().layout());
    zq::RowBuilder builder(*fetched_);
    int got = 0;
    try {
        got = Call([&] { return FetchTrips(builder, maxRows); });
    } catch (...) {
        rows.takeRows(*fetched_);
        throw;
    }
    rows.takeRows(*fetched_);
    return got;
}

void TADQuery::StartAhead()
{
    int want = std::max(1, FetchOptions.RowsetSize);
    // The fetch ahead stays within the record limit: with 990 records, a limit of 1000 and a
    // rowset of 50 it asks for 10. A negative limit means none.
    if (FetchOptions.RecsMax >= 0)
        want = std::min(want, FetchOptions.RecsMax - RecordCount());
    if (want <= 0)
        return;
    // Only the runner's thread touches fetched_ and the statement until the call has ended.
    if (!fetched_)
        fetched_ = std::make_unique<zq::RecordStore>(Records().layout());
    zq::RecordStore* into = fetched_.get();
    zq::DbStatement* statement = statement_.get();
    TADConnection* connection = connection_;
    // Reset before Start, because the call may end before Start returns.
    aheadError_ = nullptr;
    aheadDone_ = false;
    ahead_ = connection_->CallRunner()->Start([this, into, statement, connection, want] {
        try {
            connection->CheckAborted();
            zq::RowBuilder builder(*into);
            statement->fetch(builder, want);
        } catch (...) {
            // The error is held until TakeAhead raises it on the data set's thread, or DropAhead
            // discards it.
            aheadError_ = std::current_exception();
        }
        // Must come last: the release store makes the rows and the error visible to the thread
        // that sees the flag in WaitAhead.
        aheadDone_.store(true, std::memory_order_release);
    });
    aheadWant_ = want;
    // The runner did not take the call, so nothing will set the flag; a later wait must not hang
    // on it.
    if (!ahead_)
        aheadDone_ = true;
}

void TADQuery::WaitAhead()
{
    if (aheadDone_.load(std::memory_order_acquire))
        return;
    if (connection_ && connection_->RunsCallsElsewhere())
        connection_->CallRunner()->Finish();
    // A runner that has gone waited for the call before it went.
    while (!aheadDone_.load(std::memory_order_acquire))
        std::this_thread::yield();
}

int TADQuery::TakeAhead(zq::RowBuilder& rows)
{
    WaitAhead();
    ahead_ = false;
    // The rows are handed over before a stored error is raised, so those read before the failure
    // reach the data set.
    const int got = fetched_->size();
    rows.takeRows(*fetched_);
    if (std::exception_ptr error = std::exchange(aheadError_, nullptr))
        Call([&] { std::rethrow_exception(error); }, false); // a lost session is noted
    return got;
}

void TADQuery::DropAhead()
{
    if (!ahead_)
        return;
    // Even unwanted rows must be waited for, since the worker is still writing to fetched_.
    WaitAhead();
    ahead_ = false;
    aheadError_ = nullptr;
    if (fetched_)
        fetched_->clear();
}

bool TADQuery::CanModify() const
{
    return Active() && !UpdateOptions.ReadOnly && !UpdateTable().isEmpty();
}

QString TADQuery::UpdateTable() const
{
    // A name set by the owner wins, even for a query whose text UpdateTableOf would refuse.
    return UpdateOptions.UpdateTableName.isEmpty() ? UpdateTableOf(sql_) : UpdateOptions.UpdateTableName;
}

// Builds and executes one statement for one record. The WHERE clause compares the values as read,
// so a record changed by someone else is not found. Changing NAME from NULL in a record with ID 7
// of table T gives UPDATE T SET "NAME" = :N2 WHERE "ID" = :O1 AND "NAME" IS NULL AND ROWNUM = 1. N
// marks new values and O old ones, each with the 1-based field number, so the names do not clash.
void TADQuery::ApplyUpdate(TUpdateKind kind, int row, std::vector<QVariant>& values,
                           const std::vector<bool>& changed)
{
    const QString table = UpdateTable();
    std::vector<zq::BindValue> binds;
    auto bind = [&](const QString& name, const TField& f, const QVariant& v, TParamType dir = ptInput) {
        zq::BindValue b;
        b.name = name;
        b.type = bindTypeOf(f);
        b.direction = dir;
        b.value = v;
        binds.push_back(std::move(b));
        return QLatin1Char(':') + name;
    };
    // The record as it was read: every column that can be compared.
    auto where = [&] {
        QStringList conds;
        for (int i = 0; i < FieldCount(); ++i) {
            const TField& f = *Fields(i);
            // Oracle cannot compare LOB and LONG values with "=", and an expression's name means
            // nothing in the table.
            if (!isColumnName(f.FieldName()) || f.IsBlob())
                continue;
            const QVariant old = Records().valueAt(row, i);
            if (old.isNull()) {
                // No stored row has a null ROWID, so this condition would match nothing; the other
                // columns have to find the record.
                if (f.FieldName() != QLatin1String("ROWID"))
                    conds << columnSql(f.FieldName()) + QStringLiteral(" IS NULL");
            } else {
                conds << columnSql(f.FieldName()) + QStringLiteral(" = ") + bind(QStringLiteral("O%1").arg(i + 1), f, old);
            }
        }
        conds << QStringLiteral("ROWNUM = 1"); // identical rows: change one, as the user did
        return QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    };
    auto writable = [&](int i) {
        const TField& f = *Fields(i);
        return changed[size_t(i)] && !f.ReadOnly() && isColumnName(f.FieldName());
    };

    QString sql;
    int rowidField = -1;
    if (kind == ukModify) {
        QStringList sets;
        for (int i = 0; i < FieldCount(); ++i)
            if (writable(i))
                sets << columnSql(Fields(i)->FieldName()) + QStringLiteral(" = ") +
                            bind(QStringLiteral("N%1").arg(i + 1), *Fields(i), values[size_t(i)]);
        // Changes to read-only or expression fields alone leave nothing to write, and no statement
        // is sent.
        if (sets.isEmpty())
            return;
        sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) + where();
    } else if (kind == ukInsert) {
        QStringList cols, vals;
        for (int i = 0; i < FieldCount(); ++i)
            if (writable(i)) {
                cols << columnSql(Fields(i)->FieldName());
                vals << bind(QStringLiteral("N%1").arg(i + 1), *Fields(i), values[size_t(i)]);
            }
        if (cols.isEmpty())
            throw EDatabaseError(QStringLiteral("新记录没有输入任何值。"));
        sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
              QStringLiteral(") VALUES (") + vals.join(QStringLiteral(", ")) + QLatin1Char(')');
        if (const TField* rowid = FindField(QStringLiteral("ROWID"))) {
            // The new record's ROWID, so that it can be edited at once.
            rowidField = rowid->Index();
            // This bind must stay the last one added: its size here and the returned value at the
            // end are both reached through back().
            sql += QStringLiteral(" RETURNING ROWID INTO ") + bind(QStringLiteral("RID"), *rowid, QVariant(), ptOutput);
            binds.back().size = 64;
        }
    } else {
        sql = QStringLiteral("DELETE FROM ") + table + where();
    }

    Call([&] {
        std::unique_ptr<zq::DbStatement> st = connection_->Session().prepare(sql);
        st->execute(binds, false, connection_->AutoCommit());
        // The old values no longer match a row. An insert has no WHERE clause and is not checked.
        if (kind != ukInsert && st->rowsAffected() == 0)
            throw EDatabaseError(QStringLiteral("找不到要更新的记录，它可能已被其他用户修改或删除。"));
    });
    if (rowidField >= 0)
        values[size_t(rowidField)] = binds.back().value;
}
