#pragma once
// The cell editor of the data grids (zqdbgrid.h).

#include "controls/zqgrid.h"

#include <QLineEdit>
#include <QPointer>

class TColumn;
class TzqCustomDBGrid;

// The cell editor: an edit over the current cell, shown all the time with dgAlwaysShowEditor.
// Keys that move between cells go to the grid.
class TDBGridInplaceEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBGridInplaceEdit(TzqCustomDBGrid* grid);
    // The grid the editor belongs to (Select All of the Edit menu selects the grid's records).
    TzqCustomDBGrid* Grid() const { return FGrid; }

    // The Edit commands in the editor. Copy: the grid's block when records are selected, else
    // the editor's own selection. Paste: text holding TABs or line ends becomes new records,
    // other text goes into the editor. Clear: deletes the selected records without a question,
    // else the editor's selection. Paste and clear do nothing on a cell that may not change.
    void CopyToClipboard();
    void PasteFromClipboard();
    void ClearSelected();

    // The button of the current column: none, "..." (the grid's editor-button handler) or the
    // drop-down arrow of its pick list (also Alt+Down and F4).
    enum TEditStyle { esSimple, esEllipsis, esPickList };
    TEditStyle EditStyle() const { return FStyle; }
    void SetEditStyle(TEditStyle style);
    void DropDown();
    TzqDropDownList* List() const { return FList; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;

private:
    TzqCustomDBGrid* FGrid;
    TEditStyle FStyle = esSimple;
    QAction* FButton = nullptr;
    TzqDropDownList* FList = nullptr;
};

// The grid's side of its cell editor: whether it shows, where, and the text it holds for the
// current cell. The edit itself is made the first time it shows.
class TGridEditor {
public:
    explicit TGridEditor(TzqCustomDBGrid* grid) : FGrid(grid) {}

    // The edit; null before it first showed.
    TDBGridInplaceEdit* Edit() const { return FEdit; }
    bool Shown() const;
    bool HasFocus() const { return FEdit && FEdit->hasFocus(); }
    bool CanShow() const;
    void Show();
    void Hide();
    // force: also over text typed and not yet written to the field.
    void Refresh(bool selectAll, bool force = false);
    // Puts the edit over the current cell, or hides it where it may not show.
    void Place();

    // The text of the current cell as the editor shows it.
    QString CellText() const;
    // The text the editor holds: the cell's, or what was typed.
    const QString& Text() const { return FText; }
    void SetText(const QString& text) { FText = text; }

private:
    int Limit() const;

    TzqCustomDBGrid* FGrid;
    QString FText;
    QPointer<TDBGridInplaceEdit> FEdit;
    bool FShown = false;
};
