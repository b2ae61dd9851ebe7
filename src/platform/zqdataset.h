#pragma once
// A data set: the fields of a result, its records (fetched on demand), the current record,
// bookmarks, and editing of the current record. Views follow it through observers; the data set
// itself has no Qt object, no timer and no thread affinity.

#include "platform/dbdriver.h"
#include "platform/recordstore.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// What an observer is told. info: the field index for deRecordChange, the first new record
// (0-based) for deRowsFetched, otherwise 0.
enum TDataEvent {
    deActiveChange,  // opened or closed
    deLayoutChange,  // field properties (visible, read-only, labels) changed
    deDataSetChange, // records inserted, deleted or replaced: read everything again
    deRowsFetched,   // more records were fetched at the end
    deDataSetScroll, // the current record moved
    deRecordChange,  // a value of the current record changed
    deUpdateState    // the state (browse, edit, insert) changed
};

class TDataSetObserver {
public:
    virtual ~TDataSetObserver() = default;
    virtual void DataEvent(TDataSet& dataSet, TDataEvent event, int info) = 0;
};

// A record's identity, stable while the record lives; compare with TDataSet::CompareBookmarks.
using TBookmark = QByteArray;

// Date and time formats (Qt format strings) of the text of date-time values.
struct TDbFormats {
    QString DateFormat = QStringLiteral("yyyy/MM/dd");
    QString TimeFormat = QStringLiteral("hh:mm:ss");
};
extern TDbFormats DbFormats;

// Text read by a Qt format, a two-digit year ("yy") as the server reads an RR year: within fifty
// years of the current century (in 2026, 1950 to 2049), where Qt alone takes 1900 to 1999. Invalid
// when the text is no such date.
QDateTime DateTimeFromText(const QString& text, const QString& qtFormat);

class TField {
public:
    TField(TDataSet* dataSet, int index, const zq::ColumnDesc& column);

    TDataSet* DataSet() const { return dataSet_; }
    int Index() const { return index_; }
    const QString& FieldName() const { return column_.name; }
    TFieldType DataType() const { return type_; }
    const QString& OracleType() const { return column_.oracleType; }
    int Size() const { return column_.size; }
    int Precision() const { return column_.precision; }
    int Scale() const { return column_.scale; }
    bool Required() const { return !column_.nullable; }
    TAlignment Alignment() const;
    bool IsBlob() const; // LOB and LONG values

    QString DisplayLabel() const { return label_.isEmpty() ? column_.name : label_; }
    void SetDisplayLabel(const QString& label);
    int DisplayWidth() const { return displayWidth_; }
    void SetDisplayWidth(int width);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    // Whether a value may be written: the field and its data set allow it.
    bool CanModify() const;

    // Values of the current record; in edit and insert state the edited values.
    bool IsNull() const;
    QVariant Value() const; // null QVariant for NULL
    QVariant OldValue() const; // the value as read
    QString AsString() const;  // "" for NULL; RAW and BLOB values as hexadecimal digits
    // The AsString text of a value of a field type, date-times also given as their
    // microseconds (as the record store holds them): a list can keep the values of records and
    // make texts only for what it shows.
    static QString FormatValue(TFieldType type, const QVariant& value);
    QString DisplayText() const { return AsString(); }
    // The value and text of any fetched record, without moving to it.
    QVariant ValueAt(int row) const;
    QString TextAt(int row) const;
    qint64 AsLargeInt() const;
    int AsInteger() const { return int(AsLargeInt()); }
    double AsFloat() const;
    QDateTime AsDateTime() const;
    // The whole value as bytes: raw values as they are, texts (LONG, CLOB ...) in UTF-16LE.
    QByteArray AsBytes() const;

    // Writes need edit or insert state. A text that does not fit the type raises EDatabaseError.
    void SetValue(const QVariant& value);
    void SetAsString(const QString& value);
    void SetAsLargeInt(qint64 value) { SetValue(QVariant::fromValue<qlonglong>(value)); }
    void SetAsInteger(int value) { SetAsLargeInt(value); }
    void SetAsFloat(double value) { SetValue(value); }
    void SetAsDateTime(const QDateTime& value) { SetValue(value); }
    void SetBytes(const QByteArray& value); // the reverse of AsBytes
    void Clear() { SetValue(QVariant()); }

private:
    QString Format(const QVariant& value) const;

    TDataSet* dataSet_;
    int index_;
    zq::ColumnDesc column_;
    TFieldType type_;
    QString label_;
    int displayWidth_;
    bool readOnly_ = false;
    bool visible_ = true;
};

class TDataSet {
public:
    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // Opening runs the command and fetches the first records. A failure of the command leaves it
    // closed; a failure of the first fetch leaves it open with the records read (see Incomplete)
    // and is raised after the opening.
    void Open();
    void Close();
    bool Active() const { return state_ != dsInactive; }
    TDataSetState State() const { return state_; }

    int FieldCount() const { return int(fields_.size()); }
    // A column the answer lacks raises EDatabaseError: a server that answers other than expected
    // is told in the program's words.
    TField* Fields(int index) const
    {
        if (index < 0 || size_t(index) >= fields_.size())
            NoSuchField(index);
        return fields_[size_t(index)].get();
    }
    TField* FindField(const QString& name) const; // by name, ignoring case; null when missing
    TField* FieldByName(const QString& name) const; // raises EDatabaseError when missing

    // Navigation. Moving past the last fetched record fetches more.
    void First();
    void Prior();
    void Next();
    void Last(); // fetches every record
    int MoveBy(int distance);
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const { return store_.size() == 0; }
    int RecNo() const { return current_ + 1; } // 1-based; 0 when empty
    void SetRecNo(int recNo);
    int RecordCount() const { return store_.size(); } // fetched so far
    void FetchAll();
    // Fetches the next records; false when there are no more. A fetch that fails (a lost
    // connection, ORA-01555, a cancel) keeps every record read before the error: the data set
    // stays open and browsable, fetches no further and is Incomplete; the error is raised.
    // A fetch asked for while one runs (from the events a waiting window handles) does nothing.
    bool FetchNext();
    bool FetchedAll() const { return fetchedAll_; }
    // The records end early because a fetch failed; the reason is the error's text.
    bool Incomplete() const { return incomplete_; }
    const QString& IncompleteReason() const { return incompleteReason_; }

    TBookmark GetBookmark() const; // empty when there is no current record
    TBookmark BookmarkAt(int row) const; // of any fetched record (0-based); empty outside them
    bool BookmarkValid(const TBookmark& bookmark) const;
    void GotoBookmark(const TBookmark& bookmark); // raises EDatabaseError for a record that is gone
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const; // <0, 0, >0 by position

    // Editing of the current record.
    virtual bool CanModify() const { return Active(); }
    void Edit();
    void Insert(); // a new record before the current one
    void Append(); // a new record after the last one (fetches every record first)
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return modified_; }
    // Leaves edit or insert state: posts when something changed, cancels otherwise.
    void CheckBrowseMode();

    // Views.
    void AddObserver(TDataSetObserver* observer);
    void RemoveObserver(TDataSetObserver* observer);
    // While controls are disabled the views hear nothing; enabling tells them what changed at once:
    // only the records fetched meanwhile when nothing else changed, else everything.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disabled_ > 0; }
    // Nothing but records fetched at the end since the controls were disabled (always true while
    // enabled): a view may show those records before the controls are enabled again.
    bool OnlyRowsFetchedQuietly() const { return disabled_ == 0 || !quietChange_; }

    // Hooks for the owner of the data set.
    std::function<void(TDataSet&)> AfterOpen, BeforeClose, AfterClose;

    // The records, for readers that walk them without moving the current record.
    const zq::RecordStore& Records() const { return store_; }

protected:
    enum TUpdateKind { ukModify, ukInsert, ukDelete };

    // Runs the command; returns the columns of its result.
    virtual std::vector<zq::ColumnDesc> OpenCursor() = 0;
    // The fields exist; a data set may adjust them before the first records come.
    virtual void FieldsCreated() {}
    virtual void CloseCursor() = 0;
    // Appends up to maxRows records through the builder, in round trips of RowsetSize records;
    // returns how many came, fewer than maxRows only at the end.
    virtual int FetchRows(zq::RowBuilder& rows, int maxRows) = 0;
    virtual int RowsetSize() const = 0;
    virtual int RecsMax() const = 0; // -1: no limit
    // Forward only: moving past the last fetched record drops the fetched records before the
    // next ones come, so that a long walk holds one round trip's records at a time.
    virtual bool Unidirectional() const { return false; }
    // Writes a change to the database. values: the new values (all fields), changed: which were
    // set; the old values are those of the record at row (none for an insert).
    virtual void ApplyUpdate(TUpdateKind kind, int row, std::vector<QVariant>& values,
                             const std::vector<bool>& changed) = 0;

    void Notify(TDataEvent event, int info = 0);

private:
    [[noreturn]] void NoSuchField(int index) const;
    friend class TField;
    void CloseOnError();
    void StopFetching(int firstNew);
    void CheckActive() const;
    void SetCurrent(int row);
    void ClearFields();
    QVariant CurrentValue(int field) const { return ValueAt(current_, field); }
    QVariant ValueAt(int row, int field) const;
    void SetFieldValue(int field, const QVariant& value);
    void CheckBrowse();

    zq::RecordStore store_;
    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<TDataSetObserver*> observers_;
    TDataSetState state_ = dsInactive;
    int current_ = -1;
    bool bof_ = true, eof_ = true;
    bool fetchedAll_ = true;
    bool fetching_ = false;
    bool fetchingAll_ = false;
    bool incomplete_ = false;
    QString incompleteReason_;
    bool modified_ = false;
    int disabled_ = 0;
    // Since the controls were disabled: the record count then and after the last fetch, and
    // whether anything but a fetch at the end or a move was kept from the views.
    int quietFrom_ = 0, quietEnd_ = 0;
    bool quietChange_ = false;
    std::vector<QVariant> editValues_;
    std::vector<bool> editChanged_;
};
