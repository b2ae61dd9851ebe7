// The connection window's actions on the objects selected in its list: the common run over the
// selection, open, recompile, drop, index monitoring, constraint states, index rebuild and the
// statistics dialog. The statements come from objects/zqobjaction.

#include "objects/fobject.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqforms.h"
#include "controls/fprint.h"
#include "controls/zqlistview.h"
#include "core/zqmask.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "frames/fddlexec.h"
#include "frames/fcomment.h"
#include "frames/fddlpreview.h"
#include "frames/zqwalkrows.h"
#include "objects/fanalyze.h"
#include "objects/fmatrix.h"
#include "app/zqopeners.h"
#include "app/zqdispatch.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <utility>

namespace {

// Runs f for one object; a failure with "忽略错误" on while more than one row is selected passes
// the object over, any other is raised.
template <typename F>
TfrmObject::TRunStep IgnoringErrors(const TfrmObject& w, bool ignore, F&& f)
{
    try {
        f();
    } catch (const EAbort&) {
        // EAbort has its own handler, ahead of the general one, so that a cancelled run ends even
        // with "忽略错误" on.
        throw;
    } catch (const std::exception&) {
        // During a run SelectedCount counts the rows still unfinished, not those selected at the
        // start. With three rows that each finish, f sees 3, 2 and 1, so a failure on the last one
        // is raised even with ignore on.
        if (!ignore || w.SelectedCount() <= 1)
            throw;
    }
    // An ignored failure also ends as Done: the row is deselected and counted off like one that
    // worked.
    return TfrmObject::TRunStep::Done;
}

QString FirstField(TADQuery* q)
{
    // An empty result means either no row or an empty first field; callers here treat both alike.
    // The query is closed after the value has been taken, so q must not be read afterwards.
    const QString value = q->Eof() ? QString() : q->Fields(0)->AsString();
    q->Close();
    return value;
}

} // namespace

// ---- the common run ----

int TfrmObject::SelectedCount() const
{
    // FRunSelected is -1 outside a run. During one it is the exact count, while the list's own
    // selection lags behind because finished rows are deselected in batches. 0 is a valid count
    // within a run, hence the test for >= 0.
    return FRunSelected >= 0 ? FRunSelected : lstObject->SelCount();
}

// Calls Process for each selected row in turn and acts on its answer: Done deselects the row,
// Remove also takes it out of the list, Keep leaves it selected, and Stop ends the run there. With
// Passes set, the kept rows are tried again as long as each pass finishes at least one row. An
// exception from Process ends the run and reaches the caller after the clean-up in AtEnd.
void TfrmObject::RunSelected(bool Scroll, bool Passes, const std::function<TRunStep(int row)>& Process)
{
    // These are row numbers, not objects. They stay valid through a pass only because no row is
    // deleted before endPass, so Process must not add, remove or sort rows.
    QList<int> rows = lstObject->SelectedRows();
    if (rows.isEmpty())
        return;
    TWaitCursor wait(kSQLWait);
    // Deselecting rows would otherwise run lstObjectChange for each batch and replace the progress
    // message in the status bar.
    SetListChangeAttached(false);
    // Finished rows are taken off the selection in batches, the first 50 ms after the start and
    // then after ten times as long as the last batch took: a change of a large selection costs
    // about as much as the selection is long, so that a batch per row (or per fixed time) would
    // make a long run grow faster than its rows. Dropped rows leave the list once, when the pass
    // ends: removing rows rewrites every index the list keeps.
    QList<int> finished; // not yet taken off the selection
    QList<int> toRemove; // ascending
    auto deselect = [&] {
        lstObject->DeselectRows(finished);
        finished.clear();
    };
    auto endPass = [&] {
        // Deselecting comes first because both lists hold row numbers from before the deletion.
        // With rows 2 and 5 finished and 2 to be removed, deleting first would move row 5 to 4 and
        // the wrong row would be deselected.
        deselect();
        lstObject->DeleteItems(toRemove);
        toRemove.clear();
    };
    // Covers the exits by exception, where the rows already finished must still leave the
    // selection and the list. After a normal pass both lists are empty by then. It has to be
    // declared after finished and toRemove, which its endPass uses by reference, so that it is
    // destroyed before them.
    struct AtEnd {
        TfrmObject* w;
        std::function<void()> endPass;
        ~AtEnd()
        {
            // A destructor that throws while another exception is under way ends the program, so a
            // failure here is dropped and the original error goes on. The resets below run in
            // either case.
            try {
                endPass();
            } catch (...) {
            }
            w->FRunSelected = -1;
            frmMain->SetDefMessage();
            w->SetListChangeAttached(true);
        }
    } atEnd{this, endPass};

    for (;;) {
        const int total = int(rows.size());
        int kept = 0;
        bool stop = false;
        // Each pass counts down from its own number of rows, so a later pass over one remaining
        // row sees a SelectedCount of 1.
        FRunSelected = total;
        QElapsedTimer sinceBatch;
        sinceBatch.start();
        qint64 batchEvery = 50;
        // Left unstarted until the first row has been shown; the test for i == 0 below keeps
        // elapsed() from being asked before that.
        QElapsedTimer sinceTurn;
        for (int i = 0; i < total; ++i) {
            const int row = rows[i];
            // Asked between rows only: the object in work is completed, and the rows not yet
            // reached stay selected.
            if (EscPressed()) {
                stop = true;
                break;
            }
            // What the user sees (the row in view, the count) changes every 50 ms, so that the
            // event loop's turn before each row has nothing to paint in between.
            if (i == 0 || sinceTurn.elapsed() >= 50) {
                if (Scroll)
                    lstObject->scrollTo(lstObject->model()->index(row, 0));
                frmMain->SetLoopMessage(i + 1, total);
                sinceTurn.start();
            }
            switch (Process(row)) {
            case TRunStep::Done:
                finished << row;
                --FRunSelected;
                break;
            case TRunStep::Remove:
                finished << row;
                toRemove << row;
                --FRunSelected;
                break;
            case TRunStep::Keep:
                ++kept;
                break;
            case TRunStep::Stop:
                // The break below leaves only the switch, so the flag carries the stop on to the
                // loop. The row itself stays selected.
                stop = true;
                break;
            }
            if (stop)
                break;
            if (sinceBatch.elapsed() >= batchEvery) {
                QElapsedTimer took;
                took.start();
                deselect();
                // A deselection that took 20 ms puts the next one 200 ms away, one of 3 ms falls
                // back to the minimum of 50 ms. Deselecting thus takes roughly a tenth of the run
                // at most.
                batchEvery = std::max<qint64>(50, 10 * took.elapsed());
                sinceBatch.restart();
            }
        }
        // Has to come before the selection is read again: only then are the kept rows the ones
        // still selected, with their new row numbers.
        endPass();
        // Another pass only while the last one got somewhere.
        if (stop || !Passes || kept == 0 || kept == total)
            break;
        // Five rows of which two are kept lead to a second pass over two. If both are kept again,
        // kept equals total and the loop ends. Each further pass is shorter than the last, so the
        // repetition cannot go on for ever.
        rows = lstObject->SelectedRows();
    }
}

TObjectRef TfrmObject::RowObject(int row) const
{
    // Sub-item 0 is the owner and sub-item 3 the table, which constraints need. value() gives an
    // empty string where a layout has fewer columns.
    const TzqListItem& item = lstObject->Item(row);
    return TObjectRef{item.ImageIndex, item.SubItems.value(0), item.Caption, item.SubItems.value(3)};
}

// OnExecute also marks an action as having work to do, and ApplyStates enables no action without
// that mark: a new menu entry stays grey until it is connected. The actions must exist by now,
// since Action returns null for an unknown name and OnExecute uses the pointer unchecked.
void TfrmObject::ConnectObjectActions()
{
    OnExecute(Action(QStringLiteral("actOpen")), [this] { actOpenExecute(); });
    OnExecute(Action(QStringLiteral("actOpenDefine")), [this] { actOpenModeExecute(omDefine); });
    OnExecute(Action(QStringLiteral("actOpenSource")), [this] { actOpenModeExecute(omSource); });
    OnExecute(Action(QStringLiteral("actOpenData")), [this] { actOpenModeExecute(omData); });
    OnExecute(Action(QStringLiteral("actOpenDataTop")), [this] { actOpenDataTopExecute(); });
    OnExecute(Action(QStringLiteral("actCompile")), [this] { actCompileExecute(); });
    OnExecute(Action(QStringLiteral("actDelete")), [this] { actDeleteExecute(); });
    OnExecute(Action(QStringLiteral("actIndexMonitoring")), [this] { actIndexMonitoringExecute(true); });
    OnExecute(Action(QStringLiteral("actIndexNoMonitoring")), [this] { actIndexMonitoringExecute(false); });
    OnExecute(Action(QStringLiteral("actConstEnable")), [this] { actConstStateExecute(true); });
    OnExecute(Action(QStringLiteral("actConstDisable")), [this] { actConstStateExecute(false); });
    OnExecute(Action(QStringLiteral("actIndexFragment")), [this] { actIndexFragmentExecute(); });
    OnExecute(Action(QStringLiteral("actAnalyze")), [this] { TfrmAnalyze::ShowWindow(this); });
    OnExecute(Action(QStringLiteral("actMatrix")), [this] {
        if (SelectedCount() > 0)
            TfrmMatrix::ShowWindow(this);
    });
    OnExecute(Action(QStringLiteral("actExec")), [this] { actExecExecute(); });
    OnExecute(Action(QStringLiteral("actComment")), [this] {
        if (lstObject->SelCount() <= 0)
            return;
        std::vector<TCommentProgram> programs;
        for (const int row : lstObject->SelectedRows()) {
            const TzqListItem& item = lstObject->Item(row);
            programs.push_back({item.SubItems.value(0), item.Caption, item.SubItems.value(1), item.ImageIndex});
        }
        new TfrmComment(FSession.get(), std::move(programs));
    });
    OnExecute(Action(QStringLiteral("actScript")), [this] { actScriptExecute(); });
    OnExecute(Action(QStringLiteral("actCopy")), [this] { actCopyExecute(); });
    OnExecute(Action(QStringLiteral("actPaste")), [this] { actPasteExecute(); });
    OnExecute(Action(QStringLiteral("actPrint")), [this] {
        TfrmPrint::ShowWindow(QStringLiteral("所选对象"), [this] { PrintSelected(); });
    });
}

// ---- print ----

bool TfrmObject::IsKeyIndex(const QString& Owner, const QString& IndexName)
{
    // The match is by name: the index counts as a key's when its owner has a primary or unique
    // constraint of the same name.
    return !FirstField(FSession->OpenSQL(QStringLiteral("SELECT CONSTRAINT_NAME FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER "
                                              "AND CONSTRAINT_NAME = :NAME AND CONSTRAINT_TYPE in ('P', 'U')"),
                               {Owner, IndexName}))
                .isEmpty();
}

void TfrmObject::PrintSelected()
{
    if (SelectedCount() == 0)
        return;
    TfrmPrint::Record([this] {
        RunSelected(true, false, [&](int row) {
            const TzqListItem& item = lstObject->Item(row);
            const QString owner = item.SubItems.value(0);
            // Passed over without output; Done still takes the row off the selection.
            if (item.ImageIndex == 73 || item.ImageIndex == 74)
                return TRunStep::Done;
            // The index of a primary or unique key prints with its table.
            if (item.ImageIndex == 46 && IsKeyIndex(owner, item.Caption))
                return TRunStep::Done;
            QBuffer stream;
            stream.open(QIODevice::ReadWrite);
            TScriptWithoutRows definitionOnly;
            OutputScript(FSession.get(), ObjTypeCode(item.SubItems.value(1)), owner, item.Caption, &stream, QString(), QString());
            const QString text = ScriptEncoding(&stream).decode(stream.data());
            // The pattern tries \r\n before the single characters, so that a Windows line end
            // gives one break and not an extra empty line.
            TfrmPrint::PrintSource(owner + QStringLiteral(".") + item.Caption,
                                   MaskPasswords(text.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")))), true);
            return TRunStep::Done;
        });
    });
}

// ---- open ----

void TfrmObject::actOpenExecute()
{
    actOpenModeExecute(zqOption.OpenMode);
}

void TfrmObject::actOpenModeExecute(TOpenMode mode)
{
    // Each opened row leaves the selection, so after Esc the rows still selected are those not
    // opened yet.
    RunSelected(false, false, [&](int row) {
        const TzqListItem& item = lstObject->Item(row);
        OpenObject(FSession.get(), item.ImageIndex, item.SubItems.value(0), item.Caption, mode, false, 0);
        return TRunStep::Done;
    });
}

// The run window of each selected procedure, function or package; other kinds are passed over.
void TfrmObject::actExecExecute()
{
    RunSelected(true, false, [&](int row) {
        const TzqListItem& item = lstObject->Item(row);
        Openers().ExecProc(FSession.get(), item.ImageIndex, item.SubItems.value(0), item.Caption);
        return TRunStep::Done;
    });
}

void TfrmObject::actOpenDataTopExecute()
{
    if (SelectedCount() == 0)
        return;
    QString value = QString::number(zqOption.DefTopRecord);
    bool keep = false;
    if (!InputBoxChecks(QStringLiteral("打开数据(指定件数)"), QStringLiteral("记录件数"), value,
                        {{QStringLiteral("设为确定值"), &keep}}, true))
        return;
    // An empty box gives 0, the same value that actOpenModeExecute passes when no number of
    // records is asked for. The test below keeps 0 from being stored as the default.
    const int top = value.isEmpty() ? 0 : value.toInt();
    if (keep && top > 0)
        zqOption.DefTopRecord = top;
    RunSelected(false, false, [&](int row) {
        const TzqListItem& item = lstObject->Item(row);
        OpenObject(FSession.get(), item.ImageIndex, item.SubItems.value(0), item.Caption, omData, false, top);
        return TRunStep::Done;
    });
}

// ---- recompile ----

void TfrmObject::actCompileExecute()
{
    if (SelectedCount() == 0)
        return;
    if (MsgBox(QStringLiteral("再编译被选中的对象吗？"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Only these layouts hold the status mark in sub-item 2.
    const bool statusColumn = lstObject->ColumnCount() > 3 && lstObject->Column(3).Caption == QStringLiteral("状态");
    // Closes the session's two shared queries however the function is left, an error in the run
    // included. A failure to close is dropped, as a destructor must not throw.
    struct CloseBG {
        TfrmObject* w;
        ~CloseBG()
        {
            try {
                w->Session()->qrySQL1.Close();
                w->Session()->qrySQL2.Close();
            } catch (...) {
            }
        }
    } closeBG{this};
    RunSelected(true, false, [&](int row) {
        const TObjectRef object = RowObject(row);
        const QString type = lstObject->Item(row).SubItems.value(1);
        // An object with no status row counts as invalid: it is compiled, and as it still has no
        // status afterwards, its mark in the list stays.
        auto invalid = [&] {
            TADQuery* q = FSession->OpenSQL(kObjectStatusSQL, {object.Owner, object.Name, type});
            const bool found = !q->Eof();
            return !found || FirstField(q) == QLatin1String("INVALID");
        };
        bool clear = statusColumn;
        // A valid object is not compiled again; only an outdated mark in the list is cleared.
        if (invalid()) {
            if (const QString sql = CompileObjectSQL(object, FSession->DBVer); !sql.isEmpty())
                FSession->ExecuteSQL(sql);
            // The status is read again because Oracle can accept a compile statement and still
            // leave the object invalid. The mark goes only when the object has really become
            // valid.
            clear = statusColumn && !invalid();
        }
        if (clear) {
            TzqListItem item = lstObject->Item(row);
            if (item.SubItems.size() > 2) {
                item.SubItems[2].clear();
                lstObject->SetItem(row, item);
            }
        }
        return TRunStep::Done;
    });
    MsgBox(QStringLiteral("对象编译结束。"), MB_ICONINFORMATION);
    frmMain->mnuReloadClick();
}

// ---- drop ----

void TfrmObject::actDeleteExecute()
{
    const QList<int> selected = lstObject->SelectedRows();
    if (selected.isEmpty())
        return;
    // The kinds of all selected objects together decide which options the question offers.
    QList<int> codes;
    codes.reserve(selected.size());
    for (const int row : selected)
        codes << lstObject->Item(row).ImageIndex;
    const TDropOptions offer = OfferedDropOptions(codes, FSession->DBVer);
    // An option that is not offered has no check box and keeps its default when DropObjectSQL
    // reads it.
    TDropOptions chosen;
    TCheckList checks;
    // Bound to the program option itself, not to a local: the choice is remembered for the next
    // deletion. It is not offered for a single object, whose error is shown in any case.
    if (selected.size() > 1)
        checks << TCheckItem{QStringLiteral("忽略删除时发生的错误。"), &zqOption.DelErr};
    if (offer.IncludingTables)
        checks << TCheckItem{QStringLiteral("INCLUDING TABLES 选项"), &chosen.IncludingTables};
    if (offer.CascadeConstraints)
        checks << TCheckItem{QStringLiteral("CASCADE CONSTRAINTS 选项"), &chosen.CascadeConstraints};
    if (offer.Force)
        checks << TCheckItem{QStringLiteral("FORCE 选项"), &chosen.Force};
    if (offer.Purge)
        checks << TCheckItem{QStringLiteral("PURGE 选项"), &chosen.Purge};
    // No is the default button, so that Enter alone does not drop anything.
    if (MsgDlgChecks(QStringLiteral("删除对象吗？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, checks) != IDYES)
        return;
    const QString user = FSession->dbsMain.Params().Values(QStringLiteral("User_Name"));
    // Repeated passes let an object go that could not be dropped while another one depended on it.
    // Say A fails and is kept while B and C are dropped: the second pass tries A alone. If it
    // fails again, SelectedCount is 1 and the error is raised.
    RunSelected(true, true, [&](int row) {
        const TDropStatement s = DropObjectSQL(RowObject(row), chosen, user);
        if (s.OtherUsersLink) {
            MsgBox(QStringLiteral("不能变更属于其他用户的数据库链接。"), MB_ICONWARNING);
            // Ends the whole run, not just this row; what was dropped before it stays dropped.
            return TRunStep::Stop;
        }
        // Without a statement for this object the row is deselected but stays in the list, as
        // nothing was dropped.
        if (s.SQL.isEmpty())
            return TRunStep::Done;
        try {
            if (s.Binds.isEmpty())
                FSession->ExecuteSQL(s.SQL);
            else
                FSession->ExecuteSQL(s.SQL, s.Binds);
        } catch (const EDatabaseError& e) {
            // The object may have gone along with one dropped earlier in the run, as an index goes
            // with its table. The aim is reached, so the row leaves the list like a dropped one.
            if (IsObjectGoneError(e.message()))
                return TRunStep::Remove;
            if (SelectedCount() != 1 && zqOption.DelErr)
                return TRunStep::Keep;
            throw;
        }
        return TRunStep::Remove;
    });
    MsgBox(QStringLiteral("对象已经被删除。"), MB_ICONINFORMATION);
}

// ---- index usage monitoring and constraint states ----

void TfrmObject::actIndexMonitoringExecute(bool monitoring)
{
    // The default of -1 stands for an empty selection.
    const int first = lstObject->SelectedRows().value(0, -1);
    if (first < 0)
        return;
    const QString user = FSession->dbsMain.Params().Values(QStringLiteral("User_Name"));
    // Only the first selected row decides whether this warning appears; the run below checks the
    // owner of each row again and passes over the others.
    if (lstObject->Item(first).SubItems.value(0) != user) {
        MsgBox(QStringLiteral("对于连接中的SCHEMA以外的索引\r\n无法进行此操作。"), MB_ICONWARNING);
        return;
    }
    bool ignore = false;
    TCheckList checks;
    if (SelectedCount() > 1)
        checks << TCheckItem{QStringLiteral("忽略错误"), &ignore};
    const QString question = monitoring ? QStringLiteral("开始索引监视吗？\r\n(ALTER INDEX ～ MONITORING USAGE)")
                                        : QStringLiteral("停止索引的监视吗？\r\n(ALTER INDEX ～ NOMONITORING USAGE)");
    if (MsgDlgChecks(question, MB_YESNO | MB_ICONQUESTION, checks) != IDYES)
        return;
    RunSelected(true, false, [&](int row) {
        const TObjectRef index = RowObject(row);
        // The usage view knows the user's own indexes only: another owner's index of the same
        // name must not switch the user's.
        if (index.TypeCode != 46 || index.Owner != user)
            return TRunStep::Done;
        // No row in the view gives an empty text, which counts as not monitored: starting then
        // runs the statement, stopping passes the index over.
        const bool monitored =
            FirstField(FSession->OpenSQL(kIndexMonitoringSQL, {index.Name})).trimmed().toUpper() == QLatin1String("YES");
        if (monitored == monitoring)
            return TRunStep::Done;
        return IgnoringErrors(*this, ignore, [&] { FSession->ExecuteSQL(IndexMonitoringSQL(index.Name, monitoring)); });
    });
    MsgBox(monitoring ? QStringLiteral("开始索引监视。") : QStringLiteral("索引监视已经停止。"), MB_ICONINFORMATION);
    ShowObject(false);
}

void TfrmObject::actConstStateExecute(bool enable)
{
    if (SelectedCount() == 0)
        return;
    bool ignore = false;
    bool option = false;
    TCheckList checks;
    if (SelectedCount() > 1)
        checks << TCheckItem{QStringLiteral("忽略错误"), &ignore};
    // One flag with two meanings: NOVALIDATE when enabling, CASCADE when disabling.
    // ConstraintStateSQL gets enable along with it to tell them apart.
    checks << TCheckItem{enable ? QStringLiteral("NOVALIDATE 选项") : QStringLiteral("CASCADE 选项"), &option};
    if (MsgDlgChecks(enable ? QStringLiteral("将制约设置成有效吗？") : QStringLiteral("将制约设置成无效吗？"),
                     MB_YESNO | MB_ICONQUESTION, checks) != IDYES)
        return;
    RunSelected(true, false, [&](int row) {
        const TObjectRef constraint = RowObject(row);
        if (constraint.TypeCode != 66)
            return TRunStep::Done;
        return IgnoringErrors(*this, ignore, [&] {
            // The new status is read back from the database rather than assumed. If either
            // statement fails, the list row keeps its old text, as it is changed only after both.
            FSession->ExecuteSQL(ConstraintStateSQL(constraint, enable, option));
            const QString status =
                FirstField(FSession->OpenSQL(kConstraintStatusSQL, {constraint.Owner, constraint.Table, constraint.Name}));
            TzqListItem item = lstObject->Item(row);
            // Index 4 must exist before it is written: a row with three sub-items gets two empty
            // ones first.
            while (item.SubItems.size() < 5)
                item.SubItems << QString();
            item.SubItems[4] = status;
            lstObject->SetItem(row, item);
        });
    });
    MsgBox(enable ? QStringLiteral("制约设置成了有效。") : QStringLiteral("将制约设置成了无效。"), MB_ICONINFORMATION);
}

// ---- index rebuild ----

void TfrmObject::actIndexFragmentExecute()
{
    if (SelectedCount() == 0)
        return;
    // Read once, so that the check boxes offered and the way the script is run below follow the
    // same setting.
    const bool showDDL = zqOption.ShowDDL;
    bool ignore = false;
    bool online = false;
    TCheckList checks;
    if (SelectedCount() > 1 && !showDDL)
        checks << TCheckItem{QStringLiteral("忽略错误"), &ignore};
    checks << TCheckItem{QStringLiteral("ONLINE选项"), &online};
    if (MsgDlgChecks(QStringLiteral("重新创建索引吗？"), MB_YESNO | MB_ICONQUESTION, checks) != IDYES)
        return;

    QStringList script;
    bool first = true;
    // This run only gathers statements; no index is touched until it is over. After Esc partway,
    // the script holds the indexes handled so far and goes on to be run.
    try {
        RunSelected(true, false, [&](int row) {
            const TObjectRef index = RowObject(row);
            const bool firstItem = std::exchange(first, false);
            // The index's own partitioning: a local index follows its table, but a global or
            // non-partitioned index on a partitioned table does not.
            TADQuery* q = FSession->OpenSQL(IndexPartitioningSQL(FSession->DBVer), {index.Owner, index.Name});
            // 0 stands for an index that is not partitioned: no partition names are read and the
            // script is made for the index as a whole.
            int method = 0;
            if (!q->Eof())
                method = PartitionMethod(q->Fields(0)->AsString(), q->Fields(1)->AsString());
            q->Close();
            QStringList partitions;
            QStringList subpartitions;
            if (method != 0) {
                try {
                    auto names = [&](const QString& sql, int column, QStringList& out) {
                        // Owner and name are bound twice because the statement takes four
                        // parameters. The column differs between the two calls below: partition
                        // names come from field 0, subpartition names from field 1.
                        TADQuery* q = FSession->OpenSQL(sql, {index.Owner, index.Name, index.Owner, index.Name});
                        for (; !q->Eof(); q->Next())
                            out << q->Fields(column)->AsString();
                        q->Close();
                    };
                    names(kIndexPartitionsSQL, 0, partitions);
                    names(kIndexSubpartitionsSQL, 1, subpartitions);
                } catch (const EAbort&) {
                    throw;
                } catch (const std::exception&) {
                    if (!ignore || (SelectedCount() == 1 && firstItem)) {
                        // The error is shown here and then turned into an abort, which the outer
                        // handler passes on without adding its own failure message.
                        ShowException(std::current_exception());
                        Abort();
                    }
                }
            }
            script << RebuildIndexScript(index.Owner, index.Name, method, partitions, subpartitions, online);
            return TRunStep::Done;
        });
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        MsgBox(QStringLiteral("重新创建失败。"), MB_ICONWARNING);
        throw;
    }
    // Esc before the first index, or partitions that could not be read: nothing to rebuild.
    if (script.isEmpty())
        return;

    if (showDDL) {
        TDDLRun run;
        run.ObjName = kIndexRebuildTitle;
        // On this path the list is read again and the success reported from AfterRun, not after
        // the call, and the function returns without running the script itself.
        run.AfterRun = [this] {
            ShowObject(false);
            MsgBox(QStringLiteral("重新创建完成。"), MB_ICONINFORMATION);
        };
        RunDDLScript(FSession.get(), script, run);
        return;
    }
    int failed = 0;
    // Without "忽略错误" the script goes to the session as a whole; with it the statements are sent
    // singly, so that one failure does not hold back the rest.
    if (!ignore) {
        FSession->ExecuteSQL(script, false);
    } else {
        // Every statement is tried; the user learns how many failed.
        for (const QString& statement : script) {
            // The slash only separates statements in a script. Sent to the server it would fail
            // and be counted as a failed statement.
            if (statement == QLatin1String("/"))
                continue;
            try {
                FSession->ExecuteSQL(statement);
            } catch (const EAbort&) {
                throw;
            } catch (const std::exception&) {
                // Counts statements, not indexes, as the closing message says.
                ++failed;
            }
        }
    }
    ShowObject(false);
    if (failed == 0)
        MsgBox(QStringLiteral("重新创建完成。"), MB_ICONINFORMATION);
    else
        MsgBox(QStringLiteral("重新创建完成。有 %1 个语句执行失败。").arg(failed), MB_ICONWARNING);
}
