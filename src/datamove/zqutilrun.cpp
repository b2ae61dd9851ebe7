#include "datamove/zqutilrun.h"

#include "app/zqprocess.h"
#include "core/zqsub.h"
#include "platform/textcodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>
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

QString UtilFileName(const QString& text)
{
    const qsizetype cut = text.lastIndexOf(QLatin1Char('/'));
    const QString folder = cut > 0 ? AddBackslash(text.left(cut)) : cut == 0 ? QStringLiteral("/") : QString();
    return QLatin1Char('"') + folder + text.mid(cut + 1) + QLatin1Char('"');
}

QString UtilQuotedUserID(const QString& connect)
{
    QString quoted = QLatin1Char('\'') + QString(connect).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    return quoted.remove(QStringLiteral("@<LOCAL>"));
}

void WriteParamFile(const QString& fileName, const QStringList& lines, bool privateFile)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += zq::AnsiEncode(line) + "\r\n";
    const QFileInfo info(fileName);
    QSaveFile file(fileName);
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
