// The editor commands and the menus built from files: Replace All of 100,000 occurrences in a
// 5 MB script (aim: under a second, one undo step) and the user-command menu from 1,000 command
// files (aim: under 200 ms). Prints the median of a few runs.
// Usage: bench_editcmds [occurrences, 100000 by default] [command files, 1000 by default]

#include "app/zqdoc.h"
#include "benchtime.h"
#include "controls/zqeditcmd.h"
#include "controls/zqmemo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// About 5 MB of SQL holding exactly `hits` occurrences of "EMPNO".
QString Script(int hits)
{
    const QString line = QStringLiteral("SELECT EMPNO, ENAME, SAL FROM SCOTT.EMP -- 员工\n");
    QString text;
    text.reserve(hits * line.size());
    for (int i = 0; i < hits; ++i)
        text += line;
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);

    const int hits = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    const int files = argc > 2 ? std::max(1, atoi(argv[2])) : 1000;
    const QString text = Script(hits);
    std::printf("script: %.1f MB, %d occurrences\n", text.toUtf8().size() / 1048576.0, hits);
    TzqMemo memo;
    memo.resize(1000, 700);
    memo.show();
    std::vector<double> replace;
    for (int run = 0; run < 3; ++run) {
        memo.setText(text);
        memo.ClearUndo();
        int count = 0;
        replace.push_back(bench::timed([&] { count = ReplaceAllText(memo, QStringLiteral("empno"), QStringLiteral("EMP_NO"), false); }));
        EditCommandsOf(&memo)->Undo();
        if (count != hits || memo.text() != text) {
            std::printf("FAILED: %d replacements, undo %s\n", count, memo.text() == text ? "whole" : "partial");
            return 1;
        }
    }
    std::printf("Replace All, %d occurrences %13.1f ms (aim < 1000 at 100,000)\n", hits, bench::median(replace));

    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/USERCMD/");
    QDir().mkpath(folder);
    for (int i = 0; i < files; ++i) {
        QFile f(folder + QStringLiteral("命令%1.cmd").arg(i, 4, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZQDOC ZQDOC-VERSION=\"2\"><USERCMD SEQ=\"%1\" "
                               "SHORTCUT=\"0\" DIALOG=\"0\" SQLWINDOW=\"0\" ERROR=\"0\" SQL=\"SELECT * FROM &amp;NAME WHERE ROWNUM &lt; 10\"/></ZQDOC>\n")
                    .arg(1000 - i % 37)
                    .toUtf8());
    }
    std::vector<double> list;
    for (int run = 0; run < 5; ++run)
        list.push_back(bench::timed([&] {
            if (ReadUserCommandList(folder).size() != files)
                std::printf("FAILED: not every command listed\n");
        }));
    std::printf("command menu from %d files %15.1f ms (aim < 200 at 1,000)\n", files, bench::median(list));
    return 0;
}
