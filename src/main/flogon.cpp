/*
 * Shows the logon dialog, runs the logon and keeps the saved logons in the registry. Both static
 * ShowWindow methods build a dialog on the stack, preset its fields, load the saved logons against
 * them and hand the logon itself to TryLogon; a failed one opens a new dialog with the same
 * entries. The fields must be set before LoadConnectionList, because that method looks for a saved
 * logon matching them and takes its password and mode. Each list row carries its registry key name
 * in the item data, which ties it to its subkey for ordering, saving and deleting. Ticking the OS
 * box empties and locks the user and password fields, and a typed pair comes back when it is
 * unticked.
 */
#include "main/flogon.h"

#include "main/fconnection.h"
#include "main/fmain.h"
#include "app/zqhhelp.h"
#include "core/zqclient.h"

#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "core/zqreg.h"
#include "app/zqapplication.h"
#include "core/zqsub.h"
#include "controls/zqlistview.h"
#include "controls/zqstdctl.h"
#include "objects/fobject.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <functional>
#include <optional>

namespace {

// The values directly under this key are the last logon and "Sort", the list order; each subkey
// below it is one saved logon.
const QString kLogonDatabaseKey = kRegRoot + QStringLiteral("\\DATABASE");
const QString kSizeKey = kRegRoot + QStringLiteral("\\GUI\\LOGON");

// What a saved logon holds besides the user ID and database shown in the list: its item data.
const QString kPassword = QStringLiteral("Password");
const QString kMode = QStringLiteral("Mode");
const QString kOS = QStringLiteral("OS");
// The name of the logon's subkey, such as DB003. "Sort" is built from it, and saving or deleting a
// row finds the registry entry through it.
const QString kKey = QStringLiteral("Key");

// A name the item does not hold gives an invalid QVariant, which reads as an empty string or as 0.
QVariant ItemValue(const TzqListItem& item, const QString& name)
{
    return item.Data.toMap().value(name);
}

// The readers compare with "0" only, so any other stored text counts as ticked.
QString OSText(bool on)
{
    return on ? QStringLiteral("-1") : QStringLiteral("0");
}

bool SameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Logs on with the dialog's entries, then stores the logon in the connection list. True when it
// succeeded, false when it was aborted; empty when it failed: the error is shown and the caller
// opens the dialog again.
std::optional<bool> TryLogon(TfrmLogon& dialog, const std::function<void()>& logon)
{
    try {
        logon();
        dialog.SaveConnectionList(true);
        return true;
    } catch (const EAbort&) {
        // Caught ahead of the general handler, so an abort shows no message and does not open the
        // dialog again.
        return false;
    } catch (...) {
        ShowException(std::current_exception());
    }
    return std::nullopt;
}

} // namespace

// The rest of the dialog relies on this layout: the user in Caption, the database in SubItems[0]
// and everything else by name in Data.
TzqListItem SavedLogonItem(const QString& user, const QString& database, const QString& password, int mode,
                           const QString& os, const QString& key)
{
    TzqListItem item;
    item.Caption = user;
    item.SubItems = QStringList{database};
    item.Data = QVariantMap{{kPassword, password}, {kMode, mode}, {kOS, os}, {kKey, key}};
    return item;
}

TfrmLogon::TfrmLogon(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogon"));
    SetHelpContext(this, 200);
    setWindowTitle(QStringLiteral("登录"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setSizeGripEnabled(true);

    txtUserID = new TzqStrEdit(this);
    txtUserID->setObjectName(QStringLiteral("txtUserID"));
    txtUserID->setMaxLength(255);
    txtPassword = new TzqStrEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setMaxLength(255);
    txtPassword->setEchoMode(QLineEdit::Password);
    cmbDatabase = new TzqComboBox(this);
    cmbDatabase->setObjectName(QStringLiteral("cmbDatabase"));
    cmbDatabase->setEditable(true);
    cmbDatabase->SetCharCase(ecUpperCase);
    cmbDatabase->lineEdit()->setMaxLength(255);
    cmbMode = new TzqComboBox(this);
    cmbMode->setObjectName(QStringLiteral("cmbMode"));
    // The position is the mode number that is stored and passed on: 0 NORMAL, 1 SYSDBA, 2 SYSOPER.
    // ParseCommandLine uses the same numbers, so the order must not change.
    cmbMode->addItems({QStringLiteral("NORMAL"), QStringLiteral("SYSDBA"), QStringLiteral("SYSOPER")});
    cmbMode->setCurrentIndex(0);
    chkOS = new TzqCheckBox(QStringLiteral("OS认证"), this);
    chkOS->setObjectName(QStringLiteral("chkOS"));
    chkSave = new TzqCheckBox(QStringLiteral("在连接目标列表中登录"), this);
    chkSave->setObjectName(QStringLiteral("chkSave"));

    lstUserID = new TzqListView(this);
    lstUserID->setObjectName(QStringLiteral("lstUserID"));
    lstUserID->SetReadOnly(true);
    lstUserID->AddColumn(QStringLiteral("用户ID"), 120);
    lstUserID->AddColumn(QStringLiteral("数据库"));
    lstUserID->header()->setStretchLastSection(true);

    actUp = new QAction(QStringLiteral("向上移动"), this);
    actDown = new QAction(QStringLiteral("向下移动"), this);
    actDel = new QAction(QStringLiteral("删除"), this);
    actImport = new QAction(QStringLiteral("读取连接对象列表"), this);
    actImport->setObjectName(QStringLiteral("actImport"));
    if (frmMain)
        actImport->setIcon(frmMain->imgMain.value(8));
    // Key presses in the list reach eventFilter first, which gives Enter and Delete their meaning
    // there.
    lstUserID->installEventFilter(this);
    auto* tolList = new QToolBar(this);
    tolList->setOrientation(Qt::Vertical);
    tolList->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tolList->addAction(actUp);
    tolList->addAction(actDown);
    tolList->addAction(actDel);
    auto* tolImport = new QToolBar(this);
    tolImport->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tolImport->addAction(actImport);

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    btnOk = buttons->addButton(QStringLiteral("连接"), QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* fields = new QGridLayout;
    const std::pair<const char*, QWidget*> rows[] = {
        {"用户ＩＤ", txtUserID}, {"密码", txtPassword}, {"数据库", cmbDatabase}, {"连接模式", cmbMode}};
    int row = 0;
    // The label and its field share a row, and the counter moves on with the field. After the four
    // entries it stands at 4, so the two check boxes below land in rows 4 and 5.
    for (const auto& [caption, field] : rows) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(field);
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row++, 1);
    }
    fields->addWidget(chkOS, row++, 1);
    fields->addWidget(chkSave, row++, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addWidget(buttons);
    auto* list = new QGridLayout;
    list->addWidget(new QLabel(QStringLiteral("连接目标"), this), 0, 0);
    list->addWidget(tolImport, 0, 1, Qt::AlignRight);
    list->addWidget(lstUserID, 1, 0);
    list->addWidget(tolList, 1, 1, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(list, 1);
    resize(460, 420);

    // The accept role alone closes nothing here, as the box's accepted signal is not connected.
    // Only actOkExecute calls accept(), after its checks.
    connect(btnOk, &QPushButton::clicked, this, [this] { Guarded([this] { actOkExecute(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstUserID, &QAbstractItemView::doubleClicked, this, [this] { Guarded([this] { lstUserIDDblClick(); }); });
    // The fields are filled before the list actions are updated, both from the same new selection.
    connect(lstUserID->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        lstUserIDSelectItem();
        actListUpdate();
    });
    connect(actUp, &QAction::triggered, this, [this] { MoveItem(-1); });
    connect(actDown, &QAction::triggered, this, [this] { MoveItem(1); });
    connect(actDel, &QAction::triggered, this, [this] { Guarded([this] { actDelExecute(); }); });
    connect(actImport, &QAction::triggered, this, [this] { Guarded([this] { actImportExecute(); }); });
    // toggled also fires when code changes the box, so presetting the dialog and picking a saved
    // logon run chkOSClick as well.
    connect(chkOS, &QCheckBox::toggled, this, [this] { chkOSClick(); });
    connect(txtUserID, &QLineEdit::textChanged, this, [this] { actOkUpdate(); });
    connect(txtPassword, &QLineEdit::textChanged, this, [this] { actOkUpdate(); });
    actOkUpdate();
    actListUpdate();
}

// The arguments preset the dialog when they hold a user or ask for OS authentication; otherwise
// the last logon in the registry does. After a failure the method calls itself with AutoPass off,
// so a logon that started without the dialog gets it on the second try.
bool TfrmLogon::ShowWindow(const QString& DBName, const QString& UserID, const QString& Password, int Mode, bool OS,
                           bool AutoPass)
{
    TfrmLogon dialog(frmMain);
    // Values given by the caller stand: the command line, or the values of a failed logon.
    const bool given = !UserID.isEmpty() || OS;
    if (given) {
        dialog.txtUserID->setText(TrimBlanks(UserID));
        dialog.cmbDatabase->setEditText(TrimBlanks(DBName));
        dialog.txtPassword->setText(TrimBlanks(Password));
        dialog.cmbMode->setCurrentIndex(Mode);
        // Set after the texts: ticking the box moves the user and password just entered into the
        // typed pair and empties the fields, so unticking brings them back.
        dialog.chkOS->setChecked(OS);
    } else {
        TzqRegistry reg;
        if (reg.OpenKey(kLogonDatabaseKey, false)) {
            dialog.txtUserID->setText(reg.GetString(QStringLiteral("UserID"), QString()));
            dialog.cmbDatabase->setEditText(reg.GetString(QStringLiteral("Database"), QString()));
            dialog.chkOS->setChecked(reg.GetString(QStringLiteral("OS"), QStringLiteral("0")) != QLatin1String("0"));
        }
    }
    // Comes after the fields are filled, since it compares each saved logon with them.
    dialog.LoadConnectionList();
    if (given)
        dialog.cmbMode->setCurrentIndex(Mode); // a matching saved logon brings its own mode
    dialog.LoadSize();

    // With AutoPass the test stops before ExecDialog, so the dialog is never shown and the logon
    // uses the preset values.
    if (!AutoPass && ExecDialog(&dialog) != QDialog::Accepted)
        return false;
    dialog.SaveSize();
    const QString database = dialog.cmbDatabase->currentText();
    const QString user = dialog.txtUserID->text();
    const QString password = dialog.txtPassword->text();
    const int mode = dialog.cmbMode->currentIndex();
    const bool os = dialog.chkOS->isChecked();
    // The connection window is not kept here; a constructor that throws counts as a failed logon.
    // The OS flag is not passed on, but ticking the box has already emptied the user.
    if (const std::optional<bool> done = TryLogon(dialog, [&] { new TfrmObject(database, user, password, mode); }))
        return *done;
    return ShowWindow(database, user, password, mode, os, false);
}

// The mode is fixed to SYSDBA. Each try writes the entries into DB's own parameters first, and the
// call after a failure presets the next dialog from those parameters.
bool TfrmLogon::ShowWindow(TADConnection& DB, bool AutoConnect)
{
    TfrmLogon dialog(frmMain);
    dialog.txtUserID->setText(DB.Params().Values(QStringLiteral("User_Name")));
    dialog.cmbDatabase->setEditText(DB.Params().Values(QStringLiteral("Database")));
    dialog.txtPassword->setText(DB.Params().Values(QStringLiteral("Password")));
    dialog.cmbMode->setCurrentIndex(1);
    // Disabling the box does more than lock it: LoadConnectionList and lstUserIDSelectItem leave
    // the mode alone while it is disabled, so a saved logon cannot replace SYSDBA.
    dialog.cmbMode->setEnabled(false);
    dialog.LoadConnectionList();
    dialog.LoadSize();

    if (!AutoConnect && ExecDialog(&dialog) != QDialog::Accepted)
        return false;
    dialog.SaveSize();
    const std::optional<bool> done = TryLogon(dialog, [&] {
        DB.Params().SetValues(QStringLiteral("Database"), dialog.cmbDatabase->currentText());
        DB.Params().SetValues(QStringLiteral("User_Name"), dialog.txtUserID->text());
        DB.Params().SetValues(QStringLiteral("Password"), dialog.txtPassword->text());
        DB.Params().SetValues(QStringLiteral("AuthMode"), QStringLiteral("SysDBA"));
        // Lives to the end of the lambda and so spans the opening of the connection.
        const TzqDbWait logon(DB);
        DB.Open();
    });
    if (done)
        return *done;
    return ShowWindow(DB, false);
}

void TfrmLogon::FirstLogon(const TCommandLine& commandLine)
{
    if (commandLine.User.isEmpty()) {
        // Takes the same path as the menu action, which gives no values, so the dialog starts from
        // the last logon.
        MainForm()->actDBLogon->trigger();
        return;
    }
    // The main window finishes painting before the logon holds the user interface.
    QCoreApplication::processEvents();
    ShowWindow(commandLine.Database, commandLine.User, commandLine.Password, commandLine.Mode, false, true);
}

bool TfrmLogon::eventFilter(QObject* watched, QEvent* e)
{
    // In the list Enter logs on and Delete deletes the selected logon.
    if (watched == lstUserID && e->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(e)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Guarded([this] { lstUserIDDblClick(); });
            // Reporting the key as handled keeps it from also reaching the dialog, whose default
            // button would start the logon a second time.
            return true;
        case Qt::Key_Delete:
            if (actDel->isEnabled())
                actDel->trigger();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// A missing key or value leaves the present width or height, which is 460 by 420 from the
// constructor on the first use.
void TfrmLogon::LoadSize()
{
    TzqRegistry reg;
    if (reg.OpenKey(kSizeKey, false))
        resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
    cmbDatabase->lineEdit()->deselect();
}

// Reached only when the logon goes ahead; a cancelled dialog leaves the stored size as it was.
void TfrmLogon::SaveSize()
{
    TzqRegistry reg;
    if (!reg.OpenKey(kSizeKey, true))
        return;
    reg.WriteInteger(QStringLiteral("Width"), width());
    reg.WriteInteger(QStringLiteral("Height"), height());
}

void TfrmLogon::LoadConnectionList()
{
    // Kept aside because clearing and refilling the box changes its edit text; it is put back once
    // the names are in.
    const QString database = cmbDatabase->currentText();
    QStringList names;
    QString tnsFault;
    try {
        GetTnsNames(names);
    } catch (const EzqError& e) {
        // A damaged tnsnames.ora must not keep the user from logging on: offer the names before
        // the fault and say where it is.
        tnsFault = e.message();
    }
    cmbDatabase->clear();
    cmbDatabase->addItems(names);
    cmbDatabase->setEditText(database);
    if (!tnsFault.isEmpty())
        MsgBox(tnsFault, MB_ICONERROR);

    TzqRegistry reg;
    QStringList keys, sorted;
    if (reg.OpenKey(kLogonDatabaseKey, false)) {
        keys = reg.GetKeyNames();
        // An existing but empty "Sort" gives no names, so every key then follows in registry
        // order, just as when the value is missing.
        sorted = reg.ValueExists(QStringLiteral("Sort"))
            ? reg.GetString(QStringLiteral("Sort"), QString()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
            : keys;
    }
    // The stored order first (where a name comes twice its last place counts), then the keys it
    // does not name, in registry order.
    QStringList order;
    // Walks backwards and prepends, erasing each key once placed. With keys DB000, DB001, DB002
    // and a stored order DB002, DB000, DB002 it places DB002, then DB000 before it, and finds no
    // key for the first DB002. The result is DB000, DB002, then the unnamed DB001.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        const auto key = std::find_if(keys.begin(), keys.end(), [&](const QString& k) { return SameText(k, *it); });
        // A name whose key was deleted, or that was placed already, is passed over.
        if (key == keys.end())
            continue;
        order.prepend(*key);
        keys.erase(key);
    }
    order += keys;

    lstUserID->Clear();
    for (const QString& name : order) {
        if (!reg.OpenKey(kLogonDatabaseKey + QLatin1Char('\\') + name, false))
            continue;
        const TzqListItem item = SavedLogonItem(
            reg.GetString(QStringLiteral("UserID"), QString()), reg.GetString(QStringLiteral("Database"), QString()),
            reg.ReadPassword(QStringLiteral("Password")), reg.GetInteger(QStringLiteral("Mode"), 0),
            reg.GetString(QStringLiteral("OS"), QStringLiteral("0")), name);
        lstUserID->AddItem(item);
        // Where several rows match, the password comes from the first that has one and the mode
        // from the last.
        if (SameText(item.Caption, txtUserID->text()) && SameText(item.SubItems[0], cmbDatabase->currentText())) {
            // A saved password fills only an empty field: one given explicitly stands.
            if (txtPassword->text().isEmpty())
                txtPassword->setText(ItemValue(item, kPassword).toString());
            if (cmbMode->isEnabled())
                cmbMode->setCurrentIndex(ItemValue(item, kMode).toInt());
        }
    }
}

// Returns the first match. The caller decides whether the user's case counts, while the database
// is compared without it.
int TfrmLogon::FindItem(const QString& user, const QString& database, Qt::CaseSensitivity userCase) const
{
    for (int i = 0; i < lstUserID->Count(); ++i) {
        const TzqListItem& item = lstUserID->Item(i);
        if (item.Caption.compare(user, userCase) == 0 && SameText(item.SubItems.value(0), database))
            return i;
    }
    return -1;
}

// The work comes in three steps: the last logon (only after a logon), the order of the rows, and
// the entry itself if chkSave is ticked. Without a logon an entry is updated when it is listed but
// never added.
void TfrmLogon::SaveConnectionList(bool AfterLogon)
{
    TzqRegistry reg;
    reg.Refresh(); // a logon another running copy saved keeps its key
    if (!reg.OpenKey(kLogonDatabaseKey, true))
        return;
    const QString user = txtUserID->text();
    const QString database = cmbDatabase->currentText();
    const QString os = OSText(chkOS->isChecked());
    if (AfterLogon) {
        reg.WriteString(QStringLiteral("UserID"), user);
        reg.WriteString(QStringLiteral("Database"), database);
        reg.WriteString(QStringLiteral("OS"), os);
    }
    // Every name ends in a line break, as in "DB001\r\nDB000\r\n"; loading skips the empty part
    // after the last one. A key created further down is not in this text, so it is shown after the
    // named ones next time.
    QString sort;
    for (int i = 0; i < lstUserID->Count(); ++i)
        sort += ItemValue(lstUserID->Item(i), kKey).toString() + QStringLiteral("\r\n");
    reg.WriteString(QStringLiteral("Sort"), sort);

    if (!chkSave->isChecked())
        return;
    QString key;
    // The exact case counts for the user: with SCOTT saved, logging on as scott creates a second
    // entry.
    if (const int row = FindItem(user, database, Qt::CaseSensitive); row >= 0) {
        key = ItemValue(lstUserID->Item(row), kKey).toString();
    } else {
        if (!AfterLogon)
            return;
        const QStringList names = reg.GetKeyNames();
        int n = 0;
        // Takes the lowest free number: with DB000 and DB002 present, n stops at 1 and gives
        // DB001. Three digits are a minimum, so 1000 would give DB1000.
        while (names.contains(QStringLiteral("DB%1").arg(n, 3, 10, QLatin1Char('0')), Qt::CaseInsensitive))
            ++n;
        key = QStringLiteral("DB%1").arg(n, 3, 10, QLatin1Char('0'));
    }
    // Must be asked before the next OpenKey, which creates the key. It is also true for a listed
    // row whose key has gone in the meantime, and such a key gets its user and database written
    // again.
    const bool isNew = !reg.KeyExists(key);
    if (!reg.OpenKey(kLogonDatabaseKey + QLatin1Char('\\') + key, true))
        return;
    if (isNew) {
        reg.WriteString(QStringLiteral("UserID"), user);
        reg.WriteString(QStringLiteral("Database"), database);
    }
    reg.WritePassword(QStringLiteral("Password"), txtPassword->text());
    reg.WriteInteger(QStringLiteral("Mode"), cmbMode->currentIndex());
    reg.WriteString(QStringLiteral("OS"), os);
}

void TfrmLogon::actOkExecute()
{
    // Trimming comes before the checks, so an entry of blanks counts as empty.
    txtUserID->setText(TrimBlanks(txtUserID->text()));
    txtPassword->setText(TrimBlanks(txtPassword->text()));
    cmbDatabase->setEditText(TrimBlanks(cmbDatabase->currentText()));
    if (!chkOS->isChecked() && txtUserID->text().isEmpty()) {
        MsgBoxFmt(QStringLiteral("请输入%s。"), {QStringLiteral("用户名")}, MB_ICONWARNING);
        txtUserID->setFocus();
        return;
    }
    if (cmbDatabase->currentText().isEmpty()) {
        MsgBoxFmt(QStringLiteral("请输入%s。"), {QStringLiteral("数据库")}, MB_ICONWARNING);
        cmbDatabase->setFocus();
        return;
    }
    accept();
}

// The database does not count here; an empty one is reported by actOkExecute.
void TfrmLogon::actOkUpdate()
{
    btnOk->setEnabled(chkOS->isChecked() || (!txtUserID->text().isEmpty() && !txtPassword->text().isEmpty()));
}

// The current row can stay set while nothing is selected, so both are checked.
int TfrmLogon::SelectedRow() const
{
    const int row = lstUserID->ItemIndex();
    return row >= 0 && lstUserID->IsSelected(row) ? row : -1;
}

// In a list of three, row 0 can only go down, row 2 only up, and row 1 both ways.
void TfrmLogon::actListUpdate()
{
    const int row = SelectedRow();
    actUp->setEnabled(row > 0);
    actDown->setEnabled(row >= 0 && row < lstUserID->Count() - 1);
    actDel->setEnabled(row >= 0);
}

void TfrmLogon::MoveItem(int step)
{
    const int row = lstUserID->ItemIndex();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= lstUserID->Count())
        return;
    // The new order reaches the registry with the next save of the list.
    const TzqListItem moved = lstUserID->Item(row);
    // The row's own item was copied first, because this line overwrites it with its neighbour.
    lstUserID->SetItem(row, lstUserID->Item(to));
    lstUserID->SetItem(to, moved);
    lstUserID->SetItemIndex(to);
}

// The password goes first, while its key still exists, and then the key and the row. "Sort" may
// name the deleted key until the next save, which loading tolerates.
void TfrmLogon::actDelExecute()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    const QString key = kLogonDatabaseKey + QLatin1Char('\\') + ItemValue(lstUserID->Item(row), kKey).toString();
    TzqRegistry reg;
    // The saved password leaves the secret store with its logon.
    if (reg.OpenKey(key, false))
        reg.DeletePassword(QStringLiteral("Password"));
    reg.CloseKey();
    reg.DeleteKey(key);
    lstUserID->DeleteItem(row);
}

void TfrmLogon::actImportExecute()
{
    // "Sort" names every saved logon in the order shown, and a typed logon that matches a saved
    // one is kept, before the import numbers new keys against them.
    const bool save = chkSave->isChecked();
    // SaveConnectionList stores the entry only with the box ticked, so it is ticked for this one
    // call and put back afterwards.
    chkSave->setChecked(true);
    SaveConnectionList(false);
    chkSave->setChecked(save);
    LoadConnectionList();
    if (TfrmConnection::ShowWindow(lstUserID))
        LoadConnectionList();
}

void TfrmLogon::lstUserIDSelectItem()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    const TzqListItem& item = lstUserID->Item(row);
    // A saved logon brings its own user and password: none typed before comes back.
    FFilling = true;
    // The box comes before the texts because its change empties the fields or refills them from
    // the typed pair. FFilling keeps chkOSClick from doing the latter and from remembering the
    // previous logon's values.
    chkOS->setChecked(ItemValue(item, kOS).toString() != QLatin1String("0"));
    FFilling = false;
    FTypedUser.clear();
    FTypedPassword.clear();
    if (!chkOS->isChecked()) {
        txtUserID->setText(item.Caption);
        txtPassword->setText(ItemValue(item, kPassword).toString());
    }
    cmbDatabase->setEditText(item.SubItems.value(0));
    if (cmbMode->isEnabled())
        cmbMode->setCurrentIndex(ItemValue(item, kMode).toInt());
}

// Relies on the selection having filled the fields already. With no row selected it goes straight
// to actOkExecute, which checks the entries itself.
void TfrmLogon::lstUserIDDblClick()
{
    // A logon whose password is not kept would fail (and count towards a lockout): the user
    // types the password first.
    if (SelectedRow() >= 0 && !chkOS->isChecked() && txtPassword->text().isEmpty()) {
        txtPassword->setFocus();
        return;
    }
    actOkExecute();
}

void TfrmLogon::chkOSClick()
{
    const bool typed = !chkOS->isChecked();
    txtUserID->setEnabled(typed);
    txtPassword->setEnabled(typed);
    if (!typed) {
        // Kept for unticking.
        if (!FFilling) {
            FTypedUser = txtUserID->text();
            FTypedPassword = txtPassword->text();
        }
        txtUserID->clear();
        txtPassword->clear();
    } else if (!FFilling && txtUserID->text().isEmpty() && txtPassword->text().isEmpty()) {
        txtUserID->setText(FTypedUser);
        txtPassword->setText(FTypedPassword);
    }
    // Called directly because clearing an empty field sends no textChanged, and then nothing else
    // would update the button.
    actOkUpdate();
}

#include "moc_flogon.cpp"
