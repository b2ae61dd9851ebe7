// The SQL window against the test server, driven as a user drives it: scripts of many statements
// with result tabs and row-count dialogs, errors continued or not, bind variables, Esc, explain
// mode, the history with its list, files opened, dropped and saved, and connection switches.

#include "sql/fsql.h"

#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "app/zqstsbar.h"
#include "controls/zqlistview.h"
#include "controls/zqtreeview.h"
#include "controls/zqgrid.h"
#include "controls/zqmemo.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqrunner.h"
#include "core/zqsqllog.h"
#include "core/zqsub.h"
#include "platform/savefile.h"
#include "platform/textcodec.h"
#include "frames/rdata.h"
#include "frames/zqdatasql.h"
#include "frames/rexplan.h"
#include "objects/fobject.h"
#include "platform/zqdb.h"
#include "frames/ftablelist.h"
#include "sql/fsqlbldc.h"
#include "sql/fsqllog.h"
#include "sql/zqsqlbld.h"
#include "tools/foption.h"
#include "sqltext/zqformat.h"
#include "sqltext/zqscript.h"
#include "support/dialogresponder.h"
#include "support/lockholder.h"
#include "support/filecarries.h"
#include "support/gridkeys.h"
#include "support/gridpaint.h"
#include "support/hostilesql.h"
#include "support/killedsave.h"
#include "support/objectlists.h"
#include "support/sessionend.h"
#include "support/testserver.h"
#include "support/typeover.h"
#include "support/waitkeys.h"
#include "support/watchdog.h"
#include "support/zqtest.h"

#include <QAction>
#include <algorithm>
#include <functional>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QListView>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QButtonGroup>
#include <QDateTime>
#include <QDir>
#include <QWidgetAction>
#include <QToolBar>
#include <QToolButton>
#include <QFile>
#include <QDockWidget>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>
#include <chrono>
#include <thread>
#include <sys/stat.h>

using zqtest::Call;
using zqtest::Reply;

namespace {

const QString kEmp = "EMPNO NUMBER(4), ENAME VARCHAR2(10)";

class SQLWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = zqOption;
        OciClientVersion = 1902000000;
        zqOption.SQLBuf = 32;
        zqOption.UsePartial = true;
        main = std::make_unique<TfrmMain>();
        zqOption.UpdateMode = false;
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        QApplication::setActiveWindow(main.get());
        zqtest::AnswerEmptyObjectLists(server);
        SQLLogList.clear();
    }
    void TearDown() override
    {
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OciClientVersion = 0;
        SQLLogList.clear();
        zqOption = saved;
    }
    TfrmObject* Logon(const QString& user = "scott", const QString& db = "ORCL")
    {
        auto* w = new TfrmObject(db, user, "tiger", 0);
        zqtest::WaitForTree(w);
        return w;
    }
    // A SQL window through the main window's action.
    TfrmSQL* Open()
    {
        if (!main->CurrentForm())
            Logon();
        main->Action("actViewSQL")->trigger();
        auto* f = qobject_cast<TfrmSQL*>(main->mdiArea->activeSubWindow()->widget());
        EXPECT_NE(f, nullptr);
        server.ClearJournal();
        return f;
    }
    static void Type(TfrmSQL* f, const QString& text)
    {
        f->txtSQL->setText(text);
        f->txtSQL->setModified(true);
    }
    // What the window sent on the main session; the connection window's list fill left out.
    QStringList Sent() const
    {
        QStringList out;
        for (const QString& s : server.Statements(1))
            if (!s.startsWith("SELECT OBJECT_TYPE"))
                out << s;
        return out;
    }
    static QStringList Tabs(const TfrmSQL* f)
    {
        QStringList tabs;
        for (int i = 0; i < f->pagData->count(); ++i)
            tabs << f->pagData->tabText(i);
        return tabs;
    }
    static QString Cell(TfraData* frame, int field)
    {
        return frame->qryData->Active() ? frame->qryData->Fields(field)->AsString() : "(closed)";
    }
    QString Status() const { return main->stsMain->PanelText(2); }

    zqtest::TestServer server;
    std::unique_ptr<TfrmMain> main;
    TzqOption saved;
};

TEST_F(SQLWindow, AScriptRunsStatementByStatementWithTabsAndOneRowCountDialog)
{
    TfrmSQL* f = Open();
    EXPECT_EQ(f->windowTitle(), "执行SQL  - SCOTT @ ORCL");
    EXPECT_TRUE(main->menuBar()->actions().contains(f->mnuSQL->menuAction())) << "its menu while it is active";
    server.On("SELECT EMPNO, ENAME FROM EMP").Returns(kEmp, {{7839, "KING"}});
    server.On("SELECT DNAME FROM DEPT").Returns("DNAME VARCHAR2(14)", {{"SALES"}});
    server.On("UPDATE EMP SET SAL = SAL * 2").Affects(14);
    server.On("DELETE FROM BONUS").Affects(3);
    Type(f, "REM the raise\n"
            "SELECT EMPNO, ENAME FROM EMP;\n"
            "/\n"
            "\n"
            "/\n"
            "UPDATE EMP SET SAL = SAL * 2;\n"
            "/\n"
            "REMARK nothing here\n"
            "/\n"
            "begin\n"
            "  null;\n"
            "end;\n"
            "/\n"
            "DELETE FROM BONUS\n"
            "/\n"
            "SELECT DNAME FROM DEPT\n"
            "/\n"
            "  \n");
    DialogResponder r;
    r.Answer(IDOK, {true}); // the update's count, and no more of them
    f->actExec->trigger();
    EXPECT_EQ(Sent(), QStringList({"SELECT EMPNO, ENAME FROM EMP", "UPDATE EMP SET SAL = SAL * 2",
                                   "begin\n  null;\nend;", "DELETE FROM BONUS", "SELECT DNAME FROM DEPT"}));
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, " SQL语句执行完毕。\n(对象：14 记录 )");
    EXPECT_EQ(r.Asked(0).checks, QStringList({"不显示以下的结果对话框。"}));
    EXPECT_EQ(Tabs(f), QStringList({"结果", "结果2"}));
    ASSERT_EQ(f->ResultFrames().size(), 2);
    EXPECT_EQ(Cell(f->ResultFrames()[0], 1), "KING");
    EXPECT_EQ(Cell(f->ResultFrames()[1], 0), "SALES");
    EXPECT_TRUE(f->fraData->qryData->UpdateOptions.ReadOnly) << "results are read-only unless the edit button is down";
    EXPECT_TRUE(Status().startsWith("处理时间(HH:MM:SS.Ms)：00:00:")) << Status().toStdString();
    EXPECT_FALSE(server.Journal(1).contains("COMMIT")) << "the window ends no transaction";

    // The next run frees the extra tabs; a last statement offers no check box. A frame whose own
    // action ran the statements again (its Excel output) lives until its handler has returned.
    QPointer<TfraData> second = f->ResultFrames()[1];
    server.ClearJournal();
    Type(f, "UPDATE EMP SET SAL = SAL * 2");
    r.Answer(IDOK);
    static_cast<TDataFrameOwner*>(f)->ExecuteQuery();
    EXPECT_EQ(Tabs(f), QStringList({"结果"}));
    ASSERT_FALSE(second.isNull());
    EXPECT_FALSE(second->qryData->Active());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(Cell(f->fraData, 0), "(closed)");
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(1).checks, QStringList());

    // A text of "/" lines only runs nothing.
    server.ClearJournal();
    Type(f, "/\n /\n");
    f->actExec->trigger();
    EXPECT_EQ(Sent(), QStringList());
}

TEST_F(SQLWindow, ASlashLineInsideALiteralOrAfterALineOfCodeStartingWithRemEndsNothing)
{
    TfrmSQL* f = Open();
    server.OnMatch("^SELECT").Returns("X NUMBER", {{1}});
    for (const zqtest::THostileScript& c : zqtest::HostileScripts()) {
        server.ClearJournal();
        Type(f, zqtest::HostileScriptText(c));
        // The first statement that is no query shows its row count, offering to show no more.
        const qsizetype counted =
            std::find_if(c.statements.cbegin(), c.statements.cend(), [](const QString& s) { return !s.startsWith("SELECT"); })
            - c.statements.cbegin();
        DialogResponder r;
        if (counted < c.statements.size() - 1)
            r.Answer(IDOK, {true});
        else if (counted == c.statements.size() - 1)
            r.Answer(IDOK);
        f->actExec->trigger();
        EXPECT_EQ(Sent(), c.statements) << c.name;
    }
}

TEST_F(SQLWindow, EveryButtonOfItsToolBarShowsItsImageAtTheDefaultSize)
{
    TfrmSQL* f = Open();
    QApplication::processEvents();
    for (QToolBar* bar : QList<QToolBar*>{f->tolCmd} + f->tolCmd->findChildren<QToolBar*>()) {
        for (QAction* a : bar->actions()) {
            if (a->isSeparator() || qobject_cast<QWidgetAction*>(a))
                continue;
            QWidget* button = bar->widgetForAction(a);
            ASSERT_NE(button, nullptr) << a->objectName().toStdString();
            EXPECT_TRUE(button->isVisibleTo(bar)) << a->text().toStdString() << " is not behind an overflow button";
            EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString() << " has its image";
        }
    }
}

// In a main window of the default size the window stands inside the area, the workspace pane
// keeps its height, a restored splitter position closes neither the editor nor the results, and
// the results show every button of their strip.
TEST_F(SQLWindow, ItFitsTheAreaAndItsPanesKeepTheirRoomWhateverWasStored)
{
    main->resize(1000, 725);
    QApplication::processEvents();
    const int pane = main->dockWorkSpace->height();
    for (int stored : {-1, 0, 5000}) {
        {
            TzqRegistry reg;
            ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\EXECSQL", true));
            if (stored >= 0)
                reg.WriteInteger("SQLHeight", stored);
            reg.WriteInteger("Height", stored == 5000 ? 3000 : 560);
        }
        TfrmSQL* f = Open();
        auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget());
        ASSERT_NE(sub, nullptr);
        const QRect area = main->mdiArea->contentsRect();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QRect(QPoint(0, 0), area.size()).contains(sub->geometry()); }, zqtest::kWaitMs))
            << stored << ": " << sub->height() << " in " << area.height();
        EXPECT_GE(sub->height(), area.height() / 2) << stored;
        const QList<int> sizes = f->splSQL->sizes();
        EXPECT_GE(sizes.value(1), 100) << stored << ": the results show rows";
        EXPECT_GE(sizes.value(0), f->pnlSQL->minimumSizeHint().height()) << stored;
        EXPECT_EQ(main->dockWorkSpace->height(), pane) << stored;
        // Every button of the result frame's strip shows: none behind the overflow mark.
        QToolBar* strip = f->fraData->tolLeft;
        const QList<QAction*> buttons = strip->actions();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return std::all_of(buttons.begin(), buttons.end(), [&](QAction* a) {
                return a->isSeparator() || strip->widgetForAction(a)->isVisibleTo(strip);
            });
        }, zqtest::kWaitMs)) << stored << ": a strip of " << strip->height() << " px";
        sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Right-to-left text in a statement: each line is drawn as the same text laid out alone, which
// is how the result grid draws it; no part of the line is drawn over another.
TEST_F(SQLWindow, ALineWithRightToLeftTextIsDrawnAsTheLineLaidOutAlone)
{
    TfrmSQL* f = Open();
    const QString kPlain = "SELECT DUMMY FROM DUAL -- note";
    const QStringList lines = {
        "SELECT 'שלום עולם' Y FROM DUAL",
        "SELECT 'مرحبا بالعالم' AS GREETING FROM DUAL",
        "SELECT NAME FROM T WHERE CITY = 'ירושלים' -- עיר",
        "UPDATE T SET NOTE = 'ش' WHERE ID = 1",
        kPlain,
        // Rows whose first letter is right-to-left: a comment, a literal's continued line.
        "-- הערה על השורה",
        "-- تعليق",
        "SELECT 'first line",
        "שלום עולם',",
    };
    Type(f, lines.join('\n'));
    TzqMemo* ed = f->txtSQL;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ed));
    const QFont font = EditorFont(ed->Prop());
    const QImage shown = ed->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int dpr = int(shown.devicePixelRatio());
    // The columns of a band of rows that hold the text's ink, in whatever colour, but not the
    // line-end mark's.
    const QColor markColour = ColorToQColor(ed->Prop().RetMarkColor);
    const auto inked = [&](const QImage& image, int top, int height, int from) {
        std::vector<bool> columns;
        for (int x = from; x < image.width(); ++x) {
            bool ink = false;
            for (int y = top; y < top + height && !ink; ++y) {
                const QColor c = image.pixelColor(x, y);
                ink = c.lightness() < 160 && c != markColour;
            }
            columns.push_back(ink);
        }
        return columns;
    };
    for (int row = 0; row < lines.size(); ++row) {
        const long start = ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, long(row));
        const int x = int(ed->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, start)) * dpr;
        const int y = int(ed->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, start)) * dpr;
        const int h = int(ed->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, long(row))) * dpr;

        QImage alone(shown.width(), h, QImage::Format_RGB32);
        alone.setDevicePixelRatio(dpr);
        alone.fill(Qt::white);
        QPainter painter(&alone);
        // As the grid draws a cell: a left-to-right paragraph, whatever letter comes first.
        painter.setLayoutDirection(Qt::LeftToRight);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x / dpr, QFontMetricsF(font).ascent()), lines[row]);
        painter.end();

        const std::vector<bool> drawn = inked(shown, y, h, x), expected = inked(alone, 0, h, x);
        const auto last = [](const std::vector<bool>& c) { return int(std::find(c.rbegin(), c.rend(), true).base() - c.begin()); };
        EXPECT_NEAR(last(drawn), last(expected), 2 * dpr) << "the line ends where it ends alone: " << lines[row].toStdString();
        int differ = 0;
        for (size_t i = 0; i < drawn.size(); ++i)
            differ += drawn[i] != expected[i];
        EXPECT_LE(differ, last(expected) / 25) << "the same columns hold ink: " << lines[row].toStdString();

        // The line-end mark stands after the text, not over it.
        if (row + 1 < lines.size()) {
            int mark = -1;
            for (int px = x; px < shown.width() && mark < 0; ++px)
                for (int py = y; py < y + h && mark < 0; ++py)
                    if (shown.pixelColor(px, py) == markColour)
                        mark = px - x;
            EXPECT_GE(mark, last(expected) - dpr) << lines[row].toStdString();
        }
    }
    // A row without right-to-left text is the control's own drawing: its comment keeps its colour
    // beside the plain text.
    const long plainStart = ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, long(lines.indexOf(kPlain)));
    const int plainY = int(ed->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, plainStart)) * dpr;
    bool comment = false, plain = false;
    for (int px = 0; px < shown.width(); ++px)
        for (int py = plainY; py < plainY + QFontMetrics(font).height() * dpr; ++py)
            if (const QColor c = shown.pixelColor(px, py); c.lightness() < 160 && c != markColour)
                (c.hslSaturation() >= 60 ? comment : plain) = true;
    EXPECT_TRUE(comment && plain) << "comment " << comment << ", plain text " << plain;

    // Selected, a row that starts right-to-left shows the selection as the others do.
    ed->SendScintilla(QsciScintillaBase::SCI_SELECTALL);
    const QImage selected = ed->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const QString& line : {kPlain, lines[5]}) {
        const long start = ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, long(lines.indexOf(line)));
        const QPoint corner(int(ed->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, start)) * dpr + 1,
                            int(ed->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, start)) * dpr + 1);
        EXPECT_EQ(selected.pixelColor(corner), ColorToQColor(ed->Prop().HitBkColor)) << line.toStdString();
    }
}

// Beside a maximized window the SQL windows of a session, the first one too, open maximized with
// their whole bar inside them, and the window behind stays maximized.
TEST_F(SQLWindow, BesideAMaximizedWindowItOpensMaximizedWithItsWholeBar)
{
    main->resize(1000, 725);
    auto* connection = qobject_cast<QMdiSubWindow*>(Logon()->parentWidget());
    ASSERT_NE(connection, nullptr);
    connection->showMaximized();
    QApplication::processEvents();
    for (const char* which : {"the first", "a later"}) {
        TfrmSQL* f = Open();
        QApplication::processEvents();
        auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget());
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(sub->isMaximized()) << which;
        EXPECT_EQ(sub->geometry(), main->mdiArea->viewport()->rect()) << which << " fills the area";
        EXPECT_LE(f->tolCmd->sizeHint().width(), f->width()) << which;
        for (QToolButton* b : f->tolCmd->findChildren<QToolButton*>())
            if (b->defaultAction())
                EXPECT_TRUE(b->isVisibleTo(f)) << which << ": " << b->defaultAction()->text().toStdString();
            else
                EXPECT_FALSE(b->isVisibleTo(f)) << which << ": no overflow mark";
        EXPECT_TRUE(f->cmbDBName->isVisibleTo(f)) << which;
        EXPECT_LE(f->cmbDBName->mapTo(f, QPoint(f->cmbDBName->width(), 0)).x(), f->width()) << which;
        // The window behind comes back as it stood.
        main->ShowChildWindow(connection->widget());
        EXPECT_TRUE(connection->isMaximized()) << which << ": the window behind";
        EXPECT_EQ(connection->geometry(), main->mdiArea->viewport()->rect()) << which;
    }
}

// Long column names and tiny numbers in the result grid, at the data options' default font:
// every title whole with its underscores, and a number cut for its column carries the mark.
TEST_F(SQLWindow, ResultTitlesStandWholeAndACutNumberIsMarked)
{
    server.On("SELECT * FROM EMPLOYEES").Returns("EMPLOYEE_ID NUMBER(6), COMMISSION_PCT NUMBER(2,2), RATE NUMBER",
                                                 {{100, ".4", ".00000000000001"}});
    TfrmSQL* f = Open();
    Type(f, "SELECT * FROM EMPLOYEES");
    f->actExec->trigger();
    TzqDBGridV* grid = f->fraData->grdData1;
    ASSERT_TRUE(f->fraData->qryData->Active());
    QApplication::processEvents();
    EXPECT_EQ(zqtest::TitlesNotWhole(grid), QStringList());

    const QString number = CellPaintOf(f->fraData->qryData->Fields(2), 0, false, false).text;
    EXPECT_EQ(number, "0.00000000000001");
    const int whole = grid->viewport()->fontMetrics().horizontalAdvance(number);
    for (int width : {whole + 30, whole / 2, grid->viewport()->fontMetrics().horizontalAdvance("0000")}) {
        grid->Columns()[2]->SetWidth(width);
        QApplication::processEvents();
        EXPECT_TRUE(zqtest::ShowsWholeOrMarked(grid, 0, 2, number)) << width;
    }
}

// Values of as many characters as their columns hold, in scripts whose letters are wider or
// narrower than the digits a column's width is reckoned in: each shows whole or cut with the
// mark, at the width it opens with and cut narrower.
TEST_F(SQLWindow, ResultTextsInAnyScriptStandWholeOrMarked)
{
    const QStringList values{"Привет", "Ελλάδα", "Hello!", "WWWWWW", "中文数据"};
    QStringList columns;
    QList<QVariant> row;
    for (int i = 0; i < values.size(); ++i) {
        columns << QString("C%1 VARCHAR2(%2)").arg(i).arg(values[i].size());
        row << values[i];
    }
    server.On("SELECT * FROM WORDS").Returns(columns.join(", "), {row});
    TfrmSQL* f = Open();
    Type(f, "SELECT * FROM WORDS");
    f->actExec->trigger();
    TzqDBGridV* grid = f->fraData->grdData1;
    ASSERT_TRUE(f->fraData->qryData->Active());
    QApplication::processEvents();
    for (int i = 0; i < values.size(); ++i)
        EXPECT_TRUE(zqtest::ShowsWholeOrMarked(grid, 0, i, values[i])) << values[i].toStdString();
    for (int i = 0; i < values.size(); ++i) {
        grid->Columns()[i]->SetWidth(grid->viewport()->fontMetrics().horizontalAdvance(values[i]) / 2);
        QApplication::processEvents();
        EXPECT_TRUE(zqtest::ShowsWholeOrMarked(grid, 0, i, values[i])) << values[i].toStdString() << ", cut narrower";
    }
}

// SQL*Plus is offered once its program is set in the options; until then its hint names the option.
TEST_F(SQLWindow, TheSQLPlusButtonNamesTheOptionThatEnablesIt)
{
    const QString home = OracleHomePath;
    OracleHomePath.clear();
    zqOption.SQLPlus.clear();
    TfrmSQL* f = Open();
    EXPECT_FALSE(f->actSQLPlus->isEnabled());
    for (const QString& hint : {f->actSQLPlus->toolTip(), f->actSQLPlus->statusTip()})
        for (const char* part : {"[工具]", "[选项]", "[详细设置]", "SQL*Plus"})
            EXPECT_TRUE(hint.contains(part)) << hint.toStdString();

    QTemporaryDir dir;
    QFile program(dir.path() + "/sqlplus");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    ASSERT_TRUE(program.setPermissions(program.permissions() | QFileDevice::ExeOwner));
    // Set in 工具 → 选项 while the window is open: the button follows at once, and again when the
    // option is cleared.
    const auto setInOptions = [&](const QString& path) {
        DialogResponder r;
        r.AnswerWith([&](QDialog& d) {
            auto& options = static_cast<TfrmOption&>(d);
            options.txtSQLPlus->setText(path);
            options.btnOk->click();
        });
        main->Action("actToolOption")->trigger();
        ASSERT_EQ(r.Count(), 1);
    };
    setInOptions(program.fileName());
    ASSERT_EQ(zqOption.SQLPlus, program.fileName());
    auto* bar = f->findChild<QToolBar*>("tolOption");
    ASSERT_NE(bar, nullptr);
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(f->actSQLPlus));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled()) << "set while the window was open";
    EXPECT_EQ(f->actSQLPlus->toolTip(), "叫出ORACLE SQL*Plus。");
    setInOptions(QString());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(f->actSQLPlus->toolTip().contains("[详细设置]"));
    OracleHomePath = home;
}

TEST_F(SQLWindow, TheStatusBarShowsTheActiveWindowsOwnText)
{
    TfrmSQL* f = Open();
    EXPECT_EQ(Status(), "") << "not the connection window's object count";
    server.On("DELETE FROM BONUS").Affects(0);
    Type(f, "DELETE FROM BONUS");
    DialogResponder r;
    r.Answer(IDOK);
    f->actExec->trigger();
    const QString elapsed = Status();
    EXPECT_TRUE(elapsed.startsWith("处理时间(HH:MM:SS.Ms)：")) << elapsed.toStdString();

    main->ShowChildWindow(main->CurrentForm());
    EXPECT_TRUE(Status().endsWith("个对象存在。")) << Status().toStdString();
    main->ShowChildWindow(f);
    EXPECT_EQ(Status(), elapsed) << "the SQL window's own text comes back with it";
}

TEST_F(SQLWindow, ErrorsAreLocatedAndTheRunGoesOnOnlyWhenAsked)
{
    TfrmSQL* f = Open();
    zqOption.SQLBuf = 0;
    server.On("UPDATE EMP SET NOPE = 1").Fails(904, "ORA-00904: \"NOPE\": invalid identifier");
    server.On("DELETE FROM X").Fails(1, "ORA-00001: unique constraint violated");
    const QString script = "UPDATE EMP SET NOPE = 1\n/\nDELETE FROM X\n/\nUPDATE T SET A = 1\n";

    // Not continued: the run stops at the error.
    Type(f, script);
    DialogResponder r;
    r.Answer(IDOK);
    f->actExec->trigger();
    EXPECT_EQ(Sent(), QStringList({"UPDATE EMP SET NOPE = 1"}));
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).checks, QStringList({"继续处理"}));
    EXPECT_EQ(r.Asked(0).checked, QList<bool>({false}));
    EXPECT_EQ(f->txtSQL->selectedText(), "NOPE") << "the identifier the error names";

    // Continued: ticked once, it stays ticked for the rest of the run.
    server.ClearJournal();
    f->txtSQL->SetRowCol(0, 0);
    r.Answer(IDOK, {true});
    r.Answer(IDOK);
    r.Answer(IDOK);
    f->actExec->trigger();
    EXPECT_EQ(Sent(), QStringList({"UPDATE EMP SET NOPE = 1", "DELETE FROM X", "UPDATE T SET A = 1"}));
    ASSERT_EQ(r.Count(), 4);
    EXPECT_EQ(r.Asked(2).text, "ORA-00001: unique constraint violated");
    EXPECT_EQ(r.Asked(2).checked, QList<bool>({true}));
    EXPECT_EQ(r.Asked(3).text, " SQL语句执行完毕。\n(对象：0 记录 )");

    // Only the selection runs: the error is located where it stands and no box is offered, since
    // no selected line follows.
    server.ClearJournal();
    f->txtSQL->SelectRange(2, 0, 3, 0);
    r.Answer(IDOK);
    f->actExec->trigger();
    EXPECT_EQ(Sent(), QStringList({"DELETE FROM X"}));
    ASSERT_EQ(r.Count(), 5);
    EXPECT_EQ(r.Asked(4).checks, QStringList());
    int from, index, to, index2;
    f->txtSQL->getSelection(&from, &index, &to, &index2);
    EXPECT_EQ(from, 2);

    // With UsePartial off the whole text runs.
    zqOption.UsePartial = false;
    server.ClearJournal();
    f->txtSQL->SelectRange(4, 0, 4, 5);
    r.Answer(IDOK);
    f->actExec->trigger();
    EXPECT_EQ(Sent(), QStringList({"UPDATE EMP SET NOPE = 1"}));
}

// Typed over a selection, the typed statement runs, whichever way the selection was made and in
// explain mode too; a selection that stands runs alone.
TEST_F(SQLWindow, AStatementTypedOverASelectionRunsAndAStandingSelectionRunsAlone)
{
    zqOption.PlanTable = "PLAN_TABLE";
    zqOption.PlanTableID = "ZQX";
    server.OnMatch("^SELECT [0-9] FROM DUAL$").Returns("X NUMBER", {{1}});
    server.OnMatch("^SELECT LEVEL - 1, OPERATION").Returns(
        "LVL NUMBER, OPERATION VARCHAR2(30), OPTIONS VARCHAR2(30), OBJECT_OWNER VARCHAR2(30), OBJECT_NAME VARCHAR2(30), "
        "COST NUMBER, BYTES NUMBER, OPTIMIZER VARCHAR2(30)",
        {{0, "SELECT STATEMENT", "", "", "", 2, 0, "ALL_ROWS"}});
    server.OnMatch("FROM V\\$SESSTAT").Returns("NAME VARCHAR2(64), VALUE NUMBER", {{"redo size", 0}});
    TfrmSQL* f = Open();
    const QString explain = "EXPLAIN PLAN SET STATEMENT_ID = 'ZQX' INTO PLAN_TABLE FOR ";
    for (const bool explained : {false, true}) {
        f->btnExplan->setChecked(explained);
        for (const zqtest::SelectBy way : zqtest::kSelectWays) {
            const std::string name = std::string(zqtest::Name(way)) + (explained ? ", explained" : "");
            Type(f, "SELECT 1 FROM DUAL");
            f->actExec->trigger();
            server.ClearJournal();
            zqtest::TypeOver(f->txtSQL, way, "SELECT 2 FROM DUAL");
            ASSERT_EQ(f->txtSQL->text(), "SELECT 2 FROM DUAL") << name;
            f->actExec->trigger();
            EXPECT_TRUE(Sent().contains(explained ? explain + "SELECT 2 FROM DUAL" : "SELECT 2 FROM DUAL"))
                << name << ": " << Sent().join(" | ").toStdString();

            // Ctrl+A takes both statements; the others the last row.
            zqtest::TypeText(f->txtSQL, "\n/\nSELECT 3 FROM DUAL");
            zqtest::Select(f->txtSQL, way);
            server.ClearJournal();
            f->actExec->trigger();
            QStringList ran = Sent().filter(QRegularExpression(explained ? "^EXPLAIN PLAN" : "^SELECT [0-9] FROM DUAL$"));
            const QStringList wanted = way == zqtest::SelectBy::CtrlA && !explained
                                           ? QStringList{"SELECT 2 FROM DUAL", "SELECT 3 FROM DUAL"}
                                       : way == zqtest::SelectBy::CtrlA ? QStringList{explain + "SELECT 2 FROM DUAL"}
                                       : QStringList{(explained ? explain : QString()) + "SELECT 3 FROM DUAL"};
            EXPECT_EQ(ran, wanted) << name;
        }
    }
}

TEST_F(SQLWindow, BindVariablesAreAskedForThenBoundAndOutValuesComeBack)
{
    TfrmSQL* f = Open();
    server.On("SELECT ENAME FROM EMP WHERE EMPNO = :E AND ':X' = ':X' -- :Y").Returns("ENAME VARCHAR2(10)", {{"KING"}});
    Type(f, "SELECT ENAME FROM EMP WHERE EMPNO = :E AND ':X' = ':X' -- :Y");
    DialogResponder r;
    f->actExec->trigger();
    EXPECT_EQ(Sent(), QStringList()) << "nothing is sent before the values are typed";
    EXPECT_EQ(Status(), "请输入绑定参数值。");
    ASSERT_FALSE(f->grdParam->isHidden());
    EXPECT_EQ(f->grdParam->Header(), QStringList({"绑定参数名", "值"}));
    EXPECT_EQ(f->grdParam->RowCount(), 2) << "names in quotes and comments are no bind variables";
    EXPECT_EQ(f->grdParam->Cells(0, 1), "E");

    f->grdParam->SetCells(1, 1, "7839");
    f->actExec->trigger();
    ASSERT_EQ(server.Calls().size(), 1u);
    EXPECT_EQ(server.LastCall().binds["E"], "7839");
    EXPECT_EQ(Cell(f->fraData, 0), "KING");

    // A block: its out value comes back into the grid; the value survives while the names stay.
    server.ClearJournal();
    server.OnMatch("^BEGIN :E := ").SetsOut("E", QString(300, 'x'));
    Type(f, "BEGIN :E := RPAD('x', 300, 'x'); END;");
    r.Answer(IDOK);
    f->actExec->trigger();
    EXPECT_EQ(server.LastCall().binds["E"], "7839");
    EXPECT_EQ(f->grdParam->Cells(1, 1), QString(300, 'x'));

    // Other names start again.
    server.ClearJournal();
    Type(f, "UPDATE EMP SET SAL = :S WHERE EMPNO = :E");
    f->actExec->trigger();
    EXPECT_EQ(Sent(), QStringList());
    EXPECT_EQ(f->grdParam->Cells(0, 1), "S");
    EXPECT_EQ(f->grdParam->Cells(1, 1), "");

    // No variables: the grid goes.
    Type(f, "UPDATE EMP SET SAL = 1");
    r.Answer(IDOK);
    f->actExec->trigger();
    EXPECT_TRUE(f->grdParam->isHidden());

    // A CREATE keeps its ":NEW" as text.
    server.ClearJournal();
    Type(f, "CREATE TRIGGER T BEFORE INSERT ON EMP FOR EACH ROW BEGIN :NEW.SAL := 0; END;");
    r.Answer(IDOK);
    f->actExec->trigger();
    EXPECT_EQ(Sent(), QStringList({"CREATE TRIGGER T BEFORE INSERT ON EMP FOR EACH ROW BEGIN :NEW.SAL := 0; END;"}));
}

TEST_F(SQLWindow, AScriptThatStopsForBindValuesGoesOnFromThatStatement)
{
    TfrmSQL* f = Open();
    f->resize(900, 600);
    server.On("INSERT INTO LOG VALUES (1)").Affects(1);
    server.On("SELECT ENAME FROM EMP WHERE EMPNO = :E").Returns("ENAME VARCHAR2(10)", {{"KING"}});
    server.On("DELETE FROM X").Affects(2);
    Type(f, "INSERT INTO LOG VALUES (1)\n/\nSELECT ENAME FROM EMP WHERE EMPNO = :E\n/\nDELETE FROM X\n");
    DialogResponder r;
    r.Answer(IDOK, {false});
    f->actExec->trigger();
    EXPECT_EQ(Sent(), QStringList({"INSERT INTO LOG VALUES (1)"}));
    EXPECT_EQ(Status(), "请输入绑定参数值。");
    // The pane shows the name and a value cell wide enough to type in.
    ASSERT_TRUE(f->grdParam->isVisible());
    EXPECT_GT(f->grdParam->width(), 100);
    EXPECT_GT(f->grdParam->ColWidths(0), 0);
    EXPECT_GT(f->grdParam->ColWidths(1), 50);
    EXPECT_EQ(f->grdParam->Cells(0, 1), "E");

    f->grdParam->SetCells(1, 1, "7839");
    server.ClearJournal();
    r.Answer(IDOK);
    f->actExec->trigger();
    EXPECT_EQ(Sent(), QStringList({"SELECT ENAME FROM EMP WHERE EMPNO = :E", "DELETE FROM X"}))
        << "the insert does not run twice";
    EXPECT_EQ(Cell(f->fraData, 0), "KING");
    EXPECT_EQ(Tabs(f), QStringList({"结果"}));

    // The next run of the same text starts at the top again.
    server.ClearJournal();
    r.Answer(IDOK, {true});
    f->actExec->trigger();
    EXPECT_EQ(Sent().value(0), "INSERT INTO LOG VALUES (1)");
}

TEST_F(SQLWindow, EscBreaksTheWaitingCallAndStopsTheRun)
{
    TfrmSQL* f = Open();
    server.On("BEGIN LONG_JOB; END;").BlocksUntilBroken();
    Type(f, "BEGIN LONG_JOB; END;\n/\nUPDATE T SET A = 1\n");
    std::thread esc = zqtest::PressWhileCallWaits(server, f->txtSQL, {Qt::Key_Escape});
    DialogResponder r;
    f->actExec->trigger();
    esc.join();
    EXPECT_TRUE(server.Journal(1).contains("BREAK"));
    EXPECT_EQ(Sent(), QStringList({"BEGIN LONG_JOB; END;"})) << "the run stops there";
    EXPECT_EQ(r.Count(), 0) << "a stop by Esc asks nothing";
    EXPECT_TRUE(main->CurrentForm()->Session()->dbsMain.Connected());

    // The next run is not affected.
    server.ClearJournal();
    server.On("BEGIN LONG_JOB; END;").Affects(0);
    Type(f, "UPDATE T SET A = 1");
    r.Answer(IDOK);
    f->actExec->trigger();
    EXPECT_EQ(Sent(), QStringList({"UPDATE T SET A = 1"}));
}

TEST_F(SQLWindow, EscPressedWhileCallsEndQuicklyStopsBeforeTheNextStatement)
{
    TfrmSQL* f = Open();
    // Esc comes while the first query is answered (the answer waits until the window has taken
    // the key); it is heard between two calls.
    std::atomic<bool> pressed = false;
    server.On("SELECT 1 FROM DUAL").Answers([&](const Call&) {
        QMetaObject::invokeMethod(
            f->txtSQL,
            [f, &pressed] {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(f->txtSQL, &press);
                pressed = true;
            },
            Qt::QueuedConnection);
        while (!pressed)
            std::this_thread::yield();
        Reply reply;
        reply.result = zqtest::ResultSet("X NUMBER", {{1}});
        return reply;
    });
    Type(f, "SELECT 1 FROM DUAL\n/\nSELECT 2 FROM DUAL\n/\nSELECT 3 FROM DUAL");
    DialogResponder r;
    f->actExec->trigger();
    EXPECT_EQ(Sent(), QStringList({"SELECT 1 FROM DUAL"}));
    EXPECT_EQ(r.Count(), 0) << "a stop by Esc asks nothing";
    EXPECT_TRUE(f->fraData->qryData->Active()) << "what ran stays";
}

TEST_F(SQLWindow, ExplainModeShowsThePlanAndRunsOnlyDml)
{
    zqOption.PlanTable = "PLAN_TABLE";
    zqOption.PlanTableID = "ZQX";
    TfrmSQL* f = Open();
    server.OnMatch("^SELECT LEVEL - 1, OPERATION").Returns(
        "LVL NUMBER, OPERATION VARCHAR2(30), OPTIONS VARCHAR2(30), OBJECT_OWNER VARCHAR2(30), OBJECT_NAME VARCHAR2(30), "
        "COST NUMBER, BYTES NUMBER, OPTIMIZER VARCHAR2(30)",
        {{0, "UPDATE STATEMENT", "", "", "", 3, 30, "ALL_ROWS"}, {1, "TABLE ACCESS", "FULL", "SCOTT", "EMP", 3, 30, ""}});
    server.OnMatch("FROM V\\$SESSTAT").Returns("NAME VARCHAR2(64), VALUE NUMBER", {{"redo size", 10}});
    ASSERT_TRUE(f->btnExplan->isEnabled());
    f->btnExplan->setChecked(true);
    EXPECT_FALSE(f->pagExplan->isHidden());
    EXPECT_TRUE(f->pagData->isHidden());
    // The plan takes the room; the editor keeps what its few lines need.
    QApplication::processEvents();
    EXPECT_GE(f->pagExplan->height(), f->pnlSQL->height());
    EXPECT_LE(f->pnlSQL->height(), 6 * f->txtSQL->textHeight(0) + f->txtSQL->horizontalScrollBar()->sizeHint().height());

    Type(f, "UPDATE EMP SET SAL = SAL;\n/\nDROP TABLE EMP\n");
    DialogResponder r;
    f->actExec->trigger();
    const QStringList sent = Sent();
    EXPECT_TRUE(sent.contains("EXPLAIN PLAN SET STATEMENT_ID = 'ZQX' INTO PLAN_TABLE FOR UPDATE EMP SET SAL = SAL"))
        << sent.join("\n").toStdString();
    EXPECT_TRUE(sent.contains("UPDATE EMP SET SAL = SAL")) << "DML runs for its statistics, rolled back";
    EXPECT_TRUE(sent.contains("ROLLBACK WORK")) << "no transaction was open: none stays";
    EXPECT_FALSE(sent.contains("DROP TABLE EMP")) << "only the text before the first \"/\" line";
    EXPECT_EQ(f->fraExplan->lstPlan->TopCount(), 1);
    EXPECT_EQ(r.Count(), 0);

    // DDL: its plan and a message, never run.
    server.ClearJournal();
    Type(f, "CREATE TABLE X AS SELECT * FROM EMP");
    r.Answer(IDOK);
    f->actExec->trigger();
    ASSERT_EQ(r.Count(), 1);
    EXPECT_TRUE(r.Asked(0).text.contains("此语句没有执行")) << r.Asked(0).text.toStdString();
    EXPECT_FALSE(Sent().contains("CREATE TABLE X AS SELECT * FROM EMP"));

    // A statement the server refuses: located over the editor and shown with the error icon.
    server.OnMatch("^EXPLAIN PLAN .* FOR SELECT NOPE").Fails(904, "ORA-00904: \"NOPE\": invalid identifier");
    Type(f, "SELECT NOPE FROM EMP");
    r.Answer(IDOK);
    f->actExec->trigger();
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(1).flags & 0xF0, MB_ICONERROR);
    EXPECT_EQ(f->txtSQL->selectedText(), "NOPE");

    f->btnExplan->setChecked(false);
    EXPECT_FALSE(f->pagData->isHidden());
}

// The plan sizes the editor to its lines; hiding the plan gives the editor back the height the
// user split it to, and that height is the one kept, also when the window closes over the plan.
TEST_F(SQLWindow, HidingThePlanGivesBackTheUsersSplitAndKeepsIt)
{
    main->resize(1200, 1000);
    for (bool closeOverPlan : {false, true}) {
        TfrmSQL* f = Open();
        f->parentWidget()->showMaximized();
        Type(f, "SELECT * FROM EMP");
        QApplication::processEvents();
        const int total = f->splSQL->sizes().value(0) + f->splSQL->sizes().value(1);
        const int user = total / 2;
        f->splSQL->setSizes({user, total - user, 0});
        ASSERT_EQ(f->splSQL->sizes().value(0), user) << closeOverPlan;
        f->btnExplan->setChecked(true);
        QApplication::processEvents();
        ASSERT_LT(f->pnlSQL->height(), user) << closeOverPlan << ": the plan takes the room";
        if (!closeOverPlan) {
            f->btnExplan->setChecked(false);
            QApplication::processEvents();
            EXPECT_EQ(f->splSQL->sizes().value(0), user) << "the user's split again";
            EXPECT_EQ(f->splSQL->sizes().value(1), total - user);
        }
        {
            // The text was never run: the close asks before it goes.
            DialogResponder r;
            r.Answer(IDNO);
            f->parentWidget()->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TzqRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\EXECSQL", false));
        EXPECT_EQ(reg.GetInteger("SQLHeight", 0), user) << closeOverPlan;
    }
}

TEST_F(SQLWindow, TheHistoryIsWalkedPickedAndKeptOnceForAnUnchangedText)
{
    TfrmSQL* f = Open();
    DialogResponder r;
    for (const char* text : {"UPDATE A SET X = 1", "UPDATE B SET X = 1", "UPDATE C SET X = 1"}) {
        Type(f, text);
        r.Answer(IDOK);
        f->actExec->trigger();
    }
    EXPECT_EQ(SQLLogList.size(), 3);
    EXPECT_EQ(f->LogIndex(), 0);
    // Run again unchanged: not saved again.
    r.Answer(IDOK);
    f->actExec->trigger();
    EXPECT_EQ(SQLLogList.size(), 3);

    f->actPrev->trigger();
    EXPECT_EQ(f->txtSQL->text(), "UPDATE B SET X = 1");
    EXPECT_FALSE(f->txtSQL->isModified());
    f->actPrev->trigger();
    f->actPrev->trigger(); // at the oldest: stays
    EXPECT_EQ(f->txtSQL->text(), "UPDATE A SET X = 1");
    // A loaded entry run unchanged is not saved again.
    r.Answer(IDOK);
    f->actExec->trigger();
    EXPECT_EQ(SQLLogList.size(), 3);
    f->actNext->trigger();
    f->actNext->trigger();
    EXPECT_EQ(f->txtSQL->text(), "UPDATE C SET X = 1");
    f->actNext->trigger();
    EXPECT_EQ(f->txtSQL->text(), "") << "past the newest the editor is empty";
    f->actPrev->trigger();
    EXPECT_EQ(f->txtSQL->text(), "UPDATE C SET X = 1");

    // The list: find marks, a move of two rows is refused; left without Select, nothing is picked.
    r.AnswerWith([&](QDialog& d) {
        auto& log = static_cast<TfrmSQLLog&>(d);
        EXPECT_EQ(log.windowTitle(), "SQL 列表");
        ASSERT_EQ(log.lstSQL->count(), 3);
        EXPECT_TRUE(log.lstSQL->item(0)->text().endsWith("    UPDATE C SET X = 1"));
        QTest::keyClicks(log.txtFind, "update b");
        EXPECT_EQ(log.txtFind->text(), "UPDATE B");
        log.btnFind->trigger();
        EXPECT_EQ(QList<bool>({log.Marked(0), log.Marked(1), log.Marked(2)}), QList<bool>({false, true, false}));
        // An entry that cannot be read (here a folder stands in its place) keeps its mark.
        const QString b = SQLLogFile("SQLLOG2.SQL");
        ASSERT_TRUE(QFile::rename(b, b + ".kept"));
        ASSERT_TRUE(QDir().mkdir(b));
        log.txtFind->setText("UPDATE C");
        log.btnFind->trigger();
        EXPECT_EQ(QList<bool>({log.Marked(0), log.Marked(1), log.Marked(2)}), QList<bool>({true, true, false}));
        ASSERT_TRUE(QDir().rmdir(b));
        ASSERT_TRUE(QFile::rename(b + ".kept", b));
        log.lstSQL->item(0)->setSelected(true);
        log.lstSQL->item(1)->setSelected(true);
        log.btnUp->trigger();
        log.btnExit->trigger();
    });
    r.Answer(IDOK); // the refused move
    const int asked = r.Count();
    f->actLog->trigger();
    ASSERT_EQ(r.Count(), asked + 2);
    EXPECT_EQ(r.Asked(asked + 1).text, "不能同时移动多行。请选择1行。");
    EXPECT_EQ(SQLLogList, QStringList({"SQLLOG3.SQL", "SQLLOG2.SQL", "SQLLOG1.SQL"}));
    EXPECT_EQ(f->txtSQL->text(), "UPDATE C SET X = 1");

    // One row moves, a row is deleted, and the pick loads its entry.
    r.AnswerWith([&](QDialog& d) {
        auto& log = static_cast<TfrmSQLLog&>(d);
        log.lstSQL->setCurrentRow(2);
        log.btnUp->trigger();
        EXPECT_EQ(SQLLogList, QStringList({"SQLLOG3.SQL", "SQLLOG1.SQL", "SQLLOG2.SQL"}));
        log.lstSQL->clearSelection();
        log.lstSQL->setCurrentRow(0);
        QTest::keyClick(log.lstSQL, Qt::Key_Delete);
        EXPECT_EQ(SQLLogList, QStringList({"SQLLOG1.SQL", "SQLLOG2.SQL"}));
        log.lstSQL->setCurrentRow(1);
        EXPECT_EQ(log.txtSQL->text(), "UPDATE B SET X = 1") << "the preview follows the current row";
        QTest::keyClick(log.lstSQL, Qt::Key_Return);
    });
    f->actLog->trigger();
    EXPECT_EQ(f->LogIndex(), 1);
    EXPECT_EQ(f->txtSQL->text(), "UPDATE B SET X = 1");

    // The next save reuses the deleted number.
    Type(f, "UPDATE D SET X = 1");
    r.Answer(IDOK);
    f->actExec->trigger();
    EXPECT_EQ(SQLLogList, QStringList({"SQLLOG3.SQL", "SQLLOG1.SQL", "SQLLOG2.SQL"}));
}

TEST_F(SQLWindow, ScriptFilesAreOpenedDroppedAndSaved)
{
    TfrmSQL* f = Open();
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QString& text) {
        WriteOwnTextFile(dir.filePath(name), text, GetTextEncoding());
        return dir.filePath(name);
    };
    const QString b = write("b.sql", "select 'b' from dual\r\n/\r\n");
    const QString a = write("A.sql", "select 'a' from dual\r\n/\r\n");
    const QString c = write("c.sql", "select 'c' from dual");
    f->OpenFiles({b, a, c});
    const QString abc = "select 'a' from dual\n/\nselect 'b' from dual\n/\nselect 'c' from dual";
    EXPECT_EQ(f->txtSQL->text(), abc);
    EXPECT_EQ(f->txtSQL->Row(), 0);
    EXPECT_FALSE(f->txtSQL->isModified()) << "the text is the files'";

    // An unreadable file: its error, and the text stays as it was.
    QDir().mkpath(dir.filePath("d.sql"));
    EXPECT_THROW(f->OpenFiles({b, dir.filePath("d.sql")}), EzqError);
    EXPECT_EQ(f->txtSQL->text(), abc);

    // Dropped files, a name of any length.
    QDir(dir.path()).mkpath(QString(200, 'd'));
    const QString longName = write(QString(200, 'd') + "/" + QString(200, 'n') + ".sql", "select 'long' from dual");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(c), QUrl::fromLocalFile(longName)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f->txtSQL->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f->txtSQL->viewport(), &drop);
    EXPECT_EQ(f->txtSQL->text(), "select 'c' from dual\nselect 'long' from dual");

    // Open through the dialog, and save as the file was read, whatever the option says now.
    DialogResponder r;
    r.AnswerWith([&](QDialog& d) {
        auto& fd = static_cast<QFileDialog&>(d);
        fd.setDirectory(dir.path());
        fd.selectFile("A.sql");
        static_cast<QDialog&>(fd).done(QDialog::Accepted);
    });
    f->actOpen->trigger();
    EXPECT_EQ(f->txtSQL->text(), "select 'a' from dual\n/");
    zqOption.Encoding = 3;
    r.AnswerWith([&](QDialog& d) {
        auto& fd = static_cast<QFileDialog&>(d);
        EXPECT_EQ(fd.selectedFiles().value(0).section('/', -1), "Script.sql");
        fd.selectFile(dir.filePath("out.sql"));
        static_cast<QDialog&>(fd).done(QDialog::Accepted);
    });
    r.Answer(IDOK);
    f->actSave->trigger();
    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(r.Asked(2).text, "已经输出到文件。");
    QFile out(dir.filePath("out.sql")), in(a);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), in.readAll());
}

// A team's script with a second name, whose save in place was killed while it wrote the file:
// 打开 through either name says that the save broke off and where the whole old text is, in place
// of the torn text, and the editor keeps its text; 保存 over it is refused alike, and the file and
// the old text stay as they are.
TEST_F(SQLWindow, AScriptWhoseSaveBrokeOffOpensAsAMessageNamingItsOldText)
{
    TfrmSQL* f = Open();
    const QString dir = zqtest::TestDir() + "/team/";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString script = dir + "部门.sql", other = dir + "部门-共享.sql";
    QByteArray old, fresh;
    for (int i = 0; i < 5000; ++i) {
        old += QStringLiteral("SELECT '旧 %1' FROM DEPT;\r\n").arg(i).toUtf8();
        fresh += QStringLiteral("SELECT '新 %1' FROM DEPT;\r\n").arg(i).toUtf8();
    }
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
    }
    ASSERT_EQ(::link(QFile::encodeName(script).constData(), QFile::encodeName(other).constData()), 0);
    const QString backup = zqtest::TornBySave(script, fresh);
    if (backup.isEmpty())
        GTEST_SKIP() << "no process may be traced here";
    QFile torn(script);
    ASSERT_TRUE(torn.open(QIODevice::ReadOnly));
    const QByteArray tornBytes = torn.readAll();
    torn.close();

    f->txtSQL->setText("select 1 from dual");
    DialogResponder r;
    for (const QString& name : {script, other}) {
        r.AnswerWith([&](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(name);
            d.done(QDialog::Accepted);
        });
        r.Answer(IDOK);
        f->actOpen->trigger();
        ASSERT_GE(r.Count(), 2);
        EXPECT_EQ(r.Asked(r.Count() - 1).text, zq::UnfinishedSaveText(name, backup));
        EXPECT_EQ(f->txtSQL->text(), "select 1 from dual") << name.toStdString();
    }
    r.AnswerWith([&](QDialog& d) {
        static_cast<QFileDialog&>(d).selectFile(script);
        d.done(QDialog::Accepted);
    });
    r.Answer(IDOK);
    f->actSave->trigger();
    EXPECT_EQ(r.Asked(r.Count() - 1).text, "无法保存文件“" + script + "”：" + zq::UnfinishedSaveText(script, backup));
    ASSERT_TRUE(torn.open(QIODevice::ReadOnly));
    EXPECT_EQ(torn.readAll(), tornBytes);
    QFile kept(backup);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), old);
}

// Neither a named pipe nobody writes to nor a device that never ends holds the window: 打开 and
// a drop each say what the file is, the text stays, and the window goes on answering.
TEST_F(SQLWindow, OpenAndDropRefuseWhatIsNoRegularFile)
{
    TfrmSQL* f = Open();
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.sql");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    f->txtSQL->setText("select 1 from dual");
    DialogResponder r;
    const struct {
        QString path;
        QString kind;
    } cases[] = {{pipe, "命名管道"}, {"/dev/zero", "设备"}};
    for (const auto& c : cases) {
        const QString refused = "文件“" + c.path + "”不是普通文件（" + c.kind + "），无法读取。";
        {
            const zqtest::Watchdog watchdog("打开 " + c.path.toStdString(), std::chrono::seconds(60));
            r.AnswerWith([&](QDialog& d) {
                static_cast<QFileDialog&>(d).selectFile(c.path);
                d.done(QDialog::Accepted);
            });
            r.Answer(IDOK);
            f->actOpen->trigger();
        }
        ASSERT_EQ(r.Count() % 3, 2);
        EXPECT_EQ(r.Asked(r.Count() - 1).text, refused);
        {
            const zqtest::Watchdog watchdog("dropping " + c.path.toStdString(), std::chrono::seconds(60));
            r.Answer(IDOK);
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(c.path)});
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(f->txtSQL->viewport(), &enter);
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(f->txtSQL->viewport(), &drop);
        }
        ASSERT_EQ(r.Count() % 3, 0);
        EXPECT_EQ(r.Asked(r.Count() - 1).text, refused);
        EXPECT_EQ(f->txtSQL->text(), "select 1 from dual") << c.path.toStdString();
    }
    // Still answering: what is typed reaches the editor.
    f->txtSQL->setFocus();
    f->txtSQL->selectAll();
    QTest::keyClicks(f->txtSQL, "select 2 from dual");
    EXPECT_EQ(f->txtSQL->text(), "select 2 from dual");
}

// Under the ANSI option a history entry of Chinese runs again as it was run, also after the
// program started again: '女' in GBK (C5 AE) is also UTF-8 for 'Ů'.
TEST_F(SQLWindow, AHistoryEntryRunsAgainAsItWasRunUnderTheAnsiOption)
{
    zqOption.Encoding = 0;
    TfrmSQL* f = Open();
    DialogResponder r;
    const QString update = "UPDATE EMP SET X = 1 WHERE SEX = '女'";
    Type(f, update);
    r.Answer(IDOK);
    f->actExec->trigger();
    ASSERT_EQ(SQLLogList.size(), 1);
    SaveSQLLogIndex();
    LoadSQLLogIndex();
    TfrmSQL* again = Open();
    again->actPrev->trigger();
    EXPECT_EQ(again->txtSQL->text(), update);
    r.Answer(IDOK);
    again->actExec->trigger();
    EXPECT_EQ(Sent(), QStringList({update}));
}

// History entries that are a named pipe nobody writes to or a link to a device that never ends
// are read as unreadable entries at once: the list shows them empty and finds in the others.
TEST_F(SQLWindow, TheHistoryListAnswersOnEntriesThatAreNoRegularFiles)
{
    QDir().mkpath(zqOption.TempDir);
    WriteOwnTextFile(SQLLogIndexFile(), "SQLLOG1.SQL\r\nSQLLOG2.SQL\r\nSQLLOG3.SQL\r\n", GetTextEncoding());
    ASSERT_EQ(::mkfifo(QFile::encodeName(SQLLogFile("SQLLOG1.SQL")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", SQLLogFile("SQLLOG2.SQL")));
    // Gone before anything could save the history through it.
    const auto unlink = qScopeGuard([] { QFile::remove(SQLLogFile("SQLLOG2.SQL")); });
    WriteOwnTextFile(SQLLogFile("SQLLOG3.SQL"), "SELECT 3 FROM DUAL", GetTextEncoding());
    LoadSQLLogIndex();
    TfrmSQL* f = Open();
    DialogResponder r;
    r.AnswerWith([&](QDialog& d) {
        auto& log = static_cast<TfrmSQLLog&>(d);
        ASSERT_EQ(log.lstSQL->count(), 3);
        EXPECT_TRUE(log.lstSQL->item(2)->text().endsWith("SELECT 3 FROM DUAL"));
        QTest::keyClicks(log.txtFind, "select");
        log.btnFind->trigger();
        EXPECT_EQ(QList<bool>({log.Marked(0), log.Marked(1), log.Marked(2)}), QList<bool>({false, false, true}));
        d.done(QDialog::Rejected);
    });
    {
        const zqtest::Watchdog watchdog("the history list", std::chrono::seconds(60));
        f->actLog->trigger();
    }
    EXPECT_EQ(r.Count(), 1);
    EXPECT_EQ(ReadSQLLog("SQLLOG1.SQL"), QStringList());
    EXPECT_EQ(ReadSQLLog("SQLLOG2.SQL"), QStringList());
}

class SQLWindowFiles : public SQLWindow {
protected:
    QString Put(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return file.fileName();
    }
    QByteArray Bytes(const QString& file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // The file chosen in the window's open or save dialog.
    void Choose(const QString& file)
    {
        r.AnswerWith([file](QDialog& d) {
            auto& fd = static_cast<QFileDialog&>(d);
            fd.selectFile(file);
            static_cast<QDialog&>(fd).done(QDialog::Accepted);
        });
    }
    QTemporaryDir dir;
    DialogResponder r;
};

TEST_F(SQLWindowFiles, GbkAndUtf8ScriptsShowAsWrittenAndSaveBackUnchangedUnderEveryOption)
{
    TfrmSQL* f = Open();
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        // GBK, as Chinese editors and the ANSI setting write it; short GBK is also valid UTF-8.
        {"gbk.sql", zq::AnsiEncode("-- 查询药品\r\nSELECT '中文' FROM DUAL;\r\n"), "-- 查询药品\nSELECT '中文' FROM DUAL;"},
        {"short.sql", zq::AnsiEncode("-- 系统状态\r\nSELECT 1 FROM DUAL"), "-- 系统状态\nSELECT 1 FROM DUAL"},
        // One hanzi beside ASCII, whose bytes are also a lone Hebrew accent in UTF-8.
        {"unit.sql", zq::AnsiEncode("UPDATE T SET C = '帧 %d' WHERE ID = 1;\r\n"), "UPDATE T SET C = '帧 %d' WHERE ID = 1;"},
        // UTF-8 of Latin-script text with an apostrophe, and an accented letter alone.
        {"welsh.sql", QString("-- Methu cysylltu â'r gweinydd. Mae'n rhaid i chi roi enw ar gyfer y gweinydd.\n").toUtf8(),
         "-- Methu cysylltu â'r gweinydd. Mae'n rhaid i chi roi enw ar gyfer y gweinydd."},
        {"accent.sql", QString("UPDATE T SET C = 'é' WHERE ID = 1;\n").toUtf8(), "UPDATE T SET C = 'é' WHERE ID = 1;"},
        // UTF-8 prose whose only accented letter comes last.
        {"prose.sql", QString("-- un server scritto in Python, il cui scopo principale è\n").toUtf8(),
         "-- un server scritto in Python, il cui scopo principale è"},
        // UTF-8 whose bytes are also GBK pairs, LF only.
        {"utf8.sql", QString("-- 经理\nSELECT 1 FROM DUAL;\n").toUtf8(), "-- 经理\nSELECT 1 FROM DUAL;"},
        // UTF-16LE without a mark, as the old default wrote it.
        {"utf16.sql", zq::TextEncoding::of(zq::TextEncoding::Utf16LE).encode("-- 中文\r\nSELECT 1 FROM DUAL;\r\n"),
         "-- 中文\nSELECT 1 FROM DUAL;"},
    };
    for (const int option : {2, 0, 3}) {
        zqOption.Encoding = option;
        for (const Case& c : cases) {
            const QString file = Put(c.name, c.bytes);
            Choose(file);
            f->actOpen->trigger();
            EXPECT_EQ(f->txtSQL->text(), c.text) << c.name << " under " << option;
            Choose(file);
            r.Answer(IDOK);
            const int asked = r.Count();
            f->actSave->trigger();
            EXPECT_EQ(Bytes(file), c.bytes) << c.name << " under " << option;
            ASSERT_EQ(r.Count(), asked + 2) << "no message but the save's";
            EXPECT_EQ(r.Asked(asked + 1).text, "已经输出到文件。");
        }
    }

    // An edit keeps the file's encoding and line breaks.
    zqOption.Encoding = 2;
    const QString gbk = Put("edit.sql", zq::AnsiEncode("-- 凭证\r\n"));
    Choose(gbk);
    f->actOpen->trigger();
    f->txtSQL->setText(f->txtSQL->text() + "\nSELECT '医院' FROM DUAL");
    Choose(gbk);
    r.Answer(IDOK);
    f->actSave->trigger();
    EXPECT_EQ(Bytes(gbk), zq::AnsiEncode("-- 凭证\r\nSELECT '医院' FROM DUAL\r\n"));

    // Text of a window that opened no file goes out in the option's encoding.
    TfrmSQL* fresh = Open();
    Type(fresh, "SELECT '中文' FROM DUAL");
    Choose(dir.filePath("new.sql"));
    r.Answer(IDOK);
    fresh->actSave->trigger();
    EXPECT_EQ(Bytes(dir.filePath("new.sql")), QString("SELECT '中文' FROM DUAL").toUtf8());
}

// 打开 over text typed and neither run nor saved asks as closing does: 是 saves it first, 否 lets it
// go, 取消 keeps it and opens nothing; a drop asks the same. A text as it was opened, run or saved
// is replaced without a question.
TEST_F(SQLWindowFiles, OpeningOverTypedTextAsksToSaveItFirst)
{
    TfrmSQL* f = Open();
    zqOption.Encoding = 2;
    const QString script = Put("dept.sql", "SELECT * FROM DEPT\r\n");
    const QString question = "当前的SQL语句还没有执行或保存，打开文件后将会丢失。\r\n保存吗？";
    const auto type = [&](const QString& text) {
        f->txtSQL->setFocus();
        f->txtSQL->selectAll();
        QTest::keyClicks(f->txtSQL, text);
    };
    const auto open = [&](const std::function<void()>& answer) {
        Choose(script);
        answer();
        const int before = r.Count();
        f->actOpen->trigger();
        return r.Count() - before;
    };

    // 取消: nothing opened, the typed text stays as it was.
    type("UPDATE EMP SET SAL = 0");
    ASSERT_EQ(open([&] { r.Answer(IDCANCEL); }), 2);
    EXPECT_EQ(r.Asked(r.Count() - 1).text, question);
    EXPECT_EQ(r.Asked(r.Count() - 1).buttons, QList<int>({IDYES, IDNO, IDCANCEL}));
    EXPECT_EQ(f->txtSQL->text(), "UPDATE EMP SET SAL = 0");
    EXPECT_TRUE(f->txtSQL->isModified());

    // 是 and the save dialog cancelled: nothing written, nothing opened.
    ASSERT_EQ(open([&] { r.Answer(IDYES).AnswerWith([](QDialog& d) { d.reject(); }); }), 3);
    EXPECT_EQ(f->txtSQL->text(), "UPDATE EMP SET SAL = 0");

    // 是: the typed text in the file chosen, then the script in the editor.
    const QString kept = dir.filePath("raise.sql");
    ASSERT_EQ(open([&] {
                  r.Answer(IDYES);
                  Choose(kept);
                  r.Answer(IDOK);
              }),
              4);
    EXPECT_EQ(r.Asked(r.Count() - 1).text, "已经输出到文件。");
    EXPECT_EQ(Bytes(kept), "UPDATE EMP SET SAL = 0");
    EXPECT_EQ(f->txtSQL->text(), "SELECT * FROM DEPT");
    EXPECT_FALSE(f->txtSQL->isModified());

    // 否: the script replaces it; the history still holds it for 上一个.
    type("DELETE FROM BONUS");
    ASSERT_EQ(open([&] { r.Answer(IDNO); }), 2);
    EXPECT_EQ(r.Asked(r.Count() - 1).text, question);
    EXPECT_EQ(f->txtSQL->text(), "SELECT * FROM DEPT");
    f->actPrev->trigger();
    EXPECT_EQ(f->txtSQL->text(), "DELETE FROM BONUS");

    // A drop asks the same.
    type("DELETE FROM EMP");
    r.Answer(IDCANCEL);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(script)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f->txtSQL->viewport(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f->txtSQL->viewport(), &drop);
    EXPECT_EQ(r.Asked(r.Count() - 1).text, question);
    EXPECT_EQ(f->txtSQL->text(), "DELETE FROM EMP");
    r.Answer(IDNO);
    QApplication::sendEvent(f->txtSQL->viewport(), &enter);
    QApplication::sendEvent(f->txtSQL->viewport(), &drop);
    EXPECT_EQ(r.Asked(r.Count() - 1).text, question);
    EXPECT_EQ(f->txtSQL->text(), "SELECT * FROM DEPT");

    // Unchanged text is replaced unasked: as a file opened it, as it was run, as it was saved.
    EXPECT_EQ(open([] {}), 1) << "the file dialog only";
    server.On("SELECT 1 FROM DUAL").Returns("X NUMBER", {{1}});
    type("SELECT 1 FROM DUAL");
    f->actExec->trigger();
    EXPECT_EQ(open([] {}), 1) << "run";
    EXPECT_EQ(f->txtSQL->text(), "SELECT * FROM DEPT");
    type("SELECT 2 FROM DUAL");
    Choose(dir.filePath("two.sql"));
    r.Answer(IDOK);
    f->actSave->trigger();
    EXPECT_EQ(open([] {}), 1) << "saved";
    EXPECT_EQ(f->txtSQL->text(), "SELECT * FROM DEPT");
}

// 保存 over a team's script keeps what the file carries: another name of it, the access list that
// lets a colleague write it without opening it to the group, an extended attribute, its mode.
TEST_F(SQLWindowFiles, SavingOverAScriptKeepsItsOtherNameAccessListAndAttributes)
{
    TfrmSQL* f = Open();
    zqOption.Encoding = 2;
    const QByteArray acl = zqtest::AccessList(6, {{4321, 6}}, 4, 6, 0);
    for (const bool linked : {true, false}) {
        const QString file = Put(linked ? "linked.sql" : "alone.sql", "SELECT 1 FROM DUAL\r\n");
        const QByteArray name = QFile::encodeName(file);
        ASSERT_EQ(::chmod(name.constData(), 0640), 0);
        if (::setxattr(name.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0
            || ::setxattr(name.constData(), "user.note", "team", 4, 0) != 0) {
            if (errno == ENOTSUP) {
                GTEST_SKIP() << "the test folder's file system keeps no access lists or extended attributes";
            }
            FAIL() << std::strerror(errno);
        }
        const QString alias = dir.filePath("alias.sql");
        if (linked) {
            ASSERT_EQ(::link(name.constData(), QFile::encodeName(alias).constData()), 0);
        }
        const QString before = zqtest::Carried(file);
        const QStringList entries = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        Choose(file);
        f->actOpen->trigger();
        f->txtSQL->setText("SELECT 2 FROM DUAL");
        Choose(file);
        r.Answer(IDOK);
        f->actSave->trigger();
        EXPECT_EQ(r.Asked(r.Count() - 1).text, "已经输出到文件。");
        EXPECT_EQ(Bytes(file), "SELECT 2 FROM DUAL\r\n");
        if (linked) {
            EXPECT_EQ(Bytes(alias), "SELECT 2 FROM DUAL\r\n") << "the other name reads the new text too";
        }
        EXPECT_EQ(zqtest::Carried(file), before) << file.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), entries) << "nothing left beside";
    }
}

TEST_F(SQLWindowFiles, AFileNoEncodingReadsIsNamedWhenItOpensAndSavingOverItAsksFirst)
{
    TfrmSQL* f = Open();
    zqOption.Encoding = 2;
    const QByteArray bytes("SELECT 1 FROM DUAL; -- \x80\xFF\xFE\r\n");
    const QString file = Put("odd.sql", bytes);
    Choose(file);
    r.Answer(IDOK);
    f->actOpen->trigger();
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(1).text, "文件“" + QDir::toNativeSeparators(file)
                                   + "”不是可以识别的文本，已按 UTF-8 编码读取，部分字符可能显示不正确。");
    EXPECT_TRUE(f->txtSQL->text().startsWith("SELECT 1 FROM DUAL; -- "));

    // Saving over it asks; No writes nothing, Yes writes the unchanged text's bytes back.
    Choose(file);
    r.Answer(IDNO);
    f->txtSQL->setText(f->txtSQL->text() + "\nSELECT 2 FROM DUAL");
    f->actSave->trigger();
    ASSERT_EQ(r.Count(), 4);
    EXPECT_EQ(r.Asked(3).text, "文件“" + QDir::toNativeSeparators(file)
                                   + "”是按 UTF-8 编码读取的，其中有无法识别的字节，保存后这些字节可能无法保留。\r\n确定要保存吗？");
    EXPECT_EQ(r.Asked(3).defaultButton, IDNO) << "Return keeps the bytes";
    EXPECT_EQ(Bytes(file), bytes);
    // Opened again over the edit, which is let go: it is named again.
    Choose(file);
    r.Answer(IDNO).Answer(IDOK);
    f->actOpen->trigger();
    Choose(file);
    r.Answer(IDYES).Answer(IDOK);
    f->actSave->trigger();
    ASSERT_EQ(r.Count(), 10);
    EXPECT_EQ(r.Asked(6).text, r.Asked(1).text);
    EXPECT_EQ(r.Asked(9).text, "已经输出到文件。");
    EXPECT_EQ(Bytes(file), bytes);
}

// A GBK script (its euro sign as the Chinese code page writes it) that gets a character GBK lacks
// is saved in UTF-8 only when the user says so.
TEST_F(SQLWindowFiles, ACharacterGbkLacksIsSavedInUtf8OnlyWhenTheUserSaysSo)
{
    TfrmSQL* f = Open();
    zqOption.Encoding = 2;
    const QByteArray gbk = zq::AnsiEncode("-- 客户\r\nSELECT '€5' FROM DUAL;\r\n");
    const QString file = Put("gbk.sql", gbk);
    Choose(file);
    f->actOpen->trigger();
    ASSERT_EQ(f->txtSQL->text(), "-- 客户\nSELECT '€5' FROM DUAL;");
    ASSERT_EQ(r.Count(), 1) << "read cleanly: no message";
    f->txtSQL->setFocus();
    QTest::keyClick(f->txtSQL, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(f->txtSQL, " -- ");
    QInputMethodEvent commit; // as an input method types it
    commit.setCommitString("✔");
    QCoreApplication::sendEvent(f->txtSQL, &commit);
    const QString typed = "-- 客户\nSELECT '€5' FROM DUAL; -- ✔";
    ASSERT_EQ(f->txtSQL->text(), typed);

    // No, the default: nothing written, which is said; the text stays.
    Choose(file);
    r.Answer(IDNO).Answer(IDOK);
    f->actSave->trigger();
    ASSERT_EQ(r.Count(), 4);
    EXPECT_EQ(r.Asked(2).text, "文本中的部分字符无法按 ANSI (GBK) 编码保存到文件“" + QDir::toNativeSeparators(file)
                                   + "”。\r\n要改为按 UTF-8 编码保存吗？");
    EXPECT_EQ(r.Asked(2).buttons, QList<int>({IDYES, IDNO}));
    EXPECT_EQ(r.Asked(2).defaultButton, IDNO);
    EXPECT_EQ(r.Asked(3).text, "没有输出到文件。");
    EXPECT_EQ(Bytes(file), gbk);
    EXPECT_EQ(f->txtSQL->text(), typed);
    EXPECT_TRUE(f->txtSQL->isModified());

    // Yes: the whole file in UTF-8 with its mark, which reads back as typed; later saves ask no more.
    Choose(file);
    r.Answer(IDYES).Answer(IDOK);
    f->actSave->trigger();
    ASSERT_EQ(r.Count(), 7);
    EXPECT_EQ(r.Asked(6).text, "已经输出到文件。");
    EXPECT_EQ(Bytes(file), "\xEF\xBB\xBF" + QString("-- 客户\r\nSELECT '€5' FROM DUAL; -- ✔\r\n").toUtf8());
    EXPECT_EQ(ReadTextLines(file, zq::TextEncoding::of(zq::TextEncoding::Ansi)).join(u'\n'), typed);
    Choose(file);
    r.Answer(IDOK);
    f->actSave->trigger();
    EXPECT_EQ(r.Count(), 9);
}

// A new script saved under a UTF-16 option carries its mark: it opens again as written, and the
// script runner runs it.
TEST_F(SQLWindowFiles, ANewUtf16ScriptCarriesItsMarkAndRunsAsWritten)
{
    TfrmSQL* f = Open();
    const QString text = "-- 提交更改\nCOMMIT;";
    for (const int option : {3, 4}) {
        zqOption.Encoding = option;
        const zq::TextEncoding& encoding = GetTextEncoding();
        Type(f, text);
        const QString file = dir.filePath(QString("new%1.sql").arg(option));
        Choose(file);
        r.Answer(IDOK);
        f->actSave->trigger();
        EXPECT_EQ(Bytes(file), encoding.preamble() + encoding.encode("-- 提交更改\r\nCOMMIT;")) << option;
        TfrmSQL* opened = Open();
        Choose(file);
        opened->actOpen->trigger();
        EXPECT_EQ(opened->txtSQL->text(), text) << option;
        TScriptFile script(file, encoding);
        QString read;
        for (QString piece; script.NextPiece(piece);)
            read += piece;
        EXPECT_EQ(read, "-- 提交更改\r\nCOMMIT;") << option;
    }
}

// 保存 over a read-only script is refused, and the message says why; the script stays as it was and
// the text stays unsaved.
TEST_F(SQLWindowFiles, SavingOverAReadOnlyScriptSaysWhyItWasRefused)
{
    TfrmSQL* f = Open();
    const QString file = Put("readonly.sql", "select 0 from dual\n");
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    Type(f, "select 1 from dual");
    Choose(file);
    r.Answer(IDOK);
    f->actSave->trigger();
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(1).text, "无法保存文件“" + QDir::toNativeSeparators(file) + "”：文件是只读的。");
    EXPECT_EQ(Bytes(file), "select 0 from dual\n");
    EXPECT_TRUE(f->txtSQL->isModified());
}

// A user keeps backups beside a script, named as the script and six letters or digits among
// others: saving the script over the old one through 保存 leaves every one of them.
TEST_F(SQLWindow, SavingAScriptKeepsTheFilesBesideIt)
{
    TfrmSQL* f = Open();
    // Not under a hidden folder: the next file dialog opens where this one was, and Qt lists
    // nothing in a dialog that opens in a removed folder below a hidden one.
    QTemporaryDir dir(zqtest::ProgramDir() + "/saving-XXXXXX");
    const QString script = dir.filePath("Script.sql");
    const QStringList kept = {"Script.sql.backup", "Script.sql.BAK001", "Script.sql.orig01", "Script.sql.202612",
                              "Script.sql.Ab3dE9", "Script.sql~"};
    for (const QString& name : QStringList{"Script.sql"} + kept) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    Type(f, "select 1 from dual");
    zqOption.Encoding = 3;
    DialogResponder r;
    r.AnswerWith([&](QDialog& d) {
        static_cast<QFileDialog&>(d).selectFile(script);
        d.done(QDialog::Accepted);
    });
    r.Answer(IDOK);
    f->actSave->trigger();
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(1).text, "已经输出到文件。");
    QFile saved(script);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), GetTextEncoding().preamble() + GetTextEncoding().encode("select 1 from dual"));
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.removeOne("Script.sql");
    EXPECT_EQ(left.size(), kept.size()) << left.join(' ').toStdString();
    for (const QString& name : kept) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(file.readAll(), name.toUtf8());
    }
}

// The window's file dialog draws no file by reading it: on /proc it keeps answering.
TEST_F(SQLWindow, TheOpenDialogAnswersOnProc)
{
    TfrmSQL* f = Open();
    DialogResponder r;
    qint64 silence = -2;
    r.AnswerWith([&](QDialog& d) {
        const zqtest::Watchdog watchdog("the SQL window's open dialog on /proc", std::chrono::minutes(2));
        auto& fd = static_cast<QFileDialog&>(d);
        fd.setDirectory("/proc");
        auto* model = fd.findChild<QFileSystemModel*>();
        const QModelIndex root = model->index("/proc");
        // The process folders come and go with every program the machine starts: the wait is for
        // the entries that stay.
        silence = zqtest::LongestSilence([&] {
            int typed = 0;
            for (int i = 0; i < model->rowCount(root); ++i) {
                const QModelIndex entry = model->index(i, 0, root);
                bool pid = false;
                entry.data().toString().toInt(&pid);
                if (pid)
                    continue;
                if (model->type(entry).isEmpty())
                    return false;
                ++typed;
            }
            return typed > 0;
        });
        d.done(QDialog::Rejected);
    });
    f->actOpen->trigger();
    ASSERT_EQ(r.Count(), 1);
    EXPECT_GE(silence, 0);
    // A read that blocks never returns (the watchdog ends the run); the bound is far above the
    // pauses of a busy machine.
    EXPECT_LT(silence, 10000);
}

TEST_F(SQLWindow, APlainUTF8FileOpensAndRunsAsWrittenWhateverTheEncodingOption)
{
    using zq::TextEncoding;
    const QString query = "SELECT '中文' FROM DUAL";
    QTemporaryDir dir;
    TfrmSQL* f = Open();
    DialogResponder r;
    // Opened through the window's dialog, each file written without a byte-order mark.
    const auto open = [&](const QByteArray& bytes) {
        QFile file(dir.filePath("query.sql"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        r.AnswerWith([&](QDialog& d) {
            auto& fd = static_cast<QFileDialog&>(d);
            fd.selectFile(file.fileName());
            static_cast<QDialog&>(fd).done(QDialog::Accepted);
        });
        f->actOpen->trigger();
        return f->txtSQL->text();
    };
    // UTF-8 text reads as such under every setting; the option's own encoding still reads.
    struct Case {
        int option;
        TextEncoding::Kind written;
    };
    const Case cases[] = {{3, TextEncoding::Utf8},    {4, TextEncoding::Utf8},    {0, TextEncoding::Utf8},
                          {1, TextEncoding::Utf8},    {2, TextEncoding::Utf8},    {3, TextEncoding::Utf16LE},
                          {4, TextEncoding::Utf16BE}, {0, TextEncoding::Ansi},    {1, TextEncoding::Utf7}};
    for (const Case& c : cases) {
        zqOption.Encoding = c.option;
        EXPECT_EQ(open(TextEncoding::of(c.written).encode(query)), query)
            << "option " << c.option << ", file in " << TextEncoding::of(c.written).name().toStdString();
    }

    // Run as written, under the stored UTF-16LE setting of an older installation.
    zqOption.Encoding = 3;
    open(query.toUtf8());
    server.On(query).Returns("X VARCHAR2(4)", {{"中文"}});
    f->actExec->trigger();
    EXPECT_EQ(Sent(), QStringList({query}));
    EXPECT_EQ(Cell(f->fraData, 0), "中文");
    EXPECT_EQ(SQLLogList.size(), 1) << "an opened text that runs is kept in the history";
    EXPECT_EQ(ReadSQLLog(SQLLogList.first()), QStringList({query}));
}

TEST_F(SQLWindow, TextNeverRunIsAskedForOnEveryWayOfClosingAndCancelKeepsIt)
{
    TfrmObject* connection = Logon();
    TfrmSQL* f = Open();
    f->txtSQL->setFocus();
    QTest::keyClicks(f->txtSQL, "SELECT 1 FROM DUAL");
    QPointer<TfrmSQL> window = f;
    QPointer<TfrmObject> logon = connection;
    const QString question = "当前的SQL语句还没有执行或保存，关闭后将会丢失。\r\n保存吗？";
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"退出", [&] { f->actExit->trigger(); }},
        {"its close box", [&] { f->parentWidget()->close(); }},
        {"its connection's close box", [&] { connection->parentWidget()->close(); }},
        {"断开数据库", [&] { main->actDBLogoff->trigger(); }},
        {"closing the main window", [&] { main->close(); }},
    };
    for (const auto& [way, close] : ways) {
        DialogResponder r;
        r.Answer(IDCANCEL);
        close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(r.Count(), 1) << way;
        EXPECT_EQ(r.Asked(0).text, question) << way;
        EXPECT_EQ(r.Asked(0).buttons, QList<int>({IDYES, IDNO, IDCANCEL})) << way;
        EXPECT_EQ(r.Asked(0).defaultButton, IDYES) << way << ": Return loses nothing";
        ASSERT_FALSE(window.isNull()) << way;
        ASSERT_FALSE(logon.isNull()) << way;
        EXPECT_EQ(f->txtSQL->text(), "SELECT 1 FROM DUAL") << way;
    }
    EXPECT_TRUE(main->isVisible());

    // Run, it closes without a question; edited after the run, it asks again: No closes it.
    server.On("SELECT 1 FROM DUAL").Returns("X NUMBER", {{1}});
    f->actExec->trigger();
    QTest::keyClick(f->txtSQL, Qt::Key_End);
    QTest::keyClicks(f->txtSQL, " WHERE 1 = 0");
    DialogResponder r;
    r.Answer(IDNO);
    f->actExit->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(r.Count(), 1);
    EXPECT_TRUE(window.isNull()) << "No closes it";

    // Yes saves the text first, then closes; a save cancelled keeps the window.
    QTemporaryDir dir;
    const QString file = dir.filePath("kept.sql");
    TfrmSQL* typed = Open();
    window = typed;
    typed->txtSQL->setFocus();
    QTest::keyClicks(typed->txtSQL, "DELETE FROM BONUS");
    r.Answer(IDYES).AnswerWith([](QDialog& d) { d.reject(); });
    typed->actExit->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.isNull()) << "the save was cancelled";
    r.Answer(IDYES)
        .AnswerWith([&](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(file);
            d.done(QDialog::Accepted);
        })
        .Answer(IDOK);
    typed->actExit->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "saved, it closes";
    EXPECT_EQ(r.Asked(r.Count() - 1).text, "已经输出到文件。");
    EXPECT_EQ(ReadTextLines(file, GetTextEncoding()), QStringList({"DELETE FROM BONUS"}));
    const int asked = r.Count();
    TfrmSQL* run = Open();
    window = run;
    Type(run, "SELECT 1 FROM DUAL");
    run->actExec->trigger();
    run->actExit->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(r.Count(), asked) << "a text as it was run is asked about by no way of closing";
}

// Typed text that a loaded text replaces goes into the history first, so the walk brings it back,
// also when a file replaces it after the question; with the history off closing asks for what the
// walk replaced, and Ctrl+Z brings back what anything replaced.
TEST_F(SQLWindow, TypedTextThatALoadedTextReplacesComesBackOrIsAskedForOnClose)
{
    TfrmSQL* f = Open();
    QPointer<TfrmSQL> window = f;
    DialogResponder r;
    for (const char* text : {"UPDATE A SET X = 1", "UPDATE B SET X = 1"}) {
        Type(f, text);
        r.Answer(IDOK);
        f->actExec->trigger();
    }
    ASSERT_EQ(SQLLogList.size(), 2);
    QTemporaryDir dir;
    const QString a = dir.filePath("a.sql");
    WriteFileBytes(a, GetTextEncoding().encode("SELECT 'a' FROM DUAL"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a)});

    const auto prev = [&] { f->actPrev->trigger(); };
    const auto next = [&] { f->actNext->trigger(); };
    const struct {
        const char* way;
        std::function<void()> replace;
        std::function<void()> back; // the step of the walk that brings the typed text back
        bool asks;                  // a file replaces the text: asked first, let go with 否
    } replacements[] = {
        {"上一个", prev, next, false},
        {"下一个", next, prev, false},
        {"打开",
         [&] {
             r.AnswerWith([&](QDialog& d) {
                 auto& fd = static_cast<QFileDialog&>(d);
                 fd.selectFile(a);
                 static_cast<QDialog&>(fd).done(QDialog::Accepted);
             });
             r.Answer(IDNO);
             f->actOpen->trigger();
         },
         prev, true},
        {"a drop",
         [&] {
             r.Answer(IDNO);
             QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(f->txtSQL->viewport(), &enter);
             QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(f->txtSQL->viewport(), &drop);
         },
         prev, true},
        {"历史记录",
         [&] {
             r.AnswerWith([&](QDialog& d) {
                 auto& log = static_cast<TfrmSQLLog&>(d);
                 log.lstSQL->setCurrentRow(1);
                 QTest::keyClick(log.lstSQL, Qt::Key_Return);
             });
             f->actLog->trigger();
         },
         next, false},
    };
    const QString opening = "当前的SQL语句还没有执行或保存，打开文件后将会丢失。\r\n保存吗？";
    const auto type = [&](const QString& text) {
        f->txtSQL->setFocus();
        f->txtSQL->selectAll();
        QTest::keyClicks(f->txtSQL, text);
    };
    int answered = r.Count();
    for (const auto& c : replacements) {
        const QString typed = QStringLiteral("SELECT %1 FROM DUAL").arg(SQLLogList.size());
        type(typed);
        const int before = r.Count();
        c.replace();
        if (c.asks)
            EXPECT_EQ(r.Asked(r.Count() - 1).text, opening) << c.way;
        else
            EXPECT_TRUE(r.Count() == before || r.Asked(r.Count() - 1).text != opening) << c.way;
        EXPECT_NE(f->txtSQL->text(), typed) << c.way;
        EXPECT_EQ(ReadSQLLog(SQLLogList.value(0)), QStringList({typed})) << c.way;
        c.back();
        EXPECT_EQ(f->txtSQL->text(), typed) << c.way;
        EXPECT_FALSE(f->txtSQL->isModified()) << c.way;
    }
    EXPECT_EQ(r.Count(), answered + 4) << "the file dialog, the history list and the two questions";
    EXPECT_EQ(SQLLogList.size(), 7);

    // The history off: each replacement leaves the typed text to Undo, and closing asks for what
    // the walk replaced; a file's text, asked for already, is not asked for again.
    zqOption.SQLBuf = 0;
    for (const auto& c : replacements) {
        const QString typed = QStringLiteral("SELECT '%1' FROM DUAL").arg(&c - replacements);
        type(typed);
        c.replace();
        EXPECT_NE(f->txtSQL->text(), typed) << c.way;
        if (c.asks) {
            EXPECT_EQ(r.Asked(r.Count() - 1).text, opening) << c.way;
            QTest::keyClick(f->txtSQL, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(f->txtSQL->text(), typed) << c.way << ": one step of Undo";
            continue;
        }
        answered = r.Count();
        r.Answer(IDNO);
        f->actExit->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(r.Count(), answered + 1) << c.way;
        EXPECT_EQ(r.Asked(answered).text, "当前的SQL语句还没有执行或保存，关闭后将会丢失。\r\n关闭窗口吗？");
        ASSERT_FALSE(window.isNull()) << c.way;
        QTest::keyClick(f->txtSQL, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(f->txtSQL->text(), typed) << c.way << ": one step of Undo";
    }
    EXPECT_EQ(SQLLogList.size(), 7);

    // A file that cannot be read: its error, and the text as it was.
    QDir().mkpath(dir.filePath("folder.sql"));
    EXPECT_THROW(f->OpenFiles({a, dir.filePath("folder.sql")}), EzqError);
    EXPECT_EQ(f->txtSQL->text(), "SELECT '4' FROM DUAL");
    EXPECT_TRUE(f->txtSQL->isModified());
}

// A history lock that may never be freed (a copy stopped while it held it) costs no wait and is
// told at the first run only; the statements run, and their texts are written once the lock is
// gone. One that names no holder (empty or garbage: what a crash leaves between making the lock
// and writing its line) costs nothing at all.
TEST_F(SQLWindow, AHistoryLockedForGoodIsToldOnceAndLosesNoText)
{
    TfrmSQL* f = Open();
    const QString lock = zqOption.TempDir + "SQLLOG.IDX.lock";
    QDir().mkpath(zqOption.TempDir);
    auto stopped = std::make_unique<zqtest::LockHolder>(lock, zqtest::LockHolder::Stopped);
    DialogResponder r;
    r.Answer(IDOK).Answer(IDOK).Answer(IDOK); // the lock, then two row counts
    for (const char* text : {"UPDATE A SET X = 1", "UPDATE B SET X = 1"}) {
        Type(f, text);
        f->actExec->trigger();
    }
    ASSERT_EQ(r.Count(), 3);
    EXPECT_TRUE(r.Asked(0).text.startsWith("无法锁定SQL历史记录")) << r.Asked(0).text.toStdString();
    EXPECT_TRUE(r.Asked(0).text.contains(QDir::toNativeSeparators(lock)));
    EXPECT_EQ(r.Asked(0).flags & MB_ICONWARNING, MB_ICONWARNING);
    EXPECT_EQ(Sent(), QStringList({"UPDATE A SET X = 1", "UPDATE B SET X = 1"}));
    EXPECT_TRUE(SQLLogList.isEmpty());

    stopped->LetGo();
    stopped.reset();
    Type(f, "UPDATE C SET X = 1");
    r.Answer(IDOK);
    f->actExec->trigger();
    ASSERT_EQ(SQLLogList.size(), 3);
    QStringList texts;
    for (const QString& name : SQLLogList)
        texts << ReadSQLLog(name).join("\n");
    EXPECT_EQ(texts, QStringList({"UPDATE C SET X = 1", "UPDATE B SET X = 1", "UPDATE A SET X = 1"}));
    EXPECT_EQ(f->LogIndex(), 0);

    for (const auto& [left, text] : {std::pair{QByteArray(), "UPDATE D SET X = 1"}, std::pair{QByteArray("\x01\xfe zq\n"), "UPDATE E SET X = 1"}}) {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(left);
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        file.close();
        const qsizetype asked = r.Count();
        Type(f, text);
        r.Answer(IDOK); // the row count
        f->actExec->trigger();
        EXPECT_EQ(r.Count(), asked + 1) << "nothing told but the row count";
        EXPECT_EQ(ReadSQLLog(SQLLogList.value(0)), QStringList{text});
    }
    EXPECT_EQ(SQLLogList.size(), 5);
}

TEST_F(SQLWindow, ACellTypedIntoTheResultIsPostedByCommitAndAskedForOnClose)
{
    zqOption.UpdateMode = true;
    zqOption.UpdateToCommit = false;
    server.OnMatch("FROM EMP$").Returns("EMPNO NUMBER(4), ENAME VARCHAR2(10)", {{7369, "SMITH"}});
    server.OnMatch("^UPDATE EMP SET").Affects(1);
    TfrmSQL* f = Open();
    DialogResponder r;
    const auto typeName = [&](const QString& name) {
        Type(f, "SELECT EMPNO, ENAME FROM EMP");
        f->actExec->trigger();
        TzqDBGridV* g = f->fraData->grdData1;
        g->setFocus();
        QTest::keyClick(g, Qt::Key_Right);
        QTest::keyClicks(QApplication::focusWidget(), name);
        ASSERT_TRUE(f->fraData->PendingEdit());
        server.ClearJournal();
    };
    const auto updates = [&] { return server.Journal(1).filter(QRegularExpression("^UPDATE EMP SET")).size(); };

    // 提交 posts it first, then commits.
    typeName("KING");
    main->Action("actDBCommit")->trigger();
    QStringList j = server.Journal(1);
    j.removeIf([](const QString& s) { return s.startsWith("SELECT OBJECT_TYPE"); });
    ASSERT_EQ(j.size(), 2) << j.join("\n").toStdString();
    EXPECT_TRUE(j[0].startsWith("UPDATE EMP SET \"ENAME\" = :N2")) << j[0].toStdString();
    EXPECT_EQ(j[1], "COMMIT");
    EXPECT_FALSE(f->fraData->PendingEdit());

    // A post the server refuses: said so, and nothing is committed.
    server.OnMatch("^UPDATE EMP SET").Fails(12899, "value too large for column");
    typeName("JONES");
    r.Answer(IDOK);
    main->Action("actDBCommit")->trigger();
    ASSERT_EQ(r.Count(), 1);
    EXPECT_TRUE(r.Asked(0).text.startsWith("编辑中的数据没能更新到数据库，没有提交。\r\nORA-12899"))
        << r.Asked(0).text.toStdString();
    EXPECT_FALSE(server.Journal(1).contains("COMMIT"));
    EXPECT_TRUE(f->fraData->PendingEdit()) << "the typed value stays";

    // Running the text again asks too: Cancel keeps the result as it is.
    r.Answer(IDCANCEL);
    f->actExec->trigger();
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(1).text, "编辑中的数据还没有更新到数据库。\r\n更新吗？");
    EXPECT_TRUE(f->fraData->PendingEdit());

    // Closing with it asks: Cancel keeps the window, Yes posts (refused again: the window
    // stays), No drops it.
    QPointer<TfrmSQL> window = f;
    r.Answer(IDCANCEL).Answer(IDYES).Answer(IDOK).Answer(IDNO);
    const int asked = r.Count();
    for (int i = 0; i < 3; ++i) {
        f->actExit->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_EQ(r.Count(), asked + 4);
    EXPECT_EQ(r.Asked(asked).text, "编辑中的数据还没有更新到数据库。\r\n更新吗？");
    EXPECT_TRUE(r.Asked(asked + 2).text.contains("ORA-12899"));
    EXPECT_EQ(updates(), 2) << "refused by 提交 and by Yes; No posts nothing";
    EXPECT_TRUE(window.isNull());
}

TEST_F(SQLWindow, SortingOrSwitchingTheResultsEditingAsksAboutACellTypedIntoIt)
{
    zqOption.UpdateMode = true;
    server.OnMatch("FROM EMP").Returns("EMPNO NUMBER(4), ENAME VARCHAR2(10)", {{7369, "SMITH"}});
    TfrmSQL* f = Open();
    Type(f, "SELECT EMPNO, ENAME FROM EMP");
    f->actExec->trigger();
    TzqDBGridV* g = f->fraData->grdData1;
    const auto reads = [&] { return server.Statements().filter(QRegularExpression("^SELECT EMPNO")).size(); };
    QHeaderView* titles = g->horizontalHeader();
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"a title", [&] { QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(5, titles->height() / 2)); }},
        {"结果设置为可编辑", [&] { f->fraData->btnUpdate->trigger(); }},
    };
    DialogResponder r;
    for (const auto& [road, run] : roads) {
        g->SetSelectedIndex(1);
        g->SetEditorMode(true);
        ASSERT_NE(g->InplaceEditor(), nullptr) << road;
        QTest::keyClicks(g->InplaceEditor(), "KING");
        ASSERT_TRUE(f->fraData->PendingEdit()) << road;
        const int before = reads();
        const QString sort = f->fraData->Sort();
        // Cancel keeps the cell, the result, its sort and the button; No drops it and reads again.
        r.Answer(IDCANCEL);
        run();
        EXPECT_EQ(reads(), before) << road;
        EXPECT_TRUE(f->fraData->PendingEdit()) << road;
        EXPECT_EQ(f->fraData->Sort(), sort) << road;
        EXPECT_TRUE(f->fraData->btnUpdate->isChecked()) << road;
        r.Answer(IDNO);
        run();
        EXPECT_EQ(reads(), before + 1) << road;
        EXPECT_FALSE(f->fraData->PendingEdit()) << road;
    }
    ASSERT_EQ(r.Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.Asked(i).text, "编辑中的数据还没有更新到数据库。\r\n更新吗？");
    EXPECT_EQ(f->fraData->Sort(), "1");
    EXPECT_FALSE(f->fraData->btnUpdate->isChecked()) << "No switched it";
}

// With 结果设置为可编辑 on, letters, digits and Enter typed into a cell the result cannot change
// (RAW, CLOB, LONG, any column of a result that cannot be edited) are refused, in both grids: the
// cell stays as it was and the server hears nothing.
TEST_F(SQLWindow, KeysTypedIntoReadOnlyCellsOfAnEditableResultAreRefused)
{
    zqOption.UpdateMode = true;
    server.OnMatch("FROM EMP2").Returns("EMPNO NUMBER(4), CODE RAW(2), NOTE CLOB, TEXT LONG",
                                        {{7369, QByteArray("\x0a\xff", 2), "note", "long text"}});
    TfrmSQL* f = Open();
    const struct {
        const char* sql;
        int field;
    } cases[] = {
        {"SELECT EMPNO, CODE, NOTE, TEXT FROM EMP2", 1},
        {"SELECT EMPNO, CODE, NOTE, TEXT FROM EMP2", 2},
        {"SELECT EMPNO, CODE, NOTE, TEXT FROM EMP2", 3},
        {"SELECT DISTINCT EMPNO, CODE, NOTE, TEXT FROM EMP2", 0},
    };
    for (const auto& c : cases) {
        for (const bool transposed : {false, true}) {
            Type(f, c.sql);
            f->actExec->trigger();
            TfraData* frame = f->fraData;
            ASSERT_TRUE(frame->qryData->Active()) << c.sql;
            if (transposed)
                frame->btnGridTypeClick();
            TzqCustomDBGrid* grid = transposed ? static_cast<TzqCustomDBGrid*>(frame->grdData2) : frame->grdData1;
            ASSERT_TRUE(grid->isVisible()) << c.sql;
            ASSERT_TRUE(grid->Options() & dgEditing) << "the result is editable";
            QStringList before;
            for (int i = 0; i < 4; ++i)
                before << Cell(frame, i);
            server.ClearJournal();
            zqtest::TypeIntoCell(grid, c.field, "a1");
            QStringList after;
            for (int i = 0; i < 4; ++i)
                after << Cell(frame, i);
            EXPECT_EQ(after, before) << c.sql << " field " << c.field << (transposed ? " transposed" : "");
            EXPECT_FALSE(frame->PendingEdit()) << c.sql << " field " << c.field;
            EXPECT_EQ(Sent(), QStringList()) << c.sql << " field " << c.field;
            if (transposed)
                frame->btnGridTypeClick();
        }
    }
}

// The server, not a guess, tells whether the connection holds changes nobody committed.
TEST_F(SQLWindow, EndingAConnectionWithChangesNotCommittedAsksToCommitOrRollBack)
{
    zqOption.UpdateMode = true;
    zqOption.UpdateToCommit = false;
    server.OnMatch("^UPDATE EMP SET").Affects(1);
    server.OnMatch("FROM EMP$").Returns("EMPNO NUMBER(4), ENAME VARCHAR2(10)", {{7369, "SMITH"}});
    const QString question = zqtest::OpenTransactionQuestion("SCOTT @ ORCL");
    DialogResponder r;

    // DML run in the SQL window: Cancel, the default, keeps the connection on every way of ending it.
    TfrmObject* connection = Logon();
    QPointer<TfrmObject> logon = connection;
    TfrmSQL* f = Open();
    Type(f, "UPDATE EMP SET SAL = 1");
    r.Answer(IDOK);
    f->actExec->trigger();
    server.ClearJournal();
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"its close box", [&] { connection->parentWidget()->close(); }},
        {"断开数据库", [&] { main->actDBLogoff->trigger(); }},
        {"closing the main window", [&] { main->close(); }},
    };
    for (const auto& [way, end] : ways) {
        const int asked = r.Count();
        r.Answer(IDCANCEL);
        end();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(r.Count(), asked + 1) << way;
        EXPECT_EQ(r.Asked(asked).text, question) << way;
        EXPECT_EQ(r.Asked(asked).defaultButton, IDCANCEL) << way;
        EXPECT_FALSE(logon.isNull()) << way;
    }
    EXPECT_EQ(zqtest::SessionEnds(server), QStringList());
    EXPECT_TRUE(server.InTransaction(1));
    // No rolls back and ends it.
    r.Answer(IDNO);
    main->actDBLogoff->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(logon.isNull());
    EXPECT_EQ(zqtest::SessionEnds(server), QStringList({"ROLLBACK", "DISCONNECT"}));

    // A record posted from the result grid without a commit: Yes commits it as the main window closes.
    logon = Logon();
    f = Open();
    Type(f, "SELECT EMPNO, ENAME FROM EMP");
    f->actExec->trigger();
    f->fraData->qryData->Edit();
    f->fraData->qryData->FieldByName("ENAME")->SetAsString("KING");
    f->fraData->PostPendingEdit();
    ASSERT_EQ(server.Journal().filter(QRegularExpression("^UPDATE EMP SET")).size(), 1);
    server.ClearJournal();
    const int asked = r.Count();
    r.Answer(IDYES);
    main->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(r.Count(), asked + 1);
    EXPECT_EQ(r.Asked(asked).text, question);
    EXPECT_EQ(zqtest::SessionEnds(server), QStringList({"COMMIT", "ROLLBACK", "DISCONNECT"}));
    EXPECT_TRUE(logon.isNull());
}

// Only a transaction the server holds open is asked about: what ended it (the main window's 提交
// and 回滚, typed statements, DDL, a block that commits inside, the grid's auto-commit) leaves
// nothing to ask, and the session's end commits nothing.
TEST_F(SQLWindow, AConnectionWhoseChangesWereCommittedEndsUnasked)
{
    zqOption.UpdateMode = true;
    server.OnMatch("^(UPDATE EMP SET|DELETE FROM EMP)").Affects(1);
    server.OnMatch("FROM EMP$").Returns("EMPNO NUMBER(4), ENAME VARCHAR2(10)", {{7369, "SMITH"}});
    server.On("BEGIN PAY_RAISE; END;").OpensTransaction();
    server.On("BEGIN PAY_RAISE_AND_COMMIT; END;").EndsTransaction();
    DialogResponder r;
    // A statement's end message is answered; a query shows its rows instead.
    const auto run = [&](TfrmSQL* f, const QString& text) {
        Type(f, text);
        if (!text.startsWith("SELECT"))
            r.Answer(IDOK);
        f->actExec->trigger();
    };
    // The result grid's 删除记录, committed at once by the option or left to commit.
    const auto deleteRow = [&](TfrmSQL* f, bool commits) {
        zqOption.UpdateToCommit = commits;
        run(f, "SELECT EMPNO, ENAME FROM EMP");
        r.Answer(IDOK);
        f->fraData->btnDel->trigger();
    };
    struct Case {
        const char* name;
        std::function<void(TfrmSQL*)> work;
        bool asked;
    };
    const Case cases[] = {
        {"a query", [&](TfrmSQL* f) { run(f, "SELECT EMPNO, ENAME FROM EMP"); }, false},
        {"提交", [&](TfrmSQL* f) { run(f, "UPDATE EMP SET SAL = 1"); main->Action("actDBCommit")->trigger(); }, false},
        {"回滚", [&](TfrmSQL* f) { run(f, "UPDATE EMP SET SAL = 1"); main->Action("actDBRollback")->trigger(); }, false},
        {"COMMIT", [&](TfrmSQL* f) { run(f, "UPDATE EMP SET SAL = 1"); run(f, "COMMIT"); }, false},
        {"rollback work", [&](TfrmSQL* f) { run(f, "UPDATE EMP SET SAL = 1"); run(f, "rollback work"); }, false},
        {"DDL", [&](TfrmSQL* f) { run(f, "UPDATE EMP SET SAL = 1"); run(f, "CREATE TABLE T (A NUMBER)"); }, false},
        {"a block that commits", [&](TfrmSQL* f) { run(f, "UPDATE EMP SET SAL = 1"); run(f, "BEGIN PAY_RAISE_AND_COMMIT; END;"); }, false},
        {"a grid delete auto-committed", [&](TfrmSQL* f) { deleteRow(f, true); }, false},
        {"ROLLBACK TO SAVEPOINT A", [&](TfrmSQL* f) { run(f, "UPDATE EMP SET SAL = 1"); run(f, "ROLLBACK TO SAVEPOINT A"); }, true},
        {"a block that changes data", [&](TfrmSQL* f) { run(f, "BEGIN PAY_RAISE; END;"); }, true},
        {"a grid delete left to commit", [&](TfrmSQL* f) { deleteRow(f, false); }, true},
    };
    for (const Case& c : cases) {
        TfrmObject* logon = Logon();
        c.work(Open());
        EXPECT_EQ(zqtest::CloseConnection(server, logon, c.asked, IDNO), QStringList({"ROLLBACK", "DISCONNECT"}))
            << c.name;
        EXPECT_EQ(main->cmbDBName->count(), 0) << c.name;
    }
}

// The plan table's DELETE and a measured DML open a transaction that a rollback to their savepoint
// leaves open. Explained with none open, the plan ends it: the connection closes unasked.
// Explained inside the user's transaction, that same transaction stays, still asked about.
TEST_F(SQLWindow, ExplainingAPlanLeavesTheTransactionAsItFoundIt)
{
    zqOption.PlanTable = "PLAN_TABLE";
    zqOption.PlanTableID = "ZQX";
    server.OnMatch("^SELECT LEVEL - 1, OPERATION").Returns(
        "LVL NUMBER, OPERATION VARCHAR2(30), OPTIONS VARCHAR2(30), OBJECT_OWNER VARCHAR2(30), OBJECT_NAME VARCHAR2(30), "
        "COST NUMBER, BYTES NUMBER, OPTIMIZER VARCHAR2(30)",
        {{0, "DELETE STATEMENT", "", "", "", 3, 30, "ALL_ROWS"}, {1, "TABLE ACCESS", "FULL", "SCOTT", "EMP", 3, 30, ""}});
    server.OnMatch("FROM V\\$SESSTAT").Returns("NAME VARCHAR2(64), VALUE NUMBER", {{"redo size", 10}});
    server.OnMatch("^(UPDATE|DELETE FROM) EMP").Affects(1);
    const auto transaction = [](TfrmObject* logon) {
        TADQuery q(&logon->Session()->dbsMain);
        q.SetSQL("SELECT DBMS_TRANSACTION.LOCAL_TRANSACTION_ID FROM DUAL");
        q.Open();
        return q.Fields(0)->AsString();
    };
    for (const bool userTransaction : {false, true}) {
        DialogResponder r;
        TfrmObject* logon = Logon();
        TfrmSQL* f = Open();
        if (userTransaction) {
            Type(f, "UPDATE EMP SET SAL = 1");
            r.Answer(IDOK);
            f->actExec->trigger();
        }
        const QString before = transaction(logon);
        ASSERT_EQ(before.isEmpty(), !userTransaction);
        server.ClearJournal();
        f->btnExplan->setChecked(true);
        Type(f, "DELETE FROM EMP");
        f->actExec->trigger();
        const QStringList journal = server.Journal();
        EXPECT_TRUE(journal.contains("EXPLAIN PLAN SET STATEMENT_ID = 'ZQX' INTO PLAN_TABLE FOR DELETE FROM EMP"))
            << journal.join("\n").toStdString();
        EXPECT_TRUE(journal.contains("DELETE FROM EMP")) << "measured";
        EXPECT_FALSE(journal.contains("COMMIT")) << userTransaction;
        EXPECT_EQ(journal.contains("ROLLBACK WORK"), !userTransaction) << "never a rollback of the user's work";
        EXPECT_EQ(transaction(logon), before) << userTransaction;
        // The main session and the measuring one end.
        EXPECT_EQ(zqtest::CloseConnection(server, logon, userTransaction, IDNO),
                  QStringList({"ROLLBACK", "DISCONNECT", "ROLLBACK", "DISCONNECT"}))
            << userTransaction;
        EXPECT_EQ(r.Count(), userTransaction ? 1 : 0) << "the explain asks nothing";
    }
}

TEST_F(SQLWindow, ItFollowsTheChosenConnectionAndClosesWithIt)
{
    TfrmObject* a = Logon("scott", "ORCL");
    TfrmObject* b = Logon("hr", "TEST");
    main->cmbDBName->setCurrentIndex(main->cmbDBName->findText(a->Session()->ConnectionText()));
    main->cmbDBNameChange();
    TfrmSQL* onA = Open();
    TfrmSQL* onB = Open();
    EXPECT_EQ(onB->cmbDBName->count(), 2);
    onB->cmbDBName->setCurrentIndex(onB->cmbDBName->findText("HR @ TEST"));
    onB->cmbDBNameSelect();
    EXPECT_EQ(onB->windowTitle(), "执行SQL  - HR @ TEST");
    EXPECT_EQ(onB->OwnerForm(), b->Session());
    server.ClearJournal();
    Type(onB, "UPDATE T SET A = 1");
    DialogResponder r;
    r.Answer(IDOK);
    onB->actExec->trigger();
    EXPECT_EQ(server.Statements(1), QStringList());
    EXPECT_EQ(server.Statements(2), QStringList({"UPDATE T SET A = 1"}));

    // Closing connection A closes the window bound to it; the other stays with its choice.
    QPointer<TfrmSQL> gone = onA, stays = onB;
    a->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, zqtest::kWaitMs));
    ASSERT_FALSE(stays.isNull());
    EXPECT_EQ(stays->cmbDBName->count(), 1);
    EXPECT_EQ(stays->cmbDBName->currentText(), "HR @ TEST");

    // Its layout is kept.
    stays->close();
    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\EXECSQL", false));
    EXPECT_GT(reg.GetInteger("SQLHeight", 0), 0);
    EXPECT_TRUE(reg.ValueExists("BuildHeight"));
    EXPECT_TRUE(reg.ValueExists("DesignHeight"));
    EXPECT_FALSE(reg.GetBool("ShowBuild", true));
}

TEST_F(SQLWindow, ADayOfWorkWithTheKeyboardAlone)
{
    TfrmSQL* f = Open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    EXPECT_EQ(QApplication::focusWidget(), f->txtSQL) << "the editor takes the focus";
    server.On("SELECT ENAME FROM EMP WHERE DEPTNO = :D").Returns("ENAME VARCHAR2(10)", {{"CLARK"}});
    QTest::keyClicks(f->txtSQL, "SELECT ENAME FROM EMP WHERE DEPTNO = :D");
    QTest::keyClick(f->txtSQL, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Status(), "请输入绑定参数值。");
    // The value cell has the focus: type, run again.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus == f->grdParam || f->grdParam->isAncestorOf(focus));
    QTest::keyClicks(focus, "10");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(server.LastCall().binds["D"], "10");
    EXPECT_EQ(Cell(f->fraData, 0), "CLARK");
    EXPECT_EQ(SQLLogList.size(), 1) << "the typed text is in the history";

    // The history walk by keys.
    f->txtSQL->setFocus();
    QTest::keyClick(f->txtSQL, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(f->txtSQL->text(), "");
    QTest::keyClick(f->txtSQL, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(f->txtSQL->text(), "SELECT ENAME FROM EMP WHERE DEPTNO = :D");
}

TEST_F(SQLWindow, AChosenStatementOpensInANewWindowInExplainMode)
{
    zqOption.PlanTable = "PLAN_TABLE";
    zqOption.PlanTableID = "ZQX";
    TfrmObject* owner = Logon();
    server.ClearJournal();
    DialogResponder r;
    r.Answer(IDOK); // the statistics are refused for DDL
    TfrmSQL* f = TfrmSQL::RunText(owner->Session(), "DROP TABLE EMP", true);
    EXPECT_TRUE(f->btnExplan->isChecked());
    EXPECT_FALSE(f->pagExplan->isHidden());
    EXPECT_TRUE(Sent().contains("EXPLAIN PLAN SET STATEMENT_ID = 'ZQX' INTO PLAN_TABLE FOR DROP TABLE EMP"));
    EXPECT_FALSE(Sent().contains("DROP TABLE EMP"));
}

// ---- The query builder ----

class QueryBuilder : public SQLWindow {
protected:
    void SetUp() override
    {
        SQLWindow::SetUp();
        server.SetVersion("9.2.0.1.0");
        server.Dictionary()
            .User("SCOTT")
            .Table("EMP", "EMPNO NUMBER(4) NOT NULL, ENAME VARCHAR2(10), SAL NUMBER(7,2), DEPTNO NUMBER(2)")
            .Table("DEPT", "DEPTNO NUMBER(2) NOT NULL, DNAME VARCHAR2(14)")
            .Define("ALL_SYNONYMS", "OWNER VARCHAR2(30), SYNONYM_NAME VARCHAR2(30), TABLE_OWNER VARCHAR2(30), "
                                    "TABLE_NAME VARCHAR2(30)",
                    {{"PUBLIC", "STAFF", "SCOTT", "EMP"}});
        server.OnMatch("^SELECT B.COLUMN_NAME FROM ALL_CONSTRAINTS A, ALL_IND_COLUMNS B WHERE A.OWNER = :OWNER")
            .Answers([](const Call& call) {
                Reply reply;
                reply.result = zqtest::ResultSet("COLUMN_NAME VARCHAR2(30)");
                const QString table = call.binds["NAME"].toString();
                if (table == "EMP")
                    reply.result->rows.push_back({"EMPNO"});
                if (table == "DEPT")
                    reply.result->rows.push_back({"DEPTNO"});
                return reply;
            });
        server.OnMatch("^SELECT OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_TYPE IN")
            .Returns("OBJECT_NAME VARCHAR2(128), OBJECT_TYPE VARCHAR2(19)",
                     {{"DEPT", "TABLE"}, {"EMP", "TABLE"}, {"STAFF", "SYNONYM"}});
    }
    // A SQL window with its builder shown.
    TfrmSQL* OpenBuilder()
    {
        TfrmSQL* f = Open();
        f->btnShowDesign->trigger();
        EXPECT_TRUE(f->pnlBuild->isVisible());
        return f;
    }
    // "追加TABLE(&I)" with the picker answered by choosing names.
    static void PickTables(TfrmSQL* f, const QStringList& names)
    {
        DialogResponder r;
        r.AnswerWith([&](QDialog& d) {
            auto& picker = dynamic_cast<TfrmTableList&>(d);
            for (int i = 0; i < picker.Items->rowCount(); ++i)
                if (names.contains(picker.Items->At(i).Name))
                    picker.lstTable->selectionModel()->select(picker.Items->index(i), QItemSelectionModel::Select);
            picker.btnOk->trigger();
        });
        ASSERT_TRUE(f->actInsTable->isEnabled());
        f->actInsTable->trigger();
    }
    static QStringList Boxes(TfrmSQL* f)
    {
        QStringList out;
        for (TzqSQLBuildTable* t : f->SQLDesign->Tables())
            out << t->FHeaderPanel->text() + " " + t->Alias();
        return out;
    }
    static QStringList GridRow(TfrmSQL* f, int row)
    {
        QStringList cells;
        for (int c = 0; c < 7; ++c)
            cells << f->grdColumn->Cells(c, row);
        return cells;
    }
    static QString Text(TfrmSQL* f) { return f->txtSQL->text(); }
    static void SelectItems(TzqSQLBuildTable* box, const QStringList& items)
    {
        QListWidget* list = box->ItemList();
        list->clearSelection();
        for (int i = 0; i < list->count(); ++i)
            if (items.contains(list->item(i)->text())) {
                list->item(i)->setSelected(true);
                list->setCurrentItem(list->item(i), QItemSelectionModel::Select);
            }
    }
    static QPoint ItemPoint(TzqSQLBuildTable* box, const QString& item)
    {
        QListWidget* list = box->ItemList();
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == item)
                return list->visualItemRect(list->item(i)).center();
        return {};
    }
};

TEST_F(QueryBuilder, TablesPickedWithTheTablePickerBecomeBoxesAndTheStatement)
{
    TfrmSQL* f = OpenBuilder();
    EXPECT_EQ(f->grdColumn->Header(),
              QStringList({"项目名/类型", "別称", "显示", "排列", "排列顺序", "分组", "抽出条件"}));
    EXPECT_FALSE(f->actDelTable->isEnabled());
    PickTables(f, {"EMP", "DEPT", "STAFF"});
    EXPECT_EQ(Boxes(f), QStringList({"SCOTT.DEPT a", "SCOTT.EMP b", "SCOTT.STAFF c"}));
    // The picker's query, then each box's column, key and synonym look-ups with their binds.
    EXPECT_EQ(server.Statements(1).filter("OBJECT_TYPE IN").size(), 1);
    const QStringList columnQueries = server.Statements(1).filter("ALL_TAB_COLUMNS");
    EXPECT_EQ(columnQueries.value(0),
              "SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_ID");
    TzqSQLBuildTable* emp = f->SQLDesign->Tables()[1];
    QStringList items;
    for (int i = 0; i < emp->ItemList()->count(); ++i)
        items << emp->ItemList()->item(i)->text() + (emp->ItemList()->item(i)->font().bold() ? "!" : "");
    EXPECT_EQ(items, QStringList({"*", "EMPNO!", "ENAME", "SAL", "DEPTNO"})) << "the key in bold";
    // A public synonym lists its table's columns and keeps its own name.
    TzqSQLBuildTable* staff = f->SQLDesign->Tables()[2];
    EXPECT_EQ(staff->ItemList()->count(), 5);
    EXPECT_EQ(staff->TableName(), "STAFF");
    EXPECT_EQ(Text(f), FormatSQL("SELECT\nFROM\n  DEPT a,\n  EMP b,\n  STAFF c"));
    // Boxes do not overlap.
    EXPECT_FALSE(f->SQLDesign->Tables()[0]->geometry().intersects(emp->geometry()));

    // A double click on columns puts them into the grid, output checked.
    SelectItems(emp, {"ENAME", "SAL"});
    f->SQLDesign->ItemListDblClick(static_cast<TListBoxEx*>(emp->ItemList()));
    EXPECT_EQ(GridRow(f, 1), QStringList({"b.ENAME", "", "1", "", "", "", ""}));
    EXPECT_EQ(GridRow(f, 2), QStringList({"b.SAL", "", "1", "", "", "", ""}));
    EXPECT_EQ(f->grdColumn->RowCount(), 4) << "and a spare row";
    EXPECT_EQ(Text(f), FormatSQL("SELECT\n  b.ENAME,\n  b.SAL\nFROM\n  DEPT a,\n  EMP b,\n  STAFF c"));

    // Deleting the selected box takes its rows; the text follows.
    f->SQLDesign->SetSelected(emp);
    ASSERT_TRUE(f->actDelTable->isEnabled());
    f->actDelTable->trigger();
    EXPECT_EQ(Boxes(f), QStringList({"SCOTT.DEPT a", "SCOTT.STAFF c"}));
    EXPECT_EQ(f->grdColumn->RowCount(), 2);
    EXPECT_FALSE(f->actDelTable->isEnabled());
    EXPECT_EQ(Text(f), FormatSQL("SELECT\nFROM\n  DEPT a,\n  STAFF c"));
    // The next table takes the freed alias.
    PickTables(f, {"EMP"});
    EXPECT_EQ(Boxes(f).last(), "SCOTT.EMP b");

    // The builder's state is kept with the window, closed with its statement never run.
    {
        DialogResponder r;
        r.Answer(IDNO);
        f->close();
    }
    TzqRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\EXECSQL", false));
    EXPECT_TRUE(reg.GetBool("ShowBuild", false));
}

TEST_F(QueryBuilder, StatementKindsAndTheirTables)
{
    TfrmSQL* f = OpenBuilder();
    PickTables(f, {"EMP", "DEPT"});
    // SELECT to CREATE VIEW keeps the design and asks the view's name.
    {
        DialogResponder r;
        r.AnswerText("V_EMP");
        f->mnuSQLSelectClick(sqltCreateView);
        EXPECT_EQ(r.Asked(0).text, "视图名");
    }
    EXPECT_EQ(f->SQLDesign->Tables().size(), 2);
    EXPECT_EQ(Text(f), FormatSQL("CREATE VIEW V_EMP AS\nSELECT\nFROM\n  DEPT a,\n  EMP b"));
    {
        DialogResponder r;
        r.Answer(IDCANCEL);
        f->mnuSQLSelectClick(sqltCreateView);
        EXPECT_EQ(f->SQLDesign->ViewName(), "V_EMP");
    }
    f->mnuSQLSelectClick(sqltSelect);
    EXPECT_EQ(f->SQLDesign->Tables().size(), 2);
    EXPECT_EQ(Text(f), FormatSQL("SELECT\nFROM\n  DEPT a,\n  EMP b"));
    f->popSQLTypePopup();
    EXPECT_TRUE(f->popSQLType->actions()[0]->isChecked());

    // UPDATE clears everything and takes one table, the first chosen.
    f->mnuSQLSelectClick(sqltUpdate);
    EXPECT_TRUE(f->SQLDesign->Tables().isEmpty());
    EXPECT_EQ(Text(f), "");
    EXPECT_EQ(f->grdColumn->Header().value(1), "值");
    EXPECT_EQ(f->grdColumn->EditStyles(2), geViewCheckBox);
    PickTables(f, {"EMP", "DEPT"});
    EXPECT_EQ(Boxes(f), QStringList({"SCOTT.DEPT DEPT"})) << "the first chosen, without an alias";
    EXPECT_FALSE(f->actInsTable->isEnabled()) << "one table only";
    EXPECT_EQ(Text(f), "UPDATE DEPT\n   SET ");
    TzqSQLBuildTable* dept = f->SQLDesign->Tables()[0];
    SelectItems(dept, {"DNAME"});
    f->SQLDesign->ItemListDblClick(static_cast<TListBoxEx*>(dept->ItemList()));
    EXPECT_EQ(GridRow(f, 1), QStringList({"DNAME", "", "", "", "", "", ""})) << "bare and unchecked";
    // A value typed into the grid.
    f->grdColumn->SetEditText(1, 1, "'X'");
    EXPECT_EQ(Text(f), FormatSQL("UPDATE DEPT SET\n  DNAME = 'X'"));
    // A condition cannot be typed into an INSERT; a condition in UPDATE can.
    bool can = true;
    f->grdColumn->SetOptions(f->grdColumn->Options() | goEditing);
    emit f->grdColumn->OnSelectCell(3, 1, can);
    EXPECT_FALSE(f->grdColumn->Options() & goEditing);
    emit f->grdColumn->OnSelectCell(6, 1, can);
    EXPECT_TRUE(f->grdColumn->Options() & goEditing);
}

TEST_F(QueryBuilder, JoinsAreDraggedAndEditedInTheJoinDialog)
{
    TfrmSQL* f = OpenBuilder();
    PickTables(f, {"EMP", "DEPT"});
    TzqSQLBuildTable* dept = f->SQLDesign->Tables()[0];
    TzqSQLBuildTable* emp = f->SQLDesign->Tables()[1];
    auto* deptList = static_cast<TListBoxEx*>(dept->ItemList());
    auto* empList = static_cast<TListBoxEx*>(emp->ItemList());
    // "*" takes no part in a join; a column of the same box neither.
    SelectItems(emp, {"*"});
    EXPECT_FALSE(f->SQLDesign->ConnectDragOver(empList, deptList, ItemPoint(dept, "DEPTNO")));
    SelectItems(emp, {"DEPTNO"});
    EXPECT_FALSE(f->SQLDesign->ConnectDragOver(empList, deptList, ItemPoint(dept, "*")));
    EXPECT_FALSE(f->SQLDesign->ConnectDragOver(empList, empList, ItemPoint(emp, "ENAME")));
    EXPECT_FALSE(f->SQLDesign->ConnectDragOver(empList, deptList, QPoint(5, 5000)));
    ASSERT_TRUE(f->SQLDesign->ConnectDragOver(empList, deptList, ItemPoint(dept, "DEPTNO")));
    f->SQLDesign->ConnectDragDrop(empList, deptList, ItemPoint(dept, "DEPTNO"));
    ASSERT_EQ(f->SQLDesign->Connects().size(), 1u);
    EXPECT_EQ(Text(f), FormatSQL("SELECT\nFROM\n  DEPT a,\n  EMP b\nWHERE\n  b.DEPTNO = a.DEPTNO"));

    // The line runs between the boxes' facing edges; EMP stands right of DEPT.
    TzqSQLBuildConnect* join = f->SQLDesign->Connects()[0].get();
    f->SQLDesign->CalcLines(*join);
    EXPECT_EQ(join->FLines[0].x(), emp->x());
    EXPECT_EQ(join->FLines[3].x(), dept->x() + dept->width());
    EXPECT_EQ(join->FLines[1].x(), emp->x() - 16);
    const QPoint onLine = (join->FLines[1] + join->FLines[2]) / 2;
    EXPECT_EQ(f->SQLDesign->ConnectAt(onLine), join);
    EXPECT_EQ(f->SQLDesign->ConnectAt(onLine + QPoint(0, 30)), nullptr);

    // The dialog: the left side keeps all rows, the comparison becomes ">".
    {
        DialogResponder r;
        r.AnswerWith([&](QDialog& d) {
            auto& dialog = dynamic_cast<TfrmSQLBldConnect&>(d);
            EXPECT_EQ(dialog.windowTitle(), "合并");
            EXPECT_EQ(dialog.grpTable1->title(), " EMP 的列选择 ");
            EXPECT_EQ(dialog.cmbColumn1->currentText(), "DEPTNO");
            EXPECT_EQ(dialog.cmbColumn1->count(), 4) << "no *";
            dialog.chkRightFull->setChecked(true);
            dialog.chkLeftFull->setChecked(true);
            EXPECT_FALSE(dialog.chkRightFull->isChecked());
            dialog.rdoConnectTypes->button(ctGT)->setChecked(true);
            dialog.btnOk->click();
        });
        QTest::mouseDClick(f->SQLDesign->Canvas(), Qt::LeftButton, {}, onLine);
    }
    EXPECT_EQ(join->JoinType, jtLeftOuter);
    EXPECT_EQ(Text(f), FormatSQL("SELECT\nFROM\n  DEPT a,\n  EMP b\nWHERE\n  b.DEPTNO > a.DEPTNO(+)"));
    // Cancel changes nothing; Delete removes the join.
    {
        DialogResponder r;
        r.AnswerWith([&](QDialog& d) { dynamic_cast<TfrmSQLBldConnect&>(d).btnCancel->click(); });
        r.AnswerWith([&](QDialog& d) { dynamic_cast<TfrmSQLBldConnect&>(d).btnDelete->click(); });
        f->SQLDesignConnectDblClick(join);
        EXPECT_EQ(f->SQLDesign->Connects().size(), 1u);
        f->SQLDesignConnectDblClick(join);
    }
    EXPECT_TRUE(f->SQLDesign->Connects().empty());
    EXPECT_EQ(Text(f), FormatSQL("SELECT\nFROM\n  DEPT a,\n  EMP b"));
}

TEST_F(QueryBuilder, TypedStatementsAreReadBackWhenTheDesignIsShown)
{
    TfrmSQL* f = Open();
    Type(f, "SELECT e.ENAME, d.DNAME FROM EMP e, DEPT d WHERE e.DEPTNO = d.DEPTNO(+) AND e.SAL > 1000 ORDER BY e.ENAME");
    f->btnShowDesign->trigger();
    EXPECT_EQ(Boxes(f), QStringList({"SCOTT.EMP e", "SCOTT.DEPT d"}));
    ASSERT_EQ(f->SQLDesign->Connects().size(), 1u);
    EXPECT_EQ(f->SQLDesign->Connects()[0]->JoinType, jtLeftOuter);
    EXPECT_EQ(GridRow(f, 1), QStringList({"e.ENAME", "", "1", "升序", "1", "", "> 1000"}).replaceInStrings("> 1000", ""));
    EXPECT_EQ(GridRow(f, 3), QStringList({"e.SAL", "", "", "", "", "", "> 1000"}));
    EXPECT_EQ(f->txtSQL->text(), "SELECT e.ENAME, d.DNAME FROM EMP e, DEPT d WHERE e.DEPTNO = d.DEPTNO(+) AND e.SAL > "
                                 "1000 ORDER BY e.ENAME")
        << "reading never changes the text";
    // An alias renamed in its edit follows in the grid and the text.
    TzqSQLBuildTable* emp = f->SQLDesign->Tables()[0];
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(emp->FAlias, &focusIn);
    EXPECT_EQ(emp->FPrevAliasName, "e");
    emp->FAlias->setText("x");
    EXPECT_EQ(f->grdColumn->Cells(0, 1), "x.ENAME");
    EXPECT_TRUE(Text(f).contains("X.DEPTNO = D.DEPTNO(+)", Qt::CaseInsensitive)) << Text(f).toStdString();

    // A statement the builder cannot show: a warning, an empty design, the text kept.
    Type(f, "SELECT A FROM T UNION SELECT B FROM U");
    {
        DialogResponder r;
        r.Answer(IDOK);
        emp->FAlias->setFocus();
        f->grdColumn->setFocus();
        QApplication::sendEvent(f->grdColumn, &focusIn);
        QCoreApplication::processEvents();
        EXPECT_EQ(r.Count(), 1);
        EXPECT_EQ(r.Asked(0).text, "这个SQL无法在SQL builder上显示。");
    }
    EXPECT_TRUE(f->SQLDesign->Tables().isEmpty());
    EXPECT_EQ(Text(f), "SELECT A FROM T UNION SELECT B FROM U");
    // Not asked again until the text changes.
    QApplication::sendEvent(f->grdColumn, &focusIn);
    QCoreApplication::processEvents();

    // A history entry loaded while the builder shows is read too.
    SQLLogList.clear();
    ASSERT_TRUE(SaveSQLLog({"DELETE FROM DEPT WHERE DEPTNO = 10"}));
    f->LoadLog(0);
    EXPECT_EQ(f->SQLDesign->SQLType(), sqltDelete);
    EXPECT_EQ(Boxes(f), QStringList({"SCOTT.DEPT DEPT"}));
    EXPECT_EQ(GridRow(f, 1), QStringList({"DEPTNO", "", "", "", "", "", "= 10"}));

    // A subquery box lists its query's columns, described and not run; what is no query in
    // parentheses is never sent.
    server.On("SELECT EMPNO, ENAME FROM EMP").Returns(kEmp, {{7839, "KING"}});
    server.ClearJournal();
    Type(f, "SELECT s.ENAME FROM (SELECT EMPNO, ENAME FROM EMP) s, (DELETE FROM EMP) t");
    f->SQLDesign->SQLToDesign();
    ASSERT_EQ(f->SQLDesign->Tables().size(), 2);
    QStringList items;
    for (int i = 0; i < f->SQLDesign->Tables()[0]->ItemList()->count(); ++i)
        items << f->SQLDesign->Tables()[0]->ItemList()->item(i)->text();
    EXPECT_EQ(items, QStringList({"*", "EMPNO", "ENAME"}));
    EXPECT_EQ(f->SQLDesign->Tables()[1]->ItemList()->count(), 1);
    EXPECT_TRUE(server.Statements(1).filter("DELETE").isEmpty());
    EXPECT_TRUE(Text(f).startsWith("SELECT s.ENAME"));
}

TEST_F(QueryBuilder, TablesAndViewsDraggedFromTheObjectListsAreAdded)
{
    TfrmSQL* f = OpenBuilder();
    auto* owner = dynamic_cast<TfrmObject*>(f->OwnerForm()->View());
    owner->lstObject->Clear();
    owner->lstObject->AddItem("EMP", {"SCOTT"}, 45);
    owner->lstObject->AddItem("PK_EMP", {"SCOTT"}, 46);
    owner->lstObject->AddItem("DEPT", {"SCOTT"}, 47);
    owner->lstObject->selectAll();
    EXPECT_TRUE(f->SQLDesignDragOver(owner->lstObject));
    EXPECT_TRUE(f->SQLDesignDragOver(main->lstWorkSpace));
    EXPECT_FALSE(f->SQLDesignDragOver(f->grdColumn));
    f->SQLDesignDragDrop(owner->lstObject);
    EXPECT_EQ(Boxes(f), QStringList({"SCOTT.EMP a", "SCOTT.DEPT b"})) << "the index is left out";
    main->lstWorkSpace->Clear();
    main->lstWorkSpace->AddItem("DEPT (SCOTT)", {"DEPT", "SCOTT", "SCOTT @ ORCL"}, 45);
    main->lstWorkSpace->selectAll();
    f->SQLDesignDragDrop(main->lstWorkSpace);
    EXPECT_EQ(Boxes(f).last(), "SCOTT.DEPT c");
    EXPECT_EQ(Text(f), FormatSQL("SELECT\nFROM\n  EMP a,\n  DEPT b,\n  DEPT c"));
}

TEST_F(QueryBuilder, GridButtonsInsertDeleteAndMoveRows)
{
    TfrmSQL* f = OpenBuilder();
    PickTables(f, {"EMP"});
    TzqSQLBuildTable* emp = f->SQLDesign->Tables()[0];
    SelectItems(emp, {"EMPNO", "ENAME", "SAL"});
    f->SQLDesign->GridDragDrop(emp->ItemList());
    ASSERT_EQ(f->grdColumn->RowCount(), 5);
    f->grdColumn->FocusCell(0, 1);
    f->btnDownColumn->trigger();
    EXPECT_EQ(f->grdColumn->Cols(0), QStringList({"项目名/类型", "a.ENAME", "a.EMPNO", "a.SAL", ""}));
    EXPECT_EQ(f->grdColumn->Row(), 2);
    f->grdColumn->FocusCell(0, 3);
    f->btnDownColumn->trigger();
    EXPECT_EQ(f->grdColumn->Row(), 3) << "the last item row stays above the spare row";
    f->btnUpColumn->trigger();
    EXPECT_EQ(f->grdColumn->Cols(0), QStringList({"项目名/类型", "a.ENAME", "a.SAL", "a.EMPNO", ""}));
    EXPECT_EQ(Text(f), FormatSQL("SELECT\n  a.ENAME,\n  a.SAL,\n  a.EMPNO\nFROM\n  EMP a"));
    f->grdColumn->FocusCell(0, 3);
    f->btnDelColumn->trigger();
    EXPECT_EQ(f->grdColumn->Cols(0), QStringList({"项目名/类型", "a.ENAME", "a.SAL", ""}));
    // Delete on the spare row only empties it.
    f->grdColumn->SetCells(4, 3, "x");
    f->grdColumn->FocusCell(0, 3);
    f->btnDelColumn->trigger();
    EXPECT_EQ(f->grdColumn->RowCount(), 4);
    EXPECT_EQ(f->grdColumn->Cells(4, 3), "");
    f->btnInsColumn->trigger();
    EXPECT_EQ(f->grdColumn->RowCount(), 5);
    // Typing into the spare row adds a row and checks its output flag.
    f->grdColumn->SetEditText(0, 4, "SYSDATE");
    EXPECT_EQ(f->grdColumn->RowCount(), 6);
    EXPECT_EQ(f->grdColumn->Cells(2, 4), "1");
    EXPECT_TRUE(Text(f).contains("SYSDATE"));

    // A text typed meanwhile is read before a table is added, not written over.
    Type(f, "SELECT a.ENAME FROM EMP a WHERE a.SAL > 10");
    PickTables(f, {"DEPT"});
    EXPECT_EQ(Text(f), FormatSQL("SELECT\n  a.ENAME\nFROM\n  EMP a,\n  DEPT b\nWHERE\n  a.SAL > 10"));

    // Hidden, the builder leaves its height to the results.
    const int sql = f->pnlSQL->height();
    f->btnShowDesign->trigger();
    EXPECT_FALSE(f->pnlBuild->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return f->pnlSQL->height() < sql; }, zqtest::kWaitMs)) << "a layout may wait for the loop";
}

TEST_F(QueryBuilder, BoxesMoveWithTheMouseAndGreyWhileTheTextIsEdited)
{
    TfrmSQL* f = OpenBuilder();
    PickTables(f, {"EMP", "DEPT"});
    TzqSQLBuildTable* dept = f->SQLDesign->Tables()[0];
    TzqSQLBuildTable* emp = f->SQLDesign->Tables()[1];
    EXPECT_EQ(dept->pos(), QPoint(16, 16));
    EXPECT_EQ(emp->pos(), QPoint(166, 16)) << "the second box stands beside the first";
    // Pressed on its frame and dragged beyond the corner, a box stops at 0.
    QTest::mousePress(dept, Qt::LeftButton, {}, QPoint(1, 10));
    EXPECT_EQ(f->SQLDesign->FState, dsMoving);
    EXPECT_EQ(f->SQLDesign->Selected(), dept);
    QTest::mouseMove(dept, QPoint(-40, -30));
    QTest::mouseRelease(dept, Qt::LeftButton, {}, QPoint(-40, -30));
    EXPECT_EQ(dept->pos(), QPoint(0, 0));
    EXPECT_EQ(f->SQLDesign->FState, dsNormal);

    // While the text differs from what the design wrote, the boxes stand greyed.
    const QString written = Text(f);
    f->txtSQL->append("\nWHERE 1 = 1");
    EXPECT_FALSE(emp->isEnabled());
    f->txtSQL->setText(written);
    EXPECT_TRUE(emp->isEnabled());
}

TEST_F(QueryBuilder, ADictionaryErrorKeepsTheBoxesAddedSoFar)
{
    TfrmSQL* f = OpenBuilder();
    server.OnMatch("^SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS").Fails(1042, "ORA-01042: dictionary gone");
    DialogResponder r;
    r.AnswerWith([&](QDialog& d) {
        auto& picker = dynamic_cast<TfrmTableList&>(d);
        picker.lstTable->selectAll();
        picker.btnOk->trigger();
    });
    r.Answer(IDOK);
    f->actInsTable->trigger();
    EXPECT_TRUE(r.Asked(1).text.contains("ORA-01042")) << r.Asked(1).text.toStdString();
    EXPECT_EQ(Boxes(f), QStringList({"SCOTT.DEPT a"})) << "the failing box stays, the later ones never come";
    EXPECT_EQ(f->SQLDesign->Tables()[0]->ItemList()->count(), 1);
    EXPECT_EQ(Text(f), FormatSQL("SELECT\nFROM\n  DEPT a"));
}

} // namespace
