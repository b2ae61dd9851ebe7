#pragma once
// The program of a session (V$SESSION.PROGRAM) without its folder, as the session lists show it.

#include <QString>
#include <algorithm>

// The text after the last "\" or ":".
inline QString ProgramName(const QString& program)
{
    return program.mid(std::max(program.lastIndexOf(QLatin1Char('\\')), program.lastIndexOf(QLatin1Char(':'))) + 1);
}
