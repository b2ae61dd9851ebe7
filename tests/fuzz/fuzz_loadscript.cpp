// libFuzzer target for the load test's script import: the splitter of a script's lines gives no
// blank command, no command with a "/" line that ends a statement (one inside a literal, a quoted
// name or a comment is text) or a blank line at either end, and never more commands than the script
// has lines.

#include "core/zqsub.h"
#include "monitor/zqdbtest.h"
#include "piecescan.h"
#include "sqltext/zqscript.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList lines;
    for (QStringView line : TextLines(text))
        lines << line.toString();
    const QStringList commands = SplitLoadScript(lines);
    check(commands.size() <= lines.size());
    for (const QString& command : commands) {
        const QStringList parts = command.split(QStringLiteral("\r\n"));
        check(!TrimBlanksView(parts.first()).isEmpty() && !TrimBlanksView(parts.last()).isEmpty());
        TStatementEnds ends;
        for (const QString& part : parts)
            check(!ends.Ends(part));
    }
    return 0;
}
