#pragma once
// The cell editor of the data grids (zqdbgrid.h).

#include "controls/zqgrid.h"

#include <QLineEdit>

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
