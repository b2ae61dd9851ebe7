#pragma once
// Modules: shared libraries built beside the program and loaded at their first use, so that what
// only one window needs (the chart library, the secret service's client) costs no start of the
// program. A module is opened from the program's own folder and never unloaded: the objects it
// made may live until the process ends.

#include <QString>

namespace zq {

// The folder modules are opened from: the program's own; tests point it elsewhere.
QString& ModuleDir();

// The entry point `symbol` of the module `file` (a file name in ModuleDir()); null when the module
// is missing or lacks it, with the reason in `error`.
QFunctionPointer ModuleEntry(const QString& file, const char* symbol, QString* error);

} // namespace zq
