// The directory editor, and through it the shared cycle of every object editor: opening through
// the dispatch table (one window per object, none for a missing one), compiling, reloading,
// the page-change and close questions, deleting and the script output.

#include "frames/editorfixture.h"
#include "frames/fdir.h"
#include "frames/zqdirsql.h"

#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DirectoryEditor : public EditorTest {
protected:
    void SetUp() override
    {
        // The rows are there before the base set-up runs. "Logs" is in mixed case and its path
        // holds a quote, so the tests built on it cover both the quoting of names and the reading
        // of such a path.
        server.Dictionary().Define("ALL_DIRECTORIES",
                                   "OWNER VARCHAR2(30), DIRECTORY_NAME VARCHAR2(30), DIRECTORY_PATH VARCHAR2(4000)",
                                   {{"SYS", "DATA_DIR", "/u01/data"}, {"SYS", "Logs", "/u01/it's"}});
        EditorTest::SetUp();
    }
    // Directories are opened with an empty schema, although the dictionary rows name SYS as owner.
    TfrmDir* Dir(const QString& name, TOpenMode mode = omDefine) { return Open<TfrmDir>(72, QString(), name, mode); }
};

TEST(DirectorySQL, CreateOrReplaceByStateWithTheQuoteDoubled)
{
    // The function appends to the list, so one list collects both scripts. True gives a plain
    // CREATE, false CREATE OR REPLACE. Oracle folds unquoted names to upper case, so N can stand
    // bare while n and Logs need double quotes.
    QStringList out;
    DirectoryCreateSQL("N", "P", true, out);
    DirectoryCreateSQL("n", "/a'b", false, out);
    EXPECT_EQ(out, QStringList({"CREATE DIRECTORY N", "AS 'P'", "/", "CREATE OR REPLACE DIRECTORY \"n\"", "AS '/a''b'", "/"}));
    EXPECT_EQ(DirectoryDropSQL("Logs"), "DROP DIRECTORY \"Logs\"");
}

TEST_F(DirectoryEditor, OpensOnceOnTheDefinitionPageAndNeverForAMissingObject)
{
    TfrmDir* dir = Dir("DATA_DIR", omSource);
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir->windowTitle(), "DIRECTORY - DATA_DIR @ ORCL");
    EXPECT_EQ(dir->pagObject->currentWidget(), dir->tabDefine) << "the open mode is ignored";
    EXPECT_EQ(dir->txtDir->text(), "/u01/data");
    EXPECT_FALSE(dir->Modified());
    EXPECT_FALSE(dir->pnlName->isEnabled());
    EXPECT_FALSE(dir->actCompile->isEnabled());
    EXPECT_TRUE(dir->actDelete->isEnabled());

    const int windows = Windows();
    // Null here means that no new window was made, not that opening failed; the unchanged window
    // count confirms it.
    EXPECT_EQ(Dir("DATA_DIR"), nullptr) << "the open window comes forward";
    EXPECT_EQ(Windows(), windows);

    DialogResponder r;
    r.Answer(IDOK);
    EXPECT_EQ(Dir("GONE"), nullptr);
    EXPECT_EQ(r.Asked(0).text, "无法读取定义信息。");
    EXPECT_EQ(Windows(), windows);

    // New windows never match each other.
    TfrmDir* a = Dir("");
    // An empty name is left out of the search for an open window, so the second call gets its own
    // editor and not null.
    TfrmDir* b = Dir("");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->windowTitle(), "DIRECTORY - 新建");
    EXPECT_TRUE(a->pnlName->isEnabled());
    EXPECT_FALSE(a->pagObject->isTabVisible(a->pagObject->indexOf(a->tabSource)));
    EXPECT_FALSE(a->actDelete->isEnabled());
}

TEST_F(DirectoryEditor, NewDirectoryCompilesAndBecomesTheExistingOne)
{
    TfrmDir* dir = Dir("");
    ASSERT_NE(dir, nullptr);
    {
        DialogResponder r;
        r.Answer(IDOK);
        // Compile() reports the missing entry in a message and then leaves by EAbort, so nothing
        // reaches the server. The name is checked before the path, which is why the second attempt
        // gets the other message.
        EXPECT_THROW(dir->Compile(), EAbort);
        EXPECT_EQ(r.Asked(0).text, "请输入名称。");
    }
    dir->txtName->setText("NEW_DIR");
    {
        DialogResponder r;
        r.Answer(IDOK);
        EXPECT_THROW(dir->Compile(), EAbort);
        EXPECT_EQ(r.Asked(0).text, "请输入外部目录名。");
        // Focus can be tested only in an active window, and a test run may not have one.
        EXPECT_TRUE(dir->txtDir->hasFocus() || !dir->isActiveWindow());
    }
    EXPECT_TRUE(Ran().isEmpty());
    dir->txtDir->setText("/tmp/x'y");
    // Added by hand before compiling, so that reading the directory again after the CREATE finds
    // it.
    server.Dictionary().AddRows("ALL_DIRECTORIES", {{"SYS", "NEW_DIR", "/tmp/x'y"}});
    dir->Compile();
    EXPECT_EQ(Ran(), QStringList({"CREATE DIRECTORY NEW_DIR\nAS '/tmp/x''y'"}));
    EXPECT_FALSE(dir->IsNew());
    EXPECT_FALSE(dir->Modified());
    EXPECT_EQ(dir->windowTitle(), "DIRECTORY - NEW_DIR @ ORCL");

    // The existing directory is re-pointed in one statement.
    server.ClearJournal();
    dir->txtDir->setText("/tmp/z");
    EXPECT_TRUE(dir->Modified());
    EXPECT_TRUE(dir->actCompile->isEnabled());
    dir->Compile();
    EXPECT_EQ(Ran(), QStringList({"CREATE OR REPLACE DIRECTORY NEW_DIR\nAS '/tmp/z'"}));
}

TEST_F(DirectoryEditor, QuestionsBeforeChangesAreLost)
{
    TfrmDir* dir = Dir("DATA_DIR");
    ASSERT_NE(dir, nullptr);
    dir->txtDir->setText("/elsewhere");
    {
        // Reload: No keeps the edit, Yes reads the directory again.
        DialogResponder r;
        // One responder serves both reloads: the first uses No, the second Yes.
        r.Answer(IDNO).Answer(IDYES);
        dir->Reload();
        EXPECT_EQ(dir->txtDir->text(), "/elsewhere");
        dir->Reload();
        EXPECT_EQ(r.Asked(0).text, "取消所有变更吗？");
        EXPECT_EQ(dir->txtDir->text(), "/u01/data");
        EXPECT_FALSE(dir->Modified());
    }
    dir->txtDir->setText("/elsewhere");
    {
        // Page change: Cancel stays; No discards and shows the source of the directory as read.
        DialogResponder r;
        r.Answer(IDCANCEL).Answer(IDNO);
        // The question comes up inside this call. After Cancel the editor is back on the
        // definition page, with the edit still there.
        dir->pagObject->setCurrentWidget(dir->tabSource);
        EXPECT_EQ(dir->pagObject->currentWidget(), dir->tabDefine);
        EXPECT_TRUE(dir->Modified());
        dir->pagObject->setCurrentWidget(dir->tabSource);
        EXPECT_EQ(r.Asked(0).text, "当前信息已被改变，需要重新编译吗？");
        EXPECT_EQ(dir->pagObject->currentWidget(), dir->tabSource);
        // Built from the path as read, /u01/data, and not from the discarded /elsewhere.
        EXPECT_EQ(dir->txtSource->text(), "CREATE OR REPLACE DIRECTORY DATA_DIR\nAS '/u01/data'\n/");
        EXPECT_FALSE(dir->Modified());
        EXPECT_TRUE(dir->actCompile->isEnabled()) << "the source page always compiles";
    }
    // Close: Cancel keeps the window, No closes it without DDL.
    dir->txtSource->setText("CREATE OR REPLACE DIRECTORY DATA_DIR AS '/b'");
    {
        DialogResponder r;
        r.Answer(IDCANCEL).Answer(IDNO);
        EXPECT_FALSE(dir->close());
        EXPECT_TRUE(dir->close());
    }
    EXPECT_TRUE(Ran().isEmpty());
}

TEST_F(DirectoryEditor, PageChangeWithYesCompilesAndStaysWhenTheCompileFails)
{
    TfrmDir* dir = Dir("DATA_DIR");
    ASSERT_NE(dir, nullptr);
    dir->txtDir->clear();
    DialogResponder r;
    // Yes answers the question about compiling, OK the message about the empty path that the
    // compile then raises. As the compile failed, the page does not change and the edit is kept.
    r.Answer(IDYES).Answer(IDOK);
    dir->pagObject->setCurrentWidget(dir->tabGrant);
    EXPECT_EQ(r.Asked(1).text, "请输入外部目录名。");
    EXPECT_EQ(dir->pagObject->currentWidget(), dir->tabDefine);
    EXPECT_TRUE(dir->Modified());
}

TEST_F(DirectoryEditor, DeleteAsksDropsAndCloses)
{
    TfrmDir* dir = Dir("Logs");
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir->txtDir->text(), "/u01/it's");
    const int windows = Windows();
    {
        // The inner scope ends this responder before the next one is created, so the numbering of
        // the questions starts again at 0.
        DialogResponder r;
        r.Answer(IDNO);
        dir->actDeleteExecute();
        EXPECT_EQ(r.Asked(0).text, "删除对象？");
        EXPECT_EQ(r.Asked(0).defaultButton, IDNO);
    }
    EXPECT_TRUE(Ran().isEmpty());
    DialogResponder r;
    r.Answer(IDYES).Answer(IDOK);
    dir->actDeleteExecute();
    EXPECT_EQ(r.Asked(1).text, "对象已经被删除。");
    EXPECT_EQ(Ran(), QStringList({"DROP DIRECTORY \"Logs\""}));
    EXPECT_EQ(Windows(), windows - 1);
}

TEST_F(DirectoryEditor, ScriptOutputWritesTheCreateOrNothing)
{
    // No editor is opened in this test, so the logon has to be done here.
    Logon();
    EXPECT_EQ(Script(72, "", "DATA_DIR"), "CREATE OR REPLACE DIRECTORY DATA_DIR\r\nAS '/u01/data'\r\n/\r\n");
    EXPECT_EQ(Script(72, "", "GONE"), "");
    EXPECT_EQ(Windows(), 1) << "only the connection window: the hidden instance is gone";
}

TEST_F(DirectoryEditor, WindowSizeIsKeptUnderItsOwnKey)
{
    TfrmDir* dir = Dir("DATA_DIR");
    ASSERT_NE(dir, nullptr);
    // The frame is what the user drags.
    QWidget* frame = dir->parentWidget();
    // The frame is larger than the editor by its borders and title, and this difference is added
    // to the target. For example, a 640x480 frame around a 632x450 editor becomes 563x363, which
    // leaves 555x333 inside.
    frame->resize(frame->size() + QSize(555, 333) - dir->size());
    ASSERT_EQ(dir->size(), QSize(555, 333));
    ASSERT_TRUE(dir->close());
    // A closed window is deleted by a deferred event, and no event loop is running here to deliver
    // it. Sending it now finishes the old window before the registry is read and the editor opened
    // again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\DIR", false));
    EXPECT_EQ(reg.GetInteger("Width", 0), 555);
    EXPECT_EQ(reg.GetInteger("Height", 0), 333);
    TfrmDir* again = Dir("DATA_DIR");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->size(), QSize(555, 333));
}

TEST_F(DirectoryEditor, AMaximizedWindowKeepsNoSize)
{
    TfrmDir* dir = Dir("DATA_DIR");
    ASSERT_NE(dir, nullptr);
    dir->parentWidget()->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(dir->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TzqRegistry reg;
    // The key may exist for other reasons; what must be missing is the width. Storing it would
    // make the next window open at the maximized size.
    EXPECT_FALSE(reg.OpenKey(kRegRoot + "\\GUI\\DIR", false) && reg.ValueExists("Width"));
}

} // namespace
