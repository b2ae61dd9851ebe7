/*
 * Builds a string grid on Qt's table view, with fixed cells shown as headers and in-place editors
 * of several styles. Public coordinates are column, then row, and count the fixed cells;
 * TzqGridModel subtracts the fixed counts to get view indexes. Typed text runs from the editor's
 * textChanged through SetEditText into the model, whose dataChanged returns to the editor, where
 * Open ends the circle. An open editor sees keys first and hands those that leave the cell to the
 * grid. Save takes a snapshot, against which the IsChanged methods compare.
 */
#include "controls/zqgrid.h"

#include "controls/zqcolfit.h"
#include "controls/zqstdctl.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QValidator>
#include <stdexcept>

// The cells of a TzqStringGrid. The view shows the data cells; a fixed row is the header, a fixed
// column the row header.
class TzqGridModel : public QAbstractTableModel {
public:
    explicit TzqGridModel(TzqStringGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

    // Both lists may be shorter than the column count, or differ in length: they grow when a cell
    // is written, and reading past their end gives an empty text or 0.
    struct Row {
        QStringList texts;
        QList<qintptr> objects;
    };
    // Storage may hold rows beyond the row count: cells written there show when it grows.
    std::vector<Row> rows;
    // These counts include the fixed cells: 5 rows with 1 fixed make a rowCount() of 4.
    int nCols = 5;
    int nRows = 5;
    int nFixedCols = 1;
    int nFixedRows = 1;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : nRows - nFixedRows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : nCols - nFixedCols; }

    int gridCol(const QModelIndex& index) const { return index.column() + nFixedCols; }
    int gridRow(const QModelIndex& index) const { return index.row() + nFixedRows; }

    QString cell(int col, int row) const
    {
        return row >= 0 && row < int(rows.size()) ? rows[row].texts.value(col) : QString();
    }

    qintptr object(int col, int row) const
    {
        return row >= 0 && row < int(rows.size()) ? rows[row].objects.value(col) : 0;
    }

    // Expects a row that is not negative; the setters check that first. The reference holds until
    // the storage is resized again.
    Row& ensure(int row)
    {
        if (row >= int(rows.size()))
            rows.resize(row + 1);
        return rows[row];
    }

    void setCell(int col, int row, const QString& text)
    {
        // Only negative indexes are refused. A cell beyond the present counts is stored without
        // complaint.
        if (col < 0 || row < 0)
            throw std::out_of_range("grid index out of range");
        Row& r = ensure(row);
        if (r.texts.size() <= col)
            r.texts.resize(col + 1);
        r.texts[col] = text;
        changed(col, row);
    }

    // Sends no change signal, because objects are not displayed.
    void setObject(int col, int row, qintptr object)
    {
        if (col < 0 || row < 0)
            throw std::out_of_range("grid index out of range");
        Row& r = ensure(row);
        if (r.objects.size() <= col)
            r.objects.resize(col + 1);
        r.objects[col] = object;
    }

    // Translates a grid cell into the signal its place needs. With one fixed row and column, cell
    // (3, 2) is model row 1, column 2; cell (3, 0) is section 2 of the horizontal header; the
    // corner (0, 0) belongs to neither header and sends nothing.
    void changed(int col, int row)
    {
        if (row < nFixedRows) {
            if (col >= nFixedCols)
                emit headerDataChanged(Qt::Horizontal, col - nFixedCols, col - nFixedCols);
        } else if (col < nFixedCols) {
            emit headerDataChanged(Qt::Vertical, row - nFixedRows, row - nFixedRows);
        } else if (row < nRows && col < nCols) {
            const QModelIndex i = index(row - nFixedRows, col - nFixedCols);
            emit dataChanged(i, i);
        }
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const int col = gridCol(index);
        const TzqGridEditStyle style = grid_->EditStyles(col);
        // Check-box columns give no display text, or the stored "1" would be painted beside the
        // box. EditRole still returns it.
        const bool check = style == geCheckBox || style == geViewCheckBox;
        if (role == Qt::EditRole || (role == Qt::DisplayRole && !check))
            return cell(col, gridRow(index));
        return QVariant();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QVariant();
        if (orientation == Qt::Horizontal)
            return nFixedRows ? QVariant(cell(section + nFixedCols, 0)) : QVariant();
        return nFixedCols ? QVariant(cell(0, section + nFixedRows)) : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (grid_->Editable(gridCol(index)))
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        // Goes through the grid instead of setCell, so that the signals around an edit are sent.
        grid_->SetEditText(gridCol(index), gridRow(index), value.toString());
        return true;
    }

    void setRowCount(int count)
    {
        // At least one row remains. When the count would leave no data row, the fixed row is given
        // up first, in a reset because all view indexes shift: from 5 rows with 1 fixed to a count
        // of 1, the old header becomes data row 0 and rows 1 to 4 are removed.
        count = std::max(count, 1);
        if (count <= nFixedRows)
            reset([&] { nFixedRows = count - 1; });
        if (count > nRows) {
            // The bounds are inclusive view rows: growing from 5 to 8 with 1 fixed row announces
            // rows 4 to 6.
            beginInsertRows(QModelIndex(), nRows - nFixedRows, count - 1 - nFixedRows);
            nRows = count;
            endInsertRows();
        } else if (count < nRows) {
            beginRemoveRows(QModelIndex(), count - nFixedRows, nRows - 1 - nFixedRows);
            nRows = count;
            // Cut along with the count, so that removed texts do not come back when the grid grows
            // again.
            if (int(rows.size()) > count)
                rows.resize(count);
            endRemoveRows();
        }
    }

    // Follows the steps of setRowCount, but has to trim the two lists of each stored row one by
    // one.
    void setColCount(int count)
    {
        count = std::max(count, 1);
        if (count <= nFixedCols)
            reset([&] { nFixedCols = count - 1; });
        if (count > nCols) {
            beginInsertColumns(QModelIndex(), nCols - nFixedCols, count - 1 - nFixedCols);
            nCols = count;
            endInsertColumns();
        } else if (count < nCols) {
            beginRemoveColumns(QModelIndex(), count - nFixedCols, nCols - 1 - nFixedCols);
            nCols = count;
            for (Row& r : rows) {
                if (r.texts.size() > count)
                    r.texts.resize(count);
                if (r.objects.size() > count)
                    r.objects.resize(count);
            }
            endRemoveColumns();
        }
    }

    // Takes an index from nFixedRows to nRows, the latter appending; TzqStringGrid::InsertRow
    // clamps it.
    void insertRow(int index)
    {
        beginInsertRows(QModelIndex(), index - nFixedRows, index - nFixedRows);
        // The row appended at the end is emptied and moved to index.
        ensure(nRows) = Row();
        // Shifts index to nRows by one place without copying texts: with index 2 and 4 rows, A B C
        // D and the empty row become A B, the empty row, C D. Storage behind that is left where it
        // is.
        std::rotate(rows.begin() + index, rows.begin() + nRows, rows.begin() + nRows + 1);
        ++nRows;
        endInsertRows();
    }

    void deleteRow(int index)
    {
        beginRemoveRows(QModelIndex(), index - nFixedRows, index - nFixedRows);
        // The storage may end before the row count; such a row has nothing to erase, yet still
        // leaves the count.
        if (index < int(rows.size()))
            rows.erase(rows.begin() + index);
        --nRows;
        endRemoveRows();
    }

    void insertCol(int index)
    {
        beginInsertColumns(QModelIndex(), index - nFixedCols, index - nFixedCols);
        for (Row& r : rows) {
            // A list that ends before index needs no gap, since its missing cells read as empty
            // wherever they stand.
            if (r.texts.size() > index)
                r.texts.insert(index, QString());
            if (r.objects.size() > index)
                r.objects.insert(index, 0);
        }
        ++nCols;
        endInsertColumns();
    }

    void moveRow(int from, int to)
    {
        // Qt wants the row before which the moved one lands, in the numbering before the move, so
        // a move down needs one more. From 1 to 3 with 1 fixed row gives source 0 and destination
        // 3. The caller must rule out equal indexes, which Qt refuses.
        beginMoveRows(QModelIndex(), from - nFixedRows, from - nFixedRows, QModelIndex(),
                      (to > from ? to + 1 : to) - nFixedRows);
        // Either row may lie beyond the storage, which grows lazily. After the erase, begin() + to
        // is already the row's final place, so no correction is needed below.
        ensure(nRows - 1);
        Row moved = std::move(rows[from]);
        rows.erase(rows.begin() + from);
        rows.insert(rows.begin() + to, std::move(moved));
        endMoveRows();
    }

    // For changes that shift the meaning of the indexes. A reset makes the view lose its current
    // cell, which is why the grid's methods set one again afterwards.
    void reset(const std::function<void()>& change)
    {
        beginResetModel();
        change();
        endResetModel();
    }

private:
    TzqStringGrid* grid_;
};

// Creates the cell editors, draws check-box cells, and leaves every key of an editor to the
// editor itself, which knows the grid's rules.
class TzqGridDelegate : public QStyledItemDelegate {
public:
    explicit TzqGridDelegate(TzqStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // The grid keeps the pointer so that HideEditor and EnterKey can reach the editor; the
        // view decides when it closes.
        auto* editor = new TzqInplaceEditor(grid_, grid_->EditStyles(grid_->FModel->gridCol(index)), parent);
        grid_->FEditor = editor;
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The view calls this on opening and again when the edited cell changes; Open tells the
        // two cases apart.
        static_cast<TzqInplaceEditor*>(editor)->Open(grid_->FModel->gridCol(index), grid_->FModel->gridRow(index),
                                                     index.data(Qt::EditRole).toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Writes without comparing, so a commit sends the grid's edit signals even when the cell
        // already holds the text.
        model->setData(index, static_cast<TzqInplaceEditor*>(editor)->text(), Qt::EditRole);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int col = grid_->FModel->gridCol(index);
        const int row = grid_->FModel->gridRow(index);
        const TzqGridEditStyle style = grid_->EditStyles(col);
        if (style == geCheckBox || style == geViewCheckBox) {
            // The style draws background, selection and focus first, with no text as the model
            // gives none; the box comes on top.
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            grid_->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, grid_);
            grid_->DrawCheck(painter, col, row, option.rect, true);
        } else {
            QStyledItemDelegate::paint(painter, option, index);
        }
        // Handlers of OnDrawCell paint over the finished cell. The save and restore keep their
        // pens, brushes and clipping from reaching the next cell.
        painter->save();
        emit grid_->OnDrawCell(col, row, painter, option.rect, option.state);
        painter->restore();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The base filter would take Tab, Enter and Escape for itself. Other events still go to
        // it, among them the loss of focus, on which it commits and closes.
        if (e->type() == QEvent::KeyPress)
            return false;
        return QStyledItemDelegate::eventFilter(watched, e);
    }

private:
    TzqStringGrid* grid_;
};

// TzqDropDownList

TzqDropDownList::TzqDropDownList(QLineEdit* owner) : QListWidget(owner), FOwner(owner)
{
    setWindowFlags(Qt::Popup);
    connect(this, &QListWidget::itemClicked, this, [this] { CloseUp(true); });
}

QIcon TzqDropDownList::ButtonIcon(QWidget* w, bool ellipsis)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    if (ellipsis) {
        p.setPen(w->palette().color(QPalette::Text));
        p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("..."));
    } else {
        // Drawn by the widget's style, so the arrow matches the other controls. The icon is a
        // finished picture and does not follow a later change of style or palette.
        QStyleOption option;
        option.initFrom(w);
        option.rect = QRect(3, 4, 10, 8);
        w->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &p, w);
    }
    return QIcon(pixmap);
}

void TzqDropDownList::DropDown(const QStringList& items, int rows)
{
    clear();
    addItems(items);
    // Marks the entry equal to the owner's text, ignoring case; of several, the last one wins.
    for (int i = 0; i < count(); ++i)
        if (item(i)->text().compare(FOwner->text(), Qt::CaseInsensitive) == 0)
            setCurrentRow(i);
    // The inner max keeps the upper bound at 1 or more, as std::clamp requires. With rows 20, 3
    // items show 3 rows, 50 items 20, and an empty list still 1, whose height then comes from the
    // owner's font.
    const int shown = std::clamp(int(count()), 1, std::max(rows, 1));
    const int frame = 2 * frameWidth();
    const int height = shown * std::max(sizeHintForRow(0), FOwner->fontMetrics().height()) + frame;
    const int width = std::max(FOwner->width(), sizeHintForColumn(0) + frame + 20);
    // The list is a top-level window, so its place just below the owner is given in screen
    // coordinates.
    setGeometry(QRect(FOwner->mapToGlobal(QPoint(0, FOwner->height())), QSize(width, height)));
    show();
    setFocus();
}

void TzqDropDownList::CloseUp(bool accept)
{
    // Ends a repeated call, so that OnCloseUp runs once for each closing.
    if (!isVisible())
        return;
    const int index = currentRow();
    hide();
    // The focus returns before the callback, which may therefore change and select the owner's
    // text as if the list had never been open. The index can be -1 when nothing is current; the
    // callback has to check it.
    FOwner->setFocus();
    if (OnCloseUp)
        OnCloseUp(accept, index);
}

void TzqDropDownList::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        CloseUp(true);
    else if (e->key() == Qt::Key_Escape)
        CloseUp(false);
    else
        QListWidget::keyPressEvent(e);
}

// ---------------------------------------------------------------------------------------------
// TzqInplaceEditor

namespace {

class TUpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // The line edit takes over the changed input, so letters turn to capitals as they are
        // typed. Nothing is ever rejected.
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

// Turning it on twice keeps the validator in place; turning it off removes whichever validator is
// set. The editor is the validator's parent and frees it.
void SetEditorUpperCase(TzqInplaceEditor* editor, bool upper)
{
    if (!upper)
        editor->setValidator(nullptr);
    else if (!dynamic_cast<const TUpperCaseValidator*>(editor->validator()))
        editor->setValidator(new TUpperCaseValidator(editor));
}

TzqInplaceEditor::TzqInplaceEditor(TzqStringGrid* grid, TzqGridEditStyle style, QWidget* parent)
    : QLineEdit(parent), FGrid(grid), FStyle(style)
{
    setFrame(false);
    if (style == geDropList)
        setReadOnly(true); // only the list's entries
    // The ellipsis button has no action of its own: its click is passed on as the grid's
    // OnEditButtonClick signal. The pick styles get an arrow that opens the list instead.
    if (style == geEllipsis) {
        QAction* button = addAction(TzqDropDownList::ButtonIcon(this, true), QLineEdit::TrailingPosition);
        connect(button, &QAction::triggered, grid, &TzqStringGrid::OnEditButtonClick);
    } else if (PickStyle()) {
        QAction* button = addAction(TzqDropDownList::ButtonIcon(this, false), QLineEdit::TrailingPosition);
        connect(button, &QAction::triggered, this, &TzqInplaceEditor::DropDown);
    }
    // What is typed reaches the cell at once.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        // FOpened keeps Open's own setText from being written to a cell, and the comparison stops
        // the echo when a changed cell updates the editor.
        if (FOpened && text != FGrid->Cells(FCol, FRow))
            FGrid->SetEditText(FCol, FRow, text);
    });
}

void TzqInplaceEditor::Open(int col, int row, const QString& text)
{
    if (FOpened && col == FCol && row == FRow) {
        // The cell changed under the editor (each typed change comes back this way).
        if (text != this->text())
            setText(text);
        return;
    }
    // Off while the cell and text are exchanged: with FOpened still set, setText would write the
    // new text back as if typed.
    FOpened = false;
    FCol = col;
    FRow = row;
    // Kept for Escape, because typing overwrites the cell at once.
    FOriginal = text;
    setText(text);
    FOpened = true;
    selectAll();
    // Sent last, so that a handler finds the cell set and the text loaded, and can adjust the
    // editor.
    emit FGrid->OnShowEditor(FGrid, col, row, this);
}

// Usually finds both equal, as textChanged has already written the text; the test then spares the
// edit signals.
void TzqInplaceEditor::InputComplite()
{
    if (text() != FGrid->Cells(FCol, FRow))
        FGrid->SetEditText(FCol, FRow, text());
}

bool TzqInplaceEditor::ListVisible() const
{
    return FList && FList->isVisible();
}

void TzqInplaceEditor::DropDown()
{
    if (!PickStyle() || ListVisible())
        return;
    if (!FList) {
        FList = new TzqDropDownList(this);
        FList->OnCloseUp = [this](bool accept, int index) {
            if (accept && index >= 0) {
                // setText writes the choice into the cell through textChanged, so the cell is up
                // to date when OnSelectListItems is sent. That signal comes even if the chosen
                // text was there before.
                setText(FList->item(index)->text());
                selectAll();
                emit FGrid->OnSelectListItems(FGrid, FCol, FRow, index);
            }
        };
    }
    QStringList items;
    // On false this editor no longer exists, and not even FList may be touched.
    if (PickList(items))
        FList->DropDown(items, 20);
}

bool TzqInplaceEditor::PickList(QStringList& items)
{
    // A window may read the list from the server: the wait, or the box of a failed read, runs an
    // event loop in which the grid can close this editor and free it.
    const QPointer<TzqInplaceEditor> alive(this);
    // items belongs to the caller, so it can be filled even when the editor has gone in the
    // meantime; no member is used after this line.
    items = FGrid->PickListItems(FCol, FRow);
    return alive;
}

void TzqInplaceEditor::CloseUp(bool accept)
{
    if (ListVisible())
        FList->CloseUp(accept);
}

// The list is a window of its own, which neither hides nor closes with the editor. Closing it
// hands the focus back through the editor's window, so it goes while the editor is still whole.
TzqInplaceEditor::~TzqInplaceEditor()
{
    delete FList;
}

void TzqInplaceEditor::hideEvent(QHideEvent* e)
{
    // Hidden directly, not by CloseUp, which would move the focus to the vanishing editor and run
    // the callback.
    if (FList)
        FList->hide();
    QLineEdit::hideEvent(e);
}

bool TzqInplaceEditor::event(QEvent* e)
{
    // Tab is a key of the grid, not a move of the focus out of the editor.
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Called by hand, because QWidget's event handling would turn Tab into a focus change.
            // The call may close this editor, so only the key event is used afterwards.
            keyPressEvent(key);
            key->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

// The first item of the pick list that begins with what was typed (ignoring case) fills the
// editor, the part not typed selected.
bool TzqInplaceEditor::TypeAhead(const QKeyEvent* e)
{
    const QString typed = e->text();
    // Lets through a single printable character without Ctrl or Alt; cursor keys, Backspace and
    // shortcuts go on to the line edit.
    if (typed.size() != 1 || !typed[0].isPrint() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // The selected rest came from the last completion and does not count as typed. With Beijing
    // and Berlin in the list, "b" and "e" give "Beijing" with "ijing" selected; "r" then makes
    // "Ber" and fills in "Berlin" with "lin" selected.
    const QString wanted = (hasSelectedText() ? text().left(selectionStart()) : text()) + typed;
    QStringList items;
    if (!PickList(items))
        return true; // the editor is gone: nothing is left to type into
    for (const QString& item : items) {
        if (item.startsWith(wanted, Qt::CaseInsensitive)) {
            setText(item);
            setSelection(int(wanted.size()), int(item.size() - wanted.size()));
            return true;
        }
    }
    // With no match the line edit handles the key itself: a plain pick style inserts it, while
    // geDropList, being read-only, ignores it.
    return false;
}

void TzqInplaceEditor::keyPressEvent(QKeyEvent* e)
{
    const bool access = FGrid->GridMode() == geAccess;
    // True right after opening, as Open selects the text. An empty editor has no selection and is
    // covered by the cursor test at the arrow keys.
    const bool allSelected = hasSelectedText() && selectedText().size() == text().size();
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        FGrid->EnterKey(e->modifiers() & Qt::ShiftModifier);
        return;
    case Qt::Key_Escape:
        if (access) {
            InputComplite();
        } else {
            // The typed text is already in the cell, so reverting the editor alone would not be
            // enough: setText writes the original back through textChanged before the closing.
            setText(FOriginal);
            FGrid->closeEditor(this, QAbstractItemDelegate::RevertModelCache);
        }
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (access)
            InputComplite();
        // With goTabs the grid moves to another cell. Otherwise the editor closes first and the
        // focus leaves the grid, seen from the grid itself and not from the editor inside it.
        if (FGrid->Options() & goTabs) {
            FGrid->keyPressEvent(e);
        } else {
            const bool forward = e->key() == Qt::Key_Tab && !(e->modifiers() & Qt::ShiftModifier);
            FGrid->HideEditor();
            FGrid->focusNextPrevChild(forward);
        }
        return;
    case Qt::Key_Down:
        // In geAccess mode plain Down changes the row and Alt+Down opens the list; in the other
        // modes Down opens it at once. Without a list the key falls through to the row moves.
        if (PickStyle() && (!access || (e->modifiers() & Qt::AltModifier))) {
            DropDown();
            return;
        }
        [[fallthrough]];
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (access)
            InputComplite();
        FGrid->keyPressEvent(e);
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (access)
            InputComplite();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // An arrow leaves the cell only at the text's edge: Left with the cursor at 0, Right at
        // the end. With the whole text selected it leaves at once, so a freshly opened editor does
        // not hold up movement through the grid.
        const int edge = e->key() == Qt::Key_Left ? 0 : int(text().size());
        if (allSelected || (!hasSelectedText() && cursorPosition() == edge)) {
            if (access)
                InputComplite();
            FGrid->keyPressEvent(e);
            return;
        }
        break;
    }
    default:
        if (PickStyle() && TypeAhead(e))
            return;
    }
    QLineEdit::keyPressEvent(e);
}

// TzqStringGrid

TzqStringGrid::TzqStringGrid(QWidget* parent) : QTableView(parent), FModel(new TzqGridModel(this))
{
    // One style for each column, fixed ones included; SetColCount and InsertCol keep the two in
    // step.
    FEditStyles.resize(FModel->nCols, geSimple);
    setModel(FModel);
    KeepColumnsFitted(this, horizontalHeader());
    setItemDelegate(new TzqGridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(4);
    horizontalHeader()->setDefaultSectionSize(64);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setMinimumSectionSize(4);
    verticalHeader()->setDefaultSectionSize(24);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The members' initial options take effect in the view only through this call, which sets
    // triggers, selection and header behaviour.
    SetOptions(FOptions);
    setCurrentIndex(FModel->index(0, 0));
}

TzqStringGrid::~TzqStringGrid() = default;

int TzqStringGrid::ColCount() const
{
    return FModel->nCols;
}

void TzqStringGrid::SetColCount(int count)
{
    // The model may raise the count to 1 or give up the fixed column, so the styles and header
    // visibility below go by its values, not by the argument.
    FModel->setColCount(count);
    FEditStyles.resize(FModel->nCols, geSimple);
    horizontalHeader()->setVisible(FModel->nFixedRows > 0);
    verticalHeader()->setVisible(FModel->nFixedCols > 0);
    // Removing the current column, or the reset that drops the fixed one, can leave no current
    // cell.
    if (!currentIndex().isValid())
        setCurrentIndex(FModel->index(0, 0));
}

int TzqStringGrid::RowCount() const
{
    return FModel->nRows;
}

void TzqStringGrid::SetRowCount(int count)
{
    FModel->setRowCount(count);
    horizontalHeader()->setVisible(FModel->nFixedRows > 0);
    if (!currentIndex().isValid())
        setCurrentIndex(FModel->index(0, 0));
}

int TzqStringGrid::FixedCols() const
{
    return FModel->nFixedCols;
}

void TzqStringGrid::SetFixedCols(int count)
{
    // At most one column can be fixed, and one data column must remain: 3 becomes 1, and with a
    // single column the result is 0.
    count = std::clamp(count, 0, std::min(1, ColCount() - 1));
    FModel->reset([&] { FModel->nFixedCols = count; });
    verticalHeader()->setVisible(count > 0);
    setCurrentIndex(FModel->index(0, 0));
}

int TzqStringGrid::FixedRows() const
{
    return FModel->nFixedRows;
}

void TzqStringGrid::SetFixedRows(int count)
{
    count = std::clamp(count, 0, std::min(1, RowCount() - 1));
    FModel->reset([&] { FModel->nFixedRows = count; });
    horizontalHeader()->setVisible(count > 0);
    setCurrentIndex(FModel->index(0, 0));
}

int TzqStringGrid::ColWidths(int col) const
{
    // The fixed column is the vertical header, whose width stands in for a column width;
    // SetColWidths makes the same split.
    return col < FixedCols() ? verticalHeader()->width() : columnWidth(col - FixedCols());
}

void TzqStringGrid::SetColWidths(int col, int width)
{
    if (col < FixedCols())
        verticalHeader()->setFixedWidth(width);
    else
        setColumnWidth(col - FixedCols(), width);
}

void TzqStringGrid::SetDefaultColWidth(int width)
{
    horizontalHeader()->setDefaultSectionSize(width);
}

void TzqStringGrid::SetDefaultRowHeight(int height)
{
    verticalHeader()->setDefaultSectionSize(height);
}

QString TzqStringGrid::Cells(int col, int row) const
{
    return FModel->cell(col, row);
}

void TzqStringGrid::SetCells(int col, int row, const QString& text)
{
    FModel->setCell(col, row, text);
}

qintptr TzqStringGrid::Objects(int col, int row) const
{
    return FModel->object(col, row);
}

void TzqStringGrid::SetObjects(int col, int row, qintptr object)
{
    FModel->setObject(col, row, object);
}

QStringList TzqStringGrid::Cols(int col) const
{
    QStringList texts;
    for (int row = 0; row < RowCount(); ++row)
        texts << Cells(col, row);
    return texts;
}

int TzqStringGrid::ColIndexOf(int col, const QString& text) const
{
    // Starts at row 0, so a header title can match too. The first hit counts.
    for (int row = 0; row < RowCount(); ++row)
        if (Cells(col, row).compare(text, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

QStringList TzqStringGrid::Rows(int row) const
{
    // A row that holds exactly the grid's columns is shared, not copied: a storage frame reads
    // and saves tens of thousands of rows at a time.
    QStringList texts = row >= 0 && row < int(FModel->rows.size()) ? FModel->rows[size_t(row)].texts : QStringList();
    // Pads a short row with empty texts. The resize detaches this copy, so the model's own row
    // stays as it is.
    if (texts.size() != ColCount())
        texts.resize(ColCount());
    return texts;
}

QStringList TzqStringGrid::Header() const
{
    return Rows(0);
}

void TzqStringGrid::SetHeader(const QStringList& titles)
{
    // Titles missing from the list clear their cells and surplus ones are ignored. Column 0 takes
    // the first title even when it is fixed.
    for (int col = 0; col < ColCount(); ++col)
        SetCells(col, 0, titles.value(col));
}

QModelIndex TzqStringGrid::IndexOf(int col, int row) const
{
    // Fixed cells and cells outside the grid give an invalid index, on which FocusCell relies.
    return FModel->index(row - FixedRows(), col - FixedCols());
}

int TzqStringGrid::Col() const
{
    // Without a current cell the first data column is reported.
    return (currentIndex().isValid() ? currentIndex().column() : 0) + FixedCols();
}

int TzqStringGrid::Row() const
{
    return (currentIndex().isValid() ? currentIndex().row() : 0) + FixedRows();
}

void TzqStringGrid::SetCol(int col)
{
    FocusCell(col, Row());
}

void TzqStringGrid::SetRow(int row)
{
    FocusCell(Col(), row);
}

void TzqStringGrid::FocusCell(int col, int row)
{
    const QModelIndex index = IndexOf(col, row);
    // setCurrentIndex asks no handler, so the question has to come first. Staying on the same cell
    // sends no OnSelectCell.
    if (!index.isValid() || index == currentIndex() || !CanSelect(index))
        return;
    setCurrentIndex(index);
}

bool TzqStringGrid::CanSelect(const QModelIndex& index)
{
    // Handlers refuse by clearing the flag, which is passed to the signal; with none connected the
    // cell can be selected.
    bool canSelect = true;
    emit OnSelectCell(FModel->gridCol(index), FModel->gridRow(index), canSelect);
    return canSelect;
}

void TzqStringGrid::SetOptions(TGridOptions options)
{
    FOptions = options;
    // Selecting whole rows rules out editing, even with goEditing set.
    const bool editing = (options & goEditing) && !(options & goRowSelect);
    // No editing on a click of the current cell: the view would wait a double-click time for it,
    // and keys typed meanwhile would be lost.
    setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed
                            : QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(options & goTabs);
    setSelectionBehavior(options & goRowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    horizontalHeader()->setSectionResizeMode(options & goColSizing ? QHeaderView::Interactive : QHeaderView::Fixed);
    // An editor left open would outlast the right to edit. A permanent editor opens only while the
    // focus is in the grid; otherwise focusInEvent opens it later.
    if (!editing)
        HideEditor();
    else if ((options & goAlwaysShowEditor) && HasFocusWithin())
        ShowEditor();
}

bool TzqStringGrid::EditorMode() const
{
    return state() == QAbstractItemView::EditingState;
}

void TzqStringGrid::SetEditorMode(bool open)
{
    open ? ShowEditor() : HideEditor();
}

void TzqStringGrid::SetGridMode(TzqGridEditorMode mode)
{
    if (mode == FGridMode)
        return;
    FGridMode = mode;
    // Leaving geAccess clears goAlwaysShowEditor even if it had been set through SetOptions.
    SetOptions(mode == geAccess ? FOptions | goAlwaysShowEditor : FOptions & ~TGridOptions(goAlwaysShowEditor));
}

TzqGridEditStyle TzqStringGrid::EditStyles(int col) const
{
    return col >= 0 && col < int(FEditStyles.size()) ? FEditStyles[col] : geSimple;
}

void TzqStringGrid::SetEditStyles(int col, TzqGridEditStyle style)
{
    // Unknown columns are ignored. An open editor keeps the style it was built with.
    if (col < 0 || col >= int(FEditStyles.size()))
        return;
    FEditStyles[col] = style;
    viewport()->update();
}

void TzqStringGrid::SetFlatCheckBox(bool value)
{
    FFlatCheckBox = value;
    viewport()->update();
}

bool TzqStringGrid::Editable(int col) const
{
    const TzqGridEditStyle style = EditStyles(col);
    // Check-box columns are never edited in place: their value changes by ToggleCheck or
    // SetChecked.
    return (FOptions & goEditing) && !(FOptions & goRowSelect) && style != geCheckBox && style != geViewCheckBox;
}

bool TzqStringGrid::HasFocusWithin() const
{
    const QWidget* focus = QApplication::focusWidget();
    // An open cell editor counts as within. A drop-down list does not, since isAncestorOf stops at
    // window borders.
    return focus && (focus == this || isAncestorOf(focus));
}

void TzqStringGrid::ShowEditor()
{
    const QModelIndex index = currentIndex();
    if (index.isValid() && Editable(FModel->gridCol(index)) && !EditorMode())
        edit(index);
}

void TzqStringGrid::HideEditor()
{
    if (EditorMode() && FEditor) {
        // Committed before closing, as NoHint by itself saves nothing.
        commitData(FEditor);
        closeEditor(FEditor, QAbstractItemDelegate::NoHint);
    }
}

void TzqStringGrid::EnterKey(bool shift)
{
    switch (FGridMode) {
    case geAccess:
        if (EditorMode())
            FEditor->InputComplite();
        // Enter moves right and stops at the last column; Shift makes no difference in this mode.
        if (Col() < ColCount() - 1)
            SetCol(Col() + 1);
        return;
    case geExcel:
        // Simple columns move down, or up with Shift, and stop at the first and last data row. The
        // other styles leave the switch and open or close their editor, as in geNormal.
        if (EditStyles(Col()) == geSimple) {
            HideEditor();
            if (shift && Row() > FixedRows())
                SetRow(Row() - 1);
            else if (!shift && Row() < RowCount() - 1)
                SetRow(Row() + 1);
            return;
        }
        break;
    case geNormal:
        break;
    }
    EditorMode() ? HideEditor() : ShowEditor();
}

QStringList TzqStringGrid::PickListItems(int col, int row)
{
    QStringList items;
    // Handlers fill the list in place; with none the list stays empty.
    emit OnGetPickListitems(col, row, items);
    return items;
}

void TzqStringGrid::SetEditText(int col, int row, const QString& value)
{
    // Editors and check boxes both write through here. A handler of the first signal can still
    // read the old text with Cells, that of the second finds the new one. SetCells alone sends
    // neither.
    emit OnBeforeSetEditText(col, row, value);
    SetCells(col, row, value);
    emit OnSetEditText(col, row, value);
}

void TzqStringGrid::Save()
{
    // Fixed rows are part of the snapshot. Its texts share their data with the model until one
    // side changes, so saving stays cheap.
    FSaveRowCount = RowCount();
    FSaveRows.resize(FSaveRowCount);
    for (int row = 0; row < FSaveRowCount; ++row) {
        FSaveRows[row].texts = Rows(row);
        FSaveRows[row].objects.clear();
        for (int col = 0; col < ColCount(); ++col)
            FSaveRows[row].objects << Objects(col, row);
    }
}

bool TzqStringGrid::IsChanged() const
{
    // Differing counts settle it without comparing texts. Objects are saved but take no part in
    // the comparison.
    if (RowCount() != FSaveRowCount)
        return true;
    for (int row = 0; row < RowCount(); ++row)
        if (IsChangedRow(row))
            return true;
    return false;
}

bool TzqStringGrid::IsChangedRow(int row) const
{
    // A missing row reads as an empty string. A blank row of 3 columns joins to two line breaks
    // and so differs from a missing one, while a blank row of a single column does not.
    const QString now = row >= 0 && row < RowCount() ? Rows(row).join(QStringLiteral("\r\n")) : QString();
    const QString saved = row >= 0 && row < FSaveRowCount ? FSaveRows[row].texts.join(QStringLiteral("\r\n")) : QString();
    return now != saved;
}

bool TzqStringGrid::IsChangedCol(int col) const
{
    // A column that cannot be compared counts as changed: outside the grid, absent from the
    // snapshot, or with another number of rows.
    if (RowCount() != FSaveRowCount || col < 0 || col >= ColCount() || FSaveRows.empty() ||
        col >= FSaveRows[0].texts.size())
        return true;
    for (int row = 0; row < RowCount(); ++row)
        if (Cells(col, row) != FSaveRows[row].texts.value(col))
            return true;
    return false;
}

bool TzqStringGrid::IsChangedCell(int col, int row) const
{
    // Cells outside the grid or the snapshot read as empty, so a new cell counts as changed only
    // once it holds text.
    const bool inGrid = col >= 0 && col < ColCount() && row >= 0 && row < RowCount();
    const bool inSnapshot = row >= 0 && row < FSaveRowCount && col >= 0;
    const QString now = inGrid ? Cells(col, row) : QString();
    const QString saved = inSnapshot ? FSaveRows[row].texts.value(col) : QString();
    return now != saved;
}

bool TzqStringGrid::IsNull(int col, int row) const
{
    return IsBlankText(Cells(col, row));
}

QString TzqStringGrid::SaveCells(int col, int row) const
{
    // Both indexes must lie in the snapshot; there is no empty default as with Cells.
    return FSaveRows.at(row).texts.at(col);
}

const QStringList& TzqStringGrid::SaveRows(int row) const
{
    // The reference lasts until the next Save, which refills the rows.
    return FSaveRows.at(row).texts;
}

QStringList TzqStringGrid::SaveCols(int col) const
{
    QStringList texts;
    for (int row = 0; row < FSaveRowCount; ++row)
        texts << FSaveRows[row].texts.value(col);
    return texts;
}

bool TzqStringGrid::Checked(int col, int row) const
{
    const TzqGridEditStyle style = EditStyles(col);
    return (style == geCheckBox || style == geViewCheckBox) && Cells(col, row) == QLatin1String("1");
}

void TzqStringGrid::SetChecked(int col, int row, bool value)
{
    const TzqGridEditStyle style = EditStyles(col);
    if (style == geCheckBox || style == geViewCheckBox)
        SetEditText(col, row, value ? QStringLiteral("1") : QString());
}

void TzqStringGrid::DrawCheck(QPainter* painter, int col, int row, const QRect& rect, bool enabled) const
{
    const int width = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    const int height = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    QStyleOptionButton box;
    box.initFrom(this);
    // Centres the box: one 16 pixels wide in a cell of 60 starts 22 from the left.
    box.rect = QRect(rect.left() + (rect.width() - width) / 2, rect.top() + (rect.height() - height) / 2, width, height);
    // 1 draws a tick and 2 the partial state; other numbers, and texts that are none, which toInt
    // turns into 0, draw an empty box.
    const int state = Cells(col, row).trimmed().toInt();
    box.state = (enabled ? QStyle::State_Enabled : QStyle::State_None) |
                (state == 1 ? QStyle::State_On : state == 2 ? QStyle::State_NoChange : QStyle::State_Off);
    painter->save();
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
    if (FFlatCheckBox) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(palette().color(QPalette::Base));
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size. The -1 here
        // and below keeps the two frames inside the box, the inner one a pixel further in.
        painter->drawRect(box.rect.adjusted(1, 1, -2, -2));
        painter->setPen(palette().color(QPalette::Dark));
        painter->drawRect(box.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

void TzqStringGrid::Clear()
{
    FModel->reset([this] {
        // Fixed cells keep their texts and objects. Cells are emptied first because one data row
        // outlives the cut below; columns and their styles stay.
        for (int row = FixedRows(); row < int(FModel->rows.size()); ++row) {
            TzqGridModel::Row& r = FModel->rows[row];
            for (int col = FixedCols(); col < r.texts.size(); ++col)
                r.texts[col].clear();
            for (int col = FixedCols(); col < r.objects.size(); ++col)
                r.objects[col] = 0;
        }
        FModel->nRows = FixedRows() + 1;
        if (int(FModel->rows.size()) > FModel->nRows)
            FModel->rows.resize(FModel->nRows);
    });
    setCurrentIndex(FModel->index(0, 0));
}

void TzqStringGrid::InsertRow(int index)
{
    // An index equal to RowCount() appends; the fixed row cannot be pushed down.
    FModel->insertRow(std::clamp(index, FixedRows(), RowCount()));
}

void TzqStringGrid::DeleteRow(int index)
{
    if (index < FixedRows() || index >= RowCount())
        return;
    const bool editing = EditorMode();
    // The editor commits on closing, so this must come before its row goes; afterwards the text
    // would land in the row that moved up.
    HideEditor();
    FModel->deleteRow(index);
    // The following row has moved to index and becomes current. After deleting the last row the
    // choice is left to the view.
    if (index < RowCount())
        SetRow(index);
    if (editing)
        ShowEditor();
}

void TzqStringGrid::InsertCol(int index)
{
    index = std::clamp(index, FixedCols(), ColCount());
    FModel->insertCol(index);
    // Moves the styles behind index along with their columns; without it each would apply one
    // column too far to the left.
    FEditStyles.insert(FEditStyles.begin() + index, geSimple);
    SetCol(index);
}

void TzqStringGrid::MoveRow(int fromIndex, int toIndex)
{
    const int first = FixedRows();
    // Fixed rows neither move nor give way, and OnRowMoved is sent only for a move that took
    // place.
    if (fromIndex == toIndex || fromIndex < first || toIndex < first || fromIndex >= RowCount() ||
        toIndex >= RowCount())
        return;
    FModel->moveRow(fromIndex, toIndex);
    emit OnRowMoved(fromIndex, toIndex);
}

void TzqStringGrid::copy()
{
    // While a cell is being edited, copying is the editor's business, which knows its own
    // selection.
    if (!EditorMode())
        QGuiApplication::clipboard()->setText(Cells(Col(), Row()));
}

void TzqStringGrid::ToggleCheck(const QModelIndex& index)
{
    const int col = FModel->gridCol(index);
    const int row = FModel->gridRow(index);
    // geViewCheckBox columns show a box but do not react to clicks or keys.
    if (EditStyles(col) == geCheckBox)
        SetChecked(col, row, !Checked(col, row));
}

void TzqStringGrid::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        EnterKey(e->modifiers() & Qt::ShiftModifier);
        e->accept();
        return;
    }
    if (e == QKeySequence::Copy && !EditorMode()) {
        copy();
        e->accept();
        return;
    }
    // A printable character toggles a check-box cell, the blank included.
    const QString text = e->text();
    if (text.size() == 1 && text[0] >= u' ' && text[0] <= u'~' && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        currentIndex().isValid())
        ToggleCheck(currentIndex());
    // Reached after a toggle as well. The base class opens an editor for a typed character
    // according to the edit triggers, and its cursor keys come back through moveCursor.
    QTableView::keyPressEvent(e);
}

void TzqStringGrid::mousePressEvent(QMouseEvent* e)
{
    const QModelIndex index = indexAt(e->position().toPoint());
    // Asked before the base class sees the press, as it would already make the cell current.
    // Pressing the current cell again asks nothing.
    if (index.isValid() && index != currentIndex() && !CanSelect(index)) {
        e->accept();
        return;
    }
    QTableView::mousePressEvent(e);
    // Compared after the base class has run, so a single click both selects a check-box cell and
    // toggles it, but only if the cell really became current.
    if (e->button() == Qt::LeftButton && index.isValid() && index == currentIndex())
        ToggleCheck(index);
}

// A quick second click on a check box toggles it again.
void TzqStringGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QModelIndex index = indexAt(e->position().toPoint());
    // Qt delivers the second press of a quick pair as a double click only; passing it on as a
    // press toggles the box again.
    if (e->button() == Qt::LeftButton && index.isValid() && EditStyles(FModel->gridCol(index)) == geCheckBox)
        mousePressEvent(e);
    else
        QTableView::mouseDoubleClickEvent(e);
}

void TzqStringGrid::focusInEvent(QFocusEvent* e)
{
    QTableView::focusInEvent(e);
    if (currentIndex().isValid()) {
        // The cell is current already, so the answer has no effect; the signal tells handlers
        // which cell has the focus.
        bool ignored = true;
        emit OnSelectCell(Col(), Row(), ignored);
    }
    if (EditorMode() && FEditor)
        emit OnShowEditor(this, Col(), Row(), FEditor);
    else if (FOptions & goAlwaysShowEditor)
        ShowEditor();
}

void TzqStringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base class first commits and closes the editor of the previous cell; only then can
    // ShowEditor open one on the new cell.
    QTableView::currentChanged(current, previous);
    if ((FOptions & goAlwaysShowEditor) && HasFocusWithin())
        ShowEditor();
}

QModelIndex TzqStringGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    // Returning the present cell makes a refused key move stand still, as mousePressEvent does for
    // a refused click.
    if (next.isValid() && next != currentIndex() && !CanSelect(next))
        return currentIndex();
    return next;
}

#include "moc_zqgrid.cpp"
