/*
 * Saves the position, size and state of windows under a registry key and loads them into other
 * windows, checking what is stored and what comes back. The part flags choose what takes part, and
 * they must be given to both the save and the load. Some tests use the overloads that take a key
 * name; others open the key themselves and pass the registry object, so that they can read or
 * write single values. Loading also corrects bounds that would leave a top-level window partly off
 * the screen.
 */
#include "app/zqplacement.h"

#include "core/zqreg.h"
#include "support/zqtest.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The tests share this one key. NoKeyMovesNoWindow needs it to be absent when it starts.
const QString kKey = kRegRoot + QStringLiteral("\\GUI\\PLACEMENT");

TEST(Placement, ANormalWindowComesBackWhereItWas)
{
    QWidget saved;
    saved.setGeometry(40, 30, 500, 320);
    SavePlacement(&saved, kKey, ppPosition | ppSize);
    zqtest::ReloadRegistry();

    QWidget window;
    // Starts with a different size, so 500 by 320 can only have come from the saved values.
    window.resize(200, 100);
    LoadPlacement(&window, kKey, ppPosition | ppSize);
    EXPECT_EQ(window.pos(), QPoint(40, 30));
    EXPECT_EQ(window.size(), QSize(500, 320));

    // Only the size asked for: the window stays where it is.
    QWidget sized;
    sized.move(7, 8);
    LoadPlacement(&sized, kKey, ppSize);
    EXPECT_EQ(sized.pos(), QPoint(7, 8));
    EXPECT_EQ(sized.size(), QSize(500, 320));
}

TEST(Placement, ASavedPositionOffTheScreenComesBackWholeOnIt)
{
    // The available area leaves out panels and docks, so a window must fit inside what the desktop
    // leaves free.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* name;
        QRect saved;
    } cases[] = {
        {"beyond the right and bottom edges", QRect(area.right() + 200, area.bottom() - 10, 300, 200)},
        {"above and left of the screen", QRect(area.left() - 5000, area.top() - 300, 300, 200)},
        {"larger than the screen", QRect(area.left() + 50, area.top() + 50, area.width() + 400, area.height() + 300)},
    };
    // The windows open from a shown one, whose frame tells theirs before they show.
    QWidget main;
    main.show();
    for (const auto& c : cases) {
        QWidget saved;
        saved.setGeometry(c.saved);
        SavePlacement(&saved, kKey, ppPosition | ppSize);
        // Qt::Window makes this a top-level window although it has a parent. Without the flag it
        // would be a plain child with coordinates relative to main.
        QWidget window(&main, Qt::Window);
        LoadPlacement(&window, kKey, ppPosition | ppSize);
        // The frame geometry includes title bar and borders, so the whole window has to fit. It is
        // checked again after show, when the window system has given the window its real frame.
        EXPECT_TRUE(area.contains(window.frameGeometry())) << c.name;
        window.show();
        EXPECT_TRUE(area.contains(window.frameGeometry())) << c.name << ", shown";

        // A window inside another stands where its saved position says.
        QWidget parent;
        // A plain child is not moved onto the screen: even the position 5000 to the left of it
        // must come back unchanged.
        auto* inner = new QWidget(&parent);
        LoadPlacement(inner, kKey, ppPosition | ppSize);
        EXPECT_EQ(inner->geometry(), c.saved) << c.name;
    }
}

TEST(Placement, NoKeyMovesNoWindow)
{
    QWidget window;
    window.resize(200, 100);
    LoadPlacement(&window, kKey, ppPosition | ppSize);
    EXPECT_FALSE(window.testAttribute(Qt::WA_Moved)) << "placed by the window system, as before";
    EXPECT_EQ(window.size(), QSize(200, 100));
    EXPECT_FALSE(TzqRegistry().KeyExists(kKey)) << "loading creates no key";
}

// WindowState is 0 for normal, 1 for minimised and 2 for maximised. A window that is both counts
// as 2, unless ppMinimizedFirst turns it into 1. With ppState or ppNormalOnly the bounds are
// written for a normal window only, and ppNormalOnly writes no state.
TEST(Placement, TheStateIsKeptAndTheBoundsOnlyOfANormalWindow)
{
    const Qt::WindowStates both = Qt::WindowMinimized | Qt::WindowMaximized;
    const struct {
        Qt::WindowStates state;
        TPlacementParts parts;
        int written; // "WindowState", -1 for none
        bool bounds;
    } cases[] = {
        {Qt::WindowNoState, ppState, 0, true},
        {Qt::WindowMaximized, ppState, 2, false},
        {Qt::WindowMinimized, ppState, 1, false},
        {both, ppState, 2, false},
        {both, ppState | ppMinimizedFirst, 1, false},
        {Qt::WindowMaximized, ppState | ppMinimizedFirst, 2, false},
        {Qt::WindowMaximized, ppNormalOnly, -1, false},
        {Qt::WindowNoState, ppNormalOnly, -1, true},
        // Without a rule a maximised dialog keeps its bounds as they are.
        {Qt::WindowMaximized, {}, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << int(c.state) << ", parts " << int(c.parts));
        QWidget window;
        window.setGeometry(40, 30, 500, 320);
        window.setWindowState(c.state);
        TzqRegistry reg;
        // The key is removed for each row, so values left by the row before cannot pass for new
        // ones.
        reg.DeleteKey(kKey);
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        // The result tells whether the bounds were written, and the presence of Left and the value
        // of Height must agree with it.
        EXPECT_EQ(SavePlacement(&window, reg, c.parts | ppPosition | ppSize), c.bounds);
        EXPECT_EQ(reg.GetInteger(QStringLiteral("WindowState"), -1), c.written);
        EXPECT_EQ(reg.ValueExists(QStringLiteral("Left")), c.bounds);
        EXPECT_EQ(reg.GetInteger(QStringLiteral("Height"), -1), c.bounds ? 320 : -1);
        reg.CloseKey();
    }
}

// The values are written by hand because a save with ppState stores no bounds for a maximised
// window, and here the state must meet bounds that exist.
TEST(Placement, AMaximisedWindowOpensMaximisedAndAMinimisedOneNormal)
{
    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteInteger(QStringLiteral("Left"), 40);
    reg.WriteInteger(QStringLiteral("Top"), 30);
    reg.WriteInteger(QStringLiteral("Width"), 500);
    reg.WriteInteger(QStringLiteral("Height"), 320);

    reg.WriteInteger(QStringLiteral("WindowState"), 2);
    QWidget maximised;
    maximised.resize(200, 100);
    EXPECT_TRUE(LoadPlacement(&maximised, reg, ppState | ppPosition | ppSize));
    EXPECT_TRUE(maximised.isMaximized());
    EXPECT_EQ(maximised.size(), QSize(200, 100)) << "a maximised window takes no bounds";

    reg.WriteInteger(QStringLiteral("WindowState"), 1);
    QWidget minimised;
    // False here does not mean failure, as position and size are still applied. The call returned
    // true for the maximised window, and state 1 opens as a normal one.
    EXPECT_FALSE(LoadPlacement(&minimised, reg, ppState | ppPosition | ppSize));
    EXPECT_EQ(minimised.windowState(), Qt::WindowNoState);
    EXPECT_EQ(minimised.pos(), QPoint(40, 30));
    EXPECT_EQ(minimised.size(), QSize(500, 320));
}

} // namespace
