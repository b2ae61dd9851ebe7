#include "sqltext/zqscript.h"

#include "core/zqsub.h"

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isSpace(QChar c)
{
    return c.unicode() <= u' ';
}

// Starts with word (letter case aside), then ends or goes on with a blank.
bool isRemarkWord(QStringView s, QLatin1String word)
{
    if (!s.startsWith(word, Qt::CaseInsensitive))
        return false;
    return s.size() == word.size() || isBlank(s[word.size()]);
}

} // namespace

QList<QStringView> TextLines(QStringView text)
{
    QList<QStringView> lines;
    lines.reserve(text.size() / 32 + 1);
    const qsizetype n = text.size();
    const QChar* data = text.data();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && data[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString JoinLines(const QList<QStringView>& lines)
{
    qsizetype size = 0;
    for (QStringView line : lines)
        size += line.size() + 1;
    QString text;
    text.reserve(size);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += lines[i];
    }
    return text;
}

bool IsSlashLine(QStringView line)
{
    // Most lines are no "/" line: a look at both ends settles them.
    qsizetype from = 0, to = line.size();
    while (from < to && isSpace(line[from]))
        ++from;
    while (to > from && isSpace(line[to - 1]))
        --to;
    return to - from == 1 && line[from] == u'/';
}

bool IsRemarkLine(QStringView line)
{
    const QStringView s = TrimBlanksView(line);
    if (s.isEmpty())
        return true;
    return isRemarkWord(s, QLatin1String("REM")) || isRemarkWord(s, QLatin1String("REMARK"));
}

TScriptSplitter::TScriptSplitter(QStringView text) : lines_(TextLines(text)) {}

bool TScriptSplitter::Step()
{
    if (done_)
        return false;
    if (next_ >= lines_.size()) {
        done_ = true;
        Complete(start_, lines_.size());
        return true;
    }
    const qsizetype line = next_++;
    if (!IsSlashLine(lines_[line]))
        return false;
    Complete(start_, line);
    start_ = next_;
    return true;
}

void TScriptSplitter::Complete(qsizetype from, qsizetype to)
{
    statement_.clear();
    while (from < to && IsRemarkLine(lines_[from]))
        ++from;
    while (to > from && IsRemarkLine(lines_[to - 1]))
        --to;
    // Lines of nothing but control characters run nothing either.
    bool blank = true;
    for (qsizetype i = from; i < to && blank; ++i)
        for (QChar c : lines_[i])
            if (!isSpace(c)) {
                blank = false;
                break;
            }
    if (blank)
        return;
    statement_ = lines_.mid(from, to - from);
}

QStringList SplitScript(QStringView text)
{
    QStringList statements;
    TScriptSplitter split(text);
    while (!split.AtEnd())
        if (split.Step() && !split.Statement().isEmpty())
            statements << JoinLines(split.Statement());
    return statements;
}
