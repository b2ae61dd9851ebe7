/*
 * Reads query records into list views and gives the list windows their common behaviour.
 * TzqListFill gathers rows by column into a batch; RowDone passes the batch to the view when it is
 * full or, with progress on, at a timed look, and Finish passes on the rest. In TzqListForm, reads
 * run inside ReadList, where OpenList and NextList turn a server error part way through into the
 * flag FRefused, so the caller's loop can finish with the records at hand before ReadList warns.
 * Start belongs at the end of a descendant's constructor, because it reaches the virtual Reload
 * through ConnectionChanged.
 */
#include "frames/zqlistform.h"

#include "app/zqplacement.h"

#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "controls/zqlistview.h"
#include "controls/zqdbname.h"
#include "controls/zqtoolbar.h"
#include "core/zqreg.h"
#include "platform/dbdriver.h"
#include "platform/zqdataset.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <charconv>

namespace {

// Asks the colour function anew whenever the style of a cell is set up, so the function and
// whatever it captures must stay valid as long as the list uses this delegate.
class CellColorDelegate : public QStyledItemDelegate {
public:
    CellColorDelegate(TzqListView* list, std::function<QColor(const TzqListItem&, int)> color)
        : QStyledItemDelegate(list), list_(list), color_(std::move(color))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features &= ~QStyleOptionViewItem::WrapText;
        option->textElideMode = Qt::ElideRight;
        // Only the horizontal bits of the column's alignment are kept; the vertical ones are
        // replaced, not added to.
        option->displayAlignment = (option->displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
        // The item is looked up only for a row the list has; any other index keeps the normal
        // colour.
        if (index.row() < list_->Count()) {
            const QColor c = color_(list_->Item(index.row()), index.column());
            if (c.isValid())
                option->palette.setColor(QPalette::Text, c);
        }
    }

private:
    TzqListView* list_;
    std::function<QColor(const TzqListItem&, int)> color_;
};

} // namespace

// RecNo counts from 1 and the record store from 0, so record 1 is row 0 and a RecNo of 0 gives row
// -1. That case, nulls and fields not stored as text go through AsString; only stored text is
// shared through texts.
QString ListFieldText(const TDataSet& query, int field, TzqListTexts& texts)
{
    const zq::RecordStore& store = query.Records();
    const int row = query.RecNo() - 1;
    if (row >= 0 && store.storage(field) == zq::Storage::Text && !store.isNull(row, field))
        return texts.Text(field, store.bytesAt(row, field));
    return query.Fields(field)->AsString();
}

double ListFieldNumber(const TDataSet& query, int field)
{
    const zq::RecordStore& store = query.Records();
    const int row = query.RecNo() - 1;
    if (row < 0)
        return 0;
    if (store.isNull(row, field))
        return 0;
    bool ok = false;
    double v = 0;
    switch (store.storage(field)) {
    case zq::Storage::Int:
        return double(store.intAt(row, field));
    case zq::Storage::Float:
        return store.floatAt(row, field);
    case zq::Storage::Text: { // decimal numbers are kept as their digits
        QByteArrayView digits = store.bytesAt(row, field).trimmed();
        // Plain digits are read where they lie; the rest as QByteArray reads them.
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        if (error == std::errc() && end == digits.data() + digits.size() && !digits.isEmpty())
            return v;
        v = digits.toByteArray().toDouble(&ok);
        break;
    }
    default:
        v = query.Fields(field)->AsString().trimmed().toDouble(&ok);
        break;
    }
    return ok ? v : 0;
}

// Without progress, painting stays off until the destructor runs and not merely until Finish, so
// the fill object should go out of scope as soon as the rows are in. An exception during the read
// turns painting on again the same way.
TzqListFill::TzqListFill(TzqListView* list, int width, bool progress)
    : list_(list), width_(width), progress_(progress)
{
    if (!progress_)
        list_->setUpdatesEnabled(false);
    NewBatch();
    sinceLook_.start();
}

// Rows still in the batch are not added here; without a call to Finish they are lost.
TzqListFill::~TzqListFill()
{
    if (!progress_)
        list_->setUpdatesEnabled(true);
}

void TzqListFill::NewBatch()
{
    // The batch grows with the list: on an empty list the full batches hold 1024, 1024, 2048 and
    // 4096 rows, so the list doubles from the second batch on.
    room_ = std::max<size_t>(size_t(list_->Count()), 1024);
    rows_ = TzqListRows();
    rows_.Width = width_;
    rows_.Columns.resize(size_t(width_));
}

// NewBatch must come after AddRows: it sizes the next batch by the list's new length and replaces
// the rows just moved from.
void TzqListFill::AddBatch()
{
    list_->AddRows(std::move(rows_));
    NewBatch();
}

void TzqListFill::AddCaption(QString caption, int image)
{
    rows_.Captions.push_back(std::move(caption));
    rows_.Images.push_back(image);
}

void TzqListFill::AddCaption(const TDataSet& query, int field, int image)
{
    AddCaption(ListFieldText(query, field, texts_), image);
}

// Each call must add exactly one entry to the column, or its values shift against the captions. A
// column that is empty and still Variants has no kind yet; a later cell that does not fit the
// chosen kind makes the whole column fall back to a more general one.
void AddListField(TzqValueColumn& c, const TDataSet& query, int field, TzqListTexts& texts)
{
    const zq::RecordStore& store = query.Records();
    const int row = query.RecNo() - 1;
    const zq::Storage storage = store.storage(field);
    // The column's first row gives it its kind.
    if (c.Count() == 0 && c.Kind == TzqValueColumn::Variants && row >= 0) {
        // A field for which texts offers no shared store starts directly as UTF-8 bytes.
        if (storage == zq::Storage::Text)
            c.Kind = (c.Texts = texts.Texts(field)) ? TzqValueColumn::SharedTexts : TzqValueColumn::Utf8Texts;
        else if (storage == zq::Storage::Int)
            c.Kind = TzqValueColumn::Integers;
    }
    if (storage == zq::Storage::Text && row >= 0) {
        const bool null = store.isNull(row, field);
        if (c.Kind == TzqValueColumn::SharedTexts) {
            // Place -1 is the entry for a null. A negative place for a text that is not null means
            // it could not be shared, so it must not be stored, or the cell would read as null.
            const int place = null ? -1 : texts.Place(field, store.bytesAt(row, field));
            if (null || place >= 0) {
                c.Places.push_back(place);
                return;
            }
            // The column's texts no longer repeat: they are kept as their bytes from here on.
            c.ToUtf8Texts();
        }
        if (c.Kind == TzqValueColumn::Utf8Texts) {
            const QByteArrayView bytes = null ? QByteArrayView() : store.bytesAt(row, field);
            // A null pointer marks a null cell. An empty text may come with a null data pointer
            // too, so it is passed as "" to stay distinct.
            c.AddUtf8(null ? nullptr : bytes.data() ? bytes.data() : "", size_t(bytes.size()));
            return;
        }
    } else if (c.Kind == TzqValueColumn::Integers && storage == zq::Storage::Int) {
        // NoTime stands for null here, since an integer column has no separate null mark.
        c.Micros.push_back(store.isNull(row, field) ? TzqValueColumn::NoTime : store.intAt(row, field));
        return;
    }
    // Reached by kinds without a compact form, such as floats, by a missing record and by a cell
    // that does not match the column's kind. The conversion comes first because the new value goes
    // into Values.
    c.ToVariants();
    c.Values.emplace_back(ListFieldText(query, field, texts));
}

void TzqListFill::AddField(int value, const TDataSet& query, int field)
{
    AddListField(rows_.Columns[size_t(value)], query, field, texts_);
}

void TzqListFill::AddNumber(int value, double number)
{
    TzqValueColumn& c = rows_.Columns[size_t(value)];
    // A column begun with AddNumber holds plain doubles, in which NaN itself marks a missing
    // number; in a column of Variants a missing number becomes an invalid QVariant.
    if (c.Count() == 0 && c.Kind == TzqValueColumn::Variants)
        c.Kind = TzqValueColumn::Doubles;
    if (c.Kind == TzqValueColumn::Doubles)
        c.Numbers.push_back(number);
    else
        c.Values.push_back(std::isnan(number) ? QVariant() : QVariant(number));
}

void TzqListFill::AddValue(int value, QVariant v)
{
    TzqValueColumn& c = rows_.Columns[size_t(value)];
    c.ToVariants();
    c.Values.push_back(std::move(v));
}

// Call it once after all values of the row are added, since it may hand the batch to the list and
// start a new one.
bool TzqListFill::RowDone()
{
    if (rows_.Count() == 1) // the batch knows its columns' kinds from its first row
        rows_.Reserve(room_);
    else if (rows_.Count() == room_)
        AddBatch();
    // The clock is read every few rows.
    constexpr unsigned kLookEvery = 64;
    // Both conditions must hold: at row 64 with 30 ms gone nothing happens, and the next chance is
    // row 128.
    if (++count_ % kLookEvery != 0 || sinceLook_.elapsed() < 50)
        return false;
    // A short batch waits even when the time is up: with 5000 rows in the list and 2000 in the
    // batch, it keeps growing. On an empty list the first look shows whatever has come.
    if (progress_ && rows_.Count() >= size_t(list_->Count()))
        AddBatch();
    const bool pressed = EscPressed();
    // Restarted after the look, so the time spent handling events does not count towards the next
    // 50 ms.
    sinceLook_.restart();
    return pressed;
}

void TzqListFill::Finish()
{
    AddBatch();
}

QString TzqListForm::ListCaption(const QString& kind, const TzqSession* owner)
{
    return kind + QStringLiteral(" - ") + owner->DisplayText();
}

TzqListForm::TzqListForm(TzqSession* AOwner, const QString& kind, const QString& key)
    : TzqForm(AOwner), FKind(kind), FKey(kRegRoot + QStringLiteral("\\GUI\\") + key)
{
    if (!AOwner)
        throw EzqError(QStringLiteral("没有连接。"));
    setWindowTitle(ListCaption(kind, AOwner));
    cmbDBName = new TzqDBNameBox(frmMain->Connections());
    pnlDBName = DBNamePanel(this, QStringLiteral("\u3000数据库"), cmbDBName, QMargins(4, 0, 4, 0));
    connect(cmbDBName, &TzqDBNameBox::ConnectionChanged, this, [this] { Guarded([this] { cmbDBNameChange(); }); });
}

void TzqListForm::Start(TzqSession* AOwner, int image, QToolBar* commandBar)
{
    CreateTaskButton();
    ShowObjTypeIcon(image);
    UpdateCaption();
    if (commandBar)
        SetButtonMinimumWidth(commandBar, 78);
    Loaded();
    // Without saved values the size is -1 by -1, and the window keeps the size it has.
    if (FSavedSize.width() > 0 && FSavedSize.height() > 0 && parentWidget())
        SetChildFrameSize(parentWidget(), FSavedSize);
    cmbDBName->Fill(AOwner);
    ConnectionChanged();
}

// When the box stands for no session, the window keeps its connection and its rows. Otherwise the
// owner is switched before the reload, so that the read uses the new connection.
void TzqListForm::cmbDBNameChange()
{
    TzqSession* form = qobject_cast<TzqSession*>(cmbDBName->Connection());
    if (!form)
        return;
    SetOwnerForm(form);
    ConnectionChanged();
}

void TzqListForm::DBChange()
{
    if (!cmbDBName->Refill()) {
        close();
        return;
    }
    if (qobject_cast<TzqSession*>(cmbDBName->Connection()) != OwnerForm())
        cmbDBNameChange();
}

// The triggered signal comes after the button has changed state, so finding both up means the
// clicked one was just released, and it is pressed again. setChecked emits no triggered signal, so
// the handler does not run a second time.
void TzqListForm::ConnectSessionKinds(QAction* user, QAction* background)
{
    for (QAction* clicked : {user, background})
        connect(clicked, &QAction::triggered, this, [this, user, background, clicked] {
            Guarded([&] {
                if (!user->isChecked() && !background->isChecked())
                    clicked->setChecked(true);
                Reload();
            });
        });
}

void TzqListForm::UpdateCaption()
{
    ShowConnectionCaption(FKind + QStringLiteral(" - "));
}

// A refusal arrives in two ways: as an exception that leaves read, or as FRefused set by ListStep
// while read ran to its end. Both give one warning, and rows that read stored outside itself
// remain in either case.
bool TzqListForm::ReadList(const std::function<void()>& read)
{
    FRefused = false;
    try {
        DbWait(OwnerForm()->dbsMain, read);
    } catch (const EOCINativeException&) {
        FRefused = true;
    }
    if (!FRefused)
        return true;
    FRefused = false;
    MsgBox(QStringLiteral("由于权限不够，无法显示信息。"), MB_ICONWARNING);
    return false;
}

bool TzqListForm::ListStep(TADQuery* query, const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const EOCINativeException& e) {
        // Esc is the wait's, not a refusal.
        if (!query->Active() || e.ErrorCode() == 1013)
            throw;
        FRefused = true;
        return false;
    }
}

void TzqListForm::NextList(TADQuery* query)
{
    if (!ListStep(query, [query] { query->Next(); }))
        query->Next(); // the query fetches no more: the records that came, else the end
}

void TzqListForm::OpenList(TADQuery* query)
{
    ListStep(query, [query] { query->Open(); });
}

TADQuery* TzqListForm::CreateListQuery()
{
    TADQuery* query = CreateQuery();
    query->FetchOptions.RowsetSize = 1000;
    query->FetchOptions.Unidirectional = true;
    // The next round trip runs off the window's thread while the list takes the one before.
    query->FetchOptions.ReadAhead = true;
    return query;
}

// setItemDelegate does not take ownership; the delegate is freed as a child of the list.
void TzqListForm::SetCellColors(TzqListView* list, std::function<QColor(const TzqListItem&, int)> color)
{
    list->setItemDelegate(new CellColorDelegate(list, std::move(color)));
}

void TzqListForm::LoadFormSettings()
{
    // The frame's size, given to it once the window stands in it.
    TzqRegistry reg;
    if (reg.OpenKey(FKey, false))
        FSavedSize = QSize(reg.GetInteger(QStringLiteral("Width"), -1), reg.GetInteger(QStringLiteral("Height"), -1));
}

void TzqListForm::SaveFormSettings()
{
    TzqRegistry reg;
    if (reg.OpenKey(FKey, true))
        SaveWindowSize(reg);
}

#include "moc_zqlistform.cpp"
