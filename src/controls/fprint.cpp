/*
 * Records text as printable pages and sends them to a printer, a PDF file or the preview.
 * TfrmPrint::ShowWindow is the driver: it shows the dialog, stores its choices in zqPrintOption,
 * calls the given procedure to record the pages into prtData, and then prints or previews them.
 * Recording goes through PrintSource, where TSourcePrinter cuts the text into pages with the help
 * of TPageLayout. The choices must be stored before the recording, because the page size and the
 * font are read from them. The dialog buttons, the loop and the recording share PrintRequest and
 * FirstPage.
 */
#include "controls/fprint.h"

#include "controls/fpreview.h"
#include "controls/zqfiledialog.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// What ShowWindow has to do next. The dialog's buttons set it before they accept, which is how the
// loop tells printing from previewing.
enum class TPrintRequest { None, Print, Preview };
TPrintRequest PrintRequest = TPrintRequest::None;
bool FirstPage = false; // from BeginPrint until the first page was output

} // namespace

// One set of replaceable functions for the whole program; writing to the returned reference
// changes it for every later caller. The defaults work without a main window: no help, tabs of 8
// and empty icons.
TPrintServices& PrintServices()
{
    static TPrintServices services{
        [](QDialog* d) { return d->exec(); },
        [](const QString& text) { QMessageBox::warning(QApplication::activeWindow(), QString(), text); },
        [](QWidget* parent, const QString& proposed) {
            const QFileInfo info(proposed);
            TzqFileDialog dialog(parent, QString(), info.absolutePath(), QStringLiteral("PDF (*.pdf)"));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.selectFile(info.fileName());
            // A cancelled dialog gives an empty name, which PrintPages takes as the end of the
            // job.
            return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
        },
        [](QWidget*) {},
        [] { return 8; },
        [](int) { return QIcon(); },
    };
    return services;
}

// With several main windows this is whichever Qt lists first; without one the dialogs have no
// parent.
QWidget* PrintOwnerWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w))
            return w;
    return nullptr;
}

// Hands the printer what it can do itself; PrintPlan repeats pages for the rest, so the two must
// agree. When sets are wanted and the printer cannot collate, its count is set to 1, or 2 copies
// would come out as 4.
void ApplyCopies(TPrinterSetting& setting, bool supportCollate, bool supportCopies, bool collate, int copies)
{
    if (supportCollate)
        setting.Collate = collate;
    if (supportCopies)
        setting.Copies = collate && !supportCollate ? 1 : copies;
}

// Gives the 0-based pages in the order they are sent. Three pages in 2 copies on a printer that
// cannot collate give 0 1 2 0 1 2 with Collate; without it they give 0 0 1 1 2 2, or just 0 1 2
// when the printer counts copies itself.
QList<int> PrintPlan(int pageCount, bool supportCollate, bool supportCopies, const TPrintJob& job)
{
    int sets = 1;
    int each = 1;
    if (!supportCollate) {
        if (job.Collate)
            sets = job.Copies;
        else if (!supportCopies)
            each = job.Copies;
    }
    QList<int> plan;
    for (int s = 0; s < sets; ++s) {
        for (int i = 0; i < pageCount; ++i) {
            if (job.RangeSelect) {
                // From and To start at 1, and 0 leaves that end open: From 2 and To 0 on four
                // pages give 1 2 3. A From beyond To gives nothing.
                if ((job.From != 0 && i < job.From - 1) || (job.To != 0 && i > job.To - 1))
                    continue;
            } else if (!job.RangeAll) {
                continue;
            }
            for (int k = 0; k < each; ++k)
                plan << i;
        }
    }
    return plan;
}

// Both the recording and the dialog's font list go through this, so the font selected in the list
// is the one that prints. The fallback is looked up once and kept.
QString PrintFontFamily(const QString& name)
{
    if (!name.isEmpty() && QFontDatabase::hasFamily(name))
        return name;
    // The option's default is a font of another system: a fixed-pitch font with Chinese letters
    // stands in where one is installed, else the system's fixed-pitch font.
    static const QString fallback = [] {
        const QString cjk = QStringLiteral("Noto Sans Mono CJK SC");
        if (QFontDatabase::hasFamily(cjk))
            return cjk;
        // The system may name an alias here; QFontInfo turns it into the real family, which the
        // font list can find.
        return QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
    }();
    return fallback;
}

// ---- text pagination ----

namespace {

// Lays a text out the way the pages draw it: wrapped at the width (at word boundaries, inside a
// word when it is longer than a line), tabs at the code editor's tab stops, each line as high as
// the font's line spacing.
class TPageLayout {
public:
    TPageLayout(const QFont& font, qreal width, int tabWidth) : FFont(font), FMetrics(font), FWidth(width)
    {
        FOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Tab stops are multiples of the average character width, and at least one unit apart even
        // for a tab width of 0 or less.
        FOption.setTabStopDistance(std::max<qreal>(1, FMetrics.averageCharWidth() * std::max(1, tabWidth)));
        FLineSpacing = FMetrics.lineSpacing();
    }
    qreal LineSpacing() const { return FLineSpacing; }

    // The lines a text (of one source line) takes.
    int Lines(const QString& text) const { return int(LineStarts(text).size()); }
    // Where each of its printed lines starts; one line at least.
    QList<int> LineStarts(const QString& text) const
    {
        QTextLayout layout(text, FFont);
        layout.setTextOption(FOption);
        layout.beginLayout();
        QList<int> starts;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width is what fills a line with text, so it must be set before the next line is
            // created.
            line.setLineWidth(FWidth);
            starts << line.textStart();
        }
        layout.endLayout();
        if (starts.isEmpty())
            starts << 0;
        return starts;
    }

    // Draws the lines from the top of the text area; returns the height used.
    void Draw(QPainter* p, const QStringList& lines) const
    {
        // Must wrap with the same option and width as LineStarts, or a page would take more lines
        // than were counted for it. Each line moves y by the fixed spacing, not by its own height,
        // which matches the sum in Bottom.
        qreal y = 0;
        for (const QString& text : lines) {
            QTextLayout layout(text, FFont);
            layout.setTextOption(FOption);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(FWidth);
                line.setPosition(QPointF(0, y));
                y += FLineSpacing;
            }
            layout.endLayout();
            // The line positions already hold y, so the layout is drawn at the origin.
            layout.draw(p, QPointF(0, 0));
        }
    }

private:
    QFont FFont;
    QFontMetricsF FMetrics;
    qreal FWidth;
    qreal FLineSpacing = 1;
    QTextOption FOption;
};

// The text waiting for a page: its lines and how many printed lines each takes.
struct TPending {
    // lines and counts run in parallel, and total is the sum of counts; whoever adds a line must
    // keep all three in step.
    QStringList lines;
    std::vector<int> counts;
    long long total = 0;

    // A single empty line counts as nothing. The next line replaces it, so blank lines at the
    // start of a text are dropped, and a text of blank lines alone gives no page.
    bool Empty() const { return lines.isEmpty() || (lines.size() == 1 && lines[0].isEmpty()); }
    void Append(const QString& line, int count)
    {
        // A line joins an empty pending text alone.
        if (Empty()) {
            lines.clear();
            counts.clear();
            total = 0;
        }
        lines << line;
        counts.push_back(count);
        total += count;
    }
};

class TSourcePrinter {
public:
    // Sizes are in printer dots and are read once, so a printer or margin changed later does not
    // reach this object.
    TSourcePrinter(const QString& title, bool resetPageNumber)
        : FTitle(title),
          FFont(zqPrinter().PrinterFont(PrintFontFamily(zqPrintOption.FontName),
                                        zqPrintOption.FontSize > 0 ? zqPrintOption.FontSize : 10)),
          FWidth(zqPrinter().GetPrintableWidth(zqPrintOption.MMLeftMargin, zqPrintOption.MMRightMargin)),
          FHeight(zqPrinter().GetPrintableHeight(zqPrintOption.MMTopMargin, zqPrintOption.MMBottomMargin)),
          FLayout(FFont, std::max(1, FWidth), PrintServices().TabWidth ? PrintServices().TabWidth() : 8)
    {
        // Pages recorded so far are subtracted from the printed number: after three pages the next
        // one shows 4 - 3 = 1. Before the first page the base is 0, because the page that BeginDoc
        // opened is still to be used.
        FBase = resetPageNumber && !FirstPage ? prtData().PageCount() : 0;
        // The lines whose bottom is at most the text area's height.
        FMaxLines = int(std::floor(FHeight / FLayout.LineSpacing()));
    }

    // Pages leave as soon as enough lines are pending, so no more than about a page and the
    // current line is held. The last loop puts out what remains.
    void Run(const QStringList& source)
    {
        for (const QString& line : source) {
            // A line is measured when it joins; the count is reused until the line is cut.
            FPending.Append(line, FLayout.Lines(line));
            // Pages while the pending text does not fit; a text that fills the page exactly waits
            // for the next line.
            if (Bottom(FPending.total) < FHeight)
                continue;
            OutputFitting();
            // One long source line can fill several pages.
            while (Bottom(FPending.total) > FHeight)
                OutputFitting();
        }
        while (!FPending.Empty()) {
            if (Bottom(FPending.total) > FHeight) {
                OutputFitting();
            } else {
                OutputPage(FPending.lines);
                FPending = TPending();
            }
        }
    }

private:
    double Bottom(long long lines) const { return lines * FLayout.LineSpacing(); }

    // Outputs as much of the pending text as fits, as if characters were moved one at a time from
    // its end until it fits, and keeps the rest pending.
    void OutputFitting()
    {
        // k counts the whole lines that fit and used their printed lines. With room for 33 and
        // counts of 20, 10 and 8, k is 2, used is 30, and room below is 3: the third line gives
        // three printed lines to this page and keeps the rest.
        int k = 0;
        long long used = 0;
        while (k < FPending.lines.size() && used + FPending.counts[size_t(k)] <= FMaxLines)
            used += FPending.counts[size_t(k++)];
        if (k == FPending.lines.size()) {
            OutputPage(FPending.lines);
            FPending = TPending();
            return;
        }
        int room = int(FMaxLines - used);
        // A page too small for one line still takes the first line's first printed line, so that
        // the text moves on.
        if (k == 0 && room <= 0)
            room = 1;
        QStringList page = FPending.lines.mid(0, k);
        TPending rest;
        // Refers into FPending.lines, so FPending may be replaced only after the last use of cut.
        const QString& cut = FPending.lines[k];
        int fit = 0;
        // -1 means that the rest of the cut line has to be measured again.
        int restCount = -1;
        if (room > 0) {
            // The longest start of the line that takes at most room lines. Lines wrap the same
            // whatever follows them, so it ends within the first line that does not fit, and
            // whether it fits shows in the layout of the page's last line alone.
            const QList<int> starts = FLayout.LineStarts(cut);
            // Happens only when room was raised to 1 and the line takes a single printed line;
            // otherwise the line has more printed lines than room.
            if (room >= starts.size()) {
                fit = int(cut.size());
            } else {
                // The last printed line that fits starts at from. A cut at lo is known to fit, as
                // it ends where the next printed line begins; hi lies just short of the end of
                // that next line.
                const int from = starts[room - 1];
                int lo = starts[room];
                int hi = (room + 1 < starts.size() ? starts[room + 1] : int(cut.size())) - 1;
                // Finds the longest cut by halving. In a width of ten fixed characters "hello
                // world" starts lines at 0 and 6; with room 1, lo is 6 and hi is 10. The cuts at
                // 8, 9 and 10 all fit, so "hello worl" stays and "d" moves on.
                while (lo < hi) {
                    // Rounded up, so that mid is above lo and the loop ends when lo and hi are
                    // neighbours.
                    const int mid = (lo + hi + 1) / 2;
                    if (FLayout.Lines(cut.mid(from, mid - from)) <= 1)
                        lo = mid;
                    else
                        hi = mid - 1;
                }
                fit = lo;
                // A cut exactly at a line start leaves the other lines wrapped as before, so their
                // count is known without a new layout.
                if (fit == starts[room])
                    restCount = int(starts.size()) - room;
            }
            page << cut.left(fit);
        }
        if (fit < cut.size()) {
            const QString tail = cut.mid(fit);
            rest.Append(tail, restCount >= 0 ? restCount : FLayout.Lines(tail));
        }
        for (int i = k + 1; i < FPending.lines.size(); ++i) {
            // Keep the lines as they are, an empty first one included.
            rest.lines << FPending.lines[i];
            rest.counts.push_back(FPending.counts[size_t(i)]);
            rest.total += FPending.counts[size_t(i)];
        }
        // The page goes out before the rest becomes the pending text.
        OutputPage(page);
        FPending = rest;
    }

    void OutputPage(const QStringList& lines)
    {
        TzqPrintdata& data = prtData();
        // The first page after BeginPrint uses the page already open, each later one asks for a
        // new page. Leaving this out would put a blank page in front.
        if (FirstPage)
            FirstPage = false;
        else
            data.NewPage();
        // Fetched after NewPage, so that the drawing lands on the new page.
        QPainter* p = data.Canvas();
        p->setFont(FFont);
        const int h = QFontMetrics(FFont).height();
        // Text starts at y 0, so the title sits in the top margin at negative y and the page
        // number in the bottom margin from FHeight down.
        p->drawText(QRect(0, -2 * h, FWidth, 2 * h), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, FTitle);
        p->drawText(QRect(0, FHeight, FWidth, 2 * h), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                    QString::number(data.PageCount() - FBase));
        FLayout.Draw(p, lines);
    }

    QString FTitle;
    QFont FFont;
    int FWidth;
    int FHeight;
    // Built from FFont and FWidth, so it must stay declared after them.
    TPageLayout FLayout;
    int FBase = 0;
    int FMaxLines = 0;
    TPending FPending;
};

} // namespace

// Opens the record and must come before any PrintSource; EndPrint closes it.
void TfrmPrint::BeginPrint()
{
    prtData().BeginDoc();
    FirstPage = true;
}

void TfrmPrint::EndPrint()
{
    prtData().EndDoc();
}

// The guard closes the record also when proc throws.
void TfrmPrint::Record(const std::function<void()>& proc)
{
    BeginPrint();
    auto end = qScopeGuard([] { EndPrint(); });
    proc();
}

// Adds one text to the open record, starting on its own page. Several calls within one Record make
// one document, numbered through or, with ResetPageNumber, from 1 for each text.
void TfrmPrint::PrintSource(const QString& Title, const QStringList& Source, bool ResetPageNumber)
{
    TSourcePrinter printer(Title, ResetPageNumber);
    printer.Run(Source);
}

// ---- the dialog ----

namespace {

TzqNumEdit* NumEdit(QWidget* parent, const char* name, const QString& text)
{
    auto* e = new TzqNumEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setText(text);
    e->setMaximumWidth(60);
    return e;
}

// With hi below lo the result is hi, as the upper bound is applied last.
int Clamp(int v, int lo, int hi)
{
    return std::min(std::max(v, lo), hi);
}

} // namespace

TfrmPrint::TfrmPrint(const QString& title, QWidget* parent) : QDialog(parent), FTitle(title)
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("打印"));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left, 1);

    auto* grpPrinter = new QGroupBox(QStringLiteral(" 打印机 "), this);
    auto* printerRow = new QHBoxLayout(grpPrinter);
    cmbPrinterName = new TzqComboBox(grpPrinter);
    cmbPrinterName->setObjectName(QStringLiteral("cmbPrinterName"));
    btnProperty = new QPushButton(QStringLiteral("属性(&P)..."), grpPrinter);
    btnProperty->setObjectName(QStringLiteral("btnProperty"));
    printerRow->addWidget(cmbPrinterName, 1);
    printerRow->addWidget(btnProperty);
    left->addWidget(grpPrinter);

    auto* middle = new QHBoxLayout;
    auto* grpCopies = new QGroupBox(QStringLiteral(" 部数 "), this);
    auto* copies = new QVBoxLayout(grpCopies);
    txtCopies = NumEdit(grpCopies, "txtCopies", QStringLiteral("1"));
    chkCollate = new QCheckBox(QStringLiteral("部单位打印"), grpCopies);
    chkCollate->setObjectName(QStringLiteral("chkCollate"));
    // UpdateCollate enables it once more than one copy is asked for.
    chkCollate->setEnabled(false);
    copies->addWidget(txtCopies);
    copies->addWidget(chkCollate);
    middle->addWidget(grpCopies);

    auto* grpOrientation = new QGroupBox(QStringLiteral(" 用纸方向 "), this);
    grpOrientation->setObjectName(QStringLiteral("grpOrientation"));
    auto* orientation = new QVBoxLayout(grpOrientation);
    rdoPortrait = new QRadioButton(QStringLiteral("纵"), grpOrientation);
    rdoLandscape = new QRadioButton(QStringLiteral("横"), grpOrientation);
    rdoPortrait->setChecked(true);
    orientation->addWidget(rdoPortrait);
    orientation->addWidget(rdoLandscape);
    middle->addWidget(grpOrientation);

    auto* grpMargin = new QGroupBox(QStringLiteral(" 余白(mm) "), this);
    auto* margins = new QGridLayout(grpMargin);
    txtTopMargin = NumEdit(grpMargin, "txtTopMargin", QStringLiteral("10"));
    txtBottomMargin = NumEdit(grpMargin, "txtBottomMargin", QStringLiteral("10"));
    txtLeftMargin = NumEdit(grpMargin, "txtLeftMargin", QStringLiteral("10"));
    txtRightMargin = NumEdit(grpMargin, "txtRightMargin", QStringLiteral("10"));
    // A minus can be typed, but StoreOptions raises a negative margin to 0.
    for (TzqNumEdit* e : {txtTopMargin, txtBottomMargin, txtLeftMargin, txtRightMargin})
        e->SetAllowMinus(true);
    margins->addWidget(new QLabel(QStringLiteral("上"), grpMargin), 0, 0);
    margins->addWidget(txtTopMargin, 0, 1);
    margins->addWidget(new QLabel(QStringLiteral("下"), grpMargin), 0, 2);
    margins->addWidget(txtBottomMargin, 0, 3);
    margins->addWidget(new QLabel(QStringLiteral("左"), grpMargin), 1, 0);
    margins->addWidget(txtLeftMargin, 1, 1);
    margins->addWidget(new QLabel(QStringLiteral("右"), grpMargin), 1, 2);
    margins->addWidget(txtRightMargin, 1, 3);
    middle->addWidget(grpMargin);
    left->addLayout(middle);

    auto* lower = new QHBoxLayout;
    auto* grpRange = new QGroupBox(QStringLiteral(" 印刷范围 "), this);
    auto* range = new QGridLayout(grpRange);
    rdoRangeAll = new QRadioButton(QStringLiteral("所有(&A)"), grpRange);
    rdoRangeAll->setObjectName(QStringLiteral("rdoRangeAll"));
    rdoRangeAll->setChecked(true);
    rdoRangeSelect = new QRadioButton(QStringLiteral("指定页(&G)"), grpRange);
    rdoRangeSelect->setObjectName(QStringLiteral("rdoRangeSelect"));
    txtRangeFrom = NumEdit(grpRange, "txtRangeFrom", QString());
    lblRange = new QLabel(QStringLiteral("～"), grpRange);
    txtRangeTo = NumEdit(grpRange, "txtRangeTo", QString());
    range->addWidget(rdoRangeAll, 0, 0, 1, 4);
    range->addWidget(rdoRangeSelect, 1, 0);
    range->addWidget(txtRangeFrom, 1, 1);
    range->addWidget(lblRange, 1, 2);
    range->addWidget(txtRangeTo, 1, 3);
    lower->addWidget(grpRange);

    auto* grpFont = new QGroupBox(QStringLiteral(" 字体 "), this);
    auto* font = new QGridLayout(grpFont);
    lstFontName = new QListWidget(grpFont);
    lstFontName->setObjectName(QStringLiteral("lstFontName"));
    lstFontName->setSortingEnabled(true);
    txtFontSize = NumEdit(grpFont, "txtFontSize", QStringLiteral("10"));
    txtFontSize->setMaxLength(3);
    font->addWidget(lstFontName, 0, 0, 1, 3);
    font->addWidget(new QLabel(QStringLiteral("大小"), grpFont), 1, 0);
    font->addWidget(txtFontSize, 1, 1);
    font->addWidget(new QLabel(QStringLiteral("pt."), grpFont), 1, 2);
    lower->addWidget(grpFont, 1);
    left->addLayout(lower);

    auto* buttons = new QVBoxLayout;
    btnOk = new QPushButton(QStringLiteral("打印"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnPreview = new QPushButton(QStringLiteral("预览"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnHelp = new QPushButton(QStringLiteral("帮助"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    for (QPushButton* b : {btnOk, btnCancel, btnPreview, btnHelp})
        buttons->addWidget(b);
    buttons->addStretch();
    top->addLayout(buttons);

    // All pages is preselected, so this greys out the page fields before the signals are
    // connected.
    UpdateRange();

    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnPreview, &QPushButton::clicked, this, [this] { btnPreviewClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (PrintServices().Help)
            PrintServices().Help(this);
    });
    connect(btnProperty, &QPushButton::clicked, this, [this] { btnPropertyClick(); });
    // activated comes from the user's choice alone, so the setCurrentIndex inside SelectPrinter
    // does not call it again.
    connect(cmbPrinterName, &QComboBox::activated, this, [this] { SelectPrinter(); });
    // clicked, unlike toggled, stays silent when LoadOptions checks a button from the stored
    // option.
    connect(rdoPortrait, &QRadioButton::clicked, this, [this] { grpOrientationClick(); });
    connect(rdoLandscape, &QRadioButton::clicked, this, [this] { grpOrientationClick(); });
    for (TzqNumEdit* e : {txtCopies, txtTopMargin, txtBottomMargin, txtLeftMargin, txtRightMargin, txtRangeFrom, txtRangeTo})
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateCollate(); });
    connect(rdoRangeAll, &QRadioButton::toggled, this, [this] { UpdateRange(); });
    connect(rdoRangeSelect, &QRadioButton::toggled, this, [this] { UpdateRange(); });
}

// Text that is no number counts as 1, and so does 0; 500 on a printer that allows 99 becomes 99.
int TfrmPrint::CopiesPosition() const
{
    bool ok = false;
    const int n = txtCopies->text().trimmed().toInt(&ok);
    return Clamp(ok ? n : 1, 1, zqPrinter().MaxCopies());
}

QPageLayout::Orientation TfrmPrint::ChosenOrientation() const
{
    return rdoLandscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The page fields are read even when all pages are chosen; PrintPlan ignores them then. A Collate
// box that is checked but disabled changes nothing, since one copy makes one set.
TPrintJob TfrmPrint::Job() const
{
    TPrintJob job;
    job.Copies = CopiesPosition();
    job.Collate = chkCollate->isChecked();
    job.RangeAll = rdoRangeAll->isChecked();
    job.RangeSelect = rdoRangeSelect->isChecked();
    job.From = txtRangeFrom->ValueInt();
    job.To = txtRangeTo->ValueInt();
    return job;
}

void TfrmPrint::SelectPrinter()
{
    TzqPrinter& printer = zqPrinter();
    if (cmbPrinterName->currentIndex() >= 0)
        printer.SetPrinterIndex(cmbPrinterName->currentIndex());
    printer.Refresh();
    // The box then shows the printer that was really taken; with no selection the printer stays as
    // it was.
    cmbPrinterName->setCurrentIndex(printer.PrinterIndex());
}

// The font list must be filled before this runs, or no font is selected.
void TfrmPrint::LoadOptions()
{
    (zqPrintOption.Orientation == QPageLayout::Landscape ? rdoLandscape : rdoPortrait)->setChecked(true);
    txtTopMargin->SetValueInt(zqPrintOption.MMTopMargin);
    txtBottomMargin->SetValueInt(zqPrintOption.MMBottomMargin);
    txtLeftMargin->SetValueInt(zqPrintOption.MMLeftMargin);
    txtRightMargin->SetValueInt(zqPrintOption.MMRightMargin);
    txtFontSize->SetValueInt(zqPrintOption.FontSize);
    const QString family = PrintFontFamily(zqPrintOption.FontName);
    const QList<QListWidgetItem*> found = lstFontName->findItems(family, Qt::MatchExactly);
    if (!found.isEmpty()) {
        lstFontName->setCurrentItem(found.first());
        lstFontName->scrollToItem(found.first());
    }
}

// The printer is chosen first, because the orientation and the support for copies belong to it.
void TfrmPrint::ApplyPrinterSettings()
{
    SelectPrinter();
    TzqPrinter& printer = zqPrinter();
    printer.SetOrientation(ChosenOrientation());
    printer.Refresh();
    TPrinterSetting& setting = printer.BeginSetting();
    // Every BeginSetting gets its EndSetting, also when an error comes between them.
    auto end = qScopeGuard([&] { printer.EndSetting(); });
    ApplyCopies(setting, printer.SupportCollate(), printer.SupportCopies(), chkCollate->isChecked(), CopiesPosition());
}

void TfrmPrint::StoreOptions()
{
    // Must run before the pages are recorded: TSourcePrinter takes its margins and font from these
    // options.
    zqPrintOption.Orientation = ChosenOrientation();
    // Margins as their up-downs hold them: never below 0 (the printer's border is kept anyway).
    zqPrintOption.MMTopMargin = Clamp(txtTopMargin->ValueInt(), 0, 999);
    zqPrintOption.MMBottomMargin = Clamp(txtBottomMargin->ValueInt(), 0, 999);
    zqPrintOption.MMLeftMargin = Clamp(txtLeftMargin->ValueInt(), 0, 999);
    zqPrintOption.MMRightMargin = Clamp(txtRightMargin->ValueInt(), 0, 999);
    if (QListWidgetItem* item = lstFontName->currentItem())
        zqPrintOption.FontName = item->text();
    // A size of 0 would print nothing readable: the option's default.
    zqPrintOption.FontSize = txtFontSize->ValueInt() > 0 ? txtFontSize->ValueInt() : 10;
}

// Too many copies keep the dialog open with the cursor in the field. Previewing does not check
// this; CopiesPosition then limits the number.
void TfrmPrint::btnOkClick()
{
    bool ok = false;
    int copies = txtCopies->text().trimmed().toInt(&ok);
    if (!ok)
        copies = 1;
    if (copies > zqPrinter().MaxCopies()) {
        txtCopies->setFocus();
        PrintServices().Warning(QStringLiteral("请减少打印数量。"));
        return;
    }
    PrintRequest = TPrintRequest::Print;
    accept();
}

void TfrmPrint::btnPreviewClick()
{
    PrintRequest = TPrintRequest::Preview;
    accept();
}

void TfrmPrint::btnPropertyClick()
{
    SelectPrinter();
    TzqPrinter& printer = zqPrinter();
    printer.SetOrientation(ChosenOrientation());
    // The page setup works on the shared QPrinter itself, so after it is accepted the printer and
    // orientation are read back into the dialog.
    QPageSetupDialog dialog(&printer.Printer(), this);
    if (PrintServices().Exec(&dialog) == QDialog::Accepted) {
        cmbPrinterName->setCurrentIndex(printer.PrinterIndex());
        (printer.Orientation() == QPageLayout::Landscape ? rdoLandscape : rdoPortrait)->setChecked(true);
        SelectPrinter();
    }
}

void TfrmPrint::grpOrientationClick()
{
    zqPrinter().SetOrientation(ChosenOrientation());
    zqPrinter().Refresh();
}

// Empty text and 1 disable the box but leave its check mark, which returns with the next larger
// number.
void TfrmPrint::UpdateCollate()
{
    bool ok = false;
    const int n = txtCopies->text().trimmed().toInt(&ok);
    chkCollate->setEnabled(ok && n > 1);
}

void TfrmPrint::UpdateRange()
{
    const bool on = rdoRangeSelect->isChecked();
    txtRangeFrom->setEnabled(on);
    txtRangeTo->setEnabled(on);
    lblRange->setEnabled(on);
}

// Needs the pages recorded and the printer settings applied. It plans the order, asks for a file
// when the printer is the PDF one, and replays each planned page.
void TfrmPrint::PrintPages()
{
    TzqPrinter& printer = zqPrinter();
    TzqPrintdata& data = prtData();
    const QList<int> plan = PrintPlan(data.PageCount(), printer.SupportCollate(), printer.SupportCopies(), Job());
    QPrinter& device = printer.Printer();
    if (printer.IsPdf()) {
        const QString proposed = DocumentsFolder + SafeFileName(FTitle) + QStringLiteral(".pdf");
        const QString file = PrintServices().PdfFileName(this, proposed);
        if (file.isEmpty())
            Abort();
        const QFileInfo info(file);
        // Checked before the painter starts, so that the message can name the file. The folder
        // must be writable, and so must a file that already exists.
        if (!QFileInfo(info.absolutePath()).isWritable() || (info.exists() && !info.isWritable()))
            throw EzqError(QStringLiteral("无法写入文件 %1 。").arg(QDir::toNativeSeparators(info.absoluteFilePath())));
        device.setOutputFileName(info.absoluteFilePath());
    }
    // Comes after the file dialog, which should not show a wait cursor.
    TWaitCursor wait;
    // The recorded pages' origin is the margin's corner, never inside the unprintable border.
    const QPointF origin(std::max(printer.MMToDPIX(zqPrintOption.MMLeftMargin), printer.LeftMargin()),
                         std::max(printer.MMToDPIY(zqPrintOption.MMTopMargin), printer.TopMargin()));
    // The name and the output file must be set before begin, since QPrinter takes them when the
    // job starts.
    device.setDocName(QStringLiteral("ZQ12 - ") + FTitle);
    QPainter painter;
    if (!painter.begin(&device)) {
        if (printer.IsPdf())
            throw EzqError(QStringLiteral("无法写入文件 %1 。").arg(QDir::toNativeSeparators(device.outputFileName())));
        throw EzqError(QStringLiteral("无法开始打印。"));
    }
    try {
        bool first = true;
        for (int i : plan) {
            // begin has already opened the first page, so three planned pages call newPage twice.
            if (!first && !device.newPage())
                throw EzqError(QStringLiteral("无法开始新的一页。"));
            first = false;
            DrawRecordedPage(painter, data.GetPage(i), origin);
        }
    } catch (...) {
        // A failed job is aborted, not finished half printed; the painter must still end before
        // the error goes on.
        device.abort();
        painter.end();
        throw;
    }
    painter.end();
}

// Dialog and preview take turns until neither is asked for. Printing from the preview leads back
// to the dialog, where the printer can still be changed, and the pages are recorded again for each
// print or preview.
void TfrmPrint::ShowWindow(const QString& Title, const std::function<void()>& PrintProc)
{
    if (!PrintProc)
        return;
    // Set to Print so that the first round opens the dialog; this also clears what a call ended by
    // an error left behind.
    PrintRequest = TPrintRequest::Print;
    while (PrintRequest != TPrintRequest::None) {
        if (PrintRequest == TPrintRequest::Print) {
            TfrmPrint dialog(Title, PrintOwnerWindow());
            QStringList families = QFontDatabase::families();
            dialog.lstFontName->addItems(families);
            dialog.cmbPrinterName->addItems(TzqPrinter::PrinterNames());
            dialog.cmbPrinterName->setCurrentIndex(zqPrinter().PrinterIndex());
            // The printer is settled before the stored options fill the fields.
            dialog.SelectPrinter();
            dialog.LoadOptions();
            // Cleared before the dialog runs, so that only a button can set a new request.
            PrintRequest = TPrintRequest::None;
            if (PrintServices().Exec(&dialog) == QDialog::Accepted) {
                dialog.ApplyPrinterSettings();
                dialog.StoreOptions();
                if (PrintRequest == TPrintRequest::Print) {
                    PrintProc();
                    dialog.PrintPages();
                    PrintRequest = TPrintRequest::None;
                }
            } else {
                PrintRequest = TPrintRequest::None;
            }
        }
        // Reached in the same round when the preview button was used; by then the dialog has gone
        // out of scope and its choices are stored.
        if (PrintRequest == TPrintRequest::Preview) {
            PrintProc();
            PrintRequest = TfrmPreview::ShowWindow() ? TPrintRequest::Print : TPrintRequest::None;
        }
    }
}

#include "moc_fprint.cpp"
