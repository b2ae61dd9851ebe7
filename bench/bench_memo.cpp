// Opens a large SQL script in the code editor, colours all of it, and types into it at the end,
// in the middle and at the start, each on a freshly opened text (where a user clicks and types
// first), then jumps the caret from the end to the start and types again. The same text, caret
// moves and keys go, step by step in turn, to the editor component bare: its defaults and the
// same font, no colouring and no handlers of ours. Its accessibility layer is left out as ours
// leaves it out (it counts the characters from the start of the text at every change and caret
// move, 0.5 s a key at the end of 50 MB), so that the column holds what the component's own
// editing costs, chiefly moving its buffer's gap to the caret. Prints each step's time for both
// and ours / bare (keys: the median of 20, the first and the slowest) and the peak memory.
// Aims: opening and colouring under a second; the first key after a jump within 1.2x of the
// bare component; a key (typed, deleted, a line break, an input-method commit) under 5 ms at
// any position and any size up to 50 MB.
// Usage: bench_memo [megabytes ...; 5 by default, e.g. 5 50]

#include "core/zqsub.h"
#include "controls/zqmemo.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QInputMethodEvent>
#include "benchenv.h"
#include "benchtime.h"
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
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

// One figure of a step: milliseconds, or a count that only ours reports.
struct Figure {
    std::string name;
    double value;
    bool count = false;
};

// One editor driven through the steps; its figures are kept in order, so that two editors'
// figures pair up line by line.
class Drive {
public:
    Drive(QsciScintilla& ed, const QString& text) : ed_(ed), text_(text)
    {
        QObject::connect(&ed_, &QsciScintilla::textChanged, [this] { ++changes_; });
    }

    const std::vector<Figure>& Figures() const { return figures_; }

    // The steps in order, each for one editor.
    static std::vector<std::function<void(Drive&)>> Steps()
    {
        return {
            [](Drive& d) {
                const double open = d.Time([&] { d.ed_.setText(d.text_); });
                d.Add("open", open);
                const double colour = d.Time([&] { d.ed_.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L); });
                d.Add("colour all of it", colour);
                d.Add("open and colour", open + colour);
                QCoreApplication::processEvents();
            },
            [](Drive& d) {
                d.Add("go to the end and paint", d.Time([&] {
                    d.GoTo(d.ed_.lines() - 1);
                    QCoreApplication::processEvents();
                }));
                d.before_ = d.changes_;
            },
            [](Drive& d) { d.PerKey("a key typed at the end", [&](int i) { d.Type(i); }); },
            [](Drive& d) { d.PerKey("Backspace at the end", [&](int) { d.Press(Qt::Key_Backspace, QString()); }); },
            [](Drive& d) { d.PerKey("Enter at the end", [&](int) { d.Press(Qt::Key_Return, QStringLiteral("\r")); }); },
            [](Drive& d) {
                d.PerKey("an input-method commit at the end", [&](int) {
                    QInputMethodEvent e;
                    e.setCommitString(QStringLiteral("中"));
                    QCoreApplication::sendEvent(&d.ed_, &e);
                });
            },
            [](Drive& d) { d.PerKey("caret moved left at the end", [&](int) { d.Press(Qt::Key_Left, QString()); }); },
            [](Drive& d) { d.figures_.push_back({"textChanged signals (of 80 edits)", double(d.changes_ - d.before_), true}); },
            [](Drive& d) {
                d.OpenAt(d.ed_.lines() / 2);
                d.PerKey("a key typed in the middle", [&](int i) { d.Type(i); });
            },
            [](Drive& d) { d.PerKey("Backspace in the middle", [&](int) { d.Press(Qt::Key_Backspace, QString()); }); },
            [](Drive& d) {
                d.OpenAt(0);
                d.PerKey("a key typed at the start", [&](int i) { d.Type(i); });
            },
            [](Drive& d) {
                // From the end of the text straight to its start: the farthest the buffer's gap moves.
                std::vector<double> jumps;
                for (int i = 0; i < 7; ++i) {
                    d.GoTo(d.ed_.lines() - 1);
                    d.Type(i);
                    QCoreApplication::processEvents();
                    d.GoTo(0);
                    QCoreApplication::processEvents();
                    jumps.push_back(d.Time([&] {
                        d.Type(i);
                        QCoreApplication::processEvents();
                    }));
                }
                d.Add("first key at the start after one at the end", bench::median(jumps));
                d.Add("  slowest of 7", *std::max_element(jumps.begin(), jumps.end()));
            },
            [](Drive& d) {
                d.Add("open a block comment at the top, recolour", d.Time([&] {
                    d.GoTo(0);
                    d.ed_.insert(QStringLiteral("/*"));
                    d.ed_.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
                }));
            },
        };
    }

private:
    void Add(const char* name, double ms) { figures_.push_back({name, ms}); }
    static double Time(const std::function<void()>& f) { return bench::timed(f); }
    // The caret to the start of a row, as a click there puts it, scrolled into view.
    void GoTo(int row)
    {
        ed_.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, ed_.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, row));
    }
    // The text as a user opens it, the caret at a row, painted.
    void OpenAt(int row)
    {
        ed_.setText(text_);
        GoTo(row);
        QCoreApplication::processEvents();
    }
    void Press(int key, const QString& keyText)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, keyText);
        QCoreApplication::sendEvent(&ed_, &e);
    }
    void Type(int i) { Press(Qt::Key_A + i % 26, QString(QChar('a' + i % 26))); }
    // Each key is sent and painted: the median of 20, the first and the slowest.
    void PerKey(const char* what, const std::function<void(int)>& key)
    {
        std::vector<double> times;
        for (int i = 0; i < 20; ++i) {
            times.push_back(Time([&] {
                key(i);
                QCoreApplication::processEvents();
            }));
        }
        figures_.push_back({what, bench::median(times)});
        figures_.push_back({"  first", times.front()});
        figures_.push_back({"  slowest", *std::max_element(times.begin(), times.end())});
    }

    QsciScintilla& ed_;
    const QString& text_;
    std::vector<Figure> figures_;
    int changes_ = 0;
    int before_ = 0;
};

// The component's accessible object without its text interface: the component's own one is
// built by the factory it installs and makes each change and caret move count the text.
QAccessibleInterface* plainAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("QsciScintilla") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
    return nullptr;
}

void run(int megabytes)
{
    const QString text = script(qsizetype(megabytes) * 1024 * 1024);
    std::printf("code editor, %d MB script (machine load %.1f):\n", megabytes, bench::loadAverage());

    TzqMemo memo;
    TzqMemoProp prop;
    prop.ReserveWordList = {"AND", "AS", "BEGIN", "BY", "COMMIT", "END", "FROM", "ORDER", "SELECT", "SET", "UPDATE", "WHERE"};
    prop.AssignTo(memo);
    QsciScintilla bare;
    bare.setUtf8(true);
    bare.setEolMode(QsciScintilla::EolUnix);
    bare.setFont(EditorFont(prop));
    // No change notices: through them the component's accessibility layer counts the text.
    bare.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
    // The font's glyphs are drawn once by both, so that neither pays for them in a step the
    // other then takes for free.
    for (QsciScintilla* ed : {static_cast<QsciScintilla*>(&memo), &bare}) {
        ed->resize(1000, 700);
        ed->show();
        ed->setText(script(1) + QStringLiteral("abcdefghijklmnopqrstuvwxyz中\n"));
        ed->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
        ed->viewport()->repaint();
    }

    // Step by step in turn, so that a change in the machine's load falls on both alike.
    Drive ours(memo, text), component(bare, text);
    for (const auto& step : Drive::Steps()) {
        step(ours);
        step(component);
    }

    std::printf("%-44s %12s %12s %10s\n", "", "ours", "bare", "ours/bare");
    for (size_t i = 0; i < ours.Figures().size(); ++i) {
        const Figure& o = ours.Figures()[i];
        const double b = component.Figures()[i].value;
        if (o.count)
            std::printf("%-44s %12.0f\n", o.name.c_str(), o.value);
        else if (o.name.find("colour") != std::string::npos) // the bare component colours nothing
            std::printf("%-44s %9.2f ms\n", o.name.c_str(), o.value);
        else
            std::printf("%-44s %9.2f ms %9.2f ms %10.2f\n", o.name.c_str(), o.value, b, b > 0 ? o.value / b : 0.0);
    }
    std::printf("%-44s %9.1f MB\n", "peak memory (both editors)", bench::peakMemoryMB());
}

} // namespace

int main(int argc, char** argv)
{
    bench::Environment env(argc, argv);
    QAccessible::installFactory(plainAccessible);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::max(1, atoi(argv[i])));
    if (sizes.empty())
        sizes.push_back(5);
    for (int megabytes : sizes)
        run(megabytes);
    return 0;
}
