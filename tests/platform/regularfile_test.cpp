#include "platform/regularfile.h"

#include "support/watchdog.h"
#include "support/zqtest.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

// A pipe nobody writes to, a device that never ends, a socket and a folder are refused at once,
// with their kind named, by both ways in: what a hang would do, the watchdog turns into a failure.
TEST(RegularFile, WhatIsNoRegularFileIsRefusedBeforeItIsRead)
{
    const QString dir = zqtest::TestDir();
    const QString pipe = dir + "/pipe.sql";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString link = dir + "/link.sql";
    ASSERT_TRUE(QFile::link(pipe, link));
    const QString folder = dir + "/folder.sql";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString socketPath = dir + "/socket.sql";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(socketPath);
    ASSERT_LT(size_t(encoded.size()), sizeof(address.sun_path));
    std::copy(encoded.begin(), encoded.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    const struct {
        QString path;
        QString kind;
    } cases[] = {{pipe, "命名管道"}, {link, "命名管道"}, {"/dev/zero", "设备"}, {socketPath, "套接字"}, {folder, "文件夹"}};
    for (const auto& c : cases) {
        const zqtest::Watchdog watchdog("reading " + c.path.toStdString(), std::chrono::seconds(30));
        const QString expected = "文件“" + c.path + "”不是普通文件（" + c.kind + "），无法读取。";
        QString error;
        EXPECT_FALSE(zq::ReadRegularFile(c.path, 1 << 20, &error)) << c.path.toStdString();
        EXPECT_EQ(error, expected);
        QFile file(c.path);
        error.clear();
        EXPECT_FALSE(zq::OpenRegularFile(file, &error)) << c.path.toStdString();
        EXPECT_EQ(error, expected);
        EXPECT_FALSE(file.isOpen());
    }
    ::close(sock);
}

TEST(RegularFile, ARegularFileIsReadWholeUpToTheLimit)
{
    const QString path = zqtest::TestDir() + "/a.sql";
    const QByteArray bytes(3 << 20, 'x'); // more than one piece of the read
    WriteBytes(path, bytes);
    EXPECT_EQ(zq::ReadRegularFile(path, bytes.size()), bytes);

    QString error;
    EXPECT_FALSE(zq::ReadRegularFile(path, bytes.size() - 1, &error));
    EXPECT_TRUE(error.contains(path) && error.contains("无法读取")) << error.toStdString();

    // Opened for a reader of its own, it reads and seeks as any file does.
    QFile file(path);
    ASSERT_TRUE(zq::OpenRegularFile(file));
    EXPECT_EQ(file.size(), bytes.size());
    EXPECT_TRUE(file.seek(bytes.size() - 2));
    EXPECT_EQ(file.readAll(), "xx");

    // An empty file is no failure.
    WriteBytes(path, {});
    EXPECT_EQ(zq::ReadRegularFile(path, 10), QByteArray());

    // A /proc file tells size 0 and is read all the same, within the limit.
    const auto status = zq::ReadRegularFile("/proc/self/status", 1 << 20);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->startsWith("Name:"));
    EXPECT_FALSE(zq::ReadRegularFile("/proc/self/status", 16, &error));

    // A file larger than the limit is refused by its size, before a byte of it is read: an 8 GB
    // sparse file (read, it would take minutes) gives the size's message at once, both ways in.
    const QString huge = zqtest::TestDir() + "/huge.sql";
    WriteBytes(huge, {});
    ASSERT_EQ(::truncate(QFile::encodeName(huge).constData(), qint64(8) << 30), 0);
    const QString tooLarge = "文件“" + huge + "”大于 1 MB，无法读取。";
    {
        const zqtest::Watchdog watchdog("reading an 8 GB file", std::chrono::seconds(60));
        EXPECT_FALSE(zq::ReadRegularFile(huge, 1 << 20, &error));
        EXPECT_EQ(error, tooLarge);
        QFile file(huge);
        error.clear();
        EXPECT_FALSE(zq::OpenRegularFile(file, &error, 1 << 20));
        EXPECT_EQ(error, tooLarge);
        EXPECT_FALSE(file.isOpen());
        // Without a limit it opens as any file.
        EXPECT_TRUE(zq::OpenRegularFile(file));
    }

    const QString missing = zqtest::TestDir() + "/none.sql";
    EXPECT_FALSE(zq::ReadRegularFile(missing, 10, &error));
    EXPECT_TRUE(error.startsWith("无法读取文件“" + missing + "”")) << error.toStdString();
}

// Sizes read at once in the unit that fits them, rounded up: a file shown at a size is no larger,
// and the program's own limits come out whole.
TEST(RegularFile, SizesAreShownInTheUnitThatFitsThem)
{
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 KB"},
        {1, "1 KB"},
        {1024, "1 KB"},
        {1025, "2 KB"},
        {(qint64(1) << 20) - 1, "1024 KB"},
        {qint64(1) << 20, "1 MB"},
        {qint64(3) << 19, "1.5 MB"},
        {(qint64(1) << 20) + 1, "1.1 MB"},
        {(qint64(10) << 20) - 1, "10 MB"},
        {qint64(100) * 1000 * 1000, "96 MB"},
        {qint64(256) << 20, "256 MB"},
        {(qint64(256) << 20) + 1, "257 MB"},
        {(qint64(1) << 30) - 1, "1024 MB"},
        {qint64(8) << 30, "8 GB"},
        {qint64(3) << 40, "3 TB"},
        {qint64(5000) << 40, "5000 TB"},
        {-1, "0 KB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zq::SizeText(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}
