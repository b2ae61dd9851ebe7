// The name fields of the utility windows at the size they open with: a name of the longest length
// shows whole, on one line.

#include "app/shownmain.h"
#include "objects/fobject.h"
#include "support/fieldfit.h"
#include "support/objectlists.h"
#include "support/zqtest.h"

#include <QStackedWidget>

namespace {

class UtilityFields : public ShownMainWindow {
protected:
    void SetUp() override
    {
        ShownMainWindow::SetUp();
        zqtest::AnswerEmptyObjectLists(server);
        server.On("SELECT USERNAME FROM ALL_USERS ORDER BY 1").Returns("USERNAME VARCHAR2(30)", {{"SCOTT"}});
        server.On("SELECT DIRECTORY_NAME FROM DBA_DIRECTORIES ORDER BY DIRECTORY_NAME")
            .Returns("DIRECTORY_NAME VARCHAR2(128)", {{"DUMP_DIR"}});
        conn = new TfrmObject("ORCL", "SCOTT", "tiger", 0);
        zqtest::WaitForTree(conn);
    }

    // The window the action opened, shown and laid out at its first size.
    QWidget* Open(const char* action)
    {
        const QList<QWidget*> before = main->ChildWindows();
        A(action)->trigger();
        for (QWidget* w : main->ChildWindows())
            if (!before.contains(w)) {
                QTest::qWait(20);
                return w;
            }
        return nullptr;
    }
    // The field on the page the user turns to for it.
    static void ShowPageOf(QWidget* field)
    {
        for (QWidget* w = field; w && w->parentWidget(); w = w->parentWidget())
            if (auto* pages = qobject_cast<QStackedWidget*>(w->parentWidget()))
                pages->setCurrentWidget(w);
        QTest::qWait(20);
    }

    TfrmObject* conn = nullptr;
};

TEST_F(UtilityFields, NameFieldsShowALongNameWhole)
{
    const struct {
        const char* action;
        QStringList fields;
    } cases[] = {
        {"actAdminImport", {"txtFromUser", "cmbToUser", "txtFromTable"}},
        {"actAdminImportdp",
         {"txtFromUser", "cmbToUser", "txtFromTable", "cmbImpdpDirObj", "cmbImpdpLogDirObj", "cmbImpdpInfoDirObj"}},
        {"actAdminExportdp", {"cmbExpdpDirObj", "cmbExpdpLogDirObj"}},
    };
    for (const auto& c : cases) {
        QWidget* window = Open(c.action);
        ASSERT_NE(window, nullptr) << c.action;
        for (const QString& name : c.fields) {
            auto* field = window->findChild<QWidget*>(name);
            ASSERT_NE(field, nullptr) << c.action << " " << name.toStdString();
            ShowPageOf(field);
            EXPECT_TRUE(zqtest::ShowsWhole(field, zqtest::kLongName))
                << c.action << " " << name.toStdString() << ": " << field->width() << " pixels";
        }
        window->close();
    }
}

} // namespace
