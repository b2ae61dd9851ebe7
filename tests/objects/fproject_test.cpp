/*
 * Drives the dialog that picks which users' objects are shown for a database, with a scripted
 * server behind it and the choice kept in the registry. SetUp scripts three users and shows the
 * main window; a test then opens a connection window and hands its session to
 * TfrmProject::ShowWindow. The DialogResponder must get its answers before that call, because they
 * run on the dialog while ShowWindow is still in progress. The registry helpers use the same
 * Schema value as the dialog, so a test can seed a choice beforehand or check what was stored.
 */
#include "objects/fproject.h"

#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "core/zqreg.h"
#include "objects/fobject.h"
#include "support/dialogresponder.h"
#include "support/objectlists.h"
#include "support/testserver.h"
#include "support/zqtest.h"

#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class OwnerChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Dictionary().User("HR").User("SCOTT").User("SYSTEM");
        zqtest::AnswerEmptyObjectLists(server);
        main = std::make_unique<TfrmMain>();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    static void StoreSchema(const QString& database, const QString& schema)
    {
        TzqRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\OBJECTTREE\\" + database, true));
        reg.WriteString("Schema", schema);
    }
    static QString StoredSchema(const QString& database)
    {
        TzqRegistry reg;
        // The two fallback texts tell a key that cannot be opened from a key that has no Schema
        // value.
        return reg.OpenKey(kRegRoot + "\\OBJECTTREE\\" + database, false) ? reg.GetString("Schema", "<missing>")
                                                                          : "<no key>";
    }
    static QStringList Checked(const TfrmProject& d)
    {
        QStringList checked;
        for (int i = 0; i < d.chkUserList->count(); ++i)
            if (d.chkUserList->item(i)->checkState() == Qt::Checked)
                checked << d.chkUserList->item(i)->text();
        return checked;
    }
    // The cast checks nothing, so it may be used only in an answer to the project dialog, not to a
    // message box.
    static TfrmProject& AsProject(QDialog& d) { return static_cast<TfrmProject&>(d); }

    // Declared before main, so the main window is destroyed while the server still exists.
    zqtest::TestServer server;
    std::unique_ptr<TfrmMain> main;
};

TEST_F(OwnerChoice, OffersEveryUserWithTheStoredChoiceAndStoresTheNewOne)
{
    // One name per line: scott differs in case from the dictionary's SCOTT, and GONE is no user
    // there.
    StoreSchema("ORCL", "scott\r\nGONE\r\n");
    auto* w = new TfrmObject("ORCL", "scott", "tiger", 0);
    DialogResponder r;
    r.AnswerWith([](QDialog& dialog) {
        TfrmProject& d = AsProject(dialog);
        EXPECT_EQ(d.windowTitle(), "显示用户设置");
        EXPECT_EQ(d.chkUserList->item(d.chkUserList->count() - 1)->text(), "PUBLIC");
        EXPECT_EQ(Checked(d), QStringList({"SCOTT"})) << "matching ignores case; gone users are left out";
        // One box per user, and a click on it chooses the user.
        QListWidget* list = d.chkUserList;
        QListWidgetItem* hr = list->findItems("HR", Qt::MatchExactly).value(0);
        ASSERT_TRUE(hr);
        const QRect row = list->visualItemRect(hr);
        QStyleOptionButton box;
        const int boxWidth = list->style()->pixelMetric(QStyle::PM_IndicatorWidth, &box, list);
        EXPECT_LT(boxWidth * 2, row.width());
        // Aims inside the box near the row's left edge: a 16 pixel indicator gives 8 + 3 = 11
        // pixels.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + boxWidth / 2 + 3, row.center().y()));
        EXPECT_EQ(hr->checkState(), Qt::Checked);
        EXPECT_EQ(Checked(d), QStringList({"HR", "SCOTT"}));
        d.btnOk->click();
    });
    EXPECT_TRUE(TfrmProject::ShowWindow(w->Session()));
    // Names are stored in the dictionary's spelling, and GONE is dropped.
    EXPECT_EQ(StoredSchema("ORCL"), "HR\r\nSCOTT\r\n");
}

TEST_F(OwnerChoice, CancelKeepsTheChoiceAndNothingCheckedIsRefused)
{
    auto* w = new TfrmObject("ORCL", "scott", "tiger", 0);
    {
        DialogResponder r;
        r.AnswerWith([](QDialog& dialog) {
            EXPECT_TRUE(Checked(AsProject(dialog)).isEmpty()) << "no stored choice";
            AsProject(dialog).btnCancel->click();
        });
        EXPECT_FALSE(TfrmProject::ShowWindow(w->Session()));
    }
    EXPECT_EQ(StoredSchema("ORCL"), "<no key>");

    DialogResponder r;
    r.AnswerWith([](QDialog& dialog) {
         TfrmProject& d = AsProject(dialog);
         // The refusal opens a message box inside this click; the queued IDOK closes it, so the
         // next line runs with the dialog still open.
         d.btnOk->click();
         EXPECT_TRUE(d.isVisible()) << "nothing checked";
         d.chkUserList->item(0)->setCheckState(Qt::Checked);
         d.btnOk->click();
     })
        .Answer(IDOK);
    EXPECT_TRUE(TfrmProject::ShowWindow(w->Session()));
    // Entry 0 is the dialog itself, so the warning is entry 1.
    EXPECT_EQ(r.Asked(1).text, "请至少选择一个所属用户。");
    EXPECT_EQ(r.Asked(1).flags & 0xF0, MB_ICONWARNING);
}

TEST_F(OwnerChoice, ConnectionsToTheSameDatabaseShareOneChoice)
{
    auto* scott = new TfrmObject("ORCL", "scott", "tiger", 0);
    auto* hr = new TfrmObject("ORCL", "hr", "hr", 0);
    DialogResponder r;
    r.AnswerWith([](QDialog& dialog) {
         TfrmProject& d = AsProject(dialog);
         d.chkUserList->item(0)->setCheckState(Qt::Checked);
         d.btnOk->click();
     })
        .AnswerWith([](QDialog& dialog) {
            TfrmProject& d = AsProject(dialog);
            // The second logon is another user, yet finds the box the first one checked: the
            // choice belongs to the database, not to the user.
            EXPECT_EQ(Checked(d), QStringList({d.chkUserList->item(0)->text()}));
            d.btnCancel->click();
        });
    EXPECT_TRUE(TfrmProject::ShowWindow(scott->Session()));
    EXPECT_FALSE(TfrmProject::ShowWindow(hr->Session()));
}

} // namespace
