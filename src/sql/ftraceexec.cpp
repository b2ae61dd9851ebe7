/*
 * Switches Oracle SQL trace with ALTER SYSTEM or, session by session, through DBMS_SYSTEM.
 * ShowWindow gets dbsTrace connected, builds the dialog, fills it with LoadSessions and runs it;
 * the two filter buttons lead back to LoadSessions and the OK button to btnOkClick. The statements
 * of both methods run inside OnTrace. qryExecTrace belongs to the session object and serves the
 * sql_trace lookup as well as the switch itself, so it is closed before new SQL is set, while
 * qrySession is the dialog's own.
 */
#include "sql/ftraceexec.h"

#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "app/zqmainframe.h"
#include "app/zqopeners.h"
#include "app/zqsession.h"
#include "controls/zqlistview.h"
#include "frames/zqlistout.h"
#include "sql/zqtracesess.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

namespace {

// Statements on dbsTrace, under the wait that lets Esc break them.
template <typename F>
void OnTrace(TzqSession* owner, F&& f)
{
    TWaitCursor cursor(Qt::BusyCursor);
    DbWait(owner->dbsTrace, std::forward<F>(f));
}

// Esc broke the call: the wait ends it, not the handler of a refused view.
void RethrowBreak(const EDatabaseError& e)
{
    // ORA-01013 is Oracle's "user requested cancel". The bare throw passes on the exception being
    // handled, so this may be called only from inside a catch block; elsewhere it would terminate
    // the program. Other errors return to the caller's handler.
    if (const auto* ora = dynamic_cast<const EOCINativeException*>(&e); ora && ora->ErrorCode() == 1013)
        throw;
}

} // namespace

TfrmTraceExec::TfrmTraceExec(TzqSession* AOwner, int ExecMode, QWidget* parent)
    : QDialog(parent), FOwner(AOwner), FExecMode(ExecMode)
{
    setWindowTitle(QStringLiteral("执行跟踪"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    SetHelpContext(this, 51400);
    // The query has no Qt parent, so the destructor has to delete it.
    qrySession = new TADQuery(&FOwner->dbsTrace);

    auto* pnlTop = new QWidget(this);
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    rdoTraceAll = new QRadioButton(QStringLiteral("对数据库全体进行跟踪"), pnlTop);
    rdoTraceSession = new QRadioButton(QStringLiteral("对个别客户进程跟踪"), pnlTop);
    rdoTraceSession->setChecked(true);
    tolSession = new QToolBar(pnlTop);
    btnUser = AddToolButton(tolSession, QStringLiteral("显示用户会话"), 3);
    btnBG = AddToolButton(tolSession, QStringLiteral("显示后台会话"), 5);
    btnUser->setCheckable(true);
    btnBG->setCheckable(true);
    btnUser->setChecked(true);
    top->addWidget(rdoTraceAll);
    top->addWidget(rdoTraceSession);
    top->addStretch();
    top->addWidget(tolSession);

    lstSession = new TzqListView(this);
    SetupTraceSessionList(lstSession);
    lstSession->SetMultiSelect(true);

    auto* buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(FExecMode == 1 ? QStringLiteral("开始(&S)") : QStringLiteral("停止(&E)"),
                               QDialogButtonBox::AcceptRole);
    btnCancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    btnHelp = buttons->addButton(QStringLiteral("帮助"), QDialogButtonBox::HelpRole);
    btnOk->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlTop);
    layout->addWidget(lstSession, 1);
    layout->addWidget(buttons);
    resize(720, 420);

    connect(btnOk, &QPushButton::clicked, this, [this] { Guarded([this] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpFor(this); });
    connect(btnUser, &QAction::triggered, this, [this] { FilterClick(btnUser, btnBG); });
    connect(btnBG, &QAction::triggered, this, [this] { FilterClick(btnBG, btnUser); });
}

TfrmTraceExec::~TfrmTraceExec()
{
    delete qrySession;
}

void TfrmTraceExec::ShowWindow(TzqSession* AOwner, int ExecMode)
{
    TADConnection& db = AOwner->dbsTrace;
    if (!db.Connected()) {
        const bool sysdba = db.Params().Values(QStringLiteral("AuthMode")).toUpper() == QLatin1String("SYSDBA");
        if (!sysdba)
            MsgBox(QStringLiteral("要执行跟踪操作，需要以SYSDBA连接。"), MB_ICONWARNING);
        if (!Openers().SysdbaLogon(db, sysdba))
            Abort();
    }
    // The SYSDBA session is closed whichever way the dialog ends.
    const auto close = qScopeGuard([&db] { db.Close(); });
    // Declared after the guard and therefore destroyed first, so qrySession is gone before its
    // connection closes.
    TfrmTraceExec dialog(AOwner, ExecMode, frmMain);
    dialog.LoadSessions();
    ExecDialog(&dialog);
}

void TfrmTraceExec::LoadSessions()
{
    OnTrace(FOwner, [this] {
        // Whole-instance trace is offered only where the switch would change something: to start
        // it while sql_trace is FALSE, to stop it while it is TRUE, from release 10 on.
        bool traceOn = false;
        // Tells "read as FALSE" from "could not be read": when the query gives no row or is
        // refused, it stays false and the instance switch is disabled.
        bool known = false;
        try {
            TADQuery& q = FOwner->qryExecTrace;
            q.Close();
            q.SetSQL(QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'sql_trace'"));
            q.Open();
            if (!q.Eof()) {
                known = true;
                traceOn = q.Fields(0)->AsString().toUpper() == QLatin1String("TRUE");
            }
            q.Close();
        } catch (const EDatabaseError& e) {
            FOwner->qryExecTrace.Close();
            RethrowBreak(e);
        }
        const bool old = FOwner->DBVer <= 99999;
        // In mode 1 the right side is false, so FALSE in sql_trace enables the button and TRUE
        // disables it; in mode 2 it is the reverse.
        rdoTraceAll->setEnabled(known && !old && traceOn == (FExecMode == 2));
        rdoTraceAll->setToolTip(old ? QStringLiteral("10g以前的数据库不能从这里对数据库全体进行跟踪。") : QString());
        // btnOkClick looks only at which button is checked, so a disabled but still checked
        // rdoTraceAll would switch the whole instance.
        if (!rdoTraceAll->isEnabled() && rdoTraceAll->isChecked())
            rdoTraceSession->setChecked(true);

        try {
            qrySession->Close();
            qrySession->SetSQL(TraceSessionSQL(btnUser->isChecked(), btnBG->isChecked()));
            qrySession->Open();
            FillTraceSessionList(lstSession, *qrySession, FOwner->MYSID);
            qrySession->Close();
        } catch (const EOCINativeException& e) {
            qrySession->Close();
            // An Esc leaves from here with the query already closed; another Oracle error empties
            // the list and leaves the dialog open.
            RethrowBreak(e);
            lstSession->Clear();
            MsgBox(QStringLiteral("由于权限不够，无法显示信息。"), MB_ICONWARNING);
        }
    });
}

void TfrmTraceExec::FilterClick(QAction* clicked, QAction* other)
{
    // Has to come first, because LoadSessions reads the checked states of both buttons.
    KeepOneFilterDown(clicked, other);
    Guarded([this] { LoadSessions(); });
}

// An exception in either branch skips the message and accept(), so success is reported only after
// the statements have run. In the session branch a failure at the third row leaves the first two
// already switched.
void TfrmTraceExec::btnOkClick()
{
    TADQuery& q = FOwner->qryExecTrace;
    const bool start = FExecMode == 1;
    if (rdoTraceAll->isChecked()) {
        OnTrace(FOwner, [&] {
            q.Close();
            q.SetSQL(start ? QStringLiteral("ALTER SYSTEM SET SQL_TRACE = TRUE")
                           : QStringLiteral("ALTER SYSTEM SET SQL_TRACE = FALSE"));
            q.ExecSQL();
        });
    } else {
        const QList<int> rows = lstSession->SelectedRows();
        // Relies on RefuseInput leaving the method: the loop below does nothing for an empty
        // selection and the success message would follow.
        if (rows.isEmpty())
            RefuseInput(lstSession, QStringLiteral("请选择进行跟踪的会话。"));
        OnTrace(FOwner, [&] {
            for (const int row : rows) {
                const TzqListItem& item = lstSession->Item(row);
                q.Close();
                q.SetSQL(start ? QStringLiteral("BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(:SID, :SERIAL, TRUE); END;")
                               : QStringLiteral("BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(:SID, :SERIAL, FALSE); END;"));
                // The SID is column 0 (Caption) and the serial number column 6 (SubItems index 5),
                // so these positions must follow the columns FillTraceSessionList fills. Text that
                // is no number becomes 0.
                q.ParamByName(QStringLiteral("SID"))->SetAsInteger(item.Caption.trimmed().toLongLong());
                q.ParamByName(QStringLiteral("SERIAL"))->SetAsInteger(item.SubItems.value(5).toLongLong());
                q.ExecSQL();
            }
            q.Close();
        });
    }
    MsgBox(start ? QStringLiteral("已经开始跟踪。") : QStringLiteral("跟踪已经停止。"), MB_ICONINFORMATION);
    accept();
}

#include "moc_ftraceexec.cpp"
