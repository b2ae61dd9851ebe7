#pragma once
// Whole-file saves: the new content goes into a temporary file beside the target, which takes the
// target's place by a rename once it is whole on disk. The temporary file is hidden and named
// ".zqsave-", six letters or digits, "-" and the target's name, a mark no file of the user's
// carries; a save ended before its rename (a kill, a power cut) leaves such a file, and only such
// files are swept.
//
// A rename would change what the file carries when it has another name (a hard link), extended
// attributes or an access list that cannot all be copied, an owner other than the saver (only root
// gives a file away) or a folder that does not let the saver replace it. Such a file is written in
// place instead, as careful editors do. First its old content is copied whole into a marked
// temporary file, which is synced and then renamed to the file's backup: ".zqsave~" and the name
// (UnfinishedSaveBackup), owned and moded as the file. The backup stands for "written in place,
// not finished": it exists, under that name, before the first byte of the file is overwritten, and
// goes only once the new content is whole on disk. A save that breaks off (a kill, a power cut)
// leaves it, and every reader of the file (OpenRegularFile) and every save of it refuses the file
// until the user has taken what they need and removed the backup. The file itself carries the
// backup's path in an extended attribute while it is written, so that its other names show it too.
//
// Saves of one file take a lock of the file itself (flock), a save in place for all its writes and
// a save by rename for its rename: two saves never write one file at once, and a reader waits
// while a save writes in place. A save that cannot have the lock within kSaveWaitMs is refused.

#include <QFile>
#include <QIODevice>
#include <QString>

namespace zq {

// A file saved over keeps what its user set on it: its owner, group, mode bits (set-ID bits and
// all, set after the content, whose write clears them), links, access list and extended
// attributes. Written in place by a normal user who is not its owner, it loses its set-ID bits, as
// at any write by another user.
class SaveFile : public QIODevice {
public:
    explicit SaveFile(const QString& fileName);
    // A save not committed is dropped: the target stays as it was.
    ~SaveFile() override;
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // The target, as given.
    QString fileName() const { return fileName_; }
    // Write only. The target of a symbolic link is the one saved. Refused, with the reason as
    // errorString(): a folder, anything but a regular file, and a read-only file. Read-only is
    // what the mode bits say (no write bit at all), for root as for everyone, and for a normal
    // user also a file the user may not write.
    bool open(OpenMode mode) override;
    // The temporary file's at once, and the target's once committed.
    bool setPermissions(QFileDevice::Permissions permissions);
    // The temporary file's descriptor, for a sync while writing.
    int handle() const { return fd_; }
    // Puts the file in place of the target after every write succeeded and the file reached the
    // disk; false otherwise, with errorString(), and the target untouched. Afterwards the
    // settled leftovers of the target's folder go.
    bool commit();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void discard();
    void fail(int error);
    bool replaceTarget();
    bool writeInPlace();

    QString fileName_;
    QString final_;
    QString temp_;
    int fd_ = -1;
    bool failed_ = false;
    bool exists_ = false;
    bool inPlace_ = false;
    // The mode the target ends with; none for a new file without setPermissions.
    int mode_ = -1;
};

// Creates a new, marked temporary file beside target for writing and returns its descriptor, its
// name in tempName. When target exists the file has its owner, group and mode as SaveFile keeps
// them; a new one has the mode the umask leaves. -1 on failure, with errno.
int OpenSaveTemp(QString& tempName, const QString& target);

// How long a save waits for another save of the same file to end, and a reader for a save in place.
constexpr int kSaveWaitMs = 10000;

// The backup that a save in place of fileName left when it broke off, or the one such a save going
// on has made; empty when there is none. fd, when not -1, is the file opened: its other names find
// the backup too.
QString UnfinishedSaveBackup(const QString& fileName, int fd = -1);
// What the user is told of a file whose save in place broke off, its old content whole in backup.
QString UnfinishedSaveText(const QString& fileName, const QString& backup);
// Why the file opened as fd (named fileName) must not be read; empty when it may be. Waits, up to
// kSaveWaitMs, while a save writes it in place, and then holds a shared lock of it (flock) until
// fd is closed or the lock let go; a file whose last save in place broke off is refused.
QString CheckSavedWhole(int fd, const QString& fileName);

// Why a save into folder failed, for the user, from the errno of the call that failed.
QString SaveErrorText(int error, const QString& folder);

// Removes the marked leftovers of folder. One changed in the last minute is left alone: it may
// be the save of another running copy, still going on.
void SweepSaveLeftovers(const QString& folder);

} // namespace zq
