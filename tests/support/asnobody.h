#pragma once
// Runs a check as a normal user would: as root, in a child process that becomes nobody (65534);
// otherwise in this process. Returns the check's text, or why it could not run.
//
//   const QString reason = zqtest::AsNobody([&] { return SharedLock(file, 0, true).reason(); });

#include <QByteArray>
#include <QString>
#include <cerrno>
#include <functional>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zqtest {

inline QString AsNobody(const std::function<QString()>& check)
{
    if (::geteuid() != 0)
        return check();
    int out[2];
    if (::pipe(out) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        const QByteArray report = ::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0
            ? QByteArray("cannot become nobody")
            : check().toUtf8();
        for (qsizetype done = 0; done < report.size();) {
            const ssize_t n = ::write(out[1], report.constData() + done, size_t(report.size() - done));
            if (n <= 0)
                ::_exit(1);
            done += n;
        }
        ::_exit(0);
    }
    ::close(out[1]);
    QByteArray report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        report.append(buffer, n);
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return QString::fromUtf8(report);
}

} // namespace zqtest
