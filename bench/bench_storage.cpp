// The storage frame of a large partitioned table: a table of n range partitions with 4
// subpartitions each, read from the scripted test server. Times the load (Init, ShowDefine, Save),
// one keystroke in the unchanged partition grid, reading the controls into a description (Spec,
// part of every generator's time), IsCreate, the CREATE clauses and, after renaming 100
// partitions, the re-create decision and the partition statements; for n/10 and n, to show how
// each grows with the partition count (linear: at most 13 times for ten times the partitions).
// Usage: bench_storage [partitions] [runs]

#include "main/fmain.h"
#include "app/zqforms.h"
#include "controls/zqgrid.h"
#include "controls/zqstdctl.h"
#include "core/zqclient.h"
#include "core/zqsub.h"
#include "frames/rstorage.h"
#include "objects/fobject.h"
#include "platform/registrystore.h"
#include "support/testserver.h"

#include <QApplication>
#include <QVBoxLayout>
#include "benchenv.h"
#include "benchtime.h"

#include <cstdio>

namespace {

using bench::median;
using bench::timed;

class TableEditor : public TzqForm {
public:
    explicit TableEditor(TzqSession* owner) : TzqForm(owner)
    {
        SetObjType(45);
        auto* layout = new QVBoxLayout(this);
        fraStorage = new TfraStorage(this);
        layout->addWidget(fraStorage);
        Loaded();
    }
    TfraStorage* fraStorage;
};

// Answers the frame's partition and subpartition queries for a table of n partitions.
void Serve(zqtest::TestServer& server, int n)
{
    const TStorageQueries q = StorageQueries(45, 110200);
    std::vector<QVariantList> parts;
    std::vector<QVariantList> subs;
    parts.reserve(size_t(n));
    subs.reserve(size_t(n) * 4);
    for (int i = 1; i <= n; ++i) {
        const QString name = QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0'));
        parts.push_back({name, QString::number(i * 100), 10, 40, 1, 255, "USERS", 64, 1024, 1, 2147483645, 0, 1, 1,
                         "DEFAULT"});
        for (int s = 1; s <= 4; ++s)
            subs.push_back({name, name + QStringLiteral("_S%1").arg(s), QString(), "USERS"});
    }
    server.On(q.PartHeader).Returns("PARTITIONING_TYPE VARCHAR2(9), SUBPARTITIONING_TYPE VARCHAR2(9)",
                                    {{"RANGE", "HASH"}});
    server.On(q.PartItem).Returns("COLUMN_NAME VARCHAR2(30)", {{"D"}});
    server.On(q.SubPartItem).Returns("COLUMN_NAME VARCHAR2(30)", {{"H"}});
    server.On(q.Partition).Returns(
        "PARTITION_NAME VARCHAR2(30), HIGH_VALUE VARCHAR2(100), PCT_FREE NUMBER, PCT_USED NUMBER, INI_TRANS NUMBER, "
        "MAX_TRANS NUMBER, TABLESPACE_NAME VARCHAR2(30), INITIAL NUMBER, NEXT NUMBER, MIN_EXTENT NUMBER, "
        "MAX_EXTENT NUMBER, PCT_INCREASE NUMBER, FREELISTS NUMBER, FREELIST_GROUPS NUMBER, BUFFER_POOL VARCHAR2(7)",
        parts);
    server.On(q.SubPartition).Returns(
        "PARTITION_NAME VARCHAR2(30), SUBPARTITION_NAME VARCHAR2(30), HIGH_VALUE VARCHAR2(100), "
        "TABLESPACE_NAME VARCHAR2(30)",
        subs);
    server.On(q.IdxPart).Returns("LOCALITY VARCHAR2(6)");
}

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int partitions = argc > 1 ? atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? atoi(argv[2]) : 5;
    OciClientVersion = 1102000000;

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    QApplication::processEvents();

    printf("storage frame of a range/hash partitioned table, 4 subpartitions each, median of %d runs:\n", runs);
    printf("%11s %10s %10s %10s %10s %12s %12s %10s\n", "partitions", "load", "keystroke", "Spec", "IsCreate",
           "CREATE", "IsCreate(*)", "ALTER P(*)");
    for (const int n : {partitions / 10, partitions}) {
        zqtest::TestServer server;
        server.SetVersion("11.2.0.2.0");
        Serve(server, n);
        auto* conn = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
        std::vector<double> spec, load, isCreate, create, isCreateRenamed, alterP, keystroke;
        int lines = 0, statements = 0;
        for (int run = 0; run < runs; ++run) {
            auto* editor = new TableEditor(conn->Session());
            TfraStorage* f = editor->fraStorage;
            load.push_back(timed([&] {
                f->Init("SCOTT", "SALES");
                f->ShowDefine();
                f->Save();
            }));
            TzqStringGrid* g = f->grdPartition;
            // One keystroke into the unchanged grid, near its end: the change test walks it all.
            editor->SetModified(false);
            keystroke.push_back(timed([&] { g->SetEditText(pcPctFree, n - 1, QStringLiteral("12")); }));
            g->SetCells(pcPctFree, n - 1, QStringLiteral("10"));
            spec.push_back(timed([&] { f->Spec(); }));
            bool recreate = false;
            isCreate.push_back(timed([&] { recreate = f->IsCreate(); }));
            QStringList source;
            create.push_back(timed([&] { f->GetSourceCreate(source); }));
            lines = int(source.size());
            // Rename 100 partitions spread over the table.
            for (int i = 0; i < 100; ++i) {
                const int row = 1 + i * (n / 100);
                g->SetCells(0, row, g->Cells(0, row) + QStringLiteral("_R"));
            }
            isCreateRenamed.push_back(timed([&] { recreate = f->IsCreate(); }));
            QStringList alter;
            alterP.push_back(timed([&] { f->GetSourceAlterP(alter); }));
            statements = int(alter.count(QStringLiteral("/")));
            if (recreate)
                printf("unexpected re-create\n");
            editor->SetModified(false);
            editor->parentWidget()->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        printf("%11d %7.1f ms %7.1f ms %7.1f ms %7.1f ms %7.1f ms %9.1f ms %9.1f ms   (%d lines, %d statements)\n",
               n, median(load), median(keystroke), median(spec), median(isCreate), median(create),
               median(isCreateRenamed), median(alterP), lines, statements);
        conn->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    printf("(*) after renaming 100 partitions\n");
    return 0;
}
