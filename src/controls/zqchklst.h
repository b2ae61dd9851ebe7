#pragma once
// A list box whose every line carries two check boxes, L and R, in front of its text. The user,
// role and grant windows list privileges in it: L grants one, R grants it with the admin or grant
// option, so checking R checks L and unchecking L unchecks R. Like the saved-value controls it
// remembers the states it was loaded with and reports changes per line.

#include <QListWidget>
#include <QPainter>
#include <QStyle>

class TzqCheckListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TzqCheckListBox(QWidget* parent = nullptr);

    // Per line (0-based). A line that was never set reads unchecked and enabled on both sides.
    // The setters change only the one side, fire no event and repaint the line.
    Qt::CheckState StateL(int index) const;
    Qt::CheckState StateR(int index) const;
    void SetStateL(int index, Qt::CheckState state);
    void SetStateR(int index, Qt::CheckState state);
    bool CheckedL(int index) const { return StateL(index) == Qt::Checked; }
    bool CheckedR(int index) const { return StateR(index) == Qt::Checked; }
    void SetCheckedL(int index, bool checked);
    void SetCheckedR(int index, bool checked);
    bool ItemEnabledL(int index) const;
    bool ItemEnabledR(int index) const;
    void SetItemEnabledL(int index, bool enabled);
    void SetItemEnabledR(int index, bool enabled);
    // The line's own value, 0 until set; an index beyond the lines throws std::out_of_range.
    int ItemData(int index) const;
    void SetItemData(int index, int value);

    // A click turns an unchecked box grayed instead of checked.
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool value) { FAllowGrayed = value; }
    // Boxes drawn with a thin flat frame.
    bool Flat() const { return FFlat; }
    void SetFlat(bool value);
    // Saves the states each time the focus enters.
    bool AutoSave() const { return FAutoSave; }
    void SetAutoSave(bool value) { FAutoSave = value; }
    // The window draws the text of each line in OnDrawItem.
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool value);

    void Save();
    // The line count or any line's pair of states differs from the last Save.
    bool IsChanged() const;
    // The line's pair differs from its saved pair; true for a line on one side only.
    bool IsChangedLines(int index) const;
    // The saved state of a side of a line; unchecked for a line the last Save did not see.
    Qt::CheckState SaveStateL(int index) const;
    Qt::CheckState SaveStateR(int index) const;

    // The width of one box column.
    int CheckWidth() const;

signals:
    // After the user toggled a box of line index (also when the other box toggled it).
    void OnClickCheckL(int index);
    void OnClickCheckR(int index);
    // An owner-drawn line's text: the rectangle right of the boxes.
    void OnDrawItem(int index, QPainter* painter, const QRect& textRect, QStyle::State state);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    class Delegate;
    enum Side { L, R };
    Qt::CheckState State(int index, Side side) const;
    void SetState(int index, Side side, Qt::CheckState state);
    bool SideEnabled(int index, Side side) const;
    void Toggle(int index, Side side);
    // The box column under pos in line index: 0 the L box, 1 the R box, -1 neither.
    int BoxAt(int index, const QPoint& pos) const;

    bool FAllowGrayed = false;
    bool FFlat = true;
    bool FAutoSave = false;
    bool FOwnerDraw = false;
    QList<std::pair<Qt::CheckState, Qt::CheckState>> FSaveChecked;
};
