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
    m.SaveDialog = false;
    return m;
}

QPushButton* Button(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

void DeleteSelected(QListWidget* list)
{
    for (int i = list->count() - 1; i >= 0; --i)
        if (list->item(i)->isSelected())
            delete list->takeItem(i);
}

} // namespace

TfrmImp* TfrmImp::ShowWindow(TzqSession* AOwner)
{
    if (!AOwner)
        return nullptr;
    if (auto* open = frmMain->FindWindow<TfrmImp>(QStringLiteral("导入 - ") + ConnectionCaption(AOwner), true))
        return open;
    return new TfrmImp(AOwner);
}

TfrmImp::TfrmImp(TzqSession* AOwner)
    : TzqUtilForm(AOwner, ImportMember(),
                  {&ImpOption.UserID, &ImpOption.Pass, &ImpOption.ImpPgm, &ImpOption.Background, &ImpOption.LogFile}, false)
{
    setObjectName(QStringLiteral("frmImp"));
    pagExp->setObjectName(QStringLiteral("pagImp"));
    txtExpFile->setObjectName(QStringLiteral("txtImpFile"));
    btnExpFile->setObjectName(QStringLiteral("btnImpFile"));
    txtExpPgm->setObjectName(QStringLiteral("txtImpPgm"));
    grpMode->setTitle(QStringLiteral("导入方法"));
    RadioGroup(grpMode, {QStringLiteral("全数据库"), QStringLiteral("用户指定"), QStringLiteral("表指定")}, 3, rdoMode);
    rdoMode->button(2)->setChecked(true);
    btnList = new QAction(QStringLiteral("一览"), this);
    btnList->setObjectName(QStringLiteral("btnList"));
    auto* listButton = new QToolButton(tabSelect);
    listButton->setDefaultAction(btnList);
    fileRow->addWidget(listButton);

    // Users: the mapping of source users to target users.
    grpUser = new QGroupBox(QStringLiteral("指定对象用户"), pnlSelect);
    grpUser->setObjectName(QStringLiteral("grpUser"));
    txtFromUser = new TzqStrEdit(grpUser);
    txtFromUser->setObjectName(QStringLiteral("txtFromUser"));
    txtFromUser->SetCharCase(ecUpperCase);
    cmbToUser = new TzqComboBox(grpUser);
    cmbToUser->setObjectName(QStringLiteral("cmbToUser"));
    cmbToUser->SetCharCase(ecUpperCase);
    cmbToUser->setMaxVisibleItems(20);
    QPushButton* btnAddUser = Button("btnAddUser", QStringLiteral("追加"), grpUser);
    QPushButton* btnDelUser = Button("btnDelUser", QStringLiteral("取消"), grpUser);
    lstUser = new QListWidget(grpUser);
    lstUser->setObjectName(QStringLiteral("lstUser"));
    lstUser->setSortingEnabled(true);
    lstUser->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QFont fixed = lstUser->font();
    fixed.setStyleHint(QFont::Monospace);
    fixed.setFamily(QStringLiteral("Monospace"));
    lstUser->setFont(fixed);
    auto* userRow = new QHBoxLayout;
    userRow->addWidget(txtFromUser, 1);
    userRow->addWidget(new QLabel(QStringLiteral("→"), grpUser));
    userRow->addWidget(cmbToUser, 1);
    userRow->addWidget(btnAddUser);
    userRow->addWidget(btnDelUser);
    auto* userLayout = new QVBoxLayout(grpUser);
    userLayout->addLayout(userRow);
    userLayout->addWidget(lstUser, 1);

    // Tables.
    grpTable = new QGroupBox(QStringLiteral("指定对象表 "), pnlSelect);
    grpTable->setObjectName(QStringLiteral("grpTable"));
    txtFromTable = new QPlainTextEdit(grpTable);
    txtFromTable->setObjectName(QStringLiteral("txtFromTable"));
    txtFromTable->setTabChangesFocus(true);
    txtFromTable->setFixedHeight(txtFromTable->fontMetrics().lineSpacing() * 2 + 10);
    QPushButton* btnAddTable = Button("btnAddTable", QStringLiteral("追加"), grpTable);
    QPushButton* btnDelTable = Button("btnDelTable", QStringLiteral("取消"), grpTable);
    lstTable = new QListWidget(grpTable);
    lstTable->setObjectName(QStringLiteral("lstTable"));
    lstTable->setSortingEnabled(true);
    lstTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* tableRow = new QHBoxLayout;
    tableRow->addWidget(txtFromTable, 1);
    tableRow->addWidget(btnAddTable);
    tableRow->addWidget(btnDelTable);
    auto* tableLayout = new QVBoxLayout(grpTable);
    tableLayout->addLayout(tableRow);
    tableLayout->addWidget(lstTable, 1);
    auto* selectLayout = new QHBoxLayout(pnlSelect);
    selectLayout->setContentsMargins(0, 0, 0, 0);
    selectLayout->addWidget(grpUser, 1);
    selectLayout->addWidget(grpTable, 1);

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
    if (QAbstractButton* b = rdoIncType->button(o.IncType))
        b->setChecked(true);
    txtIndexFile->setText(o.IndexFile);
    chkIgnore->setChecked(o.Ignore);
    chkCommit->setChecked(o.Commit);
    chkDestroy->setChecked(o.Destroy);

    const auto guarded = [this](void (TfrmImp::*f)()) { return [this, f] { Guarded([this, f] { (this->*f)(); }); }; };
    connect(btnList, &QAction::triggered, this, guarded(&TfrmImp::btnListClick));
    connect(btnAddUser, &QPushButton::clicked, this, guarded(&TfrmImp::btnAddUserClick));
    connect(btnDelUser, &QPushButton::clicked, this, guarded(&TfrmImp::btnDelUserClick));
    connect(cmbToUser, &QComboBox::activated, this, guarded(&TfrmImp::cmbToUserChange));
    connect(lstUser, &QListWidget::itemClicked, this, guarded(&TfrmImp::lstUserClick));
    connect(btnAddTable, &QPushButton::clicked, this, guarded(&TfrmImp::btnAddTableClick));
    connect(btnDelTable, &QPushButton::clicked, this, guarded(&TfrmImp::btnDelTableClick));
    connect(txtExpFile, &QLineEdit::textChanged, this, [this] {
        lstUser->clear();
        lstTable->clear();
    });
    connect(btnIndexFile, &QToolButton::clicked, this, [this] {
        const QString path = SaveFileDialog(this, QString(), txtIndexFile->text(), QStringLiteral("SQL文件(*.sql);;所有文件(*)"));
        if (!path.isEmpty())
            txtIndexFile->setText(path);
    });

    Open(AOwner);
    rdoModeClick();
    // The stored lists come back after the scope's emptying.
    lstUser->addItems(o.UserList.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    lstTable->addItems(o.TableList.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    ConnectionChanged();
}

void TfrmImp::ConnectionChanged()
{
    QStringList users;
    OwnerForm()->GetUser(users, true);
    cmbToUser->clear();
    cmbToUser->addItems(users);
    cmbToUser->setCurrentIndex(-1);
}

void TfrmImp::rdoModeClick()
{
    lstUser->clear();
    lstTable->clear();
    grpUser->setVisible(Mode() == 1 || Mode() == 2);
    grpTable->setVisible(Mode() == 2);
    btnList->setEnabled(Mode() == 1 || Mode() == 2);
}

void TfrmImp::PutMapping(const QString& line, bool addWhenMissing)
{
    const QString source = MappingSource(line);
    for (int i = 0; i < lstUser->count(); ++i)
        if (MappingSource(lstUser->item(i)->text()) == source) {
            lstUser->item(i)->setText(line);
            lstUser->sortItems();
            return;
        }
    if (addWhenMissing)
        lstUser->addItem(line);
}

void TfrmImp::btnAddUserClick()
{
    if (txtFromUser->text().trimmed().isEmpty())
        RefuseInput(txtFromUser, QStringLiteral("请指定用户名。"));
    PutMapping(MappingLine(txtFromUser->text(), cmbToUser->currentText()), true);
}

void TfrmImp::cmbToUserChange()
{
    if (!txtFromUser->text().trimmed().isEmpty())
        PutMapping(MappingLine(txtFromUser->text(), cmbToUser->currentText()), false);
}

void TfrmImp::lstUserClick()
{
    const QListWidgetItem* item = lstUser->currentItem();
    if (!item)
        return;
    txtFromUser->setText(MappingSource(item->text()));
    cmbToUser->setCurrentIndex(cmbToUser->findText(MappingTarget(item->text()), Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

void TfrmImp::btnDelUserClick()
{
    DeleteSelected(lstUser);
}

void TfrmImp::btnAddTableClick()
{
    const QString text = txtFromTable->toPlainText();
    if (text.trimmed().isEmpty())
        RefuseInput(txtFromTable, QStringLiteral("请指定表的名字。"));
    for (int i = 0; i < lstTable->count(); ++i)
        if (lstTable->item(i)->text().trimmed() == text.trimmed())
            return;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lstTable->addItem(line);
}

void TfrmImp::btnDelTableClick()
{
    DeleteSelected(lstTable);
}

void TfrmImp::ReadData()
{
    const QString file = txtExpFile->text();
    TWaitCursor wait;
    frmMain->SetLoopMessage(0, 0);
    TDumpContent found;
    try {
        found = ScanExportDump(file, [] { return EscPressed(); });
    } catch (...) {
        frmMain->SetDefMessage();
        throw;
    }
    frmMain->SetDefMessage();
    FScan = found;
    if (found.Complete)
        FImpBack = file;
    else
        frmMain->SetStatusText(this, QStringLiteral("导出文件的读取被中断，一览只显示已读取的部分。"));
}

void TfrmImp::btnListClick()
{
    if (Mode() != 1 && Mode() != 2)
        return;
    if (txtExpFile->text() != FImpBack)
        ReadData();
    TfrmImpList::ShowWindow(this);
}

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

void TfrmImp::Validate()
{
    if (Mode() < 0)
        RefuseInput(rdoMode->buttons().first(), QStringLiteral("请选择导入方法。"));
    if (txtExpFile->text().trimmed().isEmpty())
        RefuseInput(txtExpFile, QStringLiteral("请指定输入文件的文件名。"));
    if ((Mode() == 1 || Mode() == 2) && lstUser->count() == 0)
        RefuseInput(lstUser, QStringLiteral("请选择目标用户。"));
    if (Mode() == 2 && lstTable->count() == 0)
        RefuseInput(lstTable, QStringLiteral("请选择目标表。"));
    // A name of blanks would be stored as no log at all: refused like an empty one.
    if (chkLog->isChecked() && txtLogFile->text().trimmed().isEmpty())
        RefuseInput(txtLogFile, QStringLiteral("请输入日志导出目录。"));
    if (MsgBox(QStringLiteral("现在开始导入，请确认。"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        Abort();
}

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
    QString users, tables;
    for (const QString& line : ListLines(lstUser))
        users += line + QStringLiteral("\r\n");
    for (const QString& line : ListLines(lstTable))
        tables += line + QStringLiteral("\r\n");
    o.UserList = users;
    o.TableList = tables;
}
