#pragma once
// What the units of the data grids share among themselves; nothing else includes it.

#include "controls/zqdbgrid.h"
#include "core/zqoption.h"
#include "platform/zqdb.h"

namespace zqdbgrid {

// The question hook of TzqCustomDBGrid::SetConfirmHook.
std::function<bool(const QString&)>& confirmHook();

Qt::Alignment qalign(TAlignment a);

} // namespace zqdbgrid

// Switches the data set's connection to auto-commit by UpdateToCommit for one user action, and back
// to what it was on every way out.
class TzqCustomDBGrid::TAutoCommitScope {
public:
    explicit TAutoCommitScope(const TzqCustomDBGrid* grid) : connection_(grid->Connection())
    {
        if (!connection_)
            return;
        saved_ = connection_->AutoCommit();
        connection_->SetAutoCommit(zqOption.UpdateToCommit);
    }
    ~TAutoCommitScope()
    {
        if (!connection_)
            return;
        try {
            connection_->SetAutoCommit(saved_);
        } catch (...) {
            // A connection that is gone has nothing left to commit; the action's own error shows.
        }
    }
    TAutoCommitScope(const TAutoCommitScope&) = delete;
    TAutoCommitScope& operator=(const TAutoCommitScope&) = delete;

private:
    TADConnection* connection_;
    bool saved_ = false;
};
