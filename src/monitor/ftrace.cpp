/*
 * Builds a window around the path of one trace file and fills its pages on demand. The constructor
 * makes the three pages and copies the options in from TrcOption; ShowWindow then puts the path in
 * and OpenOnLog tries to show the raw text. From there a page change, F5 or a newly picked file
 * runs pagTraceChange, which copies the widgets back to TrcOption and fills the page in front:
 * ShowLog reads the trace itself, ShowTkprof runs tkprof into a report file and reads that. The
 * widgets are the working state, and the tkprof run takes its options from them, not from
 * TrcOption. Where the code turns a page itself it blocks the tab signals, so that the turn does
 * not start a read.
 */
#include "monitor/ftrace.h"

#include "app/zqplacement.h"
#include "core/zqtextfile.h"
#include "platform/regularfile.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "app/zqprocess.h"
#include "controls/zqmemo.h"
#include "controls/zqtoolbar.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "monitor/zqtkprof.h"
#include "app/zqconnview.h"
#include "objects/zqusercmd.h"

#include <QAction>
#include <QCheckBox>
#include <QCollator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIntValidator>
#include <QRegularExpression>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kLayoutKey = kRegRoot + QStringLiteral("\\GUI\\TRACE");
const QString kNoTraceFile = QStringLiteral("指定跟踪文件不存在。\r\n请输入要跟踪的文件名。");

// The connection's Database parameter serves three purposes here: part of a session window's
// caption, the key of the stored trace folder, and the database in tkprof's logon.
QString TraceDatabaseOf(const TzqSession* owner)
{
    return owner->dbsMain.Params().Values(QStringLiteral("Database"));
}

// A plan table as "OWNER.TABLE", each part quoted when it needs it.
QString PlanTableName(const QString& text)
{
    // Splitting first lets each part be quoted on its own, so the dot between owner and table
    // stays a separator: "SCOTT.PLAN_TABLE" goes to QuoteName as SCOTT and PLAN_TABLE and is
    // joined again.
    QStringList parts = text.trimmed().split(QLatin1Char('.'));
    for (QString& part : parts)
        part = QuoteName(part);
    return parts.join(QLatin1Char('.'));
}

// A list that runs action on Enter (lstAll) or Del (lstSelect).
class TKeyList : public QListWidget {
public:
    TKeyList(int key, QWidget* parent) : QListWidget(parent), key_(key) {}
    // Must be set before the list gets its key, since calling an empty std::function throws. The
    // constructor of TfrmTrace sets it for both lists.
    std::function<void()> action;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Qt reports the main Return key and the keypad's Enter as different keys, so a list made
        // for Return accepts both. Any other key of a list, Delete for example, has to match
        // exactly.
        if (e->key() == key_ || (key_ == Qt::Key_Return && e->key() == Qt::Key_Enter)) {
            action();
            // Returning here keeps the key from QListWidget, which would otherwise handle it as
            // well.
            return;
        }
        QListWidget::keyPressEvent(e);
    }

private:
    int key_;
};

} // namespace

TfrmTrace* TfrmTrace::ShowWindow(TzqSession* AOwner, int SID, int Serial)
{
    // SID 12 and serial 345 on database ORCL give "12.345 @ ORCL". The serial belongs in it
    // because Oracle reuses a SID for later sessions, which would otherwise share a caption.
    const QString id = QString::number(SID) + QLatin1Char('.') + QString::number(Serial) + QStringLiteral(" @ ") +
                       TraceDatabaseOf(AOwner);
    const QString caption = QStringLiteral("跟踪 - ") + id + AOwner->DisplaySuffix();
    // The caption is the identity of the window, so this check has to come before the new window
    // is made: it does not return when a window with that caption is open.
    AbortIfOpen<TfrmTrace>(caption, AOwner);
    auto* f = new TfrmTrace(AOwner, caption, id);
    // Without a connection view the path stays empty, and OpenOnLog then leaves the window on its
    // options page.
    if (TzqConnectionView* connection = AOwner->View())
        f->txtTraceFile->setText(connection->GetTraceFileName(SID, Serial));
    f->OpenOnLog();
    return f;
}

TfrmTrace* TfrmTrace::ShowWindow(TzqSession* AOwner, const QString& FileName)
{
    // A trace file is one window whichever connection opens it.
    const QString caption = QStringLiteral("跟踪 - ") + FileName;
    AbortIfOpen<TfrmTrace>(caption, nullptr);
    auto* f = new TfrmTrace(AOwner, caption, AOwner->ConnectionText());
    f->txtTraceFile->setText(FileName);
    f->OpenOnLog();
    return f;
}

// The order matters: all widgets exist before the two control lists are filled, the signals are
// connected before LoadOptions sets the widgets, and the saved size is applied last, after Loaded.
TfrmTrace::TfrmTrace(TzqSession* AOwner, const QString& caption, const QString& taskCaption) : TzqForm(AOwner)
{
    setObjectName(QStringLiteral("frmTrace"));
    setWindowTitle(caption);

    btnRollback = NewWindowAction(this, "btnRollback", QStringLiteral("最新(&R)"), frmMain->imgMain.value(16),
                                  QString(), TActionKeys::Mnemonic);
    btnRollback->setShortcut(QKeySequence(Qt::Key_F5));
    btnExit = NewWindowAction(this, "btnExit", QStringLiteral("退出(&X)"), frmMain->imgMain.value(42), QString(),
                              TActionKeys::Mnemonic);
    tolCmd = NewCommandBar(this, {btnRollback, btnExit});
    tolCmd->addSeparator();
    auto* pnlFile = new QWidget;
    auto* fileRow = new QHBoxLayout(pnlFile);
    fileRow->setContentsMargins(4, 0, 4, 0);
    auto* lblFile = new QLabel(QStringLiteral("文件名"));
    txtTraceFile = new QLineEdit;
    txtTraceFile->setObjectName(QStringLiteral("txtTraceFile"));
    txtTraceFile->setMinimumWidth(300);
    lblFile->setBuddy(txtTraceFile);
    btnTraceFile = new QToolButton;
    btnTraceFile->setObjectName(QStringLiteral("btnTraceFile"));
    btnTraceFile->setText(QStringLiteral("..."));
    fileRow->addWidget(lblFile);
    fileRow->addWidget(txtTraceFile, 1);
    fileRow->addWidget(btnTraceFile);
    tolCmd->addWidget(pnlFile);
    SetButtonMinimumWidth(tolCmd, 78);

    pagTrace = new QTabWidget(this);
    pagTrace->setObjectName(QStringLiteral("pagTrace"));
    const auto memo = [](const char* name) {
        auto* m = new TzqMemo;
        m->setObjectName(QLatin1String(name));
        m->setReadOnly(true);
        m->setWrapMode(QsciScintilla::WrapNone);
        return m;
    };
    txtLog = memo("txtLog");
    txtTKPROF = memo("txtTKPROF");
    // The pages of the tab widget are the memos themselves, without a container, so pagTraceChange
    // can compare currentWidget with tabLog and tabTKPROF directly.
    tabLog = txtLog;
    tabTKPROF = txtTKPROF;
    pagTrace->addTab(tabLog, QStringLiteral("跟踪結果"));
    pagTrace->addTab(tabTKPROF, QStringLiteral("输出整形"));

    tabOption = new QWidget;
    tabOption->setObjectName(QStringLiteral("tabOption"));
    auto* grpOption = new QGroupBox(tabOption);
    auto* optionLayout = new QVBoxLayout(grpOption);
    chkTKPROF = new QCheckBox(QStringLiteral("TKPROF使用"));
    auto* pgmRow = new QHBoxLayout;
    auto* lblPgm = new QLabel(QStringLiteral("使用工具"));
    txtTracePgm = new QLineEdit;
    txtTracePgm->setObjectName(QStringLiteral("txtTracePgm"));
    lblPgm->setBuddy(txtTracePgm);
    btnTracePgm = new QToolButton;
    btnTracePgm->setText(QStringLiteral("..."));
    pgmRow->addWidget(chkTKPROF);
    pgmRow->addSpacing(20);
    pgmRow->addWidget(lblPgm);
    pgmRow->addWidget(txtTracePgm, 1);
    pgmRow->addWidget(btnTracePgm);
    optionLayout->addLayout(pgmRow);

    auto* grpPlan = new QGroupBox;
    auto* planLayout = new QGridLayout(grpPlan);
    chkPlan = new QCheckBox(QStringLiteral("显示执行计划"));
    rdoCurrentUser = new QRadioButton(QStringLiteral("使用当前用户"));
    rdoSelectUser = new QRadioButton(QStringLiteral("指定用户ID"));
    auto* lblUser = new QLabel(QStringLiteral("(用户ID)"));
    auto* lblPass = new QLabel(QStringLiteral("(密码)"));
    txtUserID = new QLineEdit;
    txtPass = new QLineEdit;
    txtPass->setEchoMode(QLineEdit::Password);
    lblUser->setBuddy(txtUserID);
    lblPass->setBuddy(txtPass);
    auto* lblTable = new QLabel(QStringLiteral("执行计划使用的TABLE名称(需要Schema名)"));
    txtPlanTable = new QLineEdit;
    lblTable->setBuddy(txtPlanTable);
    // textEdited comes from the user's typing and not from setText, so the handler does not call
    // itself. setText moves the cursor to the end; putting it back lets the user type in the
    // middle of a name.
    connect(txtPlanTable, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = txtPlanTable->cursorPosition();
        txtPlanTable->setText(text.toUpper());
        txtPlanTable->setCursorPosition(at);
    });
    lblPassword = new QLabel(QStringLiteral("注意：执行计划的用户和密码写在TKPROF的命令行上，本机的进程列表可以看到。"));
    lblPassword->setWordWrap(true);
    planLayout->addWidget(chkPlan, 0, 0, 1, 3);
    planLayout->addWidget(rdoCurrentUser, 1, 0);
    planLayout->addWidget(rdoSelectUser, 2, 0);
    planLayout->addWidget(lblUser, 1, 1);
    planLayout->addWidget(lblPass, 1, 2);
    planLayout->addWidget(txtUserID, 2, 1);
    planLayout->addWidget(txtPass, 2, 2);
    planLayout->addWidget(lblTable, 3, 0, 1, 3);
    planLayout->addWidget(txtPlanTable, 4, 0, 1, 3);
    planLayout->addWidget(lblPassword, 5, 0, 1, 3);
    optionLayout->addWidget(grpPlan);

    chkAggregate = new QCheckBox(QStringLiteral("相同SQL语句的结果压缩"));
    chkSys = new QCheckBox(QStringLiteral("包含着系统内部发生的SQL的结果集"));
    optionLayout->addWidget(chkAggregate);
    optionLayout->addWidget(chkSys);

    auto* grpSort = new QGroupBox(QStringLiteral("排列顺序( 指定项目的降序 ) "));
    auto* sortLayout = new QGridLayout(grpSort);
    auto* all = new TKeyList(Qt::Key_Return, grpSort);
    auto* chosen = new TKeyList(Qt::Key_Delete, grpSort);
    lstAll = all;
    lstSelect = chosen;
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (QListWidget* list : {lstAll, lstSelect}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setFont(fixed);
    }
    lstAll->setObjectName(QStringLiteral("lstAll"));
    lstSelect->setObjectName(QStringLiteral("lstSelect"));
    btnIns = new QToolButton;
    btnIns->setText(QStringLiteral(">"));
    btnIns->setToolTip(QStringLiteral("追加"));
    btnDel = new QToolButton;
    btnDel->setText(QStringLiteral("<"));
    btnDel->setToolTip(QStringLiteral("删除"));
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnIns);
    buttons->addWidget(btnDel);
    buttons->addStretch();
    auto* printRow = new QHBoxLayout;
    auto* lblPrint1 = new QLabel(QStringLiteral("从结果排序后、从上面开始"));
    txtPrint = new QLineEdit;
    // The validator limits what is typed. A value set by LoadOptions through setText does not pass
    // through it.
    txtPrint->setValidator(new QIntValidator(0, 999999, txtPrint));
    txtPrint->setMaximumWidth(80);
    lblPrint1->setBuddy(txtPrint);
    auto* lblPrint2 = new QLabel(QStringLiteral("件输出"));
    printRow->addWidget(lblPrint1);
    printRow->addWidget(txtPrint);
    printRow->addWidget(lblPrint2);
    printRow->addStretch();
    sortLayout->addWidget(lstAll, 0, 0);
    sortLayout->addLayout(buttons, 0, 1);
    sortLayout->addWidget(lstSelect, 0, 2);
    sortLayout->addLayout(printRow, 1, 0, 1, 3);
    optionLayout->addWidget(grpSort, 1);
    auto* optionPage = new QVBoxLayout(tabOption);
    optionPage->addWidget(grpOption);
    pagTrace->addTab(tabOption, QStringLiteral("选项"));

    // chkTKPROF is left out on purpose: disabled together with the others, it could not be
    // switched on again. The same holds for chkPlan and the list below.
    FOptionControls = {chkPlan, chkAggregate, chkSys, lstAll, lstSelect, btnIns, btnDel, txtPrint, lblPrint1,
                       lblPrint2, txtTracePgm, lblPgm, btnTracePgm};
    // txtUserID and txtPass are not listed, because they also depend on rdoSelectUser;
    // UpdateStates sets them separately.
    FPlanControls = {rdoCurrentUser, rdoSelectUser, lblUser, lblPass, lblTable, txtPlanTable, lblPassword};

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tolCmd);
    layout->addWidget(pagTrace, 1);
    resize(720, 520);

    // Turns a member function into a slot that runs inside Guarded. ShowTkprof reports failures by
    // throwing EzqError, and Qt does not support exceptions that leave a slot, so a new handler
    // that can throw should be connected the same way.
    const auto guarded = [this](auto handler) { return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); }; };
    connect(btnRollback, &QAction::triggered, this, guarded(&TfrmTrace::Reload));
    connect(btnExit, &QAction::triggered, this, &QWidget::close);
    connect(btnTraceFile, &QToolButton::clicked, this, guarded(&TfrmTrace::btnTraceFileClick));
    connect(btnTracePgm, &QToolButton::clicked, this, guarded(&TfrmTrace::btnTracePgmClick));
    connect(pagTrace, &QTabWidget::currentChanged, this, guarded(&TfrmTrace::pagTraceChange));
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{chkTKPROF, chkPlan, rdoCurrentUser, rdoSelectUser})
        connect(b, &QAbstractButton::toggled, this, &TfrmTrace::UpdateStates);
    // Emptying the fields is what selects the connection's own logon: ShowTkprof does not look at
    // the radio buttons but tests whether txtUserID is empty.
    connect(rdoCurrentUser, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            txtUserID->clear();
            txtPass->clear();
        }
    });
    // The key, the button and the double click all end in MoveEntries. A double click selects its
    // row first, so the row under the mouse is among those moved.
    all->action = [this] { MoveEntries(lstAll, lstSelect); };
    chosen->action = [this] { MoveEntries(lstSelect, lstAll); };
    connect(btnIns, &QToolButton::clicked, this, [this] { MoveEntries(lstAll, lstSelect); });
    connect(btnDel, &QToolButton::clicked, this, [this] { MoveEntries(lstSelect, lstAll); });
    connect(lstAll, &QListWidget::itemDoubleClicked, this, [this] { MoveEntries(lstAll, lstSelect); });
    connect(lstSelect, &QListWidget::itemDoubleClicked, this, [this] { MoveEntries(lstSelect, lstAll); });

    SetHelpContext(this, 40800);
    LoadOptions();
    {
        // The page change is already connected, and without the block this turn would run
        // pagTraceChange and store the options, with an empty trace path, before the window is
        // complete.
        const QSignalBlocker block(pagTrace);
        pagTrace->setCurrentWidget(tabOption);
    }
    CreateTaskButton();
    ShowObjTypeIcon(1);
    SetTaskCaption(taskCaption, AOwner->DisplaySuffix());
    Loaded();
    // A default QSize and missing registry values both hold -1, so the saved size is used only
    // when both sides are positive. Without a parent there is no frame to size.
    if (FSavedSize.width() > 0 && FSavedSize.height() > 0 && parentWidget())
        SetChildFrameSize(parentWidget(), FSavedSize);
}

// Runs once, after ShowWindow has set the path. The file is tested here before ShowLog is called,
// because ShowLog would report a missing file in a message box.
void TfrmTrace::OpenOnLog()
{
    // A file that cannot be shown leaves the window on its options, without a message.
    if (!QFileInfo(txtTraceFile->text().trimmed()).isFile() || !ShowLog())
        return;
    // ShowLog has just read the file; with the signal let through, pagTraceChange would read it a
    // second time.
    const QSignalBlocker block(pagTrace);
    pagTrace->setCurrentWidget(tabLog);
}

// The user and password are filled after the radio button is checked, since checking
// rdoCurrentUser clears both fields. Swapping these steps would lose the text just set.
void TfrmTrace::LoadOptions()
{
    chkTKPROF->setChecked(TrcOption.TKProf);
    chkPlan->setChecked(TrcOption.ExplainPlan);
    (TrcOption.PlanUserID.trimmed().isEmpty() ? rdoCurrentUser : rdoSelectUser)->setChecked(true);
    txtUserID->setText(TrcOption.PlanUserID);
    txtPass->setText(TrcOption.PlanPass);
    txtPlanTable->setText(TrcOption.PlanTable);
    chkAggregate->setChecked(TrcOption.Aggregate);
    chkSys->setChecked(TrcOption.Sys);
    // A stored entry that is not offered (any more) is dropped.
    const QStringList stored = TrcOption.Sort.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    // Goes through the offered keys and not the stored lines, so each offered key lands in exactly
    // one of the two lists. The comparison uses the key within the entry, so a stored line still
    // matches when its label has been reworded.
    for (const auto& [label, key] : TkprofSortKeys()) {
        const QString entry = SortEntryText(label, key);
        bool chosen = false;
        for (const QString& s : stored)
            chosen = chosen || SortEntryKey(s.trimmed()) == key;
        if (chosen)
            AddChosen(new QListWidgetItem(entry));
        else
            lstAll->addItem(entry);
    }
    txtPrint->setText(TrcOption.Print);
    txtTracePgm->setText(TrcOption.TrcPgm);
    // Looks for tkprof among Oracle's programs only when the stored path names no program, so a
    // working choice of the user is kept. The path found reaches TrcOption with the next
    // StoreOptions.
    if (!IsProgramFile(txtTracePgm->text().trimmed())) {
        if (const QString found = OracleProgramPath(QStringLiteral("tkprof")); !found.isEmpty())
            txtTracePgm->setText(found);
    }
    // setChecked with the value a box already has emits no toggled signal, so the states are set
    // once here whatever the options held.
    UpdateStates();
}

// Copies the widgets to TrcOption, the reverse of LoadOptions; a new option needs a line in both.
void TfrmTrace::StoreOptions()
{
    // The folder is kept per database, so a window without an owner has no key to store it under
    // and skips this step.
    if (OwnerForm())
        SetDatabaseFolder(TrcOption.Path, TraceDatabaseOf(OwnerForm()), FileFolder(txtTraceFile->text().trimmed()));
    TrcOption.TKProf = chkTKPROF->isChecked();
    TrcOption.ExplainPlan = chkPlan->isChecked();
    TrcOption.PlanUserID = txtUserID->text();
    TrcOption.PlanPass = txtPass->text();
    TrcOption.PlanTable = txtPlanTable->text();
    TrcOption.Aggregate = chkAggregate->isChecked();
    TrcOption.Sys = chkSys->isChecked();
    // Whole entry texts are stored, one to a line. LoadOptions splits them at the line ends and
    // takes the key out of each with SortEntryKey.
    QStringList sort;
    for (int i = 0; i < lstSelect->count(); ++i)
        sort << lstSelect->item(i)->text();
    TrcOption.Sort = sort.join(QStringLiteral("\r\n"));
    TrcOption.Print = txtPrint->text();
    TrcOption.TrcPgm = txtTracePgm->text();
}

void TfrmTrace::UpdateStates()
{
    const bool tkprof = chkTKPROF->isChecked();
    // The plan controls need both boxes: with chkTKPROF off they are disabled even while chkPlan
    // stays checked, and its check mark is still there when tkprof is switched on again.
    const bool plan = tkprof && chkPlan->isChecked();
    // The page is hidden and not removed, so it keeps its place between the other two and indexOf
    // still finds it.
    pagTrace->setTabVisible(pagTrace->indexOf(tabTKPROF), tkprof);
    for (QWidget* w : FOptionControls)
        w->setEnabled(tkprof);
    for (QWidget* w : FPlanControls)
        w->setEnabled(plan);
    txtUserID->setEnabled(plan && rdoSelectUser->isChecked());
    txtPass->setEnabled(plan && rdoSelectUser->isChecked());
}

void TfrmTrace::MoveEntries(QListWidget* from, QListWidget* to)
{
    // The selection is copied first, because taking rows out of the list changes it.
    const QList<QListWidgetItem*> picked = from->selectedItems();
    // Counts down because takeItem shifts the rows below it: with rows 1 and 3 picked, 3 is taken
    // first and 1 is still row 1. Going up, the row after each one taken would be skipped.
    for (int i = from->count() - 1; i >= 0; --i)
        if (picked.contains(from->item(i))) {
            // takeItem hands the item over to the caller, so it must be put into the other list or
            // deleted. lstSelect places it by AddChosen; lstAll gets it at its end.
            QListWidgetItem* item = from->takeItem(i);
            if (to == lstSelect)
                AddChosen(item);
            else
                to->addItem(item);
        }
}

void TfrmTrace::AddChosen(QListWidgetItem* item)
{
    // The chosen keys stay in the order of their labels as a Chinese reader sorts them, which is
    // the order tkprof sorts by.
    static const QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    // Relies on lstSelect being in order already, so entries should be added through this method
    // only. With A and C in the list, B passes A, stops at C and goes in at 1. An equal label goes
    // behind the one already there.
    int at = 0;
    while (at < lstSelect->count() && collator.compare(lstSelect->item(at)->text(), item->text()) <= 0)
        ++at;
    lstSelect->insertItem(at, item);
}

void TfrmTrace::Reload()
{
    if (txtTraceFile->text().isEmpty()) {
        MsgBox(QStringLiteral("请输入要跟踪的文件名。"), MB_ICONWARNING);
        txtTraceFile->setFocus();
        return;
    }
    // Reads again whatever page is in front; on the options page this only stores the options.
    pagTraceChange();
}

void TfrmTrace::pagTraceChange()
{
    // Storing comes first, so the options are kept even when the page that follows fails or is
    // stopped with Esc.
    StoreOptions();
    QWidget* page = pagTrace->currentWidget();
    if (page == tabLog)
        ShowLog();
    else if (page == tabTKPROF)
        ShowTkprof();
}

// Tells the user as well as testing: on a missing file it shows the message and puts the focus in
// the path field. A folder counts as missing, since isFile is false for it.
bool TfrmTrace::TraceFileMissing()
{
    if (QFileInfo(txtTraceFile->text().trimmed()).isFile())
        return false;
    MsgBox(kNoTraceFile, MB_ICONWARNING);
    txtTraceFile->setFocus();
    return true;
}

// Returns true only when the text was shown. After false, txtLog still holds what it held before.
bool TfrmTrace::ShowLog()
{
    if (TraceFileMissing())
        return false;
    QFile file(txtTraceFile->text().trimmed());
    // No error text is asked for here, so a failed open is passed on as false alone; ShowTkprof
    // asks for the text and throws it.
    if (!zq::OpenRegularFile(file, nullptr, kTextFileLimit))
        return false;
    txtLog->setText(TraceText(file.readAll()));
    return true;
}

// Checks both files, removes the old report, runs tkprof, waits for the new report and shows it.
// Each early end resets the main window's message through SetDefMessage, and a new exit needs the
// same.
void TfrmTrace::ShowTkprof()
{
    TWaitCursor wait;
    const QString trace = txtTraceFile->text().trimmed();
    const QString program = txtTracePgm->text().trimmed();
    if (TraceFileMissing()) {
        frmMain->SetDefMessage();
        return;
    }
    if (!IsProgramFile(program)) {
        MsgBox(QStringLiteral("整形输出的工具 TKPROF 不存在。\r\n请在“选项”页的“使用工具”中输入 TKPROF 的完整路径。"), MB_ICONWARNING);
        {
            // The user is taken to the field to correct. The block keeps this turn from running
            // pagTraceChange inside the one that is probably still running.
            const QSignalBlocker block(pagTrace);
            pagTrace->setCurrentWidget(tabOption);
        }
        txtTracePgm->setFocus();
        frmMain->SetDefMessage();
        return;
    }

    const QString report = TkprofReportFile(zqOption.TempDir, trace);
    // A report of an earlier run would end the wait below at once.
    QFile::remove(report);
    TTkprofOptions options;
    // The logon and plan table are filled in only with chkPlan on; otherwise both keep the
    // defaults of TTkprofOptions.
    if (chkPlan->isChecked()) {
        const TzqSession* owner = OwnerForm();
        // An empty user means the connection's own logon, built from its parameters including its
        // AuthMode and OS authentication setting.
        if (txtUserID->text().isEmpty()) {
            const TADConnection& db = owner->dbsMain;
            options.ExplainLogon = ExplainLogon(
                db.Params().Values(QStringLiteral("User_Name")), db.Params().Values(QStringLiteral("Password")),
                TraceDatabaseOf(owner), db.Params().Values(QStringLiteral("AuthMode")),
                db.Params().Values(QStringLiteral("OSAuthent")).compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0);
        } else {
            // The entered user goes with the connection's database: user scott and password p on
            // ORCL give "scott/p@ORCL".
            options.ExplainLogon = txtUserID->text().trimmed() + QLatin1Char('/') + txtPass->text().trimmed() +
                                   QLatin1Char('@') + TraceDatabaseOf(owner);
        }
        if (!txtPlanTable->text().trimmed().isEmpty())
            options.PlanTable = PlanTableName(txtPlanTable->text());
    }
    options.Print = txtPrint->text();
    options.Aggregate = chkAggregate->isChecked();
    options.Sys = chkSys->isChecked();
    // The keys are passed in the order of the list, which AddChosen keeps. SortEntryKey takes out
    // the key that SortEntryText put into the entry.
    for (int i = 0; i < lstSelect->count(); ++i)
        options.SortKeys << SortEntryKey(lstSelect->item(i)->text());

    // Esc stops tkprof; the user asked for that, so no message follows.
    const TRunResult run = RunToMemo(program, TkprofArguments(trace, report, options), nullptr, QString());
    // The report page keeps its earlier text in this case.
    if (!run || run.End == TRunResult::Stopped) {
        frmMain->SetDefMessage();
        return;
    }
    // An unsuccessful end alone is not taken as failure: if tkprof still wrote a report, it is
    // shown. Without one the wait below would have nothing to wait for but Esc.
    if (!run.Succeeded() && !QFileInfo::exists(report)) {
        frmMain->SetDefMessage();
        throw EzqError(QStringLiteral("整形输出的工具没有写出文件。\r\n") + report);
    }
    // The report may show up a little after tkprof ends (a shared folder): wait for it until Esc.
    bool stopped = false;
    {
        // The handler writes to stopped by reference, so stopped is declared outside the block and
        // outlives the hold. The block ends the hold before the report is read or an error is
        // thrown.
        TzqInputHold hold([&] { stopped = true; }, true);
        while (!QFileInfo::exists(report) && !stopped) {
            frmMain->SetLoopMessage(0, 0);
            // A local event loop of 100 ms between two looks at the file lets events be handled,
            // the Esc key included, and keeps the wait from using the processor all the time.
            QEventLoop loop;
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    frmMain->SetDefMessage();
    // Tested again because the wait also ends with Esc; a report that appeared in the meantime is
    // still shown.
    if (!QFileInfo::exists(report))
        throw EzqError(QStringLiteral("整形输出的工具没有写出文件。\r\n") + report);
    // Works on the file by its path, so it has to run before the report is opened and read below.
    BlankNulBytes(report);
    QFile file(report);
    QString error;
    if (!zq::OpenRegularFile(file, &error, kTextFileLimit))
        throw EzqError(QStringLiteral("文件不能打开。\r\n") + error);
    txtTKPROF->setText(TraceText(file.readAll()));
}

void TfrmTrace::btnTraceFileClick()
{
    const QString file = OpenFileDialog(this, QString(), txtTraceFile->text().trimmed(),
                                        QStringLiteral("跟踪文件(*.trc *.TRC);;所有文件(*)"));
    // An empty name means the dialog was cancelled, and the path stays as it was.
    if (file.isEmpty())
        return;
    txtTraceFile->setText(file);
    // Setting the path reads nothing by itself. This call stores the new folder and fills the
    // current page from the new file.
    pagTraceChange();
}

// Only changes the field; the path is stored at the next page change, and ShowTkprof checks it
// before use.
void TfrmTrace::btnTracePgmClick()
{
    const QString file = OpenFileDialog(this, QString(), txtTracePgm->text().trimmed(),
                                        QStringLiteral("执行文件(tkprof*);;所有文件(*)"));
    if (!file.isEmpty())
        txtTracePgm->setText(file);
}

void TfrmTrace::LoadFormSettings()
{
    TzqRegistry reg;
    // Only remembers the size; the constructor applies it after Loaded. A missing value reads as
    // -1, which makes the constructor ignore the pair.
    if (reg.OpenKey(kLayoutKey, false))
        FSavedSize = QSize(reg.GetInteger(QStringLiteral("Width"), -1), reg.GetInteger(QStringLiteral("Height"), -1));
}

void TfrmTrace::SaveFormSettings()
{
    TzqRegistry reg;
    if (reg.OpenKey(kLayoutKey, true))
        SaveWindowSize(reg);
}

#include "moc_ftrace.cpp"
