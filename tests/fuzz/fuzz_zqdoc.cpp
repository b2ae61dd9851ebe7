// libFuzzer target for the ZQDOC files another system may hand over: report definitions and user
// commands. No file may crash or hang their readers; a definition read names rows and columns
// inside a sheet, and a command's text is cut into tokens without gaps and expanded for hostile
// object names without a crash.
// Input: byte 0 picks the reader (even: report definition, odd: user command); the rest is the file.

#include "app/zqdoc.h"
#include "core/zqsqllex.h"
#include "core/zqsub.h"
#include "objects/zqusercmd.h"
#include "objects/zqxlsreport.h"
#include "platform/workbook.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkTokens(const QString& text)
{
    qsizetype end = 0;
    for (const TSqlToken& t : SqlTokens(text)) {
        check(t.Start == end && t.Length > 0);
        check(t.InnerStart >= t.Start && t.InnerStart + t.InnerLength <= t.Start + t.Length);
        end = t.Start + t.Length;
    }
    check(end == text.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/input");
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    }
    try {
        if (data[0] % 2 == 0) {
            const TListReportDef def = ReadListReportDef(file);
            check(def.BodyTop >= 1 && def.BodyTop <= zq::kSheetRows);
            check(qint64(def.BodyTop) - 1 + qint64(def.BodyCount) * def.RowsPerEntry() <= zq::kSheetRows);
            for (const QList<TReportCell>* cells : {&def.Header, &def.Body})
                for (const TReportCell& c : *cells)
                    check(c.Row >= 0 && c.Row <= zq::kSheetRows && c.Col >= 0 && c.Col <= zq::kSheetColumns);
        } else {
            TUserCommand command;
            ReadUserCommand(file, command);
            checkTokens(command.SQL);
            for (const char* name : {"X'); DROP TABLE T; --", "A]'B", "a*/b/*", "q'[x]'", "A\nB\"C"}) {
                try {
                    checkTokens(ExpandUserCommand(command.SQL, QString::fromUtf8(name), {QStringLiteral("O'W"), QStringLiteral("T--")}));
                } catch (const EzqError&) {
                }
            }
        }
    } catch (const EzqError&) {
    }
    return 0;
}
