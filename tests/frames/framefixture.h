#pragma once
// The host of the frame and DDL window tests: the main window and one connection window on the
// scripted test server; the options come back as they were after each test.

#include "main/fmain.h"
#include "app/zqforms.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "objects/fobject.h"
#include "support/dialogresponder.h"
#include "support/testserver.h"
#include "support/zqtest.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedOption = zqOption;
        OciClientVersion = 1902000000;
        main = std::make_unique<TfrmMain>();
        ASSERT_NO_FATAL_FAILURE(zqtest::ShowMainWindow(*main));
    }
    void TearDown() override
    {
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OciClientVersion = 0;
        zqOption = savedOption;
    }
    TfrmObject* Logon()
    {
        if (!connection) {
            // The object list of the connection window, filled when its event loop runs.
            server.OnMatch("^SELECT OBJECT_TYPE, OBJECT_NAME \\|\\|")
                .Returns("OBJECT_TYPE VARCHAR2(19), OBJECT_NAME VARCHAR2(128), OWNER VARCHAR2(30), "
                         "OBJECT_TYPE VARCHAR2(19), STATUS VARCHAR2(1), CREATED DATE, LAST_DDL_TIME DATE");
            connection = new TfrmObject("ORCL", "scott", "tiger", 0);
            // The list fills shortly after the logon: done before a test reads the journal.
            const auto listed = [this] {
                return !server.Statements().filter("SELECT OBJECT_TYPE, OBJECT_NAME ||").isEmpty();
            };
            (void)QTest::qWaitFor(listed, 2000);
        }
        return connection;
    }

    zqtest::TestServer server;
    std::unique_ptr<TfrmMain> main;
    TfrmObject* connection = nullptr;
    TzqOption savedOption;
};

// Answers the next dialog, a file dialog, with file; proposed receives the name it offered.
inline void AnswerFileDialog(DialogResponder& r, const QString& file, QString* proposed = nullptr)
{
    r.AnswerWith([file, proposed](QDialog& d) {
        auto& dialog = static_cast<QFileDialog&>(d);
        if (proposed)
            *proposed = dialog.selectedFiles().value(0);
        dialog.selectFile(file);
        d.accept();
    });
}

// An editor of an object type holding one frame; its reload (WM_RELOAD) runs OnReload.
template <class Frame>
class FrameHost : public TzqForm {
public:
    FrameHost(TfrmObject* owner, int objType) : TzqForm(owner->Session())
    {
        SetObjType(objType);
        frame = new Frame(this);
        (new QVBoxLayout(this))->addWidget(frame);
        CreateTaskButton();
        setWindowTitle("TEST");
        Loaded();
        resize(800, 500);
    }
    void Reload() override
    {
        ++reloads;
        if (OnReload)
            OnReload();
    }
    Frame* frame;
    std::function<void()> OnReload;
    int reloads = 0;
};
