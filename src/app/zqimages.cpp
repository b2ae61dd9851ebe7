#include "app/zqimages.h"

#include <QFont>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

namespace {

// A rounded badge with one short glyph: enough to tell the kinds and actions apart.
class GlyphIconEngine : public QIconEngine {
public:
    GlyphIconEngine(QString glyph, QColor colour) : glyph_(std::move(glyph)), colour_(colour) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        DrawBadge(painter, rect, Fill(mode));
        DrawGlyph(painter, rect);
    }

    // The badges of a colour and size are drawn once: drawing the rounded edge is most of a
    // picture, and every disabled picture has the same one.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        // A button squeezed narrower than its margins asks for a picture of no size: it has none.
        if (size.isEmpty())
            return {};
        const QColor fill = Fill(mode);
        const QString key = QStringLiteral("zq-badge-%1-%2x%3").arg(fill.rgba()).arg(size.width()).arg(size.height());
        QPixmap pm;
        if (!QPixmapCache::find(key, &pm)) {
            pm = QPixmap(size);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            DrawBadge(&p, QRect(QPoint(0, 0), size), fill);
            p.end();
            QPixmapCache::insert(key, pm);
        }
        QPainter p(&pm); // draws on a copy of its own
        DrawGlyph(&p, QRect(QPoint(0, 0), size));
        return pm;
    }

    QIconEngine* clone() const override { return new GlyphIconEngine(glyph_, colour_); }
    // The glyph, so that pictures can be told apart without drawing them.
    QString iconName() override { return glyph_; }

private:
    QColor Fill(QIcon::Mode mode) const { return mode == QIcon::Disabled ? QColor(0xB8, 0xB8, 0xB8) : colour_; }

    static void DrawBadge(QPainter* painter, const QRect& rect, const QColor& fill)
    {
        const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(fill.darker(130));
        painter->setBrush(fill);
        painter->drawRoundedRect(box, rect.width() / 5.0, rect.height() / 5.0);
        painter->restore();
    }

    // A bold glyph: the regular face drawn twice, the second time a stem's difference to the
    // right, so that its stems stay on whole pixels as hinted text does. The bold faces are not
    // loaded for the pictures of the first screen (a bold CJK face costs more than the rest of a bar).
    void DrawGlyph(QPainter* painter, const QRect& rect) const
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QFont font = painter->font();
        font.setPixelSize(std::max(6, int(rect.height() * (glyph_.size() > 1 ? 0.5 : 0.68))));
        painter->setFont(font);
        painter->setPen(Qt::white);
        const int stem = std::max(1, font.pixelSize() / 16);
        painter->drawText(rect, Qt::AlignCenter, glyph_);
        painter->drawText(rect.translated(stem, 0), Qt::AlignCenter, glyph_);
        painter->restore();
    }

    QString glyph_;
    QColor colour_;
};

struct Picture {
    int index;
    const char* glyph;
    QRgb colour;
};

// Schema objects blue, users and security purple, storage brown, actions green, changes orange,
// dangerous actions red, monitors teal.
const Picture kPictures[] = {
    {0, "Z", 0x2E5C9A},
    {1, "库", 0x2E5C9A},     {2, "用", 0x7B4FA0},     {3, "我", 0x9A3FB5},     {5, "会", 0x2A8C8C},
    {6, "锁", 0x2A8C8C},     {7, "导", 0x3C8D3C},     {8, "入", 0x3C8D3C},     {9, "载", 0x3C8D3C},
    {10, "SQL", 0x3C8D3C},   {11, "脚", 0x3C8D3C},    {12, "列", 0x3C8D3C},    {13, "连", 0x3C8D3C},
    {14, "断", 0xB04A3A},    {15, "提", 0xD98A1E},    {16, "滚", 0xB04A3A},    {17, "开", 0x3C8D3C},
    {18, "脚", 0x3C8D3C},    {19, "撤", 0x6B6B6B},    {20, "剪", 0x6B6B6B},    {21, "复", 0x6B6B6B},
    {22, "粘", 0x6B6B6B},    {23, "找", 0x6B6B6B},    {24, "搜", 0x6B6B6B},    {25, "叠", 0x6B6B6B},
    {26, "横", 0x6B6B6B},    {27, "竖", 0x6B6B6B},    {28, "执", 0xD98A1E},    {35, "↑", 0x6B6B6B},
    {36, "↓", 0x6B6B6B},     {41, "删", 0xB04A3A},    {45, "表", 0x2E6DB4},    {46, "索", 0x2E6DB4},
    {47, "视", 0x2E6DB4},    {48, "JS", 0x2E6DB4},    {49, "JC", 0x4A86C8},    {50, "JR", 0x6A9ED6},
    {51, "过", 0x2E6DB4},    {52, "函", 0x2E6DB4},    {53, "包", 0x2E6DB4},    {54, "体", 0x4A86C8},
    {55, "型", 0x2E6DB4},    {56, "TB", 0x4A86C8},    {57, "触", 0x2E6DB4},    {58, "序", 0x2E6DB4},
    {59, "簇", 0x2E6DB4},    {60, "同", 0x2E6DB4},    {61, "物", 0x2E6DB4},    {62, "志", 0x4A86C8},
    {63, "刷", 0x2E6DB4},    {64, "链", 0x2E6DB4},    {65, "库", 0x4A86C8},    {66, "约", 0x2E6DB4},
    {67, "概", 0x7B4FA0},    {68, "角", 0x7B4FA0},    {69, "空", 0x8A6A3A},    {70, "回", 0x8A6A3A},
    {72, "目", 0x2E6DB4},    {73, "分", 0x4A86C8},    {74, "分", 0x4A86C8},    {75, "用", 0x6B6B6B},
    {76, "类", 0x6B6B6B},    {91, "权", 0x7B4FA0},    {92, "依", 0x2A8C8C},    {93, "模", 0x3C8D3C},
    {94, "库", 0x2E5C9A},
    {95, "类", 0x6B6B6B},    {97, "作", 0x2A8C8C},    {98, "印", 0x6B6B6B},    {105, "捕", 0x2A8C8C},
    {106, "矩", 0x2A8C8C},   {107, "性", 0x2A8C8C},   {111, "收", 0x8A6A3A},   {116, "报", 0x2A8C8C},
    {119, "比", 0x3C8D3C},   {120, "建", 0x2A8C8C},   {122, "碎", 0x8A6A3A},   {124, "泵", 0x3C8D3C},
    {125, "泵", 0x3C8D3C},
    // The run window's exit and debug buttons, and the directions of its parameters.
    {42, "退", 0x6B6B6B},    {43, "调", 0xD98A1E},    {79, "返", 0x3C8D3C},    {80, "入", 0x2E6DB4},
    {81, "出", 0xD98A1E},    {82, "双", 0x7B4FA0},
    // The table editor's column buttons and data generation, and an invisible index.
    {39, "添", 0x3C8D3C},    {40, "除", 0xB04A3A},    {103, "生", 0xD98A1E},   {115, "隐", 0x8AA9CF},
    // The data page's condition area and its clearing.
    {96, "条", 0x3C8D3C},    {117, "清", 0xB04A3A},
    // History steps, moves between two lists (and page steps), first and last record.
    {29, "前", 0x6B6B6B},    {30, "后", 0x6B6B6B},    {31, "«", 0x3C8D3C},     {32, "←", 0x3C8D3C},
    {33, "→", 0xB04A3A},     {34, "»", 0xB04A3A},     {37, "首", 0x6B6B6B},    {38, "末", 0x6B6B6B},
    // Outputs, the debugger's steps, plans, the history list, the result grid's switches, samples,
    // the query builder and the command-line program.
    {44, "XL", 0x3C8D3C},    {83, "步", 0xD98A1E},    {84, "跟", 0xD98A1E},    {85, "计", 0x2A8C8C},
    {86, "历", 0x6B6B6B},    {87, "向", 0x6B6B6B},    {88, "编", 0xD98A1E},    {89, "计", 0x2A8C8C},
    {99, "样", 0x3C8D3C},    {110, "构", 0x2A8C8C},   {112, "计", 0x2A8C8C},   {121, "+", 0x2E5C9A},
};

} // namespace

QList<QIcon> MainImages()
{
    QList<QIcon> images(126);
    for (const Picture& p : kPictures)
        images[p.index] = QIcon(new GlyphIconEngine(QString::fromUtf8(p.glyph), QColor(p.colour)));
    return images;
}
