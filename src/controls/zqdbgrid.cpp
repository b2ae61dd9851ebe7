#include "controls/zqdbgrid.h"

#include "core/zqoption.h"
#include "core/zqsub.h"
#include "platform/zqdb.h"
#include "platform/zqdbmodel.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <limits>

namespace {

std::function<bool(const QString&)>& confirmHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

TzqCustomDBGrid::TFetchRunner& fetchRunner()
{
    static TzqCustomDBGrid::TFetchRunner runner;
    return runner;
}

const QString kClosedDataSet = QStringLiteral("Cannot perform this operation on a closed dataset");

QColor qcolor(TColor c)
{
    return ColorToQColor(c);
}

Qt::Alignment qalign(TAlignment a)
{
    switch (a) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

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

// A value as the clipboard carries it: one holding TAB, CR, LF or '"' goes in double quotes.
QString clipValue(QString v)
{
    const bool plain = std::none_of(v.cbegin(), v.cend(), [](QChar c) {
        return c == u'\t' || c == u'\n' || c == u'\r' || c == u'"';
    });
    if (plain)
        return v;
    v.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    v.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    v.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The view's model: one row per fetched record (one empty row without any), one column per showing
// grid column; the transposed grid has them the other way round. Records follow the data set's
// model; painting reads the data set through the grid.

class TzqDBGridModel : public QAbstractTableModel {
public:
    explicit TzqDBGridModel(TzqCustomDBGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

    void SetSource(TzqDataSetModel* source)
    {
        for (const QMetaObject::Connection& c : connections_)
            disconnect(c);
        connections_.clear();
        beginResetModel();
        source_ = source;
        records_ = RecordsOfSource();
        endResetModel();
        if (!source)
            return;
        connections_ << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
            // A closed data set has freed its fields before the views hear of it; the columns
            // must not hand them out when the views ask during the reset.
            if (!grid_->DataSet() || !grid_->DataSet()->Active())
                for (TColumn* c : grid_->FVisibleColumns)
                    c->FField = nullptr;
            beginResetModel();
        });
        connections_ << connect(source, &QAbstractItemModel::modelReset, this, [this] {
            records_ = RecordsOfSource();
            endResetModel();
        });
        connections_ << connect(source, &QAbstractItemModel::rowsInserted, this, [this] {
            const int records = RecordsOfSource();
            if (records > records_) {
                if (grid_->Transposed())
                    beginInsertColumns({}, records_, records - 1);
                else
                    beginInsertRows({}, records_, records - 1);
                records_ = records;
                if (grid_->Transposed())
                    endInsertColumns();
                else
                    endInsertRows();
            }
            if (source_->rowCount() > 0 && firstEmpty_) {
                firstEmpty_ = false;
                RecordsChanged(0, 0);
            }
        });
        connections_ << connect(source, &QAbstractItemModel::dataChanged, this,
                                [this](const QModelIndex& from, const QModelIndex& to) {
                                    RecordsChanged(from.row(), to.row());
                                });
    }

    void SetItemCount(int count)
    {
        const bool t = grid_->Transposed();
        if (count > items_) {
            t ? beginInsertRows({}, items_, count - 1) : beginInsertColumns({}, items_, count - 1);
            items_ = count;
            t ? endInsertRows() : endInsertColumns();
        } else if (count < items_) {
            t ? beginRemoveRows({}, count, items_ - 1) : beginRemoveColumns({}, count, items_ - 1);
            items_ = count;
            t ? endRemoveRows() : endRemoveColumns();
        }
        if (items_ > 0) {
            emit headerDataChanged(t ? Qt::Vertical : Qt::Horizontal, 0, items_ - 1);
            RecordsChanged(0, records_ - 1);
        }
    }

    int Records() const { return records_; }
    int Items() const { return items_; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : grid_->Transposed() ? items_ : records_;
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : grid_->Transposed() ? records_ : items_;
    }

    bool canFetchMore(const QModelIndex& parent) const override
    {
        return source_ && source_->canFetchMore(parent);
    }
    void fetchMore(const QModelIndex& parent) override
    {
        if (source_)
            source_->fetchMore(parent);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const int item = grid_->ItemOf(index), record = grid_->RecordOf(index);
        if (role != Qt::DisplayRole || !index.isValid() || item >= int(grid_->FVisibleColumns.size()))
            return {};
        const TField* f = grid_->FVisibleColumns[size_t(item)]->Field();
        return f && grid_->DataSet() && record < grid_->DataSet()->RecordCount() ? f->TextAt(record) : QString();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != (grid_->Transposed() ? Qt::Vertical : Qt::Horizontal) || section < 0 ||
            section >= int(grid_->FVisibleColumns.size()))
            return {};
        const TColumnTitle* t = grid_->FVisibleColumns[size_t(section)]->Title();
        switch (role) {
        case Qt::DisplayRole: return t->Caption();
        case Qt::FontRole: return t->Font();
        case Qt::TextAlignmentRole: return int(qalign(t->Alignment()) | Qt::AlignVCenter);
        default: return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    int RecordsOfSource()
    {
        const int n = source_ ? source_->rowCount() : 0;
        firstEmpty_ = n == 0;
        return std::max(n, 1);
    }

    void RecordsChanged(int first, int last)
    {
        if (items_ <= 0 || last < first)
            return;
        emit dataChanged(grid_->IndexOf(first, 0), grid_->IndexOf(last, items_ - 1));
    }

    TzqCustomDBGrid* grid_;
    TzqDataSetModel* source_ = nullptr;
    QList<QMetaObject::Connection> connections_;
    int records_ = 1;
    int items_ = 0;
    bool firstEmpty_ = true;
};

// Paints the data cells through the grid.
class TzqDBGridDelegate : public QStyledItemDelegate {
public:
    explicit TzqDBGridDelegate(TzqCustomDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        grid_->DrawDataCell(painter, option.rect, grid_->ItemOf(index), grid_->RecordOf(index),
                            index == grid_->currentIndex());
    }

private:
    TzqCustomDBGrid* grid_;
};

// The indicator: the vertical header (11 pixels wide) of the record-per-row grid, the horizontal
// header of the transposed grid, showing the glyph of the current and of the selected records. A
// press on it is a press on the indicator; the transposed grid's record columns are sized on its
// borders.
class TzqDBGridIndicator : public QHeaderView {
public:
    TzqDBGridIndicator(Qt::Orientation orientation, TzqCustomDBGrid* grid) : QHeaderView(orientation, grid), grid_(grid)
    {
        setSectionResizeMode(orientation == Qt::Vertical ? QHeaderView::Fixed : QHeaderView::Interactive);
        setHighlightSections(false);
        setSectionsClickable(false);
    }

    QSize sizeHint() const override
    {
        const QSize base = QHeaderView::sizeHint();
        return orientation() == Qt::Vertical ? QSize(11, base.height()) : base;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        grid_->DrawIndicator(painter, rect, logicalIndex);
    }

    bool OnBorder(const QPoint& p) const
    {
        if (orientation() == Qt::Vertical)
            return false;
        const int x = p.x(), i = logicalIndexAt(x);
        if (i < 0)
            return false;
        const int left = sectionViewportPosition(i), right = left + sectionSize(i);
        return x - left <= 3 || right - x <= 3;
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (OnBorder(e->position().toPoint())) {
            sizing_ = true;
            QHeaderView::mousePressEvent(e);
            return;
        }
        const int record = logicalIndexAt(e->position().toPoint());
        if (record >= 0)
            grid_->MouseDown(e->button(), e->modifiers(), 0, record, true);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (sizing_)
            QHeaderView::mouseReleaseEvent(e);
        sizing_ = false;
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (sizing_ || (orientation() == Qt::Horizontal && e->buttons() == Qt::NoButton))
            QHeaderView::mouseMoveEvent(e); // the sizing cursor and the sizing itself
    }
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        if (grid_->OnDblClick)
            grid_->OnDblClick();
    }

private:
    TzqCustomDBGrid* grid_;
    bool sizing_ = false;
};

// Switches the data set's connection to auto-commit by UpdateToCommit for one user action, and back
// to what it was on every way out.
class TzqCustomDBGrid::TAutoCommitScope {
public:
    explicit TAutoCommitScope(const TzqCustomDBGrid* grid) : connection_(grid->Connection())
    {
        if (!connection_)
            return;
        saved_ = connection_->AutoCommit();
        connection_->SetAutoCommit(zqOption.UpdateToCommit);
    }
    ~TAutoCommitScope()
    {
        if (!connection_)
            return;
        try {
            connection_->SetAutoCommit(saved_);
        } catch (...) {
            // A connection that is gone has nothing left to commit; the action's own error shows.
        }
    }
    TAutoCommitScope(const TAutoCommitScope&) = delete;
    TAutoCommitScope& operator=(const TAutoCommitScope&) = delete;

private:
    TADConnection* connection_;
    bool saved_ = false;
};

// ---------------------------------------------------------------------------------------------
// TColumnTitle

bool TColumnTitle::IsAssigned(TColumnValue v) const
{
    return FColumn->IsAssigned(v);
}

TAlignment TColumnTitle::Alignment() const
{
    return IsAssigned(cvTitleAlignment) ? FAlignment : DefaultAlignment();
}

void TColumnTitle::SetAlignment(TAlignment value)
{
    if (IsAssigned(cvTitleAlignment) && value == FAlignment)
        return;
    FAlignment = value;
    FColumn->FAssignedValues |= ColumnValue(cvTitleAlignment);
    FColumn->Changed();
}

QString TColumnTitle::Caption() const
{
    return IsAssigned(cvTitleCaption) ? FCaption : DefaultCaption();
}

void TColumnTitle::SetCaption(const QString& value)
{
    if (!FColumn->FStored) {
        // A column of the default layout shows the field's label: the label takes the value.
        if (FColumn->LinkActive())
            if (TField* f = FColumn->Field())
                f->SetDisplayLabel(value);
        return;
    }
    if (IsAssigned(cvTitleCaption) && value == FCaption)
        return;
    FCaption = value;
    FColumn->FAssignedValues |= ColumnValue(cvTitleCaption);
    FColumn->Changed();
}

TColor TColumnTitle::Color() const
{
    return IsAssigned(cvTitleColor) ? FColor : DefaultColor();
}

void TColumnTitle::SetColor(TColor value)
{
    if (IsAssigned(cvTitleColor) && value == FColor)
        return;
    FColor = value;
    FColumn->FAssignedValues |= ColumnValue(cvTitleColor);
    FColumn->Changed();
}

QFont TColumnTitle::Font() const
{
    return IsAssigned(cvTitleFont) ? FFont : DefaultFont();
}

void TColumnTitle::SetFont(const QFont& value)
{
    FFont = value;
    FColumn->FAssignedValues |= ColumnValue(cvTitleFont);
    FColumn->CollectionChanged();
}

TColor TColumnTitle::DefaultColor() const
{
    const TzqCustomDBGrid* g = FColumn->Grid();
    return g ? g->FixedColor() : clBtnFace;
}

QFont TColumnTitle::DefaultFont() const
{
    const TzqCustomDBGrid* g = FColumn->Grid();
    return g ? g->TitleFont() : FColumn->Font();
}

QString TColumnTitle::DefaultCaption() const
{
    const TField* f = FColumn->Field();
    return f ? f->DisplayLabel() : FColumn->FieldName();
}

void TColumnTitle::Assign(const TColumnTitle& source)
{
    if (source.IsAssigned(cvTitleAlignment))
        SetAlignment(source.FAlignment);
    if (source.IsAssigned(cvTitleColor))
        SetColor(source.FColor);
    if (source.IsAssigned(cvTitleCaption))
        SetCaption(source.FCaption);
    if (source.IsAssigned(cvTitleFont))
        SetFont(source.FFont);
}

void TColumnTitle::RestoreDefaults()
{
    FColumn->FAssignedValues &= ~(ColumnValue(cvTitleColor) | ColumnValue(cvTitleCaption) |
                                  ColumnValue(cvTitleAlignment) | ColumnValue(cvTitleFont));
    FCaption.clear();
}

// ---------------------------------------------------------------------------------------------
// TColumn

TColumn::TColumn(TDBGridColumns* collection, bool stored) : FCollection(collection), FTitle(this), FStored(stored) {}

TColumn::~TColumn() = default;

TzqCustomDBGrid* TColumn::Grid() const
{
    return FCollection ? FCollection->Grid() : nullptr;
}

int TColumn::Index() const
{
    return FCollection ? FCollection->IndexOf(this) : -1;
}

bool TColumn::LinkActive() const
{
    const TzqCustomDBGrid* g = Grid();
    return g && g->FDataLink.Active();
}

void TColumn::Changed()
{
    if (FCollection)
        FCollection->Update(this);
}

void TColumn::CollectionChanged()
{
    if (FCollection)
        FCollection->Update(nullptr);
}

TField* TColumn::Field() const
{
    if (!FField && !FFieldName.isEmpty())
        if (const TzqCustomDBGrid* g = Grid())
            if (TDataSet* ds = g->DataSet(); ds && ds->Active())
                FField = ds->FindField(FFieldName);
    return FField;
}

void TColumn::SetField(TField* field)
{
    if (FField == field)
        return;
    FField = field;
    if (field)
        FFieldName = field->FieldName();
    if (!FStored && !field) {
        FFieldName.clear();
        RestoreDefaults();
    }
    Changed();
}

void TColumn::SetFieldName(const QString& name)
{
    TField* f = nullptr;
    if (const TzqCustomDBGrid* g = Grid())
        if (TDataSet* ds = g->DataSet(); ds && ds->Active() && !name.isEmpty())
            f = ds->FindField(name);
    FFieldName = name;
    FField = f;
    Changed();
}

TAlignment TColumn::Alignment() const
{
    return IsAssigned(cvAlignment) ? FAlignment : DefaultAlignment();
}

void TColumn::SetAlignment(TAlignment value)
{
    // The data layer's fields take their alignment from their type: a column of the default layout
    // has nothing to write it to.
    if (!FStored)
        return;
    if (IsAssigned(cvAlignment) && FAlignment == value)
        return;
    FAlignment = value;
    FAssignedValues |= ColumnValue(cvAlignment);
    Changed();
}

TColor TColumn::Color() const
{
    return IsAssigned(cvColor) ? FColor : DefaultColor();
}

void TColumn::SetColor(TColor value)
{
    if (IsAssigned(cvColor) && FColor == value)
        return;
    FColor = value;
    FAssignedValues |= ColumnValue(cvColor);
    Changed();
}

QFont TColumn::Font() const
{
    return IsAssigned(cvFont) ? FFont : DefaultFont();
}

void TColumn::SetFont(const QFont& value)
{
    FFont = value;
    FAssignedValues |= ColumnValue(cvFont);
    Changed();
}

bool TColumn::ReadOnly() const
{
    return IsAssigned(cvReadOnly) ? FReadonly : DefaultReadOnly();
}

void TColumn::SetReadOnly(bool value)
{
    if (!FStored && LinkActive())
        if (TField* f = Field()) {
            f->SetReadOnly(value);
            return;
        }
    if (IsAssigned(cvReadOnly) && FReadonly == value)
        return;
    FReadonly = value;
    FAssignedValues |= ColumnValue(cvReadOnly);
    Changed();
}

int TColumn::Width() const
{
    if (!Showing())
        return -1;
    return IsAssigned(cvWidth) ? FWidth : DefaultWidth();
}

void TColumn::SetWidth(int value)
{
    TzqCustomDBGrid* g = Grid();
    if (!FStored && g) {
        if (TField* f = Field(); f && g->FUpdateFields) {
            // The default layout keeps widths in the fields, in characters.
            const int avg = std::max(1, QFontMetrics(Font()).averageCharWidth());
            f->SetDisplayWidth(std::max(1, (value + avg / 2 - 3) / avg));
        }
        if (g->FLayoutFromDataset && !IsAssigned(cvWidth))
            return;
    }
    if ((IsAssigned(cvWidth) || value != DefaultWidth()) && value != -1) {
        FWidth = value;
        FAssignedValues |= ColumnValue(cvWidth);
    }
    Changed();
}

void TColumn::SetVisible(bool value)
{
    if (FVisible == value)
        return;
    FVisible = value;
    CollectionChanged();
}

void TColumn::SetExpanded(bool value)
{
    if (FExpanded == value)
        return;
    FExpanded = value;
    CollectionChanged();
}

void TColumn::SetButtonStyle(TColumnButtonStyle value)
{
    if (FButtonStyle == value)
        return;
    FButtonStyle = value;
    Changed();
}

void TColumn::SetIndex(int index)
{
    if (FCollection)
        FCollection->Move(Index(), index);
}

TAlignment TColumn::DefaultAlignment() const
{
    const TField* f = Field();
    return f ? f->Alignment() : taLeftJustify;
}

TColor TColumn::DefaultColor() const
{
    const TzqCustomDBGrid* g = Grid();
    return g ? g->Color() : clWindow;
}

QFont TColumn::DefaultFont() const
{
    const TzqCustomDBGrid* g = Grid();
    return g ? g->font() : FFont;
}

bool TColumn::DefaultReadOnly() const
{
    const TzqCustomDBGrid* g = Grid();
    if (g && g->ReadOnly())
        return true;
    const TField* f = Field();
    return f && f->ReadOnly();
}

int TColumn::DefaultWidth() const
{
    const TzqCustomDBGrid* g = Grid();
    if (!g)
        return 64;
    const TField* f = Field();
    if (!f)
        return g->DefaultColWidth();
    const QFontMetrics fm(Font());
    int w = f->DisplayWidth() * fm.horizontalAdvance(QLatin1Char('0')) + 4;
    if (g->Options() & dgTitles)
        w = std::max(w, QFontMetrics(FTitle.Font()).horizontalAdvance(FTitle.Caption()) + 4);
    return w;
}

QString TColumn::DisplayName() const
{
    return FFieldName.isEmpty() ? QStringLiteral("TColumn") : FFieldName;
}

void TColumn::RestoreDefaults()
{
    const bool fontAssigned = IsAssigned(cvFont);
    FTitle.RestoreDefaults();
    FAssignedValues = 0;
    FPickList.clear();
    FButtonStyle = cbsAuto;
    if (fontAssigned)
        CollectionChanged();
    else
        Changed();
}

void TColumn::Assign(const TColumn& source)
{
    if (&source == this)
        return;
    if (FCollection)
        FCollection->BeginUpdate();
    RestoreDefaults();
    SetFieldName(source.FFieldName);
    if (source.IsAssigned(cvColor))
        SetColor(source.FColor);
    if (source.IsAssigned(cvWidth))
        SetWidth(source.FWidth);
    if (source.IsAssigned(cvFont))
        SetFont(source.FFont);
    if (source.IsAssigned(cvAlignment))
        SetAlignment(source.FAlignment);
    if (source.IsAssigned(cvReadOnly))
        SetReadOnly(source.FReadonly);
    FTitle.Assign(source.FTitle);
    FDropDownRows = source.FDropDownRows;
    FButtonStyle = source.FButtonStyle;
    FPickList = source.FPickList;
    FPopupMenu = source.FPopupMenu;
    FVisible = source.FVisible;
    FExpanded = source.FExpanded;
    if (FCollection)
        FCollection->EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// TDBGridColumns

TDBGridColumns::~TDBGridColumns() = default;

int TDBGridColumns::IndexOf(const TColumn* column) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == column)
            return int(i);
    return -1;
}

TColumn* TDBGridColumns::AddColumn(bool stored)
{
    if (FGrid)
        FGrid->BeginLayout();
    FItems.push_back(std::make_unique<TColumn>(this, stored));
    TColumn* c = FItems.back().get();
    if (FGrid)
        FGrid->EndLayout(); // no layout of its own: the update below asks for one
    Update(nullptr);
    return c;
}

TColumn* TDBGridColumns::Add()
{
    return AddColumn(true);
}

void TDBGridColumns::Clear()
{
    if (FItems.empty())
        return;
    FItems.clear();
    Update(nullptr);
}

void TDBGridColumns::Delete(int index)
{
    FItems.erase(FItems.begin() + index);
    Update(nullptr);
}

void TDBGridColumns::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    TColumn* c = Items(from);
    if (!c->FStored && FGrid && FGrid->FDataLink.Active()) {
        // The default layout follows the grid's field order: the field moves to where the
        // target column's field stands.
        if (FGrid->MoveField(c->Field(), Items(to)->Field()))
            return;
    }
    if (FGrid)
        FGrid->BeginLayout();
    auto item = std::move(FItems[size_t(from)]);
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, std::move(item));
    if (FGrid)
        FGrid->EndLayout();
    Update(nullptr);
}

TDBGridColumnsState TDBGridColumns::State() const
{
    return FItems.empty() || !FItems.front()->FStored ? csDefault : csCustomized;
}

void TDBGridColumns::SetState(TDBGridColumnsState state)
{
    if (state == State())
        return;
    if (state == csCustomized)
        RebuildColumns();
    else
        Clear();
}

void TDBGridColumns::RebuildColumns()
{
    TDataSet* ds = FGrid ? FGrid->DataSet() : nullptr;
    if (!ds) {
        Clear();
        return;
    }
    FGrid->BeginLayout();
    BeginUpdate();
    FItems.clear();
    for (int i : FGrid->FieldOrder()) {
        FItems.push_back(std::make_unique<TColumn>(this, true));
        FItems.back()->FFieldName = ds->Fields(i)->FieldName();
    }
    EndUpdate();
    FGrid->EndLayout();
    Update(nullptr);
}

void TDBGridColumns::RestoreDefaults()
{
    BeginUpdate();
    for (auto& c : FItems)
        c->RestoreDefaults();
    EndUpdate();
}

void TDBGridColumns::SetColumn(int index, const TColumn& value)
{
    Items(index)->Assign(value);
}

void TDBGridColumns::Assign(const TDBGridColumns& source)
{
    if (&source == this)
        return;
    BeginUpdate();
    FItems.clear();
    for (const auto& c : source.FItems) {
        FItems.push_back(std::make_unique<TColumn>(this, true));
        FItems.back()->Assign(*c);
    }
    EndUpdate();
    Update(nullptr);
}

void TDBGridColumns::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FPendingUpdate) {
        FPendingUpdate = false;
        Update(nullptr);
    }
}

void TDBGridColumns::Update(TColumn* item)
{
    if (FUpdateCount > 0) {
        FPendingUpdate = true;
        return;
    }
    if (!FGrid || &FGrid->FColumns != this)
        return;
    if (item)
        FGrid->ColumnChanged(item);
    else
        FGrid->LayoutChanged();
}

namespace {

const char* const kAlignments[] = {"taLeftJustify", "taRightJustify", "taCenter"};
const char* const kButtonStyles[] = {"cbsAuto", "cbsEllipsis", "cbsNone"};

template <size_t N>
int enumIndex(const char* const (&names)[N], const QJsonValue& v, int fallback)
{
    for (size_t i = 0; i < N; ++i)
        if (v.toString() == QLatin1String(names[i]))
            return int(i);
    return fallback;
}

} // namespace

void TDBGridColumns::SaveToStream(QIODevice& stream) const
{
    QJsonArray items;
    for (const auto& p : FItems) {
        const TColumn& c = *p;
        QJsonObject o;
        o[QStringLiteral("FieldName")] = c.FFieldName;
        if (c.IsAssigned(cvAlignment) && c.FAlignment != c.DefaultAlignment())
            o[QStringLiteral("Alignment")] = QLatin1String(kAlignments[c.FAlignment]);
        if (c.IsAssigned(cvColor) && c.FColor != c.DefaultColor())
            o[QStringLiteral("Color")] = c.FColor;
        if (c.IsAssigned(cvReadOnly) && c.FReadonly != c.DefaultReadOnly())
            o[QStringLiteral("ReadOnly")] = c.FReadonly;
        if (c.IsAssigned(cvWidth) && c.FWidth != c.DefaultWidth())
            o[QStringLiteral("Width")] = c.FWidth;
        if (c.IsAssigned(cvFont))
            o[QStringLiteral("Font")] = c.FFont.toString();
        if (!c.FVisible)
            o[QStringLiteral("Visible")] = false;
        if (!c.FExpanded)
            o[QStringLiteral("Expanded")] = false;
        if (c.FButtonStyle != cbsAuto)
            o[QStringLiteral("ButtonStyle")] = QLatin1String(kButtonStyles[c.FButtonStyle]);
        if (c.FDropDownRows != 7)
            o[QStringLiteral("DropDownRows")] = c.FDropDownRows;
        if (!c.FPickList.isEmpty())
            o[QStringLiteral("PickList")] = QJsonArray::fromStringList(c.FPickList);
        const TColumnTitle& t = c.FTitle;
        QJsonObject title;
        if (c.IsAssigned(cvTitleAlignment) && t.FAlignment != t.DefaultAlignment())
            title[QStringLiteral("Alignment")] = QLatin1String(kAlignments[t.FAlignment]);
        if (c.IsAssigned(cvTitleColor) && t.FColor != t.DefaultColor())
            title[QStringLiteral("Color")] = t.FColor;
        if (c.IsAssigned(cvTitleCaption) && t.FCaption != t.DefaultCaption())
            title[QStringLiteral("Caption")] = t.FCaption;
        if (c.IsAssigned(cvTitleFont))
            title[QStringLiteral("Font")] = t.FFont.toString();
        if (!title.isEmpty())
            o[QStringLiteral("Title")] = title;
        items.append(o);
    }
    QJsonObject root;
    root[QStringLiteral("Columns")] = items;
    stream.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

void TDBGridColumns::LoadFromStream(QIODevice& stream)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(stream.readAll(), &error);
    if (doc.isNull() || !doc.object().value(QStringLiteral("Columns")).isArray())
        throw EInvalidGridOperation(QStringLiteral("列布局数据无效：%1").arg(
            doc.isNull() ? error.errorString() : QStringLiteral("缺少 Columns")));
    TDBGridColumns read(nullptr);
    for (const QJsonValue& v : doc.object().value(QStringLiteral("Columns")).toArray()) {
        const QJsonObject o = v.toObject();
        TColumn* c = read.Add();
        c->SetFieldName(o.value(QStringLiteral("FieldName")).toString());
        if (o.contains(QStringLiteral("Alignment")))
            c->SetAlignment(TAlignment(enumIndex(kAlignments, o.value(QStringLiteral("Alignment")), 0)));
        if (o.contains(QStringLiteral("Color")))
            c->SetColor(TColor(o.value(QStringLiteral("Color")).toInteger()));
        if (o.contains(QStringLiteral("ReadOnly")))
            c->SetReadOnly(o.value(QStringLiteral("ReadOnly")).toBool());
        if (o.contains(QStringLiteral("Width"))) {
            // Stored as it was, even where it equals the default of a column without a grid.
            c->FWidth = o.value(QStringLiteral("Width")).toInt();
            c->FAssignedValues |= ColumnValue(cvWidth);
        }
        if (o.contains(QStringLiteral("Font"))) {
            QFont f;
            f.fromString(o.value(QStringLiteral("Font")).toString());
            c->SetFont(f);
        }
        c->FVisible = o.value(QStringLiteral("Visible")).toBool(true);
        c->FExpanded = o.value(QStringLiteral("Expanded")).toBool(true);
        c->FButtonStyle = TColumnButtonStyle(enumIndex(kButtonStyles, o.value(QStringLiteral("ButtonStyle")), 0));
        c->FDropDownRows = o.value(QStringLiteral("DropDownRows")).toInt(7);
        for (const QJsonValue& item : o.value(QStringLiteral("PickList")).toArray())
            c->FPickList << item.toString();
        const QJsonObject t = o.value(QStringLiteral("Title")).toObject();
        if (t.contains(QStringLiteral("Alignment")))
            c->Title()->SetAlignment(TAlignment(enumIndex(kAlignments, t.value(QStringLiteral("Alignment")), 0)));
        if (t.contains(QStringLiteral("Color")))
            c->Title()->SetColor(TColor(t.value(QStringLiteral("Color")).toInteger()));
        if (t.contains(QStringLiteral("Caption")))
            c->Title()->SetCaption(t.value(QStringLiteral("Caption")).toString());
        if (t.contains(QStringLiteral("Font"))) {
            QFont f;
            f.fromString(t.value(QStringLiteral("Font")).toString());
            c->Title()->SetFont(f);
        }
    }
    Assign(read);
}

void TDBGridColumns::SaveToFile(const QString& fileName) const
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw EInvalidGridOperation(QStringLiteral("不能创建文件“%1”：%2").arg(fileName, f.errorString()));
    SaveToStream(f);
    if (!f.commit())
        throw EInvalidGridOperation(QStringLiteral("不能写入文件“%1”：%2").arg(fileName, f.errorString()));
}

void TDBGridColumns::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EInvalidGridOperation(QStringLiteral("不能打开文件“%1”：%2").arg(fileName, f.errorString()));
    LoadFromStream(f);
}

// ---------------------------------------------------------------------------------------------
// TBookmarkList

TDataSet* TBookmarkList::DataSet() const
{
    return FGrid->DataSet();
}

TBookmark TBookmarkList::CurrentBookmark() const
{
    if (!FLinkActive)
        throw EInvalidGridOperation(kClosedDataSet);
    return DataSet()->GetBookmark();
}

TBookmark TBookmarkList::Items(int index) const
{
    return FList.mid(qsizetype(index) * FWidth, FWidth);
}

bool TBookmarkList::Find(const TBookmark& bookmark, int& index) const
{
    if (FCacheIndex >= 0 && bookmark == FCache) {
        index = FCacheIndex;
        return FCacheFind;
    }
    const TDataSet* ds = DataSet();
    bool found = false;
    int low = 0, high = FCount - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const TBookmark entry = TBookmark::fromRawData(FList.constData() + qsizetype(mid) * FWidth, FWidth);
        const int c = ds->CompareBookmarks(entry, bookmark);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) {
                found = true;
                low = mid;
            }
        }
    }
    index = low;
    FCache = bookmark;
    FCacheIndex = low;
    FCacheFind = found;
    return found;
}

int TBookmarkList::IndexOf(const TBookmark& bookmark) const
{
    int i = -1;
    return Find(bookmark, i) ? i : -1;
}

bool TBookmarkList::CurrentRowSelected() const
{
    const TBookmark b = CurrentBookmark();
    int i;
    return !b.isEmpty() && Find(b, i);
}

void TBookmarkList::Insert(int index, const TBookmark& bookmark)
{
    if (FCount == 0)
        FWidth = int(bookmark.size());
    else if (bookmark.size() != FWidth)
        throw EInvalidGridOperation(QStringLiteral("Invalid bookmark"));
    FList.insert(qsizetype(index) * FWidth, bookmark);
    ++FCount;
    Changed();
}

void TBookmarkList::Remove(int index)
{
    FList.remove(qsizetype(index) * FWidth, FWidth);
    --FCount;
    Changed();
}

void TBookmarkList::SetCurrentRowSelected(bool value)
{
    const TBookmark b = CurrentBookmark();
    if (b.isEmpty())
        return;
    int i;
    if (Find(b, i) == value)
        return;
    if (value)
        Insert(i, b);
    else
        Remove(i);
    FGrid->InvalidateRow(DataSet()->RecNo() - 1);
}

void TBookmarkList::Clear()
{
    if (FCount == 0)
        return;
    FList.clear();
    FCount = 0;
    Changed();
    FGrid->InvalidateGrid();
}

void TBookmarkList::Delete()
{
    TDataSet* ds = DataSet();
    ds->DisableControls();
    const auto enable = qScopeGuard([this] { FGrid->EnableControls(); });
    for (int i = FCount - 1; i >= 0; --i) {
        ds->GotoBookmark(Items(i));
        ds->Delete();
        Remove(i);
    }
}

bool TBookmarkList::Refresh()
{
    TDataSet* ds = DataSet();
    ds->CheckBrowseMode();
    bool removed = false;
    for (int i = FCount - 1; i >= 0; --i)
        if (!ds->BookmarkValid(Items(i))) {
            Remove(i);
            removed = true;
        }
    if (removed)
        FGrid->InvalidateGrid();
    return removed;
}

void TBookmarkList::SelectAll()
{
    if (!FLinkActive)
        throw EInvalidGridOperation(kClosedDataSet);
    TDataSet* ds = DataSet();
    FGrid->FetchQuietly([ds] { ds->FetchAll(); });
    const int n = ds->RecordCount();
    QByteArray list;
    int width = 0;
    for (int r = 0; r < n; ++r) {
        const TBookmark b = ds->BookmarkAt(r);
        if (r == 0) {
            width = int(b.size());
            list.reserve(qsizetype(width) * n);
        }
        list.append(b);
    }
    FList = std::move(list);
    FWidth = width;
    FCount = n;
    Changed();
    FGrid->InvalidateGrid();
}

void TBookmarkList::SelectRange(int first, int last)
{
    if (!FLinkActive)
        throw EInvalidGridOperation(kClosedDataSet);
    const TDataSet* ds = DataSet();
    for (int r = first; r <= last && r < ds->RecordCount(); ++r) {
        const TBookmark b = ds->BookmarkAt(r);
        int i;
        if (!b.isEmpty() && !Find(b, i))
            Insert(i, b); // mostly at the end: in place
    }
    FGrid->InvalidateGrid();
}

void TBookmarkList::LinkActive(bool active)
{
    FList.clear();
    FCount = 0;
    Changed();
    FLinkActive = active;
}

// ---------------------------------------------------------------------------------------------
// TGridDataLink

TGridDataLink::~TGridDataLink()
{
    if (FDataSet)
        FDataSet->RemoveObserver(this);
}

void TGridDataLink::SetDataSet(TDataSet* dataSet)
{
    if (FDataSet)
        FDataSet->RemoveObserver(this);
    FDataSet = dataSet;
    if (FDataSet)
        FDataSet->AddObserver(this);
    FModified = false;
}

bool TGridDataLink::Editing() const
{
    return FDataSet && (FDataSet->State() == dsEdit || FDataSet->State() == dsInsert);
}

bool TGridDataLink::DefaultFields() const
{
    if (!FDataSet)
        return true;
    if (FSparseMap)
        for (int i = 0; i < FFieldCount; ++i)
            if (FFieldMap[size_t(i)] < 0)
                return false;
    return true;
}

TField* TGridDataLink::Fields(int i) const
{
    const int f = FieldIndex(i);
    return f >= 0 && FDataSet && f < FDataSet->FieldCount() ? FDataSet->Fields(f) : nullptr;
}

bool TGridDataLink::AddMapping(const QString& fieldName)
{
    if (FFieldCount >= MaxMapping)
        throw EInvalidGridOperation(QStringLiteral("Grid requested to display more than 256 columns"));
    TField* f = nullptr;
    if (FDataSet)
        f = FSparseMap ? FDataSet->FindField(fieldName) : FDataSet->FieldByName(fieldName);
    if (FFieldCount >= int(FFieldMap.size())) {
        const qint64 grown = FFieldMap.empty() ? 8 : qint64(FFieldMap.size()) * 2;
        FFieldMap.resize(size_t(std::min<qint64>(std::max<qint64>(grown, FFieldCount + 1), MaxMapping)));
    }
    FFieldMap[size_t(FFieldCount++)] = f ? f->Index() : -1;
    return true;
}

void TGridDataLink::Reset()
{
    if (FModified) {
        FModified = false;
        FGrid->RecordChanged(nullptr);
    } else if (FDataSet) {
        FDataSet->Cancel();
    }
}

void TGridDataLink::UpdateData()
{
    if (FInUpdateData)
        return;
    FInUpdateData = true;
    const auto done = qScopeGuard([this] { FInUpdateData = false; });
    if (FModified)
        FGrid->UpdateData();
    FModified = false;
}

void TGridDataLink::DataEvent(TDataSet& dataSet, TDataEvent event, int info)
{
    switch (event) {
    case deActiveChange:
        FGrid->LinkActive(dataSet.Active());
        FModified = false;
        break;
    case deLayoutChange: {
        const bool saved = FGrid->FLayoutFromDataset;
        FGrid->FLayoutFromDataset = true;
        const auto restore = qScopeGuard([this, saved] { FGrid->FLayoutFromDataset = saved; });
        FGrid->LayoutChanged();
        break;
    }
    case deDataSetChange:
    case deDataSetScroll:
        FGrid->DataChanged();
        FModified = false;
        break;
    case deRowsFetched: FGrid->viewport()->update(); break;
    case deRecordChange:
        FGrid->RecordChanged(info >= 0 && info < dataSet.FieldCount() ? dataSet.Fields(info) : nullptr);
        FModified = false;
        break;
    case deUpdateState: FGrid->EditingChanged(); break;
    }
}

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
// TzqCustomDBGrid

void TzqCustomDBGrid::SetConfirmHook(std::function<bool(const QString&)> hook)
{
    confirmHook() = std::move(hook);
}

void TzqCustomDBGrid::SetFetchRunner(TFetchRunner runner)
{
    fetchRunner() = std::move(runner);
}

TzqCustomDBGrid::TzqCustomDBGrid(bool transposed, QWidget* parent)
    : QTableView(parent), FTransposed(transposed), FDataLink(this), FColumns(this), FBookmarks(this)
{
    FModel = new TzqDBGridModel(this);
    if (transposed) {
        setHorizontalHeader(new TzqDBGridIndicator(Qt::Horizontal, this));
        horizontalHeader()->setDefaultSectionSize(FDefaultColWidth);
        // Records are fetched as the view scrolls to the right end.
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { FetchAtEnd(); });
    } else {
        setVerticalHeader(new TzqDBGridIndicator(Qt::Vertical, this));
    }
    setModel(FModel);
    setItemDelegate(new TzqDBGridDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollMode(transposed ? QAbstractItemView::ScrollPerPixel : QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(transposed ? QAbstractItemView::ScrollPerItem : QAbstractItemView::ScrollPerPixel);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setMinimumSectionSize(0);
    QHeaderView* titles = ItemHeader();
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(transposed ? QHeaderView::Fixed : QHeaderView::Interactive);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FTitleFont = font();
    connect(titles, &QHeaderView::sectionResized, this, [this](int logical, int, int size) { ColumnSized(logical, size); });
    connect(titles, &QHeaderView::sectionMoved, this, [this](int, int from, int to) { ItemDragged(from, to); });
    connect(titles, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (OnTitleClick && logical >= 0 && logical < int(FVisibleColumns.size()))
            OnTitleClick(FVisibleColumns[size_t(logical)]);
    });
    if (transposed)
        connect(horizontalHeader(), &QHeaderView::sectionResized, this,
                [this](int logical, int, int size) { RecordColumnSized(logical, size); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Another control of the same window takes the focus (a dialog or another window leaves the
        // grid as it is).
        const auto inside = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
        if (inside(old) && now && !inside(now) && now->window() == window())
            FocusLeft();
    });
    ApplyOptions();
    InternalLayout();
}

QModelIndex TzqCustomDBGrid::IndexOf(int record, int item) const
{
    return FTransposed ? FModel->index(item, record) : FModel->index(record, item);
}

QHeaderView* TzqCustomDBGrid::ItemHeader() const
{
    return FTransposed ? verticalHeader() : horizontalHeader();
}

QHeaderView* TzqCustomDBGrid::RecordHeader() const
{
    return FTransposed ? horizontalHeader() : verticalHeader();
}

int TzqCustomDBGrid::FirstRecordOnScreen() const
{
    return std::max(FTransposed ? columnAt(0) : rowAt(0), 0);
}

int TzqCustomDBGrid::LastRecordOnScreen() const
{
    // The last record shown whole.
    const QRect v = viewport()->rect();
    int last = FTransposed ? columnAt(v.right()) : rowAt(v.bottom());
    if (last < 0)
        last = FModel->Records() - 1;
    else if (last > FirstRecordOnScreen()) {
        const QRect r = visualRect(IndexOf(last, 0));
        if ((FTransposed ? r.right() : r.bottom()) > (FTransposed ? v.right() : v.bottom()))
            --last;
    }
    const TDataSet* ds = DataSet();
    return std::clamp(last, 0, std::max(ds ? ds->RecordCount() - 1 : 0, 0));
}

void TzqCustomDBGrid::EnableControls()
{
    TDataSet* ds = DataSet();
    // A fetch that failed meanwhile closed the data set without telling anyone: the grid lets go
    // of its fields before it hears of the change.
    if (!ds->Active() && ds->ControlsDisabled())
        LinkActive(false);
    ds->EnableControls();
}

void TzqCustomDBGrid::FetchQuietly(const std::function<void()>& fetch)
{
    // One change for the views at the end rather than one per round trip.
    DataSet()->DisableControls();
    const auto enable = qScopeGuard([this] { EnableControls(); });
    if (fetchRunner())
        fetchRunner()(DataSet(), fetch);
    else
        fetch();
}

void TzqCustomDBGrid::FetchAtEnd()
{
    QScrollBar* bar = horizontalScrollBar();
    if (bar->value() == bar->maximum() && FModel->canFetchMore({}))
        FModel->fetchMore({});
}

TzqCustomDBGrid::~TzqCustomDBGrid()
{
    FModel->SetSource(nullptr);
    FDataLink.SetDataSet(nullptr);
}

TADConnection* TzqCustomDBGrid::Connection() const
{
    auto* q = dynamic_cast<TADQuery*>(DataSet());
    return q ? q->Connection() : nullptr;
}

void TzqCustomDBGrid::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == DataSet())
        return;
    FBookmarks.Clear();
    HideEditor();
    FModel->SetSource(nullptr);
    FDataLink.SetDataSet(nullptr);
    FSourceModel.reset();
    if (dataSet) {
        // The model observes the data set before the link, so that the rows are up to date when
        // the grid hears of a change.
        FSourceModel = std::make_unique<TzqDataSetModel>(dataSet);
        FSourceModel->ErrorHandler = [this](std::exception_ptr error) {
            // A fetch the view asked for failed (a lost connection): shown by the application once
            // the view's own event is over.
            QTimer::singleShot(0, this, [error] { std::rethrow_exception(error); });
        };
        FModel->SetSource(FSourceModel.get());
    }
    FDataLink.SetDataSet(dataSet);
    LinkActive(FDataLink.Active());
}

void TzqCustomDBGrid::ApplyOptions()
{
    setShowGrid(FOptions & (dgColLines | dgRowLines));
    // Column sizing and moving: the columns of the record-per-row grid; the transposed grid moves
    // its field rows and sizes its record columns.
    const QHeaderView::ResizeMode sizing = (FOptions & dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed;
    ItemHeader()->setSectionsMovable(FOptions & dgColumnResize);
    horizontalHeader()->setSectionResizeMode(sizing);
}

void TzqCustomDBGrid::SetOptions(TDBGridOptions value)
{
    if (value & dgRowSelect)
        value &= ~(dgEditing | dgAlwaysShowEditor);
    if (value == FOptions)
        return;
    const TDBGridOptions changed = value ^ FOptions;
    FOptions = value;
    if ((changed & dgMultiSelect) && !(value & dgMultiSelect))
        FBookmarks.Clear();
    ApplyOptions();
    if (changed & (dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator | dgColLines | dgRowLines | dgRowSelect |
                   dgAlwaysShowSelection))
        LayoutChanged();
    if ((FOptions & dgAlwaysShowEditor) && FDataLink.Active())
        ShowEditor();
    else if (!(FOptions & dgEditing))
        HideEditor();
}

void TzqCustomDBGrid::SetReadOnly(bool value)
{
    FReadOnly = value;
    RefreshEditor(false);
    viewport()->update();
}

void TzqCustomDBGrid::SetTitleFont(const QFont& font)
{
    FTitleFont = font;
    if (FOptions & dgTitles)
        LayoutChanged();
}

void TzqCustomDBGrid::SetFont(const QFont& font)
{
    setFont(font); // the font change lays the grid out again
}

void TzqCustomDBGrid::SetColor(TColor value)
{
    FColor = value;
    viewport()->update();
}

void TzqCustomDBGrid::SetFixedColor(TColor value)
{
    FFixedColor = value;
    viewport()->update();
    RecordHeader()->viewport()->update();
}

void TzqCustomDBGrid::SetColStart(int value)
{
    FColStart = value;
    viewport()->update();
}

void TzqCustomDBGrid::SetColEnd(int value)
{
    FColEnd = value;
    viewport()->update();
}

int TzqCustomDBGrid::Row() const
{
    const TDataSet* ds = DataSet();
    const int rec = ds && ds->Active() ? std::max(ds->RecNo() - 1, 0) : 0;
    return rec + FTitleOffset;
}

int TzqCustomDBGrid::RowCount() const
{
    return FModel->Records() + FTitleOffset;
}

int TzqCustomDBGrid::VisibleRowCount() const
{
    const int size = std::max(1, RecordHeader()->defaultSectionSize());
    return std::max(1, (FTransposed ? viewport()->width() : viewport()->height()) / size);
}

QRect TzqCustomDBGrid::GetCellRect(int col, int row) const
{
    const int item = (FTransposed ? row : col) - FIndicatorOffset;
    const int record = (FTransposed ? col : row) - FTitleOffset;
    if (item < 0 || record < 0)
        return {};
    return visualRect(IndexOf(record, item));
}

void TzqCustomDBGrid::SetDefaultColWidth(int width)
{
    FDefaultColWidth = width;
    if (FTransposed) {
        FSizing = true;
        horizontalHeader()->setDefaultSectionSize(width);
        for (int i = 0; i < horizontalHeader()->count(); ++i)
            horizontalHeader()->resizeSection(i, width);
        FSizing = false;
        PlaceEditor();
    }
}

int TzqDBGridH::GetColWidth(int col) const
{
    if (col < TitleOffset())
        return verticalHeader()->isVisible() ? verticalHeader()->width() : 0;
    return horizontalHeader()->sectionSize(col - TitleOffset());
}

TField* TzqCustomDBGrid::SelectedField() const
{
    const int i = SelectedIndex();
    return i >= 0 && i < int(FVisibleColumns.size()) ? FVisibleColumns[size_t(i)]->Field() : nullptr;
}

void TzqCustomDBGrid::SetSelectedField(TField* field)
{
    if (!field)
        return;
    for (size_t i = 0; i < FVisibleColumns.size(); ++i)
        if (FVisibleColumns[i]->Field() == field)
            MoveCol(int(i) + FIndicatorOffset, 0);
}

std::vector<int> TzqCustomDBGrid::FieldOrder() const
{
    const TDataSet* ds = DataSet();
    const int n = ds && ds->Active() ? ds->FieldCount() : 0;
    if (int(FFieldOrder.size()) == n)
        return FFieldOrder;
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    return order;
}

bool TzqCustomDBGrid::MoveField(TField* field, TField* target)
{
    if (!field || !target)
        return false;
    std::vector<int> order = FieldOrder();
    const auto from = std::find(order.begin(), order.end(), field->Index());
    const auto to = std::find(order.begin(), order.end(), target->Index());
    if (from == order.end() || to == order.end())
        return false;
    const int f = int(from - order.begin()), t = int(to - order.begin());
    const int moved = order[size_t(f)];
    order.erase(order.begin() + f);
    order.insert(order.begin() + t, moved);
    FFieldOrder = std::move(order);
    LayoutChanged();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Layout

void TzqCustomDBGrid::EndLayout()
{
    if (FLayoutLock > 0 && --FLayoutLock == 0 && FLayoutPending)
        InternalLayout();
}

void TzqCustomDBGrid::LayoutChanged()
{
    if (FLayoutLock > 0) {
        FLayoutPending = true;
        return;
    }
    InternalLayout();
}

void TzqCustomDBGrid::InternalLayout()
{
    BeginLayout();
    const auto unlock = qScopeGuard([this] {
        FLayoutPending = false; // what the layout changed itself needs no second run
        EndLayout();
    });
    TDataSet* ds = DataSet();
    const bool active = FDataLink.Active();
    if (ds && active && int(FFieldOrder.size()) != ds->FieldCount())
        FFieldOrder.clear();
    if (!active)
        FFieldOrder.clear();

    // Columns of the default layout never stand before persistent ones.
    auto& items = FColumns.FItems;
    const bool mixed = std::any_of(items.begin(), items.end(), [](const auto& c) { return c->FStored; });
    if (mixed)
        items.erase(std::remove_if(items.begin(), items.end(), [](const auto& c) { return !c->FStored; }),
                    items.end());

    FIndicatorOffset = (FOptions & dgIndicator) ? 1 : 0;
    RecordHeader()->setVisible(FIndicatorOffset > 0);

    // The field map.
    FDataLink.ClearMapping();
    if (FColumns.State() == csCustomized) {
        FDataLink.SetSparseMap(true);
        for (const auto& c : items)
            FDataLink.AddMapping(c->FFieldName);
    } else {
        FDataLink.SetSparseMap(false);
        if (active)
            for (int i : FieldOrder())
                if (ds->Fields(i)->Visible())
                    FDataLink.AddMapping(ds->Fields(i)->FieldName());
    }

    // Column bindings.
    if (FColumns.State() == csCustomized) {
        for (const auto& c : items)
            c->FField = nullptr; // bound again on the next read
    } else if (!active) {
        items.clear();
    } else {
        std::vector<TField*> map;
        for (int i = 0; i < FDataLink.FieldCount(); ++i)
            map.push_back(FDataLink.Fields(i));
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [&](const auto& c) {
                                       return !c->FField ||
                                              std::find(map.begin(), map.end(), c->FField) == map.end();
                                   }),
                    items.end());
        for (size_t i = 0; i < map.size(); ++i) {
            size_t j = i;
            while (j < items.size() && items[j]->FField != map[i])
                ++j;
            if (j >= items.size()) {
                items.push_back(std::make_unique<TColumn>(&FColumns, false));
                TColumn* c = items.back().get();
                c->FField = map[i];
                c->FFieldName = map[i] ? map[i]->FieldName() : QString();
            }
            auto item = std::move(items[j]);
            items.erase(items.begin() + qsizetype(j));
            items.insert(items.begin() + qsizetype(i), std::move(item));
        }
    }
    if (FDataLink.FieldCount() == 0 && items.empty())
        items.push_back(std::make_unique<TColumn>(&FColumns, false));

    FVisibleColumns.clear();
    for (const auto& c : items)
        if (c->Showing())
            FVisibleColumns.push_back(c.get());
    FModel->SetItemCount(int(FVisibleColumns.size()));

    FTitleOffset = (FOptions & dgTitles) ? 1 : 0;
    ItemHeader()->setVisible(FTitleOffset > 0);

    // Heights: "Wg" of the font plus 3, and the grid line; the titles "Wg" of their fonts plus 4.
    const int rowHeight = QFontMetrics(font()).boundingRect(QStringLiteral("Wg")).height() + 3 +
                          ((FOptions & dgRowLines) ? 1 : 0);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    int titleHeight = QFontMetrics(FTitleFont).boundingRect(QStringLiteral("Wg")).height() + 4;
    for (const TColumn* c : FVisibleColumns)
        titleHeight = std::max(titleHeight, QFontMetrics(c->Title()->Font()).boundingRect(QStringLiteral("Wg")).height() + 4);
    horizontalHeader()->setFixedHeight(titleHeight);

    if (FTransposed) {
        // The title column: 64 pixels, or the widest caption and 4.
        int titleWidth = 64;
        for (const TColumn* c : FVisibleColumns)
            titleWidth = std::max(titleWidth, QFontMetrics(c->Title()->Font()).horizontalAdvance(c->Title()->Caption()) + 4);
        verticalHeader()->setFixedWidth(titleWidth);
        for (int i = 0; i < int(FVisibleColumns.size()); ++i)
            verticalHeader()->resizeSection(i, rowHeight);
        FSizing = true;
        for (int i = 0; i < horizontalHeader()->count(); ++i)
            horizontalHeader()->resizeSection(i, FDefaultColWidth);
        FSizing = false;
    }

    // A date-time field of the usual display width shows the date and time formats in force.
    if (active && !FTransposed)
        for (const TColumn* c : FVisibleColumns)
            if (TField* f = c->Field(); f && f->DataType() == ftDateTime && f->DisplayWidth() == 18) {
                const int width = int(zqOption.DateFormat.size() + 1 + zqOption.TimeDelphi.size());
                if (width != 18)
                    f->SetDisplayWidth(width);
            }

    if (!FTransposed) {
        FSizing = true;
        for (size_t i = 0; i < FVisibleColumns.size(); ++i)
            horizontalHeader()->resizeSection(int(i), std::max(FVisibleColumns[i]->Width(), 0));
        FSizing = false;
    }

    if (FCol >= ColCount())
        FCol = ColCount() - 1;
    if (FCol < FIndicatorOffset)
        FCol = FIndicatorOffset;
    UpdateActive();
    viewport()->update();
}

void TzqCustomDBGrid::ColumnChanged(TColumn* column)
{
    const auto it = std::find(FVisibleColumns.begin(), FVisibleColumns.end(), column);
    if (it == FVisibleColumns.end())
        return;
    const int i = int(it - FVisibleColumns.begin());
    if (!FTransposed) {
        FSizing = true;
        horizontalHeader()->resizeSection(i, std::max(column->Width(), 0));
        FSizing = false;
    }
    emit FModel->headerDataChanged(FTransposed ? Qt::Vertical : Qt::Horizontal, i, i);
    viewport()->update();
}

void TzqCustomDBGrid::ColumnSized(int logical, int size)
{
    if (FSizing || FTransposed || logical < 0 || logical >= int(FVisibleColumns.size()))
        return;
    if (!FDataLink.Active() && FColumns.State() != csCustomized)
        return;
    FDataLink.UpdateData();
    BeginLayout();
    const auto unlock = qScopeGuard([this] { EndLayout(); });
    FSizing = true;
    FVisibleColumns[size_t(logical)]->SetWidth(size);
    FSizing = false;
    PlaceEditor();
}

void TzqCustomDBGrid::RecordColumnSized(int logical, int size)
{
    // Every record column has one width: the one sized last.
    if (FSizing || logical < 0 || size == FDefaultColWidth)
        return;
    BeginLayout();
    {
        const auto unlock = qScopeGuard([this] { EndLayout(); });
        SetDefaultColWidth(size);
    }
    if (FOptions & dgAlwaysShowEditor) {
        HideEditor();
        ShowEditor();
    }
}

void TzqCustomDBGrid::ItemDragged(int from, int to)
{
    // The header shows the items in the collection's order: the drag moves the item itself.
    QHeaderView* h = ItemHeader();
    {
        const QSignalBlocker block(h);
        h->moveSection(to, from);
    }
    if (from < 0 || to < 0 || from >= int(FVisibleColumns.size()) || to >= int(FVisibleColumns.size()))
        return;
    FVisibleColumns[size_t(from)]->SetIndex(FVisibleColumns[size_t(to)]->Index());
    if (OnColumnMoved)
        OnColumnMoved(from, to);
}

// ---------------------------------------------------------------------------------------------
// Data link notifications

void TzqCustomDBGrid::LinkActive(bool active)
{
    if (!active)
        HideEditor();
    FBookmarks.LinkActive(active);
    FSelecting = false;
    FSelectionAnchor.clear();
    LayoutChanged();
    if (active && (FOptions & dgAlwaysShowEditor))
        ShowEditor();
}

void TzqCustomDBGrid::DataChanged()
{
    UpdateActive();
    viewport()->update();
    RecordHeader()->viewport()->update();
}

void TzqCustomDBGrid::RecordChanged(TField* field)
{
    const TDataSet* ds = DataSet();
    if (ds && ds->Active())
        InvalidateRow(ds->RecNo() - 1);
    if (!field || field == SelectedField())
        if (GetEditText() != FEditText) {
            RefreshEditor(false, true);
            if (FEditor)
                FEditor->deselect();
        }
}

void TzqCustomDBGrid::EditingChanged()
{
    InvalidateIndicator();
}

void TzqCustomDBGrid::UpdateData()
{
    if (TField* f = SelectedField())
        f->SetAsString(FEditText);
}

void TzqCustomDBGrid::UpdateActive()
{
    const TDataSet* ds = DataSet();
    const int record = ds && ds->Active() ? std::max(ds->RecNo() - 1, 0) : 0;
    const int item = FCol - FIndicatorOffset;
    if (record < FModel->Records() && item >= 0 && item < FModel->Items()) {
        const QModelIndex index = IndexOf(record, item);
        if (index != currentIndex())
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        scrollTo(index);
    }
    RefreshEditor(true);
    PlaceEditor();
    InvalidateIndicator();
}

void TzqCustomDBGrid::InvalidateGrid()
{
    viewport()->update();
    RecordHeader()->viewport()->update();
}

void TzqCustomDBGrid::InvalidateRow(int record)
{
    if (record < 0 || record >= FModel->Records())
        return;
    const QRect r = visualRect(IndexOf(record, 0));
    if (FTransposed)
        viewport()->update(QRect(r.left(), 0, r.width(), viewport()->height()));
    else
        viewport()->update(QRect(0, r.top(), viewport()->width(), r.height()));
    RecordHeader()->viewport()->update();
}

void TzqCustomDBGrid::InvalidateIndicator()
{
    RecordHeader()->viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Painting

bool TzqCustomDBGrid::HighlightCell(int dataCol, int row) const
{
    if ((FOptions & dgMultiSelect) && FDataLink.Active()) {
        const TDataSet* ds = DataSet();
        if (row >= ds->RecordCount() || FBookmarks.Count() == 0)
            return false;
        int i;
        if (!FBookmarks.Find(ds->BookmarkAt(row), i))
            return false;
        return CopyWhole() || (dataCol >= std::min(FColStart, FColEnd) && dataCol <= std::max(FColStart, FColEnd));
    }
    // Without multi-select the current cell (the current row with row select) is the selection.
    const TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || row != ds->RecNo() - 1)
        return false;
    if (!(FOptions & dgRowSelect) && dataCol != SelectedIndex())
        return false;
    return ((FOptions & dgAlwaysShowSelection) || hasFocus() || (FEditor && FEditor->hasFocus())) &&
           (FUpdateLock == 0 || (FOptions & dgRowSelect));
}

void TzqCustomDBGrid::WriteText(QPainter* painter, const QRect& rect, const QString& text, TAlignment alignment) const
{
    QRect r = rect.adjusted(2, 2, -3, 0);
    r.setHeight(rect.height() - 2);
    painter->drawText(r, int(qalign(alignment) | Qt::AlignTop | Qt::TextSingleLine), text);
}

void TzqCustomDBGrid::DrawDataCell(QPainter* painter, const QRect& rect, int dataCol, int row, bool focused)
{
    if (dataCol < 0 || dataCol >= int(FVisibleColumns.size()))
        return;
    TColumn* column = FVisibleColumns[size_t(dataCol)];
    if (!column->Showing())
        return;
    const TDataSet* ds = DataSet();
    painter->save();
    painter->setFont(column->Font());
    QColor background = qcolor(column->Color());
    QColor foreground = palette().color(QPalette::Text);
    const bool hasRecord = FDataLink.Active() && row < ds->RecordCount();
    TGridDrawState state = 0;
    if (hasRecord && HighlightCell(dataCol, row)) {
        state |= gdSelected;
        background = palette().color(QPalette::Highlight);
        foreground = palette().color(QPalette::HighlightedText);
    }
    if (!isEnabled())
        foreground = palette().color(QPalette::Disabled, QPalette::Text);
    painter->fillRect(rect, background);
    if (focused)
        state |= gdFocused;
    if (hasRecord) {
        painter->setPen(foreground);
        if (FDefaultDrawing) {
            const TField* f = column->Field();
            WriteText(painter, rect, f ? f->TextAt(row) : QString(), column->Alignment());
        }
        if (FColumns.State() == csDefault && OnDrawDataCell)
            OnDrawDataCell(painter, rect, column->Field(), state);
        if (OnDrawColumnCell)
            OnDrawColumnCell(painter, rect, dataCol, column, state);
    }
    if (FDefaultDrawing && focused && !(FOptions & dgRowSelect) &&
        ((FOptions & dgAlwaysShowSelection) || hasFocus()) && !EditorMode()) {
        QPen pen(palette().color(QPalette::Text), 1, Qt::DotLine);
        painter->setPen(pen);
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

void TzqCustomDBGrid::DefaultDrawColumnCell(QPainter* painter, const QRect& rect, int, TColumn* column, TGridDrawState)
{
    const TField* f = column ? column->Field() : nullptr;
    const TDataSet* ds = DataSet();
    // The painted record is the one under rect.
    const int row = FTransposed ? columnAt(rect.center().x()) : rowAt(rect.center().y());
    if (f && ds && row >= 0 && row < ds->RecordCount())
        WriteText(painter, rect, f->TextAt(row), column->Alignment());
}

void TzqCustomDBGrid::DefaultDrawDataCell(QPainter* painter, const QRect& rect, TField* field, TGridDrawState)
{
    const TDataSet* ds = DataSet();
    const int row = FTransposed ? columnAt(rect.center().x()) : rowAt(rect.center().y());
    if (field && ds && row >= 0 && row < ds->RecordCount())
        WriteText(painter, rect, field->TextAt(row), field->Alignment());
}

int TzqCustomDBGrid::IndicatorGlyph(int row) const
{
    if (!FDataLink.Active())
        return -1;
    const TDataSet* ds = DataSet();
    if (row >= ds->RecordCount())
        return -1;
    const bool current = row == ds->RecNo() - 1;
    int i;
    const bool selected = (FOptions & dgMultiSelect) && FBookmarks.Count() > 0 && FBookmarks.Find(ds->BookmarkAt(row), i);
    if (current) {
        if (ds->State() == dsEdit)
            return 1;
        if (ds->State() == dsInsert)
            return 2;
        return selected ? 4 : 0;
    }
    return selected ? 3 : -1;
}

void TzqCustomDBGrid::DrawIndicator(QPainter* painter, const QRect& rect, int row)
{
    painter->save();
    painter->fillRect(rect, qcolor(FFixedColor));
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    const int glyph = IndicatorGlyph(row);
    if (glyph >= 0) {
        if (glyph != 3 && DataSet() && row == DataSet()->RecNo() - 1)
            FSelRow = row + FTitleOffset;
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor ink = palette().color(QPalette::WindowText);
        painter->setPen(ink);
        painter->setBrush(ink);
        const int cx = rect.left() + rect.width() / 2, cy = rect.center().y();
        // The arrow points at the record: right in the record-per-row grid, down in the other.
        auto arrow = [&](int x) {
            QPainterPath p;
            if (FTransposed) {
                p.moveTo(x - 2, cy - 2);
                p.lineTo(x + 6, cy - 2);
                p.lineTo(x + 2, cy + 2);
            } else {
                p.moveTo(x, cy - 4);
                p.lineTo(x + 4, cy);
                p.lineTo(x, cy + 4);
            }
            p.closeSubpath();
            painter->drawPath(p);
        };
        switch (glyph) {
        case 0: arrow(cx - 2); break;
        case 1: // the I-beam of a record being edited
            painter->drawLine(cx, cy - 4, cx, cy + 4);
            painter->drawLine(cx - 2, cy - 4, cx + 2, cy - 4);
            painter->drawLine(cx - 2, cy + 4, cx + 2, cy + 4);
            break;
        case 2: // the asterisk of a record being inserted
            painter->drawLine(cx, cy - 3, cx, cy + 3);
            painter->drawLine(cx - 3, cy - 2, cx + 3, cy + 2);
            painter->drawLine(cx - 3, cy + 2, cx + 3, cy - 2);
            break;
        case 3: painter->drawEllipse(QPointF(cx, cy), 1.5, 1.5); break;
        case 4:
            painter->drawEllipse(QPointF(rect.left() + 2.5, cy), 1.5, 1.5);
            arrow(cx);
            break;
        }
    }
    painter->restore();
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
        FEditor->setAlignment(qalign(c->Alignment()) | Qt::AlignVCenter);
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
    if (FOptions & dgMultiSelect) {
        FBookmarks.Clear();
        FSelecting = false;
    }
}

void TzqCustomDBGrid::MoveBy(int distance)
{
    FDataLink.UpdateData();
    DataSet()->MoveBy(distance);
}

void TzqCustomDBGrid::MoveTo(int row)
{
    FDataLink.UpdateData();
    TDataSet* ds = DataSet();
    if (row != ds->RecNo() - 1)
        ds->SetRecNo(row + 1);
}

void TzqCustomDBGrid::SelectionStep(bool select, int direction, Qt::KeyboardModifiers shift)
{
    BeginUpdate();
    const auto unlock = qScopeGuard([this] { EndUpdate(); });
    TDataSet* ds = DataSet();
    bool addAfter = false;
    if ((FOptions & dgMultiSelect) && FDataLink.Active()) {
        if (select && (shift & Qt::ShiftModifier)) {
            if (!FSelecting) {
                FSelectionAnchor = ds->GetBookmark();
                FBookmarks.SetCurrentRowSelected(true);
                FSelecting = true;
                addAfter = true;
            } else {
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
    const bool untouchedInsert = ds->State() == dsInsert && !ds->Modified() && !FDataLink.IsModified();
    if (direction > 0) {
        if (untouchedInsert) {
            if (LinkEof())
                return;
            ds->Cancel();
        } else {
            SelectionStep(select, 1, shift);
        }
        if (LinkEof() && CanAppend())
            ds->Append();
    } else {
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
    return c->Showing() && !c->ReadOnly() && f && !f->ReadOnly();
}

QScopeGuard<std::function<void()>> TzqCustomDBGrid::KeyStateScope(Qt::KeyboardModifiers shift, bool tab)
{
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

Qt::KeyboardModifiers TzqCustomDBGrid::KeyState() const
{
    return FInAction ? FShift : QGuiApplication::keyboardModifiers();
}

void TzqCustomDBGrid::MoveCol(int rawCol, int direction)
{
    FDataLink.UpdateData();
    rawCol = std::clamp(rawCol, FIndicatorOffset, std::max(ColCount() - 1, FIndicatorOffset));
    if (direction != 0) {
        while (rawCol >= FIndicatorOffset && rawCol < ColCount() &&
               ItemHeader()->sectionSize(rawCol - FIndicatorOffset) <= 0)
            rawCol += direction;
        if (rawCol < FIndicatorOffset || rawCol >= ColCount())
            return;
    }
    if (rawCol != FCol) {
        if (!FInColExit) {
            FInColExit = true;
            const auto reset = qScopeGuard([this] { FInColExit = false; });
            const int before = FCol;
            if (OnColExit)
                OnColExit();
            if (FCol != before)
                return;
        }
        if (!(FOptions & dgAlwaysShowEditor))
            HideEditor();
        FCol = rawCol;
        UpdateActive();
        if (OnColEnter)
            OnColEnter();
    }
    const Qt::KeyboardModifiers shift = KeyState();
    if (!(shift & Qt::ShiftModifier) || FTabKey)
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
    const QString text = FBookmarks.Count() < 2 ? QStringLiteral("Delete record?")
                                                : QStringLiteral("Delete all selected records?");
    if (!(FOptions & dgConfirmDelete))
        return true;
    return confirmHook() && confirmHook()(text);
}

void TzqCustomDBGrid::DeleteRecords()
{
    TDataSet* ds = DataSet();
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
    const auto restore = KeyStateScope(shift, key == Qt::Key_Tab);
    if (!FDataLink.Active())
        return;
    TDataSet* ds = DataSet();
    const bool ctrl = shift & Qt::ControlModifier;
    const bool rowSelect = FOptions & dgRowSelect;
    if (isRightToLeft() && (key == Qt::Key_Left || key == Qt::Key_Right))
        key = key == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left;
    if (FTransposed && KeyDownTransposed(key, shift))
        return;
    switch (key) {
    case Qt::Key_Up:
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
            if (key == Qt::Key_Right)
                MoveCol(ColCount() - 1, -1);
        } else if (rowSelect) {
            RecordStep(1, false, shift);
        } else {
            MoveCol(FCol + 1, 1);
        }
        break;
    case Qt::Key_Home:
        if (ctrl || ColCount() - FIndicatorOffset == 1 || rowSelect) {
            ClearSelection();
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
        if (ctrl)
            DeleteRecords();
        break;
    case Qt::Key_Tab:
        if (!ctrl && !(shift & Qt::AltModifier))
            TabStep(!(shift & Qt::ShiftModifier));
        break;
    case Qt::Key_Escape:
        if (!ctrl) {
            FDataLink.Reset();
            ClearSelection();
            if (!(FOptions & dgAlwaysShowEditor))
                HideEditor();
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
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && (FOptions & dgTabs)) {
            keyPressEvent(k);
            return true;
        }
    }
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
    // A typed character opens the editor and goes into it.
    if (!e->text().isEmpty() && e->text().at(0).isPrint() && !(mods & Qt::ControlModifier) &&
        (FOptions & dgEditing)) {
        ShowEditor();
        if (EditorMode()) {
            FEditor->setFocus();
            QCoreApplication::sendEvent(FEditor, e);
            return;
        }
    }
    e->ignore();
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TzqCustomDBGrid::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int col, int row, bool onCell)
{
    TAutoCommitScope autoCommit(this);
    const auto restore = KeyStateScope(shift, false);

    const bool onIndicator = FIndicatorOffset > 0 && col < FIndicatorOffset;
    if (button == Qt::RightButton && FBookmarks.Count() > 0 && onIndicator)
        return;
    if (FAcquireFocus && !hasFocus() && !(FEditor && FEditor->hasFocus()))
        setFocus(Qt::MouseFocusReason);
    if (!onCell)
        return;
    FSelectedCell = FTransposed ? QPoint(row + FTitleOffset, col) : QPoint(col, row + FTitleOffset);
    if (!FDataLink.Active())
        return;
    TDataSet* ds = DataSet();
    const int notedCol = FCol;
    int notedRow = ds->RecNo() - 1;
    {
        BeginUpdate();
        const auto unlock = qScopeGuard([this] { EndUpdate(); });
        FDataLink.UpdateData();
        if (row != notedRow && row < ds->RecordCount())
            MoveTo(row);
        if (!onIndicator)
            MoveCol(col, 0);
    }
    if (FOptions & dgMultiSelect) {
        FSelecting = false;
        if (shift & Qt::ControlModifier) {
            FBookmarks.SetCurrentRowSelected(!FBookmarks.CurrentRowSelected());
        } else {
            FBookmarks.Clear();
            if (shift & Qt::ShiftModifier) {
                // Every record from the one current before to the pressed one, which ends current.
                notedRow = std::clamp(notedRow, 0, std::max(ds->RecordCount() - 1, 0));
                const int target = ds->RecNo() - 1;
                FBookmarks.SelectRange(std::min(notedRow, target), std::max(notedRow, target));
                FColEnd = FCol - 1;
            } else if (onIndicator) {
                FBookmarks.SetCurrentRowSelected(true);
            }
            CopyWhole() = onIndicator;
        }
    }
    InvalidateGrid();
    if ((button == Qt::LeftButton && notedCol == FCol && notedRow == ds->RecNo() - 1) ||
        (FOptions & dgAlwaysShowEditor))
        ShowEditor();
    else
        RefreshEditor(false);
}

void TzqCustomDBGrid::mousePressEvent(QMouseEvent* e)
{
    const QModelIndex index = indexAt(e->position().toPoint());
    if (!index.isValid()) {
        MouseDown(e->button(), e->modifiers(), -1, -1, false);
        return;
    }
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
        OnCellClick(i >= 0 && i < int(FVisibleColumns.size()) ? FVisibleColumns[size_t(i)] : column);
    } else if (e->button() == Qt::RightButton && column->PopupMenu()) {
        column->PopupMenu()->popup(e->globalPosition().toPoint());
    }
}

void TzqCustomDBGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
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
    QTableView::focusInEvent(e);
    if (FOptions & dgAlwaysShowEditor)
        ShowEditor();
    if (EditorMode())
        FEditor->setFocus();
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
    QTableView::resizeEvent(e);
    PlaceEditor();
}

void TzqCustomDBGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    PlaceEditor();
}

// ---------------------------------------------------------------------------------------------
// Edit commands

void TzqCustomDBGrid::selectAll()
{
    if (!FDataLink.Active())
        return;
    FDataLink.UpdateData();
    FBookmarks.SelectAll();
    FColStart = 0;
    FColEnd = std::max({int(FVisibleColumns.size()), DataSet()->FieldCount(), 1}) - 1;
    CopyWhole() = false;
    InvalidateGrid();
}

QString TzqCustomDBGrid::CopyText()
{
    if (!FDataLink.Active())
        return {};
    TDataSet* ds = DataSet();
    if (FBookmarks.Count() == 0) {
        const TField* f = SelectedField();
        if (!f || ds->RecordCount() == 0)
            return {};
        return f->AsString().isNull() ? QStringLiteral("") : f->AsString();
    }
    FDataLink.UpdateData();
    TWaitCursor wait;
    const TBookmark saved = ds->GetBookmark();
    ds->DisableControls();
    const auto restore = qScopeGuard([this, ds, &saved] {
        try {
            if (!saved.isEmpty() && ds->BookmarkValid(saved))
                ds->GotoBookmark(saved);
        } catch (...) {
            // The record being left could not be posted: it stays where the copy ended.
        }
        EnableControls();
    });
    const int lo = std::min(FColStart, FColEnd), hi = std::max(FColStart, FColEnd);
    std::vector<const TField*> fields;
    const std::vector<int> order = FieldOrder();
    for (size_t j = 0; j < order.size(); ++j) {
        const TField* f = ds->Fields(order[j]);
        if (f->Visible() && (CopyWhole() || (int(j) >= lo && int(j) <= hi)))
            fields.push_back(f);
    }
    const bool lineEnds = FBookmarks.Count() > 1;
    QString text;
    for (int i = 0; i < FBookmarks.Count(); ++i) {
        ds->GotoBookmark(FBookmarks.Items(i));
        bool first = true;
        for (const TField* f : fields) {
            if (!first)
                text += QLatin1Char('\t');
            first = false;
            if (f->DataType() != ftOraBlob && f->DataType() != ftOraClob)
                text += clipValue(f->AsString());
        }
        if (lineEnds)
            text += QLatin1String("\r\n");
        if (i == 0) // records of one result are alike in length
            text.reserve(text.size() * FBookmarks.Count() * 5 / 4);
    }
    return text;
}

void TzqCustomDBGrid::CopyToClipboard()
{
    if (!FDataLink.Active())
        return;
    if (FBookmarks.Count() == 0 && !SelectedField())
        return; // the indicator column copies nothing
    const QString text = CopyText();
    QGuiApplication::clipboard()->setText(text);
}

void TzqCustomDBGrid::PasteFromClipboard()
{
    ShowEditor();
    if (EditorMode())
        FEditor->PasteFromClipboard();
}

void TzqCustomDBGrid::ClearSelected()
{
    ShowEditor();
    if (EditorMode())
        FEditor->ClearSelected();
}

QList<QStringList> ParseGridPaste(const QString& input, bool* lastEnded)
{
    QString text = input;
    qsizetype added = 0;
    if (!text.endsWith(QLatin1Char('\n'))) {
        text += QLatin1String("\r\n");
        added = 2;
    }
    QList<QStringList> lines;
    QStringList line;
    const qsizetype n = text.size();
    qsizetype p = 0;
    bool ended = true;
    while (p < n) {
        QString value;
        if (text[p] == u'"') {
            // A quoted value: doubled quotes are one, TAB and line ends are data.
            qsizetype q = p + 1;
            bool closed = false;
            while (q < n) {
                if (text[q] == u'"') {
                    if (q + 1 < n && text[q + 1] == u'"') {
                        value += u'"';
                        q += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                value += text[q++];
            }
            if (!closed) {
                // Open to the end of the text: all of it is the value.
                value.chop(std::min<qsizetype>(added, value.size()));
                line << value;
                lines << line;
                ended = false;
                break;
            }
            p = q + 1;
            while (p < n && text[p] != u'\t' && text[p] != u'\n')
                ++p; // after the closing quote: ignored
        } else {
            qsizetype q = p;
            while (q < n && text[q] != u'\t' && text[q] != u'\n')
                ++q;
            value = text.mid(p, (q < n && text[q] == u'\n' && q > p && text[q - 1] == u'\r') ? q - 1 - p : q - p);
            p = q;
        }
        line << value;
        if (p < n && text[p] == u'\n') {
            lines << line;
            line.clear();
        }
        ++p; // past the TAB or LF
    }
    if (lastEnded)
        *lastEnded = ended;
    return lines;
}

void TzqCustomDBGrid::PasteRecords(const QString& text)
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return;
    bool lastEnded = true;
    const QList<QStringList> lines = ParseGridPaste(text, &lastEnded);
    TWaitCursor wait;
    TAutoCommitScope autoCommit(this);
    // Text typed into the cell before stays; the editor's unchanged text is no value.
    if (FDataLink.IsModified() && FEditText != GetEditText())
        FDataLink.UpdateData();
    else
        FDataLink.Reset();
    ds->DisableControls();
    const auto enable = qScopeGuard([this] { EnableControls(); });
    // Each record goes after the one before, so that the records keep the order of the lines.
    const auto insertNext = [ds](bool first) {
        if (first) {
            ds->CheckBrowseMode();
            ds->Insert();
            return;
        }
        ds->CheckBrowseMode(); // posts the record filled last
        ds->Next();
        if (ds->Eof())
            ds->Append();
        else
            ds->Insert();
    };
    insertNext(true);
    for (qsizetype l = 0; l < lines.size(); ++l) {
        const QStringList& values = lines[l];
        for (int i = 0; i < values.size() && i < ds->FieldCount(); ++i)
            ds->Fields(i)->SetAsString(values[i]);
        if (l + 1 < lines.size() || lastEnded)
            insertNext(false);
    }
}
