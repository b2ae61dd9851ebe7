// The template window as a user meets it: Ctrl+J from a code editor, the versions of the program
// folder, the tree and its find filter, the assembled text, several windows, the layout, and the
// errors of missing or unreadable files.

#include "tools/ftmplate.h"
#include "tools/zqtemplate.h"

#include "app/shownmain.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "app/zqprocess.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "objects/fobject.h"
#include "platform/textencoding.h"
#include "support/dialogresponder.h"
#include "support/sourcedir.h"
#include "support/objectlists.h"
#include "support/zqtest.h"
#include "support/watchdog.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <sys/stat.h>

namespace {

using zq::TextEncoding;

// The small template most tests here share. "%%%" opens a category, "【 NAME 】" an entry and
// "<NAME>" includes another entry. It holds the awkward cases on purpose: an entry before the
// first category, two entries that include each other in different letter case, and a second
// SELECT_A. It makes seven tree nodes, a number later tests count on.
const QString kTemplate = QStringLiteral(
    "intro line, belongs to nothing\n"
    "【 LOOSE 】 before the first category\n"
    "loose body\n"
    "%%%查询\n"
    "【 SELECT_A 】 main\n"
    "SELECT * FROM <select_b>\n"
    "WHERE { condition } /* not a comment here */\n"
    "【 SELECT_B 】\n"
    "JOIN <SELECT_A>\n"
    "【 SELECT_A 】 duplicate\n"
    "never shown\n"
    "%%%其他\n"
    "【 OTHER 】\n"
    "nothing\n");
// What choosing SELECT_A must show: its own header and body, then SELECT_B through the include.
// SELECT_B's reference back to SELECT_A adds nothing, which is what stops the mutual includes from
// going round. There is no line break at the end.
const QString kAssembledA = QStringLiteral(
    "【 SELECT_A 】 main\nSELECT * FROM <select_b>\nWHERE { condition } /* not a comment here */\n【 SELECT_B 】\nJOIN <SELECT_A>");

// The tree as lines of its nodes, children indented.
QStringList Tree(const QTreeWidget* tree)
{
    QStringList lines;
    // The iterator takes only a non-const tree; nothing is changed through it. Nodes come in
    // display order, each parent before its children.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        lines << ((*it)->parent() ? "  " : "") + (*it)->text(0);
    return lines;
}

// Finds the nth node with exactly this text, counting from 0 in display order. The count goes down
// only on a text match, because && skips it otherwise: for "SELECT_A" with nth 1 the first match
// lowers it to 0 and the second is returned. The result is null when there are too few matches.
QTreeWidgetItem* Item(QTreeWidget* tree, const QString& text, int nth = 0)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text && nth-- == 0)
            return *it;
    return nullptr;
}

// Gives each test its own program folder by redirecting the global ProgramFolder, so the window
// lists only the files a test writes.
class TemplateWindow : public ShownMainWindow {
protected:
    void SetUp() override
    {
        ShownMainWindow::SetUp();
        savedProgramFolder_ = ProgramFolder;
        // The trailing slash is needed, since file names are appended to this string directly.
        ProgramFolder = zqtest::TestDir() + "/program/";
        QDir().mkpath(ProgramFolder);
    }
    void TearDown() override { ProgramFolder = savedProgramFolder_; }

    void Write(const QString& name, const QByteArray& bytes)
    {
        // A failed open ends only this helper; the test goes on with the failure recorded. The
        // file is closed when the function returns, so its bytes are on disk before a window reads
        // them.
        QFile f(ProgramFolder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray Encoded(TextEncoding::Kind kind, const QString& text)
    {
        const TextEncoding& e = TextEncoding::of(kind);
        // The byte order mark goes in front, as it is what the reader tells the encodings apart
        // by.
        return e.preamble() + e.encode(text);
    }
    // The editor's text once the 50 ms change notification had its turn.
    static QString ShownText(TfrmTemplate* w, const QString& want)
    {
        (void)QTest::qWaitFor([&] { return w->txtSQL->text() == want; }, zqtest::kWaitMs);
        // After a timeout this is the text really shown, so the caller's comparison prints the
        // difference instead of a bare failure.
        return w->txtSQL->text();
    }

    // The window active, as after the user's click on it.
    static void Activate(QWidget* w)
    {
        w->activateWindow();
        // Activation arrives through the event loop, and hasFocus() is true only inside the active
        // window, so focus checks and focus changes have to wait for it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w; }, zqtest::kWaitMs));
    }

    // Answers the message boxes and keeps them for inspection. An answer is queued before the step
    // that raises the box, because the box blocks that step until it is closed.
    DialogResponder responder;

private:
    QString savedProgramFolder_;
};

TEST_F(TemplateWindow, EveryVersionIsReadByItsByteOrderMarkIntoTheSameTree)
{
    Write("utf16le.tpl", Encoded(TextEncoding::Utf16LE, kTemplate));
    Write("Utf16be.TPL", Encoded(TextEncoding::Utf16BE, kTemplate));
    Write("utf8.tpl", Encoded(TextEncoding::Utf8, kTemplate));
    // Written without a mark, so this is the file that has to be recognised by the absence of one.
    Write("ansi.tpl", TextEncoding::of(TextEncoding::Ansi).encode(kTemplate));
    // Three things that must stay out of the version list: a hidden file, a file with another
    // extension and, below, a folder whose name ends in .tpl.
    Write(".hidden.tpl", "%%%HIDDEN\n");
    Write("other.txt", "%%%NOT A TEMPLATE\n");
    QDir().mkpath(ProgramFolder + "folder.tpl");

    TfrmTemplate* w = TfrmTemplate::ShowWindow(QString());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "SQL 模板");
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    QStringList versions;
    for (int i = 0; i < w->cmbVersion->count(); ++i)
        versions << w->cmbVersion->itemText(i);
    // Names lose their extension, become upper case whatever the file's spelling, and are sorted,
    // which puts UTF8 last.
    EXPECT_EQ(versions, QStringList({"ANSI", "UTF16BE", "UTF16LE", "UTF8"}));
    EXPECT_EQ(w->cmbVersion->currentText(), "UTF8") << "the last one is chosen";

    // LOOSE stands at the top level beside the categories, as no category was open when it was
    // read. The duplicate SELECT_A keeps its own node.
    const QStringList tree = {"LOOSE", "查询", "  SELECT_A", "  SELECT_B", "  SELECT_A", "其他", "  OTHER"};
    for (int v = 0; v < w->cmbVersion->count(); ++v) {
        w->cmbVersion->setCurrentIndex(v);
        EXPECT_EQ(Tree(w->lstTemplate), tree) << v;
        EXPECT_TRUE(Item(w->lstTemplate, "查询")->isExpanded());
        // The entry, then what it includes, each once although they include each other.
        w->lstTemplate->setCurrentItem(Item(w->lstTemplate, "SELECT_A", 1));
        EXPECT_EQ(ShownText(w, kAssembledA), kAssembledA) << "the duplicate shows the first of its name; version " << v;
        // A category or an entry before the first category shows nothing.
        w->lstTemplate->setCurrentItem(Item(w->lstTemplate, "LOOSE"));
        // Emptying the editor also matters for the next round: otherwise its wait for the
        // assembled text could be met by the text left from the version before.
        EXPECT_EQ(ShownText(w, ""), "");
    }
    EXPECT_EQ(responder.Count(), 0);
}

TEST_F(TemplateWindow, TheTemplateFileShippedWithTheProgramOpensAndEveryIncludeIsFound)
{
    const QString shipped = zqtest::SourceDir() + "/templates/ORACLE.tpl";
    TTemplateFile file;
    file.LoadFromFile(shipped);
    // Fatal, because the include check below would pass without checking anything if the file had
    // loaded empty.
    ASSERT_GT(file.EntryCount(), 20);
    // The file is parsed without a window here, so a broken include is reported by name. FindEntry
    // gives a negative index for a name that has no entry.
    for (const QString& line : file.Lines())
        for (const QString& name : TTemplateFile::References(line))
            EXPECT_GE(file.FindEntry(name), 0) << "included but not there: " << name.toStdString();

    // The only file in the folder, so it is also the version chosen on opening.
    ASSERT_TRUE(QFile::copy(shipped, ProgramFolder + "ORACLE.tpl"));
    TfrmTemplate* w = TfrmTemplate::ShowWindow(QString());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->cmbVersion->currentText(), "ORACLE");
    for (const char* category : {"查询", "数据操作", "对象定义", "PL/SQL"})
        EXPECT_NE(Item(w->lstTemplate, category), nullptr) << category;
    w->lstTemplate->setCurrentItem(Item(w->lstTemplate, "CREATE_VIEW"));
    (void)QTest::qWaitFor([&] { return w->txtSQL->text().contains("FROM table_name"); }, zqtest::kWaitMs);
    // The chosen entry comes first and its includes after it, so the text has to begin with its
    // own header.
    EXPECT_TRUE(w->txtSQL->text().startsWith("【 CREATE_VIEW 】")) << w->txtSQL->text().toStdString();
    EXPECT_TRUE(w->txtSQL->text().contains("【 SELECT 】")) << "the included query follows the view";
    EXPECT_EQ(responder.Count(), 0);
}

TEST_F(TemplateWindow, TheFindTextKeepsTheEntriesThatHoldItAndShowsTheFirstNameWithIt)
{
    Write("sql.tpl", Encoded(TextEncoding::Utf8, kTemplate));
    // Upper-cased and trimmed; the first node whose name holds it is shown at once.
    TfrmTemplate* w = TfrmTemplate::ShowWindow("  select_b\t");
    Activate(w);
    EXPECT_EQ(w->txtFind->text(), "SELECT_B");
    // OTHER is gone, while LOOSE stays as the categories do. The first SELECT_A writes the name
    // only in lower case itself; the upper-case form comes with the header of the entry it
    // includes. The duplicate stays too, though its own body has neither.
    EXPECT_EQ(Tree(w->lstTemplate), QStringList({"LOOSE", "查询", "  SELECT_A", "  SELECT_B", "  SELECT_A", "其他"}));
    // The first SELECT_A node holds the text but not in its name, so it is passed over.
    EXPECT_EQ(w->lstTemplate->currentItem()->text(0), "SELECT_B");
    // The first three lines of the text for SELECT_A are that entry alone: header, SELECT and
    // WHERE. Seen from SELECT_B it is the included part and so comes second.
    const QString assembledB = "【 SELECT_B 】\nJOIN <SELECT_A>\n" + kAssembledA.section('\n', 0, 2);
    EXPECT_EQ(w->txtSQL->text(), assembledB);

    // A text in no name: the first node is selected and the editor keeps its text.
    w->txtFind->setFocus();
    w->txtFind->setText("WHERE");
    w->lstTemplate->setFocus(); // leaving the edit applies the changed text
    // WHERE stands in SELECT_A and reaches SELECT_B through its include, so again only OTHER drops
    // out.
    EXPECT_EQ(Tree(w->lstTemplate), QStringList({"LOOSE", "查询", "  SELECT_A", "  SELECT_B", "  SELECT_A", "其他"}));
    EXPECT_EQ(w->lstTemplate->currentItem()->text(0), "LOOSE");
    EXPECT_EQ(w->txtSQL->text(), assembledB);
    // Only upper case can match; every category stays.
    w->txtFind->setFocus();
    // With everything selected the typed letters replace WHERE instead of being added to it.
    w->txtFind->selectAll();
    QTest::keyClicks(w->txtFind, "nothing");
    EXPECT_EQ(w->txtFind->text(), "NOTHING");
    QTest::keyClick(w->txtFind, Qt::Key_Return); // Enter moves on, and so applies it
    EXPECT_FALSE(w->txtFind->hasFocus());
    // OTHER's body is "nothing" in lower case, which the upper-cased find text does not match, so
    // no entry is left under either category.
    EXPECT_EQ(Tree(w->lstTemplate), QStringList({"LOOSE", "查询", "其他"}));
    // Leaving without a change rebuilds nothing: the selection stays where the user put it.
    w->lstTemplate->setCurrentItem(Item(w->lstTemplate, "其他"));
    // The selected node is not the first one. A rebuild would move the selection back to LOOSE and
    // so be noticed.
    w->txtFind->setFocus();
    w->lstTemplate->setFocus();
    EXPECT_EQ(w->lstTemplate->currentItem()->text(0), "其他");
    // An empty text shows everything again.
    w->txtFind->setFocus();
    w->txtFind->clear();
    w->lstTemplate->setFocus();
    // One loose entry, two categories and four entries inside them.
    EXPECT_EQ(Tree(w->lstTemplate).size(), 7);
}

TEST_F(TemplateWindow, TheKeyboardBrowsesTheTreeAndEnterTakesTheTextIntoTheEditor)
{
    Write("sql.tpl", Encoded(TextEncoding::Utf8, kTemplate));
    TfrmTemplate* w = TfrmTemplate::ShowWindow(QString());
    Activate(w);
    EXPECT_TRUE(w->txtFind->hasFocus());
    QTest::keyClick(w->txtFind, Qt::Key_Tab);
    ASSERT_TRUE(w->lstTemplate->hasFocus());
    w->lstTemplate->setCurrentItem(Item(w->lstTemplate, "查询"));
    // Down from the category reaches its first entry only because categories are expanded after
    // loading.
    QTest::keyClick(w->lstTemplate, Qt::Key_Down);
    EXPECT_EQ(ShownText(w, kAssembledA), kAssembledA);
    EXPECT_TRUE(w->lstTemplate->hasFocus()) << "browsing keeps the focus in the tree";
    QTest::keyClick(w->lstTemplate, Qt::Key_Return);
    EXPECT_TRUE(w->txtSQL->hasFocus());
    EXPECT_EQ(w->txtSQL->Row(), 0);
    EXPECT_TRUE(w->txtSQL->isReadOnly());
    QTest::keyClick(w->txtSQL, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w->txtSQL, Qt::Key_C, Qt::ControlModifier);
    // Select all and copy have to work although the editor is read-only, as this is how the text
    // gets out of the window.
    EXPECT_EQ(QApplication::clipboard()->text(), kAssembledA);
    // "{ " to " }" is drawn as a comment here, "/*" to "*/" is not.
    const int row = 2;
    // Scintilla styles text lazily, mostly when it is painted. Colouring from 0 to -1, the end of
    // the text, makes sure the styles read below are there.
    w->txtSQL->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
    // Row 2 is the WHERE line: the header is row 0 and the SELECT line row 1.
    const QString line = w->txtSQL->RowText(row);
    auto styleAt = [&](const QString& part) {
        return int(w->txtSQL->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, w->txtSQL->PosFromRowCol(row, int(line.indexOf(part)))));
    };
    EXPECT_EQ(styleAt("condition"), TFountainParser::stBlockComment);
    EXPECT_EQ(styleAt("/*"), TFountainParser::stDefault);
    EXPECT_EQ(styleAt("here"), TFountainParser::stDefault);
    // Esc closes the window, which is then freed.
    QPointer<TfrmTemplate> guard(w);
    // The key goes to the tree, so Esc has to work from a child control. The window is deleted
    // later from the event loop, hence the guarded pointer and the wait; w must not be used after
    // this.
    QTest::keyClick(w->lstTemplate, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, zqtest::kWaitMs));
}

TEST_F(TemplateWindow, CtrlJOpensOneWindowPerCallWithTheSelectedTextOfTheFocusedCodeEditor)
{
    Write("sql.tpl", Encoded(TextEncoding::Utf8, kTemplate));
    QAction* action = A("actViewTemplate");
    EXPECT_FALSE(action->isEnabled()) << "no connection yet";
    // Set before the object window is created, so its list queries already have an answer.
    zqtest::AnswerEmptyObjectLists(server);
    new TfrmObject("ORCL", "scott", "pw", 0);
    ASSERT_TRUE(action->isEnabled());

    auto* memo = new TzqMemo;
    main->mdiArea->addSubWindow(memo)->show();
    memo->setText("SELECT * FROM select_a WHERE 1 = 1");
    // "SELECT * FROM " is 14 characters long and select_a is 8, so columns 14 to 22 cover exactly
    // the name.
    memo->SelectRange(0, 14, 0, 22);
    memo->setFocus();
    // The action takes the selection of the focused editor, so the key may be sent only once the
    // focus has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return memo->hasFocus(); }, zqtest::kWaitMs));
    QTest::keyClick(memo, Qt::Key_J, Qt::ControlModifier);
    auto windows = main->findChildren<TfrmTemplate*>();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0]->txtFind->text(), "SELECT_A");
    EXPECT_EQ(windows[0]->lstTemplate->currentItem()->text(0), "SELECT_A");

    // Without a code editor in focus the find text is empty; each call opens another window.
    main->activateWindow();
    // The first template window may hold the activation; a control of the main window can take the
    // focus only after the main window is active again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == main.get(); }, zqtest::kWaitMs));
    main->cmbDBName->setFocus();
    action->trigger();
    windows = main->findChildren<TfrmTemplate*>();
    ASSERT_EQ(windows.size(), 2);
    // Child windows are listed in the order they were created, so index 1 is the new one.
    EXPECT_EQ(windows[1]->txtFind->text(), "");
    EXPECT_EQ(Tree(windows[1]->lstTemplate).size(), 7);
}

TEST_F(TemplateWindow, ItsPlaceAndSizeComeBackAndAMinimizedWindowComesBackNormal)
{
    Write("sql.tpl", Encoded(TextEncoding::Utf8, kTemplate));
    TfrmTemplate* w = TfrmTemplate::ShowWindow(QString());
    w->move(23, 77);
    w->resize(701, 333);
    // Read back instead of assumed, since the window system may place the window a little
    // differently from what was asked.
    const QPoint place = w->pos();
    w->close();
    // Closing only schedules the deletion. Running the deferred deletes here makes sure the old
    // window is gone before the next one opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main->findChildren<TfrmTemplate*>().isEmpty());

    w = TfrmTemplate::ShowWindow(QString());
    EXPECT_EQ(w->size(), QSize(701, 333));
    EXPECT_EQ(w->pos(), place);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    TzqRegistry& reg = *AppRegistry;
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\TEMPLATE", false));
    // The default of 0 would show a value that was never stored.
    EXPECT_EQ(reg.GetInteger("Width", 0), 701);
    // The state is put into the registry directly. The reopened window has to ignore it and still
    // take the stored size.
    reg.WriteInteger("WindowState", 1);
    // This is the program's shared registry object, so the key is closed before a window is opened
    // again.
    reg.CloseKey();
    w = TfrmTemplate::ShowWindow(QString());
    EXPECT_FALSE(w->isMinimized());
    EXPECT_EQ(w->size(), QSize(701, 333));
}

TEST_F(TemplateWindow, MissingAndUnreadableFilesAreNamed)
{
    // No file at all: the error names the folder where one belongs, and no window stays.
    responder.Answer(IDOK);
    QAction* action = A("actViewTemplate");
    // Without a connection the action is disabled and trigger() would do nothing.
    action->setEnabled(true);
    action->trigger();
    ASSERT_EQ(responder.Count(), 1);
    EXPECT_TRUE(responder.Asked(0).text.contains(QDir::toNativeSeparators(ProgramFolder))) << responder.Asked(0).text.toStdString();
    EXPECT_TRUE(main->findChildren<TfrmTemplate*>().isEmpty());

    // A version that cannot be read when chosen: the error names it, the window stays.
    Write("a.tpl", Encoded(TextEncoding::Utf8, kTemplate));
    // The last version, B, is chosen on opening. A is therefore listed but not shown, and its file
    // can vanish before anyone chooses it.
    Write("b.tpl", Encoded(TextEncoding::Utf8, kTemplate));
    TfrmTemplate* w = TfrmTemplate::ShowWindow(QString());
    ASSERT_TRUE(QFile::remove(ProgramFolder + "a.tpl"));
    responder.Answer(IDOK);
    w->cmbVersion->setCurrentIndex(0);
    ASSERT_EQ(responder.Count(), 2);
    // The message gives the file name as it is on disk, not the upper-case version name from the
    // list.
    EXPECT_TRUE(responder.Asked(1).text.contains("a.tpl")) << responder.Asked(1).text.toStdString();
    EXPECT_TRUE(w->isVisible());
}

// A version whose file became a named pipe or a link to a device once listed is refused when
// chosen, naming it, instead of holding the window.
TEST_F(TemplateWindow, AVersionThatIsNoRegularFileIsRefusedWhenChosen)
{
    Write("a.tpl", Encoded(TextEncoding::Utf8, kTemplate));
    Write("b.tpl", Encoded(TextEncoding::Utf8, kTemplate));
    TfrmTemplate* w = TfrmTemplate::ShowWindow(QString());
    const QString a = ProgramFolder + "a.tpl";
    ASSERT_TRUE(QFile::remove(a));
    // Opening a pipe for reading normally blocks until someone writes to it, and nobody does here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(a).constData(), 0600), 0);
    {
        // A blocked read would hold this very thread, so no wait with a timeout could end it. The
        // watchdog covers just the block in which the version is chosen.
        const zqtest::Watchdog watchdog("the template window on a pipe", std::chrono::seconds(60));
        responder.Answer(IDOK);
        w->cmbVersion->setCurrentIndex(0);
    }
    ASSERT_EQ(responder.Count(), 1);
    EXPECT_EQ(responder.Asked(0).text, "文件“" + a + "”不是普通文件（命名管道），无法读取。");

    ASSERT_TRUE(QFile::remove(a));
    // /dev/zero never reaches an end, so reading it whole would not finish. The message must speak
    // of a device, which means the link is followed before the kind of file is judged.
    ASSERT_TRUE(QFile::link("/dev/zero", a));
    // Back to B first: choosing the index that is already current would raise no change, and A
    // would not be read again.
    w->cmbVersion->setCurrentIndex(1);
    {
        const zqtest::Watchdog watchdog("the template window on /dev/zero", std::chrono::seconds(60));
        responder.Answer(IDOK);
        w->cmbVersion->setCurrentIndex(0);
    }
    ASSERT_EQ(responder.Count(), 2);
    EXPECT_EQ(responder.Asked(1).text, "文件“" + a + "”不是普通文件（设备），无法读取。");
    // The window still answers: the other version shows its tree.
    w->cmbVersion->setCurrentIndex(1);
    // The second SELECT_A is near the end of its category, so finding it shows the tree was filled
    // again after the refusals.
    EXPECT_NE(Item(w->lstTemplate, "SELECT_A", 1), nullptr);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(TemplateWindow, F1OpensTheWindowsHelpPage)
{
    Write("sql.tpl", Encoded(TextEncoding::Utf8, kTemplate));
    SetHelpFolder(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../help/"));
    QStringList opened;
    // Records the page and its anchor in place of starting a browser, and reports success. Only
    // the file name is kept, so the result does not depend on where the sources lie.
    const TShellOpener previous = SetShellOpener([&](const QUrl& url) {
        opened << url.fileName() + "#" + url.fragment();
        return true;
    });
    TfrmTemplate* w = TfrmTemplate::ShowWindow(QString());
    Activate(w);
    w->lstTemplate->setFocus();
    QTest::keyClick(w->lstTemplate, Qt::Key_F1);
    // The recorder refers to a local list, so it must be taken out before the test returns.
    SetShellOpener(previous);
    SetHelpFolder(QString());
    EXPECT_EQ(opened, QStringList({"index.html#template"}));
}

} // namespace
