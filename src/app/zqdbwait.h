#pragma once
// The one way a window runs its statements: while a wait is set on a connection, the
// connection's calls made by this thread (prepare, execute, open up to the first rowset, fetch
// more, commit) run on the connection's worker thread (started once, kept with the connection)
// while this thread waits in an event loop. The windows keep
// painting, other input is held back, and Esc breaks the running call through the connection's
// AbortJob. After Esc, further calls of the wait fail at once with ORA-01013, and so does every
// call while the program's end is pending (EndPending).
//
//   DbWait(dbsMain, [&] {
//       q.Open();
//       for (; !q.Eof(); q.Next())
//           ...
//   });
//
// DbWait ends the body with the silent abort (EAbort) when Esc broke one of its calls; other
// errors propagate. Waits nest: an inner wait on the same connection joins the outer one. A call
// of the connection made from an event handled while another call runs waits for it to end.

#include "core/zqsub.h"
#include "platform/zqdb.h"

#include <chrono>
#include <functional>

inline constexpr std::chrono::milliseconds kDbWaitTurn(50);

class TzqDbWait : public TADCallRunner {
public:
    // Short calls one after another turn the event loop (the windows paint, Esc is heard) once
    // turnEvery has passed since the last turn. A wait that joins another keeps the other's pace.
    explicit TzqDbWait(TADConnection& connection, std::chrono::milliseconds turnEvery = kDbWaitTurn);
    ~TzqDbWait() override;
    TzqDbWait(const TzqDbWait&) = delete;
    TzqDbWait& operator=(const TzqDbWait&) = delete;

    // Esc was pressed while this wait (or the one it joined) ran a call.
    bool Cancelled() const;
    // Breaks the running call as Esc does, and fails the later ones.
    void Cancel();

private:
    void Run(const std::function<void()>& call) override;
    bool Start(std::function<void()> call) override;
    void Finish() override;
    // Waits until done() holds, checked under the worker's lock: at once for a quick call, else in an event
    // loop that paints and hears Esc. taken runs under that lock once done() holds.
    void Await(const std::function<bool()>& done, const std::function<void()>& taken);
    // The connection's worker, started by its first wait that makes a call.
    struct Worker;
    Worker& TheWorker();

    TADConnection& connection_;
    TzqDbWait* outer_ = nullptr; // the wait this one joined
    bool installed_ = false;
    bool running_ = false;
    bool cancelled_ = false;
    // Since the event loop last turned for this wait: many short calls in a row turn it too.
    std::chrono::steady_clock::time_point lastTurn_ = std::chrono::steady_clock::now();
    std::chrono::milliseconds turnEvery_;
    Worker* worker_ = nullptr; // kept by the connection; null until this wait makes a call
};

// Runs body under a wait on the connection (see above).
template <typename F>
auto DbWait(TADConnection& connection, F&& body, std::chrono::milliseconds turnEvery = kDbWaitTurn)
    -> decltype(body())
{
    TzqDbWait wait(connection, turnEvery);
    try {
        return body();
    } catch (const EOCINativeException& e) {
        if (e.ErrorCode() == 1013 && wait.Cancelled())
            Abort();
        throw;
    }
}
