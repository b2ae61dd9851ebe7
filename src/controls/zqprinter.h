#pragma once
// The printer as the program's printing sees it: TzqPrinter holds the selected printer's
// resolution, paper, printable area and capabilities and converts between millimetres and printer
// dots; TzqPrintdata records printed pages, drawn once at printer resolution, so that the print
// dialog can preview them, print a page range or print several copies.
//
// The printers are the system's (CUPS) plus one entry that prints to a PDF file, which is all
// there is on a machine without printers.

#include "core/zqsub.h"

#include <QFont>
#include <QPageLayout>
#include <QPicture>
#include <QSize>
#include <QSizeF>
#include <QStringList>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;

// The misuse of the recorder: starting twice, pages without a start, reading while recording.
class TzqPrintdataError : public EzqError {
public:
    using EzqError::EzqError;
};

// What a printer reports: its resolution, paper and unprintable borders in dots, and what its
// driver can do itself.
struct TPrinterMetrics {
    QSize DPI{1200, 1200};
    QSize PaperSize;     // dots
    int LeftMargin = 0;  // the unprintable borders, dots
    int TopMargin = 0;
    int RightMargin = 0;
    int BottomMargin = 0;
    int ScaleFactor = 100; // percent
    bool SupportColor = true;
    bool SupportCollate = false;
    bool SupportCopies = false;
    int MaxCopies = 999;
};

// The printer's settings that the print dialog changes between BeginSetting and EndSetting.
struct TPrinterSetting {
    int Copies = 1;
    bool Collate = false;
};

class TzqPrinter {
public:
    TzqPrinter();
    ~TzqPrinter();
    TzqPrinter(const TzqPrinter&) = delete;
    TzqPrinter& operator=(const TzqPrinter&) = delete;

    // The installed printers, then the PDF file entry (always last).
    static QStringList PrinterNames();
    static QString PdfPrinterName();
    // The selected printer's index in PrinterNames; choosing another one takes its defaults.
    int PrinterIndex() const;
    void SetPrinterIndex(int index);
    bool IsPdf() const;
    QPageLayout::Orientation Orientation() const;
    void SetOrientation(QPageLayout::Orientation orientation);

    // Re-reads everything from the selected printer.
    void Refresh();
    // Takes the given figures instead of the printer's, as a stand-in printer would report them.
    void SetMetrics(const TPrinterMetrics& metrics);
    const TPrinterMetrics& Metrics() const { return FMetrics; }

    // The printer's settings: BeginSetting hands out a copy to change, EndSetting applies it.
    TPrinterSetting& BeginSetting();
    void EndSetting();
    const TPrinterSetting& Setting() const { return FSetting; }

    QSize DPI() const { return FMetrics.DPI; }
    QSize PaperSize() const { return FMetrics.PaperSize; }
    QSize PrintableSize() const;
    int LeftMargin() const { return FMetrics.LeftMargin; }
    int TopMargin() const { return FMetrics.TopMargin; }
    int RightMargin() const { return FMetrics.RightMargin; }
    int BottomMargin() const { return FMetrics.BottomMargin; }
    QSizeF MMPaperSize() const;
    QSizeF MMPrintableSize() const;
    double MMLeftMargin() const { return DPIXToMM(LeftMargin()); }
    double MMTopMargin() const { return DPIYToMM(TopMargin()); }
    double MMRightMargin() const { return DPIXToMM(RightMargin()); }
    double MMBottomMargin() const { return DPIYToMM(BottomMargin()); }
    int ScaleFactor() const { return FMetrics.ScaleFactor; }
    // A millimetre value as printed at the scale factor.
    double Scaled(double mm) const { return mm * ScaleFactor() / 100.0; }
    bool SupportColor() const { return FMetrics.SupportColor; }
    bool SupportCollate() const { return FMetrics.SupportCollate; }
    bool SupportCopies() const { return FMetrics.SupportCopies; }
    int MaxCopies() const { return FMetrics.MaxCopies; }

    // Millimetres to dots, a half rounded to the even neighbour, and back.
    int MMToDPIX(double mm) const;
    int MMToDPIY(double mm) const;
    double DPIXToMM(int dots) const;
    double DPIYToMM(int dots) const;
    // The screen is taken as 96 DPI.
    double ScreenToPrinterRate() const { return DPI().height() / 96.0; }
    double PrinterToScreenRate() const { return 96.0 / DPI().height(); }
    // The paper less the requested margins, each no less than the printer's border, in dots.
    int GetPrintableWidth(double mmLeftMargin, double mmRightMargin) const;
    int GetPrintableHeight(double mmTopMargin, double mmBottomMargin) const;

    // A font of pointSize points at the printer's vertical resolution, sized in dots so that text
    // recorded on a page measures and prints the same.
    QFont PrinterFont(const QString& family, int pointSize) const;

    // The printer the pages go to (full page: the painter's origin is the paper's corner).
    QPrinter& Printer() { return *FPrinter; }

private:
    std::unique_ptr<QPrinter> FPrinter;
    TPrinterMetrics FMetrics;
    TPrinterSetting FSetting;
    bool FSettingOpen = false; // between BeginSetting and EndSetting
};

// The process-wide printer.
TzqPrinter& zqPrinter();

// Records pages as pictures drawn in printer dots.
class TzqPrintdata {
public:
    TzqPrintdata() = default;
    ~TzqPrintdata();
    TzqPrintdata(const TzqPrintdata&) = delete;
    TzqPrintdata& operator=(const TzqPrintdata&) = delete;

    // Drops the pages of an earlier run and opens the first page.
    void BeginDoc();
    // Closes the page being recorded and opens the next one, which keeps the font, pen and brush.
    void NewPage();
    void EndDoc();
    bool Printing() const { return FPrinting; }
    // The painter of the page being recorded.
    QPainter* Canvas() const;
    int PageCount() const { return int(FPages.size()); }
    // A recorded page (still the recorder's); only once recording ended.
    const QPicture& GetPage(int index) const;

private:
    bool FPrinting = false;
    std::vector<std::unique_ptr<QPicture>> FPages;
    std::unique_ptr<QPainter> FCanvas;
};

// Draws a recorded page with its origin at at (in the painter's units, dots for a printer). A
// picture scales itself by the ratio of the target's resolution to the screen's it was recorded
// with; the pages are recorded in printer dots already, so that scaling is taken back.
void DrawRecordedPage(QPainter& painter, const QPicture& page, const QPointF& at);

// The recorder every print procedure records into (the main window's).
TzqPrintdata& prtData();
