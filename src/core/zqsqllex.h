#pragma once
// The tokens of SQL text as Oracle reads them: what is code and what is a comment, a literal or a
// quoted name, so that text put into a statement can be placed by what surrounds it.

#include <QList>
#include <QString>
#include <QStringView>

enum class TSqlTokenKind {
    Code,         // words, numbers, operators and white space
    LineComment,  // "--" up to the line's end (CR or LF), the line break excluded
    BlockComment, // "/*" to "*/"
    Literal,      // '...' with '' inside; N'...'; q'[...]' and nq'...' with any delimiter
    QuotedName,   // "..."
};

struct TSqlToken {
    TSqlTokenKind Kind = TSqlTokenKind::Code;
    qsizetype Start = 0;
    qsizetype Length = 0;
    // Literals, comments and quoted names: the text inside, between the opening and the closing
    // marks (to the end of the text when unclosed); code: the whole token.
    qsizetype InnerStart = 0;
    qsizetype InnerLength = 0;
    // A q-quoted literal's closing delimiter ("]" for q'[...]'); null for the others.
    QChar CloseDelimiter;
};

// The closing delimiter of a q-quoted literal opened with q'open: "]" for "[", "}", ")" and ">"
// likewise, any other character itself.
QChar QQuoteClosing(QChar open);

// The text cut into tokens that follow each other without gaps; a run of code is one token.
QList<TSqlToken> SqlTokens(QStringView text);

// Text read a line at a time: whether what the lines read so far opened, a literal, a quoted name
// or a block comment, goes on in the next line.
class TSqlLineState {
public:
    // Reads the next line; a line break at its end or inside it changes nothing. True when the line
    // holds code: anything but white space and comments, a literal or a quoted name included.
    bool Read(QStringView line);
    // Inside a literal, a quoted name or a block comment.
    bool Open() const { return !opener_.isEmpty(); }
    // The marks that opened it ("'", "\"", "/*", "q'[", and "q'" while a q-quote's delimiter is
    // still to come); empty in code.
    const QString& Opener() const { return opener_; }

private:
    QString opener_;
};
