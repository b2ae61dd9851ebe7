#pragma once
// The main window shown and active on the scripted test server, so that keys and focus behave as
// for a user.

#include "main/fmain.h"
#include "support/testserver.h"
#include "support/zqtest.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class ShownMainWindow : public ::testing::Test {
protected:
    void SetUp() override { ShowMain(); }
    // A new main window, shown and active (also after a dialog took the activation).
    void ShowMain()
    {
        main = std::make_unique<TfrmMain>();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        Activate();
    }
    void Activate() { ASSERT_TRUE(zqtest::ActivateWindow(main.get())); }
    QAction* A(const char* name) const { return main->Action(name); }

    zqtest::TestServer server;
    std::unique_ptr<TfrmMain> main;
};
