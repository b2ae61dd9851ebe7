// Opens a 5 MB SQL script in the code editor, colours all of it, and types into it; prints the
// time of each step. Aim: opening and colouring under a second, typing well under 50 ms a key.

#include "core/zqsub.h"
#include "controls/zqmemo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QStringList>
#include <cstdio>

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
    QString text;
    text.reserve(bytes);
    while (text.toUtf8().size() < bytes)
        text += block.repeated(1000);
    return text;
}

void print(const char* step, qint64 ms)
{
    std::printf("%-40s %6lld ms\n", step, static_cast<long long>(ms));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QString text = script(5 * 1024 * 1024);

    TzqMemo memo;
    TzqMemoProp prop;
    prop.ReserveWordList = {"AND", "AS", "BEGIN", "BY", "COMMIT", "END", "FROM", "ORDER", "SELECT", "SET", "UPDATE", "WHERE"};
    prop.AssignTo(memo);
    memo.resize(1000, 700);
    memo.show();
    QCoreApplication::processEvents();

    QElapsedTimer t;
    t.start();
    memo.setText(text);
    const qint64 open = t.elapsed();
    print("open 5 MB", open);

    t.restart();
    memo.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
    const qint64 colour = t.elapsed();
    print("colour all of it", colour);
    print("open and colour", open + colour);

    t.restart();
    memo.SetRowCol(memo.lines() - 1, 0);
    QCoreApplication::processEvents();
    print("go to the end and paint", t.elapsed());

    const auto typeKeys = [&](const char* where) {
        t.restart();
        for (char c : QByteArray("select")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QChar(c)));
            QCoreApplication::sendEvent(&memo, &press);
            QCoreApplication::processEvents();
        }
        char label[64];
        std::snprintf(label, sizeof label, "one key typed at the %s (mean)", where);
        print(label, t.elapsed() / 6);
    };
    typeKeys("end");
    memo.SetRowCol(memo.lines() / 2, 0);
    typeKeys("middle");
    memo.SetRowCol(0, 0);
    typeKeys("start");

    t.restart();
    memo.SetRowCol(0, 0);
    memo.insert(QStringLiteral("/*"));
    memo.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
    print("open a block comment at the top, recolour", t.elapsed());
    return 0;
}
