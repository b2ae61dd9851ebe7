#include "controls/zqstdctl.h"

#include "core/zqsub.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QValidator>
#include <cmath>
#include <limits>

bool DialogTakesEnter(const QWidget* w, const QKeyEvent* e)
{
    const auto* dialog = qobject_cast<const QDialog*>(w->window());
    if (!dialog)
        return false;
    // The dialog answers Enter only without modifiers (the keypad's Enter counts as plain).
    if (e->modifiers() & ~Qt::KeypadModifier)
        return false;
    const auto buttons = dialog->findChildren<QPushButton*>();
    for (const QPushButton* button : buttons)
        if (button->isDefault() && button->isVisible())
            return true;
    return false;
}

namespace {

// Where the caret counts to be: the start of the selection when there is one.
int caretPosition(const QLineEdit* edit)
{
    return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

int editArrowMove(const QLineEdit* edit, const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Left:
        return caretPosition(edit) == 0 && !edit->hasSelectedText() ? -1 : 0;
    case Qt::Key_Right:
        return caretPosition(edit) == edit->text().size() ? 1 : 0;
    case Qt::Key_Up:
        return -1;
    case Qt::Key_Down:
        return 1;
    default:
        return 0;
    }
}

// A disabled edit shows the face colour of the dialog, as the platform's disabled edits do.
// A palette set on a control is a new palette to the style's picture cache, which would keep
// the pictures of every such control of every window opened: set only where the colour differs.
void useFaceColourWhenDisabled(QWidget* w)
{
    QPalette p = w->palette();
    if (p.color(QPalette::Disabled, QPalette::Base) == p.color(QPalette::Active, QPalette::Window))
        return;
    p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Active, QPalette::Window));
    w->setPalette(p);
}

// The number filter: only digits and the last decimal point stay; a minus sign anywhere becomes
// one leading minus sign when minus is allowed. The caret keeps its place among what is left.
QString filterNumber(const QString& text, bool allowMinus, int* caret)
{
    QList<bool> kept(text.size(), false);
    bool pointSeen = false;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128)
            kept[i] = true;
        else if (c == u'.' && !pointSeen)
            kept[i] = pointSeen = true;
    }
    const bool minus = allowMinus && text.contains(QLatin1Char('-'));
    QString out = minus ? QStringLiteral("-") : QString();
    int newCaret = out.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!kept[i])
            continue;
        out += text[i];
        if (i < *caret)
            ++newCaret;
    }
    *caret = newCaret;
    return out;
}

class NumberValidator : public QValidator {
public:
    explicit NumberValidator(TzqNumEdit* edit) : QValidator(edit), edit_(edit) {}

    State validate(QString& input, int& pos) const override
    {
        input = filterNumber(input, edit_->AllowMinus(), &pos);
        return Acceptable;
    }

private:
    TzqNumEdit* edit_;
};

} // namespace

// TzqStrEdit

TzqStrEdit::TzqStrEdit(QWidget* parent) : TzqFocusMover<QLineEdit>(parent)
{
    useFaceColourWhenDisabled(this);
}

int TzqStrEdit::ArrowMove(const QKeyEvent* e) const
{
    return editArrowMove(this, e);
}

// TzqNumEdit

TzqNumEdit::TzqNumEdit(QWidget* parent) : TzqFocusMover<QLineEdit>(parent)
{
    // The validator rewrites every text before textChanged reports it, the program's own included.
    setValidator(new NumberValidator(this));
    useFaceColourWhenDisabled(this);
}

double TzqNumEdit::ValueFloat() const
{
    return StrToFloatOrDefault(text(), 0);
}

int TzqNumEdit::ValueInt() const
{
    const qint64 value = Round(ValueFloat());
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void TzqNumEdit::SetValueFloat(double value)
{
    QString formatted;
    if (std::isfinite(value)) {
        formatted = FloatToStr(value);
        // An exponent would not survive the number filter ("1E20" would read as 120): such values
        // are written out in full.
        if (formatted.contains(QLatin1Char('E'))) {
            const int exponent = int(std::floor(std::log10(std::fabs(value))));
            formatted = QString::number(value, 'f', std::max(0, 14 - exponent));
            if (formatted.contains(QLatin1Char('.'))) {
                while (formatted.endsWith(QLatin1Char('0')))
                    formatted.chop(1);
                if (formatted.endsWith(QLatin1Char('.')))
                    formatted.chop(1);
            }
        }
    }
    ShowValue(formatted);
}

void TzqNumEdit::SetValueInt(int value)
{
    ShowValue(QString::number(value));
}

// An empty formatted text stands for a value that could not be formatted.
void TzqNumEdit::ShowValue(const QString& formatted)
{
    if (!text().isEmpty())
        setText(formatted.isEmpty() ? QStringLiteral("0") : formatted);
    else if (!formatted.isEmpty() && formatted != QLatin1String("0"))
        setText(formatted);
}

int TzqNumEdit::ArrowMove(const QKeyEvent* e) const
{
    return editArrowMove(this, e);
}

void TzqNumEdit::focusInEvent(QFocusEvent* e)
{
    TzqFocusMover<QLineEdit>::focusInEvent(e);
    selectAll();
}

// TzqComboBox

TzqComboBox::TzqComboBox(QWidget* parent) : TzqFocusMover<QComboBox>(parent)
{
    setMaxVisibleItems(20);
    setInsertPolicy(QComboBox::NoInsert);
    useFaceColourWhenDisabled(this);
}

int TzqComboBox::ArrowMove(const QKeyEvent* e) const
{
    const QLineEdit* edit = lineEdit();
    switch (e->key()) {
    case Qt::Key_Left:
        return !edit || (caretPosition(edit) == 0 && !edit->hasSelectedText()) ? -1 : 0;
    case Qt::Key_Right:
        return !edit || caretPosition(edit) == edit->text().size() ? 1 : 0;
    default:
        return 0;
    }
}

// The platform gives a box an inline completer when it becomes editable; this one completes
// nothing. No typing reaches the box before it has the focus.
void TzqComboBox::focusInEvent(QFocusEvent* e)
{
    if (QLineEdit* edit = lineEdit(); edit && edit->completer())
        edit->setCompleter(nullptr);
    TzqFocusMover<QComboBox>::focusInEvent(e);
}

// TzqCheckBox, TzqRadioButton

TzqCheckBox::TzqCheckBox(QWidget* parent) : TzqFocusMover<QCheckBox>(parent) {}

TzqCheckBox::TzqCheckBox(const QString& text, QWidget* parent) : TzqFocusMover<QCheckBox>(parent)
{
    setText(text);
}

TzqRadioButton::TzqRadioButton(QWidget* parent) : TzqFocusMover<QRadioButton>(parent) {}

TzqRadioButton::TzqRadioButton(const QString& text, QWidget* parent) : TzqFocusMover<QRadioButton>(parent)
{
    setText(text);
}

TSizeWithUnit SizeWithUnit(const QString& bytes)
{
    if (bytes.trimmed().isEmpty())
        return {};
    bool ok = false;
    qint64 n = bytes.trimmed().toLongLong(&ok);
    if (!ok)
        n = 0;
    QString unit;
    if (n % 1048576 == 0) {
        n /= 1048576;
        unit = QStringLiteral("MB");
    } else if (n % 1024 != 0) {
        unit = QStringLiteral("B");
    } else {
        n /= 1024;
        unit = QStringLiteral("KB");
    }
    return {QString::number(n), unit};
}

void ShowSizeWithUnit(const QString& bytes, QLineEdit* edit, QComboBox* unitBox)
{
    const TSizeWithUnit size = SizeWithUnit(bytes);
    if (size.Number.isEmpty())
        edit->clear();
    else
        edit->setText(size.Number);
    unitBox->setCurrentIndex(size.Unit.isEmpty() ? -1 : unitBox->findText(size.Unit));
}

int FieldWidthFor(const QWidget* field, const QString& text)
{
    // A pixel or two beyond the text: the caret after its last character.
    const int textWidth = field->fontMetrics().horizontalAdvance(text) + 2;
    const QMargins own = field->contentsMargins();
    const int height = field->fontMetrics().height();
    QStyle* style = field->style();
    if (const auto* edit = qobject_cast<const QLineEdit*>(field)) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        // The edit keeps two pixels on each side of its text.
        const QMargins margins = edit->textMargins();
        const QSize contents(textWidth + 4 + margins.left() + margins.right(), height);
        return style->sizeFromContents(QStyle::CT_LineEdit, &option, contents, edit).width() + own.left() + own.right();
    }
    if (const auto* box = qobject_cast<const QComboBox*>(field)) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        option.frame = box->hasFrame();
        return style->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(textWidth, height), box).width() + own.left() +
               own.right();
    }
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(field)) {
        int width = textWidth + 2 * area->frameWidth() + own.left() + own.right();
        if (const auto* memo = qobject_cast<const QPlainTextEdit*>(area))
            width += 2 * int(std::ceil(memo->document()->documentMargin()));
        // A line shows whole also beside the scroll bar that more lines bring.
        if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            width += area->verticalScrollBar()->sizeHint().width();
        return width;
    }
    return textWidth + own.left() + own.right();
}

void FitFieldToName(QWidget* field, int chars)
{
    // A capital a little wider than the average of the capitals, digits and "_" a name is made of.
    field->setMinimumWidth(FieldWidthFor(field, QString(chars, QLatin1Char('N'))));
}

void FitFieldToNumber(QWidget* field, int chars)
{
    field->setMinimumWidth(FieldWidthFor(field, QString(chars, QLatin1Char('9'))));
}

#include "moc_zqstdctl.cpp"
