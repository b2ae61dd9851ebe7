/*
 * Shows a data set to Qt views: cells are read straight from its fields, while the row and column
 * counts the views see are cached copies. After construction the cache changes only inside a model
 * reset or a row insertion, so the views are told of each change of size. A view asks for more
 * through canFetchMore and fetchMore, but new rows are announced from DataEvent, not by fetchMore
 * itself.
 */
#include "platform/zqdbmodel.h"

TzqDataSetModel::TzqDataSetModel(TDataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), dataSet_(dataSet)
{
    dataSet_->AddObserver(this);
    rows_ = dataSet_->RecordCount();
    columns_ = dataSet_->FieldCount();
}

TzqDataSetModel::~TzqDataSetModel()
{
    dataSet_->RemoveObserver(this);
}

int TzqDataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int TzqDataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

QVariant TzqDataSetModel::data(const QModelIndex& index, int role) const
{
    // The limits are the announced counts, not the data set's present ones, which may already have
    // moved on.
    if (!index.isValid() || index.row() >= rows_ || index.column() >= columns_)
        return {};
    const TField* f = dataSet_->Fields(index.column());
    switch (role) {
    case Qt::DisplayRole: return f->TextAt(index.row());
    case Qt::EditRole: return f->ValueAt(index.row());
    case Qt::TextAlignmentRole:
        return int((f->Alignment() == taRightJustify ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant TzqDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < columns_ ? dataSet_->Fields(section)->DisplayLabel() : QVariant();
}

bool TzqDataSetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && dataSet_->Active() && !dataSet_->FetchedAll();
}

void TzqDataSetModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    try {
        // Views call this from inside Qt's event handling, which exceptions must not cross, so
        // whatever is thrown ends here.
        dataSet_->FetchNext();
    } catch (...) {
        if (ErrorHandler)
            ErrorHandler(std::current_exception());
    }
}

void TzqDataSetModel::Reset()
{
    beginResetModel();
    rows_ = dataSet_->RecordCount();
    columns_ = dataSet_->FieldCount();
    endResetModel();
}

void TzqDataSetModel::InsertFetchedRows()
{
    if (dataSet_->RecordCount() > rows_) {
        // With 100 rows announced and 150 records present, rows 100 to 149 are inserted. The
        // cached count has to change between the begin and end calls.
        beginInsertRows({}, rows_, dataSet_->RecordCount() - 1);
        rows_ = dataSet_->RecordCount();
        endInsertRows();
    }
}

void TzqDataSetModel::DataEvent(TDataSet& dataSet, TDataEvent event, int info)
{
    switch (event) {
    case deActiveChange:
    case deDataSetChange: Reset(); break;
    case deLayoutChange: emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1); break;
    case deRowsFetched:
        if (!dataSet.ControlsDisabled()) {
            InsertFetchedRows();
        } else if (!insertPosted_) {
            // A quiet fetch of many round trips: the views take the new rows once per turn of
            // the event loop, so that neither they nor the end of the fetch handle all at once.
            insertPosted_ = true;
            // Queued with the model as context, so Qt drops the call if the model is destroyed
            // first.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before the rows are taken, so that a later event can post the next
                    // call.
                    insertPosted_ = false;
                    if (dataSet_->OnlyRowsFetchedQuietly())
                        InsertFetchedRows();
                },
                Qt::QueuedConnection);
        }
        break;
    case deRecordChange: {
        // RecNo counts from 1, so record 1 is row 0, and 0 gives -1, which the range test drops.
        // Here info is the column.
        const int row = dataSet.RecNo() - 1;
        if (row >= 0 && row < rows_)
            emit dataChanged(index(row, info), index(row, info));
        break;
    }
    case deDataSetScroll:
    case deUpdateState: break;
    }
}

#include "moc_zqdbmodel.cpp"
