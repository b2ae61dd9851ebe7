// The query result frame over 1,000,000 rows of 10 columns from the scripted test server, shown
// offscreen. Prints in milliseconds: the first screen painted after Prepare and Open (the first
// rowset is fetched inside); fetching everything and painting the last screen; the re-query of a
// title click's sort, to its first screen; the clipboard text of every record (one buffer) and
// the .xlsx output of every record (constant-memory mode). Memory: bytes held per record after
// the fetch against the raw size of its values, and what the workbook output left allocated.

#include "benchenv.h"
#include "benchtime.h"
#include "factrows.h"

#include "core/zqoption.h"
#include "frames/rdata.h"
#include "platform/zqdb.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHeaderView>
#include <QTemporaryDir>
#include <cstdio>
#include <malloc.h>

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    zqtest::TestServer server;
    TADConnection db;
    db.Params().Add("User_Name=bench");
    db.Open();
    const qint64 rows = argc > 1 ? QString(argv[1]).toLongLong() : 1000000;
    const QString sql = bench::factsQuery(server, rows);
    // The sorted re-query is answered with the same rows.
    server.OnMatch("^SELECT \\* FROM FACTS WHERE ROWNUM <= \\d+\\s+ORDER BY")
        .Returns(zqtest::ResultSet::Generated(
            "ID NUMBER(10) NOT NULL, QTY NUMBER(9), PRICE NUMBER(12,2), RATE BINARY_DOUBLE, CODE VARCHAR2(10), "
            "NAME VARCHAR2(20), CITY VARCHAR2(12), CREATED DATE, UPDATED DATE, DUE DATE",
            rows, bench::generateFact));
    zqOption.UpdateMode = false;
    zqOption.AddStripe = true;
    zqOption.ShowNull = true;
    zqOption.DataColWidthV = 30;

    QWidget host;
    host.resize(1200, 700);
    auto* frame = new TfraData(nullptr, &host);
    frame->resize(host.size());
    frame->qryData->SetConnection(&db);
    host.show();
    QApplication::processEvents();

    auto paint = [&] {
        frame->grdData1->viewport()->repaint();
        frame->grdData1->horizontalHeader()->viewport()->repaint();
    };
    const double before = bench::allocatedBytes();
    const double first = bench::timed([&] {
        frame->SetSQL(sql);
        frame->Prepare();
        frame->Open();
        paint();
    });
    const double last = bench::timed([&] {
        frame->btnLastClick();
        paint();
    });
    const double perRecord = (bench::allocatedBytes() - before) / double(rows);
    if (frame->qryData->RecordCount() != rows) {
        std::fprintf(stderr, "fetched %d of %lld records\n", frame->qryData->RecordCount(), rows);
        return 1;
    }
    const double sort = bench::timed([&] {
        frame->TitleClick(0);
        paint();
    });
    frame->btnLastClick();

    QString text;
    const double copy = bench::timed([&] {
        text = frame->ResultText(true, false);
        QApplication::clipboard()->setText(text);
    });
    if (text.count(QLatin1Char('\n')) != rows + 1) {
        std::fprintf(stderr, "copied %lld lines\n", qint64(text.count(QLatin1Char('\n'))));
        return 1;
    }
    text.clear();
    text.squeeze();
    QApplication::clipboard()->clear();

    QTemporaryDir dir;
    const QString book = dir.path() + "/facts.xlsx";
    int written = 0, total = 0;
    const double beforeBook = bench::allocatedBytes();
    const double xlsx = bench::timed([&] { frame->WriteWorkbook(book, QString(), QString(), 0, 0, written, total); });
    const double bookGrowth = bench::allocatedBytes() - beforeBook;

    std::printf("rows %lld, 10 columns\n", rows);
    std::printf("first screen          %10.1f ms\n", first);
    std::printf("fetch all, last screen%10.1f ms\n", last);
    std::printf("sort re-query         %10.1f ms\n", sort);
    std::printf("clipboard copy        %10.1f ms\n", copy);
    std::printf("xlsx output           %10.1f ms  (%lld bytes, %d records)\n", xlsx, qint64(QFileInfo(book).size()),
                written);
    std::printf("memory per record     %10.1f bytes  (raw values %.1f bytes)\n", perRecord, bench::rawBytes(rows));
    std::printf("left by the workbook  %10.1f MB\n", bookGrowth / 1048576.0);
    return 0;
}
