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
// place instead, as careful editors do: first its old content is copied whole into a backup beside
// it (the name with "~", or ".~N~" when that is taken), which goes once the new content is on disk;
// a save that breaks off in the middle leaves it for the user.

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

// Why a save into folder failed, for the user, from the errno of the call that failed.
QString SaveErrorText(int error, const QString& folder);

// Removes the marked leftovers of folder. One changed in the last minute is left alone: it may
// be the save of another running copy, still going on.
void SweepSaveLeftovers(const QString& folder);

} // namespace zq
