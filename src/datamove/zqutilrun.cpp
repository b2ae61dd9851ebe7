#include "datamove/zqutilrun.h"

#include "app/zqprocess.h"
#include "core/zqsub.h"
#include "platform/textcodec.h"
#include "platform/savefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <csignal>

namespace {

bool Running(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// The private files of background runs and the children they wait for. A private file is named
// after the program instance that wrote it, so that a sweep knows whose it is.
class TKeeper : public QObject {
public:
    static TKeeper& Instance()
    {
        static TKeeper* keeper = nullptr;
        if (!keeper) {
            keeper = new TKeeper;
            keeper->moveToThread(qApp->thread());
            keeper->setParent(qApp);
        }
        return *keeper;
    }

    void Add(qint64 pid, const QString& file)
    {
        kept_.append({pid, file});
        if (!timer_.isActive())
            timer_.start();
    }

    ~TKeeper() override { Look(); }

private:
    TKeeper()
    {
        timer_.setInterval(500);
        connect(&timer_, &QTimer::timeout, this, &TKeeper::Look);
    }

    void Look()
    {
        for (qsizetype i = kept_.size() - 1; i >= 0; --i)
            if (!Running(kept_[i].first)) {
                QFile::remove(kept_[i].second);
                kept_.removeAt(i);
            }
        if (kept_.isEmpty())
            timer_.stop();
    }

    QList<std::pair<qint64, QString>> kept_;
    QTimer timer_;
};

} // namespace

const QString& ParamValue(const QString& key, const QString& value, TParamQuoting quoting)
{
    const auto refused = [&](QChar c) {
        if (quoting == TParamQuoting::Number)
            return (c < u'0' || c > u'9') && c != u'.' && c != u'-';
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line || category == QChar::Separator_Paragraph
            || (quoting != TParamQuoting::UserID && c == u'"')
            || (quoting == TParamQuoting::Name && c == u'\\');
    };
    if (std::any_of(value.cbegin(), value.cend(), refused)) {
        static const char* const what[] = {"换行、控制字符或双引号", "换行、控制字符、双引号或反斜杠", "换行或控制字符",
                                           "数字以外的字符"};
        throw EzqError(QStringLiteral("%1 的值含有参数文件中不能使用的字符（%2）。").arg(key, QString::fromUtf8(what[int(quoting)])));
    }
    if (quoting == TParamQuoting::Number)
        return value;
    // A character the file's code page lacks would be written as "?": another file, another password.
    const std::optional<QByteArray> bytes = zq::AnsiEncodeExact(value);
    if (!bytes)
        throw EzqError(QStringLiteral("%1 的值中有参数文件的字符集无法表示的字符。").arg(key));
    // The utility reads a backslash byte before a quote as making the quote part of the value: a
    // backslash, or a double-byte character whose second byte is one ("乗"). The callers close every
    // value with a quote; the user ID holds its own.
    if (quoting == TParamQuoting::UserID ? bytes->contains("\\'") : bytes->endsWith('\\'))
        throw EzqError(QStringLiteral("%1 的值中引号之前是“\\”或第二个字节为“\\”的字符（如“乗”），参数文件会把引号读成值的一部分。")
                           .arg(key));
    return value;
}

QString MissingFolder(const QString& text)
{
    const qsizetype cut = text.lastIndexOf(QLatin1Char('/'));
    if (cut <= 0)
        return QString();
    const QString folder = text.left(cut);
    return AddBackslash(folder).isEmpty() ? folder : QString();
}

QString UtilFilePath(const QString& key, const QString& text)
{
    if (const QString missing = MissingFolder(text); !missing.isEmpty())
        throw EzqError(QStringLiteral("%1 的文件夹 [ %2 ] 不存在。").arg(key, QDir::toNativeSeparators(missing)));
    const qsizetype cut = text.lastIndexOf(QLatin1Char('/'));
    const QString folder = cut > 0 ? AddBackslash(text.left(cut)) : cut == 0 ? QStringLiteral("/") : QString();
    return folder + text.mid(cut + 1);
}

QString UtilFileName(const QString& key, const QString& text)
{
    // The text first, so that a line break is refused as such and not as a folder; then the path
    // with the folder as found.
    ParamValue(key, text, TParamQuoting::File);
    return QLatin1Char('"') + ParamValue(key, UtilFilePath(key, text), TParamQuoting::File) + QLatin1Char('"');
}

QString UtilQuotedUserID(const QString& connect)
{
    QString quoted = QLatin1Char('\'') + QString(connect).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    return ParamValue(QStringLiteral("USERID"), quoted.remove(QStringLiteral("@<LOCAL>")), TParamQuoting::UserID);
}

void WriteParamFile(const QString& fileName, const QStringList& lines, bool privateFile)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += zq::AnsiEncode(line) + "\r\n";
    const QFileInfo info(fileName);
    zq::SaveFile file(fileName);
    const bool ok = QDir().mkpath(info.absolutePath()) && file.open(QIODevice::WriteOnly)
        && (!privateFile || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        && file.write(bytes) == bytes.size() && file.commit();
    if (!ok)
        throw EzqError(QStringLiteral("无法写入参数文件 [ %1 ]：%2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

void TPrivateParFile::Sweep()
{
    SweepPrivateFiles(QStringLiteral("*.prm"));
}

TPrivateParFile::TPrivateParFile(const QString& quotedUserID, const QStringList& lines)
{
    fileName_ = NewPrivateFileName(QStringLiteral(".prm"));
    WriteParamFile(fileName_, QStringList{QStringLiteral("USERID=") + quotedUserID} + lines, true);
}

TPrivateParFile::~TPrivateParFile()
{
    if (!fileName_.isEmpty())
        QFile::remove(fileName_);
}

void TPrivateParFile::KeepUntilEnded(qint64 pid)
{
    TKeeper::Instance().Add(pid, std::exchange(fileName_, QString()));
}
