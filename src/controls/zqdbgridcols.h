#pragma once
// The columns of the data grids (zqdbgrid.h), rows of the transposed grid: each column's values
// over its defaults, its title, and the collection a grid lays itself out from.

#include "core/zqeditopt.h"
#include "platform/zqdataset.h"

#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

class QIODevice;

class TColumn;
class TDBGridColumns;
class TzqCustomDBGrid;
class TzqDBGridModel;

// Values a column or its title has of its own; the others show their defaults.
enum TColumnValue {
    cvColor, cvWidth, cvFont, cvAlignment, cvReadOnly, cvTitleColor, cvTitleCaption, cvTitleAlignment, cvTitleFont,
    cvImeMode, cvImeName
};
using TColumnValues = quint32;
inline constexpr TColumnValues ColumnValue(TColumnValue v) { return 1u << v; }

enum TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };
enum TDBGridColumnsState { csDefault, csCustomized };

class TColumnTitle {
public:
    explicit TColumnTitle(TColumn* column) : FColumn(column) {}

    TColumn* Column() const { return FColumn; }
    TAlignment Alignment() const;
    void SetAlignment(TAlignment value);
    QString Caption() const;
    void SetCaption(const QString& value);
    TColor Color() const;
    void SetColor(TColor value);
    QFont Font() const;
    void SetFont(const QFont& value);

    // Copies the values assigned in source.
    void Assign(const TColumnTitle& source);
    void RestoreDefaults();

    TAlignment DefaultAlignment() const { return taLeftJustify; }
    TColor DefaultColor() const;
    QFont DefaultFont() const;
    QString DefaultCaption() const;

private:
    friend class TColumn;
    friend class TDBGridColumns;
    bool IsAssigned(TColumnValue v) const;

    TColumn* FColumn;
    QString FCaption;
    QFont FFont;
    TColor FColor = clBtnFace;
    TAlignment FAlignment = taLeftJustify;
};

class TColumn {
public:
    // A column of collection (the collection owns it). stored False: built by the grid from the
    // data set's fields for its default layout.
    TColumn(TDBGridColumns* collection, bool stored);
    ~TColumn();
    TColumn(const TColumn&) = delete;
    TColumn& operator=(const TColumn&) = delete;

    TDBGridColumns* Collection() const { return FCollection; }
    TzqCustomDBGrid* Grid() const;
    int Index() const;
    // Moves the column to index (see TDBGridColumns::Move).
    void SetIndex(int index);
    bool Stored() const { return FStored; }

    // The bound field; binds it by FieldName on first read when the grid's data set has it.
    TField* Field() const;
    void SetField(TField* field);
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& name);

    TAlignment Alignment() const;
    void SetAlignment(TAlignment value);
    TColor Color() const;
    void SetColor(TColor value);
    QFont Font() const;
    void SetFont(const QFont& value);
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    // -1 when the column is not showing.
    int Width() const;
    void SetWidth(int value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    // Object, REF and nested-cursor columns come back as NULL from the data layer: no column has
    // child columns, so none is expandable and every one has depth 0.
    bool Expandable() const { return false; }
    bool Expanded() const { return FExpanded && Expandable(); }
    void SetExpanded(bool value);
    TColumn* ParentColumn() const { return nullptr; }
    int Depth() const { return 0; }
    bool Showing() const { return !Expanded() && Visible(); }

    TColumnButtonStyle ButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(TColumnButtonStyle value);
    int DropDownRows() const { return FDropDownRows; }
    void SetDropDownRows(int value) { FDropDownRows = value; }
    const QStringList& PickList() const { return FPickList; }
    void SetPickList(const QStringList& value) { FPickList = value; }
    QMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu* menu) { FPopupMenu = menu; }

    TColumnTitle* Title() { return &FTitle; }
    const TColumnTitle* Title() const { return &FTitle; }
    void SetTitle(const TColumnTitle& title) { FTitle.Assign(title); }

    TColumnValues AssignedValues() const { return FAssignedValues; }
    // Copies FieldName and the values assigned in source; the others return to their defaults.
    void Assign(const TColumn& source);
    void RestoreDefaults();

    TAlignment DefaultAlignment() const;
    TColor DefaultColor() const;
    QFont DefaultFont() const;
    bool DefaultReadOnly() const;
    int DefaultWidth() const;
    QString DisplayName() const;

private:
    friend class TColumnTitle;
    friend class TDBGridColumns;
    friend class TzqCustomDBGrid;
    friend class TzqDBGridModel;
    bool IsAssigned(TColumnValue v) const { return FAssignedValues & ColumnValue(v); }
    void Changed();          // this column
    void CollectionChanged(); // the whole collection
    bool LinkActive() const;

    TDBGridColumns* FCollection;
    mutable TField* FField = nullptr;
    QString FFieldName;
    TColor FColor = clWindow;
    int FWidth = 64;
    TColumnTitle FTitle;
    QFont FFont;
    QStringList FPickList;
    QPointer<QMenu> FPopupMenu;
    int FDropDownRows = 7;
    TColumnButtonStyle FButtonStyle = cbsAuto;
    TAlignment FAlignment = taLeftJustify;
    bool FReadonly = false;
    TColumnValues FAssignedValues = 0;
    bool FVisible = true;
    bool FExpanded = true;
    bool FStored;
};

class TDBGridColumns {
public:
    explicit TDBGridColumns(TzqCustomDBGrid* grid = nullptr) : FGrid(grid) {}
    ~TDBGridColumns();
    TDBGridColumns(const TDBGridColumns&) = delete;
    TDBGridColumns& operator=(const TDBGridColumns&) = delete;

    TzqCustomDBGrid* Grid() const { return FGrid; }
    int Count() const { return int(FItems.size()); }
    TColumn* Items(int index) const { return FItems.at(size_t(index)).get(); }
    TColumn* operator[](int index) const { return Items(index); }
    int IndexOf(const TColumn* column) const;

    // A new persistent column at the end.
    TColumn* Add();
    void Clear();
    void Delete(int index);
    // Moves a column; the grid lays itself out afterwards.
    void Move(int from, int to);

    // csDefault: empty, or built by the grid from the data set's fields.
    TDBGridColumnsState State() const;
    void SetState(TDBGridColumnsState state);
    // One persistent column per field of the grid's data set, in field order.
    void RebuildColumns();
    void RestoreDefaults();
    // Assigns value to the column at index.
    void SetColumn(int index, const TColumn& value);
    // Replaces the columns by copies of source's.
    void Assign(const TDBGridColumns& source);

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

    // A small JSON document of the stored values: per column FieldName and every value assigned
    // and different from its default. Raises EInvalidGridOperation for a file that is no such
    // document.
    void SaveToStream(QIODevice& stream) const;
    void LoadFromStream(QIODevice& stream);
    void SaveToFile(const QString& fileName) const;
    void LoadFromFile(const QString& fileName);

private:
    friend class TColumn;
    friend class TzqCustomDBGrid;
    TColumn* AddColumn(bool stored);
    // item null: the whole collection.
    void Update(TColumn* item);

    TzqCustomDBGrid* FGrid;
    std::vector<std::unique_ptr<TColumn>> FItems;
    int FUpdateCount = 0;
    bool FPendingUpdate = false;
};
