/*
 * Shows the Oracle recycle bin of a connection and restores or purges what is in it. Choosing a
 * connection goes through cmbDBNameChange, which makes it the window's owner, to Reload, which
 * fills the list. The row's image index doubles as its object type: 45 is handled as a table and
 * 46 as an index, and both the enabled actions and the statements depend on it. The commands ask
 * first, run their SQL on the owner session and then call Reload, so the list is read anew and not
 * patched.
 */
#include "main/fdustbox.h"

#include "app/zqplacement.h"

#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "controls/zqlistview.h"
#include "controls/zqdbname.h"
#include "controls/zqtoolbar.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "app/zqsession.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kDustboxLayoutKey = kRegRoot + QStringLiteral("\\GUI\\DUSTBOX");

// Reload reads the fields by position, so both queries must keep the same twelve columns in the
// same order. Field 0 becomes the caption and field n becomes SubItems[n - 1]: OWNER is 0,
// OBJECT_NAME 1 and TYPE 3.
const QString kDBAQuery = QStringLiteral(
    "SELECT ORIGINAL_NAME, OWNER, OBJECT_NAME, OPERATION, TYPE, TS_NAME, CREATETIME, DROPTIME, PARTITION_NAME, "
    "CAN_UNDROP, CAN_PURGE, SPACE FROM DBA_RECYCLEBIN");
// USER_RECYCLEBIN has no owner column; the empty one holds its place, and Reload fills in the
// user.
const QString kUserQuery = QStringLiteral(
    "SELECT ORIGINAL_NAME, '' OWNER, OBJECT_NAME, OPERATION, TYPE, TS_NAME, CREATETIME, DROPTIME, PARTITION_NAME, "
    "CAN_UNDROP, CAN_PURGE, SPACE FROM USER_RECYCLEBIN");

QAction* NewAction(QWidget* owner, const char* name, const QString& caption, int image)
{
    // A negative image means no icon, as for actAllPurge.
    return NewWindowAction(owner, name, caption, image >= 0 ? frmMain->imgMain.value(image) : QIcon(), QString(),
                           TActionKeys::Window);
}

// The recycle-bin name as written: a system name that always needs its quotes.
QString BinName(const QString& name)
{
    // A quote inside the name is doubled, as Oracle's quoted identifiers are written: a"b becomes
    // "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

TfrmDustBox* TfrmDustBox::ShowWindow(TzqSession* AOwner)
{
    return new TfrmDustBox(AOwner);
}

TfrmDustBox::TfrmDustBox(TzqSession* AOwner) : TzqForm(AOwner)
{
    if (!AOwner)
        throw EzqError(QStringLiteral("没有连接。"));
    const QString caption = QStringLiteral("回收站 - ") + AOwner->DisplayText();
    // Comes before setWindowTitle, while this window does not yet carry the caption that is looked
    // for.
    AbortIfOpen<TfrmDustBox>(caption, AOwner);
    setObjectName(QStringLiteral("frmDustBox"));
    SetHelpContext(this, 51500);
    setWindowTitle(caption);
    qryDustBox = CreateQuery();

    actRefresh = NewAction(this, "actRefresh", QStringLiteral("最新(&R)"), 16);
    actFlashBack = NewAction(this, "actFlashBack", QStringLiteral("还原(&U)"), 19);
    actPurge = NewAction(this, "actPurge", QStringLiteral("删除(&D)"), 41);
    actAllPurge = NewAction(this, "actAllPurge", QStringLiteral("清空回收站(&B)"), -1);
    actExit = NewAction(this, "actExit", QStringLiteral("退出(&X)"), 42);
    actRefresh->setShortcut(QKeySequence(Qt::Key_F5));

    tolCmd = NewCommandBar(this, {actRefresh, actFlashBack, actPurge, actAllPurge});
    tolCmd->addSeparator();
    tolCmd->addAction(actExit);
    for (QAction* a : tolCmd->actions())
        if (QWidget* button = tolCmd->widgetForAction(a))
            button->setMinimumWidth(78);

    cmbDBName = new TzqDBNameBox(frmMain->Connections());
    QWidget* pnlName = DBNamePanel(this, QStringLiteral("数据库"), cmbDBName, QMargins(4, 2, 4, 2));
    static_cast<QHBoxLayout*>(pnlName->layout())->addStretch();

    lstDustBox = new TzqListView(this);
    lstDustBox->setObjectName(QStringLiteral("lstDustBox"));
    lstDustBox->SetReadOnly(true);
    lstDustBox->SetMultiSelect(true);
    lstDustBox->SetImages(frmMain->imgMain);
    // The titles follow the order of the query's columns. These eleven and the right-aligned one
    // added after the loop make twelve, one for each field.
    const std::pair<const char*, int> columns[] = {
        {"对象名", 140},   {"所有者", 120},  {"目前的名称", 120}, {"操作", 80},     {"类型", 100},  {"表空间名", 120},
        {"创建日期", 160}, {"删除日期", 160}, {"版本名称", 120},   {"还原", 50},     {"删除", 50}};
    for (const auto& [title, width] : columns)
        lstDustBox->AddColumn(QString::fromUtf8(title), width);
    lstDustBox->AddColumn(QStringLiteral("Block数"), 80, Qt::AlignRight);
    popDustBox = new QMenu(this);
    popDustBox->setObjectName(QStringLiteral("popDustBox"));
    popDustBox->addActions({actFlashBack, actPurge});
    popDustBox->addSeparator();
    popDustBox->addAction(actAllPurge);
    lstDustBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstDustBox, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The menu shares its actions with the toolbar, so their state is brought up to date
        // before it opens.
        UpdateActions();
        popDustBox->popup(lstDustBox->viewport()->mapToGlobal(pos));
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tolCmd);
    layout->addWidget(pnlName);
    layout->addWidget(lstDustBox, 1);
    resize(720, 400);

    // Wraps a handler so that it runs inside Guarded, since Qt does not support exceptions leaving
    // a slot. The inner lambda copies handler, because it outlives this constructor.
    const auto guarded = [this](void (TfrmDustBox::*handler)()) {
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(actRefresh, &QAction::triggered, this, guarded(&TfrmDustBox::Reload));
    connect(actFlashBack, &QAction::triggered, this, guarded(&TfrmDustBox::actFlashBackExecute));
    connect(actPurge, &QAction::triggered, this, guarded(&TfrmDustBox::actPurgeExecute));
    connect(actAllPurge, &QAction::triggered, this, guarded(&TfrmDustBox::actAllPurgeExecute));
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    connect(cmbDBName, &TzqDBNameBox::ConnectionChanged, this, guarded(&TfrmDustBox::cmbDBNameChange));
    connect(lstDustBox->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmDustBox::UpdateActions);

    CreateTaskButton();
    ShowObjTypeIcon(111);
    Loaded();
    // LoadFormSettings puts -1 where a size was not saved, and the test for more than 0 leaves
    // such a size out.
    if (FSavedSize.width() > 0 && FSavedSize.height() > 0 && parentWidget())
        SetChildFrameSize(parentWidget(), FSavedSize);
    cmbDBName->Fill(AOwner);
    // Called directly and not through guarded, so an error in the first load leaves the
    // constructor.
    cmbDBNameChange();
}

void TfrmDustBox::cmbDBNameChange()
{
    auto* form = qobject_cast<TzqSession*>(cmbDBName->Connection());
    if (!form)
        return;
    // Must come before Reload, which takes its session from OwnerForm.
    SetOwnerForm(form);
    Reload();
}

void TfrmDustBox::Reload()
{
    TzqSession* owner = OwnerForm();
    if (!owner)
        return;
    TWaitCursor wait(Qt::BusyCursor);
    ShowConnectionCaption(QStringLiteral("回收站 - "));
    const QString user = owner->dbsMain.Params().Values(QStringLiteral("User_Name")).toUpper();

    std::vector<TzqListItem> items;
    bool refused = false;
    // Closes the query on each way out of Reload, also when DbWait raises. The destructor swallows
    // errors from Close, because an exception leaving a destructor would end the program.
    struct CloseQuery {
        TADQuery* q;
        ~CloseQuery()
        {
            try {
                q->Close();
            } catch (...) {
            }
        }
    } closeQuery{qryDustBox};
    qryDustBox->Close();
    // The same DBAMODE flag decides in actAllPurgeExecute what is emptied, so the list and that
    // command cover the same bin.
    qryDustBox->SetSQL(owner->DBAMODE ? kDBAQuery : kUserQuery);
    const auto readRows = [&] {
        for (; !qryDustBox->Eof(); qryDustBox->Next()) {
            TzqListItem item;
            item.Caption = qryDustBox->Fields(0)->AsString();
            for (int i = 1; i < 12; ++i)
                item.SubItems << qryDustBox->Fields(i)->AsString();
            // Restore and purge put the owner in front of the name, so an empty one is replaced by
            // the connection's user in upper case.
            if (item.SubItems[0].isEmpty())
                item.SubItems[0] = user;
            item.ImageIndex = ObjTypeCode(item.SubItems[3]);
            items.push_back(std::move(item));
        }
    };
    DbWait(owner->dbsMain, [&] {
        // Database errors are caught inside the callback and turned into a flag, and the message
        // waits until the list is filled. Rows read before a failure stay in items and are shown.
        // Other exceptions are not caught here.
        try {
            qryDustBox->Open();
        } catch (const EOCINativeException&) {
            refused = true;
        }
        if (!qryDustBox->Active())
            return;
        try {
            readRows();
        } catch (const EOCINativeException&) {
            refused = true;
        }
    });
    lstDustBox->SetItems(std::move(items));
    lstDustBox->CustomSort();
    UpdateActions();
    if (refused)
        MsgBox(QStringLiteral("由于权限的不足，无法显示信息。"), MB_ICONWARNING);
}

void TfrmDustBox::DBChange()
{
    // Refill returning false closes the window. Otherwise a reload is needed only if the box now
    // stands on another connection than the owner.
    if (!cmbDBName->Refill()) {
        close();
        return;
    }
    if (qobject_cast<TzqSession*>(cmbDBName->Connection()) != OwnerForm())
        cmbDBNameChange();
}

void TfrmDustBox::LoadFormSettings()
{
    // The frame's size, given to it once the window stands in it.
    TzqRegistry reg;
    if (reg.OpenKey(kDustboxLayoutKey, false))
        FSavedSize = QSize(reg.GetInteger(QStringLiteral("Width"), -1), reg.GetInteger(QStringLiteral("Height"), -1));
}

void TfrmDustBox::SaveFormSettings()
{
    TzqRegistry reg;
    if (reg.OpenKey(kDustboxLayoutKey, true))
        SaveWindowSize(reg);
}

int TfrmDustBox::SelectedImage() const
{
    // The first selected row speaks for the whole selection; -1 matches none of the types tested
    // for.
    const QList<int> rows = lstDustBox->SelectedRows();
    return rows.isEmpty() ? -1 : lstDustBox->Item(rows.first()).ImageIndex;
}

void TfrmDustBox::UpdateActions()
{
    const int image = SelectedImage();
    // Tables can be restored and purged, indexes only purged. Rows with another image get neither,
    // though emptying the bin still needs no more than one row of whatever type.
    actFlashBack->setEnabled(image == 45);
    actPurge->setEnabled(image == 45 || image == 46);
    actAllPurge->setEnabled(lstDustBox->Count() > 0);
}

// Runs one statement per selected row whose image is in images and passes over the rest, so a
// mixed selection is filtered here and not by the buttons. Esc is looked for before each row, and
// statements already run are not undone. The row numbers hold throughout, because the list changes
// only in the Reload that follows.
void TfrmDustBox::RunSelected(const QList<int>& images, const std::function<QString(int row)>& statement)
{
    TzqSession* owner = OwnerForm();
    TWaitCursor wait(Qt::BusyCursor);
    for (int row : lstDustBox->SelectedRows()) {
        if (EscPressed())
            break;
        lstDustBox->scrollTo(lstDustBox->model()->index(row, 0));
        if (images.contains(lstDustBox->Item(row).ImageIndex))
            owner->ExecuteSQL(statement(row));
    }
}

void TfrmDustBox::actFlashBackExecute()
{
    if (SelectedImage() != 45
        || MsgBox(QStringLiteral("还原对象吗？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // The table is named by its owner and original name: SCOTT and EMP give FLASHBACK TABLE
    // SCOTT.EMP TO BEFORE DROP, with such quotes as QuoteName adds.
    RunSelected({45}, [this](int row) {
        const TzqListItem& item = lstDustBox->Item(row);
        return QStringLiteral("FLASHBACK TABLE ") + QuoteName(item.SubItems[0]) + QLatin1Char('.') +
               QuoteName(item.Caption) + QStringLiteral(" TO BEFORE DROP");
    });
    Reload();
    MsgBox(QStringLiteral("对象已经被还原。"), MB_ICONINFORMATION);
}

void TfrmDustBox::actPurgeExecute()
{
    const int image = SelectedImage();
    if ((image != 45 && image != 46)
        || MsgBox(QStringLiteral("把对象从回收站删除吗？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // Purging names the object by SubItems[1], its name in the bin, since several dropped objects
    // can share one original name. Image 45 gives PURGE TABLE and 46 PURGE INDEX; RunSelected lets
    // no other image reach this function.
    RunSelected({45, 46}, [this](int row) {
        const TzqListItem& item = lstDustBox->Item(row);
        return (item.ImageIndex == 45 ? QStringLiteral("PURGE TABLE ") : QStringLiteral("PURGE INDEX ")) +
               QuoteName(item.SubItems[0]) + QLatin1Char('.') + BinName(item.SubItems[1]);
    });
    Reload();
    MsgBox(QStringLiteral("对象已经被删除。"), MB_ICONINFORMATION);
}

void TfrmDustBox::actAllPurgeExecute()
{
    // The window lists the whole database's bin with DBA standing: that is what it empties, and
    // the question says so.
    const bool wholeDatabase = OwnerForm()->DBAMODE;
    if (MsgBox(wholeDatabase ? QStringLiteral("清空整个数据库的回收站(所有用户的对象),确定吗？")
                             : QStringLiteral("清空回收站所有对象,确定吗？"),
               MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // Uses the flag read before the question, so what runs is what the user agreed to.
    OwnerForm()->ExecuteSQL(wholeDatabase ? QStringLiteral("PURGE DBA_RECYCLEBIN") : QStringLiteral("PURGE RECYCLEBIN"));
    Reload();
    MsgBox(QStringLiteral("对象已经被删除。"), MB_ICONINFORMATION);
}

#include "moc_fdustbox.cpp"
