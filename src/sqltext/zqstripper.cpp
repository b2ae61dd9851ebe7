#include "sqltext/zqstripper.h"

#include "core/zqsub.h"
#include "sqltext/zqscript.h"

void StripSQLComments(QStringList& Lines, bool CutAtSemicolon)
{
    qsizetype first = 0;
    while (first < Lines.size() && IsRemarkLine(Lines[first]))
        ++first;
    Lines.remove(0, first);
    qsizetype last = Lines.size();
    while (last > 0 && IsRemarkLine(Lines[last - 1]))
        --last;
    Lines.resize(last);

    // Scan state carried from line to line.
    bool inSingle = false, inDouble = false, inComment = false;
    for (qsizetype n = 0; n < Lines.size(); ++n) {
        const QStringView line = TrimBlanksView(Lines[n]);
        // The kept text is built as we go, so that removing many comments from one long line
        // stays linear.
        QString kept;
        kept.reserve(line.size());
        const qsizetype len = line.size();
        for (qsizetype i = 0; i < len; ++i) {
            const QChar c = line[i];
            const QChar next = i + 1 < len ? line[i + 1] : QChar();
            if (inComment) {
                if (c == u'*' && next == u'/') {
                    inComment = false;
                    ++i;
                    // With the comment gone its neighbours meet: a "-" or "/" before it may now
                    // open a comment with the character after it.
                    const QChar after = i + 1 < len ? line[i + 1] : QChar();
                    if (!kept.isEmpty() && kept.back() == u'-' && after == u'-') {
                        kept.chop(1);
                        while (i + 1 < len && line[i + 1] != u'\r' && line[i + 1] != u'\n')
                            ++i;
                        continue;
                    }
                    if (!kept.isEmpty() && kept.back() == u'/' && after == u'*') {
                        kept.chop(1);
                        inComment = true;
                        ++i;
                    }
                }
                continue;
            }
            if (c == u'\'' && !inDouble) {
                inSingle = !inSingle;
            } else if (c == u'"' && !inSingle) {
                inDouble = !inDouble;
            } else if (!inSingle && !inDouble) {
                if (c == u'-' && next == u'-') {
                    // A line comment ends at the line end, also one inside the line (LF, CR LF, CR).
                    while (i + 1 < len && line[i + 1] != u'\r' && line[i + 1] != u'\n')
                        ++i;
                    continue;
                }
                if (c == u'/' && next == u'*') {
                    inComment = true;
                    ++i;
                    continue;
                }
                if (c == u';' && CutAtSemicolon) {
                    Lines[n] = kept;
                    Lines.resize(n + 1);
                    return;
                }
            }
            kept.append(c);
        }
        Lines[n] = kept;
    }
}
