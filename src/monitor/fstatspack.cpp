/*
 * Takes, lists, reports on and deletes STATSPACK snapshots of one connection. The list and the
 * taking of a snapshot go through the database session, while reports and deletions run Oracle's
 * scripts in SQL*Plus with prepared answers. The constructor builds the window, checks that the
 * user owns the STATSPACK tables and reads the list before the window is started; a change of
 * connection repeats that check and falls back to the previous connection on failure. Script paths
 * chosen in the edits are kept in StatsOption when a command uses them. Commands stop early
 * through Abort, an exception that the guarded slots receive.
 */
#include "monitor/fstatspack.h"

#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqprocess.h"
#include "controls/zqlistview.h"
#include "controls/zqdbname.h"
#include "controls/zqmemoext.h"
#include "controls/zqtextview.h"
#include "controls/zqstdctl.h"
#include "controls/zqtoolbar.h"
#include "core/zqclient.h"
#include "core/zqeditopt.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "monitor/zqstatspack.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The column widths are stored under this key by SaveFormSettings and read back by
// LoadFormSettings.
const QString kRegKey = kRegRoot + QStringLiteral("\\GUI\\STATSPACK");
// In milliseconds, so the explanation of a clicked phrase stays for 10 seconds.
constexpr int kHintMs = 10000;

// The failure text of a run: the program's end and its last lines.
QString RunFailure(const TSQLPlusResult& run)
{
    // The start error is used only if the program did not run and left a text; otherwise the
    // description of how it ended is taken.
    QStringList parts;
    if (!run.Run && !run.Run.Error.isEmpty())
        parts << run.Run.Error;
    else if (const QString end = RunEndText(run.Run); !end.isEmpty())
        parts << end;
    // Trailing blank lines go first so that they do not use up the eight lines kept. With 12 lines
    // of which the last 2 are blank, 10 remain and mid(2) keeps the last 8; with 3 lines the
    // offset is held at 0 and all 3 are kept.
    QStringList last = run.LastLines;
    while (!last.isEmpty() && last.last().trimmed().isEmpty())
        last.removeLast();
    parts += last.mid(std::max<qsizetype>(0, last.size() - 8));
    // With nothing to tell the result is empty, without the leading blank line, so callers can
    // append it to their message unconditionally.
    return parts.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + parts.join(QStringLiteral("\r\n"));
}

} // namespace

// The constructor may abort, and then no window exists and the exception goes on to the caller.
TfrmStatsPack* TfrmStatsPack::ShowWindow(TzqSession* AOwner)
{
    return new TfrmStatsPack(AOwner);
}

TfrmStatsPack::TfrmStatsPack(TzqSession* AOwner) : TzqListForm(AOwner, QStringLiteral("STATSPACK"), QStringLiteral("STATSPACK"))
{
    AbortIfOpen<TfrmStatsPack>(windowTitle(), OwnerForm());
    setObjectName(QStringLiteral("frmStatsPack"));

    // An image below 0 means no icon, as for the two actions that appear only in the context menu.
    const auto action = [this](const char* name, const QString& caption, const QString& hint, int image) {
        return NewWindowAction(this, name, caption, image >= 0 ? frmMain->imgMain.value(image) : QIcon(), hint,
                               TActionKeys::Window);
    };
    actExec = action("actExec", QStringLiteral("获取(&G)"), QStringLiteral("获取快照。"), 28);
    actView = action("actView", QStringLiteral("显示(&V)"), QStringLiteral("执行STATSPACK、显示结果。"), 86);
    actDelete = action("actDelete", QStringLiteral("删除(&D)"), QStringLiteral("删除快照。"), 41);
    actExit = action("actExit", QStringLiteral("退出(&X)"), QStringLiteral("退出当前画面。"), 42);
    actPurge = action("actPurge", QStringLiteral("删除选择的快照(&P)"), QString(), -1);
    actTruncate = action("actTruncate", QStringLiteral("删除所有的快照(&T)"), QString(), -1);
    tolCmd = NewCommandBar(this, {actExec, actView, actDelete, actExit});
    tolCmd->addSeparator();
    tolCmd->addWidget(pnlDBName);

    lstSnapshot = new TzqListView;
    lstSnapshot->setObjectName(QStringLiteral("lstSnapshot"));
    lstSnapshot->SetReadOnly(true);
    lstSnapshot->SetMultiSelect(true);
    lstSnapshot->AddColumn(QStringLiteral("ID"), 36);
    lstSnapshot->AddColumn(QStringLiteral("获取日"), 140, Qt::AlignRight);
    lstSnapshot->AddColumn(QStringLiteral("获取等级"), 80, Qt::AlignRight);
    popStatspack = new QMenu(this);
    popStatspack->setObjectName(QStringLiteral("popStatspack"));
    popStatspack->addActions({actPurge, actTruncate});
    lstSnapshot->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstSnapshot, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        popStatspack->popup(lstSnapshot->viewport()->mapToGlobal(pos));
    });

    // The edit and button are references to the member pointers, so one call both creates a row
    // and sets the two members.
    auto pathRow = [](QGridLayout* grid, int row, const QString& caption, const char* editName, const char* buttonName,
                    TzqStrEdit*& edit, QPushButton*& button) {
        edit = new TzqStrEdit;
        edit->setObjectName(QString::fromLatin1(editName));
        edit->SetCharCase(ecNormal);
        button = new QPushButton(QStringLiteral("..."));
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setFixedWidth(24);
        auto* label = new QLabel(caption);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(button, row, 2);
    };
    auto* grpSnapshot = new QGroupBox(QStringLiteral("选择的快照 "));
    (new QVBoxLayout(grpSnapshot))->addWidget(lstSnapshot);
    auto* grpReport = new QGroupBox(QStringLiteral(" 显示报告设置"));
    auto* reportGrid = new QGridLayout(grpReport);
    pathRow(reportGrid, 0, QStringLiteral("报告导出的执行文件"), "txtStatsPack", "btnStatsPack", txtStatsPack, btnStatsPack);
    pathRow(reportGrid, 1, QStringLiteral("报告导出目录"), "txtReportFile", "btnReportFile", txtReportFile, btnReportFile);
    auto* grpDelete = new QGroupBox(QStringLiteral("删除快照设置 "));
    auto* deleteGrid = new QGridLayout(grpDelete);
    pathRow(deleteGrid, 0, QStringLiteral("指定执行删除的文件"), "txtPurge", "btnPurge", txtPurge, btnPurge);
    pathRow(deleteGrid, 1, QStringLiteral("全件删除的执行文件"), "txtTruncate", "btnTruncate", txtTruncate, btnTruncate);
    pnlOption = new QWidget;
    pnlOption->setObjectName(QStringLiteral("pnlOption"));
    auto* optionLayout = new QHBoxLayout(pnlOption);
    optionLayout->setContentsMargins(2, 2, 2, 2);
    auto* right = new QVBoxLayout;
    right->addWidget(grpReport);
    right->addWidget(grpDelete);
    right->addStretch();
    optionLayout->addWidget(grpSnapshot);
    optionLayout->addLayout(right, 1);

    txtLog = new TzqTextView;
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setToolTipDuration(kHintMs);
    spl1 = new QSplitter(Qt::Vertical);
    spl1->setObjectName(QStringLiteral("spl1"));
    spl1->addWidget(pnlOption);
    spl1->addWidget(txtLog);
    spl1->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tolCmd);
    layout->addWidget(spl1, 1);
    resize(760, 560);
    connect(actExec, &QAction::triggered, this, GuardedSlot([this] { actExecExecute(); }));
    connect(actView, &QAction::triggered, this, GuardedSlot([this] { actViewExecute(); }));
    // The toolbar's delete button and the menu's purge entry run the same handler, and
    // UpdateActions enables them together.
    connect(actDelete, &QAction::triggered, this, GuardedSlot([this] { actPurgeExecute(); }));
    connect(actPurge, &QAction::triggered, this, GuardedSlot([this] { actPurgeExecute(); }));
    connect(actTruncate, &QAction::triggered, this, GuardedSlot([this] { actTruncateExecute(); }));
    // When the form sits inside another widget, that container has to be closed, not just the form
    // within it.
    connect(actExit, &QAction::triggered, this, [this] { parentWidget() ? parentWidget()->close() : close(); });
    connect(lstSnapshot->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
    const QString sqlFilter = QStringLiteral("SQL文件(*.sql);;所有文件(*)");
    for (const auto& pair : {std::pair{btnStatsPack, txtStatsPack}, std::pair{btnPurge, txtPurge},
                             std::pair{btnTruncate, txtTruncate}}) {
        // The pointer is copied into the lambda because the pair belongs to a temporary list that
        // ends with the loop, while the slot runs much later.
        auto* edit = pair.second;
        connect(pair.first, &QPushButton::clicked, this, GuardedSlot([this, edit, sqlFilter] {
                    const QString file = OpenFileDialog(this, QString(), edit->text(), sqlFilter);
                    if (!file.isEmpty())
                        edit->setText(file);
                }));
    }
    // The report is a file to be written, so a save dialog is used: it accepts a name that does
    // not exist yet.
    connect(btnReportFile, &QPushButton::clicked, this, GuardedSlot([this] {
                const QString file = SaveFileDialog(this, QString(), txtReportFile->text(),
                                                    QStringLiteral("报告文件(*.LST);;所有文件(*)"));
                if (!file.isEmpty())
                    txtReportFile->setText(file);
            }));
    // Mouse events of a scrolling view arrive at its viewport, so the filter is installed there
    // and not on txtLog itself.
    txtLog->viewport()->installEventFilter(this);

    // The stored paths go in before SetDefaultScripts, which replaces only those that lead
    // nowhere.
    txtStatsPack->setText(StatsOption.StatsPack);
    txtReportFile->setText(StatsOption.Report);
    txtPurge->setText(StatsOption.Purge);
    txtTruncate->setText(StatsOption.Truncate);
    FSQLPlus = zqOption.SQLPlus;
    SetDefaultScripts();


    // The connection is checked and the list read before the window joins the main window: a
    // refusal then leaves nothing behind.
    if (!HasStatspack()) {
        MsgBox(QStringLiteral("请连接STATSPACK专用的用户。"), MB_ICONINFORMATION);
        Abort();
    }
    // An abort passes through without a second message; any other failure is reported here once
    // and then turned into an abort.
    try {
        LoadSnapshots();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        MsgBox(QStringLiteral("无法获取信息。\r\n结束当前画面。"), MB_ICONWARNING);
        Abort();
    }
    Start(AOwner, 116, tolCmd);
    // The report's section titles on yellow; a click selects the phrase it is in.
    GetItemDescTable(ValueList, DescList);
    // The title keys are computed once and kept inside the lambda, so ValueList has to be filled
    // before this call. Each mark is a start column and a length within the line.
    txtLog->SetLineMarks(
        [keys = StatsPackTitleKeys(ValueList)](const QString& line) {
            QList<std::pair<int, int>> marks;
            for (const TToken& word : StatsPackTitleWords(line, keys))
                marks.append({word.Start, word.Length});
            return marks;
        },
        Qt::yellow);
    txtLog->SetWordRule([](const QString& line, int col) {
        const TToken phrase = StatsPackPhraseAt(line, col);
        return std::pair{phrase.Start, phrase.Length};
    });
    // FIndex remembers the last connection that worked, for ConnectionChanged to return to.
    // FIsCreate is set only now, so a change signalled while the window was being built is
    // ignored.
    FIndex = AOwner;
    FIsCreate = true;
    UpdateActions();
}

void TfrmStatsPack::ConnectionChanged()
{
    // At the start the constructor has checked the connection and read the list.
    if (!FIsCreate)
        return;
    // Puts the owner session, the connection box and the caption back together, so that the three
    // keep naming the same connection.
    const auto revert = [this] {
        SetOwnerForm(FIndex);
        cmbDBName->Fill(FIndex);
        UpdateCaption();
    };
    // The snapshot list needs no reload after this refusal, because nothing has touched it yet.
    if (!HasStatspack()) {
        MsgBox(QStringLiteral("需要连接STATSPACK专用的用户。"), MB_ICONINFORMATION);
        revert();
        return;
    }
    // A failing read is tried once more; then the previous connection comes back.
    for (int attempt = 0;; ++attempt) {
        try {
            LoadSnapshots();
            break;
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            if (attempt == 0)
                continue;
            MsgBox(QStringLiteral("无法获取信息。\r\n") + ErrorText(e), MB_ICONWARNING);
            revert();
            LoadSnapshots();
            return;
        }
    }
    // Reached only after a successful read, so FIndex never names a connection whose list could
    // not be loaded.
    FIndex = qobject_cast<TzqSession*>(cmbDBName->Connection());
    UpdateCaption();
}

// Only the first row is looked at, and the end test stands first so that no field is read from an
// empty result. Both the owner and the table name must match exactly, in upper case.
bool TfrmStatsPack::HasStatspack()
{
    return DbWait(OwnerForm()->dbsMain, [&] {
        TADQuery* q = OwnerForm()->OpenSQL(kHasStatspackSQL);
        return !q->Eof() && q->Fields(0)->AsString() == QLatin1String("STATSPACK")
            && q->Fields(1)->AsString() == QLatin1String("STATS$SNAPSHOT");
    });
}

// The rows are collected apart and handed to the list after the query has finished, so a failing
// read leaves the old list in place. A snapshot of level 5 shows as LEVEL5 in the third column.
void TfrmStatsPack::LoadSnapshots()
{
    std::vector<TzqListItem> items;
    DbWait(OwnerForm()->dbsMain, [&] {
        TADQuery* q = OwnerForm()->OpenSQL(kSnapshotListSQL);
        for (; !q->Eof(); q->Next()) {
            TzqListItem& item = items.emplace_back();
            item.Caption = q->Fields(0)->AsString();
            item.SubItems << q->Fields(1)->AsString() << QStringLiteral("LEVEL") + q->Fields(2)->AsString();
        }
    });
    lstSnapshot->SetItems(std::move(items));
    // The actions depend on the number of rows as well as on the selection, so they are brought up
    // to date here and not only by the selection signal.
    UpdateActions();
}

// A script path is replaced only if it names no existing file, the Oracle home is known and the
// standard script is there. A valid path of the user's is therefore kept, and a missing script
// leaves the edit as it was.
void TfrmStatsPack::SetDefaultScripts()
{
    const QString admin = OracleHomePath + QStringLiteral("/rdbms/admin/");
    for (auto [edit, name] : {std::pair{txtStatsPack, "spreport.sql"}, std::pair{txtPurge, "sppurge.sql"},
                              std::pair{txtTruncate, "sptrunc.sql"}}) {
        const QString file = admin + QString::fromLatin1(name);
        if (!QFileInfo(edit->text()).isFile() && !OracleHomePath.isEmpty() && QFileInfo(file).isFile())
            edit->setText(file);
    }
    const QString report = DocumentsFolder + QStringLiteral("REPORT.LST");
    if (!QFileInfo(txtReportFile->text()).absoluteDir().exists() && QFileInfo(report).isFile())
        txtReportFile->setText(report);
}

// A report compares a begin and an end snapshot, hence exactly two rows. Deleting by script works
// for one or more, and truncating needs a list that is not empty.
void TfrmStatsPack::UpdateActions()
{
    const int selected = lstSnapshot->SelCount();
    actView->setEnabled(selected == 2);
    actPurge->setEnabled(selected > 0);
    actDelete->setEnabled(selected > 0);
    actTruncate->setEnabled(lstSnapshot->Count() > 0);
}

// A caption that is no number yields -1 instead of being dropped, so the size of the result equals
// the number of selected rows, which actViewExecute relies on.
QList<int> TfrmStatsPack::SelectedIds() const
{
    QList<int> ids;
    for (int row : lstSnapshot->SelectedRows()) {
        bool ok = false;
        const int id = lstSnapshot->Item(row).Caption.trimmed().toInt(&ok);
        ids << (ok ? id : -1);
    }
    return ids;
}

void TfrmStatsPack::actExecExecute()
{
    // The entry is an index into the level names for this database version, so SnapshotBlock must
    // be given the same version to translate it back. A negative entry means the dialog was
    // cancelled.
    const int entry = ChooseDialog(kAppTitle, QStringLiteral("获取快照。\r\n请选择获取级别。"), 1,
                                   SnapshotLevelNames(OwnerForm()->DBVer));
    if (entry < 0)
        return;
    try {
        DbWait(OwnerForm()->dbsMain, [&] { OwnerForm()->ExecuteSQL(SnapshotBlock(OwnerForm()->DBVer, entry)); });
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        MsgBox(QStringLiteral("获取快照失败了。"), MB_ICONWARNING);
        Abort();
    }
    // The list is read again before the success message, so the new snapshot is already visible
    // behind it. After a failure the abort above skips both.
    LoadSnapshots();
    MsgBox(QStringLiteral("快照已经取得。"), MB_ICONINFORMATION);
}

// Returns only if the script may be run; every refusal leaves by Abort. The file name is compared
// in upper case, so sppurge.sql matches SPPURGE.SQL, and entries in names must be upper case
// themselves. Another name is allowed once the user answers Yes to the question.
void TfrmStatsPack::CheckScript(TzqStrEdit* edit, const QString& emptyText, const QStringList& names, const QString& question)
{
    const auto refuse = [edit](const QString& text) {
        MsgBox(text, MB_ICONWARNING);
        edit->setFocus();
        Abort();
    };
    const QString path = edit->text().trimmed();
    if (path.isEmpty())
        refuse(emptyText);
    if (!QFileInfo(path).isFile())
        refuse(QStringLiteral("指定的SQL文件不存在。"));
    if (!names.contains(QFileInfo(path).fileName().toUpper())
        && MsgBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        Abort();
}

// The script call is the first line and the answers follow it, so they must stand in the order in
// which the script asks.
TSQLPlusResult TfrmStatsPack::RunScript(const QString& script, const QStringList& answers, bool stopOnError)
{
    return RunSQLPlus(FSQLPlus, SQLPlusLogon(*OwnerForm()), QStringList{ScriptCall(script)} + answers, stopOnError);
}

void TfrmStatsPack::actViewExecute()
{
    // Without SQL*Plus nothing is asked.
    CheckSQLPlusProgram(FSQLPlus);
    const QList<int> ids = SelectedIds();
    // The action is enabled for two rows only, but the count is checked again because the two
    // answers below index into the list directly.
    if (ids.size() != 2) {
        MsgBox(QStringLiteral("必须选择2个快照。"), MB_ICONWARNING);
        lstSnapshot->setFocus();
        Abort();
    }
    const auto refuse = [](TzqStrEdit* edit, const QString& text) {
        MsgBox(text, MB_ICONWARNING);
        edit->setFocus();
        Abort();
    };
    if (txtStatsPack->text().trimmed().isEmpty())
        refuse(txtStatsPack, QStringLiteral("请指定使用的SQL文件。"));
    if (txtReportFile->text().trimmed().isEmpty())
        refuse(txtReportFile, QStringLiteral("请指定报告的输出目录。"));
    // The empty text is never shown, since an empty path was already refused above.
    CheckScript(txtStatsPack, QString(), {QStringLiteral("SPREPORT.SQL"), QStringLiteral("STATSREP.SQL")},
                QStringLiteral("有可能不是报告输出用的SQL文件。\r\n\r\n继续吗？"));
    if (MsgBox(QStringLiteral("执行STATSPACK的报告输出吗？"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        Abort();

    const QString script = txtStatsPack->text().trimmed();
    // The absolute path is used both for the script's answer and for opening the result, so both
    // mean the same file whatever the working directory is.
    const QString report = QFileInfo(txtReportFile->text().trimmed()).absoluteFilePath();
    // Stored after the last question and before the run, so the paths are remembered even if the
    // run fails, but not if the user declines. The report path is kept as typed.
    StatsOption.StatsPack = script;
    StatsOption.Report = txtReportFile->text().trimmed();
    TSQLPlusResult run;
    bool done = false;
    {
        TWaitCursor wait;
        // The text is painted at once, as the run that follows starts before control returns to
        // the event loop.
        txtLog->setText(QStringLiteral("报告文件生成中..."));
        txtLog->repaint();
        // The report must be this run's: one left from before is removed first.
        const QStringList answers = ReportAnswers(ids[0], ids[1], report);
        // The order matters: without answers the old report is not touched, and the folder is
        // created only once the old file is out of the way. Any step failing means that the script
        // is not started.
        const bool ready = !answers.isEmpty() && (!QFile::exists(report) || QFile::remove(report))
            && QDir().mkpath(QFileInfo(report).absolutePath());
        if (ready) {
            run = RunScript(script, answers, false);
            // A report of any size shows at once: the view reads the lines in sight (by the
            // file's mark, else the legacy code page) while a worker indexes the rest.
            if (run.Run.Succeeded() && txtLog->OpenFile(report, zq::TextEncoding::Ansi)) {
                txtLog->SetCaret({0, 0});
                done = true;
            }
        }
    }
    // Covers a run that never started, one that failed and one that left no readable report. In
    // the first case run is still in its initial state, which RunFailure accepts.
    if (!done) {
        MsgBox(QStringLiteral("STATSPACK的执行失败了。") + RunFailure(run), MB_ICONERROR);
        Abort();
    }
    MsgBox(QStringLiteral("STATSPACK的执行已经完成。"), MB_ICONINFORMATION);
}

void TfrmStatsPack::actPurgeExecute()
{
    CheckSQLPlusProgram(FSQLPlus);
    CheckScript(txtPurge, QStringLiteral("清指定使用的SQL文件。"), {QStringLiteral("SPPURGE.SQL")},
                QStringLiteral("有可能不是指定删除用的SQL文件。\r\n\r\n继续吗？"));
    if (MsgBox(QStringLiteral("删除选择的快照吗？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        Abort();
    const QString script = txtPurge->text().trimmed();
    StatsOption.Purge = script;
    // The IDs are taken before the loop because LoadSnapshots later replaces the rows and the
    // selection with them.
    const QList<int> ids = SelectedIds();
    QList<int> failed;
    TSQLPlusResult lastFailure;
    {
        TWaitCursor wait;
        const TRestoreDefMessage restore;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            if (EscPressed())
                Abort();
            frmMain->SetLoopMessage(int(i), int(ids.size()));
            // One failing snapshot does not stop the others.
            const TSQLPlusResult run = RunScript(script, PurgeAnswers(ids[i]), true);
            if (!run.Run.Succeeded()) {
                failed << ids[i];
                lastFailure = run;
            }
        }
        LoadSnapshots();
    }
    // A snapshot still listed was not deleted, whatever the script said.
    for (int row = 0; row < lstSnapshot->Count(); ++row) {
        const int id = lstSnapshot->Item(row).Caption.trimmed().toInt();
        if (ids.contains(id) && !failed.contains(id))
            failed << id;
    }
    if (!failed.isEmpty()) {
        // Failed scripts were added before the snapshots found still listed, so the IDs are sorted
        // to read in ascending order.
        std::sort(failed.begin(), failed.end());
        QStringList names;
        for (int id : failed)
            names << QString::number(id);
        MsgBox(QStringLiteral("快照的删除失败了。\r\nID: ") + names.join(QStringLiteral(", ")) + RunFailure(lastFailure),
               MB_ICONWARNING);
        return;
    }
    MsgBox(QStringLiteral("快照已经删除。"), MB_ICONINFORMATION);
}

void TfrmStatsPack::actTruncateExecute()
{
    CheckSQLPlusProgram(FSQLPlus);
    CheckScript(txtTruncate, QStringLiteral("指定使用的SQL文件。"), {QStringLiteral("SPTRUNC.SQL")},
                QStringLiteral("有可能不是全件删除用的SQL文件。\r\n\r\n继续吗？"));
    // No is the default button, so pressing Enter by habit does not delete everything.
    if (MsgBox(QStringLiteral("删除所有快照吗？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        Abort();
    const QString script = txtTruncate->text().trimmed();
    StatsOption.Truncate = script;
    TSQLPlusResult run;
    {
        TWaitCursor wait;
        run = RunScript(script, TruncateAnswers(), true);
        // Read again even after a failed run, so the list shows what is really left before the
        // message appears.
        LoadSnapshots();
    }
    if (!run.Run.Succeeded()) {
        MsgBox(QStringLiteral("快照的删除失败了。") + RunFailure(run), MB_ICONWARNING);
        return;
    }
    MsgBox(QStringLiteral("快照已经删除。"), MB_ICONINFORMATION);
}

// The selection follows the word rule set in the constructor, so a whole phrase is looked up and
// not a single word. ValueList and DescList run in parallel by index; a phrase without an entry
// clears the tooltip, so an old explanation does not linger.
void TfrmStatsPack::txtLogClick()
{
    txtLog->SelectWordAtCaret();
    const QString phrase = txtLog->SelText();
    QString hint;
    for (qsizetype i = 0; i < ValueList.size(); ++i)
        if (ValueList[i].compare(phrase, Qt::CaseInsensitive) == 0) {
            hint = DescList.value(i);
            break;
        }
    txtLog->setToolTip(hint);
}

// The zero timer puts the handler behind the event being delivered. The event itself is still
// passed on, so the view's own mouse handling is unchanged.
bool TfrmStatsPack::eventFilter(QObject* watched, QEvent* e)
{
    // After the editor has put the caret where the click was.
    if (watched == txtLog->viewport() && e->type() == QEvent::MouseButtonRelease)
        QTimer::singleShot(0, this, [this] { Guarded([this] { txtLogClick(); }); });
    return TzqListForm::eventFilter(watched, e);
}

// Without the key the widths given in the constructor stay. With it, a missing value falls back to
// the defaults here. Value names count from 1 and columns from 0, so column 0 is COL1.
void TfrmStatsPack::LoadFormSettings()
{
    TzqListForm::LoadFormSettings();
    TzqRegistry reg;
    if (!reg.OpenKey(kRegKey, false))
        return;
    const int defaults[] = {36, 140, 100};
    for (int i = 0; i < 3; ++i)
        lstSnapshot->setColumnWidth(i, reg.GetInteger(QStringLiteral("COL%1").arg(i + 1), defaults[i]));
}

// The names and the count of columns must match LoadFormSettings, or a width would come back to
// the wrong column.
void TfrmStatsPack::SaveFormSettings()
{
    TzqListForm::SaveFormSettings();
    TzqRegistry reg;
    if (!reg.OpenKey(kRegKey, true))
        return;
    for (int i = 0; i < 3; ++i)
        reg.WriteInteger(QStringLiteral("COL%1").arg(i + 1), lstSnapshot->columnWidth(i));
}

#include "moc_fstatspack.cpp"
