#pragma once
// A data set as a Qt table model: one row per fetched record, one column per field. Views that
// scroll to the end make it fetch the next records. Display only; edits go through the data set.

#include "platform/zqdataset.h"

#include <QAbstractTableModel>
#include <exception>
#include <functional>

class TzqDataSetModel : public QAbstractTableModel, private TDataSetObserver {
    Q_OBJECT
public:
    explicit TzqDataSetModel(TDataSet* dataSet, QObject* parent = nullptr);
    ~TzqDataSetModel() override;

    TDataSet* DataSet() const { return dataSet_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Told about an error of a fetch that a view asked for (the data set keeps the rows read and
    // fetches no further); without a handler the error is dropped.
    std::function<void(std::exception_ptr)> ErrorHandler;

private:
    void DataEvent(TDataSet& dataSet, TDataEvent event, int info) override;
    void Reset();
    void InsertFetchedRows();


    TDataSet* dataSet_;
    int rows_ = 0;
    int columns_ = 0;
    bool insertPosted_ = false;
};
