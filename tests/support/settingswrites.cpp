/*
 * Watches the test folder with a non-blocking inotify descriptor held from construction to
 * destruction; each count drains the queued events and adds those that name the settings file to a
 * running total.
 */
#include "support/settingswrites.h"

#include "support/zqtest.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace zqtest {

SettingsFileWrites::SettingsFileWrites()
{
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0 || inotify_add_watch(fd_, QFile::encodeName(TestDir()).constData(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0)
        ADD_FAILURE() << "no inotify watch on the test folder";
}

SettingsFileWrites::~SettingsFileWrites()
{
    if (fd_ >= 0)
        close(fd_);
}

int SettingsFileWrites::Count()
{
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        // With nothing left to read the descriptor answers at once, and the total so far is
        // returned.
        if (n <= 0)
            return count_;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->len > 0 && qstrcmp(e->name, "user.reg") == 0)
                ++count_;
            // Records vary in length: the name after the header takes len bytes.
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
}

} // namespace zqtest
