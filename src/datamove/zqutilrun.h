#pragma once
// What the utility front ends share outside their windows: the file names and the user ID they
// write into parameter files, the parameter files themselves, and the private copy that carries
// the credentials to the child, so that no password ever stands on a command line.

#include <QString>
#include <QStringList>

// A file name as the parameter files carry it, in double quotes: the edit's text split at its last
// "/"; the folder part as AddBackslash gives it (left out when the folder does not exist, so the
// utility takes the name alone), the name part unchanged.
QString UtilFileName(const QString& text);

// The user ID for the utilities: in single quotes with inner ones doubled, and without the pseudo
// net service name "@<LOCAL>" (without a name the utility connects to the local database).
QString UtilQuotedUserID(const QString& connect);

// Writes the lines into fileName as the utilities read them: the legacy code page, every line
// ended by CR LF, no byte-order mark, through a temporary file; the folder is created. Raises
// EzqError naming the file when it cannot.
void WriteParamFile(const QString& fileName, const QStringList& lines, bool privateFile = false);

// The private parameter file of one run: "USERID=" and the quoted user ID, then the member's
// lines, in a file of the user alone (0600, in a 0700 folder under the user's runtime folder).
// Removed when the object goes, unless Keep hands it to the keeper of a background run.
class TPrivateParFile {
public:
    TPrivateParFile(const QString& quotedUserID, const QStringList& lines);
    ~TPrivateParFile();
    TPrivateParFile(const TPrivateParFile&) = delete;
    TPrivateParFile& operator=(const TPrivateParFile&) = delete;

    QString FileName() const { return fileName_; }
    // The file stays until the detached child pid has ended (the keeper looks twice a second).
    void KeepUntilEnded(qint64 pid);

    // Removes files that programs no longer running left behind (a crash, the program's end).
    static void Sweep();

private:
    QString fileName_;
};
