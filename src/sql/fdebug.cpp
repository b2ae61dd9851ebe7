/*
 * Steps a PL/SQL call of another database session through DBMS_DEBUG and shows its source, current
 * line, breakpoints and variables. Attach switches debugging on over the background connection
 * dbsBG, synchronizes with the target and steps until it is inside the called program; after that
 * each button goes through Step into ContinueProgram. That method runs the CONTINUE, stores the
 * stop in FRInfo, updates the call stack FDepth, reloads source and variable names when the stack
 * calls for it, then renews marks, log and values. Statements run inside Call, which counts the
 * window as busy, and WhenIdle holds work back until that count is zero. The window closes only
 * after EndDebug; the first accepted close detaches and saves the layout.
 */
#include "sql/fdebug.h"

#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "app/zqmainframe.h"
#include "app/zqplacement.h"
#include "app/zqsession.h"
#include "controls/zqgrid.h"
#include "controls/zqmemo.h"
#include "controls/zqtoolbar.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "platform/zqdb.h"
#include "sql/fexecprc.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kSettingsKey = kRegRoot + QStringLiteral("\\GUI\\DEBUG");
// Stands in the value cell of a variable that could not be read. GetVariableValue puts it in
// before reading, so it stays there for any result other than a value or null.
const QString kUnreadable = QStringLiteral("(有可能变量名不正确、当前的frame无法参照)");

// The variable grid tells when its cell editor closes, and whether the cell was changed in it:
// values are read and written once the user leaves a cell, not at each key.
class TVariableGrid : public TzqStringGrid {
public:
    explicit TVariableGrid(QWidget* parent) : TzqStringGrid(parent)
    {
        // The old text has to be kept when the editor opens, since at closing the cell already
        // holds what was typed.
        connect(this, &TzqStringGrid::OnShowEditor, this, [this](TzqStringGrid*, int col, int row, TzqInplaceEditor*) {
            FCol = col;
            FRow = row;
            FOriginal = Cells(col, row);
        });
    }
    std::function<void(int col, int row, bool modified)> OnEditorClosed;

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // The base class goes first, so the comparison below reads the cell after the editor has
        // been closed.
        TzqStringGrid::closeEditor(editor, hint);
        // A column of -1 means that no open editor is on record, so a second close reports
        // nothing.
        if (FCol < 0 || !OnEditorClosed)
            return;
        // Position and result are copied and the record reset before the callback runs, so a
        // callback that opens another cell does not have its new position wiped afterwards.
        const int col = FCol, row = FRow;
        const bool modified = Cells(col, row) != FOriginal;
        FCol = FRow = -1;
        OnEditorClosed(col, row, modified);
    }

private:
    int FCol = -1;
    int FRow = -1;
    QString FOriginal;
};

// Strings travel as the client takes them: plain below 9.0, wide from there on.
TFieldType stringType()
{
    return OciClientVersion < 900000000 ? ftString : ftWideString;
}

// Describes and fills one parameter found by name. Size stays 0 unless given; the string outputs
// pass 4000 or 32767 as room for the returned text.
void setParam(TADQuery* q, const QString& name, TParamType type, TFieldType dataType, const QVariant& value, int size = 0)
{
    TADParam* p = q->ParamByName(name);
    p->ParamType = type;
    p->DataType = dataType;
    p->Size = size;
    p->Value = value;
}

bool atLeast22(const TfrmExecProc* owner)
{
    // The small tolerance is for floating point: 2.1999999999 still passes as 2.2, while 2.1 does
    // not. Without an owner the answer is false, so the features that need 2.2 stay off.
    return owner && owner->DebugVersion() >= 2.2 - 1e-9;
}

} // namespace

// Counts the window as busy while it lives; the work queued by WhenIdle runs once the last ends.
class TfrmDebug::Busy {
public:
    // Objects of this class nest: during a step, Step, ContinueProgram and Call each hold one, so
    // the count is 3 and falls to 0 only when Step returns.
    explicit Busy(TfrmDebug& f) : f_(f) { ++f_.FBusy; }
    ~Busy()
    {
        if (--f_.FBusy == 0 && !f_.FWhenIdle.empty()) {
            // After the stack of the call that ended has unwound.
            QTimer::singleShot(0, &f_, [f = &f_] {
                // Something may have made the window busy again before the timer fired. The queue
                // is then left alone, and the end of that Busy posts a new timer.
                if (f->FBusy > 0)
                    return;
                std::vector<std::function<void()>> work;
                // Taken out before running, so an entry that queues more work does not change the
                // vector being walked, and a Busy ending inside an entry does not post the same
                // work twice.
                work.swap(f->FWhenIdle);
                for (auto& w : work)
                    w();
            });
        }
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    TfrmDebug& f_;
};

// Runs body under DbWait with the window counted as busy; an exception passing through still
// lowers the count. The bodies handed in touch queries and plain data only, and the widgets are
// updated after the call has returned.
template <typename F>
void TfrmDebug::Call(F&& body)
{
    Busy busy(*this);
    DbWait(FSession->dbsBG, std::forward<F>(body));
}

TfrmDebug::TfrmDebug(TfrmExecProc* AOwner, TzqSession* OwnerForm, const QString& Serial, const QString& SubPrgName)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), FOwner(AOwner), FSession(OwnerForm), FSerial(Serial),
      FSubPrgName(SubPrgName), FDepth(InitialDepthList())
{
    // An accepted close also ends the life of the object, so a pointer to the window must not be
    // used beyond it.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmDebug"));
    setWindowTitle(QStringLiteral("Dubug运行"));
    SetHelpContext(this, 20200);
    setWindowIcon(frmMain->imgMain.value(43));
    CreateControls();
    // Needs the splitters built by CreateControls, whose default sizes serve as fallback for
    // missing settings.
    LoadFormSettings();

    qryDebug = NewQuery(QString());
    qrySource = NewQuery(SourceSQL());
    qrySource->FetchOptions.RowsetSize = 2000; // a unit of many lines in few round trips
    qryVar = NewQuery(IdentifiersSQL());
    qrySynchronize = NewQuery(SynchronizeSQL());
    setParam(qrySynchronize, QStringLiteral("RET"), ptOutput, ftInteger, QVariant());
    qryContinue = NewQuery(ContinueSQL());
    setParam(qryContinue, QStringLiteral("RET"), ptOutput, ftInteger, QVariant());
    // FLAG is the one input, and ContinueProgram gives it a new value before each run. The output
    // parameters are described once here and keep their types and sizes.
    setParam(qryContinue, QStringLiteral("FLAG"), ptInput, ftInteger, 0);
    for (const char* name : {"LINE", "TERMINATED", "BREAKPOINT", "STACKDEPTH", "INTDEPTH", "REASON", "NAMESPACE"})
        setParam(qryContinue, QLatin1String(name), ptOutput, ftInteger, QVariant());
    for (const char* name : {"NAME", "OWNER", "DBLINK"})
        setParam(qryContinue, QLatin1String(name), ptOutput, ftWideString, QVariant(), 4000);
    qrySetBreakPoint = NewQuery(SetBreakPointSQL());
    qryDelBreakPoint = NewQuery(DelBreakPointSQL());
    qryGetValue1 = NewQuery(GetValueByUnitSQL());
    qryGetValue2 = NewQuery(GetValueByFrameSQL());
    qryGetValues = NewQuery(QString());
    qrySetValue1 = NewQuery(SetValueByUnitSQL());
    qrySetValue2 = NewQuery(SetValueByFrameSQL());

    TADConnection& bg = FSession->dbsBG;
    // The background connection belongs to the session and may be open already; it is then used as
    // it is.
    if (!bg.Connected()) {
        try {
            DbWait(bg, [&] { bg.Open(); });
        } catch (...) {
            // Told below, as the window cannot work without it.
        }
    }
    if (!bg.Connected()) {
        MsgBox(QStringLiteral("调试进程的连接失败。"), MB_ICONWARNING);
        // Leaves the constructor by an exception: the caller gets no window, and the members built
        // so far, the queries among them, are released.
        Abort();
    }
}

TfrmDebug::~TfrmDebug() = default;

// Creates a query on dbsBG that lives as long as the window. The returned pointer stays valid when
// FQueries grows, because the vector moves the owning pointers and not the queries. Empty text
// leaves the statement to be set before the first run, as with qryDebug and qryGetValues.
TADQuery* TfrmDebug::NewQuery(const QString& sql)
{
    FQueries.push_back(std::make_unique<TADQuery>(&FSession->dbsBG));
    if (!sql.isEmpty())
        FQueries.back()->SetSQL(sql);
    return FQueries.back().get();
}

void TfrmDebug::CreateControls()
{
    const QList<QIcon>& images = frmMain->imgMain;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    actExec = NewWindowAction(this, "actExec", QStringLiteral("执行(&E)"), images.value(28), QStringLiteral("继续执行"),
                              TActionKeys::Mnemonic);
    actNextLine = NewWindowAction(this, "actNextLine", QStringLiteral("分步(&S)"), images.value(83),
                                  QStringLiteral("逐行跟踪"), TActionKeys::Mnemonic);
    actAnyCall = NewWindowAction(this, "actAnyCall", QStringLiteral("跟踪(&T)"), images.value(84),
                                 QStringLiteral("运行跟踪"), TActionKeys::Mnemonic);
    actAnyReturn = NewWindowAction(this, "actAnyReturn", QStringLiteral("返回(&R)"), images.value(85),
                                   QStringLiteral("返回到调用点"), TActionKeys::Mnemonic);
    // The abort button reads "退出"; its key is X, as "返回" before it takes R.
    actAbort = NewWindowAction(this, "actAbort", QStringLiteral("退出(&X)"), images.value(42), QStringLiteral("中断处理"),
                               TActionKeys::Mnemonic);
    actSetBreakPoint = NewWindowAction(this, "actSetBreakPoint", QStringLiteral("添加断点"), images.value(39),
                                       QStringLiteral("添加断点"));
    actDeleteBreakPoint = NewWindowAction(this, "actDeleteBreakPoint", QStringLiteral("删除断点"), images.value(40),
                                          QStringLiteral("删除断点"));
    // The four stepping buttons differ only in the break flag handed to Step.
    const std::pair<QAction*, int> steps[] = {{actExec, kBreakException},
                                              {actNextLine, kBreakNextLine},
                                              {actAnyCall, kBreakAnyCall},
                                              {actAnyReturn, kBreakAnyReturn}};
    for (const auto& [action, flag] : steps) {
        // Lambdas cannot portably capture a structured binding before C++20, hence the plain copy.
        const int f = flag;
        connect(action, &QAction::triggered, this, [this, f] { Guarded([this, f] { Step(f); }); });
    }
    connect(actAbort, &QAction::triggered, this, [this] { Guarded([this] { actAbortExecute(); }); });
    connect(actSetBreakPoint, &QAction::triggered, this, [this] { Guarded([this] { actSetBreakPointExecute(); }); });
    connect(actDeleteBreakPoint, &QAction::triggered, this,
            [this] { Guarded([this] { actDeleteBreakPointExecute(); }); });

    tolCmd = NewCommandBar(this, {actExec, actNextLine, actAnyCall, actAnyReturn, actAbort});
    auto* tolBreakPoint = new QToolBar(tolCmd);
    tolBreakPoint->setObjectName(QStringLiteral("tolBreakPoint"));
    tolBreakPoint->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tolBreakPoint->addActions({actSetBreakPoint, actDeleteBreakPoint});
    tolCmd->addSeparator();
    tolCmd->addWidget(tolBreakPoint);
    layout->addWidget(tolCmd);

    spl1 = new QSplitter(Qt::Vertical, this);
    spl1->setObjectName(QStringLiteral("spl1"));
    spl1->setChildrenCollapsible(false);
    txtSource = new TzqMemo(spl1);
    txtSource->setObjectName(QStringLiteral("txtSource"));
    ApplyControlFont(txtSource);
    txtSource->setReadOnly(true);
    // The current line an arrow on a lit row, a breakpoint a red dot; a click in the margin sets
    // or deletes the breakpoint of its row.
    txtSource->markerDefine(QsciScintilla::RightArrow, 1);
    txtSource->setMarkerBackgroundColor(QColor(255, 200, 0), 1);
    txtSource->markerDefine(QsciScintilla::Circle, 2);
    txtSource->setMarkerBackgroundColor(Qt::red, 2);
    txtSource->setMarginWidth(1, 14);
    // Both margins react to a click; the handler ignores which one it was and uses the line alone.
    txtSource->setMarginSensitivity(0, true);
    txtSource->setMarginSensitivity(1, true);
    connect(txtSource, &QsciScintilla::marginClicked, this, [this](int, int line, Qt::KeyboardModifiers) {
        Guarded([this, line] { ToggleBreakPoint(line); });
    });

    popDebug = new QMenu(this);
    popDebug->setObjectName(QStringLiteral("popDebug"));
    // Icon and text are borrowed from the main window's actions where they exist, otherwise the
    // literals below serve.
    const QAction* mainCopy = frmMain->Action(QStringLiteral("actEditCopy"));
    const QAction* mainSelectAll = frmMain->Action(QStringLiteral("actEditSelectAll"));
    QAction* mnuEditCopy = popDebug->addAction(mainCopy ? mainCopy->icon() : QIcon(),
                                               mainCopy ? mainCopy->text() : QStringLiteral("拷贝(&C)"));
    mnuEditCopy->setObjectName(QStringLiteral("mnuEditCopy"));
    SetHint(mnuEditCopy, QStringLiteral("拷贝"));
    connect(mnuEditCopy, &QAction::triggered, txtSource, [this] { txtSource->copy(); });
    QAction* mnuEditSelectAll = popDebug->addAction(mainSelectAll ? mainSelectAll->icon() : QIcon(),
                                                    mainSelectAll ? mainSelectAll->text() : QStringLiteral("全部选择(&A)"));
    mnuEditSelectAll->setObjectName(QStringLiteral("mnuEditSelectAll"));
    SetHint(mnuEditSelectAll, QStringLiteral("全部选择"));
    connect(mnuEditSelectAll, &QAction::triggered, txtSource, [this] { txtSource->selectAll(); });
    popDebug->addSeparator();
    popDebug->addAction(actSetBreakPoint);
    popDebug->addAction(actDeleteBreakPoint);
    txtSource->PopupMenu = popDebug;

    pnlBottom = new QWidget(spl1);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* bottomLayout = new QVBoxLayout(pnlBottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    spl2 = new QSplitter(Qt::Horizontal, pnlBottom);
    spl2->setObjectName(QStringLiteral("spl2"));
    spl2->setChildrenCollapsible(false);
    bottomLayout->addWidget(spl2);

    pnlVariable = new QWidget(spl2);
    pnlVariable->setObjectName(QStringLiteral("pnlVariable"));
    auto* variableLayout = new QVBoxLayout(pnlVariable);
    variableLayout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new TVariableGrid(pnlVariable);
    grdVariable = grid;
    grdVariable->setObjectName(QStringLiteral("grdVariable"));
    grdVariable->SetColCount(3);
    grdVariable->SetFixedCols(0);
    // Row 0 is the header and row 1 starts as the free row for typing, so variables count from row
    // 1.
    grdVariable->SetRowCount(2);
    grdVariable->SetFixedRows(1);
    grdVariable->SetHeader({QStringLiteral("框架"), QStringLiteral("变量名"), QStringLiteral("值")});
    grdVariable->SetColWidths(0, 80);
    grdVariable->SetColWidths(1, 100);
    grdVariable->SetColWidths(2, 100);
    grdVariable->SetDefaultRowHeight(18);
    grdVariable->SetOptions(goEditing | goColSizing);
    grdVariable->SetGridMode(geNormal);
    grdVariable->SetEditStyles(0, gePickList);
    variableLayout->addWidget(grdVariable);
    // The frame column offers names such as SCOTT.PAY from the current call stack, skipping its
    // first entry and those whose FNameSpace is not 2. The list is rebuilt at each request,
    // because FDepth changes with the steps.
    connect(grdVariable, &TzqStringGrid::OnGetPickListitems, this, [this](int, int, QStringList& items) {
        items.clear();
        for (size_t i = 1; i < FDepth.size(); ++i)
            if (FDepth[i].FNameSpace == 2)
                items << FDepth[i].FSchema + QLatin1Char('.') + FDepth[i].FObjectName;
    });
    connect(grdVariable, &TzqStringGrid::OnSetEditText, this,
            [this](int, int row, const QString& value) { grdVariableTyped(row, value); });
    grid->OnEditorClosed = [this](int col, int row, bool modified) {
        if (!modified)
            return;
        // Out of the grid's editor handling first: the reads wait for the server.
        QTimer::singleShot(0, this, [this, col, row] { Guarded([this, col, row] { grdVariableEditorClosed(col, row, true); }); });
    };

    txtLog = new TzqMemo(spl2);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    ApplyControlFont(txtLog);
    txtLog->MakePlainLog();
    spl2->addWidget(pnlVariable);
    spl2->addWidget(txtLog);
    spl2->setStretchFactor(0, 1);
    spl2->setStretchFactor(1, 0);

    spl1->addWidget(txtSource);
    spl1->addWidget(pnlBottom);
    spl1->setStretchFactor(0, 1);
    spl1->setStretchFactor(1, 0);
    layout->addWidget(spl1, 1);
    // Has to come after the widgets are built: findChildren returns just those that exist now, and
    // a child added later would not send its keys through eventFilter.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    resize(720, 560);
    // These defaults are also what LoadFormSettings takes when nothing has been stored, so they
    // must be set before it runs.
    spl1->setSizes({360, 200});
    spl2->setSizes({440, 280});
}

// ---- attach and steps ----

void TfrmDebug::Attach()
{
    // One Busy over the whole attach keeps queued WhenIdle work from running in the gaps between
    // the separate calls.
    Busy busy(*this);
    show();
    raise();
    activateWindow();
    SetButtonMinimumWidth(tolCmd, 78);
    Call([&] {
        // The order matters: package variables belong to a database session, so the timeout is set
        // on the connection that attaches, and before it attaches.
        for (const QString& sql : {QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(%1); END;").arg(zqOption.OutputBuf),
                                   QStringLiteral("BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 10; END;"), AttachSQL(FSerial)}) {
            qryDebug->SetSQL(sql);
            qryDebug->ExecSQL();
        }
    });
    int ret = 0;
    Call([&] {
        qrySynchronize->ExecSQL();
        ret = qrySynchronize->ParamByName(QStringLiteral("RET"))->AsInteger();
    });
    // On a timeout the window stays open, but no step is made and FRInfo keeps its initial state.
    if (ret == kDebugTimeout)
        return;
    // Past the generated block into the called program; a target that ended is not stepped further.
    for (int i = 0; i < 100 && FRInfo.StackDepth <= 1 && !FRInfo.Terminated; ++i)
        ContinueProgram(kBreakAnyCall);
}

void TfrmDebug::Step(int BreakFlag)
{
    Busy busy(*this);
    // Only the user's interruption is handled here; other errors go on to the caller.
    try {
        ContinueProgram(BreakFlag);
    } catch (const EAbort&) {
        // Esc broke the wait for the target: the window stays as it was.
        const int line = FRInfo.Line;
        // ContinueProgram removes the arrow before it waits, and FRInfo is replaced only after the
        // CONTINUE has returned. An interrupted CONTINUE therefore leaves the old line in FRInfo,
        // and the arrow is put back there.
        if (line > 0 && txtSource->RowCount() >= line)
            txtSource->SetRowMarks(line - 1, txtSource->RowMarks(line - 1) | rm1);
        // The log's last line has no line end of its own.
        txtLog->AppendLines({QString(), QStringLiteral("等待被中断，这一步没有完成。")});
    }
}

void TfrmDebug::ContinueProgram(int BreakFlag)
{
    Busy busy(*this);
    // One wait for the whole step: the CONTINUE, the source and the variables.
    TzqDbWait wait(FSession->dbsBG);
    if (FRInfo.Line > 0 && txtSource->RowCount() >= FRInfo.Line)
        txtSource->SetRowMarks(FRInfo.Line - 1, txtSource->RowMarks(FRInfo.Line - 1) & ~rm1);
    // Filled as a local first, so a call that throws leaves FRInfo describing the last completed
    // stop.
    TRInfo info;
    Call([&] {
        qryContinue->ParamByName(QStringLiteral("FLAG"))->SetAsInteger(BreakFlag);
        qryContinue->ExecSQL();
        const auto number = [&](const char* name) { return qryContinue->ParamByName(QLatin1String(name))->AsInteger(); };
        const auto text = [&](const char* name) { return qryContinue->ParamByName(QLatin1String(name))->AsString(); };
        info.Line = number("LINE");
        info.Terminated = number("TERMINATED");
        info.Breakpoint = number("BREAKPOINT");
        info.StackDepth = number("STACKDEPTH");
        info.InterpreterDepth = number("INTDEPTH");
        info.Reason = number("REASON");
        info.PRG_Namespace = number("NAMESPACE");
        info.PRG_Name = text("NAME");
        info.PRG_Owner = text("OWNER");
        info.PRG_DBLink = text("DBLINK");
    });
    FRInfo = info;
    if (FRInfo.PRG_Name.isEmpty()) {
        // Out of the debugged code (back in the generated block): one more line, unless the
        // target has ended.
        if (FDepth.size() > 1 && !FRInfo.Terminated) {
            // Emptying the stack first limits the recursion to one level: if the extra step
            // reports no program name either, the size test above fails and the call returns.
            FDepth.clear();
            ContinueProgram(kBreakNextLine);
        }
        return;
    }
    // The source and identifier queries run only when UpdateCallStack returns true, which spares
    // those round trips for the other steps. FDepth must then hold at least one entry, as back()
    // on an empty vector is undefined.
    if (UpdateCallStack(FDepth, FRInfo)) {
        LoadSource(FDepth.back().FSchema, FDepth.back().FObjectName);
        LoadVariableNames();
    }
    // Follows LoadSource, because the dots belong on the text just loaded, and needs the new
    // FRInfo to pick the unit.
    ShowMarks();
    if (FRInfo.Line > 0 && txtSource->RowCount() >= FRInfo.Line) {
        const int row = FRInfo.Line - 1;
        txtSource->setFocus();
        txtSource->SetRowMarks(row, txtSource->RowMarks(row) | rm1);
        // The breakpoint actions take their row from the cursor, so after a step they apply to the
        // current line until the user moves it.
        txtSource->SetRowCol(row, 0);
    }
    txtLog->setText(DebugLogLines(FDepth, FRInfo).join(QLatin1Char('\n')));
    // Runs at each stop with a program name, also when the stack is the same, since the step may
    // have changed values.
    RefreshVariables();
}

void TfrmDebug::LoadSource(const QString& Owner, const QString& Name)
{
    QString text;
    try {
        Call([&] {
            qrySource->ParamByName(QStringLiteral("OWNER"))->SetAsString(Owner);
            qrySource->ParamByName(QStringLiteral("NAME"))->SetAsString(Name);
            qrySource->Open();
            // Fetching everything inside the wait means that the loop below only walks rows
            // already received.
            qrySource->FetchAll();
        });
        // One row per line, each without its own line end.
        for (qrySource->First(); !qrySource->Eof(); qrySource->Next()) {
            // Line ends are put between rows and not after the last: the rows "a" and "b" give two
            // editor rows, so row numbers keep matching line numbers.
            if (qrySource->RecNo() > 1)
                text += QLatin1Char('\n');
            const QString line = qrySource->Fields(0)->AsString();
            text += line.endsWith(QLatin1Char('\n')) ? QStringView(line).chopped(1) : QStringView(line);
        }
    } catch (const EAbort&) {
        // An interruption has to reach Step and must not look like an unreadable unit. The query
        // is closed first, so the next load can open it with other parameters.
        qrySource->Close();
        throw;
    } catch (...) {
        // A unit whose source cannot be read shows an empty editor; the log still tells where the
        // target stands.
        text.clear();
    }
    qrySource->Close();
    txtSource->BeginUpdate();
    txtSource->setText(text);
    txtSource->EndUpdate();
}

void TfrmDebug::ShowMarks()
{
    const int rows = txtSource->RowCount();
    // FBreak covers all units in which breakpoints were set, and SameUnit picks those of the unit
    // in FRInfo. The row test passes over breakpoints beyond the shown text, as when the source
    // came up empty. Marks are only added here; deleting a breakpoint removes its own.
    for (const auto& [key, number] : FBreak)
        if (key.SameUnit(FRInfo) && key.Row < rows)
            txtSource->SetRowMarks(key.Row, txtSource->RowMarks(key.Row) | rm2);
}

void TfrmDebug::actAbortExecute()
{
    Busy busy(*this);
    // The second button is the default, so a stray Enter does not end the session. The abort
    // itself is a step with its own flag, and its result is handled like that of the others.
    if (MsgBox(QStringLiteral("结束调试吗？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
        Step(kAbortExecution);
}

// ---- breakpoints ----

void TfrmDebug::actSetBreakPointExecute()
{
    Busy busy(*this);
    const int row = txtSource->Row();
    // The key combines the unit in FRInfo with the row counted from 0, so the same row of two
    // units makes two breakpoints.
    const TBreakKey key = BreakKey(FRInfo, row);
    if (FBreak.count(key)) {
        MsgBox(QStringLiteral("在指定的行已经设置了断点(Break Point)。"), MB_ICONWARNING);
        return;
    }
    int ret = 0, number = 0;
    Call([&] {
        setParam(qrySetBreakPoint, QStringLiteral("RET"), ptInputOutput, ftInteger, 0);
        setParam(qrySetBreakPoint, QStringLiteral("LINENUM"), ptInput, ftInteger, row + 1);
        // BREAK brings back the number the server gave the breakpoint; deleting it later needs
        // that number, not the line.
        setParam(qrySetBreakPoint, QStringLiteral("BREAK"), ptInputOutput, ftInteger, 0);
        qrySetBreakPoint->ExecSQL();
        ret = qrySetBreakPoint->ParamByName(QStringLiteral("RET"))->AsInteger();
        number = qrySetBreakPoint->ParamByName(QStringLiteral("BREAK"))->AsInteger();
    });
    // Map and red dot change only on success, so the editor shows what the server confirmed. A
    // refused line, such as one without executable code, leaves both untouched.
    if (ret == kDebugSuccess) {
        FBreak[key] = number;
        txtSource->SetRowMarks(row, txtSource->RowMarks(row) | rm2);
    } else if (ret == kDebugIllegalLine) {
        MsgBox(QStringLiteral("这一行不能够设置断点。"), MB_ICONWARNING);
    } else if (ret == kDebugNoSuchUnit) {
        MsgBox(QStringLiteral("符合的程序单元不存在。"), MB_ICONWARNING);
    }
}

void TfrmDebug::actDeleteBreakPointExecute()
{
    Busy busy(*this);
    const int row = txtSource->Row();
    const auto it = FBreak.find(BreakKey(FRInfo, row));
    if (it == FBreak.end()) {
        MsgBox(QStringLiteral("在指定的行没有被设置断点。"), MB_ICONWARNING);
        return;
    }
    const int number = it->second;
    Call([&] {
        setParam(qryDelBreakPoint, QStringLiteral("RET"), ptInputOutput, ftInteger, 0);
        setParam(qryDelBreakPoint, QStringLiteral("BREAK"), ptInput, ftInteger, number);
        qryDelBreakPoint->ExecSQL();
    });
    // Entry and dot go only after the call has returned. If it throws, both stay, and the number
    // is still there for another try.
    FBreak.erase(it);
    txtSource->SetRowMarks(row, txtSource->RowMarks(row) & ~rm2);
}

void TfrmDebug::ToggleBreakPoint(int row)
{
    // The cursor is moved first because both actions below read their row from it and not from an
    // argument.
    txtSource->SetRowCol(row, 0);
    if (FBreak.count(BreakKey(FRInfo, row)))
        actDeleteBreakPointExecute();
    else
        actSetBreakPointExecute();
}

// ---- variables ----

int TfrmDebug::ReadValue(const TVariableFrame& f, const QString& VarName, QString& Text)
{
    // Text is written for a value and for null only. With any other code it keeps what the caller
    // put in, which is how kUnreadable reaches the grid.
    const auto take = [&](TADQuery* q) {
        const int ret = q->ParamByName(QStringLiteral("RET"))->AsInteger();
        if (ret == kDebugSuccess)
            Text = q->ParamByName(QStringLiteral("PVAR"))->AsString();
        else if (ret == kDebugNullValue)
            Text = QStringLiteral("(null)");
        return ret;
    };
    int ret = -1;
    Call([&] {
        if (f.ByFrame) {
            setParam(qryGetValue2, QStringLiteral("RET"), ptInputOutput, ftInteger, 0);
            setParam(qryGetValue2, QStringLiteral("VALNAME"), ptInput, stringType(), VarName);
            setParam(qryGetValue2, QStringLiteral("FRAME"), ptInput, ftInteger, f.Frame);
            // Room for the longest PL/SQL VARCHAR2, 32767 bytes. The batch in ReadFrameValues
            // allows 4000 for a value and falls back to this read.
            setParam(qryGetValue2, QStringLiteral("PVAR"), ptInputOutput, stringType(), QString(), 32767);
            qryGetValue2->ExecSQL();
            ret = take(qryGetValue2);
            return;
        }
        // The frame text names owner and unit but no namespace, so 0 to 3 are tried until one
        // yields a value or null. If none does, the code of the last try is returned. RET and PVAR
        // go both ways and are therefore reset before each try.
        for (int ns = 0; ns <= 3; ++ns) {
            setParam(qryGetValue1, QStringLiteral("NAMESPACE"), ptInput, ftInteger, ns);
            setParam(qryGetValue1, QStringLiteral("OBJNAME"), ptInput, stringType(), f.Unit, 4000);
            setParam(qryGetValue1, QStringLiteral("SCHEMA"), ptInput, stringType(), f.Owner, 4000);
            setParam(qryGetValue1, QStringLiteral("RET"), ptInputOutput, ftInteger, 0);
            setParam(qryGetValue1, QStringLiteral("VALNAME"), ptInput, stringType(), VarName);
            setParam(qryGetValue1, QStringLiteral("PVAR"), ptInputOutput, stringType(), QString(), 32767);
            qryGetValue1->ExecSQL();
            ret = take(qryGetValue1);
            if (ret == kDebugSuccess || ret == kDebugNullValue)
                return;
        }
    });
    return ret;
}

int TfrmDebug::GetVariableValue(const QString& Frame, const QString& VarName, QString& Text)
{
    Text = kUnreadable;
    const TVariableFrame f = ParseVariableFrame(Frame);
    // Access by unit needs version 2.2. Below it the answer is -1 without a server call, and the
    // row shows kUnreadable.
    if (!f.ByFrame && !atLeast22(FOwner))
        return -1;
    return ReadValue(f, VarName, Text);
}

int TfrmDebug::SetVariableValue(const QString& Frame, const QString& VarName, const QString& Value)
{
    const TVariableFrame f = ParseVariableFrame(Frame);
    if (!f.ByFrame && !atLeast22(FOwner))
        return -1;
    // The user's own PL/SQL, run in the user's own session: the value is an expression as typed.
    const QString statement = SetValueStatement(VarName, Value);
    int ret = -1;
    if (f.ByFrame) {
        Call([&] {
            setParam(qrySetValue2, QStringLiteral("RET"), ptInputOutput, ftInteger, 0);
            setParam(qrySetValue2, QStringLiteral("FRAME"), ptInput, ftInteger, f.Frame);
            setParam(qrySetValue2, QStringLiteral("STATEMENT"), ptInput, stringType(), statement);
            qrySetValue2->ExecSQL();
            ret = qrySetValue2->ParamByName(QStringLiteral("RET"))->AsInteger();
        });
        // An empty message means there is nothing to tell the user; the code is returned either
        // way.
        const QString message = SetValueMessage(ret, true);
        if (!message.isEmpty())
            MsgBox(message, MB_ICONWARNING);
        return ret;
    }
    for (int ns = 0; ns <= 3; ++ns) {
        // Each namespace gets its own Call, so a message box opens after the wait has ended and
        // not within it.
        Call([&] {
            setParam(qrySetValue1, QStringLiteral("NAMESPACE"), ptInput, ftInteger, ns);
            setParam(qrySetValue1, QStringLiteral("OBJNAME"), ptInput, stringType(), f.Unit, 4000);
            setParam(qrySetValue1, QStringLiteral("SCHEMA"), ptInput, stringType(), f.Owner, 4000);
            setParam(qrySetValue1, QStringLiteral("RET"), ptInputOutput, ftInteger, 0);
            setParam(qrySetValue1, QStringLiteral("STATEMENT"), ptInput, stringType(), statement);
            qrySetValue1->ExecSQL();
            ret = qrySetValue1->ParamByName(QStringLiteral("RET"))->AsInteger();
        });
        const QString message = SetValueMessage(ret, false);
        if (!message.isEmpty())
            MsgBox(message, MB_ICONWARNING);
        // SetValueFinal decides from the code whether trying another namespace makes sense. The
        // returned code is that of the last namespace tried.
        if (SetValueFinal(ret))
            break;
    }
    return ret;
}

void TfrmDebug::LoadVariableNames()
{
    // Without version 2.2 or a known unit, no names are looked up, and the rows typed by the user
    // are left as they are.
    if (!atLeast22(FOwner) || FDepth.empty())
        return;
    try {
        const int d = int(FDepth.size());
        const QString owner = FDepth.back().FSchema;
        const QString unit = FDepth.back().FObjectName;
        // Rows of calls that have returned are removed: at depth 3 a row of frame 4 goes and one
        // of frame 3 stays. Walking upward, a deletion shifts only rows already checked, and the
        // header in row 0 is never reached.
        for (int r = grdVariable->RowCount() - 1; r >= 1; --r)
            if (FrameNumber(grdVariable->Cells(0, r), 0) > d)
                grdVariable->DeleteRow(r);
        FreeRow();

        QStringList pieces;
        Call([&] {
            qryVar->ParamByName(QStringLiteral("OWNER"))->SetAsString(owner);
            qryVar->ParamByName(QStringLiteral("NAME"))->SetAsString(unit);
            qryVar->Open();
            for (; !qryVar->Eof(); qryVar->Next())
                pieces << qryVar->Fields(0)->AsString();
            qryVar->Close();
        });
        std::vector<TValue> found;
        // A name already listed for this depth is passed over, so returning to a unit or typing a
        // name beforehand makes no second row. The same name at another depth, as in a recursive
        // call, gets its own row.
        for (const QString& id : IdentifierLines(pieces)) {
            bool listed = false;
            for (int r = 1; r < grdVariable->RowCount() && !listed; ++r)
                listed = grdVariable->Cells(1, r) == id && FrameNumber(grdVariable->Cells(0, r), d) == d;
            if (!listed)
                found.push_back({d, id});
        }
        ReadFrameValues(found);
        const QString unitFrame = owner + QLatin1Char('.') + unit;
        for (TValue& v : found) {
            QString frame = QString::number(d);
            // A name the frame cannot supply, such as a package variable, is tried through its
            // unit. The row then carries OWNER.UNIT as its frame, so later refreshes read it the
            // same way.
            if (v.Ret != kDebugSuccess && v.Ret != kDebugNullValue) {
                frame = unitFrame;
                v.Ret = GetVariableValue(frame, v.Name, v.Text);
            }
            // Names that neither way can read are dropped, which keeps the grid to rows with a
            // value or null.
            if (v.Ret != kDebugSuccess && v.Ret != kDebugNullValue)
                continue;
            // Into the free row at the end, and a new free row after it.
            const int row = FreeRow();
            grdVariable->SetCells(0, row, frame);
            grdVariable->SetCells(1, row, v.Name);
            grdVariable->SetCells(2, row, v.Text);
            FreeRow();
        }
    } catch (...) {
        // Filling the grid is a convenience: what could not be read is left out.
        qryVar->Close();
    }
}

int TfrmDebug::FreeRow()
{
    // Returns the empty row at the end, adding one if the last is in use. With 2 rows and row 1
    // filled, the count becomes 3 and the result is 2; a second call returns 2 without growing.
    // The test for at least 1 keeps the header from being handed out.
    const int last = grdVariable->RowCount() - 1;
    if (last >= 1 && grdVariable->Rows(last).join(QString()).isEmpty())
        return last;
    grdVariable->SetRowCount(last + 2);
    return last + 1;
}

void TfrmDebug::RefreshVariables()
{
    // Rows by frame number in one round trip, rows by unit one by one.
    std::vector<int> rows;
    // Both vectors grow together: rows[i] is the grid row whose value comes back in values[i].
    std::vector<TValue> values;
    for (int r = 1; r < grdVariable->RowCount(); ++r) {
        // Skips the free row and rows where only a frame has been chosen so far.
        if (grdVariable->Cells(1, r).isEmpty())
            continue;
        const QString frame = grdVariable->Cells(0, r).trimmed();
        const QString name = grdVariable->Cells(1, r).trimmed();
        const TVariableFrame f = ParseVariableFrame(frame);
        if (f.ByFrame) {
            rows.push_back(r);
            values.push_back({f.Frame, name});
        } else {
            QString text;
            GetVariableValue(frame, name, text);
            grdVariable->SetCells(2, r, text);
        }
    }
    ReadFrameValues(values);
    for (size_t i = 0; i < rows.size(); ++i)
        grdVariable->SetCells(2, rows[i], values[i].Text);
}

void TfrmDebug::ReadFrameValues(std::vector<TValue>& values)
{
    if (values.empty())
        return;
    const int count = int(values.size());
    // The parameters stand in the order of the text: R0, N0, F0, V0, R1, ...
    const auto param = [this](int i, int k) { return qryGetValues->Params().Items(4 * i + k); };
    // Does the work of setParam on a parameter found by position, without a search by name.
    const auto set = [](TADParam* p, TParamType type, TFieldType dataType, const QVariant& value, int size = 0) {
        p->ParamType = type;
        p->DataType = dataType;
        p->Size = size;
        p->Value = value;
    };
    bool whole = true;
    try {
        Call([&] {
            // The statement depends only on the number of variables: 3 variables need 12
            // parameters, and the next stop with 3 reuses the text. The parameters of the third
            // variable, i = 2, start at item 8, so its value is item 11.
            if (qryGetValues->Params().Count() != 4 * count)
                qryGetValues->SetSQL(GetValuesByFrameSQL(count));
            for (int i = 0; i < count; ++i) {
                set(param(i, 0), ptInputOutput, ftInteger, 0);
                set(param(i, 1), ptInput, stringType(), values[size_t(i)].Name);
                set(param(i, 2), ptInput, ftInteger, values[size_t(i)].Frame);
                // A value of up to 4000 characters here; a longer one is read alone below.
                set(param(i, 3), ptInputOutput, stringType(), QString(), 4000);
            }
            qryGetValues->ExecSQL();
        });
    } catch (const EAbort&) {
        // Must come before the fallback: an interruption treated as a failed batch would start a
        // separate read for each variable.
        throw;
    } catch (const EDatabaseError&) {
        // One bad value, for instance one longer than 4000, can fail the whole statement. The
        // results are then ignored and each variable is read alone below.
        whole = false;
    }
    for (int i = 0; i < count; ++i) {
        TValue& v = values[size_t(i)];
        if (!whole) {
            // The number is turned back into text because GetVariableValue parses the frame as the
            // grid writes it.
            v.Ret = GetVariableValue(QString::number(v.Frame), v.Name, v.Text);
            continue;
        }
        v.Ret = param(i, 0)->AsInteger();
        v.Text = v.Ret == kDebugSuccess     ? param(i, 3)->AsString()
                 : v.Ret == kDebugNullValue ? QStringLiteral("(null)")
                                            : kUnreadable;
    }
}

void TfrmDebug::grdVariableTyped(int row, const QString& value)
{
    // Only typing in the last row adds a row. The first character does so, and for the next ones
    // the row is no longer the last.
    if (!value.isEmpty() && row == grdVariable->RowCount() - 1)
        grdVariable->SetRowCount(grdVariable->RowCount() + 1);
}

void TfrmDebug::grdVariableEditorClosed(int col, int row, bool modified)
{
    // This runs from a timer after the editor has closed, and a step may have deleted rows in
    // between, so the row is checked again.
    if (!modified || row < 1 || row >= grdVariable->RowCount())
        return;
    Busy busy(*this);
    const QString frame = grdVariable->Cells(0, row).trimmed();
    const QString name = grdVariable->Cells(1, row).trimmed();
    if (!name.isEmpty()) {
        // An edited value is written first and then read back, so the cell shows what the server
        // holds and not the expression typed. A changed frame or name only leads to a read.
        if (col == 2)
            SetVariableValue(frame, name, grdVariable->Cells(2, row).trimmed());
        QString text;
        GetVariableValue(frame, name, text);
        grdVariable->SetCells(2, row, text);
    }
    grdVariableTyped(row, grdVariable->Cells(col, row));
}

void TfrmDebug::pnlVariableResize()
{
    // The value column takes what the other two leave, but at least 20: a viewport of 440 with
    // columns of 80 and 100 gives 257.
    const int rest = grdVariable->viewport()->width() - grdVariable->ColWidths(0) - grdVariable->ColWidths(1) - 3;
    grdVariable->SetColWidths(2, std::max(rest, 20));
}

bool TfrmDebug::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
        // The steps' keys belong to this window wherever its focus is, also in the source editor,
        // which would take Alt with a letter as a key of its own.
        const QKeySequence sequence(static_cast<QKeyEvent*>(e)->keyCombination());
        for (QAction* a : {actExec, actNextLine, actAnyCall, actAnyReturn, actAbort}) {
            // A disabled step does not claim its key, which then goes on to the focused widget.
            if (a->shortcut() != sequence || !a->isEnabled())
                continue;
            // Accepting the ShortcutOverride makes Qt deliver the key as a KeyPress instead of
            // using it as a shortcut. The action is triggered only by that KeyPress, so one stroke
            // makes one step.
            e->accept();
            if (e->type() == QEvent::KeyPress)
                a->trigger();
            return true;
        }
    }
    if (watched == pnlVariable && e->type() == QEvent::Resize)
        pnlVariableResize();
    return QWidget::eventFilter(watched, e);
}

// ---- the end ----

void TfrmDebug::WhenIdle(std::function<void()> f)
{
    // An idle window runs f before this returns. Otherwise f waits, in the order of queueing,
    // until the last Busy has ended, so what it captures must live that long.
    if (FBusy == 0)
        f();
    else
        FWhenIdle.push_back(std::move(f));
}

void TfrmDebug::EndDebug()
{
    // Set before close(), since closeEvent refuses the close without it.
    FCloseAllowed = true;
    close();
}

void TfrmDebug::closeEvent(QCloseEvent* e)
{
    if (!FCloseAllowed) {
        // The window ends with the target's call only: closing it asks to abort that.
        e->ignore();
        // The close is refused whatever the answer: agreeing only sends the abort to the target,
        // and the window goes when EndDebug is called.
        Guarded([this] { actAbortExecute(); });
        return;
    }
    // A repeated close event neither detaches nor saves a second time.
    if (!FClosed) {
        FClosed = true;
        try {
            Call([&] {
                qryDebug->SetSQL(DetachSQL());
                qryDebug->ExecSQL();
            });
        } catch (...) {
            // The target has ended; a session that cannot detach has nothing left to detach from.
        }
        // Comes after the catch, so the layout is saved even when detaching failed, and while the
        // widgets still have their sizes.
        SaveFormSettings();
    }
    e->accept();
}

// ---- settings ----

void TfrmDebug::LoadFormSettings()
{
    TzqRegistry reg;
    if (!reg.OpenKey(kSettingsKey, true))
        return;
    LoadPlacement(this, reg, ppSize | ppState);
    const QList<int> rows = spl1->sizes();
    const int bottom = std::max(reg.GetInteger(QStringLiteral("BottomHeight"), rows.value(1)), 20);
    // The sum of both panes is kept: with 360 and 200 and a stored 300, the lower pane gets 300
    // and the upper 260. Neither falls below 20, so a bad stored value cannot hide a pane.
    spl1->setSizes({std::max(rows.value(0) + rows.value(1) - bottom, 20), bottom});
    const QList<int> cols = spl2->sizes();
    const int log = std::max(reg.GetInteger(QStringLiteral("LogWidth"), cols.value(1)), 20);
    spl2->setSizes({std::max(cols.value(0) + cols.value(1) - log, 20), log});
}

void TfrmDebug::SaveFormSettings()
{
    TzqRegistry reg;
    if (!reg.OpenKey(kSettingsKey, true))
        return;
    SavePlacement(this, reg, ppSize | ppState);
    // The lower pane of spl1 and the right pane of spl2 are stored; LoadFormSettings derives their
    // neighbours from the space that is left.
    reg.WriteInteger(QStringLiteral("BottomHeight"), pnlBottom->height());
    reg.WriteInteger(QStringLiteral("LogWidth"), txtLog->width());
}

#include "moc_fdebug.cpp"
