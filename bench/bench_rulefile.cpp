// The test-data generator's rule file of a table of 1,000 columns, each with long multi-line
// values (fixed values and choice lists of 20 lines, prefixes, link names): saved and read back
// again and again. Prints the mean time of a save and of a load (on the clock and in processor
// time) with the machine's load. Aim: under 10 ms each.
// Usage: bench_rulefile [times, 1000 by default]

#include "core/zqsub.h"
#include "datamove/zqdatafile.h"
#include "benchtime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    PrepareProcess(); // the time zone fixed as the program fixes it
    QCoreApplication app(argc, argv);
    const int times = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 1000;
    std::vector<TColParams> columns(1000);
    for (int i = 0; i < int(columns.size()); ++i) {
        TColParams& c = columns[size_t(i)];
        c.ColumnName = QStringLiteral("COLUMN_%1").arg(i);
        c.SetType = TSetType(i % kSetTypeCount);
        c.NullPar = i % 100;
        c.NumFrom = i * 0.25;
        c.NumTo = i * 10.5;
        c.StrPrefix = QStringLiteral("PREFIX & <%1>").arg(i);
        c.DateFrom = QDateTime(QDate(2024, 1, 1).addDays(i), QTime(12, 30));
        for (int line = 0; line < 20; ++line)
            c.Variable << QStringLiteral("'值 %1 of \"column\" %2'\t,").arg(line).arg(i);
        c.LinkOwner = QStringLiteral("SCOTT");
        c.LinkTable = QStringLiteral("CUSTOMERS");
        c.LinkColumn = QStringLiteral("NAME");
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("T.prm"));
    TDataGenOptions options{1, 1000, QStringLiteral("SCOTT"), QStringLiteral("DEPT"), 1, 5, QStringLiteral("A = 1\nAND B = 2")};

    QElapsedTimer timer;
    timer.start();
    double cpu = bench::processCpuMs();
    for (int i = 0; i < times; ++i)
        SaveRuleFile(path, options, columns);
    const double save = double(timer.nsecsElapsed()) / 1e6 / times;
    const double saveCpu = (bench::processCpuMs() - cpu) / times;

    std::vector<TColParams> read(columns.size());
    for (size_t i = 0; i < read.size(); ++i)
        read[i].ColumnName = columns[i].ColumnName;
    timer.restart();
    cpu = bench::processCpuMs();
    for (int i = 0; i < times; ++i) {
        TDataGenOptions o;
        if (ReadRuleFile(path, o, read, nullptr) != rfRead)
            return 1;
    }
    const double load = double(timer.nsecsElapsed()) / 1e6 / times;
    const double loadCpu = (bench::processCpuMs() - cpu) / times;
    std::printf("rule file of %zu columns (%lld bytes), %d times (machine load %.1f): save %.2f ms (processor %.2f ms), "
                "load %.2f ms (processor %.2f ms)\n",
                columns.size(), qint64(QFileInfo(path).size()), times, bench::loadAverage(), save, saveCpu, load, loadCpu);
    return read[999].Variable == columns[999].Variable ? 0 : 1;
}
