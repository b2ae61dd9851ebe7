// The recycle-bin window on the scripted test server: what it lists with and without DBA standing,
// the statements it sends, its messages, and its end with its connection.

#include "main/fdustbox.h"

#include "app/shownmain.h"
#include "app/zqdialogs.h"
#include "controls/zqlistview.h"
#include "controls/zqdbname.h"
#include "core/zqclient.h"
#include "core/zqreg.h"
#include "objects/fobject.h"
#include "support/dialogresponder.h"
#include "support/zqtest.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// The order here must be that of the select list, because the rows below are given by position:
// value 1 is OWNER, value 9 CAN_UNDROP, value 11 SPACE.
const QString kColumns = "ORIGINAL_NAME VARCHAR2(32), OWNER VARCHAR2(30), OBJECT_NAME VARCHAR2(30), "
                         "OPERATION VARCHAR2(9), TYPE VARCHAR2(25), TS_NAME VARCHAR2(30), CREATETIME VARCHAR2(19), "
                         "DROPTIME VARCHAR2(19), PARTITION_NAME VARCHAR2(32), CAN_UNDROP VARCHAR2(3), "
                         "CAN_PURGE VARCHAR2(3), SPACE NUMBER";

// Two tables whose names differ just in letter case, with an index between them, show quoting and
// the passing over of what can't be restored. The empty owner is what the query on the user's own
// bin returns.
const std::vector<QVariantList> kRows = {
    {"EMP", "", "BIN$a1==$0", "DROP", "TABLE", "USERS", "2020-01-01:10:00:00", "2020-02-01:10:00:00", QVariant(), "YES", "YES", 8},
    {"EMP_IX", "", "BIN$b2==$0", "DROP", "INDEX", "USERS", "2020-01-01:10:00:00", "2020-02-01:10:00:00", QVariant(), "NO", "YES", 8},
    {"emp", "", "BIN$c3==$0", "DROP", "TABLE", "USERS", "2020-01-03:10:00:00", "2020-02-03:10:00:00", QVariant(), "YES", "YES", 16},
};

// Scripts the server before the base SetUp runs, so that the dictionary queries of the connections
// opened later find their answers. Tests add the answer for the bin itself before they call Open.
class DustBox : public ShownMainWindow {
protected:
    void SetUp() override
    {
        // This version is a global of the client layer; TearDown sets it back to 0 so that the
        // next test does not start with it.
        OciClientVersion = 1902000000;
        server.SetVersion("10.2.0.4.0");
        server.Dictionary().User("SCOTT");
        // The login user's objects, which the tree lists: none.
        server.OnMatch("^SELECT OBJECT_TYPE, OBJECT_NAME")
            .Returns("OBJECT_TYPE VARCHAR2(30), OBJECT_NAME VARCHAR2(30), OWNER VARCHAR2(30), T VARCHAR2(30), "
                     "STATUS VARCHAR2(1), CREATED DATE, LAST_DDL DATE");
        ShownMainWindow::SetUp();
    }
    void TearDown() override { OciClientVersion = 0; }

    // Connects as SCOTT, then opens the bin from the menu action. The journal is cleared between
    // the two, so Sent() shows what the window itself asked. The result is null when another kind
    // of window is active, and each call points w at the new connection.
    TfrmDustBox* Open()
    {
        w = new TfrmObject("ORCL", "scott", "tiger", 0);
        server.ClearJournal();
        A("actAdminDustBox")->trigger();
        return qobject_cast<TfrmDustBox*>(main->mdiArea->activeSubWindow()->widget());
    }
    // Keeps the statements that begin with start, in the order sent, so a test can check the
    // number of statements as well as their text.
    QStringList Sent(const QString& start) const
    {
        QStringList out;
        for (const QString& s : server.Statements())
            if (s.startsWith(start))
                out << s;
        return out;
    }
    // A subItem of -1 means the caption, which is the first column; 0 is the second. With twelve
    // columns the last one, SPACE, is subItem 10.
    static QStringList Column(const TzqListView* list, int subItem)
    {
        QStringList values;
        for (int i = 0; i < list->Count(); ++i)
            values << (subItem < 0 ? list->Item(i).Caption : list->Item(i).SubItems.value(subItem));
        return values;
    }

    TfrmObject* w = nullptr;
};

TEST_F(DustBox, TheUsersBinIsListedRestoredAndPurged)
{
    // The closing $ ties the answer to a statement that ends with this view, so a WHERE or ORDER
    // BY added to the query would no longer match.
    server.OnMatch("FROM USER_RECYCLEBIN$").Returns(kColumns, kRows);
    TfrmDustBox* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "回收站 - SCOTT @ ORCL");
    EXPECT_EQ(Sent("SELECT ORIGINAL_NAME"),
              QStringList({"SELECT ORIGINAL_NAME, '' OWNER, OBJECT_NAME, OPERATION, TYPE, TS_NAME, CREATETIME, DROPTIME, "
                           "PARTITION_NAME, CAN_UNDROP, CAN_PURGE, SPACE FROM USER_RECYCLEBIN"}));
    TzqListView* list = f->lstDustBox;
    EXPECT_EQ(list->ColumnCount(), 12);
    EXPECT_EQ(Column(list, -1), QStringList({"EMP", "EMP_IX", "emp"}));
    EXPECT_EQ(Column(list, 0), QStringList({"SCOTT", "SCOTT", "SCOTT"})) << "an empty owner is the user";
    EXPECT_EQ(list->Item(1).ImageIndex, 46);
    EXPECT_EQ(list->Item(2).SubItems.value(10), "16");

    // Restore: the selection holds a table first; the index is passed over.
    for (int i = 0; i < 3; ++i)
        list->SetSelected(i, true);
    EXPECT_TRUE(f->actFlashBack->isEnabled());
    server.ClearJournal();
    // Asked() counts over the whole test: 0 and 1 belong to the restore, 2 and 3 to the purge, 4
    // to the purge answered No, 5 and 6 to the emptying.
    DialogResponder r;
    r.Answer(IDYES).Answer(IDOK);
    f->actFlashBack->trigger();
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(0).text, "还原对象吗？");
    // No is the default button, so pressing Enter at once restores nothing.
    EXPECT_EQ(r.Asked(0).defaultButton, IDNO);
    EXPECT_EQ(r.Asked(1).text, "对象已经被还原。");
    // Restoring goes by the original name. Oracle folds an unquoted emp to EMP, so without the
    // quotes the second statement would name the other table.
    EXPECT_EQ(Sent("FLASHBACK"), QStringList({"FLASHBACK TABLE SCOTT.EMP TO BEFORE DROP",
                                              "FLASHBACK TABLE SCOTT.\"emp\" TO BEFORE DROP"}));
    // The list has been filled anew, so the rows are selected again before the purge instead of
    // relying on the old selection.
    EXPECT_EQ(Sent("SELECT ORIGINAL_NAME").size(), 1) << "the list is read again";

    // Purge: tables and indexes, by their recycle-bin names.
    for (int i = 0; i < 3; ++i)
        list->SetSelected(i, true);
    server.ClearJournal();
    r.Answer(IDYES).Answer(IDOK);
    f->actPurge->trigger();
    EXPECT_EQ(r.Asked(2).text, "把对象从回收站删除吗？");
    EXPECT_EQ(r.Asked(3).text, "对象已经被删除。");
    // The original name would not tell two dropped objects of one name apart; the bin name does.
    // It contains = and needs quotes in each statement.
    EXPECT_EQ(Sent("PURGE"), QStringList({"PURGE TABLE SCOTT.\"BIN$a1==$0\"", "PURGE INDEX SCOTT.\"BIN$b2==$0\"",
                                          "PURGE TABLE SCOTT.\"BIN$c3==$0\""}));

    // No restores nothing; an index first offers no restore.
    server.ClearJournal();
    list->clearSelection();
    list->SetSelected(1, true);
    EXPECT_FALSE(f->actFlashBack->isEnabled());
    EXPECT_TRUE(f->actPurge->isEnabled());
    r.Answer(IDNO);
    f->actPurge->trigger();
    // The journal was cleared before the question, so an empty one shows that No sends no purge
    // and reads no list again.
    EXPECT_TRUE(server.Statements().isEmpty());

    // Emptying the bin without DBA standing empties the user's own.
    r.Answer(IDYES).Answer(IDOK);
    f->actAllPurge->trigger();
    EXPECT_EQ(r.Asked(5).text, "清空回收站所有对象,确定吗？");
    EXPECT_EQ(Sent("PURGE"), QStringList({"PURGE RECYCLEBIN"}));
    EXPECT_EQ(r.Asked(6).text, "对象已经被删除。");
}

TEST_F(DustBox, WithDBAStandingTheWholeDatabasesBinIsListedAndEmptied)
{
    // The standing is set before the window opens, because the opening query already chooses
    // between the two views.
    server.SetDba(true);
    std::vector<QVariantList> rows = kRows;
    // One row gets an owner of its own, to show that a given owner stays while an empty one is
    // replaced by the user.
    rows[0][1] = "HR";
    server.OnMatch("FROM DBA_RECYCLEBIN$").Returns(kColumns, rows);
    TfrmDustBox* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Sent("SELECT ORIGINAL_NAME"),
              QStringList({"SELECT ORIGINAL_NAME, OWNER, OBJECT_NAME, OPERATION, TYPE, TS_NAME, CREATETIME, DROPTIME, "
                           "PARTITION_NAME, CAN_UNDROP, CAN_PURGE, SPACE FROM DBA_RECYCLEBIN"}));
    EXPECT_EQ(f->lstDustBox->Item(0).SubItems.value(0), "HR");

    // A refusal shows, and no closing message follows it.
    server.On("PURGE DBA_RECYCLEBIN").Fails(1031, "insufficient privileges");
    // Clearing after the opening leaves just the refused purge in the journal; the last check then
    // shows that a failure does not read the list again.
    server.ClearJournal();
    DialogResponder r;
    r.Answer(IDYES).Answer(IDOK);
    f->actAllPurge->trigger();
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(0).text, "清空整个数据库的回收站(所有用户的对象),确定吗？");
    EXPECT_TRUE(r.Asked(1).text.contains("ORA-01031")) << r.Asked(1).text.toStdString();
    EXPECT_EQ(Sent("PURGE"), QStringList({"PURGE DBA_RECYCLEBIN"}));
    EXPECT_TRUE(Sent("SELECT ORIGINAL_NAME").isEmpty());
}

TEST_F(DustBox, WithoutPrivilegesTheRowsReadStayWithAWarning)
{
    // The server gives one of the three rows and then the error, so EMP is what must remain in the
    // list. The message comes up while the window opens, so its answer has to be queued before
    // Open.
    server.OnMatch("FROM USER_RECYCLEBIN$").Returns(kColumns, kRows).FailsAfterRows(1, 1031, "insufficient privileges");
    DialogResponder r;
    r.Answer(IDOK);
    TfrmDustBox* f = Open();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "由于权限的不足，无法显示信息。");
    // The flags also carry the button bits, so just the icon's bits are compared.
    EXPECT_EQ(r.Asked(0).flags & MB_ICONWARNING, MB_ICONWARNING);
    EXPECT_EQ(Column(f->lstDustBox, -1), QStringList({"EMP"}));
}

TEST_F(DustBox, OneWindowPerConnectionThatClosesWithItAndKeepsItsSize)
{
    server.OnMatch("FROM USER_RECYCLEBIN$").Returns(kColumns);
    TfrmDustBox* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->actAllPurge->isEnabled()) << "an empty bin";
    const int windows = main->mdiArea->subWindowList().size();
    A("actAdminDustBox")->trigger();
    EXPECT_EQ(main->mdiArea->subWindowList().size(), windows) << "the open one comes to the front";

    // The size kept is that of the surrounding MDI window, not of the form inside it.
    f->parentWidget()->resize(640, 300);
    w->close();
    // Deferred deletions run when their events are delivered. Without this line the windows that
    // closed could still be in the list checked next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QMdiSubWindow* sub : main->mdiArea->subWindowList())
        EXPECT_EQ(qobject_cast<TfrmDustBox*>(sub->widget()), nullptr) << "closed with its connection";
    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\DUSTBOX", false));
    EXPECT_EQ(reg.GetInteger("Width", 0), 640);
    EXPECT_EQ(reg.GetInteger("Height", 0), 300);
    reg.CloseKey();
    // Open makes a new connection and a new window, so the size can only come from the registry.
    f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->parentWidget()->size(), QSize(640, 300));
}

TEST_F(DustBox, TheConnectionBoxSwitchesTheWindowToAnotherConnection)
{
    // Both connections get the same rows with an empty owner, so the change of the owner column
    // from SCOTT to HR comes from the connection's user.
    server.OnMatch("FROM USER_RECYCLEBIN$").Returns(kColumns, kRows);
    TfrmDustBox* f = Open();
    ASSERT_NE(f, nullptr);
    auto* other = new TfrmObject("TEST", "hr", "hr", 0);
    // The second connection was made after the window opened, so the box must take it in while
    // open.
    ASSERT_EQ(f->cmbDBName->count(), 2) << "the connection list follows";
    server.ClearJournal();
    f->cmbDBName->setCurrentIndex(f->cmbDBName->findText("HR @ TEST"));
    EXPECT_EQ(f->windowTitle(), "回收站 - HR @ TEST");
    EXPECT_EQ(f->OwnerForm(), other->Session());
    EXPECT_EQ(f->lstDustBox->Item(0).SubItems.value(0), "HR");
    EXPECT_EQ(Sent("SELECT ORIGINAL_NAME").size(), 1);

    // Its former connection going leaves it; its own connection going takes it along.
    QPointer<TfrmDustBox> window = f;
    // w is the connection the window was opened from, and other is the one it now belongs to. The
    // QPointer turns null when the window is deleted, so each close can be checked without
    // touching a deleted object.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(window->cmbDBName->count(), 1);
    other->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

} // namespace
