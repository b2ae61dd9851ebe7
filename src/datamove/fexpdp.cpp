/*
 * Prepares a Data Pump export, whose dump and log are each named by a directory object and a file
 * name. The constructor loads ExpdpOption into the controls, Params() collects them for
 * ParamLines(), and StoreOptions() writes them back. Validate() ends with a look for an existing
 * dump file in the folder behind the directory object. When that look is impossible, the reason is
 * put into FLogNote and the export is not refused for it.
 */
#include "datamove/fexpdp.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqmainframe.h"
#include "app/zqsession.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Used both for the form's caption prefix and for the search in ShowWindow(), so the two cannot
// drift apart.
const QString kCaption = QStringLiteral("导出 DataPump - ");

TUtilMember ExpdpMember()
{
    TUtilMember m;
    m.CaptionPrefix = kCaption;
    m.Icon = 124;
    // Data Pump files are read and written by the database server, not by this machine; for the
    // same reason no file filter is set below.
    m.LocalFiles = false;
    m.SettingsKey = QStringLiteral("\\GUI\\EXPORT_DP");
    m.FixedWidth = 846;
    m.ParamFile = QStringLiteral("EXPDP.PRM");
    m.Programs = {QStringLiteral("bin/expdp")};
    m.Confirm = QStringLiteral("开始导出。可以吗？");
    m.Background = QStringLiteral("已经开始导出。\r\n请在会话信息画面确认结束。");
    m.Finished = QStringLiteral("已经完成导出。");
    m.FailedSuffix = QStringLiteral(" 的执行失败。");
    m.FileCaption = QStringLiteral("文件名");
    m.LogCaption = QStringLiteral("生成日志文件");
    return m;
}

} // namespace

// A call with Mode 2 while a window of this session stands on mode 1 returns that window still on
// mode 1: Mode and Item reach only a new one.
TfrmExpdp* TfrmExpdp::ShowWindow(TzqSession* AOwner, int Mode, const QString& Item)
{
    if (!AOwner)
        return nullptr;
    if (auto* open = frmMain->FindWindow<TfrmExpdp>(kCaption + AOwner->DisplayText(), true, AOwner))
        return open;
    auto* w = new TfrmExpdp(AOwner);
    w->SetMode(Mode);
    w->Preselect(Item);
    return w;
}

TfrmExpdp::TfrmExpdp(TzqSession* AOwner)
    : TzqUtilForm(AOwner, ExpdpMember(),
                  {&ExpdpOption.UserID, &ExpdpOption.Pass, &ExpdpOption.ExpPgm, &ExpdpOption.Background,
                   &ExpdpOption.LogFile},
                  true)
{
    setObjectName(QStringLiteral("frmExpdp"));
    // These controls come from the base class under other object names. Code that finds them by
    // name after this point has to use the new ones.
    pagExp->setObjectName(QStringLiteral("pagExpdp"));
    txtExpFile->setObjectName(QStringLiteral("txtExpdpFile"));
    txtExpPgm->setObjectName(QStringLiteral("txtExpdpPgm"));
    grpMode->setTitle(QStringLiteral(" 导出方法"));
    RadioGroup(grpMode, {QStringLiteral("全数据库"), QStringLiteral("指定用户"), QStringLiteral("指定表"), QStringLiteral("指定表空间")},
               4, rdoMode);
    // The files are the server's, named by typing: no browsing for them.
    btnExpFile->hide();
    btnLogFile->hide();
    cmbExpdpDirObj = NewDirectoryBox("cmbExpdpDirObj", tabSelect);
    // Inserting at 0 and 1 pushes what the row already holds to the right, so the directory is
    // read before the file name.
    fileRow->insertWidget(0, Caption(QStringLiteral("目录"), cmbExpdpDirObj, tabSelect));
    fileRow->insertWidget(1, cmbExpdpDirObj);
    // The caption of the list is not held in a variable here, so it is found as the label whose
    // buddy is lstSelect. Without such a label the loop changes nothing.
    for (QLabel* label : tabSelect->findChildren<QLabel*>())
        if (label->buddy() == lstSelect)
            label->setText(QStringLiteral("对象目标"));

    auto* grid = new QGridLayout(pnlOptions);
    grid->addWidget(NewContentChecks(pnlOptions, QStringLiteral("同时导出的数据库对象 "), QStringLiteral("制约")), 0, 0, 1, 2);
    cmbExpdpLogDirObj = NewDirectoryBox("cmbExpdpLogDirObj", pnlOptions);
    grid->addWidget(Caption(QStringLiteral("目录"), cmbExpdpLogDirObj, pnlOptions), 1, 0);
    grid->addWidget(cmbExpdpLogDirObj, 1, 1);
    grid->setRowStretch(2, 1);
    if (auto* group = tabOption->findChild<QGroupBox*>(QStringLiteral("rdoUserID")))
        group->setTitle(QStringLiteral("连接用户ID "));

    const TExpdpOption& o = ExpdpOption;
    // Without access to the directory objects the window opens all the same, after the error.
    Guarded([&] {
        // Both boxes are filled under one guard: an error in the first skips the second.
        FillDirectoryBox(cmbExpdpDirObj, o.ExpdpDirObj);
        FillDirectoryBox(cmbExpdpLogDirObj, o.ExpdpLogDirObj);
    });
    txtExpFile->setText(o.ExpdpFile);
    LoadContentChecks(o);
    Open(AOwner);
}

QString TfrmExpdp::CandidateQuery(int mode) const
{
    return ExportCandidateQuery(mode);
}

// Switching the log off also clears its directory, so StoreOptions() then keeps an empty one.
// Switching it on again does not bring the old choice back, and Validate() refuses the export
// until a directory is given.
void TfrmExpdp::chkLogClick()
{
    TzqUtilForm::chkLogClick();
    cmbExpdpLogDirObj->setEnabled(chkLog->isChecked());
    if (!chkLog->isChecked())
        cmbExpdpLogDirObj->setCurrentIndex(-1);
}

TExpdpParams TfrmExpdp::Params() const
{
    TExpdpParams p;
    p.Mode = Mode();
    p.Items = Chosen();
    p.DirObj = cmbExpdpDirObj->currentText();
    p.File = txtExpFile->text();
    p.Log = chkLog->isChecked();
    p.LogDirObj = cmbExpdpLogDirObj->currentText();
    p.LogFile = txtLogFile->text();
    p.Grants = chkGrants->isChecked();
    p.Indexes = chkIndexes->isChecked();
    p.Rows = chkRows->isChecked();
    p.Constraints = chkConstraints->isChecked();
    return p;
}

QStringList TfrmExpdp::ParamLines() const
{
    return ExpdpParamLines(Params());
}

// The file check stands after the question because it has to look up the directory's folder; an
// export that is declined never gets that far.
void TfrmExpdp::Validate()
{
    if (Mode() < 0)
        RefuseInput(rdoMode->buttons().first(), QStringLiteral("请选择导出方法。"));
    if (cmbExpdpDirObj->currentText().trimmed().isEmpty())
        RefuseInput(cmbExpdpDirObj, QStringLiteral("请输入目录对象。"));
    if (txtExpFile->text().trimmed().isEmpty())
        RefuseInput(txtExpFile, QStringLiteral("请指定输出文件的文件名。"));
    if ((Mode() == 1 || Mode() == 2) && lstSelect->count() == 0)
        RefuseInput(txtExpFile, QStringLiteral("请选择对象目标。"));
    if (chkLog->isChecked() && cmbExpdpLogDirObj->currentText().trimmed().isEmpty())
        RefuseInput(cmbExpdpLogDirObj, QStringLiteral("请输入日志的目录对象。"));
    // A name of blanks would be stored as no log at all: refused like an empty one.
    if (chkLog->isChecked() && txtLogFile->text().trimmed().isEmpty())
        RefuseInput(txtLogFile, QStringLiteral("请输入日志输出文件。"));
    if (MsgBox(QStringLiteral("开始导出。可以吗？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        Abort();
    CheckExistingFile();
}

// Refuses only when the file is seen to exist. A failed lookup, an unknown directory object and a
// folder this machine cannot read each leave a note and return, so missing rights or a remote
// server do not stop the export.
void TfrmExpdp::CheckExistingFile()
{
    const QString dirObj = cmbExpdpDirObj->currentText();
    QString folder;
    try {
        folder = DirectoryFolder(dirObj);
    } catch (const std::exception& e) {
        FLogNote = QStringLiteral("未能读取目录对象 %1 的路径（%2），没有检查导出文件是否已经存在。").arg(dirObj, ErrorText(e));
        return;
    }
    if (folder.isEmpty()) {
        FLogNote = QStringLiteral("DBA_DIRECTORIES 中没有目录对象 %1，没有检查导出文件是否已经存在。").arg(dirObj);
        return;
    }
    // Set before the next test, so it holds the server's path even if that path cannot be read
    // here. The two returns above leave the earlier value in place.
    ImpdpFilePath = folder;
    // The server's path is tried on the local file system, which works when the database runs on
    // this machine or the same path is mounted here.
    if (!QFileInfo(folder).isDir()) {
        FLogNote = QStringLiteral("本机无法读取目录对象 %1 的路径 [ %2 ]，没有检查导出文件是否已经存在。").arg(dirObj, folder);
        return;
    }
    // The parts are joined with nothing between them, so the folder must end in a separator:
    // "/dump/" and "a.dmp" give "/dump/a.dmp".
    if (QFileInfo::exists(folder + txtExpFile->text()))
        RefuseInput(txtExpFile, QStringLiteral("指定文件已经存在。请保存为其他名称。"));
}

// The log file name is not written here: its address went to the base class in the constructor,
// like those of the connection fields.
void TfrmExpdp::StoreOptions()
{
    TExpdpOption& o = ExpdpOption;
    o.ExpdpDirObj = cmbExpdpDirObj->currentText();
    o.ExpdpFile = txtExpFile->text();
    StoreContentChecks(o);
    o.ExpdpLogDirObj = cmbExpdpLogDirObj->currentText().trimmed();
}

#include "moc_fexpdp.cpp"
