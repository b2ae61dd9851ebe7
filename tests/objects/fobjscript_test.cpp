// The scripts of objects as a user makes them from a connection window: the script-output options
// dialog, the script-name table window, the script output into files, the source backups around a
// change, and copy and paste of objects.

#include "objects/fobject.h"

#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "controls/zqlistview.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "frames/fddlexec.h"
#include "frames/fddlpreview.h"
#include "frames/rdata.h"
#include "objects/fnametbl.h"
#include "tools/fsoption.h"
#include "app/zqdispatch.h"
#include "support/dialogresponder.h"
#include "support/objectwindow.h"
#include "support/testserver.h"
#include "support/zqtest.h"
#include "tools/foption.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>

namespace {

// Editors that write fixed scripts.
struct ScriptEditorList {
    // Installs a fixed writer under seven type codes and keeps what RegisterEditor hands back, so
    // the destructor can register the earlier editors again. While this object lives, the output,
    // backup and paste tests get predictable text without dictionary queries for the DDL.
    ScriptEditorList()
    {
        // The text is captured by value, since the scripts vector it comes from is gone once the
        // constructor ends while the writers live on.
        auto writer = [](const QString& text) {
            return [text](TzqSession*, int, const QString& schema, const QString& name, QIODevice* stream,
                          const QString&, const QString&) {
                // The template is copied first because replace() changes a string in place and the
                // same writer runs for many objects. With SCOTT and P, "%S.%N" becomes "SCOTT.P".
                // The stream decides the encoding, which lets the UTF-16 test use the same
                // writers.
                stream->write(ScriptEncoding(stream).encode(QString(text).replace("%S", schema).replace("%N", name)));
            };
        };
        // The table text carries a non-ASCII comment, so a wrong encoding shows up when files are
        // compared. Its index lines are fixed, so HR.EMP is also followed by an index on
        // SCOTT.EMP. Table() repeats this text character for character and has to change with it.
        const std::vector<std::pair<int, QString>> scripts{
            {45, "CREATE TABLE %S.%N\r\n(\r\n  ID NUMBER, -- 编号\r\n  CONSTRAINT PK_EMP PRIMARY KEY (ID)\r\n)\r\n/\r\n"
                 "CREATE INDEX SCOTT.EMP_IX\r\nON SCOTT.EMP (ID)\r\n/\r\n"},
            {46, "CREATE INDEX %S.%N ON EMP (ID)\r\n/\r\n"},
            {51, "CREATE OR REPLACE PROCEDURE %S.%N (X NUMBER)\r\nIS\r\nBEGIN\r\n  NULL;\r\nEND %N;\r\n/\r\n"},
            {53, "CREATE OR REPLACE PACKAGE %S.%N IS\r\nEND;\r\n/\r\n"},
            {54, "CREATE OR REPLACE PACKAGE BODY %S.%N IS\r\nEND;\r\n/\r\n"},
            {58, "CREATE SEQUENCE %S.%N\r\nINCREMENT BY 1\r\n/\r\n"},
            {64, "CREATE DATABASE LINK %N\r\nCONNECT TO X IDENTIFIED BY secret USING 'db'\r\n/\r\n"},
        };
        for (const auto& [code, text] : scripts)
            saved.emplace_back(code, RegisterEditor(code, {nullptr, writer(text)}));
    }
    ~ScriptEditorList()
    {
        // The codes are distinct, so the order of putting them back does not matter. This also
        // undoes the editors that the paste test registers for 45 and 46 and leaves in place.
        for (auto& [code, editor] : saved)
            RegisterEditor(code, editor);
    }
    std::vector<std::pair<int, TzqEditorClass>> saved;
};

// One row of the object list. The code is the number editors are registered under; owner and kind
// become the second and third columns.
struct ScriptRow {
    QString caption;
    int code;
    QString owner;
    QString kind;
};

// Each test gets a main window and a connection window for scott at ORCL, backed by a scripted
// server. Options, the copy list and the editors are globals, so SetUp, TearDown and
// ScriptEditorList set them and put them back around every test.
class ObjectScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        OciClientVersion = 1902000000;
        server.Dictionary().User("HR").User("SCOTT");
        // A fatal failure inside a helper returns from that helper alone. The wrapper makes SetUp
        // stop as well, before anything uses a main window that was not made.
        ASSERT_NO_FATAL_FAILURE(zqtest::StartMainWindow(main));
        // Tree() decodes files as UTF-8 and depends on this setting. The UTF-16 test therefore
        // reads its files itself.
        zqOption.Encoding = 2; // UTF-8
        zqOption.CloseDDL = true;
        ScriptOption = TScriptOption();
        // With SameName on, a run replaces a file left by an earlier run; with it off, the run
        // appends to it.
        ScriptOption.SameName = true;
        CopyObjects().clear();
        w = new TfrmObject("ORCL", "scott", "tiger", 0);
        // The trailing slash lets tests append a file name directly. The folder is not made here,
        // so a test that plants a file in it first calls mkpath.
        out = zqtest::TestDir() + "/out/";
        // Key indexes and privileges.
        server.On("SELECT CONSTRAINT_NAME FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND CONSTRAINT_NAME = :NAME "
                  "AND CONSTRAINT_TYPE in ('P', 'U')")
            .Answers([](const zqtest::Call& call) {
                zqtest::Reply reply;
                std::vector<QVariantList> rows;
                // A row for EMP_PK marks that index as belonging to a key. That is why no expected
                // file tree holds an EMP_PK.SQL, even when its row is selected.
                if (call.binds.value("NAME").toString() == "EMP_PK")
                    rows.push_back({"EMP_PK"});
                reply.result = zqtest::ResultSet("CONSTRAINT_NAME VARCHAR2(30)", rows);
                return reply;
            });
        server.OnMatch("FROM ALL_TAB_PRIVS").Answers([](const zqtest::Call& call) {
            zqtest::Reply reply;
            std::vector<QVariantList> rows;
            const QString name = call.binds.value("NAME").toString();
            // The owner is not looked at, so SCOTT.EMP and HR.EMP both have a grant, and so do the
            // package P and its body. EMP_IX has none, which gives an empty file when grants go to
            // a folder of their own.
            if (name == "EMP" || name == "P")
                rows.push_back({"HR", "SELECT", "NO", name});
            reply.result = zqtest::ResultSet(
                "GRANTEE VARCHAR2(30), PRIVILEGE VARCHAR2(40), GRANTABLE VARCHAR2(3), TABLE_NAME VARCHAR2(30)", rows);
            return reply;
        });
        // Forgets the statements sent while the windows opened, so that Statements() in a test
        // starts with the test's own.
        server.ClearJournal();
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the windows go away with
        // the default options already back.
        OciClientVersion = 0;
        zqOption = TzqOption();
        ScriptOption = TScriptOption();
        CopyObjects().clear();
    }

    // Rebuilds the list from nothing, columns included, so a test can call it before every run.
    // The numbers in selected are positions in rows, counted from 0.
    void Fill(const std::vector<ScriptRow>& rows, const QList<int>& selected)
    {
        TzqListView* list = w->lstObject;
        list->Clear();
        list->ClearColumns();
        for (const char* c : {"名称", "所有者", "类型"})
            list->AddColumn(c);
        for (const ScriptRow& r : rows)
            list->AddItem(r.caption, {r.owner, r.kind}, r.code);
        // Selection comes after the rows are added, since it addresses them by position.
        for (int row : selected)
            list->SetSelected(row, true);
    }
    // Gives "OWNER.NAME" for each selected row, with the owner taken from the first sub-item as
    // Fill stored it. The kind is left out, so a package and its body both read "SCOTT.P".
    QStringList Selected() const
    {
        QStringList names;
        for (int row : w->lstObject->SelectedRows())
            names << w->lstObject->Item(row).SubItems.value(0) + "." + w->lstObject->Item(row).Caption;
        return names;
    }
    // Every file under the folder, by path relative to it, with its text.
    static std::map<QString, QString> Tree(const QString& folder)
    {
        std::map<QString, QString> files;
        // Hidden files are included so that a stray one also breaks a comparison. A folder that
        // does not exist gives an empty map, which the cancelled backup relies on.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            // The keys use forward slashes, as in "SCOTT/TABLE/EMP.SQL". The file is opened
            // without text translation, so "\r\n" stays in the text and is part of what tests
            // compare.
            files[QDir(folder).relativeFilePath(path)] = QString::fromUtf8(f.readAll());
        }
        return files;
    }
    // Runs the script output with the options dialog confirmed as it loads; the message that ends
    // it (the closing one, or an error) is confirmed too.
    void RunScript(DialogResponder& r, const QString& path)
    {
        // Both answers are queued before the action runs, because the dialogs open inside Trigger
        // and block it. In the tests, Asked(0) is then the options dialog and Asked(1) the message
        // that ends the run.
        r.AnswerWith([path](QDialog& d) {
            auto& dialog = static_cast<TfrmScriptOption&>(d);
            EXPECT_EQ(dialog.windowTitle(), "脚本输出");
            EXPECT_EQ(dialog.btnOk->text(), "开始");
            dialog.txtDir->setText(path);
            dialog.btnOk->click();
        });
        r.Answer(IDOK);
        Trigger("actScript");
    }
    // Runs an action as its menu item does.
    void Trigger(const char* name)
    {
        QAction* a = w->Action(name);
        // QAction::trigger() does nothing on a disabled action, and the list was filled without
        // refreshing the actions. A test that cares about the enabled state calls mnuObjectClick
        // and looks at the action instead.
        a->setEnabled(true);
        a->trigger();
    }
    // The expected output of the writer for code 45. Only the CREATE TABLE line follows the
    // arguments; the index lines name SCOTT whatever the owner is.
    static QString Table(const QString& s, const QString& n)
    {
        return "CREATE TABLE " + s + "." + n + "\r\n(\r\n  ID NUMBER, -- 编号\r\n  CONSTRAINT PK_EMP PRIMARY KEY (ID)\r\n)"
               "\r\n/\r\nCREATE INDEX SCOTT.EMP_IX\r\nON SCOTT.EMP (ID)\r\n/\r\n";
    }
    // Matches the single privilege row the fixture's server returns: SELECT to HR, not grantable.
    // The argument is the full name, such as "SCOTT.EMP".
    static QString Grant(const QString& n) { return "GRANT SELECT ON " + n + " TO HR\r\n/\r\n"; }

    // Members are destroyed in reverse order, so the main window goes first while the editors and
    // the server still exist. Keep the server and the editors declared above it.
    zqtest::TestServer server;
    ScriptEditorList editors;
    std::unique_ptr<TfrmMain> main;
    TfrmObject* w = nullptr;
    QString out;
};

// Tests pick these rows by position, so a new row belongs at the end. Rows 3 and 4 share a name
// but not a kind, rows 0 and 6 share a name but not an owner, and rows 1 and 5 (a key's index and
// a partition) never produce a file.
const std::vector<ScriptRow> kObjects{
    {"EMP", 45, "SCOTT", "TABLE"},          {"EMP_PK", 46, "SCOTT", "INDEX"},
    {"EMP_IX", 46, "SCOTT", "INDEX"},       {"P", 53, "SCOTT", "PACKAGE"},
    {"P", 54, "SCOTT", "PACKAGE BODY"},     {"EMP.P1", 73, "SCOTT", "TABLE PARTITION"},
    {"EMP", 45, "HR", "TABLE"},
};
// These three constants are the fixed writers' templates with SCOTT and the object's name filled
// in. A changed template needs the same change here.
const QString kIndex = "CREATE INDEX SCOTT.EMP_IX ON EMP (ID)\r\n/\r\n";
const QString kPackage = "CREATE OR REPLACE PACKAGE SCOTT.P IS\r\nEND;\r\n/\r\n";
const QString kBody = "CREATE OR REPLACE PACKAGE BODY SCOTT.P IS\r\nEND;\r\n/\r\n";

// ---- the options dialog ----

TEST_F(ObjectScripts, TheOptionsDialogLoadsStoresAndTestsTheNameTable)
{
    ScriptOption.OneScript = true;
    ScriptOption.Path = "/old/all.sql";
    ScriptOption.Owner = 3;
    ScriptOption.Grant = true;
    ScriptOption.GrantMode = 2;
    // Entries have the form connection=table. The dialog has to pick the one for ORCL and leave
    // the one for the other connection alone.
    ScriptOption.NameTable = {"OTHER=X.Y", "ORCL=SCOTT.NAMES"};
    // The result has the right columns and no rows: a name table is accepted when it can be read,
    // even if it is empty.
    server.On("SELECT OWNER, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM SCOTT.NAMES")
        .Returns("OWNER VARCHAR2(255), OBJECT_NAME VARCHAR2(255), OBJECT_TYPE VARCHAR2(255), SCRIPT_NAME VARCHAR2(255)");
    server.On("SELECT OWNER, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM SCOTT.NONE").Fails(942, "table or view does not exist");

    DialogResponder r;
    // This handler runs while ShowWindow is blocked. The message boxes raised by its clicks on OK
    // take the three answers queued after it, in order.
    r.AnswerWith([&](QDialog& d) {
        auto& o = static_cast<TfrmScriptOption&>(d);
        EXPECT_TRUE(o.chkOneScript->isChecked());
        EXPECT_FALSE(o.chkDir->isEnabled());
        EXPECT_FALSE(o.cmbNameTable->isEnabled()) << "one file for all names no files";
        EXPECT_EQ(o.cmbNameTable->currentText(), "SCOTT.NAMES");
        EXPECT_EQ(o.rdoOwner->ItemIndex(), 3);
        EXPECT_TRUE(o.rdoGrant->isEnabled());
        EXPECT_EQ(o.rdoGrant->ItemIndex(), 2);
        EXPECT_FALSE(o.rdoInsert->isEnabled());
        // Going back to one file per object is what makes the folder choice and the name table
        // meaningful, so their controls must come alive here.
        o.chkOneScript->click();
        EXPECT_TRUE(o.chkDir->isEnabled());
        EXPECT_TRUE(o.cmbNameTable->isEnabled());
        EXPECT_TRUE(o.btnNameTable->isEnabled());
        // The blanks at both ends are deliberate: the stored path must be trimmed and get a
        // closing slash, giving "/new/out/".
        o.txtDir->setText("  /new/out ");
        o.chkDir->click();
        o.chkGrant->click();
        EXPECT_FALSE(o.rdoGrant->isEnabled());
        // A table that cannot be read keeps the dialog open with the server's message.
        o.cmbNameTable->setEditText("SCOTT.NONE");
        o.btnOk->click();
        EXPECT_TRUE(o.isVisible());
        // This text is not a plain table name. It has to be refused by its form, before any
        // statement is built from it; the loop over Statements() further down checks that.
        o.cmbNameTable->setEditText("NAMES; DROP TABLE X");
        o.btnOk->click();
        EXPECT_TRUE(o.isVisible());
        // The bad table name is still in its box at this point, yet the third message is about the
        // folder. The folder is therefore checked before the name table.
        o.txtDir->setText(" ");
        o.btnOk->click();
        EXPECT_TRUE(o.isVisible()) << "no output folder";
        o.txtDir->setText("  /new/out ");
        o.cmbNameTable->setEditText("SCOTT.NAMES");
        o.btnOk->click();
    });
    r.Answer(IDOK);
    r.Answer(IDOK);
    r.Answer(IDOK);
    QString path, table;
    ASSERT_TRUE(TfrmScriptOption::ShowWindow(w->Session(), path, table));
    // The message is seven characters and a line break of two, which makes nine; the server's text
    // follows it.
    EXPECT_EQ(r.Asked(1).text.left(9), "名称表名无效。\r\n");
    EXPECT_TRUE(r.Asked(1).text.contains("ORA-00942")) << r.Asked(1).text.toStdString();
    // The mask 0xF0 cuts the icon out of the message box flags, so the buttons do not affect the
    // comparison.
    EXPECT_EQ(r.Asked(1).flags & 0xF0, MB_ICONWARNING);
    EXPECT_TRUE(r.Asked(2).text.startsWith("名称表名无效。\r\n"));
    EXPECT_EQ(r.Asked(3).text, "请输入输出目录或文件名。");
    EXPECT_EQ(path, "/new/out/");
    EXPECT_EQ(table, "SCOTT.NAMES");
    EXPECT_EQ(ScriptOption.Path, "/new/out/");
    EXPECT_FALSE(ScriptOption.OneScript);
    EXPECT_TRUE(ScriptOption.Dir);
    EXPECT_FALSE(ScriptOption.Grant);
    // The entry of the other connection is still there, and ORCL's was replaced in its place, not
    // added a second time.
    EXPECT_EQ(ScriptOption.NameTable, (QStringList{"OTHER=X.Y", "ORCL=SCOTT.NAMES"}));
    // The rejected text never reached the server.
    for (const QString& s : server.Statements())
        EXPECT_FALSE(s.contains("DROP TABLE")) << s.toStdString();

    // Cancel changes nothing; one file is kept as typed.
    const TScriptOption before = ScriptOption;
    r.AnswerWith([](QDialog& d) {
        auto& o = static_cast<TfrmScriptOption&>(d);
        o.chkNullLine->click();
        o.reject();
    });
    EXPECT_FALSE(TfrmScriptOption::ShowWindow(w->Session(), path, table));
    EXPECT_EQ(ScriptOption.NullLine, before.NullLine);
    r.AnswerWith([](QDialog& d) {
        auto& o = static_cast<TfrmScriptOption&>(d);
        // The first round stored OneScript as off and the cancelled one changed nothing, so a
        // single click turns it on.
        o.chkOneScript->click();
        o.txtDir->setText("/x/all.sql");
        o.btnOk->click();
    });
    ASSERT_TRUE(TfrmScriptOption::ShowWindow(w->Session(), path, table));
    // With one script file the path names a file, so no slash is added to it.
    EXPECT_EQ(path, "/x/all.sql");
}

TEST_F(ObjectScripts, TheToolsMenuFormEditsTheOptionsWithoutANameTable)
{
    // The form opened from the Tools menu belongs to no connection and shows no name table.
    // Confirming it must still keep this entry, which the last check of the test verifies.
    ScriptOption.NameTable = {"ORCL=SCOTT.NAMES"};
    QAction* action = main->Action("actToolScriptOption");
    main->UpdateActions();
    ASSERT_TRUE(action->isEnabled());
    DialogResponder r;
    r.AnswerWith([&](QDialog& d) {
        auto& o = static_cast<TfrmScriptOption&>(d);
        EXPECT_EQ(o.windowTitle(), "脚本输出选项");
        EXPECT_EQ(o.btnOk->text(), "OK");
        EXPECT_EQ(o.cmbNameTable->currentText(), "");
        // Two clicks leave the box as it was but run its change handling both ways. Unticking it
        // would enable the name-table controls in a connection's dialog; here they must stay off.
        o.chkOneScript->click();
        o.chkOneScript->click();
        EXPECT_FALSE(o.cmbNameTable->isEnabled());
        EXPECT_FALSE(o.btnNameTable->isEnabled());
        EXPECT_FALSE(o.lblNameTable->isEnabled());
        // The folder is chosen in a folder dialog.
        o.btnDialog->click();
        // The click above returns after the folder dialog has closed, so the chosen folder is
        // already in the box. It has no closing slash yet; OK adds that, as the stored path shows.
        EXPECT_EQ(o.txtDir->text(), zqtest::TestDir());
        o.chkIndex->click();
        o.btnOk->click();
    });
    // Queued second because the folder dialog opens from inside the first handler, which is still
    // waiting in its click.
    r.AnswerWith([&](QDialog& d) {
        auto& f = static_cast<QFileDialog&>(d);
        EXPECT_EQ(f.windowTitle(), "请选择输出目录。");
        f.setDirectory(zqtest::TestDir());
        f.selectFile(zqtest::TestDir());
        // accept() is protected in QFileDialog, so it is called by name through the meta-object
        // system.
        QMetaObject::invokeMethod(&f, "accept");
    });
    action->trigger();
    EXPECT_TRUE(ScriptOption.Index);
    EXPECT_EQ(ScriptOption.Path, zqtest::TestDir() + "/");
    EXPECT_EQ(ScriptOption.NameTable, QStringList{"ORCL=SCOTT.NAMES"});
}

// ---- the script-name table window ----

TEST_F(ObjectScripts, TheNameTableWindowCreatesFillsAndRegistersItsTable)
{
    ScriptOption.NameTable = {"ORCL=SCOTT.NAMES"};
    const QString columns = "OWNER VARCHAR2(255), OBJECT_NAME VARCHAR2(255), OBJECT_TYPE VARCHAR2(255), SCRIPT_NAME VARCHAR2(255)";
    // Both server handlers share this flag: reading the table fails with 942 until a CREATE TABLE
    // has arrived, then returns one row. The window can thus see the effect of its own statement.
    bool created = false;
    server.OnMatch("FROM SCOTT\\.NAMES").Answers([&](const zqtest::Call&) {
        zqtest::Reply reply;
        if (!created) {
            reply.errorCode = 942;
            reply.errorText = "ORA-00942: table or view does not exist";
        } else {
            reply.result = zqtest::ResultSet(columns, {{"SCOTT", "EMP", "TABLE", "EMP.SQL"}});
        }
        return reply;
    });
    server.OnMatch("^CREATE TABLE").Answers([&](const zqtest::Call&) {
        created = true;
        return zqtest::Reply();
    });
    server.OnMatch("^DECLARE").Affects(1);

    DialogResponder r;
    // Opened with the table missing: the error shows, the window stays.
    r.Answer(IDOK);
    r.AnswerWith([&](QDialog& d) {
        // The form sits inside the dialog that hosts it, so it is looked up as a child and not
        // cast from the dialog.
        auto* form = d.findChild<TfrmNameTable*>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(d.windowTitle(), "编辑脚本名表 - SCOTT.NAMES @ ORCL");
        EXPECT_EQ(form->cmbSchema->currentText(), "SCOTT");
        EXPECT_EQ(form->cmbName->currentText(), "NAMES");
        EXPECT_FALSE(form->mnuInstData->isEnabled());
        // One click goes through the whole path: the read fails, the two questions take the
        // answers IDYES queued below, the table is made and filled, and the rows are read again.
        // That is why the data is open right after it.
        form->btnCommit->click();
        EXPECT_TRUE(form->fraData->qryData->Active());
        EXPECT_EQ(form->fraData->qryData->RecordCount(), 1);
        EXPECT_TRUE(form->mnuInstData->isEnabled());
        form->btnExit->trigger();
    });
    r.Answer(IDYES);
    r.Answer(IDYES);
    TfrmNameTable::ShowWindow(w->Session());
    // The error comes at index 0 because the window tries to read the table before it is shown.
    // The window itself is index 1, and the questions are 2 and 3.
    EXPECT_TRUE(r.Asked(0).text.contains("ORA-00942")) << r.Asked(0).text.toStdString();
    EXPECT_EQ(r.Asked(2).text, "表不存在，要新创建吗？");
    EXPECT_EQ(r.Asked(3).text, "登录初始数据吗？");
    EXPECT_EQ(r.Asked(3).checks, QStringList{"登录全部对象（没被选中时仅所有对象）)"});
    QStringList sent;
    for (const QString& s : server.Statements())
        if (s.startsWith("CREATE") || s.startsWith("DECLARE"))
            sent << s;
    ASSERT_EQ(sent.size(), 2);
    // The statement goes out as one line, and the runs of blanks in it are part of the comparison.
    EXPECT_EQ(sent[0], "CREATE TABLE SCOTT.NAMES(  OWNER       VARCHAR2(255),  OBJECT_NAME VARCHAR2(255),  OBJECT_TYPE "
                       "VARCHAR2(255),  SCRIPT_NAME VARCHAR2(255))");
    // The box for registering all objects was not ticked, so the block reads the user's own
    // objects and supplies the owner as a literal.
    EXPECT_TRUE(sent[1].contains("SELECT 'SCOTT' OWNER, OBJECT_NAME, OBJECT_TYPE FROM USER_OBJECTS;")) << sent[1].toStdString();
    EXPECT_TRUE(sent[1].contains("INSERT INTO SCOTT.NAMES")) << sent[1].toStdString();
    EXPECT_EQ(ScriptOption.NameTable, QStringList{"ORCL=SCOTT.NAMES"});
}

TEST_F(ObjectScripts, TheOptionsDialogOpensTheNameTableWindowAndReadsBackWhatItRegistered)
{
    const QString columns = "OWNER VARCHAR2(255), OBJECT_NAME VARCHAR2(255), OBJECT_TYPE VARCHAR2(255), SCRIPT_NAME VARCHAR2(255)";
    // The pattern covers NAMES and NAMES2 and is tied to the end of the statement, so both tables
    // read as valid.
    server.OnMatch("FROM SCOTT\\.NAMES2?$").Returns(columns);
    DialogResponder r;
    r.AnswerWith([&](QDialog& d) {
        auto& o = static_cast<TfrmScriptOption&>(d);
        EXPECT_FALSE(o.btnNameTable->isEnabled()) << "no name yet";
        o.cmbNameTable->setEditText("SCOTT.NAMES");
        ASSERT_TRUE(o.btnNameTable->isEnabled());
        // The click blocks until the table window has closed; the second handler runs meanwhile
        // and registers NAMES2. The next line checks that the box picked up the new name.
        o.btnNameTable->click();
        EXPECT_EQ(o.cmbNameTable->currentText(), "SCOTT.NAMES2");
        o.reject();
    });
    r.AnswerWith([&](QDialog& d) {
        auto* form = d.findChild<TfrmNameTable*>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(d.windowTitle(), "编辑脚本名表 - SCOTT.NAMES @ ORCL");
        EXPECT_TRUE(form->fraData->qryData->Active()) << "the table the dialog named is shown";
        // Changing the name must close the rows shown, since they were read from another table.
        form->cmbName->setEditText("NAMES2");
        EXPECT_FALSE(form->fraData->qryData->Active());
        form->btnCommit->click();
        form->btnExit->trigger();
    });
    QString path, table;
    EXPECT_FALSE(TfrmScriptOption::ShowWindow(w->Session(), path, table));
    // The options dialog was rejected, yet the entry is there: the table window registers its name
    // on its own, whatever happens to the dialog that opened it.
    EXPECT_EQ(ScriptOption.NameTable, QStringList{"ORCL=SCOTT.NAMES2"});
}

TEST_F(ObjectScripts, TheNameTableWindowRefusesWhatItCannotRegister)
{
    // The two errors take different paths. 904 means the table exists with other columns and is
    // refused outright; 942 means there is no table, so the window offers to create one.
    server.OnMatch("FROM HR\\.WRONG").Fails(904, "\"SCRIPT_NAME\": invalid identifier");
    server.OnMatch("FROM HR\\.MISSING").Fails(942, "table or view does not exist");
    DialogResponder r;
    r.AnswerWith([&](QDialog& d) {
        auto* form = d.findChild<TfrmNameTable*>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->cmbSchema->currentText(), "");
        form->btnCommit->click(); // no name
        form->cmbName->setEditText("WRONG");
        form->btnCommit->click(); // no schema
        form->cmbSchema->setEditText("HR");
        form->btnCommit->click(); // other columns
        form->cmbName->setEditText("MISSING");
        form->btnCommit->click(); // No to creating it
        form->btnExit->trigger();
    });
    // One answer for each of the four clicks on the commit button, in the same order. Asked(0) is
    // the window, so the messages start at index 1.
    r.Answer(IDOK).Answer(IDOK).Answer(IDOK).Answer(IDNO);
    TfrmNameTable::ShowWindow(w->Session());
    EXPECT_EQ(r.Asked(1).text, "请输入名称。");
    EXPECT_EQ(r.Asked(2).text, "请输入schema名。");
    EXPECT_EQ(r.Asked(3).text, "表的版面格式不一致。");
    EXPECT_EQ(r.Asked(4).text, "表不存在，要新创建吗？");
    EXPECT_TRUE(ScriptOption.NameTable.isEmpty()) << "nothing registered";
    // The window keeps its size.
    TzqRegistry reg;
    // The size is looked up after the window has closed, and has to be there although no table was
    // registered.
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\NAMETABLE", false));
    EXPECT_GT(reg.GetInteger("Width", 0), 0);
    EXPECT_TRUE(server.Statements().filter("CREATE TABLE").isEmpty());
}

TEST_F(ObjectScripts, TheNameTableWindowAsksAboutARowTypedAndNotPosted)
{
    zqOption.UpdateMode = true;
    zqOption.UpdateToCommit = true;
    ScriptOption.NameTable = {"ORCL=SCOTT.NAMES"};
    server.OnMatch("FROM SCOTT\\.NAMES$").Returns(
        "OWNER VARCHAR2(255), OBJECT_NAME VARCHAR2(255), OBJECT_TYPE VARCHAR2(255), SCRIPT_NAME VARCHAR2(255)",
        {{"SCOTT", "EMP", "TABLE", "EMP.SQL"}});
    // The server refuses the update, so answering Yes to the question leads to a second box with
    // the error, and the row stays unposted.
    server.OnMatch("^UPDATE").Fails(1407, "cannot update to NULL");
    const QString question = "编辑中的数据还没有更新到数据库。\r\n更新吗？";
    // Counts how often the rows were read. It shows whether a step used the rows on screen or
    // fetched them anew.
    const auto reads = [&] { return server.Statements().filter("FROM SCOTT.NAMES").size(); };
    DialogResponder r;
    r.AnswerWith([&](QDialog& d) {
        auto* form = d.findChild<TfrmNameTable*>();
        ASSERT_NE(form, nullptr);
        TfraData* data = form->fraData;
        // Types into the cell of column 3, which is SCRIPT_NAME counting from 0, and leaves the
        // row unposted. Later steps need an edit that is still pending, so the helper checks for
        // it before going on.
        const auto type = [&] {
            TzqDBGridV* g = data->grdData1;
            g->SetSelectedIndex(3);
            g->SetEditorMode(true);
            ASSERT_NE(g->InplaceEditor(), nullptr);
            QTest::keyClicks(g->InplaceEditor(), "X");
            ASSERT_TRUE(data->PendingEdit());
        };
        type();
        ASSERT_EQ(reads(), 1);

        // 退出 and Esc: Cancel, and Yes with a post the server refuses, keep the window and the row.
        r.Answer(IDCANCEL);
        // Answers are queued just before the action that needs them, because this handler took the
        // last one queued so far.
        form->btnExit->trigger();
        EXPECT_TRUE(d.isVisible());
        // Two answers for one key press: Yes to the question at index 2, then OK to the server's
        // error at index 3.
        r.Answer(IDYES).Answer(IDOK);
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(r.Asked(3).text.contains("ORA-01407")) << r.Asked(3).text.toStdString();

        // A name typed over the rows shown: Cancel keeps the rows and the name they were read by.
        r.Answer(IDCANCEL);
        QTest::keyClick(form->cmbName->lineEdit(), Qt::Key_S);
        EXPECT_EQ(form->cmbName->currentText(), "NAMES");
        EXPECT_TRUE(data->qryData->Active());
        EXPECT_TRUE(data->PendingEdit());

        // 登录 reads the rows again: No drops the row first.
        r.Answer(IDNO);
        // No throws the typed row away before the new read, so the count goes from 1 to 2 and no
        // edit is pending.
        form->btnCommit->click();
        EXPECT_EQ(reads(), 2);
        EXPECT_FALSE(data->PendingEdit());

        // The close box asks too; No closes.
        type();
        r.Answer(IDNO);
        d.close();
        EXPECT_FALSE(d.isVisible());
        // Index 0 is the window and 3 the server's error; the other five are the question.
        // Together they make the count of 7 checked below.
        for (int i : {1, 2, 4, 5, 6})
            EXPECT_EQ(r.Asked(i).text, question) << i;
    });
    TfrmNameTable::ShowWindow(w->Session());
    EXPECT_EQ(r.Count(), 7);
    // Five questions were asked but one was answered Yes, so a single UPDATE went out.
    EXPECT_EQ(server.Statements().filter(QRegularExpression("^UPDATE")).size(), 1);
}

TEST_F(ObjectScripts, TheNameTableWindowClosesWhenItsConnectionCloses)
{
    DialogResponder r;
    r.AnswerWith([&](QDialog& d) {
        auto* form = d.findChild<TfrmNameTable*>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->cmbDBName->currentText(), w->Session()->ConnectionText());
        // Closes the connection window while the table window opened from it is still running. The
        // table window has to close and let go of its owner, and ShowWindow must then return
        // normally.
        w->close();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(form->OwnerForm(), nullptr);
    });
    TfrmNameTable::ShowWindow(w->Session());
    // The connection window has been closed, so the pointer is cleared and cannot be used by
    // mistake.
    w = nullptr;
}

// ---- script output ----

TEST_F(ObjectScripts, ScriptOutputWritesTheFileTreeOfEachOptionState)
{
    struct Case {
        const char* what;
        bool dir, kindsFirst, grant;
        int grantMode;
        std::map<QString, QString> files;
    };
    // Both tables are called EMP and share a file when no folders are made. Within a run the
    // second is added after the first, in list order, even though SameName replaces files of
    // earlier runs.
    const QString empEmp = Table("SCOTT", "EMP") + Table("HR", "EMP");
    // GrantMode 0 puts grants behind their object, 1 into a GRANT folder and 2 into one file per
    // user. Without folders a package body gets a B after its name, PB.SQL, so that it does not
    // share a file with its package; with folders the kind keeps them apart and both are P.SQL.
    const std::vector<Case> cases{
        {"flat: same-named objects share a file, the body has its own", false, false, false, 0,
         {{"EMP.SQL", empEmp}, {"EMP_IX.SQL", kIndex}, {"P.SQL", kPackage}, {"PB.SQL", kBody}}},
        {"grants with their object", false, false, true, 0,
         {{"EMP.SQL", Table("SCOTT", "EMP") + Grant("SCOTT.EMP") + Table("HR", "EMP") + Grant("HR.EMP")},
          {"EMP_IX.SQL", kIndex},
          {"P.SQL", kPackage + Grant("SCOTT.P")},
          {"PB.SQL", kBody + Grant("SCOTT.P")}}},
        {"users above kinds, one grant file per user", true, false, true, 2,
         {{"SCOTT/TABLE/EMP.SQL", Table("SCOTT", "EMP")},
          {"SCOTT/INDEX/EMP_IX.SQL", kIndex},
          {"SCOTT/PACKAGE/P.SQL", kPackage},
          {"SCOTT/PACKAGE BODY/P.SQL", kBody},
          {"HR/TABLE/EMP.SQL", Table("HR", "EMP")},
          {"SCOTT/_GRANT.SQL", Grant("SCOTT.EMP") + Grant("SCOTT.P") + Grant("SCOTT.P")},
          {"HR/_GRANT.SQL", Grant("HR.EMP")}}},
        {"kinds above users, a grant folder", true, true, true, 1,
         {{"TABLE/SCOTT/EMP.SQL", Table("SCOTT", "EMP")},
          {"INDEX/SCOTT/EMP_IX.SQL", kIndex},
          {"PACKAGE/SCOTT/P.SQL", kPackage},
          {"PACKAGE BODY/SCOTT/P.SQL", kBody},
          {"TABLE/HR/EMP.SQL", Table("HR", "EMP")},
          {"GRANT/SCOTT/EMP.SQL", Grant("SCOTT.EMP")},
          {"GRANT/SCOTT/EMP_IX.SQL", ""},
          {"GRANT/SCOTT/P.SQL", Grant("SCOTT.P") + Grant("SCOTT.P")},
          {"GRANT/HR/EMP.SQL", Grant("HR.EMP")}}},
    };
    ScriptOption.Owner = 0;
    for (const Case& c : cases) {
        // Each case starts from an empty folder, because Tree() compares everything in it and
        // files of the last case would count.
        QDir(out).removeRecursively();
        // A file of an earlier run is replaced.
        QDir().mkpath(out);
        QFile old(out + "EMP.SQL");
        old.open(QIODevice::WriteOnly);
        old.write("OLD");
        old.close();
        ScriptOption.Dir = c.dir;
        ScriptOption.Grant = c.grant;
        ScriptOption.GrantMode = c.grantMode;
        // The option and the tree button are set together, so both tell the output whether users
        // or kinds come first.
        zqOption.TreeSort = c.kindsFirst ? 1 : 0;
        (c.kindsFirst ? w->btnTree2 : w->btnTree1)->setChecked(true);
        Fill(kObjects, {0, 1, 2, 3, 4, 5, 6});
        DialogResponder r;
        RunScript(r, out);
        std::map<QString, QString> expected = c.files;
        // With folders on, nothing is written at the top level, so the planted file must survive
        // untouched.
        if (c.dir)
            expected["EMP.SQL"] = "OLD";
        EXPECT_EQ(Tree(out), expected) << c.what;
        EXPECT_EQ(r.Asked(1).text, "脚本已输出。");
        // A row loses its selection once it is dealt with. This also holds for the key's index and
        // the partition, which gave no file.
        EXPECT_TRUE(Selected().isEmpty()) << c.what;
    }
}

TEST_F(ObjectScripts, OneScriptFileIsReplacedOrAppendedToAndTheSecondRunAppends)
{
    ScriptOption.OneScript = true;
    ScriptOption.Grant = true;
    QDir().mkpath(out);
    QFile old(out + "all.sql");
    old.open(QIODevice::WriteOnly);
    old.write("OLD\r\n");
    old.close();
    // The first pass has SameName on and replaces the old text; the second has it off and appends.
    // The file therefore ends as the same run twice, without "OLD".
    for (bool sameName : {true, false}) {
        ScriptOption.SameName = sameName;
        // Row 5 is the partition; it adds nothing to the file, so the expected run holds the
        // table, its grant and the index.
        Fill(kObjects, {0, 2, 5});
        DialogResponder r;
        RunScript(r, out + "all.sql");
    }
    const QString run = Table("SCOTT", "EMP") + Grant("SCOTT.EMP") + kIndex;
    EXPECT_EQ(Tree(out), (std::map<QString, QString>{{"all.sql", run + run}}));

    // One file per object, not replacing: a second run appends a second copy.
    ScriptOption.OneScript = false;
    ScriptOption.Grant = false;
    ScriptOption.SameName = false;
    for (int i = 0; i < 2; ++i) {
        Fill(kObjects, {2});
        DialogResponder r;
        RunScript(r, out + "each");
    }
    EXPECT_EQ(Tree(out + "each"), (std::map<QString, QString>{{"EMP_IX.SQL", kIndex + kIndex}}));
}

// Under a UTF-16 option each script file the output makes, and each backup, starts with its mark
// once: the script runner reads it as written.
TEST_F(ObjectScripts, NewUtf16ScriptFilesCarryTheirMarkOnce)
{
    zqOption.Encoding = 4;
    // Taken after the option is set, since it reflects the encoding chosen at that moment.
    const zq::TextEncoding& be = GetTextEncoding();
    ScriptOption.OneScript = true;
    ScriptOption.Grant = false;
    // Two objects go into one file, so a mark written per object and not per file would show up in
    // the middle of the text.
    Fill(kObjects, {0, 2});
    {
        DialogResponder r;
        RunScript(r, out + "all.sql");
    }
    QFile file(out + "all.sql");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith(be.preamble()));
    EXPECT_EQ(be.decodeFile(bytes), Table("SCOTT", "EMP") + kIndex);

    zqOption.SaveAfterSrc = true;
    zqOption.SaveAfterSrcRenum = false;
    zqOption.SaveAfterSrcHead = false;
    zqOption.SaveAfterSrcDir = zqtest::TestDir() + "/after16";
    // RegisterEditor returns the fixture's writer, which is put back right after the backup is
    // made.
    const TzqEditorClass body = RegisterEditor(54, {nullptr, [&](TzqSession*, int, const QString&, const QString&,
                                                                 QIODevice* stream, const QString&, const QString&) {
                                                        stream->write(ScriptEncoding(stream).encode(kBody));
                                                    }});
    w->SaveAfterSource("SCOTT", "P", 54);
    RegisterEditor(54, body);
    QFile backup(zqtest::TestDir() + "/after16/SCOTT/PACKAGE BODY/P.SQL");
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    // Compares raw bytes: one mark followed by the encoded text. A missing or doubled mark fails
    // here.
    EXPECT_EQ(backup.readAll(), be.preamble() + be.encode(kBody));
}

TEST_F(ObjectScripts, ScriptNamesComeFromTheNameTableAndAnUnsafeOneEndsTheRun)
{
    ScriptOption.NameTable = {"ORCL=SCOTT.NAMES"};
    server.On("SELECT OWNER, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM SCOTT.NAMES")
        .Returns("OWNER VARCHAR2(255), OBJECT_NAME VARCHAR2(255), OBJECT_TYPE VARCHAR2(255), SCRIPT_NAME VARCHAR2(255)");
    // Answers by the bound owner, name and type. Objects without a row, such as EMP_IX, fall back
    // to their usual file name.
    server.On("SELECT SCRIPT_NAME FROM SCOTT.NAMES WHERE OWNER = :OWNER AND OBJECT_NAME = :OBJECT_NAME AND "
              "OBJECT_TYPE = :OBJECT_TYPE")
        .Answers([](const zqtest::Call& call) {
            zqtest::Reply reply;
            std::vector<QVariantList> rows;
            const QString name = call.binds.value("OBJECT_NAME").toString();
            const QString type = call.binds.value("OBJECT_TYPE").toString();
            // The backslash in the name separates a folder, so the script is expected at
            // tables/emp_table.sql.
            if (name == "EMP" && call.binds.value("OWNER").toString() == "SCOTT")
                rows.push_back({"tables\\emp_table.sql"});
            // A name that climbs out of the output folder. Just the package body has it, so the
            // package before it is still written under its usual name.
            if (name == "P" && type == "PACKAGE BODY")
                rows.push_back({"../../evil.sql"});
            reply.result = zqtest::ResultSet("SCRIPT_NAME VARCHAR2(255)", rows);
            return reply;
        });
    // The run goes in list order: EMP, EMP_IX and P are written, the package body stops it, and
    // HR.EMP is never reached. The rows left selected show where it ended.
    Fill(kObjects, {0, 2, 3, 4, 6});
    DialogResponder r;
    RunScript(r, out);
    EXPECT_TRUE(r.Asked(1).text.contains("SCOTT.P")) << r.Asked(1).text.toStdString();
    EXPECT_TRUE(r.Asked(1).text.contains("../../evil.sql")) << r.Asked(1).text.toStdString();
    EXPECT_EQ(Tree(out), (std::map<QString, QString>{
                             {"tables/emp_table.sql", Table("SCOTT", "EMP")}, {"EMP_IX.SQL", kIndex}, {"P.SQL", kPackage}}));
    EXPECT_EQ(Selected(), (QStringList{"SCOTT.P", "HR.EMP"})) << "the rest stays selected";
    QDirIterator it(zqtest::TestDir(), {"evil.sql"}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(it.hasNext());
}

TEST_F(ObjectScripts, AFolderThatCannotBeMadeEndsTheRunNamingIt)
{
    QDir().mkpath(zqtest::TestDir());
    // A plain file stands where the path needs a folder, so making the output folder below it must
    // fail.
    QFile blocker(zqtest::TestDir() + "/file");
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    Fill(kObjects, {0, 2});
    DialogResponder r;
    RunScript(r, zqtest::TestDir() + "/file/out");
    EXPECT_TRUE(r.Asked(1).text.contains(zqtest::TestDir() + "/file/out")) << r.Asked(1).text.toStdString();
    // The first object was not written, so it keeps its selection along with the rest and the run
    // can be repeated.
    EXPECT_EQ(Selected(), (QStringList{"SCOTT.EMP", "SCOTT.EMP_IX"}));
}

TEST_F(ObjectScripts, EscStopsTheRunWithTheClosingMessageAndTheRestSelected)
{
    // Esc comes while the first script is written.
    const TzqEditorClass index = RegisterEditor(46, {nullptr, [this](TzqSession*, int, const QString&, const QString&,
                                                                   QIODevice* stream, const QString&, const QString&) {
                                                        // The key is posted, not sent, so it is handled when
                                                        // the run next processes events, after this script
                                                        // is complete. Qt takes over the posted event and
                                                        // deletes it.
                                                        QApplication::setActiveWindow(main.get());
                                                        QCoreApplication::postEvent(
                                                            w->lstObject,
                                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
                                                        stream->write(ScriptEncoding(stream).encode(kIndex));
                                                    }});
    Fill(kObjects, {2, 3, 4});
    DialogResponder r;
    RunScript(r, out);
    RegisterEditor(46, index);
    EXPECT_EQ(r.Asked(1).text, "脚本已输出。");
    EXPECT_EQ(Tree(out), (std::map<QString, QString>{{"EMP_IX.SQL", kIndex}}));
    // Rows 3 and 4, the package and its body, were not reached; both read "SCOTT.P".
    EXPECT_EQ(Selected(), (QStringList{"SCOTT.P", "SCOTT.P"}));
}

TEST_F(ObjectScripts, PasswordsAreMaskedInTheWrittenScript)
{
    // The writer for database links puts out a readable password, so the masking must happen
    // between the editor and the file.
    Fill({{"REMOTE", 64, "SCOTT", "DATABASE LINK"}}, {0});
    DialogResponder r;
    RunScript(r, out);
    EXPECT_EQ(Tree(out), (std::map<QString, QString>{
                             {"REMOTE.SQL", "CREATE DATABASE LINK REMOTE\r\nCONNECT TO X IDENTIFIED BY ******** USING 'db'\r\n/\r\n"}}));
}

// ---- source backups ----

TEST_F(ObjectScripts, BackupsAreNumberedHeadedAndEachSideKeepsItsOwnOptions)
{
    const QString before = zqtest::TestDir() + "/before";
    zqOption.SaveBeforeSrc = true;
    zqOption.SaveBeforeSrcRenum = true;
    zqOption.SaveBeforeSrcHead = true;
    zqOption.SaveBeforeSrcDir = before;
    zqOption.SaveAfterSrc = false;
    ScriptOption.Insert = true;
    bool rows = true;
    // Records the Insert option as it stands while the backup is being written. The test turned it
    // on, so seeing it off here and on again afterwards shows that the backup changes it for the
    // duration alone.
    const TzqEditorClass body = RegisterEditor(54, {nullptr, [&](TzqSession*, int, const QString&, const QString&,
                                                                 QIODevice* stream, const QString&, const QString&) {
                                                        rows = ScriptOption.Insert;
                                                        stream->write(ScriptEncoding(stream).encode(kBody));
                                                    }});
    w->SaveBeforeSource("SCOTT", "P", 54);
    RegisterEditor(54, body);
    EXPECT_FALSE(rows) << "a backup holds no table rows";
    EXPECT_TRUE(ScriptOption.Insert);
    w->SaveBeforeSource("SCOTT", "P", 54);
    // The after side is switched off, so this call adds nothing and the count below stays at two.
    w->SaveAfterSource("SCOTT", "P", 54);
    const std::map<QString, QString> files = Tree(before);
    ASSERT_EQ(files.size(), 2u);
    // Numbering starts at 00, and the second backup takes the next number in place of overwriting
    // the first.
    for (const char* name : {"SCOTT/PACKAGE BODY/P_00.SQL", "SCOTT/PACKAGE BODY/P_01.SQL"}) {
        ASSERT_TRUE(files.count(name)) << name;
        const QStringList lines = files.at(name).split("\r\n");
        EXPECT_TRUE(lines[0].startsWith("-- ")) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].endsWith(" 变更前的代码")) << lines[0].toStdString();
        // Everything below the heading line must equal the source exactly, line ends included.
        EXPECT_EQ(lines.mid(1).join("\r\n"), kBody);
    }

    // The other side, by a SCRIPT_NAME without numbering or comment: its extension is not doubled.
    ScriptOption.NameTable = {"ORCL=SCOTT.NAMES"};
    server.OnMatch("^SELECT SCRIPT_NAME FROM SCOTT\\.NAMES").Returns("SCRIPT_NAME VARCHAR2(255)", {{"pkg_p.sql"}});
    zqOption.SaveAfterSrc = true;
    zqOption.SaveAfterSrcDir = zqtest::TestDir() + "/after/";
    // Called twice without numbering: the second backup replaces the first, so one file with one
    // copy is left. The script name "pkg_p.sql" loses its own extension and gets the standard one,
    // giving pkg_p.SQL.
    w->SaveAfterSource("SCOTT", "P", 54);
    w->SaveAfterSource("SCOTT", "P", 54);
    EXPECT_EQ(Tree(zqtest::TestDir() + "/after"), (std::map<QString, QString>{{"SCOTT/PACKAGE BODY/pkg_p.SQL", kBody}}));
}

TEST_F(ObjectScripts, TheBackupDialogAsksForTheFileAndCancelWritesNothing)
{
    zqOption.SaveAfterSrc = true;
    zqOption.SaveAfterSrcDialog = true;
    zqOption.SaveAfterSrcDir = zqtest::TestDir() + "/after";
    DialogResponder r;
    r.AnswerWith([](QDialog& d) {
        auto& f = static_cast<QFileDialog&>(d);
        EXPECT_EQ(f.windowTitle(), "保存变更前的代码");
        // The dialog opens on the path that would have been used without it, made of folder,
        // owner, kind and name.
        EXPECT_EQ(f.selectedFiles().value(0), zqtest::TestDir() + "/after/SCOTT/SEQUENCE/S1.SQL");
        f.reject();
    });
    w->SaveAfterSource("SCOTT", "S1", 58);
    EXPECT_TRUE(Tree(zqtest::TestDir() + "/after").empty());

    r.AnswerWith([](QDialog& d) {
        auto& f = static_cast<QFileDialog&>(d);
        f.selectFile(zqtest::TestDir() + "/chosen.sql");
        QMetaObject::invokeMethod(&f, "accept");
    });
    w->SaveAfterSource("SCOTT", "S1", 58);
    QFile chosen(zqtest::TestDir() + "/chosen.sql");
    ASSERT_TRUE(chosen.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(chosen.readAll()), "CREATE SEQUENCE SCOTT.S1\r\nINCREMENT BY 1\r\n/\r\n");
}

TEST_F(ObjectScripts, AnEditorsRunKeepsTheOldAndTheNewDDL)
{
    zqOption.SaveBeforeSrc = true;
    zqOption.SaveBeforeSrcDir = zqtest::TestDir() + "/before";
    zqOption.SaveAfterSrc = true;
    zqOption.SaveAfterSrcDir = zqtest::TestDir() + "/after";
    // Without the preview no dialog opens, so the run needs no responder.
    zqOption.ShowDDL = false;
    server.OnMatch("^ALTER SEQUENCE").Affects(0);
    QStringList script{"ALTER SEQUENCE SCOTT.S1 INCREMENT BY 2"};
    TDDLRun run;
    run.Schema = "SCOTT";
    run.ObjName = "S1";
    run.ObjType = 58;
    EXPECT_EQ(RunDDLScript(w->Session(), script, run), drDone);
    // Counts one file on each side: the old DDL saved before the statement ran and the new one
    // after it.
    EXPECT_EQ(Tree(zqtest::TestDir() + "/before").size(), 1u);
    EXPECT_EQ(Tree(zqtest::TestDir() + "/after").size(), 1u);
}

// ---- copy and paste ----

TEST_F(ObjectScripts, CopyStopsAtAJavaClassButTheClipboardGetsEveryName)
{
    // The Java class stands in the middle on purpose: what comes before it must be copied, what
    // comes after it must not.
    const std::vector<ScriptRow> rows{{"EMP", 45, "SCOTT", "TABLE"},
                                {"com/acme/Main", 49, "SCOTT", "JAVA CLASS"},
                                {"P1", 51, "SCOTT", "PROCEDURE"}};
    Fill(rows, {0, 1, 2});
    DialogResponder r;
    r.Answer(IDOK);
    Trigger("actCopy");
    EXPECT_EQ(r.Asked(0).text, "JAVA CLASS无法复制");
    EXPECT_EQ(r.Asked(0).flags & 0xF0, MB_ICONWARNING);
    ASSERT_EQ(CopyObjects().size(), 1);
    EXPECT_EQ(CopyObjects()[0].ObjectName, "EMP");
    EXPECT_EQ(QApplication::clipboard()->text(), "EMP\r\ncom/acme/Main\r\nP1");
    EXPECT_EQ(Selected().size(), 3) << "the selection stays";
    // Trigger forces actions on, so the paste action is judged after this call has refreshed the
    // menu.
    w->mnuObjectClick();
    EXPECT_TRUE(w->Action("actPaste")->isEnabled());

    // Nothing selected: the list and the clipboard empty, paste goes off.
    Fill(rows, {});
    Trigger("actCopy");
    EXPECT_TRUE(CopyObjects().isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), "");
    w->mnuObjectClick();
    EXPECT_FALSE(w->Action("actPaste")->isEnabled());

    // Any connection window that closes empties the list.
    Fill(rows, {2});
    Trigger("actCopy");
    ASSERT_EQ(CopyObjects().size(), 1);
    // This second window never copied anything. Closing it still empties the shared list.
    auto* other = new TfrmObject("ORCL", "hr", "hr", 0);
    other->close();
    EXPECT_TRUE(CopyObjects().isEmpty());
}

TEST_F(ObjectScripts, PasteCreatesATableWithItsIndexAndDataAProcedureAndASequence)
{
    CopyObjects() = {{"SCOTT", "EMP", 45}, {"SCOTT", "P1", 51}, {"SCOTT", "S1", 58}};
    const QList<QTreeWidgetItem*> hr = w->lstTree->findItems("HR", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(hr.isEmpty());
    // The selected tree node is the target of a paste, so the copies are created under HR and not
    // under their source owner.
    w->lstTree->setCurrentItem(hr[0]);
    zqOption.ShowDDL = true;
    ScriptOption.Insert = true;
    ScriptOption.Owner = 2;
    // The prompts for new index names follow this order. PK_EMP backs the primary key, so its new
    // name goes into the constraint in the table text and not into a CREATE INDEX.
    server.On("SELECT INDEX_NAME FROM ALL_INDEXES WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :TABLENAME "
              "ORDER BY INDEX_NAME")
        .Returns("INDEX_NAME VARCHAR2(30)", {{"EMP_IX"}, {"PK_EMP"}});
    server.OnMatch("^(CREATE|INSERT)").Affects(0);
    // Both flags start with the opposite of what is expected later, so the checks fail if the
    // table's writer never ran.
    bool indexOption = false;
    bool insertOption = true;
    // The table's writer leaves the other indexes out of a copy; the index editor writes them.
    RegisterEditor(45, {nullptr, [&](TzqSession*, int, const QString&, const QString&, QIODevice* stream, const QString& s,
                                     const QString& n) {
                            indexOption = ScriptOption.Index;
                            insertOption = ScriptOption.Insert;
                            stream->write(ScriptEncoding(stream).encode(
                                "CREATE TABLE " + s + "." + n + "\r\n(\r\n  ID NUMBER,\r\n  CONSTRAINT PK_EMP PRIMARY KEY "
                                "(ID)\r\n)\r\n/\r\n"));
                        }});
    RegisterEditor(46, {nullptr, [&](TzqSession*, int, const QString& s, const QString& n, QIODevice* stream,
                                     const QString&, const QString&) {
                            stream->write(ScriptEncoding(stream).encode("CREATE INDEX " + s + "." + n +
                                                                        "\r\nON SCOTT.EMP\r\n(ID)\r\n/\r\n"));
                        }});
    QStringList previews;
    auto preview = [&](QDialog& d) {
        auto& p = static_cast<TfrmDDLPreview&>(d);
        previews << p.txtLog->text();
        p.btnOK->click();
    };
    DialogResponder r;
    // One answer per dialog in the order they open: new table name with both boxes ticked, two
    // index names, preview, then name and preview for the procedure and for the sequence. Adding a
    // prompt shifts every index used with Asked below.
    r.AnswerText("EMP2", {true, true});
    r.AnswerText("EMP2_IX");
    r.AnswerText("PK_EMP2");
    r.AnswerWith(preview);
    r.AnswerText("P2");
    r.AnswerWith(preview);
    r.AnswerText("S2");
    r.AnswerWith(preview);
    server.ClearJournal();
    Trigger("actPaste");

    EXPECT_EQ(r.Asked(0).text, "新建对象名");
    EXPECT_EQ(r.Asked(0).caption, kAppTitle);
    EXPECT_EQ(r.Asked(0).value, "EMP");
    EXPECT_EQ(r.Asked(0).checks, (QStringList{"包含索引", "表的数据也包含"}));
    EXPECT_EQ(r.Asked(1).text, "新建索引名");
    EXPECT_EQ(r.Asked(1).value, "EMP_IX");
    EXPECT_EQ(r.Asked(4).checks, QStringList()) << "no choices for a procedure";
    EXPECT_TRUE(indexOption);
    // The data is copied by one INSERT from the source table, so the table script must not list
    // its rows although the user's option was on.
    EXPECT_FALSE(insertOption);
    ASSERT_EQ(previews.size(), 3);
    // The copy is renamed throughout: owner, table, constraint, index and the table after ON. The
    // INSERT comes last, when the new table exists.
    EXPECT_EQ(previews[0], "CREATE TABLE HR.EMP2\n(\n  ID NUMBER,\n  CONSTRAINT PK_EMP2 PRIMARY KEY (ID)\n)\n/\n"
                           "CREATE INDEX HR.EMP2_IX\nON HR.EMP2\n(ID)\n/\nINSERT INTO HR.EMP2 SELECT * FROM SCOTT.EMP");
    // The name after END must change too, or the procedure would not compile under its new name.
    EXPECT_EQ(previews[1], "CREATE OR REPLACE PROCEDURE HR.P2 (X NUMBER)\nIS\nBEGIN\n  NULL;\nEND P2;\n/");
    EXPECT_EQ(previews[2], "CREATE SEQUENCE HR.S2\nINCREMENT BY 1\n/");
    const QStringList sent = server.Statements().filter(QRegularExpression("^(CREATE|INSERT)"));
    // Five statements: table, index, insert, procedure and sequence.
    ASSERT_EQ(sent.size(), 5);
    EXPECT_TRUE(sent[0].startsWith("CREATE TABLE HR.EMP2"));
    EXPECT_EQ(sent[2].trimmed(), "INSERT INTO HR.EMP2 SELECT * FROM SCOTT.EMP");
    EXPECT_TRUE(sent[4].startsWith("CREATE SEQUENCE HR.S2"));
    // The options come back; the list stays for another paste.
    EXPECT_TRUE(ScriptOption.Insert);
    // Paste works with its own option values, so the user's choices must be put back when it is
    // done.
    EXPECT_EQ(ScriptOption.Owner, 2);
    EXPECT_FALSE(ScriptOption.Index);
    EXPECT_EQ(CopyObjects().size(), 3);
}

TEST_F(ObjectScripts, CancelInANamePromptEndsTheWholePaste)
{
    // The sequence stands first, so it is already created when the prompt for the procedure is
    // cancelled. What was made before the cancel stays.
    CopyObjects() = {{"SCOTT", "S1", 58}, {"SCOTT", "P1", 51}};
    w->lstTree->setCurrentItem(w->lstTree->findItems("SCOTT", Qt::MatchExactly | Qt::MatchRecursive).value(0));
    zqOption.ShowDDL = false;
    ScriptOption.Owner = 2;
    server.OnMatch("^CREATE").Affects(0);
    DialogResponder r;
    r.AnswerText("S2");
    r.Answer(IDCANCEL);
    server.ClearJournal();
    Trigger("actPaste");
    EXPECT_EQ(server.Statements().filter(QRegularExpression("^CREATE")),
              QStringList{"CREATE SEQUENCE SCOTT.S2\r\nINCREMENT BY 1\r\n"});
    // The options must come back on the cancelled path as well as on the completed one.
    EXPECT_EQ(ScriptOption.Owner, 2);
}

} // namespace
