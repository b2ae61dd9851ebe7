// The column picker: what it preselects, how columns move, what comes back and what it keeps.

#include "frames/ffldlist.h"

#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "core/zqclient.h"
#include "core/zqreg.h"
#include "objects/fobject.h"
#include "support/dialogresponder.h"
#include "support/testserver.h"
#include "support/zqtest.h"
#include "framefixture.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Each test scripts the dictionary and logs on in SetUp, then goes through Pick, which opens the
// modal picker, lets a callback play the user and gives back the list as ShowWindow left it.
class ColumnPicker : public FrameTest {
protected:
    void SetUp() override
    {
        // Quotes keep the case of "Mixed", so one column has a name that plain SQL could not spell
        // without them. The order C1, C2, Mixed, C4 is the one the left list is expected to show.
        server.Dictionary().User("SCOTT").Table("T", "C1 NUMBER, C2 NUMBER, \"Mixed\" NUMBER, C4 NUMBER");
        FrameTest::SetUp();
        conn = Logon();
    }
    static QStringList Items(const QListWidget* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    }
    // Shows the picker on list, acting on it as act says.
    QStringList Pick(QStringList list, const std::function<void(TfrmFieldList&)>& act)
    {
        // The answer has to be in place before ShowWindow, which does not return until the dialog
        // closes; act must therefore end by pressing a button that closes it.
        DialogResponder dialogs;
        dialogs.AnswerWith([&](QDialog& d) { act(static_cast<TfrmFieldList&>(d)); });
        TfrmFieldList::ShowWindow(conn->Session(), "SCOTT", "T", list);
        return list;
    }

    TfrmObject* conn = nullptr;
};

TEST_F(ColumnPicker, PreselectsPlainAndQuotedNames)
{
    // A name is matched with or without its quotes and comes back without them. NOSUCH is no
    // column of T, so it lands in neither list and is missing from the result.
    const QStringList out = Pick({"C2", "\"Mixed\"", "NOSUCH"}, [](TfrmFieldList& d) {
        EXPECT_EQ(Items(d.lstSelect), QStringList({"C2", "Mixed"}));
        EXPECT_EQ(Items(d.lstAll), QStringList({"C1", "C4"}));
        d.btnSelect->click();
    });
    EXPECT_EQ(out, QStringList({"C2", "Mixed"}));
}

TEST_F(ColumnPicker, AListOfEveryColumnShowsAsNothingChosen)
{
    for (const QStringList& list : {QStringList{}, QStringList{"C1", "C2", "Mixed", "C4"}}) {
        const QStringList out = Pick(list, [](TfrmFieldList& d) {
            EXPECT_EQ(d.lstSelect->count(), 0);
            EXPECT_EQ(Items(d.lstAll), QStringList({"C1", "C2", "Mixed", "C4"}));
            d.btnSelect->click();
        });
        EXPECT_EQ(out, list) << "nothing chosen leaves the list as it was";
    }
}

TEST_F(ColumnPicker, TheChosenOrderComesBackOnlyAfterSelect)
{
    // C4 with the button, then C1 with a double click.
    auto chooseFourThenOne = [](TfrmFieldList& d) {
        // value(0) gives a null pointer when the name is not in the list, so C4 must still be on
        // the left here.
        d.lstAll->setCurrentItem(d.lstAll->findItems("C4", Qt::MatchExactly).value(0));
        d.btnIns->click();
        QListWidgetItem* first = d.lstAll->findItems("C1", Qt::MatchExactly).value(0);
        d.lstAll->setCurrentItem(first);
        // Emitting the signal by hand spares the test from finding the item's place on the screen.
        emit d.lstAll->itemDoubleClicked(first);
    };
    EXPECT_EQ(Pick({}, [&](TfrmFieldList& d) {
                  chooseFourThenOne(d);
                  EXPECT_EQ(Items(d.lstSelect), QStringList({"C4", "C1"}));
                  d.btnSelect->click();
              }),
              QStringList({"C4", "C1"}));
    // C2 was chosen on entry and two more columns are moved, yet Exit drops the moves and the
    // caller's list stays C2.
    EXPECT_EQ(Pick({"C2"}, [&](TfrmFieldList& d) {
                  chooseFourThenOne(d);
                  d.btnExit->click();
              }),
              QStringList({"C2"}));
    // Del takes a chosen column back; everything chosen at once comes in column order.
    EXPECT_EQ(Pick({"C2"}, [&](TfrmFieldList& d) {
                  d.lstSelect->setCurrentRow(0);
                  QTest::keyClick(d.lstSelect, Qt::Key_Delete);
                  // A column taken back goes to the end of the left list, not to its old place, so
                  // C2 now follows C4. Choosing all keeps that order, which is why C2 is last in
                  // the result too.
                  EXPECT_EQ(Items(d.lstAll), QStringList({"C1", "Mixed", "C4", "C2"}));
                  d.btnDelAll->click();
                  d.btnInsAll->click();
                  d.btnSelect->click();
              }),
              QStringList({"C1", "Mixed", "C4", "C2"}));
}

TEST_F(ColumnPicker, KeepsItsSizeAndStateAndSavesThemOnErrorsToo)
{
    Pick({}, [](TfrmFieldList& d) {
        d.resize(500, 400);
        d.btnExit->click();
    });
    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\FIELDLIST", false));
    // The defaults differ from the expected values, so a value that was not written fails the
    // check instead of passing by chance.
    EXPECT_EQ(reg.GetInteger("WindowState", -1), 0);
    EXPECT_EQ(reg.GetInteger("Width", 0), 500);
    EXPECT_EQ(reg.GetInteger("Height", 0), 400);
    reg.CloseKey();
    Pick({}, [](TfrmFieldList& d) {
        EXPECT_EQ(d.width(), 500);
        d.btnExit->click();
    });

    // A failing column query shows no dialog and leaves the list alone.
    server.OnMatch("FROM ALL_TAB_COLUMNS").Fails(942, "ORA-00942: table or view does not exist");
    // ShowWindow is called directly, without a responder, because the exception has to come out
    // before there is a dialog to answer.
    QStringList list{"C1"};
    EXPECT_THROW(TfrmFieldList::ShowWindow(conn->Session(), "SCOTT", "T", list), std::exception);
    EXPECT_EQ(list, QStringList({"C1"}));
}

} // namespace
