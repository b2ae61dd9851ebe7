#pragma once
// The main window on the scripted test server, for the window tests of the frames and dialogs:
// a current client, an empty object list for the connection window to show when it becomes
// active, and connection windows logged on as SCOTT @ ORCL.

#include "app/fmain.h"
#include "app/zqforms.h"
#include "core/zqclient.h"
#include "objects/fobject.h"
#include "support/testserver.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class FrameWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OciClientVersion = 1102000000;
        server.OnMatch("^SELECT OBJECT_TYPE, OBJECT_NAME").Returns(
            "OBJECT_TYPE VARCHAR2(19), OBJECT_NAME VARCHAR2(128), OWNER VARCHAR2(30), TYPE VARCHAR2(19), "
            "STATUS VARCHAR2(1), CREATED DATE, LAST_DDL_TIME DATE");
        main = std::make_unique<TfrmMain>();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    void TearDown() override
    {
        // Nothing asks about unsaved changes when the windows go.
        for (QWidget* w : main->ChildWindows())
            if (auto* form = dynamic_cast<TzqForm*>(w))
                form->SetModified(false);
        main.reset();
        OciClientVersion = 0;
    }
    // A new logon to a server of that version.
    TfrmObject* Logon(const QString& version = QStringLiteral("11.2.0.1.0"))
    {
        server.SetVersion(version);
        return new TfrmObject(QStringLiteral("ORCL"), QStringLiteral("scott"), QStringLiteral("tiger"), 0);
    }

    zqtest::TestServer server;
    std::unique_ptr<TfrmMain> main;
};
