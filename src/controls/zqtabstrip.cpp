/*
 * Lays out, scrolls and paints a row of tabs from FFirst, the first tab in view, and measures a
 * tab's width only when a walk along the row reaches it. Hit testing, tabRect and painting add up
 * the same TabWidth values, so they agree on where each tab lies. Selection by mouse, wheel or key
 * goes through setCurrentIndex, which scrolls the tab into view, repaints and then emits
 * currentChanged. Changes of tabs, size, font or style end in SetFirst, which also places, shows
 * and enables the two arrow buttons.
 */
#include "controls/zqtabstrip.h"

#include <QKeyEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>

TzqTabStrip::TzqTabStrip(QWidget* parent) : QWidget(parent)
{
    // Focus comes by the Tab key, not by a click; the buttons take none, so the arrow keys keep
    // working while the row is scrolled with them.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const auto button = [this](Qt::ArrowType arrow, int step) {
        auto* b = new QToolButton(this);
        b->setArrowType(arrow);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->hide();
        // FFirst is read at each click, so a held button, which repeats its click, scrolls on one
        // tab at a time; SetFirst stops it at the ends.
        connect(b, &QToolButton::clicked, this, [this, step] { SetFirst(FFirst + step); });
        return b;
    };
    FLeft = button(Qt::LeftArrow, -1);
    FRight = button(Qt::RightArrow, 1);
}

int TzqTabStrip::addTab(const QString& text)
{
    FTabs.push_back({text});
    Changed();
    if (FCurrent < 0)
        setCurrentIndex(0);
    return count() - 1;
}

void TzqTabStrip::removeTab(int index)
{
    if (index < 0 || index >= count())
        return;
    FTabs.erase(FTabs.begin() + index);
    // A tab removed left of the view shifts the others down by one: with FFirst 5, removing tab 2
    // gives 4, which is the same tab as before. The clamp covers the removal of the last tab while
    // it was the first in view.
    FFirst = std::clamp(FFirst - (index < FFirst ? 1 : 0), 0, std::max(0, count() - 1));
    Changed();
    // The same tab stays current under an index one lower, and currentChanged is emitted for the
    // new number.
    if (index < FCurrent) {
        setCurrentIndex(FCurrent - 1);
    } else if (index == FCurrent) {
        // The next tab has moved into the removed one's index, and setCurrentIndex returns early
        // for an index equal to FCurrent, so without the reset no signal would come.
        FCurrent = -1;
        if (count() > 0)
            setCurrentIndex(std::min(index, count() - 1));
        else
            emit currentChanged(-1);
    }
}

QString TzqTabStrip::tabText(int index) const
{
    return index >= 0 && index < count() ? FTabs[size_t(index)].text : QString();
}

void TzqTabStrip::setTabText(int index, const QString& text)
{
    if (index < 0 || index >= count())
        return;
    // Assigning a whole new Tab also sets its width back to -1, so that the new text is measured.
    FTabs[size_t(index)] = {text};
    Changed();
}

void TzqTabStrip::setCurrentIndex(int index)
{
    if (index < 0 || index >= count() || index == FCurrent)
        return;
    FCurrent = index;
    MakeVisible(index);
    update();
    emit currentChanged(index);
}

void TzqTabStrip::InitOption(QStyleOptionTab& option, int index) const
{
    option.initFrom(this);
    // initFrom takes focus and hover from the whole strip, which would mark every tab. Focus is
    // given back below to the current tab alone.
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    option.shape = QTabBar::RoundedNorth;
    option.text = FTabs[size_t(index)].text;
    option.position = count() == 1             ? QStyleOptionTab::OnlyOneTab
                      : index == 0             ? QStyleOptionTab::Beginning
                      : index == count() - 1   ? QStyleOptionTab::End
                                               : QStyleOptionTab::Middle;
    option.selectedPosition = index - 1 == FCurrent ? QStyleOptionTab::PreviousIsSelected
                              : index + 1 == FCurrent ? QStyleOptionTab::NextIsSelected
                                                      : QStyleOptionTab::NotAdjacent;
    if (index == FCurrent) {
        option.state |= QStyle::State_Selected;
        if (hasFocus())
            option.state |= QStyle::State_HasFocus;
    }
}

// The width is kept in the mutable FTabs until setTabText or changeEvent sets it back to -1. The
// index must be valid, as neither this nor InitOption checks it.
int TzqTabStrip::TabWidth(int index) const
{
    Tab& tab = FTabs[size_t(index)];
    if (tab.width < 0) {
        QStyleOptionTab option;
        InitOption(option, index);
        const int hframe = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
        const QSize text(fontMetrics().size(Qt::TextShowMnemonic, tab.text).width() + hframe, TabHeight());
        tab.width = style()->sizeFromContents(QStyle::CT_TabBarTab, &option, text, this).width();
    }
    return tab.width;
}

// Measured from the font without any tab, so an empty strip has its full height too and sizeHint
// does not change with the first tab.
int TzqTabStrip::TabHeight() const
{
    if (FHeight < 0) {
        QStyleOptionTab option;
        option.initFrom(this);
        option.shape = QTabBar::RoundedNorth;
        const int vframe = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
        const QSize text(fontMetrics().height(), fontMetrics().height() + vframe);
        FHeight = style()->sizeFromContents(QStyle::CT_TabBarTab, &option, text, this).height();
    }
    return FHeight;
}

// The walk ends at the first tab past the right edge, so a long row costs no more than the tabs
// that fill the strip. A scrolled row counts as overflowing even if the rest would fit, or the
// button that leads back would vanish.
bool TzqTabStrip::Overflows() const
{
    if (FFirst > 0)
        return true;
    int x = 0;
    for (int i = 0; i < count(); ++i)
        if ((x += TabWidth(i)) > width())
            return true;
    return false;
}

int TzqTabStrip::TabsRight() const
{
    // isHidden tells what SetFirst asked for, even before the window is shown; isVisible would
    // still be false then.
    return FLeft->isHidden() ? width() : FLeft->x();
}

QRect TzqTabStrip::tabRect(int index) const
{
    // FFirst is never negative, so this also turns away -1, and paintEvent may pass FCurrent when
    // no tab is current.
    if (index < FFirst || index >= count())
        return {};
    const int right = TabsRight();
    int x = 0;
    for (int i = FFirst; i < index && x < right; ++i)
        x += TabWidth(i);
    return x < right ? QRect(x, 0, TabWidth(index), TabHeight()) : QRect();
}

int TzqTabStrip::tabAt(const QPoint& pos) const
{
    if (pos.y() < 0 || pos.y() >= TabHeight() || pos.x() < 0 || pos.x() >= TabsRight())
        return -1;
    int x = 0;
    // A tab's right edge belongs to the next one: with widths 50 and 60, x 49 hits the first tab
    // and x 50 the second.
    for (int i = FFirst; i < count(); ++i)
        if ((x += TabWidth(i)) > pos.x())
            return i;
    return -1;
}

void TzqTabStrip::MakeVisible(int index)
{
    if (index < FFirst) {
        SetFirst(index);
        return;
    }
    // Tabs leave at the left until this one ends inside the strip (the first in view, if it is
    // wider than the strip).
    const int buttons = 2 * style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
    int end = 0;
    for (int i = FFirst; i <= index; ++i)
        end += TabWidth(i);
    int first = FFirst;
    // Room for the buttons is held back once a tab has left at the left or the row is too long.
    // With a strip of 200, buttons of 32 together and tabs of 80, showing tab 2 from FFirst 0
    // starts with end 240; one tab leaves, end becomes 160, which is within 168, and first is 1.
    while (first < index && end > width() - (first > 0 || end > width() ? buttons : 0))
        end -= TabWidth(first++);
    SetFirst(first);
}

void TzqTabStrip::SetFirst(int first)
{
    first = std::clamp(first, 0, std::max(0, count() - 1));
    if (first != FFirst) {
        FFirst = first;
        update();
    }
    // Done even when FFirst stays the same, since Changed and resizeEvent call with the old value
    // just to bring the buttons up to date. It must follow the assignment, as Overflows reads
    // FFirst.
    const bool buttons = Overflows();
    const int w = style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
    FLeft->setGeometry(width() - 2 * w, 0, w, height());
    FRight->setGeometry(width() - w, 0, w, height());
    FLeft->setVisible(buttons);
    FRight->setVisible(buttons);
    FLeft->setEnabled(FFirst > 0);
    // Scrolling goes on until the last tab is the first in view.
    FRight->setEnabled(FFirst + 1 < count());
}

void TzqTabStrip::Changed()
{
    SetFirst(FFirst);
    update();
}

QSize TzqTabStrip::sizeHint() const
{
    return {200, TabHeight()};
}

QSize TzqTabStrip::minimumSizeHint() const
{
    return {2 * style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this), TabHeight()};
}

void TzqTabStrip::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    const int right = TabsRight();
    // A tab cut off at the right is still drawn at its full width; the clip keeps it out of the
    // buttons' place.
    p.setClipRect(0, 0, right, height());
    QStyleOptionTabBarBase base;
    base.initFrom(this);
    base.shape = QTabBar::RoundedNorth;
    base.rect = QRect(0, TabHeight() - 1, right, 1);
    base.tabBarRect = QRect(0, 0, right, TabHeight());
    base.selectedTabRect = tabRect(FCurrent);
    p.drawPrimitive(QStyle::PE_FrameTabBarBase, base);
    int x = 0;
    for (int i = FFirst; i < count() && x < right; ++i) {
        QStyleOptionTab option;
        InitOption(option, i);
        option.rect = QRect(x, 0, TabWidth(i), TabHeight());
        x += option.rect.width();
        if (i != FCurrent)
            p.drawControl(QStyle::CE_TabBarTab, option);
    }
    // The current tab last: its frame overlaps its neighbours'.
    const QRect current = tabRect(FCurrent);
    if (!current.isEmpty()) {
        QStyleOptionTab option;
        InitOption(option, FCurrent);
        option.rect = current;
        p.drawControl(QStyle::CE_TabBarTab, option);
    }
}

void TzqTabStrip::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const int index = tabAt(e->position().toPoint());
    if (index >= 0)
        setCurrentIndex(index);
}

void TzqTabStrip::wheelEvent(QWheelEvent* e)
{
    // A wheel that turns sideways reports its movement in x only. Whatever the size of delta, one
    // event moves by one tab.
    const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    if (delta == 0 || FCurrent < 0) {
        e->ignore();
        return;
    }
    // At either end the clamp gives the current index again, for which setCurrentIndex does
    // nothing and emits nothing.
    setCurrentIndex(std::clamp(FCurrent + (delta > 0 ? -1 : 1), 0, count() - 1));
}

void TzqTabStrip::keyPressEvent(QKeyEvent* e)
{
    const int step = e->key() == Qt::Key_Left ? -1 : e->key() == Qt::Key_Right ? 1 : 0;
    if (step == 0 || FCurrent < 0) {
        QWidget::keyPressEvent(e);
        return;
    }
    setCurrentIndex(std::clamp(FCurrent + step, 0, count() - 1));
}

void TzqTabStrip::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    SetFirst(FFirst);
    // A resize also brings back a current tab that the arrow buttons had scrolled out of view.
    if (FCurrent >= 0)
        MakeVisible(FCurrent);
}

void TzqTabStrip::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        // Measured again as they come into view.
        for (Tab& tab : FTabs)
            tab.width = -1;
        FHeight = -1;
        // The vertical size policy is fixed, so the layout takes the height from sizeHint; FHeight
        // has to be reset before it asks again.
        updateGeometry();
        Changed();
    }
}

#include "moc_zqtabstrip.cpp"
