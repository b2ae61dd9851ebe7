#include "core/zqsqllog.h"

#include "core/zqmask.h"
#include "core/zqoption.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "platform/savefile.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <optional>
#include <utility>

namespace {

// The encoding the index was read or last written in; none before the first read.
const zq::TextEncoding* FIndexEncoding = nullptr;
// The list as this copy last read or wrote the index (empty for no file): what differs from it
// in SQLLogList is this copy's own change, and an unchanged list is not written again (a durable
// write at every exit).
QStringList FIndexSaved;

const zq::TextEncoding& EncodingByMark(const QByteArray& bytes)
{
    using zq::TextEncoding;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return TextEncoding::of(TextEncoding::Utf8);
    if (bytes.startsWith("\xFF\xFE"))
        return TextEncoding::of(TextEncoding::Utf16LE);
    if (bytes.startsWith("\xFE\xFF"))
        return TextEncoding::of(TextEncoding::Utf16BE);
    return TextEncoding::of(TextEncoding::Ansi);
}

QString LinesText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// The index file's entries and encoding; none for a missing or unreadable file.
std::optional<std::pair<QStringList, const zq::TextEncoding*>> ReadIndex()
{
    QFile file(SQLLogIndexFile());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    const zq::TextEncoding* encoding = &EncodingByMark(bytes);
    QString text = encoding->decodeFile(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList list;
    for (const QString& line : text.split(u'\n'))
        if (!TrimBlanks(line).isEmpty())
            list << TrimBlanks(line);
    return std::make_pair(list, encoding);
}

bool Listed(const QStringList& list, const QString& name)
{
    return list.contains(name, Qt::CaseInsensitive);
}

// Several running copies share the history: each changes its files and the index only under
// this lock, reading the index as it is then.
class TIndexLock {
public:
    TIndexLock() : lock_(zqOption.TempDir + QStringLiteral("SQLLOG.IDX.lock"))
    {
        QDir().mkpath(zqOption.TempDir);
        if (!lock_.tryLock(10000))
            throw EzqError(QStringLiteral("无法锁定SQL历史记录（%1）。").arg(QDir::toNativeSeparators(SQLLogIndexFile())));
    }

private:
    QLockFile lock_;
};

// SQLLogList with the changes other copies made to the index since this copy read or wrote it
// (MergeSQLLogIndex); SQLLogList as it is when there is no index to merge with. Under the lock.
QStringList MergedIndex()
{
    const auto now = ReadIndex();
    return now ? MergeSQLLogIndex(FIndexSaved, SQLLogList, now->first) : SQLLogList;
}

// Writes list as the index; it becomes SQLLogList.
void WriteIndex(const QStringList& list, const zq::TextEncoding& encoding)
{
    WriteTextFile(SQLLogIndexFile(), LinesText(list), encoding, true, true);
    SQLLogList = list;
    FIndexSaved = list;
    FIndexEncoding = &encoding;
}

} // namespace

QString SQLLogIndexFile()
{
    return zqOption.TempDir + QStringLiteral("SQLLOG.IDX");
}

QString SQLLogFile(const QString& name)
{
    return zqOption.TempDir + name;
}

QStringList MergeSQLLogIndex(const QStringList& base, const QStringList& own, const QStringList& now)
{
    QStringList merged;
    const auto add = [&](const QString& name) {
        if (!Listed(merged, name))
            merged << name;
    };
    // This copy's new entries are the newest, then those other copies added since.
    for (const QString& name : own)
        if (!Listed(base, name))
            add(name);
    for (const QString& name : now)
        if (!Listed(base, name))
            add(name);
    // Then what both still list, in this copy's order.
    for (const QString& name : own)
        if (Listed(base, name) && Listed(now, name))
            add(name);
    return merged;
}

void LoadSQLLogIndex()
{
    SQLLogList.clear();
    FIndexSaved.clear();
    FIndexEncoding = nullptr;
    // What a copy ended while writing left beside the history's files.
    zq::SweepSaveLeftovers(zqOption.TempDir);
    const auto index = ReadIndex();
    if (!index)
        return;
    SQLLogList = index->first;
    FIndexSaved = SQLLogList;
    FIndexEncoding = index->second;
}

void SaveSQLLogIndex()
{
    if (FIndexEncoding && SQLLogList == FIndexSaved && QFile::exists(SQLLogIndexFile()))
        return;
    const TIndexLock lock;
    WriteIndex(MergedIndex(), FIndexEncoding ? *FIndexEncoding : GetTextEncoding());
}

bool SaveSQLLog(const QStringList& lines)
{
    const int buf = zqOption.SQLBuf;
    if (buf <= 0)
        return false;
    const QString text = LinesText(MaskPasswords(lines));
    if (text.size() > kMaxSQLLogText)
        throw EzqError(QStringLiteral("SQL文本有%1个字符，超过了%2个字符，没有保存到历史记录。").arg(text.size()).arg(kMaxSQLLogText));
    const TIndexLock lock;
    // Room for the new entry, also when the option was lowered below the entries listed.
    QStringList list = MergedIndex();
    QStringList dropped;
    while (list.size() > buf - 1)
        dropped << list.takeLast();
    // A number the index lists, as it is now, belongs to an entry of this copy or another.
    QString name;
    for (int n = 1; name.isEmpty(); ++n) {
        const QString candidate = QStringLiteral("SQLLOG%1.SQL").arg(n);
        if (!Listed(list, candidate))
            name = candidate;
    }
    WriteTextFile(SQLLogFile(name), text, GetTextEncoding(), true, true);
    list.prepend(name);
    WriteIndex(list, GetTextEncoding());
    // The entries the index no longer lists go; the one just written may have taken a name of them.
    // A name of another form in the index is no entry of ours and stays.
    static const QRegularExpression entry(QStringLiteral("^SQLLOG[0-9]+\\.SQL$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString& old : dropped)
        if (!Listed(list, old) && entry.match(old).hasMatch())
            QFile::remove(SQLLogFile(old));
    return true;
}

QStringList ReadSQLLog(const QString& name, bool* readable)
{
    try {
        QStringList lines = ReadTextLines(SQLLogFile(name), GetTextEncoding());
        if (readable)
            *readable = true;
        return lines;
    } catch (const EzqError&) {
        if (readable)
            *readable = false;
        return {};
    }
}
