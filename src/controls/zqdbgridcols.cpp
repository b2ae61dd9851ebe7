/*
 * Keeps a data grid's column settings as overrides over live defaults and carries them to and from
 * JSON. A bit in a column's FAssignedValues decides whether a getter returns the stored value or
 * one worked out from the grid and the bound field; the title keeps its bits in the same mask.
 * Setters store the value, set the bit and report through the collection, whose Update either
 * notes the change while a batch is open or passes it to the grid. Columns built for the default
 * layout (FStored false) write several settings through to the field instead. Loading fills a
 * collection without a grid first and then copies it over the live one.
 */
#include "controls/zqdbgrid.h"
#include "core/zqtextfile.h"
#include "platform/regularfile.h"
#include "platform/savefile.h"

#include <QFile>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TColumnTitle

bool TColumnTitle::IsAssigned(TColumnValue v) const
{
    // The title has no mask of its own, so clearing the column's FAssignedValues drops the title's
    // overrides as well.
    return FColumn->IsAssigned(v);
}

TAlignment TColumnTitle::Alignment() const
{
    return IsAssigned(cvTitleAlignment) ? FAlignment : DefaultAlignment();
}

void TColumnTitle::SetAlignment(TAlignment value)
{
    // Equality alone is not enough to leave early: a value equal to the current default must still
    // set its bit, so that it stays put when the default changes later.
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
        // Returns with or without a field, so such a column never gets the cvTitleCaption bit
        // here. Caption() keeps going through DefaultCaption(), which reads the label just
        // written.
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
    // Unlike the colour and alignment setters, this one does not compare first, and it reports the
    // whole collection, so the grid gets LayoutChanged() rather than ColumnChanged().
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
    // A column whose field is not bound, for example while the data set is closed, is titled with
    // its field name.
    return f ? f->DisplayLabel() : FColumn->FieldName();
}

// Values that source leaves unassigned are not reset here; TColumn::Assign gets a full copy by
// calling RestoreDefaults() beforehand. The setters are used so that bits and notifications stay
// in step.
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
    // Colour, alignment and font keep their old contents, which the cleared bits hide from the
    // getters. No update is sent from here; TColumn::RestoreDefaults sends one once the whole mask
    // is cleared.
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
    // A failed lookup is not remembered, so a column named before its data set opens is bound by a
    // later read. Once found, the pointer is returned without another lookup until SetField or
    // SetFieldName replaces it.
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
    // A default-layout column exists only for its field, so losing the field wipes its name and
    // overrides. A stored column keeps FFieldName, which lets Field() bind it again by name.
    if (!FStored && !field) {
        FFieldName.clear();
        RestoreDefaults();
    }
    Changed();
}

void TColumn::SetFieldName(const QString& name)
{
    // The lookup replaces the old binding even when it finds nothing; otherwise Field() would go
    // on returning the field of the previous name.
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
    // With a bound field the flag goes to the field and no bit is set here; DefaultReadOnly()
    // reads it back. Without one, the value is kept in the column like any other override.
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
    // Hidden columns report -1 whatever FWidth holds, and SetWidth ignores -1, so writing a width
    // back that was read while hidden does not destroy the stored one.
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
            // Reverses DefaultWidth(), which adds 4 pixels to the characters' width, and rounds to
            // the nearest character. With avg 8, 84 pixels give (84 + 4 - 3) / 8 = 10 characters,
            // and 10 * 8 + 4 is 84 again. The outer max keeps at least one character.
            f->SetDisplayWidth(std::max(1, (value + avg / 2 - 3) / avg));
        }
        // The width is to go on following the field, so no override is stored and no update is
        // sent from here.
        if (g->FLayoutFromDataset && !IsAssigned(cvWidth))
            return;
    }
    // A width equal to the default is not turned into an override, so the column still follows its
    // field and font. If an override exists already, it is overwritten even with the default's
    // value.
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
    // Showing or hiding a column affects the layout of the others, so the whole collection is
    // reported.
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
    // Without a grid the stored FFont serves as the default too, whether or not its bit is set.
    return g ? g->font() : FFont;
}

bool TColumn::DefaultReadOnly() const
{
    const TzqCustomDBGrid* g = Grid();
    // Applies only while cvReadOnly is unassigned; ReadOnly() returns the column's own value
    // before it gets here.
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
    // Ten characters at 8 pixels per digit give 10 * 8 + 4 = 84. With titles shown, a caption 100
    // pixels wide raises that to 100, so the default width does not cut the caption off.
    int w = f->DisplayWidth() * fm.horizontalAdvance(QLatin1Char('0')) + 4;
    if (g->Options() & dgTitles)
        w = std::max(w, g->TitleExtent(FTitle.Font(), FTitle.Caption()).width());
    return w;
}

QString TColumn::DisplayName() const
{
    return FFieldName.isEmpty() ? QStringLiteral("TColumn") : FFieldName;
}

void TColumn::RestoreDefaults()
{
    // Has to be read before the mask is cleared. Dropping a font override calls for a layout of
    // the whole grid, the rest only for an update of this column.
    const bool fontAssigned = IsAssigned(cvFont);
    FTitle.RestoreDefaults();
    FAssignedValues = 0;
    // Visibility, expansion, drop-down rows and the popup menu have no bit in the mask and are
    // left as they are.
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
    // The setters below each report a change; the open batch folds them into one update of the
    // whole collection at EndUpdate().
    if (FCollection)
        FCollection->BeginUpdate();
    // Clears the overrides that source does not have, since the copying below only adds those it
    // does have.
    RestoreDefaults();
    // Comes before SetWidth because the default width that SetWidth compares with depends on the
    // bound field.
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
    // These are written without setters and send nothing themselves; the update already pending
    // from the calls above covers them.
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
    // The collection stays the owner. The pointer survives later growth of the vector, since only
    // the unique_ptr moves, but not Clear(), Delete() or a rebuild.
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
    // The index is not checked, so the caller must pass one from 0 to Count() - 1.
    FItems.erase(FItems.begin() + index);
    Update(nullptr);
}

void TDBGridColumns::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    TColumn* c = Items(from);
    // When MoveField accepts the move, nothing is reordered here. If it returns false, the column
    // itself is moved below.
    if (!c->FStored && FGrid && FGrid->FDataLink.Active()) {
        // The default layout follows the grid's field order: the field moves to where the
        // target column's field stands.
        if (FGrid->MoveField(c->Field(), Items(to)->Field()))
            return;
    }
    if (FGrid)
        FGrid->BeginLayout();
    auto item = std::move(FItems[size_t(from)]);
    // The insertion index counts after the removal, so the column ends up exactly at to: moving 0
    // to 2 in A B C D leaves B C D, then B C A D.
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, std::move(item));
    if (FGrid)
        FGrid->EndLayout();
    Update(nullptr);
}

TDBGridColumnsState TDBGridColumns::State() const
{
    // Only the first column is looked at, which relies on a collection holding either stored
    // columns or built ones, not a mixture.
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
    // Without a data set there are no fields to build from, so the collection ends up empty and
    // its state is csDefault.
    if (!ds) {
        Clear();
        return;
    }
    FGrid->BeginLayout();
    BeginUpdate();
    FItems.clear();
    for (int i : FGrid->FieldOrder()) {
        FItems.push_back(std::make_unique<TColumn>(this, true));
        // Written directly, without a lookup or a notification; Field() binds the column when it
        // is first read.
        FItems.back()->FFieldName = ds->Fields(i)->FieldName();
    }
    EndUpdate();
    FGrid->EndLayout();
    // Filling FItems directly leaves no update pending, so EndUpdate() does not report the new
    // columns and this call has to.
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
        // The copies are stored columns even where source's were built for a default layout, so
        // assigning a non-empty collection makes this one csCustomized.
        FItems.push_back(std::make_unique<TColumn>(this, true));
        FItems.back()->Assign(*c);
    }
    EndUpdate();
    // Needed for an empty source: no column's Assign ran, so nothing was pending for EndUpdate()
    // to report.
    Update(nullptr);
}

void TDBGridColumns::EndUpdate()
{
    // Batches nest, and only the outermost end reports. Which columns changed is not recorded, so
    // the result is always a whole-collection update. An EndUpdate() without a matching begin does
    // nothing.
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
    // Only the collection the grid itself lays out from may notify it; a separate one created with
    // the same grid stays silent.
    if (!FGrid || &FGrid->FColumns != this)
        return;
    if (item)
        FGrid->ColumnChanged(item);
    else
        FGrid->LayoutChanged();
}

namespace {

// Both tables are indexed by enum value when saving and searched when loading, so their order must
// match the enums. The strings are part of the file format: renaming one makes existing files fall
// back to the default.
const char* const kAlignments[] = {"taLeftJustify", "taRightJustify", "taCenter"};
const char* const kButtonStyles[] = {"cbsAuto", "cbsEllipsis", "cbsNone"};

// Missing, non-string and unknown values all end in fallback: toString() yields an empty string
// for the first two, which matches no name.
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
        // An override equal to the current default is left out, so after loading the column
        // follows the default again. Fonts are the exception and are written whenever assigned.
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
        // The 7 must agree with FDropDownRows' initial value and with the fallback in
        // LoadFromStream, since the omitted key is read back as that number.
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
    // Text that does not parse gives a null document and the parser's message; valid JSON without
    // a Columns array gives the other message.
    if (doc.isNull() || !doc.object().value(QStringLiteral("Columns")).isArray())
        throw EInvalidGridOperation(QStringLiteral("列布局数据无效：%1").arg(
            doc.isNull() ? error.errorString() : QStringLiteral("缺少 Columns")));
    // The live columns are touched only by the final Assign, so the exception above leaves them as
    // they were. Having no grid, this collection also sends no updates while it is filled.
    TDBGridColumns read(nullptr);
    for (const QJsonValue& v : doc.object().value(QStringLiteral("Columns")).toArray()) {
        const QJsonObject o = v.toObject();
        // Add() makes a stored column, which matters because SetAlignment and SetCaption do not
        // store values in an unstored one.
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
            // Going through SetWidth(64) would leave the bit clear, as 64 is the gridless default.
            // Assign compares the width with the real grid's default later.
            c->FAssignedValues |= ColumnValue(cvWidth);
        }
        if (o.contains(QStringLiteral("Font"))) {
            QFont f;
            f.fromString(o.value(QStringLiteral("Font")).toString());
            c->SetFont(f);
        }
        // The fallbacks here mirror what SaveToStream omits: a missing Visible or Expanded means
        // true, a missing button style cbsAuto.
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
    zq::SaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw EInvalidGridOperation(QStringLiteral("不能创建文件“%1”：%2").arg(fileName, f.errorString()));
    SaveToStream(f);
    // Success depends on commit() as well as on opening, so its failure raises too.
    if (!f.commit())
        throw EInvalidGridOperation(QStringLiteral("不能写入文件“%1”：%2").arg(fileName, f.errorString()));
}

void TDBGridColumns::LoadFromFile(const QString& fileName)
{
    QFile f(fileName);
    QString error;
    // LoadFromStream reads its whole input into memory and has no limit of its own, so the size
    // limit is passed here.
    if (!zq::OpenRegularFile(f, &error, kTextFileLimit))
        throw EInvalidGridOperation(error);
    LoadFromStream(f);
}
