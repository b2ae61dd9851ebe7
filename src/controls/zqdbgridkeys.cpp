// The data grids' keys and mouse: moving between records and fields, selecting, deleting.
#include "controls/zqdbgrid.h"

#include "controls/zqdbgridpriv.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TGridKeyState

QScopeGuard<std::function<void()>> TGridKeyState::Scope(Qt::KeyboardModifiers shift, bool tab)
{
    // The earlier values are restored rather than cleared, so an action started inside another one
    // gives the outer action its own keys back. The caller must keep the returned guard in a named
    // variable, since a discarded one restores at once.
    const bool inAction = FInAction, savedTab = FTabKey;
    const Qt::KeyboardModifiers savedShift = FShift;
    FInAction = true;
    FShift = shift;
    FTabKey = tab;
    return QScopeGuard<std::function<void()>>([this, inAction, savedShift, savedTab] {
        FInAction = inAction;
        FShift = savedShift;
        FTabKey = savedTab;
    });
}

Qt::KeyboardModifiers TGridKeyState::Modifiers() const
{
    // During an action the modifiers passed to it count, not the keys physically held down. The
    // wheel, for example, passes none, so a held Ctrl does not affect its steps.
    return FInAction ? FShift : QGuiApplication::keyboardModifiers();
}

// ---------------------------------------------------------------------------------------------
// Navigation

bool TzqCustomDBGrid::LinkEof() const
{
    const TDataSet* ds = DataSet();
    if (ds->Eof())
        return true;
    // A record appended at the end counts as the end.
    return ds->State() == dsInsert && ds->RecNo() == ds->RecordCount() && ds->FetchedAll();
}

bool TzqCustomDBGrid::CanAppend() const
{
    return DataSet()->CanModify() && !FReadOnly && (FOptions & dgEditing);
}

void TzqCustomDBGrid::ClearSelection()
{
    // Clearing FSelecting makes the next step with Shift set a new anchor.
    if (FOptions & dgMultiSelect) {
        FBookmarks.Clear();
        FSelecting = false;
    }
}

void TzqCustomDBGrid::MoveBy(int distance)
{
    // Typed text belongs to the record that is still current, so it is handed over before the
    // move. MoveTo and MoveCol do the same.
    FDataLink.UpdateData();
    DataSet()->MoveBy(distance);
}

void TzqCustomDBGrid::MoveTo(int row)
{
    FDataLink.UpdateData();
    TDataSet* ds = DataSet();
    // Rows count from 0 and RecNo from 1, so row 4 is record 5. A move to the current record is
    // skipped.
    if (row != ds->RecNo() - 1)
        ds->SetRecNo(row + 1);
}

void TzqCustomDBGrid::SelectionStep(bool select, int direction, Qt::KeyboardModifiers shift)
{
    BeginUpdate();
    // The guard ends the update on the early exits too, including an exception from the data set.
    const auto unlock = qScopeGuard([this] { EndUpdate(); });
    TDataSet* ds = DataSet();
    bool addAfter = false;
    if ((FOptions & dgMultiSelect) && FDataLink.Active()) {
        if (select && (shift & Qt::ShiftModifier)) {
            // The first step with Shift makes the current record the anchor and selects it; the
            // record reached is added after the move. Down from record 5 thus selects 5 and 6.
            if (!FSelecting) {
                FSelectionAnchor = ds->GetBookmark();
                FBookmarks.SetCurrentRowSelected(true);
                FSelecting = true;
                addAfter = true;
            } else {
                // A step away from the anchor extends the selection, a step towards it shrinks it.
                // With anchor 5 and record 7 current, Up compares as 1, which equals -direction,
                // so 7 is deselected and 6 becomes current. At the anchor itself the comparison is
                // 0 and the selection grows.
                addAfter = ds->CompareBookmarks(ds->GetBookmark(), FSelectionAnchor) != -direction;
                if (!addAfter)
                    FBookmarks.SetCurrentRowSelected(false);
            }
        } else {
            ClearSelection();
        }
    }
    MoveBy(direction);
    if (addAfter)
        FBookmarks.SetCurrentRowSelected(true);
}

void TzqCustomDBGrid::RecordStep(int direction, bool select, Qt::KeyboardModifiers shift)
{
    TDataSet* ds = DataSet();
    // A new record without any input. Leaving it cancels it instead of keeping an empty record.
    const bool untouchedInsert = ds->State() == dsInsert && !ds->Modified() && !FDataLink.IsModified();
    if (direction > 0) {
        if (untouchedInsert) {
            // Already on an untouched record at the end: stopping here keeps repeated Down keys
            // from adding one empty record after another.
            if (LinkEof())
                return;
            ds->Cancel();
        } else {
            SelectionStep(select, 1, shift);
        }
        // Going down past the last record opens a new one, if the grid allows appending.
        if (LinkEof() && CanAppend())
            ds->Append();
    } else {
        // Here cancelling takes the place of the step; no further move is made.
        if (untouchedInsert && LinkEof())
            ds->Cancel();
        else
            SelectionStep(select, -1, shift);
    }
}

void TzqCustomDBGrid::TabStep(bool forward)
{
    BeginUpdate();
    const auto unlock = qScopeGuard([this] { EndUpdate(); });
    // Raw columns include the indicator. With an indicator offset of 1 and ColCount 4, the columns
    // are 1 to 3: forward from 3 goes to column 1 of the next record, backward from 1 to column 3
    // of the previous one.
    int col = FCol;
    const int original = col;
    for (;;) {
        col += forward ? 1 : -1;
        if (col >= ColCount()) {
            RecordStep(1, false, {});
            col = FIndicatorOffset;
        } else if (col < FIndicatorOffset) {
            RecordStep(-1, false, {});
            col = ColCount() - FIndicatorOffset;
        }
        // Back at the starting column, there is no other column to stop at. This ends the loop;
        // RecordStep has been called once by then, so with a single column Tab just changes the
        // record.
        if (col == original)
            return;
        if (TabStop(col - FIndicatorOffset)) {
            MoveCol(col, 0);
            return;
        }
    }
}

bool TzqCustomDBGrid::TabStop(int dataCol) const
{
    if (dataCol < 0 || dataCol >= int(FVisibleColumns.size()) || !FDataLink.Active())
        return false;
    const TColumn* c = FVisibleColumns[size_t(dataCol)];
    const TField* f = c->Field();
    // Tab stops at columns that are showing and accept input; read-only columns or fields are
    // passed over.
    return c->Showing() && !c->ReadOnly() && f && !f->ReadOnly();
}

void TzqCustomDBGrid::MoveCol(int rawCol, int direction)
{
    FDataLink.UpdateData();
    // The inner max keeps the upper bound from falling below the lower one when there are no
    // columns, a case std::clamp does not allow.
    rawCol = std::clamp(rawCol, FIndicatorOffset, std::max(ColCount() - 1, FIndicatorOffset));
    if (direction != 0) {
        // Columns of zero width are stepped over in the given direction. If none is left on that
        // side, the current column stays. Direction 0 takes the column as it is.
        while (rawCol >= FIndicatorOffset && rawCol < ColCount() &&
               ItemHeader()->sectionSize(rawCol - FIndicatorOffset) <= 0)
            rawCol += direction;
        if (rawCol < FIndicatorOffset || rawCol >= ColCount())
            return;
    }
    if (rawCol != FCol) {
        // OnColExit may itself call MoveCol. The flag keeps that inner call from raising the event
        // again.
        if (!FInColExit) {
            FInColExit = true;
            const auto reset = qScopeGuard([this] { FInColExit = false; });
            const int before = FCol;
            if (OnColExit)
                OnColExit();
            // The handler has already chosen another column, so this move is given up.
            if (FCol != before)
                return;
        }
        if (!(FOptions & dgAlwaysShowEditor))
            FEditor.Hide();
        // The column is changed before OnColEnter, so the handler sees the new one.
        FCol = rawCol;
        UpdateActive();
        if (OnColEnter)
            OnColEnter();
    }
    const Qt::KeyboardModifiers shift = FKeyState.Modifiers();
    // Without Shift the start of the column block follows the current column; with Shift it stays
    // and the end alone moves. From raw column 2, two Shift+Right steps give 1 to 3. With Tab,
    // Shift means backwards, so the block does not grow.
    if (!(shift & Qt::ShiftModifier) || FKeyState.Tab())
        FColStart = FCol - 1;
    FColEnd = FCol - 1;
    CopyWhole() = shift & Qt::ControlModifier;
    // The transposed grid selects the current record also with Ctrl.
    if (FDataLink.Active())
        FBookmarks.SetCurrentRowSelected(FTransposed || !(shift & Qt::ControlModifier));
    InvalidateGrid();
}

bool TzqCustomDBGrid::ConfirmDelete()
{
    // No selected record and one selected record get the same question.
    const QString text = FBookmarks.Count() < 2 ? QStringLiteral("Delete record?")
                                                : QStringLiteral("Delete all selected records?");
    if (!(FOptions & dgConfirmDelete))
        return true;
    // When a question is required but no hook is set, the answer is no and nothing is deleted.
    return zqdbgrid::confirmHook() && zqdbgrid::confirmHook()(text);
}

void TzqCustomDBGrid::DeleteRecords()
{
    TDataSet* ds = DataSet();
    // ConfirmDelete stands last, so the user is not asked about a deletion that could not take
    // place.
    if (FReadOnly || !ds || !ds->Active() || ds->IsEmpty() || !ds->CanModify() || !ConfirmDelete())
        return;
    if (FBookmarks.Count() == 0)
        ds->Delete();
    else
        FBookmarks.Delete();
}

void TzqCustomDBGrid::KeyDown(int key, Qt::KeyboardModifiers shift)
{
    TAutoCommitScope autoCommit(this);
    // MoveCol reads these modifiers through FKeyState. The Tab flag tells it that Shift gives a
    // direction and does not extend a selection.
    const auto restore = FKeyState.Scope(shift, key == Qt::Key_Tab);
    if (!FDataLink.Active())
        return;
    TDataSet* ds = DataSet();
    const bool ctrl = shift & Qt::ControlModifier;
    const bool rowSelect = FOptions & dgRowSelect;
    // In a right-to-left layout the keys are swapped before either switch, so the code below can
    // treat Left as the previous column.
    if (isRightToLeft() && (key == Qt::Key_Left || key == Qt::Key_Right))
        key = key == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left;
    // Keys that the transposed grid does not treat differently, such as Tab, Insert or Escape,
    // return false and continue below.
    if (FTransposed && KeyDownTransposed(key, shift))
        return;
    switch (key) {
    case Qt::Key_Up:
        // Ctrl+Up goes to the first record on the screen, not the first of the data set; that is
        // Ctrl+Home.
        if (ctrl) {
            ClearSelection();
            MoveTo(FirstRecordOnScreen());
        } else {
            RecordStep(-1, true, shift);
        }
        break;
    case Qt::Key_Down:
        if (ctrl) {
            ClearSelection();
            MoveTo(LastRecordOnScreen());
        } else {
            RecordStep(1, true, shift);
        }
        break;
    case Qt::Key_PageUp:
        ClearSelection();
        // A page is the number of visible rows: with 20 of them, PageUp moves 20 records back.
        if (ctrl)
            MoveTo(FirstRecordOnScreen());
        else
            MoveBy(-VisibleRowCount());
        break;
    case Qt::Key_PageDown:
        ClearSelection();
        if (ctrl)
            MoveTo(LastRecordOnScreen());
        else
            MoveBy(VisibleRowCount());
        break;
    case Qt::Key_Left:
        // When whole rows are selected there is no column to move to, so Left and Right step
        // through the records.
        if (ctrl)
            MoveCol(FIndicatorOffset, 1);
        else if (rowSelect)
            RecordStep(-1, false, shift);
        else
            MoveCol(FCol - 1, -1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ctrl) {
            // Ctrl+Right jumps to the last column with a width; Ctrl+Enter does nothing.
            if (key == Qt::Key_Right)
                MoveCol(ColCount() - 1, -1);
        } else if (rowSelect) {
            RecordStep(1, false, shift);
        } else {
            MoveCol(FCol + 1, 1);
        }
        break;
    case Qt::Key_Home:
        // With a single data column, moving to the first column would have no effect, so Home goes
        // to the first record, as it does with Ctrl or row selection.
        if (ctrl || ColCount() - FIndicatorOffset == 1 || rowSelect) {
            ClearSelection();
            // First and Last are called on the data set directly, without MoveBy, so the typed
            // text has to be handed over here.
            FDataLink.UpdateData();
            ds->First();
        } else {
            MoveCol(FIndicatorOffset, 1);
        }
        break;
    case Qt::Key_End:
        if (ctrl || ColCount() - FIndicatorOffset == 1 || rowSelect) {
            ClearSelection();
            FDataLink.UpdateData();
            FetchQuietly([ds] { ds->Last(); });
        } else {
            MoveCol(ColCount() - 1, -1);
        }
        break;
    case Qt::Key_Insert:
        if (!ctrl && ds->CanModify() && !FReadOnly && (FOptions & dgEditing)) {
            ClearSelection();
            FDataLink.UpdateData();
            ds->Insert();
        }
        break;
    case Qt::Key_Delete:
        // Delete without Ctrl does nothing in the grid; in the editor it deletes text.
        if (ctrl)
            DeleteRecords();
        break;
    case Qt::Key_Tab:
        if (!ctrl && !(shift & Qt::AltModifier))
            TabStep(!(shift & Qt::ShiftModifier));
        break;
    case Qt::Key_Escape:
        if (!ctrl) {
            // Resets the link without calling the data set's Cancel here, unlike
            // CancelPendingEdit.
            FDataLink.Reset();
            ClearSelection();
            if (!(FOptions & dgAlwaysShowEditor))
                FEditor.Hide();
        }
        break;
    case Qt::Key_F2:
        if (!ctrl)
            SetEditorMode(true);
        break;
    default: break;
    }
}

bool TzqCustomDBGrid::KeyDownTransposed(int key, Qt::KeyboardModifiers shift)
{
    // Records lie left and right, fields up and down.
    const bool ctrl = shift & Qt::ControlModifier;
    const bool rowSelect = FOptions & dgRowSelect;
    switch (key) {
    case Qt::Key_Left:
        if (ctrl)
            MoveTo(FirstRecordOnScreen());
        else
            RecordStep(-1, true, shift);
        return true;
    case Qt::Key_Right:
        if (ctrl)
            MoveTo(LastRecordOnScreen());
        else
            RecordStep(1, true, shift);
        return true;
    case Qt::Key_Up:
        // With row selection the field keys step through the records, as there is no single field
        // to move to.
        if (rowSelect) {
            RecordStep(-1, false, shift);
        } else if (ctrl) {
            ClearSelection();
            MoveCol(FIndicatorOffset, 1);
        } else {
            MoveCol(FCol - 1, -1);
        }
        return true;
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (rowSelect) {
            RecordStep(1, false, shift);
        } else if (ctrl) {
            // Ctrl+Enter is swallowed: returning true keeps it from reaching the switch in
            // KeyDown.
            if (key == Qt::Key_Down) {
                ClearSelection();
                MoveCol(ColCount() - 1, -1);
            }
        } else {
            MoveCol(FCol + 1, 1);
        }
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        ClearSelection();
        // Ctrl with a page key clears the selection but moves nothing.
        if (!ctrl)
            MoveBy(key == Qt::Key_PageUp ? -VisibleRowCount() : VisibleRowCount());
        return true;
    default: return false;
    }
}

bool TzqCustomDBGrid::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // As in the editor, Tab is taken before Qt can use it to move the focus.
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && (FOptions & dgTabs)) {
            keyPressEvent(k);
            return true;
        }
    }
    if (e->type() == QEvent::ShowToParent)
        FollowRecords();
    if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(e)->matches(QKeySequence::Copy)) {
        e->accept();
        return true;
    }
    return QTableView::event(e);
}

void TzqCustomDBGrid::keyPressEvent(QKeyEvent* e)
{
    if (OnKeyDown)
        OnKeyDown(e);
    if (e->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return;
    }
    int key = e->key();
    // Arrow and Home keys on the numeric pad carry an extra modifier in Qt; without it they match
    // the plain keys.
    Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        mods |= Qt::ShiftModifier;
    }
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Escape:
    case Qt::Key_F2: KeyDown(key, mods); return;
    default: break;
    }
    // A typed character opens the editor and goes into it. A cell that cannot be changed takes
    // none, and a key the editor hands back (an ignored key goes on to the editor's parent, this
    // grid) goes no further: it is refused once.
    if (!e->text().isEmpty() && e->text().at(0).isPrint() && !(mods & Qt::ControlModifier) &&
        (FOptions & dgEditing)) {
        // FKeyToEditor is set just while the key is being sent to the editor, so finding it set
        // here means the editor handed the same key back.
        if (FKeyToEditor || !CanModifyQuery()) {
            QApplication::beep();
            e->accept();
            return;
        }
        // Show selects the whole text unless typed text is pending, so the first character
        // replaces the old value. Show may also decline, hence the check of EditorMode afterwards.
        FEditor.Show();
        if (EditorMode()) {
            FEditor.Edit()->setFocus();
            const QScopedValueRollback forwarding(FKeyToEditor, true);
            QCoreApplication::sendEvent(FEditor.Edit(), e);
            return;
        }
    }
    // Unused keys are ignored, so the parent widget gets them.
    e->ignore();
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TzqCustomDBGrid::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int col, int row, bool onCell)
{
    TAutoCommitScope autoCommit(this);
    const auto restore = FKeyState.Scope(shift, false);

    const bool onIndicator = FIndicatorOffset > 0 && col < FIndicatorOffset;
    // A right click on the indicator keeps the selected records, which the code below would clear.
    if (button == Qt::RightButton && FBookmarks.Count() > 0 && onIndicator)
        return;
    if (FAcquireFocus && !hasFocus() && !FEditor.HasFocus())
        setFocus(Qt::MouseFocusReason);
    if (!onCell)
        return;
    // For column 2, row 3 and a title offset of 1 this is (2, 4), or (4, 2) when transposed.
    FSelectedCell = FTransposed ? QPoint(row + FTitleOffset, col) : QPoint(col, row + FTitleOffset);
    if (!FDataLink.Active())
        return;
    TDataSet* ds = DataSet();
    // The position before the press is noted, because the moves below change it. It is needed for
    // the Shift range and to tell whether the pressed cell was already current.
    const int notedCol = FCol;
    int notedRow = ds->RecNo() - 1;
    {
        BeginUpdate();
        const auto unlock = qScopeGuard([this] { EndUpdate(); });
        FDataLink.UpdateData();
        // A row beyond the loaded records is not moved to.
        if (row != notedRow && row < ds->RecordCount())
            MoveTo(row);
        if (!onIndicator)
            MoveCol(col, 0);
    }
    if (FOptions & dgMultiSelect) {
        // The next step with Shift from the keyboard starts from a new anchor.
        FSelecting = false;
        if (shift & Qt::ControlModifier) {
            FBookmarks.SetCurrentRowSelected(!FBookmarks.CurrentRowSelected());
        } else {
            FBookmarks.Clear();
            if (shift & Qt::ShiftModifier) {
                // Every record from the one current before to the pressed one, which ends current.
                notedRow = std::clamp(notedRow, 0, std::max(ds->RecordCount() - 1, 0));
                const int target = ds->RecNo() - 1;
                // The range may run either way: from row 2 to 5 or from 5 to 2, rows 2 to 5 are
                // selected.
                FBookmarks.SelectRange(std::min(notedRow, target), std::max(notedRow, target));
                FColEnd = FCol - 1;
            } else if (onIndicator) {
                FBookmarks.SetCurrentRowSelected(true);
            }
            CopyWhole() = onIndicator;
        }
    }
    InvalidateGrid();
    // A first press makes the cell current; a left press on the cell that was already current
    // opens the editor.
    if ((button == Qt::LeftButton && notedCol == FCol && notedRow == ds->RecNo() - 1) ||
        (FOptions & dgAlwaysShowEditor))
        FEditor.Show();
    else
        FEditor.Refresh(false);
}

void TzqCustomDBGrid::mousePressEvent(QMouseEvent* e)
{
    const QModelIndex index = indexAt(e->position().toPoint());
    if (!index.isValid()) {
        // A press beside the cells can still give the grid the focus.
        MouseDown(e->button(), e->modifiers(), -1, -1, false);
        return;
    }
    // MouseDown expects raw columns, so the indicator is added back.
    MouseDown(e->button(), e->modifiers(), ItemOf(index) + FIndicatorOffset, RecordOf(index), true);
}

void TzqCustomDBGrid::mouseReleaseEvent(QMouseEvent* e)
{
    const QModelIndex index = indexAt(e->position().toPoint());
    if (!index.isValid() || ItemOf(index) >= int(FVisibleColumns.size()))
        return;
    TColumn* column = FVisibleColumns[size_t(ItemOf(index))];
    if (e->button() == Qt::LeftButton && OnCellClick) {
        const int i = SelectedIndex();
        // The handler gets the selected column, which may differ from the one under the mouse;
        // that one is the fallback.
        OnCellClick(i >= 0 && i < int(FVisibleColumns.size()) ? FVisibleColumns[size_t(i)] : column);
    } else if (e->button() == Qt::RightButton && column->PopupMenu()) {
        column->PopupMenu()->popup(e->globalPosition().toPoint());
    }
}

void TzqCustomDBGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The inherited handling is not called. A double click therefore does not run MouseDown a
    // second time.
    if (e->button() == Qt::LeftButton && OnDblClick)
        OnDblClick();
}

void TzqCustomDBGrid::wheelEvent(QWheelEvent* e)
{
    if (FTransposed) {
        QTableView::wheelEvent(e); // the view scrolls; the records stay
        return;
    }
    // Each step of the wheel is an arrow key.
    FWheelDelta += e->angleDelta().y();
    while (FWheelDelta <= -120) {
        FWheelDelta += 120;
        KeyDown(Qt::Key_Down, Qt::NoModifier);
    }
    while (FWheelDelta >= 120) {
        FWheelDelta -= 120;
        KeyDown(Qt::Key_Up, Qt::NoModifier);
    }
    e->accept();
}

void TzqCustomDBGrid::focusInEvent(QFocusEvent* e)
{
    // The editor, where shown, takes the focus on from the grid, so typing goes straight into the
    // cell.
    QTableView::focusInEvent(e);
    if (FOptions & dgAlwaysShowEditor)
        FEditor.Show();
    if (EditorMode())
        FEditor.Edit()->setFocus();
}

void TzqCustomDBGrid::focusOutEvent(QFocusEvent* e)
{
    QTableView::focusOutEvent(e);
    viewport()->update();
}

void TzqCustomDBGrid::changeEvent(QEvent* e)
{
    QTableView::changeEvent(e);
    if (e->type() == QEvent::FontChange) // row heights and default widths follow the font
        LayoutChanged();
}

void TzqCustomDBGrid::resizeEvent(QResizeEvent* e)
{
    // The view updates its layout first, since Place takes the editor's position from visualRect.
    // The same order applies to scrolling.
    QTableView::resizeEvent(e);
    FEditor.Place();
}

void TzqCustomDBGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    FEditor.Place();
}
