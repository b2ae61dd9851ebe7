#pragma once
// Saves broken off. KilledSaveLeftover: what a save of target killed before its rename leaves
// beside it: the program's own temporary file, whole, changed secondsAgo. Made by a real save that
// is then dropped, so it carries the name every save gives its temporary file. Returns its path;
// empty when it could not be made.
//
// RunKilledAt: work (a save) in a child process of its own, killed (SIGKILL) as it enters its
// call-th system call, counted from the start of work, as a kill or a power cut may end it at any
// of them; call 0 lets it run to its end. Calls that only map memory are not counted: a kill
// there is a kill at the next call. TornBySave: a save in place of target (a file with a
// second name) with bytes, killed at the first call that leaves target neither its old content nor
// the new one.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace zqtest {

QString KilledSaveLeftover(const QString& target, int secondsAgo);

struct KilledRun {
    bool traced = true;  // false: the system lets no process be traced, and nothing ran
    bool killed = false; // false: work ran to its end
    int calls = 0;       // the system calls work entered
};
KilledRun RunKilledAt(const std::function<void()>& work, int call);

// The backup the broken save left; empty when no call left target torn (or nothing could be traced).
QString TornBySave(const QString& target, const QByteArray& bytes);

// Puts the folder of target back as it was before a save was killed in it: target holding old
// (written over in place, so that its other names hold it too), and no file beside it but those
// named in entries. False when it could not.
bool RestoreBeforeSave(const QString& target, const QByteArray& old, const QStringList& entries);

} // namespace zqtest
