/*
 * Reads the logons that earlier versions saved, shows them in a dialog and copies the selected
 * ones into this version's settings. FindEarlierLogons goes through the key words and has
 * ReadLogons collect one TEarlierLogon per saved entry. ShowWindow attaches each of them to its
 * list item, so that Import can later take the password, Mode and OS from there without reading
 * the old keys again. Import writes each logon under a free DBnnn key, records the order in the
 * Sort value and adds the logon to the caller's list.
 */
#include "main/fconnection.h"

#include "main/flogon.h"
#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "controls/zqlistview.h"
#include "core/zqreg.h"
#include "core/zqsub.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kDatabaseKey = kRegRoot + QStringLiteral("\\DATABASE");
const QString kLayoutKey = kRegRoot + QStringLiteral("\\GUI\\CONNECTION");
const QString kMakerKey = QStringLiteral("\\Software\\Halvreth\\");


// The key words of the earlier versions in the order they are scanned. This version's own key is
// not among them; version 8 registered two product codes under one key, which is read once.
const char* const kKeyWords[] = {"ZQ7", "ZQ8", "ZQ8R", "ZQ9", "ZQ9R", "ZQ10", "ZQ10R", "ZQ11", "ZQ11R", "ZQ12R"};

// The logons under key, or none when it cannot be opened. version: the major version, which says
// which values it kept.
void ReadLogons(const QString& word, int version, const QString& key, QList<TEarlierLogon>& logons)
{
    TzqRegistry reg;
    if (!reg.OpenKeyReadOnly(key))
        return;
    const QStringList names = reg.GetKeyNames();
    for (const QString& name : names) {
        // The try stands inside the loop, so an entry that raises costs that one logon and the
        // rest are still read.
        try {
            TzqRegistry item;
            if (!item.OpenKeyReadOnly(key + QLatin1Char('\\') + name))
                continue;
            TEarlierLogon logon;
            logon.Version = word;
            logon.UserID = item.ReadString(QStringLiteral("UserID"));
            logon.Database = item.ReadString(QStringLiteral("Database"));
            const QString stored = item.GetString(QStringLiteral("Password"), QString());
            // The Password value comes in two forms: the marker says that ReadPassword has to
            // fetch the password, while other text is itself the encoded password.
            if (stored == kSecretMarker) {
                logon.Password = item.ReadPassword(QStringLiteral("Password"));
            } else {
                logon.Password = DecodePassword(stored);
                // Text that decodes to nothing drops the logon. An empty value is different: it is
                // kept as a logon without a password.
                if (!stored.isEmpty() && logon.Password.isEmpty())
                    continue; // not a password of ours
            }
            // For version 7 no Mode is read, so it is derived from the user: SYS and SYSTEM give
            // 1, SCOTT gives 0. The comparison is case-sensitive. Later versions read Mode, and
            // from 11 on OS as well; before that OS keeps the struct's "0".
            if (version == 7) {
                logon.Mode = logon.UserID == u"SYS" || logon.UserID == u"SYSTEM" ? 1 : 0;
            } else {
                logon.Mode = item.GetInteger(QStringLiteral("Mode"), 0);
                if (version > 10)
                    logon.OS = item.GetString(QStringLiteral("OS"), QStringLiteral("0"));
            }
            logons << logon;
        } catch (const std::exception&) {
            // A logon that cannot be read is left out.
        }
    }
}

// Cuts the two leading letters and a closing R: "ZQ11R" becomes "11R", then "11", then 11. A word
// without a number in that place gives 0.
int VersionOf(const QString& word)
{
    QString digits = word.mid(2);
    if (digits.endsWith(QLatin1Char('R')))
        digits.chop(1);
    return digits.toInt();
}

} // namespace

const QString kVersion7Key = QStringLiteral("\\Software\\ZQORA7");

std::function<bool(const QString& keyWord)> EarlierVersionInstalled = [](const QString& keyWord) {
    return TzqRegistry().KeyExists(kMakerKey + keyWord);
};

QList<TEarlierLogon> FindEarlierLogons()
{
    QList<TEarlierLogon> logons;
    for (const char* w : kKeyWords) {
        const QString word = QLatin1String(w);
        // The function can be replaced from outside, so an empty one is checked for before the
        // call; calling it would throw std::bad_function_call. With it empty, no version counts as
        // installed.
        if (!EarlierVersionInstalled || !EarlierVersionInstalled(word))
            continue;
        const int version = VersionOf(word);
        // By default version 7 is looked for under the maker's key like the others, but its logons
        // are read below kVersion7Key. For the other words both places share the same key.
        ReadLogons(word, version, (version == 7 ? kVersion7Key : kMakerKey + word) + QStringLiteral("\\DATABASE"),
                   logons);
    }
    return logons;
}

TfrmConnection::TfrmConnection(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConnection"));
    setWindowTitle(QStringLiteral("导入连接目标列表"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setSizeGripEnabled(true);
    // The dialog can be built without a main window; it then goes without icons.
    if (frmMain)
        setWindowIcon(frmMain->imgMain.value(8));

    actImport = new QAction(QStringLiteral("导入(&I)"), this);
    actImport->setObjectName(QStringLiteral("actImport"));
    actExit = new QAction(QStringLiteral("退出(&X)"), this);
    actExit->setObjectName(QStringLiteral("actExit"));
    if (frmMain) {
        actImport->setIcon(frmMain->imgMain.value(28));
        actExit->setIcon(frmMain->imgMain.value(42));
    }
    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tolCmd->addAction(actImport);
    tolCmd->addAction(actExit);

    lstUserID = new TzqListView(this);
    lstUserID->setObjectName(QStringLiteral("lstUserID"));
    lstUserID->SetReadOnly(true);
    lstUserID->SetMultiSelect(true);
    lstUserID->AddColumn(QStringLiteral("版本"), 90);
    lstUserID->AddColumn(QStringLiteral("用户ID"), 120);
    lstUserID->AddColumn(QStringLiteral("数据库"), 260);
    // The third column takes the rest of the width.
    lstUserID->header()->setStretchLastSection(true);
    lstUserID->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tolCmd);
    layout->addWidget(new QLabel(QStringLiteral("导入不同版本的Zequora登录的连接目标列表。"), this));
    layout->addWidget(lstUserID, 1);
    resize(520, 360);

    connect(actImport, &QAction::triggered, this, &QDialog::accept);
    connect(actExit, &QAction::triggered, this, &QDialog::reject);
    // Import can be triggered only while something is selected. The call after the connect sets
    // the state for the list as it starts out, before a first selection change.
    const auto update = [this] { actImport->setEnabled(lstUserID->SelCount() > 0); };
    connect(lstUserID->selectionModel(), &QItemSelectionModel::selectionChanged, this, update);
    update();
}

bool TfrmConnection::eventFilter(QObject* watched, QEvent* e)
{
    // Ctrl+A can arrive here twice. Qt first sends a ShortcutOverride; accepting it keeps the key
    // from firing a shortcut and has it delivered as a normal KeyPress, which then does the
    // selecting. The modifiers must be exactly Ctrl, so Ctrl+Shift+A passes through.
    if (watched == lstUserID && (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
            // The key is the list's here, not the main window's select-all.
            if (e->type() == QEvent::ShortcutOverride) {
                e->accept();
                return true;
            }
            lstUserID->selectAll();
            lstUserID->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// QDialog's accept and reject both end here, so the layout is saved after an import and after
// leaving alike.
void TfrmConnection::done(int result)
{
    SaveLayout();
    QDialog::done(result);
}

void TfrmConnection::LoadLayout()
{
    TzqRegistry reg;
    // Without a saved layout the sizes set by the constructor stay.
    if (!reg.OpenKey(kLayoutKey, false))
        return;
    resize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
    // The same widths as in the constructor's AddColumn calls; change both together. They apply
    // column by column where a ColN value is missing.
    const int defaults[] = {90, 120, 260};
    for (int i = 0; i < 3; ++i)
        lstUserID->setColumnWidth(i, reg.GetInteger(QStringLiteral("Col%1").arg(i), defaults[i]));
}

void TfrmConnection::SaveLayout()
{
    TzqRegistry reg;
    if (!reg.OpenKey(kLayoutKey, true))
        return;
    reg.WriteInteger(QStringLiteral("Width"), width());
    reg.WriteInteger(QStringLiteral("Height"), height());
    for (int i = 0; i < 3; ++i)
        reg.WriteInteger(QStringLiteral("Col%1").arg(i), lstUserID->columnWidth(i));
}

bool TfrmConnection::ShowWindow(TzqListView* AList)
{
    TfrmConnection dialog(frmMain);
    // Loaded before the dialog is shown, so it opens at its saved size.
    dialog.LoadLayout();
    const QList<TEarlierLogon> logons = FindEarlierLogons();
    if (logons.isEmpty()) {
        MsgBox(QStringLiteral("没有找到可能的连接信息。"), MB_ICONINFORMATION);
        Abort();
    }
    for (const TEarlierLogon& logon : logons) {
        TzqListItem item;
        item.Caption = logon.Version;
        item.SubItems = QStringList{logon.UserID, logon.Database};
        // Nothing of the password shows; the logon's values go with the item.
        item.Data = QVariant::fromValue(logon);
        dialog.lstUserID->AddItem(item);
    }
    if (ExecDialog(&dialog) != QDialog::Accepted)
        return false;
    // The dialog is closed by now but still exists, so its list and selection can still be read.
    dialog.Import(AList);
    MsgBox(QStringLiteral("连接信息已经导入。"), MB_ICONINFORMATION);
    return true;
}

void TfrmConnection::Import(TzqListView* AList)
{
    const QList<int> selected = lstUserID->SelectedRows();
    if (selected.isEmpty())
        Abort();
    TzqRegistry reg;
    reg.Refresh(); // a logon another running copy saved keeps its key
    QStringList sort;
    QStringList keys;
    if (reg.OpenKey(kDatabaseKey, true)) {
        sort = reg.GetString(QStringLiteral("Sort"), QString()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        keys = reg.GetKeyNames();
    }
    // A name is taken when either the Sort value or a key has it, so neither a key missing from
    // Sort nor a Sort entry without a key is used again.
    const auto taken = [&](const QString& name) {
        return sort.contains(name, Qt::CaseInsensitive) || keys.contains(name, Qt::CaseInsensitive);
    };
    for (int row : selected) {
        const TzqListItem& item = lstUserID->Item(row);
        const QString user = item.SubItems.value(0);
        const QString database = item.SubItems.value(1);
        const TEarlierLogon logon = item.Data.value<TEarlierLogon>();
        bool known = false;
        // User and database decide whether a logon is already there; a different password or Mode
        // does not make it new. The list is searched as it stands now, with the items that earlier
        // rounds of this loop added.
        for (int i = 0; i < AList->Count() && !known; ++i)
            known = AList->Item(i).Caption == user && AList->Item(i).SubItems.value(0) == database;
        if (known)
            continue;
        int n = 0;
        // The search starts at 0 for each logon and so fills gaps: with DB000 and DB002 taken it
        // gives DB001. Three digits are a minimum width; after DB999 comes DB1000.
        while (taken(QStringLiteral("DB%1").arg(n, 3, 10, QLatin1Char('0'))))
            ++n;
        const QString name = QStringLiteral("DB%1").arg(n, 3, 10, QLatin1Char('0'));
        if (!reg.OpenKey(kDatabaseKey + QLatin1Char('\\') + name, true))
            continue;
        reg.WriteString(QStringLiteral("UserID"), user);
        reg.WriteString(QStringLiteral("Database"), database);
        reg.WritePassword(QStringLiteral("Password"), logon.Password);
        reg.WriteInteger(QStringLiteral("Mode"), logon.Mode);
        reg.WriteString(QStringLiteral("OS"), logon.OS);
        reg.CloseKey();
        // keys was read once before the loop, so this entry is what makes the name count as taken
        // for the next row.
        sort << name;
        AList->AddItem(SavedLogonItem(user, database, logon.Password, logon.Mode, logon.OS, name));
    }
    // The loop moved reg to the logons' own keys, so the parent is opened again. Each name ends
    // with a line break, as in "DB000\r\nDB001\r\n"; reading drops the empty part this leaves at
    // the end.
    if (reg.OpenKey(kDatabaseKey, true))
        reg.WriteString(QStringLiteral("Sort"), sort.join(QStringLiteral("\r\n")) + (sort.isEmpty() ? QString() : QStringLiteral("\r\n")));
    reg.CloseKey();
}

#include "moc_fconnection.cpp"
