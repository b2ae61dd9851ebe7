#include "monitor/zqperfhist.h"

#include "core/zqsub.h"
#include "platform/textcodec.h"
#include "platform/textencoding.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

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

bool ReadPerformHistory(const QString& fileName, QHash<QString, QString>& values)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = zq::TextEncoding::of(zq::TextEncoding::Ansi).decodeFile(file.readAll());
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab >= 0)
            values.insert(line.left(tab).toString(), line.mid(tab + 1).toString());
    }
    return true;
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

std::vector<std::optional<qint64>> PerformIncrements(const QStringList& values)
{
    std::vector<std::optional<qint64>> numbers;
    for (const QString& v : values) {
        bool ok = false;
        const qint64 n = v.trimmed().toLongLong(&ok);
        numbers.push_back(ok ? std::optional<qint64>(n) : std::nullopt);
    }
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
