// What the first screen paints loads the regular faces only: the bars' pictures and the lists'
// headers draw and measure without the bold faces, which are left for the windows that show bold
// text.

#include "app/zqimages.h"

#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <gtest/gtest.h>

namespace {

// The font files the process has mapped whose names say bold.
std::set<std::string> MappedBoldFaces()
{
    std::set<std::string> faces;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return faces;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if ((line.contains("/fonts/") || line.contains(".ttf") || line.contains(".ttc") || line.contains(".otf"))
            && line.toLower().contains("bold"))
            faces.insert(line.mid(line.lastIndexOf(' ') + 1).toStdString());
    return faces;
}

// The white ink of a picture: how much of it its glyph covers.
int Ink(const QImage& image)
{
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) > 200 && qAlpha(image.pixel(x, y)) > 200;
    return ink;
}

TEST(FirstPaint, TheFirstScreensPicturesAndHeadersLoadNoBoldFace)
{
    const struct {
        const char* what;
        std::function<void()> draw;
    } kCases[] = {
        {"a bar's picture with a CJK glyph", [] { MainImages().value(13).pixmap(24, 24); }},
        {"a bar's picture with Latin letters", [] { MainImages().value(10).pixmap(24, 24, QIcon::Disabled); }},
        {"a list's header",
         [] {
             QStandardItemModel model(0, 2);
             model.setHorizontalHeaderLabels({QStringLiteral("标题"), QStringLiteral("SCHEMA")});
             QTreeView view;
             view.setModel(&model);
             view.header()->setSectionResizeMode(QHeaderView::ResizeToContents);
             view.header()->sizeHint();
             view.header()->sectionSize(0);
         }},
    };
    // A face stays mapped once loaded: with one mapped before, no case could show a load. The
    // suite runs in a process of its own and this test first in it.
    ASSERT_EQ(MappedBoldFaces(), std::set<std::string>()) << "a bold face was loaded before the first screen";
    for (const auto& c : kCases) {
        c.draw();
        EXPECT_EQ(MappedBoldFaces(), std::set<std::string>()) << c.what;
    }
}

// The picture's glyph is still drawn bold: it covers more than the same glyph in the regular
// weight.
TEST(FirstPaint, ABarsPictureDrawsItsGlyphBold)
{
    const QImage picture = MainImages().value(13).pixmap(24, 24).toImage();
    QImage regular(picture.size(), QImage::Format_ARGB32_Premultiplied);
    regular.fill(Qt::black);
    QPainter painter(&regular);
    QFont font = painter.font();
    font.setPixelSize(int(24 * 0.68));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(regular.rect(), Qt::AlignCenter, QStringLiteral("连"));
    painter.end();
    EXPECT_GT(Ink(picture), Ink(regular) * 6 / 5);
}

// A bar's button squeezed narrower than its margins has no room for its picture: the style asks
// for one of no size, which is none, and nothing is drawn on a picture that has no pixels.
TEST(FirstPaint, ASqueezedBarButtonDrawsNothingOnAnEmptyPicture)
{
    static std::mutex mutex;
    static QStringList warnings;
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        std::lock_guard lock(mutex);
        warnings << text;
    });
    QToolButton button;
    button.setIcon(MainImages().value(13));
    button.setIconSize(QSize(24, 24));
    for (const QSize size : {QSize(2, 30), QSize(30, 2), QSize(0, 0)}) {
        button.resize(size);
        (void)button.grab();
    }
    const bool none = MainImages().value(13).pixmap(QSize(0, 24)).isNull();
    qInstallMessageHandler(before);
    EXPECT_EQ(warnings, QStringList());
    EXPECT_TRUE(none);
}

} // namespace
