// The template window on a large template file: entries in 200 categories, each entry including
// two entries of the next category, and a find text held by the entries of the first two
// categories (1 % of them at 20,000), which every entry of the first category reaches through its
// includes. Prints the time to load the file and build the tree, to filter the tree by the find
// text, and to assemble the entry with the most includes into the editor, at half, full and double
// size, so that the growth shows. Aims at 20,000 entries: load and tree under 200 ms, filter under
// 500 ms, each linear in the entry count.
// Usage: bench_template [entries, 20000 by default]

#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqsub.h"
#include "tools/ftmplate.h"

#include "benchenv.h"
#include "benchtime.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstdio>

namespace {

constexpr int kCategories = 200;

QByteArray TemplateFile(int entries)
{
    const int perCategory = std::max(1, entries / kCategories);
    QString text;
    text.reserve(qsizetype(entries) * 120);
    for (int c = 0; c < kCategories; ++c) {
        text += QStringLiteral("%%%分类 %1\r\n").arg(c);
        for (int i = 0; i < perCategory; ++i) {
            text += QStringLiteral("【 E%1_%2 】 条目 %2\r\n").arg(c).arg(i);
            text += QStringLiteral("SELECT COL%1, '值' FROM TABLE_%2 { 条件 }\r\n").arg(i).arg(c);
            if (c < 2)
                text += QStringLiteral("  WHERE FINDME = 1\r\n");
            if (c + 1 < kCategories)
                text += QStringLiteral("  UNION <E%1_%2> <e%1_%3>\r\n").arg(c + 1).arg(i).arg((i + 1) % perCategory);
        }
    }
    return "\xEF\xBB\xBF" + text.toUtf8();
}

void Run(int entries)
{
    QTemporaryDir folder;
    ProgramFolder = folder.path() + QLatin1Char('/');
    {
        QFile file(ProgramFolder + QStringLiteral("big.tpl"));
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(TemplateFile(entries));
    }
    std::printf("%d entries:\n", entries);
    TfrmTemplate* w = nullptr;
    const double open = bench::timed([&] { w = TfrmTemplate::ShowWindow(QString()); });
    std::printf("  %-40s %9.1f ms\n", "open: load the file, build the tree", open);
    std::vector<double> loads, filters;
    int kept = 0;
    for (int round = 0; round < 5; ++round) {
        w->txtFind->clear();
        loads.push_back(bench::timed([&] { w->LoadTemplateFile(); }));
        w->txtFind->setText(QStringLiteral("FINDME"));
        filters.push_back(bench::timed([&] { w->BuildTemplateTree(); }));
        kept = 0;
        for (QTreeWidgetItemIterator it(w->lstTemplate); *it; ++it)
            kept += (*it)->parent() ? 1 : 0;
    }
    std::printf("  %-40s %9.1f ms\n", "load and tree", bench::median(loads));
    std::printf("  %-40s %9.1f ms  (%d entries kept)\n", "filter and tree", bench::median(filters), kept);
    std::vector<double> only;
    for (int round = 0; round < 5; ++round)
        only.push_back(bench::timed([&] { w->Template().Filter(QStringLiteral("FINDME")); }));
    std::printf("  %-40s %9.1f ms\n", "filter alone, without the tree", bench::median(only));

    QTreeWidgetItem* deepest = nullptr;
    for (QTreeWidgetItemIterator it(w->lstTemplate); *it && !deepest; ++it)
        if ((*it)->parent())
            deepest = *it;
    QStringList lines;
    const double assemble = bench::timed([&] { lines = w->AssembleTemplate(deepest); });
    const double show = bench::timed([&] {
        w->lstTemplate->setCurrentItem(deepest);
        w->lstTemplateChange();
    });
    std::printf("  %-40s %9.1f ms  (%lld lines)\n", "assemble the deepest entry", assemble, qlonglong(lines.size()));
    std::printf("  %-40s %9.1f ms\n", "assemble and show it", show);
    std::printf("  %-40s %9.1f MB\n", "peak memory", bench::peakMemoryMB());
    w->close();
    delete w;
}

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int entries = argc > 1 ? std::max(kCategories, atoi(argv[1])) : 20000;
    for (int n : {entries / 2, entries, entries * 2})
        Run(n);
    return 0;
}
