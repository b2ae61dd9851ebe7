#pragma once
// The project's source folder, for tests of what ships with the program (read only).

#include <QString>

namespace zqtest {

// Ends without a separator.
QString SourceDir();

} // namespace zqtest
