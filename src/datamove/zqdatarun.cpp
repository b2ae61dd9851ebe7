/*
 * Writes generated rows to a table and handles commits, failing rows and cancelling around them.
 * Each of the three runs gets its SQL from Statement and hands Run a loop that calls Row; Row has
 * the values made and puts them aside, and Flush sends the rows put aside in batches through
 * Execute. Run frames the loop with a savepoint, the link queries, a last Flush and a commit or
 * rollback. Values are bound by position, so the SQL texts and the value maker must skip the same
 * columns and keep the same order.
 */
#include "datamove/zqdatarun.h"

#include "app/zqdbwait.h"
#include "core/zqclient.h"
#include "core/zqsub.h"
#include "datamove/zqdatafile.h"

#include <QElapsedTimer>

namespace {

// The savepoint a run takes at its start (and after each commit): what it rolls back to.
const QString kSavepoint = QStringLiteral("ZQDATAGEN");

// The most rows sent in one call of the connection's wait, and the time after which a call ends
// its rows early: the wait turns the event loop only between its calls or during a slow one.
constexpr size_t kBatchRows = 500;
constexpr qint64 kBatchMillis = 20;

// A target that is given goes into the SQL unquoted and unchanged, so it must already be valid
// table syntax; schema and table are then ignored.
QString TableText(const QString& schema, const QString& table, const QString& target)
{
    return target.isEmpty() ? DoubleQuoted(schema) + QLatin1Char('.') + DoubleQuoted(table) : target;
}

// The user ended the run at an error met while a row was being made.
struct TEndRun {};

// A link query on the run's connection, read inside the run's wait. Before it runs again it
// calls beforeOpen, which sends the rows made so far: it may read the rows they write.
class QueryRows : public TDataGenRows {
public:
    QueryRows(TADConnection& connection, const QString& sql, std::function<void()> beforeOpen)
        : query_(&connection), beforeOpen_(std::move(beforeOpen))
    {
        // Switched off before the text is set, so that a colon in the text is not taken for a
        // parameter.
        query_.ResourceOptions.ParamCreate = false;
        query_.SetSQL(sql);
    }
    bool IsOpen() const override { return query_.Active(); }
    void Open() override
    {
        // May throw TEndRun when the user ends the run at a failed row; the query is then not
        // opened again.
        beforeOpen_();
        query_.Open();
    }
    void Close() override { query_.Close(); }
    bool Eof() const override { return query_.Eof(); }
    void Next() override { query_.Next(); }
    QVariant Field(int index) const override { return query_.Fields(index)->Value(); }

private:
    mutable TADQuery query_;
    std::function<void()> beforeOpen_;
};

} // namespace

// For example, A"B becomes "A""B" with the outer quotes included.
QString DoubleQuoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The number in a parameter name is the column's index, not a running count. With the kinds
// stNone, stSeqNum, stVar, stRandNum the parameters are :COL1 and :COL3, and the fixed value
// stands between them as SQL text. SetParamValues makes values for the same columns in the same
// order, which is what lets Execute bind them by position.
QString MakeInsertSQL(const QString& schema, const QString& table, const QString& target,
                      const std::vector<TColParams>& columns)
{
    QStringList names, values;
    for (size_t i = 0; i < columns.size(); ++i) {
        const TColParams& c = columns[i];
        if (c.SetType == stNone)
            continue;
        names << DoubleQuoted(c.ColumnName);
        values << (c.SetType == stVar ? RuleText(c) : QStringLiteral(":COL") + QString::number(i));
    }
    return QStringLiteral("INSERT INTO ") + TableText(schema, table, target) + QLatin1Char('(') +
           names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

// Key columns are left out here just as SetParamValues leaves them out in update mode; if the two
// tests differed, values would be bound to the wrong parameters. The text ends after the SET list,
// and ExecuteUpdate appends each row's own WHERE line.
QString MakeUpdateSQL(const QString& schema, const QString& table, const QString& target,
                      const std::vector<TColParams>& columns, const QStringList& primary)
{
    QStringList sets;
    for (size_t i = 0; i < columns.size(); ++i) {
        const TColParams& c = columns[i];
        if (c.SetType == stNone || primary.contains(c.ColumnName))
            continue;
        sets << DoubleQuoted(c.ColumnName) + QStringLiteral(" = ") +
                    (c.SetType == stVar ? RuleText(c) : QStringLiteral(":COL") + QString::number(i));
    }
    return QStringLiteral("UPDATE ") + TableText(schema, table, target) + QStringLiteral(" SET ") +
           sets.join(QStringLiteral(", "));
}

// The columns are selected in the order of primary, because ExecuteUpdate reads the fields by
// index and pairs them with primary again in MakeKeyWhere. The where text is taken over as typed.
QString MakeKeySQL(const QString& schema, const QString& table, const QString& target, const QStringList& primary,
                   const QString& where)
{
    QStringList keys;
    for (const QString& k : primary)
        keys << DoubleQuoted(k);
    QString sql = QStringLiteral("SELECT ") + keys.join(u',') + QStringLiteral(" FROM ") + TableText(schema, table, target);
    if (!IsBlankText(where))
        sql += QStringLiteral("\r\nWHERE ") + where;
    return sql;
}

// With the key columns ID and NO and the values 7 and 2 this gives WHERE "ID" = '7' AND "NO" =
// '2'. A value missing from the list counts as an empty string.
QString MakeKeyWhere(const QStringList& primary, const QStringList& values)
{
    QString where = QStringLiteral("WHERE ");
    for (int i = 0; i < primary.size(); ++i) {
        if (i > 0)
            where += QStringLiteral(" AND ");
        where += DoubleQuoted(primary[i]) + QStringLiteral(" = ") + QuoteSingle(values.value(i));
    }
    return where;
}

QStringList LoadTemplateLists(std::vector<TColParams>& columns)
{
    QStringList messages;
    for (TColParams& c : columns) {
        if (c.SetType != stTemplate)
            continue;
        try {
            if (!c.TemplateName1.isEmpty())
                c.Template1 = ReadTemplateList(c.TemplateName1);
            if (!c.TemplateName2.isEmpty())
                c.Template2 = ReadTemplateList(c.TemplateName2);
        } catch (const EzqError& e) {
            messages << e.message();
        }
    }
    return messages;
}

// columns is kept by reference and changed by a run, which loads template lists and link positions
// into it, so the caller's vector must outlive this object.
TDataGenRun::TDataGenRun(TADConnection& connection, std::vector<TColParams>& columns, TDataGenRandom& random,
                         TDataGenRunHooks hooks)
    : connection_(connection), columns_(columns), random_(random), values_(columns, random), hooks_(std::move(hooks)),
      exec_(&connection)
{
}

// CR LF is turned into LF first, so texts with either line end are split into one log entry per
// line.
void TDataGenRun::LogLines(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& line : t.split(u'\n'))
        hooks_.Log(line);
}

// COMMIT erases the transaction's savepoints, so a new one is taken at once; without it a later
// rollback to kSavepoint would fail. The count logged is the total of the run so far, not of this
// commit.
void TDataGenRun::Commit()
{
    TADQuery q(&connection_);
    q.ResourceOptions.ParamCreate = false;
    q.SetSQL(QStringLiteral("COMMIT"));
    q.ExecSQL();
    hooks_.Log(QString::number(done_) + QStringLiteral(" 件的数据确定"));
    q.SetSQL(QStringLiteral("SAVEPOINT ") + kSavepoint);
    q.ExecSQL();
}

// Called before Run, because the template lists have to be in the columns before the first row is
// made. The key query itself is not used here; whether it is empty selects INSERT or UPDATE.
QString TDataGenRun::Statement(const QString& keySQL)
{
    hooks_.Log(QStringLiteral("SQL 语句生成中..."));
    for (const QString& m : LoadTemplateLists(columns_))
        hooks_.Log(m);
    return keySQL.isEmpty() ? MakeInsertSQL(Schema, Table, Target, columns_)
                            : MakeUpdateSQL(Schema, Table, Target, columns_, Primary);
}

int TDataGenRun::ExecuteNormal(int count)
{
    const QString sql = Statement(QString());
    return Run(Normal, [&] {
        // done_ grows in Flush, not in Row, yet it cannot jump past MaxRows: Row flushes as soon
        // as the rows written and waiting reach that number. With MaxRows at -1 the comparison
        // never stops the loop. A failed row uses up one of the count rows without raising done_.
        for (int row = 0; row < count && done_ != MaxRows; ++row) {
            if (hooks_.Stop()) {
                stopped_ = true;
                return;
            }
            if (!Row(sql, row))
                return;
        }
    });
}

int TDataGenRun::ExecuteMaster(const QString& masterSchema, const QString& masterTable, int countFrom, int countTo)
{
    const QString sql = Statement(QString());
    TADQuery master(&connection_);
    master.ResourceOptions.ParamCreate = false;
    master.SetSQL(QStringLiteral("SELECT * FROM ") + QuoteName(masterSchema) + QLatin1Char('.') + QuoteName(masterTable));
    // Reads the current master row at the moment a value is made. The values are then stored with
    // the pending row, so moving the cursor on does not change rows still waiting.
    values_.MasterField = [&master](int index) {
        return index < master.FieldCount() ? master.Fields(index)->Value() : QVariant();
    };
    const int result = Run(Master, [&] {
        master.Open();
        // The names are taken in field order, so that a position found in MasterColumns is also
        // the field index MasterField expects.
        values_.MasterColumns.clear();
        for (int i = 0; i < master.FieldCount(); ++i)
            values_.MasterColumns << master.Fields(i)->FieldName();
        for (; !master.Eof() && done_ != MaxRows; master.Next()) {
            if (hooks_.Stop()) {
                stopped_ = true;
                return;
            }
            for (int k = 1; k <= countTo && done_ != MaxRows; ++k) {
                // Gives each number of children from countFrom to countTo the same chance, given
                // even draws. For 1 to 3, the second child is refused with chance 1/3 and the
                // third with 1/2, so one, two and three children come up in a third of the cases
                // each. A countFrom of 0 lets a master row stay without children.
                if (k > countFrom && random_.Random(quint64(countTo - k + 2)) == 0)
                    break;
                // The row number starts at 0 again for each master row, so running numbers and
                // dates restart with it.
                if (!Row(sql, k - 1))
                    return;
            }
        }
    });
    values_.MasterField = nullptr;
    return result;
}

int TDataGenRun::ExecuteUpdate(const QString& where)
{
    const QString keySQL = MakeKeySQL(Schema, Table, Target, Primary, where);
    const QString sql = Statement(keySQL);
    // Update mode makes SetParamValues skip the columns in Primary, matching the SET list of
    // MakeUpdateSQL.
    values_.UpdateMode = true;
    values_.Primary = Primary;
    TADQuery keys(&connection_);
    keys.ResourceOptions.ParamCreate = false;
    keys.SetSQL(keySQL);
    return Run(Update, [&] {
        try {
            keys.Open();
        } catch (const EOCINativeException& e) {
            // Error 1013 is Oracle's report of a cancelled statement. It and a lost connection
            // keep their own exception; other errors are logged and replaced by EDataGenKeyQuery,
            // which blames the WHERE text.
            if (e.ErrorCode() == 1013 || IsConnectionLost(e.ErrorCode()))
                throw;
            LogLines(e.message());
            throw EDataGenKeyQuery(QStringLiteral("发生错误。请确认WHERE语句的指定有没有错误。"));
        }
        for (int row = 0; !keys.Eof() && done_ != MaxRows; keys.Next(), ++row) {
            if (hooks_.Stop()) {
                stopped_ = true;
                return;
            }
            QStringList values;
            for (int i = 0; i < Primary.size(); ++i)
                values << keys.Fields(i)->Value().toString();
            if (!Row(sql + QStringLiteral("\r\n") + MakeKeyWhere(Primary, values), row))
                return;
        }
    });
}

// Resets the counters, checks the rules while nothing has been sent yet, then runs loop inside the
// connection's wait. Problems end in one of three ways: TEndRun keeps the rows already written, a
// stop or EAbort rolls back quietly and returns, and other exceptions roll back where possible and
// propagate.
int TDataGenRun::Run(Kind kind, const std::function<void()>& loop)
{
    kind_ = kind;
    done_ = 0;
    tried_ = 0;
    ignore_ = false;
    stopped_ = false;
    pendingCount_ = 0;
    values_.IsSJIS = IsSJIS;
    values_.CheckRules();
    // Turns true once the savepoint exists; before that there is nothing to roll back to.
    bool begun = false;
    const auto rollback = [this](const QString& line) {
        DbWait(connection_, [&] {
            TADQuery q(&connection_);
            q.ResourceOptions.ParamCreate = false;
            q.SetSQL(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
            q.ExecSQL();
        });
        if (!line.isEmpty())
            hooks_.Log(line);
    };
    try {
        DbWait(connection_, [&] {
            TADQuery q(&connection_);
            q.ResourceOptions.ParamCreate = false;
            q.SetSQL(QStringLiteral("SAVEPOINT ") + kSavepoint);
            q.ExecSQL();
            begun = true;
            // The queries are built here but opened by the first row. Each later reopening sends
            // the pending rows first, and a refusal to go on leaves the row being made through
            // TEndRun.
            values_.OpenLinkQueries([this](const QString& sql) {
                return std::make_unique<QueryRows>(connection_, sql, [this] {
                    if (!Flush())
                        throw TEndRun();
                });
            });
            hooks_.Log(kind == Update ? QStringLiteral("数据更新开始") : QStringLiteral("数据生成开始"));
            try {
                loop();
                // Sends the rows that did not fill a batch. When the loop ended because Flush
                // returned false, nothing is pending and this call does nothing.
                Flush();
            } catch (const TEndRun&) {
            }
            values_.CloseLinkQueries();
            // Commits what the periodic commits left over. With CommitEvery at 100, 250 rows leave
            // 50 to commit here, while 200 rows leave none. The test for 0 comes before the
            // remainder, which would otherwise divide by zero.
            if (!stopped_ && done_ > 0 && CommitEvery >= 0 && (CommitEvery == 0 || done_ % CommitEvery != 0))
                Commit();
        });
    } catch (const EAbort&) {
        values_.CloseLinkQueries();
        // A cancel raised as an exception joins the path of a stop seen by the loop, so the
        // rollback below serves both.
        stopped_ = true;
    } catch (const EOCINativeException& e) {
        values_.CloseLinkQueries();
        // Without a live connection no rollback can be sent, so it is skipped and the error alone
        // is passed on.
        if (begun && !IsConnectionLost(e.ErrorCode()) && connection_.Connected())
            rollback(QStringLiteral("数据生成中发生错误，没有确定的数据已经撤销。"));
        throw;
    } catch (const std::exception&) {
        values_.CloseLinkQueries();
        if (begun && connection_.Connected())
            rollback(QStringLiteral("数据生成中发生错误，没有确定的数据已经撤销。"));
        throw;
    }
    if (stopped_) {
        rollback(QString());
        hooks_.Log(QString());
        hooks_.Log(kind == Update ? QStringLiteral("处理中断。") : QStringLiteral("处理中断了。"));
        hooks_.Log(QString());
        hooks_.Log(kind == Update ? QStringLiteral("数据更新处理已经完成。") : QStringLiteral("数据创建处理已经完成。"));
        return done_;
    }
    hooks_.Log(QString());
    hooks_.Log(kind == Update ? QStringLiteral("数据的更新处理已经完成。") : QStringLiteral("数据创建处理已经完成。"));
    return done_;
}

bool TDataGenRun::Row(const QString& sql, int row)
{
    // Made aside: making them may send the rows before them (a link query read again).
    values_.SetParamValues(row, row_);
    // Slots are never removed, just counted by pendingCount_. The swap hands the slot's old vector
    // back to row_, so its memory serves the next row.
    if (pendingCount_ == pending_.size())
        pending_.emplace_back();
    Pending& p = pending_[pendingCount_++];
    std::swap(p.values, row_);
    p.sql = sql;
    // Lets Flush set the sequence back to this point if the rows after this one are dropped.
    p.seedAfter = random_.Seed();
    // Sent when the next commit or the last row of the run may be reached with them, and at the
    // latest after kBatchRows rows; the run then knows how many rows were written.
    const qint64 reach = qint64(done_) + qint64(pendingCount_);
    // With CommitEvery at 100, 250 rows done and 50 pending, reach is 300 and equals (250 / 100 +
    // 1) * 100, so the batch is sent. Failed rows do not count towards done_, so after one the
    // boundary needs an extra row.
    const bool due = pendingCount_ >= kBatchRows || (CommitEvery > 0 && reach >= (done_ / CommitEvery + 1) * qint64(CommitEvery)) ||
                     (MaxRows >= 0 && reach >= MaxRows);
    return !due || Flush();
}

void TDataGenRun::Execute(const QString& sql, const std::vector<QVariant>& values)
{
    TADQuery& q = exec_;
    // An INSERT keeps its text for the whole run and is prepared once. An UPDATE carries its key
    // values in the text, so it is prepared again whenever they change.
    if (q.SQL() != sql) {
        q.SetSQL(sql);
        q.Prepare();
    }
    const bool wide = OciClientVersion == 0 || OciClientVersion >= 900000000;
    for (int i = 0; i < q.Params().Count() && size_t(i) < values.size(); ++i) {
        TADParam* p = q.Params()[i];
        const QVariant& v = values[size_t(i)];
        // The type is set for NULL too, since the parameter may still hold the one from the row
        // before.
        if (v.isNull()) {
            p->DataType = ftWideString;
            p->Value = QVariant();
        } else if (v.typeId() == QMetaType::Double) {
            // A decimal number in the server's own form: no session setting changes its meaning.
            p->DataType = ftFMTBcd;
            p->Value = FloatToStr(v.toDouble());
        } else if (v.typeId() == QMetaType::QDateTime) {
            p->SetAsDateTime(v.toDateTime());
        } else if (wide) {
            p->SetAsWideString(v.toString());
        } else {
            p->SetAsString(v.toString());
        }
    }
    q.ExecSQL();
}

// Each pass of the outer loop makes one RunTogether call, which returns when a commit is due, a
// row failed, the time is up or no row is left. The commit and the question are handled between
// these calls, then sending resumes at next.
bool TDataGenRun::Flush()
{
    size_t next = 0;
    size_t begun = 0; // the last row sent, or about to be
    // Puts the random sequence back to where it stood after row from and forgets the pending rows.
    // It must read the seed before pendingCount_ is cleared.
    const auto drop = [this](size_t from) {
        if (from < pendingCount_)
            random_.SetSeed(pending_[from].seedAfter);
        pendingCount_ = 0;
    };
    try {
        while (next < pendingCount_) {
            QString failure;
            bool commit = false;
            connection_.RunTogether([&] {
                connection_.ClearAborted(); // new work: an old cancel does not stop it
                QElapsedTimer batch;
                batch.start();
                for (; next < pendingCount_; ++next) {
                    begun = next;
                    // Esc breaks a statement that runs; one that comes between two is seen here.
                    connection_.CheckAborted();
                    try {
                        Execute(pending_[next].sql, pending_[next].values);
                    } catch (const EDatabaseError& e) {
                        const auto* native = dynamic_cast<const EOCINativeException*>(&e);
                        // A cancel or a lost connection ends the run by exception. Another
                        // database error concerns this row alone, so its text is carried out of
                        // the call and the user is asked.
                        if (native && (native->ErrorCode() == 1013 || IsConnectionLost(native->ErrorCode())))
                            throw;
                        failure = e.message();
                        return;
                    }
                    ++tried_;
                    ++done_;
                    if (CommitEvery > 0 && done_ % CommitEvery == 0) {
                        commit = true;
                        // This row has been sent, so next must move past it before the early
                        // return; otherwise the following call would send it twice.
                        ++next;
                        return;
                    }
                    if (batch.hasExpired(kBatchMillis)) {
                        ++next;
                        return;
                    }
                }
            });
            if (commit) {
                Commit();
                continue;
            }
            if (failure.isNull())
                continue;
            // Steps over the failed row, so going on starts with the one after it. tried_ counts
            // failed rows as well: if the third row fails after two good ones, the log says row 3
            // while done_ stays at 2.
            const size_t failed = next++;
            hooks_.Log(QStringLiteral("第%1行：").arg(++tried_));
            LogLines(failure);
            // Once the question's box is ticked, later failures are logged without asking.
            if (ignore_)
                continue;
            const QString question = kind_ == Normal   ? QStringLiteral("数据生成中发生了错误。\r\n处理继续吗？")
                                     : kind_ == Master ? QStringLiteral("数据生成中发生错误。\r\n处理继续吗？")
                                                       : QStringLiteral("数据更新中发生错误。\r\n处理继续吗？");
            const QString check = kind_ == Update ? QStringLiteral("忽略以下的数据") : QStringLiteral("忽略以下错误");
            if (!hooks_.AskGoOn(question, check, ignore_)) {
                drop(failed);
                return false;
            }
        }
    } catch (...) {
        // begun rather than next is used, because the row at begun may have reached the server
        // when the exception came.
        drop(begun);
        throw;
    }
    pendingCount_ = 0;
    return true;
}
