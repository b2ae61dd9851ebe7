// The table-columns window against the test server: the owner and table fallbacks, a synonym
// resolved to its table, the kind buttons, the key marks, and every clipboard text with and
// without aliases, opened through the main window's action as a user opens it.

#include "tables/ffield.h"

#include "app/zqdialogs.h"
#include "app/zqsession.h"
#include "controls/zqlistrows.h"
#include "controls/zqstdctl.h"
#include "core/zqreg.h"
#include "frames/ftablelist.h"
#include "sqltext/zqformat.h"
#include "support/objectwindow.h"
#include "support/zqtest.h"
#include "tables/zqfieldsql.h"

#include <QAction>
#include <QClipboard>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QToolButton>
#include <map>

namespace {

struct TFieldColumn {
    QString Name, Type;
    bool Virtual = false;
    QString Comment = {};
};

class FieldWindow : public zqtest::ObjectWindowTest {
protected:
    void SetUp() override
    {
        ObjectWindowTest::SetUp();
        server.Dictionary().User("HR");
        objects["SCOTT"] = {{"EMP", "TABLE"}, {"DEPT", "TABLE"}, {"V_EMP", "VIEW"}, {"lower", "TABLE"}};
        objects["HR"] = {{"JOBS", "TABLE"}};
        objects["PUBLIC"] = {{"PUBSYN", "SYNONYM"}, {"DEADSYN", "SYNONYM"}};
        synonyms["PUBLIC.PUBSYN"] = {"HR", "JOBS"};
        columns["SCOTT.EMP"] = {{"ID", "NUMBER"}, {"ename", "VARCHAR2", false, "姓名"}, {"TOTAL", "NUMBER", true}};
        columns["SCOTT.DEPT"] = {{"ID", "NUMBER"}, {"DNAME", "VARCHAR2"}};
        columns["SCOTT.lower"] = {{"ID", "NUMBER"}};
        columns["HR.JOBS"] = {{"JOB_ID", "VARCHAR2"}, {"TITLE", "VARCHAR2"}};
        keys["SCOTT.EMP"] = {"ID"};
        keys["HR.JOBS"] = {"JOB_ID"};
        for (bool t : {false, true})
            for (bool v : {false, true})
                for (bool s : {false, true})
                    if (t || v || s)
                        server.On(FieldTableListSQL(t, v, s)).Answers([this, t, v, s](const zqtest::Call& call) {
                            std::vector<QVariantList> rows;
                            for (const auto& [name, type] : objects[call.binds.value("OWNER").toString()])
                                if ((type == "TABLE" && t) || (type == "VIEW" && v) || (type == "SYNONYM" && s))
                                    rows.push_back({name, type, QString()});
                            return Result("OBJECT_NAME VARCHAR2(128), OBJECT_TYPE VARCHAR2(30), COMMENTS VARCHAR2(4000)", rows);
                        });
        server.On(kFieldSynonymSQL).Answers([this](const zqtest::Call& call) {
            std::vector<QVariantList> rows;
            const auto it = synonyms.find(Key(call));
            if (it != synonyms.end())
                rows.push_back({it->second.first, it->second.second});
            return Result("TABLE_OWNER VARCHAR2(128), TABLE_NAME VARCHAR2(128)", rows);
        });
        server.On(kFieldKeySQL).Answers([this](const zqtest::Call& call) {
            std::vector<QVariantList> rows;
            for (const QString& k : keys[Key(call)])
                rows.push_back({k});
            return Result("COLUMN_NAME VARCHAR2(128)", rows);
        });
        server.On(FieldColumnSQL(w->Session()->DBVer)).Answers([this](const zqtest::Call& call) {
            std::vector<QVariantList> rows;
            for (const TFieldColumn& c : columns[Key(call)])
                rows.push_back({c.Name, c.Type, 22, c.Type == "VARCHAR2" ? QVariant() : QVariant(10), QVariant(), 20,
                                c.Type == "VARCHAR2" ? "B" : "", c.Virtual ? "YES" : "NO", c.Comment});
            return Result("COLUMN_NAME VARCHAR2(128), DATA_TYPE VARCHAR2(128), DATA_LENGTH NUMBER, DATA_PRECISION NUMBER, "
                          "DATA_SCALE NUMBER, CHAR_LENGTH NUMBER, CHAR_USED VARCHAR2(1), VIRTUAL_COLUMN VARCHAR2(3), "
                          "COMMENTS VARCHAR2(4000)",
                          rows);
        });
        QApplication::clipboard()->setText("untouched");
    }
    static QString Key(const zqtest::Call& call)
    {
        return call.binds.value("OWNER").toString() + "." + call.binds.value("NAME").toString();
    }
    static zqtest::Reply Result(const QString& cols, const std::vector<QVariantList>& rows)
    {
        zqtest::Reply r;
        r.result = zqtest::ResultSet(cols, rows);
        return r;
    }
    TfrmField* Show(const QString& schema, const QString& table)
    {
        return TfrmField::ShowWindow(w->Session(), schema, table);
    }
    static QStringList Tables(TfrmField* f)
    {
        QStringList names;
        for (int i = 0; i < f->Tables->rowCount(); ++i)
            names << f->Tables->At(i).Name;
        return names;
    }
    static QStringList Columns(TfrmField* f)
    {
        QStringList rows;
        for (int i = 0; i < f->lstColumn->Count(); ++i) {
            const TzqListItem& item = f->lstColumn->Item(i);
            rows << QStringLiteral("%1|%2|%3").arg(item.Caption, item.SubItems.value(0)).arg(item.ImageIndex);
        }
        return rows;
    }
    static void Select(TfrmField* f, const QStringList& names)
    {
        f->lstTable->clearSelection();
        for (const QString& n : names)
            for (int i = 0; i < f->Tables->rowCount(); ++i)
                if (f->Tables->At(i).Name == n)
                    f->lstTable->selectionModel()->select(f->Tables->index(i), QItemSelectionModel::Select);
    }
    static void SelectColumns(TfrmField* f, const QStringList& captions)
    {
        for (int i = 0; i < f->lstColumn->Count(); ++i)
            f->lstColumn->SetSelected(i, captions.contains(f->lstColumn->Item(i).Caption));
    }
    static QString Clip() { return QApplication::clipboard()->text(); }

    std::map<QString, std::vector<std::pair<QString, QString>>> objects;
    std::map<QString, std::pair<QString, QString>> synonyms;
    std::map<QString, std::vector<TFieldColumn>> columns;
    std::map<QString, QStringList> keys;
};

TEST_F(FieldWindow, OpensOnTheTableWithItsColumnsTypesAndKeyMark)
{
    TfrmField* f = Show("SCOTT", "EMP");
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(f->windowTitle(), "表列 - SCOTT @ ORCL");
    EXPECT_EQ(f->cmbOwner->currentText(), "SCOTT");
    EXPECT_EQ(Tables(f), QStringList({"DEPT", "EMP", "lower", "V_EMP"}));
    EXPECT_EQ(f->SelectedTables(), QStringList{"EMP"});
    // A virtual column shows "VIRTUAL" as its type; the key column carries image 46.
    EXPECT_EQ(Columns(f), QStringList({"ID|NUMBER(10)|46", "ename|VARCHAR2(20)|-1", "TOTAL|VIRTUAL|-1"}));
    EXPECT_EQ(f->lstColumn->Item(1).SubItems.value(1), "姓名");
    // From 11.0 hidden columns are left out.
    EXPECT_TRUE(FieldColumnSQL(110000).contains("A.HIDDEN_COLUMN = 'NO'"));
    EXPECT_FALSE(FieldColumnSQL(100200).contains("HIDDEN_COLUMN"));
    // Closing hides; the next call reuses the window.
    f->close();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(Show("SCOTT", "DEPT"), f);
    EXPECT_EQ(f->SelectedTables(), QStringList{"DEPT"});
}

TEST_F(FieldWindow, ANameNotFoundFallsBackToPublicThenToTheLoginUser)
{
    // A public synonym: the owner falls back to PUBLIC and its table's columns are listed.
    TfrmField* f = Show("SCOTT", "PUBSYN");
    EXPECT_EQ(f->cmbOwner->currentText(), "PUBLIC");
    EXPECT_EQ(f->SelectedTables(), QStringList{"PUBSYN"});
    EXPECT_EQ(Columns(f), QStringList({"JOB_ID|VARCHAR2(20)|46", "TITLE|VARCHAR2(20)|-1"}));
    // A synonym whose target is gone lists no column.
    Select(f, {"DEADSYN"});
    EXPECT_TRUE(Columns(f).isEmpty());
    // Neither under the owner nor PUBLIC: the login user's objects, nothing chosen.
    Show("HR", "NOPE");
    EXPECT_EQ(f->cmbOwner->currentText(), "SCOTT");
    EXPECT_TRUE(f->SelectedTables().isEmpty());
    EXPECT_TRUE(Columns(f).isEmpty());
    // An owner that is not listed leaves the box without a choice and the list empty.
    Show("GHOST", "");
    EXPECT_EQ(f->cmbOwner->currentIndex(), -1);
    EXPECT_EQ(f->Tables->rowCount(), 0);
}

TEST_F(FieldWindow, KindButtonsFilterTheListAndOneAlwaysStaysDown)
{
    TfrmField* f = Show("SCOTT", "");
    f->btnTable->click();
    EXPECT_EQ(Tables(f), QStringList{"V_EMP"});
    f->btnSynonym->click();
    f->btnView->click(); // the last one down goes down again
    EXPECT_TRUE(f->btnView->isChecked());
    EXPECT_EQ(Tables(f), QStringList{"V_EMP"});
    EXPECT_EQ(server.LastCall().sql.simplified(), FieldTableListSQL(false, true, false).simplified());
    f->btnTable->click();
    f->txtFindTable->setText("EMP");
    QTest::keyClick(f->txtFindTable, Qt::Key_Return);
    EXPECT_EQ(Tables(f), QStringList({"EMP", "V_EMP"}));
}

TEST_F(FieldWindow, KeyMarksBelongToEachTableOfSeveral)
{
    TfrmField* f = Show("SCOTT", "EMP");
    Select(f, {"DEPT", "EMP"});
    EXPECT_EQ(Columns(f), QStringList({"DEPT.ID|NUMBER(10)|-1", "DEPT.DNAME|VARCHAR2(20)|-1", "EMP.ID|NUMBER(10)|46",
                                       "EMP.ename|VARCHAR2(20)|-1", "EMP.TOTAL|VIRTUAL|-1"}));
    EXPECT_FALSE(f->mnuCopyInsert->isEnabled());
    EXPECT_FALSE(f->mnuCopyUpdate->isEnabled());
    Select(f, {"EMP"});
    EXPECT_TRUE(f->mnuCopyInsert->isEnabled());
}

TEST_F(FieldWindow, CopyTextsOfTheListsWithAndWithoutAliases)
{
    TfrmField* f = Show("SCOTT", "EMP");
    // The table list: names quoted where needed.
    Select(f, {"EMP", "lower"});
    f->lstTable->setFocus();
    f->mnuCopy->trigger();
    EXPECT_EQ(Clip(), "EMP,\"lower\"");
    // One table: the column names, quoted where needed.
    Select(f, {"EMP"});
    SelectColumns(f, {"ID", "ename"});
    f->lstColumn->setFocus();
    f->mnuCopy->trigger();
    EXPECT_EQ(Clip(), "ID,\"ename\"");
    // Two tables: an alias asked for each; a blank alias gives no prefix.
    Select(f, {"DEPT", "EMP"});
    SelectColumns(f, {"DEPT.ID", "EMP.ID"});
    f->lstColumn->setFocus();
    {
        DialogResponder r;
        r.AnswerText("a").AnswerText("b");
        f->mnuCopy->trigger();
        ASSERT_EQ(r.Count(), 2);
        EXPECT_EQ(r.Asked(0).caption, "别名的指定");
        EXPECT_EQ(r.Asked(0).text, " 请指定 DEPT的别名。");
        EXPECT_EQ(r.Asked(0).value, "DEPT");
    }
    EXPECT_EQ(Clip(), "a.ID,b.ID");
    {
        DialogResponder r;
        r.AnswerText("  ").AnswerText("b");
        f->mnuCopy->trigger();
    }
    EXPECT_EQ(Clip(), "ID,b.ID");
    // Cancel touches nothing.
    QApplication::clipboard()->setText("untouched");
    {
        DialogResponder r;
        r.AnswerText("a").Answer(IDCANCEL);
        f->mnuCopy->trigger();
    }
    EXPECT_EQ(Clip(), "untouched");
    {
        DialogResponder r;
        r.Answer(IDCANCEL);
        f->mnuCopySelect->trigger();
        EXPECT_EQ(r.Asked(0).text, " 请指定 DEPT 的别名。");
    }
    EXPECT_EQ(Clip(), "untouched");
    {
        DialogResponder r;
        r.AnswerText("d").AnswerText("e");
        f->mnuCopySelect->trigger();
    }
    EXPECT_EQ(Clip(), FormatSQL("SELECT d.ID,e.ID FROM DEPT d,EMP e"));
}

TEST_F(FieldWindow, StatementSkeletonsGoThroughTheFormatter)
{
    TfrmField* f = Show("HR", "JOBS");
    // Another owner's table, no column chosen.
    f->mnuCopySelect->trigger();
    EXPECT_EQ(Clip(), FormatSQL("SELECT * FROM HR.JOBS"));
    f->mnuCopyInsert->trigger();
    EXPECT_EQ(Clip(), FormatSQL("INSERT INTO HR.JOBS VALUES()"));
    Show("SCOTT", "EMP");
    SelectColumns(f, {"ID", "ename"});
    f->mnuCopySelect->trigger();
    EXPECT_EQ(Clip(), FormatSQL("SELECT ID,\"ename\" FROM EMP"));
    f->mnuCopyInsert->trigger();
    EXPECT_EQ(Clip(), FormatSQL("INSERT INTO EMP (ID,\"ename\") VALUES()"));
    f->mnuCopyUpdate->trigger();
    EXPECT_EQ(Clip(), FormatSQL("UPDATE EMP SET\r\nID= ,\r\n\"ename\"= "));
    EXPECT_TRUE(Clip().startsWith("UPDATE"));
    EXPECT_FALSE(Clip().contains("WHERE"));
}

TEST_F(FieldWindow, TheMainActionOpensItAndTheKeyboardCopiesASelect)
{
    QAction* action = main->Action("actViewField");
    ASSERT_TRUE(action->isEnabled());
    AddRow("EMP", "SCOTT", "TABLE", 45);
    w->lstObject->SetItemIndex(0);
    w->lstObject->SetSelected(0, true);
    w->lstObject->setFocus();
    action->trigger();
    TfrmField* f = TfrmField::Of(w->Session());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->SelectedTables(), QStringList{"EMP"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == f->lstTable; }, zqtest::kWaitMs));
    // The pop-up by its key, down to "生成SELECT语句", Enter.
    QTest::keyClick(f->lstTable, Qt::Key_Menu);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->popField->isVisible(); }, zqtest::kWaitMs));
    QTest::keyClick(f->popField, Qt::Key_Down);
    QTest::keyClick(f->popField, Qt::Key_Down);
    EXPECT_EQ(f->popField->activeAction(), f->mnuCopySelect);
    QTest::keyClick(f->popField, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Clip() != "untouched"; }, zqtest::kWaitMs));
    EXPECT_EQ(Clip(), FormatSQL("SELECT * FROM EMP"));
}

// 表・列 stands in the object list's menu after 加载 and a separator; chosen from the list's pop-up
// or from the menu bar's 对象列表 after a row was clicked, it opens the table-columns window on
// that row's table and owner.
TEST_F(FieldWindow, TheObjectListsMenuOpensItOnTheSelectedTable)
{
    AddRow("EMP", "SCOTT", "TABLE", 45);
    AddRow("JOBS", "HR", "TABLE", 45);
    const QList<QAction*> entries = w->mnuObject->actions();
    const qsizetype load = entries.indexOf(w->Action("actLoad"));
    ASSERT_GE(load, 0);
    ASSERT_LT(load + 2, entries.size());
    EXPECT_TRUE(entries[load + 1]->isSeparator());
    QAction* field = entries[load + 2];
    EXPECT_EQ(field->text(), "表・列");
    EXPECT_EQ(field->shortcut(), QKeySequence("Ctrl+T")) << "the main window's action, with its key";

    // The action opens on the row of the list that has the focus. The main window is made active
    // through the platform, as a user's click does, and the click gives the list the focus.
    const auto clickRow = [&](int row) -> testing::AssertionResult {
        if (!zqtest::ActivateWindow(main.get()))
            return testing::AssertionFailure() << "the main window never became active";
        if (w->lstObject->Count() != 2)
            return testing::AssertionFailure() << "the object list was read again: " << w->lstObject->Count() << " rows";
        const QRect rect = w->lstObject->visualRect(w->lstObject->model()->index(row, 0));
        QTest::mouseClick(w->lstObject->viewport(), Qt::LeftButton, {}, rect.center());
        if (QApplication::focusWidget() != w->lstObject)
            return testing::AssertionFailure() << "the list's click left the focus elsewhere";
        return testing::AssertionSuccess();
    };
    // The row of HR.JOBS clicked and its pop-up asked for (as the desktop does on a right click;
    // a test's click makes no context menu event), the item clicked.
    const QRect jobs = w->lstObject->visualRect(w->lstObject->model()->index(1, 0));
    ASSERT_TRUE(clickRow(1));
    emit w->lstObject->customContextMenuRequested(jobs.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->mnuObject->isVisible(); }, zqtest::kWaitMs));
    EXPECT_TRUE(field->isEnabled());
    QTest::mouseClick(w->mnuObject, Qt::LeftButton, {}, w->mnuObject->actionGeometry(field).center());
    TfrmField* f = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (f = TfrmField::Of(w->Session())) && f->isVisible(); }, zqtest::kWaitMs));
    EXPECT_EQ(f->cmbOwner->currentText(), "HR");
    EXPECT_EQ(f->SelectedTables(), QStringList{"JOBS"});

    // The menu bar's 对象列表 after a click on SCOTT.EMP.
    f->hide();
    ASSERT_TRUE(clickRow(0));
    QMenuBar* bar = main->menuBar();
    ASSERT_TRUE(bar->actions().contains(w->mnuObject->menuAction()));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(w->mnuObject->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->mnuObject->isVisible(); }, zqtest::kWaitMs));
    QTest::mouseClick(w->mnuObject, Qt::LeftButton, {}, w->mnuObject->actionGeometry(field).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->isVisible(); }, zqtest::kWaitMs));
    EXPECT_EQ(f->cmbOwner->currentText(), "SCOTT");
    EXPECT_EQ(f->SelectedTables(), QStringList{"EMP"});
}

TEST_F(FieldWindow, ItsPlacementAndTableWidthComeBackFromTheSettingsKey)
{
    const QString key = kRegRoot + "\\GUI\\FIELD";
    const auto write = [&](const std::map<QString, int>& values) {
        TzqRegistry reg;
        ASSERT_TRUE(reg.OpenKey(key, true));
        for (const auto& [name, value] : values)
            reg.WriteInteger(name, value);
    };
    const auto read = [&](const QString& name) {
        TzqRegistry reg;
        return reg.OpenKey(key, false) ? reg.GetInteger(name, -1) : -1;
    };

    // A normal window takes the stored size and list width, and stores where it stands.
    write({{"WindowState", 0}, {"Width", 640}, {"Height", 480}, {"TableWidth", 200}});
    TfrmField* f = Show("SCOTT", "EMP");
    EXPECT_FALSE(f->isMaximized());
    EXPECT_EQ(f->size(), QSize(640, 480));
    f->resize(700, 500);
    f->move(30, 40);
    const int tableWidth = f->spl1->sizes().value(0);
    delete f;
    EXPECT_EQ(read("WindowState"), 0);
    EXPECT_EQ(read("Left"), 30);
    EXPECT_EQ(read("Top"), 40);
    EXPECT_EQ(read("Width"), 700);
    EXPECT_EQ(read("Height"), 500);
    EXPECT_EQ(read("TableWidth"), tableWidth);

    // A window stored maximised opens maximised and keeps the bounds of its normal state.
    write({{"WindowState", 2}});
    f = Show("SCOTT", "EMP");
    EXPECT_TRUE(f->isMaximized());
    delete f;
    EXPECT_EQ(read("WindowState"), 2);
    EXPECT_EQ(read("Width"), 700);
    EXPECT_EQ(read("Left"), 30);
}

} // namespace
