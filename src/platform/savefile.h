#pragma once
// Whole-file saves: the new content goes into a temporary file beside the target, which takes the
// target's place by a rename once it is whole on disk. The temporary file is hidden and named
// ".zqsave-", six letters or digits, "-" and the target's name, a mark no file of the user's
// carries; a save ended before its rename (a kill, a power cut) leaves such a file, and only such
// files are swept.

#include <QFile>
#include <QIODevice>
#include <QString>

namespace zq {

// A file saved over keeps what its user set on it: its owner, group and mode bits (set-ID bits and
// all). A normal user cannot give a file away: then the saved file is the user's, in the file's
// group when the user is a member of it, and loses a set-ID bit that would lend the user's rights.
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
    // The temporary file's, so the target's once committed.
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

    QString fileName_;
    QString final_;
    QString temp_;
    int fd_ = -1;
    bool failed_ = false;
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
