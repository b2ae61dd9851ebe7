/*
 * Collects the inputs for adding a redo log group or a member and runs the resulting statement on
 * the session. Two static entries open the same dialog: one leaves the fields open in mode 1, the
 * other presets the group number, disables what a member does not need and works in mode 2. OK
 * checks the inputs, builds the SQL for the mode, runs it and accepts last, so a true result means
 * that the statement went through.
 */
#include "monitor/fredolog.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "app/zqsession.h"
#include "controls/zqstdctl.h"
#include "monitor/zqdbinfo.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

bool TfrmRedoLog::ShowWindow(QWidget* parent, TzqSession* AOwner)
{
    TfrmRedoLog dialog(parent, AOwner, 1);
    return ExecDialog(&dialog) == QDialog::Accepted;
}

bool TfrmRedoLog::ShowWindow(QWidget* parent, TzqSession* AOwner, int Group)
{
    TfrmRedoLog dialog(parent, AOwner, 2);
    dialog.txtGroup->setText(QString::number(Group));
    // The caller fixes the group, and AddLogMemberSQL takes nothing but the group number and the
    // file name, so the file name is the one input left open.
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.txtGroup, dialog.txtThread, dialog.txtSize,
                                                      dialog.cmbSize, dialog.chkReuse})
        w->setEnabled(false);
    return ExecDialog(&dialog) == QDialog::Accepted;
}

TfrmRedoLog::TfrmRedoLog(QWidget* parent, TzqSession* owner, int mode) : QDialog(parent), OwnerForm(owner), FMode(mode)
{
    setObjectName(QStringLiteral("frmRedoLog"));
    setWindowTitle(QStringLiteral("REDO日志文件追加"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    SetHelpContext(this, 41300);
    txtFileName = new TzqStrEdit;
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    txtFileName->setMinimumWidth(300);
    txtSize = new TzqNumEdit;
    txtSize->setObjectName(QStringLiteral("txtSize"));
    cmbSize = new TzqComboBox;
    cmbSize->setObjectName(QStringLiteral("cmbSize"));
    cmbSize->addItems({QStringLiteral("MB"), QStringLiteral("KB"), QStringLiteral("B")});
    // Index 1 is KB, the unit handed over when the user types a size and leaves the box alone.
    cmbSize->setCurrentIndex(1);
    txtGroup = new TzqNumEdit;
    txtGroup->setObjectName(QStringLiteral("txtGroup"));
    txtThread = new TzqNumEdit;
    txtThread->setObjectName(QStringLiteral("txtThread"));
    chkReuse = new TzqCheckBox;
    chkReuse->setObjectName(QStringLiteral("chkReuse"));
    chkReuse->setText(QStringLiteral("已存文件再利用"));

    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(txtSize, 1);
    sizeRow->addWidget(cmbSize);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("文件名"), txtFileName);
    form->addRow(QStringLiteral("大小"), sizeRow);
    form->addRow(QStringLiteral("GROUP编号"), txtGroup);
    form->addRow(QStringLiteral("THREAD编号"), txtThread);
    form->addRow(QString(), chkReuse);
    auto* buttons = new QDialogButtonBox;
    btnOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnCancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    btnOK->setDefault(true);
    // Wired to the click and not to the box's accepted signal, because the dialog may close with
    // success only from btnOKClick, after the statement ran.
    connect(btnOK, &QPushButton::clicked, this, [this] { Guarded([this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// The size is required for a new group only. Thread and group number are handed on as text, empty
// ones included.
void TfrmRedoLog::btnOKClick()
{
    if (txtFileName->IsNull())
        RefuseInput(txtFileName, QStringLiteral("请指定文件名。"));
    QString sql;
    if (FMode == 1) {
        if (txtSize->IsNull())
            RefuseInput(txtSize, QStringLiteral("请指定文件大小。"));
        TRedoGroupSpec spec;
        spec.Thread = txtThread->text();
        spec.Group = txtGroup->text();
        spec.FileName = txtFileName->text();
        spec.Size = txtSize->text();
        spec.Unit = cmbSize->currentText();
        spec.Reuse = chkReuse->isChecked();
        sql = AddLogGroupSQL(spec);
    } else {
        // The number was put into the disabled field by ShowWindow with QString::number, so toInt
        // gets the caller's value back.
        sql = AddLogMemberSQL(txtFileName->text(), txtGroup->text().toInt());
    }
    // A refused statement reaches the error box; the dialog stays open for a correction.
    OwnerForm->ExecuteSQL(sql);
    accept();
}

#include "moc_fredolog.cpp"
