#pragma once
// What a save of target killed before its rename leaves beside it: the program's own temporary
// file, whole, changed secondsAgo. Made by a real save that is then dropped, so it carries the
// name every save gives its temporary file. Returns its path; empty when it could not be made.

#include <QString>

namespace zqtest {

QString KilledSaveLeftover(const QString& target, int secondsAgo);

} // namespace zqtest
