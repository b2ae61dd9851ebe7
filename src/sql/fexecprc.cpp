/*
 * Runs a stored program with values typed by the user, either directly or under the PL/SQL
 * debugger. The dictionary yields a tree of arguments that is shown as tree nodes with one
 * floating value editor; before a run the nodes are turned back into the same tree, from which the
 * call and its binds are made. A plain run executes on the calling thread, a debug run on a worker
 * thread while a debugger window drives it, and both finish in ShowExecResult. The order of FNodes
 * ties everything together: a node's position there is its parent reference and its bind name.
 */
#include "sql/fexecprc.h"

#include "app/zqplacement.h"

#include "app/zqhhelp.h"
#include "app/zqmainframe.h"
#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "app/zqstsbar.h"
#include "controls/zqtreeview.h"
#include "controls/zqstdctl.h"
#include "controls/zqtoolbar.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "app/zqsession.h"
#include "app/zqdictquery.h"
#include "platform/zqdb.h"
#include "sql/fdebug.h"
#include "sql/zqdebug.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kExecProcKey = kRegRoot + QStringLiteral("\\GUI\\EXECPROC");
// The two boxes of the debug run's question, kept for the next run and for runs without it.
const QString kDebugCompile = QStringLiteral("DebugCompile");
const QString kDebugCompileReferenced = QStringLiteral("DebugCompileReferenced");

// A null session gives an empty name, so callers need no check of their own.
QString userName(TzqSession* owner)
{
    return owner ? owner->dbsMain.Params().Values(QStringLiteral("User_Name")) : QString();
}

} // namespace

// Has to be assigned before a window is created: the constructor's version probe looks at it once
// to decide whether the debug button is enabled.
std::function<void(TfrmExecProc*)> TfrmExecProc::DebugRun;

// The two limits differ in kind: a debugVersion of exactly 2 is refused, while a dbVer of exactly
// 80000 is accepted.
bool TfrmExecProc::DebugAllowed(double debugVersion, int dbVer)
{
    return debugVersion > 2 && dbVer >= 80000;
}

// The caption is also the identity of the window, since ShowWindow looks for an open one by this
// text. For SCOTT.P on ORCL it is "运行存储程序 - SCOTT.P @ ORCL" plus the session's suffix. The session
// must not be null.
QString TfrmExecProc::WindowCaption(TzqSession* AOwner, const QString& Schema, const QString& ObjectName)
{
    return QStringLiteral("运行存储程序 - ") + Schema + QLatin1Char('.') + ObjectName + QStringLiteral(" @ ") +
           AOwner->dbsMain.Params().Values(QStringLiteral("Database")) + AOwner->DisplaySuffix();
}

// When a window with this caption is open, AbortIfOpen leaves by EAbort and no second one is
// built. Callers have to expect that exception; ShowForObject swallows it.
TfrmExecProc* TfrmExecProc::ShowWindow(TzqSession* AOwner, const QString& Schema, const QString& ObjectName,
                                       int ObjectType)
{
    const QString caption = WindowCaption(AOwner, Schema, ObjectName);
    AbortIfOpen<TfrmExecProc>(caption, AOwner);
    return new TfrmExecProc(AOwner, Schema, ObjectName, ObjectType, caption);
}

void TfrmExecProc::ShowForObject(TzqSession* AOwner, int ObjectType, const QString& Schema, const QString& ObjectName)
{
    // Other object types are ignored without a message. Below, just the silent abort is caught, so
    // a database error raised while the window is being built still reaches the caller.
    if (ObjectType < 51 || ObjectType > 54)
        return;
    try {
        ShowWindow(AOwner, Schema, ObjectName, ObjectType);
    } catch (const EAbort&) {
        // Already open: it came to the front.
    }
}

TfrmExecProc::TfrmExecProc(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, int ObjectType,
                           const QString& Caption)
    : TzqForm(AOwner), FObjType(ObjectType)
{
    SetHelpContext(this, 20100);
    CreateControls();
    setWindowTitle(Caption);
    // Schema and name go into the controls before anything is loaded, because LoadArguments and
    // CallName read them from there and not from the constructor's parameters.
    cmbSchema->addItem(Schema);
    txtName->setText(ObjectName);
    qryExec = CreateQuery();
    qryOutput = CreateQuery();
    qryOutput->SetSQL(QStringLiteral("BEGIN\n  DBMS_OUTPUT.GET_LINE(:LINE, :STATUS);\nEND;"));
    // A line of DBMS_OUTPUT holds up to 32767 characters; a shorter buffer fails GET_LINE.
    TADParam* line = qryOutput->ParamByName(QStringLiteral("LINE"));
    line->ParamType = ptOutput;
    line->DataType = ftWideString;
    line->Size = 32767;
    TADParam* status = qryOutput->ParamByName(QStringLiteral("STATUS"));
    status->ParamType = ptOutput;
    status->DataType = ftFloat;
    qryProbeVersion = CreateQuery();
    qryProbeVersion->SetSQL(QStringLiteral("BEGIN\n  DBMS_DEBUG.PROBE_VERSION(:MAJOR, :MINOR);\nEND;"));
    for (const char* name : {"MAJOR", "MINOR"}) {
        TADParam* p = qryProbeVersion->ParamByName(QLatin1String(name));
        p->ParamType = ptInputOutput;
        p->SetAsInteger(0);
    }

    // Whether pnlObj is hidden is the later test for a packaged program, so this choice must come
    // before LoadArguments. Types 53 and 54, for example, keep the panel and fill the sub-program
    // list, while 51 and 52 hide it and leave the list empty.
    if (ObjectType == 51 || ObjectType == 52 || ObjectType == 57) {
        pnlObj->hide();
        cmbObj->clear();
    } else {
        pnlObj->show();
        LoadSubPrograms(Schema, ObjectName);
        if (cmbObj->count() > 0)
            cmbObj->setCurrentIndex(0);
    }
    // Called directly because the combo box reports through activated, which Qt emits for a user's
    // choice and not for setCurrentIndex.
    LoadArguments();
    ProbeDebugVersion();

    CreateTaskButton();
    ShowObjTypeIcon(28);
    SetTaskCaption(ObjectName, AOwner->DisplaySuffix());
    Loaded();
    // FSavedSize is filled by LoadFormSettings. It stays invalid when a width or height was never
    // stored, as the default of -1 makes the QSize invalid, and the frame then keeps the size it
    // has.
    if (FSavedSize.isValid() && parentWidget())
        SetChildFrameSize(parentWidget(), FSavedSize);
}

void TfrmExecProc::CreateControls()
{
    const QList<QIcon>& images = frmMain->imgMain;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    btnExec = NewWindowAction(this, "btnExec", QStringLiteral("执行(&E)"), images.value(28), QString(), TActionKeys::Mnemonic);
    btnDebug = NewWindowAction(this, "btnDebug", QStringLiteral("&DEBUG"), images.value(43), QString(), TActionKeys::Mnemonic);
    btnExit = NewWindowAction(this, "btnExit", QStringLiteral("退出(&X)"), images.value(42), QString(), TActionKeys::Mnemonic);
    tolCmd = NewCommandBar(this, {btnExec, btnDebug, btnExit});
    // Stays off until ProbeDebugVersion has found a usable debug package.
    btnDebug->setEnabled(false);
    connect(btnExec, &QAction::triggered, this, [this] { Guarded([this] { btnExecClick(); }); });
    connect(btnDebug, &QAction::triggered, this, [this] {
        Guarded([this] {
            // Calling an empty std::function would throw, hence the test.
            if (DebugRun)
                DebugRun(this);
        });
    });
    // Inside a frame the frame is closed, which takes this window with it; closing just the inner
    // widget would leave an empty frame behind.
    connect(btnExit, &QAction::triggered, this, [this] { parentWidget() ? parentWidget()->close() : close(); });
    tolCmd->addSeparator();
    auto* pnlName = new QWidget(tolCmd);
    pnlName->setObjectName(QStringLiteral("pnlName"));
    auto* nameLayout = new QHBoxLayout(pnlName);
    nameLayout->setContentsMargins(4, 0, 4, 0);
    nameLayout->addWidget(new QLabel(QStringLiteral("SCHEMA"), pnlName));
    cmbSchema = new TzqComboBox(pnlName);
    cmbSchema->setObjectName(QStringLiteral("cmbSchema"));
    cmbSchema->SetCharCase(ecUpperCase);
    cmbSchema->setMinimumWidth(120);
    nameLayout->addWidget(cmbSchema);
    nameLayout->addWidget(new QLabel(QStringLiteral("NAME"), pnlName));
    txtName = new TzqStrEdit(pnlName);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->SetCharCase(ecUpperCase);
    txtName->setMinimumWidth(180);
    nameLayout->addWidget(txtName);
    pnlName->setEnabled(false); // shown, not edited
    tolCmd->addWidget(pnlName);
    layout->addWidget(tolCmd);

    pnlObj = new QWidget(this);
    pnlObj->setObjectName(QStringLiteral("pnlObj"));
    auto* objLayout = new QHBoxLayout(pnlObj);
    objLayout->setContentsMargins(4, 2, 4, 2);
    objLayout->addWidget(new QLabel(QStringLiteral(" 子程序"), pnlObj));
    cmbObj = new TzqComboBox(pnlObj);
    cmbObj->setObjectName(QStringLiteral("cmbObj"));
    cmbObj->setEditable(false);
    cmbObj->SetCharCase(ecUpperCase);
    cmbObj->setMaxVisibleItems(20);
    cmbObj->setMinimumWidth(240);
    objLayout->addWidget(cmbObj, 1);
    connect(cmbObj, &QComboBox::activated, this, [this] { Guarded([this] { cmbObjChange(); }); });
    layout->addWidget(pnlObj);

    spl1 = new QSplitter(Qt::Vertical, this);
    spl1->setObjectName(QStringLiteral("spl1"));
    spl1->setChildrenCollapsible(false);
    lstParam = new TzqTreeView(spl1);
    lstParam->setObjectName(QStringLiteral("lstParam"));
    lstParam->AddSection(QStringLiteral("名称"), 200);
    lstParam->AddSection(QStringLiteral("类型"), 110);
    lstParam->AddSection(QStringLiteral("值"), 416);
    lstParam->header()->setStretchLastSection(true);
    lstParam->setFrameShape(QFrame::NoFrame);
    lstParam->SetImages(images);
    // The selected node stays marked when the focus is in the value editor.
    QPalette palette = lstParam->palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    lstParam->setPalette(palette);
    connect(lstParam, &TzqTreeView::OnScroll, this, [this] { pnlParamResize(); });
    connect(lstParam->header(), &QHeaderView::sectionResized, this, [this] { pnlParamResize(); });

    // The editor is a child of the viewport, not of the tree, so the viewport coordinates that
    // PlaceEditor computes can be used as they are.
    txtParam = new TzqStrEdit(lstParam->viewport());
    txtParam->setObjectName(QStringLiteral("txtParam"));
    txtParam->setFrame(false);
    txtParam->hide();
    txtParam->SetWantTabs(true);
    txtParam->SetWantArrow(false);
    txtParam->SetWantReturns(false);

    txtOutput = new QPlainTextEdit(spl1);
    txtOutput->setObjectName(QStringLiteral("txtOutput"));
    txtOutput->setReadOnly(true);
    txtOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtOutput->setPlainText(QStringLiteral("【 Debug信息 】\n\n显示使用了DBMS_OUTPUT.PUT_LINE函数的Debug信息。"));
    spl1->addWidget(lstParam);
    spl1->addWidget(txtOutput);
    spl1->setStretchFactor(0, 1);
    spl1->setStretchFactor(1, 0);
    layout->addWidget(spl1, 1);
    // Must stay after the creation of the widgets above: a child made later would not be filtered,
    // and the button mnemonics and row keys would not work while it has the focus.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    resize(760, 520);
    spl1->setSizes({300, 180});
}

// ---- dictionary ----

void TfrmExecProc::LoadSubPrograms(const QString& Schema, const QString& ObjectName)
{
    const TzqQueryRows rows = ConnectionQuery(OwnerForm())(SubProgramsSQL(), {Schema, ObjectName});
    QStringList names;
    for (const QVariantList& row : rows)
        names << row.value(0).toString();
    cmbObj->clear();
    cmbObj->addItems(names);
}

void TfrmExecProc::LoadArguments()
{
    // The editor is detached from its node first. Clear() below discards the old nodes, and a
    // remaining FPreNode would make the next StoreEditorValue write through a dangling pointer.
    txtParam->hide();
    FPreNode = nullptr;
    TWaitCursor wait(Qt::BusyCursor);
    // Keeps lstParamChange from running on a half-built tree while nodes are removed and added.
    QSignalBlocker block(lstParam->selectionModel());

    TArgumentSource source;
    source.Owner = cmbSchema->currentText();
    source.Name = txtName->text();
    // isHidden and not !isVisible: during construction the window itself is not shown yet, so
    // isVisible would be false for the panel in either case.
    source.Packaged = !pnlObj->isHidden();
    if (source.Packaged) {
        source.SubProgram = cmbObj->currentText();
        QStringList items;
        for (int i = 0; i < cmbObj->count(); ++i)
            items << cmbObj->itemText(i);
        // The chosen row goes along with the whole list, since the text alone cannot tell two
        // entries of the same name apart.
        source.Overload = OverloadOrdinal(items, cmbObj->currentIndex());
    }
    source.UserName = userName(OwnerForm());
    source.DBVer = OwnerForm() ? OwnerForm()->DBVer : 0;
    const TExecTree tree = LoadArgumentTree(ConnectionQuery(OwnerForm()), source);

    lstParam->Clear();
    FNodes.clear();
    // A parent must come before its children in the tree, because n.Parent is used as an index
    // into the nodes made so far; -1 marks a top-level node. With parents -1, 0, 0 the second and
    // third nodes both hang under FNodes[0].
    for (const TExecNode& n : tree) {
        TzqTreeNode* node = lstParam->AddChild(n.Parent >= 0 ? FNodes[size_t(n.Parent)] : nullptr, n.Text);
        node->SetSubItems(n.SubItems);
        node->SetImageIndex(n.ImageIndex);
        node->Data = n.Parent;
        FNodes.push_back(node);
    }
    lstParam->expandAll();
}

void TfrmExecProc::ProbeDebugVersion()
{
    // Zero stands for no debug package, and DebugAllowed then refuses the debug run.
    FMajor = FMinor = 0;
    try {
        qryProbeVersion->ExecSQL();
        FMajor = qryProbeVersion->ParamByName(QStringLiteral("MAJOR"))->AsInteger();
        FMinor = qryProbeVersion->ParamByName(QStringLiteral("MINOR"))->AsInteger();
    } catch (...) {
        // Without the debug package there is no debug run; the plain run works as ever.
        FMajor = FMinor = 0;
    }
    btnDebug->setEnabled(DebugRun && DebugAllowed(DebugVersion(), OwnerForm() ? OwnerForm()->DBVer : 0));
}

void TfrmExecProc::cmbObjChange()
{
    if (cmbObj->count() > 0)
        LoadArguments();
}

TExecTree TfrmExecProc::ParamTree() const
{
    // The inverse of LoadArguments: nodes are read in FNodes order and the parent index comes back
    // from Data, so positions match those of the loaded tree. A value still in the editor is
    // missing unless StoreEditorValue ran before.
    TExecTree tree;
    tree.reserve(FNodes.size());
    for (const TzqTreeNode* node : FNodes) {
        TExecNode n;
        n.Text = node->Text();
        n.SubItems = node->SubItems();
        n.ImageIndex = node->ImageIndex();
        n.Parent = node->Data.toInt();
        tree.push_back(n);
    }
    return tree;
}

// ---- the value editor ----

void TfrmExecProc::StoreEditorValue()
{
    // Sub-item 1 is the value column: sub-items count from the second column, so type is 0 and
    // value is 1. Without a current node there is nothing to store.
    if (FPreNode)
        FPreNode->SetSubItem(1, txtParam->text());
}

void TfrmExecProc::PlaceEditor()
{
    const QModelIndex index = lstParam->currentIndex().siblingAtColumn(2);
    const QRect rect = lstParam->visualRect(index);
    QHeaderView* header = lstParam->header();
    // Both ends are in viewport coordinates, and the right one is cut at the visible edge. With
    // columns of 200, 110 and 416 in a viewport 700 wide and no scrolling, left is 310 and right
    // is min(700, 726) = 700, so the editor starts at 312 and is 388 wide. The floor of 10 covers
    // a column scrolled nearly out of view, where the difference can be negative.
    const int left = header->sectionViewportPosition(2);
    const int right = std::min(lstParam->viewport()->width(), left + header->sectionSize(2));
    txtParam->setGeometry(left + 2, rect.top(), std::max(right - left - 2, 10), rect.height());
}

void TfrmExecProc::lstParamChange()
{
    // Has to come first, while the editor still holds the text of the node being left and FPreNode
    // still points to it. After setText below, the old node would receive the new node's value.
    StoreEditorValue();
    TzqTreeNode* node = lstParam->Selected();
    if (!node) {
        txtParam->hide();
        FPreNode = nullptr;
        return;
    }
    PlaceEditor();
    txtParam->setText(node->SubItems().value(1));
    txtParam->show();
    txtParam->raise();
    txtParam->setFocus();
    txtParam->selectAll();
    FPreNode = node;
    const QString t0 = node->SubItems().value(0);
    // These nodes take no typed value. FPreNode is set all the same, which does no harm, because
    // the editor was loaded with the node's own text and the next store writes that back. Hiding
    // comes before setFocus, as eventFilter passes the tree's focus on to a visible editor.
    if (t0 == QLatin1String("VARRAY") || t0 == QLatin1String("PL/SQL RECORD") ||
        (node->Level() == 0 && node->SubItems().value(2) == QLatin1String("OBJECT"))) {
        txtParam->hide();
        lstParam->setFocus();
    }
}

void TfrmExecProc::pnlParamResize()
{
    // Runs on scrolling, column changes and viewport resizes. An editor hidden by lstParamChange
    // for a node without typed value stays hidden, as a visible one is all that gets moved.
    if (!FPreNode) {
        txtParam->hide();
        return;
    }
    if (txtParam->isVisible())
        PlaceEditor();
}

void TfrmExecProc::MoveSelection(int step)
{
    TzqTreeNode* node = lstParam->Selected();
    // Steps through FNodes in tree order, so parents and children are visited alike. A null
    // selection is not found and nothing happens. There is no wrapping: on the last of three
    // nodes, index 2 plus 1 gives 3, which fails the range test, and the selection stays.
    const auto it = std::find(FNodes.begin(), FNodes.end(), node);
    if (it == FNodes.end())
        return;
    const qsizetype next = (it - FNodes.begin()) + step;
    if (next >= 0 && next < qsizetype(FNodes.size()))
        lstParam->SetSelected(FNodes[size_t(next)]);
}

bool TfrmExecProc::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
        // The buttons' mnemonics belong to this window wherever its focus is, also when a menu of
        // the main window uses the same letter.
        const QKeySequence sequence(static_cast<QKeyEvent*>(e)->keyCombination());
        for (QAction* a : {btnExec, btnDebug, btnExit}) {
            if (a->shortcut() != sequence || !a->isEnabled())
                continue;
            // Accepting the ShortcutOverride makes Qt deliver the key as an ordinary KeyPress
            // instead of looking for a matching shortcut. The action is triggered on that second
            // event and not on the first, so one keystroke runs it once.
            e->accept();
            if (e->type() == QEvent::KeyPress)
                a->trigger();
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress && watched == lstParam && !lstParam->Selected() && !FNodes.empty()) {
        // Nothing selected yet: the first move selects the first node.
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Tab) {
            lstParam->SetSelected(FNodes.front());
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress && (watched == txtParam || watched == lstParam) && lstParam->Selected()) {
        auto* key = static_cast<QKeyEvent*>(e);
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        // Editor and tree share these keys, so the user can type a value and move on without
        // leaving the editor. They are consumed on the first and last node too, where Tab
        // therefore does not move the focus away.
        if ((key->key() == Qt::Key_Tab && !shift) || key->key() == Qt::Key_Down) {
            MoveSelection(1);
            return true;
        }
        // Shift+Tab usually arrives as Key_Backtab; the second form is Key_Tab with the modifier.
        if (key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && shift) || key->key() == Qt::Key_Up) {
            MoveSelection(-1);
            return true;
        }
    }
    // A click into the tree would otherwise take the focus from the editor although the same node
    // is still being edited.
    if (watched == lstParam && e->type() == QEvent::FocusIn && lstParam->Selected() && txtParam->isVisible())
        txtParam->setFocus();
    if (watched == lstParam->viewport() && e->type() == QEvent::Resize)
        pnlParamResize();
    return TzqForm::eventFilter(watched, e);
}

void TfrmExecProc::showEvent(QShowEvent* e)
{
    TzqForm::showEvent(e);
    // The window can be shown repeatedly, and a second connect would run lstParamChange twice per
    // selection change.
    if (FShown)
        return;
    FShown = true;
    SetButtonMinimumWidth(tolCmd, 78);
    connect(lstParam->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Guarded([this] { lstParamChange(); }); });
    lstParam->setFocus();
}

// ---- the run ----

QString TfrmExecProc::CallName() const
{
    // An empty sub-program name marks a standalone program.
    return ExecCallName(cmbSchema->currentText(), txtName->text(), pnlObj->isHidden() ? QString() : cmbObj->currentText(),
                        userName(OwnerForm()));
}

void TfrmExecProc::btnExecClick()
{
    TzqSession* owner = OwnerForm();
    if (!owner)
        return;
    TWaitCursor wait(Qt::BusyCursor);
    // A value still being typed is not in its node yet, and ParamTree reads the nodes.
    StoreEditorValue();
    owner->ExecuteSQL(QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(%1); END;").arg(zqOption.OutputBuf));
    const TExecCall call = MakeExecSQL(ParamTree(), CallName(), false, OciClientVersion);
    ApplyExecCall(*qryExec, call);
    frmMain->SetStatusText(this, QStringLiteral("存储程序运行中..."));
    try {
        // Esc breaks the call; the break is the run's error, told like any other.
        TzqDbWait running(owner->dbsMain);
        // A table function's rows are read here too, so that Esc also breaks a long fetch.
        if (call.CanOpen) {
            qryExec->Open();
            qryExec->FetchAll();
        } else {
            qryExec->ExecSQL();
        }
        // The wait's scope closes with the try block, so neither the error message nor the result
        // listing below runs inside it. ExecStatus decides in ShowExecResult whether success is
        // announced.
        ExecStatus = esEndComplite;
    } catch (...) {
        ExecStatus = esEndError;
        ShowException(std::current_exception());
    }
    ShowExecResult();
}

void TfrmExecProc::ShowExecResult()
{
    // The window's own status text goes with the run; an activation while it ran brought it back.
    struct AtEnd {
        TfrmExecProc* window;
        ~AtEnd()
        {
            frmMain->SetStatusText(window, QString());
            frmMain->SetDefMessage();
        }
    } atEnd{this};
    // Common end of both kinds of run. After a debug run the debugger is closed first and FDebug
    // cleared, which also lets btnDebugClick start another.
    frmMain->setEnabled(true);
    if (FDebug) {
        FDebug->EndDebug();
        FDebug = nullptr;
    }
    const TExecTree tree = ParamTree();
    QStringList out{QStringLiteral("【 执行后参数值 】")};
    for (int i = 0; i < int(tree.size()); ++i) {
        const TExecNode& n = tree[size_t(i)];
        const QString t0 = n.T0();
        const bool recordKind = t0 == QLatin1String("PL/SQL RECORD") || t0 == QLatin1String("PL/SQL TABLE") ||
                                t0 == QLatin1String("TABLE");
        if (n.Parent >= 0 && recordKind)
            continue;
        // An element's bind carries the value passed in, not one read back.
        if (n.Parent >= 0 && tree[size_t(n.Parent)].T0() == QLatin1String("VARRAY"))
            continue;
        const QString name = ParamDisplayName(tree, i);
        // An open cursor on a top-level TABLE is listed as a heading line of field names and one
        // line per row, with tabs between the fields.
        if (n.Parent < 0 && t0 == QLatin1String("TABLE") && qryExec->Active()) {
            out << name + QStringLiteral(" :");
            if (qryExec->Eof()) {
                out << QStringLiteral("(找不到记录)");
            } else {
                QStringList header;
                for (int f = 0; f < qryExec->FieldCount(); ++f)
                    header << qryExec->Fields(f)->FieldName();
                out << header.join(QLatin1Char('\t'));
                QStringList items;
                for (; !qryExec->Eof(); qryExec->Next()) {
                    items.clear();
                    for (int f = 0; f < qryExec->FieldCount(); ++f)
                        items << qryExec->Fields(f)->AsString();
                    out << items.join(QLatin1Char('\t'));
                }
            }
            qryExec->Close();
            out << QString();
        }
        // Binds are named after the node's position: the argument at index 2 is read from
        // parameter "2". Nodes without a bind of their own are skipped.
        const TADParam* p = qryExec->FindParam(QString::number(i));
        if (!p)
            continue;
        if (const std::optional<QString> value = ExecResultText(t0, p->Value))
            out << name + QStringLiteral(" : ") + *value;
    }
    // Closed after the loop, once the rows and bind values have been read.
    qryExec->Close();

    out << QString() << QStringLiteral("【 DBMS_OUTPUT 值 】");
    try {
        TADParam* line = qryOutput->ParamByName(QStringLiteral("LINE"));
        TADParam* status = qryOutput->ParamByName(QStringLiteral("STATUS"));
        for (;;) {
            qryOutput->ExecSQL();
            // GET_LINE sets STATUS to 0 when it returned a line and to 1 when none is left. A null
            // status ends the loop as well, so it cannot go round forever.
            if (status->IsNull() || status->AsInteger() != 0)
                break;
            out << line->AsString();
        }
    } catch (...) {
        // The lines read so far are listed; the run's own error was shown already.
    }
    // One setting of the whole text: a long listing is laid out once, not once per line.
    txtOutput->setPlainText(out.join(QLatin1Char('\n')));

    if (ExecStatus == esEndComplite) {
        // Comes after the lines have been fetched, because DISABLE discards what is left in the
        // buffer.
        OwnerForm()->ExecuteSQL(QStringLiteral("BEGIN DBMS_OUTPUT.DISABLE; END;"));
        MsgBox(QStringLiteral("程序已经运行。"), MB_ICONINFORMATION);
    } else if (!OwnerForm()->dbsMain.Connected()) {
        // The other windows of the connection lose what they did not commit: say so.
        MsgBox(OwnerForm()->DisplayText() + QStringLiteral(" 的连接已经关闭。"), MB_ICONWARNING);
    }
}

// ---- the debug run ----

void TfrmExecProc::btnDebugClick()
{
    TzqSession* owner = OwnerForm();
    // One debug run at a time: FDebug covers an open debugger, esRunning a worker that has not
    // finished.
    if (!owner || FDebug || ExecStatus == esRunning)
        return;
    StoreEditorValue();
    const QString schema = cmbSchema->currentText();
    const QString name = txtName->text();
    owner->OpenSQL(DebugInfoSQL(), {schema, name, ObjTypeName(FObjType)})->Close();

    // Both steps are on until a choice has been stored. With the question switched off, the stored
    // choice applies unasked.
    bool compile = true, compileReferenced = true;
    {
        TzqRegistry reg;
        if (reg.OpenKey(kExecProcKey, true)) {
            compile = reg.GetBool(kDebugCompile, true);
            compileReferenced = reg.GetBool(kDebugCompileReferenced, true);
        }
    }
    if (zqOption.DebugDialog) {
        const int answer = MsgDlgChecks(QStringLiteral("运行Debug吗？"), MB_YESNO | MB_ICONQUESTION,
                                        {{QStringLiteral("进行再编译，生成调试信息"), &compile},
                                         {QStringLiteral("子程序一起编译吗"), &compileReferenced}});
        // Stored before the answer is looked at, so the boxes are remembered even when the user
        // says no.
        TzqRegistry reg;
        if (reg.OpenKey(kExecProcKey, true)) {
            reg.WriteBool(kDebugCompile, compile);
            reg.WriteBool(kDebugCompileReferenced, compileReferenced);
        }
        if (answer != IDYES)
            return;
    }

    if (compile) {
        const QString sql = CompileDebugSQL(FObjType, schema, name);
        // An empty statement means there is nothing to compile for this object type.
        if (!sql.isEmpty())
            owner->ExecuteSQL(sql);
    }
    if (compileReferenced) {
        QStringList owners, names, types;
        ListDependencyTree(ConnectionQuery(owner), owner->DBAMODE, schema, name, FObjType, owners, names, types);
        for (const QString& sql : CompileReferencedScript(owners, names, types))
            owner->ExecuteSQL(sql);
    }
    owner->ExecuteSQL(QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(%1); END;").arg(zqOption.OutputBuf));

    QString serial;
    try {
        TADQuery init(&owner->dbsMain);
        init.SetSQL(InitializeSQL());
        TADParam* ret = init.ParamByName(QStringLiteral("RET"));
        ret->ParamType = ptInputOutput;
        ret->DataType = ftWideString;
        ret->Size = 4000;
        ret->Value = QString();
        DbWait(owner->dbsMain, [&] { init.ExecSQL(); });
        serial = ret->AsString();
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        MsgBox(QStringLiteral("找不到Debug运行所需要的包。"), MB_ICONERROR);
        return;
    }

    const TExecCall call = MakeExecSQL(ParamTree(), CallName(), true, OciClientVersion);
    ApplyExecCall(*qryExec, call);
    // The debugger's session first: without it the target would wait for a debugger in vain.
    const QString subProgram = pnlObj->isHidden() ? QString() : cmbObj->currentText();
    // Held by a unique_ptr until the worker has started: if a statement below throws, the debugger
    // window goes away and FDebug stays null, so the run can be tried again.
    std::unique_ptr<TfrmDebug> debugger(new TfrmDebug(this, owner, serial, subProgram));
    owner->ExecuteSQL(QStringLiteral("BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 600; END;"));
    // The last statement before the worker starts, since PL/SQL run on this session from here on
    // is subject to debugging, including any preparation placed after it.
    owner->ExecuteSQL(QStringLiteral("BEGIN DBMS_DEBUG.DEBUG_ON; END;"));

    // DebugEnded reports whatever is in these fields, so an error of an earlier run must be gone
    // before the worker starts.
    FExecError = nullptr;
    FExecErrorText.clear();
    auto* worker = new TtrdExec(this, qryExec, call.CanOpen);
    // The queued connection brings DebugEnded to the thread of this window, where it may touch
    // widgets, although the signal comes from the worker.
    connect(worker, &QThread::finished, this, &TfrmExecProc::DebugEnded, Qt::QueuedConnection);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    frmMain->SetStatusText(this, QStringLiteral("存储程序运行中..."));

    // Set before Attach waits for the target, so that DebugEnded finds the debugger window when
    // the run finishes early.
    FDebug = debugger.release();
    FDebug->Attach();
    frmMain->setEnabled(false);
}

TfrmDebug* TfrmExecProc::Debugger() const
{
    return FDebug;
}

void TfrmExecProc::DebugEnded()
{
    const auto end = [this] {
        Guarded([this] {
            // The report goes to a usable window: the main window takes the input back first.
            frmMain->setEnabled(true);
            if (FExecError) {
                if (FExecErrorText.contains(QLatin1String("ORA-06543")))
                    MsgBox(QStringLiteral("调试已经结束。"), MB_ICONWARNING);
                else
                    ShowException(FExecError);
                FExecError = nullptr;
            }
            ShowExecResult();
        });
    };
    // A debugger call may still be waiting on its own session when the target ends. The report
    // closes that window, so it is put off until the call has returned.
    if (FDebug)
        FDebug->WhenIdle(end);
    else
        end();
}

TtrdExec::TtrdExec(TfrmExecProc* OwnerForm, TADQuery* Query, bool CanOpen)
    : FOwner(OwnerForm), FQuery(Query), FCanOpen(CanOpen)
{
    // Set in the constructor, on the creating thread and before start(), so that CloseQuery and
    // btnDebugClick already see a running state when the thread begins.
    OwnerForm->ExecStatus = esRunning;
}

void TtrdExec::run()
{
    // Runs on the worker thread and touches no widget: outcome and error are left in the owner's
    // fields, which DebugEnded reads after the thread has finished. An exception must not leave
    // run(), so both handlers keep it for later display. One that is not a std::exception leaves
    // the text empty and is shown as an ordinary error.
    try {
        if (FCanOpen) {
            FQuery->Open();
            FQuery->FetchAll();
            // The rows are fetched first, because fetching is what executes a table function and
            // debugging has to be on for it. A separate query switches it off, as FQuery must stay
            // open for ShowExecResult to list the rows.
            TADQuery off(FQuery->Connection());
            off.SetSQL(QStringLiteral("BEGIN DBMS_DEBUG.DEBUG_OFF; END;"));
            off.ExecSQL();
        } else {
            // The block switches debugging off itself.
            FQuery->ExecSQL();
        }
        FOwner->ExecStatus = esEndComplite;
    } catch (const std::exception& e) {
        FOwner->FExecErrorText = ErrorText(e);
        FOwner->FExecError = std::current_exception();
        FOwner->ExecStatus = esEndError;
    } catch (...) {
        FOwner->FExecError = std::current_exception();
        FOwner->ExecStatus = esEndError;
    }
}

bool TfrmExecProc::CloseQuery()
{
    // The worker uses this window and its query through plain pointers, so closing has to be
    // refused until it is done.
    return ExecStatus != esRunning && TzqForm::CloseQuery();
}

// ---- settings ----

void TfrmExecProc::LoadFormSettings()
{
    TzqRegistry reg;
    if (!reg.OpenKey(kExecProcKey, true))
        return;
    // The frame's size, set once the window stands in the main window.
    FSavedSize = QSize(reg.GetInteger(QStringLiteral("Width"), -1), reg.GetInteger(QStringLiteral("Height"), -1));
    const int output = std::max(reg.GetInteger(QStringLiteral("OutputHeight"), txtOutput->height()), 20);
    const QList<int> sizes = spl1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // The parameter pane gets what the output pane leaves, at least 20. With 300 and 180 now and a
    // stored height of 200, the panes become 280 and 200; a stored 900 gives 480 - 900, raised to
    // 20, and the splitter scales the pair to the space it has.
    spl1->setSizes({std::max(total - output, 20), output});
}

void TfrmExecProc::SaveFormSettings()
{
    TzqRegistry reg;
    if (!reg.OpenKey(kExecProcKey, true))
        return;
    SaveWindowSize(reg);
    reg.WriteInteger(QStringLiteral("OutputHeight"), txtOutput->height());
}

#include "moc_fexecprc.cpp"
