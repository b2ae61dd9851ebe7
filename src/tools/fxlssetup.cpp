/*
 * Edits report definitions, one .def file and one tab each, in a form of header fields and three
 * grids of row, column and item. ListReportDefinitions matches the tabs to the files and has
 * LoadReportDefinition fill the form; FormDefinition reads the form back and SaveReportDefinition
 * checks and writes it. FShownTab is the tab whose content the form holds, FChanged tells of
 * unsaved edits, and FSwitching mutes the tab signal while code selects. Below its items a grid
 * keeps an empty entry row, which loading, typing and the row actions all count on.
 */
#include "tools/fxlssetup.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqdoc.h"
#include "app/zqhhelp.h"
#include "app/zqimages.h"
#include "app/zqmainframe.h"
#include "app/zqplacement.h"
#include "controls/zqgrid.h"
#include "controls/zqstdctl.h"
#include "controls/zqtabstrip.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "frames/fxlssql.h"
#include "objects/zqxlsreport.h"
#include "tools/foption.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString kXlsSetupLayoutKey = kRegRoot + QStringLiteral("\\GUI\\XLSSETUP");
// Value name prefixes for the column widths, in the order of the grids array. Column 2 of the
// first grid is stored as HEADER2, column 2 of the second as BODY12.
const char* const kGridValueNames[3] = {"HEADER", "BODY1", "BODY2"};

QString ReportFolder()
{
    return DataFolder + QStringLiteral("xlsdef/");
}

// Handed to qScopeGuard by the save, the delete and ShowWindow, so the menus are refreshed however
// those end.
void RefreshReportMenus()
{
    if (frmMain)
        frmMain->SetReportList();
}

} // namespace

// Builds the form with no definition loaded; ShowWindow calls ListReportDefinitions afterwards.
// The three grids and their toolbars come from one loop, with the arrays below giving names and
// captions by index.
TfrmXLSSetup::TfrmXLSSetup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmXLSSetup"));
    setWindowTitle(QStringLiteral("报表定义"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint);
    SetHelpContext(this, 50500);
    setWindowIcon(MainImages().value(44));
    resize(760, 560);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    tolCmd = new QToolBar(this);
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto action = [](QToolBar* bar, const char* name, const QString& caption, const QString& hint) {
        QAction* a = bar->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint);
        a->setStatusTip(hint);
        return a;
    };
    actOk = action(tolCmd, "actOk", QStringLiteral("登录(&C)"), QStringLiteral("登录报告定义。"));
    actAdd = action(tolCmd, "actAdd", QStringLiteral("追加(&A)"), QStringLiteral("追加报告。"));
    actDelete = action(tolCmd, "actDelete", QStringLiteral("删除(&D)"), QStringLiteral("删除报告。"));
    actRefresh = action(tolCmd, "actRefresh", QStringLiteral("返回(&R)"), QStringLiteral("返回到编辑前的状态。"));
    actExit = action(tolCmd, "actExit", QStringLiteral("退出(&X)"), QStringLiteral("中止编辑，关闭画面。"));
    layout->addWidget(tolCmd);

    tabReport = new TzqTabStrip(this);
    tabReport->setObjectName(QStringLiteral("tabReport"));
    layout->addWidget(tabReport);
    auto* page = new QWidget(this);
    layout->addWidget(page, 1);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(4, 4, 4, 4);

    auto* pnlHeader = new QGridLayout;
    const auto label = [page](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, page);
        l->setBuddy(buddy);
        return l;
    };
    txtName = new TzqStrEdit(page);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtXlsFile = new TzqStrEdit(page);
    txtXlsFile->setObjectName(QStringLiteral("txtXlsFile"));
    btnXLSFile = new QToolButton(page);
    btnXLSFile->setObjectName(QStringLiteral("btnXLSFile"));
    btnXLSFile->setText(QStringLiteral("…"));
    txtBodyTop = new TzqNumEdit(page);
    txtBodyTop->setObjectName(QStringLiteral("txtBodyTop"));
    txtBodyCount = new TzqNumEdit(page);
    txtBodyCount->setObjectName(QStringLiteral("txtBodyCount"));
    cmbDataType = new TzqComboBox(page);
    cmbDataType->setObjectName(QStringLiteral("cmbDataType"));
    cmbDataType->setEditable(false);
    rdoOutputType = new TzqRadioGroup(QStringLiteral("多个数据输出时"), {QStringLiteral("其他文件"), QStringLiteral("其他工作表")}, page);
    rdoOutputType->setObjectName(QStringLiteral("rdoOutputType"));
    pnlHeader->addWidget(label(QStringLiteral("Excel定义名"), txtName), 0, 0);
    pnlHeader->addWidget(txtName, 0, 1);
    pnlHeader->addWidget(label(QStringLiteral("定义类型"), cmbDataType), 0, 2);
    pnlHeader->addWidget(cmbDataType, 0, 3);
    pnlHeader->addWidget(rdoOutputType, 0, 4, 3, 1);
    auto* file = new QHBoxLayout;
    file->addWidget(txtXlsFile, 1);
    file->addWidget(btnXLSFile);
    pnlHeader->addWidget(label(QStringLiteral("From文件"), txtXlsFile), 1, 0);
    pnlHeader->addLayout(file, 1, 1, 1, 3);
    pnlHeader->addWidget(label(QStringLiteral("明细开始位置"), txtBodyTop), 2, 0);
    pnlHeader->addWidget(txtBodyTop, 2, 1);
    pnlHeader->addWidget(label(QStringLiteral("明细行数"), txtBodyCount), 2, 2);
    pnlHeader->addWidget(txtBodyCount, 2, 3);
    pnlHeader->setColumnStretch(1, 1);
    pnlHeader->setColumnStretch(3, 1);
    pageLayout->addLayout(pnlHeader);

    // The header group takes the left half, the two bodies the right half one above the other.
    auto* groups = new QHBoxLayout;
    auto* pnlBody = new QVBoxLayout;
    const QString captions[3] = {QStringLiteral(" 标题部 "), QStringLiteral(" 明细部1 "), QStringLiteral(" 明细部2 ")};
    const char* const gridNames[3] = {"grdHeaderCol", "grdBodyCol1", "grdBodyCol2"};
    const char* const groupNames[3] = {"grpHeader", "grpBody1", "grpBody2"};
    // The order has to match raAdd, raDelete, raUp and raDown, because the loop index is cast to
    // TRowAction and UpdateActions looks the actions up by those values.
    const char* const actionNames[4] = {"Add", "Delete", "Up", "Down"};
    const char* const actionPrefix[3] = {"actHeader", "actBody1", "actBody2"};
    const QString actionCaptions[4] = {QStringLiteral("追加"), QStringLiteral("删除"), QStringLiteral("向上移动"),
                                       QStringLiteral("向下移动")};
    for (int g = 0; g < 3; ++g) {
        auto* group = new QGroupBox(captions[g], page);
        group->setObjectName(QLatin1String(groupNames[g]));
        auto* box = new QVBoxLayout(group);
        box->setContentsMargins(2, 2, 2, 2);
        auto* bar = new QToolBar(group);
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        for (int a = 0; a < 4; ++a) {
            const QByteArray name = QByteArray(actionPrefix[g]) + actionNames[a];
            rowActions[g][a] = action(bar, name.constData(), actionCaptions[a], actionCaptions[a]);
            // g and a are captured by value: the loop has ended long before an action is
            // triggered.
            connect(rowActions[g][a], &QAction::triggered, this,
                    [this, g, a] { Guarded([&] { RowAction(TReportGrid(g), TRowAction(a)); }); });
        }
        box->addWidget(bar);
        auto* grid = new TzqStringGrid(group);
        grids[g] = grid;
        grid->setObjectName(QLatin1String(gridNames[g]));
        grid->SetColCount(3);
        grid->SetFixedCols(0);
        grid->SetFixedRows(1);
        // Row 0 is the header and row 1 the entry row, so a grid without items has two rows.
        grid->SetRowCount(2);
        grid->SetHeader({QStringLiteral("行"), QStringLiteral("位"), QStringLiteral("显示项目")});
        grid->SetOptions(goEditing | goTabs | goColSizing);
        grid->SetColWidths(0, 50);
        grid->SetColWidths(1, 50);
        grid->SetColWidths(2, g == rgHeader ? 156 : 153);
        box->addWidget(grid, 1);
        // Column 2 offers the items of the chosen data type for this grid. The list is asked for
        // at the time of use, so it follows a change of cmbDataType.
        connect(grid, &TzqStringGrid::OnGetPickListitems, this, [this, g](int col, int, QStringList& items) {
            if (col == 2)
                items = ReportItemCaptions(cmbDataType->currentIndex(), TReportGrid(g));
        });
        // Typing into the last row turns it into an item and adds a new entry row: in an empty
        // grid of 2 rows, text in row 1 makes it 3. Blank text adds none.
        connect(grid, &TzqStringGrid::OnSetEditText, this, [this, grid](int, int row, const QString& value) {
            // An entry row always remains below the items.
            if (row == grid->RowCount() - 1 && !value.trimmed().isEmpty())
                grid->SetRowCount(grid->RowCount() + 1);
            OnChange();
        });
        // What the row actions may do depends on the cursor row, so each move of the cursor
        // updates them.
        connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateActions(); });
        if (g == rgHeader) {
            groups->addWidget(group, 1);
        } else {
            pnlBody->addWidget(group, 1);
        }
    }
    groups->addLayout(pnlBody, 1);
    pageLayout->addLayout(groups, 1);

    // The casts give the braced list one element type; with two different control classes the
    // range could not be deduced.
    for (QLineEdit* e : {static_cast<QLineEdit*>(txtName), static_cast<QLineEdit*>(txtXlsFile),
                         static_cast<QLineEdit*>(txtBodyTop), static_cast<QLineEdit*>(txtBodyCount)})
        connect(e, &QLineEdit::textChanged, this, &TfrmXLSSetup::OnChange);
    connect(rdoOutputType, &TzqRadioGroup::Click, this, &TfrmXLSSetup::OnChange);
    // activated is sent for a choice by the user, not for setCurrentIndex, which is why
    // LoadReportDefinition calls cmbDataTypeSelect itself.
    connect(cmbDataType, &QComboBox::activated, this, [this] { Guarded([this] { cmbDataTypeSelect(); }); });
    // SelectTab and ListReportDefinitions move tabs with FSwitching set; without the test they
    // would ask about unsaved changes or load a definition in the middle of their work.
    connect(tabReport, &TzqTabStrip::currentChanged, this, [this](int index) {
        if (!FSwitching)
            Guarded([&] { tabReportChange(index); });
    });
    connect(btnXLSFile, &QToolButton::clicked, this, [this] { Guarded([this] { btnXLSFileClick(); }); });
    // A refused save leaves before the list is read again, so the form keeps its input. After a
    // good save the tabs follow the files, including a new or renamed one.
    connect(actOk, &QAction::triggered, this, [this] {
        Guarded([this] {
            SaveReportDefinition();
            ListReportDefinitions();
        });
    });
    connect(actAdd, &QAction::triggered, this, [this] {
        Guarded([this] {
            // A tab without a caption has no file behind it, so LoadReportDefinition leaves the
            // form empty for it. FChanged is set after that call because loading resets it; it
            // enables actOk and keeps actAdd and actDelete off until this definition is saved or
            // dropped.
            SelectTab(tabReport->addTab(QString()));
            LoadReportDefinition();
            FChanged = true;
            UpdateActions();
        });
    });
    connect(actDelete, &QAction::triggered, this, [this] {
        Guarded([this] {
            if (tabReport->currentIndex() < 0 ||
                MsgBoxFmt(QStringLiteral("删除此%s吗？"), {QStringLiteral("Excel定义")}, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
                return;
            const QString path = ReportDefinitionFile(tabReport->tabText(tabReport->currentIndex()));
            // A file that has already disappeared is no error; the reading of the folder below
            // removes its tab.
            if (QFile::exists(path) && !QFile::remove(path))
                throw EzqError(QStringLiteral("无法删除文件“%1”。").arg(QDir::toNativeSeparators(path)));
            // Comes after the removal, so the menus are updated even when the next definition
            // cannot be read and ListReportDefinitions throws.
            const auto menus = qScopeGuard(RefreshReportMenus);
            ListReportDefinitions();
        });
    });
    // Reads the folder again instead of the one file, which also removes a tab that was added and
    // not saved.
    connect(actRefresh, &QAction::triggered, this, [this] {
        Guarded([this] {
            if (MsgBox(QStringLiteral("取消所有的变更吗？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
                ListReportDefinitions();
        });
    });
    connect(actExit, &QAction::triggered, this, &TfrmXLSSetup::reject);
    // Ctrl+PgUp and Ctrl+PgDn reach the tabs from any control.
    for (const auto& [key, step] : {std::pair(Qt::CTRL | Qt::Key_PageUp, -1), std::pair(Qt::CTRL | Qt::Key_PageDown, 1)}) {
        auto* move = new QAction(this);
        move->setShortcut(QKeySequence(key));
        addAction(move);
        // step is copied by an init capture, since it is a structured binding. The range test
        // stops at the ends: on the last of 3 tabs 2 + 1 = 3 is out of range, and without tabs -1
        // + 1 = 0 is as well.
        connect(move, &QAction::triggered, this, [this, step = step] {
            tabReport->setFocus();
            const int to = tabReport->currentIndex() + step;
            if (to >= 0 && to < tabReport->count())
                tabReport->setCurrentIndex(to);
        });
    }

    cmbDataType->addItems(ReportKindCaptions());
    // Adding items to an empty combo box selects the first one; -1 takes that back, so no data
    // type is chosen at the start.
    cmbDataType->setCurrentIndex(-1);
    for (TzqStringGrid* grid : grids) {
        grid->SetEditStyles(2, geDropList);
        grid->SetGridMode(geAccess);
    }
    UpdateActions();
}

// The layout is saved after the dialog has closed but while its object still exists, because size
// and column widths are read from it. The menu guard runs before the object is destroyed.
void TfrmXLSSetup::ShowWindow()
{
    std::unique_ptr<TfrmXLSSetup> w(new TfrmXLSSetup(frmMain));
    const auto menus = qScopeGuard(RefreshReportMenus);
    w->LoadSetupLayout();
    // A first definition that cannot be read is reported; the others stay reachable.
    Guarded([&] { w->ListReportDefinitions(); });
    ExecDialog(w.get());
    try {
        w->SaveSetupLayout();
    } catch (const std::exception&) {
        // The layout is a convenience: a settings store that refuses it loses nothing.
    }
}

void TfrmXLSSetup::showEvent(QShowEvent* e)
{
    for (QAction* a : tolCmd->actions())
        if (QWidget* button = tolCmd->widgetForAction(a))
            button->setMinimumWidth(78);
    QDialog::showEvent(e);
}

// Also reached when LoadReportDefinition fills the fields, so that method clears FChanged as one
// of its last steps.
void TfrmXLSSetup::OnChange()
{
    FChanged = true;
    UpdateActions();
}

// Adding and deleting need an unmodified form, saving and going back a modified one. Without a tab
// actAdd is off too: the empty form is then itself the new definition, and actOk stores it.
void TfrmXLSSetup::UpdateActions()
{
    const bool tab = tabReport->currentIndex() >= 0;
    actOk->setEnabled(FChanged);
    actRefresh->setEnabled(FChanged);
    actAdd->setEnabled(tab && !FChanged);
    actDelete->setEnabled(tab && !FChanged);
    for (int g = 0; g < 3; ++g) {
        const int row = grids[g]->Row();
        // The last row is the entry row and is no item. With 3 items there are 5 rows and last is
        // 4: row 3 can move up but not down, row 1 down but not up, and on row 4 all four actions
        // are off.
        const int last = grids[g]->RowCount() - 1;
        rowActions[g][raAdd]->setEnabled(row < last);
        rowActions[g][raDelete]->setEnabled(row < last);
        rowActions[g][raUp]->setEnabled(row < last && row > 1);
        rowActions[g][raDown]->setEnabled(row < last - 1);
    }
}

QStringList TfrmXLSSetup::TabCaptions() const
{
    QStringList captions;
    for (int i = 0; i < tabReport->count(); ++i)
        captions << tabReport->tabText(i);
    return captions;
}

// Selects a tab without running tabReportChange. FShownTab is read back from the strip, so it
// holds the row really selected, or -1 when there is none; loading the form is left to the caller.
void TfrmXLSSetup::SelectTab(int index)
{
    FSwitching = true;
    tabReport->setCurrentIndex(index);
    FSwitching = false;
    FShownTab = tabReport->currentIndex();
}

// Leaves the header and one empty entry row, the state LoadReportDefinition and typing start from.
void TfrmXLSSetup::ClearGrid(TzqStringGrid* grid)
{
    grid->Clear();
    grid->SetRowCount(2);
    for (int col = 0; col < 3; ++col)
        grid->SetCells(col, 1, QString());
}

// Reuses the tabs that are there: surplus ones are removed from the end, the others are renamed in
// file order, and missing ones are added. It then shows the first tab, or an empty form when the
// folder holds no definition.
void TfrmXLSSetup::ListReportDefinitions()
{
    FSwitching = true;
    const QFileInfoList files =
        QDir(ReportFolder()).entryInfoList({QStringLiteral("*.def")}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    // With 3 files and a fourth, unsaved tab, this loop removes that tab.
    while (tabReport->count() > files.size())
        tabReport->removeTab(tabReport->count() - 1);
    for (int i = 0; i < files.size(); ++i)
        if (i < tabReport->count())
            tabReport->setTabText(i, files[i].completeBaseName());
        else
            tabReport->addTab(files[i].completeBaseName());
    // Reset before LoadReportDefinition runs, since an exception from there would otherwise leave
    // the tab signal muted for good.
    FSwitching = false;
    SelectTab(tabReport->count() > 0 ? 0 : -1);
    LoadReportDefinition();
}

// Applies a change of the data type. The pick lists depend on it, so the items entered for the
// former type are cleared. Choosing the same type again returns at the top and keeps them.
void TfrmXLSSetup::cmbDataTypeSelect()
{
    if (!cmbDataType->IsChanged())
        return;
    FChanged = true;
    for (TzqStringGrid* grid : grids)
        ClearGrid(grid);
    // Makes this type the one that the next IsChanged compares with.
    cmbDataType->Save();
    const int kind = cmbDataType->currentIndex();
    // A name is proposed just for an empty name field; what the user or LoadReportDefinition has
    // put there stays.
    if (kind >= 0 && txtName->text().trimmed().isEmpty())
        txtName->setText(ProposeReportName(cmbDataType->currentText(), TabCaptions()));
    // The output choice is open from the second data type on; it is off for index 0 and for no
    // type (-1).
    rdoOutputType->setEnabled(kind > 0);
    UpdateActions();
}

// Empties the form first and then fills it from the file of the current tab. No tab, or one
// without a caption, ends with the empty form.
void TfrmXLSSetup::LoadReportDefinition()
{
    FShownTab = tabReport->currentIndex();
    txtName->clear();
    txtXlsFile->clear();
    txtBodyTop->setText(QStringLiteral("0"));
    txtBodyCount->setText(QStringLiteral("0"));
    rdoOutputType->SetItemIndex(0);
    cmbDataType->setCurrentIndex(-1);
    cmbDataTypeSelect();
    // Needed besides the call above, which returns early and clears nothing when no data type was
    // chosen before either.
    for (TzqStringGrid* grid : grids)
        ClearGrid(grid);
    // An empty form holds nothing to save, also when the file below cannot be read.
    FChanged = false;
    UpdateActions();
    const QString caption = FShownTab >= 0 ? tabReport->tabText(FShownTab) : QString();
    if (!caption.isEmpty()) {
        TReportDefinition def;
        try {
            ReadReportDefinition(ReportDefinitionFile(caption), def);
        } catch (const EZQDocFormat&) {
            MsgBox(QStringLiteral("不能识别指定文件的格式。"), MB_ICONERROR);
            Abort();
        }
        // Must come before cmbDataTypeSelect, which would propose a name of its own for an empty
        // field.
        txtName->setText(caption);
        txtXlsFile->setText(def.XlsFile);
        txtBodyTop->setText(QString::number(def.BodyTop));
        txtBodyCount->setText(QString::number(def.BodyCount));
        rdoOutputType->SetItemIndex(def.OutputType);
        cmbDataType->setCurrentIndex(def.Kind);
        // Clears the grids when the type changes, so the rows can be filled in only after it.
        cmbDataTypeSelect();
        for (int g = 0; g < 3; ++g) {
            TzqStringGrid* grid = grids[g];
            // One row for the header and one for the entry row: 3 items give 5 rows, with item i
            // in row i + 1 and row 4 left empty.
            grid->SetRowCount(int(def.Rows[g].size()) + 2);
            for (int i = 0; i < def.Rows[g].size(); ++i) {
                grid->SetCells(0, i + 1, def.Rows[g][i].Row);
                grid->SetCells(1, i + 1, def.Rows[g][i].Col);
                grid->SetCells(2, i + 1, def.Rows[g][i].Item);
            }
            for (int col = 0; col < 3; ++col)
                grid->SetCells(col, grid->RowCount() - 1, QString());
            grid->SetRow(1);
        }
    }
    // Repeated here because cmbDataTypeSelect skips this when the type did not change.
    rdoOutputType->setEnabled(cmbDataType->currentIndex() > 0);
    // The recorded name tells SaveReportDefinition later whether it has to deal with a rename; for
    // a new definition it is empty.
    txtName->Save();
    FChanged = false;
    UpdateActions();
}

// Takes the grid rows over without filtering, so index i in Rows[g] is always grid row i + 1.
// CheckReportDefinition needs this to find the cell of a problem.
TReportDefinition TfrmXLSSetup::FormDefinition() const
{
    TReportDefinition def;
    def.XlsFile = txtXlsFile->text();
    def.BodyTop = txtBodyTop->ValueInt();
    def.BodyCount = txtBodyCount->ValueInt();
    def.OutputType = rdoOutputType->ItemIndex();
    def.Kind = cmbDataType->currentIndex();
    for (int g = 0; g < 3; ++g)
        for (int row = 1; row < grids[g]->RowCount(); ++row)
            def.Rows[g].append({grids[g]->Cells(0, row), grids[g]->Cells(1, row), grids[g]->Cells(2, row)});
    return def;
}

// Checks the form in two steps: the free function of the same name judges the content, then the
// name is tested as a file name and against the other tabs.
void TfrmXLSSetup::CheckReportDefinition()
{
    using P = TReportDefProblem;
    const P problem = ::CheckReportDefinition(FormDefinition(), txtName->text());
    switch (problem.Where) {
    case P::None:
        break;
    case P::Kind:
        // The refusing cases have no break: they count on RefuseInput to leave by an exception and
        // not return.
        RefuseInput(cmbDataType, QStringLiteral("请输入定义类型。"));
    case P::Name:
        RefuseInput(txtName, QStringLiteral("请输入Excel定义名。"));
    case P::BodyTop:
        RefuseInput(txtBodyTop, QStringLiteral("指定行无效。"));
    case P::BodyCount:
        RefuseInput(txtBodyCount, QStringLiteral("指定行无效。"));
    case P::GridRow:
    case P::GridCol: {
        TzqStringGrid* grid = grids[problem.Grid];
        const bool row = problem.Where == P::GridRow;
        // Moves to the faulty cell before refusing. A GridCol problem at index 2 leads to column
        // 1, row 3, as row 0 is the header.
        grid->FocusCell(row ? 0 : 1, problem.Index + 1);
        RefuseInput(grid, row ? QStringLiteral("指定行无效。") : QStringLiteral("所指定的位无效。"));
    }
    }
    const QString name = txtName->text().trimmed();
    // The name becomes a file name: it may name no other folder and no hidden file.
    if (!IsDocumentName(name))
        RefuseInput(txtName, QStringLiteral("请输入不含 / \\ : * ? \" < > | 且不以 . 开头的Excel定义名。"));
    // The shown tab is skipped so that a definition can keep its name. Case is ignored because
    // names that differ in case alone can denote one file.
    for (int i = 0; i < tabReport->count(); ++i)
        if (i != FShownTab && tabReport->tabText(i).compare(name, Qt::CaseInsensitive) == 0)
            RefuseInput(txtName, QStringLiteral("相同的Excel定义名已经存在。"));
}

// Writes the new file before it removes the old one of a rename, so a failed write leaves the
// earlier definition in place.
void TfrmXLSSetup::SaveReportDefinition()
{
    CheckReportDefinition();
    const QString name = txtName->text().trimmed();
    if (!QDir().mkpath(ReportFolder()))
        throw EzqError(QStringLiteral("无法创建文件夹“%1”。").arg(QDir::toNativeSeparators(ReportFolder())));
    const QString path = ReportDefinitionFile(name);
    // Set up before the write, so the menus are also refreshed when the new file is there but the
    // old one cannot be removed.
    const auto menus = qScopeGuard(RefreshReportMenus);
    ReportDefinitionDocument(FormDefinition()).Save(path);
    // The name as it was last loaded or saved. It is empty for a new definition, which has no old
    // file to remove.
    const QString loaded = txtName->SaveValue().trimmed();
    if (txtName->IsChanged() && !loaded.isEmpty()) {
        // A rename: the old file goes, unless the new name denotes that very file.
        const QString old = ReportDefinitionFile(loaded);
        // Renaming Sales to SALES on a file system that ignores case gives two names for one file;
        // without the comparison the definition just saved would be deleted.
        if (QFileInfo::exists(old) && QFileInfo(old) != QFileInfo(path) && !QFile::remove(old))
            throw EzqError(QStringLiteral("无法删除文件“%1”。").arg(QDir::toNativeSeparators(old)));
    }
    // The saved name becomes the recorded one, so saving again is not taken for another rename.
    txtName->Save();
    FChanged = false;
    UpdateActions();
}

// The strip has already switched when this runs, while the form still holds FShownTab. No loads
// the new tab and drops the edits; Cancel and Yes first go back to the edited tab.
void TfrmXLSSetup::tabReportChange(int index)
{
    if (index == FShownTab)
        return;
    if (FChanged) {
        const int answer = MsgBox(QStringLiteral("当前信息已被更改，保存该变更吗？"), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer != IDNO) {
            // Has to come before the save: if the save is refused, the tab and the form still
            // belong together.
            SelectTab(FShownTab);
            if (answer == IDYES) {
                SaveReportDefinition();
                ListReportDefinitions();
            }
            return;
        }
    }
    LoadReportDefinition();
}

void TfrmXLSSetup::btnXLSFileClick()
{
    // The dialog starts at the file already entered, or in the folder of the definitions when the
    // field is empty.
    const QString start = txtXlsFile->text().isEmpty() ? ReportFolder() : ReportTemplateFile(txtXlsFile->text());
    const QString file =
        OpenFileDialog(this, QStringLiteral("Form 文件的选择"), start, ExcelNameFilters().join(QStringLiteral(";;")));
    if (!file.isEmpty())
        txtXlsFile->setText(file);
}

// Works on the cursor row and repeats the limits of UpdateActions, so a call that comes while its
// action should be off changes nothing.
void TfrmXLSSetup::RowAction(TReportGrid g, TRowAction action)
{
    TzqStringGrid* grid = grids[g];
    const int row = grid->Row();
    const int last = grid->RowCount() - 1;
    switch (action) {
    case raAdd:
        // On the entry row there is nothing to insert before, as typing there adds a row by
        // itself.
        if (row >= last)
            return;
        grid->InsertRow(row);
        grid->SetRow(row);
        break;
    case raDelete:
        if (row >= last)
            return;
        grid->DeleteRow(row);
        break;
    case raUp:
        // Row 1 is the first item; moving it up would swap it with the header.
        if (row >= last || row <= 1)
            return;
        grid->MoveRow(row, row - 1);
        break;
    case raDown:
        // The last item stops here, or it would change places with the entry row. With 5 rows, row
        // 2 can move down and row 3 cannot.
        if (row >= last - 1)
            return;
        grid->MoveRow(row, row + 1);
        break;
    }
    grid->scrollTo(grid->currentIndex());
    OnChange();
}

// Returns whether the window may close; accepted tells that the edits were saved on the way. Edit
// mode is ended before FChanged is read, so text still in a cell editor is not overlooked.
bool TfrmXLSSetup::FormCloseQuery(bool& accepted)
{
    accepted = false;
    // The cell being edited counts as entered.
    for (TzqStringGrid* grid : grids)
        if (grid->EditorMode())
            grid->SetEditorMode(false);
    if (!FChanged)
        return true;
    const int answer = MsgBox(QStringLiteral("当前信息已被更改，保存该变更吗？"), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES) {
        SaveReportDefinition();
        accepted = true;
    }
    return true;
}

// Esc, the close button and actExit all come through here. A refused save leaves close false and
// the window open; a good one ends the dialog as accepted, so its result tells a save from a plain
// exit.
void TfrmXLSSetup::reject()
{
    bool close = false;
    bool accepted = false;
    Guarded([&] { close = FormCloseQuery(accepted); });
    if (close)
        accepted ? QDialog::accept() : QDialog::reject();
}

// Without a stored key, as on the first run, the size and widths set in the constructor stay.
void TfrmXLSSetup::LoadSetupLayout()
{
    TzqRegistry& reg = *AppRegistry;
    if (!reg.OpenKey(kXlsSetupLayoutKey, false))
        return;
    TCloseKeyAtEnd closer(reg);
    LoadPlacement(this, reg, ppPosition | ppSize);
    // The current width is the default, so a value that is not stored leaves its column as it is.
    for (int g = 0; g < 3; ++g)
        for (int col = 0; col < 3; ++col)
            grids[g]->SetColWidths(
                col, reg.GetInteger(QLatin1String(kGridValueNames[g]) + QString::number(col), grids[g]->ColWidths(col)));
}

// Opens the key with true where loading passes false, and uses the same value names as
// LoadSetupLayout; a change to one of the two methods has to be made in the other.
void TfrmXLSSetup::SaveSetupLayout()
{
    TzqRegistry& reg = *AppRegistry;
    if (!reg.OpenKey(kXlsSetupLayoutKey, true))
        return;
    TCloseKeyAtEnd closer(reg);
    SavePlacement(this, reg, ppPosition | ppSize | ppNormalOnly);
    for (int g = 0; g < 3; ++g)
        for (int col = 0; col < 3; ++col)
            reg.WriteInteger(QLatin1String(kGridValueNames[g]) + QString::number(col), grids[g]->ColWidths(col));
}

#include "moc_fxlssetup.cpp"
