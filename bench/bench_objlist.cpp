// The connection window's object list with a large schema: the window lists the objects of a user
// node from the scripted test server (query, conversion, fill and sort by name, as a list opens),
// sorts them by a column header, and lists them again for a find-box text (the pattern bound, the
// server filtering). Each step prints the median time on the clock, the best, and the median
// processor time of the process (the window's thread and the database call's together), at a
// tenth of the rows and at all of them, and how the times grow between the two.
// Usage: bench_objlist [rows] [runs]

#include "main/fmain.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "platform/recordstore.h"
#include "controls/zqlistview.h"
#include "objects/fobject.h"
#include "support/testserver.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTreeWidget>
#include "benchenv.h"
#include "benchtime.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

namespace {

using bench::median;
using bench::timed;

// What the server does with a LIKE pattern.
QRegularExpression likePattern(const QString& pattern)
{
    QString rx;
    for (QChar c : pattern)
        rx += c == u'%' ? QStringLiteral(".*") : c == u'_' ? QStringLiteral(".") : QRegularExpression::escape(c);
    return QRegularExpression(QRegularExpression::anchoredPattern(rx));
}

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int largest = argc > 1 ? atoi(argv[1]) : 1000000;
    const int runs = argc > 2 ? atoi(argv[2]) : 5;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    // All objects of a schema, as the general layout reads them. The server writes the rows into
    // the fetch as a driver does (text as UTF-8, dates as microseconds): what the list does with
    // them is measured, not a conversion of the test's own values.
    static const char* const types[] = {"TABLE", "INDEX", "VIEW", "PACKAGE", "PACKAGE BODY", "TRIGGER", "SEQUENCE"};
    struct Object {
        QByteArray name;
        int type;
        qint64 created, changed;
    };
    // The schema of a round.
    std::shared_ptr<std::vector<Object>> objects;
    const auto makeSchema = [&](int rows) {
        objects = std::make_shared<std::vector<Object>>();
        objects->reserve(rows);
        const qint64 created = zq::ToMicros(QDate(2020, 1, 1), QTime(8, 0));
        for (int i = 0; i < rows; ++i) {
            const QByteArray type(types[i % 7]);
            objects->push_back({"OBJ_" + type.left(3) + '_' + QByteArray::number((i * 7919LL) % rows), i % 7,
                                created + i * 60000000LL, created + i * 90000000LL});
        }
    };

    zqtest::TestServer server;
    server.Dictionary().User("SCOTT");
    const QString columns = "OBJECT_TYPE VARCHAR2(19), OBJECT_NAME VARCHAR2(128), OWNER VARCHAR2(30), "
                            "OBJECT_TYPE VARCHAR2(19), STATUS VARCHAR2(1), CREATED DATE, LAST_DDL_TIME DATE";
    server.OnMatch("FROM ALL_OBJECTS WHERE OWNER LIKE 'SCOTT' AND OBJECT_NAME LIKE").Answers([&](const zqtest::Call& call) {
        // The rows whose names match the pattern; "%" matches all, as a server skips the test.
        const QString pattern = call.binds.value("NAME").toString();
        auto matching = std::make_shared<std::vector<int>>();
        matching->reserve(objects->size());
        if (pattern == QLatin1String("%")) {
            matching->resize(objects->size());
            std::iota(matching->begin(), matching->end(), 0);
        } else {
            const QRegularExpression like = likePattern(pattern);
            for (size_t i = 0; i < objects->size(); ++i)
                if (like.match(QString::fromLatin1((*objects)[i].name)).hasMatch())
                    matching->push_back(int(i));
        }
        zqtest::Reply reply;
        reply.result = zqtest::ResultSet::Generated(
            columns, qint64(matching->size()), [objects, matching](qint64 r, zq::RowBuilder& out) {
                const int i = (*matching)[size_t(r)];
                const Object& o = (*objects)[size_t(i)];
                const char* type = types[o.type];
                out.setUtf8(0, type, qsizetype(strlen(type)));
                out.setUtf8(1, o.name.constData(), o.name.size());
                out.setUtf8(2, "SCOTT", 5);
                out.setUtf8(3, type, qsizetype(strlen(type)));
                out.setUtf8(4, i % 50 ? " " : "*", 1);
                out.setMicros(5, o.created);
                out.setMicros(6, o.changed);
            });
        return reply;
    });

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    QApplication::processEvents();
    zqOption.ShowLevel1 = zqOption.Find = zqOption.FindAuto = true;
    zqOption.TreeData = false;
    makeSchema(std::max(1, largest / 10));
    auto* w = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    QTreeWidgetItem* scott = w->lstTree->topLevelItem(0)->child(0);
    w->lstTree->setCurrentItem(scott);
    QApplication::processEvents();

    // Each step's time on the clock, and the processor time of all the process's threads.
    const auto step = [](std::vector<double>& wall, std::vector<double>& cpu, const std::function<void()>& f) {
        const double before = bench::processCpuMs();
        wall.push_back(timed(f));
        cpu.push_back(bench::processCpuMs() - before);
    };
    std::vector<double> fillTimes, sortTimes, findTimes;
    for (const int rows : {std::max(1, largest / 10), largest}) {
        if (int(objects->size()) != rows)
            makeSchema(rows);
        std::vector<double> fillAll, sortByDate, find, fillCpu, sortCpu, findCpu;
        int shown = 0, found = 0;
        for (int run = 0; run < runs; ++run) {
            w->cmbFind->setEditText(QString());
            w->lstObject->SetSortID(1); // by name, as a list opens
            step(fillAll, fillCpu, [&] { w->ShowObject(false); });
            shown = w->lstObject->Count();
            // Two clicks on the update-time header: newest first.
            QHeaderView* header = w->lstObject->header();
            step(sortByDate, sortCpu, [&] {
                emit header->sectionClicked(5);
                emit header->sectionClicked(5);
                QApplication::processEvents();
            });
            w->cmbFind->setEditText("PAC_1");
            step(find, findCpu, [&] { w->ShowObject(false); });
            found = w->lstObject->Count();
        }
        printf("connection window object list, %d rows, median (best) of %d runs:\n", shown, runs);
        printf("  query, fill and sort   %8.1f ms (%.1f; processor %.1f)\n", median(fillAll), bench::best(fillAll),
               median(fillCpu));
        printf("  sort by update time    %8.1f ms (%.1f; processor %.1f; two header clicks)\n", median(sortByDate),
               bench::best(sortByDate), median(sortCpu));
        printf("  find %%PAC_1%% (%6d)  %8.1f ms (%.1f; processor %.1f)\n", found, median(find), bench::best(find),
               median(findCpu));
        fillTimes.push_back(median(fillAll));
        sortTimes.push_back(median(sortByDate));
        findTimes.push_back(median(find));
    }
    printf("growth from %d to %d rows (linear: 10x): fill %.1fx, sort %.1fx, find %.1fx\n", std::max(1, largest / 10),
           largest, fillTimes[1] / fillTimes[0], sortTimes[1] / sortTimes[0], findTimes[1] / findTimes[0]);
    printf("  peak memory            %8.1f MB\n", bench::peakMemoryMB());
    w->parentWidget()->close();
    return 0;
}
