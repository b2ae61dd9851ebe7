// The trigger editor on the test server, opened through the dispatch table: triggers of each
// timing and event loaded and scripted, the compile errors listed and jumped to on both pages, a
// new trigger compiled with errors and then replaced, bad input, a refused header, the source
// page and delete.

#include "frames/editorfixture.h"
#include "tables/ftrigger.h"

#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "frames/ffldlist.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTabWidget>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives the trigger editor against a scripted server and checks what its controls show and what
// it runs. SetUp fills the dictionary with five triggers on one table and one view, plus their
// column usage and compile errors. The tests open an editor, act on its controls or call Compile,
// then compare control state, dialog texts and the statements in the server's journal. A
// DialogResponder has to exist before the call that raises a dialog, and the journal is cleared
// just before an action, so that what follows can be pinned exactly.
const char* const kTriggers =
    "OWNER VARCHAR2(30), TRIGGER_NAME VARCHAR2(30), TRIGGER_TYPE VARCHAR2(16), TRIGGERING_EVENT VARCHAR2(227), "
    "TABLE_OWNER VARCHAR2(30), TABLE_NAME VARCHAR2(30), REFERENCING_NAMES VARCHAR2(128), WHEN_CLAUSE VARCHAR2(4000), "
    "STATUS VARCHAR2(8), DESCRIPTION VARCHAR2(4000), TRIGGER_BODY LONG, ACTION_TYPE VARCHAR2(11)";
// Kept apart from the rows because a later test defines ALL_ERRORS again with these columns and no
// rows.
const char* const kErrors =
    "OWNER VARCHAR2(30), NAME VARCHAR2(30), TYPE VARCHAR2(12), SEQUENCE NUMBER, LINE NUMBER, POSITION NUMBER, "
    "TEXT VARCHAR2(4000)";
// The stored clause puts NEW before OLD, while the scripts the tests expect write OLD first.
const char* const kStandardNames = "REFERENCING NEW AS NEW OLD AS OLD";

// Builds one ALL_TRIGGERS row, so the values must stay in the column order of kTriggers. Owner and
// table owner are both SCOTT, and the description is empty. The default action is padded with
// blanks to the 11 characters of its column.
QVariantList Trigger(const QString& name, const QString& type, const QString& events, const QString& table,
                     const QString& names, const QVariant& when, const QString& body, const QString& action = "PL/SQL     ")
{
    return {"SCOTT", name, type, events, "SCOTT", table, names, when, "ENABLED", QString(), body, action};
}

class TriggerEditor : public EditorTest {
protected:
    void SetUp() override
    {
        // The column order of EMP matters: the column picker test selects by position, with ENAME
        // at 1 and SAL at 2 of four.
        server.Dictionary()
            .User("SCOTT")
            .Table("EMP", "EMPNO NUMBER, ENAME VARCHAR2(10), SAL NUMBER, COMM NUMBER")
            .View("V_EMP", "EMPNO NUMBER, ENAME VARCHAR2(10)");
        // Each row takes a different path: renamed row variables with a WHEN clause, a statement
        // trigger, a view, a CALL body that ends in a line break and semicolon, and an event that
        // is not DML.
        server.Dictionary().Define(
            "ALL_TRIGGERS", kTriggers,
            {Trigger("EMP_BIU", "BEFORE EACH ROW", "INSERT OR UPDATE", "EMP", "REFERENCING NEW AS N OLD AS O",
                     "N.SAL > 0", "BEGIN\n  :N.SAL := 1;\nEND;"),
             Trigger("EMP_AS", "AFTER STATEMENT", "DELETE", "EMP", kStandardNames, QVariant(), "BEGIN NULL; END;"),
             Trigger("V_EMP_IO", "INSTEAD OF", "INSERT OR UPDATE OR DELETE", "V_EMP", kStandardNames, QVariant(),
                     "BEGIN\n  NULL;\nEND;"),
             Trigger("EMP_CALL", "BEFORE EACH ROW", "INSERT", "EMP", kStandardNames, QVariant(),
                     "RAISE_SAL(:NEW.EMPNO)\n;", "CALL"),
             Trigger("EMP_DDL", "AFTER EVENT", "CREATE", "EMP", kStandardNames, QVariant(), "BEGIN NULL; END;")});
        // Only the rows with YES in COLUMN_LIST belong to the UPDATE OF list. ENAME is merely used
        // in the body and must stay out, and the lower-case comm has to come back quoted.
        server.Dictionary().Define("ALL_TRIGGER_COLS",
                                   "TRIGGER_OWNER VARCHAR2(30), TRIGGER_NAME VARCHAR2(30), TABLE_OWNER VARCHAR2(30), "
                                   "TABLE_NAME VARCHAR2(30), COLUMN_NAME VARCHAR2(4000), COLUMN_LIST VARCHAR2(3), "
                                   "COLUMN_USAGE VARCHAR2(17)",
                                   {{"SCOTT", "EMP_BIU", "SCOTT", "EMP", "SAL", "YES", "NEW IN OUT"},
                                    {"SCOTT", "EMP_BIU", "SCOTT", "EMP", "ENAME", "NO", "NEW IN"},
                                    {"SCOTT", "EMP_BIU", "SCOTT", "EMP", "comm", "YES", "NONE"}});
        // A package of the trigger's name lends it no errors; they list in their order.
        server.Dictionary().Define(
            "ALL_ERRORS", kErrors,
            {{"SCOTT", "EMP_BIU", "TRIGGER", 3, 99, 4, "PLS-00103: beyond the text"},
             {"SCOTT", "EMP_BIU", "TRIGGER", 2, 2, 3, "PL/SQL: Statement ignored"},
             {"SCOTT", "EMP_BIU", "PACKAGE", 1, 9, 1, "PLS-00103: Encountered the symbol \"END\""},
             {"SCOTT", "EMP_BIU", "TRIGGER", 1, 2, 3, "PLS-00049: bad bind variable 'N.SAL'"}});
        EditorTest::SetUp();
    }
    // Opens a SCOTT trigger, on the definition page unless a mode is given. Callers check the
    // result for null before they use it.
    TfrmTrigger* Trg(const QString& name, TOpenMode mode = omDefine) { return Open<TfrmTrigger>(57, "SCOTT", name, mode); }
    // Clears the journal first, so statements from opening the window do not mix with those of the
    // compile. Compile may raise a dialog, so the caller needs a responder in place.
    QStringList CompileRan(TfrmTrigger* e)
    {
        server.ClearJournal();
        e->Compile();
        return Ran();
    }
    // Keeps the order of the list, so a comparison checks the sorting of the errors as well as
    // their texts.
    static QStringList Entries(const QListWidget* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    }
};

TEST_F(TriggerEditor, EachTimingAndEventLoadedAndScripted)
{
    TfrmTrigger* biu = Trg("EMP_BIU");
    ASSERT_NE(biu, nullptr);
    EXPECT_EQ(biu->windowTitle(), "TRIGGER - SCOTT.EMP_BIU @ ORCL");
    EXPECT_TRUE(biu->rdoBefore->isChecked());
    EXPECT_TRUE(biu->chkInsert->isChecked());
    EXPECT_TRUE(biu->chkUpdate->isChecked());
    EXPECT_FALSE(biu->chkDelete->isChecked());
    // Of the three usage rows, SAL and comm carry YES and ENAME carries NO, which leaves two
    // names, joined without a blank.
    EXPECT_EQ(biu->txtUpdCol->text(), "SAL,\"comm\"");
    EXPECT_TRUE(biu->txtUpdCol->isEnabled());
    EXPECT_TRUE(biu->btnField->isEnabled());
    EXPECT_EQ(biu->txtOld->text(), "O");
    EXPECT_EQ(biu->txtNew->text(), "N");
    EXPECT_TRUE(biu->chkRow->isChecked());
    EXPECT_EQ(biu->txtWhen->text(), "N.SAL > 0");
    EXPECT_TRUE(biu->txtWhen->isEnabled());
    EXPECT_EQ(biu->txtBody->text(), "BEGIN\n  :N.SAL := 1;\nEND;");
    // An existing trigger cannot be renamed here, so its name panel is locked.
    EXPECT_FALSE(biu->pnlName->isEnabled());
    EXPECT_FALSE(biu->Modified());
    // The script ends its lines with CR LF and closes with a slash, although the editor's own body
    // text uses bare line feeds.
    EXPECT_EQ(Script(57, "SCOTT", "EMP_BIU"),
              "CREATE OR REPLACE TRIGGER SCOTT.EMP_BIU\r\nBEFORE INSERT OR UPDATE OF SAL,\"comm\"\r\nON SCOTT.EMP\r\n"
              "REFERENCING OLD AS O NEW AS N\r\nFOR EACH ROW WHEN (N.SAL > 0)\r\nBEGIN\r\n  :N.SAL := 1;\r\nEND;\r\n/\r\n");

    TfrmTrigger* as = Trg("EMP_AS");
    ASSERT_NE(as, nullptr);
    EXPECT_TRUE(as->rdoAfter->isChecked());
    EXPECT_TRUE(as->chkDelete->isChecked());
    EXPECT_FALSE(as->chkUpdate->isChecked());
    EXPECT_FALSE(as->txtUpdCol->isEnabled());
    EXPECT_FALSE(as->btnField->isEnabled());
    EXPECT_FALSE(as->chkRow->isChecked());
    EXPECT_FALSE(as->txtWhen->isEnabled());
    // Without update columns the event line keeps a trailing blank, which the comparison includes.
    EXPECT_TRUE(Script(57, "SCOTT", "EMP_AS").startsWith("CREATE OR REPLACE TRIGGER SCOTT.EMP_AS\r\nAFTER DELETE \r\nON SCOTT.EMP\r\n"));

    TfrmTrigger* io = Trg("V_EMP_IO");
    ASSERT_NE(io, nullptr);
    EXPECT_TRUE(io->rdoInstead->isChecked());
    EXPECT_EQ(io->cmbTableName->currentText(), "V_EMP");
    // The events come out in the fixed order insert, delete, update, whatever the stored order.
    // With UPDATE last, a column list can follow it directly.
    EXPECT_TRUE(Script(57, "SCOTT", "V_EMP_IO").contains("\r\nINSTEAD OF INSERT OR DELETE OR UPDATE \r\nON SCOTT.V_EMP\r\n"));
    // An INSTEAD OF trigger offers views in the table box.
    QTest::keyClick(io->cmbTableName, Qt::Key_F4);
    // F4 opens the table box. Pending events run before the popup is closed again, and only then
    // are the entries looked up.
    QApplication::processEvents();
    io->cmbTableName->hidePopup();
    EXPECT_GE(io->cmbTableName->findText("V_EMP"), 0);
    EXPECT_LT(io->cmbTableName->findText("EMP"), 0);

    TfrmTrigger* call = Trg("EMP_CALL");
    ASSERT_NE(call, nullptr);
    // The stored text is only the called procedure. Loading puts CALL in front and drops the line
    // break and semicolon at the end.
    EXPECT_EQ(call->txtBody->text(), "CALL RAISE_SAL(:NEW.EMPNO)");

    // A trigger on no DML event loads without one and cannot be compiled from its header.
    TfrmTrigger* ddl = Trg("EMP_DDL");
    ASSERT_NE(ddl, nullptr);
    EXPECT_FALSE(ddl->chkInsert->isChecked() || ddl->chkUpdate->isChecked() || ddl->chkDelete->isChecked());
    ddl->txtBody->setText("BEGIN NULL; NULL; END;");
    DialogResponder r;
    r.Answer(IDOK);
    // Compile shows its message and then throws EAbort, so the dialog text can still be read from
    // the responder afterwards.
    EXPECT_THROW(ddl->Compile(), EAbort);
    EXPECT_EQ(r.Asked(0).text, "请指定触发器启动的时机。");
}

TEST_F(TriggerEditor, CompileErrorsListedAndJumpedToOnBothPages)
{
    // Room for the design size in the area: a window is never larger than the area.
    frmMain->resize(1200, 900);
    QApplication::processEvents();
    TfrmTrigger* t = Trg("EMP_BIU");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Entries(t->lstError),
              QStringList({"2,3:PLS-00049: bad bind variable 'N.SAL'", "99,4:PLS-00103: beyond the text"}));
    QApplication::processEvents();
    // The list takes what its errors need, never more than half the height under the tool bar.
    const int free = t->spl1->height() - t->spl1->handleWidth();
    // The second error is the last one, so if its bottom edge fits the viewport, both are visible
    // without scrolling.
    const QRect last = t->lstError->visualItemRect(t->lstError->item(1));
    EXPECT_LE(last.bottom(), t->lstError->viewport()->height()) << "every error shows";
    EXPECT_LE(t->ErrorListHeight(), std::min(free / 2, 4 * last.height() + 2 * t->lstError->frameWidth() +
                                                            t->lstError->horizontalScrollBar()->sizeHint().height()));

    // List entries count from one and the memo from zero, so 2,3 lands on row 1, column 2.
    t->lstErrorDblClick(0);
    EXPECT_EQ(t->txtBody->Row(), 1);
    EXPECT_EQ(t->txtBody->Col(), 2);
    t->lstErrorDblClick(1);
    EXPECT_EQ(t->txtBody->Row(), 2) << "beyond the text: the last line";
    EXPECT_EQ(t->txtBody->Col(), 0);

    t->pagObject->setCurrentWidget(t->tabSource);
    EXPECT_EQ(t->HeaderCount(), 5);
    EXPECT_EQ(t->txtSource->RowText(6), "  :N.SAL := 1;");
    ASSERT_EQ(t->lstError->count(), 2) << "listed again under the source page";
    t->lstErrorDblClick(0);
    EXPECT_EQ(t->txtSource->Row(), 6);
    EXPECT_EQ(t->txtSource->Col(), 2);
    t->lstErrorDblClick(1);
    EXPECT_EQ(t->txtSource->Row(), t->txtSource->RowCount() - 1);

    // No errors: no list.
    TfrmTrigger* clean = Trg("EMP_AS");
    ASSERT_NE(clean, nullptr);
    EXPECT_EQ(clean->lstError->count(), 0);
    EXPECT_EQ(clean->ErrorListHeight(), 0);
}

// Follows one window from an empty form to a compiled trigger. The steps depend on each other: the
// form checks, a refused statement, a compile with errors, and the repair.
TEST_F(TriggerEditor, NewTriggerFailsToCompileAndIsFixedFromTheErrorList)
{
    Logon();
    main->btnNewClick(57);
    auto* t = dynamic_cast<TfrmTrigger*>(main->ChildWindows().last());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), "TRIGGER - 新建");
    EXPECT_FALSE(t->pagObject->isTabVisible(t->pagObject->indexOf(t->tabSource)));
    EXPECT_FALSE(t->pagObject->isTabVisible(t->pagObject->indexOf(t->tabCross)));
    EXPECT_EQ(t->cmbTableOwner->currentText(), "SCOTT");
    EXPECT_EQ(t->txtBody->text(), "BEGIN\n  NULL;\nEND;");
    {
        DialogResponder r;
        // One answer for each of the three Compile calls. The checks run in the order name, table,
        // event, and each call gets one step further because the field before it has been filled.
        r.Answer(IDOK).Answer(IDOK).Answer(IDOK);
        EXPECT_THROW(t->Compile(), EAbort);
        t->txtName->setText("NEW_TRG");
        EXPECT_THROW(t->Compile(), EAbort);
        t->cmbTableName->setEditText("EMP");
        EXPECT_THROW(t->Compile(), EAbort);
        EXPECT_EQ(r.Asked(0).text, "请输入名称。");
        EXPECT_EQ(r.Asked(1).text, "请输入表的名字。");
        EXPECT_EQ(r.Asked(2).text, "请指定触发器启动的时机。");
    }
    t->chkInsert->click();
    // WHEN applies to row triggers only, so ticking the row box has to enable its field.
    t->chkRow->click();
    EXPECT_TRUE(t->txtWhen->isEnabled());
    t->txtBody->setText("BEGIN\n  :NEW.SAL := X;\nEND;");

    // The server refuses a header: the error shows and nothing else happens.
    server.OnMatch("^CREATE TRIGGER").Fails(4079, "invalid trigger specification").Times(1);
    {
        DialogResponder r;
        r.Answer(IDOK);
        server.ClearJournal();
        t->Compile();
        EXPECT_TRUE(r.Asked(0).text.contains("ORA-04079")) << r.Asked(0).text.toStdString();
        // A refused statement created nothing, so there are no errors to look up. The window also
        // stays new, which keeps the next attempt a plain CREATE.
        EXPECT_EQ(server.Statements().filter("ALL_ERRORS").size(), 0);
        EXPECT_TRUE(t->IsNew());
    }

    // Accepted with compile errors: listed, and the trigger exists from now on.
    server.OnMatch("^CREATE (OR REPLACE )?TRIGGER").Warns("ORA-24344: success with compilation error");
    // Added before the compile, because the editor reads the errors as soon as the server has
    // accepted the statement.
    server.Dictionary().AddRows("ALL_ERRORS",
                                {{"SCOTT", "NEW_TRG", "TRIGGER", 1, 2, 15, "PLS-00201: identifier 'X' must be declared"}});
    QStringList ran;
    {
        DialogResponder r;
        r.Answer(IDOK);
        ran = CompileRan(t);
        EXPECT_EQ(r.Asked(0).text, "出现了编译错误。");
        // The mask leaves only the icon bits of the message box flags, so the buttons do not
        // affect the comparison.
        EXPECT_EQ(r.Asked(0).flags & 0xF0, MB_ICONWARNING);
    }
    // The first compile says CREATE without OR REPLACE. Unlike the script text, the statement has
    // bare line feeds and no closing slash.
    EXPECT_EQ(ran, QStringList({"CREATE TRIGGER SCOTT.NEW_TRG\nBEFORE INSERT \nON SCOTT.EMP\nREFERENCING OLD AS OLD NEW "
                                "AS NEW\nFOR EACH ROW \nBEGIN\n  :NEW.SAL := X;\nEND;"}));
    EXPECT_FALSE(t->IsNew());
    EXPECT_EQ(t->windowTitle(), "TRIGGER - SCOTT.NEW_TRG @ ORCL");
    EXPECT_EQ(t->txtBody->text(), "BEGIN\n  :NEW.SAL := X;\nEND;") << "the user's text stays";
    // A compile with errors leaves the text marked as changed, although the trigger now exists.
    EXPECT_TRUE(t->Modified());
    ASSERT_EQ(Entries(t->lstError), QStringList({"2,15:PLS-00201: identifier 'X' must be declared"}));

    // The user goes to the error and fixes it; the next compile replaces the trigger.
    t->lstErrorDblClick(0);
    EXPECT_EQ(t->txtBody->Row(), 1);
    // Position 15 is column 14, exactly the X, so selecting columns 14 to 15 replaces that one
    // character.
    EXPECT_EQ(t->txtBody->Col(), 14);
    t->txtBody->SelectRange(1, 14, 1, 15);
    t->txtBody->replaceSelectedText("0");
    // The dictionary is brought to the state after a good compile: no errors left, and a trigger
    // row that holds the corrected body.
    server.Dictionary().Define("ALL_ERRORS", kErrors);
    server.Dictionary().AddRows("ALL_TRIGGERS", {Trigger("NEW_TRG", "BEFORE EACH ROW", "INSERT", "EMP", kStandardNames,
                                                         QVariant(), "BEGIN\n  :NEW.SAL := 0;\nEND;")});
    {
        DialogResponder r;
        r.Answer(IDOK);
        ran = CompileRan(t);
        EXPECT_EQ(r.Asked(0).text, "编译已经正常结束。");
    }
    ASSERT_EQ(ran.size(), 1);
    // The window is no longer new, so this compile must use OR REPLACE.
    EXPECT_TRUE(ran[0].startsWith("CREATE OR REPLACE TRIGGER SCOTT.NEW_TRG\n")) << ran[0].toStdString();
    EXPECT_TRUE(ran[0].contains(":NEW.SAL := 0;"));
    EXPECT_EQ(t->lstError->count(), 0);
    EXPECT_FALSE(t->Modified());
    EXPECT_EQ(t->ErrorListHeight(), 0);
}

TEST_F(TriggerEditor, SourcePageRunsAsTypedWithoutPreviewAndDelete)
{
    TfrmTrigger* t = Trg("EMP_AS", omSource);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pagObject->currentWidget(), t->tabSource);
    EXPECT_TRUE(t->txtSource->text().startsWith("CREATE OR REPLACE TRIGGER SCOTT.EMP_AS\nAFTER DELETE \nON SCOTT.EMP\n"));
    EXPECT_TRUE(t->actCompile->isEnabled()) << "the source page compiles unchanged";
    // With this option on, a preview would be one more dialog. The count of one shows that the
    // source page skips it.
    zqOption.ShowDDL = true;
    {
        DialogResponder r;
        r.Answer(IDOK);
        const QStringList ran = CompileRan(t);
        EXPECT_EQ(r.Count(), 1) << "no preview";
        EXPECT_EQ(r.Asked(0).text, "编译已经正常结束。");
        ASSERT_EQ(ran.size(), 1);
        EXPECT_TRUE(ran[0].startsWith("CREATE OR REPLACE TRIGGER SCOTT.EMP_AS\nAFTER DELETE"));
    }
    const int windows = Windows();
    server.ClearJournal();
    DialogResponder r;
    // Deleting raises two dialogs, so the answers are queued in order: yes first, then OK. The
    // window count drops by one because the editor closes.
    r.Answer(IDYES).Answer(IDOK);
    t->actDelete->trigger();
    EXPECT_EQ(Ran(), QStringList({"DROP TRIGGER SCOTT.EMP_AS"}));
    EXPECT_EQ(Windows(), windows - 1);
}

TEST_F(TriggerEditor, UpdateColumnsFromTheColumnPicker)
{
    TfrmTrigger* t = Trg("EMP_AS");
    ASSERT_NE(t, nullptr);
    // EMP_AS fires on DELETE only, so the column button stays disabled until UPDATE is ticked.
    t->chkUpdate->click();
    EXPECT_TRUE(t->btnField->isEnabled());
    DialogResponder r;
    // Runs while the picker is open. A failed ASSERT leaves only this function, not the test.
    // Items 1 and 2 are ENAME and SAL, and the last click takes them over.
    r.AnswerWith([](QDialog& d) {
        auto* picker = qobject_cast<TfrmFieldList*>(&d);
        ASSERT_NE(picker, nullptr);
        ASSERT_EQ(picker->lstAll->count(), 4);
        picker->lstAll->item(1)->setSelected(true);
        picker->lstAll->item(2)->setSelected(true);
        picker->btnIns->click();
        picker->btnSelect->click();
    });
    t->btnField->click();
    EXPECT_EQ(t->txtUpdCol->text(), "ENAME, SAL");
    EXPECT_TRUE(t->Modified());
    server.ClearJournal();
    DialogResponder ok;
    ok.Answer(IDOK);
    t->Compile();
    // Section 1 is the second line of the statement. The picker's separator, a comma and a blank,
    // goes into it unchanged.
    EXPECT_EQ(Ran().value(0).section('\n', 1, 1), "AFTER DELETE OR UPDATE OF ENAME, SAL");
}

} // namespace
