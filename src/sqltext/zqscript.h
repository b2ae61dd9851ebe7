#pragma once
// Script files as the program runs them: a statement ends at a line that holds only "/" (blanks
// and control characters around it aside) outside any literal, quoted name or block comment (a
// quoted name may hold line breaks, and a "/" line among them); the last statement needs none.
// Before a statement's first line of code, as SQL*Plus reads a script, blank lines, remark lines
// (REM, REMARK) and lines of nothing but comments are no code, and a quote in a remark line opens
// nothing; from the first line of code on a remark line is code like any other, read for its
// quotes. The lines before the code are left out, and so are blank and remark lines after it while
// nothing is open.
//
//   TScriptSplitter split(text);
//   while (!split.AtEnd()) {
//       if (split.HasLine() && EscPressed())
//           break;
//       if (split.Step() && !split.Statement().isEmpty())
//           run(JoinLines(split.Statement()));
//   }

#include "core/zqsqllex.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>
#include <utility>

namespace zq {
class TextEncoding;
class TextFilePieces;
}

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

// The lines of a statement that run, [first, second) of its count lines: from its first line of
// code (or the line that opened the block comment that line goes on from) to the last line that
// is no blank or remark line or stands where something is open (a literal, a quoted name or a
// block comment holding it, or opened by it). Empty when no line holds code.
std::pair<qsizetype, qsizetype> StatementRange(qsizetype count, const std::function<QStringView(qsizetype)>& line);

// Tells, line by line, which lines end a statement: a "/" line (IsSlashLine) that no earlier line
// left inside a literal, a quoted name or a block comment. Every splitter of statements reads its
// lines through one. A remark line before the statement's code (also after comment lines) is
// SQL*Plus's: a quote in it opens nothing; after the first line of code it is read like any other.
class TStatementEnds {
public:
    // exactSlash: only a line that is "/" itself ends a statement (the program's own scripts, whose
    // " /" is a line of the statement).
    explicit TStatementEnds(bool exactSlash = false) : exact_(exactSlash) {}
    // Reads the next line (an item of a generated script may hold line breaks); true when it ends
    // the statement.
    bool Ends(QStringView line);
    // What the lines read since the last end left open.
    const TSqlLineState& State() const { return state_; }

private:
    bool exact_;
    bool code_ = false; // a line of the statement's code was read
    TSqlLineState state_;
};

// Walks the lines of a script in order, reading each line as it takes it (a script of millions
// of lines is never split into a list first). Every "/" line completes the buffer of lines
// gathered since the last one, and so does the end of the script, once.
class TScriptSplitter {
public:
    // text must outlive the splitter.
    explicit TScriptSplitter(QStringView text) : text_(text) {}
    // A script given a piece at a time: nextPiece gives the next piece of its text, each but the
    // last ending with a line break, and false after the last. Only the lines of the statement
    // being gathered are kept.
    explicit TScriptSplitter(std::function<bool(QString&)> nextPiece) : nextPiece_(std::move(nextPiece)) {}

    // Lines are left to take (or pieces to read).
    bool HasLine() const { return at_ < text_.size() || nextPiece_; }
    // Every line is taken and the last buffer was completed.
    bool AtEnd() const { return done_; }
    // Takes the next line, or with none left completes the last buffer. True when a buffer was
    // completed: Statement() then holds it.
    bool Step();
    // The completed buffer without the lines StatementRange leaves out; empty when nothing remains
    // to run. The views hold until the next Step.
    const QList<QStringView>& Statement() const { return statement_; }
    // The number of the line Step takes next, from 0.
    qsizetype LineNo() const { return lineNo_; }

private:
    void Complete();
    bool ReadPiece();

    std::function<bool(QString&)> nextPiece_; // none once the last piece is read
    QString pieces_;  // the pieces read, from the first line still gathered
    QStringView text_;
    qsizetype at_ = 0; // where the next line begins
    qsizetype lineNo_ = 0;
    struct Line {
        qsizetype from, size; // in text_
    };
    QList<Line> buffer_; // the lines gathered since the last "/" line
    TStatementEnds ends_;
    QList<QStringView> statement_;
    bool done_ = false;
};

// A script file as the runner reads it: read through once on opening, so that a file that cannot
// be read, is larger than kTextFileLimit (refused by its size, unread) or is not clean text of its
// encoding, throws (EzqError, the message for the user) before anything of it runs; then read again a piece at a time as the splitter takes its lines.
class TScriptFile {
public:
    TScriptFile(const QString& path, const zq::TextEncoding& encoding);
    ~TScriptFile();
    // The next piece for TScriptSplitter; false after the last. Throws when the file can no
    // longer be read or has changed into something unclean since it was opened.
    bool NextPiece(QString& piece);

private:
    QString path_;
    QFile file_;
    const zq::TextEncoding& encoding_;
    std::unique_ptr<zq::TextFilePieces> pieces_;
};

// Every statement of a script that has something to run, its lines joined by "\n".
QStringList SplitScript(QStringView text);
