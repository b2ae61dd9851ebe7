// The printer's conversions and printable sizes, and the page recorder's rules.

#include "controls/zqprinter.h"

#include "support/pagetext.h"
#include "support/zqtest.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Restores the process printer's own figures after a test that set a stand-in's.
struct StandIn {
    // There is one printer for the process, so the figures set here reach whatever asks
    // zqPrinter() until Refresh puts its own back.
    explicit StandIn(const TPrinterMetrics& m) { zqPrinter().SetMetrics(m); }
    // Being a destructor, this also runs when an ASSERT ends the test early, so a later test does
    // not start from these figures.
    ~StandIn() { zqPrinter().Refresh(); }
};

// The paper and the border are in dots, not millimetres: 4961 dots at 600 DPI are 4961 / 600 *
// 25.4 = 210 mm, the width of A4.
TPrinterMetrics Metrics(int dpiX, int dpiY, QSize paper, int border)
{
    TPrinterMetrics m;
    m.DPI = QSize(dpiX, dpiY);
    m.PaperSize = paper;
    m.LeftMargin = m.TopMargin = m.RightMargin = m.BottomMargin = border;
    return m;
}

TEST(TzqPrinter, MillimetresToDotsRoundHalvesToEven)
{
    // At 127 DPI a tenth of a millimetre is half a dot.
    StandIn printer(Metrics(127, 600, QSize(1000, 1000), 0));
    // 127 DPI is 5 dots to the millimetre, so 0.5 mm is 2.5 dots and goes down to 2, while 0.7 mm
    // is 3.5 and goes up to 4. Rounding halves away from zero would give 3, 7 and 13 for 0.5, 1.3
    // and 2.5.
    const struct {
        double mm;
        int x;
    } cases[] = {{0.5, 2}, {0.7, 4}, {1.3, 6}, {2.5, 12}, {25.4, 127}, {0, 0}, {-0.7, -4}};
    for (const auto& c : cases)
        EXPECT_EQ(zqPrinter().MMToDPIX(c.mm), c.x) << c.mm;
    EXPECT_EQ(zqPrinter().MMToDPIY(10), 236); // 236.22 at 600 DPI
    EXPECT_EQ(zqPrinter().MMToDPIY(25.4), 600);
    EXPECT_DOUBLE_EQ(zqPrinter().DPIXToMM(127), 25.4);
    EXPECT_DOUBLE_EQ(zqPrinter().DPIYToMM(300), 12.7);
    // The rate takes the vertical 600 DPI, not the horizontal 127; the unequal figures tell the
    // two axes apart.
    EXPECT_DOUBLE_EQ(zqPrinter().PrinterToScreenRate(), 96.0 / 600);
}

TEST(TzqPrinter, PrintableSizesNeverLetAMarginLieInsideTheBorder)
{
    // A4 at 600 DPI with a 4 mm (94 dots) border all round.
    StandIn printer(Metrics(600, 600, QSize(4961, 7016), 94));
    TzqPrinter& p = zqPrinter();
    // A margin is turned into dots and raised to the border if it is smaller: 10 mm is 236 dots
    // and counts as it is, 3 mm is 71 dots and becomes 94.
    const struct {
        double left, right;
        int width;
    } widths[] = {
        {0, 0, 4961 - 2 * 94},   // inside the border: the border
        {4, 4, 4961 - 2 * 94},   // 94.49 dots, rounded to the border
        {-5, 0, 4961 - 2 * 94},  // negative: the border
        {10, 20, 4961 - 236 - 472},
        {10, 3, 4961 - 236 - 94},
    };
    for (const auto& c : widths)
        EXPECT_EQ(p.GetPrintableWidth(c.left, c.right), c.width) << c.left << " " << c.right;
    EXPECT_EQ(p.GetPrintableHeight(0, 0), 7016 - 2 * 94);
    EXPECT_EQ(p.GetPrintableHeight(20, 10), 7016 - 472 - 236);
    EXPECT_EQ(p.PrintableSize(), QSize(4961 - 188, 7016 - 188));
    EXPECT_NEAR(p.MMPaperSize().width(), 210.0, 0.05);
    EXPECT_NEAR(p.MMLeftMargin(), 3.98, 0.01);
}

TEST(TzqPrinter, APdfTargetReportsItsPaperAndNoCopiesOfItsOwn)
{
    TzqPrinter& p = zqPrinter();
    // The PDF target is expected as the last of the names. Refresh follows so that the figures
    // read below belong to the new choice.
    p.SetPrinterIndex(int(TzqPrinter::PrinterNames().size()) - 1);
    p.Refresh();
    EXPECT_TRUE(p.IsPdf());
    EXPECT_EQ(p.DPI(), QSize(1200, 1200));
    EXPECT_GT(p.PaperSize().width(), 0);
    EXPECT_FALSE(p.SupportCopies());
    EXPECT_FALSE(p.SupportCollate());
    EXPECT_EQ(p.MaxCopies(), 999);
    const QSize portrait = p.PaperSize();
    p.SetOrientation(QPageLayout::Landscape);
    p.Refresh();
    EXPECT_EQ(p.PaperSize(), portrait.transposed());
    // The printer outlives this test, so the orientation is turned back for the tests after it.
    p.SetOrientation(QPageLayout::Portrait);
    p.Refresh();
}

TEST(TzqPrintdata, MisuseRaisesItsErrorAndChangesNothing)
{
    TzqPrintdata data;
    // Gives the message of a TzqPrintdataError, or an empty string when nothing is thrown; an
    // exception of another type passes through and fails the test.
    auto message = [](auto&& f) {
        try {
            f();
        } catch (const TzqPrintdataError& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(message([&] { data.NewPage(); }), "未开始打印。");
    EXPECT_EQ(message([&] { data.EndDoc(); }), "未开始打印。");
    EXPECT_EQ(message([&] { data.Canvas(); }), "未开始打印。");
    EXPECT_EQ(data.PageCount(), 0);
    EXPECT_FALSE(data.Printing());

    data.BeginDoc();
    // BeginDoc has already opened the first page, so this makes two. The misuses that follow must
    // leave that count and the recording as they are.
    data.NewPage();
    EXPECT_EQ(message([&] { data.BeginDoc(); }), "开始打印。");
    EXPECT_EQ(message([&] { data.GetPage(0); }), "未完成打印。");
    // Still recording, both pages kept.
    EXPECT_TRUE(data.Printing());
    EXPECT_EQ(data.PageCount(), 2);
    data.EndDoc();
    EXPECT_NO_THROW(data.GetPage(1));
    // With two pages the valid numbers are 0 and 1.
    EXPECT_THROW(data.GetPage(2), EzqError);
    EXPECT_THROW(data.GetPage(-1), EzqError);
}

TEST(TzqPrintdata, PagesStartAfreshAndKeepTheFontPenAndBrush)
{
    TzqPrintdata data;
    data.BeginDoc();
    data.EndDoc();
    EXPECT_EQ(data.PageCount(), 1); // one empty page

    data.BeginDoc();
    EXPECT_EQ(data.PageCount(), 1); // the first run's page is gone
    const QFont font = zqPrinter().PrinterFont(QStringLiteral("Noto Sans Mono CJK SC"), 14);
    data.Canvas()->setFont(font);
    data.Canvas()->setPen(QPen(Qt::red, 3));
    data.Canvas()->setBrush(Qt::blue);
    data.Canvas()->drawText(QPointF(10, 100), QStringLiteral("第一页"));
    data.NewPage();
    // Font, pen and brush were set on the first page and must hold on the second without being set
    // again.
    EXPECT_EQ(data.Canvas()->font(), font);
    EXPECT_EQ(data.Canvas()->pen(), QPen(Qt::red, 3));
    EXPECT_EQ(data.Canvas()->brush().color(), QColor(Qt::blue));
    data.Canvas()->drawText(QPointF(10, 100), QStringLiteral("page 2"));
    data.EndDoc();
    ASSERT_EQ(data.PageCount(), 2);
    EXPECT_EQ(zqtest::TextCatcher::Texts(data.GetPage(0)), QStringList{"第一页"});
    // The first page's text must not come along with its font, pen and brush.
    EXPECT_EQ(zqtest::TextCatcher::Texts(data.GetPage(1)), QStringList{"page 2"});
}

} // namespace
