// The main window's menus and bars as a user meets them: their order, what is enabled with and
// without a connection, the new-object buttons and the storage overview's directory page reaching
// their editors, commit and rollback, the View toggles, the menus built from the data folder, and
// the keys that reach a control exactly once.

#include "main/fmain.h"

#include "admin/fstorage.h"
#include "frames/fdir.h"

#include "app/zqdoc.h"

#include "app/zqdialogs.h"
#include "app/zqprocess.h"
#include "app/zqstsbar.h"
#include "controls/zqlistview.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "objects/fobject.h"
#include "app/zqdispatch.h"
#include "support/dialogresponder.h"
#include "support/testserver.h"
#include "support/zqtest.h"
#include "app/shownmain.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// Captions of a menu or bar in order; "-" for a separator, "[...]" for a widget.
QStringList Entries(const QList<QAction*>& actions)
{
    QStringList e;
    for (QAction* a : actions)
        e << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return e;
}

// Like Entries, but by object name, for bars and menus where the identity of the action matters
// more than its caption.
QStringList Names(const QList<QAction*>& actions)
{
    QStringList n;
    for (QAction* a : actions)
        n << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return n;
}

// Writes a data file for the menus that are built from folders. The folder is made first, since
// opening a file for writing does not create it. The QFile closes at the end of the function, so
// the content is on disk when it returns.
void WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failure leaves just this helper, and the calling test goes on without the file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Works on the shown main window in the states a user meets: with no connection, with one, and
// with several at once. Tests that need data first teach the test server its answers and then log
// on, since the connection window starts to query soon after it is made. A finds the declared
// actions, while Item finds menu entries of any kind.
class MainMenu : public ShownMainWindow {
protected:
    // Making the window is itself the logon: the main window then counts it as a connection, and
    // the latest one is the current one. The tests do not delete it.
    TfrmObject* Logon(const QString& user = "scott", const QString& database = "ORCL")
    {
        return new TfrmObject(database, user, "pw", 0);
    }
    // Gives null for an unknown name, so a misspelt one ends in a null access at the place of use.
    QAction* Item(const char* name) const { return main->findChild<QAction*>(name); }
};

TEST_F(MainMenu, MenusAndBarsStandInTheirOrder)
{
    EXPECT_EQ(Entries(main->menuBar()->actions()),
              QStringList({"文件(&F)", "编辑(&E)", "显示(&V)", "管理(&A)", "工具(&T)", "窗体(&W)", "帮助(&H)"}));
    EXPECT_EQ(Names(main->mnuFile->actions()),
              QStringList({"actDBCommit", "actDBRollback", "actDBLogon", "actDBLogoff", "-", "actFileExit"}));
    EXPECT_EQ(Entries(main->mnuEdit->actions()),
              QStringList({"撤销(&U)", "重做(&R)", "-", "剪切(&T)", "拷贝(&C)", "粘贴(&P)", "删除(&D)", "全选(&L)",
                           "矩形选择模式(&B)", "-", "查找(&F)", "查找下一个(&S)", "查找上一个(&P)", "置换(&E)...",
                           "行跳转(&J)...", "-", "SQL整形(&O)", "插入/删除注释", "-", "变成大写字母", "变成小写字母", "-",
                           "进缩", "退缩", "-", "开始宏记录", "宏执行", "-", "定义信息"}));
    EXPECT_EQ(Entries(main->mnuDisplay->actions()),
              QStringList({"执行SQL(&S)", "执行脚本", "表・列", "SQL模板", "-", "工具栏", "工作栏", "任务栏", "状态栏", "-",
                           "一览(&L)", "详细(&D)", "-", "更新最新信息(&R)"}));
    EXPECT_EQ(Entries(main->mnuToolbar->actions()),
              QStringList({"标准", "编辑", "显示", "工具", "管理", "新建", "-", "初始化位置"}));
    EXPECT_EQ(Names(main->mnuAdmin->actions()),
              QStringList({"actAdminUser", "actAdminStorage", "actAdminSession", "actAdminLock", "actAdminJob",
                           "actAdminDatabase", "actAdminPerform", "actAdminDustBox", "-", "actAdminExport",
                           "actAdminExportdp", "actAdminImport", "actAdminImportdp", "actAdminLoad", "actAdminStatsPack"}));
    EXPECT_EQ(Entries(main->mnuTool->actions()),
              QStringList({"用户定义命令", "报表输出", "对象比较(&C)", "索引顾问(&I)", "SQL捕捉(&T)", "表的访问表(&A)",
                           "DB负荷测试(&D)", "-", "选项(&P)...", "编辑器选项(&E)...", "脚本输出选项(&S)..."}));
    EXPECT_EQ(Entries(main->mnuHelp->actions()),
              QStringList({"Zequora 帮助(&C)", "-", "打开主页", "-", "版本信息(&A)...", "支持信息(&S)..."}));
    // Index 28 is where 定义信息 stands in the Edit menu as well. From there on the pop-up differs,
    // with two more entries.
    EXPECT_EQ(Entries(main->popEditor->actions()).mid(28), QStringList({"定义信息", "表・列", "SQL模板"}));
    // Compares the fixed entries at the head of the menu and leaves open what follows them.
    EXPECT_EQ(Entries(main->mnuWindow->actions()).mid(0, 6),
              QStringList({"重叠显示(&C)", "上下并排显示(&H)", "左右并排显示(&V)", "全部最小化(&M)", "-", "关闭(&L)"}));

    EXPECT_EQ(Names(main->pnlDB->actions()).mid(0, 2), QStringList({"actDBLogon", "actDBLogoff"}));
    // The bar is compared in pieces because its third entry, index 2, is the connection box and
    // not a named action. The widget behind that entry is checked on its own.
    EXPECT_EQ(Names(main->pnlDB->actions()).mid(3), QStringList({"actDBCommit", "actDBRollback"}));
    EXPECT_EQ(main->pnlDB->widgetForAction(main->pnlDB->actions().at(2)), main->cmbDBName);
    EXPECT_EQ(Names(main->pnlEdit->actions()), QStringList({"actEditUndo", "-", "actEditCut", "actEditCopy", "actEditPaste"}));
    EXPECT_EQ(Names(main->pnlTool->actions()), QStringList({"actViewSQL", "actViewScript", "actViewField"}));
    EXPECT_EQ(Names(main->pnlAdmin->actions()),
              QStringList({"actAdminUser", "actAdminStorage", "actAdminSession", "actAdminLock", "actAdminDatabase",
                           "actAdminPerform", "actAdminDustBox"}));
    EXPECT_EQ(Names(main->pnlTool2->actions()),
              QStringList({"actViewComp", "actToolIndexAdviser", "actViewSQLCatch", "actViewSQLCRUD"}));

    // Hints are a tool tip and a status text; design shortcuts as the menus show them.
    EXPECT_EQ(A("actDBCommit")->toolTip(), "COMMIT");
    EXPECT_EQ(A("actDBCommit")->statusTip(), "确定当前继续中的数据操作。");
    EXPECT_EQ(A("actViewSQL")->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(A("actEditComment")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    EXPECT_EQ(Item("mnuReload")->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(Item("mnuEditMacroExec")->shortcut(), QKeySequence("Ctrl+M"));
    EXPECT_EQ(Item("mnuPopEditOpen")->shortcut(), QKeySequence("Ctrl+O"));
    // The holders of the object list's keys stand on no menu and no bar.
    EXPECT_EQ(A("actDelete")->shortcut(), QKeySequence(Qt::Key_Delete));
    // An action with no associated object has been added to no widget, so its key cannot fire from
    // the main window and get in the way of the list's own.
    EXPECT_TRUE(A("actDelete")->associatedObjects().isEmpty());
}

TEST_F(MainMenu, WithoutAConnectionOnlyWhatNeedsNoneIsEnabled)
{
    main->UpdateActions();
    for (const char* name : {"actDBLogon", "actFileExit", "actWindowCascade", "actWindowTileH", "actWindowTileV",
                             "actWindowMinimizeAll", "actHelpAbout", "actEditCopy", "actEditSelectAll", "actToolOption"})
        EXPECT_TRUE(A(name)->isEnabled()) << name;
    for (const char* name : {"actDBCommit", "actDBRollback", "actDBLogoff", "actViewSQL", "actViewField", "actAdminUser",
                             "actAdminDustBox", "actAdminStatsPack", "actToolIndexAdviser", "actToolReportSetup"})
        EXPECT_FALSE(A(name)->isEnabled()) << name;
    // This entry is hidden, not merely disabled, while there is no connection.
    EXPECT_FALSE(A("actAdminJob")->isVisible());
    // A submenu is switched on and off through its menuAction, which is the entry the parent menu
    // shows.
    EXPECT_FALSE(main->mnuCommandMenu->menuAction()->isEnabled());
    EXPECT_FALSE(main->mnuReportMenu->menuAction()->isEnabled());
    for (QAction* button : main->btnNew)
        EXPECT_FALSE(button->isEnabled());
}

TEST_F(MainMenu, AConnectionEnablesByItsServerVersion)
{
    // The version is set before the logon, because what is enabled depends on the server that the
    // connection meets. 10.2 lies above both limits checked below, 10.0 and 8.1.7.
    server.SetVersion("10.2.0.4.0");
    Logon();
    main->UpdateActions();
    for (const char* name : {"actDBCommit", "actDBRollback", "actDBLogoff", "actViewSQL", "actToolDBTest"})
        EXPECT_TRUE(A(name)->isEnabled()) << name;
    EXPECT_TRUE(A("actAdminJob")->isVisible());
    EXPECT_TRUE(main->mnuCommandMenu->menuAction()->isEnabled());
    EXPECT_TRUE(A("actAdminDustBox")->isEnabled()) << "the recycle bin from 10.0 on";
    EXPECT_TRUE(A("actAdminStatsPack")->isEnabled()) << "Statspack from 8.1.7 on";

    // Logging off the last connection disables them again.
    main->cmbDBName->setCurrentIndex(0);
    // Acts on the connection chosen in the box, which is the first and sole one here.
    A("actDBLogoff")->trigger();
    // Windows closed with deleteLater go when the event loop gets to them, and no loop runs here.
    // This delivers the pending deletions at once, so the states below are those after the window
    // has gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(A("actDBCommit")->isEnabled());
    EXPECT_FALSE(A("actAdminJob")->isVisible());
}

TEST_F(MainMenu, CommitAndRollbackRunOnTheCurrentConnectionAndSaySo)
{
    // The login user's objects, which the tree lists after 50 ms: none.
    server.OnMatch("^SELECT OBJECT_TYPE, OBJECT_NAME")
        .Returns("OBJECT_TYPE VARCHAR2(30), OBJECT_NAME VARCHAR2(30), OWNER VARCHAR2(30), T VARCHAR2(30), "
                 "STATUS VARCHAR2(1), CREATED DATE, LAST_DDL DATE");
    // Logged on first, so hr is session 1 on the test server and scott session 2. The later logon
    // is the current connection, and the one that commit must reach.
    TfrmObject* hr = Logon("hr", "TEST");
    TfrmObject* scott = Logon("scott", "ORCL");
    // Both trees are awaited before the journal is cleared. A late tree query would otherwise
    // appear among the statements and spoil the comparisons below.
    zqtest::WaitForTree(hr);
    zqtest::WaitForTree(scott);
    server.ClearJournal();
    A("actDBCommit")->trigger();
    // The text names user and database, so it also proves which of the two connections was taken.
    EXPECT_EQ(main->stsMain->PanelText(2), "提交了现行数据库 [ SCOTT @ ORCL ] 的事务处理。");
    A("actDBRollback")->trigger();
    EXPECT_EQ(main->stsMain->PanelText(2), "回滚了现行数据库 [ SCOTT @ ORCL ] 的事务处理。");
    EXPECT_EQ(server.Statements(2), QStringList({"COMMIT", "ROLLBACK"}));
    EXPECT_TRUE(server.Statements(1).isEmpty()) << "the other connection is left alone";

    // A failing commit reports the error and leaves the status text.
    server.On("COMMIT").Fails(2091, "transaction rolled back");
    DialogResponder r;
    r.Answer(IDOK);
    A("actDBCommit")->trigger();
    ASSERT_EQ(r.Count(), 1);
    // The server's error number 2091 appears padded to five digits.
    EXPECT_TRUE(r.Asked(0).text.contains("ORA-02091"));
    // Still the text of the rollback: the status line changes after a commit that worked, not
    // before the attempt.
    EXPECT_EQ(main->stsMain->PanelText(2), "回滚了现行数据库 [ SCOTT @ ORCL ] 的事务处理。");
}

TEST_F(MainMenu, TheSchemaKindsNewObjectButtonsOpenTheirEmptyEditorsAfterALogon)
{
    server.OnMatch("^SELECT OBJECT_TYPE, OBJECT_NAME")
        .Returns("OBJECT_TYPE VARCHAR2(30), OBJECT_NAME VARCHAR2(30), OWNER VARCHAR2(30), T VARCHAR2(30), "
                 "STATUS VARCHAR2(1), CREATED DATE, LAST_DDL DATE");
    // The refresh group editor lists the materialized views: none.
    server.OnMatch("^SELECT RTRIM\\(OWNER\\) \\|\\| '\\.' \\|\\| NAME FROM ALL_(SNAPSHOTS|REFRESH_CHILDREN)")
        .Returns("N VARCHAR2(61)", {});
    // The logon and its tree must be finished before the buttons are tried, so that their queries
    // do not mix with those of the editors.
    zqtest::WaitForTree(Logon());
    const std::pair<const char*, const char*> cases[] = {
        {"btnNewSeq", "SEQUENCE - 新建"},
        {"btnNewCluster", "CLUSTER - 新建"},
        {"btnNewMView", "MATERIALIZED VIEW - 新建"},
        {"btnNewMViewLog", "MATERIALIZED VIEW LOG - 新建"},
        {"btnNewRefresh", "REFRESH GROUP - 新建"},
        {"btnNewDBLink", "DATABASE LINK - 新建"},
        {"btnNewLibrary", "LIBRARY - 新建"},
        {"btnNewJavaC", "JAVA CLASS - 新建"},
        {"btnNewJavaR", "JAVA RESOURCE - 新建"},
    };
    for (const auto& [name, title] : cases) {
        QAction* button = nullptr;
        // The buttons are searched in btnNew by object name, so the test does not depend on their
        // sequence in it.
        for (QAction* b : main->btnNew)
            if (b->objectName() == QLatin1String(name))
                button = b;
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isEnabled()) << name;
        // Counted anew in each round, because the editors opened so far stay open.
        const qsizetype before = main->ChildWindows().size();
        button->trigger();
        // When no window appears, the message lists the queries the test server had no answer for,
        // which shows what a new editor asks for.
        ASSERT_EQ(main->ChildWindows().size(), before + 1) << name << ": " << server.Unanswered().join(" | ").toStdString();
        // The new editor has to be the active window too. Both pointers are checked before the
        // title is read.
        const QMdiSubWindow* active = main->mdiArea->activeSubWindow();
        ASSERT_TRUE(active && active->widget()) << name;
        // The titles are held as UTF-8 bytes in the table and have to be decoded as such.
        EXPECT_EQ(active->widget()->windowTitle(), QString::fromUtf8(title));
    }
}

TEST_F(MainMenu, TheStorageOverviewsDirectoryPageOpensTheDirectoryEditor)
{
    server.OnMatch("^SELECT OBJECT_TYPE, OBJECT_NAME")
        .Returns("OBJECT_TYPE VARCHAR2(30), OBJECT_NAME VARCHAR2(30), OWNER VARCHAR2(30), T VARCHAR2(30), "
                 "STATUS VARCHAR2(1), CREATED DATE, LAST_DDL DATE");
    // The overview also asks for tablespaces. An empty answer is enough, since the test is about
    // directories.
    server.OnMatch("^SELECT D.TABLESPACE_NAME").Returns("TABLESPACE_NAME VARCHAR2(30)", {});
    // The same directory is put into both dictionary views, with the owner in the second, so that
    // the list and the editor can find matching data whichever of them they read.
    server.Dictionary()
        .Define("DBA_DIRECTORIES", "DIRECTORY_NAME VARCHAR2(30), DIRECTORY_PATH VARCHAR2(4000)", {{"DATA_DIR", "/u01/data"}})
        .Define("ALL_DIRECTORIES", "OWNER VARCHAR2(30), DIRECTORY_NAME VARCHAR2(30), DIRECTORY_PATH VARCHAR2(4000)",
                {{"SYS", "DATA_DIR", "/u01/data"}});
    zqtest::WaitForTree(Logon());
    A("actAdminStorage")->trigger();
    // The cast gives null when another kind of window is in front, so it checks the type as well.
    auto* storage = qobject_cast<TfrmStorage*>(main->mdiArea->activeSubWindow()->widget());
    ASSERT_NE(storage, nullptr);
    // Makes sure that stDir still points to the directories' page before it is used as an index.
    ASSERT_EQ(storage->pagStorage->tabText(stDir), "目录");
    storage->pagStorage->setCurrentIndex(stDir);
    ASSERT_EQ(storage->lstObject->Count(), 1);
    EXPECT_EQ(storage->lstObject->Item(0).Caption, "DATA_DIR");

    // 新建: an empty directory editor; 打开: the selected directory's.
    storage->actNew->trigger();
    auto* fresh = qobject_cast<TfrmDir*>(main->mdiArea->activeSubWindow()->widget());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->windowTitle(), "DIRECTORY - 新建");
    // The new editor has taken the front, so the overview is made active again. The MDI window is
    // the parent of the form, not the form itself.
    main->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(storage->parentWidget()));
    storage->lstObject->SetSelected(0, true);
    // Triggering a disabled action does nothing, so without this check a failure would show up
    // later and less clearly.
    ASSERT_TRUE(storage->actOpen->isEnabled());
    storage->actOpen->trigger();
    auto* opened = qobject_cast<TfrmDir*>(main->mdiArea->activeSubWindow()->widget());
    ASSERT_NE(opened, nullptr);
    // Opening an existing directory must give a second window and not reuse the empty editor.
    EXPECT_NE(opened, fresh);
    EXPECT_EQ(opened->windowTitle(), "DIRECTORY - DATA_DIR @ ORCL");
    // The path is data from the server, so the editor has really loaded the directory and not just
    // taken its name for the title.
    EXPECT_EQ(opened->txtDir->text(), "/u01/data");
}

TEST_F(MainMenu, ViewTogglesFollowTheBarsAndTheListStyleReachesEveryConnection)
{
    // Sends the signal by hand. The check marks and the reload entry are brought up to date when
    // the menu is about to open, so the test can read them without showing it.
    main->mnuDisplay->aboutToShow();
    EXPECT_FALSE(Item("mnuReload")->isEnabled()) << "nothing to reload";
    EXPECT_TRUE(Item("mnuTool2")->isChecked());
    Item("mnuTool2")->trigger();
    // isHidden tells whether the bar itself was switched off, whatever the state of the window
    // around it.
    EXPECT_TRUE(main->pnlEdit->isHidden());
    Item("mnuStsbar")->trigger();
    EXPECT_TRUE(main->stsMain->isHidden());
    Item("mnuTaskBar")->trigger();
    EXPECT_TRUE(main->tolTask->isHidden());
    Item("mnuTaskBar")->trigger();
    EXPECT_FALSE(main->tolTask->isHidden());
    // Hiding and showing again must not move the bar to another edge.
    EXPECT_EQ(main->toolBarArea(main->tolTask), Qt::BottomToolBarArea) << "the task bar keeps the bottom edge";
    Item("mnuWorkSpace")->trigger();
    EXPECT_TRUE(main->dockWorkSpace->isHidden());
    // The marks of the three bars left hidden must now be off, while the task bar, hidden and
    // shown again, keeps its mark.
    main->mnuDisplay->aboutToShow();
    EXPECT_FALSE(Item("mnuTool2")->isChecked());
    EXPECT_FALSE(Item("mnuStsbar")->isChecked());
    EXPECT_FALSE(Item("mnuWorkSpace")->isChecked());
    EXPECT_TRUE(Item("mnuTaskBar")->isChecked());

    // Resetting the bars asks; the item's mark is cleared either way.
    DialogResponder r;
    // The two answers belong to the two triggers below: the first declines, the second agrees.
    r.Answer(IDNO).Answer(IDYES);
    Item("mnuTool6")->trigger();
    EXPECT_FALSE(Item("mnuTool6")->isChecked());
    EXPECT_EQ(r.Asked(0).text, "初始化工具栏的位置，可以吗？");
    // The default button is masked out here because the next check covers it by its meaning.
    EXPECT_EQ(r.Asked(0).flags & ~MB_DEFBUTTON2, MB_ICONINFORMATION | MB_YESNO);
    EXPECT_EQ(r.Asked(0).defaultButton, IDNO) << "Return keeps the user's bars";
    EXPECT_TRUE(main->pnlEdit->isHidden()) << "No leaves the bars";
    Item("mnuTool6")->trigger();
    EXPECT_FALSE(Item("mnuTool6")->isChecked());
    // pnlEdit was hidden near the start of the test and stayed so after the No, so its return can
    // come only from the reset.
    EXPECT_FALSE(main->pnlEdit->isHidden()) << "the reset shows every bar";

    TfrmObject* a = Logon();
    TfrmObject* b = Logon("hr", "TEST");
    main->mnuDisplay->aboutToShow();
    EXPECT_TRUE(Item("mnuReload")->isEnabled());
    // One choice in the main window must reach both open connections, not just the current one.
    Item("mnuDispList")->trigger();
    EXPECT_EQ(a->lstObject->ViewStyle(), vsList);
    EXPECT_EQ(b->lstObject->ViewStyle(), vsList);
    // Opened after the choice was made, so it can have the style only if the main window remembers
    // it.
    TfrmObject* c = Logon("sys", "TEST");
    EXPECT_EQ(c->lstObject->ViewStyle(), vsList) << "a new window takes the chosen style";
    Item("mnuDispReport")->trigger();
    EXPECT_EQ(a->lstObject->ViewStyle(), vsReport);
    EXPECT_TRUE(Item("mnuDispReport")->isChecked());
    EXPECT_FALSE(Item("mnuDispList")->isChecked());
}

TEST_F(MainMenu, TheVersionWindowAndTheHomePagesAreOurs)
{
    DialogResponder r;
    QString version;
    // The label is read inside the callback, while the window is open, because the text can no
    // longer be asked for once the dialog is closed.
    r.AnswerWith([&](QDialog& d) {
        version = d.findChild<QLabel*>("lblVersion")->text();
        d.accept();
    });
    A("actHelpAbout")->trigger();
    EXPECT_EQ(version, QStringLiteral("版本 ") + ZQ_VERSION);

    QList<QUrl> opened;
    // Takes over the opening of addresses, so no browser starts and the test sees what would be
    // opened. The earlier opener is kept and put back at the end.
    const TShellOpener previous = SetShellOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    // The addresses are shared by the whole program and are restored below, or later tests would
    // see these.
    const QStringList saved = HomePageAddresses;
    HomePageAddresses = {"https://a.example/", "", "https://c.example/faq"};
    main->SetHomePage();
    // An empty address gives no entry, and the others keep the name of their position: the third
    // stays the FAQ entry although it is now second in the menu.
    EXPECT_EQ(Names(main->mnuHelpHomePage->actions()), QStringList({"actHelpHomePageTop", "actHelpHomePageFAQ"}));
    for (QAction* a : main->mnuHelpHomePage->actions())
        a->trigger();
    EXPECT_EQ(opened, QList<QUrl>({QUrl("https://a.example/"), QUrl("https://c.example/faq")}));
    HomePageAddresses = saved;
    SetShellOpener(previous);
}

TEST_F(MainMenu, TheCommandMenuListsTheFilesInTheirOrderAndRefusedEnvelopesWithoutKeys)
{
    // The command files of this test cover valid, incomplete and refused ones. The hidden file and
    // the one with another ending must not show up at all.
    const QString folder = DataFolder + "USERCMD/";
    auto command = [&](const QString& name, const QByteArray& body) { WriteFile(folder + name + ".cmd", body); };
    command("a", R"(<ZQDOC ZQDOC-VERSION="2"><USERCMD SEQ="2" SHORTCUT="16449"/></ZQDOC>)"); // Ctrl+A
    command("B", R"(<ZQDOC ZQDOC-VERSION="2"><USERCMD SEQ="1" SHORTCUT="8304"/></ZQDOC>)");  // Shift+F1
    command("c", R"(<ZQDOC><USERCMD SEQ="2" SHORTCUT="112"/></ZQDOC>)");                      // no version: 0
    command("D", R"(<ZQDOC ZQDOC-VERSION="2"><USERCMD SEQ="1"/></ZQDOC>)");
    command("e", R"(<ZQDOC ZQDOC-VERSION="3"><USERCMD SEQ="-5" SHORTCUT="112"/></ZQDOC>)");
    command("f", "not xml at all");
    command("g", R"(<OTHER ZQDOC-VERSION="2"><USERCMD SEQ="-9"/></OTHER>)");
    command("h", R"(<ZQDOC ZQDOC-VERSION="x"><USERCMD SEQ="abc" SHORTCUT="zz"/></ZQDOC>)");
    command(".hidden", R"(<ZQDOC><USERCMD SEQ="0"/></ZQDOC>)");
    WriteFile(folder + "notes.txt", "");
    // With over 17 MB this file is refused for its size. It stays in the list, but its sequence
    // -20 is not used, or it would come first.
    WriteFile(folder + "huge.cmd", R"(<ZQDOC><USERCMD SEQ="-20" SQL=")" + QByteArray(17 * 1024 * 1024, 'x') + R"("/></ZQDOC>)");
    main->SetCommandList();

    QList<QAction*> items = main->mnuCommandMenu->actions();
    // The exchange sort leaves equal sequences out of their alphabetical order.
    EXPECT_EQ(Entries(items), QStringList({"e", "f", "g", "h", "huge", "D", "B", "a", "c", "-", "用户定义命令登录(&M)"}));
    // The stored number is the key code plus a value for the modifier: 8304 is 8192 for Shift plus
    // 112 for F1, and 16449 is 16384 for Ctrl plus 65 for A.
    EXPECT_EQ(items[6]->shortcut(), QKeySequence("Shift+F1"));
    // A file without a version is accepted, so c keeps its sequence and its key.
    EXPECT_EQ(items[8]->shortcut(), QKeySequence("F1"));
    EXPECT_EQ(items[7]->shortcut(), QKeySequence("Ctrl+A"));
    EXPECT_EQ(items[7]->data().toInt(), 2) << "the Tag holds SEQ";
    // These are e with version 3, f that is no XML, g with another root, h with a version that is
    // no number, and the huge one. They stay in the menu by name with sequence 0 and no key. Had e
    // and g kept their own -5 and -9, g would stand before e.
    for (int i : {0, 1, 2, 3, 4}) {
        EXPECT_TRUE(items[i]->shortcut().isEmpty()) << i;
        EXPECT_EQ(items[i]->data().toInt(), 0) << i;
    }
    // The current connection window runs them (the menu itself waits for a connection).
    EXPECT_TRUE(items[0]->isEnabled());

    // A rebuild replaces the items; a missing folder leaves only the fixed ones.
    QDir(folder).removeRecursively();
    // The list is built again from the folder on each call, so nothing of the earlier entries may
    // remain.
    main->SetCommandList();
    EXPECT_EQ(Entries(main->mnuCommandMenu->actions()), QStringList({"-", "用户定义命令登录(&M)"}));
}

TEST(MenuFiles, TheExchangeSortMayReorderEqualSequences)
{
    // An exchange sort first swaps A and B, giving B1 A2 C2 D1, and then A and D, giving B1 D1 C2
    // A2. A and C both have 2 and have changed places. A stable sort would give B D A C, so it
    // cannot stand in for this one.
    QList<TUserCommandItem> items{{"A", 2, {}}, {"B", 1, {}}, {"C", 2, {}}, {"D", 1, {}}};
    SortBySeq(items);
    QStringList names;
    for (const auto& i : items)
        names << i.Name;
    EXPECT_EQ(names, QStringList({"B", "D", "C", "A"}));
}

TEST_F(MainMenu, ReportItemsTakeTheirKindFromTheDefinition)
{
    // The file names start with digits, so their sequence in the menu is fixed and the tags can be
    // compared as one list.
    const QString folder = DataFolder + "xlsdef/";
    auto def = [&](const QString& name, const QByteArray& body) { WriteFile(folder + name + ".def", body); };
    def("1list", R"(<ZQDOC ZQDOC-VERSION="2"><XLSDEF TYPE="OBJECT" OUTPUTTYPE="1"/></ZQDOC>)");
    def("2table", R"(<ZQDOC ZQDOC-VERSION="2"><XLSDEF TYPE="TABLE" OUTPUTTYPE="1"/></ZQDOC>)");
    def("3view", R"(<ZQDOC ZQDOC-VERSION="1"><XLSDEF TYPE="VIEW" OUTPUTTYPE="0"/></ZQDOC>)");
    def("4noversion", R"(<ZQDOC><XLSDEF TYPE="TABLE" OUTPUTTYPE="1"/></ZQDOC>)");
    def("5unknown", R"(<ZQDOC ZQDOC-VERSION="2"><XLSDEF TYPE="NOSUCH" OUTPUTTYPE="1"/></ZQDOC>)");
    def("6nooutput", R"(<ZQDOC ZQDOC-VERSION="2"><XLSDEF TYPE="INDEX"/></ZQDOC>)");
    def("7broken", "<ZQDOC");
    main->SetReportList();
    const QList<QAction*> items = main->mnuReportMenu->actions();
    QStringList tags;
    for (QAction* a : items.mid(0, 7))
        tags << a->text() + "=" + a->data().toString();
    // Of the definitions with a version and a known single type, OUTPUTTYPE 1 gives the tag 2,
    // while 0 or a missing value gives 1. TYPE OBJECT gives 0 whatever it asks for. Unknown types
    // and broken files fall back to 0, and so does a missing version, which the command files do
    // allow.
    EXPECT_EQ(tags, QStringList({"1list=0", "2table=2", "3view=1", "4noversion=0", "5unknown=0", "6nooutput=1", "7broken=0"}));
    // The separator and the entry for defining reports follow after the seven files.
    EXPECT_EQ(Entries(items.mid(7)), QStringList({"-", "报表定义登录(&R)"}));
}

TEST_F(MainMenu, ConnectionWindowsTakeTheUsersShortcutKeys)
{
    {
        TzqRegistry reg;
        LoadOption(); // the version stamp
        // The key may not exist yet, so it is opened with leave to create it. The writes below
        // need it open.
        ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\SHORTCUT", true));
        reg.WriteString("ObjectOpen", "F4");
        reg.WriteString("ObjectDelete", "Ctrl+D");
        reg.WriteString("EditCopy", "Ctrl+Ins");
        reg.CloseKey();
    }
    // The window from SetUp was built before these keys were saved. It is removed first and then
    // built again, so that the new one starts with them.
    main.reset();
    ShowMain();
    EXPECT_EQ(A("actDelete")->shortcut(), QKeySequence("Ctrl+D"));

    std::vector<QString> opened;
    // Notes the request and opens no window. The handler refers to the local list opened, so the
    // earlier one must be back in place before the test ends.
    const TzqEditorClass previous = RegisterEditor(45, {[&](TzqSession*, int, const QString& s, const QString& n, TOpenMode,
                                                            bool, int) -> QWidget* {
                                                          opened.push_back(s + "." + n);
                                                          return nullptr;
                                                      },
                                                      {}});
    TfrmObject* w = Logon();
    EXPECT_EQ(w->Action("actOpen")->shortcut(), QKeySequence("F4"));
    EXPECT_EQ(w->Action("actDelete")->shortcut(), QKeySequence("Ctrl+D")) << "the object list's delete, not the edit one";
    // The object list's copy has no setting of its own here and follows the key of the Edit menu's
    // copy.
    EXPECT_EQ(w->Action("actCopy")->shortcut(), QKeySequence("Ctrl+Ins"));
    // An action for which no key was saved has none, so it cannot take a key from another.
    EXPECT_TRUE(w->Action("actExec")->shortcut().isEmpty());

    w->lstObject->AddItem("EMP", {"SCOTT", "TABLE"}, 45);
    w->lstObject->SetItemIndex(0);
    w->lstObject->SetSelected(0, true);
    w->mnuObjectClick();
    w->lstObject->setFocus();
    QTest::keyClick(w->lstObject, Qt::Key_F4);
    // Exactly one entry: the key has opened the selected row, and once.
    EXPECT_EQ(opened, std::vector<QString>({"SCOTT.EMP"}));

    // New keys from the options reach every connection window.
    A("actOpen")->setShortcut(QKeySequence("Ctrl+Return"));
    // Passes the main window's present keys on to the connection windows that are already open, so
    // it has to follow the change of the action.
    main->SetShortCut();
    EXPECT_EQ(w->Action("actOpen")->shortcut(), QKeySequence("Ctrl+Return"));
    RegisterEditor(45, previous);
}

TEST_F(MainMenu, TheTableColumnsTargetComesFromTheSelectionOrTheFocusedRow)
{
    TfrmObject* w = Logon();
    QString schema, table;
    // The editor is a child of the connection window, so the focus stays within that connection.
    auto* memo = new TzqMemo(w);
    memo->show();
    memo->setText("select * from hr.emp, dept");
    // Columns 14 to 20 cover "hr.emp". The name is split at the dot and both parts are given in
    // capitals.
    memo->setSelection(0, 14, 0, 20);
    memo->setFocus();
    main->ViewFieldTarget(schema, table);
    EXPECT_EQ(schema + "|" + table, "HR|EMP");
    memo->setSelection(0, 22, 0, 26);
    main->ViewFieldTarget(schema, table);
    // "dept", at columns 22 to 26, has no owner, so the user of the connection is taken as its
    // schema.
    EXPECT_EQ(schema + "|" + table, "SCOTT|DEPT");

    w->lstObject->AddItem("BONUS", {"HR", "TABLE"}, 45);
    w->lstObject->SetItemIndex(0);
    w->lstObject->SetSelected(0, true);
    // Now the list has the focus, so its row counts and the selection left in the editor does not.
    w->lstObject->setFocus();
    main->ViewFieldTarget(schema, table);
    EXPECT_EQ(schema + "|" + table, "HR|BONUS");
    w->lstTree->setFocus();
    main->ViewFieldTarget(schema, table);
    // The tree names no table. The table comes back empty and does not keep BONUS from the call
    // before, while the schema falls back to the user.
    EXPECT_EQ(schema + "|" + table, "SCOTT|");
}

TEST_F(MainMenu, F5AsksTheActiveWindowToReadItsDataAgain)
{
    // Stands for a window that can read its data again and counts how often it is asked to.
    struct Reloading : QWidget {
        int reloads = 0;
        bool event(QEvent* e) override
        {
            // The request travels as an event of the program's own, known here by its bare number.
            // If that number changes in the main window, this one has to change with it.
            if (e->type() == QEvent::Type(0x8002))
                ++reloads;
            // Everything is passed on, the counted event too, so that focus and keys work as in a
            // plain widget.
            return QWidget::event(e);
        }
    };
    // The reload entry is disabled without a connection, and its key with it.
    Logon();
    auto* sheet = new Reloading;
    main->mdiArea->addSubWindow(sheet)->show();
    // The connection window is open as well, so the sheet is made active explicitly: F5 goes to
    // the active window alone.
    main->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(sheet->parentWidget()));
    sheet->setFocus();
    QTest::keyClick(sheet, Qt::Key_F5);
    EXPECT_EQ(sheet->reloads, 1);
}

} // namespace
