#include "support/fieldfit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTextDocument>

namespace zqtest {

namespace {

// Nothing of the field is cut off by the group, page or child window it stands in.
bool InsideItsWindow(const QWidget* field)
{
    for (const QWidget* w = field; !w->isWindow() && w->parentWidget() && !qobject_cast<const QMdiSubWindow*>(w->parentWidget());
         w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!parent->rect().contains(QRect(field->mapTo(parent, QPoint()), field->size())))
            return false;
    }
    return true;
}

} // namespace

bool ShowsWhole(const QWidget* field, const QString& text)
{
    if (!InsideItsWindow(field))
        return false;
    const int width = field->fontMetrics().horizontalAdvance(text);
    if (const auto* box = qobject_cast<const QComboBox*>(field)) {
        if (box->isEditable())
            return ShowsWhole(box->lineEdit(), text);
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.frame = box->hasFrame();
        const QRect label = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        return width <= label.width() - 2;
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(field)) {
        // As the edit lays its text out when it paints: a text wider than its line scrolls.
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                                   .marginsRemoved(edit->textMargins());
        const int cursor = edit->style()->pixelMetric(QStyle::PM_TextCursorWidth, &option, edit);
        return width + 1 + cursor <= contents.width() - 2 * 2;
    }
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(field)) {
        // The memo wraps its lines at its view less the document's margins.
        const int margin = int(memo->document()->documentMargin());
        return width + 1 <= memo->viewport()->width() - 2 * margin;
    }
    return width <= field->contentsRect().width();
}

} // namespace zqtest
