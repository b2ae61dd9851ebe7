/*
 * Returns the source folder fixed at build time by a macro.
 */
#include "support/sourcedir.h"

namespace zqtest {

QString SourceDir()
{
    return QStringLiteral(ZQ_SOURCE_DIR);
}

} // namespace zqtest
