// libFuzzer target for the trace reader: the bytes are a trace file, read by the capture walk with
// merge on and off and by the statement walk. Nothing may crash or hang; every counted statement
// must be one the walks delivered, and merging never yields more items than the plain read.

#include "sql/zqtrace.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/fuzz.trc");
    {
        QFile f(file);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const QDateTime from(QDate(2020, 1, 1), QTime(0, 0));
    TTraceList merged;
    TTraceList apart;
    ParseTraceFile(file, merged, true, from);
    ParseTraceFile(file, apart, false, from);
    check(merged.Count() <= apart.Count());
    for (int i = 0; i < merged.Count(); ++i)
        check(merged.IndexOf(merged.SQL(i)) == i);
    qint64 execs = 0;
    for (int i = 0; i < apart.Count(); ++i)
        execs += apart.ExecCount(i);
    for (int i = 0; i < merged.Count(); ++i)
        execs -= merged.ExecCount(i);
    check(execs == 0);
    ReadTraceStatements(file, from);
    ParseTraceStats(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
