// The main window's actions that the windows' folders declare: every entry the menus' and bars'
// order names is declared, has a handler and stands where its folder says, and a misspelt or
// misplaced name is reported.

#include "main/fmain.h"

#include "app/shownmain.h"
#include "app/zqmainaction.h"

#include <gtest/gtest.h>

// Checks the tables behind the main window's actions, once against the built window and once as
// plain data. The fixture test walks the declarations and looks up the real QAction and the real
// widget for each. The table test hands MainActionProblems copies of the tables that are broken in
// one way at a time. Both read an empty list as agreement, so the problem texts and their sequence
// are part of what is tested.
class MainActions : public ShownMainWindow {};

TEST_F(MainActions, EveryNameTheOrderGivesIsDeclaredAndStandsInItsPlaces)
{
    EXPECT_EQ(MainActionProblems(MainActionOrder(), MainActionDefs()), QStringList());
    for (const TzqMainActionDef& d : MainActionDefs()) {
        QAction* action = A(qPrintable(d.Name));
        // A null action must end the test here, because the next lines dereference it.
        ASSERT_NE(action, nullptr) << qPrintable(d.Name);
        EXPECT_TRUE(action->property("zqRuns").toBool()) << qPrintable(d.Name) << " has its handler";
        for (const QString& place : d.Places) {
            const QWidget* widget = main->findChild<QWidget*>(place);
            ASSERT_NE(widget, nullptr) << qPrintable(place) << " is a menu or bar of the main window";
            EXPECT_TRUE(widget->actions().contains(action)) << qPrintable(d.Name) << " in " << qPrintable(place);
        }
    }
}

TEST(MainActionTables, AMisspeltMissingOrMisplacedActionIsReported)
{
    // The program's own tables with one name misspelt in the order.
    QList<TzqMainActionPlace> order = MainActionOrder();
    // The loop takes the places by reference so that the local copy changes. The name must stand
    // in mnuAdmin's list: indexOf gives -1 otherwise, and replace needs a valid index.
    for (TzqMainActionPlace& place : order)
        if (place.Place == "mnuAdmin")
            place.Names.replace(place.Names.indexOf("actAdminUser"), "actAdminUsr");
    // One misspelling gives two problems: the order names an unknown action, and the declared one
    // now stands in pnlAdmin alone although it claims both places.
    EXPECT_EQ(MainActionProblems(order, MainActionDefs()),
              QStringList({"actAdminUsr of mnuAdmin: no such action declared",
                           "actAdminUser: declared in mnuAdmin,pnlAdmin but ordered in pnlAdmin"}));

    // A small pair of tables that agree, and each way of breaking them.
    const QList<TzqMainActionPlace> goodOrder = {{"mnuX", {"actA", "-", "actB"}}, {"pnlX", {"actA"}}};
    const auto handler = [] {};
    // actA declares pnlX before mnuX while the order lists mnuX first. The pair still has to
    // agree, so the sequence of places carries no meaning.
    const QList<TzqMainActionDef> goodDefs = {{.Name = "actA", .Places = {"pnlX", "mnuX"}, .Handler = handler},
                                              {.Name = "actB", .Places = {"mnuX"}, .Handler = handler}};
    // Each case below starts from this pair, so a fault in it would make their results worthless.
    ASSERT_EQ(MainActionProblems(goodOrder, goodDefs), QStringList());
    struct Case {
        const char* what;
        std::function<void(QList<TzqMainActionPlace>&, QList<TzqMainActionDef>&)> broken;
        QStringList problems;
    };
    // In the expected texts the declared places keep the sequence of the declaration and the
    // ordered places that of the order, as in "declared in pnlX,mnuX but ordered in mnuX".
    const Case cases[] = {
        {"misspelt in the order", [](auto& o, auto&) { o[1].Names[0] = "acta"; },
         {"acta of pnlX: no such action declared", "actA: declared in pnlX,mnuX but ordered in mnuX"}},
        {"not declared", [](auto&, auto& d) { d.removeAt(1); }, {"actB of mnuX: no such action declared"}},
        {"no handler", [](auto&, auto& d) { d[1].Handler = nullptr; }, {"actB: no handler"}},
        {"no place", [](auto&, auto& d) { d[1].Places.clear(); }, {"actB: no place"}},
        {"declared on a bar the order leaves it off", [](auto&, auto& d) { d[1].Places << "pnlX"; },
         {"actB: declared in mnuX,pnlX but ordered in mnuX"}},
        {"declared nowhere the order puts it", [](auto&, auto& d) { d[0].Places = {"mnuY"}; },
         {"actA: declared in mnuY but ordered in mnuX,pnlX"}},
        {"declared but never ordered",
         [handler](auto&, auto& d) { d.append({.Name = "actC", .Places = {"mnuX"}, .Handler = handler}); },
         {"actC: declared in mnuX but ordered in none"}},
    };
    for (const Case& c : cases) {
        // Fresh copies for each case, since the lambdas change them in place and one break must
        // not reach the next.
        QList<TzqMainActionPlace> o = goodOrder;
        QList<TzqMainActionDef> d = goodDefs;
        c.broken(o, d);
        EXPECT_EQ(MainActionProblems(o, d), c.problems) << c.what;
    }
}
