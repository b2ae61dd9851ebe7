#pragma once
// Reading a file the user named. Only a regular file is read: a named pipe nobody writes to would
// hold the program until someone does, a device such as /dev/zero never ends, and a socket or a
// folder holds no text. The file is opened without waiting (a pipe's open waits for a writer) and
// what was opened is checked, not the name, so nothing swapped in between is read. A read that
// would wait (a /proc file such as kmsg) fails instead. A file that a save writes in place is
// read once the save is done, and one whose save in place broke off is refused (CheckSavedWhole).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

namespace zq {

// Opens file (its name set) for reading; false when it is no regular file, is larger than limit
// bytes (a limit of 0 or less: no limit) or cannot be opened, with a sentence naming the file in
// error. The size is what the file system tells, so a file too large is refused before a byte of it
// is read.
bool OpenRegularFile(QFile& file, QString* error = nullptr, qint64 limit = 0);

// The whole of a regular file of at most limit bytes. A larger one is refused before it is read,
// and so is one that grows past it while it is read (a /proc file tells no size); none with the
// reason in error.
std::optional<QByteArray> ReadRegularFile(const QString& fileName, qint64 limit, QString* error = nullptr);

// A file's size as it reads at once: KB below a megabyte, then MB, GB or TB, with one decimal
// below 10 ("1.5 MB", "256 MB"). Rounded up, as file managers do, so that a file shown as 256 MB
// is no larger than that and a file of one byte is not shown as empty.
QString SizeText(qint64 bytes);

} // namespace zq
