#include "frames/zqlistform.h"

#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "controls/zqcomctrls.h"
#include "controls/zqdbname.h"
#include "controls/zqtoolbar.h"
#include "core/zqreg.h"
#include "platform/dbdriver.h"
#include "platform/zqdataset.h"
#include "platform/zqdb.h"

#include <QMdiSubWindow>
#include <QStyledItemDelegate>
#include <QToolBar>

namespace {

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
        option->displayAlignment = (option->displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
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

QString ListFieldText(const TDataSet& query, int field, TzqListTexts& texts)
{
    const zq::RecordStore& store = query.Records();
    const int row = query.RecNo() - 1;
    if (row >= 0 && store.storage(field) == zq::Storage::Text && !store.isNull(row, field))
        return texts.Text(field, store.bytesAt(row, field));
    return query.Fields(field)->AsString();
}

QString TzqListForm::ListCaption(const QString& kind, const TzqSession* owner)
{
    return kind + QStringLiteral(" - ") + owner->ConnectionText();
}

TzqListForm::TzqListForm(TzqSession* AOwner, const QString& kind, const QString& key)
    : TzqForm(AOwner), FKind(kind), FKey(kRegRoot + QStringLiteral("\\GUI\\") + key)
{
    if (!AOwner)
        throw EzqError(QStringLiteral("没有连接。"));
    setWindowTitle(ListCaption(kind, AOwner));
    cmbDBName = new TzqDBNameBox(frmMain->cmbDBName);
    cmbDBName->setMinimumWidth(200);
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
    if (FSavedSize.width() > 0 && FSavedSize.height() > 0 && parentWidget())
        parentWidget()->resize(FSavedSize);
    cmbDBName->Fill(AOwner->Window());
    ConnectionChanged();
}

void TzqListForm::cmbDBNameChange()
{
    TzqSession* form = TzqSession::Of(cmbDBName->Connection());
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
    if (TzqSession::Of(cmbDBName->Connection()) != OwnerForm())
        cmbDBNameChange();
}

void TzqListForm::UpdateCaption()
{
    if (!OwnerForm())
        return;
    setWindowTitle(ListCaption(FKind, OwnerForm()));
    SetTaskCaption(OwnerForm()->ConnectionText());
}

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

void TzqListForm::OpenList(TADQuery* query)
{
    try {
        query->Open();
    } catch (const EOCINativeException& e) {
        // Esc is the wait's, not a refusal.
        if (!query->Active() || e.ErrorCode() == 1013)
            throw;
        FRefused = true;
    }
}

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
