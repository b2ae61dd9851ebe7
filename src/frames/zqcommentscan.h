#pragma once
// The comment scan of the comment check window, without a window: which source lines hold a part
// of a comment, and which characters of a line are drawn as comment. The state at the end of a
// line carries into the next; a line comment ends with its line.

#include <QList>
#include <QString>

enum TCommentState : unsigned char {
    csNone,
    csBlock,  // inside /* */
    csLine,   // inside -- (until the end of the line)
    csSingle, // inside '...'
    csDouble  // inside "..."
};

// Scans one line from state: true when the line holds a part of a comment (a comment begins or
// ends in it, or it lies inside a block comment). state becomes the state at the line's end.
bool ScanCommentLine(const QString& line, TCommentState& state);

// The state a line starts in after the previous line ended in state: a line comment does not
// carry over.
inline TCommentState NextLineState(TCommentState state)
{
    return state == csLine ? csNone : state;
}

// One piece of a drawn line: text shown in the comment colour or not.
struct TCommentRun {
    QString Text;
    bool Comment = false;
};
// The line as drawn from its start state: TABs expanded to blanks up to the next multiple of
// tabWidth (columns counted in characters), ended at the first CR or LF, cut into runs of comment
// and other text. Comment marks inside quotes are text; quotes inside comments are comment.
QList<TCommentRun> CommentRuns(const QString& line, TCommentState startState, int tabWidth);
