// What the five utility windows share: the caption and task button name the connection chosen in
// the window's box, and opening the window again over that connection finds it.

#include "datamove/zqutilform.h"

#include "app/shownmain.h"
#include "app/zqdialogs.h"
#include "controls/zqdbname.h"
#include "core/zqoption.h"
#include "objects/fobject.h"
#include "support/dialogresponder.h"
#include "support/objectlists.h"
#include "support/oratools.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

namespace {

class UtilityWindow : public ShownMainWindow {
protected:
    void SetUp() override
    {
        ShownMainWindow::SetUp();
        OracleHomePath = tools.Home();
        zqOption.TempDir = dir.path() + "/temp/";
        zqtest::AnswerEmptyObjectLists(server);
        server.OnMatch("^SELECT RTRIM\\(OWNER\\) \\|\\| '\\.' \\|\\| OBJECT_NAME FROM ALL_OBJECTS").Returns("N VARCHAR2(100)");
        server.OnMatch("FROM DBA_DIRECTORIES").Returns("DIRECTORY_NAME VARCHAR2(30), DIRECTORY_PATH VARCHAR2(4000)", {});
        for (const char* user : {"HR", "HR", "OE"}) {
            logons << new TfrmObject("ORCL", user, "secret", 0);
            zqtest::WaitForTree(logons.last());
        }
    }
    // The utility windows of the class named.
    QList<TzqUtilForm*> Windows(const char* className) const
    {
        QList<TzqUtilForm*> found;
        for (QWidget* child : main->ChildWindows())
            if (auto* w = qobject_cast<TzqUtilForm*>(child); w && w->inherits(className))
                found << w;
        return found;
    }
    // Opens the window through its menu entry over the logon.
    void OpenOver(TfrmObject* logon, const char* action)
    {
        main->ShowChildWindow(logon);
        ASSERT_EQ(main->CurrentSession(), logon->Session());
        A(action)->trigger();
    }

    QTemporaryDir dir;
    zqtest::OraTools tools{"exp", "expdp", "imp", "impdp", "sqlldr"};
    QList<TfrmObject*> logons;
};

TEST_F(UtilityWindow, CaptionAndTaskButtonFollowTheBoxAndASecondOpenFindsTheWindow)
{
    const struct {
        const char* action;
        const char* className;
        QString prefix;
    } cases[] = {
        {"actAdminExport", "TfrmExp", "导出 - "},
        {"actAdminExportdp", "TfrmExpdp", "导出 DataPump - "},
        {"actAdminImport", "TfrmImp", "导入 - "},
        {"actAdminImportdp", "TfrmImpdp", "导入 DataPump - "},
        {"actAdminLoad", "TfrmLoader", "加载 - "},
    };
    for (const auto& c : cases) {
        OpenOver(logons[1], c.action);
        ASSERT_EQ(Windows(c.className).size(), 1) << c.className;
        TzqUtilForm* w = Windows(c.className)[0];
        EXPECT_EQ(w->windowTitle(), c.prefix + "HR @ ORCL (2)");
        EXPECT_EQ(w->TaskCaption(), "HR @ ORCL (2)");

        // The box switched to the first logon of the same user, then to another user.
        for (const auto& [logon, name] : {std::pair{logons[0], QString("HR @ ORCL")}, std::pair{logons[2], QString("OE @ ORCL")}}) {
            w->cmbDBName->setCurrentIndex(w->cmbDBName->findData(QVariant::fromValue<QObject*>(logon->Session())));
            ASSERT_EQ(w->OwnerForm(), logon->Session()) << c.className;
            EXPECT_EQ(w->windowTitle(), c.prefix + name) << c.className;
            EXPECT_EQ(w->TaskCaption(), name) << c.className;
            EXPECT_EQ(w->TaskButton()->toolTip(), w->windowTitle()) << c.className;
            OpenOver(logon, c.action);
            EXPECT_EQ(Windows(c.className), QList<TzqUtilForm*>{w}) << c.className << ": " << name.toStdString();
            EXPECT_EQ(main->mdiArea->activeSubWindow()->widget(), w) << c.className;
        }
        // Over the logon it no longer works on, a window of its own.
        OpenOver(logons[1], c.action);
        EXPECT_EQ(Windows(c.className).size(), 2) << c.className;
        for (TzqUtilForm* open : Windows(c.className))
            open->parentWidget()->close();
    }
}

TEST_F(UtilityWindow, AClickOnTheTaskButtonOfAMinimizedWindowRestoresItInFront)
{
    OpenOver(logons[1], "actAdminExportdp");
    ASSERT_EQ(Windows("TfrmExpdp").size(), 1);
    TzqUtilForm* w = Windows("TfrmExpdp")[0];
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    auto* other = qobject_cast<QMdiSubWindow*>(logons[2]->parentWidget());
    // Laid out as the user leaves them: the window minimized from normal or from maximized, then
    // another connection window brought to the front, normal or maximized.
    const struct {
        Qt::WindowState before, otherState;
    } cases[] = {
        {Qt::WindowNoState, Qt::WindowNoState},
        {Qt::WindowMaximized, Qt::WindowNoState},
        {Qt::WindowNoState, Qt::WindowMaximized},
    };
    for (const auto& c : cases) {
        main->ShowChildWindow(w);
        sub->setWindowState(c.before);
        sub->showMinimized();
        main->ShowChildWindow(logons[2]);
        other->setWindowState(c.otherState);
        ASSERT_TRUE(sub->isMinimized());
        ASSERT_EQ(main->ActiveChildWindow(), logons[2]);

        QCoreApplication::processEvents(); // the task bar lays out its buttons
        QWidget* button = main->tolTask->widgetForAction(w->TaskButton());
        ASSERT_TRUE(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        const std::string layout = std::to_string(c.before) + "/" + std::to_string(c.otherState);
        EXPECT_FALSE(sub->isMinimized()) << layout;
        if (c.otherState == Qt::WindowNoState) {
            EXPECT_EQ(sub->isMaximized(), c.before == Qt::WindowMaximized) << "it takes the state it had: " << layout;
        }
        EXPECT_EQ(main->ActiveChildWindow(), w) << layout;
        EXPECT_EQ(main->mdiArea->subWindowList(QMdiArea::StackingOrder).last(), sub) << "in front: " << layout;
        EXPECT_TRUE(w->TaskButton()->isChecked()) << layout;
        EXPECT_EQ(main->CurrentSession(), logons[1]->Session()) << layout;
        other->showNormal();
        sub->showNormal();
    }
}

} // namespace
