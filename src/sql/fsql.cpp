/*
 * Shows a window that runs SQL typed into an editor against one chosen connection. One press of
 * Execute reads the editor's rows, puts them into the history, splits them into statements and
 * runs these in order; queries fill result tabs, other statements report their row count, and the
 * plan view takes over when it is switched on. A statement with bind parameters stops the run
 * until its values are typed, and the next press goes on from there. Files, history entries and
 * the query builder write to the same editor, so flags record whether its text is typed, logged or
 * hidden.
 */
#include "sql/fsql.h"

#include "app/zqplacement.h"

#include "app/zqmainframe.h"
#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqprocess.h"
#include "controls/zqdbname.h"
#include "controls/zqfiledialog.h"
#include "controls/zqgrid.h"
#include "controls/zqmemo.h"
#include "controls/zqtoolbar.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqrunner.h"
#include "core/zqsqllog.h"
#include "core/zqsub.h"
#include "core/zqtextfile.h"
#include "frames/rexplan.h"
#include "app/zqsession.h"
#include "app/zqconnview.h"
#include "app/zqdictquery.h"
#include "platform/zqdb.h"
#include "sql/fsqlbldc.h"
#include "sql/fsqllog.h"
#include "sql/zqsqlbld.h"
#include "sql/zqsqlplus.h"
#include "frames/ftablelist.h"
#include "controls/zqlistview.h"
#include "sqltext/zqscript.h"
#include "sqltext/zqstripper.h"

#include <QActionGroup>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDir>
#include <QEventLoop>
#include <optional>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// Registry key under which LoadFormSettings and SaveFormSettings keep the window's size and its
// splitter heights.
const QString kExecSQLKey = kRegRoot + QStringLiteral("\\GUI\\EXECSQL");
const QString kFilter = QStringLiteral("SQL文件(*.sql);;文本文件(*.txt);;所有文件(*)");
// Status texts and Esc are looked at this often while a script runs: with a step of the run
// (a piece of the editor's rows, a statement) in between, the windows wait well under 100 ms.
constexpr qint64 kTurnMs = 30;

// The editor's rows, read a piece of whole rows at a time (a row at a time costs a search per
// row); between pieces turn() lets the windows paint, and a true from it stops the reading
// (nothing is returned then).
std::optional<QStringList> EditorLines(TzqMemo* editor, const std::function<bool()>& turn = {})
{
    // 256 << 10 is 262144 bytes. A text of 600000 bytes with short rows is read in three pieces,
    // as each of the first two runs on to the end of the row it stops in.
    constexpr long kPiece = 256 << 10; // some milliseconds of decoding and splitting
    const long length = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    QStringList lines;
    long at = 0;
    // The body runs once even for an empty editor, which yields one empty row, not an empty list.
    do {
        long end = length;
        if (length - at > kPiece) {
            // The piece ends where the next row starts, so neither a UTF-8 sequence nor a CR LF
            // pair is cut in two.
            const long row = editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, at + kPiece);
            end = std::min(length, long(editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, row + 1)));
        }
        // The pointer leads into the editor's own buffer and holds only until the editor is next
        // called, so the bytes are decoded into a QString at once and not kept across turn().
        const auto* bytes = reinterpret_cast<const char*>(editor->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, at, end - at));
        QString text = QString::fromUtf8(bytes, end - at);
        // The pairs go first: with the single CR replaced before them, each CR LF would turn into
        // two line ends and add an empty row.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        QStringList piece = text.split(u'\n');
        // A piece before the last ends with its row's line end: the empty row after it is the
        // next piece's first.
        if (end < length)
            piece.removeLast();
        lines += std::move(piece);
        at = end;
        // This is asked after the last piece too, so a true there also throws away rows that are
        // already complete. Without a turn function the result always holds a list, and callers
        // that pass none dereference it unchecked.
        if (turn && turn())
            return std::nullopt;
    } while (at < length);
    return lines;
}

// Runs work on a thread of its own while this one paints the windows and holds other input back:
// a large text's history save takes longer than a frame.
bool OffThread(const std::function<bool()>& work)
{
    // These locals are shared with the worker by reference. The worker writes result and error,
    // and this thread reads them after join(), so they need no lock.
    bool result = false;
    std::exception_ptr error;
    std::atomic<bool> done = false;
    QEventLoop loop;
    // An exception must not leave the thread function, as that would end the program. It is
    // carried over in error and raised again on the calling thread.
    std::thread worker([&] {
        try {
            result = work();
        } catch (...) {
            error = std::current_exception();
        }
        // The flag is set before the quit is posted. If the work ends before the test below, the
        // loop is not entered; if it ends between the test and exec(), the posted quit waits in
        // the queue and ends the loop as soon as it runs.
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    {
        // The inner scope releases the hold before the join, so it is gone when an error is raised
        // again or the result is returned.
        TzqInputHold hold(nullptr, true);
        if (!done)
            loop.exec(QEventLoop::X11ExcludeTimers);
    }
    // The worker may still be posting to loop when the loop returns. Joining keeps loop alive
    // until then, and a std::thread destroyed unjoined would end the program.
    worker.join();
    if (error)
        std::rethrow_exception(error);
    return result;
}

// A slot that shows what its body raises.
std::function<void()> guarded(std::function<void()> f)
{
    // The returned function owns the body, so a temporary lambda can be passed straight into
    // connect().
    return [f = std::move(f)] { Guarded(f); };
}

QString ElapsedText(qint64 ms)
{
    // The duration is added to midnight and printed as a time of day: 3723004 ms gives
    // 01:02:03.004.
    return QStringLiteral("处理时间(HH:MM:SS.Ms)：") + QTime(0, 0).addMSecs(int(ms)).toString(QStringLiteral("hh:mm:ss.zzz"));
}

} // namespace

// The state of one press of Execute.
struct TfrmSQL::TRun {
    QStringList lines;      // the lines run: the selection's or the editor's
    int offset = 0;         // the editor row of the first of them
    QStringList statement;  // the current statement's lines
    int start = 0, end = 0; // its first line and the "/" line that closed it (or the last line)
    // Set through the pointer given to the error dialog's check item. While it is true, an error
    // no longer ends the run.
    bool continueOnError = false;
    // Set through the check item of the result dialog; once true, the remaining statements of this
    // run report no row counts.
    bool quiet = false;
    qint64 elapsed = 0;     // ms spent in statements that ran
    // Time since the windows last had their turn; both the reading of the rows and the statement
    // loop measure against kTurnMs with it.
    QElapsedTimer sinceTurn;
    bool askedForValues = false; // the status bar asks for bind values
    // Points to a local of actExecExecute and stays null for a plan; ExecuteStatement needs it to
    // tell a break by the user from other errors.
    TzqDbWait* wait = nullptr;
    // More lines follow the current statement.
    bool MoreFollow() const { return end < lines.size() - 1; }
};

// Builds the whole window and then selects its connection. The order matters: the editor exists
// before the builder that is tied to it, and the builder before the connection is selected,
// because cmbDBNameSelect hands the connection to it. Without an owner the main window's current
// session is used.
TfrmSQL::TfrmSQL(TzqSession* AOwner) : TzqForm(AOwner ? AOwner : frmMain->CurrentSession())
{
    setObjectName(QStringLiteral("frmSQL"));
    const QList<QIcon>& images = frmMain->imgMain;
    auto action = [&](const char* name, const QString& caption, const QString& hint, int image) {
        return NewWindowAction(this, name, caption, images.value(image), hint, TActionKeys::Window);
    };
    actExec = action("actExec", QStringLiteral("执行(&E)"),
                     QStringLiteral("执行输入SQL语句。|执行输入SQL语句。执行多个SQL的时候用/(斜杠)来区分。"), 28);
    // Return and the Enter key of the number pad are different keys to Qt, so both are registered.
    actExec->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    actPrev = action("actPrev", QStringLiteral("上一个(&P)"), QStringLiteral("显示上一个历史记录。|显示上一个历史记录。"), 29);
    actPrev->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    actNext = action("actNext", QStringLiteral("下一个(&N)"), QStringLiteral("显示下一个历史记录。|显示下一个历史记录。"), 30);
    actNext->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    actLog = action("actLog", QStringLiteral("历史记录(&L)"),
                    QStringLiteral("显示过去执行的SQL语句一览。|显示过去执行的SQL语句一览。"), 86);
    actOpen = action("actOpen", QStringLiteral("打开(&O)"), QStringLiteral("打开|打开SQL脚本文件。"), 17);
    actSave = action("actSave", QStringLiteral("保存(&S)"), QStringLiteral("保存|输入的SQL语句保存为脚本文件。"), 18);
    actExit = action("actExit", QStringLiteral("退出(&X)"), QStringLiteral("关闭当前画面。|关闭当前画面。"), 42);
    actInsTable = action("actInsTable", QStringLiteral("追加TABLE(&I)"), QStringLiteral("追加表"), 39);
    actDelTable = action("actDelTable", QStringLiteral("删除TABLE(&D)"), QStringLiteral("删除表"), 40);
    actSQLPlus = action("actSQLPlus", QStringLiteral("ORACLE SQL*Plus(&R)"), QStringLiteral("叫出ORACLE SQL*Plus。"), 121);
    btnShowDesign = action("btnShowDesign", QStringLiteral("SQL编译器"), QStringLiteral("SQL编译器|显示SQL编译器。"), 110);
    btnShowDesign->setCheckable(true);
    btnExplan = action("btnExplan", QStringLiteral("执行计划"), QStringLiteral("执行计划|显示执行计划。"), 112);
    btnExplan->setCheckable(true);
    GetProgramPath();
    actSQLPlusUpdate();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tolCmd = NewCommandBar(this, {actExec, actPrev, actNext, actLog, actExit});
    tolCmd->addSeparator();
    auto* tolOption = new QToolBar(this);
    tolOption->setObjectName(QStringLiteral("tolOption"));
    tolOption->addActions({actOpen, actSave});
    tolOption->addSeparator();
    tolOption->addActions({btnShowDesign, btnExplan, actSQLPlus});
    // A bar within a bar is squeezed towards its minimum, which hides these buttons behind the
    // inner bar's own overflow button: it keeps the width of its buttons.
    tolOption->setMovable(false);
    tolOption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    tolCmd->addWidget(tolOption);
    cmbDBName = new QComboBox;
    cmbDBName->setMinimumContentsLength(20);
    cmbDBName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QWidget* pnlName = DBNamePanel(this, QStringLiteral("\u3000数据库"), cmbDBName, QMargins(4, 0, 4, 0));
    tolCmd->addWidget(pnlName);
    layout->addWidget(tolCmd);

    // The panes stand in the order editor, results, plan. Each setSizes call on this splitter
    // passes its three heights in that order, with 0 for the plan while it is hidden.
    splSQL = new QSplitter(Qt::Vertical, this);
    splSQL->setObjectName(QStringLiteral("splSQL"));
    splSQL->setChildrenCollapsible(false);
    pnlSQL = new QWidget(splSQL);
    auto* sqlLayout = new QVBoxLayout(pnlSQL);
    sqlLayout->setContentsMargins(0, 0, 0, 0);
    splBuild = new QSplitter(Qt::Vertical, pnlSQL);
    splBuild->setObjectName(QStringLiteral("splBuild"));
    splBuild->setChildrenCollapsible(false);
    sqlLayout->addWidget(splBuild, 1);
    pnlBuild = new QWidget(splBuild);
    pnlBuild->setObjectName(QStringLiteral("pnlBuild"));
    pnlBuild->setMinimumHeight(60);
    pnlBuild->hide();
    splParam = new QSplitter(Qt::Horizontal, splBuild);
    splParam->setObjectName(QStringLiteral("splParam"));
    splParam->setChildrenCollapsible(false);
    txtSQL = new TzqMemo(splParam);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    grdParam = NewBindGrid(splParam);
    grdParam->hide();
    // Adding both children again fixes their order: the builder is pane 0, the editor with the
    // bind grid pane 1. ShowBuilder sets the heights by these places.
    splBuild->addWidget(pnlBuild);
    splBuild->addWidget(splParam);
    splSQL->addWidget(pnlSQL);

    pagData = new QTabWidget(splSQL);
    pagData->setObjectName(QStringLiteral("pagData"));
    tabData = new QWidget;
    (new QVBoxLayout(tabData))->setContentsMargins(0, 0, 0, 0);
    pagData->addTab(tabData, QStringLiteral("结果"));
    // This frame and its tab last as long as the window. It takes the first query of a run; later
    // queries get frames of their own, which ClearResults removes.
    fraData = new TfraData(this, tabData, this);
    tabData->layout()->addWidget(fraData);
    fraData->SetTableName(QStringLiteral("SQL"));
    splSQL->addWidget(pagData);
    pagExplan = new QTabWidget(splSQL);
    pagExplan->setObjectName(QStringLiteral("pagExplan"));
    tabExplan = new QWidget;
    (new QVBoxLayout(tabExplan))->setContentsMargins(0, 0, 0, 0);
    pagExplan->addTab(tabExplan, QStringLiteral("执行计划"));
    fraExplan = new TfraExplan(this, tabExplan);
    tabExplan->layout()->addWidget(fraExplan);
    pagExplan->hide();
    splSQL->addWidget(pagExplan);
    layout->addWidget(splSQL, 1);
    // Runs the statements that are not queries; each query uses the query object of its result
    // frame.
    qrySQL = CreateQuery();

    mnuSQL = new QMenu(QStringLiteral("SQL执行(&O)"), this);
    mnuSQL->setObjectName(QStringLiteral("mnuSQL"));
    mnuSQL->addAction(actExec);
    mnuSQL->addSeparator();
    mnuSQL->addActions({actPrev, actNext, actLog});
    mnuSQL->addSeparator();
    mnuSQL->addActions({actOpen, actSave});

    connect(actExec, &QAction::triggered, this, guarded([this] { actExecExecute(); }));
    connect(actPrev, &QAction::triggered, this, guarded([this] { actPrevExecute(); }));
    connect(actNext, &QAction::triggered, this, guarded([this] { actNextExecute(); }));
    connect(actLog, &QAction::triggered, this, guarded([this] { actLogExecute(); }));
    connect(actOpen, &QAction::triggered, this, guarded([this] { actOpenExecute(); }));
    connect(actSQLPlus, &QAction::triggered, this, guarded([this] { actSQLPlusExecute(); }));
    connect(actSave, &QAction::triggered, this, guarded([this] { actSaveExecute(); }));
    connect(actExit, &QAction::triggered, this, [this] { close(); });
    // Connected to toggled, not triggered, so that RunText's setChecked switches the panes as well
    // as a click does.
    connect(btnExplan, &QAction::toggled, this, [this] { btnExplanClick(); });
    // The activated signal comes from a choice by the user, not from setCurrentIndex. Code that
    // sets the index and wants the connection changed has to call cmbDBNameSelect itself, as the
    // constructor does below.
    connect(cmbDBName, &QComboBox::activated, this, guarded([this] { cmbDBNameSelect(); }));
    connect(txtSQL, &QsciScintilla::textChanged, this, [this] { UpdateActions(); });
    // Names are read-only; values are typed.
    connect(grdParam, &TzqStringGrid::OnSelectCell, this, [this](int col, int, bool&) {
        if (col == 0)
            grdParam->SetEditorMode(false);
        grdParam->SetOptions(col == 0 ? grdParam->Options() & ~goEditing : grdParam->Options() | goEditing);
    });
    // Script files dropped on the editor open as Open does.
    txtSQL->setAcceptDrops(true);
    // Drag and drop events of a scrolling widget arrive at its viewport, so the filter has to sit
    // there and not on the editor.
    txtSQL->viewport()->installEventFilter(this);
    CreateBuilder();

    CreateTaskButton();
    ShowObjTypeIcon(10);
    // The connection list of the main window, the given connection chosen.
    DBChange();
    if (TzqSession* owner = OwnerForm())
        cmbDBName->setCurrentIndex(ConnectionIndex(cmbDBName, owner));
    // Run even when no owner was selected above: it gives the queries and the builder the
    // connection shown in the list.
    cmbDBNameSelect();
    Loaded();
    SetChildFrameSize(parentWidget(), FSavedSize);
    // Called when the active window changes: the menu is merged for this window and taken out for
    // another. The SQL*Plus action is checked at the same time, in case its option has changed.
    frmMain->OnChildWindowActivated(this, [this](QWidget* window) {
        MergeMenu(window == this);
        actSQLPlusUpdate();
    });
    // The window may have become active before the callback was registered, so the present state
    // is applied once by hand.
    MergeMenu(frmMain->ActiveChildWindow() == this);
    connect(frmMain, &TzqMainFrame::OptionsChanged, this, [this] { UpdateActions(); });
    UpdateActions();
    txtSQL->setFocus();
}

// Takes the menu out of the main window and detaches the grids from their data sets before the
// members and child widgets are destroyed.
TfrmSQL::~TfrmSQL()
{
    MergeMenu(false);
    // The result frames go before the window's queries they show.
    ClearResults();
    fraData->grdData1->SetDataSet(nullptr);
    fraData->grdData2->SetDataSet(nullptr);
}

// Opens a new window with the text and runs it at once, or shows its plan.
TfrmSQL* TfrmSQL::RunText(TzqSession* AOwner, const QString& text, bool Explain)
{
    auto* window = new TfrmSQL(AOwner);
    window->txtSQL->setText(text);
    // Makes the run put the text into the history, whether or not the editor counts it as
    // modified.
    window->FUnlogged = true;
    // Must come before the run, which reads this button to choose between executing and
    // explaining.
    window->btnExplan->setChecked(Explain);
    window->actExecExecute();
    return window;
}

void TfrmSQL::MergeMenu(bool active)
{
    if (frmMain)
        frmMain->MergeChildMenu(mnuSQL, active);
}

void TfrmSQL::actSQLPlusExecute()
{
    // Stays empty when there is nothing to execute, and SQL*Plus then starts with no text from the
    // editor. Otherwise the text is chosen as for a run: the selection if partial execution is on,
    // else everything.
    QString text;
    if (actExec->isEnabled()) {
        text = zqOption.UsePartial && txtSQL->HasSelection() ? txtSQL->SelText() : txtSQL->text();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    StartSQLPlusTerminal(zqOption.SQLPlus, zqOption.Terminal, SQLPlusLogon(*OwnerForm()),
                         SQLPlusScriptLines(zqOption.SQLPlusOP, text), SQLPlusScriptEncoding(GetTextEncoding()));
}

void TfrmSQL::actSQLPlusUpdate()
{
    // Only with a SQL*Plus to hand over to.
    const bool set = !zqOption.SQLPlus.isEmpty();
    // UpdateActions comes here on every change of the text, so an unchanged state leaves at once.
    // The hint given at creation matches the enabled state.
    if (set == actSQLPlus->isEnabled())
        return;
    actSQLPlus->setEnabled(set);
    SetHint(actSQLPlus, set ? QStringLiteral("叫出ORACLE SQL*Plus。")
                            : QStringLiteral("叫出ORACLE SQL*Plus。（请先在[工具]-[选项]的[详细设置]页指定SQL*Plus。）"));
}

void TfrmSQL::UpdateActions()
{
    actSQLPlusUpdate();
    // By the length: a key must not copy a large text.
    const int length = txtSQL->length();
    // A text of three or more characters cannot be a mere line end, so just the short ones are
    // fetched and compared: CR LF leaves Execute off, while "ab" turns it on.
    const QString text = length <= 2 ? txtSQL->text() : QString();
    actExec->setEnabled(length > 2 || (!text.isEmpty() && text != QLatin1String("\r\n") && text != QLatin1String("\n")));
    actSave->setEnabled(length > 0);
    actInsTableUpdate();
    actDelTableUpdate();
}

void TfrmSQL::showEvent(QShowEvent* e)
{
    TzqForm::showEvent(e);
    // The command bar's buttons; the inner bar's image buttons keep their own width.
    SetButtonMinimumWidth(tolCmd, 78);
    txtSQL->setFocus();
}

QList<TfraData*> TfrmSQL::ResultFrames() const
{
    // The fixed frame comes first, then the frames of further queries. The pointers to these
    // become null when a frame is deleted, and such entries are passed over.
    QList<TfraData*> frames{fraData};
    for (const QPointer<TfraData>& f : FFrames)
        if (f)
            frames << f;
    return frames;
}

// ---- Connection ----

void TfrmSQL::cmbDBNameSelect()
{
    // The index is -1 while the list is empty; the window then keeps the connection it has.
    const int index = cmbDBName->currentIndex();
    if (index < 0)
        return;
    auto* connection = qobject_cast<TzqSession*>(cmbDBName->itemData(index).value<QObject*>());
    if (!connection)
        return;
    // Every query of the window follows; what they showed is closed.
    ClearResults();
    // The first frame outlives ClearResults, so its query is closed separately, and before the
    // window moves to the new connection.
    fraData->qryData->Close();
    SetOwnerForm(connection);
    SQLDesign->SetDatabase(&connection->dbsMain);
    ShowConnectionCaption(QStringLiteral("执行SQL  - "));
}

void TfrmSQL::DBChange()
{
    // Noted before the list is refilled, since the refill may change the current entry. On the
    // constructor's first call the list is empty, this is null, and filling the list is all that
    // happens.
    const QObject* selected = cmbDBName->currentData().value<QObject*>();
    CopyConnections(frmMain->Connections(), cmbDBName);
    if (!selected)
        return;
    const int index = ConnectionIndex(cmbDBName, selected);
    if (index < 0) {
        // Its connection is gone: the builder no longer looks anything up.
        if (SQLDesign)
            SQLDesign->SetDatabase(nullptr);
        // Queued, so the close and the questions it may ask run from the event loop after this
        // notification has returned.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    cmbDBName->setCurrentIndex(index);
}

// ---- Settings ----

void TfrmSQL::LoadFormSettings()
{
    // A missing key reads as the defaults; opening the window writes nothing.
    TzqRegistry reg;
    reg.OpenKey(kExecSQLKey, false);
    FSavedSize = QSize(reg.GetInteger(QStringLiteral("Width"), -1), reg.GetInteger(QStringLiteral("Height"), -1));
    // If either value is missing or not positive, both are replaced, so a stored width is not
    // paired with a default height.
    if (FSavedSize.width() <= 0 || FSavedSize.height() <= 0)
        FSavedSize = QSize(760, 560);
    btnShowDesign->setChecked(reg.GetBool(QStringLiteral("ShowBuild"), false));
    // The window's client area once it stands in its frame.
    const int client = std::max(FSavedSize.height() - 30, 100);
    // The defaults are quarters of the room under the command bar. With a height of 560 and a bar
    // of 30, client is 530 and unit 125: the editor area gets 375, of which the builder takes 250
    // and its diagram 125, and the results get the remaining 125.
    const int unit = (client - tolCmd->sizeHint().height()) / 4;
    const int room = client - tolCmd->sizeHint().height();
    // std::clamp needs an upper bound that is not below the lower one, hence the max with 20 for a
    // very low window.
    const int sql = std::clamp(reg.GetInteger(QStringLiteral("SQLHeight"), 3 * unit), 20, std::max(room, 20));
    splSQL->setSizes({sql, std::max(room - sql, 0), 0});
    // Each height is limited by the one around it, the builder by the editor area and then the
    // diagram by the builder. The floors of 60 and 30 equal the minimum heights of the two panels.
    FBuildHeight = std::max(std::min(reg.GetInteger(QStringLiteral("BuildHeight"), 2 * unit), sql), 60);
    FDesignHeight = std::max(std::min(reg.GetInteger(QStringLiteral("DesignHeight"), unit), FBuildHeight), 30);
    ShowBuilder(btnShowDesign->isChecked(), sql);
    grdParam->hide();
}

void TfrmSQL::SaveFormSettings()
{
    TzqRegistry reg;
    if (!reg.OpenKey(kExecSQLKey, true))
        return;
    SaveWindowSize(reg);
    reg.WriteBool(QStringLiteral("ShowBuild"), btnShowDesign->isChecked());
    // While the plan shows, the editor's height is the one computed for the plan. The user's own
    // split is then in FUserSQLHeight and is the one to store; -1 means that the present height is
    // the user's.
    reg.WriteInteger(QStringLiteral("SQLHeight"), FUserSQLHeight >= 0 ? FUserSQLHeight : pnlSQL->height());
    // A hidden builder has no height worth storing, so the values noted when it was last shown are
    // written instead.
    if (pnlBuild->isVisible()) {
        FBuildHeight = pnlBuild->height();
        FDesignHeight = pnlDesign->height();
    }
    reg.WriteInteger(QStringLiteral("BuildHeight"), FBuildHeight);
    reg.WriteInteger(QStringLiteral("DesignHeight"), FDesignHeight);
}

bool TfrmSQL::CloseQuery()
{
    // Text typed and neither run nor saved is in no file and no history entry; so is typed text
    // that a loaded text replaced when the history did not take it (Undo brings it back).
    if (!AskForTypedText(true))
        return false;
    if (!KeepPendingEdits(this))
        return false;
    fraData->grdData1->SetDataSet(nullptr);
    fraData->grdData2->SetDataSet(nullptr);
    frmMain->SetStatusText(this, QString());
    return TzqForm::CloseQuery();
}

void TfrmSQL::btnExplanClick()
{
    // Read before the panes are switched, because a hidden pane counts as 0 and the splitter
    // shares out its room again.
    const QList<int> sizes = splSQL->sizes();
    const int total = sizes.value(0) + sizes.value(1) + sizes.value(2);
    pagData->setVisible(!btnExplan->isChecked());
    pagExplan->setVisible(btnExplan->isChecked());
    txtSQL->CloseCodeAssist();
    // Without a layout there are no heights to divide. The panes have been switched already, which
    // is enough at that point.
    if (total <= 0)
        return;
    if (!btnExplan->isChecked()) {
        // The results come back under the editor as the user had split them.
        const int editor = std::min(FUserSQLHeight >= 0 ? FUserSQLHeight : sizes.value(0), total);
        // Marks the user's split as restored, so the next switch to the plan records a new one.
        FUserSQLHeight = -1;
        splSQL->setSizes({editor, total - editor, 0});
        return;
    }
    // Recorded once per visit to the plan; a height computed below must not replace it.
    if (FUserSQLHeight < 0)
        FUserSQLHeight = sizes.value(0);
    // A plan is read whole: the editor keeps what its text needs (five lines at least, with the
    // builder when it shows), at most half, and the plan takes the rest.
    const int lines = std::max(int(txtSQL->lines()) + 1, 5);
    // With three lines of 16 pixels the count is raised to 5, giving 80 pixels plus frame and
    // scroll bar. In a total of 600 the editor would get at most 300.
    int editor = lines * txtSQL->textHeight(0) + 2 * txtSQL->frameWidth() +
                 txtSQL->horizontalScrollBar()->sizeHint().height();
    if (pnlBuild->isVisible())
        editor += pnlBuild->height() + splBuild->handleWidth();
    // The lower bound is itself limited to half the total, so that it cannot exceed the upper
    // bound in a small window.
    editor = std::clamp(editor, std::min(pnlSQL->minimumSizeHint().height(), total / 2), total / 2);
    splSQL->setSizes({editor, 0, total - editor});
}

// ---- Files ----

void TfrmSQL::OpenFiles(QStringList files)
{
    // Several files are joined in order of name without regard to case, whatever order the dialog
    // or the drop gave: A.sql comes before b.sql.
    std::sort(files.begin(), files.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    TWaitCursor wait;
    // Every file is read before the editor changes: one that cannot be read leaves the text as it
    // was.
    QStringList lines;
    // Taken from the first file in that sorted order; the format of the others is not kept, except
    // for the list of those that did not read cleanly.
    std::optional<TzqTextFormat> format;
    QList<std::pair<QString, zq::TextEncoding::Kind>> unclean;
    for (const QString& file : files) {
        const TzqTextRead read = ReadTextFile(file, GetTextEncoding());
        lines += read.Lines();
        if (!format)
            format = read.Format;
        if (!read.Format.Clean)
            unclean.append({file, read.Format.Kind});
    }
    if (!AskForTypedText(false))
        return;
    // The files' text stands before the newest entry, as a new text does: 上一个 brings back
    // what was typed, even when it was let go.
    if (KeepTypedText(true))
        FLog = -1;
    // Comes before the modified flag is cleared below, since replacing the text is itself a change
    // to the editor.
    ReplaceText(lines.join(u'\n'));
    // A save writes the text back as the (first) file was read.
    FFileFormat = format;
    FUnclean = unclean;
    // The files hold the text: closing asks nothing, a run keeps it in the history.
    txtSQL->setModified(false);
    FUnlogged = true;
    if (pnlBuild->isVisible())
        SQLDesign->SQLToDesign();
    // Shown last, when text, format and design are already in place, so the windows behind the
    // messages show the finished state.
    for (const auto& [file, kind] : unclean)
        MsgBox(TextFileWarning(file, kind), MB_ICONWARNING);
}

// Saves typed text to the history before something replaces it. Returns true if it was saved,
// which also moves FLog to 0; false means that there was nothing typed or the history did not take
// it. letGo tells that the user has already agreed to lose the text.
bool TfrmSQL::KeepTypedText(bool letGo)
{
    if (!txtSQL->isModified() || txtSQL->length() == 0)
        return false;
    if (SaveLog(*EditorLines(txtSQL)))
        return true;
    // Once set it stays set: a later saved text does not bring back the one that was replaced, and
    // closing the window has to ask about it.
    FHiddenTyped = FHiddenTyped || !letGo;
    return false;
}

// Returns true when the caller may go on. Replaced text that the history did not take is asked
// about on closing, not when files are opened.
bool TfrmSQL::AskForTypedText(bool closing)
{
    const bool typed = txtSQL->isModified() && txtSQL->length() > 0;
    if (!typed && !(closing && FHiddenTyped))
        return true;
    // Brings the window forward so that the user sees which text the question is about.
    frmMain->ShowChildWindow(this);
    const QString lost = QStringLiteral("当前的SQL语句还没有执行或保存，%1后将会丢失。\r\n")
                             .arg(closing ? QStringLiteral("关闭") : QStringLiteral("打开文件"));
    // The text in question is no longer in the editor, so saving is not offered; the choice is to
    // close or to stay, and Return stays.
    if (!typed)
        return MsgBox(lost + QStringLiteral("关闭窗口吗？"), MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) == IDYES;
    switch (MsgBox(lost + QStringLiteral("保存吗？"), MB_ICONQUESTION | MB_YESNOCANCEL)) {
    // Yes goes on only if the file was really written. Leaving the file dialog or declining to
    // overwrite counts as a cancel.
    case IDYES: return SaveToFile();
    case IDNO: return true;
    default: return false;
    }
}

bool TfrmSQL::SaveLog(const QStringList& lines)
{
    // A history that cannot take the text is told; what the user does goes on all the same.
    try {
        // With a history size of 0 nothing is saved and no thread is started. OffThread raises the
        // worker's error on this thread, which is why the handler below can show a message box.
        if (zqOption.SQLBuf > 0 && OffThread([&] { return SaveSQLLog(lines); })) {
            // Index 0 is the newest entry, here the text just saved. The history commands count
            // from it.
            FLog = 0;
            return true;
        }
    } catch (const EzqError& e) {
        MsgBox(e.message(), MB_ICONWARNING);
    }
    return false;
}

void TfrmSQL::ReplaceText(const QString& text)
{
    txtSQL->BeginUpdate();
    txtSQL->ReplaceText(text);
    txtSQL->EndUpdate();
}

void TfrmSQL::actOpenExecute()
{
    TzqFileDialog dialog(this, QStringLiteral("打开"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(kFilter);
    if (ExecDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    OpenFiles(dialog.selectedFiles());
}

void TfrmSQL::actSaveExecute()
{
    if (txtSQL->length() > 0)
        SaveToFile();
}

bool TfrmSQL::SaveToFile()
{
    TzqFileDialog dialog(this, QStringLiteral("保存"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(kFilter);
    dialog.setDefaultSuffix(QStringLiteral("sql"));
    dialog.selectFile(QStringLiteral("Script.sql"));
    if (ExecDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString file = dialog.selectedFiles().first();
    // Comparing QFileInfo objects instead of strings finds the same file when its path is written
    // in another way.
    const auto unclean = std::find_if(FUnclean.cbegin(), FUnclean.cend(),
                                      [&](const auto& read) { return QFileInfo(read.first) == QFileInfo(file); });
    // Both questions default to No: Return keeps the file's bytes.
    if (unclean != FUnclean.cend()
        && MsgBox(TextFileOverwriteQuestion(file, unclean->second), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return false;
    // A copy is used, so a save that fails leaves the remembered format untouched. Text that came
    // from no file starts from the encoding set in the options.
    TzqTextFormat format = FFileFormat.value_or(NewTextFormat(GetTextEncoding()));
    if (!SaveUserTextFile(file, EditorLines(txtSQL)->join(u'\n'), format))
        return false;
    if (FFileFormat) {
        // Only Kind and Mark are taken over; the rest of the remembered format stays as the file
        // was read.
        FFileFormat->Kind = format.Kind;
        FFileFormat->Mark = format.Mark;
    }
    // Clearing the modified flag below would hide that the text has not been run. FUnlogged
    // carries this on, so the next run still puts it into the history.
    FUnlogged = FUnlogged || txtSQL->isModified();
    txtSQL->setModified(false);
    MsgBox(QStringLiteral("已经输出到文件。"), MB_ICONINFORMATION);
    return true;
}

bool TfrmSQL::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == txtSQL->viewport() && (e->type() == QEvent::DragEnter || e->type() == QEvent::Drop)) {
        // A drag-enter event is derived from the drop event in Qt, so one cast serves both types.
        auto* drop = static_cast<QDropEvent*>(e);
        const QMimeData* data = drop->mimeData();
        // The first URL decides whether the drag is taken; with several, those that are not local
        // files are left out below.
        if (data && data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile()) {
            drop->acceptProposedAction();
            if (e->type() == QEvent::Drop) {
                QStringList files;
                for (const QUrl& url : data->urls())
                    if (url.isLocalFile())
                        files << url.toLocalFile();
                Guarded([&] { OpenFiles(files); });
            }
            // Keeps the event from the editor, which would otherwise handle the drop itself.
            return true;
        }
    }
    return TzqForm::eventFilter(watched, e);
}

// ---- History ----

void TfrmSQL::LoadLog(int index)
{
    TWaitCursor wait;
    const QStringList lines = index >= 0 && index < SQLLogList.size() ? ReadSQLLog(SQLLogList[index]) : QStringList();
    ReplaceText(lines.join(u'\n'));
    // Text from the history can be fetched again, so it counts neither as typed nor as unlogged;
    // loading another entry asks and saves nothing.
    txtSQL->setModified(false);
    FUnlogged = false;
    if (pnlBuild->isVisible())
        SQLDesign->SQLToDesign();
}

void TfrmSQL::actPrevExecute()
{
    txtSQL->CloseCodeAssist();
    // Already at the oldest entry. With an empty history and FLog at -1 the test is -1 >= -1, so
    // that case stops here too and the typed text stays.
    if (FLog >= SQLLogList.size() - 1)
        return;
    KeepTypedText();
    // Kept, the typed text is the newest entry (the only one with SQLBuf 1).
    FLog = std::min(FLog + 1, int(SQLLogList.size()) - 1);
    LoadLog(FLog);
}

void TfrmSQL::actNextExecute()
{
    txtSQL->CloseCodeAssist();
    if (FLog < 0)
        return;
    KeepTypedText();
    // From 0 this gives -1, and LoadLog then shows an empty editor. Typed text saved just above
    // has set FLog to 0, so it leads there as well.
    --FLog;
    LoadLog(FLog);
}

void TfrmSQL::actLogExecute()
{
    // Kept before the list shows, the typed text is its first row, and the row picked is the
    // entry loaded.
    KeepTypedText();
    const int index = TfrmSQLLog::ShowWindow(this);
    // Nothing was picked: the text stays in the editor, though it may have gone into the history
    // by now.
    if (index < 0)
        return;
    FLog = index;
    LoadLog(FLog);
}

// ---- Execute ----

void TfrmSQL::ShowElapsed(qint64 ms)
{
    frmMain->SetStatusText(this, ElapsedText(ms));
}

// Removes the tabs of the further queries and keeps tab 0. The first frame's query is left open;
// cmbDBNameSelect and actExecExecute close it themselves.
void TfrmSQL::ClearResults()
{
    // A frame may be the one whose Excel output runs the statements again: its tab leaves now and
    // goes, with the frame and its query, once control is back in the event loop.
    for (const QPointer<TfraData>& frame : std::exchange(FFrames, {}))
        if (frame)
            frame->qryData->Close();
    while (pagData->count() > 1) {
        QWidget* tab = pagData->widget(pagData->count() - 1);
        pagData->removeTab(pagData->count() - 1);
        tab->hide();
        tab->deleteLater();
    }
    // Counts the queries of the run, so the next one is the first again.
    FTab = 0;
}

// Returns true when the statement can run with the values in the grid. The first press with :a and
// :b shows the grid, puts the cursor into the first value and returns false; the next press finds
// the same names, copies the values and returns true.
bool TfrmSQL::BindParams(TADParams& params)
{
    if (params.Count() == 0) {
        grdParam->hide();
        return true;
    }
    bool changed = false;
    if (grdParam->isHidden()) {
        // Shown first: the splitter gives a hidden pane no room.
        grdParam->show();
        // A third of the width goes to the grid: of 900 pixels it gets 300, split into 100 for the
        // names and 199 for the values.
        const int width = pnlSQL->width() / 3;
        splParam->setSizes({pnlSQL->width() - width, width});
        grdParam->SetColWidths(0, std::max(width / 3, 60));
        grdParam->SetColWidths(1, std::max(width - grdParam->ColWidths(0) - 1, 60));
        changed = true;
    }
    if (ShowBindNames(grdParam, params))
        changed = true;
    grdParam->show();
    if (changed) {
        // The first value is typed at once.
        grdParam->SetOptions(grdParam->Options() | goEditing);
        grdParam->FocusCell(1, 1);
        grdParam->setFocus();
        grdParam->SetEditorMode(true);
        frmMain->SetStatusText(this, QStringLiteral("请输入绑定参数值。"));
        return false;
    }
    // Ends the typing in the cell before the grid's values are read.
    grdParam->SetEditorMode(false);
    BindGridValues(grdParam, params);
    return true;
}

// Runs the editor's text or the selection, or continues a run that stopped to ask for bind values.
// With the plan button down it explains the first statement instead.
void TfrmSQL::actExecExecute()
{
    // A run replaces the results: a change typed into one and not posted is asked about first.
    if (FRunning || !OwnerForm() || !KeepPendingEdits(this))
        return;
    // The run lets events through while it works, so a second press could arrive in the middle of
    // it. The guard below resets the flag on every way out, exceptions included.
    FRunning = true;
    const auto running = qScopeGuard([this] { FRunning = false; });
    TWaitCursor cursor(kSQLWait);
    const auto closeAssist = qScopeGuard([this] { txtSQL->CloseCodeAssist(); });

    // The text goes into the history first; a write error stops the run before anything runs.
    TRun run;
    run.sinceTurn.start();
    // A large script takes a while to read and split: the windows paint in between, and Esc
    // stops the run before anything ran.
    const auto turn = [&run] {
        // Called often but cheap: within 30 ms of the last turn it answers false without touching
        // the event queue.
        if (run.sinceTurn.elapsed() < kTurnMs)
            return false;
        run.sinceTurn.restart();
        return EscPressed();
    };
    std::optional<QStringList> lines = EditorLines(txtSQL, turn);
    if (!lines)
        return;
    run.lines = std::move(*lines);
    // The history gets the whole text, also when just a selection is run below.
    if (txtSQL->isModified() || FUnlogged)
        SaveLog(run.lines);
    txtSQL->setModified(false);
    FUnlogged = false;

    if (zqOption.UsePartial && txtSQL->HasSelection()) {
        int fromLine, fromIndex, toLine, toIndex;
        txtSQL->getSelection(&fromLine, &fromIndex, &toLine, &toIndex);
        run.offset = fromLine;
        QString selected = txtSQL->SelText();
        selected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        run.lines = selected.split(u'\n');
    }
    // The values asked for were typed: the stopped run goes on, its results so far kept.
    const int resumeAt = !btnExplan->isChecked() && run.lines == FAskedLines ? FAskedStatement : -1;
    // Forgotten at once, so a stopped statement can be continued by the next press and no later
    // one. If it asks again, the place is noted again below.
    FAskedLines.clear();
    FAskedStatement = -1;
    if (resumeAt < 0) {
        ClearResults();
        fraData->qryData->Close();
        fraData->SetSQL(QString());
    }

    if (btnExplan->isChecked()) {
        ExplainStatement(run);
        return;
    }

    // A new run gives its first query the fixed tab. A continued run keeps the flag, so its next
    // query does not write over results already shown.
    if (resumeAt < 0)
        FIsSelect = false;
    TzqDbWait wait(OwnerForm()->dbsMain);
    run.wait = &wait;
    const QList<TzqScriptStatement> statements = ScriptStatements(run.lines);
    if (turn())
        return;
    // If the statement at index 2 asked for values, the continued run starts at 2 and does not
    // repeat 0 and 1.
    for (int i = std::max(resumeAt, 0); i < statements.size(); ++i) {
        const TzqScriptStatement& s = statements[i];
        run.start = s.From;
        run.end = s.End;
        // To is the row after the statement's last line, while End also covers the line that
        // closed it; the error search and MoreFollow use End.
        run.statement = run.lines.mid(s.From, s.To - s.From);
        if (ExecuteStatement(run)) {
            if (run.askedForValues) {
                FAskedLines = run.lines;
                FAskedStatement = i;
            }
            break;
        }
        // The windows paint and Esc is heard between statements too.
        if (run.sinceTurn.elapsed() >= kTurnMs) {
            ShowElapsed(run.elapsed);
            if (turn())
                break;
        }
    }
    // The status bar is asking for the values at this point, and the time would write over that.
    if (!run.askedForValues)
        ShowElapsed(run.elapsed);
}

// Explains the first statement of the lines and ignores what follows it. If it has bind
// parameters, the first press asks for them and returns; the next one starts here anew.
void TfrmSQL::ExplainStatement(const TRun& run)
{
    QStringList statement;
    TStatementEnds ends;
    for (const QString& line : run.lines) {
        if (ends.Ends(line))
            break;
        statement << line;
    }
    TrimStatement(statement);
    const QString text = WithoutFinalSemicolon(statement.join(u'\n'));
    if (text.isEmpty())
        return;
    fraExplan->SetSQL(text);
    if (!BindParams(fraExplan->qryData->Params()))
        return;
    QElapsedTimer timer;
    timer.start();
    try {
        fraExplan->ShowData();
        ShowElapsed(timer.elapsed());
    } catch (const EAbort&) {
        // The silent abort is passed on to the slot's wrapper, after the time has been shown.
        ShowElapsed(timer.elapsed());
        throw;
    } catch (const std::exception& e) {
        ShowElapsed(timer.elapsed());
        const QString message = ErrorText(e);
        txtSQL->setFocus();
        try {
            // The rows of the statement are not known here, so the whole editor is searched. A
            // failure of the search is swallowed, because the server's message still has to be
            // shown.
            LocateSQLError(txtSQL, OwnerForm(), 0, txtSQL->lines() - 1, message);
        } catch (const std::exception&) {
        }
        MsgBox(message, MB_ICONERROR);
    }
}

// Runs one statement and returns true if the run has to stop: bind values are missing, the user
// broke it, or an error came without leave to continue. An empty statement counts as done.
bool TfrmSQL::ExecuteStatement(TRun& run)
{
    TrimStatement(run.statement);
    const QString text = run.statement.join(u'\n');
    run.statement.clear();
    if (TrimBlanks(text).isEmpty())
        return false;

    TzqSession* owner = OwnerForm();
    const bool isQuery = CommandKindOf(text) == skSelect;
    TfraData* frame = nullptr;
    if (isQuery) {
        frame = fraData;
        if (FIsSelect) {
            // Each further query in a tab of its own.
            auto* tab = new QWidget;
            (new QVBoxLayout(tab))->setContentsMargins(0, 0, 0, 0);
            // The first query adds no tab and raises FTab to 1. The second gets the caption number
            // 2 and the object name fraData1, and FTab becomes 2.
            pagData->addTab(tab, QStringLiteral("结果") + QString::number(FTab + 1));
            frame = new TfraData(this, tab, this);
            frame->setObjectName(QStringLiteral("fraData") + QString::number(FTab));
            tab->layout()->addWidget(frame);
            frame->SetTableName(QStringLiteral("SQL"));
            // A new frame starts in its default layout; one click brings it to the layout chosen
            // in the first frame.
            if (frame->GridType() != fraData->GridType())
                frame->btnGridTypeClick();
            frame->btnUpdate->setChecked(fraData->btnUpdate->isChecked());
            // The query is captured now because the frame's members are gone by the time destroyed
            // is emitted. It is freed after the frame that shows it.
            connect(frame, &QObject::destroyed, this, [this, query = frame->qryData] { FreeQuery(query); });
            FFrames << frame;
        }
        ++FTab;
        FIsSelect = true;
    }
    TADQuery* query = frame ? frame->qryData : qrySQL;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    try {
        // Off for CREATE, where names with a colon, such as :NEW in a trigger body, belong to the
        // source and are not bind parameters. It has to be set before the text is.
        query->ResourceOptions.ParamCreate = !text.left(6).toUpper().startsWith(QLatin1String("CREATE"));
        query->Close();
        if (frame) {
            frame->SetSQL(WithoutFinalSemicolon(text));
            frame->Prepare();
        } else {
            query->SetSQL(WithoutFinalSemicolon(text));
        }
        if (!BindParams(query->Params())) {
            run.askedForValues = true;
            // The query runs again once its values are typed: until then it has no tab.
            if (frame) {
                // Takes the count back so that the continued run gives the query the same place:
                // for the second query FTab goes from 2 to 1 and the flag stays true, for the
                // first from 1 to 0 and the flag becomes false.
                FIsSelect = --FTab > 0;
                if (frame != fraData) {
                    FFrames.removeLast();
                    // The last tab is the one added above for this query. Deleting it takes the
                    // frame with it, and the connection made there frees the query.
                    QWidget* tab = pagData->widget(pagData->count() - 1);
                    pagData->removeTab(pagData->count() - 1);
                    tab->deleteLater();
                }
            }
            return true;
        }
        if (frame) {
            frame->Open();
            for (int i = 0; i < query->FieldCount(); ++i) {
                const TFieldType t = query->Fields(i)->DataType();
                if (t == ftBytes || t == ftOraBlob || t == ftOraClob)
                    query->Fields(i)->SetReadOnly(true);
            }
            if (query->UpdateOptions.ReadOnly)
                frame->btnUpdate->setChecked(false);
        } else {
            query->Prepare();
            // Grid row 0 is the header, so parameter r - 1 belongs to row r when the values are
            // copied back below.
            query->ExecSQL();
            // Values the statement set (out binds of a block) show in the grid.
            for (int r = 1; r < grdParam->RowCount() && r - 1 < query->Params().Count(); ++r)
                grdParam->SetCells(1, r, query->Params()[r - 1]->AsString());
        }
        // Reached only when the statement succeeded; the time of a failed or broken one is not
        // added.
        run.elapsed += QDateTime::currentMSecsSinceEpoch() - started;
        if (run.sinceTurn.elapsed() >= kTurnMs)
            ShowElapsed(run.elapsed);
        if (!frame && !run.quiet) {
            TCheckList checks;
            // The choice to hide further results is offered only while lines remain that could
            // produce some.
            if (run.MoreFollow())
                checks << TCheckItem{QStringLiteral("不显示以下的结果对话框。"), &run.quiet};
            MsgDlgChecks(QStringLiteral(" SQL语句执行完毕。\n(对象：") + QString::number(query->RowsAffected()) +
                             QStringLiteral(" 记录 )"),
                         MB_ICONINFORMATION, checks);
        }
        return false;
    } catch (const EAbort&) {
        // Stops the run without a message, whatever was chosen about continuing on errors.
        ShowElapsed(run.elapsed);
        return true;
    } catch (const std::exception& e) {
        // Oracle reports a call broken by the user as error 1013. It ends the run silently only if
        // the wait was cancelled too; otherwise it is shown like any other error.
        ShowElapsed(run.elapsed);
        // Esc broke the call: the run stops there, silently.
        if (const auto* ora = dynamic_cast<const EOCINativeException*>(&e);
            ora && ora->ErrorCode() == 1013 && run.wait->Cancelled())
            return true;
        const QString message = ErrorText(e);
        txtSQL->setFocus();
        try {
            // start and end count from the first line run; adding the offset gives rows of the
            // editor.
            LocateSQLError(txtSQL, owner, run.start + run.offset, run.end + run.offset, message);
        } catch (const std::exception&) {
            // Only a help: the message itself is what matters.
        }
        TCheckList checks;
        if (run.MoreFollow())
            checks << TCheckItem{QStringLiteral("继续处理"), &run.continueOnError};
        MsgDlgChecks(message, MB_ICONWARNING, checks);
        // On the last statement the check item is not offered, so the flag keeps the value chosen
        // earlier in the run.
        return !run.continueOnError;
    }
}

// ---- Query builder ----

void TfrmSQL::CreateBuilder()
{
    const QList<QIcon>& images = frmMain->imgMain;
    auto* buildLayout = new QVBoxLayout(pnlBuild);
    buildLayout->setContentsMargins(0, 0, 0, 0);
    splDesign = new QSplitter(Qt::Vertical, pnlBuild);
    splDesign->setObjectName(QStringLiteral("splDesign"));
    splDesign->setChildrenCollapsible(false);
    buildLayout->addWidget(splDesign);

    pnlDesign = new QWidget(splDesign);
    pnlDesign->setObjectName(QStringLiteral("pnlDesign"));
    pnlDesign->setMinimumHeight(30);
    auto* designLayout = new QHBoxLayout(pnlDesign);
    designLayout->setContentsMargins(0, 0, 0, 0);
    designLayout->setSpacing(0);
    SQLDesign = new TzqSQLDesigner(pnlDesign);
    designLayout->addWidget(SQLDesign, 1);
    tolDesign = new QToolBar(pnlDesign);
    tolDesign->setObjectName(QStringLiteral("tolDesign"));
    tolDesign->setOrientation(Qt::Vertical);
    btnSQLType = new QToolButton(tolDesign);
    btnSQLType->setObjectName(QStringLiteral("btnSQLType"));
    btnSQLType->setText(QStringLiteral("选择SQL类型"));
    btnSQLType->setToolTip(QStringLiteral("选择SQL类型"));
    btnSQLType->setIcon(images.value(10));
    tolDesign->addWidget(btnSQLType);
    tolDesign->addActions({actInsTable, actDelTable});
    designLayout->addWidget(tolDesign);
    splDesign->addWidget(pnlDesign);

    auto* pnlColumn = new QWidget(splDesign);
    auto* columnLayout = new QHBoxLayout(pnlColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    grdColumn = new TzqStringGrid(pnlColumn);
    grdColumn->setObjectName(QStringLiteral("grdColumn"));
    columnLayout->addWidget(grdColumn, 1);
    tolColumn = new QToolBar(pnlColumn);
    tolColumn->setObjectName(QStringLiteral("tolColumn"));
    tolColumn->setOrientation(Qt::Vertical);
    btnInsColumn = AddBarButton(tolColumn, "btnInsColumn", QStringLiteral("追加列"), images.value(39));
    btnDelColumn = AddBarButton(tolColumn, "btnDelColumn", QStringLiteral("删除列"), images.value(40));
    btnUpColumn = AddBarButton(tolColumn, "btnUpColumn", QStringLiteral("向上移动"), images.value(35));
    btnDownColumn = AddBarButton(tolColumn, "btnDownColumn", QStringLiteral("向下移动"), images.value(36));
    columnLayout->addWidget(tolColumn);
    splDesign->addWidget(pnlColumn);

    // Fonts from the options, fixed pitch.
    auto fixedFont = [](const QString& name, int size) {
        QFont font(name.isEmpty() ? QStringLiteral("Monospace") : name);
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        if (size > 0)
            font.setPointSize(size);
        return font;
    };
    SQLDesign->setFont(fixedFont(zqOption.DiagramFontName, zqOption.DiagramFontSize));
    grdColumn->setFont(fixedFont(zqOption.GridFontName, zqOption.GridFontSize));
    if (zqOption.GridFontSize > 0)
        grdColumn->SetDefaultRowHeight(zqOption.GridFontSize + 6);

    SQLDesign->SetGrid(grdColumn);
    // From here on SQLToDesign reads the editor's text and DesignToSQL writes it.
    SQLDesign->SetSQLText(txtSQL);
    grdColumn->SetGridMode(geNormal);
    grdColumn->SetHeader({QStringLiteral("项目名/类型"), QStringLiteral("別称"), QStringLiteral("显示"),
                          QStringLiteral("排列"), QStringLiteral("排列顺序"), QStringLiteral("分组"),
                          QStringLiteral("抽出条件")});
    // One width for each of the seven headings above, in the same order; a new column needs an
    // entry in both and a higher loop limit.
    const int widths[] = {191, 161, 34, 60, 74, 92, 114};
    for (int c = 0; c < 7; ++c)
        grdColumn->SetColWidths(c, widths[c]);
    grdColumn->SetEditStyles(0, gePickList);
    grdColumn->SetEditStyles(2, geCheckBox);
    grdColumn->SetEditStyles(3, geDropList);
    grdColumn->SetEditStyles(5, geDropList);
    grdColumn->SetOptions(grdColumn->Options() | goColSizing);

    popSQLType = new QMenu(this);
    popSQLType->setObjectName(QStringLiteral("popSQLType"));
    auto* kinds = new QActionGroup(popSQLType);
    const std::pair<const char*, TzqSQLType> items[] = {{"SELECT", sqltSelect},
                                                        {"INSERT", sqltInsert},
                                                        {"UPDATE", sqltUpdate},
                                                        {"DELETE", sqltDelete},
                                                        {"CREATE VIEW", sqltCreateView}};
    for (const auto& [caption, type] : items) {
        QAction* a = popSQLType->addAction(QLatin1String(caption));
        a->setCheckable(true);
        a->setData(int(type));
        kinds->addAction(a);
        // The type is copied into the lambda, because the binding is gone after this pass of the
        // loop.
        connect(a, &QAction::triggered, this, [this, type = type] { Guarded([&] { mnuSQLSelectClick(type); }); });
    }
    // The check mark is set each time the menu opens, since the designer's type can change without
    // a click here.
    connect(popSQLType, &QMenu::aboutToShow, this, [this] { popSQLTypePopup(); });
    connect(btnSQLType, &QToolButton::clicked, this, [this] { btnSQLTypeClick(); });
    popSQLDesign = new QMenu(this);
    popSQLDesign->setObjectName(QStringLiteral("popSQLDesign"));
    popSQLDesign->addActions({actInsTable, actDelTable});
    SQLDesign->Canvas()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SQLDesign->Canvas(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popSQLDesign->popup(SQLDesign->Canvas()->mapToGlobal(pos)); });

    SQLDesign->OnConnectDblClick = [this](TzqSQLBuildConnect* c) { SQLDesignConnectDblClick(c); };
    SQLDesign->OnDragOver = [this](QObject* source) { return SQLDesignDragOver(source); };
    SQLDesign->OnDragDrop = [this](QObject* source) { SQLDesignDragDrop(source); };
    connect(SQLDesign, &TzqSQLDesigner::DesignChanged, this, [this] {
        actInsTableUpdate();
        actDelTableUpdate();
    });

    // Connected to triggered, unlike the plan button: the setChecked in LoadFormSettings must not
    // come here, as the handler would replace the stored heights with defaults.
    connect(btnShowDesign, &QAction::triggered, this, guarded([this] { btnShowDesignClick(); }));
    connect(actInsTable, &QAction::triggered, this, guarded([this] { actInsTableExecute(); }));
    connect(actDelTable, &QAction::triggered, this, guarded([this] { actDelTableExecute(); }));
    connect(btnInsColumn, &QAction::triggered, this, guarded([this] { btnInsColumnClick(); }));
    connect(btnDelColumn, &QAction::triggered, this, guarded([this] { btnDelColumnClick(); }));
    connect(btnUpColumn, &QAction::triggered, this, guarded([this] { btnUpColumnClick(); }));
    connect(btnDownColumn, &QAction::triggered, this, guarded([this] { btnDownColumnClick(); }));
}

// Shows or hides the builder inside an editor area of the given height. With 375 pixels and a
// builder of 250, the editor keeps 125; the lower bound of 20 leaves it a strip when the builder
// is as high as the area.
void TfrmSQL::ShowBuilder(bool show, int sqlHeight)
{
    pnlBuild->setVisible(show);
    if (!show)
        return;
    const int rest = std::max(sqlHeight - FBuildHeight, 20);
    splBuild->setSizes({FBuildHeight, rest});
    splDesign->setSizes({FDesignHeight, std::max(FBuildHeight - FDesignHeight, 20)});
}

void TfrmSQL::btnShowDesignClick()
{
    const bool show = btnShowDesign->isChecked();
    if (show) {
        const int client = splSQL->height();
        // Opening by hand starts from fresh quarters, not from the heights used before. Of 800
        // pixels the editor area gets 600 and the results 200; within the 600 the builder takes
        // 400, its diagram 200.
        const int unit = std::max(client / 4, 20);
        splSQL->setSizes({3 * unit, std::max(client - 3 * unit, 0), 0});
        FBuildHeight = 2 * unit;
        FDesignHeight = unit;
        ShowBuilder(true, 3 * unit);
    } else {
        // Read before the panel is hidden, so that SaveFormSettings has the last visible heights
        // to store.
        FBuildHeight = pnlBuild->height();
        FDesignHeight = pnlDesign->height();
        pnlBuild->hide();
        // The results take the builder's place.
        QList<int> sizes = splSQL->sizes();
        // With 600 and 200 and a builder of 400, the panes become 200 and 600, so the editor keeps
        // its height. The test keeps the first size positive.
        if (sizes.size() >= 2 && sizes[0] > FBuildHeight) {
            sizes[0] -= FBuildHeight;
            sizes[1] += FBuildHeight;
            splSQL->setSizes(sizes);
        }
    }
    // Text may have been typed while the builder was hidden, so the design is read anew from it.
    if (pnlBuild->isVisible())
        SQLDesign->SQLToDesign();
    txtSQL->CloseCodeAssist();
}

void TfrmSQL::btnSQLTypeClick()
{
    popSQLType->popup(btnSQLType->mapToGlobal(QPoint(0, btnSQLType->height())));
}

void TfrmSQL::popSQLTypePopup()
{
    for (QAction* a : popSQLType->actions())
        a->setChecked(a->data().toInt() == int(SQLDesign->SQLType()));
}

void TfrmSQL::mnuSQLSelectClick(TzqSQLType type)
{
    const TzqSQLType current = SQLDesign->SQLType();
    // Between SELECT and CREATE VIEW the design stays.
    auto keepDesign = [&](TzqSQLType from) {
        // The designer is flagged while the type changes, but only if it comes from the partner
        // type; from INSERT, for example, it is switched without the flag. The guard clears the
        // flag even if the change throws.
        if (current == from) {
            SQLDesign->SetSQLDesign(true);
            const auto done = qScopeGuard([this] { SQLDesign->SetSQLDesign(false); });
            SQLDesign->SetSQLType(type);
        } else {
            SQLDesign->SetSQLType(type);
        }
    };
    switch (type) {
    case sqltSelect:
        keepDesign(sqltCreateView);
        SQLDesign->DesignToSQL();
        break;
    case sqltCreateView: {
        QString name = SQLDesign->ViewName();
        // Cancelling the name leaves the type, the design and the text as they were.
        if (!InputBoxChecks(kAppTitle, QStringLiteral("视图名"), name, {}, false))
            return;
        SQLDesign->SetViewName(name);
        keepDesign(sqltSelect);
        SQLDesign->DesignToSQL();
        break;
    }
    // For INSERT, UPDATE and DELETE only the type is set; no DesignToSQL follows here.
    default:
        SQLDesign->SetSQLType(type);
        break;
    }
    UpdateActions();
}

void TfrmSQL::AddTables(const QStringList& names)
{
    if (names.isEmpty())
        return;
    // A text typed since the design last wrote it is read first, so that adding a table does not
    // write the old design over it.
    SQLDesign->SQLToDesign();
    // Designs that are not queries hold one table. Of three names given to an empty UPDATE design
    // the first is added and the rest are ignored.
    const bool single = !IsQueryDesign(SQLDesign->SQLType());
    bool added = false;
    try {
        for (const QString& name : names) {
            if (single && !SQLDesign->Tables().isEmpty())
                break;
            // Set before the call, so that a table that fails halfway still counts and its box
            // reaches the text.
            added = true;
            SQLDesign->AddTable(name);
        }
    } catch (...) {
        // The boxes added so far, the failed one with what it has, are in the text too.
        if (added)
            SQLDesign->DesignToSQL();
        throw;
    }
    if (added)
        SQLDesign->DesignToSQL();
}

void TfrmSQL::actInsTableUpdate()
{
    // The editor's textChanged signal is connected before the builder is created, so this can be
    // reached without a designer.
    if (!SQLDesign)
        return;
    actInsTable->setEnabled(OwnerForm() && (SQLDesign->Tables().isEmpty() || IsQueryDesign(SQLDesign->SQLType())));
}

void TfrmSQL::actInsTableExecute()
{
    // The state is worked out again here, because the action may have been left enabled by an
    // earlier design or connection.
    actInsTableUpdate();
    if (!actInsTable->isEnabled())
        return;
    QStringList names;
    TfrmTableList::ShowWindow(OwnerForm(), names);
    AddTables(names);
}

void TfrmSQL::actDelTableUpdate()
{
    if (!SQLDesign)
        return;
    actDelTable->setEnabled(SQLDesign->Selected() != nullptr);
}

void TfrmSQL::actDelTableExecute()
{
    SQLDesign->DeleteTable(SQLDesign->Selected());
}

bool TfrmSQL::SQLDesignDragOver(QObject* source) const
{
    if (!source)
        return false;
    // Besides the workspace list, only the object list of this window's own connection is
    // accepted; tables of another connection would not be found here.
    const TzqConnectionView* connection = OwnerForm() ? OwnerForm()->View() : nullptr;
    return frmMain->IsWorkSpace(source) || (connection && connection->IsObjectList(source));
}

void TfrmSQL::SQLDesignDragDrop(QObject* source)
{
    if (!SQLDesignDragOver(source))
        return;
    // The cast is unchecked and relies on the test above, which lets through just these lists.
    const auto* list = static_cast<const TzqListView*>(source);
    const bool workspace = frmMain->IsWorkSpace(source);
    QStringList names;
    for (int row : list->SelectedRows()) {
        const TzqListItem& item = list->Item(row);
        // Rows with any other icon index are skipped, so a mixed selection adds just the fitting
        // ones.
        if (item.ImageIndex != 45 && item.ImageIndex != 47)
            continue;
        // The two lists keep the parts of the name in different columns; both branches give the
        // same form, two parts joined by a dot.
        names << (workspace ? item.SubItems.value(1) + u'.' + item.SubItems.value(0)
                            : item.SubItems.value(0) + u'.' + item.Caption);
    }
    AddTables(names);
}

void TfrmSQL::SQLDesignConnectDblClick(TzqSQLBuildConnect* AConnect)
{
    // A false from the dialog leaves the join and the text unchanged.
    if (!TfrmSQLBldConnect::ShowWindow(SQLDesign, AConnect))
        return;
    SQLDesign->Canvas()->update();
    SQLDesign->DesignToSQL();
}

void TfrmSQL::btnInsColumnClick()
{
    grdColumn->setFocus();
    // Row 0 is the header, so the new row goes in at 1 or below.
    grdColumn->InsertRow(std::max(grdColumn->Row(), 1));
}

void TfrmSQL::btnDelColumnClick()
{
    // The last row stays in the grid and can only be emptied. With five rows in all, deleting on
    // row 2 removes it, while on row 4 just the cells are cleared.
    const int last = grdColumn->RowCount() - 1;
    if (grdColumn->Row() < last) {
        grdColumn->setFocus();
        grdColumn->DeleteRow(grdColumn->Row());
    }
    // Tested again with the new row count, because after a deletion the current row may have
    // become the last one.
    if (grdColumn->Row() == grdColumn->RowCount() - 1)
        for (int c = 0; c < grdColumn->ColCount(); ++c)
            grdColumn->SetCells(c, grdColumn->RowCount() - 1, QString());
    grdColumn->viewport()->update();
    SQLDesign->DesignToSQL();
}

// Exchanges the texts of two rows cell by cell; the selection does not move, so callers set the
// row afterwards.
void TfrmSQL::SwapRows(int a, int b)
{
    for (int c = 0; c < grdColumn->ColCount(); ++c) {
        const QString text = grdColumn->Cells(c, a);
        grdColumn->SetCells(c, a, grdColumn->Cells(c, b));
        grdColumn->SetCells(c, b, text);
    }
}

void TfrmSQL::btnUpColumnClick()
{
    const int row = grdColumn->Row();
    // Row 1 is the first under the header and has nowhere to go.
    if (row <= 1)
        return;
    SwapRows(row, row - 1);
    grdColumn->SetRow(row - 1);
    SQLDesign->DesignToSQL();
}

void TfrmSQL::btnDownColumnClick()
{
    const int row = grdColumn->Row();
    // The last row is kept as the blank one, so the row above it cannot move down: with five rows
    // in all, row 3 stays and row 2 may move.
    if (row >= grdColumn->RowCount() - 2)
        return;
    SwapRows(row, row + 1);
    grdColumn->SetRow(row + 1);
    SQLDesign->DesignToSQL();
}

#include "moc_fsql.cpp"
