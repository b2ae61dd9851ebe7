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

QStringList TextLineList(QStringView text)
{
    QStringList lines;
    for (const QStringView line : TextLines(text))
        lines << line.toString();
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

bool TScriptSplitter::Step()
{
    if (done_)
        return false;
    if (!HasLine()) {
        done_ = true;
        Complete();
        return true;
    }
    // The line up to its CR LF, LF or CR.
    const qsizetype n = text_.size();
    const QChar* data = text_.data();
    qsizetype end = at_;
    while (end < n && data[end] != u'\n' && data[end] != u'\r')
        ++end;
    const QStringView line = text_.sliced(at_, end - at_);
    at_ = end < n && data[end] == u'\r' && end + 1 < n && data[end + 1] == u'\n' ? end + 2 : end + 1;
    ++lineNo_;
    if (!IsSlashLine(line)) {
        buffer_.append(line);
        return false;
    }
    Complete();
    buffer_.clear();
    return true;
}

void TScriptSplitter::Complete()
{
    statement_.clear();
    qsizetype from = 0, to = buffer_.size();
    while (from < to && IsRemarkLine(buffer_[from]))
        ++from;
    while (to > from && IsRemarkLine(buffer_[to - 1]))
        --to;
    // Lines of nothing but control characters run nothing either.
    bool blank = true;
    for (qsizetype i = from; i < to && blank; ++i)
        for (QChar c : buffer_[i])
            if (!isSpace(c)) {
                blank = false;
                break;
            }
    if (blank)
        return;
    statement_ = buffer_.mid(from, to - from);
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
