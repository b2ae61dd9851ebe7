// libFuzzer target for the load test's script file written from its commands: the commands (the
// input split at the byte 0x1E) are either refused, one of them having a fault, or written and
// read back as the same commands, line for line.

#include "monitor/zqdbtest.h"
#include "piecescan.h"
#include "sqltext/zqscript.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList commands = input.split(QChar(0x1E));
    QStringList expected;
    for (const QString& command : commands) {
        if (!ScriptCommandFault(command).isEmpty())
            return 0;
        if (const QStringList lines = ScriptCommandLines(command); !lines.isEmpty())
            expected << lines.join(QStringLiteral("\r\n"));
    }
    check(SplitLoadScript(TextLineList(LoadTestScriptText(commands))) == expected);
    return 0;
}
