#pragma once
// Two list controls used across the program: TzqListView, a report-style list whose columns sort
// on a header click (the object list, the logon and recycle-bin lists, the workspace pane and
// the monitor windows), and TzqTreeView, a tree whose nodes carry further column texts shown
// under the sections of its header (dependency, plan and storage trees).

#include "controls/zqlistcolumn.h"
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class TzqListModel;
class TzqTreeModel;

// One row of a list view: the caption in the first column, the sub-items in the following ones.
struct TzqListItem {
    QString Caption;
    QStringList SubItems;
    int ImageIndex = -1;  // into the view's images; -1 none
    bool Checked = false; // shown when the view has check boxes
    QVariant Data;        // free for the window
};

// A row whose sub-items are typed values (as a query returns them): they become text only when a
// cell is painted, sorted as text or the row is read through Item.
struct TzqListRow {
    QString Caption;
    int ImageIndex = -1;
    QVariantList Values; // one per sub-item
};

// One sub-item's values of TzqListRows, a value a row, kept by their kind: a large list keeps
// no QVariant per value.
struct TzqValueColumn {
    enum TKind { Variants, SharedTexts, Times, Integers, Doubles, Utf8Texts };
    TKind Kind = Variants;
    std::vector<QVariant> Values; // Variants
    // SharedTexts: each row's place in Texts, -1 for none. The texts may grow as rows come.
    std::shared_ptr<const std::vector<QString>> Texts;
    std::vector<qint32> Places;
    // Times: whole microseconds (as SetDateOrder takes them); Integers: whole numbers (shown as
    // their digits, sorted as numbers in a right-aligned column). NoTime for none.
    static constexpr qint64 NoTime = std::numeric_limits<qint64>::min();
    std::vector<qint64> Micros;
    // Doubles: numbers (shown as CellText or QVariant::toString makes them); NaN for none.
    std::vector<double> Numbers;
    // Utf8Texts: texts that do not repeat, one after another in Utf8, each row's end in Ends
    // (NoText set for none): a row's text is made when it is shown or sorted.
    static constexpr size_t NoText = size_t(1) << (8 * sizeof(size_t) - 1);
    std::string Utf8;
    std::vector<size_t> Ends;

    // How many rows the column holds.
    size_t Count() const
    {
        switch (Kind) {
        case SharedTexts:
            return Places.size();
        case Times:
        case Integers:
            return Micros.size();
        case Doubles:
            return Numbers.size();
        case Utf8Texts:
            return Ends.size();
        default:
            return Values.size();
        }
    }
    // Adds a row's text (none: null).
    void AddUtf8(const char* data, size_t size)
    {
        if (!data) {
            Ends.push_back((Ends.empty() ? 0 : Ends.back() & ~NoText) | NoText);
            return;
        }
        Utf8.append(data, size);
        Ends.push_back(Utf8.size());
    }
    // The texts so far (SharedTexts) become Utf8Texts, so that texts that no longer repeat join
    // the column without a string each.
    void ToUtf8Texts()
    {
        if (Kind == Utf8Texts)
            return;
        if (Kind != SharedTexts) {
            ToVariants();
            return;
        }
        std::vector<QByteArray> utf8;
        utf8.reserve(Texts->size());
        for (const QString& t : *Texts)
            utf8.push_back(t.toUtf8());
        Ends.reserve(std::max(Places.capacity(), Places.size()));
        for (qint32 place : Places) {
            if (place < 0)
                AddUtf8(nullptr, 0);
            else
                AddUtf8(utf8[size_t(place)].constData(), size_t(utf8[size_t(place)].size()));
        }
        Kind = Utf8Texts;
        Reserve(Ends.capacity()); // the bytes, now that their length a row is known
        std::vector<qint32>().swap(Places);
        Texts.reset();
    }
    // Room for rows values in all; texts (Utf8Texts) as long as those so far.
    void Reserve(size_t rows)
    {
        switch (Kind) {
        case SharedTexts:
            return Places.reserve(rows);
        case Times:
        case Integers:
            return Micros.reserve(rows);
        case Doubles:
            return Numbers.reserve(rows);
        case Utf8Texts:
            Ends.reserve(rows);
            return Utf8.reserve(rows * (Utf8.size() / std::max<size_t>(Ends.size(), 1) + 1));
        default:
            return Values.reserve(rows);
        }
    }
    // The values so far become variants, so that a value of another kind can join the column.
    void ToVariants()
    {
        if (Kind == Variants)
            return;
        std::vector<QVariant> values;
        values.reserve(
            std::max(Count(), std::max({Places.capacity(), Micros.capacity(), Numbers.capacity(), Ends.capacity()})));
        for (size_t row = 0; row < Count(); ++row)
            values.push_back(Value(row));
        Kind = Variants;
        Values.swap(values);
        std::vector<qint32>().swap(Places);
        std::vector<qint64>().swap(Micros);
        std::vector<double>().swap(Numbers);
        std::string().swap(Utf8);
        std::vector<size_t>().swap(Ends);
        Texts.reset();
    }

    QVariant Value(size_t row) const
    {
        switch (Kind) {
        case Doubles:
            return std::isnan(Numbers[row]) ? QVariant() : QVariant(Numbers[row]);
        case SharedTexts:
            return Places[row] < 0 ? QVariant() : QVariant((*Texts)[size_t(Places[row])]);
        case Times:
        case Integers:
            return Micros[row] == NoTime ? QVariant() : QVariant::fromValue<qlonglong>(Micros[row]);
        case Utf8Texts: {
            if (Ends[row] & NoText)
                return QVariant();
            const size_t start = row == 0 ? 0 : Ends[row - 1] & ~NoText;
            return QString::fromUtf8(Utf8.data() + start, qsizetype(Ends[row] - start));
        }
        default:
            return Values[row];
        }
    }
};

// The texts the rows of one fill share: owners, types and states repeat all down a list, and
// each is kept once (a SharedTexts column's texts). A column whose texts do not repeat is no
// longer looked up.
class TzqListTexts {
public:
    QString Text(int column, QByteArrayView utf8);
    // The place of the text among Texts(column); -1 once the column's texts do not repeat.
    int Place(int column, QByteArrayView utf8);
    // The column's texts so far (more are added as they are met); null once they do not repeat.
    std::shared_ptr<const std::vector<QString>> Texts(int column);

protected:
    // A text's length and first eight bytes: most texts of a list differ in them, and they are
    // compared without a call.
    struct Head {
        qsizetype size = 0;
        quint64 bytes = 0;
        explicit Head(QByteArrayView utf8);
        bool operator==(const Head& o) const { return size == o.size && bytes == o.bytes; }
    };
    struct Known {
        Head head;
        QByteArray bytes;
        bool Is(const Head& h, QByteArrayView utf8) const { return head == h && (h.size <= 8 || bytes == utf8); }
    };

private:
    struct Column {
        std::shared_ptr<std::vector<QString>> texts = std::make_shared<std::vector<QString>>();
        std::vector<Known> bytes; // of each text
        QHash<QByteArray, int> index;  // into texts, once there are many
        int last = -1;                 // the text asked for last, looked at first
        bool repeats = true;
    };
    Column& ColumnAt(int column);
    std::vector<Column> columns_;
};

// Rows of values side by side (Width values a row, row after row), as a list fills from a query:
// the list takes them whole. The values may be given column by column instead (Columns, one
// per sub-item; Values then stays empty).
struct TzqListRows {
    int Width = 0;
    std::vector<QString> Captions;
    std::vector<int> Images;
    std::vector<QVariant> Values;
    std::vector<TzqValueColumn> Columns;

    size_t Count() const { return Captions.size(); }
    QVariant Value(size_t row, int subItem) const
    {
        return Columns.empty() ? Values[row * size_t(Width) + size_t(subItem)] : Columns[size_t(subItem)].Value(row);
    }
    // Room for rows rows in all.
    void Reserve(size_t rows)
    {
        for (const std::function<void()>& part : ReserveParts(rows))
            part();
    }
    // Reserve's steps, one for each block of values, to be run side by side: rows read whole
    // whose number is not known beforehand grow their room on other threads, where the copy of
    // millions of values does not stop the window's painting.
    std::vector<std::function<void()>> ReserveParts(size_t rows)
    {
        std::vector<std::function<void()>> parts{[this, rows] { Captions.reserve(rows); },
                                                 [this, rows] { Images.reserve(rows); }};
        if (Columns.empty())
            parts.push_back([this, rows] { Values.reserve(rows * size_t(Width)); });
        for (TzqValueColumn& c : Columns)
            parts.push_back([&c, rows] { c.Reserve(rows); });
        return parts;
    }
};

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

class TzqTreeView;

// A node of a TzqTreeView. Nodes belong to their tree: add and delete them through it.
class TzqTreeNode {
public:
    QString Text() const { return FText; }
    void SetText(const QString& text);
    // The texts of the columns after the first. Any change repaints the node.
    const QStringList& SubItems() const { return FSubItems; }
    void SetSubItems(const QStringList& subItems);
    void SetSubItem(int index, const QString& text);
    void AddSubItem(const QString& text);

    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index);
    // Free for the window.
    QVariant Data;
    QVariant Data2;
    QVariant Data3;

    TzqTreeNode* Parent() const { return FParent; }
    int Count() const { return int(FChildren.size()); }
    TzqTreeNode* Item(int index) const { return FChildren.at(index).get(); }
    int Index() const;
    int Level() const;
    bool Expanded() const;
    void SetExpanded(bool expanded);

    // The first child whose text equals s regardless of ASCII case; with recurse each child's
    // subtree is searched right after the child itself. None when there is none.
    TzqTreeNode* FindName(const QString& s, bool recurse) const;
    // The same search on Data.
    TzqTreeNode* FindData(const QVariant& data, bool recurse) const;

private:
    friend class TzqTreeModel;
    friend class TzqTreeView;
    TzqTreeNode(TzqTreeView* tree, TzqTreeNode* parent) : FTree(tree), FParent(parent) {}
    void Changed();

    TzqTreeView* FTree;
    TzqTreeNode* FParent;
    QString FText;
    QStringList FSubItems;
    int FImageIndex = -1;
    std::vector<std::unique_ptr<TzqTreeNode>> FChildren;
};

class TzqTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TzqTreeView(QWidget* parent = nullptr);
    ~TzqTreeView() override;

    // The header sections: the node text under the first, the sub-items under the following
    // ones. A node shows only as many sub-items as there are sections after the first.
    int AddSection(const QString& caption, int width, Qt::Alignment alignment = Qt::AlignLeft);
    int SectionCount() const;

    // A new last child of parent (a top-level node when parent is none).
    TzqTreeNode* AddChild(TzqTreeNode* parent, const QString& text);
    // A new child of parent at index (a top-level node when parent is none).
    TzqTreeNode* InsertChild(TzqTreeNode* parent, int index, const QString& text);
    void DeleteNode(TzqTreeNode* node);
    // Between the two, nodes are added, changed and cleared without a notice per node; the view
    // reads the whole tree once at the end (expansion and selection start afresh).
    void BeginUpdate();
    void EndUpdate();
    void Clear();
    int TopCount() const;
    TzqTreeNode* TopItem(int index) const;

    TzqTreeNode* Selected() const;
    void SetSelected(TzqTreeNode* node);
    TzqTreeNode* NodeAt(const QPoint& pos) const;
    void SetImages(const QList<QIcon>& images);

signals:
    // After the tree scrolled, so that a window can keep a companion control aligned.
    void OnScroll();
    // Before sub-item index of node is drawn: the handler may change the option's font, colours
    // and background, or draw the cell itself with painter and clear defaultDraw.
    void OnCustomDrawSubItem(TzqTreeView* sender, TzqTreeNode* node, int index, QStyleOptionViewItem& option,
                             QPainter* painter, bool& defaultDraw);

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    friend class TzqTreeNode;
    friend class TzqTreeDelegate;
    TzqTreeModel* FModel;
};
