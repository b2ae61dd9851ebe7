#pragma once
// The link of a data grid (zqdbgrid.h) to its data set.

#include "platform/zqdataset.h"

#include <vector>

class TzqCustomDBGrid;

// The grid's link to its data set: the map of data columns to fields, and the data set's
// notifications passed on to the grid.
class TGridDataLink : private TDataSetObserver {
public:
    explicit TGridDataLink(TzqCustomDBGrid* grid) : FGrid(grid) {}
    ~TGridDataLink() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);
    bool Active() const { return FDataSet && FDataSet->Active(); }
    bool Editing() const;
    bool ReadOnly() const { return false; }

    // The most map entries a grid may have.
    static inline int MaxMapping = 268435455;

    bool DefaultFields() const;
    int FieldCount() const { return FFieldCount; }
    bool SparseMap() const { return FSparseMap; }
    void SetSparseMap(bool value) { FSparseMap = value; }
    // The field of data column i; null outside the map or for a name the data set lacks.
    TField* Fields(int i) const;
    // The field-list index of data column i; -1 outside the map or for a missing name.
    int FieldIndex(int i) const { return i >= 0 && i < FFieldCount ? FFieldMap[size_t(i)] : -1; }
    bool AddMapping(const QString& fieldName);
    void ClearMapping() { FFieldCount = 0; }
    int MapCapacity() const { return int(FFieldMap.size()); }

    // The cell text was changed in the grid and not yet written to the field.
    bool IsModified() const { return FModified; }
    void Modified() { FModified = true; }
    // Forgets the typed text (re-reading the record), or cancels the record's edit.
    void Reset();
    // Writes the cell text into the field when it was changed.
    void UpdateData();

private:
    void DataEvent(TDataSet& dataSet, TDataEvent event, int info) override;

    TzqCustomDBGrid* FGrid;
    TDataSet* FDataSet = nullptr;
    int FFieldCount = 0;
    std::vector<int> FFieldMap;
    bool FModified = false;
    bool FInUpdateData = false;
    bool FSparseMap = false;
};
