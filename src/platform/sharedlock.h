#pragma once
// A lock file that running copies of the program share to change a file one at a time: the
// settings file and the SQL history. The lock file names its holder as a line each: process id,
// program, host, and the process's start time, so that a process that took the id of a holder
// gone since is not taken for it. A lock file of an earlier version names no start time: its
// holder is the process of its id, unless that one runs another program than the path it names.
//
// A holder that is a live process on this host writes for a moment: it is waited for, up to the
// lock's wait and never past the end's deadline. So is another host's while its lock is fresh;
// one older than kOtherHostLockAge is taken for a copy that died there and is taken over. A lock
// file that another machine's copy is still making (not a whole line yet) is waited for a few
// seconds. Any
// other holder may hold it for good (a process stopped, a file without a holder): it costs no
// wait. A gone holder's lock is always taken over; the others' only by a lock made to take them
// over.
// Taking over and letting go happen under a lock of the folder that the kernel frees with its
// holder, so that two copies never both take one lock, and a copy lets go only of its own lock.

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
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

    // From now on no lock is waited for past deadline, also by a wait going on: the program ends
    // by then.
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

// How old another host's lock is before it is taken for a copy that died there: far above any
// write under it, and above the clocks' usual difference between two machines.
constexpr int kOtherHostLockAge = 120;

// The start of process pid, in clock ticks after the boot (field 22 of /proc/<pid>/stat); 0 when
// there is no such process.
quint64 ProcessStartTime(qint64 pid);

// What copies that ended while another held file kept beside it for the next start: the files
// file + ".kept-" + process id (+ "-" + a number, once taken) whose process is gone, is this one,
// or started after the file was kept (it took the id of the copy gone since). Each is made this
// copy's by a rename to an unused keptName + "-" + a number, which only one of two copies starting
// at once achieves; the new names, oldest kept first.
QStringList TakeKeptFiles(const QString& file, const QString& keptName);

} // namespace zq
