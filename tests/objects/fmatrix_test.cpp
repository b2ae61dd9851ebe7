// The dependency and column matrix: the cross tables built from what the server answers, their
// text for the clipboard and the workbook they are written to, and the window as a user runs it
// from the object list.

#include "objects/fmatrix.h"

#include "main/fmain.h"
#include "app/zqdialogs.h"
#include "controls/zqgrid.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "objects/fobject.h"
#include "objects/zqmatrix.h"
#include "platform/workbook.h"
#include "support/dialogresponder.h"
#include "support/objectwindow.h"
#include "support/testserver.h"
#include "support/zqtest.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The table as rows of cells joined by "|".
QStringList Rows(const TMatrixTable& t)
{
    QStringList out;
    for (int r = 0; r < t.RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t.ColCount(); ++c)
            cells << t.Cell(c, r);
        out << cells.join('|');
    }
    return out;
}

const int kTable = 45; // the type code of a table

TEST(MatrixSQL, TheDictionaryQueriesAsTheServerExpectsThem)
{
    EXPECT_EQ(MatrixDependencySQL(true, false),
              "SELECT DISTINCT REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE FROM ALL_DEPENDENCIES WHERE OWNER = "
              ":OWNER AND NAME = :NAME AND TYPE = :TYPE ORDER BY REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE");
    EXPECT_EQ(MatrixDependencySQL(false, false),
              "SELECT DISTINCT OWNER, NAME, TYPE FROM ALL_DEPENDENCIES WHERE REFERENCED_OWNER = :OWNER AND "
              "REFERENCED_NAME = :TABLE_NAME AND REFERENCED_TYPE = :TYPE ORDER BY OWNER, NAME, TYPE");
    const QString dict =
        "(SELECT U1.NAME OWNER, O1.NAME NAME, DECODE(O1.TYPE#, 0, 'NEXT OBJECT', 1, 'INDEX', 2, 'TABLE', 3, "
        "'CLUSTER', 4, 'VIEW', 5, 'SYNONYM', 6, 'SEQUENCE', 7, 'PROCEDURE', 8, 'FUNCTION', 9, 'PACKAGE', 10, "
        "'NON-EXISTENT', 11, 'PACKAGE BODY', 12, 'TRIGGER', 13, 'TYPE', 14, 'TYPE BODY', 28, 'JAVA SOURCE', 29, "
        "'JAVA CLASS', 42, 'MATERIALIZED VIEW', 56, 'JAVA DATA', 'UNDEFINED') TYPE, U2.NAME REFERENCED_OWNER, "
        "O2.NAME REFERENCED_NAME, DECODE(O2.TYPE#, 0, 'NEXT OBJECT', 1, 'INDEX', 2, 'TABLE', 3, 'CLUSTER', 4, "
        "'VIEW', 5, 'SYNONYM', 6, 'SEQUENCE', 7, 'PROCEDURE', 8, 'FUNCTION', 9, 'PACKAGE', 10, 'NON-EXISTENT', 11, "
        "'PACKAGE BODY', 12, 'TRIGGER', 13, 'TYPE', 14, 'TYPE BODY', 28, 'JAVA SOURCE', 29, 'JAVA CLASS', 42, "
        "'MATERIALIZED VIEW', 56, 'JAVA DATA', 'UNDEFINED') REFERENCED_TYPE FROM SYS.DEPENDENCY$ D, SYS.OBJ$ O1, "
        "SYS.USER$ U1, SYS.OBJ$ O2, SYS.USER$ U2 WHERE D.D_OBJ# = O1.OBJ# AND O1.OWNER# = U1.USER# AND D.P_OBJ# = "
        "O2.OBJ# AND O2.OWNER# = U2.USER#)";
    EXPECT_EQ(MatrixDependencySQL(true, true),
              "SELECT DISTINCT REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE FROM " + dict +
                  " WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE = :TYPE ORDER BY REFERENCED_OWNER, "
                  "REFERENCED_NAME, REFERENCED_TYPE");
    EXPECT_EQ(MatrixDependencySQL(false, true),
              "SELECT DISTINCT OWNER, NAME, TYPE FROM " + dict +
                  " WHERE REFERENCED_OWNER = :OWNER AND REFERENCED_NAME = :TABLE_NAME AND REFERENCED_TYPE = :TYPE "
                  "ORDER BY OWNER, NAME, TYPE");
    EXPECT_EQ(MatrixPrimaryKeySQL(),
              "SELECT B.COLUMN_NAME FROM ALL_CONSTRAINTS A, ALL_IND_COLUMNS B WHERE A.OWNER = :OWNER AND "
              "A.TABLE_NAME = :NAME AND A.CONSTRAINT_TYPE = 'P' AND A.OWNER = B.INDEX_OWNER AND A.CONSTRAINT_NAME = "
              "B.INDEX_NAME");
    EXPECT_EQ(MatrixColumnSQL(false, true),
              "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, CHAR_LENGTH, CHAR_USED FROM "
              "ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_NAME");
    EXPECT_EQ(MatrixColumnSQL(false, false),
              "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, DATA_LENGTH, 'B' CHAR_USED FROM "
              "ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_NAME");
    EXPECT_EQ(MatrixColumnSQL(true, true),
              "SELECT A.COLUMN_NAME, B.DATA_TYPE, B.DATA_LENGTH, B.DATA_PRECISION, B.DATA_SCALE, B.CHAR_LENGTH, "
              "B.CHAR_USED FROM ALL_IND_COLUMNS A, ALL_TAB_COLUMNS B WHERE A.INDEX_OWNER = :OWNER AND A.INDEX_NAME = "
              ":NAME AND A.TABLE_OWNER = B.OWNER AND A.TABLE_NAME = B.TABLE_NAME AND A.COLUMN_NAME = B.COLUMN_NAME "
              "ORDER BY A.COLUMN_NAME");
    EXPECT_TRUE(MatrixColumnSQL(true, false)
                    .startsWith("SELECT A.COLUMN_NAME, B.DATA_TYPE, B.DATA_LENGTH, B.DATA_PRECISION, B.DATA_SCALE, "
                                "B.DATA_LENGTH, 'B' CHAR_USED FROM ALL_IND_COLUMNS A"));
}

TEST(MatrixTable, ObjectColumnsStaySortedSharedAndSplitByType)
{
    TMatrixTable t;
    // Two views on the same table share its column; a package and its body of one name get a
    // column each; a column of an owner that sorts first goes before the others.
    t.AddObjectRow("SCOTT", "V1", 43, {"SCOTT", "EMP", "TABLE", "SCOTT", "PK", "PACKAGE"});
    t.AddObjectRow("SCOTT", "V2", 43, {"HR", "DEPT", "TABLE", "SCOTT", "EMP", "TABLE", "SCOTT", "PK", "PACKAGE BODY"});
    t.AddObjectRow("SCOTT", "T9", kTable, {});
    // The package again, now behind its body: its own column, not a third one.
    t.AddObjectRow("SCOTT", "V3", 43, {"SCOTT", "PK", "PACKAGE"});
    t.Finish();
    EXPECT_EQ(Rows(t), QStringList({"||HR|SCOTT|SCOTT|SCOTT", "||DEPT|EMP|PK|PK", "V1|SCOTT||○||○",
                                    "V2|SCOTT|○|○|○|", "T9|SCOTT||||", "V3|SCOTT||||○"}));
    EXPECT_EQ(t.ColType(3), ObjTypeCode("TABLE"));
    EXPECT_EQ(t.ColType(4), ObjTypeCode("PACKAGE BODY"));
    EXPECT_EQ(t.ColType(5), ObjTypeCode("PACKAGE"));
    EXPECT_EQ(t.RowType(2), 43);
}

TEST(MatrixTable, AnEmptyResultKeepsThreeRowsAndColumns)
{
    TMatrixTable t;
    t.Finish();
    EXPECT_EQ(t.RowCount(), 3);
    EXPECT_EQ(t.ColCount(), 3);
    EXPECT_EQ(t.Text(','), ",,\r\n,,\r\n,,\r\n");
}

TEST(MatrixTable, ColumnRowsByNameAndTypeWithPrimaryKeyMarks)
{
    TMatrixTable t;
    t.AddColumnCol("SCOTT", "EMP", kTable, {"EMPNO"}, {{"EMPNO", "NUMBER(4)"}, {"SAL", "NUMBER(7,2)"}});
    t.AddColumnCol("SCOTT", "DEPT", kTable, {"DEPTNO"}, {{"DEPTNO", "NUMBER(2)"}, {"EMPNO", "VARCHAR2(4)"}});
    t.Finish();
    EXPECT_EQ(Rows(t), QStringList({"||SCOTT|SCOTT", "||EMP|DEPT", "DEPTNO|NUMBER(2)||◎", "EMPNO|NUMBER(4)|◎|",
                                    "EMPNO|VARCHAR2(4)||○", "SAL|NUMBER(7,2)|○|"}));
    // Comma-separated without quoting: a label with a comma splits there.
    EXPECT_TRUE(t.Text(',').endsWith("SAL,NUMBER(7,2),○,\r\n"));
    EXPECT_TRUE(t.Text('\t').endsWith("SAL\tNUMBER(7,2)\t○\t\r\n"));
}

// A template with a two-row, one-column page block (rows 3-4, columns A-C) and a title above.
QString MakeTemplate(const QString& file)
{
    auto w = zq::CreateWorkbookWriter();
    w->Begin(file, QString(), "M", true);
    w->WriteText(0, 3, "标题");
    w->WriteText(2, 0, "a");
    w->WriteText(2, 2, "x");
    w->WriteText(3, 1, "b");
    w->Save();
    return file;
}

TEST(MatrixWorkbook, PageBlocksAreCopiedDownAndAcrossBeforeTheCellsLand)
{
    QTemporaryDir dir;
    const QString form = MakeTemplate(dir.path() + "/form.xlsx");
    TMatrixTable t;
    t.AddObjectRow("S", "A", 43, {"S", "T1", "TABLE", "S", "T2", "TABLE"});
    t.AddObjectRow("S", "B", 43, {"S", "T2", "TABLE"});
    t.AddObjectRow("S", "C", 43, {});
    t.Finish(); // 5 rows, 4 columns: two pages down, two across
    auto book = zq::CreateWorkbookWriter();
    book->Begin(dir.path() + "/out.xlsx", form, QString(), true);
    ASSERT_TRUE(WriteMatrixWorkbook(*book, t, "OBJECT＼参照", 2, 1));
    book->Save();
    const zq::TWorkbookSheet s = zq::ReadWorkbookSheet(dir.path() + "/out.xlsx");
    EXPECT_EQ(s.Cell(0, 0), "OBJECT＼参照");
    EXPECT_EQ(s.Cell(0, 3), "S"); // the table's cell over the template's title
    EXPECT_EQ(s.Cell(1, 3), "T2");
    EXPECT_EQ(s.Cell(2, 0), "A");
    EXPECT_EQ(s.Cell(2, 2), "○");
    // The block's own cells, copied to row 5 (the second page down) and column D (across).
    EXPECT_EQ(s.Cell(4, 0), "C");  // written over the copy of "a"
    EXPECT_EQ(s.Cell(5, 1), "b");  // copied and not overwritten
    EXPECT_EQ(s.Cell(4, 2), "x");
    EXPECT_EQ(s.Cell(2, 3), "○");
    EXPECT_EQ(s.Cell(4, 3), "x");  // copied across from the column already copied down
    EXPECT_EQ(s.Cell(0, 4), "");   // no third page across
    // A new workbook has no block to copy.
    auto plain = zq::CreateWorkbookWriter();
    plain->Begin(dir.path() + "/new.xlsx", QString(), QString(), true);
    EXPECT_THROW(plain->CopyRange(2, 0, 2, 3, 4, 0), zq::EWorkbookError);
}

class MatrixWindow : public zqtest::ObjectWindowTest {
protected:
    void SetUp() override
    {
        ObjectWindowTest::SetUp();
        AddRow("V1", "SCOTT", "VIEW", 43);
        AddRow("EMP", "SCOTT", "TABLE", kTable);
        AddRow("V2", "SCOTT", "VIEW", 43);
        w->lstObject->SetSelected(0, true);
        w->lstObject->SetSelected(2, true);
        server.On(MatrixDependencySQL(false, false)).Returns("OWNER VARCHAR2(30), NAME VARCHAR2(30), TYPE VARCHAR2(20)");
        server.On(MatrixDependencySQL(true, false)).Answers([](const zqtest::Call& call) {
            zqtest::Reply reply;
            std::vector<QVariantList> rows{{"SCOTT", "EMP", "TABLE"}};
            if (call.binds.value("NAME").toString() == "V2")
                rows.push_back({"HR", "DEPT", "TABLE"});
            reply.result = zqtest::ResultSet("O VARCHAR2(30), N VARCHAR2(30), T VARCHAR2(20)", rows);
            return reply;
        });
    }
    TfrmMatrix* Open()
    {
        QAction* a = w->Action("actMatrix");
        a->setEnabled(true);
        a->trigger();
        return main->findChild<TfrmMatrix*>();
    }
    // Runs the Excel output into file, the save dialog answered with it; then the message.
    void ExportTo(TfrmMatrix* m, DialogResponder& r, const QString& file, QString* proposed = nullptr)
    {
        zqtest::AnswerSaveDialog(r, file, proposed);
        r.Answer(IDOK);
        m->actExcel->trigger();
    }
    QStringList GridRows(TfrmMatrix* m)
    {
        QStringList out;
        for (int r = 0; r < m->grdMatrix->RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->grdMatrix->ColCount(); ++c)
                cells << m->grdMatrix->Cells(c, r);
            out << cells.join('|');
        }
        return out;
    }
};

TEST_F(MatrixWindow, TabsRebuildTheTableOfTheSelectionAndTheMenuJoinsTheBar)
{
    TfrmMatrix* m = Open();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->windowTitle(), "矩阵表 - SCOTT @ ORCL");
    EXPECT_EQ(m->pagMatrix->currentWidget(), m->tabObject2);
    // Nothing depends on the views: their rows without marks.
    EXPECT_EQ(GridRows(m), QStringList({"||", "||", "V1|SCOTT|", "V2|SCOTT|"}));
    EXPECT_TRUE(main->menuBar()->actions().contains(m->mnuObject->menuAction()));
    EXPECT_EQ(m->mnuObject->title(), "矩阵表(&O)");

    m->pagMatrix->setCurrentWidget(m->tabObject1);
    EXPECT_EQ(m->grdMatrix->parentWidget(), m->tabObject1);
    EXPECT_EQ(GridRows(m), QStringList({"||HR|SCOTT", "||DEPT|EMP", "V1|SCOTT||○", "V2|SCOTT|○|○"}));
    EXPECT_EQ(m->grdMatrix->Objects(3, 1), kTable);
    // The selection is left as it was.
    EXPECT_EQ(w->lstObject->SelectedRows(), QList<int>({0, 2}));

    // A failing refresh is shown and the window stays.
    server.On(MatrixDependencySQL(true, false)).Fails(942, "table or view does not exist");
    DialogResponder r;
    r.Answer(IDOK);
    m->actRefresh->trigger();
    ASSERT_EQ(r.Count(), 1);
    EXPECT_TRUE(r.Asked(0).text.contains("ORA-00942"));
    m->close();
}

TEST_F(MatrixWindow, ColumnTabWithTypesLabelsAndPrimaryKey)
{
    w->lstObject->SetSelected(0, false);
    w->lstObject->SetSelected(2, false);
    w->lstObject->SetSelected(1, true);
    server.On(MatrixPrimaryKeySQL()).Returns("COLUMN_NAME VARCHAR2(30)", {{"EMPNO"}});
    server.On(MatrixColumnSQL(false, true))
        .Returns("COLUMN_NAME VARCHAR2(30), DATA_TYPE VARCHAR2(30), DATA_LENGTH NUMBER, DATA_PRECISION NUMBER, "
                 "DATA_SCALE NUMBER, CHAR_LENGTH NUMBER, CHAR_USED VARCHAR2(1)",
                 {{"EMPNO", "NUMBER", 22, 4, 0, 0, QVariant()}, {"ENAME", "VARCHAR2", 10, QVariant(), QVariant(), 10, "B"}});
    TfrmMatrix* m = Open();
    ASSERT_NE(m, nullptr);
    m->pagMatrix->setCurrentWidget(m->tabField);
    const QStringList rows = GridRows(m);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], "||SCOTT");
    EXPECT_EQ(rows[1], "||EMP");
    EXPECT_TRUE(rows[2].startsWith("EMPNO|NUMBER(4")) << rows[2].toStdString();
    EXPECT_TRUE(rows[2].endsWith("|◎"));
    EXPECT_TRUE(rows[3].startsWith("ENAME|VARCHAR2(10")) << rows[3].toStdString();
    EXPECT_TRUE(rows[3].endsWith("|○"));
    m->close();
}

TEST_F(MatrixWindow, ClipboardTextAsAskedAndTheSeparatorStored)
{
    zqOption.PasteDialog = true;
    zqOption.PasteColumn = 0;
    TfrmMatrix* m = Open();
    ASSERT_NE(m, nullptr);
    m->pagMatrix->setCurrentWidget(m->tabObject1);
    DialogResponder r;
    r.Answer(IDYES, {true}).Answer(IDOK);
    m->actCopy->trigger();
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Asked(0).text, "将结果拷贝到剪贴板上吗？　　　　　　　　　　");
    EXPECT_EQ(r.Asked(1).text, "已经输出到剪贴板。");
    EXPECT_EQ(zqOption.PasteColumn, 1);
    EXPECT_EQ(QApplication::clipboard()->text(), ",,HR,SCOTT\r\n,,DEPT,EMP\r\nV1,SCOTT,,○\r\nV2,SCOTT,○,○\r\n");

    // No: nothing copied. Without the dialog the stored separator holds (TAB here).
    QApplication::clipboard()->setText("before");
    r.Answer(IDNO);
    m->actCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    zqOption.PasteDialog = false;
    zqOption.PasteColumn = 0;
    r.Answer(IDOK);
    m->actCopy->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("\t\tHR\tSCOTT\r\n"));
    m->close();
}

TEST_F(MatrixWindow, ExcelOutputOnTheTemplateOrANewWorkbook)
{
    TfrmMatrix* m = Open();
    ASSERT_NE(m, nullptr);
    m->pagMatrix->setCurrentWidget(m->tabObject1);
    zqOption.ExcelMatrixRow = 1;
    zqOption.ExcelMatrixCol = 1;
    // The template named with the output's extension wins over the one named (an old .xls).
    MakeTemplate(dir.path() + "/tmpl.xlsx");
    zqOption.ExcelFormMatrix = dir.path() + "/tmpl.xls";
    DialogResponder r;
    QString proposed;
    ExportTo(m, r, dir.path() + "/out/m.xlsx", &proposed);
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(proposed, dir.path() + "/MATRIX.xlsx");
    EXPECT_EQ(r.Asked(1).text, "文件已经被输出。");
    EXPECT_EQ(zqOption.ExcelDir, dir.path() + "/out/");
    const zq::TWorkbookSheet s = zq::ReadWorkbookSheet(dir.path() + "/out/m.xlsx");
    EXPECT_EQ(s.Cell(0, 0), "OBJECT＼参照");
    EXPECT_EQ(s.Cell(1, 3), "EMP");
    EXPECT_EQ(s.Cell(3, 2), "○");
    EXPECT_EQ(s.Cell(3, 1), "SCOTT"); // the block's "b" at row 4 was written over
    EXPECT_EQ(s.Cell(2, 2), "x");     // the template's block cell where the table has none

    // Without a template: a new workbook with exactly the table's values.
    zqOption.ExcelFormMatrix = dir.path() + "/none.xlsx";
    DialogResponder r2;
    ExportTo(m, r2, dir.path() + "/plain.xlsx");
    const zq::TWorkbookSheet p = zq::ReadWorkbookSheet(dir.path() + "/plain.xlsx");
    EXPECT_EQ(p.cells.size(), 12); // the non-empty cells of the 4 x 4 table, the caption in A1
    EXPECT_EQ(p.Cell(3, 0), "V2");
    EXPECT_EQ(p.Cell(3, 2), "○");

    // An old-format template alone is refused by name and nothing is written.
    QFile::remove(dir.path() + "/tmpl.xlsx");
    QFile old(dir.path() + "/tmpl.xls");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    zqOption.ExcelFormMatrix = dir.path() + "/tmpl.xls";
    DialogResponder r3;
    ExportTo(m, r3, dir.path() + "/x.xlsx");
    ASSERT_EQ(r3.Count(), 2);
    EXPECT_TRUE(r3.Asked(1).text.contains("tmpl.xls"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/x.xlsx"));

    // A folder that cannot be made (a file stands in its way) is named, and nothing is written.
    zqOption.ExcelFormMatrix.clear();
    DialogResponder r4;
    ExportTo(m, r4, dir.path() + "/tmpl.xls/y.xlsx");
    ASSERT_EQ(r4.Count(), 2);
    EXPECT_TRUE(r4.Asked(1).text.contains("tmpl.xls")) << r4.Asked(1).text.toStdString();
    EXPECT_EQ(zqOption.ExcelDir, dir.path() + "/"); // left where the last good output went
    m->close();
}

} // namespace
