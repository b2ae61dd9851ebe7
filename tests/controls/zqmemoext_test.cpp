// The editor control: the comment toggle, line counting, colouring (reserved words, comments,
// strings and the Statspack phrase mode), phrase selection, character positions, the change
// signals of the user's edits and the editor's accessible text.

#include "controls/zqmemoext.h"

#include <QAccessible>
#include <QInputMethodEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "support/zqtest.h"

namespace {

// A stand-alone editor with a fixed size and a text. It stays hidden unless the test shows it,
// which the tests that type after a focus change, drag or read pixels do.
struct Editor {
    TEditor ed;
    explicit Editor(const QString& text)
    {
        ed.resize(600, 400);
        ed.setText(text);
    }
    // Scintilla colours text when it needs to draw it, so the whole document, 0 to -1, is coloured
    // first; otherwise the style read could be out of date. Row and column count characters and
    // are turned into the byte position that the component expects.
    int styleAt(int row, int col) const
    {
        ed.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
        return int(ed.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, ed.PosFromRowCol(row, col)));
    }
};

struct ToggleCase {
    const char* name;
    const char* text;
    int anchorRow, anchorCol, caretRow, caretCol;
    const char* expected;
    // Set to false where the first toggle removes marks, one of them after leading blanks; that
    // case stops after the first result.
    bool roundTrip = true; // a second toggle gives the rows back
};

// Used by the parameterised cases alone; the plain CommentToggle tests further down do not run on
// this fixture.
class CommentToggle : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(CommentToggle, TogglesRowsAndTogglesBack)
{
    const ToggleCase& c = GetParam();
    Editor e(QString::fromUtf8(c.text));
    e.ed.SelectRange(c.anchorRow, c.anchorCol, c.caretRow, c.caretCol);
    e.ed.SelCommentOut();
    EXPECT_EQ(e.ed.text(), QString::fromUtf8(c.expected));
    if (c.roundTrip) {
        // The selection is not set again, so the second toggle also depends on the first one
        // keeping the rows selected.
        e.ed.SelCommentOut();
        EXPECT_EQ(e.ed.text(), QString::fromUtf8(c.text)) << "a second toggle gives the rows back";
    }
}

// A row that already has a mark gets another when its neighbour has none: "--a" and "b" become
// "----a" and "--b". Every row then counts as commented, and the next toggle takes one pair from
// each, which restores the mixed state exactly.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommentToggle,
    ::testing::Values(
        // Every row commented (after leading blanks): comments go.
        ToggleCase{"remove", "  --a\n--b", 0, 0, 1, 3, "  a\nb", false},
        // One row without a comment: every row gets one.
        ToggleCase{"add", "--a\nb", 0, 0, 1, 1, "----a\n--b"},
        // A selection ending at column 0 leaves that row out.
        ToggleCase{"end at column 0", "r0\nr1\nr2\nr3\nr4\nr5\nr6", 2, 1, 5, 0, "r0\nr1\n--r2\n--r3\n--r4\nr5\nr6"},
        // No selection: the caret's row alone.
        ToggleCase{"caret row", "a\nb\nc", 1, 1, 1, 1, "a\n--b\nc"},
        ToggleCase{"empty row", "a\n\nc", 0, 0, 2, 1, "--a\n--\n--c"},
        ToggleCase{"non-ASCII", "选择 x\n--中文", 0, 0, 1, 2, "--选择 x\n----中文"}),
    [](const auto& info) {
        // Test names may not hold blanks or punctuation, so "end at column 0" becomes
        // "end_at_column_0". The cast keeps isalnum from getting a negative value, for which it is
        // undefined.
        std::string n = info.param.name;
        std::replace_if(n.begin(), n.end(), [](char c) { return !isalnum(uchar(c)); }, '_');
        return n;
    });

TEST(CommentToggle, KeepsTheRowsSelectedAndIsOneUndoStep)
{
    Editor e("a\nb\nc\nd");
    // The selection ends at column 0 of row 3, so just rows 1 and 2 are marked. It must grow to
    // hold both new marks and the break after row 2, and a single undo takes both marks away.
    e.ed.SelectRange(1, 0, 3, 0);
    e.ed.SelCommentOut();
    EXPECT_EQ(e.ed.text(), "a\n--b\n--c\nd");
    EXPECT_EQ(e.ed.SelText(), "--b\n--c\n");
    e.ed.undo();
    EXPECT_EQ(e.ed.text(), "a\nb\nc\nd");
}

TEST(CommentToggle, CaretStaysOnItsRow)
{
    Editor e("select 1\nfrom dual");
    e.ed.SetRowCol(1, 4);
    e.ed.SelCommentOut();
    EXPECT_EQ(e.ed.Row(), 1);
    // The two characters put in front of the row push the caret from column 4 to column 6, so it
    // stays before the same letter.
    EXPECT_EQ(e.ed.Col(), 6);
    EXPECT_FALSE(e.ed.hasSelectedText());
}

TEST(CommentToggle, BoxModeWorksFromTheBoxEdgeAndSkipsShortRows)
{
    Editor e("abcd\nx\nefgh");
    // A box from column 1 of row 0 to column 3 of row 2.
    e.ed.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHOR, e.ed.PosFromRowCol(0, 1));
    // Setting the rectangular anchor and caret makes the selection a box without any mouse
    // movement. The box has its left edge at column 1, where the marks go instead of the row
    // start.
    e.ed.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARET, e.ed.PosFromRowCol(2, 3));
    ASSERT_EQ(e.ed.SelectionMode(), smBox);
    e.ed.SelCommentOut();
    // Row 1 ends at column 1, where the box begins, so it has no text inside the box and stays as
    // it is. The second toggle looks for the marks at the same edge, so the box has to survive the
    // first.
    EXPECT_EQ(e.ed.text(), "a--bcd\nx\ne--fgh");
    e.ed.SelCommentOut();
    EXPECT_EQ(e.ed.text(), "abcd\nx\nefgh");
}

// The selection as the component holds it: none once typed over (QScintilla's own flag still
// says there is one), a box with each row's text.
TEST(Selection, IsWhatTheComponentHoldsNow)
{
    Editor e("abcd\nefgh");
    e.ed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.ed));
    e.ed.setFocus();
    e.ed.selectAll(true);
    EXPECT_TRUE(e.ed.HasSelection());
    EXPECT_EQ(e.ed.SelText(), "abcd\nefgh");
    // The first key replaces the whole selection and the second is typed after it, so nothing may
    // be reported as selected from then on.
    QTest::keyClicks(&e.ed, "xy");
    ASSERT_EQ(e.ed.text(), "xy");
    EXPECT_FALSE(e.ed.HasSelection());
    EXPECT_EQ(e.ed.SelText(), "");

    e.ed.setText("abcd\nefgh");
    e.ed.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHOR, e.ed.PosFromRowCol(0, 1));
    e.ed.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARET, e.ed.PosFromRowCol(1, 3));
    EXPECT_TRUE(e.ed.HasSelection());
    // In a box each row's part is followed by a break, the last one included, whereas the stream
    // selection above ended without one.
    EXPECT_EQ(e.ed.SelText(), "bc\nfg\n");
}

TEST(SelectionMode, BoxModeMakesAMouseDragSelectABox)
{
    Editor e("abcd\nefgh\nijkl");
    e.ed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.ed));
    // Turns a row and column into a point of the view, three pixels below the top of the row so
    // that it falls inside it.
    const auto pointOf = [&](int row, int col) {
        const long pos = e.ed.PosFromRowCol(row, col);
        return QPoint(int(e.ed.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, pos)),
                      int(e.ed.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, pos)) + 3);
    };
    // The mode is set before the press, since this drag is made without any modifier key that
    // would ask for a box.
    e.ed.SetSelectionMode(smBox);
    QTest::mousePress(e.ed.viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(0, 1));
    // The event is built by hand so that it carries the left button as held down, which makes it a
    // drag. The button that caused it is none, as for every mouse move.
    QMouseEvent drag(QEvent::MouseMove, pointOf(2, 3), e.ed.viewport()->mapToGlobal(pointOf(2, 3)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(e.ed.viewport(), &drag);
    QTest::mouseRelease(e.ed.viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(2, 3));
    EXPECT_TRUE(e.ed.SendScintilla(QsciScintillaBase::SCI_SELECTIONISRECTANGLE));
    e.ed.SelCommentOut();
    // The box spans columns 1 to 3 of three rows, so each row gets its mark after its first
    // letter.
    EXPECT_EQ(e.ed.text(), "a--bcd\ne--fgh\ni--jkl");
}

TEST(LineEndMarks, ASmallMarkInItsOwnColourAfterEachRowThatEndsInABreak)
{
    Editor e("abc\ndefgh\nlast");
    e.ed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.ed));
    // What the area just right of each row's end holds: its mark's colour, and anything dark (the
    // component's own "LF" box is drawn dark on the text colour).
    const auto after = [&](int row) {
        const QImage image = e.ed.viewport()->grab().toImage();
        // The end position lies before the line break, so its point is where the text stops and
        // the mark may begin.
        const long end = e.ed.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, long(row));
        const int x = int(e.ed.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, end));
        const int y = int(e.ed.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, end));
        const int h = int(e.ed.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, long(row)));
        // Scintilla's points are in logical pixels while the grabbed image is in device pixels, so
        // every coordinate is multiplied by this ratio before a pixel is read.
        const int dpr = int(image.devicePixelRatio());
        std::pair<int, int> found{0, 0}; // mark-coloured pixels, dark pixels
        for (int py = y; py < y + h; ++py)
            for (int px = x; px < x + 3 * h; ++px) {
                const QColor c = image.pixelColor(px * dpr, py * dpr);
                // A mark pixel has little red but clear green and blue. The limits leave room for
                // the softened edges of the drawing, and the strip searched is three text heights
                // wide.
                if (c.green() > 90 && c.blue() > 90 && c.red() < 60)
                    ++found.first;
                if (c.lightness() < 40)
                    ++found.second;
            }
        return found;
    };
    for (int row : {0, 1}) {
        EXPECT_GT(after(row).first, 0) << "row " << row << " has its mark";
        EXPECT_EQ(after(row).second, 0) << "row " << row << " has no box";
    }
    EXPECT_EQ(after(2).first, 0) << "the last row has no line break";

    // Starting from the editor's present settings and changing one value leaves the others alone
    // when they are assigned back.
    TEditorProp p = e.ed.Prop();
    p.RetMarkColor = clNone;
    p.AssignTo(e.ed);
    EXPECT_EQ(after(0).first, 0) << "no colour, no mark";
}

TEST(LineEndMarks, APaintOfOneRowDrawsThatRowsMarkAfterItsLastPart)
{
    // A key repaints its own row only: the mark must be placed from what that paint covers, on a
    // wrapped row after its last part.
    for (bool wrap : {false, true}) {
        // Sixty words make 300 characters, too many for a view 600 pixels wide, so row 1 wraps;
        // two words fit on one part.
        Editor e(QStringLiteral("abc\n") + QStringLiteral("word ").repeated(wrap ? 60 : 2) + QStringLiteral("\nlast"));
        TEditorProp p = e.ed.Prop();
        p.WordWrap = wrap;
        p.AssignTo(e.ed);
        e.ed.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.ed));
        // Checks that the row really wraps in one round and not in the other, without which the
        // two rounds would test the same thing.
        ASSERT_EQ(e.ed.SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, 1L) > 1, wrap);
        // On a wrapped row the end of the line lies on its last part, so the y taken from it picks
        // that part and not the top of the row.
        const long end = e.ed.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, 1L);
        const int x = int(e.ed.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, end));
        const int y = int(e.ed.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, end));
        const int h = int(e.ed.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 1L));
        QWidget* view = e.ed.viewport();
        QImage band(view->width(), h, QImage::Format_RGB32);
        band.fill(Qt::white);
        // Only the strip of one text height is painted, as when a single row is refreshed. It
        // lands at the top of the image, so y starts from 0 there, while x stays the same because
        // the strip begins at the left edge.
        view->render(&band, QPoint(), QRegion(0, y, view->width(), h));
        int marked = 0;
        for (int py = 0; py < h; ++py)
            for (int px = x; px < std::min(x + 3 * h, band.width()); ++px) {
                const QColor c = band.pixelColor(px, py);
                marked += c.green() > 90 && c.blue() > 90 && c.red() < 60;
            }
        EXPECT_GT(marked, 0) << (wrap ? "wrapped" : "one part");
    }
}

// The end of row 0 and the start of row 1 are the two places where a plain arrow key would change
// rows. With the setting on again, Left from the start of row 1 goes to the end of row 0, column
// 2.
TEST(Caret, WithoutNextLineLeftAndRightStopAtTheEndsOfARow)
{
    Editor e("ab\ncd");
    TEditorProp p;
    p.NextLine = false;
    p.AssignTo(e.ed);
    e.ed.SetRowCol(0, 2);
    QTest::keyClick(&e.ed, Qt::Key_Right);
    EXPECT_EQ(e.ed.Row(), 0);
    e.ed.SetRowCol(1, 0);
    QTest::keyClick(&e.ed, Qt::Key_Left);
    EXPECT_EQ(e.ed.Row(), 1);
    // Changing the property set does nothing to the editor until it is assigned again.
    p.NextLine = true;
    p.AssignTo(e.ed);
    QTest::keyClick(&e.ed, Qt::Key_Left);
    EXPECT_EQ(e.ed.Row(), 0);
    EXPECT_EQ(e.ed.Col(), 2);
}

TEST(LineNumberCount, CountsAnEmptyLastRowAfterALineBreak)
{
    // A break at the end opens one more, empty row, so "a\nb\n" counts three. A carriage return
    // with its line feed is one break, and an empty text still has one row.
    for (const auto& [text, count] : {std::pair{"", 1}, {"a\nb\n", 3}, {"a\nb", 2}, {"a\r\nb\r\n", 3}})
        EXPECT_EQ(Editor(text).ed.GetLineNumberCount(), count) << text;
}

TEST(Colouring, ReservedWordsCommentsAndStrings)
{
    // The word select appears in each kind of place: as plain text, in a line comment, in single
    // quotes and in a block comment over two rows. A lexer that looked at words alone would colour
    // all of them as reserved.
    Editor e("select x From dual -- select\n"
             "'select' \"from\" /* select\n"
             "select */ select");
    TEditorProp p;
    p.ReserveWordList = {"FROM", "SELECT"};
    p.AssignTo(e.ed);
    EXPECT_EQ(e.styleAt(0, 0), TFountainParser::stReserve);
    EXPECT_EQ(e.styleAt(0, 7), TFountainParser::stDefault) << "x";
    EXPECT_EQ(e.styleAt(0, 9), TFountainParser::stReserve) << "words compare without case";
    EXPECT_EQ(e.styleAt(0, 24), TFountainParser::stComment);
    EXPECT_EQ(e.styleAt(1, 1), TFountainParser::stString);
    EXPECT_EQ(e.styleAt(1, 10), TFountainParser::stQuoted);
    EXPECT_EQ(e.styleAt(1, 20), TFountainParser::stBlockComment);
    EXPECT_EQ(e.styleAt(2, 0), TFountainParser::stBlockComment) << "the block comment runs on";
    EXPECT_EQ(e.styleAt(2, 11), TFountainParser::stReserve) << "after */";
}

TEST(Colouring, ALineWithRightToLeftTextIsOneRunInTheStyleItsTextShares)
{
    // The control draws a line holding right-to-left text legibly only as one run (the SQL
    // window's test shows the drawing); the lines around keep their colours.
    Editor e("select 'שלום' from dual\n"
             "  -- تعليق\n"
             "/* ملاحظة\n"
             "*/ select 'Ελλάδα', '中文' from dual");
    TEditorProp p;
    p.ReserveWordList = {"FROM", "SELECT"};
    p.AssignTo(e.ed);
    // Row 0 mixes reserved words, a string and plain text, so the whole row falls back to the
    // default style. In row 1 the leading blanks do not count: the text is all comment, and even
    // column 0 gets that style. Row 2 lies wholly in the block comment.
    const struct {
        int row;
        std::vector<int> cols;
        int style;
    } cases[] = {
        {0, {0, 8, 14, 20}, TFountainParser::stDefault},
        {1, {0, 2, 6}, TFountainParser::stComment},
        {2, {0, 4}, TFountainParser::stBlockComment},
    };
    for (const auto& c : cases)
        for (int col : c.cols)
            EXPECT_EQ(e.styleAt(c.row, col), c.style) << c.row << ":" << col;
    // This row begins inside the comment opened on the row before, so the open state has to pass
    // through a row that was drawn as one run.
    EXPECT_EQ(e.styleAt(3, 0), TFountainParser::stBlockComment) << "left-to-right scripts keep the colours";
    EXPECT_EQ(e.styleAt(3, 3), TFountainParser::stReserve);
    EXPECT_EQ(e.styleAt(3, 11), TFountainParser::stString);
}

TEST(Colouring, OpeningABlockCommentRecoloursTheRowsBelow)
{
    Editor e("select\nselect\nselect");
    TEditorProp p;
    p.ReserveWordList = {"SELECT"};
    p.AssignTo(e.ed);
    // Confirms the colour before the edit; the inserted mark touches row 0 alone, yet row 2 has to
    // change.
    ASSERT_EQ(e.styleAt(2, 0), TFountainParser::stReserve);
    e.ed.insertAt("/*", 0, 0);
    EXPECT_EQ(e.styleAt(2, 0), TFountainParser::stBlockComment);
}

TEST(Colouring, TheBlockCommentMarksAreASetting)
{
    Editor e("select { select\n"
             "select } select /* select */ select\n"
             "{select} select");
    TEditorProp p;
    p.ReserveWordList = {"SELECT"};
    p.AssignTo(e.ed);
    // The blanks are part of both marks. "{ " on row 0 opens a comment and " }" on row 1 closes
    // it, whereas "{select}" on row 2 has no blank after the brace and opens nothing.
    e.ed.Fountain()->SetBlockComment("{ ", " }");
    EXPECT_EQ(e.styleAt(0, 0), TFountainParser::stReserve);
    EXPECT_EQ(e.styleAt(0, 9), TFountainParser::stBlockComment);
    EXPECT_EQ(e.styleAt(1, 0), TFountainParser::stBlockComment) << "runs on to the next line";
    EXPECT_EQ(e.styleAt(1, 7), TFountainParser::stBlockComment) << "the closing mark";
    EXPECT_EQ(e.styleAt(1, 10), TFountainParser::stReserve) << "after it";
    EXPECT_EQ(e.styleAt(1, 20), TFountainParser::stReserve) << "/* no longer opens one";
    EXPECT_EQ(e.styleAt(2, 1), TFountainParser::stReserve) << "the marks hold their blanks";
    // The settings of a property set leave the marks alone; an empty opening mark turns them off.
    p.AssignTo(e.ed);
    EXPECT_EQ(e.styleAt(0, 9), TFountainParser::stBlockComment);
    // Without an opening mark the same "{ " is plain text, and the select after it is a reserved
    // word again.
    e.ed.Fountain()->SetBlockComment(QString(), QString());
    EXPECT_EQ(e.styleAt(0, 9), TFountainParser::stReserve);
}

TEST(Colouring, CommentColourComesFromTheSettings)
{
    Editor e("-- note");
    TEditorProp p;
    p.CommentColor = 0x0000FF; // red in the stored form
    p.AssignTo(e.ed);
    // One setting feeds both comment styles. The stored number keeps red in its lowest byte, so
    // 0x0000FF is pure red and not blue.
    EXPECT_EQ(e.ed.Fountain()->color(TFountainParser::stComment), QColor(255, 0, 0));
    EXPECT_EQ(e.ed.Fountain()->color(TFountainParser::stBlockComment), QColor(255, 0, 0));
}

// A single blank joins words into one phrase. The third argument of each call is the index of such
// a blank: 3, 6, 10 and 2. The same text reads as "Top 1" from one starting place and as the whole
// line from another, so the result depends on where the reading starts.
TEST(StatsPack, PhraseReading)
{
    EXPECT_EQ(TFountainParser::TokenStringStatsPack("Top 10 Events", 0, 3), "Top 1") << "0 is no phrase character";
    EXPECT_EQ(TFountainParser::TokenStringStatsPack("Top 10 Events", 7, 6), "Top 10 Events");
    EXPECT_EQ(TFountainParser::TokenStringStatsPack("consistent gets  99", 0, 10), "consistent gets")
        << "two blanks end the phrase";
    EXPECT_EQ(TFountainParser::TokenStringStatsPack("db file_read", 0, 2), "db file") << "_ ends it";
}

TEST(StatsPack, WholeListedPhrasesAreColoured)
{
    Editor e("consistent gets\nconsistent gets direct\nCONSISTENT GETS");
    TEditorProp p;
    // The ZQSTS prefix on the entry turns the phrase mode on, and what follows it is the phrase
    // itself. Row 1 holds a longer phrase, "consistent gets direct", which is not listed, so not
    // even its listed part is coloured. Upper case matches as well.
    p.ReserveWordList = {"ZQSTSconsistent gets"};
    p.AssignTo(e.ed);
    EXPECT_TRUE(e.ed.Fountain()->StatsPackMode());
    EXPECT_EQ(e.styleAt(0, 0), TFountainParser::stReserve);
    EXPECT_EQ(e.styleAt(0, 11), TFountainParser::stReserve);
    EXPECT_EQ(e.styleAt(1, 0), TFountainParser::stDefault);
    EXPECT_EQ(e.styleAt(1, 11), TFountainParser::stDefault);
    EXPECT_EQ(e.styleAt(2, 0), TFountainParser::stReserve);
}

TEST(StatsPack, AnOrdinaryListColoursWordsOnly)
{
    Editor e("consistent gets");
    TEditorProp p;
    // Without the prefix words are looked up one at a time, so the entry with a blank in it
    // matches nothing. "consistent" is not listed by itself, but "gets" is.
    p.ReserveWordList = {"consistent gets", "GETS"};
    p.AssignTo(e.ed);
    EXPECT_FALSE(e.ed.Fountain()->StatsPackMode());
    EXPECT_EQ(e.styleAt(0, 0), TFountainParser::stDefault);
    EXPECT_EQ(e.styleAt(0, 11), TFountainParser::stReserve);
}

TEST(StatsPack, SelectionAtTheCaretTakesTheWholePhrase)
{
    Editor e("x\nconsistent gets\n");
    // The first and last characters of the phrase, and one inside each word, must all give the
    // same selection.
    for (int col : {0, 5, 12, 14}) {
        e.ed.SetRowCol(1, col);
        e.ed.SelectWordFromCaretStatsPack();
        EXPECT_EQ(e.ed.SelText(), "consistent gets") << col;
    }
}

TEST(StatsPack, SelectionFromAPointOfTheView)
{
    Editor e("consistent gets    12");
    e.ed.show();
    const long pos = e.ed.PosFromRowCol(0, 12);
    // Column 12 is the e of "gets". Two pixels right and down put the point inside that character,
    // and the run of blanks further on keeps the 12 out of the phrase.
    const QPoint p(int(e.ed.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, pos)) + 2,
                   int(e.ed.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, pos)) + 2);
    e.ed.SelectWordFromPosStatsPack(p);
    EXPECT_EQ(e.ed.SelText(), "consistent gets");
}

TEST(Positions, CountCharactersNotBytes)
{
    Editor e("中文abc\nxyz");
    e.ed.SetRowCol(0, 3);
    EXPECT_EQ(e.ed.Row(), 0);
    EXPECT_EQ(e.ed.Col(), 3);
    // The two Chinese characters take three bytes each in UTF-8 and the a takes one, so column 3
    // is byte 7.
    EXPECT_EQ(e.ed.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 7);
    e.ed.SelectRange(0, 1, 1, 2);
    EXPECT_EQ(e.ed.SelStart(), 1);
    // Four characters from row 0, two for the break and two from row 1 make 8, although the
    // selected text below holds the break as a single character.
    EXPECT_EQ(e.ed.SelLength(), 4 + 2 + 2) << "each line break counts two";
    EXPECT_EQ(e.ed.SelText(), "文abc\nxy");
}

// The marks are a bit mask for each row. Setting them replaces the old mask instead of adding to
// it: 0b101 followed by 0b100 leaves 0b100, and the other rows keep theirs.
TEST(RowMarks, SetAndRead)
{
    Editor e("a\nb\nc");
    e.ed.SetRowMarks(1, 0b101);
    EXPECT_EQ(e.ed.RowMarks(1), 0b101);
    EXPECT_EQ(e.ed.RowMarks(0), 0);
    e.ed.SetRowMarks(1, 0b100);
    EXPECT_EQ(e.ed.RowMarks(1), 0b100);
}

TEST(UserEdits, EveryChangeIsReportedOnceTheTextHasIt)
{
    Editor e("ab\ncd");
    e.ed.SetRowCol(0, 2);
    QStringList seen; // the text as each textChanged listener sees it
    int lineChanges = 0;
    // The listener reads the text during the signal, so a signal sent before the text has changed
    // would record the old text.
    QObject::connect(&e.ed, &QsciScintilla::textChanged, [&] { seen << e.ed.text(); });
    QObject::connect(&e.ed, &QsciScintilla::linesChanged, [&] { ++lineChanges; });

    QTest::keyClick(&e.ed, Qt::Key_X);
    QTest::keyClick(&e.ed, Qt::Key_Left);
    QTest::keyClick(&e.ed, Qt::Key_Backspace);
    QTest::keyClick(&e.ed, Qt::Key_Return);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("中"));
    QCoreApplication::sendEvent(&e.ed, &commit);
    // The caret starts after "ab". X gives "abx", Left steps before the x, Backspace removes the
    // b, Return splits "ax" and the committed character goes in front of the x. Four edits give
    // four entries, and only Return changes the number of lines.
    EXPECT_EQ(seen, QStringList({"abx\ncd", "ax\ncd", "a\nx\ncd", "a\n中x\ncd"}))
        << "one signal per edit, none for a caret move";
    EXPECT_EQ(lineChanges, 1);

    // Outside the user's edits the editor reports as before.
    EXPECT_EQ(e.ed.SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK), QsciScintillaBase::SC_MODEVENTMASKALL);
    // Changes made by the program and by undo must each still give a signal; a notification mask
    // left narrowed by the keys above would keep them back.
    e.ed.insert(QStringLiteral("y"));
    EXPECT_EQ(seen.size(), 5);
    e.ed.undo();
    EXPECT_EQ(seen.size(), 6);

    e.ed.setReadOnly(true);
    QTest::keyClick(&e.ed, Qt::Key_Z);
    EXPECT_EQ(seen.size(), 6) << "a refused key changes nothing";
}

// A group ends when its object goes out of scope, so the inner braces decide when signals may
// come. The end of the inner group sends nothing, and the insertion, undo and redo together give
// one signal when the outer group ends.
TEST(UserEdits, AGroupOfChangesIsReportedOnceAtItsEnd)
{
    Editor e("ab\ncd");
    int changes = 0, lineChanges = 0;
    QObject::connect(&e.ed, &QsciScintilla::textChanged, [&] { ++changes; });
    QObject::connect(&e.ed, &QsciScintilla::linesChanged, [&] { ++lineChanges; });
    {
        TEditor::ChangeGroup outer(e.ed);
        {
            TEditor::ChangeGroup inner(e.ed);
            e.ed.insertAt("x\n", 0, 0);
        }
        e.ed.undo();
        e.ed.redo();
        EXPECT_EQ(changes, 0) << "held back while the outer group lives";
    }
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(lineChanges, 1);
    {
        TEditor::ChangeGroup nothing(e.ed);
        // Moving the caret is not a change of the text, so ending this group stays silent.
        e.ed.SetRowCol(1, 1);
    }
    EXPECT_EQ(changes, 1) << "no change, no signal";
}

TEST(Loading, ReplacesTheTextAsOneChangeWithoutUndoAndKeepsTheEditorsState)
{
    Editor e("old\ntext\nhere");
    e.ed.SetRowCol(2, 2);
    // Loading has to get past the read-only state and put it back afterwards.
    e.ed.setReadOnly(true);
    QStringList seen;
    int lineChanges = 0;
    QObject::connect(&e.ed, &QsciScintilla::textChanged, [&] { seen << e.ed.text(); });
    QObject::connect(&e.ed, &QsciScintilla::linesChanged, [&] { ++lineChanges; });

    e.ed.setText(QStringLiteral("中文\nab"));
    EXPECT_EQ(seen, QStringList{"中文\nab"}) << "one signal, with the new text in place";
    EXPECT_EQ(lineChanges, 1);
    EXPECT_TRUE(e.ed.isReadOnly());
    EXPECT_FALSE(e.ed.isUndoAvailable()) << "the old text is not one undo away";
    // The caret was at row 2, which the new text no longer has; after a load it stands at the
    // start.
    EXPECT_EQ(std::pair(e.ed.Row(), e.ed.Col()), std::pair(0, 0));

    // Typing after a load is undone back to the loaded text.
    e.ed.setReadOnly(false);
    e.ed.SetRowCol(1, 2);
    QTest::keyClick(&e.ed, Qt::Key_X);
    EXPECT_EQ(e.ed.text(), "中文\nabx");
    // The undo history begins at the loaded text, so one undo takes back the typed x and nothing
    // is left to undo.
    e.ed.undo();
    EXPECT_EQ(e.ed.text(), "中文\nab");
    EXPECT_FALSE(e.ed.isUndoAvailable());
}

TEST(Accessibility, TheEditorsTextInCharacters)
{
    Editor e("中文abc\nxyz");
    // Qt keeps the interface in its own cache, so the test must not delete it.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&e.ed);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_TRUE(text);
    // Offsets here count a line break as one character: five on row 0, the break and three on row
    // 1 make 9. SelLength would count the break twice.
    EXPECT_EQ(text->characterCount(), 9);
    // The end offset is exclusive, and -1 in the next call stands for the end of the text; offset
    // 6 is the start of row 1.
    EXPECT_EQ(text->text(1, 5), "文abc");
    EXPECT_EQ(text->text(6, -1), "xyz");
    text->setCursorPosition(3);
    EXPECT_EQ(e.ed.Col(), 3);
    EXPECT_EQ(text->cursorPosition(), 3);
    // The range runs from offset 1 up to but not including 7, so it crosses the break and takes in
    // the x.
    text->setSelection(0, 1, 7);
    EXPECT_EQ(e.ed.SelText(), "文abc\nx");
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(1, 7));

    // The offsets follow the user's edits.
    e.ed.SetRowCol(1, 3);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("文字"));
    QCoreApplication::sendEvent(&e.ed, &commit);
    // Two characters were committed at the end, so both the length and the caret move from 9 to
    // 11, although the text grew by six bytes.
    EXPECT_EQ(text->characterCount(), 11);
    EXPECT_EQ(text->cursorPosition(), 11);
    ASSERT_TRUE(iface->editableTextInterface());
    // Offsets 2 up to 5 cover "abc". The replacement is shorter and not ASCII, so characters and
    // bytes must not be mixed up at either end of the range.
    iface->editableTextInterface()->replaceText(2, 5, QStringLiteral("ÄB"));
    EXPECT_EQ(e.ed.text(), "中文ÄB\nxyz文字");
}

} // namespace
