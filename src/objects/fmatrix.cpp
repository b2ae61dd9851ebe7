/*
 * Builds one cross table for the objects selected in the owning connection window and offers it as
 * a grid, a workbook or clipboard text. A reload runs one or two queries per selected object,
 * collects their rows in FTable and then copies FTable into the grid. The three tabs share that
 * one grid, which moves to the chosen tab, and a change of tab queries again instead of keeping
 * the earlier table. Both exports read FTable and not the grid, so they give what the last reload
 * collected. The owning session's view has to be the object list, or a reload leaves everything as
 * it was.
 */
#include "objects/fmatrix.h"

#include "app/zqplacement.h"

#include "app/zqmainframe.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "controls/zqlistview.h"
#include "controls/zqgrid.h"
#include "controls/zqtoolbar.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqrunner.h"
#include "core/zqsub.h"
#include "frames/flob.h"
#include "objects/fobject.h"
#include "objects/zqxlsreport.h"
#include "platform/workbook.h"
#include "frames/fxlssql.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSettingsKey = kRegRoot + QStringLiteral("\\GUI\\MATRIX");

QIcon MainImage(int index)
{
    return frmMain ? frmMain->imgMain.value(index) : QIcon();
}

// A template path as the options hold it: a relative one lies in the data folder.
QString TemplatePath(const QString& path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    // The two parts are joined without a separator, so DataFolder has to end in one. Backslashes
    // in the option become slashes: "forms\a.xls" is looked up as "forms/a.xls" below the data
    // folder.
    return DataFolder + QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

TfrmMatrix* TfrmMatrix::ShowWindow(TfrmObject* AOwner)
{
    auto* w = new TfrmMatrix(AOwner);
    try {
        // The first fill comes before Loaded, so a failing query leaves just an object to delete
        // here before the error goes on to the caller.
        w->Reload();
    } catch (...) {
        delete w;
        throw;
    }
    w->Loaded();
    // The size goes to the frame around the window, not to the window itself. FSavedSize stays
    // invalid unless LoadFormSettings read two positive numbers, and the frame then keeps the size
    // it has.
    if (QWidget* frame = w->parentWidget(); frame && w->FSavedSize.isValid())
        SetChildFrameSize(frame, w->FSavedSize);
    if (frmMain) {
        // Each activation of a child window merges this window's menu when it is the one activated
        // and takes the menu out otherwise.
        frmMain->OnChildWindowActivated(w, [w](QWidget* window) { w->MergeMenu(window == w); });
        // The window can already be the active one when the handler is registered, so its menu is
        // merged here without waiting for the next activation.
        if (frmMain->ActiveChildWindow() == w)
            w->MergeMenu(true);
    }
    return w;
}

TfrmMatrix::TfrmMatrix(TfrmObject* AOwner) : TzqForm(AOwner->Session())
{
    setObjectName(QStringLiteral("frmMatrix"));
    setWindowTitle(QStringLiteral("矩阵表"));
    setProperty("HelpContext", 200700);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto action = [this](const char* name, const QString& caption, const QString& hint, int image) {
        return NewWindowAction(this, name, caption, MainImage(image), hint);
    };
    actRefresh = action("actRefresh", QStringLiteral("刷新(&R)"), QStringLiteral("更新表的最新内容。"), 16);
    actOutput = action("actOutput", QStringLiteral("输出(&O)"), QStringLiteral("表内容输出到外部。|表内容输出到外部。"), 36);
    actExcel = action("actExcel", QStringLiteral("Excel导出(&E)"), QStringLiteral("Excel导出|表的内容输出到Excel文件。"), 44);
    actCopy = action("actCopy", QStringLiteral("剪贴板导出(&C)"),
                     QStringLiteral("表的内容复制到剪贴板。|表的内容复制到剪贴板。"), 21);
    actExit = action("actExit", QStringLiteral("退出(&X)"), QStringLiteral("关闭当前画面。|关闭当前画面。"), 42);
    connect(actRefresh, &QAction::triggered, this, [this] { Guarded([this] { Reload(); }); });
    connect(actExcel, &QAction::triggered, this, [this] { Guarded([this] { actExcelExecute(); }); });
    connect(actCopy, &QAction::triggered, this, [this] { Guarded([this] { actCopyExecute(); }); });
    connect(actExit, &QAction::triggered, this, [this] { close(); });

    popOutput = new QMenu(this);
    popOutput->addAction(actExcel);
    popOutput->addAction(actCopy);
    actOutput->setMenu(popOutput);
    // The main part of the button opens the same menu as its arrow, so the user picks Excel or
    // clipboard either way.
    connect(actOutput, &QAction::triggered, this, [this] {
        if (QToolButton* b = ToolButtonOf(tolCmd, actOutput))
            b->showMenu();
    });
    mnuObject = new QMenu(QStringLiteral("矩阵表(&O)"), this);
    mnuObject->setObjectName(QStringLiteral("mnuObject"));
    mnuObject->addAction(actExcel);
    mnuObject->addAction(actCopy);

    tolCmd = NewCommandBar(this, {actRefresh, actOutput, actExit});
    if (QToolButton* b = ToolButtonOf(tolCmd, actOutput))
        b->setPopupMode(QToolButton::MenuButtonPopup);
    SetButtonMinimumWidth(tolCmd, 78);
    layout->addWidget(tolCmd);

    pagMatrix = new QTabWidget(this);
    pagMatrix->setObjectName(QStringLiteral("pagMatrix"));
    tabObject2 = new QWidget;
    tabObject1 = new QWidget;
    tabField = new QWidget;
    // The first tab added becomes the current one, so the first Reload builds the table for
    // tabObject2, where the grid is also created.
    pagMatrix->addTab(tabObject2, QStringLiteral("OBJECT＼被参照"));
    pagMatrix->addTab(tabObject1, QStringLiteral("OBJECT＼参照"));
    pagMatrix->addTab(tabField, QStringLiteral("项目＼表"));
    for (QWidget* tab : {tabObject2, tabObject1, tabField}) {
        auto* l = new QVBoxLayout(tab);
        l->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(pagMatrix);

    grdMatrix = new TzqStringGrid(tabObject2);
    grdMatrix->setObjectName(QStringLiteral("grdMatrix"));
    grdMatrix->SetGridMode(geNormal);
    grdMatrix->SetOptions(TGridOptions());
    tabObject2->layout()->addWidget(grdMatrix);
    // Rows 0 and 1 and columns 0 and 1 hold the headings and are painted by DrawHeader; the data
    // starts at cell (2, 2).
    connect(grdMatrix, &TzqStringGrid::OnDrawCell, this,
            [this](int col, int row, QPainter* painter, const QRect& rect, QStyle::State) {
                if (col < 2 || row < 2)
                    DrawHeader(col, row, painter, rect);
            });
    // Connected only now because adding the first tab already emits currentChanged, at a time when
    // the grid does not exist yet and pagMatrixChange would use it.
    connect(pagMatrix, &QTabWidget::currentChanged, this, [this] { pagMatrixChange(); });

    CreateTaskButton();
    ShowObjTypeIcon(1);
}

// Moves the shared grid to the tab just chosen, then rebuilds the table, since what is queried
// depends on the current tab.
void TfrmMatrix::pagMatrixChange()
{
    QWidget* page = pagMatrix->currentWidget();
    if (grdMatrix->parentWidget() != page) {
        // Adding the grid to the page's layout changes its parent, and Qt hides a widget whose
        // parent changes, hence the show() that follows.
        page->layout()->addWidget(grdMatrix);
        grdMatrix->show();
    }
    Guarded([this] { Reload(); });
}

// Reads the selection of the object list as it is now, queries object by object into a fresh
// FTable and shows the result. Esc ends the loop early but keeps the objects read so far as a
// finished table. A query error leaves through the scope guard, which still shows what was
// collected, but without fitting the sizes.
void TfrmMatrix::Reload()
{
    TzqSession* owner = OwnerForm();
    auto* window = owner ? dynamic_cast<TfrmObject*>(owner->View()) : nullptr;
    if (!window)
        return;
    ShowConnectionCaption(QStringLiteral("矩阵表 - "));

    FTable = TMatrixTable();
    bool finished = false;
    {
        TWaitCursor wait(kSQLWait);
        // The guard is declared after the wait cursor and so runs before it ends: the grid is
        // filled while the wait cursor still shows. It reads finished by reference, so it sees the
        // value at the moment the block is left.
        const auto restore = qScopeGuard([&] {
            if (frmMain)
                frmMain->SetDefMessage();
            ShowTable(finished);
        });
        const QList<int> rows = window->lstObject->SelectedRows();
        int done = 0;
        QWidget* page = pagMatrix->currentWidget();
        for (const int row : rows) {
            // Tested before each object, so an Esc seen ahead of the third of ten leaves a table
            // of two.
            if (EscPressed())
                break;
            ++done;
            if (frmMain)
                frmMain->SetLoopMessage(done, int(rows.size()));
            const TzqListItem& item = window->lstObject->Item(row);
            // The list keeps the name in the caption, the schema in the first sub-item and the
            // type in the second; the icon index travels along as the code that later draws the
            // heading's icon.
            const QString schema = item.SubItems.value(0), type = item.SubItems.value(1);
            if (page == tabField)
                BuildColumns(schema, item.Caption, item.ImageIndex);
            else
                BuildObjects(page == tabObject1, schema, item.Caption, type, item.ImageIndex);
        }
        // Runs once after the last object, also after Esc; only an exception skips it, and
        // finished then stays false.
        FTable.Finish();
        finished = true;
    }
}

// Adds one row to FTable for the given object. The query's first three fields are appended flat,
// so two records give a list of six strings that AddObjectRow has to read in threes.
void TfrmMatrix::BuildObjects(bool referenced, const QString& owner, const QString& name, const QString& type, int code)
{
    TzqSession* o = OwnerForm();
    TADQuery* q = o->OpenSQL(MatrixDependencySQL(referenced, o->DBAMODE), {owner, name, type});
    QStringList found;
    for (; !q->Eof(); q->Next())
        found << q->Fields(0)->AsString() << q->Fields(1)->AsString() << q->Fields(2)->AsString();
    q->Close();
    FTable.AddObjectRow(owner, name, code, found);
}

// Adds one column to FTable for the given table. The key column names are read first by a query of
// their own, because AddColumnCol takes them together with the full column list.
void TfrmMatrix::BuildColumns(const QString& owner, const QString& name, int code)
{
    TzqSession* o = OwnerForm();
    TADQuery* q = o->OpenSQL(MatrixPrimaryKeySQL(), {owner, name});
    QStringList primaryKey;
    for (; !q->Eof(); q->Next())
        primaryKey << q->Fields(0)->AsString();
    q->Close();
    // Turns VerStr's text answer into a flag: just the text "1" makes it true.
    const bool v9 = o->VerStr(90000, QStringLiteral("1"), QString()) == QLatin1String("1");
    // The icon index, not the type text, chooses the variant of the column statement.
    q = o->OpenSQL(MatrixColumnSQL(code == 46, v9), {owner, name});
    std::vector<std::pair<QString, QString>> columns;
    for (; !q->Eof(); q->Next()) {
        const QString dataType = q->Fields(1)->AsString();
        const QString size = DataTypeSizeText(dataType, q->Fields(2)->Value(), q->Fields(3)->Value(),
                                              q->Fields(4)->Value(), q->Fields(5)->Value(), q->Fields(6)->AsString());
        // The size goes in brackets after the type when there is one: VARCHAR2 with size "20"
        // becomes "VARCHAR2(20)", while a type with an empty size text stays as it is.
        columns.emplace_back(q->Fields(0)->AsString(),
                             size.isEmpty() ? dataType : dataType + QLatin1Char('(') + size + QLatin1Char(')'));
    }
    q->Close();
    FTable.AddColumnCol(owner, name, code, primaryKey, columns);
}

// Copies FTable into the grid cell by cell, with the icon code of a heading as the cell's object.
// Sizes are fitted only when sized is true, that is, when Reload got through to its end.
void TfrmMatrix::ShowTable(bool sized)
{
    grdMatrix->setUpdatesEnabled(false);
    grdMatrix->SetFixedRows(0);
    grdMatrix->SetFixedCols(0);
    grdMatrix->Clear();
    grdMatrix->SetRowCount(FTable.RowCount());
    grdMatrix->SetColCount(FTable.ColCount());
    for (int r = 0; r < FTable.RowCount(); ++r)
        for (int c = 0; c < FTable.ColCount(); ++c) {
            grdMatrix->SetCells(c, r, FTable.Cell(c, r));
            // Icons belong to the column headings in row 1 and the row headings in column 0, both
            // from index 2 on. Cell (3, 1) gets ColType(3), cell (0, 5) gets RowType(5), and cell
            // (1, 5) gets 0, which DrawHeader takes as no icon.
            const int code = r == 1 && c >= 2 ? FTable.ColType(c) : c == 0 && r >= 2 ? FTable.RowType(r) : 0;
            grdMatrix->SetObjects(c, r, code);
        }
    grdMatrix->setUpdatesEnabled(true);
    if (!sized)
        return;
    // The header texts stand upright: the heights of rows 0 and 1 follow the widest texts. Sizes
    // only grow.
    const QFontMetrics fm(grdMatrix->font());
    int h0 = grdMatrix->rowHeight(0), h1 = grdMatrix->rowHeight(1);
    for (int c = 1; c < FTable.ColCount(); ++c) {
        // An upright text needs its width as height. Row 1 adds 20 pixels more than row 0 for the
        // icon below the text: a text 100 pixels wide asks for 106 in row 0 and 126 in row 1.
        // These margins belong with the offsets in DrawHeader and have to change with them.
        h0 = std::max(h0, fm.horizontalAdvance(FTable.Cell(c, 0)) + 6);
        h1 = std::max(h1, fm.horizontalAdvance(FTable.Cell(c, 1)) + 26);
    }
    grdMatrix->setRowHeight(0, h0);
    grdMatrix->setRowHeight(1, h1);
    int w0 = grdMatrix->ColWidths(0), w1 = grdMatrix->ColWidths(1);
    for (int r = 1; r < FTable.RowCount(); ++r) {
        // Column 0 also carries an icon, to the left of its level text, so it gets the same extra
        // 20 pixels over column 1.
        w0 = std::max(w0, fm.horizontalAdvance(FTable.Cell(0, r)) + 26);
        w1 = std::max(w1, fm.horizontalAdvance(FTable.Cell(1, r)) + 6);
    }
    grdMatrix->SetColWidths(0, w0);
    grdMatrix->SetColWidths(1, w1);
}

// Paints one heading cell in one of three ways: level text with room for an icon in column 0 from
// row 1 down, upright text in rows 0 and 1 from column 1 on, and plain level text for the corner
// and the rest of column 1.
void TfrmMatrix::DrawHeader(int col, int row, QPainter* painter, const QRect& rect)
{
    const QString text = grdMatrix->Cells(col, row);
    const int code = int(grdMatrix->Objects(col, row));
    painter->save();
    painter->fillRect(rect, palette().button());
    painter->setPen(palette().buttonText().color());
    if (col == 0 && row >= 1) {
        painter->drawText(rect.adjusted(20, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
        if (code > 0)
            MainImage(code).paint(painter, QRect(rect.left() + 2, rect.top(), 16, 16));
    } else if (row <= 1 && col >= 1) {
        const int bottom = row == 0 ? rect.bottom() - 2 : rect.bottom() - 22;
        // The origin moves to the start of the baseline and the text then runs upwards. Adding the
        // ascent puts the tops of the letters 2 pixels from the left edge: with left 100 and
        // ascent 12 the baseline is at 114. With bottom 200, the text of row 1 starts at 178 and
        // its icon's top is at 180.
        painter->translate(rect.left() + 2 + painter->fontMetrics().ascent(), bottom);
        painter->rotate(-90);
        painter->drawText(0, 0, text);
        // The icon is placed in the coordinates of rect, so the rotation has to be undone first.
        painter->resetTransform();
        if (row == 1 && code > 0)
            MainImage(code).paint(painter, QRect(rect.left() + 1, rect.bottom() - 20, 16, 16));
    } else {
        painter->drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    }
    painter->restore();
}

void TfrmMatrix::MergeMenu(bool active)
{
    if (frmMain)
        frmMain->MergeChildMenu(mnuObject, active);
}

// Asks for the target file, settles which workbook to start from and writes FTable to it without
// querying again. An empty answer to the file dialog ends it before anything is touched.
void TfrmMatrix::actExcelExecute()
{
    QString folder = zqOption.ExcelDir;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString target = AskFileName(this, QStringLiteral("Excel导出"), ExcelNameFilters(), true,
                                       UniqueFileName(folder + QStringLiteral("MATRIX") + zqOption.ExcelExt.toLower()));
    if (target.isEmpty())
        return;
    // Zero is what the writer gets below when there are no page blocks, so an option of 0 or less
    // is raised to 1.
    const int R = std::max(zqOption.ExcelMatrixRow, 1), C = std::max(zqOption.ExcelMatrixCol, 1);
    // Into the chosen workbook when it exists; else on the template (the name with the target's
    // extension first), in page blocks; else a new workbook.
    QString templateFile;
    bool blocks = false;
    if (QFileInfo::exists(target)) {
        templateFile = target;
    } else {
        // Without a template set in the options, the search starts from the target's own path.
        templateFile =
            FindExcelTemplate(TemplatePath(zqOption.ExcelFormMatrix.isEmpty() ? target : zqOption.ExcelFormMatrix), target);
        blocks = !templateFile.isEmpty();
    }
    TWaitCursor wait(kSQLWait);
    const auto restore = qScopeGuard([] {
        if (frmMain)
            frmMain->SetDefMessage();
    });
    // Checked before the writer begins, so a folder that cannot be made ends the export with no
    // workbook started.
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        throw EzqError(QStringLiteral("无法创建文件夹 %1。").arg(QFileInfo(target).absolutePath()));
    std::unique_ptr<zq::TWorkbookWriter> book = zq::CreateWorkbookWriter();
    book->Begin(target, templateFile, QString(), true);
    const bool complete = WriteMatrixWorkbook(*book, FTable, pagMatrix->tabText(pagMatrix->currentIndex()),
                                              blocks ? R : 0, blocks ? C : 0, [](int row, int rows) {
                                                  // Esc and the progress message are handled only at
                                                  // rows 0, 256, 512 and so on; the rows between go
                                                  // straight on. Returning false stops the writing.
                                                  if ((row & 255) != 0)
                                                      return true;
                                                  if (EscPressed())
                                                      return false;
                                                  if (frmMain)
                                                      frmMain->SetLoopMessage(row + 1, rows);
                                                  return true;
                                              });
    // Saved even when Esc stopped the writing; the closing message then says the file is partial.
    book->Save();
    // The folder is remembered only after Save came back without an error, and with its final
    // slash, so the next export adds none.
    zqOption.ExcelDir = QFileInfo(target).absolutePath() + QLatin1Char('/');
    if (complete)
        MsgBox(QStringLiteral("文件已经被输出。"), MB_ICONINFORMATION);
    else
        MsgBox(QStringLiteral("处理已中断：文件只含有已经输出的部分。"), MB_ICONWARNING);
}

// Puts the whole table on the clipboard, separated by commas when PasteColumn is 1 and by tabs
// otherwise. The question appears only if the options ask for it, and its box writes straight into
// comma.
void TfrmMatrix::actCopyExecute()
{
    bool comma = zqOption.PasteColumn == 1;
    if (zqOption.PasteDialog) {
        const TCheckList checks{{QStringLiteral("用逗号区分开(未被核对时，用横线区分开)"), &comma}};
        if (MsgDlgChecks(QStringLiteral("将结果拷贝到剪贴板上吗？　　　　　　　　　　"), MB_ICONQUESTION | MB_YESNO,
                         checks) != IDYES)
            return;
    }
    // Stored only past the question, so any answer but Yes leaves both the option and the
    // clipboard as they were.
    zqOption.PasteColumn = comma ? 1 : 0;
    QApplication::clipboard()->setText(FTable.Text(comma ? QLatin1Char(',') : QLatin1Char('\t')));
    MsgBox(QStringLiteral("已经输出到剪贴板。"), MB_ICONINFORMATION);
    if (frmMain)
        frmMain->SetDefMessage();
}

void TfrmMatrix::LoadFormSettings()
{
    TzqRegistry reg;
    if (!reg.OpenKey(kSettingsKey, true))
        return;
    // A missing value reads as -1, so one absent or non-positive number is enough to ignore the
    // pair.
    const QSize size(reg.GetInteger(QStringLiteral("Width"), -1), reg.GetInteger(QStringLiteral("Height"), -1));
    if (size.width() > 0 && size.height() > 0)
        FSavedSize = size;
}

void TfrmMatrix::SaveFormSettings()
{
    TzqRegistry reg;
    if (reg.OpenKey(kSettingsKey, true))
        SaveWindowSize(reg);
}

#include "moc_fmatrix.cpp"
