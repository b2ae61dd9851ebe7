/*
 * Registers a grid as observer of one data set at a time and turns that data set's events into
 * calls on the grid. Columns reach their fields through a map of field indexes, which AddMapping
 * fills and Fields reads. A flag marks cell text not yet written: UpdateData has the grid write
 * it, Reset drops it, and events that replace the shown data clear it.
 */
#include "controls/zqdbgrid.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TGridDataLink

TGridDataLink::~TGridDataLink()
{
    if (FDataSet)
        FDataSet->RemoveObserver(this);
}

void TGridDataLink::SetDataSet(TDataSet* dataSet)
{
    // Leaving the old data set before joining the new one keeps a single registration when the
    // same one is set again.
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
    // Only a sparse map can answer false: with entries 0, -1, 2 the second column has no field.
    if (FSparseMap)
        for (int i = 0; i < FFieldCount; ++i)
            if (FFieldMap[size_t(i)] < 0)
                return false;
    return true;
}

TField* TGridDataLink::Fields(int i) const
{
    const int f = FieldIndex(i);
    // SetDataSet leaves the map alone, so an entry may lie beyond the field list of the present
    // data set.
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
        // Capacity goes 0, 8, 16 and so on up to MaxMapping; ClearMapping resets only the count,
        // so a rebuilt map reuses the storage.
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
    // Writing the field can raise data events that lead back here; the nested call returns at
    // once. The guard lifts the block even when the write throws.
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
        // The former value is put back rather than false, so a nested layout event does not end
        // the outer one's mark.
        const auto restore = qScopeGuard([this, saved] { FGrid->FLayoutFromDataset = saved; });
        FGrid->LayoutChanged();
        break;
    }
    case deDataSetChange:
    case deDataSetScroll:
        FGrid->DataChanged();
        FModified = false;
        break;
    case deRowsFetched: FGrid->RowsFetched(); break;
    case deRecordChange:
        FGrid->RecordChanged(info >= 0 && info < dataSet.FieldCount() ? dataSet.Fields(info) : nullptr);
        FModified = false;
        break;
    case deUpdateState: FGrid->EditingChanged(); break;
    }
}
