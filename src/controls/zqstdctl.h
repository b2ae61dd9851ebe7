#pragma once
// The input controls of every editor, option dialog and tool window. The two edits, the combo box,
// the check box and the radio button remember a saved value: a window loads a definition into
// them, calls Save, and later asks IsChanged (did the user change it?) and IsNull (is it empty?)
// to decide which clauses to generate. They also move the focus with the arrow keys and Enter, so
// that a form can be filled in from the keyboard like a sheet.

#include "core/zqsub.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// True when Enter belongs to the default button of the dialog that holds w, as it does in any
// dialog with one; the control then leaves the key to the dialog instead of moving the focus.
bool DialogTakesEnter(const QWidget* w, const QKeyEvent* e);

// The key and focus behaviour the five saved-value controls share. WantArrow lets the arrow keys
// move the focus (which ones is each control's own rule), WantReturns makes Enter move to the next
// control, WantTabs keeps Tab in the control, AutoSave saves the value each time the focus enters.
template <class Base>
class TzqFocusMover : public Base {
public:
    explicit TzqFocusMover(QWidget* parent) : Base(parent) {}

    virtual void Save() = 0;

    bool AutoSave() const { return FAutoSave; }
    void SetAutoSave(bool value) { FAutoSave = value; }
    bool WantArrow() const { return FWantArrow; }
    void SetWantArrow(bool value) { FWantArrow = value; }
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool value) { FWantReturns = value; }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool value) { FWantTabs = value; }

protected:
    // Where an arrow key moves the focus: -1 to the previous control, 1 to the next, 0 nowhere.
    virtual int ArrowMove(const QKeyEvent*) const { return 0; }
    // The case typed letters take.
    virtual TEditCharCase TypedCase() const { return ecNormal; }

    bool event(QEvent* e) override
    {
        if (FWantTabs && e->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(e);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                this->keyPressEvent(key);
                key->accept(); // else the form would take the ignored Tab and move the focus
                return true;
            }
        }
        return Base::event(e);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter && FWantReturns) {
            if (DialogTakesEnter(this, e)) {
                e->ignore();
            } else {
                this->focusNextPrevChild(true);
                e->accept();
            }
            return;
        }
        if (FWantArrow) {
            // The control still gets the key after the move, as a key handler of its own would.
            if (const int move = ArrowMove(e)) {
                this->focusNextPrevChild(move > 0);
                Base::keyPressEvent(e);
                e->accept(); // the move used the key: no parent scrolls with it
                return;
            }
        }
        const TEditCharCase typedCase = TypedCase();
        if (typedCase != ecNormal && !e->text().isEmpty() && e->text()[0].isPrint()) {
            QKeyEvent typed(e->type(), e->key(), e->modifiers(),
                            typedCase == ecUpperCase ? e->text().toUpper() : e->text().toLower(), e->isAutoRepeat(),
                            ushort(e->count()));
            Base::keyPressEvent(&typed);
            e->setAccepted(typed.isAccepted());
            return;
        }
        Base::keyPressEvent(e);
    }

    void focusInEvent(QFocusEvent* e) override
    {
        Base::focusInEvent(e);
        if (FAutoSave)
            Save();
    }

private:
    bool FAutoSave = false;
    bool FWantArrow = true;
    bool FWantReturns = true;
    bool FWantTabs = false;
};

class TzqStrEdit : public TzqFocusMover<QLineEdit> {
    Q_OBJECT
public:
    explicit TzqStrEdit(QWidget* parent = nullptr);

    void Save() override { FSaveValue = text(); }
    QString SaveValue() const { return FSaveValue; }
    void SetSaveValue(const QString& value) { FSaveValue = value; }
    bool IsChanged() const { return text() != FSaveValue; }
    bool IsNull() const { return IsBlankText(text()); }

    // Typed letters become upper or lower case; a text the program sets stays as it is.
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value) { FCharCase = value; }

protected:
    int ArrowMove(const QKeyEvent* e) const override;
    TEditCharCase TypedCase() const override { return FCharCase; }

private:
    QString FSaveValue;
    TEditCharCase FCharCase = ecNormal;
};

// An edit for numbers: its text keeps only digits and the last decimal point, and a leading minus
// sign when AllowMinus is set, whether typed, pasted or set by the program.
class TzqNumEdit : public TzqFocusMover<QLineEdit> {
    Q_OBJECT
public:
    explicit TzqNumEdit(QWidget* parent = nullptr);

    void Save() override { FSaveValue = text(); }
    QString SaveValue() const { return FSaveValue; }
    void SetSaveValue(const QString& value) { FSaveValue = value; }
    bool IsChanged() const { return text() != FSaveValue; }
    bool IsNull() const { return IsBlankText(text()); }

    bool AllowMinus() const { return FAllowMinus; }
    void SetAllowMinus(bool value) { FAllowMinus = value; }

    // The text as a number, 0 when it is none. Writing 0 into an empty edit leaves it empty, so
    // that a NULL stays NULL; any other write shows the number.
    double ValueFloat() const;
    void SetValueFloat(double value);
    // ValueFloat rounded to the nearest integer, a half to the even neighbour.
    int ValueInt() const;
    void SetValueInt(int value);

protected:
    int ArrowMove(const QKeyEvent* e) const override;
    void focusInEvent(QFocusEvent* e) override;

private:
    void ShowValue(const QString& formatted);

    QString FSaveValue;
    bool FAllowMinus = false;
};

// Editable or a drop-down list (not editable). It completes nothing as the user types.
class TzqComboBox : public TzqFocusMover<QComboBox> {
    Q_OBJECT
public:
    explicit TzqComboBox(QWidget* parent = nullptr);

    void Save() override { FSaveValue = currentText(); }
    QString SaveValue() const { return FSaveValue; }
    void SetSaveValue(const QString& value) { FSaveValue = value; }
    bool IsChanged() const { return currentText() != FSaveValue; }
    bool IsNull() const { return IsBlankText(currentText()); }

    // Typed letters become upper or lower case (editable boxes); a text the program sets stays.
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value) { FCharCase = value; }

protected:
    int ArrowMove(const QKeyEvent* e) const override;
    TEditCharCase TypedCase() const override { return FCharCase; }
    void focusInEvent(QFocusEvent* e) override;

private:
    QString FSaveValue;
    TEditCharCase FCharCase = ecNormal;
};

class TzqCheckBox : public TzqFocusMover<QCheckBox> {
    Q_OBJECT
public:
    explicit TzqCheckBox(QWidget* parent = nullptr);
    TzqCheckBox(const QString& text, QWidget* parent = nullptr);

    void Save() override { FSaveValue = checkState(); }
    Qt::CheckState SaveValue() const { return FSaveValue; }
    void SetSaveValue(Qt::CheckState value) { FSaveValue = value; }
    // A change between checked and partly checked counts.
    bool IsChanged() const { return checkState() != FSaveValue; }

private:
    Qt::CheckState FSaveValue = Qt::Unchecked;
};

class TzqRadioButton : public TzqFocusMover<QRadioButton> {
    Q_OBJECT
public:
    explicit TzqRadioButton(QWidget* parent = nullptr);
    TzqRadioButton(const QString& text, QWidget* parent = nullptr);

    void Save() override { FSaveValue = isChecked(); }
    bool SaveValue() const { return FSaveValue; }
    void SetSaveValue(bool value) { FSaveValue = value; }
    bool IsChanged() const { return isChecked() != FSaveValue; }

private:
    bool FSaveValue = false;
};

// A list box. The select-all request of the Edit menu is the view's selectAll slot, which selects
// every item when several may be selected.
class TzqListBox : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;
};

// The width field needs to show text whole in its own font, with its frame and margins, a combo
// box's arrow, and a memo's scroll bar.
int FieldWidthFor(const QWidget* field, const QString& text);
// The longest name the server gives an object or a user.
constexpr int kNameLength = 30;
// Makes field at least wide enough for a name of chars characters (capital letters, digits and
// "_"), so that a window at its first size does not cut one.
void FitFieldToName(QWidget* field, int chars = kNameLength);
// Makes field at least wide enough for a number of chars digits and signs.
void FitFieldToNumber(QWidget* field, int chars);

// A byte count as the number of the largest unit that divides it exactly and that unit's text
// ("B", "KB", "MB"); both empty for a blank count.
struct TSizeWithUnit {
    QString Number, Unit;
};
TSizeWithUnit SizeWithUnit(const QString& bytes);
// SizeWithUnit in an edit and a box of the units, the unit chosen by its text among the box's
// items; blank empties the edit and chooses no unit.
void ShowSizeWithUnit(const QString& bytes, QLineEdit* edit, QComboBox* unitBox);
