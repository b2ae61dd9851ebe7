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

class SaveFile : public QIODevice {
public:
    explicit SaveFile(const QString& fileName);
    // A save not committed is dropped: the target stays as it was.
    ~SaveFile() override;
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // The target, as given.
    QString fileName() const { return fileName_; }
    // Write only. The target of a symbolic link is the one saved; a read-only target or a folder
    // is refused.
    bool open(OpenMode mode) override;
    // The temporary file's, so the target's once committed.
    bool setPermissions(QFileDevice::Permissions permissions);
    // The temporary file's descriptor, for a sync while writing.
    int handle() const { return temp_.handle(); }
    // Puts the file in place of the target after every write succeeded and the file reached the
    // disk; false otherwise, with errorString(), and the target untouched. Afterwards the
    // settled leftovers of the target's folder go.
    bool commit();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void discard();

    QString fileName_;
    QString final_;
    QFile temp_;
    bool failed_ = false;
};

// Opens temp as a new, marked temporary file beside target for writing, with the permissions of
// target when it exists (until then readable by the owner alone). On failure temp keeps the error;
// its name may then be another save's file.
bool OpenSaveTemp(QFile& temp, const QString& target);

// Removes the marked leftovers of folder. One changed in the last minute is left alone: it may
// be the save of another running copy, still going on.
void SweepSaveLeftovers(const QString& folder);

} // namespace zq
