#pragma once
// The generator's runs (datamove/fdatagen): the INSERT and UPDATE texts, and the three runs that
// write generated rows on a connection's main session: a number of rows, children for every
// master row, or new values for the rows chosen by their key. Every run commits every
// CommitEvery rows and at its end, logs each commit, stops at Esc and asks what to do when a row
// fails. Without a window: the window hands it the log, the question and the Esc test. A run takes
// a savepoint first: Esc, or an error outside a row's statement, rolls its uncommitted rows back
// to it, and nothing else of the session's work.

#include "datamove/zqdatavalue.h"
#include "core/zqsub.h"
#include "platform/zqdb.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The INSERT text: the table (schema.table in double quotes, or target as given), the columns
// with a rule, ":COL" + the column's position for each value, a fixed value's rule text as it is.
QString MakeInsertSQL(const QString& schema, const QString& table, const QString& target,
                      const std::vector<TColParams>& columns);
// The UPDATE text: the rule columns other than the key, "= :COL<i>" or the fixed value.
QString MakeUpdateSQL(const QString& schema, const QString& table, const QString& target,
                      const std::vector<TColParams>& columns, const QStringList& primary);
// The key query of an update: the key columns of schema.table (or target), a second line
// "WHERE " + where when where is not blank.
QString MakeKeySQL(const QString& schema, const QString& table, const QString& target, const QStringList& primary,
                   const QString& where);
// The second line of one row's UPDATE: each key column = its value as a quoted literal.
QString MakeKeyWhere(const QStringList& primary, const QStringList& values);
// A name in double quotes, inner double quotes doubled.
QString DoubleQuoted(const QString& name);

// Loads every template column's lists from DATAGEN; a list that cannot be read is skipped (the
// second of a column too), its lines stay as they were, and the message is returned.
QStringList LoadTemplateLists(std::vector<TColParams>& columns);

// The key query of an update failed (its error is in the log).
class EDataGenKeyQuery : public EzqError {
public:
    using EzqError::EzqError;
};

// What a run needs of its window.
struct TDataGenRunHooks {
    std::function<void(const QString& line)> Log;
    // True when the user asked to stop (Esc).
    std::function<bool()> Stop = [] { return false; };
    // A row failed: true to go on. ignore is the question's check box ("忽略以下错误").
    std::function<bool(const QString& question, const QString& check, bool& ignore)> AskGoOn;
};

class TDataGenRun {
public:
    // The run writes on connection (the main session; the test, the second one).
    TDataGenRun(TADConnection& connection, std::vector<TColParams>& columns, TDataGenRandom& random,
                TDataGenRunHooks hooks);

    QString Schema, Table; // the table the rows go to
    QString Target;        // written in place of schema.table when not empty
    QStringList Primary;
    bool IsSJIS = false;
    int CommitEvery = 0;   // commit after so many rows; 0: once at the end; -1 never (the test)
    int MaxRows = -1;      // the run stops after so many rows (the test's 100); -1 none

    // The runs; each returns the number of rows written. An error outside a row's statement
    // rolls the run's rows back to its savepoint and propagates; a failing key query is logged,
    // shown by the caller and propagates as EzqError with the message of the window.
    int ExecuteNormal(int count);
    int ExecuteMaster(const QString& masterSchema, const QString& masterTable, int countFrom, int countTo);
    int ExecuteUpdate(const QString& where);

    // Esc ended the last run.
    bool Stopped() const { return stopped_; }

private:
    enum Kind { Normal, Master, Update };
    // Logs the start, loads the template lists and returns the INSERT text, or the UPDATE text
    // when the key query is given.
    QString Statement(const QString& keySQL);
    int Run(Kind kind, const std::function<void()>& loop);
    // One row: its values now, its statement with those of the rows before it (Flush); false
    // when the run is to end (No after an error).
    bool Row(const QString& sql, int row);
    // Runs the rows made so far, in order, in as few calls of the connection's wait as the
    // commits and errors allow: a hand-over to the wait's thread per row cost more than the row.
    // A failing row is logged and asked about here; false: the run is to end. Whatever ends the
    // run early drops the rows after it and sets the random sequence back to where it stood after
    // the last row sent, as if they had never been made.
    bool Flush();
    // Binds a row's values and runs its statement.
    void Execute(const QString& sql, const std::vector<QVariant>& values);
    void Commit();
    void LogLines(const QString& text);

    TADConnection& connection_;
    std::vector<TColParams>& columns_;
    TDataGenRandom& random_;
    TDataGenValues values_;
    TDataGenRunHooks hooks_;
    Kind kind_ = Normal;
    TADQuery exec_;
    int done_ = 0;
    int tried_ = 0;
    bool ignore_ = false;
    bool stopped_ = false;
    // The rows made and not yet sent: the statement, the values and the random sequence after
    // them. Their vectors are kept for the next rows.
    struct Pending {
        QString sql;
        std::vector<QVariant> values;
        quint32 seedAfter = 0;
    };
    std::vector<Pending> pending_;
    size_t pendingCount_ = 0;
    std::vector<QVariant> row_;
};
