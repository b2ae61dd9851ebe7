/*
 * Edits the shared ScriptOption record in a modal dialog, either for a session about to write
 * scripts or, with a null OwnerForm, for the options alone. Both ShowWindow overloads build the
 * dialog on the stack, fill it with LoadControls, run it and call StoreControls only after
 * acceptance. Cancelling therefore leaves the record as it was, apart from the name table, which
 * btnNameTableClick stores at once. The click handlers keep dependent controls enabled or
 * disabled, and btnOkClick checks the input before it accepts.
 */
#include "tools/fsoption.h"

#include "app/zqmainframe.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "controls/zqstdctl.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "frames/zqobjform.h"
#include "objects/fnametbl.h"
#include "app/zqsession.h"
#include "objects/zqscriptout.h"
#include "tools/foption.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

TzqCheckBox* Check(const char* name, const QString& caption, QWidget* parent)
{
    auto* box = new TzqCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QPushButton* Button(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

bool TfrmScriptOption::ShowWindow(TzqSession* AOwner, QString& ScriptPath, QString& NameTable)
{
    TfrmScriptOption dialog(AOwner, AOwner->DialogParent());
    dialog.setWindowTitle(QStringLiteral("脚本输出"));
    dialog.btnOk->setText(QStringLiteral("开始"));
    dialog.LoadControls();
    if (ExecDialog(&dialog) != QDialog::Accepted)
        return false;
    dialog.StoreControls();
    // Read after StoreControls, which may have added the trailing slash to txtDir. On cancel
    // neither output argument is touched.
    ScriptPath = dialog.txtDir->text();
    NameTable = dialog.cmbNameTable->currentText();
    return true;
}

bool TfrmScriptOption::ShowWindow()
{
    TfrmScriptOption dialog(nullptr, frmMain);
    dialog.setWindowTitle(QStringLiteral("脚本输出选项"));
    dialog.btnOk->setText(QStringLiteral("OK"));
    dialog.LoadControls();
    // This comes after LoadControls, whose handlers set the enabled state of the same controls.
    // Those handlers also test OwnerForm, so clearing chkOneScript later does not bring the name
    // table back.
    dialog.lblNameTable->setEnabled(false);
    dialog.cmbNameTable->setEnabled(false);
    dialog.btnNameTable->setEnabled(false);
    if (ExecDialog(&dialog) != QDialog::Accepted)
        return false;
    dialog.StoreControls();
    return true;
}

TfrmScriptOption::TfrmScriptOption(TzqSession* AOwner, QWidget* parent) : QDialog(parent), OwnerForm(AOwner)
{
    setObjectName(QStringLiteral("frmScriptOption"));
    SetHelpContext(this, 20300);
    // Added to the flags already there, since setWindowFlags replaces the whole set and would
    // otherwise drop the dialog's own.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);

    chkOneScript = Check("chkOneScript", QStringLiteral("将同时输出的脚本汇总在一起"), this);
    chkDir = Check("chkDir", QStringLiteral("创建与类型相应的子文件夹"), this);
    lblDir = new QLabel(QStringLiteral("目录"), this);
    txtDir = new TzqStrEdit(this);
    txtDir->setObjectName(QStringLiteral("txtDir"));
    lblDir->setBuddy(txtDir);
    btnDialog = Button("btnDialog", QStringLiteral("..."), this);
    // The width follows the font: four dots plus 16 pixels, which leaves room around the three-dot
    // caption.
    btnDialog->setFixedWidth(btnDialog->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    chkSameName = Check("chkSameName", QStringLiteral("已经存在相同文件时覆盖"), this);
    lblNameTable = new QLabel(QStringLiteral("名称表"), this);
    cmbNameTable = new TzqComboBox(this);
    cmbNameTable->setObjectName(QStringLiteral("cmbNameTable"));
    cmbNameTable->setEditable(true);
    cmbNameTable->SetCharCase(ecUpperCase);
    lblNameTable->setBuddy(cmbNameTable);
    btnNameTable = Button("btnNameTable", QStringLiteral("设置"), this);

    // The position of an entry is what ScriptOption.Owner holds, 0 for the first and 3 for the
    // last. Reordering the list would change the meaning of a stored value; the same goes for
    // rdoInsert with InsertMode and rdoGrant with GrantMode.
    rdoOwner = new TzqRadioGroup(QStringLiteral("输出SCHEMA名"),
                                 {QStringLiteral("总是输出"), QStringLiteral("登录用户与Schema不同时输出"),
                                  QStringLiteral("对象所有者与Schema不同时输出"), QStringLiteral("不输出")},
                                 this);
    rdoOwner->setObjectName(QStringLiteral("rdoOwner"));
    chkIndex = Check("chkIndex", QStringLiteral("在输出TABLE脚本时，包含从属于该表的索引脚本"), this);
    chkInsert = Check("chkInsert", QStringLiteral("输出TABLE脚本时，同时输出数据(INSERT语句)"), this);
    rdoInsert = new TzqRadioGroup(QString(),
                                  {QStringLiteral("附加在表脚本文件中"), QStringLiteral("导出到其他目录下"),
                                   QStringLiteral("导出到其他文件中")},
                                  this);
    rdoInsert->setObjectName(QStringLiteral("rdoInsert"));
    auto* extent = new QGroupBox(QStringLiteral(" 输出EXTENT信息"), this);
    // These boxes are children of the group box, not of the dialog, because they are laid out in
    // the grid that belongs to it.
    chkListPct = Check("chkListPct", QStringLiteral("PCTFREE/USED"), extent);
    chkListTrn = Check("chkListTrn", QStringLiteral("INI/MAXTRANS"), extent);
    chkListTBS = Check("chkListTBS", QStringLiteral("TABLESPACE"), extent);
    chkListStorage = Check("chkListStorage", QStringLiteral("STORAGE"), extent);
    chkListCacheLog = Check("chkListCacheLog", QStringLiteral("CACHE/LOG"), extent);
    auto* extentLayout = new QGridLayout(extent);
    extentLayout->addWidget(chkListPct, 0, 0);
    extentLayout->addWidget(chkListTrn, 0, 1);
    extentLayout->addWidget(chkListTBS, 0, 2);
    extentLayout->addWidget(chkListStorage, 1, 0);
    extentLayout->addWidget(chkListCacheLog, 1, 1);
    chkListViewCol = Check("chkListViewCol", QStringLiteral("输出VIEW脚本时，包含项目名"), this);
    chkListViewForce = Check("chkListViewForce", QStringLiteral("输出VIEW脚本时，使用FORCE选项"), this);
    chkGrant = Check("chkGrant", QStringLiteral("输出对象权限"), this);
    rdoGrant = new TzqRadioGroup(QString(),
                                 {QStringLiteral("附加在表脚本文件中"), QStringLiteral("导入到其他目录下"),
                                  QStringLiteral("导入到其他文件中")},
                                 this);
    rdoGrant->setObjectName(QStringLiteral("rdoGrant"));
    chkNullLine = Check("chkNullLine", QStringLiteral("不导出空白行"), this);
    btnOk = Button("btnOk", QStringLiteral("OK"), this);
    btnOk->setDefault(true);
    btnCancel = Button("btnCancel", QStringLiteral("取消"), this);
    btnHelp = Button("btnHelp", QStringLiteral("帮助"), this);

    auto* target = new QGridLayout;
    target->addWidget(chkOneScript, 0, 0, 1, 3);
    target->addWidget(chkDir, 1, 0, 1, 3);
    target->addWidget(lblDir, 2, 0);
    target->addWidget(txtDir, 2, 1);
    target->addWidget(btnDialog, 2, 2);
    target->addWidget(chkSameName, 3, 0, 1, 3);
    target->addWidget(lblNameTable, 4, 0);
    target->addWidget(cmbNameTable, 4, 1);
    target->addWidget(btnNameTable, 4, 2);
    target->setColumnStretch(1, 1);

    auto* insert = new QVBoxLayout;
    insert->addWidget(chkIndex);
    insert->addWidget(chkInsert);
    insert->addWidget(rdoInsert);
    auto* grant = new QVBoxLayout;
    grant->addWidget(chkGrant);
    grant->addWidget(rdoGrant);
    grant->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(rdoOwner);
    middle->addLayout(insert, 1);
    auto* bottom = new QHBoxLayout;
    auto* views = new QVBoxLayout;
    views->addWidget(extent);
    views->addWidget(chkListViewCol);
    views->addWidget(chkListViewForce);
    views->addWidget(chkNullLine);
    bottom->addLayout(views, 1);
    bottom->addLayout(grant);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(target);
    layout->addLayout(middle);
    layout->addLayout(bottom);
    layout->addLayout(buttons);

    // clicked is sent for the user's clicks and not for setChecked, so LoadControls has to call
    // these three handlers itself.
    connect(chkOneScript, &QCheckBox::clicked, this, [this] { chkOneScriptClick(); });
    connect(chkInsert, &QCheckBox::clicked, this, [this] { chkInsertClick(); });
    connect(chkGrant, &QCheckBox::clicked, this, [this] { chkGrantClick(); });
    // Unlike clicked, this signal also comes when the text is set from code, so btnNameTable
    // follows the name put back by btnNameTableClick.
    connect(cmbNameTable, &QComboBox::editTextChanged, this, [this] { cmbNameTableChange(); });
    // The handlers that open dialogs or query the database can throw, and an exception must not
    // travel through Qt's signal dispatch, so they run inside Guarded.
    connect(btnDialog, &QPushButton::clicked, this, [this] { Guarded([this] { btnDialogClick(); }); });
    connect(btnNameTable, &QPushButton::clicked, this, [this] { Guarded([this] { btnNameTableClick(); }); });
    connect(btnOk, &QPushButton::clicked, this, [this] { Guarded([this] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpFor(this); });
    if (OwnerForm) {
        // The tables are fetched when the list drops down, under the login user's name, so opening
        // the dialog costs no query. Without a session there is nothing to ask and the list stays
        // empty.
        RefillComboOnDropDown(cmbNameTable, [this] {
            QStringList tables;
            OwnerForm->GetObject(tables, OwnerForm->dbsMain.Params().Values(QStringLiteral("User_Name")),
                                 QStringLiteral("TABLE"));
            return tables;
        });
    }
}

QString TfrmScriptOption::Database() const
{
    // The database name selects the entry that NameTableOf reads and SetNameTableOf writes. The
    // callers test OwnerForm first, so the empty result does not reach either of them.
    return OwnerForm ? OwnerForm->dbsMain.Params().Values(QStringLiteral("Database")) : QString();
}

void TfrmScriptOption::LoadControls()
{
    const TScriptOption& o = ScriptOption;
    chkOneScript->setChecked(o.OneScript);
    chkDir->setChecked(o.Dir);
    txtDir->setText(o.Path);
    chkSameName->setChecked(o.SameName);
    // Without a session there is no database to look the name up for, so the combo stays blank;
    // StoreControls has the same test and leaves the stored name alone.
    if (OwnerForm)
        cmbNameTable->setEditText(NameTableOf(o.NameTable, Database()));
    rdoOwner->SetItemIndex(o.Owner);
    chkIndex->setChecked(o.Index);
    chkInsert->setChecked(o.Insert);
    rdoInsert->SetItemIndex(o.InsertMode);
    chkListPct->setChecked(o.Pct);
    chkListTrn->setChecked(o.Trn);
    chkListTBS->setChecked(o.TBS);
    chkListStorage->setChecked(o.Storage);
    chkListCacheLog->setChecked(o.CacheLog);
    chkListViewCol->setChecked(o.ViewCol);
    chkListViewForce->setChecked(o.ViewForce);
    chkGrant->setChecked(o.Grant);
    rdoGrant->SetItemIndex(o.GrantMode);
    chkNullLine->setChecked(o.NullLine);
    // The handlers run after all the values are in place, because they derive state from them:
    // with OneScript set, chkOneScriptClick clears the chkDir tick that was loaded above.
    chkOneScriptClick();
    chkInsertClick();
    chkGrantClick();
    cmbNameTableChange();
}

void TfrmScriptOption::StoreControls()
{
    // A folder is stored with a trailing slash: "out/sql" becomes "out/sql/", and "out/" stays as
    // it is. With chkOneScript ticked the text names a file and is kept as typed. The result goes
    // back into txtDir because ShowWindow returns the path from there.
    if (!chkOneScript->isChecked() && !txtDir->text().endsWith(u'/'))
        txtDir->setText(txtDir->text().trimmed() + u'/');
    TScriptOption& o = ScriptOption;
    o.OneScript = chkOneScript->isChecked();
    o.Dir = chkDir->isChecked();
    o.Path = txtDir->text();
    o.SameName = chkSameName->isChecked();
    if (OwnerForm)
        SetNameTableOf(o.NameTable, Database(), cmbNameTable->currentText());
    o.Owner = rdoOwner->ItemIndex();
    o.Index = chkIndex->isChecked();
    o.Insert = chkInsert->isChecked();
    o.InsertMode = rdoInsert->ItemIndex();
    o.Pct = chkListPct->isChecked();
    o.Trn = chkListTrn->isChecked();
    o.TBS = chkListTBS->isChecked();
    o.Storage = chkListStorage->isChecked();
    o.CacheLog = chkListCacheLog->isChecked();
    o.ViewCol = chkListViewCol->isChecked();
    o.ViewForce = chkListViewForce->isChecked();
    o.Grant = chkGrant->isChecked();
    o.GrantMode = rdoGrant->ItemIndex();
    o.NullLine = chkNullLine->isChecked();
}

void TfrmScriptOption::chkOneScriptClick()
{
    const bool one = chkOneScript->isChecked();
    // One file leaves no room for subfolders by type, so the tick is removed and not just greyed.
    // Clearing chkOneScript enables the box again but does not restore the tick.
    if (one)
        chkDir->setChecked(false);
    chkDir->setEnabled(!one);
    // Disabling the combo also switches off the name check in btnOkClick, which tests isEnabled.
    cmbNameTable->setEnabled(!one && OwnerForm);
    lblNameTable->setEnabled(!one && OwnerForm);
}

void TfrmScriptOption::chkInsertClick()
{
    // Only the enabled state changes. The chosen mode stays selected and is stored even while
    // chkInsert is off, so it is there again when the box is ticked; chkGrantClick treats rdoGrant
    // the same way.
    rdoInsert->setEnabled(chkInsert->isChecked());
}

void TfrmScriptOption::chkGrantClick()
{
    rdoGrant->setEnabled(chkGrant->isChecked());
}

void TfrmScriptOption::cmbNameTableChange()
{
    btnNameTable->setEnabled(!IsBlankText(cmbNameTable->currentText()) && OwnerForm);
}

void TfrmScriptOption::btnDialogClick()
{
    if (chkOneScript->isChecked()) {
        QString name = txtDir->text();
        // A folder left from the other mode loses its slash so that the file dialog gets a file
        // name: "out/sql/" is offered as "out/sql". The shortened text stays in the field even if
        // the dialog is cancelled.
        if (name.endsWith(u'/'))
            name.chop(1);
        txtDir->setText(name);
        const QString chosen = SaveFileDialog(this, QStringLiteral("脚本输出"), name,
                                              QStringLiteral("SQL文件(*.sql);;所有文件(*)"));
        if (!chosen.isEmpty())
            txtDir->setText(chosen);
    } else {
        const QString chosen = SelectFolderDialog(this, QStringLiteral("请选择输出目录。"), txtDir->text());
        if (!chosen.isEmpty())
            txtDir->setText(chosen);
    }
}

void TfrmScriptOption::btnNameTableClick()
{
    if (!OwnerForm)
        return;
    // TfrmNameTable is given only the session, so the typed name goes into ScriptOption first and
    // is read back afterwards to pick up a change made meanwhile. This write stays in the record
    // even when the options dialog is cancelled.
    SetNameTableOf(ScriptOption.NameTable, Database(), cmbNameTable->currentText());
    TfrmNameTable::ShowWindow(OwnerForm);
    cmbNameTable->setEditText(NameTableOf(ScriptOption.NameTable, Database()));
}

void TfrmScriptOption::btnOkClick()
{
    // An empty target would put the scripts into the root folder.
    if (OwnerForm && IsBlankText(txtDir->text()))
        RefuseInput(txtDir, QStringLiteral("请输入输出目录或文件名。"));
    // The name is optional: a blank one skips the check, and so does a disabled combo, which means
    // one script file or no session.
    if (cmbNameTable->isEnabled() && !IsBlankText(cmbNameTable->currentText()) && OwnerForm) {
        // The code below relies on refuse not returning: Abort leaves the handler by exception, so
        // accept is not reached and the dialog stays open with the focus on the name.
        auto refuse = [this](const QString& message) {
            MsgBox(QStringLiteral("名称表名无效。\r\n") + message, MB_ICONWARNING);
            cmbNameTable->setFocus();
            Abort();
        };
        QString table;
        if (!NameTableSQLName(cmbNameTable->currentText(), table))
            refuse(QStringLiteral("名称必须是“表名”或“schema名.表名”。"));
        // The query is opened and closed without reading a row; it serves only to learn whether
        // the database accepts the name. EAbort is caught first and passed on, so that an abort is
        // not reported as an invalid name.
        try {
            OwnerForm->OpenSQL(NameTableTestSQL(table))->Close();
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            refuse(ErrorText(e));
        }
    }
    // Accepting only ends ExecDialog; the controls are copied into ScriptOption afterwards by
    // ShowWindow.
    accept();
}

#include "moc_fsoption.cpp"
