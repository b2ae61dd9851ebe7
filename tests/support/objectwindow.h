#pragma once
// A main window with one connection window (scott @ ORCL) whose object list shows the rows a test
// adds, the options fresh and the Excel folder a temporary one.

#include "main/fmain.h"
#include "controls/zqlistview.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "objects/fobject.h"
#include "support/dialogresponder.h"
#include "support/testserver.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace zqtest {

// Answers the next dialog, a file dialog, with file; its proposal goes to proposed.
inline void AnswerSaveDialog(DialogResponder& r, const QString& file, QString* proposed = nullptr)
{
    r.AnswerWith([=](QDialog& d) {
        auto& f = static_cast<QFileDialog&>(d);
        if (proposed)
            *proposed = f.selectedFiles().value(0);
        f.selectFile(file);
        d.accept();
    });
}

// Shows a main window and makes it the active one, with the options as a fresh installation has
// them (the test run's temporary folder kept).
inline void StartMainWindow(std::unique_ptr<TfrmMain>& main)
{
    main = std::make_unique<TfrmMain>();
    main->show();
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    const QString tempDir = zqOption.TempDir;
    zqOption = TzqOption();
    zqOption.TempDir = tempDir;
}

class ObjectWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OciClientVersion = 1902000000;
        server.Dictionary().User("SCOTT");
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(main));
        zqOption.ExcelDir = dir.path();
        zqOption.ExcelExt = ".XLSX";
        w = new TfrmObject("ORCL", "scott", "tiger", 0);
        TzqListView* list = w->lstObject;
        list->Clear();
        list->ClearColumns();
        for (const char* c : {"名称", "所有者", "类型"})
            list->AddColumn(c);
    }
    void TearDown() override
    {
        OciClientVersion = 0;
        zqOption = TzqOption();
    }
    // A row of the object list: name, owner, type text and type code.
    void AddRow(const QString& name, const QString& owner, const QString& type, int code)
    {
        w->lstObject->AddItem(name, {owner, type}, code);
    }

    QTemporaryDir dir;
    TestServer server;
    std::unique_ptr<TfrmMain> main;
    TfrmObject* w = nullptr;
};

} // namespace zqtest
