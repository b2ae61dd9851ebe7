/*
 * Drives a code editor as a person at the keyboard would, so that the editor's own event handling
 * does the work. Select leaves a selection made by key or mouse events, and TypeText then sends
 * the characters one at a time. TypeOver runs the two in that order, so the first key typed meets
 * the fresh selection.
 */
#include "support/typeover.h"

#include "controls/zqmemoext.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

namespace zqtest {

const char* Name(SelectBy way)
{
    switch (way) {
    case SelectBy::CtrlA:
        return "Ctrl+A";
    case SelectBy::ShiftHome:
        return "Shift+Home";
    case SelectBy::MouseDrag:
        return "mouse drag";
    }
    return "";
}

namespace {

// The middle of the character cell at row, col in the editor's viewport.
QPoint PointOf(const TEditor* editor, int row, int col)
{
    const long pos = editor->PosFromRowCol(row, col);
    // The y of a position is the top of its line, so half the row height moves the point well
    // inside the row.
    return {int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos)),
            int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos)) + editor->textHeight(row) / 2};
}

} // namespace

void Select(TEditor* editor, SelectBy way)
{
    editor->setFocus();
    const int last = editor->RowCount() - 1;
    switch (way) {
    case SelectBy::CtrlA:
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        break;
    case SelectBy::ShiftHome:
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Home, Qt::ShiftModifier);
        break;
    case SelectBy::MouseDrag: {
        QWidget* viewport = editor->viewport();
        const QPoint from = PointOf(editor, last, 0);
        const QPoint to = PointOf(editor, last, editor->RowLength(last));
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
        // Built by hand so that the move reports the left button as held, which makes it a drag.
        QMouseEvent drag(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drag);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
        break;
    }
    }
}

void TypeText(TEditor* editor, const QString& text)
{
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        // Return goes between pieces: "a\nb" types a, Return, b, and a trailing "\n" still gives
        // its Return before an empty last piece.
        if (i > 0)
            QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, lines[i]);
    }
}

void TypeOver(TEditor* editor, SelectBy way, const QString& text)
{
    Select(editor, way);
    TypeText(editor, text);
}

} // namespace zqtest
