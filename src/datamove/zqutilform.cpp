/*
 * Runs an external Oracle client utility from a window with pages for selection, options and log.
 * What differs between utilities comes from FMember (captions, programs, file names, flags) and
 * from calls such as CandidateQuery, Validate and ParamLines. The constructor only builds and
 * connects the controls; Open then moves the option record behind the FFields pointers into them,
 * and btnExecClick moves the values back just before a run. ExecuteUtility writes the parameter
 * lines to a file, starts the program on it and shows its output or its log in txtLog. Choosing
 * another connection replaces the owner session that all queries and the connect string use.
 */
#include "datamove/zqutilform.h"

#include "app/zqplacement.h"
#include "core/zqtextfile.h"
#include "platform/regularfile.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqmainframe.h"
#include "app/zqprocess.h"
#include "controls/zqdbname.h"
#include "controls/zqtextview.h"
#include "controls/zqstdctl.h"
#include "controls/zqtoolbar.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqrunner.h"
#include "datamove/zqdpprm.h"
#include "datamove/zqutilrun.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Without a main frame the icon is empty, so the form can be built before or without the main
// window.
QIcon UtilityImage(int index)
{
    return frmMain ? frmMain->imgMain.value(index) : QIcon();
}

// TabFocus lets the keyboard reach the button, while a mouse click leaves the focus where it was.
QToolButton* UtilityBrowseButton(const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QStringLiteral("..."));
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

// With picker set, the selection page gets the two lists and their toolbar; otherwise it gets the
// empty panel pnlSelect for the member's own controls. Methods that can run in both cases
// therefore test lstAll or lstSelect first. The mode group gets no buttons here: RadioGroup can
// add them to rdoMode later, and the connection made below holds for them too.
TzqUtilForm::TzqUtilForm(TzqSession* AOwner, const TUtilMember& member, const TUtilFields& fields, bool picker)
    : TzqForm(AOwner), FMember(member), FFields(fields)
{
    btnExec = NewWindowAction(this, "btnExec", QStringLiteral("执行(&E)"), UtilityImage(28), QString(), TActionKeys::Mnemonic);
    btnExit = NewWindowAction(this, "btnExit", QStringLiteral("退出(&X)"), UtilityImage(42), QString(), TActionKeys::Mnemonic);
    tolCmd = NewCommandBar(this, {btnExec, btnExit});
    tolCmd->addSeparator();
    cmbDBName = new TzqDBNameBox(frmMain ? frmMain->Connections() : nullptr);
    cmbDBName->setFocusPolicy(Qt::ClickFocus);
    QWidget* pnlName = DBNamePanel(this, QStringLiteral("数据库"), cmbDBName, QMargins(4, 0, 0, 0));
    pnlName->setObjectName(QStringLiteral("pnlName"));
    tolCmd->addWidget(pnlName);

    pagExp = new QTabWidget(this);
    pagExp->setObjectName(QStringLiteral("pagExp"));
    tabSelect = new QWidget;
    tabSelect->setObjectName(QStringLiteral("tabSelect"));
    tabOption = new QWidget;
    tabOption->setObjectName(QStringLiteral("tabOption"));
    tabLog = new QWidget;
    tabLog->setObjectName(QStringLiteral("tabLog"));
    pagExp->addTab(tabSelect, QStringLiteral("选择"));
    pagExp->addTab(tabOption, QStringLiteral("选项"));
    pagExp->addTab(tabLog, QStringLiteral("结果日志"));

    // Selection page: the mode group, the file, the picker or the member's controls.
    grpMode = new QGroupBox(tabSelect);
    grpMode->setObjectName(QStringLiteral("rdoMode"));
    rdoMode = new QButtonGroup(this);
    txtExpFile = new TzqStrEdit(tabSelect);
    txtExpFile->setObjectName(QStringLiteral("txtExpFile"));
    btnExpFile = UtilityBrowseButton("btnExpFile", tabSelect);
    fileRow = new QHBoxLayout;
    fileRow->addWidget(Caption(member.FileCaption, txtExpFile, tabSelect));
    fileRow->addWidget(txtExpFile, 1);
    fileRow->addWidget(btnExpFile);
    auto* selectLayout = new QVBoxLayout(tabSelect);
    selectLayout->addWidget(grpMode);
    selectLayout->addLayout(fileRow);
    if (picker) {
        lstAll = new QListWidget(tabSelect);
        lstSelect = new QListWidget(tabSelect);
        lstAll->setObjectName(QStringLiteral("lstAll"));
        lstSelect->setObjectName(QStringLiteral("lstSelect"));
        tolInsDel = new QToolBar(tabSelect);
        tolInsDel->setObjectName(QStringLiteral("tolInsDel"));
        tolInsDel->setOrientation(Qt::Vertical);
        // Only the wording of the two add buttons depends on this; they do the same work in both
        // cases.
        const bool append = member.SettingsKey.endsWith(QLatin1String("EXPORT_DP")) || member.SettingsKey.endsWith(QLatin1String("LOADER"));
        AddBarButton(tolInsDel, "btnInsAll", append ? QStringLiteral("全部追加") : QStringLiteral("全部添加"), UtilityImage(31));
        AddBarButton(tolInsDel, "btnIns", append ? QStringLiteral("追加") : QStringLiteral("添加"), UtilityImage(32));
        AddBarButton(tolInsDel, "btnDel", QStringLiteral("删除"), UtilityImage(33));
        AddBarButton(tolInsDel, "btnDelAll", QStringLiteral("全部删除"), UtilityImage(34));
        // Because both lists sort themselves, a moved line lands at its alphabetical place, and
        // the chosen objects come out in text order rather than in the order of picking. The event
        // filter gives the lists their Enter and Delete keys.
        for (QListWidget* list : {lstAll, lstSelect}) {
            list->setSelectionMode(QAbstractItemView::ExtendedSelection);
            list->setSortingEnabled(true);
            list->installEventFilter(this);
        }
        // The chosen list on the left, the candidates on the right: "←" adds, "→" takes back.
        auto* pnlSelect2 = new QGridLayout;
        pnlSelect2->addWidget(Caption(QStringLiteral("目标对象"), lstSelect, tabSelect), 0, 0);
        pnlSelect2->addWidget(Caption(QStringLiteral("可选对象"), lstAll, tabSelect), 0, 2);
        pnlSelect2->addWidget(lstSelect, 1, 0);
        pnlSelect2->addWidget(tolInsDel, 1, 1, Qt::AlignCenter);
        pnlSelect2->addWidget(lstAll, 1, 2);
        pnlSelect2->setColumnStretch(0, 1);
        pnlSelect2->setColumnStretch(2, 1);
        selectLayout->addLayout(pnlSelect2, 1);
        // The buttons are found again by object name, so the names in the connections below must
        // stay the same as those given to AddBarButton above.
        const auto act = [this](const char* name) { return tolInsDel->findChild<QAction*>(QLatin1String(name)); };
        connect(act("btnInsAll"), &QAction::triggered, this, [this] { btnInsAllClick(); });
        connect(act("btnIns"), &QAction::triggered, this, [this] { btnInsClick(); });
        connect(act("btnDel"), &QAction::triggered, this, [this] { btnDelClick(); });
        connect(act("btnDelAll"), &QAction::triggered, this, [this] { btnDelAllClick(); });
        connect(lstAll, &QListWidget::itemDoubleClicked, this, [this] { btnInsClick(); });
        connect(lstSelect, &QListWidget::itemDoubleClicked, this, [this] { btnDelClick(); });
    } else {
        pnlSelect = new QWidget(tabSelect);
        selectLayout->addWidget(pnlSelect, 1);
    }

    // Options page: the shared controls on the left, the member's on the right.
    auto* grpUserID = new QGroupBox(QStringLiteral("连接用户ID "), tabOption);
    grpUserID->setObjectName(QStringLiteral("rdoUserID"));
    rdoUserID = RadioGroup(grpUserID, {QStringLiteral("使用当前用户ID"), QStringLiteral("指定用户ID")}, 1);
    txtUserID = new TzqStrEdit(grpUserID);
    txtUserID->setObjectName(QStringLiteral("txtUserID"));
    txtPass = new TzqStrEdit(grpUserID);
    txtPass->setObjectName(QStringLiteral("txtPass"));
    txtPass->setEchoMode(QLineEdit::Password);
    lblUserID = Caption(QStringLiteral("(用户ID)"), txtUserID, grpUserID);
    lblPass = Caption(QStringLiteral("(密码)"), txtPass, grpUserID);
    // RadioGroup has just put a grid layout on this box, which is what makes the cast valid. Its
    // two buttons in one column take rows 0 and 1, so rowCount() is 2 and the user ID goes to row
    // 2, the password to row 3.
    auto* userGrid = static_cast<QGridLayout*>(grpUserID->layout());
    const int userRow = userGrid->rowCount();
    userGrid->addWidget(lblUserID, userRow, 0);
    userGrid->addWidget(txtUserID, userRow, 1);
    userGrid->addWidget(lblPass, userRow + 1, 0);
    userGrid->addWidget(txtPass, userRow + 1, 1);

    chkBackground = NewCheck("chkBackground", QStringLiteral("后台运行"), tabOption);
    chkLog = NewCheck("chkLog", member.LogCaption, tabOption);
    txtLogFile = new TzqStrEdit(tabOption);
    txtLogFile->setObjectName(QStringLiteral("txtLogFile"));
    btnLogFile = UtilityBrowseButton("btnLogFile", tabOption);
    txtExpPgm = new TzqStrEdit(tabOption);
    txtExpPgm->setObjectName(QStringLiteral("txtExpPgm"));
    QToolButton* btnExpPgm = UtilityBrowseButton("btnExpPgm", tabOption);
    txtNLSLANG = new TzqStrEdit(tabOption);
    txtNLSLANG->setObjectName(QStringLiteral("txtNLSLANG"));

    auto* shared = new QGridLayout;
    shared->addWidget(grpUserID, 0, 0, 1, 3);
    shared->addWidget(chkBackground, 1, 0, 1, 3);
    if (member.LogCheck) {
        shared->addWidget(chkLog, 2, 0);
        shared->addWidget(txtLogFile, 2, 1);
        shared->addWidget(btnLogFile, 2, 2);
    } else {
        chkLog->hide();
        btnLogFile->hide();
    }
    shared->addWidget(Caption(QStringLiteral("使用工具"), txtExpPgm, tabOption), 3, 0);
    shared->addWidget(txtExpPgm, 3, 1);
    shared->addWidget(btnExpPgm, 3, 2);
    QLabel* lblNLS = Caption(QStringLiteral("NLS_LANG"), txtNLSLANG, tabOption);
    shared->addWidget(lblNLS, 4, 0);
    shared->addWidget(txtNLSLANG, 4, 1, 1, 2);
    shared->setRowStretch(5, 1);
    // The field is hidden but still filled by Open; ExecuteUtility and btnExecClick test HasNls
    // again, so a hidden value is neither passed to the program nor stored.
    lblNLS->setVisible(member.HasNls);
    txtNLSLANG->setVisible(member.HasNls);
    pnlOptions = new QWidget(tabOption);
    pnlOptions->setObjectName(QStringLiteral("pnlOptions"));
    auto* optionLayout = new QHBoxLayout(tabOption);
    optionLayout->addLayout(shared, 1);
    optionLayout->addWidget(pnlOptions, 1);

    // Log page.
    txtLog = new TzqTextView(tabLog);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    auto* logLayout = new QVBoxLayout(tabLog);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->addWidget(txtLog);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(tolCmd);
    layout->addWidget(pagExp, 1);

    // Makes a slot of a member function and runs it through Guarded. Both lambdas copy what they
    // use, so the connections do not depend on locals of the constructor.
    const auto guarded = [this](auto f) { return [this, f] { Guarded([this, f] { (this->*f)(); }); }; };
    connect(btnExec, &QAction::triggered, this, guarded(&TzqUtilForm::btnExecClick));
    connect(btnExit, &QAction::triggered, this, &QWidget::close);
    connect(rdoMode, &QButtonGroup::idClicked, this, [this] { Guarded([this] { rdoModeClick(); }); });
    // A change of choice toggles two buttons, one off and one on; reacting to the second alone
    // runs the handler once per change.
    connect(rdoUserID, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            rdoUserIDClick();
    });
    connect(chkLog, &QCheckBox::toggled, this, [this] { chkLogClick(); });
    connect(cmbDBName, &TzqDBNameBox::ConnectionChanged, this, guarded(&TzqUtilForm::cmbDBNameChange));
    connect(pagExp, &QTabWidget::currentChanged, this, [this](int index) { pagExpChange(index); });
    connect(btnExpFile, &QToolButton::clicked, this, [this] { Guarded([this] { btnExpFileClick(); }); });
    connect(btnLogFile, &QToolButton::clicked, this,
            [this] { Browse(txtLogFile, true, QStringLiteral("记录文件(*.LOG)")); });
    connect(btnExpPgm, &QToolButton::clicked, this,
            [this] { Browse(txtExpPgm, false, QStringLiteral("执行文件(*)")); });
}

// The lists are child widgets and are destroyed only after this body, when the form is no longer a
// complete TzqUtilForm. Removing the filter keeps their last events from being sent to it. Both
// pointers are null without a picker.
TzqUtilForm::~TzqUtilForm()
{
    for (QListWidget* list : {lstAll, lstSelect})
        if (list)
            list->removeEventFilter(this);
}

TzqCheckBox* TzqUtilForm::NewCheck(const char* name, const QString& caption, QWidget* parent)
{
    auto* box = new TzqCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// The grid must already belong to a widget, since the new controls take that widget as their
// parent. Rows 0 to 2 are used, so a caller adds its own controls from row 3 on.
void TzqUtilForm::NewObjectOptions(QGridLayout* grid, const QString& bufCaption, const QString& recCaption,
                                   const QString& groupTitle, const QString& constraintsCaption)
{
    QWidget* parent = grid->parentWidget();
    txtBufSize = new TzqNumEdit(parent);
    txtBufSize->setObjectName(QStringLiteral("txtBufSize"));
    txtRecSize = new TzqNumEdit(parent);
    txtRecSize->setObjectName(QStringLiteral("txtRecSize"));
    QGroupBox* group = NewContentChecks(parent, groupTitle, constraintsCaption);
    grid->addWidget(Caption(bufCaption, txtBufSize, parent), 0, 0);
    grid->addWidget(txtBufSize, 0, 1);
    grid->addWidget(Caption(recCaption, txtRecSize, parent), 1, 0);
    grid->addWidget(txtRecSize, 1, 1);
    grid->addWidget(group, 2, 0, 1, 2);
}

// Sets the four check box members as a side effect and returns the group unplaced; the caller puts
// it into a layout.
QGroupBox* TzqUtilForm::NewContentChecks(QWidget* parent, const QString& groupTitle, const QString& constraintsCaption)
{
    auto* group = new QGroupBox(groupTitle, parent);
    chkGrants = NewCheck("chkGrants", QStringLiteral("权限"), group);
    chkIndexes = NewCheck("chkIndexes", QStringLiteral("索引"), group);
    chkRows = NewCheck("chkRows", QStringLiteral("数据行"), group);
    chkConstraints = NewCheck("chkConstraints", constraintsCaption, group);
    auto* checks = new QGridLayout(group);
    checks->addWidget(chkGrants, 0, 0);
    checks->addWidget(chkIndexes, 0, 1);
    checks->addWidget(chkRows, 1, 0);
    checks->addWidget(chkConstraints, 1, 1);
    return group;
}

// The buddy receives the focus when the label's mnemonic is pressed. The caller still has to place
// the label.
QLabel* TzqUtilForm::Caption(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

TzqComboBox* TzqUtilForm::NewDirectoryBox(const char* name, QWidget* parent)
{
    auto* box = new TzqComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->SetCharCase(ecUpperCase);
    FitFieldToName(box);
    return box;
}

// Adds radio buttons whose id is their index in items; Mode and the user ID choice rely on these
// ids. An existing group or grid is reused, so connections made to the group earlier stay in
// force. columns must be at least 1.
QButtonGroup* TzqUtilForm::RadioGroup(QGroupBox* box, const QStringList& items, int columns, QButtonGroup* group)
{
    if (!group)
        group = new QButtonGroup(box);
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (!grid)
        grid = new QGridLayout(box);
    // Rounded up, and filled column by column: 5 items in 2 columns give (5 + 1) / 2 = 3 rows, so
    // items 0 to 2 stand in the first column and 3 and 4 in the second.
    const int rows = int((items.size() + columns - 1) / columns);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], box);
        button->setObjectName(box->objectName() + QString::number(i));
        group->addButton(button, i);
        grid->addWidget(button, i % rows, i / rows);
    }
    return group;
}

// Fills the controls from the option record and attaches the window to its session. The handlers
// that clear fields run before those fields are filled; the other way round they could wipe the
// stored values.
void TzqUtilForm::Open(TzqSession* AOwner)
{
    CreateTaskButton();
    ShowObjTypeIcon(FMember.Icon);
    ShowConnectionCaption(FMember.CaptionPrefix);

    // The option record into the controls.
    const bool ownUser = !FFields.UserID->trimmed().isEmpty();
    // A stored user ID means that the user specified one; a blank one stands for the current user.
    // The handler is called directly as well, so that the fields are enabled or disabled even if
    // the button was already checked and no toggle is signalled.
    rdoUserID->button(ownUser ? 1 : 0)->setChecked(true);
    rdoUserIDClick();
    if (ownUser) {
        txtUserID->setText(*FFields.UserID);
        txtPass->setText(*FFields.Pass);
    }
    // A member without the log check box counts as checked. If it did not, chkLogClick would
    // disable the log path and a run would find no log file to load.
    chkLog->setChecked(!FMember.LogCheck || !FFields.LogFile->isEmpty());
    chkLogClick();
    txtLogFile->setText(*FFields.LogFile);
    txtExpPgm->setText(*FFields.Program);
    chkBackground->setChecked(*FFields.Background);
    txtNLSLANG->setText(zqOption.NLS_LANG);
    SetDefaultProgram();

    ApplyControlFont(txtLog);
    Loaded();
    // The frame grows by the difference between the saved and the present form size, which keeps
    // its borders: a frame of 620x450 around a form of 600x400 becomes 820x550 for a saved
    // 800x500. Without loaded settings FSavedSize is invalid and the frame stays as it is.
    if (QWidget* frame = parentWidget(); frame && FSavedSize.isValid())
        SetChildFrameSize(frame, frame->size() + FSavedSize - size());
    SetButtonMinimumWidth(tolCmd, 78);

    cmbDBName->Fill(AOwner);
    SetOwnerForm(AOwner);
}

// Keeps a path that names a usable program. Otherwise the first entry of FMember.Programs found
// under the Oracle home replaces it, even if the field held some other text. When nothing is found
// the text stays, and CheckedProgram reports it at the run.
void TzqUtilForm::SetDefaultProgram()
{
    if (IsProgramFile(txtExpPgm->text()))
        return;
    const QString home = OracleHomePath;
    if (home.isEmpty())
        return;
    for (const QString& program : FMember.Programs) {
        const QString path = QDir(home).filePath(program);
        if (IsProgramFile(path)) {
            txtExpPgm->setText(path);
            return;
        }
    }
}

// Clearing the fields also decides what is stored: btnExecClick then saves an empty user ID, which
// the next Open reads as the current user.
void TzqUtilForm::rdoUserIDClick()
{
    const bool own = rdoUserID->checkedId() == 1;
    for (QWidget* w : {static_cast<QWidget*>(txtUserID), static_cast<QWidget*>(txtPass), static_cast<QWidget*>(lblUserID),
                       static_cast<QWidget*>(lblPass)})
        w->setEnabled(own);
    if (!own) {
        txtUserID->clear();
        txtPass->clear();
    }
}

// The empty path is the only record of the unchecked state: Open checks the box again only if a
// log file was stored.
void TzqUtilForm::chkLogClick()
{
    txtLogFile->setEnabled(chkLog->isChecked());
    if (!chkLog->isChecked())
        txtLogFile->clear();
}

// The value is -1 while no button is checked, which ExportCandidateQuery answers with an empty
// query.
int TzqUtilForm::Mode() const
{
    return rdoMode->checkedId();
}

// Does nothing when the mode is already set, so the lists and what was chosen in them survive. An
// actual change empties both lists.
void TzqUtilForm::SetMode(int mode)
{
    if (mode == Mode())
        return;
    if (QAbstractButton* button = rdoMode->button(mode))
        button->setChecked(true);
    // Checking a button from code does not emit idClicked, so the handler that a mouse click would
    // start is called here.
    rdoModeClick();
}

QStringList TzqUtilForm::ListLines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

QStringList TzqUtilForm::Chosen() const
{
    return lstSelect ? ListLines(lstSelect) : QStringList();
}

// Starts the selection over for the current mode. The chosen objects go too, since users, tables
// and tablespaces cannot stand in one list. An empty query or no session leaves both lists empty.
void TzqUtilForm::rdoModeClick()
{
    if (!lstAll)
        return;
    lstAll->clear();
    lstSelect->clear();
    const QString sql = CandidateQuery(Mode());
    if (sql.isEmpty() || !OwnerForm())
        return;
    TWaitCursor wait;
    // The names are collected first and the session's shared query is closed before the list is
    // filled, so nothing the list sets off runs while the query is open.
    QStringList candidates;
    TADQuery* q = OwnerForm()->OpenSQL(sql);
    for (; !q->Eof(); q->Next())
        candidates << q->Fields(0)->AsString();
    q->Close();
    lstAll->addItems(candidates);
}

// Modes 1, 2 and 3 offer users, tables as OWNER.NAME, and tablespaces; any other mode has no
// candidates. The recycle bin condition keeps the user's dropped tables off the list and depends
// on the server version, because the view exists only from Oracle 10 on.
QString TzqUtilForm::ExportCandidateQuery(int mode) const
{
    switch (mode) {
    case 1:
        return QStringLiteral("SELECT USERNAME FROM ALL_USERS");
    case 2:
        return QStringLiteral("SELECT RTRIM(OWNER) || '.' || OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'TABLE'")
            + OwnerForm()->VerStr(100000, QStringLiteral(" AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)"),
                                  QString());
    case 3:
        return QStringLiteral("SELECT TABLESPACE_NAME FROM USER_TABLESPACES ORDER BY 1");
    default:
        return QString();
    }
}

// Chooses the objects named in text, one per CR LF line. It needs the picker and a candidate list
// already loaded for the right mode; lines that match no candidate are dropped without a message.
void TzqUtilForm::Preselect(const QString& text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString& line : lines) {
        // MatchFixedString compares the whole text without regard to case: "hr.jobs" finds the
        // candidate HR.JOBS.
        const QList<QListWidgetItem*> found = lstAll->findItems(line, Qt::MatchFixedString);
        if (found.isEmpty() || kept.contains(found.first()->text()))
            continue;
        // The candidate's own text: the parameter file must name the object as the server does.
        kept << found.first()->text();
        // Deleting the item takes it out of lstAll, so an object is never in both lists. A second
        // "hr.jobs" line then finds no candidate and is skipped.
        delete found.first();
    }
    lstSelect->addItems(kept);
}

void TzqUtilForm::Move(QListWidget* from, QListWidget* to, bool all)
{
    // Taking an item shifts the rows after it, so the loop runs from the end to visit each row
    // once. takeItem hands the item over and addItem gives it to the other list; nothing is copied
    // or freed.
    for (int i = from->count() - 1; i >= 0; --i)
        if (all || from->item(i)->isSelected())
            to->addItem(from->takeItem(i));
}

void TzqUtilForm::btnInsAllClick() { Move(lstAll, lstSelect, true); }
void TzqUtilForm::btnInsClick() { Move(lstAll, lstSelect, false); }
void TzqUtilForm::btnDelClick() { Move(lstSelect, lstAll, false); }
void TzqUtilForm::btnDelAllClick() { Move(lstSelect, lstAll, true); }

// Enter in the candidates adds and Delete in the chosen list takes back. The focused line is
// selected first because Move looks only at the selection.
bool TzqUtilForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // From the keyboard the line with the focus counts as chosen when none is selected.
        if (auto* list = qobject_cast<QListWidget*>(watched); list && list->selectedItems().isEmpty() && list->currentItem())
            if ((list == lstAll && (key == Qt::Key_Return || key == Qt::Key_Enter)) || (list == lstSelect && key == Qt::Key_Delete))
                list->currentItem()->setSelected(true);
        // The key is consumed even when there was nothing to move, so that it does not go on to
        // the list's own handling.
        if (watched == lstAll && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            btnInsClick();
            return true;
        }
        if (watched == lstSelect && key == Qt::Key_Delete) {
            btnDelClick();
            return true;
        }
    }
    return TzqForm::eventFilter(watched, event);
}

// Does nothing while the box holds no session. The owner is replaced first, so that the caption
// and ConnectionChanged already work with the new one.
void TzqUtilForm::cmbDBNameChange()
{
    if (TzqSession* session = qobject_cast<TzqSession*>(cmbDBName->Connection())) {
        SetOwnerForm(session);
        ShowConnectionCaption(FMember.CaptionPrefix);
        ConnectionChanged();
    }
}

void TzqUtilForm::DBChange()
{
    if (!cmbDBName->Refill())
        close();
}

// The present size is the default for a missing value, and a member's fixed width overrides the
// saved one. FSavedSize is kept because Open needs it again to size the surrounding frame.
void TzqUtilForm::LoadFormSettings()
{
    TzqRegistry reg;
    if (!reg.OpenKey(FMember.SettingsKey, true))
        return;
    FSavedSize = QSize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
    if (FMember.FixedWidth > 0)
        FSavedSize.setWidth(FMember.FixedWidth);
    resize(FSavedSize);
}

void TzqUtilForm::SaveFormSettings()
{
    TzqRegistry reg;
    if (!reg.OpenKey(FMember.SettingsKey, true))
        return;
    SaveWindowSize(reg);
}

// A cancelled dialog returns an empty path and leaves the field unchanged.
void TzqUtilForm::Browse(TzqStrEdit* edit, bool save, const QString& filter)
{
    const QString filters = filter + QStringLiteral(";;所有文件(*)");
    const QString path = save ? SaveFileDialog(this, QString(), edit->text(), filters)
                              : OpenFileDialog(this, QString(), edit->text(), filters);
    if (!path.isEmpty())
        edit->setText(path);
}

void TzqUtilForm::btnExpFileClick()
{
    Browse(txtExpFile, FMember.SaveDialog, FMember.FileFilter);
}

// Turning to the log page shows the log file as it is now. FLoadingLog blocks this when
// ShowLogPage turns the page for a run, and a file that cannot be read is passed over quietly.
void TzqUtilForm::pagExpChange(int index)
{
    if (index == pagExp->indexOf(tabLog) && !FLoadingLog && !txtLogFile->text().trimmed().isEmpty())
        LoadLogFile(true);
}

// Replaces the whole text of the log page. If the file cannot be opened as a regular file within
// the size limit, a quiet call returns and leaves the present text, while any other call raises an
// error.
void TzqUtilForm::LoadLogFile(bool quiet)
{
    const QString name = txtLogFile->text().trimmed();
    QFile file(name);
    if (name.isEmpty() || !zq::OpenRegularFile(file, nullptr, kTextFileLimit)) {
        if (quiet)
            return;
        throw EzqError(QStringLiteral("无法读取记录文件 [ %1 ]。").arg(name));
    }
    // The log is decoded in the system's encoding, not as fixed UTF-8, and its line ends are
    // reduced to LF for the text view.
    QStringDecoder decoder(QStringDecoder::System);
    QString text = decoder.decode(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtLog->setText(text);
}

void TzqUtilForm::btnExecClick()
{
    // Without a program nothing is asked.
    const QString program = CheckedProgram();
    Validate();
    // A value the parameter file cannot carry is refused before anything is stored or written.
    const QStringList lines = ParamLines();
    // This still comes before the assignments to the option record: if it raises, the record keeps
    // its old values.
    const QString userID = UtilQuotedUserID(ConnectString());
    *FFields.UserID = txtUserID->text();
    *FFields.Pass = txtPass->text();
    *FFields.Program = txtExpPgm->text();
    *FFields.Background = chkBackground->isChecked();
    *FFields.LogFile = txtLogFile->text().trimmed();
    StoreOptions();
    if (FMember.HasNls)
        zqOption.NLS_LANG = txtNLSLANG->text().trimmed();
    ExecuteUtility(program, lines, userID);
}

// The database is the session's in both cases, so a specified user also logs on to the connection
// shown in the window. Only the current user's branch passes on the session's AuthMode. The
// password is trimmed, the user ID only if the member asks for it.
QString TzqUtilForm::ConnectString() const
{
    const auto params = OwnerForm()->dbsMain.Params();
    const QString database = params.Values(QStringLiteral("Database"));
    if (rdoUserID->checkedId() == 1) {
        const QString user = FMember.TrimUserID ? txtUserID->text().trimmed() : txtUserID->text();
        return MakeConnectString(user, txtPass->text().trimmed(), database, QString());
    }
    return MakeConnectString(params.Values(QStringLiteral("User_Name")), params.Values(QStringLiteral("Password")), database,
                             params.Values(QStringLiteral("AuthMode")));
}

// Returns the path of a usable program or refuses the input. RefuseInput must not return, since no
// value follows it. The first message is for a path that is not a program, the second for an empty
// field.
QString TzqUtilForm::CheckedProgram()
{
    const QString program = txtExpPgm->text();
    if (IsProgramFile(program))
        return program;
    // Only the last part of the first program path goes into the messages: "bin/tool" gives
    // "tool".
    const QString name = QFileInfo(FMember.Programs.value(0)).fileName();
    if (!program.trimmed().isEmpty())
        RefuseInput(txtExpPgm, program + FMember.FailedSuffix
                                   + QStringLiteral("\r\n这不是可以执行的文件的完整路径（以“/”开头）。"
                                                    "请在本窗口“选项”页的“使用工具”中指定 %1 的完整路径。")
                                         .arg(name));
    RefuseInput(txtExpPgm, QStringLiteral("没有指定 %1 的路径，%1 无法执行。\r\n请在本窗口“选项”页的“使用工具”中指定 %1 的路径，"
                                          "或在“选项”对话框“详细设置”页的“ORACLE_HOME”中指定 Oracle 客户端的文件夹"
                                          "（下次启动后，本窗口使用其 bin 文件夹中的 %1）。")
                               .arg(name));
}

// Checked only for members whose files are on this machine. Pass trimmed as the caller later uses
// the text; otherwise a different folder is tested from the one that is used.
void TzqUtilForm::RefuseMissingFolder(TzqStrEdit* edit, bool trimmed)
{
    if (!FMember.LocalFiles)
        return;
    if (const QString missing = MissingFolder(trimmed ? edit->text().trimmed() : edit->text()); !missing.isEmpty())
        RefuseInput(edit, QStringLiteral("文件夹 [ %1 ] 不存在。请指定已有的文件夹。").arg(QDir::toNativeSeparators(missing)));
}

void TzqUtilForm::ExecuteUtility(const QString& program, const QStringList& lines, const QString& userID)
{
    // Taking the note out at once ties it to this run: it cannot turn up after a later one, even
    // if this run raises or goes to the background, where no note is shown.
    const QString note = std::exchange(FLogNote, QString());
    WriteParamFile(zqOption.TempDir + FMember.ParamFile, lines);

    const QString nls = FMember.HasNls ? txtNLSLANG->text().trimmed() : QString();
    // The file written above holds the lines without the user ID. The program reads this private
    // one, which has both, and its command line names only the file, so the password does not
    // appear in the process list.
    TPrivateParFile parFile(userID, lines);
    const QStringList arguments{QStringLiteral("PARFILE=") + parFile.FileName()};

    if (chkBackground->isChecked()) {
        txtLog->clear();
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setProcessEnvironment(ChildEnvironment(nls));
        // A detached program may outlive this window, and nobody would read its output or answer
        // its prompts, so all three streams go to the null device.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        qint64 pid = 0;
        // The program reads the parameter file after this function has returned, so the file has
        // to last until the process with this pid ends.
        if (process.startDetached(&pid))
            parFile.KeepUntilEnded(pid);
        MsgBox(FMember.Background, MB_ICONINFORMATION);
        return;
    }

    // The page is turned before the text is cleared, and without loading the old log, so the
    // program's output starts on an empty page.
    ShowLogPage();
    txtLog->clear();
    TRunOptions options;
    options.NlsLang = nls;
    const TRunResult result = RunToMemo(program, arguments, txtLog, options);
    // For these members the log file replaces the captured output. The load is quiet: without a
    // readable log the captured output stays.
    if (result && FMember.LogAfterRun)
        LoadLogFile(true);
    // Three endings are told apart: the program could not be run (result is false and Error says
    // why), it succeeded, or it ran and ended otherwise, which RunEndText describes.
    if (!result)
        MsgBox(program + FMember.FailedSuffix + QStringLiteral("\r\n") + result.Error, MB_ICONWARNING);
    else if (result.Succeeded())
        MsgBox(FMember.Finished, MB_ICONINFORMATION);
    else
        MsgBox(program + FMember.FailedSuffix + QStringLiteral("\r\n") + RunEndText(result), MB_ICONWARNING);
    // A program that printed nothing may have written everything to its log. As there is no other
    // output to show, an unreadable log is raised as an error here.
    if (!FMember.LogAfterRun && txtLog->text().trimmed().isEmpty())
        LoadLogFile(false);
    // Appended last, because loading a log file replaces the whole text.
    if (!note.isEmpty())
        txtLog->append(QStringLiteral("\n") + note);
}

void TzqUtilForm::FillDirectoryBox(TzqComboBox* box, const QString& saved)
{
    QStringList names;
    TADQuery* q = OwnerForm()->OpenSQL(QStringLiteral("SELECT DIRECTORY_NAME FROM DBA_DIRECTORIES ORDER BY DIRECTORY_NAME"));
    for (; !q->Eof(); q->Next())
        names << q->Fields(0)->AsString();
    q->Close();
    box->clear();
    box->addItems(names);
    // An exact match wins, then the first name that contains the saved text, then the first name.
    // With A_DUMP and DUMP in the list, a saved "DUMP" gives index 1, "UMP" gives 0 and "X" gives
    // 0 as well. The comparison is case-sensitive, and an empty list gives -1, no selection.
    qsizetype chosen = names.isEmpty() ? -1 : 0;
    if (!saved.isEmpty()) {
        if (const qsizetype exact = names.indexOf(saved); exact >= 0)
            chosen = exact;
        else if (const auto it = std::find_if(names.cbegin(), names.cend(), [&](const QString& n) { return n.contains(saved); });
                 it != names.cend())
            chosen = it - names.cbegin();
    }
    box->setCurrentIndex(int(chosen));
}

// Returns an empty string when the directory object does not exist or has no path. The name is
// compared as given, so its case must match the dictionary's.
QString TzqUtilForm::DirectoryFolder(const QString& dirObj)
{
    TADQuery* q = OwnerForm()->OpenSQL(QStringLiteral("SELECT DIRECTORY_PATH FROM DBA_DIRECTORIES WHERE DIRECTORY_NAME = :1"),
                                       {dirObj});
    const QString path = q->Eof() ? QString() : q->Fields(0)->AsString();
    q->Close();
    return path.isEmpty() ? QString() : DpServerFolder(path);
}

void TzqUtilForm::ShowLogPage()
{
    // Changing the page signals pagExpChange before setCurrentWidget returns; without the flag it
    // would load the log of an earlier run.
    FLoadingLog = true;
    pagExp->setCurrentWidget(tabLog);
    FLoadingLog = false;
}

#include "moc_zqutilform.cpp"
