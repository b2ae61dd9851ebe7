// Speed and memory of the export dump scan: a synthetic dump of 200 users and 100,000 tables with
// binary rows between the markers, written to a temporary folder and scanned.
//
//   bench_dumpscan [megabytes]   (default 1024)
//
// Prints the size, the seconds, MB/s, the users and tables found and the peak resident memory
// before and after the scan (it must not grow with the file).

#include "benchtime.h"
#include "datamove/zqdumpscan.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 1024;
    const qint64 size = megabytes * 1024 * 1024;
    const int users = 200, tables = 100000;
    QTemporaryDir dir;
    const QString path = dir.path() + "/bench.dmp";
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write("\x03\x03iEXPORT:V19.00.00\nDSYSTEM\nRENTIRE\n8192\n0\n");
        // Rows of bytes that hold no line feed, as binary rows mostly are, with a few short lines.
        const qint64 rowBytes = std::max<qint64>(64, size / tables);
        QByteArray row(rowBytes, '\0');
        for (qint64 i = 0; i < rowBytes; ++i)
            row[i] = char((i * 131) % 251 == 10 ? 11 : (i * 131) % 251);
        for (int t = 0; t < tables; ++t) {
            if (t % (tables / users) == 0)
                f.write(QByteArray("CONNECT USER") + QByteArray::number(t / (tables / users)) + "\n");
            f.write(QByteArray("TABLE \"T") + QByteArray::number(t) + "\"\nCREATE TABLE \"T" + QByteArray::number(t) +
                    "\" (\"ID\" NUMBER)\n");
            f.write(row);
            f.write("\n");
        }
    }
    const qint64 written = QFile(path).size();
    const double before = bench::peakMemoryMB();
    const auto start = std::chrono::steady_clock::now();
    const TDumpContent found = ScanExportDump(path, {});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%12s %10s %10s %8s %8s %14s %14s\n", "bytes", "seconds", "MB/s", "users", "tables", "peak MB before",
                "peak MB after");
    std::printf("%12lld %10.3f %10.1f %8lld %8lld %14.1f %14.1f\n", written, seconds, written / 1048576.0 / seconds,
                qint64(found.Users.size()), qint64(found.Tables.size()), before, bench::peakMemoryMB());
    return found.Tables.size() == tables ? 0 : 1;
}
