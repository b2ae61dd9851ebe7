/*
 * Prepares an import from a dump file and offers the dump's contents for picking. btnListClick()
 * has ReadData() scan the file into FScan when its name differs from the last one scanned to the
 * end, then opens the list window on this form. The chosen users and tables stand in lstUser and
 * lstTable, from where Params() takes them for the parameter lines. The settings come from the
 * global ImpOption in the constructor and return to it in StoreOptions().
 */
#include "datamove/fimp.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqmainframe.h"
#include "app/zqstsbar.h"
#include "controls/zqstdctl.h"
#include "controls/zqtoolbar.h"
#include "core/zqoption.h"
#include "datamove/fimplist.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// What makes the shared utility form an import form. The caption prefix is written out again in
// ShowWindow(), which searches by it, so both have to stay equal.
TUtilMember ImportMember()
{
    TUtilMember m;
    m.CaptionPrefix = QStringLiteral("导入 - ");
    m.Icon = 8;
    m.SettingsKey = QStringLiteral("\\GUI\\IMP");
    m.ParamFile = QStringLiteral("Imp.PRM");
    m.Programs = {QStringLiteral("bin/imp"), QStringLiteral("bin/imp80"), QStringLiteral("bin/imp73")};
    m.TrimUserID = true;
    m.Confirm = QStringLiteral("现在开始导入，请确认。");
    m.Background = QStringLiteral("已经开始导入。\r\n请在Session信息画面中确认结束。");
    m.Finished = QStringLiteral("已完成导入。");
    m.FailedSuffix = QStringLiteral("执行失败了。");
    m.FileCaption = QStringLiteral("目录");
    m.FileFilter = QStringLiteral("导出文件(*.DMP)");
    // The dump is an input here, so its file is picked for opening, not for saving.
    m.SaveDialog = false;
    return m;
}

} // namespace

// Returns null without a session, and the window already open for the session if there is one.
// Unlike the export windows it takes no mode or entries from the caller.
TfrmImp* TfrmImp::ShowWindow(TzqSession* AOwner)
{
    if (!AOwner)
        return nullptr;
    if (auto* open = frmMain->FindWindow<TfrmImp>(QStringLiteral("导入 - ") + AOwner->DisplayText(), true, AOwner))
        return open;
    return new TfrmImp(AOwner);
}

// The three captions stand for the modes 0 whole database, 1 users and 2 tables; btnListClick()
// relies on 1 and 2. The ImpOption fields whose addresses go to the base class are left out of
// StoreOptions().
TfrmImp::TfrmImp(TzqSession* AOwner)
    : TzqImportForm(AOwner, ImportMember(),
                    {&ImpOption.UserID, &ImpOption.Pass, &ImpOption.ImpPgm, &ImpOption.Background, &ImpOption.LogFile},
                    QStringLiteral("导入方法"), {QStringLiteral("全数据库"), QStringLiteral("用户指定"), QStringLiteral("表指定")},
                    QStringLiteral("指定对象用户"), QStringLiteral("指定对象表 "))
{
    setObjectName(QStringLiteral("frmImp"));
    pagExp->setObjectName(QStringLiteral("pagImp"));
    txtExpFile->setObjectName(QStringLiteral("txtImpFile"));
    btnExpFile->setObjectName(QStringLiteral("btnImpFile"));
    txtExpPgm->setObjectName(QStringLiteral("txtImpPgm"));

    // Options.
    auto* grid = new QGridLayout(pnlOptions);
    NewObjectOptions(grid, QStringLiteral("Buffer长度(字节)"), QStringLiteral("记录长度(字节)"),
                     QStringLiteral("同时导入的数据库对象"), QStringLiteral("制约"));
    auto* grpIncType = new QGroupBox(QStringLiteral("增量导入的种类"), pnlOptions);
    grpIncType->setObjectName(QStringLiteral("rdoIncType"));
    rdoIncType = RadioGroup(grpIncType, {QStringLiteral("无"), QStringLiteral("恢复"), QStringLiteral("系统")}, 3);
    txtIndexFile = new TzqStrEdit(pnlOptions);
    txtIndexFile->setObjectName(QStringLiteral("txtIndexFile"));
    auto* btnIndexFile = new QToolButton(pnlOptions);
    btnIndexFile->setObjectName(QStringLiteral("btnIndexFile"));
    btnIndexFile->setText(QStringLiteral("..."));
    chkIgnore = NewCheck("chkIgnore", QStringLiteral("创建时忽略错误"), pnlOptions);
    chkCommit = NewCheck("chkCommit", QStringLiteral("插入数组后提交"), pnlOptions);
    chkDestroy = NewCheck("chkDestroy", QStringLiteral("覆盖表空间的数据文件"), pnlOptions);
    // The groups and check boxes span three columns because the index file row is made of a label,
    // a box and a button.
    grid->addWidget(grpIncType, 3, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("表/索引信息"), pnlOptions), 4, 0);
    grid->addWidget(txtIndexFile, 4, 1);
    grid->addWidget(btnIndexFile, 4, 2);
    grid->addWidget(chkIgnore, 5, 0, 1, 3);
    grid->addWidget(chkCommit, 6, 0, 1, 3);
    grid->addWidget(chkDestroy, 7, 0, 1, 3);
    grid->setRowStretch(8, 1);
    if (auto* group = tabOption->findChild<QGroupBox*>(QStringLiteral("rdoUserID")))
        group->setTitle(QStringLiteral(" 连接用户ID "));

    const TImpOption& o = ImpOption;
    txtExpFile->setText(o.ImpFile);
    LoadObjectOptions(o);
    // A stored number without a button gives null and leaves the group as it is.
    if (QAbstractButton* b = rdoIncType->button(o.IncType))
        b->setChecked(true);
    txtIndexFile->setText(o.IndexFile);
    chkIgnore->setChecked(o.Ignore);
    chkCommit->setChecked(o.Commit);
    chkDestroy->setChecked(o.Destroy);

    // A save dialog, because the import program writes this file. An empty path means the dialog
    // was cancelled, and the name in the box then stays.
    connect(btnIndexFile, &QToolButton::clicked, this, [this] {
        const QString path = SaveFileDialog(this, QString(), txtIndexFile->text(), QStringLiteral("SQL文件(*.sql);;所有文件(*)"));
        if (!path.isEmpty())
            txtIndexFile->setText(path);
    });

    Open(AOwner);
    // Called by hand to bring the page in line with the mode. It has to run before LoadLists(), or
    // it would empty the users and tables just restored.
    rdoModeClick();
    // The stored lists come back after the scope's emptying.
    LoadLists(o.UserList, o.TableList);
    ConnectionChanged();
}

// The name is copied before the scan, so FImpBack records the file that was really read even if
// the box changes meanwhile.
void TfrmImp::ReadData()
{
    const QString file = txtExpFile->text();
    const bool complete = RunScan(
        [&] {
            // The scan asks this function whether to stop. FScan is replaced even then, so the
            // list window can show the part that was read.
            FScan = ScanExportDump(file, [] { return EscPressed(); });
            return FScan.Complete;
        },
        QStringLiteral("导出文件的读取被中断，一览只显示已读取的部分。"));
    // Only a complete scan is remembered. If reading a.dmp is broken off, FImpBack does not become
    // a.dmp, and the next click with that name reads the file again; after a full scan the click
    // opens the list at once.
    if (complete)
        FImpBack = file;
}

// A whole database import has nothing to pick, so mode 0 and an unset mode return at once. The
// list window opens after a broken-off scan too.
void TfrmImp::btnListClick()
{
    if (Mode() != 1 && Mode() != 2)
        return;
    // The comparison is by name alone, which spares a second scan of a large dump.
    if (txtExpFile->text() != FImpBack)
        ReadData();
    TfrmImpList::ShowWindow(this);
}

// Both lists are handed over whatever the mode is; the mode travels with them in Mode.
TImpParams TfrmImp::Params() const
{
    TImpParams p;
    p.Mode = Mode();
    p.Mapping = ListLines(lstUser);
    p.Tables = ListLines(lstTable);
    p.File = txtExpFile->text();
    p.Log = chkLog->isChecked();
    p.LogFile = txtLogFile->text();
    p.BufSize = txtBufSize->ValueInt();
    p.RecSize = txtRecSize->ValueInt();
    p.Grants = chkGrants->isChecked();
    p.Indexes = chkIndexes->isChecked();
    p.Rows = chkRows->isChecked();
    p.Constraints = chkConstraints->isChecked();
    // No checked button gives -1, which becomes 0.
    p.IncType = std::max(0, rdoIncType->checkedId());
    p.IndexFile = txtIndexFile->text();
    p.Ignore = chkIgnore->isChecked();
    p.Commit = chkCommit->isChecked();
    p.Destroy = chkDestroy->isChecked();
    return p;
}

QStringList TfrmImp::ParamLines() const
{
    return ImpParamLines(Params());
}

// The two lists are stored as well, so that LoadLists() in the constructor can restore them in the
// next window.
void TfrmImp::StoreOptions()
{
    TImpOption& o = ImpOption;
    o.ImpFile = txtExpFile->text();
    StoreObjectOptions(o);
    o.IncType = std::max(0, rdoIncType->checkedId());
    o.IndexFile = txtIndexFile->text();
    o.Ignore = chkIgnore->isChecked();
    o.Commit = chkCommit->isChecked();
    o.Destroy = chkDestroy->isChecked();
    StoreLists(o.UserList, o.TableList);
}

#include "moc_fimp.cpp"
