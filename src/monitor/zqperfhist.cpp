#include "monitor/zqperfhist.h"

#include "core/zqsub.h"
#include "platform/textcodec.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

QString PerformHistoryFolder(const QString& dataFolder)
{
    QString folder = dataFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("stat/");
}

QString PerformHistoryFile(const QString& folder, const QString& category, const QString& database, const QDateTime& at)
{
    return UniqueFileName(folder + category + SafeFileName(database) + at.toString(QStringLiteral("yyyyMMddHHmm")) +
                          QStringLiteral(".log"));
}

QStringList PerformHistoryFiles(const QString& folder, const QString& category, const QString& database)
{
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(category + SafeFileName(database)) +
                                         QStringLiteral("\\d{12}(\\d{2})?\\.log$"),
                                     QRegularExpression::CaseInsensitiveOption);
    QStringList files;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (pattern.match(name).hasMatch())
            files << name;
    files.sort();
    return files;
}

QString FileNameToDate(const QString& fileName, const QString& category, const QString& database)
{
    const QString prefix = category + SafeFileName(database);
    if (!fileName.startsWith(prefix, Qt::CaseInsensitive))
        return QString();
    const QString stamp = fileName.mid(prefix.size(), 12);
    const QDateTime at = QDateTime::fromString(stamp, QStringLiteral("yyyyMMddHHmm"));
    return at.isValid() ? at.toString(QStringLiteral("yy/MM/dd HH:mm")) : QString();
}

QByteArray PerformHistoryText(const std::vector<std::pair<QString, QString>>& items)
{
    QString text;
    for (const auto& [key, value] : items)
        text += key + QLatin1Char('\t') + value + QStringLiteral("\r\n");
    return zq::AnsiEncode(text);
}

bool WritePerformHistory(const QString& fileName, const std::vector<std::pair<QString, QString>>& items)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(PerformHistoryText(items));
    return file.commit();
}

bool ReadPerformHistory(const QString& fileName, const std::function<void(QStringView key, QStringView value)>& take)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A marked file is decoded as it comes (the decoder keeps a character cut by a block); a
    // file in the legacy code page a block of whole lines at a time.
    std::optional<QStringDecoder> decoder;
    const QByteArray head = file.peek(3);
    for (const auto& [mark, encoding] : {std::pair{QByteArrayView("\xEF\xBB\xBF"), QStringConverter::Utf8},
                                         std::pair{QByteArrayView("\xFF\xFE"), QStringConverter::Utf16LE},
                                         std::pair{QByteArrayView("\xFE\xFF"), QStringConverter::Utf16BE}})
        if (head.startsWith(mark)) {
            decoder.emplace(encoding);
            file.read(mark.size());
            break;
        }
    constexpr qint64 kBlock = 1 << 20;
    QByteArray bytes; // the legacy code page's bytes after the last whole line
    QString text;     // the characters after the last whole line
    const auto lines = [&](bool last) {
        qsizetype from = 0;
        for (;;) {
            qsizetype end = text.indexOf(QLatin1Char('\n'), from);
            if (end < 0 && !last)
                break;
            if (end < 0)
                end = text.size();
            QStringView line = QStringView(text).sliced(from, end - from);
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            if (tab >= 0)
                take(line.left(tab), line.sliced(tab + 1));
            from = end + 1;
            if (from > text.size())
                break;
        }
        text.remove(0, std::min(from, text.size()));
    };
    for (;;) {
        const QByteArray block = file.read(kBlock);
        const bool last = block.isEmpty();
        if (decoder) {
            text += decoder->decode(block);
        } else {
            bytes += block;
            const qsizetype whole = last ? bytes.size() : bytes.lastIndexOf('\n') + 1;
            text += zq::AnsiDecode(bytes.left(whole));
            bytes.remove(0, whole);
        }
        lines(last);
        if (last)
            return true;
    }
}

QString StatClassText(qint64 cls)
{
    static const char* const names[] = {"USER ", "REDO ", "ENQ ", "CACHE ", "OS ", "ORAC ", "SQL ", "DEBUG "};
    QString text;
    for (int bit = 0; bit < 8; ++bit)
        if (cls & (qint64(1) << bit))
            text += QLatin1String(names[bit]);
    return text;
}

std::optional<qint64> PerformNumber(QStringView text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::vector<std::optional<qint64>> PerformIncrements(const std::vector<std::optional<qint64>>& numbers)
{
    std::vector<std::optional<qint64>> out(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i + 1 == numbers.size()) {
            out[i] = numbers[i];
        } else if (numbers[i] && numbers[i + 1] && *numbers[i] >= *numbers[i + 1]) {
            out[i] = *numbers[i] - *numbers[i + 1];
        }
    }
    return out;
}

namespace {

TPerformClock& Clock()
{
    static TPerformClock clock;
    return clock;
}

bool Saved(const QDateTime& last)
{
    return last.isValid() && last.date().year() >= 1900;
}

} // namespace

QDateTime PerformNow()
{
    return Clock() ? Clock()() : QDateTime::currentDateTime();
}

TPerformClock SetPerformClock(TPerformClock clock)
{
    return std::exchange(Clock(), std::move(clock));
}

bool AutoSaveDue(bool save, bool dbaMode, const QDateTime& now, const QDateTime& last, int days)
{
    return save && dbaMode && (!Saved(last) || now > last.addDays(days));
}

QString AutoSaveQuestion(const QDateTime& last, int days)
{
    if (Saved(last) && days != 0)
        return QStringLiteral("从上一次的自动保存开始已经过了") + QString::number(days) +
               QStringLiteral("天了。。\r\n保存当前的性能信息吗？");
    return QStringLiteral("性能信息的自动保存设置为有效。。\r\n保存当前的性能信息吗？？");
}
