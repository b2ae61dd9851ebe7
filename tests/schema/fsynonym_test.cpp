// The synonym editor on the test server: private and public synonyms, their drop-and-create
// compile, the preset new synonym, opening the target and the script output.

#include "frames/editorfixture.h"
#include "schema/fsynonym.h"

#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"

#include <QAction>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Seeds ALL_SYNONYMS and the target tables for each test and opens editors through the dispatch
// table. Tests that follow a synonym to its target swap in a recording table editor, which
// TearDown takes out again.
class SynonymEditor : public EditorTest {
protected:
    void SetUp() override
    {
        // The four rows stand for four cases: E is private and points into another schema, PE is
        // public, R goes through a database link, and GHOST points at a table that is defined
        // nowhere.
        server.Dictionary().Define(
            "ALL_SYNONYMS",
            "OWNER VARCHAR2(30), SYNONYM_NAME VARCHAR2(30), TABLE_OWNER VARCHAR2(30), TABLE_NAME VARCHAR2(30), DB_LINK VARCHAR2(128)",
            {{"SCOTT", "E", "HR", "EMP", QVariant()},
             {"PUBLIC", "PE", "SCOTT", "EMP", QVariant()},
             {"SCOTT", "R", "SCOTT", "EMP", "LINK.WORLD"},
             {"SCOTT", "GHOST", "SCOTT", "NOPE", QVariant()}});
        // EMP exists under both owners, so the owner alone tells HR.EMP from SCOTT.EMP, and
        // retargeting E from one to the other still names a real table.
        server.Dictionary().User("SCOTT").Table("EMP", "EMPNO NUMBER").User("HR").Table("EMP", "ID NUMBER");
        EditorTest::SetUp();
    }
    TfrmSynonym* Synonym(const QString& schema, const QString& name, TOpenMode mode = omDefine)
    {
        return Open<TfrmSynonym>(60, schema, name, mode);
    }
    // A table editor stand-in that records what it was asked to open.
    void FakeTableEditor()
    {
        saved = RegisterEditor(45, {[this](TzqSession*, int, const QString& s, const QString& n, TOpenMode, bool, int) -> QWidget* {
                                        opened << s + "." + n;
                                        return nullptr;
                                    },
                                    {}});
        restore = true;
    }
    void TearDown() override
    {
        if (restore)
            RegisterEditor(45, saved);
        EditorTest::TearDown();
    }
    QStringList opened;
    TzqEditorClass saved;
    bool restore = false;
};

TEST_F(SynonymEditor, OpensPrivateAndPublicSynonymsOnTheirPages)
{
    TfrmSynonym* e = Synonym("SCOTT", "E");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), "SYNONYM - SCOTT.E @ ORCL");
    EXPECT_EQ(e->cmbTableOwner->currentText(), "HR");
    EXPECT_EQ(e->cmbTableName->currentText(), "EMP");
    EXPECT_EQ(e->cmbType->currentText(), "TABLE");
    EXPECT_FALSE(e->chkPublic->isChecked());
    // An existing synonym cannot change between private and public; the box is enabled only for a
    // new one, as NewPublicSynonymFromAPresetTarget shows.
    EXPECT_FALSE(e->chkPublic->isEnabled());
    EXPECT_FALSE(e->Modified());
    EXPECT_TRUE(e->actOpen->isEnabled());
    EXPECT_EQ(e->pagObject->currentWidget(), e->tabDefine);

    TfrmSynonym* p = Synonym("PUBLIC", "PE", omCross);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->chkPublic->isChecked());
    EXPECT_FALSE(p->cmbSchema->isEnabled());
    EXPECT_EQ(p->pagObject->currentWidget(), p->tabSource) << "a mode without a page leaves the designed one";
    // A public synonym is written without a schema. The comparison is exact on line ends too: CR
    // LF before FOR, but a bare LF before the slash.
    EXPECT_EQ(p->txtSource->text(), "CREATE PUBLIC SYNONYM PE\r\n FOR SCOTT.EMP\n/");

    // A target that does not exist leaves the kind empty.
    TfrmSynonym* g = Synonym("SCOTT", "GHOST");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->cmbType->currentText(), "");

    // The responder must exist before the open, because the message appears inside that call.
    // Unlike GHOST, whose row exists, a synonym without a row gives no window at all.
    DialogResponder r;
    r.Answer(IDOK);
    EXPECT_EQ(Synonym("SCOTT", "NONE"), nullptr);
    EXPECT_EQ(r.Asked(0).text, "无法读取定义信息。");
}

TEST_F(SynonymEditor, EveryChangeDropsAndCreates)
{
    TfrmSynonym* e = Synonym("SCOTT", "E");
    ASSERT_NE(e, nullptr);
    e->cmbTableOwner->setEditText("SCOTT");
    EXPECT_TRUE(e->Modified());
    // While there are unsaved changes the target cannot be opened.
    EXPECT_FALSE(e->actOpen->isEnabled());
    e->Compile();
    // Changing the owner from HR to SCOTT on the definition page gives two statements, with bare
    // line feeds and no slash.
    EXPECT_EQ(Ran(), QStringList({"DROP SYNONYM SCOTT.E", "CREATE SYNONYM SCOTT.E\n FOR SCOTT.EMP"}));

    // From the source page the DROP of the synonym in the name box comes first.
    server.ClearJournal();
    e->pagObject->setCurrentWidget(e->tabSource);
    e->txtSource->setText("CREATE SYNONYM SCOTT.E FOR HR.EMP");
    e->Compile();
    EXPECT_EQ(Ran(), QStringList({"DROP SYNONYM SCOTT.E", "CREATE SYNONYM SCOTT.E FOR HR.EMP"}));

    // A text the server refuses shows in the run log.
    server.ClearJournal();
    // Error 905 is padded to five digits in the log, hence the ORA-00905 looked for below.
    server.OnMatch("^CREATE SYNONYM BAD").Fails(905, "missing keyword");
    e->txtSource->setText("CREATE SYNONYM BAD");
    QString log;
    // The hook has to be set before Compile, which runs it when execution stops. It copies the log
    // out before closing the window.
    WhenStopped([&](TfrmDDLExec* w) {
        log = w->txtLog->text();
        w->close();
    });
    DialogResponder r;
    r.Answer(IDYES);
    e->Compile();
    EXPECT_TRUE(log.contains("ORA-00905")) << log.toStdString();
    // A failed compile leaves the editor modified, so the refused text still counts as unsaved.
    EXPECT_TRUE(e->Modified());
}

TEST_F(SynonymEditor, NewPublicSynonymFromAPresetTarget)
{
    // Built directly, since the preset target goes in through extra constructor arguments. With no
    // name given, the synonym takes the name of its target, EMP.
    auto* e = new TfrmSynonym(Logon()->Session(), "SCOTT", "", omDefine, "HR", "EMP", "TABLE");
    EXPECT_EQ(e->windowTitle(), "SYNONYM - 新建");
    EXPECT_EQ(e->txtName->text(), "EMP");
    EXPECT_EQ(e->cmbType->currentText(), "TABLE");
    EXPECT_TRUE(e->Modified()) << "a preset synonym is not saved yet";
    EXPECT_TRUE(e->chkPublic->isEnabled());
    EXPECT_FALSE(e->actOpen->isEnabled());

    // Three clicks in all: the first sets PUBLIC and locks the schema, the second brings back
    // SCOTT, and the third leaves the synonym public for the compile.
    e->chkPublic->click();
    EXPECT_EQ(e->cmbSchema->currentText(), "PUBLIC");
    EXPECT_FALSE(e->cmbSchema->isEnabled());
    e->chkPublic->click();
    EXPECT_EQ(e->cmbSchema->currentText(), "SCOTT") << "the logged-on user";
    e->chkPublic->click();
    // The row is put in before the compile so that the editor can find PUBLIC.EMP when it turns
    // into the editor of an existing synonym.
    server.Dictionary().AddRows("ALL_SYNONYMS", {{"PUBLIC", "EMP", "HR", "EMP", QVariant()}});
    e->Compile();
    // A new synonym has nothing to drop, so the CREATE stands alone.
    EXPECT_EQ(Ran(), QStringList({"CREATE PUBLIC SYNONYM EMP\n FOR HR.EMP"}));
    EXPECT_EQ(e->cmbSchema->currentText(), "PUBLIC");
    EXPECT_EQ(e->windowTitle(), "SYNONYM - PUBLIC.EMP @ ORCL");
    EXPECT_FALSE(e->Modified());
    EXPECT_FALSE(e->chkPublic->isEnabled());
}

TEST_F(SynonymEditor, ChecksNameSchemaAndTarget)
{
    auto* e = new TfrmSynonym(Logon()->Session(), "", "", omDefine);
    DialogResponder r;
    // Each Compile stops at the first missing entry and throws EAbort: name, then schema, then
    // target. Filling one field between calls moves on to the next message, so three answers are
    // needed.
    r.Answer(IDOK).Answer(IDOK).Answer(IDOK);
    EXPECT_THROW(e->Compile(), EAbort);
    e->txtName->setText("S");
    EXPECT_THROW(e->Compile(), EAbort);
    e->cmbSchema->setEditText("SCOTT");
    EXPECT_THROW(e->Compile(), EAbort);
    EXPECT_EQ(r.Asked(0).text, "请输入名称。");
    EXPECT_EQ(r.Asked(1).text, "请输入schema名。");
    EXPECT_EQ(r.Asked(2).text, "请输入对象名。");
    EXPECT_TRUE(Ran().isEmpty());
}

TEST_F(SynonymEditor, OpensTheTargetUnlessBehindALink)
{
    FakeTableEditor();
    TfrmSynonym* e = Open<TfrmSynonym>(60, "SCOTT", "E");
    ASSERT_NE(e, nullptr);
    e->actOpen->trigger();
    EXPECT_EQ(opened, QStringList({"HR.EMP"}));

    // The object list's "show the referenced object" opens the synonym and then its target.
    opened.clear();
    EXPECT_NE(OpenObject(Logon()->Session(), 60, "PUBLIC", "PE", omDefine, true, 0), nullptr);
    EXPECT_EQ(opened, QStringList({"SCOTT.EMP"}));

    TfrmSynonym* link = Synonym("SCOTT", "R");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->cmbDBLink->currentText(), "LINK.WORLD");
    DialogResponder r;
    r.Answer(IDOK);
    opened.clear();
    link->actOpen->trigger();
    EXPECT_EQ(r.Asked(0).text, "使用了数据库连接的同义词，\r\n无法打开参照对象。");
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(SynonymEditor, DeleteAndScriptOutputInEveryOwnerMode)
{
    Logon();
    struct Case {
        int owner;
        QString schema, name, expected;
    } cases[] = {
        {0, "SCOTT", "E", "CREATE SYNONYM SCOTT.E\r\n FOR HR.EMP\r\n/\r\n"},
        {1, "SCOTT", "E", "CREATE SYNONYM E\r\n FOR HR.EMP\r\n/\r\n"},
        {2, "SCOTT", "R", "CREATE SYNONYM R\r\n FOR EMP@LINK.WORLD\r\n/\r\n"},
        {3, "SCOTT", "E", "CREATE SYNONYM E\r\n FOR EMP\r\n/\r\n"},
        {1, "PUBLIC", "PE", "CREATE PUBLIC SYNONYM PE\r\n FOR EMP\r\n/\r\n"},
    };
    for (const Case& c : cases) {
        ScriptOption.Owner = c.owner;
        EXPECT_EQ(Script(60, c.schema, c.name), c.expected) << c.owner;
    }
    // A synonym without a row gives an empty script, not a half-written statement.
    EXPECT_EQ(Script(60, "SCOTT", "NONE"), "");

    TfrmSynonym* p = Synonym("PUBLIC", "PE");
    ASSERT_NE(p, nullptr);
    DialogResponder r;
    // Yes confirms the delete and OK closes the message after it. As in the CREATE, the DROP
    // carries the word PUBLIC in place of a schema.
    r.Answer(IDYES).Answer(IDOK);
    p->actDeleteExecute();
    EXPECT_EQ(r.Asked(0).text, "删除对象吗？");
    EXPECT_EQ(Ran(), QStringList({"DROP PUBLIC SYNONYM PE"}));
}

} // namespace
