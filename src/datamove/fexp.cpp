/*
 * Gathers the settings of a dump export in one window and turns them into the parameter lines for
 * the external export program. The constructor fills the controls from the global ExpOption;
 * Params() reads the controls into one TExpParams and ParamLines() formats it. StoreOptions()
 * takes the way back, from the controls to ExpOption. A new setting therefore needs its line in
 * the constructor, in Params() and in StoreOptions(), or it is lost on one of these paths.
 */
#include "datamove/fexp.h"

#include "app/zqdialogs.h"
#include "app/zqmainframe.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"
#include "datamove/zqutilrun.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// What makes the shared utility form an export form. ShowWindow() looks for an open window with
// the same caption prefix written out a second time, so the two literals have to change together.
TUtilMember ExportMember()
{
    TUtilMember m;
    m.CaptionPrefix = QStringLiteral("导出 - ");
    m.Icon = 7;
    m.SettingsKey = QStringLiteral("\\GUI\\EXPORT");
    m.FixedWidth = 846;
    m.ParamFile = QStringLiteral("EXP.PRM");
    m.Programs = {QStringLiteral("bin/exp"), QStringLiteral("bin/exp80"), QStringLiteral("bin/exp73")};
    m.Confirm = QStringLiteral("现在开始导出。请确认。");
    m.Background = QStringLiteral("已经开始导出。\r\n请在Session信息画面中确认结束。");
    m.Finished = QStringLiteral("已完成导出。");
    m.FailedSuffix = QStringLiteral(" 的执行失败。");
    m.FileCaption = QStringLiteral("文件名");
    m.FileFilter = QStringLiteral("导出文件(*.DMP)");
    return m;
}

} // namespace

// Returns null without a session. Mode and Item take effect on a new window only; one that is
// already open is returned as it stands.
TfrmExp* TfrmExp::ShowWindow(TzqSession* AOwner, int Mode, const QString& Item)
{
    if (!AOwner)
        return nullptr;
    if (auto* open = frmMain->FindWindow<TfrmExp>(QStringLiteral("导出 - ") + AOwner->DisplayText(), true, AOwner))
        return open;
    auto* w = new TfrmExp(AOwner);
    // Item names users, tables or tablespaces depending on the mode, so the mode is set before the
    // entries are chosen.
    w->SetMode(Mode);
    w->Preselect(Item);
    return w;
}

// The base class receives the addresses of five ExpOption fields, not their values, so
// StoreOptions() does not write those five. The base is built first, which is why grpMode,
// pnlOptions and the file box can be used here at once.
TfrmExp::TfrmExp(TzqSession* AOwner)
    : TzqUtilForm(AOwner, ExportMember(),
                  {&ExpOption.UserID, &ExpOption.Pass, &ExpOption.ExpPgm, &ExpOption.Background, &ExpOption.LogFile}, true)
{
    setObjectName(QStringLiteral("frmExp"));
    grpMode->setTitle(QStringLiteral("导出方法"));
    // The order of the captions carries the mode numbers: 0 whole database, 1 users, 2 tables, 3
    // tablespaces. Validate() tests 1 and 2 as bare numbers.
    RadioGroup(grpMode,
               {QStringLiteral("全数据库"), QStringLiteral("用户指定"), QStringLiteral("表指定"), QStringLiteral("表空间指定")}, 4,
               rdoMode);

    auto* grid = new QGridLayout(pnlOptions);
    NewObjectOptions(grid, QStringLiteral("Buffer长度（字节）"), QStringLiteral("记录长度（字节）"),
                     QStringLiteral("同时导出的数据库对象 "), QStringLiteral("制約"));
    auto* grpIncType = new QGroupBox(QStringLiteral("增量导出的种类 "), pnlOptions);
    grpIncType->setObjectName(QStringLiteral("rdoIncType"));
    rdoIncType = RadioGroup(grpIncType, {QStringLiteral("无"), QStringLiteral("完全"), QStringLiteral("累计"), QStringLiteral("增量")}, 4);
    chkRecord = NewCheck("chkRecord", QStringLiteral("结果存入数据库"), pnlOptions);
    auto* grpStatics = new QGroupBox(QStringLiteral("对象的分析"), pnlOptions);
    grpStatics->setObjectName(QStringLiteral("rdoStatics"));
    rdoStatics = RadioGroup(grpStatics, {QStringLiteral("无"), QStringLiteral("估计"), QStringLiteral("完全")}, 3);
    chkCompress = NewCheck("chkCompress", QStringLiteral("扩展空间压缩"), pnlOptions);
    chkConsistent = NewCheck("chkConsistent", QStringLiteral("表的制约"), pnlOptions);

    // The rows start at 3 to leave 0 to 2 to the shared object options.
    grid->addWidget(grpIncType, 3, 0, 1, 2);
    grid->addWidget(chkRecord, 4, 0, 1, 2);
    grid->addWidget(grpStatics, 5, 0, 1, 2);
    grid->addWidget(chkCompress, 6, 0, 1, 2);
    grid->addWidget(chkConsistent, 7, 0, 1, 2);
    // The empty row 8 takes the spare height, so the groups above stay together at the top.
    grid->setRowStretch(8, 1);

    const TExpOption& o = ExpOption;
    txtExpFile->setText(o.ExpFile);
    LoadObjectOptions(o);
    chkCompress->setChecked(o.Compress);
    // button() gives null for a number that has no button, so a stored value out of range changes
    // nothing here instead of crashing.
    if (QAbstractButton* b = rdoIncType->button(o.IncType))
        b->setChecked(true);
    chkRecord->setChecked(o.Records);
    chkConsistent->setChecked(o.Consistent);
    if (QAbstractButton* b = rdoStatics->button(o.Statics))
        b->setChecked(true);
    Open(AOwner);
}

QString TfrmExp::CandidateQuery(int mode) const
{
    return ExportCandidateQuery(mode);
}

TExpParams TfrmExp::Params() const
{
    TExpParams p;
    p.Mode = Mode();
    p.Items = Chosen();
    p.File = txtExpFile->text();
    p.Log = chkLog->isChecked();
    p.LogFile = txtLogFile->text();
    p.BufSize = txtBufSize->ValueInt();
    p.RecSize = txtRecSize->ValueInt();
    p.Compress = chkCompress->isChecked();
    p.Grants = chkGrants->isChecked();
    p.Indexes = chkIndexes->isChecked();
    p.Rows = chkRows->isChecked();
    p.Constraints = chkConstraints->isChecked();
    // checkedId() is -1 while no button is checked; max(0, -1) makes that 0. Mode is passed on
    // without this clamp, since Validate() needs the negative value to see that no mode was
    // chosen.
    p.IncType = std::max(0, rdoIncType->checkedId());
    p.Record = chkRecord->isChecked();
    p.Consistent = chkConsistent->isChecked();
    p.Statics = std::max(0, rdoStatics->checkedId());
    return p;
}

QStringList TfrmExp::ParamLines() const
{
    return ExpParamLines(Params());
}

// The checks on the controls and folders come before the question, so the user confirms only input
// that has passed them. The overwrite question comes last.
void TfrmExp::Validate()
{
    if (Mode() < 0)
        RefuseInput(rdoMode->buttons().first(), QStringLiteral("请选择导出方法。"));
    if (txtExpFile->text().trimmed().isEmpty())
        RefuseInput(txtExpFile, QStringLiteral("请指定输出文件的文件名。"));
    if ((Mode() == 1 || Mode() == 2) && lstSelect->count() == 0)
        RefuseInput(txtExpFile, QStringLiteral("请选择对象目标。"));
    // A name of blanks would be stored as no log at all: refused like an empty one.
    if (chkLog->isChecked() && txtLogFile->text().trimmed().isEmpty())
        RefuseInput(txtLogFile, QStringLiteral("请输入输出文件名。"));
    RefuseMissingFolder(txtExpFile);
    // A name left over in the log box does not block the export while logging is off.
    if (chkLog->isChecked())
        RefuseMissingFolder(txtLogFile);
    // The second button is the default, so pressing Enter by reflex answers no.
    if (MsgBox(QStringLiteral("现在开始导出。请确认。"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        Abort();
    // The file the program writes: a name alone lands in the working folder it inherits.
    if (QFileInfo::exists(UtilFilePath(QStringLiteral("FILE"), txtExpFile->text()))
        && MsgBox(QStringLiteral("指定的文件已存在，覆盖保存吗？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        // The file box is on the selection page, which may be hidden behind another one; it is
        // brought forward so that the focus is visible.
        pagExp->setCurrentWidget(tabSelect);
        txtExpFile->setFocus();
        Abort();
    }
}

// Counterpart of the loading in the constructor. The check box chkRecord goes to Records here but
// to Record in Params().
void TfrmExp::StoreOptions()
{
    TExpOption& o = ExpOption;
    o.ExpFile = txtExpFile->text();
    StoreObjectOptions(o);
    o.Compress = chkCompress->isChecked();
    o.IncType = std::max(0, rdoIncType->checkedId());
    o.Records = chkRecord->isChecked();
    o.Consistent = chkConsistent->isChecked();
    o.Statics = std::max(0, rdoStatics->checkedId());
}

#include "moc_fexp.cpp"
