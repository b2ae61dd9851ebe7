#pragma once
// Script files as the program runs them: a statement ends at a line that holds only "/" (blanks
// and control characters around it aside); the last statement needs none. Blank lines and remark
// lines (REM, REMARK) at either end of a statement are left out; inside it they stay.
//
//   TScriptSplitter split(text);
//   while (!split.AtEnd()) {
//       if (split.HasLine() && EscPressed())
//           break;
//       if (split.Step() && !split.Statement().isEmpty())
//           run(JoinLines(split.Statement()));
//   }

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The lines of a text, split at CR LF, LF or CR; a line break at the very end starts no further
// line. The views point into text.
QList<QStringView> TextLines(QStringView text);
// The same lines as strings of their own.
QStringList TextLineList(QStringView text);
QString JoinLines(const QList<QStringView>& lines);

// "/" alone once every character up to the blank is trimmed from both ends.
bool IsSlashLine(QStringView line);
// A line left out at either end of a statement: empty once tab, LF, CR and blank are trimmed from
// both ends, or, ignoring case, "REM" or "REMARK" alone or followed by one of those four
// characters. "REMARKS" is no remark.
bool IsRemarkLine(QStringView line);

// Walks the lines of a script in order, reading each line as it takes it (a script of millions
// of lines is never split into a list first). Every "/" line completes the buffer of lines
// gathered since the last one, and so does the end of the script, once.
class TScriptSplitter {
public:
    // text must outlive the splitter.
    explicit TScriptSplitter(QStringView text) : text_(text) {}

    // Lines are left to take.
    bool HasLine() const { return at_ < text_.size(); }
    // Every line is taken and the last buffer was completed.
    bool AtEnd() const { return done_; }
    // Takes the next line, or with none left completes the last buffer. True when a buffer was
    // completed: Statement() then holds it.
    bool Step();
    // The completed buffer without blank and remark lines at either end; empty when nothing
    // remains to run.
    const QList<QStringView>& Statement() const { return statement_; }
    // The number of the line Step takes next, from 0.
    qsizetype LineNo() const { return lineNo_; }

private:
    void Complete();

    QStringView text_;
    qsizetype at_ = 0; // where the next line begins
    qsizetype lineNo_ = 0;
    QList<QStringView> buffer_; // the lines gathered since the last "/" line
    QList<QStringView> statement_;
    bool done_ = false;
};

// Every statement of a script that has something to run, its lines joined by "\n".
QStringList SplitScript(QStringView text);
