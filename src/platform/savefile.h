#pragma once
// Whole-file saves through a temporary file (QSaveFile). A save ended between writing the
// temporary file and putting it in place (a kill, a power cut) leaves it beside the file, named
// as the file with "." and six letters or digits; these helpers take such leftovers away.

#include <QString>

class QSaveFile;

namespace zq {

// Commits the save; once the file is in place, the leftovers of earlier saves of it go too.
bool CommitSaveFile(QSaveFile& file);

// Removes the leftovers beside the files of folder whose names match pattern (a wildcard) and
// still exist. A leftover changed in the last minute is left alone: it may be the save of
// another running copy, still going on.
void SweepSaveLeftovers(const QString& folder, const QString& pattern);
// The same for the one file fileName.
void SweepSaveLeftoversOf(const QString& fileName);

} // namespace zq
