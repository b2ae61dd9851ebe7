// The comment check window opened from the object list on the test server: the scan, the rows,
// the colours, the jump into an editor at the line, the outputs and the settings.

#include "frames/fcomment.h"

#include "editorfixture.h"

#include "controls/zqlistview.h"
#include "controls/zqmemo.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "frames/zqcommentscan.h"
#include "platform/workbook.h"
#include "support/waitkeys.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// Each line scanned from the state the previous one left: reported?, the state at its end.
struct ScanCase {
    QString line;
    bool reported;
    TCommentState after;
};

// The cases are one continuous text, so their order matters: a line added, moved or dropped
// changes the state in which its successors are scanned.
TEST(CommentScan, CarriesTheStateFromLineToLineButNotALineComment)
{
    const std::vector<ScanCase> lines = {
        {"x := 1; -- note", true, csLine},
        {"y := 2;", false, csNone}, // a line comment ends with its line
        {"/* start", true, csBlock},
        {"  middle", true, csBlock},
        {"  -- inside ' a block \"", true, csBlock},
        {"end */ x", true, csNone},
        {"s := '--not' || \"/*x\";", false, csNone},
        {"t := 'it''s' -- c", true, csLine},
        {"u := 'open", false, csSingle},
        {"-- still text */'", false, csNone},
        {"a /* b */ c /* d", true, csBlock},
        {"*/", true, csNone},
        {"x */ y", false, csNone},
        {"--", true, csLine},
    };
    TCommentState state = csNone;
    for (const ScanCase& c : lines) {
        // NextLineState has to run before the scan. The first line ends in csLine, and without
        // this step "y := 2;" would start out inside that comment.
        state = NextLineState(state);
        // The scan takes the state as its start and overwrites it with the state at the line's
        // end, so the check of c.after must follow this call.
        EXPECT_EQ(ScanCommentLine(c.line, state), c.reported) << c.line.toStdString();
        EXPECT_EQ(state, c.after) << c.line.toStdString();
    }
}

// Puts comment runs in square brackets so that text and colouring can be compared as one string.
// The start state goes in as it is, without NextLineState: CommentRuns has to deal with a csLine
// start itself.
QString Runs(const QString& line, TCommentState start, int tab = 4)
{
    QStringList out;
    for (const TCommentRun& r : CommentRuns(line, start, tab))
        out << (r.Comment ? "[" + r.Text + "]" : r.Text);
    // Joined without a separator, so plain text split into several runs looks the same as one run,
    // while a split comment would show as "][".
    return out.join("");
}

TEST(CommentScan, DrawnRunsExpandTabsAndStopAtALineEnd)
{
    EXPECT_EQ(Runs("x := 1; -- note", csNone), "x := 1; [-- note]");
    // Tabs fill up to the next stop and are not a fixed width. With stops of 4 the first tab gives
    // four spaces, x stands in column 4, and the second tab runs from column 5 to 8, three spaces.
    EXPECT_EQ(Runs("\tx\t-- c", csNone), "    x   [-- c]");
    // With stops of 8 the tab after "ab" runs from column 2 to 8, six spaces.
    EXPECT_EQ(Runs("ab\tc", csNone, 8), "ab      c");
    EXPECT_EQ(Runs("a */ b /* c */ d", csBlock), "[a */] b [/* c */] d");
    EXPECT_EQ(Runs("'--' \"/*\" x", csNone), "'--' \"/*\" x");
    EXPECT_EQ(Runs("rest' -- c", csSingle), "rest' [-- c]");
    // A line comment left over from the line before doesn't colour this one.
    EXPECT_EQ(Runs("next", csLine), "next");
    EXPECT_EQ(Runs("a -- b\rjunk", csNone), "a [-- b]");
    EXPECT_EQ(Runs("whole", csBlock), "[whole]");
}

struct Program {
    QString owner, name, type;
    // The object kind's number, stored with the list item; type is the text that the source query
    // binds.
    int code;
    QStringList lines;
};

class CommentWindow : public EditorTest {
protected:
    void SetUp() override
    {
        server.Dictionary().Define(
            "ALL_SYNONYMS",
            "OWNER VARCHAR2(30), SYNONYM_NAME VARCHAR2(30), TABLE_OWNER VARCHAR2(30), TABLE_NAME VARCHAR2(30), "
            "DB_LINK VARCHAR2(128)",
            {{"SCOTT", "E", "SCOTT", "EMP", QVariant()}});
        server.Dictionary().User("SCOTT").Table("EMP", "EMPNO NUMBER");
        EditorTest::SetUp();
        // The tests select programs by their index here, which is also their row in the object
        // list, so new entries belong at the end. PKG's fourth line holds dashes inside a string
        // and must not be listed; QUIET has no comment and yields the "-" row.
        programs = {
            {"SCOTT", "PKG", "PACKAGE BODY", 54,
             {"PACKAGE BODY PKG IS\n", "  /* the body\n", "     of it */\n", "  x := '--';\n",
              "  y := 1; -- one\n", "END;\n"}},
            {"SCOTT", "QUIET", "PROCEDURE", 51, {"PROCEDURE QUIET IS\n", "BEGIN NULL; END;\n"}},
            {"SCOTT", "TRG", "TRIGGER", 57, {"TRIGGER TRG\n", "BEFORE INSERT ON EMP\n", "BEGIN -- stamp\n", "END;\n"}},
            // Stands in for a program whose editor opens: the synonym editor has a source page.
            {"SCOTT", "E", "SYNONYM", 60, {"CREATE SYNONYM E\n", " FOR SCOTT.EMP -- target\n", "/\n"}},
        };
        server.On("SELECT LINE, TEXT FROM ALL_SOURCE WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE = :TYPE "
                  "ORDER BY LINE")
            .Answers([this](const zqtest::Call& call) {
                zqtest::Reply reply;
                reply.result = zqtest::ResultSet("LINE NUMBER, TEXT VARCHAR2(4000)");
                // The programs are looked up when the query runs. An unknown owner, name or type
                // gives an empty result, not an error. Lines count from 1, and the texts keep
                // their line feed, which the window's cells are expected to drop.
                for (const Program& p : programs)
                    if (p.owner == call.binds["OWNER"].toString() && p.name == call.binds["NAME"].toString() &&
                        p.type == call.binds["TYPE"].toString())
                        for (int i = 0; i < p.lines.size(); ++i)
                            reply.result->rows.push_back({i + 1, p.lines[i]});
                return reply;
            });
    }
    // Opens the window from the object list with the given programs selected, as the user does.
    TfrmComment* Open(const QList<int>& selected)
    {
        TfrmObject* w = Logon();
        // Events still queued from the logon run before the list is filled by hand.
        QCoreApplication::processEvents();
        TzqListView* list = w->lstObject;
        list->Clear();
        for (const Program& p : programs)
            list->AddItem(p.name, {p.owner, p.type}, p.code);
        // selected must not be empty, since first() needs an element. The loop below then adds the
        // other rows to the selection.
        list->SetItemIndex(selected.first());
        for (int row : selected)
            list->SetSelected(row, true);
        // The menu handler works out which commands are enabled for the current selection, so it
        // has to run before the action is looked at; a disabled QAction would not fire.
        w->mnuObjectClick();
        QAction* action = w->Action("actComment");
        EXPECT_TRUE(action->isEnabled());
        const int before = Windows();
        action->trigger();
        EXPECT_EQ(Windows(), before + 1);
        // The new window is expected last among the child windows; if another kind of window
        // stands there, the cast gives null.
        return qobject_cast<TfrmComment*>(main->ChildWindows().last());
    }
    // Row 0 of Cell is the header, so the first listed comment is row 1. The model's index()
    // leaves the header out and is one lower for the same row.
    static QStringList Rows(const TfrmComment* c)
    {
        QStringList rows;
        for (int r = 0; r < c->Model()->RowCount(); ++r) {
            QStringList cells;
            for (int col = 0; col < 4; ++col)
                cells << c->Model()->Cell(col, r);
            rows << cells.join(" | ");
        }
        return rows;
    }
    // Pixels of the text column's cell of a row that are mainly of colour.
    static int Pixels(TfrmComment* c, int row, QColor colour)
    {
        QTableView* grid = c->grdComment;
        // The row must be in view first, because visualRect and the grab work in viewport
        // coordinates.
        grid->scrollTo(c->Model()->index(row - 1, 3));
        const QRect rect = grid->visualRect(c->Model()->index(row - 1, 3));
        const QImage image = grid->viewport()->grab(rect).toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                // Any colour but Qt::red is counted as green. The limits allow for dark green and
                // softened glyph edges, yet leave out black, white and grey: with equal channels a
                // pixel can't be above 80 in green and below 70 in red.
                if (colour == Qt::red ? p.red() > 150 && p.green() < 90 && p.blue() < 90
                                      : p.green() > 80 && p.red() < 70 && p.blue() < 70)
                    ++n;
            }
        return n;
    }

    std::vector<Program> programs;
};

TEST_F(CommentWindow, ListsTheCommentLinesOfTheSelectedProgramsInListOrder)
{
    TfrmComment* c = Open({0, 1, 2});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->windowTitle(), "注释检查 - SCOTT @ ORCL");
    EXPECT_EQ(c->TaskCaption(), "SCOTT @ ORCL");
    EXPECT_EQ(Rows(c), QStringList({
                           "程序名 | 类型 | 行编号 | 注释",
                           "PKG | PACKAGE BODY | 2 |   /* the body",
                           " |  | 3 |      of it */",
                           " |  | 5 |   y := 1; -- one",
                           "QUIET | PROCEDURE | - | （没有注释）",
                           "TRG | TRIGGER | 3 | BEGIN -- stamp",
                       }));
    const QHeaderView* header = c->grdComment->horizontalHeader();
    EXPECT_EQ(header->sectionSize(0), 150);
    EXPECT_EQ(header->sectionSize(1), 100);
    EXPECT_EQ(header->sectionSize(2), 50);
    // The text column takes what is left: the fixed widths 150 + 100 + 50 make 300, and 3 more
    // pixels stay free.
    EXPECT_EQ(header->sectionSize(3), c->grdComment->viewport()->width() - 303);
    const std::vector<zqtest::Call> calls = server.Calls();
    QStringList bound;
    for (const zqtest::Call& call : calls)
        if (call.sql.startsWith("SELECT LINE, TEXT FROM ALL_SOURCE"))
            bound << call.binds["OWNER"].toString() + "." + call.binds["NAME"].toString() + " " +
                         call.binds["TYPE"].toString();
    // One read per selected program, in list order, with nothing read twice.
    EXPECT_EQ(bound, QStringList({"SCOTT.PKG PACKAGE BODY", "SCOTT.QUIET PROCEDURE", "SCOTT.TRG TRIGGER"}));

    // The comment runs green, the row without comments red; a line of code stays black.
    EXPECT_GT(Pixels(c, 1, Qt::green), 0);
    EXPECT_EQ(Pixels(c, 1, Qt::red), 0);
    EXPECT_GT(Pixels(c, 4, Qt::red), 0);
    EXPECT_EQ(Pixels(c, 4, Qt::green), 0);

    // The programs were copied: the object list may change under the window. Without a
    // selection the command stays disabled.
    Logon()->lstObject->Clear();
    Logon()->mnuObjectClick();
    EXPECT_FALSE(Logon()->Action("actComment")->isEnabled());
    c->actRefresh->trigger();
    // Still the header, three rows of PKG, one of QUIET and one of TRG, although the object list
    // is now empty.
    EXPECT_EQ(c->Model()->RowCount(), 6);
    EXPECT_EQ(c->ProgramList().size(), 3u);
}

TEST_F(CommentWindow, EscStopsBetweenProgramsAndKeepsTheRowsSoFar)
{
    TfrmComment* c = Open({0, 1});
    ASSERT_NE(c, nullptr);
    // Esc waits when the second program is due: the first stays listed, nothing more is read.
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    // Opening the window has already read both programs; without clearing, those reads would count
    // in the check at the end.
    server.ClearJournal();
    // The rows of the first program trigger the key press. It is posted, not sent, so it waits in
    // the queue until the scan looks for it. The queue owns the event, hence the new.
    QObject::connect(c->Model(), &QAbstractItemModel::rowsInserted, c, [this] {
        QCoreApplication::postEvent(main.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    c->actRefresh->trigger();
    // The header and PKG's three rows; QUIET has no row, not even the one that says it has no
    // comments.
    EXPECT_EQ(Rows(c).size(), 4);
    EXPECT_EQ(Rows(c).value(1), "PKG | PACKAGE BODY | 2 |   /* the body");
    EXPECT_EQ(server.Statements().filter("ALL_SOURCE").size(), 1);
}

TEST_F(CommentWindow, ADoubleClickOpensTheProgramAtItsLineOrBringsItsEditorForward)
{
    TfrmComment* c = Open({1, 2, 3});
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(Rows(c).value(3), "E | SYNONYM | 2 |  FOR SCOTT.EMP -- target");

    // SetCurrentRow counts like Rows, header included: 3 is the synonym, which index() below
    // addresses as row 2.
    c->SetCurrentRow(3);
    c->mnuSource->trigger();
    auto* editor = qobject_cast<TzqObjForm*>(main->ChildWindows().last());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "SYNONYM - SCOTT.E @ ORCL");
    EXPECT_EQ(editor->pagObject->currentWidget(), editor->tabSource);
    int line = -1, index = -1;
    editor->txtSource->getCursorPosition(&line, &index);
    // The listed line number 2 counts from 1, the editor's cursor from 0.
    EXPECT_EQ(line, 1);
    EXPECT_EQ(index, 0);

    // Open already, on another page: brought forward, switched to its source and moved there again.
    editor->pagObject->setCurrentWidget(editor->tabDefine);
    editor->txtSource->setCursorPosition(0, 0);
    const int windows = Windows();
    // The check window goes in front again, so that the editor being active afterwards can only
    // come from the double click.
    main->ShowChildWindow(c);
    c->grdComment->setCurrentIndex(c->Model()->index(2, 2));
    emit c->grdComment->doubleClicked(c->Model()->index(2, 2));
    EXPECT_EQ(Windows(), windows);
    EXPECT_EQ(main->mdiArea->activeSubWindow()->widget(), editor);
    EXPECT_EQ(editor->pagObject->currentWidget(), editor->tabSource);
    editor->txtSource->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 1);

    // A kind whose editor has not landed says so; a row without comments opens without a jump.
    if (!EditorRegistered(57)) {
        DialogResponder r;
        r.Answer(IDOK);
        c->SetCurrentRow(2); // TRG, line 3
        c->mnuSource->trigger();
        EXPECT_EQ(r.Asked(0).text, "尚不能打开这种对象。");
        EXPECT_EQ(Windows(), windows);
    }
    if (!EditorRegistered(51)) {
        DialogResponder r;
        r.Answer(IDOK);
        c->SetCurrentRow(1); // QUIET, "-"
        c->mnuSource->trigger();
        EXPECT_EQ(r.Asked(0).text, "尚不能打开这种对象。");
    }
}

TEST_F(CommentWindow, TheClipboardLeavesOutTheHeaderAndTheWorkbookHoldsIt)
{
    // Without the question the copy goes straight ahead with the stored separator; 0 stands for
    // tabs.
    zqOption.PasteDialog = false;
    zqOption.PasteColumn = 0;
    TfrmComment* c = Open({0, 1});
    ASSERT_NE(c, nullptr);
    {
        DialogResponder r;
        r.Answer(IDOK);
        c->actCopy->trigger();
        EXPECT_EQ(r.Asked(0).text, "已经输出到剪贴板。");
    }
    EXPECT_EQ(QApplication::clipboard()->text(), "PKG\tPACKAGE BODY\t2\t  /* the body\r\n"
                                                 "\t\t3\t     of it */\r\n"
                                                 "\t\t5\t  y := 1; -- one\r\n"
                                                 "QUIET\tPROCEDURE\t-\t（没有注释）\r\n");
    zqOption.PasteDialog = true;
    {
        DialogResponder r;
        // The answers are used in order: the first ticks the box for commas and confirms, the
        // second closes the message about the finished copy. The tick is kept in PasteColumn.
        r.Answer(IDYES, {true});
        r.Answer(IDOK);
        c->actCopy->trigger();
        EXPECT_EQ(r.Asked(0).checks, QStringList({"用逗号区分开(未被核对时，用横线区分开）"}));
    }
    EXPECT_EQ(zqOption.PasteColumn, 1);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("PKG,PACKAGE BODY,2,  /* the body\r\n,,3,"));

    QTemporaryDir dir;
    zqOption.ExcelDir = dir.path() + "/";
    const QString target = dir.path() + "/c.xlsx";
    QString proposed;
    {
        DialogResponder r;
        AnswerFileDialog(r, target, &proposed);
        r.Answer(IDOK);
        c->actExcel->trigger();
        // The file dialog was request 0, so the message is number 1.
        EXPECT_EQ(r.Asked(1).text, "已经输出到文件。");
    }
    EXPECT_EQ(QFileInfo(proposed).fileName(), "COMMENT" + zqOption.ExcelExt.toLower());
    const zq::TWorkbookSheet s = zq::ReadWorkbookSheet(target);
    EXPECT_EQ(s.Cell(0, 0), "程序名");
    EXPECT_EQ(s.Cell(0, 3), "注释");
    EXPECT_EQ(s.Cell(1, 0), "PKG");
    EXPECT_EQ(s.Cell(1, 2), "2");
    EXPECT_EQ(s.Cell(3, 3), "  y := 1; -- one");
    EXPECT_EQ(s.Cell(4, 2), "-");
    EXPECT_EQ(s.Cell(4, 3), "（没有注释）");
    // Blank cells are not stored: four cells for the header, four for PKG's first row, two for
    // each of its next rows, where name and type are blank, and four for QUIET, 16 in all.
    EXPECT_EQ(s.cells.size(), 4 + 4 + 2 + 2 + 4);
}

TEST_F(CommentWindow, KeepsItsSizeWithTheLongTextDialog)
{
    // Room for the size in the area: a window is never larger than the area it stands in.
    frmMain->resize(1200, 900);
    QApplication::processEvents();
    TfrmComment* c = Open({1});
    ASSERT_NE(c, nullptr);
    c->resize(640, 380);
    c->parentWidget()->close();
    // Carries out any deletion the close has queued, so that the old window is gone before its
    // stored size is read and the next one opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\COMMENT", false));
    EXPECT_EQ(reg.GetInteger("Width", 0), 640);
    EXPECT_EQ(reg.GetInteger("Height", 0), 380);
    reg.CloseKey();
    TfrmComment* again = Open({1});
    EXPECT_EQ(again->size(), QSize(640, 380));
}

TEST_F(CommentWindow, ADatabaseErrorIsShownAndTheRowsReadSoFarStay)
{
    server.On("SELECT LINE, TEXT FROM ALL_SOURCE WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE = :TYPE "
              "ORDER BY LINE")
        .Answers([](const zqtest::Call& call) {
            zqtest::Reply reply;
            if (call.binds["NAME"].toString() == "QUIET") {
                reply.errorCode = 942;
                reply.errorText = "ORA-00942: table or view does not exist";
                return reply;
            }
            reply.result = zqtest::ResultSet("LINE NUMBER, TEXT VARCHAR2(4000)", {{7, "-- only\n"}});
            return reply;
        });
    // Set up before Open, because the scan runs while the window opens and the error box appears
    // within it.
    DialogResponder r;
    r.Answer(IDOK);
    TfrmComment* c = Open({0, 1, 2});
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(r.Asked(0).text.contains("ORA-00942")) << r.Asked(0).text.toStdString();
    // The error ends the scan: TRG would have been answered but is not listed, and QUIET gets no
    // "-" row that would claim it has no comments.
    EXPECT_EQ(Rows(c).mid(1), QStringList({"PKG | PACKAGE BODY | 7 | -- only"}));
    // The query must not stay open after the failure.
    EXPECT_FALSE(c->qrySource->Active());
}

TEST_F(CommentWindow, ADoubleClickOpensATriggerInTheTriggerEditorAtItsLine)
{
    server.Dictionary().Define(
        "ALL_TRIGGERS",
        "OWNER VARCHAR2(30), TRIGGER_NAME VARCHAR2(30), TRIGGER_TYPE VARCHAR2(16), TRIGGERING_EVENT VARCHAR2(227), "
        "TABLE_OWNER VARCHAR2(30), TABLE_NAME VARCHAR2(30), REFERENCING_NAMES VARCHAR2(128), "
        "WHEN_CLAUSE VARCHAR2(4000), STATUS VARCHAR2(8), DESCRIPTION VARCHAR2(4000), TRIGGER_BODY LONG, "
        "ACTION_TYPE VARCHAR2(11)",
        {{"SCOTT", "TRG", "BEFORE STATEMENT", "INSERT", "SCOTT", "EMP", "REFERENCING NEW AS NEW OLD AS OLD",
          QVariant(), "ENABLED", QString(), "BEGIN -- stamp\nNULL;\nEND;", "PL/SQL     "}});
    // Defined without rows, like ALL_ERRORS below: the editor's queries find the views but get
    // nothing back. A query without an answer would fail the check in TearDown.
    server.Dictionary().Define("ALL_TRIGGER_COLS",
                               "TRIGGER_OWNER VARCHAR2(30), TRIGGER_NAME VARCHAR2(30), TABLE_OWNER VARCHAR2(30), "
                               "TABLE_NAME VARCHAR2(30), COLUMN_NAME VARCHAR2(4000), COLUMN_LIST VARCHAR2(3), "
                               "COLUMN_USAGE VARCHAR2(17)");
    server.Dictionary().Define("ALL_ERRORS", "OWNER VARCHAR2(30), NAME VARCHAR2(30), TYPE VARCHAR2(12), "
                                             "SEQUENCE NUMBER, LINE NUMBER, POSITION NUMBER, TEXT VARCHAR2(4000)");
    ASSERT_TRUE(EditorRegistered(57));
    TfrmComment* c = Open({2});
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(Rows(c).value(1), "TRG | TRIGGER | 3 | BEGIN -- stamp");
    c->SetCurrentRow(1);
    // Another column than in the synonym test: the click acts on the row, whichever cell is hit.
    emit c->grdComment->doubleClicked(c->Model()->index(0, 3));
    auto* editor = qobject_cast<TzqObjForm*>(main->ChildWindows().last());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "TRIGGER - SCOTT.TRG @ ORCL");
    EXPECT_EQ(editor->pagObject->currentWidget(), editor->tabSource);
    int line = -1, index = -1;
    editor->txtSource->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(index, 0);
}

} // namespace
