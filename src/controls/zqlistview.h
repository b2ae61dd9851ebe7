#pragma once
// TzqListView, a report-style list whose columns sort on a header click: the object list, the
// logon and recycle-bin lists, the workspace pane and the monitor windows.

#include "controls/zqlistcolumn.h"
#include "controls/zqlistrows.h"
#include <QIcon>
#include <QTreeView>
#include <QVariant>
#include <functional>
#include <vector>

class TzqListModel;

// How a list view shows its rows: large icons, small icons or a list show only the captions;
// details (vsReport) show every column under a header.
enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

class TzqListView : public QTreeView {
    Q_OBJECT
public:
    explicit TzqListView(QWidget* parent = nullptr);
    ~TzqListView() override;

    int AddColumn(const QString& caption, int width = 50, Qt::Alignment alignment = Qt::AlignLeft);
    int ColumnCount() const;
    TzqListColumn Column(int index) const;
    void ClearColumns();

    // Rows are kept in the order they are added until the list is sorted.
    int Count() const;
    const TzqListItem& Item(int row) const;
    int AddItem(const TzqListItem& item);
    int AddItem(const QString& caption, const QStringList& subItems = {}, int imageIndex = -1);
    void SetItem(int row, const TzqListItem& item);
    // The row keeps its values (and its sort keys).
    void SetImageIndex(int row, int image);
    // Replaces every row at once: one reset of the view, however many rows.
    void SetItems(std::vector<TzqListItem> items);
    // Appends rows of values in one step: the view lays out only the new rows' count once.
    void AddRows(std::vector<TzqListRow>&& rows);
    void AddRows(TzqListRows&& rows);
    // The text of sub-item subItem's value in rows added by AddRows; QVariant::toString when unset.
    std::function<QString(int subItem, const QVariant& value)> CellText;
    // The value of sub-item subItem of the row shown at row, as AddRows took it (a row may carry
    // values past the last column, which are not shown); none for a row added as texts.
    QVariant Value(int row, int subItem) const;
    // A column whose date values (QDateTime, or whole numbers of microseconds of the wall clock
    // since the Julian day 0) sort by time: the window says so when that is the order of their
    // texts. Any row without such a value sorts the column by text.
    void SetDateOrder(int column, bool byTime);
    void DeleteItem(int row);
    // Removes the rows given (ascending) in one pass over the list; selection and focus follow
    // the rows that stay.
    void DeleteItems(const QList<int>& rows);
    void Clear();
    // Clear for a list about to be read again: the first column's sort keys are kept with the
    // captions, and rows added again with the same captions in the same order sort by that
    // column without new keys or a new sort (other rows build theirs as usual).
    void ClearKeepingSortKeys();

    int SelCount() const;
    // The selected rows in list order.
    QList<int> SelectedRows() const;
    bool IsSelected(int row) const;
    void SetSelected(int row, bool selected);
    // Takes rows (any order) off the selection in one change, which listeners hear of as those
    // rows deselected. For a run that hands back many rows of a long selection: Qt splits every
    // range it holds for each row taken off, so that row by row costs rows times ranges; here the
    // selection is made again once from the rows that stay, adjacent rows as one range.
    void DeselectRows(QList<int> rows);
    // The focused row; -1 none.
    int ItemIndex() const;
    void SetItemIndex(int row);

    bool MultiSelect() const;
    void SetMultiSelect(bool value);
    // A list that is not read-only lets the user edit captions (a click on the selected row, F2).
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    bool CheckBoxes() const;
    void SetCheckBoxes(bool value);
    void SetChecked(int row, bool checked);
    void SetImages(const QList<QIcon>& images);
    // The columns keep their widths while only the captions are shown.
    TViewStyle ViewStyle() const { return FViewStyle; }
    void SetViewStyle(TViewStyle style);

    // The sort key: +/- (column index + 1), positive ascending; 1 until the user clicks a header.
    int SortID() const { return FSortID; }
    void SetSortID(int value) { FSortID = value; }
    // Sorts the rows by the sort key. Right-aligned columns compare as numbers (thousands
    // separators removed, no number counting as 0, differences up to 0.005 as equal); the others
    // compare as text in the locale's order. OnCompare may change each result.
    void CustomSort();

public slots:
    // The captions of the selected rows, in list order and joined by CR LF, to the clipboard;
    // nothing when no row is selected or a caption is being edited.
    void copy();

signals:
    // After a click on a column header has sorted the list.
    void OnColumnClick(int column);
    // After the list compared two rows: compare (<0, 0, >0) may be changed.
    void OnCompare(const TzqListItem& item1, const TzqListItem& item2, int& compare);
    // Each row that becomes selected or deselected.
    void OnSelectItem(int row, bool selected);
    // A caption edit ends with text, before it is stored; text may be changed.
    void OnEdited(int row, QString& text);

public:
    void doItemsLayout() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void ColumnClick(int column);

    void ApplyViewStyle();

    TzqListModel* FModel;
    int FSortID = 1;
    TViewStyle FViewStyle = vsReport;
    // The room prepared for the layout's own list so far.
    size_t FLayoutRoom = 0;
};
