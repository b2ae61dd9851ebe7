#pragma once
// A database call that may take long, run so that the program stays alive: the call goes to a
// worker thread while the user-interface thread keeps the windows painting. Other input is held
// back meanwhile (nothing can start a second action), and Esc in the active window breaks the call
// through the connection's AbortJob, so that it ends with ORA-01013.
//
//   RunDbCall(owner->dbsMain, [&] { qryExec->ExecSQL(); });

#include <functional>

class TADConnection;

// Runs call on a worker thread and returns when it has ended; what it threw is thrown here. The
// caller's thread must not touch the connection, nor anything the call uses, until then (a session
// serves one thread at a time; only AbortJob may come from another).
void RunDbCall(TADConnection& connection, const std::function<void()>& call);
