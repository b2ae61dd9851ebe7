// The connection window's object list with a large schema: the window lists the objects of a user
// node from the scripted test server (query, conversion, fill and sort), sorts them by a column
// header, and lists them again for a find-box text (the pattern bound, the server filtering).
// Usage: bench_objlist [rows] [runs]

#include "app/fmain.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "controls/zqcomctrls.h"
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
#include <functional>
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
    const int rows = argc > 1 ? atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? atoi(argv[2]) : 5;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    // All objects of a schema, as the general layout reads them.
    static const char* const types[] = {"TABLE", "INDEX", "VIEW", "PACKAGE", "PACKAGE BODY", "TRIGGER", "SEQUENCE"};
    std::vector<QVariantList> records;
    records.reserve(rows);
    const QDateTime created(QDate(2020, 1, 1), QTime(8, 0));
    for (int i = 0; i < rows; ++i) {
        const QString type = QLatin1String(types[i % 7]);
        records.push_back({type, QStringLiteral("OBJ_%1_%2").arg(type.left(3)).arg((i * 7919) % rows), "SCOTT", type,
                           i % 50 ? " " : "*", created.addSecs(i * 60), created.addSecs(i * 90)});
    }

    zqtest::TestServer server;
    server.Dictionary().User("SCOTT");
    const QString columns = "OBJECT_TYPE VARCHAR2(19), OBJECT_NAME VARCHAR2(128), OWNER VARCHAR2(30), "
                            "OBJECT_TYPE VARCHAR2(19), STATUS VARCHAR2(1), CREATED DATE, LAST_DDL_TIME DATE";
    server.OnMatch("FROM ALL_OBJECTS WHERE OWNER LIKE 'SCOTT' AND OBJECT_NAME LIKE").Answers([&](const zqtest::Call& call) {
        const QRegularExpression like = likePattern(call.binds.value("NAME").toString());
        std::vector<QVariantList> matching;
        for (const QVariantList& record : records)
            if (like.match(record[1].toString()).hasMatch())
                matching.push_back(record);
        zqtest::Reply reply;
        reply.result = zqtest::ResultSet(columns, std::move(matching));
        return reply;
    });

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    QApplication::processEvents();
    zqOption.ShowLevel1 = zqOption.Find = zqOption.FindAuto = true;
    zqOption.TreeData = false;
    auto* w = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
    QTreeWidgetItem* scott = w->lstTree->topLevelItem(0)->child(0);
    w->lstTree->setCurrentItem(scott);
    QApplication::processEvents();

    std::vector<double> fillAll, sortByDate, find;
    int shown = 0, found = 0;
    for (int run = 0; run < runs; ++run) {
        w->cmbFind->setEditText(QString());
        fillAll.push_back(timed([&] { w->ShowObject(false); }));
        shown = w->lstObject->Count();
        // Two clicks on the update-time header: newest first.
        QHeaderView* header = w->lstObject->header();
        sortByDate.push_back(timed([&] {
            emit header->sectionClicked(5);
            emit header->sectionClicked(5);
            QApplication::processEvents();
        }));
        w->cmbFind->setEditText("PAC_1");
        find.push_back(timed([&] { w->ShowObject(false); }));
        found = w->lstObject->Count();
    }
    printf("connection window object list, %d rows, median (best) of %d runs:\n", shown, runs);
    printf("  query, fill and sort   %8.1f ms (%.1f)\n", median(fillAll), bench::best(fillAll));
    printf("  sort by update time    %8.1f ms (%.1f; two header clicks)\n", median(sortByDate), bench::best(sortByDate));
    printf("  find %%PAC_1%% (%6d)  %8.1f ms (%.1f)\n", found, median(find), bench::best(find));
    printf("  peak memory            %8.1f MB\n", bench::peakMemoryMB());
    w->parentWidget()->close();
    return 0;
}
