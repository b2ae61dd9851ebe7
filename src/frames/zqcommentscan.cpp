/*
 * Recognises comments and quoted text with a small state machine. Advance decides a single step,
 * and both ScanCommentLine and CommentRuns loop over a line with it, so marking lines and drawing
 * them follow the same rules.
 */
#include "frames/zqcommentscan.h"

namespace {

// One step of the scan at text[i]: the new state, how many characters the step takes (2 for a
// comment mark), and whether a comment mark was met.
struct Step {
    TCommentState state;
    int width;
    bool mark;
};

// A doubled quote needs no case of its own: in 'it''s' the second quote closes the string and the
// third reopens it. At the end of the line next is a null character, so a lone / or - never forms
// a mark.
Step Advance(const QString& text, qsizetype i, TCommentState state)
{
    const QChar c = text[i];
    const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
    switch (state) {
    case csNone:
        if (c == u'"')
            return {csDouble, 1, false};
        if (c == u'\'')
            return {csSingle, 1, false};
        if (c == u'/' && next == u'*')
            return {csBlock, 2, true};
        if (c == u'-' && next == u'-')
            return {csLine, 2, true};
        break;
    case csDouble:
        if (c == u'"')
            return {csNone, 1, false};
        break;
    case csSingle:
        if (c == u'\'')
            return {csNone, 1, false};
        break;
    case csBlock:
        if (c == u'*' && next == u'/')
            return {csNone, 2, true};
        break;
    case csLine:
        break;
    }
    return {state, 1, false};
}

} // namespace

// A csLine state passed in stays csLine to the end, so callers carrying the state over must put it
// through NextLineState first.
bool ScanCommentLine(const QString& line, TCommentState& state)
{
    bool marked = false;
    for (qsizetype i = 0; i < line.size();) {
        // A new transition in Advance that starts with another character must be added here too,
        // or it is skipped.
        const QChar c = line[i];
        // Most characters change nothing: only these five can.
        if (c != u'"' && c != u'\'' && c != u'/' && c != u'-' && c != u'*') {
            ++i;
            continue;
        }
        const Step s = Advance(line, i, state);
        marked = marked || s.mark;
        state = s.state;
        i += s.width;
    }
    // A line wholly inside a block comment, even an empty one, meets no mark and is caught by the
    // state.
    return marked || state == csBlock;
}

QList<TCommentRun> CommentRuns(const QString& line, TCommentState startState, int tabWidth)
{
    // Guards the modulo below against zero.
    if (tabWidth < 1)
        tabWidth = 1;
    QList<TCommentRun> runs;
    TCommentState state = NextLineState(startState);
    qsizetype column = 0;
    auto put = [&](QStringView text, bool comment) {
        if (runs.isEmpty() || runs.last().Comment != comment)
            runs.append({QString(), comment});
        for (const QChar c : text) {
            if (c == u'\t') {
                // With a tabWidth of 4, a TAB at column 2 gives 2 blanks and one at column 4 gives
                // 4.
                const qsizetype blanks = tabWidth - column % tabWidth;
                runs.last().Text += QString(blanks, u' ');
                column += blanks;
            } else {
                runs.last().Text += c;
                ++column;
            }
        }
    };
    for (qsizetype i = 0; i < line.size();) {
        if (line[i] == u'\r' || line[i] == u'\n')
            break;
        const Step s = Advance(line, i, state);
        const qsizetype width = std::min<qsizetype>(s.width, line.size() - i);
        // The mark belongs to the comment it opens or closes.
        const bool comment = state == csBlock || state == csLine || s.state == csBlock || s.state == csLine;
        put(QStringView(line).mid(i, width), comment);
        state = s.state;
        i += width;
    }
    return runs;
}
