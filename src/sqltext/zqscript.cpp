#include "sqltext/zqscript.h"

#include "core/zqsub.h"
#include "core/zqtextfile.h"
#include "platform/regularfile.h"
#include "platform/textencoding.h"

#include <QFileInfo>
#include <algorithm>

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

// Reads a line before a statement's first line of code: a remark line there is SQL*Plus's, and a
// quote in it opens nothing. True when the line holds code.
bool readLeadLine(TSqlLineState& state, QStringView line)
{
    if (!state.Open() && IsRemarkLine(line))
        return false;
    return state.Read(line);
}

} // namespace

namespace {

// Calls line(view) for each line of text, as TextLines splits it.
template <class F>
void ForEachLine(QStringView text, F line)
{
    const qsizetype n = text.size();
    const QChar* data = text.data();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        line(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && data[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        line(text.mid(start));
}

} // namespace

QList<QStringView> TextLines(QStringView text)
{
    QList<QStringView> lines;
    lines.reserve(text.size() / 32 + 1);
    ForEachLine(text, [&](QStringView line) { lines.append(line); });
    return lines;
}

QStringList TextLineList(QStringView text)
{
    // Counted first: the list takes its room once.
    qsizetype count = 0;
    ForEachLine(text, [&](QStringView) { ++count; });
    QStringList lines;
    lines.reserve(count);
    ForEachLine(text, [&](QStringView line) { lines.append(line.toString()); });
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

std::pair<qsizetype, qsizetype> StatementRange(qsizetype count, const std::function<QStringView(qsizetype)>& line)
{
    // A code line that goes on from a block comment starts where that comment opened.
    qsizetype first = 0, opened = 0;
    TSqlLineState lead;
    for (; first < count; ++first) {
        if (!lead.Open())
            opened = first;
        if (readLeadLine(lead, line(first)))
            break;
    }
    if (first == count)
        return {count, count};
    first = opened;
    qsizetype end = count;
    while (end > first && IsRemarkLine(line(end - 1)))
        --end;
    if (end == count)
        return {first, end};
    // A trailing remark line goes only when it neither stands in nor opens anything: the lines
    // are read only for a statement that has one.
    end = first;
    TSqlLineState state;
    for (qsizetype i = first; i < count; ++i) {
        const QStringView text = line(i);
        const bool openBefore = state.Open();
        state.Read(text);
        if (openBefore || state.Open() || !IsRemarkLine(text))
            end = i + 1;
    }
    return {first, end};
}

bool TStatementEnds::Ends(QStringView line)
{
    if (!state_.Open() && (exact_ ? line == u"/" : IsSlashLine(line))) {
        code_ = false;
        return true;
    }
    if (code_)
        state_.Read(line);
    else
        code_ = readLeadLine(state_, line);
    return false;
}

bool TScriptSplitter::ReadPiece()
{
    if (!nextPiece_)
        return false;
    QString piece;
    if (!nextPiece_(piece)) {
        nextPiece_ = nullptr;
        return false;
    }
    statement_.clear();
    // What no gathered line needs goes once it is half the text kept: each character is moved
    // a few times at most, however long a statement grows.
    const qsizetype keep = buffer_.isEmpty() ? at_ : buffer_.first().from;
    if (keep > 0 && keep * 2 >= pieces_.size()) {
        pieces_.remove(0, keep);
        at_ -= keep;
        for (Line& line : buffer_)
            line.from -= keep;
    }
    pieces_.append(piece);
    text_ = pieces_;
    return true;
}

bool TScriptSplitter::Step()
{
    if (done_)
        return false;
    while (at_ >= text_.size() && ReadPiece()) {
    }
    if (at_ >= text_.size()) {
        done_ = true;
        Complete();
        return true;
    }
    // The line up to its CR LF, LF or CR.
    qsizetype end = at_;
    for (;;) {
        const qsizetype n = text_.size();
        const QChar* data = text_.data();
        while (end < n && data[end] != u'\n' && data[end] != u'\r')
            ++end;
        // A line break at the end of the text read may be the CR of a CR LF.
        if (end < n && (data[end] == u'\n' || end + 1 < n))
            break;
        const qsizetype scanned = end - at_; // reading a piece may move the text
        if (!ReadPiece())
            break;
        end = at_ + scanned;
    }
    const qsizetype n = text_.size();
    const QChar* data = text_.data();
    const Line line{at_, end - at_};
    at_ = end < n && data[end] == u'\r' && end + 1 < n && data[end + 1] == u'\n' ? end + 2 : end + 1;
    ++lineNo_;
    if (!ends_.Ends(text_.sliced(line.from, line.size))) {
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
    const auto lineAt = [&](qsizetype i) { return text_.sliced(buffer_[i].from, buffer_[i].size); };
    const auto [from, to] = StatementRange(buffer_.size(), lineAt);
    statement_.reserve(to - from);
    for (qsizetype i = from; i < to; ++i)
        statement_.append(lineAt(i));
}

TScriptFile::TScriptFile(const QString& path, const zq::TextEncoding& encoding)
    : path_(path), file_(path), encoding_(encoding)
{
    const QFileInfo info(path);
    if (info.isDir())
        throw EzqError(QStringLiteral("[ %1 ] 是文件夹，不能作为脚本执行。").arg(path));
    if (!info.exists())
        throw EzqError(QStringLiteral("找不到脚本文件 [ %1 ]。").arg(path));
    // Refused by its size before a byte is read: the check below reads the whole file.
    QString error;
    if (!zq::OpenRegularFile(file_, &error, kTextFileLimit))
        throw EzqError(error);
    // SQL's words and signs are ASCII: an 8-bit script without one was read in the wrong encoding.
    // UTF-16 holds ASCII in units of two bytes: the reader takes it without a mark only where its
    // text is likelier than the 8-bit readings', Chinese alone included.
    zq::TextFilePieces check(file_, encoding_);
    QString piece;
    bool text = false, ascii = false;
    while (check.next(piece)) {
        text = text || !piece.isEmpty();
        ascii = ascii || std::any_of(piece.cbegin(), piece.cend(), [](QChar c) { return c.unicode() < 0x80; });
    }
    if (check.readFailed() || file_.error() != QFileDevice::NoError)
        throw EzqError(QStringLiteral("不能读取脚本文件 [ %1 ]。").arg(path));
    const bool utf16 = check.used() == zq::TextEncoding::Utf16LE || check.used() == zq::TextEncoding::Utf16BE;
    if (!check.clean() || (text && !ascii && !utf16))
        throw EzqError(QStringLiteral("脚本文件 [ %1 ] 不是 %2 编码的文本，没有执行。")
                           .arg(path, zq::TextEncoding::of(check.used()).name()));
    if (!file_.seek(0))
        throw EzqError(QStringLiteral("不能读取脚本文件 [ %1 ]。").arg(path));
    pieces_ = std::make_unique<zq::TextFilePieces>(file_, encoding_);
}

TScriptFile::~TScriptFile() = default;

bool TScriptFile::NextPiece(QString& piece)
{
    const bool more = pieces_->next(piece);
    if (pieces_->readFailed())
        throw EzqError(QStringLiteral("不能读取脚本文件 [ %1 ]。").arg(path_));
    if (!pieces_->clean())
        throw EzqError(QStringLiteral("脚本文件 [ %1 ] 不是 %2 编码的文本，没有执行。")
                           .arg(path_, zq::TextEncoding::of(pieces_->used()).name()));
    return more;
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
