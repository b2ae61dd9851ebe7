// The user-command files without a window: the bytes written, what the editor and the connection
// window's runner read back, and how foreign values read.

#include "tools/zqcmddoc.h"

#include "core/zqeditopt.h"
#include "core/zqsub.h"
#include "support/zqtest.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Follows user-command files from record to bytes and back: UserCommandDocument turns a record
// into XML, ReadUserCommandDoc reads it for the editor, ReadUserCommand for the runner, and
// ReadUserCommandList lists a whole folder by SEQ. WriteFile puts given bytes straight into the
// command folder, so the same readers also meet foreign or broken files. The list checks count
// what is in that folder, so it must hold no commands when a test starts.
QString WriteFile(const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(UserCommandFolder());
    const QString path = UserCommandFolder() + name + QStringLiteral(".cmd");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

TEST(UserCommandDoc, ByteLayout)
{
    TUserCommandDoc c;
    c.Seq = 3;
    c.Name = QStringLiteral("统计");
    // The 16500 below is 16384 for Ctrl plus 116 for F5. In the second check 32768 for Alt, 8192
    // for Shift and 65 for A give 41025, which a signed 16-bit value would show as -24511.
    c.ShortCut = ShortCutToCode(QKeySequence(Qt::CTRL | Qt::Key_F5));
    c.SQLWindow = true;
    // Line breaks are written as character references because an XML parser turns raw breaks in an
    // attribute into blanks, which would join the SQL lines.
    c.SQL = QStringLiteral("SELECT '&0' \"A<B\"\nFROM DUAL\n");
    EXPECT_EQ(QString::fromUtf8(UserCommandDocument(c).ToXml()),
              QStringLiteral("<ZQDOC ZQDOC-VERSION=\"2\">\n"
                             "  <USERCMD SEQ=\"3\" NAME=\"统计\" SHORTCUT=\"16500\" DIALOG=\"0\" SQLWINDOW=\"1\" ERROR=\"0\" "
                             "SQL=\"SELECT '&amp;0' &quot;A&lt;B&quot;&#13;&#10;FROM DUAL&#13;&#10;\"/>\n"
                             "</ZQDOC>"));
    // Alt sets the top bit: written unsigned.
    c.ShortCut = ShortCutToCode(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_A));
    EXPECT_TRUE(UserCommandDocument(c).ToXml().contains("SHORTCUT=\"41025\""));
}

TEST(UserCommandDoc, RoundTripThroughTheEditorAndTheRunner)
{
    for (const QString& sql : {QStringLiteral("SELECT 1\r\nFROM DUAL"), QStringLiteral("BEGIN\r\n  NULL;\r\nEND;\r\n"),
                               QStringLiteral("x\t\"&<>'\r\n\r\n")}) {
        TUserCommandDoc c;
        c.Seq = -4;
        c.Name = QStringLiteral("A&B");
        c.ShortCut = ShortCutToCode(QKeySequence(Qt::CTRL | Qt::Key_F9));
        c.Dialog = true;
        c.Error = true;
        c.SQL = sql;
        const QString path = UserCommandFolder() + QStringLiteral("A&B.cmd");
        QDir().mkpath(UserCommandFolder());
        UserCommandDocument(c).Save(path);

        TUserCommandDoc read;
        ASSERT_TRUE(ReadUserCommandDoc(path, read));
        EXPECT_EQ(read.Seq, -4);
        EXPECT_EQ(read.Name, c.Name);
        EXPECT_EQ(ShortCutFromCode(read.ShortCut), QKeySequence(Qt::CTRL | Qt::Key_F9));
        EXPECT_TRUE(read.Dialog);
        EXPECT_FALSE(read.SQLWindow);
        EXPECT_TRUE(read.Error);
        EXPECT_EQ(read.SQL, sql);

        TUserCommand run;
        ReadUserCommand(path, run);
        EXPECT_TRUE(run.Dialog && !run.SQLWindow && run.Error);
        EXPECT_EQ(run.SQL, sql);

        const QList<TUserCommandItem> listed = ReadUserCommandList(UserCommandFolder());
        // Each pass saves to the same path, so the folder holds one file however many texts were
        // tried.
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed[0].Name, QStringLiteral("A&B"));
        EXPECT_EQ(listed[0].Seq, -4);
        EXPECT_EQ(listed[0].ShortCut, QKeySequence(Qt::CTRL | Qt::Key_F9));
    }
}

TEST(UserCommandDoc, LineBreaksAreWrittenAsCrLf)
{
    TUserCommandDoc c;
    // LF alone and CR alone become CRLF, and the CRLF at the end is not doubled.
    c.SQL = QStringLiteral("a\nb\rc\r\n");
    const QString path = WriteFile(QStringLiteral("X"), UserCommandDocument(c).ToXml());
    TUserCommandDoc read;
    ASSERT_TRUE(ReadUserCommandDoc(path, read));
    EXPECT_EQ(read.SQL, QStringLiteral("a\r\nb\r\nc\r\n"));
}

TEST(UserCommandDoc, ForeignValues)
{
    TUserCommandDoc read;
    // The marker shows whether a read touched the record: it must survive a failed read and be
    // gone after a successful one that lacks the SQL attribute.
    read.SQL = QStringLiteral("kept");
    // No command element: nothing changes.
    EXPECT_FALSE(ReadUserCommandDoc(WriteFile(QStringLiteral("E"), "<ZQDOC ZQDOC-VERSION=\"2\"><OTHER/></ZQDOC>"), read));
    EXPECT_EQ(read.SQL, QStringLiteral("kept"));
    // Flags not 0 are set; numbers that are none read as 0; missing texts as empty.
    ASSERT_TRUE(ReadUserCommandDoc(
        WriteFile(QStringLiteral("F"), "<ZQDOC ZQDOC-VERSION=\"1\">\n <USERCMD SEQ=\"x\" DIALOG=\"5\" SQLWINDOW=\"-1\" "
                                       "ERROR=\"abc\" SHORTCUT=\"\"/></ZQDOC>"),
        read));
    EXPECT_EQ(read.Seq, 0);
    EXPECT_EQ(read.ShortCut, 0);
    EXPECT_TRUE(read.Dialog);
    EXPECT_TRUE(read.SQLWindow);
    EXPECT_FALSE(read.Error);
    EXPECT_EQ(read.SQL, QString());
    // A DIALOG of 5 is written back as 1.
    EXPECT_TRUE(UserCommandDocument(read).ToXml().contains("DIALOG=\"1\" SQLWINDOW=\"1\" ERROR=\"0\""));

    EXPECT_THROW(ReadUserCommandDoc(WriteFile(QStringLiteral("N"), "not xml"), read), EZQDocFormat);
    // Version 3 is well-formed XML, so it must raise the plain error and not EZQDocFormat. That
    // handler stands first because a base-class handler before it would take its exceptions.
    try {
        ReadUserCommandDoc(WriteFile(QStringLiteral("V"), "<ZQDOC ZQDOC-VERSION=\"3\"><USERCMD SEQ=\"1\"/></ZQDOC>"), read);
        ADD_FAILURE() << "version 3 read";
    } catch (const EZQDocFormat&) {
        ADD_FAILURE() << "version 3 taken for no XML";
    } catch (const EzqError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("与该版本的文件不对应。"));
    }
    // Both still listed, with SEQ 0, after those of lower SEQ.
    const QList<TUserCommandItem> listed = ReadUserCommandList(UserCommandFolder());
    // V has SEQ 1 in its file but is listed with 0: the number in a file of an unsupported version
    // is not used.
    QStringList names;
    for (const TUserCommandItem& i : listed)
        names << i.Name + QLatin1Char(':') + QString::number(i.Seq);
    EXPECT_EQ(names.join(u' '), QStringLiteral("E:0 F:0 N:0 V:0"));
}

TEST(UserCommandDoc, SortBySeqOrders)
{
    const auto sorted = [](QList<std::pair<const char*, int>> in) {
        QList<TUserCommandItem> items;
        for (auto [n, s] : in)
            items.append({QString::fromUtf8(n), s, {}});
        SortBySeq(items);
        QStringList out;
        for (const TUserCommandItem& i : items)
            out << i.Name;
        return out.join(u' ');
    };
    // The exchange sort: equal SEQ values may leave their name order.
    EXPECT_EQ(sorted({{"A", 2}, {"B", 2}, {"C", 1}}), QStringLiteral("C B A"));
    // In the case above C (1) changes places with A (2), giving C B A where a stable sort gives C
    // A B. Here the swaps bring B before A and D before C, and the equal A and D keep their order.
    EXPECT_EQ(sorted({{"A", 0}, {"B", -1}, {"C", 5}, {"D", 0}}), QStringLiteral("B A D C"));
    EXPECT_EQ(sorted({}), QString());
}

TEST(UserCommandDoc, DocumentNames)
{
    // A percent sign is accepted in 100% but not in %2F, and a dot inside a name but not at its
    // start.
    for (const char* good : {"统计", "A B", "A&B", "X.Y", "100%"})
        EXPECT_TRUE(IsDocumentName(QString::fromUtf8(good))) << good;
    for (const char* bad : {"", ".", "..", ".hidden", "a/b", "a\\b", "a:b", "a*", "a?", "a<b", "a|b", "a\"b", "a\tb",
                            "%2F"})
        EXPECT_FALSE(IsDocumentName(QString::fromUtf8(bad))) << bad;
}

} // namespace
