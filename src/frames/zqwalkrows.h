#pragma once
// The walk of an action over the rows a user selected in a list (drop, take offline, lock, ...):
// rows in list order, each row handed back once it is done (the list removes or deselects it),
// errors that say the object no longer exists counted as done, and, while the user ticked
// "忽略删除是发生的错误。" (DelErr), failed rows skipped and tried again in further passes as long
// as a pass made progress. Esc is looked for before each row; what the user sees changes every
// 50 ms: "n / total" in the status bar and the list catching up (Turn), so that the event loop's
// turn before each row has nothing to paint in between. The status bar is restored on every way
// out.
//
//   TWalkRows walk;
//   walk.Act = [&](int row) { conn->ExecuteSQL(DropSQL(row)); return true; };
//   walk.Done = [&](int row) { list->RemoveRow(row); };   // rows are ids: they stay valid
//   walk.IgnoreErrors = zqOption.DelErr;
//   const TWalkResult result = WalkRows(selectedRows, walk);
//   MsgBox(WalkSummary(QStringLiteral("对象已经被删除。"), result), MB_ICONINFORMATION);

#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

struct TWalkRows {
    // Acts on one row: true when done, false when the row has nothing to do (it is left as it is
    // and counted as not done). An exception is a failure of the row.
    std::function<bool(int row)> Act;
    // A row that is done.
    std::function<void(int row)> Done;
    // Before each turn of the event loop, with the row that comes next: the list shows what has
    // been done so far.
    std::function<void(int row)> Turn;
    // Failed rows are passed over and retried (with more than one row); otherwise the first
    // failure ends the walk and is raised.
    bool IgnoreErrors = false;
    // Error texts that mean the object is gone, which counts as done.
    QStringList GoneErrors = DefaultGoneErrors();
    static QStringList DefaultGoneErrors();
};

struct TWalkResult {
    int Done = 0;
    int NotDone = 0;      // left over: nothing to do, failed, or not reached after Esc
    bool Stopped = false; // Esc ended the walk
};

// Walks rows (ids in list order). Raises the first failure when the rows cannot go on without it.
TWalkResult WalkRows(const QList<int>& rows, const TWalkRows& walk);

class TzqListView;

// The walk over the rows selected in a list: done rows are taken off the selection in batches,
// each after ten times as long as the last took (a change of a long selection costs as much as the
// selection is long), and with Remove they leave the list at the end, also when a failure ends the
// walk.
struct TListWalk {
    // Acts on one row: false when it has nothing to do there (the row stays).
    std::function<bool(int row)> Act;
    bool Remove = false;
    // The row about to be acted on is scrolled into view at each turn of the event loop.
    bool Scroll = true;
    bool IgnoreErrors = false;
    QStringList GoneErrors = TWalkRows::DefaultGoneErrors();
};

TWalkResult WalkSelectedRows(TzqListView* list, const TListWalk& walk);

// The closing message: doneText when every row was done, otherwise with how many were and were not.
QString WalkSummary(const QString& doneText, const TWalkResult& result);
