// The read-only view of large texts: a file read a page at a time in its encoding, searched in
// both directions, and a log that grows at the end; the view's selection, keys, copy and the Edit
// menu's search through its commands.

#include "controls/zqtextview.h"

#include "platform/textcodec.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "support/zqtest.h"

namespace {

using zq::TextEncoding;

// A file over bytes in memory, indexed.
std::shared_ptr<TzqTextFile> fileOf(const QByteArray& bytes, TextEncoding::Kind fallback = TextEncoding::Ansi)
{
    // The file is given a function that makes its device, not a device. The function holds its own
    // copy of the bytes, because the file outlives this call, and returns a new buffer that is
    // already open.
    auto file = std::make_shared<TzqTextFile>(
        [bytes] {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(bytes);
            buffer->open(QIODevice::ReadOnly);
            return std::unique_ptr<QIODevice>(std::move(buffer));
        },
        fallback);
    EXPECT_TRUE(file->Open());
    // The flag is never set, so the index is complete when BuildIndex returns and a test can ask
    // for Count at once.
    std::atomic<bool> cancel{false};
    file->BuildIndex(cancel);
    return file;
}

// Lines "0000 <pad>" of varying lengths, count of them, LF-ended; the last one without a break
// when open.
QByteArray numbered(int count, bool open = false)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QByteArray::number(i).rightJustified(4, '0') + ' ' + QByteArray(i % 37, 'x')
            + (open && i == count - 1 ? "" : "\n");
    return out;
}

// The text of one line of numbered() without its break; the two must build a line by the same
// rule.
QString numberedLine(int i)
{
    return QString::number(i).rightJustified(4, '0') + ' ' + QString(i % 37, 'x');
}

TEST(TextFile, ReadsLinesInTheEncodingOfItsMarkElseOfItsBytes)
{
    // The text mixes a CRLF, a plain LF and an empty line, and its last line has no break, which
    // makes four lines.
    const QString text = QStringLiteral("第一行 ORA-00600\r\nline two\n\nlast");
    const QStringList expected{"第一行 ORA-00600", "line two", "", "last"};
    struct Case {
        const char* name;
        QByteArray bytes;
        TextEncoding::Kind read;
    };
    const Case cases[] = {
        {"ANSI", zq::AnsiEncode(text), TextEncoding::Ansi},
        {"UTF-8 mark", "\xEF\xBB\xBF" + text.toUtf8(), TextEncoding::Utf8},
        {"UTF-16LE mark", TextEncoding::of(TextEncoding::Utf16LE).preamble() + TextEncoding::of(TextEncoding::Utf16LE).encode(text), TextEncoding::Utf16LE},
        {"UTF-16BE mark", TextEncoding::of(TextEncoding::Utf16BE).preamble() + TextEncoding::of(TextEncoding::Utf16BE).encode(text), TextEncoding::Utf16BE},
        // Without a mark, what the bytes are.
        {"UTF-8", text.toUtf8(), TextEncoding::Utf8},
        {"UTF-16LE", TextEncoding::of(TextEncoding::Utf16LE).encode(text), TextEncoding::Utf16LE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = fileOf(c.bytes);
        EXPECT_EQ(file->Encoding(), c.read);
        EXPECT_EQ(file->Count(), 4);
        // More lines are asked for than there are; the answer stops at the end of the file.
        EXPECT_EQ(file->Lines(0, 10), expected);
        EXPECT_EQ(file->Lines(2, 2), expected.mid(2));
        TzqTextPos hit;
        // The flags after the place are forward and matchCase. Without case "LINE" finds "line" in
        // the second line, and the next search goes backward from the last line to the first.
        ASSERT_TRUE(file->Find("LINE", {0, 0}, true, false, &hit));
        EXPECT_EQ(hit, (TzqTextPos{1, 0}));
        ASSERT_TRUE(file->Find("第一", {3, 0}, false, true, &hit));
        EXPECT_EQ(hit, (TzqTextPos{0, 0}));
    }
}

TEST(TextFile, PagesAcrossTheIndexMarksMatchTheLines)
{
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "last line without a break" : "ends with a break");
        const int count = 1000;
        auto file = fileOf(numbered(count, open));
        // A break at the very end opens one more, empty line, so 1000 ended lines count as 1001.
        ASSERT_EQ(file->Count(), open ? count : count + 1);
        // The pages start just before, on and just after multiples of 64, at both ends of the file
        // and in its middle.
        for (const int first : {0, 1, 63, 64, 65, 127, 128, 500, 999}) {
            const QStringList page = file->Lines(first, 3);
            ASSERT_EQ(page.size(), std::min(3, int(file->Count()) - first)) << first;
            // The second condition leaves out the empty line after the final break, which
            // numberedLine does not describe. From 999 the page has two lines in that case and
            // just one when the last line is open.
            for (int i = 0; i < page.size() && first + i < count; ++i)
                EXPECT_EQ(page[i], numberedLine(first + i)) << first + i;
        }
        EXPECT_EQ(file->Lines(count - 1, 5).last(), open ? numberedLine(count - 1) : QString());
        // Starting right behind the last line gives an empty list.
        EXPECT_TRUE(file->Lines(file->Count(), 1).isEmpty());
    }
}

TEST(TextFile, ShowsANulOrFormFeedAsABlankAndAnEmptyFileAsOneEmptyLine)
{
    // The length is given because the bytes contain a NUL, at which the QByteArray would otherwise
    // end.
    EXPECT_EQ(fileOf(QByteArray("a\0b\r\n\fc", 7))->Lines(0, 2), QStringList({"a b", " c"}));
    // The literal is split after the mark because "\xFE" directly followed by "A" would be read as
    // one longer hex escape. The form feed is a two-byte unit here and still becomes a single
    // blank.
    EXPECT_EQ(fileOf(QByteArray("\xFF\xFE" "A\0\f\0", 6))->Lines(0, 1), QStringList({"A "}));
    auto empty = fileOf(QByteArray());
    EXPECT_EQ(empty->Count(), 1);
    EXPECT_EQ(empty->Lines(0, 1), QStringList({""}));
    TzqTextPos hit;
    EXPECT_FALSE(empty->Find("x", {}, true, false, &hit));
}

TEST(TextFile, FindsForwardFromAPlaceAndBackwardBeforeIt)
{
    // Four hits: two in line 1, one each in lines 700 and 190006 (about 4.6 MB on, in another
    // chunk of the search).
    QByteArray bytes = numbered(200000);
    const auto put = [&](int line, int col, const QByteArray& word) {
        // The first match is the wanted line, since a longer number with the same last digits
        // comes later. The word overwrites padding of its own length, so no other line moves.
        const qsizetype at = bytes.indexOf(QByteArray::number(line).rightJustified(4, '0') + ' ');
        bytes.replace(at + col, word.size(), word);
    };
    bytes.replace("0001 x\n", "0001 ORA- ORA-\n");
    put(700, 10, "ora-");
    put(190006, 9, "ORA-");
    auto file = fileOf(bytes);
    struct Case {
        TzqTextPos from;
        bool forward, matchCase;
        bool found;
        TzqTextPos hit;
    };
    // The search does not wrap round: forward from {190006, 10} and backward from {1, 5} find
    // nothing, though hits lie on the other side.
    const Case cases[] = {
        {{0, 0}, true, false, true, {1, 5}},
        {{1, 5}, true, false, true, {1, 5}},     // forward takes a hit at the place itself
        {{1, 6}, true, false, true, {1, 10}},
        {{1, 11}, true, false, true, {700, 10}},
        {{1, 11}, true, true, true, {190006, 9}}, // case matters: "ora-" is passed
        {{190006, 10}, true, false, false, {}},
        {{199999, 0}, false, false, true, {190006, 9}},
        {{190006, 9}, false, false, true, {700, 10}}, // backward: only hits that start before
        {{1, 10}, false, false, true, {1, 5}},
        {{1, 5}, false, false, false, {}},
    };
    for (const Case& c : cases) {
        TzqTextPos hit;
        const bool found = file->Find("ORA-", c.from, c.forward, c.matchCase, &hit);
        EXPECT_EQ(found, c.found) << c.from.Line << ":" << c.from.Col << (c.forward ? " forward" : " backward");
        // A place is compared just when a hit was both expected and found.
        if (found && c.found) {
            EXPECT_EQ(hit, c.hit) << c.from.Line << ":" << c.from.Col;
        }
    }
}

TEST(TextFile, AByteMatchInsideADoubleByteCharacterIsNoHit)
{
    // "丄" is 0x81 0x41 in the legacy code page: its second byte is an "A".
    auto file = fileOf(zq::AnsiEncode(QStringLiteral("丄丄\n丄 a\n")));
    TzqTextPos hit;
    ASSERT_TRUE(file->Find("A", {0, 0}, true, false, &hit));
    // The column counts characters, not bytes: the double-byte character is 0, the blank 1 and the
    // "a" 2, while in bytes the "a" would be at 3.
    EXPECT_EQ(hit, (TzqTextPos{1, 2}));
    // With case the only candidates are the three 0x41 bytes, each the second half of a character,
    // so nothing may be found.
    EXPECT_FALSE(file->Find("A", {0, 0}, true, true, &hit));
    ASSERT_TRUE(file->Find("丄", {2, 0}, false, false, &hit));
    EXPECT_EQ(hit, (TzqTextPos{1, 0}));
}

TEST(TextLog, GrowsAtTheEndAndIsSearched)
{
    TzqTextLog log;
    log.Append("first");
    // The text goes on in the line left open by the call before, and the CRLF ends that line
    // without leaving a CR in it.
    log.Append(" part\r\nsecond\n");
    log.Append("third");
    EXPECT_EQ(log.Lines(0, 10), QStringList({"first part", "second", "third"}));
    TzqTextPos hit;
    ASSERT_TRUE(log.Find("PART", {0, 0}, true, false, &hit));
    EXPECT_EQ(hit, (TzqTextPos{0, 6}));
    ASSERT_TRUE(log.Find("d", {2, 5}, false, true, &hit));
    EXPECT_EQ(hit, (TzqTextPos{2, 4}));
    // Backward takes hits that start before the place, so from the "d" of "third" itself the
    // search goes on to the one that ends "second".
    ASSERT_TRUE(log.Find("d", {2, 4}, false, true, &hit));
    EXPECT_EQ(hit, (TzqTextPos{1, 5}));
    EXPECT_FALSE(log.Find("zzz", {0, 0}, true, true, &hit));
}

TEST(TextLog, KeepsEveryLineWholeAcrossItsStorageBlocks)
{
    // Lines of two-byte and three-byte characters past several megabytes, one longer than a block.
    TzqTextLog log;
    QStringList sent;
    for (int i = 0; i < 6000; ++i) {
        sent << QString(i == 4321 ? 700000 : 300, QChar(i % 2 ? u'é' : u'表')) + QString::number(i);
        // Every third line ends with CRLF, the others with LF; sent holds the lines without their
        // breaks.
        log.Append(sent.back() + (i % 3 ? "\n" : "\r\n"));
    }
    // Left without a break, so no empty line follows and the count equals the number of lines
    // sent.
    log.Append("end");
    sent << "end";
    ASSERT_EQ(log.Count(), sent.size());
    EXPECT_EQ(log.Lines(0, log.Count()), sent);
    TzqTextPos hit;
    ASSERT_TRUE(log.Find("表5998", {0, 0}, true, true, &hit));
    EXPECT_EQ(hit, (TzqTextPos{5998, 299}));
}

// Gives a test a view that is on screen and has the focus, as the key tests need, and a directory
// that is deleted with the fixture.
class View : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        view.resize(500, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setFocus();
    }

    // Writes the same file name each time, replacing what was there. The file is flushed and
    // closed on return, so the view can open it at once.
    QString write(const QByteArray& bytes)
    {
        const QString path = dir.filePath("alert.log");
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    TzqTextView view;
};

TEST_F(View, OpensAFileAndItsLinesComeInWhileItIsIndexed)
{
    ASSERT_TRUE(view.OpenFile(write(numbered(5000)), TextEncoding::Ansi));
    // OpenFile returns before the index is complete, so the line count and the scroll range are
    // settled just after this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.Loading(); }, zqtest::kWaitMs));
    EXPECT_EQ(view.LineCount(), 5001);
    EXPECT_GT(view.verticalScrollBar()->maximum(), 4900) << "the scroll range covers the whole file";
    EXPECT_EQ(view.Line(4321), numberedLine(4321));
    // A failed open does not keep the file shown before; the view is empty afterwards.
    EXPECT_FALSE(view.OpenFile(dir.filePath("missing.log"), TextEncoding::Ansi));
    EXPECT_EQ(view.text(), "");
}

TEST_F(View, KeysMoveAndSelectAndCopyTakesTheSelection)
{
    ASSERT_TRUE(view.OpenFile(write(numbered(300)), TextEncoding::Ansi));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.Loading(); }, zqtest::kWaitMs));
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(view.SelText(), numberedLine(1).mid(1) + "\n" + numberedLine(2));
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), view.SelText());

    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view.Caret(), (TzqTextPos{300, 0}));
    EXPECT_GT(view.TopLine(), 250) << "the end is in sight";
    QTest::keyClick(&view, Qt::Key_PageUp);
    EXPECT_LT(view.Caret().Line, 300);
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view.TopLine(), 0);

    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    // Selecting everything reaches into that empty last line, so the final break belongs to the
    // text.
    EXPECT_EQ(view.SelText(), QString::fromLatin1(numbered(300)));
}

TEST_F(View, AClickPutsTheCaretAndADoubleClickSelectsAWord)
{
    view.setText("alpha beta\nORA-00600 gamma_1 delta");
    const QFontMetrics fm = view.fontMetrics();
    // The point is half a line down in the second line and as far in as its first 12 characters
    // are wide, which puts the caret before the first "m" of "gamma_1".
    const QPoint inGamma(4 + fm.horizontalAdvance("ORA-00600 ga"), fm.height() + fm.height() / 2);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, inGamma);
    EXPECT_EQ(view.Caret(), (TzqTextPos{1, 12}));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, inGamma);
    // The underscore and the digit belong to the word, and the blanks on both sides end it.
    EXPECT_EQ(view.SelText(), "gamma_1");
}

TEST_F(View, TheEditMenusSearchFindsBothWaysAndBringsTheHitIntoSight)
{
    ASSERT_TRUE(view.OpenFile(write(numbered(3000) + "ORA-00600: internal error\n"), TextEncoding::Ansi));
    const auto commands = EditCommandsOf(&view);
    ASSERT_TRUE(commands && commands->Searchable());
    EXPECT_TRUE(commands->ReadOnly());
    ASSERT_TRUE(commands->Search("ora-00600", true, false));
    // The hit is selected with the caret behind it, so the next search forward goes on after it.
    EXPECT_EQ(view.Caret(), (TzqTextPos{3000, 9}));
    EXPECT_EQ(commands->SelText(), "ORA-00600");
    EXPECT_LE(view.TopLine(), 3000);
    EXPECT_GT(view.TopLine(), 2950) << "the hit is in sight";
    EXPECT_FALSE(commands->Search("ora-00600", true, false)) << "no further hit";
    EXPECT_EQ(commands->SelText(), "ORA-00600") << "the selection stays";
    ASSERT_TRUE(commands->Search("0042 ", false, true));
    // The anchor is the start of the hit, whichever way the search went.
    EXPECT_EQ(view.Anchor(), (TzqTextPos{42, 0}));
}

TEST_F(View, ALogGrowsAtTheEndWithoutLosingItsSelection)
{
    view.setText("header");
    view.SetSelection({0, 0}, {0, 4});
    // The leading break ends "header", and the second call continues the open line "line". The
    // selection keeps its place because text is added behind it.
    view.append("\nline 1\nline");
    view.append(" 2");
    EXPECT_EQ(view.text(), "header\nline 1\nline 2");
    EXPECT_EQ(view.SelText(), "head");
    view.clear();
    // A cleared view still has one line, an empty one.
    EXPECT_EQ(view.LineCount(), 1);
    EXPECT_EQ(view.text(), "");
}

} // namespace
