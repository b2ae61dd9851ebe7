#pragma once
// The data-access layer: a connection (one server session), parameters, and a query that
// prepares, executes or opens one statement and, for a single-table result, writes the user's
// edits back with generated INSERT, UPDATE and DELETE statements. Values always travel as bound
// parameters, never inside the SQL text.
//
//   TADConnection db;
//   db.Params().Add("DriverID=Ora");
//   db.Params().Add("User_Name=SCOTT");
//   db.Params().Add("Password=tiger");
//   db.Params().Add("Database=ORCL");
//   db.Open();
//   TADQuery q(&db);
//   q.SetSQL("SELECT ENAME FROM EMP WHERE DEPTNO = :DEPTNO");
//   q.ParamByName("DEPTNO")->SetAsInteger(10);
//   q.Open();
//   for (; !q.Eof(); q.Next()) ... q.FieldByName("ENAME")->AsString() ...
//
// Objects of the layer belong to the thread that uses them; only AbortJob may be called from
// another thread, to break the call that runs. While a call runner is set on a connection
// (SetCallRunner), the connection's calls from the thread that set it run through the runner,
// which may run them on another thread while this one waits.

#include "platform/dbdriver.h"
#include "platform/zqdataset.h"

#include <QStringList>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TADQuery;

// Runs the calls of a connection while the thread that makes them waits: app/zqdbwait runs them on
// a worker thread so that the windows keep painting and Esc can break the call. Run returns when
// call has ended and raises what it raised.
class TADCallRunner {
public:
    virtual ~TADCallRunner() = default;
    virtual void Run(const std::function<void()>& call) = 0;
    // Starts a call whose answer is wanted later and returns at once; the calls run after it, and
    // Finish waits for it. The call raises nothing. False: the runner runs nothing ahead (or runs
    // something ahead already); the caller makes the call itself when it needs the answer.
    virtual bool Start(std::function<void()> call) { return false; }
    // Waits, as Run does, until the started call has ended; raises nothing.
    virtual void Finish() {}
};

// What a call runner keeps with its connection from one wait to the next (the thread its calls
// run on): made once, ended with the connection.
class TADRunnerState {
public:
    virtual ~TADRunnerState() = default;
};

// The connection's parameters, "Name=Value" lines as the data-access components keep them:
// DriverID, User_Name, Password, Database, AuthMode (Normal, SysDBA, SysOper), OSAuthent (Yes,
// No), CharacterSet, Instance.
class TADConnectionDefParams {
public:
    void Add(const QString& line) { lines_ << line; }
    void Clear() { lines_.clear(); }
    int Count() const { return int(lines_.size()); }
    const QString& operator[](int index) const { return lines_[index]; }
    QString Values(const QString& name) const; // ignoring case; empty when missing
    void SetValues(const QString& name, const QString& value); // replaces, or adds at the end
    QStringList Lines() const { return lines_; }

private:
    QStringList lines_;
};

class TADConnection {
public:
    TADConnection();
    ~TADConnection();
    TADConnection(const TADConnection&) = delete;
    TADConnection& operator=(const TADConnection&) = delete;

    TADConnectionDefParams& Params() { return params_; }
    const TADConnectionDefParams& Params() const { return params_; }

    // Connects with the parameters; raises EOCINativeException (or EDatabaseError) on failure.
    void Open();
    // Ends the session without committing: the client library's end of a session commits what is
    // open, so an open transaction is rolled back first, and a session that cannot roll back (a
    // lost one) is dropped without that end, which the server rolls back.
    void Close();
    bool Connected() const { return session_ != nullptr && !lost_; }
    // The session is gone with the connection (the server rolled back what was open) and not
    // closed yet.
    bool Lost() const { return session_ != nullptr && lost_; }
    void SetConnected(bool connected) { connected ? Open() : Close(); }

    // Auto-commit: every successful statement other than a query is committed at once.
    bool AutoCommit() const { return autoCommit_; }
    void SetAutoCommit(bool on);
    void Commit();
    void Rollback();
    // Whether the session holds an open transaction, as the server tells: whatever ran on it (a
    // statement, a block that commits inside, a grid's post) is the server's to know. Raises the
    // server's error.
    bool InTransaction();
    // Begins work that must leave nothing behind (an explain plan, a measured run) with "SAVEPOINT
    // savepoint" and returns the statement that undoes it. Inside a transaction of the user that
    // is a rollback to the savepoint, which leaves the transaction as it was; with none open it is
    // a whole rollback, which ends the transaction the work began (the plan table's DELETE opens
    // one that a rollback to a savepoint leaves open). A server that does not say whether a
    // transaction is open is taken to hold one. Raises the savepoint's error, and ORA-01013 when
    // the question was broken.
    QString BeginScratchWork(const QString& savepoint);
    // Stops the work that runs on this connection (from any thread): a call blocked in the
    // server or the client library is broken, and a fetch stops before its next round trip; both
    // raise ORA-01013. A cancel that comes while no call runs is forgotten when the next query
    // opens or executes.
    void AbortJob();
    // Raises ORA-01013 when AbortJob was called since the work began, and forgets that it was.
    void CheckAborted();
    void ClearAborted() { aborted_ = false; }

    // The runner the calls of this connection go through; null: they run on the calling thread.
    // The runner is used for calls from the thread that set it.
    void SetCallRunner(TADCallRunner* runner);
    TADCallRunner* CallRunner() const { return runner_; }
    TADRunnerState* RunnerState() const { return runnerState_.get(); }
    void SetRunnerState(std::unique_ptr<TADRunnerState> state) { runnerState_ = std::move(state); }
    // Whether the calls of the current thread go through the runner.
    bool RunsCallsElsewhere() const;
    // Runs calls, several calls of this connection, as one call of the runner: a loop of many
    // short statements hands over to the runner's thread once, not once per statement. Raises
    // what calls raised.
    void RunTogether(const std::function<void()>& calls);
    // The server's version banner, read once per connection.
    QString ServerVersion();

    // For the queries of the layer: the open session; raises EDatabaseError when not connected.
    zq::DbSession& Session();

private:
    friend class TADQuery;
    // Runs a call of the driver, through the runner when one is set; a call without a round trip
    // to the server (a prepare from the statement cache, the columns of an executed statement)
    // runs here.
    template <typename F>
    auto Guard(F&& f, bool roundTrip = true) -> decltype(f());

    TADConnectionDefParams params_;
    std::vector<TADQuery*> queries_; // closed with the connection
    std::unique_ptr<zq::DbSession> session_;
    bool lost_ = false;
    std::mutex sessionLock_; // only between AbortJob and opening or closing; never during a call
    std::atomic<bool> aborted_{false};
    TADCallRunner* runner_ = nullptr;
    std::thread::id runnerThread_;
    std::unique_ptr<TADRunnerState> runnerState_;
    bool autoCommit_ = true;
    QString serverVersion_;
};

class TADParam {
public:
    QString Name;
    TFieldType DataType = ftUnknown;
    TParamType ParamType = ptInput;
    int Size = 0; // largest out value
    QVariant Value;

    bool IsNull() const { return Value.isNull(); }
    void Clear() { Value = QVariant(); }
    QString AsString() const { return Value.toString(); }
    qint64 AsLargeInt() const { return Value.toLongLong(); }
    int AsInteger() const { return Value.toInt(); }
    double AsFloat() const { return Value.toDouble(); }
    QDateTime AsDateTime() const { return Value.toDateTime(); }
    QByteArray AsBytes() const { return Value.toByteArray(); }

    void SetAsString(const QString& v) { set(ftString, v); }
    void SetAsWideString(const QString& v) { set(ftWideString, v); }
    void SetAsInteger(qint64 v) { set(ftInteger, QVariant::fromValue<qlonglong>(v)); }
    void SetAsFloat(double v) { set(ftFloat, v); }
    void SetAsDateTime(const QDateTime& v) { set(ftDateTime, v); }
    void SetAsTimeStamp(const QDateTime& v) { set(ftTimeStamp, v); }
    void SetAsBytes(const QByteArray& v) { set(ftVarBytes, v); }
    // A LOB or LONG value from bytes: BLOB and LONG RAW types take them as they are, the text types
    // (ftOraClob, ftWideMemo, ftMemo) read them as UTF-16LE.
    void LoadFromBytes(const QByteArray& bytes, TFieldType type);

private:
    void set(TFieldType type, const QVariant& v)
    {
        DataType = type;
        Value = v;
    }
};

class TADParams {
public:
    int Count() const { return int(items_.size()); }
    TADParam* Items(int index) const { return items_.at(index).get(); }
    TADParam* operator[](int index) const { return Items(index); }
    TADParam* FindParam(const QString& name) const; // ignoring case
    TADParam* ParamByName(const QString& name) const; // raises EDatabaseError when missing
    TADParam* Add(const QString& name);
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TADParam>> items_;
};

// What a statement does, from its text.
enum TADPhysCommandKind {
    skUnknown, skSelect, skSelectForLock, skSelectForUnLock, skDelete, skInsert, skMerge, skUpdate,
    skCreate, skAlter, skDrop, skStoredProc, skStoredProcWithCrs, skStoredProcNoCrs, skExecute,
    skStartTransaction, skCommit, skRollback, skSet, skSetSchema, skOther, skNotResolved
};
TADPhysCommandKind CommandKindOf(const QString& sql);

// The ":NAME" markers of a statement outside quotes and comments, each name once, in order of
// first appearance.
QStringList ParamNamesOf(const QString& sql);

// The table a single-table query reads ("SCOTT.EMP" as written), or empty when the query joins,
// groups or combines results and so cannot be edited.
QString UpdateTableOf(const QString& sql);

class TADQuery : public TDataSet {
    friend class TADConnection;

public:
    explicit TADQuery(TADConnection* connection = nullptr);
    ~TADQuery() override;

    TADConnection* Connection() const { return connection_; }
    void SetConnection(TADConnection* connection); // closes and unprepares

    const QString& SQL() const { return sql_; }
    // Closes and unprepares; with parameter creation on, the parameters become the markers of the
    // text, keeping the values of those whose names stay.
    void SetSQL(const QString& sql);

    struct {
        bool ParamCreate = true;
    } ResourceOptions;
    struct {
        bool ReadOnly = false;
        QString UpdateTableName; // empty: the table of a single-table query
    } UpdateOptions;
    struct {
        int RowsetSize = 100; // records per round trip
        int RecsMax = -1;     // -1: no limit
        bool Unidirectional = false; // forward only, holding one rowset at a time
        // For a reader that reads every record inside one wait (app/zqdbwait): while it goes
        // through the records of a round trip, the next one runs on the wait's thread. A wait that
        // ends while a round trip ahead is still slow breaks it: the records end there.
        bool ReadAhead = false;
    } FetchOptions;

    TADParams& Params() { return params_; }
    TADParam* ParamByName(const QString& name) const { return params_.ParamByName(name); }
    TADParam* FindParam(const QString& name) const { return params_.FindParam(name); }

    void Prepare();
    void Unprepare();
    bool Prepared() const { return statement_ != nullptr; }
    TADPhysCommandKind CommandKind() const { return kind_; } // after Prepare

    // Runs a statement that returns no result (any kind; a query is run and its rows dropped).
    void ExecSQL();
    qint64 RowsAffected() const { return rowsAffected_; }
    // "Success with information" of the last run (ORA-24344: a unit compiled with errors).
    const QString& Warning() const { return warning_; }
    // The columns of the query without running it.
    std::vector<zq::ColumnDesc> Describe();

    void AbortJob();

    // Whether edits can be written back: open, not read-only, and a table to write to.
    bool CanModify() const override;
    // The table edits are written to.
    QString UpdateTable() const;

protected:
    std::vector<zq::ColumnDesc> OpenCursor() override;
    void FieldsCreated() override;
    void CloseCursor() override;
    int FetchRows(zq::RowBuilder& rows, int maxRows) override;
    int RowsetSize() const override { return FetchOptions.RowsetSize; }
    int RecsMax() const override { return FetchOptions.RecsMax; }
    bool Unidirectional() const override { return FetchOptions.Unidirectional; }
    void ApplyUpdate(TUpdateKind kind, int row, std::vector<QVariant>& values,
                     const std::vector<bool>& changed) override;

private:
    std::vector<zq::BindValue> Binds() const;
    void ReadOutValues(const std::vector<zq::BindValue>& binds);
    void Run(bool isQuery);
    template <typename F>
    auto Call(F&& f, bool roundTrip = true) -> decltype(f());

    TADConnection* connection_ = nullptr;
    QString sql_;
    TADParams params_;
    std::unique_ptr<zq::DbStatement> statement_;
    std::unique_ptr<zq::RecordStore> fetched_; // rows of a round trip on another thread
    // The round trip ahead (FetchOptions.ReadAhead); its rows go into fetched_.
    bool ahead_ = false;
    int aheadWant_ = 0;
    std::exception_ptr aheadError_;
    std::atomic<bool> aheadDone_{true};
    void StartAhead();
    void WaitAhead();
    int TakeAhead(zq::RowBuilder& rows);
    void DropAhead();
    int FetchElsewhere(zq::RowBuilder& rows, int maxRows);
    // Round trips of at most a rowset until count records came or one came short.
    int FetchTrips(zq::RowBuilder& rows, int count);
    TADPhysCommandKind kind_ = skUnknown;
    qint64 rowsAffected_ = 0;
    QString warning_;
};
