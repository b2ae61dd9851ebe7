#pragma once
// What the utility front ends share outside their windows: the file names and the user ID they
// write into parameter files, the parameter files themselves, and the private copy that carries
// the credentials to the child, so that no password ever stands on a command line.

#include <QString>
#include <QStringList>

// How a value stands in a parameter file: a file name in double quotes, a user, table or
// tablespace name in double quotes (also inside the tables list's \" pairs), the user ID in single
// quotes, a number without quotes.
enum class TParamQuoting { File, Name, UserID, Number };

// value when the parameter file can carry it in its quoting. Raises EzqError naming key when it
// holds a line break or another control character (the utility would read the rest as a
// parameter of its own), in double quotes a double quote (it would end the value early), in a
// name a backslash (the tables list takes \" as a quote), a character the file's code page lacks
// (it would be written as "?"), or a backslash byte before a quote: at the end of a value the
// caller quotes, before a quote inside the user ID (a backslash, or a double-byte character whose
// second byte is 0x5C, such as "乗"); a number anything but the ASCII digits, a sign and a decimal
// point (a blank would start the next parameter).
const QString& ParamValue(const QString& key, const QString& value, TParamQuoting quoting);

// The folder typed in a file edit's text (before its last "/") when it does not exist; empty when
// it exists or none is typed. The utility would take the name alone, in its own working folder.
QString MissingFolder(const QString& text);

// The path the utility reads or writes for a file edit's text: the folder part as AddBackslash
// gives it (ended by "/"), then the name part unchanged; the name alone when no folder is typed,
// which the utility takes in the working folder it inherits from this program. Raises EzqError
// naming key when the typed folder does not exist.
QString UtilFilePath(const QString& key, const QString& text);

// UtilFilePath in double quotes, as the parameter files carry it; checked by ParamValue.
QString UtilFileName(const QString& key, const QString& text);

// The user ID for the utilities: in single quotes with inner ones doubled, and without the pseudo
// net service name "@<LOCAL>" (without a name the utility connects to the local database).
// Checked by ParamValue as the USERID line.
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
