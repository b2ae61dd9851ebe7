/*
 * Builds the parameter file and the run for a Data Pump import, and lists what a dump holds. The
 * constructor adds its own controls to the shared import form and fills them from ImpdpOption;
 * StoreOptions writes them back, and Params gathers them for the lines that ParamLines returns.
 * Listing takes a separate path: btnListClick calls ReadData unless the last complete probe still
 * fits, ReadData runs the program and scans the SQL file it wrote, and the names reach the picker
 * through FUserList and FTableList. The mode steers both paths: 1 stands for users, 2 for tables.
 */
#include "datamove/fimpdp.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqmainframe.h"
#include "app/zqprocess.h"
#include "app/zqsession.h"
#include "controls/zqtextview.h"
#include "controls/zqstdctl.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "datamove/fimpdplist.h"
#include "datamove/zqsqlfilescan.h"
#include "datamove/zqutilrun.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

namespace {

const QString kImpDPCaption = QStringLiteral("导入 DataPump - ");

TUtilMember ImpdpMember()
{
    TUtilMember m;
    m.CaptionPrefix = kImpDPCaption;
    m.Icon = 125;
    m.LocalFiles = false;
    m.SettingsKey = QStringLiteral("\\GUI\\IMP_DP");
    m.ParamFile = QStringLiteral("IMPDP.PRM");
    m.Programs = {QStringLiteral("bin/impdp")};
    m.TrimUserID = true;
    m.Confirm = QStringLiteral("现在开始导入，请确认。");
    m.Background = QStringLiteral("已经开始导入。\r\n请在会话信息画面确认结束。");
    m.Finished = QStringLiteral("已经完成导入。");
    m.FailedSuffix = QStringLiteral(" 的执行失败。");
    m.FileCaption = QStringLiteral("文件名");
    m.FileFilter = QStringLiteral("导出文件(*.DMP)");
    m.SaveDialog = false;
    m.LogCaption = QStringLiteral("日志输出");
    return m;
}

// The import program ends with 5 when it did its work with errors or warnings; the SQL file is
// written all the same.
bool ProbeRan(const TRunResult& result)
{
    // The exit code counts only when the run ended as Exited: 0 and 5 pass, 1 fails, and a run
    // with another kind of end fails whatever code it carries.
    return result.End == TRunResult::Exited && (result.ExitCode == 0 || result.ExitCode == 5);
}

} // namespace

// Looks for an open window by caption prefix and the session's display text, and creates one only
// when none is found. A null session gives null, so callers must expect that.
TfrmImpdp* TfrmImpdp::ShowWindow(TzqSession* AOwner)
{
    if (!AOwner)
        return nullptr;
    if (auto* open = frmMain->FindWindow<TfrmImpdp>(kImpDPCaption + AOwner->DisplayText(), true, AOwner))
        return open;
    return new TfrmImpdp(AOwner);
}

TfrmImpdp::TfrmImpdp(TzqSession* AOwner)
    : TzqImportForm(AOwner, ImpdpMember(),
                    {&ImpdpOption.UserID, &ImpdpOption.Pass, &ImpdpOption.ImpPgm, &ImpdpOption.Background,
                     &ImpdpOption.LogFile},
                    QStringLiteral(" 导入方法"), {QStringLiteral("全数据库"), QStringLiteral("指定用户"), QStringLiteral("指定表")},
                    QStringLiteral("指定对象用户 "), QStringLiteral(" 指定对象表"))
{
    setObjectName(QStringLiteral("frmImpdp"));
    pagExp->setObjectName(QStringLiteral("pagImpdp"));
    txtExpFile->setObjectName(QStringLiteral("txtImpdpFile"));
    btnExpFile->setObjectName(QStringLiteral("btnImpdpFile"));
    txtExpPgm->setObjectName(QStringLiteral("txtImpdpPgm"));
    btnLogFile->hide();
    cmbImpdpDirObj = NewDirectoryBox("cmbImpdpDirObj", tabSelect);
    fileRow->insertWidget(0, Caption(QStringLiteral("目录"), cmbImpdpDirObj, tabSelect));
    fileRow->insertWidget(1, cmbImpdpDirObj);
    // The dump is the server's: browsing keeps only its name.
    disconnect(btnExpFile, nullptr, this, nullptr);
    // The disconnect just above drops every connection from the button to this window, so a click
    // runs this handler alone and not the form's own as well.
    connect(btnExpFile, &QToolButton::clicked, this, [this] { btnImpdpFileClick(); });

    // Options.
    auto* grid = new QGridLayout(pnlOptions);
    grid->addWidget(NewContentChecks(pnlOptions, QStringLiteral("同时导出的数据库对象"), QStringLiteral("制约")), 0, 0, 1, 4);
    chkDestroy = NewCheck("chkDestroy", QStringLiteral("表空间数据・文件的覆盖"), pnlOptions);
    grid->addWidget(chkDestroy, 1, 0, 1, 4);
    cmbImpdpLogDirObj = NewDirectoryBox("cmbImpdpLogDirObj", pnlOptions);
    grid->addWidget(Caption(QStringLiteral("目录对象"), cmbImpdpLogDirObj, pnlOptions), 2, 0);
    grid->addWidget(cmbImpdpLogDirObj, 2, 1, 1, 3);
    chkIgnore = NewCheck("chkIgnore", QStringLiteral("表存在时候的执行处理"), pnlOptions);
    grid->addWidget(chkIgnore, 3, 0, 1, 4);
    grpIgnore = new QGroupBox(pnlOptions);
    grpIgnore->setObjectName(QStringLiteral("rdoIgnore"));
    // The id of the checked button is the value kept in ImpdpOption.IgnoreItem and passed on as
    // TableExistsItem, so reordering the captions would change the meaning of saved settings.
    rdoIgnore = RadioGroup(grpIgnore, {QStringLiteral("跳过"), QStringLiteral("追加"), QStringLiteral("下舍入"), QStringLiteral("替代")}, 4);
    grid->addWidget(grpIgnore, 4, 0, 1, 4);
    chkInfo = NewCheck("chkInfo", QStringLiteral("表/索引信息"), pnlOptions);
    grid->addWidget(chkInfo, 5, 0, 1, 4);
    cmbImpdpInfoDirObj = NewDirectoryBox("cmbImpdpInfoDirObj", pnlOptions);
    txtIndexFile = new TzqStrEdit(pnlOptions);
    txtIndexFile->setObjectName(QStringLiteral("txtIndexFile"));
    grid->addWidget(Caption(QStringLiteral("目录"), cmbImpdpInfoDirObj, pnlOptions), 6, 0);
    grid->addWidget(cmbImpdpInfoDirObj, 6, 1);
    grid->addWidget(Caption(QStringLiteral("文件名"), txtIndexFile, pnlOptions), 6, 2);
    grid->addWidget(txtIndexFile, 6, 3);
    grid->setRowStretch(7, 1);
    if (auto* group = tabOption->findChild<QGroupBox*>(QStringLiteral("rdoUserID")))
        group->setTitle(QStringLiteral(" 连接用户ID "));
    connect(chkIgnore, &QCheckBox::toggled, this, [this] { chkIgnoreClick(); });
    connect(chkInfo, &QCheckBox::toggled, this, [this] { chkInfoClick(); });

    const TImpdpOption& o = ImpdpOption;
    // Without access to the directory objects the window opens all the same, after the error.
    Guarded([&] {
        FillDirectoryBox(cmbImpdpDirObj, o.ImpdpDirObj);
        FillDirectoryBox(cmbImpdpInfoDirObj, o.ImpdpInfoDirObj);
        FillDirectoryBox(cmbImpdpLogDirObj, o.ImpdpLogDirObj);
    });
    txtExpFile->setText(o.ImpFile);
    LoadContentChecks(o);
    chkInfo->setChecked(!o.IndexFile.isEmpty());
    // Called by hand because toggled fires only on a change: a box that was already unchecked
    // would otherwise leave the file name and its directory box enabled.
    chkInfoClick();
    txtIndexFile->setText(o.IndexFile);
    chkIgnore->setChecked(o.Ignore);
    chkDestroy->setChecked(o.Destroy);
    // button() returns null for an id the group does not have, so a saved value out of range
    // leaves the selection as it is.
    if (QAbstractButton* b = rdoIgnore->button(o.IgnoreItem))
        b->setChecked(true);
    Open(AOwner);
    // The window opens in table mode: the mode's enabling, then the saved lists.
    rdoModeClick();
    // Disabling a box keeps its check mark, and Params passes chkDestroy on without asking whether
    // it is enabled. A saved check is therefore taken off when the window opens in table mode.
    if (Mode() == 2)
        chkDestroy->setChecked(false);
    LoadLists(o.UserList, o.TableList);
    ConnectionChanged();
}

// chkIgnore must get its enabled state before chkIgnoreClick runs, because that method reads it,
// and enabling a box does not emit toggled. In mode 2 a checked chkIgnore is disabled first, and
// then the group of choices goes grey with it.
void TfrmImpdp::rdoModeClick()
{
    TzqImportForm::rdoModeClick();
    chkIgnore->setEnabled(Mode() != 2);
    chkIgnoreClick();
    chkDestroy->setEnabled(Mode() != 2);
}

void TfrmImpdp::chkIgnoreClick()
{
    grpIgnore->setEnabled(chkIgnore->isEnabled() && chkIgnore->isChecked());
}

// The empty file name doubles as the saved form of the unchecked box: StoreOptions keeps only the
// name, and the constructor derives the check from it. That is why unchecking clears the edit.
void TfrmImpdp::chkInfoClick()
{
    txtIndexFile->setEnabled(chkInfo->isChecked());
    cmbImpdpInfoDirObj->setEnabled(chkInfo->isChecked());
    if (!chkInfo->isChecked())
        txtIndexFile->clear();
}

void TfrmImpdp::chkLogClick()
{
    TzqUtilForm::chkLogClick();
    cmbImpdpLogDirObj->setEnabled(chkLog->isChecked());
}

// A cancelled dialog changes nothing. A chosen file empties both lists, since their entries were
// meant for the dump named before.
void TfrmImpdp::btnImpdpFileClick()
{
    const QString path = OpenFileDialog(this, QString(), txtExpFile->text(), QStringLiteral("导出文件(*.DMP);;所有文件(*)"));
    if (path.isEmpty())
        return;
    txtExpFile->setText(QFileInfo(path).fileName());
    lstUser->clear();
    lstTable->clear();
}

void TfrmImpdp::GetImportFilePath()
{
    try {
        if (const QString folder = DirectoryFolder(cmbImpdpDirObj->currentText()); !folder.isEmpty())
            ImpdpFilePath = folder;
    } catch (const std::exception&) {
        // No access to the dictionary view: the folder found before stays.
    }
}

// Runs the import program so that it writes the dump's DDL as an SQL file, then scans that file.
// Failures leave by exception, so a caller may go on to show the lists once this returns.
void TfrmImpdp::ReadData()
{
    GetImportFilePath();
    const QString dirObj = cmbImpdpDirObj->currentText();
    const QString file = txtExpFile->text();
    // Joined without a separator, so the folder from DirectoryFolder has to bring its trailing
    // one.
    const QString sqlFile = ImpdpFilePath + ProbeSqlFileName(file);

    // The probe logs on with the session's own connection parameters. OSAuthent is compared in
    // upper case, so "yes" counts like "YES", and an absent value means no.
    const auto p = OwnerForm()->dbsMain.Params();
    const QString connect = ProbeConnectString(p.Values(QStringLiteral("User_Name")), p.Values(QStringLiteral("Password")),
                                               p.Values(QStringLiteral("Database")), p.Values(QStringLiteral("AuthMode")),
                                               p.Values(QStringLiteral("OSAuthent")).toUpper() == QLatin1String("YES"));
    const QString program = CheckedProgram();
    TRunResult result;
    {
        // The logon goes into the parameter file, and the command line carries just the file's
        // name. The block ends the file object's life right after the run, before the result is
        // judged, while result is declared outside to outlive it.
        TPrivateParFile parFile(UtilQuotedUserID(connect), ProbeParamLines(dirObj, file));
        txtLog->clear();
        result = RunToMemo(program, {QStringLiteral("PARFILE=") + parFile.FileName()}, txtLog, TRunOptions());
    }
    // The log page comes to the front because it holds the program's own messages. The error adds
    // the reason on a second line, or leaves that line out when there is none.
    if (!ProbeRan(result)) {
        ShowLogPage();
        const QString why = result ? RunEndText(result) : result.Error;
        throw EzqError(program + QStringLiteral(" 的执行失败。") + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why));
    }
    TSqlFileContent found;
    try {
        const bool complete = RunScan(
            [&] {
                found = ScanProbeSqlFile(sqlFile, [] { return EscPressed(); });
                return found.Complete;
            },
            QStringLiteral("SQL 文件的读取被中断，一览只显示已读取的部分。"));
        // The lists are replaced after an interrupted scan too, so the picker can show the part
        // that was read. A scan that throws never gets here and leaves the earlier lists alone.
        // FImpdpBack and FImpdpBackDirObj change only after a complete scan.
        FUserList = found.Users;
        FTableList = found.Tables;
        if (complete) {
            FImpdpBack = ImpdpFilePath + file;
            FImpdpBackDirObj = dirObj;
        }
    } catch (...) {
        // The program's messages tell why it wrote no file.
        ShowLogPage();
        throw;
    }
    txtLog->clear();
    // Only a complete scan can say that the dump has no tables; an interrupted one may have
    // stopped before the first.
    if (found.Complete && found.Tables.isEmpty())
        MsgBox(QStringLiteral("SQL 文件 [ %1 ] 中没有找到 CREATE TABLE 语句。").arg(QDir::toNativeSeparators(sqlFile)),
               MB_ICONINFORMATION);
}

void TfrmImpdp::btnListClick()
{
    if (Mode() != 1 && Mode() != 2)
        return;
    // Both comparisons are needed. ImpdpFilePath is looked up only inside ReadData, so after
    // switching from directory object A to B with the same file name the path still matches, and
    // only the object's name shows that a new probe is due.
    const bool probed = ImpdpFilePath + txtExpFile->text() == FImpdpBack && cmbImpdpDirObj->currentText() == FImpdpBackDirObj;
    if (!probed) {
        CheckedProgram(); // before the question
        if (MsgBox(QStringLiteral("输出全DB的时候、根据Dump文件的大小\r\n列表显示可能需要数分～数十分的时间。可以吗？"),
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
        ReadData();
    }
    TfrmImpdpList::ShowWindow(this);
}

TImpdpParams TfrmImpdp::Params() const
{
    TImpdpParams p;
    p.Mode = Mode();
    p.Mapping = ListLines(lstUser);
    p.Tables = ListLines(lstTable);
    p.DirObj = cmbImpdpDirObj->currentText();
    p.File = txtExpFile->text();
    p.Log = chkLog->isChecked();
    p.LogDirObj = cmbImpdpLogDirObj->currentText();
    p.LogFile = txtLogFile->text();
    p.Grants = chkGrants->isChecked();
    p.Indexes = chkIndexes->isChecked();
    p.Rows = chkRows->isChecked();
    p.Constraints = chkConstraints->isChecked();
    p.InfoDirObj = cmbImpdpInfoDirObj->currentText();
    p.IndexFile = txtIndexFile->text();
    // Table mode disables chkIgnore but keeps its check, so both states are asked and the choice
    // stays out of the parameters there.
    p.TableExists = chkIgnore->isChecked() && chkIgnore->isEnabled();
    // checkedId is -1 when no button is checked; max turns that into 0, the first choice, and lets
    // 2 stay 2.
    p.TableExistsItem = std::max(0, rdoIgnore->checkedId());
    p.ReuseDatafiles = chkDestroy->isChecked();
    return p;
}

QStringList TfrmImpdp::ParamLines() const
{
    return ImpdpParamLines(Params());
}

void TfrmImpdp::StoreOptions()
{
    TImpdpOption& o = ImpdpOption;
    o.ImpdpDirObj = cmbImpdpDirObj->currentText();
    o.ImpFile = txtExpFile->text();
    StoreContentChecks(o);
    o.ImpdpInfoDirObj = cmbImpdpInfoDirObj->currentText().trimmed();
    o.IndexFile = txtIndexFile->text();
    // Saved from the check alone, unlike in Params, so a run in table mode does not lose the
    // setting for the other modes.
    o.Ignore = chkIgnore->isChecked();
    o.IgnoreItem = std::max(0, rdoIgnore->checkedId());
    o.Destroy = chkDestroy->isChecked();
    o.ImpdpLogDirObj = cmbImpdpLogDirObj->currentText().trimmed();
    StoreLists(o.UserList, o.TableList);
}

#include "moc_fimpdp.cpp"
