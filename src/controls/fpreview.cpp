/*
 * Shows recorded pages on screen and reports whether the user wants to print them. ShowWindow
 * hides the main window, runs the dialog and brings the window back. Inside the dialog each paging
 * or zoom action changes FPage or FRate and calls DrawPage, which has PageImage paint a new
 * picture and then enables or disables the actions. The pages come from the shared prtData, so
 * they must have been recorded before the dialog is built.
 */
#include "controls/fpreview.h"

#include "controls/fprint.h"
#include "controls/zqprinter.h"
#include "controls/zqtoolbar.h"
#include "core/zqoption.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScopeGuard>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

TfrmPreview::TfrmPreview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tolCmd = NewCommandBar(this);
    // Without an Image service the buttons and the window get empty icons.
    const auto image = [](int index) { return PrintServices().Image ? PrintServices().Image(index) : QIcon(); };
    setWindowIcon(image(99));
    auto add = [&](const char* name, const QString& caption, int imageIndex) {
        QAction* a = NewWindowAction(this, name, caption, image(imageIndex));
        tolCmd->addAction(a);
        return a;
    };
    actPrint = add("actPrint", QStringLiteral("打印(&P)"), 98);
    actPrevPage = add("actPrevPage", QStringLiteral("上一页(&R)"), 32);
    actNextPage = add("actNextPage", QStringLiteral("下一页(&N)"), 33);
    actZoomUp = add("actZoomUp", QStringLiteral("扩大(&U)"), 100);
    actZoomDown = add("actZoomDown", QStringLiteral("缩小(&D)"), 101);
    actExit = add("actExit", QStringLiteral("退出(&X)"), 42);
    SetButtonMinimumWidth(tolCmd, 78);
    layout->addWidget(tolCmd);
    scrPreview = new QScrollArea(this);
    scrPreview->setObjectName(QStringLiteral("scrPreview"));
    scrPreview->setBackgroundRole(QPalette::Dark);
    imgPreview = new QLabel;
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    scrPreview->setWidget(imgPreview);
    layout->addWidget(scrPreview, 1);

    connect(actPrint, &QAction::triggered, this, &QDialog::accept);
    connect(actExit, &QAction::triggered, this, &QDialog::reject);
    connect(actNextPage, &QAction::triggered, this, [this] {
        if (FPage < prtData().PageCount()) {
            ++FPage;
            DrawPage();
        }
    });
    connect(actPrevPage, &QAction::triggered, this, [this] {
        if (FPage > 1) {
            --FPage;
            DrawPage();
        }
    });
    connect(actZoomUp, &QAction::triggered, this, [this] {
        // The zoom moves in steps of 0.25, which a double holds exactly, so comparing with 2.0 and
        // 0.5 is reliable: from 1.0 it takes four steps up or two down.
        if (FRate < 2.0) {
            FRate += 0.25;
            DrawPage();
        }
    });
    connect(actZoomDown, &QAction::triggered, this, [this] {
        if (FRate > 0.5) {
            FRate -= 0.25;
            DrawPage();
        }
    });
    resize(900, 700);
    // Comes last because it needs the label and every action it enables.
    DrawPage();
}

QImage TfrmPreview::PageImage(int page, double rate)
{
    TzqPrinter& printer = zqPrinter();
    printer.Refresh();
    // The wider of the chosen margin and the printer's unprintable border, the same rule
    // PrintPages prints by.
    const int left = std::max(printer.MMToDPIX(zqPrintOption.MMLeftMargin), printer.LeftMargin());
    const int top = std::max(printer.MMToDPIY(zqPrintOption.MMTopMargin), printer.TopMargin());
    const QSize paper = printer.PaperSize();
    // The page in printer dots, shown at the screen's 96 DPI times the zoom.
    const double scale = printer.PrinterToScreenRate() * rate;
    // The extra 150 dots are 50 of ground before the paper, 50 by which the shadow sticks out and
    // 50 of ground after it. At a scale of 0.16 a paper 4960 dots wide gives 5110 * 0.16 = 817.6,
    // so 818 pixels.
    const QSize size(int(Round((paper.width() + 150) * scale)), int(Round((paper.height() + 150) * scale)));
    // At least one pixel each way, since a painter cannot work on an empty image.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    // The shadow goes first, so that the paper 50 dots up and to the left covers most of it.
    p.fillRect(QRect(QPoint(100, 100), paper), QColor(0x80, 0x80, 0x80));
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(QRect(QPoint(50, 50), paper));
    TzqPrintdata& data = prtData();
    // A page number outside the record leaves the paper blank. Numbers start at 1 here and at 0 in
    // GetPage.
    if (page >= 1 && page <= data.PageCount())
        DrawRecordedPage(p, data.GetPage(page - 1), QPointF(left + 50, top + 50));
    return image;
}

void TfrmPreview::DrawPage()
{
    imgPreview->setPixmap(QPixmap::fromImage(PageImage(FPage, FRate)));
    // The scroll area does not resize its widget, so the label must take the picture's size itself
    // for the scroll bars to follow.
    imgPreview->adjustSize();
    UpdateActions();
}

void TfrmPreview::UpdateActions()
{
    actNextPage->setEnabled(FPage < prtData().PageCount());
    actPrevPage->setEnabled(FPage > 1);
    actZoomUp->setEnabled(FRate < 2.0);
    actZoomDown->setEnabled(FRate > 0.5);
}

bool TfrmPreview::ShowWindow()
{
    QWidget* main = PrintOwnerWindow();
    TfrmPreview preview(main);
    // The preview takes the main window's place on the screen while it shows.
    bool hidden = false;
    Qt::WindowStates state;
    QRect bounds;
    if (main && main->isVisible()) {
        state = main->windowState();
        bounds = main->geometry();
        // A minimized state is not passed on, or the preview would open out of sight.
        preview.setWindowState(state & ~Qt::WindowMinimized);
        if (!(state & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            preview.setGeometry(bounds);
        main->hide();
        hidden = true;
    }
    // Runs on every way out, also after an exception, and before the preview is destroyed, so the
    // main window is back by then.
    auto restore = qScopeGuard([&] {
        if (hidden) {
            main->setWindowState(state);
            if (!(state & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                main->setGeometry(bounds);
            main->show();
        }
    });
    return PrintServices().Exec(&preview) == QDialog::Accepted;
}

#include "moc_fpreview.cpp"
