/*
 * Runs the object comparison window: it collects the options, reads an object list from each
 * side's database, has the lists compared by script and shows the outcome row by row. btnExecClick
 * checks the input and CompareObjects does the run, lending the free function of the same name
 * callbacks for scripts, Esc and new rows. Because events are handled during a run, FRunning
 * blocks a second start and puts off closing. The sessions and schemas of a run are kept apart
 * from the input boxes, so that result rows still open on what they were compared on after the
 * boxes change.
 */
#include "tools/fcomp.h"

#include "app/zqplacement.h"

#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqdispatch.h"
#include "app/zqmainframe.h"
#include "controls/zqlistview.h"
#include "controls/zqdbname.h"
#include "controls/zqstdctl.h"
#include "controls/zqtoolbar.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "frames/zqlistout.h"
#include "frames/zqobjform.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <optional>

namespace {

const QString kSettingsKey = kRegRoot + QStringLiteral("\\GUI\\COMP");
// The kind bar wraps after this many buttons.
constexpr int kKindsPerRow = 11;

QIcon Image(int index)
{
    // Without a main window the icon is empty.
    return frmMain ? frmMain->imgMain.value(index) : QIcon();
}

// A pair's side holds the object unless the row is of the other side alone.
bool OnSide(const TzqListItem& item, int side)
{
    // Index 2 is the result text, in the order AddRow fills SubItems: owner, type, result. The
    // test goes by that text, so for side 1 a row is turned down only if it reads as Only2.
    const QString result = item.SubItems.value(2);
    return result != CompResultText(side == 1 ? TCompResult::Only2 : TCompResult::Only1);
}

// The owner box's list: every owner and the users of the side's database.
QStringList OwnerItems(TzqSession* session)
{
    QStringList items;
    if (session)
        session->GetUser(items, false);
    // Put in front after GetUser has filled the list, so "every owner" comes first; without a
    // session it is the only entry.
    items.prepend(kAllOwners);
    return items;
}

} // namespace

TfrmComp* TfrmComp::ShowWindow(TzqSession* AOwner)
{
    return new TfrmComp(AOwner);
}

// Both sides start on AOwner. The controls are built first, because the signal connections, Loaded
// and UpdateActions further down use them.
TfrmComp::TfrmComp(TzqSession* AOwner) : TzqForm(AOwner), FOwnerForm2(AOwner)
{
    setObjectName(QStringLiteral("frmComp"));
    setWindowTitle(QStringLiteral("对象比较"));

    actExec = NewWindowAction(this, "actExec", QStringLiteral("执行(&E)"), Image(28),
                              QStringLiteral("执行对象比较。|执行对象比较。"), TActionKeys::Mnemonic);
    actOutput = NewWindowAction(this, "actOutput", QStringLiteral("输出(&P)"), Image(36),
                                QStringLiteral("表的结果输出到外部。|表的结果输出到外部。"), TActionKeys::Mnemonic);
    actExcel = NewWindowAction(this, "actExcel", QStringLiteral("Excel输出"), Image(44),
                               QStringLiteral("Excel输出|执行结果输出到EXCEL。"));
    actCopy = NewWindowAction(this, "actCopy", QStringLiteral("剪贴板输出"), Image(21),
                              QStringLiteral("剪贴板输出|执行内容复制到剪贴板。"));
    actExit = NewWindowAction(this, "actExit", QStringLiteral("退出(&X)"), Image(42),
                              QStringLiteral("关闭当前画面。|关闭当前画面。"), TActionKeys::Mnemonic);
    tolCmd = NewCommandBar(this, {actExec});
    popOutput = new QMenu(this);
    popOutput->setObjectName(QStringLiteral("popOutput"));
    popOutput->addActions({actExcel, actCopy});
    btnOutput = AddMenuButton(tolCmd, actOutput, popOutput);
    tolCmd->addAction(actExit);
    SetButtonMinimumWidth(tolCmd, 78);

    // The result boxes and the two sides, equally wide.
    auto* pnlComp = new QWidget(this);
    pnlComp->setObjectName(QStringLiteral("pnlComp"));
    grpOption = new QGroupBox(QStringLiteral("显示对象的条件 "), pnlComp);
    grpOption->setObjectName(QStringLiteral("grpOption"));
    auto* optionLayout = new QGridLayout(grpOption);
    // The starting values come from CompOption, where CompareObjects stores the boxes when a run
    // begins.
    auto check = [&](const char* name, const QString& caption, bool value, int row, int col) {
        auto* box = new QCheckBox(caption, grpOption);
        box->setObjectName(QLatin1String(name));
        box->setChecked(value);
        optionLayout->addWidget(box, row, col);
        return box;
    };
    // One column: the two sides' boxes, each wide enough for a long name, fit beside it.
    chkEqurl = check("chkEqurl", QStringLiteral("内容一致"), CompOption.Equrl, 0, 0);
    chkNotEqurl = check("chkNotEqurl", QStringLiteral("内容不一致"), CompOption.NotEqurl, 1, 0);
    chkOnly1 = check("chkOnly1", QStringLiteral("只存在比较对象1中"), CompOption.Only1, 2, 0);
    chkOnly2 = check("chkOnly2", QStringLiteral("只存在比较对象2中"), CompOption.Only2, 3, 0);

    // db and schema are references to the member pointers, so the call sets cmbDBName1 and
    // cmbSchema1, or those of side 2, as well as returning the group box. n only numbers the
    // object names.
    auto side = [&](const char* group, const QString& caption, TzqDBNameBox*& db, TzqComboBox*& schema, int n) {
        auto* box = new QGroupBox(caption, pnlComp);
        box->setObjectName(QLatin1String(group));
        auto* grid = new QGridLayout(box);
        db = new TzqDBNameBox(frmMain->Connections(), box);
        db->setObjectName(QStringLiteral("cmbDBName%1").arg(n));
        db->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        schema = new TzqComboBox(box);
        schema->setObjectName(QStringLiteral("cmbSchema%1").arg(n));
        schema->setEditable(true);
        // The owner can be typed freely. NoInsert keeps typed text from becoming a list entry, and
        // without a completer Qt doesn't extend the text while it is typed.
        schema->setInsertPolicy(QComboBox::NoInsert);
        schema->setCompleter(nullptr);
        schema->SetCharCase(ecUpperCase);
        schema->setMaxVisibleItems(20);
        FitFieldToName(schema);
        auto* lblDB = new QLabel(QStringLiteral("DB"), box);
        auto* lblSchema = new QLabel(QStringLiteral("所有者"), box);
        lblDB->setBuddy(db);
        lblSchema->setBuddy(schema);
        grid->addWidget(lblDB, 0, 0);
        grid->addWidget(db, 0, 1);
        grid->addWidget(lblSchema, 1, 0);
        grid->addWidget(schema, 1, 1);
        grid->setColumnStretch(1, 1);
        return box;
    };
    grpComp1 = side("grpComp1", QStringLiteral("比较对象１"), cmbDBName1, cmbSchema1, 1);
    grpComp2 = side("grpComp2", QStringLiteral("比较对象２"), cmbDBName2, cmbSchema2, 2);
    auto* compLayout = new QHBoxLayout(pnlComp);
    compLayout->setContentsMargins(0, 0, 0, 0);
    compLayout->addWidget(grpOption);
    compLayout->addWidget(grpComp1, 1);
    compLayout->addWidget(grpComp2, 1);

    pnlNewObj = new QGroupBox(QStringLiteral("对象"), this);
    pnlNewObj->setObjectName(QStringLiteral("pnlNewObj"));
    auto* kindLayout = new QGridLayout(pnlNewObj);
    kindLayout->setSpacing(1);
    for (const TCompKind& kind : CompKinds()) {
        auto* button = new QToolButton(pnlNewObj);
        button->setObjectName(QLatin1String(kind.Button));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setIcon(Image(kind.Code));
        button->setToolTip(QString::fromUtf8(kind.Hint));
        // Taken before the button is appended, so i is the button's own position: the twelfth has
        // i = 11 and goes to row 1, column 0. CheckedKinds relies on the same position to find the
        // kind in CompKinds().
        const int i = int(btnKinds.size());
        kindLayout->addWidget(button, i / kKindsPerRow, i % kKindsPerRow);
        btnKinds << button;
    }
    // The empty column behind the last button takes the spare width, which keeps the buttons
    // together on the left.
    kindLayout->setColumnStretch(kKindsPerRow, 1);

    lstComp = new TzqListView(this);
    lstComp->setObjectName(QStringLiteral("lstComp"));
    lstComp->SetViewStyle(vsReport);
    lstComp->SetReadOnly(true);
    lstComp->SetMultiSelect(false);
    lstComp->SetImages(frmMain->imgMain);
    // The columns follow AddRow: the caption first, then SubItems 0 to 2. Changing their order
    // means changing AddRow and the indexes used in OnSide and OpenRows too.
    lstComp->AddColumn(QStringLiteral("对象名"), 200);
    lstComp->AddColumn(QStringLiteral("SCHEMA"), 120);
    lstComp->AddColumn(QStringLiteral("类型"), 120);
    lstComp->AddColumn(QStringLiteral("比较结果"), 160);
    lstComp->setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt sends the tooltip events of an item view to its viewport, so eventFilter has to watch
    // that and not the list itself.
    lstComp->viewport()->installEventFilter(this);

    popObject = new QMenu(this);
    popObject->setObjectName(QStringLiteral("popObject"));
    mnuOpen = popObject->addAction(QStringLiteral("打开(&O)"));
    mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
    mnuOpen1 = popObject->addAction(QStringLiteral("关闭比较对象1"));
    mnuOpen1->setObjectName(QStringLiteral("mnuOpen1"));
    mnuOpen2 = popObject->addAction(QStringLiteral("关闭比较对象2"));
    mnuOpen2->setObjectName(QStringLiteral("mnuOpen2"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(tolCmd);
    layout->addWidget(pnlComp);
    layout->addWidget(pnlNewObj);
    layout->addWidget(lstComp, 1);
    resize(720, 480);

    // Handlers report errors by throwing, as CompareObjects does with EzqError, and Qt doesn't
    // support exceptions leaving a slot; so they run inside Guarded. The inner lambda copies this
    // and handler, as it is called long after the constructor has returned.
    const auto guarded = [this](void (TfrmComp::*handler)()) {
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(actExec, &QAction::triggered, this, guarded(&TfrmComp::btnExecClick));
    // The action itself exports nothing; it opens the menu with the workbook and clipboard
    // entries.
    connect(actOutput, &QAction::triggered, btnOutput, &QToolButton::showMenu);
    connect(actExcel, &QAction::triggered, this, guarded(&TfrmComp::actExcelExecute));
    connect(actCopy, &QAction::triggered, this, guarded(&TfrmComp::actCopyExecute));
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    connect(mnuOpen, &QAction::triggered, this, guarded(&TfrmComp::mnuOpenClick));
    connect(mnuOpen1, &QAction::triggered, this, guarded(&TfrmComp::mnuOpen1Click));
    connect(mnuOpen2, &QAction::triggered, this, guarded(&TfrmComp::mnuOpen2Click));
    connect(lstComp, &QAbstractItemView::doubleClicked, this, guarded(&TfrmComp::mnuOpenClick));
    connect(lstComp, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const bool selected = lstComp->SelCount() > 0;
        for (QAction* a : {mnuOpen, mnuOpen1, mnuOpen2})
            a->setEnabled(selected);
        popObject->popup(lstComp->viewport()->mapToGlobal(pos));
    });
    connect(cmbDBName1, &TzqDBNameBox::ConnectionChanged, this, guarded(&TfrmComp::cmbDBName1Change));
    connect(cmbDBName2, &TzqDBNameBox::ConnectionChanged, this, guarded(&TfrmComp::cmbDBName2Change));
    // The session is looked up when the lambda is called and not here, so the owner list follows a
    // later change of connection.
    RefillComboOnDropDown(cmbSchema1, [this] { return OwnerItems(OwnerForm()); });
    RefillComboOnDropDown(cmbSchema2, [this] { return OwnerItems(FOwnerForm2); });

    CreateTaskButton();
    ShowObjTypeIcon(1);
    SetTaskCaption(windowTitle());
    Loaded();
    // A stored size replaces the 720 x 480 set above. FSavedSize is -1 x -1 until LoadFormSettings
    // reads one, and then this test fails and the default stays.
    if (FSavedSize.width() > 0 && FSavedSize.height() > 0 && parentWidget())
        SetChildFrameSize(parentWidget(), FSavedSize);

    cmbDBName1->Fill(AOwner);
    cmbDBName2->Fill(AOwner);
    cmbSchema1->setEditText(kAllOwners);
    cmbSchema2->setEditText(kAllOwners);
    UpdateActions();
}

TfrmComp::~TfrmComp() = default;

QList<int> TfrmComp::CheckedKinds() const
{
    QList<int> codes;
    for (int i = 0; i < btnKinds.size(); ++i)
        if (btnKinds[i]->isChecked())
            codes << CompKinds()[i].Code;
    return codes;
}

// ---- Sides ----

void TfrmComp::cmbDBName1Change()
{
    // The cast gives null when the box has no connection or one of another type; the side then
    // keeps its session. After a real change the owner goes back to "every owner", since the old
    // name need not exist in the new database.
    if (TzqSession* session = qobject_cast<TzqSession*>(cmbDBName1->Connection())) {
        SetOwnerForm(session);
        cmbSchema1->setEditText(kAllOwners);
    }
}

void TfrmComp::cmbDBName2Change()
{
    // Side 2 has its own pointer, because the form's OwnerForm is the session of side 1.
    if (TzqSession* session = qobject_cast<TzqSession*>(cmbDBName2->Connection())) {
        FOwnerForm2 = session;
        cmbSchema2->setEditText(kAllOwners);
    }
}

void TfrmComp::DBChange()
{
    // Both results are fetched before the test, so that the second box is refilled even when the
    // first reports false.
    const bool side1 = cmbDBName1->Refill();
    const bool side2 = cmbDBName2->Refill();
    if (side1 && side2)
        return;
    // A run ends first: it holds the sessions it works on.
    if (FRunning)
        FCloseAfterRun = true;
    else
        close();
}

// ---- Comparison ----

void TfrmComp::btnExecClick()
{
    // Esc checks handle waiting events, so this handler can be reached again while a run is still
    // on the stack.
    if (FRunning)
        return;
    // No return follows the RefuseInput calls here and below: the checks rely on it leaving the
    // handler by itself.
    if (!chkEqurl->isChecked() && !chkNotEqurl->isChecked() && !chkOnly1->isChecked() && !chkOnly2->isChecked())
        RefuseInput(chkEqurl, QStringLiteral("请指定显示对象的条件。"));
    if (cmbSchema1->IsNull())
        RefuseInput(cmbSchema1, QStringLiteral("请指定显示对象1的SCHEMA。"));
    if (cmbSchema2->IsNull())
        RefuseInput(cmbSchema2, QStringLiteral("请指定显示对象2的SCHEMA。"));
    // Two logons of one user to one database are one place, though their entries read apart.
    const auto place = [](const TzqSession* session) { return session ? session->ConnectionText() : QString(); };
    // The same connection with two different owners passes, as does one owner name in two
    // databases. Only when both parts match would a side be compared with itself.
    if (place(OwnerForm()) == place(FOwnerForm2)
        && cmbSchema1->currentText().trimmed() == cmbSchema2->currentText().trimmed())
        RefuseInput(cmbSchema1, QStringLiteral("在同一位置显示比较对象。"));
    CompareObjects();
}

bool TfrmComp::ReadObjects(TzqSession* session, const QString& schema, QList<TCompObject>& list)
{
    TADQuery query(&session->dbsMain);
    query.ResourceOptions.ParamCreate = false;
    query.SetSQL(PrepareObjectQuery(CheckedKinds(), session->DBAMODE, schema).join(u'\n'));
    // Closes the query on every way out, including Esc and an exception from a fetch.
    const auto close = qScopeGuard([&] { query.Close(); });
    bool stopped = false;
    DbWait(session->dbsMain, [&] {
        query.Open();
        for (int n = 0; !query.Eof(); query.Next(), ++n) {
            // A look at the queue costs an event round: every 256 rows; the fetches hear Esc too.
            if ((n & 255) == 0 && EscPressed()) {
                // The return below leaves only the lambda, so the flag carries the stop out to the
                // function's result. The list then holds just the rows read so far, and
                // CompareObjects drops it.
                stopped = true;
                return;
            }
            list << TCompObject{query.Fields(0)->AsString(), query.Fields(1)->AsString(), query.Fields(2)->AsString()};
        }
    });
    return !stopped;
}

TCompScript TfrmComp::Script(int side, const TCompObject& object)
{
    // These are QPointers and turn null if the session is destroyed during the run. That ends the
    // whole run with an exception, whereas an object without a script only gets an Error text and
    // the run can go on.
    TzqSession* session = side == 1 ? FRunSession1 : FRunSession2;
    if (!session)
        throw EzqError(QStringLiteral("比较对象%1的连接已经关闭，比较中断了。").arg(side));
    const int code = ObjTypeCode(object.Type);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    OutputScript(session, code, object.Owner, object.Name, &buffer, QString(), QString(), &error);
    // Asked before the text is looked at: a cancelled read can leave a partial or empty script,
    // which would otherwise pass for a difference or a missing definition. FWait2 is null when
    // both sides share one connection.
    if ((FWait1 && FWait1->Cancelled()) || (FWait2 && FWait2->Cancelled()))
        Abort();
    const QByteArray bytes = buffer.data();
    TCompScript script;
    // The buffer holds UTF-16, two bytes to a unit, so 6 bytes make 3 units. fromUtf16 copies
    // them, and the text outlives bytes.
    script.Text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    if (IsBlankText(script.Text)) {
        // A lost connection is checked first, since it too leaves the script empty; it has to end
        // the run and not be noted as the fault of this one object.
        if (!session->dbsMain.Connected())
            throw EzqError(QStringLiteral("与比较对象%1的数据库的连接已断开，比较中断了。").arg(side));
        // The editor's own message when it gave one; an object gone since it was listed ends an
        // editor without one.
        if (code == 49 || code == 50 || !EditorRegistered(code))
            script.Error = QStringLiteral("这种对象不能生成脚本。");
        else if (!error.isEmpty())
            script.Error = error;
        else
            script.Error = QStringLiteral("没有生成脚本：对象可能已被删除，或不能读取它的定义。");
    }
    return script;
}

void TfrmComp::AddRow(const TCompRow& row)
{
    TzqListItem item;
    item.Caption = row.Name;
    item.SubItems = QStringList{row.Owner, row.Type, CompResultText(row.Result)};
    // The type code serves as the picture and is also what OpenRows hands to OpenObject as the
    // kind to open.
    item.ImageIndex = ObjTypeCode(row.Type);
    // eventFilter shows this as the row's tooltip; it is empty when there is nothing to explain.
    item.Data = row.Reason;
    const int index = lstComp->AddItem(item);
    // Keeps the newest row in view while the run is adding rows.
    lstComp->scrollTo(lstComp->model()->index(index, 0));
}

void TfrmComp::CompareObjects()
{
    // Stored before anything is read, so the choice is kept even if the run is stopped.
    CompOption.Equrl = chkEqurl->isChecked();
    CompOption.NotEqurl = chkNotEqurl->isChecked();
    CompOption.Only1 = chkOnly1->isChecked();
    CompOption.Only2 = chkOnly2->isChecked();
    // Local copies: the run stays on these two sessions even if a connection box is changed while
    // events are handled.
    TzqSession* session1 = OwnerForm();
    TzqSession* session2 = FOwnerForm2;
    if (!session1 || !session2)
        throw EzqError(QStringLiteral("连接已经关闭。"));

    TCompRun run;
    run.Equal = chkEqurl->isChecked();
    run.NotEqual = chkNotEqurl->isChecked();
    run.Only1 = chkOnly1->isChecked();
    run.Only2 = chkOnly2->isChecked();
    run.Schema1 = cmbSchema1->currentText().trimmed();
    run.Schema2 = cmbSchema2->currentText().trimmed();
    run.Script = [this](int side, const TCompObject& object) { return Script(side, object); };
    run.Interrupted = [] { return EscPressed(); };
    run.AddRow = [this](const TCompRow& row) { AddRow(row); };

    FRunning = true;
    UpdateActions();
    // Runs on every exit from here on. It is declared before the waits and so runs after they are
    // destroyed, clearing the pointers to them. The close is queued, so that it happens once this
    // call has returned and FRunning is false.
    const auto end = qScopeGuard([this] {
        FRunning = false;
        FWait1 = FWait2 = nullptr;
        if (frmMain)
            frmMain->SetDefMessage();
        UpdateActions();
        if (FCloseAfterRun)
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
    TWaitCursor cursor(Qt::BusyCursor);
    frmMain->ShowStatusText(2, QStringLiteral(" 正在比较... 按[ESC]键就会中断处理"), true);
    TzqDbWait wait1(session1->dbsMain);
    // There is one wait per connection, so the second is made only when the sides differ. It lives
    // in the optional until the function ends, and FWait2 points into it.
    std::optional<TzqDbWait> wait2;
    if (session2 != session1)
        wait2.emplace(session2->dbsMain);
    FWait1 = &wait1;
    FWait2 = wait2 ? &*wait2 : nullptr;

    QList<TCompObject> list1, list2;
    // Esc during the first list skips the second. Nothing has been cleared yet, so the rows of the
    // previous run stay, together with the sessions and schemas they belong to.
    if (!ReadObjects(session1, run.Schema1, list1) || !ReadObjects(session2, run.Schema2, list2))
        return;

    const TCompScriptOptions options(run.CrossSchema());
    lstComp->Clear();
    // Set before the comparison starts, because Script takes its session from these fields;
    // OpenRows uses them later.
    FRunSession1 = session1;
    FRunSession2 = session2;
    FRunSchema1 = run.Schema1;
    FRunSchema2 = run.Schema2;
    FRunCross = run.CrossSchema();
    // The :: is needed, as the member function hides the free one. On false the rows already added
    // stay in the list and no closing message appears.
    if (!::CompareObjects(list1, list2, run))
        return;
    QString message = QStringLiteral("对象比较结束。");
    if (list1.isEmpty())
        message += QStringLiteral("\n比较对象1中没有所选类型的对象。");
    if (list2.isEmpty())
        message += QStringLiteral("\n比较对象2中没有所选类型的对象。");
    // The run is over: its Esc hint goes before the end is told.
    frmMain->SetDefMessage();
    // FRunning is still set here, since the guard runs only on return; a close asked for before
    // that is put off.
    MsgBox(message, MB_ICONINFORMATION);
}

// ---- Opening ----

void TfrmComp::OpenRows(bool side1, bool side2)
{
    const auto restore = qScopeGuard([] {
        if (frmMain)
            frmMain->SetDefMessage();
    });
    // A copy of the selection, so clearing rows in the loop doesn't disturb it. Each row is
    // deselected once handled, so after Esc the rows not yet opened are still selected.
    const QList<int> rows = lstComp->SelectedRows();
    for (int i = 0; i < rows.size(); ++i) {
        if (EscPressed())
            break;
        frmMain->SetLoopMessage(i + 1, int(rows.size()));
        const TzqListItem item = lstComp->Item(rows[i]);
        const auto open = [&](int side, TzqSession* session, const QString& schema) {
            // A side is skipped when its session has been closed since the run or the object isn't
            // there. With FRunCross the owner comes from the run and not from the row: for schemas
            // SCOTT and HR, row T opens as SCOTT.T on side 1 and HR.T on side 2.
            if (session && OnSide(item, side))
                OpenObject(session, item.ImageIndex, FRunCross ? schema : item.SubItems.value(0), item.Caption,
                           zqOption.OpenMode, false, 0);
        };
        if (side1)
            open(1, FRunSession1, FRunSchema1);
        if (side2)
            open(2, FRunSession2, FRunSchema2);
        lstComp->SetSelected(rows[i], false);
    }
}

void TfrmComp::mnuOpenClick()
{
    OpenRows(true, true);
}

void TfrmComp::mnuOpen1Click()
{
    OpenRows(true, false);
}

void TfrmComp::mnuOpen2Click()
{
    OpenRows(false, true);
}

// ---- Outputs ----

void TfrmComp::actExcelExecute()
{
    // Tested here as well as in UpdateActions, because the handler is public and can be called
    // without going through the action.
    if (lstComp->Count() == 0)
        return;
    ExcelOutput(this, QStringLiteral("OBJECTCOMP"), QStringLiteral("已经输出到文件。"), [this](const QString& target) {
        QStringList captions;
        for (int c = 0; c < lstComp->ColumnCount(); ++c)
            captions << lstComp->Column(c).Caption;
        QList<QStringList> rows;
        rows.reserve(lstComp->Count());
        for (int r = 0; r < lstComp->Count(); ++r)
            rows << (QStringList{lstComp->Item(r).Caption} + lstComp->Item(r).SubItems);
        WriteCompWorkbook(target, captions, rows);
    });
}

void TfrmComp::actCopyExecute()
{
    if (lstComp->Count() > 0)
        ListToClipboard(lstComp, QStringLiteral("已经输出到剪贴板。"));
}

void TfrmComp::UpdateActions()
{
    // The outputs are off during a run, when the list is still being filled. AddRow doesn't call
    // this; the guard in CompareObjects does so at the end, and that is when they come on.
    const bool rows = lstComp->Count() > 0 && !FRunning;
    for (QAction* a : {actOutput, actExcel, actCopy})
        a->setEnabled(rows);
    actExec->setEnabled(!FRunning);
}

bool TfrmComp::eventFilter(QObject* watched, QEvent* e)
{
    // The reason a pair could not be compared, over its row.
    if (watched == lstComp->viewport() && e->type() == QEvent::ToolTip) {
        // The cast is valid because the event type has just been tested.
        const auto* help = static_cast<QHelpEvent*>(e);
        const QModelIndex index = lstComp->indexAt(help->pos());
        const QString reason = index.isValid() ? lstComp->Item(index.row()).Data.toString() : QString();
        // Hiding removes the text of a row left earlier when the pointer rests on one without a
        // reason or on empty space.
        if (reason.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), reason, lstComp->viewport());
        // The event ends here, so the view doesn't show a tooltip of its own over this one.
        return true;
    }
    return TzqForm::eventFilter(watched, e);
}

// ---- Settings ----

void TfrmComp::LoadFormSettings()
{
    TzqRegistry reg;
    // A missing value reads as -1, which the constructor takes as no stored size.
    if (reg.OpenKey(kSettingsKey, false))
        FSavedSize = QSize(reg.GetInteger(QStringLiteral("Width"), -1), reg.GetInteger(QStringLiteral("Height"), -1));
}

void TfrmComp::SaveFormSettings()
{
    TzqRegistry reg;
    if (reg.OpenKey(kSettingsKey, true))
        SaveWindowSize(reg);
}

bool TfrmComp::CloseQuery()
{
    // A run holds the window until it ends.
    if (FRunning) {
        // The request is refused but remembered: the guard at the end of CompareObjects then
        // closes the window, and this function is asked again with FRunning false.
        FCloseAfterRun = true;
        return false;
    }
    return TzqForm::CloseQuery();
}

#include "moc_fcomp.cpp"
