// The print dialog, the pagination of texts and the preview, printing to PDF as a user would on a
// machine without printers.

#include "controls/fpreview.h"
#include "controls/fprint.h"
#include "controls/zqstdctl.h"
#include "app/zqdialogs.h"
#include "core/zqoption.h"

#include "support/dialogresponder.h"
#include "support/pagetext.h"
#include "support/zqtest.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// ---- the repetitions and the range ----

TEST(PrintPlan, RepetitionsFollowWhatThePrinterDoesItself)
{
    const struct {
        bool supportCollate, supportCopies, collate;
        QList<int> plan;
    } cases[] = {
        // The driver collates and copies: the pages once.
        {true, true, true, {0, 1}},
        {true, true, false, {0, 1}},
        {true, false, true, {0, 1}},
        // Collation without the driver's: the whole set three times.
        {false, true, true, {0, 1, 0, 1, 0, 1}},
        {false, false, true, {0, 1, 0, 1, 0, 1}},
        // The driver makes the copies.
        {false, true, false, {0, 1}},
        // Neither: each page three times in a row.
        {false, false, false, {0, 0, 0, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        // Three copies of two pages. The plan lists zero-based page indices in the order they are
        // sent; a repeat in it is a copy the program makes itself.
        TPrintJob job;
        job.Copies = 3;
        job.Collate = c.collate;
        EXPECT_EQ(PrintPlan(2, c.supportCollate, c.supportCopies, job), c.plan)
            << c.supportCollate << c.supportCopies << c.collate;
    }
}

TEST(PrintPlan, PageRanges)
{
    const struct {
        bool all, select;
        // These count from 1, and 0 leaves that end open, while the plan counts from 0: of 5
        // pages, 4 to 9 is cut to pages 4 and 5, indices 3 and 4.
        int from, to;
        QList<int> plan;
    } cases[] = {
        {true, false, 3, 4, {0, 1, 2, 3, 4}}, // the range edits count only with "指定页"
        {false, true, 2, 0, {1, 2, 3, 4}},    // from page 2 to the end
        {false, true, 0, 3, {0, 1, 2}},       // pages 1 to 3
        {false, true, 2, 2, {1}},
        {false, true, 6, 9, {}},               // beyond the last page: nothing
        {false, true, 4, 9, {3, 4}},
        {false, false, 0, 0, {}},              // neither button: nothing
    };
    for (const auto& c : cases) {
        TPrintJob job;
        job.RangeAll = c.all;
        job.RangeSelect = c.select;
        job.From = c.from;
        job.To = c.to;
        EXPECT_EQ(PrintPlan(5, false, true, job), c.plan) << c.from << "-" << c.to;
    }
}

TEST(PrintPlan, CopiesAndCollationReachThePrinterBySupport)
{
    const struct {
        bool supportCollate, supportCopies, collate;
        int copies;
        bool collateSet;
    } cases[] = {
        {true, true, true, 4, true},
        {true, true, false, 4, false},
        {false, true, true, 1, false}, // the program repeats the set: one copy each
        {false, true, false, 4, false},
        {false, false, true, 1, false},
    };
    for (const auto& c : cases) {
        TPrinterSetting s;
        // Four copies are asked for. Where the program's own plan already holds the set four
        // times, the printer must be told 1, or 16 sets would come out.
        ApplyCopies(s, c.supportCollate, c.supportCopies, c.collate, 4);
        EXPECT_EQ(s.Copies, c.copies) << c.supportCollate << c.supportCopies << c.collate;
        EXPECT_EQ(s.Collate, c.collateSet);
    }
}

// ---- pagination ----

class Pagination : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A small page: 600 DPI, 60 x 40 mm with no border; margins of 5 mm.
        TPrinterMetrics m;
        m.DPI = QSize(600, 600);
        // A millimetre is 600 / 25.4 dots: 60 mm gives 1417 and 40 mm gives 945.
        m.PaperSize = QSize(1417, 945);
        zqPrinter().SetMetrics(m);
        zqPrintOption = TzqPrintOption();
        zqPrintOption.MMLeftMargin = zqPrintOption.MMRightMargin = 5;
        zqPrintOption.MMTopMargin = zqPrintOption.MMBottomMargin = 5;
        zqPrintOption.FontName = QStringLiteral("not a font");
        zqPrintOption.FontSize = 10;
    }
    // The options and the printer are shared by the whole process; without this the small page and
    // its margins would carry over into later tests.
    void TearDown() override
    {
        zqPrintOption = TzqPrintOption();
        zqPrinter().Refresh();
    }

    // Each page's lines from the top: the title, the text's lines, the page number.
    static QList<QStringList> Record(const std::function<void()>& proc)
    {
        // BeginPrint must be matched by EndPrint on both ways out. The catch closes the recording
        // before it rethrows, and the pages are read after the recording is closed.
        TfrmPrint::BeginPrint();
        try {
            proc();
        } catch (...) {
            TfrmPrint::EndPrint();
            throw;
        }
        TfrmPrint::EndPrint();
        QList<QStringList> pages;
        for (int i = 0; i < prtData().PageCount(); ++i)
            pages << zqtest::TextCatcher::Lines(prtData().GetPage(i));
        return pages;
    }
    static QStringList Numbers(const QList<QStringList>& pages)
    {
        QStringList n;
        for (const QStringList& p : pages)
            n << p.value(p.size() - 1);
        return n;
    }
    // Cuts off the first and last entry, the title and the page number, and joins the rest without
    // separators, so the result does not depend on where lines were wrapped.
    static QString Body(const QList<QStringList>& pages)
    {
        QString all;
        for (const QStringList& p : pages)
            all += p.mid(1, p.size() - 2).join(QString());
        return all;
    }
    // Has to use the font size and margins of SetUp, 10 and 5 mm, or the count no longer matches
    // the pages. It rounds down, as a line that does not fit whole goes to the next page.
    int LinesPerPage() const
    {
        const QFont f = zqPrinter().PrinterFont(PrintFontFamily(zqPrintOption.FontName), 10);
        const int h = zqPrinter().GetPrintableHeight(5, 5);
        return int(h / QFontMetricsF(f).lineSpacing());
    }
};

TEST_F(Pagination, PagesAreNumberedPerTextOrOnwards)
{
    const int per = LinesPerPage();
    ASSERT_GT(per, 3);
    QStringList a, b;
    // Two lines more than a page holds, so A takes two pages and B a third. Numbered per text that
    // gives 1, 2, 1; numbered onwards 1, 2, 3.
    for (int i = 0; i < per + 2; ++i)
        a << QStringLiteral("A%1").arg(i);
    b << QStringLiteral("一行");

    QList<QStringList> pages = Record([&] { TfrmPrint::PrintSource(QStringLiteral("一"), {QStringLiteral("x")}, true); });
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0], (QStringList{"一", "x", "1"}));

    pages = Record([&] {
        TfrmPrint::PrintSource(QStringLiteral("SCOTT.A"), a, true);
        TfrmPrint::PrintSource(QStringLiteral("SCOTT.B"), b, true);
    });
    EXPECT_EQ(Numbers(pages), (QStringList{"1", "2", "1"}));
    EXPECT_EQ(pages[2][0], "SCOTT.B");
    EXPECT_EQ(pages[0].size() - 2, per); // a full page, then the rest

    pages = Record([&] {
        TfrmPrint::PrintSource(QStringLiteral("SCOTT.A"), a, false);
        TfrmPrint::PrintSource(QStringLiteral("SCOTT.B"), b, false);
    });
    EXPECT_EQ(Numbers(pages), (QStringList{"1", "2", "3"}));
}

TEST_F(Pagination, LongLinesWrapAcrossPagesAndNothingIsLost)
{
    const int per = LinesPerPage();
    // One line of several pages' worth, in Chinese and Latin text, then a short one.
    QString longLine;
    for (int i = 0; i < 400; ++i)
        longLine += (i % 2 ? QStringLiteral("数据库 ") : QStringLiteral("column_%1 ").arg(i));
    const QStringList source{QStringLiteral("CREATE TABLE T"), longLine, QStringLiteral("/")};
    const QList<QStringList> pages = Record([&] { TfrmPrint::PrintSource(QStringLiteral("T"), source, true); });
    ASSERT_GT(pages.size(), 2);
    for (int i = 0; i + 1 < pages.size(); ++i)
        EXPECT_EQ(pages[i].size() - 2, per) << "page " << i + 1 << " is full";
    QString expected = source.join(QString());
    QString got = Body(pages);
    // Blanks at a wrap are not drawn.
    expected.remove(QLatin1Char(' '));
    got.remove(QLatin1Char(' '));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(pages.last().value(pages.last().size() - 2), "/");
}

// The pages as moving one character at a time from the end of the pending text would give them.
QList<QStringList> ReferencePages(const QStringList& source, const QFont& font, int width, int height)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const qreal spacing = QFontMetricsF(font).lineSpacing();
    auto lines = [&](const QString& text) {
        int n = 0;
        // A QTextLayout lays out a single paragraph, so each line of the text gets its own. The
        // separator has to be the one that joins the lines below.
        for (const QString& part : text.split("\r\n")) {
            QTextLayout layout(part, font);
            layout.setTextOption(option);
            layout.beginLayout();
            int k = 0;
            for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
                // The width decides how much text this line takes, so it must be set before the
                // next createLine.
                l.setLineWidth(width);
                ++k;
            }
            layout.endLayout();
            // An empty line still takes the height of one.
            n += std::max(1, k);
        }
        return n;
    };
    QList<QStringList> pages;
    QString pending;
    auto fits = [&](const QString& t) { return lines(t) * spacing <= height; };
    // One page from the front of pending, one character at a time; the rest stays pending.
    auto cutPage = [&] {
        QString carry;
        // Moves characters from the end of pending to the front of carry, which keeps their order.
        // The page must be at least one line high, because even an empty text counts as one line.
        while (!fits(pending)) {
            carry.prepend(pending.back());
            pending.chop(1);
        }
        pages << pending.split("\r\n");
        // What is left of a line break at the front is dropped, or the next page would begin with
        // an empty line. A cut between the two characters leaves the "\r" at the end of this page
        // and just the "\n" here.
        if (carry.startsWith('\r'))
            carry.remove(0, 1);
        if (carry.startsWith('\n'))
            carry.remove(0, 1);
        pending = carry;
    };
    for (const QString& line : source) {
        pending = pending.isEmpty() ? line : pending + "\r\n" + line;
        // Below the full height there may be room for more. At exactly the full height the text
        // still fits, so the loop below cuts nothing until another line is added.
        if (lines(pending) * spacing < height)
            continue;
        while (!fits(pending))
            cutPage();
    }
    // The rest fits on one page by now, so cutPage takes all of it and leaves pending empty, which
    // ends the loop.
    while (!pending.isEmpty())
        cutPage();
    return pages;
}

TEST_F(Pagination, PagesAreThoseOfMovingOneCharacterAtATime)
{
    QStringList source;
    for (int i = 0; i < 30; ++i)
        source << QStringLiteral("SELECT COLUMN_%1, 数据库对象 FROM TABLE_%1 WHERE X = %1").arg(i).repeated(1 + i % 4);
    const QFont font = zqPrinter().PrinterFont(PrintFontFamily(zqPrintOption.FontName), 10);
    // The reference needs the same font and the same 5 mm margins as SetUp, or the two would be
    // cut at different characters.
    const QList<QStringList> expected =
        ReferencePages(source, font, zqPrinter().GetPrintableWidth(5, 5), zqPrinter().GetPrintableHeight(5, 5));
    const QList<QStringList> pages = Record([&] { TfrmPrint::PrintSource(QStringLiteral("T"), source, true); });
    ASSERT_EQ(pages.size(), expected.size());
    for (int i = 0; i < pages.size(); ++i) {
        // What each page begins and ends with; blanks at the wraps are not drawn, and a line
        // break cut in half leaves an invisible carriage return.
        QString want = expected[i].join(QString());
        QString got = pages[i].mid(1, pages[i].size() - 2).join(QString());
        want.remove(' ').remove('\r');
        got.remove(' ');
        EXPECT_EQ(got, want) << "page " << i + 1;
    }
}

TEST_F(Pagination, APageTooSmallForALineStillMovesOn)
{
    // The margins take 38 of the 40 mm. A 10 point line is about 3.5 mm high, more than the 2 mm
    // left, so a pagination that waited for a whole line to fit would not come to an end.
    zqPrintOption.MMTopMargin = zqPrintOption.MMBottomMargin = 19; // 2 mm of text area
    const QList<QStringList> pages =
        Record([&] { TfrmPrint::PrintSource(QStringLiteral("T"), {QStringLiteral("abc def"), QStringLiteral("x")}, true); });
    ASSERT_GE(pages.size(), 2);
    EXPECT_LE(pages.size(), 4);
    EXPECT_EQ(Body(pages).remove(QLatin1Char(' ')), "abcdefx");
}

TEST_F(Pagination, EmptyTextsAndBlankLines)
{
    QList<QStringList> pages = Record([&] { TfrmPrint::PrintSource(QStringLiteral("T"), {}, true); });
    EXPECT_EQ(pages.size(), 1); // the recorder's first page, left empty
    pages = Record([&] { TfrmPrint::PrintSource(QStringLiteral("T"), {QStringLiteral("a"), QString(), QStringLiteral("b")}, true); });
    ASSERT_EQ(pages.size(), 1);
    // An empty line draws nothing, so it is missing from the caught text; its room is checked by
    // position below.
    EXPECT_EQ(pages[0], (QStringList{"T", "a", "b", "1"}));
    // The blank line keeps its room.
    const QList<zqtest::DrawnText> drawn = zqtest::TextCatcher::Read(prtData().GetPage(0));
    const QFont f = zqPrinter().PrinterFont(PrintFontFamily(QString()), 10);
    auto y = [&](const QString& text) {
        for (const zqtest::DrawnText& d : drawn)
            if (d.text == text)
                return d.at.y();
        return -1.0;
    };
    // One spacing for "a" and one for the blank line put "b" two spacings lower; the tolerance of
    // 1 covers rounding to dots.
    EXPECT_NEAR(y("b") - y("a"), 2 * QFontMetricsF(f).lineSpacing(), 1);
}

// ---- the dialog ----

class PrintDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        main.show();
        zqPrintOption = TzqPrintOption();
        zqPrintOption.FontName = QStringLiteral("ＭＳ Gothic");
        zqPrintOption.FontSize = 10;
        zqPrintOption.MMLeftMargin = zqPrintOption.MMTopMargin = zqPrintOption.MMRightMargin =
            zqPrintOption.MMBottomMargin = 20;
        pdf = zqtest::TestDir() + QStringLiteral("/out.pdf");
        previousFile = PrintServices().PdfFileName;
        // Takes the place of the question for a file name. pdf is read when the function is
        // called, so a test may still change it before printing.
        PrintServices().PdfFileName = [this](QWidget*, const QString& proposed) {
            proposedFile = proposed;
            return pdf;
        };
        // The last printer in the list is the PDF printer, which the first dialog test confirms by
        // its name.
        zqPrinter().SetPrinterIndex(int(TzqPrinter::PrinterNames().size()) - 1);
    }
    // The function installed in SetUp points to this fixture, so the earlier one must be back
    // before the fixture is destroyed.
    void TearDown() override
    {
        PrintServices().PdfFileName = previousFile;
        zqPrintOption = TzqPrintOption();
    }

    // Records n pages of one line each.
    std::function<void()> Pages(int n)
    {
        // n is copied, but this is a pointer, so the procedure must run while the fixture lives.
        // runs counts how often the pages are recorded, and EndPrint is called on an error too.
        return [this, n] {
            ++runs;
            TfrmPrint::BeginPrint();
            try {
                for (int i = 0; i < n; ++i)
                    TfrmPrint::PrintSource(QStringLiteral("P%1").arg(i), {QStringLiteral("第%1页 page").arg(i + 1)}, true);
            } catch (...) {
                TfrmPrint::EndPrint();
                throw;
            }
            TfrmPrint::EndPrint();
        };
    }
    int PdfPages() const
    {
        QFile f(pdf);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        // Counts page objects in the raw file: "/Type /Page" matches, while [^s] keeps out the
        // "/Type /Pages" of the page tree. Latin-1 maps each byte to one character, so binary
        // parts do not upset the search. The page objects have to be uncompressed.
        return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
    }

    QMainWindow main;
    QString pdf;
    QString proposedFile;
    int runs = 0;
    std::function<QString(QWidget*, const QString&)> previousFile;
};

TEST_F(PrintDialog, PrintsTheRecordedPagesToPdfWithTheCopiesAndRange)
{
    DialogResponder r;
    // Queued before ShowWindow, which comes back after the dialog is closed; the function runs
    // while the dialog is open.
    r.AnswerWith([](QDialog& d) {
        auto& p = static_cast<TfrmPrint&>(d);
        EXPECT_EQ(p.windowTitle(), "打印");
        EXPECT_EQ(p.txtLeftMargin->text(), "20");
        EXPECT_FALSE(p.chkCollate->isEnabled());
        EXPECT_FALSE(p.txtRangeFrom->isEnabled());
        EXPECT_EQ(p.cmbPrinterName->currentText(), TzqPrinter::PdfPrinterName());
        // The option's font is not installed: the default print font is chosen.
        ASSERT_NE(p.lstFontName->currentItem(), nullptr);
        EXPECT_EQ(p.lstFontName->currentItem()->text(), PrintFontFamily(QString()));
        p.txtCopies->setText(QStringLiteral("2"));
        EXPECT_TRUE(p.chkCollate->isEnabled());
        p.rdoRangeSelect->setChecked(true);
        EXPECT_TRUE(p.txtRangeFrom->isEnabled());
        EXPECT_TRUE(p.lblRange->isEnabled());
        p.txtRangeFrom->setText(QStringLiteral("2"));
        p.txtLeftMargin->setText(QStringLiteral("-3"));
        p.btnOk->click();
    });
    TfrmPrint::ShowWindow(QStringLiteral("所选对象"), Pages(3));
    EXPECT_EQ(runs, 1);
    // Pages 2 and 3, each twice in a row: the PDF makes no copies itself.
    EXPECT_EQ(PdfPages(), 4);
    EXPECT_EQ(proposedFile, DocumentsFolder + "所选对象.pdf");
    EXPECT_EQ(zqPrinter().Printer().docName(), "ZQ12 - 所选对象");
    // The options are stored; a negative margin as 0 (the border still holds).
    EXPECT_EQ(zqPrintOption.MMLeftMargin, 0);
    EXPECT_EQ(zqPrintOption.FontName, PrintFontFamily(QString()));
}

TEST_F(PrintDialog, TooManyCopiesWarnsAndCancelPrintsNothing)
{
    DialogResponder r;
    r.AnswerWith([&](QDialog& d) {
        auto& p = static_cast<TfrmPrint&>(d);
        p.txtCopies->setText(QStringLiteral("1000"));
        // Has to be queued before the click: the warning opens inside click(), which does not
        // return until it is answered.
        r.Answer(IDOK);
        p.btnOk->click();
        EXPECT_TRUE(p.isVisible());
        p.txtCopies->setText(QStringLiteral("abc")); // counts as 1
        EXPECT_FALSE(p.chkCollate->isEnabled());
        p.btnCancel->click();
    });
    TfrmPrint::ShowWindow(QStringLiteral("T"), Pages(1));
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(1).text, "请减少打印数量。");
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(QFile::exists(pdf));
    TfrmPrint::ShowWindow(QStringLiteral("T"), nullptr); // no procedure: nothing at all
}

TEST_F(PrintDialog, PreviewPagesAndZoomsThenPrintOpensTheDialogAgain)
{
    DialogResponder r;
    // Three answers for three dialogs in turn: the print dialog, the preview, and the print dialog
    // again after the preview's print action.
    r.AnswerWith([](QDialog& d) { static_cast<TfrmPrint&>(d).btnPreview->click(); });
    r.AnswerWith([&](QDialog& d) {
        auto& v = static_cast<TfrmPreview&>(d);
        EXPECT_EQ(v.windowTitle(), "打印预览");
        EXPECT_FALSE(main.isVisible());
        EXPECT_FALSE(v.actPrevPage->isEnabled());
        EXPECT_TRUE(v.actNextPage->isEnabled());
        const QSize size = v.imgPreview->pixmap().size();
        v.actNextPage->trigger();
        // There are two pages. The first step reached page 2 and disabled the action, so this one
        // has no effect: trigger() does nothing on a disabled action.
        v.actNextPage->trigger();
        EXPECT_EQ(v.Page(), 2);
        EXPECT_FALSE(v.actNextPage->isEnabled());
        // More steps than the range needs, to show that the zoom stops at 2 on the way up and,
        // below, at 0.5 on the way down.
        for (int i = 0; i < 6; ++i)
            v.actZoomUp->trigger();
        EXPECT_DOUBLE_EQ(v.Rate(), 2.0);
        EXPECT_FALSE(v.actZoomUp->isEnabled());
        EXPECT_NEAR(v.imgPreview->pixmap().width(), size.width() * 2, 2);
        for (int i = 0; i < 8; ++i)
            v.actZoomDown->trigger();
        EXPECT_DOUBLE_EQ(v.Rate(), 0.5);
        EXPECT_FALSE(v.actZoomDown->isEnabled());
        v.actPrint->trigger();
    });
    r.AnswerWith([&](QDialog& d) {
        EXPECT_TRUE(main.isVisible());
        static_cast<TfrmPrint&>(d).btnOk->click();
    });
    TfrmPrint::ShowWindow(QStringLiteral("T"), Pages(2));
    EXPECT_EQ(runs, 2); // recorded again for the print
    EXPECT_EQ(PdfPages(), 2);
    EXPECT_TRUE(main.isVisible());
}

TEST_F(PrintDialog, ThePreviewShowsTheRecordedText)
{
    Pages(1)();
    const QImage page = TfrmPreview::PageImage(1, 1.0);
    // Ground, shadow, white paper and dark ink of the text at the margin.
    EXPECT_EQ(page.pixelColor(1, 1), QColor(0xC0, 0xC0, 0xC0));
    const double s = zqPrinter().PrinterToScreenRate();
    // Millimetres become printer dots, and s turns the dots into image pixels, so the searched
    // area follows the 20 mm margins.
    const int left = int((zqPrinter().MMToDPIX(20) + 50) * s);
    const int top = int((zqPrinter().MMToDPIY(20) + 50) * s);
    // Counts pixels with a grey value below 128 in an area of 200 by 30. The shapes depend on the
    // font, so a minimum is asked for and not an exact count.
    int ink = 0;
    for (int y = top; y < top + 30; ++y)
        for (int x = left; x < left + 200; ++x)
            ink += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(ink, 20);
}

TEST_F(PrintDialog, AnUnwritableTargetAndAFailingProcedureReachTheCaller)
{
    pdf = zqtest::TestDir() + QStringLiteral("/missing/out.pdf");
    DialogResponder r;
    r.AnswerWith([](QDialog& d) { static_cast<TfrmPrint&>(d).btnOk->click(); });
    try {
        TfrmPrint::ShowWindow(QStringLiteral("T"), Pages(1));
        // Reached if nothing was thrown. A plain try block is used because the message must be
        // examined as well, which EXPECT_THROW does not allow.
        ADD_FAILURE() << "no error";
    } catch (const EzqError& e) {
        EXPECT_TRUE(e.message().contains(pdf)) << e.message().toStdString();
    }
    r.AnswerWith([](QDialog& d) { static_cast<TfrmPrint&>(d).btnOk->click(); });
    EXPECT_THROW(TfrmPrint::ShowWindow(QStringLiteral("T"),
                                       [] {
                                           TfrmPrint::BeginPrint();
                                           // Calls EndPrint while the exception leaves the
                                           // procedure. Without it the recording would stay open
                                           // and the check of Printing() at the end would fail.
                                           struct End {
                                               ~End() { TfrmPrint::EndPrint(); }
                                           } end;
                                           throw EzqError(QStringLiteral("ORA-00942"));
                                       }),
                 EzqError);
    EXPECT_FALSE(prtData().Printing());
}

} // namespace
