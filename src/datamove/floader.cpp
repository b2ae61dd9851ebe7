/*
 * Moves table data both ways: it unloads chosen tables to files and runs the loader program on a
 * control file. The window gives the shared utility form's two pages new roles, unloading on the
 * first and loading on the second, and btnExecClick acts on the page in front. Loading goes
 * through the form's own run, for which this class supplies Validate, StoreOptions and ParamLines.
 * Unloading goes through Unload, which checks the input and stores the settings in LoaderOption,
 * from where UnloadTables takes them to write one table after another.
 */
#include "datamove/floader.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqmainframe.h"
#include "app/zqsession.h"
#include "controls/zqstdctl.h"
#include "core/zqdatetime.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "datamove/zqunload.h"

#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kLoaderCaption = QStringLiteral("加载 - ");

TUtilMember LoaderMember()
{
    TUtilMember m;
    m.CaptionPrefix = kLoaderCaption;
    m.Icon = 9;
    m.SettingsKey = QStringLiteral("\\GUI\\LOADER");
    m.ParamFile = QStringLiteral("LOAD.PRM");
    m.Programs = {QStringLiteral("bin/sqlldr"), QStringLiteral("bin/sqlldr80"), QStringLiteral("bin/sqlldr73")};
    m.HasNls = false;
    m.TrimUserID = true;
    m.Background = QStringLiteral("开始装载。\r\n请在会话信息画面执行退出确认。");
    m.Finished = QStringLiteral("装载已经结束。");
    m.FailedSuffix = QStringLiteral(" 的执行失败。");
    m.FileCaption = QStringLiteral("目录");
    m.LogCheck = false;
    m.LogAfterRun = true;
    return m;
}

// Hands the widget back with its own type, so that creating, naming and assigning fit into one
// expression.
template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QToolButton* BrowseButton(const char* name, QWidget* parent)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setText(QStringLiteral("..."));
    // The button can be reached by Tab but does not take the focus on a click, so clicking it
    // while txtControlFile is being edited does not count as leaving that edit.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

// A window already open for the session is returned as it stands; Item has an effect only on a new
// one. ListTables comes before Preselect so that the candidates have been asked for when the item
// is to be chosen.
TfrmLoader* TfrmLoader::ShowWindow(TzqSession* AOwner, const QString& Item)
{
    if (!AOwner)
        return nullptr;
    if (auto* open = frmMain->FindWindow<TfrmLoader>(kLoaderCaption + AOwner->DisplayText(), true, AOwner))
        return open;
    auto* w = new TfrmLoader(AOwner);
    w->ListTables();
    w->Preselect(Item);
    return w;
}

TfrmLoader::TfrmLoader(TzqSession* AOwner)
    : TzqUtilForm(AOwner, LoaderMember(),
                  {&LoaderOption.UserID, &LoaderOption.Pass, &LoaderOption.Loader, &LoaderOption.Background,
                   &LoaderOption.LogFile},
                  true)
{
    setObjectName(QStringLiteral("frmLoader"));
    // The members assigned here are second names for widgets the form already owns, not new ones.
    // Code of the form that works with txtExpFile or txtExpPgm therefore works on the save folder
    // and the loader program.
    pagLoader = pagExp;
    pagLoader->setObjectName(QStringLiteral("pagLoader"));
    tabUnload = tabSelect;
    tabUnload->setObjectName(QStringLiteral("tabUnload"));
    tabLoad = tabOption;
    tabLoad->setObjectName(QStringLiteral("tabLoad"));
    pagLoader->setTabText(pagLoader->indexOf(tabUnload), QStringLiteral("DB→文件"));
    pagLoader->setTabText(pagLoader->indexOf(tabLoad), QStringLiteral("文件→DB"));
    txtSaveDir = txtExpFile;
    txtSaveDir->setObjectName(QStringLiteral("txtSaveDir"));
    txtLoader = txtExpPgm;
    txtLoader->setObjectName(QStringLiteral("txtLoader"));

    // The unload page: the folder, the two outputs, the picker.
    grpMode->hide();
    chkCtlFile = NewCheck("chkCtlFile", QStringLiteral("输出控制文件(*.CTL)"), tabUnload);
    chkDataFile = NewCheck("chkDataFile", QStringLiteral("输出数据文件(*.DAT)"), tabUnload);
    auto* outputs = new QHBoxLayout;
    outputs->addWidget(chkCtlFile);
    outputs->addWidget(chkDataFile);
    outputs->addStretch(1);
    // The cast is unchecked and relies on the page having a vertical box layout. Index 2 puts the
    // two checks below the first two entries of that layout.
    static_cast<QVBoxLayout*>(tabUnload->layout())->insertLayout(2, outputs);

    // The load page: the files and limits right of the frame's user, background and program.
    txtControlFile = Named(new TzqStrEdit(pnlOptions), "txtControlFile");
    txtDataFile = Named(new TzqStrEdit(pnlOptions), "txtDataFile");
    txtBadFile = Named(new TzqStrEdit(pnlOptions), "txtBadFile");
    txtDiscardFile = Named(new TzqStrEdit(pnlOptions), "txtDiscardFile");
    QToolButton* btnLoadFile = BrowseButton("btnLoadFile", pnlOptions);
    QToolButton* btnDataFile = BrowseButton("btnDataFile", pnlOptions);
    auto* grid = new QGridLayout(pnlOptions);
    int row = 0;
    // Adds one line to the grid and moves row on, which it captures by reference, so the order of
    // the calls is the order on screen. Without a button the edit spans columns 1 and 2, which
    // keeps the right edges in line.
    const auto addRow = [&](const QString& caption, QWidget* edit, QWidget* button) {
        auto* label = new QLabel(caption, pnlOptions);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1, 1, button ? 1 : 2);
        if (button)
            grid->addWidget(button, row, 2);
        ++row;
    };
    addRow(QStringLiteral("控制文件"), txtControlFile, btnLoadFile);
    addRow(QStringLiteral("数据文件"), txtDataFile, btnDataFile);
    // This edit belongs to the form and is only placed into the grid here, unlike its neighbours,
    // which are created above.
    addRow(QStringLiteral("记录文件"), txtLogFile, nullptr);
    addRow(QStringLiteral("坏文件"), txtBadFile, nullptr);
    addRow(QStringLiteral("废弃文件"), txtDiscardFile, nullptr);
    const auto number = [&](const char* name, const QString& caption) {
        auto* edit = Named(new TzqNumEdit(pnlOptions), name);
        addRow(caption, edit, nullptr);
        return edit;
    };
    txtDiscard = number("txtDiscard", QStringLiteral("允许废除记录数"));
    txtSkip = number("txtSkip", QStringLiteral("未被读入的记录数"));
    txtLoad = number("txtLoad", QStringLiteral("加载记录数"));
    txtErrors = number("txtErrors", QStringLiteral("允许错误数"));
    txtRows = number("txtRows", QStringLiteral("每次提交行数"));
    txtBindSize = number("txtBindSize", QStringLiteral("Bind大小(字节)"));
    chkDirect = NewCheck("chkDirect", QStringLiteral("直接加载"), pnlOptions);
    // Five file rows and six number rows fill rows 0 to 10, so the check box lands in row 11 and
    // the stretch goes to the empty row 12, which holds the others together at the top.
    grid->addWidget(chkDirect, row++, 0, 1, 3);
    grid->setRowStretch(row, 1);

    connect(btnLoadFile, &QToolButton::clicked, this, [this] { Guarded([this] { btnLoadFileClick(); }); });
    connect(btnDataFile, &QToolButton::clicked, this, [this] { Guarded([this] { btnDataFileClick(); }); });
    txtControlFile->installEventFilter(this);

    const TLoadOption& o = LoaderOption;
    txtSaveDir->setText(o.SaveDir);
    chkCtlFile->setChecked(o.WriteCtlFile);
    chkDataFile->setChecked(o.WriteDataFile);
    txtControlFile->setText(o.ControlFile);
    txtDataFile->setText(o.DataFile);
    txtBadFile->setText(o.BadFile);
    txtDiscardFile->setText(o.DiscardFile);
    txtDiscard->SetValueInt(o.Discard);
    txtSkip->SetValueInt(o.Skip);
    txtLoad->SetValueInt(o.Load);
    txtErrors->SetValueInt(o.Errors);
    txtRows->SetValueInt(o.Rows);
    txtBindSize->SetValueInt(o.BindSize);
    chkDirect->setChecked(o.Direct);
    pagLoader->setCurrentWidget(tabUnload);
    Open(AOwner);
}

bool TfrmLoader::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving for another control of the window; not a message box or menu taking the focus.
    if (watched == txtControlFile && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            txtControlFileExit();
    }
    // The event is passed on in every case, because the edit still needs it to handle its own loss
    // of focus.
    return TzqUtilForm::eventFilter(watched, event);
}

// Derives the data and log file names from the control file and replaces whatever those two edits
// held. An empty control file leaves them untouched.
void TfrmLoader::txtControlFileExit()
{
    if (txtControlFile->IsNull())
        return;
    const QString control = txtControlFile->text();
    txtDataFile->setText(LoaderDataFileOf(control));
    txtLogFile->setText(LoaderLogFileOf(control, LoaderOption.LogFile, zqOption.TempDir));
}

void TfrmLoader::btnLoadFileClick()
{
    const QString path = OpenFileDialog(this, QString(), txtControlFile->text(),
                                        QStringLiteral("控制文件(*.CTL *.ctl);;所有文件(*)"));
    if (!path.isEmpty())
        txtControlFile->setText(path);
    // Setting the text by code causes no loss of focus, so the derived names have to be updated by
    // hand. This also runs after a cancelled dialog and then works from the name already in the
    // edit.
    txtControlFileExit();
}

void TfrmLoader::btnDataFileClick()
{
    const QString path = OpenFileDialog(this, QString(), txtDataFile->text(),
                                        QStringLiteral("数据文件(*.DAT *.dat);;所有文件(*)"));
    if (!path.isEmpty())
        txtDataFile->setText(path);
}

// Replaces the form's file browsing with a choice of folder, since the edit beside the button
// holds the save folder here.
void TfrmLoader::btnExpFileClick()
{
    const QString folder = SelectFolderDialog(this, QStringLiteral("请选择输出目标。"), QString());
    if (!folder.isEmpty())
        txtSaveDir->setText(folder);
}

// The mode is ignored because this window always offers tables. ALL_OBJECTS limits them to those
// the connected user may access, and each comes back as one "OWNER.TABLE" string.
QString TfrmLoader::CandidateQuery(int) const
{
    return QStringLiteral("SELECT RTRIM(OWNER) || '.' || OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'TABLE'");
}

// The mode group is hidden, so no click of the user can start the listing; the handler is called
// in its place.
void TfrmLoader::ListTables()
{
    rdoModeClick();
}

TLoadParams TfrmLoader::Params() const
{
    TLoadParams p;
    p.ControlFile = txtControlFile->text();
    p.DataFile = txtDataFile->text();
    p.LogFile = txtLogFile->text();
    p.BadFile = txtBadFile->text();
    p.DiscardFile = txtDiscardFile->text();
    // The limits travel as text, so an empty edit stays empty instead of turning into a number.
    // StoreOptions keeps the same edits as integers.
    p.Discard = txtDiscard->text();
    p.Skip = txtSkip->text();
    p.Load = txtLoad->text();
    p.Errors = txtErrors->text();
    p.Rows = txtRows->text();
    p.BindSize = txtBindSize->text();
    p.Direct = chkDirect->isChecked();
    return p;
}

QStringList TfrmLoader::ParamLines() const
{
    return LoadParamLines(Params());
}

void TfrmLoader::btnExecClick()
{
    if (pagLoader->currentWidget() == tabLoad)
        TzqUtilForm::btnExecClick();
    else if (pagLoader->currentWidget() == tabUnload)
        Unload();
}

// Has no result to return, so a refusal must leave by exception to stop the run. The question
// comes last and is asked only when the input has passed. The data file may be left empty, but a
// name that is given must exist.
void TfrmLoader::Validate()
{
    if (txtControlFile->IsNull())
        RefuseInput(txtControlFile, QStringLiteral("请输入控制文件名。"));
    if (!QFileInfo::exists(txtControlFile->text().trimmed()))
        RefuseInput(txtControlFile, QStringLiteral("控制文件不存在。"));
    if (!txtDataFile->IsNull() && !QFileInfo::exists(txtDataFile->text().trimmed()))
        RefuseInput(txtDataFile, QStringLiteral("没有找到数据文件。"));
    // These are files the run writes, so it is their folder that has to exist, not the file.
    for (TzqStrEdit* edit : {txtLogFile, txtBadFile, txtDiscardFile})
        RefuseMissingFolder(edit, true);
    if (MsgBox(QStringLiteral("将文件内容读入到数据库,可以吗？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        Abort();
}

// Holds the load page's values only; the folder and the two output checks are stored by Unload.
void TfrmLoader::StoreOptions()
{
    TLoadOption& o = LoaderOption;
    o.ControlFile = txtControlFile->text();
    o.DataFile = txtDataFile->text();
    o.BadFile = txtBadFile->text();
    o.DiscardFile = txtDiscardFile->text();
    o.Discard = txtDiscard->ValueInt();
    o.Skip = txtSkip->ValueInt();
    o.Load = txtLoad->ValueInt();
    o.Errors = txtErrors->ValueInt();
    o.Rows = txtRows->ValueInt();
    o.BindSize = txtBindSize->ValueInt();
    o.Direct = chkDirect->isChecked();
}

void TfrmLoader::Unload()
{
    if (txtSaveDir->IsNull())
        RefuseInput(txtSaveDir, QStringLiteral("请输入想要保存到的路径名。"));
    if (!chkCtlFile->isChecked() && !chkDataFile->isChecked())
        RefuseInput(chkCtlFile, QStringLiteral("请选择输出控制文件或数据文件。"));
    if (MsgBox(QStringLiteral("向文件写入数据库的内容，可以吗？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        Abort();
    // The folder is given a closing slash, so "/data/out" becomes "/data/out/" while "/data/out/"
    // stays as it is. The edit is changed as well and shows the form that is saved.
    if (!txtSaveDir->text().endsWith(QLatin1Char('/')))
        txtSaveDir->setText(txtSaveDir->text().trimmed() + QLatin1Char('/'));
    // Stored before UnloadTables runs, because that method reads LoaderOption and not the
    // controls. Standing after the checks and the question, these lines leave the saved settings
    // alone when the user declines.
    LoaderOption.SaveDir = txtSaveDir->text();
    LoaderOption.WriteCtlFile = chkCtlFile->isChecked();
    LoaderOption.WriteDataFile = chkDataFile->isChecked();
    UnloadTables();
}

void TfrmLoader::UnloadTables()
{
    const QStringList tables = Chosen();
    if (!tables.isEmpty()) {
        TUnloadOptions options;
        options.Folder = LoaderOption.SaveDir;
        options.ControlFile = LoaderOption.WriteCtlFile;
        options.DataFile = LoaderOption.WriteDataFile;
        // Checked once before the loop, so an unusable folder is noticed before the first table is
        // read.
        CheckUnloadFolder(options.Folder);
        TWaitCursor wait(Qt::BusyCursor);
        // The count in the status bar goes whichever way the loop ends.
        const TRestoreDefMessage restore;
        for (int i = 0; i < tables.size(); ++i) {
            // The count starts at 1: three tables show 1, 2 and 3 of 3, each before its table is
            // written. An exception from UnloadTable ends the loop and skips the closing message,
            // and nothing here undoes the tables already written.
            frmMain->SetLoopMessage(i + 1, int(tables.size()));
            UnloadTable(*OwnerForm(), tables[i], options);
        }
    }
    MsgBox(QStringLiteral("处理已经结束。"), MB_ICONINFORMATION);
}

#include "moc_floader.cpp"
