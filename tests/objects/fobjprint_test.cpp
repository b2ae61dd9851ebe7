// Printing the DDL of the objects selected in a connection window, as a user does it from the
// object menu: the print dialog, the preview and the pages in a PDF file.

#include "objects/fobject.h"

#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "controls/fpreview.h"
#include "controls/fprint.h"
#include "controls/zqlistview.h"
#include "controls/zqstdctl.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "app/zqdispatch.h"
#include "support/dialogresponder.h"
#include "support/pagetext.h"
#include "support/testserver.h"
#include "support/zqtest.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Editors that write a fixed script, standing in for the table, index and database-link editors.
struct ScriptEditors {
    // RegisterEditor hands back the entry it replaces. The three old entries are kept so that the
    // destructor can put them back, since the registrations outlive this object.
    ScriptEditors()
    {
        auto writer = [](const QString& text) {
            // The script text is captured by value because the inner lambda is called long after
            // writer's argument is gone. %1 takes the schema and %2 the name, so SCOTT and EMP
            // give "CREATE TABLE SCOTT.EMP (".
            return [text](TzqSession*, int, const QString& schema, const QString& name, QIODevice* stream,
                          const QString&, const QString&) {
                stream->write(ScriptEncoding(stream).encode(text.arg(schema, name)));
            };
        };
        table = RegisterEditor(45, {nullptr, writer("CREATE TABLE %1.%2 (\r\n  ID NUMBER -- 编号\r\n)\r\n/\r\n")});
        index = RegisterEditor(46, {nullptr, writer("CREATE INDEX %1.%2 ON EMP (ENAME)\r\n/\r\n")});
        // The clear password is here on purpose: the masking test looks for it in the printed
        // line.
        link = RegisterEditor(64, {nullptr, writer("CREATE DATABASE LINK %1.%2\r\nCONNECT TO X IDENTIFIED BY secret USING 'db'\r\n/\r\n")});
    }
    ~ScriptEditors()
    {
        RegisterEditor(45, table);
        RegisterEditor(46, index);
        RegisterEditor(64, link);
    }
    TzqEditorClass table, index, link;
};

// Fixture with a shown main window, a connection window holding five known rows, and a scripted
// server. The options it changes are globals, so SetUp starts from defaults and TearDown returns
// to them.
class PrintSelectedObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        OciClientVersion = 1902000000;
        server.Dictionary().User("SCOTT");
        main = std::make_unique<TfrmMain>();
        main->show();
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        zqPrintOption = TzqPrintOption();
        // The temporary folder is carried over the reset, which would otherwise replace it along
        // with the other options.
        const QString tempDir = zqOption.TempDir;
        zqOption = TzqOption();
        zqOption.TempDir = tempDir;
        w = new TfrmObject("ORCL", "scott", "tiger", 0);
        // The lookup that tells a key's index from an ordinary one. Only EMP_PK gets a row, so it
        // prints no listing of its own, while EMP_NAME_IX gets an empty result and is printed.
        server.On("SELECT CONSTRAINT_NAME FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND CONSTRAINT_NAME = :NAME "
                  "AND CONSTRAINT_TYPE in ('P', 'U')")
            .Answers([](const zqtest::Call& call) {
                zqtest::Reply reply;
                std::vector<QVariantList> rows;
                if (call.binds.value("NAME").toString() == "EMP_PK")
                    rows.push_back({"EMP_PK"});
                reply.result = zqtest::ResultSet("CONSTRAINT_NAME VARCHAR2(30)", rows);
                return reply;
            });
        TzqListView* list = w->lstObject;
        list->Clear();
        list->ClearColumns();
        for (const char* c : {"名称", "所有者", "类型"})
            list->AddColumn(c);
        list->AddItem("EMP", {"SCOTT", "TABLE"}, 45);
        list->AddItem("EMP_PK", {"SCOTT", "INDEX"}, 46);
        list->AddItem("EMP.P1", {"SCOTT", "TABLE PARTITION"}, 73);
        list->AddItem("EMP_NAME_IX", {"SCOTT", "INDEX"}, 46);
        list->AddItem("REMOTE", {"SCOTT", "DATABASE LINK"}, 64);
        pdf = zqtest::TestDir() + "/objects.pdf";
    }
    void TearDown() override
    {
        OciClientVersion = 0;
        zqOption = TzqOption();
        zqPrintOption = TzqPrintOption();
    }

    // Adds to the current selection; rows already selected stay so.
    void Select(const QList<int>& rows)
    {
        for (int row : rows)
            w->lstObject->SetSelected(row, true);
    }
    // The recorded pages' lines: title, text, page number.
    static QList<QStringList> Pages()
    {
        QList<QStringList> pages;
        for (int i = 0; i < prtData().PageCount(); ++i)
            pages << zqtest::TextCatcher::Lines(prtData().GetPage(i));
        return pages;
    }

    // Members are destroyed in reverse order, so the main window goes before the editors are
    // restored and before the server ends.
    zqtest::TestServer server;
    ScriptEditors editors;
    std::unique_ptr<TfrmMain> main;
    TfrmObject* w = nullptr;
    QString pdf;
};

TEST_F(PrintSelectedObjects, ATableItsKeyIndexAndAPartitionGiveOneListingInThePdf)
{
    Select({0, 1, 2});
    QAction* print = w->Action("actPrint");
    // Stands for opening the object menu, so the enabled state is read after the menu has handled
    // the selection.
    w->mnuObjectClick();
    ASSERT_TRUE(print->isEnabled());
    DialogResponder r;
    // The answers are queued before the trigger because the dialogs run inside it. They are used
    // in order: print dialog, preview, print dialog again, then the file dialog.
    r.AnswerWith([](QDialog& d) {
        auto& p = static_cast<TfrmPrint&>(d);
        EXPECT_EQ(p.cmbPrinterName->currentText(), TzqPrinter::PdfPrinterName());
        p.btnPreview->click();
    });
    r.AnswerWith([](QDialog& d) {
        auto& v = static_cast<TfrmPreview&>(d);
        EXPECT_FALSE(v.actNextPage->isEnabled()); // one page
        v.actPrint->trigger();
    });
    r.AnswerWith([](QDialog& d) { static_cast<TfrmPrint&>(d).btnOk->click(); });
    r.AnswerWith([&](QDialog& d) {
        auto& f = static_cast<QFileDialog&>(d);
        EXPECT_EQ(f.windowTitle(), "打印到PDF文件");
        f.selectFile(pdf);
        // QFileDialog::accept is protected, so it is invoked by name.
        QMetaObject::invokeMethod(&f, "accept");
    });
    print->trigger();

    const QList<QStringList> pages = Pages();
    ASSERT_EQ(pages.size(), 1);
    // A page is the title, the script lines and the page number. Neither the key index nor the
    // partition adds a line.
    EXPECT_EQ(pages[0], (QStringList{"SCOTT.EMP", "CREATE TABLE SCOTT.EMP (", "  ID NUMBER -- 编号", ")", "/", "1"}));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A rough check that the file has content; the text itself is checked on the recorded pages
    // above.
    EXPECT_GT(file.size(), 1000);
    // The key index was looked up once: the preview's recording left the rows done, and the
    // print puts out the pages previewed.
    EXPECT_EQ(server.Statements().filter("ALL_CONSTRAINTS").size(), 1);
    EXPECT_EQ(w->lstObject->SelCount(), 0);
    EXPECT_FALSE(prtData().Printing());
}

TEST_F(PrintSelectedObjects, EachObjectStartsItsNumberingAndPasswordsAreMasked)
{
    // A table's rows are not printed, nor written to data files, whatever the script options say.
    ScriptOption.Insert = true;
    // Starts as true so that the check below also fails if the wrapper is never called.
    bool insertDuring = true;
    TzqEditorClass writer;
    // The wrapper captures writer by reference: by the time it runs, writer holds the replaced
    // editor, to which it passes the call on.
    writer = RegisterEditor(45, {nullptr, [&](TzqSession* o, int code, const QString& schema, const QString& name,
                                              QIODevice* stream, const QString& ns, const QString& nn) {
                                     insertDuring = ScriptOption.Insert;
                                     writer.GetScript(o, code, schema, name, stream, ns, nn);
                                 }});
    Select({0, 3, 4});
    w->PrintSelected();
    RegisterEditor(45, writer);
    EXPECT_FALSE(insertDuring);
    EXPECT_TRUE(ScriptOption.Insert);
    ScriptOption.Insert = false;
    const QList<QStringList> pages = Pages();
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[0].first(), "SCOTT.EMP");
    EXPECT_EQ(pages[1], (QStringList{"SCOTT.EMP_NAME_IX", "CREATE INDEX SCOTT.EMP_NAME_IX ON EMP (ENAME)", "/", "1"}));
    EXPECT_EQ(pages[2].first(), "SCOTT.REMOTE");
    EXPECT_EQ(pages[2].last(), "1");
    // Index 2 is the second script line, after the title and the CREATE line. Only the password
    // changes; the user and the connect string stay.
    EXPECT_EQ(pages[2][2], "CONNECT TO X IDENTIFIED BY ******** USING 'db'");
    EXPECT_EQ(w->lstObject->SelCount(), 0);
}

TEST_F(PrintSelectedObjects, AFailingLookupEndsTheRecordingAndKeepsTheRestSelected)
{
    // Takes the place of the answer given in SetUp for the same statement.
    server.On("SELECT CONSTRAINT_NAME FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND CONSTRAINT_NAME = :NAME "
              "AND CONSTRAINT_TYPE in ('P', 'U')")
        .Fails(942, "table or view does not exist");
    // EMP is recorded first, the lookup for EMP_PK then fails, and REMOTE is not reached.
    Select({0, 1, 4});
    EXPECT_ANY_THROW(w->PrintSelected());
    EXPECT_FALSE(prtData().Printing());
    QStringList selected;
    for (int row : w->lstObject->SelectedRows())
        selected << w->lstObject->Item(row).Caption;
    // EMP is missing here because a row is deselected once it is done. The failed row and those
    // after it stay selected.
    EXPECT_EQ(selected, (QStringList{"EMP_PK", "REMOTE"}));
}

} // namespace
