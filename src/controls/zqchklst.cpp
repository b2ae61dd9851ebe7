/*
 * Gives each line of a list two check boxes, L and R, before its text, with their states, disabled
 * flags and a number kept in the list item's own data roles. The delegate paints boxes and text
 * from those roles, while mouse and keyboard events find the box meant and pass it to Toggle,
 * which steps its state, keeps L and R consistent and emits the click signals. Setters called from
 * code bypass Toggle, so they neither emit those signals nor adjust the other box. Save takes a
 * snapshot of the states by row, and the change queries compare the current rows with it.
 */
#include "controls/zqchklst.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <stdexcept>

namespace {

// Where a line keeps its states, enabled flags and value.
enum Role { StateLRole = Qt::UserRole + 1, StateRRole, DisabledLRole, DisabledRRole, DataRole };

// Steps a box through unchecked, grayed, checked and back to unchecked; without allowGrayed the
// grayed step is left out. A box that is already grayed goes to checked in both modes.
Qt::CheckState nextState(Qt::CheckState state, bool allowGrayed)
{
    switch (state) {
    case Qt::Unchecked:
        return allowGrayed ? Qt::PartiallyChecked : Qt::Checked;
    case Qt::Checked:
        return Qt::Unchecked;
    default:
        return Qt::Checked;
    }
}

} // namespace

// Draws each line: the L box, the R box, then the text (grey when L or the list is disabled).
class TzqCheckListBox::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(TzqCheckListBox* list) : QStyledItemDelegate(list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int indicator = list_->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, list_);
        const int text = option.fontMetrics.height();
        // With an indicator 13 pixels wide CheckWidth is 15, so a text of 100 pixels asks for 2 *
        // 15 + 100 + 4 = 134.
        return QSize(2 * list_->CheckWidth() + option.fontMetrics.horizontalAdvance(index.data().toString()) + 4,
                     std::max(text, indicator + 2));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // With the text removed, the style draws the rest of the item, such as its selection
        // background. Left in, the text would appear underneath the boxes.
        opt.text.clear();
        QStyle* style = list_->style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, list_);

        const int row = index.row();
        const int w = list_->CheckWidth();
        const bool enabled = list_->isEnabled();
        drawBox(painter, QRect(opt.rect.left(), opt.rect.top(), w, opt.rect.height()), list_->StateL(row),
                enabled && list_->ItemEnabledL(row));
        drawBox(painter, QRect(opt.rect.left() + w, opt.rect.top(), w, opt.rect.height()), list_->StateR(row),
                enabled && list_->ItemEnabledR(row));

        const QRect textRect = opt.rect.adjusted(2 * w, 0, 0, 0);
        // Without a connected handler an owner-drawn list falls through to the standard text, so
        // its lines don't turn out blank. The handler gets only the area right of the boxes, and
        // save and restore keep its pen, brush or clip from leaking into the next line.
        if (list_->OwnerDraw() && list_->isSignalConnected(QMetaMethod::fromSignal(&TzqCheckListBox::OnDrawItem))) {
            painter->save();
            emit list_->OnDrawItem(row, painter, textRect, opt.state);
            painter->restore();
            return;
        }
        QPalette::ColorRole role = (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
        QPalette palette = opt.palette;
        // Both text roles turn grey because a selected line is drawn with HighlightedText. Only L
        // decides this; a disabled R greys just its own box.
        if (!enabled || !list_->ItemEnabledL(row)) {
            palette.setColor(QPalette::Text, palette.color(QPalette::Disabled, QPalette::Text));
            palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Disabled, QPalette::Text));
        }
        style->drawItemText(painter, textRect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, palette, true,
                            text, role);
    }

private:
    void drawBox(QPainter* painter, const QRect& area, Qt::CheckState state, bool enabled) const
    {
        QStyle* style = list_->style();
        const int width = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list_);
        const int height = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, list_);
        QStyleOptionButton box;
        box.initFrom(list_);
        // Centres the indicator in its column: 13 pixels in a column of 15 leave one on each side.
        box.rect = QRect(area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2, width,
                         height);
        // initFrom filled in the state of the whole list, such as its focus; the box must show
        // only its own enabled flag and check state.
        box.state = QStyle::State_None;
        if (enabled)
            box.state |= QStyle::State_Enabled;
        box.state |= state == Qt::Checked          ? QStyle::State_On
                     : state == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                     : QStyle::State_Off;
        painter->save();
        // Clips away the outer two pixels of the style's box, leaving room for the thin frame
        // drawn below.
        if (list_->Flat())
            painter->setClipRect(box.rect.adjusted(2, 2, -2, -2));
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, list_);
        if (list_->Flat()) {
            // The platform's raised frame gives way to a thin one.
            painter->setClipping(false);
            painter->setBrush(Qt::NoBrush);
            painter->setPen(list_->palette().color(QPalette::Dark));
            // A one-pixel pen draws one pixel beyond the rectangle's width and height, hence -2 at
            // the right and bottom. For a 13-pixel box the frame lies on pixels 1 and 11, just
            // around the clipped inside, 2 to 10.
            painter->drawRect(box.rect.adjusted(1, 1, -2, -2));
        }
        painter->restore();
    }

    TzqCheckListBox* list_;
};

TzqCheckListBox::TzqCheckListBox(QWidget* parent) : QListWidget(parent)
{
    // The list is the delegate's parent and so deletes it; setItemDelegate alone doesn't take
    // ownership.
    setItemDelegate(new Delegate(this));
    setUniformItemSizes(true);
}

// A line whose state was never set has no data under the role, which reads as 0, Qt::Unchecked. An
// index without a line gives the same answer.
Qt::CheckState TzqCheckListBox::State(int index, Side side) const
{
    const QListWidgetItem* line = item(index);
    return line ? Qt::CheckState(line->data(side == L ? StateLRole : StateRRole).toInt()) : Qt::Unchecked;
}

// Ignores an index without a line, and writes only on a real change so that an equal state causes
// no item change notification.
void TzqCheckListBox::SetState(int index, Side side, Qt::CheckState state)
{
    QListWidgetItem* line = item(index);
    if (line && State(index, side) != state)
        line->setData(side == L ? StateLRole : StateRRole, int(state));
}

Qt::CheckState TzqCheckListBox::StateL(int index) const
{
    return State(index, L);
}

Qt::CheckState TzqCheckListBox::StateR(int index) const
{
    return State(index, R);
}

void TzqCheckListBox::SetStateL(int index, Qt::CheckState state)
{
    SetState(index, L, state);
}

void TzqCheckListBox::SetStateR(int index, Qt::CheckState state)
{
    SetState(index, R, state);
}

void TzqCheckListBox::SetCheckedL(int index, bool checked)
{
    // Compares through CheckedL rather than the raw state, so a box that already answers as asked
    // keeps the exact state it has.
    if (CheckedL(index) != checked)
        SetState(index, L, checked ? Qt::Checked : Qt::Unchecked);
}

void TzqCheckListBox::SetCheckedR(int index, bool checked)
{
    if (CheckedR(index) != checked)
        SetState(index, R, checked ? Qt::Checked : Qt::Unchecked);
}

// The flag is stored as disabled, so new lines without data start enabled. An index without a line
// also counts as enabled, which is why Toggle tests for the line separately.
bool TzqCheckListBox::SideEnabled(int index, Side side) const
{
    const QListWidgetItem* line = item(index);
    return !line || !line->data(side == L ? DisabledLRole : DisabledRRole).toBool();
}

bool TzqCheckListBox::ItemEnabledL(int index) const
{
    return SideEnabled(index, L);
}

bool TzqCheckListBox::ItemEnabledR(int index) const
{
    return SideEnabled(index, R);
}

// Changes only the flag: the box keeps its state, and SetStateL can still alter it while disabled.
void TzqCheckListBox::SetItemEnabledL(int index, bool enabled)
{
    if (QListWidgetItem* line = item(index); line && ItemEnabledL(index) != enabled)
        line->setData(DisabledLRole, !enabled);
}

void TzqCheckListBox::SetItemEnabledR(int index, bool enabled)
{
    if (QListWidgetItem* line = item(index); line && ItemEnabledR(index) != enabled)
        line->setData(DisabledRRole, !enabled);
}

// Unlike the state getters, throws for an index without a line, since no number could be told
// apart from a stored one. A line without a stored value gives 0.
int TzqCheckListBox::ItemData(int index) const
{
    const QListWidgetItem* line = item(index);
    if (!line)
        throw std::out_of_range("list index out of bounds");
    return line->data(DataRole).toInt();
}

void TzqCheckListBox::SetItemData(int index, int value)
{
    QListWidgetItem* line = item(index);
    if (!line)
        throw std::out_of_range("list index out of bounds");
    line->setData(DataRole, value);
}

void TzqCheckListBox::SetFlat(bool value)
{
    FFlat = value;
    viewport()->update();
}

void TzqCheckListBox::SetOwnerDraw(bool value)
{
    FOwnerDraw = value;
    viewport()->update();
}

// The column width of one box, the indicator plus two pixels. Size, painting and hit testing all
// take it from here, so that clicks land on the box that is seen.
int TzqCheckListBox::CheckWidth() const
{
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + 2;
}

void TzqCheckListBox::Save()
{
    FSaveChecked.clear();
    for (int i = 0; i < count(); ++i)
        FSaveChecked.append({StateL(i), StateR(i)});
}

bool TzqCheckListBox::IsChanged() const
{
    // Added or removed lines count as a change even when the remaining states are equal. Rows are
    // compared by position; texts and ItemData play no part.
    if (count() != FSaveChecked.size())
        return true;
    for (int i = 0; i < count(); ++i)
        if (IsChangedLines(i))
            return true;
    return false;
}

Qt::CheckState TzqCheckListBox::SaveStateL(int index) const
{
    return index >= 0 && index < FSaveChecked.size() ? FSaveChecked[index].first : Qt::Unchecked;
}

Qt::CheckState TzqCheckListBox::SaveStateR(int index) const
{
    return index >= 0 && index < FSaveChecked.size() ? FSaveChecked[index].second : Qt::Unchecked;
}

bool TzqCheckListBox::IsChangedLines(int index) const
{
    // A row missing from the list or from the snapshot counts as changed. This also guards the
    // access to FSaveChecked below.
    if (index < 0 || index >= count() || index >= FSaveChecked.size())
        return true;
    return FSaveChecked[index] != std::pair{StateL(index), StateR(index)};
}

// Clearing L also clears R, and checking R also checks L. With both unchecked and no grayed step,
// a click on R checks R, emits OnClickCheckR, then checks L and emits OnClickCheckL. Graying R
// leaves L alone. Only the clicked side's enabled flag is consulted.
void TzqCheckListBox::Toggle(int index, Side side)
{
    if (!item(index) || !SideEnabled(index, side))
        return;
    const Qt::CheckState state = nextState(State(index, side), FAllowGrayed);
    SetState(index, side, state);
    if (side == L) {
        emit OnClickCheckL(index);
        // The other side is read after the signal, so a change made by its handler is taken into
        // account.
        if (state == Qt::Unchecked && StateR(index) != Qt::Unchecked) {
            SetState(index, R, Qt::Unchecked);
            emit OnClickCheckR(index);
        }
    } else {
        emit OnClickCheckR(index);
        if (state == Qt::Checked && StateL(index) != Qt::Checked) {
            SetState(index, L, Qt::Checked);
            emit OnClickCheckL(index);
        }
    }
}

int TzqCheckListBox::BoxAt(int index, const QPoint& pos) const
{
    // Measured from the line's visual rectangle, which moves with horizontal scrolling. With a
    // column of 15, x from 0 to 14 is L, 15 to 29 is R, and anything else gives -1.
    const int x = pos.x() - visualRect(model()->index(index, 0)).left();
    const int w = CheckWidth();
    return x >= 0 && x < w ? L : x >= w && x < 2 * w ? R : -1;
}

void TzqCheckListBox::mousePressEvent(QMouseEvent* e)
{
    // The base class goes first, so its handling of the current line and selection is done before
    // the click signals go out.
    QListWidget::mousePressEvent(e);
    const QPoint pos = e->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (e->button() == Qt::LeftButton && index.isValid())
        if (const int box = BoxAt(index.row(), pos); box >= 0)
            Toggle(index.row(), Side(box));
}

// A quick second click on a box toggles it again instead of counting as a double click.
void TzqCheckListBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QModelIndex index = indexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && index.isValid() && BoxAt(index.row(), e->position().toPoint()) >= 0)
        mousePressEvent(e);
    else
        QListWidget::mouseDoubleClickEvent(e);
}

void TzqCheckListBox::keyPressEvent(QKeyEvent* e)
{
    QListWidget::keyPressEvent(e);
    // The space key works on L alone; R follows only when this clears L.
    if (e->key() == Qt::Key_Space && currentRow() >= 0)
        Toggle(currentRow(), L);
}

void TzqCheckListBox::focusInEvent(QFocusEvent* e)
{
    QListWidget::focusInEvent(e);
    // With FAutoSave the snapshot is renewed whenever the list gains focus, so IsChanged then
    // tells what changed since the last time, not since the list was filled.
    if (FAutoSave)
        Save();
}

#include "moc_zqchklst.cpp"
