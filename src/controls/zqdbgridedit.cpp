/*
 * Cell editing for the data grids: a line edit laid over the current cell, the text it holds, and
 * the checks that decide whether a cell may change. The first change to a cell goes through
 * CanEditModify, which puts the data set into its editing state and marks the data link as
 * modified. From then on the typed text is kept in FEditor, and an unforced Refresh leaves it
 * alone. PostPendingEdit and FocusLeft hand that text over with UpdateData, while
 * CancelPendingEdit resets the link. Keys that move between cells or records are passed on to the
 * grid's KeyDown.
 */
#include "controls/zqdbgrid.h"

#include "controls/zqdbgridpriv.h"
#include "core/zqsub.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QtEndian>
#include <limits>

namespace {

// Types the cell editor cannot change: the data layer has no set-text handler for them.
bool isBinaryType(TFieldType t)
{
    // ftBlob is listed although CellText can show it: the start of such a value is readable in the
    // editor but cannot be changed.
    switch (t) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftCursor:
    case ftADT:
    case ftArray:
    case ftReference:
    case ftDataSet:
    case ftOraBlob:
    case ftOraClob: return true;
    default: return false;
    }
}

// Limit applies the field's size as a maximum length to these types and to no others.
bool isStringType(TFieldType t)
{
    return t == ftString || t == ftWideString || t == ftFixedChar || t == ftFixedWideChar;
}

// The button a column's cells show in the editor.
TDBGridInplaceEdit::TEditStyle editStyle(const TColumn* column)
{
    // Refresh passes null when the selected index lies outside the visible columns.
    if (!column)
        return TDBGridInplaceEdit::esSimple;
    switch (column->ButtonStyle()) {
    case cbsEllipsis: return TDBGridInplaceEdit::esEllipsis;
    case cbsNone: return TDBGridInplaceEdit::esSimple;
    case cbsAuto: break;
    }
    // The data layer has no lookup fields and no nested data-set fields: a pick list or nothing.
    return !column->PickList().isEmpty() && !column->ReadOnly() ? TDBGridInplaceEdit::esPickList
                                                                : TDBGridInplaceEdit::esSimple;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TDBGridInplaceEdit

TDBGridInplaceEdit::TDBGridInplaceEdit(TzqCustomDBGrid* grid) : QLineEdit(grid->viewport()), FGrid(grid)
{
    setFrame(false);
    // With this policy Qt leaves context menu handling to the parent widget, so the line edit's
    // own menu does not appear.
    setContextMenuPolicy(Qt::NoContextMenu);
    // textEdited is emitted for the user's changes but not for setText, so filling the editor from
    // the field in Refresh does not start an edit.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!FGrid->FDataLink.IsModified()) {
            // CanEditModify can lead to a Refresh that replaces the text, and setText moves the
            // caret to the end, so the position is noted first.
            const int caret = cursorPosition();
            bool allowed = false;
            try {
                allowed = FGrid->CanEditModify();
            } catch (...) {
                // FEditor still holds the text from before this keystroke, because SetText is
                // called further down. Both ways of being refused, an exception and a plain false,
                // go back to it.
                setText(FGrid->FEditor.Text());
                throw;
            }
            if (!allowed) {
                setText(FGrid->FEditor.Text());
                return;
            }
            if (this->text() != text) { // a record inserted into an empty result showed itself
                setText(text);
                setCursorPosition(caret);
            }
        }
        FGrid->FEditor.SetText(text);
    });
}

void TDBGridInplaceEdit::CopyToClipboard()
{
    if (FGrid->SelectedRows().Count() > 0)
        FGrid->CopyToClipboard();
    else
        copy();
}

void TDBGridInplaceEdit::SetEditStyle(TEditStyle style)
{
    // Refresh calls this each time it fills the editor; the early return keeps the existing button
    // when the style is unchanged.
    if (style == FStyle)
        return;
    delete FButton;
    FButton = nullptr;
    FStyle = style;
    if (style == esSimple)
        return;
    FButton = addAction(TzqDropDownList::ButtonIcon(this, style == esEllipsis), QLineEdit::TrailingPosition);
    if (style == esEllipsis)
        connect(FButton, &QAction::triggered, this, [this] {
            if (FGrid->OnEditButtonClick)
                FGrid->OnEditButtonClick();
        });
    else
        connect(FButton, &QAction::triggered, this, &TDBGridInplaceEdit::DropDown);
}

void TDBGridInplaceEdit::DropDown()
{
    const int i = FGrid->SelectedIndex();
    // A list that is already open is left as it is.
    if (FStyle != esPickList || i < 0 || i >= int(FGrid->VisibleColumns().size()) || (FList && FList->isVisible()))
        return;
    const TColumn* column = FGrid->VisibleColumns()[size_t(i)];
    if (!FList) {
        FList = new TzqDropDownList(this);
        // Whether the cell may change is asked when an entry is accepted, not when the list opens,
        // so looking through the list does not start an edit.
        FList->OnCloseUp = [this](bool accept, int index) {
            // The chosen entry becomes the field's text when the cell may change.
            if (!accept || index < 0 || !FGrid->CanEditModify())
                return;
            if (TField* f = FGrid->SelectedField())
                f->SetAsString(FList->item(index)->text());
        };
    }
    FList->DropDown(column->PickList(), column->DropDownRows());
}

void TDBGridInplaceEdit::PasteFromClipboard()
{
    if (!FGrid->FDataLink.IsModified() && !FGrid->CanEditModify())
        return;
    const QString text = QGuiApplication::clipboard()->text();
    // "abc" is pasted at the caret, while "a<TAB>b" becomes records. A single line end is enough,
    // so "abc" followed by one also goes to PasteRecords.
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n'))) {
        paste();
        FGrid->FEditor.SetText(this->text());
        return;
    }
    FGrid->PasteRecords(text);
}

void TDBGridInplaceEdit::ClearSelected()
{
    if (!FGrid->FDataLink.IsModified() && !FGrid->CanEditModify())
        return;
    if (FGrid->SelectedRows().Count() == 0) {
        // Without selected text, del() removes the character to the right of the caret.
        del();
        FGrid->FEditor.SetText(text());
        return;
    }
    TWaitCursor wait;
    FGrid->SelectedRows().Delete();
}

bool TDBGridInplaceEdit::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Tab has to be caught here, because QWidget::event would use it to move the focus before
        // keyPressEvent sees it. Without dgTabs that is what happens.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            if (FGrid->Options() & dgTabs) {
                keyPressEvent(k);
                return true;
            }
        }
    }
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Accepting the override makes Qt deliver the key as a normal key press instead of
        // triggering a shortcut of the window, so keyPressEvent can choose between text and
        // records.
        if (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Paste)) {
            e->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void TDBGridInplaceEdit::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    if (e->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
        return;
    }
    if (FStyle == esPickList && ((key == Qt::Key_Down && (mods & Qt::AltModifier)) || key == Qt::Key_F4)) {
        DropDown();
        return;
    }
    // The caret (or the whole text selected) at the left or right end.
    const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    const int selEnd = hasSelectedText() ? selectionEnd() : cursorPosition();
    const int length = int(text().size());
    // For "abc", a caret at 0 gives atStart, a caret at 3 gives atEnd, and the selection 0 to 3
    // gives all three flags. Selecting just "bc" gives none, so the arrow key stays in the text.
    // Empty text counts as both ends.
    const bool wholeSelected = selStart == 0 && selEnd - selStart >= length;
    const bool atStart = selStart == 0 && (selEnd == 0 || selEnd == length);
    const bool atEnd = (selStart == 0 || selEnd == selStart) && selEnd == length;
    bool toGrid = false;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        toGrid = wholeSelected || (key == Qt::Key_Left ? atStart : atEnd) || ctrl;
        break;
    case Qt::Key_Home: toGrid = ctrl || atStart; break;
    case Qt::Key_End: toGrid = ctrl || atEnd; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_F2: toGrid = true; break;
    // Insert with a modifier and Delete without Ctrl remain text editing keys; the grid would
    // insert or delete records.
    case Qt::Key_Insert: toGrid = mods == Qt::NoModifier; break;
    case Qt::Key_Delete: toGrid = ctrl; break;
    default: break;
    }
    if (!toGrid) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // The grid may leave the cell while handling the key, so the current text is stored first.
    // Text that was not edited is not stored.
    if (FGrid->FDataLink.IsModified())
        FGrid->FEditor.SetText(text());
    int gridKey = key;
    Qt::KeyboardModifiers gridMods = mods;
    // Qt reports Shift+Tab as Key_Backtab, whereas KeyDown expects Key_Tab with the Shift
    // modifier.
    if (key == Qt::Key_Backtab) {
        gridKey = Qt::Key_Tab;
        gridMods |= Qt::ShiftModifier;
    }
    FGrid->KeyDown(gridKey, gridMods);
}

// ---------------------------------------------------------------------------------------------
// TGridEditor

bool TGridEditor::CanShow() const
{
    const TzqCustomDBGrid& g = *FGrid;
    // Selecting whole rows excludes the editor, and it stays away while FLayoutLock is not 0.
    return (g.FOptions & dgEditing) && !(g.FOptions & dgRowSelect) && g.FDataLink.Active() && g.FLayoutLock == 0 &&
           g.SelectedIndex() >= 0 && g.SelectedIndex() < int(g.FVisibleColumns.size());
}

bool TGridEditor::Shown() const
{
    // FShown records that the editor is wanted. Place may still have hidden the edit, so both are
    // tested.
    return FShown && FEdit && FEdit->isVisible();
}

void TGridEditor::Show()
{
    if (!CanShow())
        return;
    if (!FEdit)
        FEdit = new TDBGridInplaceEdit(FGrid);
    const bool hadFocus = FGrid->hasFocus();
    // FShown has to be set before the next two calls: Refresh would leave the edit unfilled and
    // Place would hide it.
    FShown = true;
    Refresh(true);
    Place();
    if (hadFocus)
        FEdit->setFocus();
}

void TGridEditor::Hide()
{
    FShown = false;
    if (FEdit && FEdit->isVisible()) {
        // Hiding a widget takes its focus away, so this is asked beforehand; the grid then gets
        // the focus and keeps receiving keys.
        const bool hadFocus = FEdit->hasFocus();
        FEdit->hide();
        if (hadFocus)
            FGrid->setFocus();
    }
}

int TGridEditor::Limit() const
{
    const TField* f = FGrid->SelectedField();
    // A string field of size 20 gives 20. Other types, and string fields without a positive size,
    // are not limited.
    return f && isStringType(f->DataType()) && f->Size() > 0 ? f->Size() : std::numeric_limits<int>::max();
}

QString TGridEditor::CellText() const
{
    const TField* f = FGrid->FDataLink.Active() ? FGrid->SelectedField() : nullptr;
    if (!f || FGrid->DataSet()->RecordCount() == 0 || f->IsNull())
        return {};
    if (f->DataType() == ftBlob) {
        // The start of the value, as the hexadecimal digits of its UTF-16LE bytes.
        const QString text = QString::fromLatin1(f->AsBytes()).left(100);
        QByteArray bytes(text.size() * 2, Qt::Uninitialized);
        for (int i = 0; i < text.size(); ++i)
            qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + 2 * i);
        // "AB" becomes the bytes 41 00 42 00 and is shown as "41004200". The limit of 100
        // characters gives at most 400 digits.
        return QString::fromLatin1(bytes.toHex().toUpper());
    }
    return f->AsString();
}

void TGridEditor::Refresh(bool selectAll, bool force)
{
    const QString text = CellText();
    if (!force && FGrid->FDataLink.IsModified() && FEdit)
        return; // the typed text stays until it is written or given up
    // The text is kept even when no edit exists or it is not shown, so Text() follows the current
    // cell.
    FText = text;
    if (!FEdit || !FShown)
        return;
    // The limit goes first, because QLineEdit cuts text to its maximum length and the previous
    // column's limit may be shorter.
    FEdit->setMaxLength(Limit());
    FEdit->setText(text);
    FEdit->setReadOnly(!FGrid->CanModifyQuery());
    const int i = FGrid->SelectedIndex();
    const TColumn* c = i >= 0 && i < int(FGrid->FVisibleColumns.size()) ? FGrid->FVisibleColumns[size_t(i)] : nullptr;
    if (c) {
        FEdit->setFont(c->Font());
        FEdit->setAlignment(zqdbgrid::qalign(c->Alignment()) | Qt::AlignVCenter);
    }
    FEdit->SetEditStyle(editStyle(c));
    if (selectAll)
        FEdit->selectAll();
}

void TGridEditor::Place()
{
    if (!FEdit)
        return;
    // FShown is not cleared here, so a later Place can bring the edit back once it may show again.
    if (!FShown || !CanShow()) {
        if (FEdit->isVisible())
            FEdit->hide();
        return;
    }
    const QRect r = FGrid->visualRect(FGrid->currentIndex());
    if (!r.isValid()) {
        FEdit->hide();
        return;
    }
    // One pixel is left free on each side: a cell of 100 by 20 gets an edit of 98 by 18.
    FEdit->setGeometry(r.adjusted(1, 1, -1, -1));
    if (!FEdit->isVisible()) {
        FEdit->show();
        if (FGrid->hasFocus())
            FEdit->setFocus();
    }
}

// ---------------------------------------------------------------------------------------------
// The grid's side of the cell editor

bool TzqCustomDBGrid::EditorMode() const
{
    return FEditor.Shown();
}

void TzqCustomDBGrid::SetEditorMode(bool value)
{
    if (value)
        FEditor.Show();
    else if (!(FOptions & dgAlwaysShowEditor))
        FEditor.Hide();
}

// A pure question without side effects, used for the read-only state of the editor. CanEditModify
// is the one that actually starts the edit.
bool TzqCustomDBGrid::CanModifyQuery() const
{
    if (FReadOnly || !FDataLink.Active())
        return false;
    const int i = SelectedIndex();
    if (i < 0 || i >= int(FVisibleColumns.size()))
        return false;
    const TColumn* c = FVisibleColumns[size_t(i)];
    const TField* f = c->Field();
    return !c->ReadOnly() && f && f->CanModify() && !isBinaryType(f->DataType());
}

bool TzqCustomDBGrid::CanEditModify()
{
    if (!CanModifyQuery())
        return false;
    FDataLink.DataSet()->Edit();
    // The data set may not have entered the editing state. The link is marked after this test, so
    // a refused edit leaves no pending change behind.
    if (!FDataLink.Editing())
        return false;
    FDataLink.Modified();
    return true;
}

bool TzqCustomDBGrid::PendingEdit() const
{
    // The second part covers field values changed in the record without text typed in the editor.
    return FDataLink.Active() && (FDataLink.IsModified() || (FDataLink.Editing() && DataSet()->Modified()));
}

void TzqCustomDBGrid::PostPendingEdit()
{
    if (!FDataLink.Active())
        return;
    TAutoCommitScope autoCommit(this);
    // The editor's text goes first, so that it is part of the record CheckBrowseMode deals with.
    FDataLink.UpdateData();
    DataSet()->CheckBrowseMode();
}

void TzqCustomDBGrid::CancelPendingEdit()
{
    if (!FDataLink.Active())
        return;
    FDataLink.Reset();
    DataSet()->Cancel();
}

void TzqCustomDBGrid::FocusLeft()
{
    if (!FDataLink.Active())
        return;
    TDataSet* ds = DataSet();
    // A new record in which nothing was entered is dropped when the focus leaves, provided the
    // option is set.
    if ((FOptions & dgCancelOnExit) && ds->State() == dsInsert && !ds->Modified() && !FDataLink.IsModified()) {
        ds->Cancel();
        return;
    }
    try {
        FDataLink.UpdateData();
    } catch (...) {
        // The focus comes back so that the rejected value can be corrected; the caller still
        // receives the exception.
        if (isVisible() && isEnabled())
            setFocus();
        throw;
    }
}

#include "moc_zqdbgridedit.cpp"
