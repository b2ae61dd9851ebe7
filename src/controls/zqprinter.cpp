/*
 * Keeps the figures and settings of one selected QPrinter and records pages as pictures for later
 * replay. Refresh copies the printer's figures into FMetrics, and the size and millimetre methods
 * work from that copy, so a caller must call Refresh after SetPrinterIndex or SetOrientation
 * before measuring. A recording runs from BeginDoc through drawing on Canvas, with NewPage between
 * pages, to EndDoc; after that GetPage gives out the pictures and DrawRecordedPage replays them.
 * The two halves meet in NewPage, which takes a run's first font from the shared printer.
 */
#include "controls/zqprinter.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

// ---- TzqPrinter ----

TzqPrinter::TzqPrinter() : FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    FPrinter->setFullPage(true);
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        FPrinter->setOutputFormat(QPrinter::PdfFormat);
    Refresh();
}

TzqPrinter::~TzqPrinter() = default;

QStringList TzqPrinter::PrinterNames()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    names << PdfPrinterName();
    return names;
}

QString TzqPrinter::PdfPrinterName()
{
    return QStringLiteral("PDF 文件");
}

bool TzqPrinter::IsPdf() const
{
    return FPrinter->outputFormat() == QPrinter::PdfFormat;
}

int TzqPrinter::PrinterIndex() const
{
    // The list is queried afresh, so an index holds only while the installed printers stay the
    // same.
    const QStringList names = PrinterNames();
    if (IsPdf())
        return int(names.size()) - 1;
    const int i = int(names.indexOf(FPrinter->printerName()));
    return i < 0 ? int(names.size()) - 1 : i;
}

void TzqPrinter::SetPrinterIndex(int index)
{
    // Choosing the current entry again changes nothing, so its copies and page size survive.
    if (index == PrinterIndex())
        return;
    const QStringList names = PrinterNames();
    // Read before the switch, because a new format, printer or page size can replace the layout;
    // it is put back at the end.
    const QPageLayout::Orientation orientation = Orientation();
    // With two printers installed the list has three names: 0 and 1 are printers, while 2, -1 and
    // other values outside the list select PDF.
    if (index < 0 || index >= names.size() - 1) {
        FPrinter->setOutputFormat(QPrinter::PdfFormat);
    } else {
        FPrinter->setOutputFormat(QPrinter::NativeFormat);
        FPrinter->setPrinterName(names[index]);
        const QPrinterInfo info = QPrinterInfo::printerInfo(names[index]);
        if (!info.isNull())
            FPrinter->setPageSize(info.defaultPageSize());
    }
    // A printer starts from its defaults.
    FPrinter->setCopyCount(1);
    FPrinter->setCollateCopies(true);
    FPrinter->setPageOrientation(orientation);
}

QPageLayout::Orientation TzqPrinter::Orientation() const
{
    return FPrinter->pageLayout().orientation();
}

void TzqPrinter::SetOrientation(QPageLayout::Orientation orientation)
{
    FPrinter->setPageOrientation(orientation);
}

void TzqPrinter::Refresh()
{
    TPrinterMetrics m;
    const int dpi = FPrinter->resolution();
    m.DPI = QSize(dpi, dpi);
    QPageLayout layout = FPrinter->pageLayout();
    // In full page mode the paint rectangle ignores the margins and the borders would come out as
    // 0. Only this copy of the layout changes; the printer stays in full page mode.
    layout.setMode(QPageLayout::StandardMode);
    layout.setMargins(layout.minimumMargins());
    const QRect full = layout.fullRectPixels(dpi);
    const QRect paint = layout.paintRectPixels(dpi);
    m.PaperSize = full.size();
    // QRect's right and bottom are the last dot inside, on both rectangles, so the plain
    // differences are exact: 4960 - 4860 gives a border of 100.
    m.LeftMargin = paint.left() - full.left();
    m.TopMargin = paint.top() - full.top();
    m.RightMargin = full.right() - paint.right();
    m.BottomMargin = full.bottom() - paint.bottom();
    m.ScaleFactor = 100;
    if (IsPdf()) {
        // A file takes one copy; the program repeats pages itself.
        m.SupportColor = true;
        m.SupportCollate = false;
        m.SupportCopies = false;
    } else {
        const QPrinterInfo info(*FPrinter);
        m.SupportColor = info.supportedColorModes().contains(QPrinter::Color);
        m.SupportCopies = FPrinter->supportsMultipleCopies();
        m.SupportCollate = m.SupportCopies;
    }
    // The system reports no maximum: the print dialogs' own limit.
    m.MaxCopies = 999;
    // Also replaces figures given through SetMetrics.
    FMetrics = m;
}

void TzqPrinter::SetMetrics(const TPrinterMetrics& metrics)
{
    FMetrics = metrics;
}

// Refills FSetting from the printer, dropping edits not yet applied. The reference is to the
// member itself, so Setting shows changes before EndSetting.
TPrinterSetting& TzqPrinter::BeginSetting()
{
    FSetting.Copies = FPrinter->copyCount();
    FSetting.Collate = FPrinter->collateCopies();
    FSettingOpen = true;
    return FSetting;
}

void TzqPrinter::EndSetting()
{
    if (!FSettingOpen)
        return;
    FSettingOpen = false;
    // A count of 0 or less reaches the printer as 1; FSetting keeps the number as entered.
    FPrinter->setCopyCount(std::max(1, FSetting.Copies));
    FPrinter->setCollateCopies(FSetting.Collate);
}

QSize TzqPrinter::PrintableSize() const
{
    return QSize(PaperSize().width() - LeftMargin() - RightMargin(), PaperSize().height() - TopMargin() - BottomMargin());
}

QSizeF TzqPrinter::MMPaperSize() const
{
    return QSizeF(DPIXToMM(PaperSize().width()), DPIYToMM(PaperSize().height()));
}

QSizeF TzqPrinter::MMPrintableSize() const
{
    return QSizeF(DPIXToMM(PrintableSize().width()), DPIYToMM(PrintableSize().height()));
}

int TzqPrinter::MMToDPIX(double mm) const
{
    // 210 mm at 600 DPI is 4960.63, so 4961 dots.
    return int(Round(mm * DPI().width() / 25.4));
}

int TzqPrinter::MMToDPIY(double mm) const
{
    return int(Round(mm * DPI().height() / 25.4));
}

double TzqPrinter::DPIXToMM(int dots) const
{
    // The cast keeps the division real: 300 dots at 600 DPI give 12.7 mm, where integers would
    // give 0.
    return double(dots) / DPI().width() * 25.4;
}

double TzqPrinter::DPIYToMM(int dots) const
{
    return double(dots) / DPI().height() * 25.4;
}

int TzqPrinter::GetPrintableWidth(double mmLeftMargin, double mmRightMargin) const
{
    // At 600 DPI with borders of 100 dots, a 2 mm margin (47 dots) counts as 100 and a 10 mm one
    // as 236, so paper 4961 wide leaves 4625.
    return PaperSize().width() - std::max(MMToDPIX(mmLeftMargin), LeftMargin()) -
           std::max(MMToDPIX(mmRightMargin), RightMargin());
}

int TzqPrinter::GetPrintableHeight(double mmTopMargin, double mmBottomMargin) const
{
    return PaperSize().height() - std::max(MMToDPIY(mmTopMargin), TopMargin()) -
           std::max(MMToDPIY(mmBottomMargin), BottomMargin());
}

QFont TzqPrinter::PrinterFont(const QString& family, int pointSize) const
{
    QFont font(family);
    // 9 points at 600 DPI make 75 dots. The lower limit of 1 is there because Qt rejects a pixel
    // size of 0.
    font.setPixelSize(std::max(1, int(Round(pointSize * DPI().height() / 72.0))));
    return font;
}

// QPrinter needs the application object, so the first call must come after that is created.
TzqPrinter& zqPrinter()
{
    // Never freed: the printer outlives every window, and the application object too.
    static TzqPrinter* printer = new TzqPrinter;
    return *printer;
}

// ---- TzqPrintdata ----

TzqPrintdata::~TzqPrintdata()
{
    // FCanvas is declared after FPages and so destroyed before the pictures it paints on; keep
    // that order.
    if (FCanvas)
        FCanvas->end();
}

void TzqPrintdata::BeginDoc()
{
    if (FPrinting)
        throw TzqPrintdataError(QStringLiteral("开始打印。"));
    FPages.clear();
    // Set before NewPage, which throws while no recording runs.
    FPrinting = true;
    NewPage();
}

void TzqPrintdata::NewPage()
{
    if (!FPrinting)
        throw TzqPrintdataError(QStringLiteral("未开始打印。"));
    auto page = std::make_unique<QPicture>();
    auto canvas = std::make_unique<QPainter>(page.get());
    // A painter left from the previous page hands on its drawing state, read before end() closes
    // it. Transformations and clipping are not carried over.
    if (FCanvas) {
        canvas->setFont(FCanvas->font());
        canvas->setPen(FCanvas->pen());
        canvas->setBrush(FCanvas->brush());
        canvas->setCompositionMode(FCanvas->compositionMode());
        canvas->setBackgroundMode(FCanvas->backgroundMode());
        FCanvas->end();
    } else {
        canvas->setFont(zqPrinter().PrinterFont(canvas->font().family(), 9));
    }
    // Only ownership moves; the picture stays at its address, so the painter's device remains
    // valid even when the vector grows.
    FPages.push_back(std::move(page));
    FCanvas = std::move(canvas);
}

void TzqPrintdata::EndDoc()
{
    if (!FPrinting)
        throw TzqPrintdataError(QStringLiteral("未开始打印。"));
    if (FCanvas) {
        FCanvas->end();
        // An empty FCanvas makes the next run start from the default font instead of this run's
        // last one.
        FCanvas.reset();
    }
    FPrinting = false;
}

// The pointer lasts until the next NewPage or EndDoc, so fetch it again for each page.
QPainter* TzqPrintdata::Canvas() const
{
    if (!FPrinting)
        throw TzqPrintdataError(QStringLiteral("未开始打印。"));
    return FCanvas.get();
}

// Counts from 0; the reference lasts until the next BeginDoc clears the pages.
const QPicture& TzqPrintdata::GetPage(int index) const
{
    if (FPrinting)
        throw TzqPrintdataError(QStringLiteral("未完成打印。"));
    if (index < 0 || index >= PageCount())
        throw EzqError(QStringLiteral("列表索引越界 (%1)").arg(index));
    return *FPages[size_t(index)];
}

void DrawRecordedPage(QPainter& painter, const QPicture& page, const QPointF& at)
{
    painter.save();
    // Moved before scaling, so that the offset itself is not scaled.
    painter.translate(at);
    const QPaintDevice* device = painter.device();
    // A picture recorded at 96 DPI and drawn at 1200 is enlarged 12.5 times by drawPicture; 96 /
    // 1200 = 0.08 cancels that, leaving one recorded dot per printer dot.
    painter.scale(qreal(page.logicalDpiX()) / device->logicalDpiX(), qreal(page.logicalDpiY()) / device->logicalDpiY());
    painter.drawPicture(QPointF(0, 0), page);
    painter.restore();
}

// One recorder is shared, so a BeginDoc during another run throws, and a new run replaces the last
// one's pages.
TzqPrintdata& prtData()
{
    static TzqPrintdata* data = new TzqPrintdata;
    return *data;
}
