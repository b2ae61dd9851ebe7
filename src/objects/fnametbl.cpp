/*
 * Edits the script-name table of one connection in a modal dialog. Choosing a connection looks up
 * the table registered for its database, puts its two name parts in the boxes and reads the rows
 * into the data frame. Typing another name closes the rows, and the commit button reads the named
 * table, creates it if the user agrees, and registers it. A row typed but not posted is asked
 * about before the rows go on those paths, and refusing keeps the rows and the names they were
 * read by. The window also follows the main window's connection list and closes when its own
 * connection leaves it.
 */
#include "objects/fnametbl.h"

#include "app/zqmainframe.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "controls/zqdbname.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "frames/rdata.h"
#include "frames/zqobjform.h"
#include "app/zqsession.h"
#include "objects/zqscriptout.h"
#include "platform/zqdb.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kNameTableKey = kRegRoot + QStringLiteral("\\GUI\\NAMETABLE");

// The dialog the window lives in: a modal window of its own, above the options dialog.
class TNameTableHost : public QDialog {
public:
    explicit TNameTableHost(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("frmNameTableHost"));
        setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
        new QVBoxLayout(this);
        layout()->setContentsMargins(0, 0, 0, 0);
    }
    // 退出, Esc and the close box: a row typed and not posted is asked about first.
    void reject() override
    {
        if (KeepPendingEdits(this))
            QDialog::reject();
    }
};

} // namespace

// The host lives on the stack and the form on the heap as its child. The form is deleted by hand
// at the end, which also takes it out of the host's children before the host itself goes.
void TfrmNameTable::ShowWindow(TzqSession* AOwner)
{
    // Above the dialog that opened it, which stays on top.
    QWidget* above = QApplication::activeModalWidget();
    TNameTableHost host(above ? above : frmMain);
    auto* form = new TfrmNameTable(AOwner);
    // Set before LoadFormSettings, which sizes the host when there is one, and before Close can be
    // used, which does nothing without it.
    form->FHost = &host;
    host.layout()->addWidget(form);
    host.setWindowTitle(form->windowTitle());
    // Connected before the first selection, so the title that cmbDBNameSelect sets reaches the
    // dialog.
    connect(form, &QWidget::windowTitleChanged, &host, &QWidget::setWindowTitle);
    form->LoadFormSettings();
    QComboBox* list = form->cmbDBName;
    list->setCurrentIndex(ConnectionIndex(list, AOwner));
    // Setting the index from code does not emit activated, so the first load has to be called
    // here.
    Guarded([form] { form->cmbDBNameSelect(); });
    ExecDialog(&host);
    // From here on DBChange returns at once, so a change in the connection list no longer touches
    // the form while it is saved and deleted.
    form->FClosing = true;
    form->SaveFormSettings();
    delete form;
}

TfrmNameTable::TfrmNameTable(TzqSession* AOwner) : TzqForm(AOwner)
{
    setObjectName(QStringLiteral("frmNameTable"));
    SetHelpContext(this, 50300);
    setWindowTitle(QStringLiteral("脚本名TABLE"));

    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    popDataGenerate = new QMenu(this);
    popDataGenerate->setObjectName(QStringLiteral("popDataGenerate"));
    mnuInstData = popDataGenerate->addAction(frmMain->imgMain.value(39), QStringLiteral("登陆初始数据"));
    mnuInstData->setObjectName(QStringLiteral("mnuInstData"));
    mnuInstData->setStatusTip(QStringLiteral("登陆初始数据"));
    mnuInstData->setEnabled(false);
    btnCommit = new QToolButton(tolCmd);
    btnCommit->setObjectName(QStringLiteral("btnCommit"));
    btnCommit->setText(QStringLiteral("登录(&C)"));
    btnCommit->setIcon(frmMain->imgMain.value(15));
    btnCommit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnCommit->setPopupMode(QToolButton::MenuButtonPopup);
    btnCommit->setMenu(popDataGenerate);
    btnCommit->setMinimumWidth(78);
    tolCmd->addWidget(btnCommit);
    btnExit = tolCmd->addAction(frmMain->imgMain.value(42), QStringLiteral("退出(&X)"));
    btnExit->setObjectName(QStringLiteral("btnExit"));
    tolCmd->addSeparator();

    auto* names = new QWidget(tolCmd);
    auto* namesLayout = new QHBoxLayout(names);
    namesLayout->setContentsMargins(4, 0, 4, 0);
    namesLayout->addWidget(new QLabel(QStringLiteral("        数据库"), names));
    cmbDBName = new QComboBox(names);
    cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    namesLayout->addWidget(cmbDBName);
    // Builds one labelled, editable box for a name; what is typed into it is turned to upper case.
    auto nameBox = [&](const char* name, const QString& label, int width) {
        namesLayout->addWidget(new QLabel(label, names));
        auto* box = new TzqComboBox(names);
        box->setObjectName(QLatin1String(name));
        box->setEditable(true);
        box->SetCharCase(ecUpperCase);
        box->setMaxVisibleItems(20);
        box->setMinimumWidth(width);
        namesLayout->addWidget(box);
        return box;
    };
    cmbSchema = nameBox("cmbSchema", QStringLiteral("SCHEMA"), 120);
    cmbName = nameBox("cmbName", QStringLiteral("NAME"), 160);
    tolCmd->addWidget(names);

    fraData = new TfraData(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tolCmd);
    layout->addWidget(fraData, 1);
    resize(720, 420);

    // The initial fill needs the table shown: it follows the frame's query.
    TADQuery* query = fraData->qryData;
    // The frame's own handler is kept and called first, and the fill action is enabled after it.
    auto afterOpen = query->AfterOpen;
    query->AfterOpen = [this, afterOpen](TDataSet& d) {
        if (afterOpen)
            afterOpen(d);
        mnuInstData->setEnabled(true);
    };
    auto beforeClose = query->BeforeClose;
    query->BeforeClose = [this, beforeClose](TDataSet& d) {
        // Disabled before the frame's handler runs, so the action is already off while the query
        // closes.
        mnuInstData->setEnabled(false);
        if (beforeClose)
            beforeClose(d);
    };

    CopyConnections(frmMain->Connections(), cmbDBName);
    // Connection windows come and go through the main window's list.
    const QAbstractItemModel* connections = frmMain->Connections();
    connect(connections, &QAbstractItemModel::rowsInserted, this, [this] { Guarded([this] { DBChange(); }); });
    connect(connections, &QAbstractItemModel::rowsRemoved, this, [this] { Guarded([this] { DBChange(); }); });

    connect(cmbDBName, &QComboBox::activated, this, [this] { Guarded([this] { cmbDBNameSelect(); }); });
    connect(btnCommit, &QToolButton::clicked, this, [this] { Guarded([this] { btnCommitClick(); }); });
    connect(mnuInstData, &QAction::triggered, this, [this] { Guarded([this] { mnuInstDataClick(); }); });
    connect(btnExit, &QAction::triggered, this, [this] { Close(); });
    // This signal also comes when code sets the text. Places that fill the boxes without wanting
    // the rows closed therefore block the signals.
    connect(cmbSchema, &QComboBox::editTextChanged, this, [this] { NameChange(); });
    connect(cmbName, &QComboBox::editTextChanged, this, [this] { NameChange(); });
    // The list is fetched when the box drops down and is empty while the form has no session.
    RefillComboOnDropDown(cmbSchema, [this] {
        QStringList users;
        if (OwnerForm())
            OwnerForm()->GetUser(users, true);
        return users;
    });
    RefillComboOnDropDown(cmbName, [this] {
        QStringList tables;
        // Tables are listed per schema, so an empty schema box gives an empty list.
        if (OwnerForm() && !cmbSchema->IsNull())
            OwnerForm()->GetObject(tables, cmbSchema->currentText(), QStringLiteral("TABLE"));
        return tables;
    });

    CreateTaskButton();
    ShowObjTypeIcon(45);
}

// The handlers set on the frame's query use mnuInstData. As a descendant of this form it lives
// until the base destructor, so it is still there while the frame is deleted.
TfrmNameTable::~TfrmNameTable()
{
    // The grids let go of the result before the frame's query goes.
    delete fraData;
    fraData = nullptr;
}

// The database name is the key under which the table is looked up and registered; without a
// session it is empty.
QString TfrmNameTable::Database() const
{
    return OwnerForm() ? OwnerForm()->dbsMain.Params().Values(QStringLiteral("Database")) : QString();
}

// Goes through the host's reject, so that a pending row is asked about here as well.
void TfrmNameTable::Close()
{
    if (FHost)
        FHost->reject();
}

void TfrmNameTable::NameChange()
{
    // The rows shown go with the name they were read by: a row typed into them is asked about
    // first, and kept, it keeps that name in the boxes.
    if (!fraData->KeepPendingEdit()) {
        // Without the blockers, putting the old names back would call NameChange again and repeat
        // the question.
        const QSignalBlocker schemaBlock(cmbSchema);
        const QSignalBlocker nameBlock(cmbName);
        cmbSchema->setEditText(FShownSchema);
        cmbName->setEditText(FShownName);
        return;
    }
    fraData->qryData->Close();
}

// Switches the form to the connection selected in cmbDBName. Pending edits are settled first, then
// the query is closed, and only then does the session change, so the old rows never meet the new
// session.
void TfrmNameTable::cmbDBNameSelect()
{
    if (cmbDBName->currentIndex() < 0)
        return;
    auto* connection = qobject_cast<TzqSession*>(cmbDBName->currentData().value<QObject*>());
    if (!connection)
        return;
    if (!fraData->KeepPendingEdit()) {
        // The user keeps the pending row, so the list goes back to the connection the form still
        // uses; this does not emit activated and so does not come back here.
        if (OwnerForm())
            cmbDBName->setCurrentIndex(ConnectionIndex(cmbDBName, OwnerForm()));
        return;
    }
    fraData->qryData->Close();
    SetOwnerForm(connection);
    const QString table = NameTableOf(ScriptOption.NameTable, Database());
    // The registered text is split at its first dot: "SCOTT.NAMES" gives SCOTT and NAMES. Without
    // a dot the whole text is the name and the schema stays empty, and Reload then reads nothing.
    const qsizetype dot = table.indexOf(u'.');
    {
        const QSignalBlocker schemaBlock(cmbSchema);
        const QSignalBlocker nameBlock(cmbName);
        cmbSchema->setEditText(dot < 0 ? QString() : table.left(dot));
        cmbName->setEditText(dot < 0 ? table : table.mid(dot + 1));
    }
    setWindowTitle(QStringLiteral("编辑脚本名表 - ") + cmbSchema->currentText() + u'.' + cmbName->currentText()
                   + QStringLiteral(" @ ") + Database() + connection->DisplaySuffix());
    SetTaskCaption(cmbName->currentText(), connection->DisplaySuffix());
    Reload();
}

// Reads the named table again. When the user keeps a pending row, Abort leaves by exception, so
// callers do not carry on as if the rows had been read.
void TfrmNameTable::Reload()
{
    if (!fraData->KeepPendingEdit())
        Abort();
    // Closed before the names are checked, so no rows of an earlier table stay on view when a box
    // is empty.
    fraData->qryData->Close();
    if (cmbSchema->IsNull() || cmbName->IsNull())
        return;
    fraData->SetSQL(NameTableSelectSQL(QuotedNameTable(cmbSchema->currentText(), cmbName->currentText())));
    fraData->Prepare();
    fraData->Open();
    // Recorded only after Open succeeded, so these are the names of rows really shown, which
    // NameChange puts back.
    FShownSchema = cmbSchema->currentText();
    FShownName = cmbName->currentText();
}

// Uses Reload as the test of whether the table exists and has the expected columns, and registers
// the name only if that went well or the table was created here. Any other outcome leaves the
// registration as it was.
void TfrmNameTable::btnCommitClick()
{
    if (cmbName->IsNull())
        RefuseInput(cmbName, QStringLiteral("请输入名称。"));
    if (cmbSchema->IsNull())
        RefuseInput(cmbSchema, QStringLiteral("请输入schema名。"));
    try {
        Reload();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        const QString message = ErrorText(e);
        // ORA-00904 is Oracle's error for an unknown column name: the table is there but lacks a
        // column that the select asks for.
        if (message.contains(QLatin1String("ORA-00904"))) {
            MsgBox(QStringLiteral("表的版面格式不一致。"), MB_ICONWARNING);
            return;
        }
        // ORA-00942 means that the table or view does not exist, the one error that leads to the
        // offer to create it.
        if (!message.contains(QLatin1String("ORA-00942")))
            throw;
        // A table that is not created is not registered either: every later output would fail.
        if (MsgBox(QStringLiteral("表不存在，要新创建吗？"), MB_ICONQUESTION | MB_YESNO) != IDYES)
            return;
        OwnerForm()->ExecuteSQL(NameTableCreateSQL(cmbSchema->currentText(), cmbName->currentText()));
        // The fill asks its own question; a No there leaves the new table empty, and it is still
        // registered below.
        mnuInstDataClick();
    }
    // Stored as schema, dot and name, the form that cmbDBNameSelect splits again.
    SetNameTableOf(ScriptOption.NameTable, Database(), cmbSchema->currentText() + u'.' + cmbName->currentText());
}

void TfrmNameTable::mnuInstDataClick()
{
    // The box starts unticked, and the script receives its state together with the user name of
    // the connection.
    bool all = false;
    if (MsgDlgChecks(QStringLiteral("登录初始数据吗？"), MB_ICONQUESTION | MB_YESNO,
                     {{QStringLiteral("登录全部对象（没被选中时仅所有对象）)"), &all}})
        != IDYES)
        return;
    const QString user = OwnerForm()->dbsMain.Params().Values(QStringLiteral("User_Name"));
    OwnerForm()->ExecuteSQL(NameTableFillScript(cmbSchema->currentText(), cmbName->currentText(), all, user), false);
    Reload();
}

// Rebuilds the connection list after windows came or went and keeps the same connection selected,
// though its index may have moved.
void TfrmNameTable::DBChange()
{
    if (FClosing)
        return;
    // Taken before the list is refilled, since the index alone would not identify the connection
    // afterwards.
    const QObject* selected = cmbDBName->currentData().value<QObject*>();
    {
        const QSignalBlocker block(cmbDBName);
        CopyConnections(frmMain->Connections(), cmbDBName);
        cmbDBName->setCurrentIndex(ConnectionIndex(cmbDBName, selected));
    }
    if (cmbDBName->count() == 0 || cmbDBName->currentIndex() < 0) {
        // The connection goes: nothing of this window may use its session any more.
        FClosing = true;
        fraData->qryData->Close();
        SetOwnerForm(nullptr);
        Close();
    }
}

void TfrmNameTable::LoadFormSettings()
{
    TzqRegistry reg;
    QWidget* window = FHost ? static_cast<QWidget*>(FHost) : this;
    // A missing value falls back to the form's own size, and with no key at all the host simply
    // takes that size.
    if (reg.OpenKey(kNameTableKey, false))
        window->resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
    else if (FHost)
        FHost->resize(size());
}

void TfrmNameTable::SaveFormSettings()
{
    QWidget* window = FHost ? static_cast<QWidget*>(FHost) : this;
    // A maximized or minimized window is not saved, so the last normal size stays in the settings.
    if (window->isMaximized() || window->isMinimized())
        return;
    TzqRegistry reg;
    if (!reg.OpenKey(kNameTableKey, true))
        return;
    reg.WriteInteger(QStringLiteral("Width"), window->width());
    reg.WriteInteger(QStringLiteral("Height"), window->height());
}

#include "moc_fnametbl.cpp"
