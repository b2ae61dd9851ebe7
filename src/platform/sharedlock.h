#pragma once
// A lock file that running copies of the program share to change a file one at a time: the
// settings file and the SQL history. The lock file names its holder as a line each: process id,
// program, host, the process's start time, so that a process that took the id of a holder gone
// since is not taken for it, and a line its holder rewrites every second while it holds the lock
// (a count and the holder's clock). A lock file of an earlier version names no start time: its
// holder is the process of its id, unless that one runs another program than the path it names.
//
// A holder that is a live process on this host writes for a moment: it is waited for, up to the
// lock's wait and never past the end's deadline. Another host's holder is judged by its own word:
// while its lock changes it is alive, and once this copy has seen it unchanged for
// kOtherHostSilenceMs by its own clock (an earlier version's lock, which is never rewritten, for
// kOtherHostLockAge) it is taken for a copy that died there and taken over; the two machines'
// clocks are never compared. A lock file that names no holder (empty, cut short or garbage: what a
// crash leaves between making the lock and writing its line) is taken over once it is older than
// a lock takes to be made, by the file's time or by this copy's clock. A stopped holder may hold it
// for good: it costs no wait, and is taken over only by a lock made to take it over.
// Taking over and letting go happen under a lock of the folder that the kernel frees with its
// holder, so that two copies never both take one lock, and a copy lets go only of its own lock.

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace zq {

class SharedLock {
public:
    // takeOverStale: a stopped holder's lock (or one that cannot be read) is taken over as well.
    SharedLock(const QString& lockFile, int waitMs, bool takeOverStale);
    ~SharedLock();
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

    bool taken() const { return taken_; }
    // Not taken: another holder has it (true), or the lock file could not be made or taken over
    // (false: a read-only folder, a folder in its place).
    bool held() const { return held_; }
    QString fileName() const { return path_; }
    // Why it was not taken, as a sentence that names the lock file: another copy holds it (here or
    // on another machine), the folder is read-only, a folder is in the way.
    QString reason() const { return reason_; }
    // Runs write while the lock is still this one's: one that was taken over while this copy was
    // stopped is not. False when it was not run.
    bool whileOwned(const std::function<void()>& write) const;

    // From now on no lock is waited for past deadline, also by a wait going on: the program ends
    // by then.
    static void endBy(QDeadlineTimer deadline);
    static bool ending();
    // The end's deadline; forever before the end.
    static QDeadlineTimer endDeadline();
    // Sets the end's deadline kEndWaitMs from now, unless the end has one already.
    static void endWithinWait();

private:
    class Refresher;
    bool owned() const;
    void notTaken(int error);

    QString path_;
    QString reason_;
    bool taken_ = false;
    bool held_ = false;
    int fd_ = -1;
    std::unique_ptr<Refresher> refresher_;
    // The lock file this lock made.
    unsigned long long device_ = 0, inode_ = 0;
};

// How long the program waits for locks once it ends (by a close or a signal): what it cannot
// write by then is kept for the next start.
constexpr int kEndWaitMs = 1500;
// How long another host's lock stays unchanged, by this copy's clock, before it is taken for a
// copy that died there: its holder rewrites it every second.
constexpr int kOtherHostSilenceMs = 5000;
// The same, in seconds, for a lock of an earlier version, which its holder never rewrites: far
// above any write under it.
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
