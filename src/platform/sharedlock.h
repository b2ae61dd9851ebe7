#pragma once
// A lock file that running copies of the program share to change a file one at a time: the
// settings file and the SQL history. The lock file names its holder as a line each: process id,
// program, host.
//
// A holder that is a live process on this host writes for a moment: it is waited for, up to the
// lock's wait and never past the end's deadline. Any other holder may hold it for good (a
// process gone or stopped, a file without a holder, another host's): it costs no wait. A gone
// holder's lock is always taken over; the others' only by a lock made to take them over.
// Taking over and letting go happen under a lock of the folder that the kernel frees with its
// holder, so that two copies never both take one lock, and a copy lets go only of its own lock.

#include <QDeadlineTimer>
#include <QString>
#include <functional>

namespace zq {

class SharedLock {
public:
    // takeOverStale: a stopped holder's, another host's or an empty lock is taken over as well.
    SharedLock(const QString& lockFile, int waitMs, bool takeOverStale);
    ~SharedLock();
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

    bool taken() const { return taken_; }
    // Not taken: another holder has it (true), or the lock file could not be made (false).
    bool held() const { return held_; }
    QString fileName() const { return path_; }
    // Runs write while the lock is still this one's: one that was taken over while this copy was
    // stopped is not. False when it was not run.
    bool whileOwned(const std::function<void()>& write) const;

    // From now on no lock is waited for past deadline: the program ends by then.
    static void endBy(QDeadlineTimer deadline);
    static bool ending();

private:
    bool owned() const;

    QString path_;
    bool taken_ = false;
    bool held_ = false;
    int fd_ = -1;
    // The lock file this lock made.
    unsigned long long device_ = 0, inode_ = 0;
};

} // namespace zq
