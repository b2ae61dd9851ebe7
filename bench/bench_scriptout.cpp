// The script output of many selected objects: the connection window writes 10,000 procedures, whose
// script the test server answers with 2 KB each, once one file per object in folders per owner and
// kind, and once into one file. Printed are the wall and processor times of both runs, the
// processor time per object at a tenth of the objects (linear growth keeps it), and the memory the
// runs leave allocated.
// Usage: bench_scriptout [objects]

#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "controls/zqlistview.h"
#include "controls/zqstdctl.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "objects/fobject.h"
#include "tools/fsoption.h"
#include "app/zqdispatch.h"
#include "platform/zqdb.h"
#include "support/testserver.h"
#include "benchenv.h"
#include "benchtime.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QItemSelection>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace {

// The processor time of the process so far, user and system, in milliseconds.
double CpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int objects = argc > 1 ? atoi(argv[1]) : 10000;

    zqtest::TestServer server;
    server.Dictionary().User("SCOTT");
    const QString body = QStringLiteral("  X := X + 1; -- %1\r\n").arg(QString(40, u'x')).repeated(2048 / 64);
    server.On(QStringLiteral("SELECT TEXT FROM BENCH_SOURCE WHERE NAME = :NAME"))
        .Answers([&](const zqtest::Call& call) {
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet(QStringLiteral("TEXT VARCHAR2(4000)"),
                                             {{QStringLiteral("CREATE OR REPLACE PROCEDURE SCOTT.%1 IS\r\nBEGIN\r\n")
                                                   .arg(call.binds.value(QStringLiteral("NAME")).toString())
                                               + body + QStringLiteral("END;\r\n/\r\n")}});
            return reply;
        });
    RegisterEditor(51, {nullptr, [](TzqSession* owner, int, const QString&, const QString& name, QIODevice* stream,
                                    const QString&, const QString&) {
                            TADQuery* q = owner->OpenSQL(QStringLiteral("SELECT TEXT FROM BENCH_SOURCE WHERE NAME = :NAME"),
                                                         {name});
                            const QString text = q->Fields(0)->AsString();
                            q->Close();
                            stream->write(ScriptEncoding(stream).encode(text));
                        }});

    QTemporaryDir folder;
    QString target;
    bool oneScript = false;
    // The options dialog is confirmed with the folder or file of the run; the closing message too.
    SetDialogRunner([&](QDialog* d) {
        if (auto* o = qobject_cast<TfrmScriptOption*>(d)) {
            o->chkOneScript->setChecked(oneScript);
            o->chkOneScriptClick();
            o->chkDir->setChecked(!oneScript);
            o->txtDir->setText(target);
            return int(QDialog::Accepted);
        }
        return IDOK;
    });

    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    QApplication::processEvents();
    zqOption.Encoding = 2;
    ScriptOption.SameName = true;
    auto* w = new TfrmObject(QStringLiteral("ORCL"), QStringLiteral("SCOTT"), QStringLiteral("tiger"), 0);
    QApplication::processEvents();

    auto run = [&](int count, bool one, const QString& path) {
        std::vector<TzqListItem> items(count);
        for (int i = 0; i < count; ++i) {
            items[i].Caption = QStringLiteral("PROC_%1").arg(i);
            items[i].SubItems = {QStringLiteral("SCOTT"), QStringLiteral("PROCEDURE")};
            items[i].ImageIndex = 51;
        }
        w->lstObject->SetItems(std::move(items));
        w->lstObject->selectAll();
        QApplication::processEvents();
        oneScript = one;
        target = path;
        QAction* a = w->Action(QStringLiteral("actScript"));
        a->setEnabled(true);
        const double cpu = CpuMs();
        const double wall = bench::timed([&] { a->trigger(); });
        return std::pair{wall, CpuMs() - cpu};
    };

    printf("script output of %d procedures of 2 KB:\n", objects);
    const double before = bench::allocatedBytes();
    const auto [smallFiles, smallFilesCpu] = run(objects / 10, false, folder.filePath(QStringLiteral("small/")));
    const auto [files, filesCpu] = run(objects, false, folder.filePath(QStringLiteral("files/")));
    const auto [smallOne, smallOneCpu] = run(objects / 10, true, folder.filePath(QStringLiteral("small.sql")));
    const auto [one, oneCpu] = run(objects, true, folder.filePath(QStringLiteral("all.sql")));
    w->lstObject->Clear();
    QApplication::processEvents();
    // The processor time (user and system, all threads) says more than the wall time on a busy
    // machine.
    printf("  one file per object, in folders: %8.1f ms, %8.1f ms processor (%.3f ms per object; %.3f at a tenth)\n",
           files, filesCpu, filesCpu / objects, smallFilesCpu / (objects / 10));
    printf("  one file for all:                %8.1f ms, %8.1f ms processor (%.3f ms per object; %.3f at a tenth)\n",
           one, oneCpu, oneCpu / objects, smallOneCpu / (objects / 10));
    Q_UNUSED(smallFiles);
    Q_UNUSED(smallOne);
    printf("  left allocated after the runs: %.1f MB; peak resident %.1f MB\n",
           (bench::allocatedBytes() - before) / 1048576.0, bench::peakMemoryMB());
    w->parentWidget()->close();
    return 0;
}
