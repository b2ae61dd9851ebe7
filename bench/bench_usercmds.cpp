// The user-command and report definition folders at their largest: 2,000 command files and 2,000
// definitions, listed and sorted as the main window's menus and the two editors list them, and
// both menus rebuilt; the report editor's tabs listed as it opens and again while it is shown.
// Prints the mean time of each. Aim: under 50 ms each, so that the menus refresh after a save
// without a visible pause.
// Usage: bench_usercmds [files, 2000 by default] [rounds, 5 by default]

#include "app/zqdoc.h"
#include "controls/zqtabstrip.h"
#include "benchenv.h"
#include "core/zqsub.h"
#include "main/fmain.h"
#include "objects/zqxlsreport.h"
#include "tools/fusrcmd.h"
#include "tools/fxlssetup.h"
#include "tools/zqcmddoc.h"
#include "tools/zqrepdefdoc.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMenu>
#include <cstdio>
#include <functional>

namespace {

double MeanMs(int rounds, const std::function<void()>& f)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        f();
    return double(timer.nsecsElapsed()) / 1e6 / rounds;
}

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    const int files = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 2000;
    const int rounds = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;

    QDir().mkpath(UserCommandFolder());
    QDir().mkpath(QFileInfo(ReportDefinitionFile(QStringLiteral("x"))).path());
    for (int i = 0; i < files; ++i) {
        TUserCommandDoc c;
        c.Seq = (i * 7919) % 97 - 40;
        c.Name = QStringLiteral("命令_%1").arg(i);
        c.ShortCut = i < 12 ? 0x4000 + 0x70 + i : 0;
        c.SQL = QStringLiteral("SELECT *\nFROM &1.&0\nWHERE ROWNUM <= %1\n").arg(i);
        UserCommandDocument(c).Save(UserCommandFolder() + c.Name + QStringLiteral(".cmd"));
        TReportDefinition d;
        d.BodyTop = 3;
        d.BodyCount = 20;
        d.Kind = i % kReportKindCount;
        d.OutputType = i % 2;
        for (int row = 1; row <= 10; ++row)
            d.Rows[rgBody1].append({QString::number(row), QStringLiteral("2"), QStringLiteral("连号")});
        ReportDefinitionDocument(d).Save(ReportDefinitionFile(QStringLiteral("定义_%1").arg(i)));
    }

    qsizetype listed = 0;
    const double commands = MeanMs(rounds, [&] { listed += ReadUserCommandList(UserCommandFolder()).size(); });
    const double reports = MeanMs(rounds, [&] {
        listed += ReadReportList(QFileInfo(ReportDefinitionFile(QStringLiteral("x"))).path() + QLatin1Char('/')).size();
    });
    TfrmMain main;
    const double commandMenu = MeanMs(rounds, [&] { main.SetCommandList(); });
    const double reportMenu = MeanMs(rounds, [&] { main.SetReportList(); });
    TfrmUserCommand commandEditor;
    const double commandEditorList = MeanMs(rounds, [&] { commandEditor.ListUserCommands(); });
    // The report editor lists its tabs before it shows, then again after each save while shown.
    TfrmXLSSetup reportEditor;
    const double reportEditorOpen = MeanMs(1, [&] { reportEditor.ListReportDefinitions(); });
    const double reportEditorShow = MeanMs(1, [&] {
        reportEditor.show();
        QCoreApplication::processEvents();
    });
    const double reportEditorList = MeanMs(rounds, [&] {
        reportEditor.ListReportDefinitions();
        QCoreApplication::processEvents();
    });

    std::printf("%d commands and %d definitions, %d rounds:\n"
                "  command list and sort %.2f ms, report list %.2f ms\n"
                "  command menu %.2f ms, report menu %.2f ms\n"
                "  command editor list %.2f ms; report editor tabs listed %.2f ms, shown %.2f ms, listed again "
                "while shown %.2f ms\n",
                files, files, rounds, commands, reports, commandMenu, reportMenu, commandEditorList, reportEditorOpen,
                reportEditorShow, reportEditorList);
    const bool complete = listed == qsizetype(2) * files * rounds && commandEditor.lstCommand->count() == files &&
                          reportEditor.tabReport->count() == files &&
                          main.mnuCommandMenu->actions().size() == files + 2;
    return complete ? 0 : 1;
}
