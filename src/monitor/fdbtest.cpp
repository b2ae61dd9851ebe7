/*
 * Builds the load test window and drives one TLoadTestRun from it. A start checks the grid and the
 * settings, copies them into a TLoadTestSettings and hands that to the run, whose signals come
 * back to move the progress bar, add chart points and give the inputs back. UpdateActions works
 * out the enabled state from the command grid, this window's run and a run active elsewhere, so a
 * change to one of these has to be followed by a call to it. The grid keeps an empty last row for
 * typing, and NumberRows must follow a change of its rows. Closing takes two steps while worker
 * sessions are alive: CloseQuery refuses and sets FCloseWhenEnded, and WorkersEnded then closes
 * the window.
 */
#include "monitor/fdbtest.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "controls/zqlistview.h"
#include "controls/zqgrid.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "controls/zqtoolbar.h"
#include "core/zqoption.h"
#include "core/zqrunner.h"
#include "core/zqtextfile.h"
#include "frames/fmemo.h"
#include "frames/zqlistout.h"
#include "monitor/zqdbtest.h"
#include "monitor/zqdbtestrun.h"
#include "monitor/zqloadchart.h"
#include "platform/workbook.h"
#include "platform/zqdb.h"
#include "platform/zqmodule.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmDBTest* TfrmDBTest::ShowWindow(TzqSession* AOwner)
{
    return new TfrmDBTest(AOwner);
}

TfrmDBTest::TfrmDBTest(TzqSession* AOwner) : TzqListForm(AOwner, QStringLiteral("DB负荷测试"), QStringLiteral("DBTEST"))
{
    // Stands before anything is created here, so if it aborts there is no run or query of this
    // window to undo.
    AbortIfOpen<TfrmDBTest>(windowTitle(), OwnerForm());
    setObjectName(QStringLiteral("frmDBTest"));
    SetHelpContext(this, 30100);
    qryStat = CreateQuery();
    FRun = new TLoadTestRun(this, windowTitle());
    // The run asks for the wait total through this callback and needs to know nothing of the
    // window's query. The callback holds this window, so the run must not outlive it.
    FRun->TotalWaits = [this] { return GetTotalWait(); };

    actExec = NewWindowAction(this, "actExec", QStringLiteral("执行(&E)"), frmMain->imgMain.value(28),
                              QStringLiteral("执行|解析输入的SQL语句。"), TActionKeys::Mnemonic);
    actExit = NewWindowAction(this, "actExit", QStringLiteral("退出(&X)"), frmMain->imgMain.value(42),
                              QStringLiteral("退出|关闭当前画面。"), TActionKeys::Mnemonic);
    mnuOutputScript = new QAction(QStringLiteral("执行命令的脚本输出(&S)"), this);
    mnuOutputScript->setObjectName(QStringLiteral("mnuOutputScript"));
    mnuOutputExcel = new QAction(QStringLiteral("执行结果的EXCEL输出(&R)"), this);
    mnuOutputExcel->setObjectName(QStringLiteral("mnuOutputExcel"));
    tolCmd = NewCommandBar(this, {actExec});
    auto* popOutput = new QMenu(this);
    popOutput->addAction(mnuOutputScript);
    popOutput->addAction(mnuOutputExcel);
    auto* actOutput = NewWindowAction(this, "actOutput", QStringLiteral("导出(&O)"), frmMain->imgMain.value(36),
                                      QStringLiteral("导出执行命令或者是执行结果。|导出执行命令或者是执行结果。"),
                                      TActionKeys::Mnemonic);
    // actOutput has no output of its own: triggering it opens this button's menu, where the two
    // outputs are.
    btnOutput = AddMenuButton(tolCmd, actOutput, popOutput);
    tolCmd->addAction(actExit);
    tolCmd->addSeparator();
    tolCmd->addWidget(pnlDBName);

    pagDBTest = new QTabWidget(this);
    pagDBTest->setObjectName(QStringLiteral("pagDBTest"));
    // Both pages have to exist before the options are written and the signals connected, because
    // the code below uses the controls they create without a check.
    CreateSettingPage();
    CreateResultPage();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tolCmd);
    layout->addWidget(pagDBTest, 1);
    resize(760, 520);

    // The settings from the option record.
    txtSesCount->SetValueInt(DBTestOption.Session);
    spnTime->setValue(DBTestOption.SpanTime);
    // The option record holds no separate choice: a user id that is more than blanks means the
    // other user. A stored id of two spaces comes back as the current user, and neither id nor
    // password is put into the fields.
    const bool otherUser = !TrimBlanks(DBTestOption.UserId).isEmpty();
    (otherUser ? rdoOtherUser : rdoCurrentUser)->setChecked(true);
    if (otherUser) {
        txtUserID->setText(DBTestOption.UserId);
        txtPassword->setText(DBTestOption.Password);
    }
    chkError->setChecked(DBTestOption.Error);
    // Needed besides the toggled signal: rdoCurrentUser starts unchecked, so choosing the other
    // user above changes nothing on it and sends no signal, and the state of the user fields would
    // not be set.
    rdoUserIDClick();

    connect(actExec, &QAction::triggered, this, [this] { Guarded([this] { actExecExecute(); }); });
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    connect(actOutput, &QAction::triggered, this, [this] { btnOutput->showMenu(); });
    connect(mnuOutputScript, &QAction::triggered, this, [this] { Guarded([this] { mnuOutputScriptClick(); }); });
    connect(mnuOutputExcel, &QAction::triggered, this, [this] { Guarded([this] { mnuOutputExcelClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { Guarded([this] { btnCancelClick(); }); });
    connect(FRun, &TLoadTestRun::Progress, this, &TfrmDBTest::ShowProgress);
    connect(FRun, &TLoadTestRun::PointAdded, this, &TfrmDBTest::AddPoint);
    // The inputs are given back before the message, so the window behind the box is already usable
    // in its state.
    connect(FRun, &TLoadTestRun::FirstError, this, [this](const QString& text) {
        SetRunning(false);
        MsgBox(text, MB_OK | MB_ICONERROR);
    });
    // The statistics are read after the inputs are released, and under Guarded, so a failure while
    // reading them does not leave the window locked.
    connect(FRun, &TLoadTestRun::RunFinished, this, [this] {
        SetRunning(false);
        Guarded([this] { ShowSystemStats(); });
    });
    connect(FRun, &TLoadTestRun::WorkersEnded, this, &TfrmDBTest::WorkersEnded);
    // Enabled state follows the grid and the run, as often as either changes; another window's
    // run disables the start here.
    connect(grdCommand, &TzqStringGrid::OnSetEditText, this, &TfrmDBTest::UpdateActions);
    // A run here also decides whether the other load test windows may start.
    connect(FRun, &TLoadTestRun::Progress, this, [] {
        // The windows hold no list of one another, so the main window's children are searched by
        // type. Each match asks TLoadTestRun::Active again, which is how its start button follows
        // a run it does not own.
        for (QWidget* w : frmMain->ChildWindows())
            if (auto* window = qobject_cast<TfrmDBTest*>(w))
                window->UpdateActions();
    });
    // Works the state out on a switch of windows as well, so the start button does not rest on the
    // last progress signal alone.
    frmMain->OnChildWindowActivated(this, [this](QWidget*) { UpdateActions(); });

    // Comes after both pages are built, as Reload, a virtual the base class can call, uses pnlStat
    // and splStat without a null check.
    Start(AOwner, 1, tolCmd);
    UpdateActions();
}

TfrmDBTest::~TfrmDBTest()
{
    // No worker outlives its window: the run cancels and joins them, telling this window nothing.
    disconnect(FRun, nullptr, this, nullptr);
    // Deleted here rather than left to the QObject parent. Children go in the base class
    // destructor, when the TfrmDBTest part that TotalWaits calls into no longer exists.
    delete FRun;
}

void TfrmDBTest::CreateSettingPage()
{
    // Made without a parent; addTab takes it over, so the tab widget deletes it. The result page
    // is made the same way.
    tabSetting = new QWidget;
    tabSetting->setObjectName(QStringLiteral("tabSetting"));
    pagDBTest->addTab(tabSetting, QStringLiteral("设置"));

    auto* tolRow = new QToolBar(tabSetting);
    tolRow->setObjectName(QStringLiteral("tolRow"));
    btnInsert = AddBarButton(tolRow, "btnInsert", QStringLiteral("追加行"), frmMain->imgMain.value(31));
    btnDelete = AddBarButton(tolRow, "btnDelete", QStringLiteral("删除行"), frmMain->imgMain.value(32));
    btnTrace = AddBarButton(tolRow, "btnTrace", QStringLiteral("读取脚本"), frmMain->imgMain.value(20));
    btnClear = AddBarButton(tolRow, "btnClear", QStringLiteral("删除所有行"), frmMain->imgMain.value(33));
    chkError = new QCheckBox(QStringLiteral("忽略错误"), tabSetting);
    chkError->setObjectName(QStringLiteral("chkError"));
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(0, 0, 5, 0);
    barRow->addWidget(tolRow);
    barRow->addStretch();
    barRow->addWidget(chkError);

    grdCommand = new TzqStringGrid(tabSetting);
    grdCommand->setObjectName(QStringLiteral("grdCommand"));
    // A fixed caption row and one empty row to type in. Commands therefore start at row 1, with
    // the number in column 0 and the text in column 1.
    grdCommand->SetColCount(2);
    grdCommand->SetFixedCols(1);
    grdCommand->SetFixedRows(1);
    grdCommand->SetRowCount(2);
    grdCommand->SetHeader({QStringLiteral("NO"), QStringLiteral("命令")});
    grdCommand->SetColWidths(0, 40);
    grdCommand->SetDefaultRowHeight(18);
    grdCommand->SetGridMode(geNormal);
    grdCommand->SetOptions(goTabs | goColSizing);
    grdCommand->SetEditStyles(1, geEllipsis);
    grdCommand->Clear();

    // Settings.
    pnlSettings = new QWidget(tabSetting);
    pnlSettings->setObjectName(QStringLiteral("pnlSettings"));
    auto* form = new QGridLayout(pnlSettings);
    txtSesCount = new TzqNumEdit(pnlSettings);
    txtSesCount->setObjectName(QStringLiteral("txtSesCount"));
    spnTime = new QSpinBox(pnlSettings);
    spnTime->setObjectName(QStringLiteral("spnTime"));
    // The spacing is in whole seconds, and 0 reaches the run unchanged as SpanSeconds. The session
    // count has no range here and is checked at the start instead.
    spnTime->setRange(0, 1000);
    form->addWidget(new QLabel(QStringLiteral("同时连接数"), pnlSettings), 0, 0);
    form->addWidget(txtSesCount, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("连接间隔"), pnlSettings), 1, 0);
    form->addWidget(spnTime, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("秒"), pnlSettings), 1, 2);
    auto* rdoUserID = new QGroupBox(QStringLiteral("连接用户ID "), pnlSettings);
    rdoUserID->setObjectName(QStringLiteral("rdoUserID"));
    auto* userLayout = new QGridLayout(rdoUserID);
    rdoCurrentUser = new QRadioButton(QStringLiteral("使用当前用户ID"), rdoUserID);
    rdoCurrentUser->setObjectName(QStringLiteral("rdoCurrentUser"));
    rdoOtherUser = new QRadioButton(QStringLiteral("指定用户ID"), rdoUserID);
    rdoOtherUser->setObjectName(QStringLiteral("rdoOtherUser"));
    lblUserID = new QLabel(QStringLiteral("(用户ID)"), rdoUserID);
    txtUserID = new QLineEdit(rdoUserID);
    txtUserID->setObjectName(QStringLiteral("txtUserID"));
    FitFieldToName(txtUserID);
    lblPassword = new QLabel(QStringLiteral("(密码)"), rdoUserID);
    txtPassword = new QLineEdit(rdoUserID);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    userLayout->addWidget(rdoCurrentUser, 0, 0, 1, 2);
    userLayout->addWidget(rdoOtherUser, 1, 0, 1, 2);
    userLayout->addWidget(lblUserID, 2, 0);
    userLayout->addWidget(txtUserID, 2, 1);
    userLayout->addWidget(lblPassword, 3, 0);
    userLayout->addWidget(txtPassword, 3, 1);
    form->addWidget(rdoUserID, 2, 0, 1, 3);
    form->setRowStretch(3, 1);

    auto* pnlCommand = new QWidget(tabSetting);
    auto* commandLayout = new QVBoxLayout(pnlCommand);
    commandLayout->setContentsMargins(0, 0, 0, 0);
    commandLayout->addLayout(barRow);
    commandLayout->addWidget(grdCommand, 1);
    auto* pnlTop = new QWidget(tabSetting);
    auto* topLayout = new QHBoxLayout(pnlTop);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(pnlCommand, 1);
    topLayout->addWidget(pnlSettings);

    // The run panel, hidden until the first run.
    pnlExec = new QWidget(tabSetting);
    pnlExec->setObjectName(QStringLiteral("pnlExec"));
    txtLog = new TzqMemo(pnlExec);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setReadOnly(true);
    txtLog->setMarginWidth(0, 0);
    txtLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    btnCancel = new QPushButton(QStringLiteral("中止(&A)"), pnlExec);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    pgsProc = new QProgressBar(pnlExec);
    pgsProc->setObjectName(QStringLiteral("pgsProc"));
    pgsProc->setRange(0, 100);
    auto* execLayout = new QVBoxLayout(pnlExec);
    execLayout->setContentsMargins(0, 0, 0, 0);
    execLayout->addWidget(txtLog, 1);
    auto* cancelRow = new QHBoxLayout;
    cancelRow->addWidget(pgsProc, 1);
    cancelRow->addWidget(btnCancel);
    execLayout->addLayout(cancelRow);

    splExec = new QSplitter(Qt::Vertical, tabSetting);
    splExec->setObjectName(QStringLiteral("splExec"));
    // Neither part can be dragged down to nothing, so the command grid and the log stay reachable.
    splExec->setChildrenCollapsible(false);
    splExec->addWidget(pnlTop);
    splExec->addWidget(pnlExec);
    splExec->setStretchFactor(0, 1);
    pnlExec->hide();
    auto* page = new QVBoxLayout(tabSetting);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(splExec);

    // Turns a member function into a slot that runs under Guarded. Both lambdas hold f by value,
    // since they are called long after this method has returned.
    const auto guarded = [this](auto f) { return [this, f] { Guarded([this, f] { (this->*f)(); }); }; };
    connect(btnInsert, &QAction::triggered, this, guarded(&TfrmDBTest::btnInsertClick));
    connect(btnDelete, &QAction::triggered, this, guarded(&TfrmDBTest::btnDeleteClick));
    connect(btnTrace, &QAction::triggered, this, guarded(&TfrmDBTest::btnTraceClick));
    connect(btnClear, &QAction::triggered, this, guarded(&TfrmDBTest::btnClearClick));
    // One button of the pair is enough: the two exclude each other inside their group box, so a
    // switch either way toggles rdoCurrentUser.
    connect(rdoCurrentUser, &QRadioButton::toggled, this, [this] { rdoUserIDClick(); });
    // The number column is never edited.
    connect(grdCommand, &TzqStringGrid::OnSelectCell, this, [this](int col, int, bool&) {
        // Editing is an option of the whole grid and not of a column, so it is switched as the
        // selection moves. An open editor is closed before the option goes off, so none stays open
        // over the number column.
        if (col == 1) {
            grdCommand->SetOptions(grdCommand->Options() | goEditing);
        } else {
            grdCommand->SetEditorMode(false);
            grdCommand->SetOptions(grdCommand->Options() & ~goEditing);
        }
    });
    // Connected before the constructor connects UpdateActions to the same signal. Qt calls slots
    // in the order of connection, so the rows are extended and numbered by the time the enabled
    // state is worked out.
    connect(grdCommand, &TzqStringGrid::OnSetEditText, this,
            [this](int col, int row, const QString& value) {
                if (col == 1)
                    grdCommandSetEditText(row, value);
            });
    connect(grdCommand, &TzqStringGrid::OnEditButtonClick, this,
            [this] { Guarded([this] { grdCommandEditButtonClick(); }); });
}

void TfrmDBTest::CreateResultPage()
{
    tabResult = new QWidget;
    tabResult->setObjectName(QStringLiteral("tabResult"));
    pagDBTest->addTab(tabResult, QStringLiteral("结果"));

    pnlStat = new QWidget(tabResult);
    pnlStat->setObjectName(QStringLiteral("pnlStat"));
    lstStat = new TzqListView(pnlStat);
    lstStat->setObjectName(QStringLiteral("lstStat"));
    lstStat->SetReadOnly(true);
    lstStat->AddColumn(QStringLiteral("统计信息"), 120);
    lstStat->AddColumn(QStringLiteral("值"), 120, Qt::AlignRight);
    lstStat->AddColumn(QStringLiteral("说明"), 300);
    lstStat->header()->setStretchLastSection(true);
    auto* statLayout = new QVBoxLayout(pnlStat);
    statLayout->setContentsMargins(0, 0, 0, 0);
    statLayout->addWidget(lstStat);

    QString error;
    // The chart comes from a module loaded at run time. The entry point has no type of its own, so
    // the cast holds only while TCreateLoadChart matches the function the module exports under
    // kCreateLoadChart.
    auto create = reinterpret_cast<TCreateLoadChart>(
        zq::ModuleEntry(QStringLiteral(ZQ_LOADCHART_MODULE), kCreateLoadChart, &error));
    // Whatever fills the lower part of the page: the chart, or a label with the loading error. In
    // the second case chtPerform stays null, which is why its uses in the other methods are behind
    // a test.
    QWidget* view;
    if (create) {
        chtPerform = create(tabResult);
        view = chtPerform->Widget();
    } else {
        auto* missing = new QLabel(QStringLiteral("无法加载图表模块，负荷测试的图表不能显示：%1").arg(error), tabResult);
        missing->setObjectName(QStringLiteral("lblChartMissing"));
        missing->setAlignment(Qt::AlignCenter);
        missing->setWordWrap(true);
        view = missing;
    }

    splStat = new QSplitter(Qt::Vertical, tabResult);
    splStat->setObjectName(QStringLiteral("splStat"));
    splStat->setChildrenCollapsible(false);
    splStat->addWidget(pnlStat);
    splStat->addWidget(view);
    splStat->setStretchFactor(1, 1);
    auto* page = new QVBoxLayout(tabResult);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(splStat);
}

void TfrmDBTest::Reload()
{
    UpdateCaption();
    // The statistics and the lock series are a DBA's on release 10 or later.
    const bool stats = StatsApply();
    pnlStat->setVisible(stats);
    // Handle 1 is the bar between the two parts; Qt keeps handle 0 hidden. With the statistics
    // hidden there is nothing above the bar to size.
    splStat->handle(1)->setEnabled(stats);
    if (chtPerform)
        chtPerform->SetLocksVisible(stats);
}

bool TfrmDBTest::StatsApply() const
{
    // All three have to hold: DBVer 110000 with DBAMODE off gives false, and so does DBVer 99999
    // for a DBA. A missing owner session gives false before either is read.
    return OwnerForm() && OwnerForm()->DBVer >= 100000 && OwnerForm()->DBAMODE;
}

void TfrmDBTest::showEvent(QShowEvent* e)
{
    TzqListForm::showEvent(e);
    // The focus is set on the first show only, so a later show leaves the cell the user was in.
    if (!FShown) {
        FShown = true;
        grdCommand->setFocus();
        grdCommand->FocusCell(1, 1);
    }
    FitCommandColumn();
}

void TfrmDBTest::resizeEvent(QResizeEvent* e)
{
    TzqListForm::resizeEvent(e);
    FitCommandColumn();
}

void TfrmDBTest::FitCommandColumn()
{
    // The command column takes what the number column leaves, less 5 pixels: a viewport of 600 and
    // a number column of 40 give 555. The floor of 40 keeps it visible when the window is very
    // narrow or not laid out yet.
    grdCommand->SetColWidths(1, qMax(40, grdCommand->viewport()->width() - grdCommand->ColWidths(0) - 5));
}

// The grid.

void TfrmDBTest::NumberRows()
{
    // The last row is kept for typing and has no number: with RowCount 4, rows 1 and 2 show 1 and
    // 2 and row 3 stays blank. The column is rewritten in full, so a call is right after an insert
    // as well as after a delete.
    const int last = grdCommand->RowCount() - 1;
    for (int row = 1; row <= last; ++row)
        grdCommand->SetCells(0, row, row < last ? QString::number(row) : QString());
}

void TfrmDBTest::grdCommandSetEditText(int row, const QString& value)
{
    // Typing into the last row appends the next empty one.
    if (row == grdCommand->RowCount() - 1 && !value.isEmpty())
        grdCommand->SetRowCount(grdCommand->RowCount() + 1);
    // Numbered after the append, so the row just typed into gets its number. With RowCount 2, text
    // in row 1 makes RowCount 3, row 1 shows 1 and the new row 2 stays blank.
    NumberRows();
}

void TfrmDBTest::grdCommandEditButtonClick()
{
    const int row = grdCommand->Row();
    QString text = grdCommand->Cells(1, row);
    // The memo window works on text itself; a result other than 1, or a text that did not change,
    // leaves the grid alone.
    if (TfrmMemo::ShowWindow(text) != 1 || text == grdCommand->Cells(1, row))
        return;
    grdCommand->SetCells(1, row, text);
    // Typing reaches this step through OnSetEditText. Text from the memo window takes it here, so
    // a command put into the last row also gets an empty row after it.
    grdCommandSetEditText(row, text);
    UpdateActions();
}

void TfrmDBTest::btnInsertClick()
{
    // With the caption row current, qMax moves the insert to row 1, so nothing is put above the
    // captions.
    grdCommand->InsertRow(qMax(1, grdCommand->Row()));
    NumberRows();
}

void TfrmDBTest::btnDeleteClick()
{
    const int row = grdCommand->Row();
    if (row < 1)
        return;
    // The last row is emptied and not removed, because the row for typing has to stay.
    if (row == grdCommand->RowCount() - 1)
        grdCommand->SetCells(1, row, QString());
    else
        grdCommand->DeleteRow(row);
    NumberRows();
    UpdateActions();
}

void TfrmDBTest::btnClearClick()
{
    // No is the default button, so pressing Enter without reading keeps the commands.
    if (MsgBox(QStringLiteral("确定删除所有的命令吗？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDNO)
        return;
    grdCommand->Clear();
    NumberRows();
    UpdateActions();
}

void TfrmDBTest::rdoUserIDClick()
{
    const bool other = rdoOtherUser->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{txtUserID, txtPassword, lblUserID, lblPassword})
        w->setEnabled(other);
    // Choosing the current user empties both fields, so a password typed for the other user does
    // not reach DBTestOption at the next start. The empty id is also how the option record
    // remembers this choice.
    if (!other) {
        txtUserID->clear();
        txtPassword->clear();
    }
}

QList<std::pair<int, QString>> TfrmDBTest::Commands() const
{
    // Rows of blanks are skipped, but the text of the others is returned untrimmed. The number is
    // the grid row and may leave gaps: commands in rows 1 and 3 come back as 1 and 3, as the user
    // sees them.
    QList<std::pair<int, QString>> commands;
    for (int row = 1; row < grdCommand->RowCount(); ++row)
        if (!TrimBlanks(grdCommand->Cells(1, row)).isEmpty())
            commands.append({row, grdCommand->Cells(1, row)});
    return commands;
}

void TfrmDBTest::btnTraceClick()
{
    const QString file = OpenFileDialog(this, QString(), zqOption.ExcelDir,
                                        QStringLiteral("SQL文件(*.sql);;跟踪文件(*.TRC *.trc);;所有文件(*)"));
    if (!file.isEmpty())
        ImportFile(file);
}

void TfrmDBTest::ImportFile(const QString& FileName)
{
    TWaitCursor wait;
    // An Esc noticed here ends the import before the file is read, so no row has changed yet.
    if (EscPressed())
        Abort();
    QString warning;
    // The suffix alone decides: trc in upper or lower case is read as a trace, another name as a
    // script in the chosen encoding. Reading is complete before the first insert, so an exception
    // from it leaves the grid untouched.
    const QStringList commands = QFileInfo(FileName).suffix().toUpper() == QLatin1String("TRC")
                                     ? ImportTrace(FileName)
                                     : ImportScript(FileName, GetTextEncoding(), &warning);
    const int current = qMax(1, grdCommand->Row());
    // Each insert pushes the current row down. With row 2 current, three commands land in rows 2,
    // 3 and 4, and the old row 2 becomes row 5, which then gets the focus.
    int row = current;
    for (const QString& command : commands) {
        grdCommand->InsertRow(row);
        grdCommand->SetCells(1, row, command);
        ++row;
    }
    NumberRows();
    grdCommand->FocusCell(1, row);
    UpdateActions();
    if (!warning.isEmpty())
        MsgBox(warning, MB_ICONWARNING);
}

// The run.

void TfrmDBTest::UpdateActions()
{
    // Two separate states: sessions may still be ending after the run itself is over, and a new
    // start has to wait for them too.
    const bool running = FRun->Running() || FRun->WorkersAlive();
    // Active may return this window's own run, which is ruled out on the next line before the
    // start is refused as busy elsewhere.
    TLoadTestRun* elsewhere = TLoadTestRun::Active();
    const bool other = elsewhere && elsewhere != FRun;
    const bool hasCommand = !Commands().isEmpty();
    actExec->setEnabled(hasCommand && !running && !other);
    actExec->setToolTip(other ? QStringLiteral("负荷测试正在执行中：%1").arg(elsewhere->OwnerName())
                              : QStringLiteral("执行"));
    // The button's hint is its own; it takes the action's again at every change of the action.
    if (QToolButton* b = ToolButtonOf(tolCmd, actExec)) {
        b->setToolTip(actExec->toolTip());
        b->setStatusTip(QStringLiteral("执行符合测试"));
    }
    mnuOutputScript->setEnabled(hasCommand);
    // The workbook needs a finished run with no session left. The stop button follows Running
    // alone, so it goes off while cancelled sessions are still ending.
    mnuOutputExcel->setEnabled(FRun->Finished() && !FRun->WorkersAlive());
    btnCancel->setEnabled(FRun->Running());
}

void TfrmDBTest::SetRunning(bool running)
{
    // Disabling the toolbar takes its buttons for start, output and exit with it. The stop button
    // sits on pnlExec and is left out of this list.
    for (QWidget* w : std::initializer_list<QWidget*>{grdCommand, pnlSettings, chkError, tolCmd})
        w->setEnabled(!running);
    for (QAction* a : {btnInsert, btnDelete, btnTrace, btnClear})
        a->setEnabled(!running);
    // The user fields are set again from the radio buttons, so id and password stay disabled for
    // the current user after the panel comes back.
    if (!running)
        rdoUserIDClick();
    UpdateActions();
}

void TfrmDBTest::actExecExecute()
{
    // Set up ahead of the checks, so the options are stored however this method is left, also when
    // one of the checks refuses the input.
    const auto saveOptions = qScopeGuard([this] {
        DBTestOption.UserId = txtUserID->text();
        DBTestOption.Password = txtPassword->text();
        DBTestOption.Session = txtSesCount->ValueInt();
        DBTestOption.SpanTime = spnTime->value();
        DBTestOption.Error = chkError->isChecked();
    });
    // Asked again although UpdateActions disables the start, because a run in another window may
    // have begun since the state was last worked out.
    if (TLoadTestRun* other = TLoadTestRun::Active(); other && other != FRun)
        RefuseInput(this, QStringLiteral("负荷测试正在执行中：%1").arg(other->OwnerName()));
    if (FRun->Running() || FRun->WorkersAlive())
        Abort();
    const QList<std::pair<int, QString>> commands = Commands();
    if (commands.isEmpty())
        RefuseInput(grdCommand, QStringLiteral("请输入要执行的命令。"));
    if (txtSesCount->ValueInt() < 1)
        RefuseInput(txtSesCount, QStringLiteral("请输入0以上的整数作为连接数。"));
    if (rdoOtherUser->isChecked() && TrimBlanks(txtUserID->text()).isEmpty())
        RefuseInput(txtUserID, QStringLiteral("请输入用户ID。"));

    TWaitCursor wait;
    // Chart and list are emptied before the new run, so no figure of an earlier one stands beside
    // the new ones.
    if (chtPerform)
        chtPerform->Clear();
    lstStat->Clear();
    if (StatsApply()) {
        try {
            // Starts the gathering that ShowSystemStats stops after the run, so the statistics
            // cover the time the sessions worked.
            OwnerForm()->ExecuteSQL(kGatherStatsStart);
        } catch (const EAbort&) {
            // EAbort has to pass on and end the start; the handler below would swallow it and let
            // the run begin.
            throw;
        } catch (...) {
            // Without the right to gather, the run goes on without the statistics.
            pnlStat->hide();
            splStat->handle(1)->setEnabled(false);
        }
    }

    TLoadTestSettings settings;
    // Each worker logs on with the connection's parameters, or as the user typed here.
    TADConnectionDefParams logon;
    // The lines are copied into logon, so another user typed here applies to the workers and
    // leaves the main connection's parameters as they are.
    for (const QString& line : OwnerForm()->dbsMain.Params().Lines())
        logon.Add(line);
    if (rdoOtherUser->isChecked()) {
        logon.SetValues(QStringLiteral("User_Name"), TrimBlanks(txtUserID->text()));
        logon.SetValues(QStringLiteral("Password"), txtPassword->text());
    }
    // Comes after the typed values are put in, so it covers both choices: without a password the
    // user name is emptied too, and no worker is given a name alone.
    if (logon.Values(QStringLiteral("Password")).isEmpty())
        logon.SetValues(QStringLiteral("User_Name"), QString());
    settings.Params = logon.Lines();
    settings.Commands = commands;
    settings.Sessions = txtSesCount->ValueInt();
    settings.SpanSeconds = spnTime->value();
    settings.IgnoreErrors = chkError->isChecked();

    pnlExec->show();
    splExec->handle(1)->setEnabled(true);
    // The inputs are locked before the run starts. If the run reports an error at once, the
    // release in that handler then comes after this lock and is not undone by it.
    SetRunning(true);
    FRun->Start(settings);
    // SetRunning worked the state out before the run had begun. Asked again now that Running can
    // be true, this turns the stop button on.
    UpdateActions();
}

void TfrmDBTest::btnCancelClick()
{
    // Sessions may still be ending after the cancel. The inputs come back at once, while
    // UpdateActions keeps the start off until WorkersAlive is false.
    FRun->Cancel();
    SetRunning(false);
}

void TfrmDBTest::WorkersEnded()
{
    UpdateActions();
    // Takes up the close that CloseQuery put off; with no session alive, CloseQuery no longer
    // refuses it.
    if (FCloseWhenEnded)
        close();
}

bool TfrmDBTest::CloseQuery()
{
    // Once a close is waiting for the sessions, further attempts pass this block and do not ask
    // again.
    if (!FCloseWhenEnded && FRun->Running()) {
        frmMain->ShowChildWindow(this);
        if (MsgBox(QStringLiteral("负荷测试正在执行中。要中止负荷测试并关闭画面吗？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return false;
        FRun->Cancel();
    }
    // Sessions still ending close the window at their end. With none left (every one may have
    // ended before the run's time was up, or while the question was open) it closes now.
    if (FRun->WorkersAlive()) {
        // Only the first refusal changes the panel, so closing again while waiting does not add
        // the note a second time.
        if (!FCloseWhenEnded) {
            FCloseWhenEnded = true;
            SetRunning(false);
            txtLog->setText(txtLog->text() + QStringLiteral("\r\n正在等待所有会话结束..."));
            setCursor(Qt::WaitCursor);
        }
        return false;
    }
    return TzqListForm::CloseQuery();
}

void TfrmDBTest::ShowProgress()
{
    pgsProc->setValue(FRun->Percent());
    // The run hands over the complete text each time and it replaces what stood there; nothing is
    // appended here.
    txtLog->setText(FRun->ProgressLines(OwnerForm() && OwnerForm()->DBAMODE).join(QStringLiteral("\r\n")));
}

void TfrmDBTest::AddPoint(const TLoadTestPoint& point)
{
    if (chtPerform)
        chtPerform->Append(double(point.Seconds), double(point.Done), double(point.Locks));
}

qint64 TfrmDBTest::GetTotalWait()
{
    // Asks for DBAMODE but not for the release, unlike StatsApply. A result of 0 stands alike for
    // no owner, no DBA mode, no row and a failed query.
    if (!OwnerForm() || !OwnerForm()->DBAMODE)
        return 0;
    qint64 total = 0;
    try {
        // qryStat is shared with ShowSystemStats, so it is closed before its SQL is changed and
        // again at the end, also after a failed read.
        qryStat->Close();
        qryStat->SetSQL(kTotalWaitsSQL);
        qryStat->Open();
        if (!qryStat->Eof())
            total = qryStat->Fields(0)->AsLargeInt();
    } catch (const std::exception&) {
        // Without the right to read the view the waits stay 0.
    }
    qryStat->Close();
    return total;
}

void TfrmDBTest::ShowSystemStats()
{
    if (!StatsApply())
        return;
    lstStat->Clear();
    // Rows are collected aside and set in one go after the loop, so an error at the fourth record
    // still shows what the first three gave.
    std::vector<TzqListItem> rows;
    try {
        // The gathering is stopped before the select. If the stop fails with a database error,
        // nothing is read and the list stays empty.
        OwnerForm()->ExecuteSQL(kGatherStatsStop);
        qryStat->Close();
        qryStat->SetSQL(kSystemStatsSQL);
        qryStat->Open();
        for (; !qryStat->Eof(); qryStat->Next()) {
            TSystemStatRow row;
            // SystemStatRow both fills the row and decides whether it counts; on false the record
            // is left out of the list.
            if (SystemStatRow(qryStat->Fields(0)->AsString(), qryStat->Fields(1)->Value(), qryStat->Fields(2)->Value(),
                              row)) {
                TzqListItem item;
                item.Caption = row.Name;
                item.SubItems = {row.Value, row.Description};
                rows.push_back(std::move(item));
            }
        }
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        // The list keeps what could be read.
    }
    qryStat->Close();
    lstStat->SetItems(std::move(rows));
}

// The outputs.

void TfrmDBTest::mnuOutputScriptClick()
{
    // What is saved must read back as the same commands.
    for (const auto& [row, text] : Commands())
        if (const QString fault = ScriptCommandFault(text); !fault.isEmpty()) {
            // Found before a file name is asked for. The row number that Commands keeps leads the
            // focus to the command and names it in the message.
            grdCommand->FocusCell(1, row);
            RefuseInput(grdCommand, QStringLiteral("命令NO:%1 无法输出到脚本：%2").arg(row).arg(fault));
        }
    QString folder = zqOption.ExcelDir;
    // A separator is added only where one is missing: C:/out gives C:/out/DBTEST.sql as the name
    // to start from, and an empty folder gives the bare DBTEST.sql.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString file = SaveFileDialog(this, QString(), UniqueFileName(folder + QStringLiteral("DBTEST.sql")),
                                        QStringLiteral("SQL文件(*.sql);;所有文件(*)"));
    if (file.isEmpty())
        return;
    QStringList commands;
    for (const auto& [row, text] : Commands())
        commands << text;
    // The script's lines end in CR LF, which the format writes.
    const QString text = LoadTestScriptText(commands).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    TzqTextFormat format = NewTextFormat(GetTextEncoding());
    if (!SaveUserTextFile(file, text, format))
        return;
    MsgBox(QStringLiteral("已经输出到脚本。"), MB_ICONINFORMATION);
}

void TfrmDBTest::mnuOutputExcelClick()
{
    // The sheet is filled from the list as it stands on screen and from the points the run has
    // kept, so no query is sent here.
    WorkbookOutput(
        this, QStringLiteral("DBTEST"), QStringLiteral("已经输出到文件。"),
        [this](zq::TWorkbookWriter& book) {
            QStringList captions;
            for (int c = 0; c < lstStat->ColumnCount(); ++c)
                captions << lstStat->Column(c).Caption;
            QList<QStringList> rows;
            // The caption becomes the first cell and the sub-items follow, which gives three cells
            // for the three columns of the list.
            for (int i = 0; i < lstStat->Count(); ++i)
                rows << (QStringList{lstStat->Item(i).Caption} + lstStat->Item(i).SubItems);
            WriteLoadTestWorkbook(book, FRun->Points(), StatsApply(), captions, rows);
        },
        Qt::WaitCursor);
}

#include "moc_fdbtest.cpp"
