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

bool isStringType(TFieldType t)
{
    return t == ftString || t == ftWideString || t == ftFixedChar || t == ftFixedWideChar;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TDBGridInplaceEdit

TDBGridInplaceEdit::TDBGridInplaceEdit(TzqCustomDBGrid* grid) : QLineEdit(grid->viewport()), FGrid(grid)
{
    setFrame(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!FGrid->FDataLink.IsModified()) {
            const int caret = cursorPosition();
            bool allowed = false;
            try {
                allowed = FGrid->CanEditModify();
            } catch (...) {
                setText(FGrid->FEditText);
                throw;
            }
            if (!allowed) {
                setText(FGrid->FEditText);
                return;
            }
            if (this->text() != text) { // a record inserted into an empty result showed itself
                setText(text);
                setCursorPosition(caret);
            }
        }
        FGrid->SetEditText(text);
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
    if (style == FStyle)
        return;
    delete FButton;
    FButton = nullptr;
    FStyle = style;
    if (style == esSimple)
        return;
    FButton = addAction(TzqDropDownList::ButtonIcon(this, style == esEllipsis), QLineEdit::TrailingPosition);
    if (style == esEllipsis)
        connect(FButton, &QAction::triggered, this, [this] { FGrid->EditButtonClick(); });
    else
        connect(FButton, &QAction::triggered, this, &TDBGridInplaceEdit::DropDown);
}

void TDBGridInplaceEdit::DropDown()
{
    const int i = FGrid->SelectedIndex();
    if (FStyle != esPickList || i < 0 || i >= int(FGrid->VisibleColumns().size()) || (FList && FList->isVisible()))
        return;
    const TColumn* column = FGrid->VisibleColumns()[size_t(i)];
    if (!FList) {
        FList = new TzqDropDownList(this);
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
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n'))) {
        paste();
        FGrid->SetEditText(this->text());
        return;
    }
    FGrid->PasteRecords(text);
}

void TDBGridInplaceEdit::ClearSelected()
{
    if (!FGrid->FDataLink.IsModified() && !FGrid->CanEditModify())
        return;
    if (FGrid->SelectedRows().Count() == 0) {
        del();
        FGrid->SetEditText(text());
        return;
    }
    TWaitCursor wait;
    FGrid->SelectedRows().Delete();
}

bool TDBGridInplaceEdit::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            if (FGrid->Options() & dgTabs) {
                keyPressEvent(k);
                return true;
            }
        }
    }
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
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
    case Qt::Key_Insert: toGrid = mods == Qt::NoModifier; break;
    case Qt::Key_Delete: toGrid = ctrl; break;
    default: break;
    }
    if (!toGrid) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (FGrid->FDataLink.IsModified())
        FGrid->SetEditText(text());
    int gridKey = key;
    Qt::KeyboardModifiers gridMods = mods;
    if (key == Qt::Key_Backtab) {
        gridKey = Qt::Key_Tab;
        gridMods |= Qt::ShiftModifier;
    }
    FGrid->KeyDown(gridKey, gridMods);
}

// ---------------------------------------------------------------------------------------------
// The cell editor

bool TzqCustomDBGrid::CanShowEditor() const
{
    return (FOptions & dgEditing) && !(FOptions & dgRowSelect) && FDataLink.Active() && FLayoutLock == 0 &&
           SelectedIndex() >= 0 && SelectedIndex() < int(FVisibleColumns.size());
}

bool TzqCustomDBGrid::EditorMode() const
{
    return FEditorShown && FEditor && FEditor->isVisible();
}

void TzqCustomDBGrid::SetEditorMode(bool value)
{
    if (value)
        ShowEditor();
    else if (!(FOptions & dgAlwaysShowEditor))
        HideEditor();
}

void TzqCustomDBGrid::ShowEditor()
{
    if (!CanShowEditor())
        return;
    if (!FEditor)
        FEditor = new TDBGridInplaceEdit(this);
    const bool hadFocus = hasFocus();
    FEditorShown = true;
    RefreshEditor(true);
    PlaceEditor();
    if (hadFocus)
        FEditor->setFocus();
}

void TzqCustomDBGrid::HideEditor()
{
    FEditorShown = false;
    if (FEditor && FEditor->isVisible()) {
        const bool hadFocus = FEditor->hasFocus();
        FEditor->hide();
        if (hadFocus)
            setFocus();
    }
}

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
    if (!FDataLink.Editing())
        return false;
    FDataLink.Modified();
    return true;
}

TDBGridInplaceEdit::TEditStyle TzqCustomDBGrid::EditStyle(const TColumn* column) const
{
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

void TzqCustomDBGrid::EditButtonClick()
{
    if (OnEditButtonClick)
        OnEditButtonClick();
}

int TzqCustomDBGrid::EditLimit() const
{
    const TField* f = SelectedField();
    return f && isStringType(f->DataType()) && f->Size() > 0 ? f->Size() : std::numeric_limits<int>::max();
}

QString TzqCustomDBGrid::GetEditText() const
{
    const TField* f = FDataLink.Active() ? SelectedField() : nullptr;
    if (!f || DataSet()->RecordCount() == 0 || f->IsNull())
        return {};
    if (f->DataType() == ftBlob) {
        // The start of the value, as the hexadecimal digits of its UTF-16LE bytes.
        const QString text = QString::fromLatin1(f->AsBytes()).left(100);
        QByteArray bytes(text.size() * 2, Qt::Uninitialized);
        for (int i = 0; i < text.size(); ++i)
            qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + 2 * i);
        return QString::fromLatin1(bytes.toHex().toUpper());
    }
    return f->AsString();
}

void TzqCustomDBGrid::SetEditText(const QString& text)
{
    FEditText = text;
}

void TzqCustomDBGrid::RefreshEditor(bool selectAll, bool force)
{
    const QString text = GetEditText();
    if (!force && FDataLink.IsModified() && FEditor)
        return; // the typed text stays until it is written or given up
    FEditText = text;
    if (!FEditor || !FEditorShown)
        return;
    FEditor->setMaxLength(EditLimit());
    FEditor->setText(text);
    FEditor->setReadOnly(!CanModifyQuery());
    const TColumn* c = SelectedIndex() >= 0 && SelectedIndex() < int(FVisibleColumns.size())
                           ? FVisibleColumns[size_t(SelectedIndex())]
                           : nullptr;
    if (c) {
        FEditor->setFont(c->Font());
        FEditor->setAlignment(zqdbgrid::qalign(c->Alignment()) | Qt::AlignVCenter);
    }
    FEditor->SetEditStyle(EditStyle(c));
    if (selectAll)
        FEditor->selectAll();
}

void TzqCustomDBGrid::PlaceEditor()
{
    if (!FEditor)
        return;
    if (!FEditorShown || !CanShowEditor()) {
        if (FEditor->isVisible())
            FEditor->hide();
        return;
    }
    const QRect r = visualRect(currentIndex());
    if (!r.isValid()) {
        FEditor->hide();
        return;
    }
    FEditor->setGeometry(r.adjusted(1, 1, -1, -1));
    if (!FEditor->isVisible()) {
        FEditor->show();
        if (hasFocus())
            FEditor->setFocus();
    }
}

void TzqCustomDBGrid::FocusLeft()
{
    if (!FDataLink.Active())
        return;
    TDataSet* ds = DataSet();
    if ((FOptions & dgCancelOnExit) && ds->State() == dsInsert && !ds->Modified() && !FDataLink.IsModified()) {
        ds->Cancel();
        return;
    }
    try {
        FDataLink.UpdateData();
    } catch (...) {
        if (isVisible() && isEnabled())
            setFocus();
        throw;
    }
}

#include "moc_zqdbgridedit.cpp"
