// Speed and memory of the scan of a Data Pump probe's SQL file: a synthetic file of CREATE TABLE
// statements with their columns, storage clauses and the other DDL an import writes between them,
// written to a temporary folder and scanned.
//
//   bench_sqlfilescan [megabytes] [tables]   (default 500 and 200000)
//
// Prints the size, the seconds, MB/s (by the clock and by the process's processor time, which a
// busy machine does not stretch), the users and tables found and the peak resident memory before
// and after the scan (it grows only with the names found). Aim: 300 MB/s.

#include "benchtime.h"
#include "datamove/zqsqlfilescan.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 500;
    const int tables = argc > 2 ? std::atoi(argv[2]) : 200000;
    const int users = 200;
    const qint64 size = megabytes * 1024 * 1024;
    QTemporaryDir dir;
    const QString path = dir.path() + "/EXPDAT.SQL";
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write("-- CONNECT SYSTEM\nALTER SESSION SET EVENTS '10150 TRACE NAME CONTEXT FOREVER, LEVEL 1';\n");
        const QByteArray other = "-- new object type path: SCHEMA_EXPORT/TABLE/INDEX/INDEX\n"
                                 "CREATE UNIQUE INDEX \"SCOTT\".\"PK_EMP\" ON \"SCOTT\".\"EMP\" (\"EMPNO\") \n"
                                 "  PCTFREE 10 INITRANS 2 MAXTRANS 255 \n  STORAGE(INITIAL 65536 NEXT 1048576) \n"
                                 "  TABLESPACE \"USERS\" PARALLEL 1 ;\n  ALTER INDEX \"SCOTT\".\"PK_EMP\" NOPARALLEL;\n";
        const qint64 perTable = size / tables;
        for (int t = 0; t < tables; ++t) {
            QByteArray statement = "-- new object type path: SCHEMA_EXPORT/TABLE/TABLE\nCREATE TABLE \"USER" +
                                   QByteArray::number(t % users) + "\".\"Table_" + QByteArray::number(t) +
                                   "\" \n   (\t\"ID\" NUMBER, \n\t\"NAME\" VARCHAR2(30 BYTE)\n   ) SEGMENT CREATION IMMEDIATE \n"
                                   "  TABLESPACE \"USERS\" ;\n";
            while (statement.size() < perTable)
                statement += other;
            f.write(statement);
        }
    }
    const qint64 written = QFile(path).size();
    const double before = bench::peakMemoryMB();
    const double cpuStart = bench::processCpuMs();
    const auto start = std::chrono::steady_clock::now();
    const TSqlFileContent found = ScanProbeSqlFile(path, {});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpuSeconds = std::max(1e-6, (bench::processCpuMs() - cpuStart) / 1000);
    std::printf("%12s %10s %10s %10s %8s %8s %14s %14s\n", "bytes", "seconds", "MB/s", "cpu MB/s", "users", "tables",
                "peak MB before", "peak MB after");
    std::printf("%12lld %10.3f %10.1f %10.1f %8lld %8lld %14.1f %14.1f\n", written, seconds, written / 1048576.0 / seconds,
                written / 1048576.0 / cpuSeconds, qint64(found.Users.size()), qint64(found.Tables.size()), before,
                bench::peakMemoryMB());
    return found.Tables.size() == tables && found.Users.size() == std::min(users, tables) ? 0 : 1;
}
