#include "core/zqsqllog.h"

#include "core/zqmask.h"
#include "core/zqoption.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"

#include <QDir>
#include <QFile>

namespace {

// The encoding the index was read or last written in; none before the first read.
const zq::TextEncoding* FIndexEncoding = nullptr;
// The list as the index file holds it, while FIndexEncoding is set: an unchanged list is not
// written again (a durable write at every exit).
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

} // namespace

QString SQLLogIndexFile()
{
    return zqOption.TempDir + QStringLiteral("SQLLOG.IDX");
}

QString SQLLogFile(const QString& name)
{
    return zqOption.TempDir + name;
}

void LoadSQLLogIndex()
{
    SQLLogList.clear();
    FIndexEncoding = nullptr;
    QFile file(SQLLogIndexFile());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return;
    FIndexEncoding = &EncodingByMark(bytes);
    QString text = FIndexEncoding->decodeFile(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& line : text.split(u'\n'))
        if (!TrimBlanks(line).isEmpty())
            SQLLogList << TrimBlanks(line);
    FIndexSaved = SQLLogList;
}

void SaveSQLLogIndex()
{
    if (FIndexEncoding && SQLLogList == FIndexSaved && QFile::exists(SQLLogIndexFile()))
        return;
    QDir().mkpath(zqOption.TempDir);
    const zq::TextEncoding& encoding = FIndexEncoding ? *FIndexEncoding : GetTextEncoding();
    WriteTextFile(SQLLogIndexFile(), LinesText(SQLLogList), encoding, true, true);
    FIndexEncoding = &encoding;
    FIndexSaved = SQLLogList;
}

bool SaveSQLLog(const QStringList& lines)
{
    const int buf = zqOption.SQLBuf;
    if (buf <= 0)
        return false;
    const QString text = LinesText(MaskPasswords(lines));
    if (text.size() > kMaxSQLLogText)
        throw EzqError(QStringLiteral("SQL文本有%1个字符，超过了%2个字符，没有保存到历史记录。").arg(text.size()).arg(kMaxSQLLogText));
    // Room for the new entry, also when the option was lowered below the entries listed.
    QStringList list = SQLLogList;
    QStringList dropped;
    while (list.size() > buf - 1)
        dropped << list.takeLast();
    QString name;
    for (int n = 1; n <= buf && name.isEmpty(); ++n) {
        const QString candidate = QStringLiteral("SQLLOG%1.SQL").arg(n);
        if (!list.contains(candidate, Qt::CaseInsensitive))
            name = candidate;
    }
    QDir().mkpath(zqOption.TempDir);
    WriteTextFile(SQLLogFile(name), text, GetTextEncoding(), true, true);
    list.prepend(name);
    SQLLogList = list;
    FIndexEncoding = &GetTextEncoding();
    SaveSQLLogIndex();
    // The entries the index no longer lists go; the one just written may have taken a name of them.
    for (const QString& old : dropped)
        if (!SQLLogList.contains(old, Qt::CaseInsensitive) && !old.contains(u'/') && !old.contains(u'\\'))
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
