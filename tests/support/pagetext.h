#pragma once
// Reads back what a recorded page says: the page is played onto a paint device that keeps the
// texts drawn, in drawing order, with where they were drawn.

#include "controls/fprint.h"
#include "controls/zqprinter.h"
#include "support/dialogresponder.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QPointF>
#include <QFontMetricsF>
#include <QWidget>
#include <QPushButton>
#include <QStringList>
#include <QTextItem>
#include <functional>

namespace zqtest {

struct DrawnText {
    QString text;
    QPointF at;
    // Where its letters' ink lies and the clip it was drawn in (null without one), both in the
    // device's coordinates.
    QRectF ink;
    QRectF clip;
    // Whether any of its ink falls outside its clip or outside within: cut off where it shows.
    bool CutOff(const QRectF& within) const
    {
        const QRectF shown = clip.isNull() ? within : clip & within;
        return !shown.adjusted(-0.5, -0.5, 0.5, 0.5).contains(ink);
    }
};

class TextCatcher : public QPaintDevice {
public:
    // A device of dpi dots per inch: a recorded page's 1200, or a widget's own to read what it
    // paints (see PaintedTexts).
    explicit TextCatcher(int dpi = 1200) : dpi_(dpi) {}
    QList<DrawnText> texts;

    QPaintEngine* paintEngine() const override { return &engine_; }

    // The texts of one page.
    static QList<DrawnText> Read(const QPicture& page)
    {
        TextCatcher catcher;
        QPainter p(&catcher);
        DrawRecordedPage(p, page, QPointF(0, 0));
        p.end();
        return catcher.texts;
    }
    static QStringList Texts(const QPicture& page)
    {
        QStringList out;
        for (const DrawnText& t : Read(page))
            out << t.text;
        return out;
    }

    // The texts drawn on one baseline joined in drawing order, one entry per baseline from the
    // top (a line of mixed scripts comes in several pieces).
    static QStringList Lines(const QPicture& page)
    {
        QMap<qreal, QString> byLine;
        for (const DrawnText& t : Read(page))
            byLine[qRound(t.at.y() * 4) / 4.0] += t.text;
        return byLine.values();
    }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 100000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 2000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi_;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextCatcher* owner) : QPaintEngine(AllFeatures), owner_(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & DirtyTransform)
                transform_ = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        // Shapes are not read; the base class would draw them through each other endlessly.
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            const QRectF ink = QFontMetricsF(item.font(), owner_).tightBoundingRect(item.text()).translated(p);
            const QRectF clip = painter()->hasClipping() ? painter()->clipBoundingRect() : QRectF();
            owner_->texts.append({item.text(), transform_.map(p), transform_.mapRect(ink),
                                  clip.isNull() ? clip : transform_.mapRect(clip)});
        }
        Type type() const override { return User; }

    private:
        TextCatcher* owner_;
        QTransform transform_;
    };
    int dpi_;
    mutable Engine engine_{this};
};

// The texts widget paints, in drawing order, in the widget's coordinates.
inline QList<DrawnText> PaintedTexts(QWidget* widget)
{
    TextCatcher catcher(widget->logicalDpiY());
    widget->render(&catcher);
    return catcher.texts;
}

// The pages print sends to the PDF printer through the print dialog's OK (print opens the dialog);
// -1 when no file was written.
inline int PrintedPdfPages(const std::function<void()>& print, const QString& pdf)
{
    const auto previousFile = PrintServices().PdfFileName;
    PrintServices().PdfFileName = [&](QWidget*, const QString&) { return pdf; };
    zqPrinter().SetPrinterIndex(int(TzqPrinter::PrinterNames().size()) - 1);
    {
        DialogResponder r;
        r.AnswerWith([](QDialog& d) { static_cast<TfrmPrint&>(d).btnOk->click(); });
        print();
    }
    PrintServices().PdfFileName = previousFile;
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// The lines of each page that print shows in the print dialog's preview (print opens the dialog).
inline QList<QStringList> PreviewedPages(const std::function<void()>& print)
{
    QList<QStringList> pages;
    DialogResponder r;
    r.AnswerWith([](QDialog& d) { static_cast<TfrmPrint&>(d).btnPreview->click(); });
    r.AnswerWith([&](QDialog& d) {
        for (int i = 0; i < prtData().PageCount(); ++i)
            pages << TextCatcher::Lines(prtData().GetPage(i));
        d.reject();
    });
    print();
    return pages;
}

} // namespace zqtest
