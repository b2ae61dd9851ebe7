#pragma once
// The SQL history: the texts run in SQL windows, kept as numbered files "SQLLOG" + n + ".SQL" in the
// work folder with the index "SQLLOG.IDX" that lists them newest first (SQLLogList in memory).
// A new entry takes the smallest number the index does not list, so only the index tells the age.
// Running copies of the program share the history: each writes its files and the index under a
// lock, merging its own changes into the index as it is then. A lock that cannot be taken at once
// is waited for only while a copy running on this machine, or another machine's live lock, holds
// it; otherwise (a stopped copy) the changes stay in memory for the next save. The texts and the
// change of the index that a copy ending (by a close or a signal) could not write are kept beside
// the index ("SQLLOG.IDX.kept-" + process id), for the next start or save to write.
// Files are written whole through a temporary file, with the byte-order mark of their encoding,
// and read by their mark first, so that a changed option Encoding leaves old entries readable.

#include <QString>
#include <QStringList>
#include <functional>

// The index file and an entry's file in the work folder.
QString SQLLogIndexFile();
QString SQLLogFile(const QString& name);

// Reads the index into SQLLogList: the byte-order mark decides the encoding, the ANSI code page
// without one; a missing or unreadable file leaves the list empty. Leftovers of interrupted saves
// of the history's files are removed. Changes kept in memory from before are forgotten; what
// copies which ended kept beside the index is taken in and written when the lock is free. A kept
// file that cannot be read stays where it is, and TakeSQLLogLoadWarning tells it.
void LoadSQLLogIndex();
// Non-empty once after a load that left a kept file it could not read.
QString TakeSQLLogLoadWarning();
// Writes the changes of SQLLogList since the index was last read or written, merged into the
// index as it is now (MergeSQLLogIndex), with the texts SaveSQLLog kept as the newest entries, in
// the encoding the index was last read or written in (the option's when there was no file or
// with kept texts), creating the work folder; SQLLogList becomes what was written. Nothing is
// written when nothing changed and the file exists. Raises EzqError when it cannot, also when
// the lock cannot be taken, except that when the program ends (SharedLock::ending) what is not
// written yet is kept beside the index.
void SaveSQLLogIndex();

// The index after this copy's changes: base is the list as this copy last read or wrote it, own
// its list now, now the index as it is now. The entries this copy added come first, then those
// other copies added since, then the entries both still list in this copy's order; what either
// removed stays removed.
QStringList MergeSQLLogIndex(const QStringList& base, const QStringList& own, const QStringList& now);

// The longest entry the history keeps, in characters.
constexpr qsizetype kMaxSQLLogText = 1 << 20;

// Saves lines as the newest entry when the option SQLBuf is above 0: the list, merged with the
// index as it is now (as by SaveSQLLogIndex), is cut to SQLBuf - 1 entries, the text goes to the
// first number it does not list, with its passwords masked, the index is rewritten and the files
// of the entries cut are removed. The files are the owner's alone. True when the entry was
// written (it is first in SQLLogList); false when SQLBuf is 0 or less and nothing was saved. A
// text above kMaxSQLLogText raises EzqError and is not kept. A text that could not be written is
// kept in memory and written by the next save: a write error raises EzqError, so does a lock
// that cannot be taken the first time (until a save takes it again; later ones return false).
bool SaveSQLLog(const QStringList& lines);

// Called after each step of a history write that leaves its files in a new state: tests break
// the write off there, as a kill would.
void SetSQLLogWriteStepHook(std::function<void()> hook);

// The lines of an entry; empty when it cannot be read, which readable (when given) tells apart
// from an empty entry.
QStringList ReadSQLLog(const QString& name, bool* readable = nullptr);
