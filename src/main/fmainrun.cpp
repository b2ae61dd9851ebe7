// What the main window's actions and menus do: the enabling by the current connection, commit
// and rollback, the View menu, the user-command and report menus built from their files, the
// home pages and the shortcut keys handed to every connection window.

#include "main/fmain.h"

#include "objects/fobject.h"

#include "app/zqdialogs.h"
#include "app/zqdoc.h"
#include "app/zqforms.h"
#include "app/zqstsbar.h"
#include "controls/zqlistview.h"
#include "controls/zqmemo.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "frames/rdata.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

// Refreshes what depends on the current connection window. CurrentForm may return null, so both
// tests check the pointer first, and with no connection the items end up disabled.
void TfrmMain::UpdateActions()
{
    UpdateEditActions();
    TfrmObject* current = CurrentForm();
    Enable(Action(QStringLiteral("actAdminStatsPack")), current && current->Session()->DBVer >= 80107);
    // The report items need an object to report on.
    const bool selected = current && current->lstObject->SelCount() > 0;
    // The report items sit in front of the first separator, where FillFileMenu inserts them, so
    // the loop stops there and leaves the fixed entries behind it as they are. SetReportList
    // creates the items disabled; this loop is what enables them once an object is selected.
    for (QAction* item : mnuReportMenu->actions()) {
        if (item->isSeparator())
            break;
        Enable(item, selected);
    }
}

// ---- File ----

void TfrmMain::EndTransaction(const QString& statement, const QString& done)
{
    TfrmObject* current = CurrentForm();
    if (!current)
        return;
    // The comparison is exact and case-sensitive: only the text COMMIT posts pending edits first.
    // Any other statement, such as a rollback, goes straight to the server and leaves the typed
    // values unposted.
    if (statement == QLatin1String("COMMIT")) {
        // A change typed into a grid of the connection and not posted yet goes with the commit;
        // one the server refuses stops it, so that nothing is committed without it.
        for (QWidget* child : ChildWindows())
            if (auto* form = qobject_cast<TzqForm*>(child); form && form->OwnerForm() == current->Session()) {
                // Windows are posted one after the other, and the first failure ends the method.
                // Edits of windows handled before it have been posted by then but are not
                // committed, because the statement is not executed.
                try {
                    PostPendingEdits(form);
                } catch (const EAbort&) {
                    // An abort is passed on to the caller without the message box below. It also
                    // skips the statement, so nothing is committed.
                    throw;
                } catch (const std::exception& e) {
                    // The window holding the refused edit is brought up before the message, so the
                    // user sees which data the message is about.
                    ShowChildWindow(form);
                    MsgBox(QStringLiteral("编辑中的数据没能更新到数据库，没有提交。\r\n") + QString::fromUtf8(e.what()),
                           MB_ICONWARNING);
                    return;
                }
            }
    }
    current->Session()->ExecuteSQL(statement);
    // Reached only after ExecuteSQL has returned, so an exception from it leaves the former text
    // in the panel.
    stsMain->SetPanelText(2, done + QStringLiteral("现行数据库 [ ") + current->Session()->DisplayText() + QStringLiteral(" ] 的事务处理。"));
}

// ---- View ----

void TfrmMain::mnuDisplayClick()
{
    const bool any = cmbDBName->count() > 0;
    for (const char* name : {"mnuDispList", "mnuDispReport", "mnuReload"})
        findChild<QAction*>(QLatin1String(name))->setEnabled(any);
    // Pairs each menu item with the widget it shows or hides. The names must be those of existing
    // actions, as the result of findChild is used without a test. A new bar needs an entry here
    // and, if it is a tool bar, a tag in mnuToolClick.
    const std::pair<const char*, QWidget*> marks[] = {
        {"mnuTool1", pnlDB},   {"mnuTool2", pnlEdit},  {"mnuTool3", pnlTool},    {"mnuTool4", pnlAdmin},
        {"mnuTool5", pnlNewObj}, {"mnuTool7", pnlTool2}, {"mnuWorkSpace", dockWorkSpace}, {"mnuTaskBar", tolTask},
        {"mnuStsbar", stsMain}};
    // isHidden tells whether the widget itself was hidden. isVisible would also be false while the
    // main window is not shown, and would clear the marks.
    for (const auto& [name, widget] : marks)
        findChild<QAction*>(QLatin1String(name))->setChecked(!widget->isHidden());
}

void TfrmMain::mnuToolClick(QAction* item)
{
    // The tag chooses the bar: 1 gives pnlDB, 5 gives pnlNewObj and 7 gives pnlTool2. Tag 6 is no
    // bar but the reset of the positions, and a tag without a bar does nothing.
    const int tag = item->data().toInt();
    if (tag == 6) {
        // The reset is a command and not a state, so the mark that the click may have set is taken
        // off again, whatever the answer is. The second button is the default, so a plain Enter
        // does not reset.
        item->setChecked(false);
        if (MsgBox(QStringLiteral("初始化工具栏的位置，可以吗？"), MB_ICONINFORMATION | MB_YESNO | MB_DEFBUTTON2) == IDYES)
            ResetToolbars();
        return;
    }
    QToolBar* bar = tag == 1 ? pnlDB : tag == 2 ? pnlEdit : tag == 3 ? pnlTool : tag == 4 ? pnlAdmin
                  : tag == 5 ? pnlNewObj : tag == 7 ? pnlTool2 : nullptr;
    // The bar follows the mark of the item, which Qt has already toggled when the handler runs.
    if (bar)
        bar->setVisible(item->isChecked());
}

void TfrmMain::mnuWorkSpaceClick()
{
    // The new state comes from the pane and not from the mark, so both agree even if the click has
    // toggled the mark already.
    const bool show = dockWorkSpace->isHidden();
    findChild<QAction*>(QStringLiteral("mnuWorkSpace"))->setChecked(show);
    // The pane has to be visible before PlaceWorkSpace is called, since that method returns at
    // once for a hidden pane. The present area is turned back into its number, for example left
    // into 3, so the pane reappears where it was and its list is refilled if windows are open.
    dockWorkSpace->setVisible(show);
    if (show)
        PlaceWorkSpace(dockWidgetArea(dockWorkSpace) == Qt::TopDockWidgetArea    ? 1
                       : dockWidgetArea(dockWorkSpace) == Qt::LeftDockWidgetArea ? 3
                       : dockWidgetArea(dockWorkSpace) == Qt::RightDockWidgetArea ? 4
                                                                                  : 2);
}

void TfrmMain::mnuTaskBarClick()
{
    // The task bar is a bottom bar of the window: the layout keeps it above the status bar.
    const bool show = tolTask->isHidden();
    findChild<QAction*>(QStringLiteral("mnuTaskBar"))->setChecked(show);
    tolTask->setVisible(show);
}

void TfrmMain::mnuStsbarClick()
{
    const bool show = stsMain->isHidden();
    findChild<QAction*>(QStringLiteral("mnuStsbar"))->setChecked(show);
    stsMain->setVisible(show);
}

void TfrmMain::mnuDispListClick()
{
    // The mark is set explicitly, so choosing the style that is already active cannot leave the
    // item unmarked. The style goes to the connection windows open now.
    findChild<QAction*>(QStringLiteral("mnuDispList"))->setChecked(true);
    for (TfrmObject* connection : ConnectionWindows())
        connection->lstObject->SetViewStyle(vsList);
}

void TfrmMain::mnuDispReportClick()
{
    findChild<QAction*>(QStringLiteral("mnuDispReport"))->setChecked(true);
    for (TfrmObject* connection : ConnectionWindows())
        connection->lstObject->SetViewStyle(vsReport);
}

void TfrmMain::mnuReloadClick()
{
    if (QMdiSubWindow* active = mdiArea->activeSubWindow(); active && active->widget()) {
        // sendEvent delivers before it returns, so the event can live on the stack. It goes to the
        // widget inside the MDI frame, which is the window that has data to reload, and not to the
        // frame itself.
        QEvent e(WM_RELOAD);
        QCoreApplication::sendEvent(active->widget(), &e);
    }
}

// Finds the table the user is pointing at, from the widget that has the focus. Schema starts as
// the user name of the connection and Table as empty, so a caller must expect an empty Table when
// neither a memo nor a usable list row has the focus.
void TfrmMain::ViewFieldTarget(QString& Schema, QString& Table) const
{
    const TfrmObject* current = CurrentForm();
    Schema = current ? current->Session()->dbsMain.Params().Values(QStringLiteral("User_Name")) : QString();
    Table.clear();
    QWidget* focused = QApplication::focusWidget();
    if (auto* memo = qobject_cast<TzqMemo*>(focused)) {
        // The selection is put in upper case and split at its first dot: "scott.emp" gives SCOTT
        // and EMP, while "emp" gives EMP and keeps the user name as schema. Blanks in the
        // selection are not trimmed.
        const QString t = QLocale().toUpper(memo->SelText());
        const int dot = int(t.indexOf(QLatin1Char('.')));
        if (dot >= 0) {
            Schema = t.left(dot);
            Table = t.mid(dot + 1);
        } else {
            Table = t;
        }
    } else if (auto* list = qobject_cast<TzqListView*>(focused)) {
        const int row = list->ItemIndex();
        // The current row counts only if it is also selected and has a sub-item; otherwise the
        // defaults set above stay.
        if (row >= 0 && list->IsSelected(row) && !list->Item(row).SubItems.isEmpty()) {
            Schema = list->Item(row).SubItems.first();
            Table = list->Item(row).Caption;
        }
    }
}

// ---- Help ----

void TfrmMain::actHelpAboutExecute()
{
    QDialog about(this);
    about.setObjectName(QStringLiteral("frmAbout"));
    about.setWindowTitle(QStringLiteral("版本信息"));
    auto* layout = new QVBoxLayout(&about);
    auto* name = new QLabel(kAppTitle, &about);
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    name->setFont(bold);
    layout->addWidget(name);
    auto* version = new QLabel(QStringLiteral("版本 ") + QStringLiteral(ZQ_VERSION), &about);
    version->setObjectName(QStringLiteral("lblVersion"));
    layout->addWidget(version);
    layout->addWidget(new QLabel(QStringLiteral("Qt ") + QLatin1String(qVersion()), &about));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &about);
    connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
    layout->addWidget(buttons);
    ExecDialog(&about);
}

// ---- menus built from files ----

namespace {

// Replaces the items of menu before its fixed entries (which begin at the separator) by new
// items of the captions; add gives each its details.
template <class Item>
void FillFileMenu(QMenu* menu, const QList<Item>& entries, const std::function<void(QAction*, const Item&)>& add)
{
    // actions() returns a copy of the list, so the items can be deleted while the loop runs.
    // Deleting an action also takes it out of the menu.
    const QList<QAction*> items = menu->actions();
    for (QAction* item : items) {
        if (item->isSeparator())
            break;
        delete item;
    }
    // After the deletion the first action left is the separator, or null in an empty menu, in
    // which case insertAction appends. Inserting each entry before the same action keeps their
    // order: a, b, separator becomes x, y, separator.
    QAction* before = menu->actions().value(0);
    for (const Item& entry : entries) {
        auto* item = new QAction(entry.Name, menu);
        add(item, entry);
        menu->insertAction(before, item);
    }
}

// An entry of a file menu runs in the current connection window. Its errors are dropped: they
// were reported where it ran.
void RunInCurrentForm(const TfrmMain& main, const std::function<void(TfrmObject&)>& run)
{
    if (main.cmbDBName->currentIndex() < 0)
        return;
    try {
        if (TfrmObject* current = main.CurrentForm())
            run(*current);
    } catch (...) {
    }
}

} // namespace

void TfrmMain::SetCommandList()
{
    FillFileMenu<TUserCommandItem>(mnuCommandMenu, ReadUserCommandList(DataFolder + QStringLiteral("USERCMD/")),
                                   [this](QAction* item, const TUserCommandItem& c) {
                                       // A "&" of a file name is no mnemonic.
                                       item->setText(QString(c.Name).replace(QLatin1Char('&'), QStringLiteral("&&")));
                                       // The text has its "&" doubled, so the plain name is kept
                                       // beside it: for "A&B" the text is "A&&B" and the property
                                       // stays "A&B".
                                       item->setProperty("zqCommand", c.Name);
                                       item->setShortcut(c.ShortCut);
                                       item->setData(c.Seq); // the Tag
                                       item->setProperty("zqRuns", true);
                                       // The lambda may hold the bare pointer because the item is
                                       // also the sender: when a rebuild deletes it, the
                                       // connection goes with it.
                                       connect(item, &QAction::triggered, this, [this, item] { mnuUserCommandClick(item); });
                                   });
    // The open connection windows have command lists of their own, which are rebuilt after the
    // main menu so that they follow the same files.
    for (TfrmObject* connection : ConnectionWindows())
        connection->SetCommandList();
}

void TfrmMain::mnuUserCommandClick(QAction* item)
{
    RunInCurrentForm(*this, [item](TfrmObject& current) { current.UserCommandClick(item); });
}

void TfrmMain::SetReportList()
{
    FillFileMenu<TReportItem>(mnuReportMenu, ReadReportList(DataFolder + QStringLiteral("xlsdef/")),
                              [this](QAction* item, const TReportItem& r) {
                                  // A "&" of a file name is no mnemonic.
                                  item->setText(QString(r.Name).replace(QLatin1Char('&'), QStringLiteral("&&")));
                                  item->setProperty("zqReportName", r.Name);
                                  item->setData(r.Tag);
                                  item->setProperty("zqRuns", TfrmObject::ReportRunnable(r.Tag));
                                  // A new item starts disabled, since nothing is known yet about a
                                  // selection; UpdateActions decides later.
                                  Enable(item, false);
                                  connect(item, &QAction::triggered, this, [this, item] { mnuReportClick(item); });
                              });
    for (TfrmObject* connection : ConnectionWindows())
        connection->SetReportList();
}

void TfrmMain::mnuReportClick(QAction* item)
{
    RunInCurrentForm(*this, [item](TfrmObject& current) { current.ReportClick(item); });
}

void TfrmMain::SetHomePage()
{
    // The actions are only taken out and not deleted, unlike in FillFileMenu, because they are
    // looked up by name again below and must survive.
    for (QAction* a : mnuHelpHomePage->actions())
        mnuHelpHomePage->removeAction(a);
    const char* const names[] = {"actHelpHomePageTop", "actHelpHomePageTech", "actHelpHomePageFAQ"};
    // Name and address belong together by index, and an index beyond the list gives an empty
    // address. With addresses at 0 and 2 only, the menu shows the first and the third action.
    for (int i = 0; i < 3; ++i)
        if (!HomePageAddresses.value(i).isEmpty())
            mnuHelpHomePage->addAction(Action(QLatin1String(names[i])));
}

void TfrmMain::SetExcelExt()
{
    // Workbooks are written as .xlsx here, whatever spreadsheet program is installed.
    zqOption.ExcelExt = QStringLiteral(".XLSX");
}

void TfrmMain::SetShortCut()
{
    // Other kinds of child windows are passed over; only connection windows take the keys from
    // here.
    for (QWidget* child : ChildWindows())
        if (auto* connection = qobject_cast<TfrmObject*>(child))
            connection->SetShortCut();
}
