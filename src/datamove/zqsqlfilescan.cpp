/*
 * Collects table and user names from CREATE TABLE lines of a large SQL file. ScanProbeSqlFile
 * feeds chunks to the scanner, whose line cutter calls Line; CreateTableName reads the name, and
 * Finish returns the sorted result.
 */
#include "datamove/zqsqlfilescan.h"

#include "platform/textcodec.h"

#include <QCollator>
#include <algorithm>

namespace {

constexpr qsizetype kScanChunk = 32768;
// Two quoted names of 128 characters fit many times; a longer line is no table's name line.
constexpr qsizetype kMaxLine = 65536;
const QByteArray kMarker = QByteArrayLiteral("CREATE TABLE ");

} // namespace

QString CreateTableName(QByteArrayView rest)
{
    QStringList parts;
    qsizetype pos = 0;
    for (;;) {
        if (pos >= rest.size() || rest[pos] != '"')
            return QString();
        const qsizetype close = rest.indexOf('"', pos + 1);
        // Covers both cases: -1 when no quote follows, pos + 1 when nothing lies between the
        // quotes.
        if (close <= pos + 1)
            return QString(); // unclosed or empty
        parts << zq::AnsiDecode(rest.sliced(pos + 1, close - pos - 1).toByteArray());
        pos = close + 1;
        // In "SCOTT"."EMP" the first name closes at 6, the point is at 7 and pos moves to the
        // quote at 8.
        if (pos + 1 < rest.size() && rest[pos] == '.' && rest[pos + 1] == '"')
            ++pos;
        else
            break;
    }
    if (pos < rest.size() && rest[pos] != ' ' && rest[pos] != '\r')
        return QString();
    return parts.join(QLatin1Char('.'));
}

// The callback holds this, so a scanner must not be copied or moved.
TSqlFileScanner::TSqlFileScanner() : cutter_({kMarker}, kMaxLine, [this](QByteArrayView line) { Line(line); })
{
}

void TSqlFileScanner::Feed(QByteArrayView bytes)
{
    cutter_.Feed(bytes);
}

void TSqlFileScanner::Line(QByteArrayView line)
{
    // The line must begin with the marker, whose 13 characters are cut off unchecked.
    const QString name = CreateTableName(line.sliced(kMarker.size()));
    if (name.isEmpty())
        return;
    tables_.Add(name);
    // A name without a schema names no user: an empty one would map nothing.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot > 0)
        users_.Add(name.left(dot));
}

TSqlFileContent TSqlFileScanner::Finish()
{
    TSqlFileContent content;
    content.Users = users_.Items();
    content.Tables = tables_.Items();
    SortNames(content.Users);
    SortNames(content.Tables);
    return content;
}

void SortNames(QStringList& names)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        const int order = collator.compare(a, b);
        // Names differing only in case compare equal; the plain comparison gives them a fixed
        // order.
        return order != 0 ? order < 0 : a < b;
    });
}

TSqlFileContent ScanProbeSqlFile(const QString& fileName, const std::function<bool()>& stop)
{
    TSqlFileScanner scanner;
    const bool complete = ReadInChunks(fileName, kScanChunk, stop, [&](QByteArrayView bytes) { scanner.Feed(bytes); });
    TSqlFileContent content = scanner.Finish();
    // Finish leaves Complete false, so it is set here.
    content.Complete = complete;
    return content;
}
