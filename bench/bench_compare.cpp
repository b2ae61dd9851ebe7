// The object comparison's pairing without a database: two schemas of n objects each (a twentieth
// on one side only, a tenth of the pairs differing, scripts from a canned callback) are paired and
// compared as a run does. Prints the pairing time alone, the whole run and its time per 1,000
// objects, the same at half the size (the run must grow linearly), and the longest gap between two
// looks at the event queue. Aim: pairing under 200 ms at 20,000 objects, no gap over 100 ms.
// Usage: bench_compare [objects per side, 20000 by default]

#include "tools/zqcomp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {

const char* const kTypes[] = {"FUNCTION", "INDEX", "PACKAGE", "PROCEDURE", "TABLE", "TRIGGER", "VIEW"};

// One side's list in query order (type, name, owner); side 1 leaves out every 20th object from
// 1, side 2 every 20th from 11.
QList<TCompObject> Objects(int count, int side)
{
    QList<TCompObject> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (i % 20 == (side == 1 ? 1 : 11))
            continue;
        list << TCompObject{QString::fromLatin1(kTypes[i % 7]), QStringLiteral("OBJECT_WITH_A_LONGER_NAME_%1").arg(i, 6, 10, QLatin1Char('0')),
                            side == 1 ? QStringLiteral("DEV") : QStringLiteral("TST")};
    }
    std::sort(list.begin(), list.end(), [](const TCompObject& a, const TCompObject& b) {
        return a.Type != b.Type ? a.Type < b.Type : a.Name < b.Name;
    });
    return list;
}

// A script of about 600 characters; every tenth object differs between the sides.
QString Script(int side, const TCompObject& o)
{
    QString text = QStringLiteral("CREATE OR REPLACE %1 %2\r\n").arg(o.Type, o.Name);
    for (int line = 0; line < 12; ++line)
        text += QStringLiteral("    COLUMN_%1 VARCHAR2(30) DEFAULT 'A value of the line',\r\n").arg(line);
    if (side == 2 && o.Name.endsWith(u'7'))
        text += QStringLiteral("    CHANGED NUMBER\r\n");
    return text + QStringLiteral("/\r\n");
}

struct Result {
    qint64 pairingMs = 0;
    qint64 runMs = 0;
    qint64 maxGapMs = 0;
    int rows = 0;
};

Result Measure(int count)
{
    const QList<TCompObject> list1 = Objects(count, 1);
    const QList<TCompObject> list2 = Objects(count, 2);
    Result result;
    TCompRun run;
    run.Schema1 = QStringLiteral("DEV");
    run.Schema2 = QStringLiteral("TST");
    run.Script = [](int side, const TCompObject& o) { return TCompScript{Script(side, o), QString()}; };
    QElapsedTimer gap;
    run.Interrupted = [&] {
        result.maxGapMs = std::max(result.maxGapMs, gap.restart());
        return false;
    };
    run.AddRow = [&](const TCompRow&) { ++result.rows; };

    // The pairing alone: only the one-side rows are asked for, so nothing is scripted.
    TCompRun pairing = run;
    pairing.Equal = pairing.NotEqual = false;
    QElapsedTimer timer;
    timer.start();
    gap.start();
    CompareObjects(list1, list2, pairing);
    result.pairingMs = timer.elapsed();

    result.rows = 0;
    result.maxGapMs = 0;
    timer.start();
    gap.start();
    CompareObjects(list1, list2, run);
    result.runMs = timer.elapsed();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(20, QString::fromLocal8Bit(argv[1]).toInt()) : 20000;
    const Result half = Measure(count / 2);
    const Result full = Measure(count);
    std::printf("objects per side: %d, rows: %d\n", count, full.rows);
    std::printf("pairing: %lld ms (aim under 200 ms at 20000)\n", static_cast<long long>(full.pairingMs));
    std::printf("whole run: %lld ms, %.2f ms per 1000 objects\n", static_cast<long long>(full.runMs),
                double(full.runMs) * 1000.0 / count);
    std::printf("at half the size: %lld ms (ratio %.2f, linear is 2)\n", static_cast<long long>(half.runMs),
                half.runMs > 0 ? double(full.runMs) / double(half.runMs) : 0.0);
    std::printf("longest gap between looks at the queue: %lld ms (aim under 100 ms)\n",
                static_cast<long long>(full.maxGapMs));
    return full.rows > 0 ? 0 : 1;
}
