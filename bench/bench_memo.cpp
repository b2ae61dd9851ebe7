// Opens a large SQL script in the code editor, colours all of it, and types into it at the end,
// in the middle and at the start, each on a freshly opened text (where a user clicks and types
// first); prints the time of each step (keys: the first, the median of 20 and the slowest) and
// the peak memory. Aims: opening and colouring under a second, a key (typed, deleted, a line
// break, an input-method commit) under 5 ms at any position and any size up to 50 MB.
// Usage: bench_memo [megabytes ...; 5 by default, e.g. 1 5 20 50]

#include "core/zqsub.h"
#include "controls/zqmemo.h"

#include <QApplication>
#include <QInputMethodEvent>
#include "benchenv.h"
#include "benchtime.h"
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString script(qsizetype bytes)
{
    const QString block = QStringLiteral(
        "-- 查询每个部门的员工\n"
        "SELECT E.EMPNO, E.ENAME, D.DNAME, 'text with -- no comment' AS NOTE\n"
        "  FROM EMP E, DEPT D /* join\n"
        "   on the department */\n"
        " WHERE E.DEPTNO = D.DEPTNO AND E.SAL > 1000\n"
        " ORDER BY E.ENAME;\n"
        "BEGIN\n"
        "  UPDATE EMP SET SAL = SAL * 1.1 WHERE \"Job\" = 'CLERK';\n"
        "  COMMIT;\n"
        "END;\n"
        "/\n");
    const qsizetype blockBytes = block.toUtf8().size();
    return block.repeated((bytes + blockBytes - 1) / blockBytes);
}

void print(const char* step, double ms)
{
    std::printf("%-44s %9.2f ms\n", step, ms);
}

void run(int megabytes)
{
    const QString text = script(qsizetype(megabytes) * 1024 * 1024);

    TzqMemo memo;
    TzqMemoProp prop;
    prop.ReserveWordList = {"AND", "AS", "BEGIN", "BY", "COMMIT", "END", "FROM", "ORDER", "SELECT", "SET", "UPDATE", "WHERE"};
    prop.AssignTo(memo);
    memo.resize(1000, 700);
    memo.show();
    QCoreApplication::processEvents();
    int changes = 0;
    QObject::connect(&memo, &QsciScintilla::textChanged, [&] { ++changes; });

    std::printf("code editor, %d MB script (machine load %.1f):\n", megabytes, bench::loadAverage());
    QElapsedTimer t;
    t.start();
    memo.setText(text);
    const double open = t.nsecsElapsed() / 1e6;
    print("open", open);

    t.restart();
    memo.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
    const double colour = t.nsecsElapsed() / 1e6;
    print("colour all of it", colour);
    print("open and colour", open + colour);

    // Each key is sent and painted: the first, the median of 20 and the slowest.
    const auto press = [&](int key, const QString& keyText) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, keyText);
        QCoreApplication::sendEvent(&memo, &e);
    };
    const auto perKey = [&](const char* what, const std::function<void(int)>& key) {
        std::vector<double> times;
        for (int i = 0; i < 20; ++i) {
            t.restart();
            key(i);
            QCoreApplication::processEvents();
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("%-44s %9.2f ms  (first %.2f, slowest %.2f)\n", what, bench::median(times), times.front(),
                    *std::max_element(times.begin(), times.end()));
    };
    const auto typing = [&](int i) { press(Qt::Key_A + i % 26, QString(QChar('a' + i % 26))); };
    // The text as a user opens it, the caret at a row, painted.
    const auto openAt = [&](int row) {
        memo.setText(text);
        memo.SetRowCol(row, 0);
        QCoreApplication::processEvents();
    };

    t.restart();
    memo.SetRowCol(memo.lines() - 1, 0);
    QCoreApplication::processEvents();
    print("go to the end and paint", t.nsecsElapsed() / 1e6);
    const int before = changes;
    perKey("a key typed at the end", typing);
    perKey("Backspace at the end", [&](int) { press(Qt::Key_Backspace, QString()); });
    perKey("Enter at the end", [&](int) { press(Qt::Key_Return, QStringLiteral("\r")); });
    perKey("an input-method commit at the end", [&](int) {
        QInputMethodEvent e;
        e.setCommitString(QStringLiteral("中"));
        QCoreApplication::sendEvent(&memo, &e);
    });
    perKey("caret moved left at the end", [&](int) { press(Qt::Key_Left, QString()); });
    std::printf("%-44s %9d (of %d edits)\n", "textChanged signals", changes - before, 80);

    openAt(memo.lines() / 2);
    perKey("a key typed in the middle", typing);
    perKey("Backspace in the middle", [&](int) { press(Qt::Key_Backspace, QString()); });
    openAt(0);
    perKey("a key typed at the start", typing);
    // From the end of the text straight to its start: the farthest the component's buffer moves.
    memo.SetRowCol(memo.lines() - 1, 0);
    typing(0);
    memo.SetRowCol(0, 0);
    QCoreApplication::processEvents();
    perKey("a key at the start after one at the end", typing);

    t.restart();
    memo.SetRowCol(0, 0);
    memo.insert(QStringLiteral("/*"));
    memo.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
    print("open a block comment at the top, recolour", t.nsecsElapsed() / 1e6);
    std::printf("%-44s %9.1f MB\n", "peak memory", bench::peakMemoryMB());
}

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::max(1, atoi(argv[i])));
    if (sizes.empty())
        sizes.push_back(5);
    for (int megabytes : sizes)
        run(megabytes);
    return 0;
}
