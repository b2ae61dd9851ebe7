// The SQL history at its full size (option SQLBuf as large as the list): a run of new text
// (SaveSQLLog: the index merged with the file as it is now, a free number found, the entry and
// the index written, the oldest entry's file removed), the close after a change made in the
// history list (SaveSQLLogIndex) and the merge of the index alone, at each size given. Medians
// of several runs, in milliseconds; the last line is the growth from the first size to the last.
// Usage: bench_sqllog [runs] [entries...]   (default 11 runs at 1000 and 10000 entries)

#include "core/zqoption.h"
#include "core/zqrunner.h"
#include "core/zqsqllog.h"
#include "core/zqsub.h"
#include "benchenv.h"
#include "benchtime.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

struct Figures {
    double save, close, merge;
};

// A history of n entries, listed newest first in an order unlike their numbers, as after a
// while of reuse.
void MakeHistory(int n)
{
    QDir(zqOption.TempDir).removeRecursively();
    QDir().mkpath(zqOption.TempDir);
    // A step prime to n visits every number once.
    const qint64 step = n % 7919 ? 7919 : 7907;
    QString index;
    for (int i = 0; i < n; ++i) {
        const QString name = QStringLiteral("SQLLOG%1.SQL").arg((i * step) % n + 1);
        QFile entry(SQLLogFile(name));
        entry.open(QIODevice::WriteOnly);
        entry.write("SELECT * FROM EMP WHERE EMPNO = 7369\r\n");
        index += name + QStringLiteral("\r\n");
    }
    WriteOwnTextFile(SQLLogIndexFile(), index, GetTextEncoding());
    LoadSQLLogIndex();
}

Figures Measure(int n, int runs)
{
    zqOption.SQLBuf = n;
    MakeHistory(n);
    std::vector<double> save, close, merge;
    for (int i = 0; i < runs; ++i) {
        save.push_back(bench::timed([i] { SaveSQLLog({QStringLiteral("SELECT %1 FROM DUAL").arg(i)}); }));
        // Two entries swapped in the history list, written when the program closes.
        SQLLogList.swapItemsAt(1, 2);
        close.push_back(bench::timed([] { SaveSQLLogIndex(); }));
        const QStringList base = SQLLogList;
        QStringList own = base;
        own.move(n / 2, 0);
        own.prepend(QStringLiteral("SQLLOG%1.SQL").arg(n + 1));
        QStringList now = base;
        now.removeAt(n / 3);
        merge.push_back(bench::timed([&] { MergeSQLLogIndex(base, own, now); }));
    }
    if (SQLLogList.size() != n)
        fprintf(stderr, "bench: %lld entries listed instead of %d\n", qlonglong(SQLLogList.size()), n);
    return {bench::median(save), bench::median(close), bench::median(merge)};
}

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int runs = argc > 1 ? std::max(atoi(argv[1]), 1) : 11;
    QList<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes << std::max(atoi(argv[i]), 3);
    if (sizes.isEmpty())
        sizes = {1000, 10000};
    LoadOption();

    printf("entries   run with new text   close after a change   merge alone   (ms, median of %d)\n", runs);
    QList<Figures> figures;
    for (int n : sizes) {
        figures << Measure(n, runs);
        printf("%7d   %17.2f   %20.2f   %11.2f\n", n, figures.last().save, figures.last().close, figures.last().merge);
    }
    if (figures.size() > 1)
        printf("growth %d -> %d: run x%.1f, close x%.1f, merge x%.1f\n", sizes.first(), sizes.last(),
               figures.last().save / figures.first().save, figures.last().close / figures.first().close,
               figures.last().merge / figures.first().merge);
    QDir(zqOption.TempDir).removeRecursively();
    return 0;
}
