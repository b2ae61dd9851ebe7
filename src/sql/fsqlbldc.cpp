/*
 * Edits one join in a modal dialog and writes it back after the dialog is accepted. The
 * constructor copies the join's columns, comparison and outer side into widgets, and ShowWindow
 * reads the same widgets back into that join. Deletion also arrives as an accepted dialog, told
 * apart by FDeleted, which has to be tested before the widgets are read.
 */
#include "sql/fsqlbldc.h"

#include "app/zqmainframe.h"
#include "app/zqdialogs.h"
#include "app/zqhhelp.h"
#include "sql/zqsqlbld.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int kHelpContext = 51100;

// A side of the join: its table's columns without "*", the join's column chosen.
QGroupBox* Side(QWidget* parent, const TzqSQLBuildBox* box, const QString& column, QComboBox*& list, QCheckBox*& full)
{
    auto* group = new QGroupBox(QStringLiteral(" ") + box->TableName + QStringLiteral(" 的列选择 "), parent);
    auto* layout = new QVBoxLayout(group);
    list = new QComboBox(group);
    list->setMaxVisibleItems(20);
    // "*" stands for the whole row in the table box and cannot be one side of a comparison, so it
    // is left out.
    for (const QString& item : box->Items)
        if (item != QLatin1String("*"))
            list->addItem(item);
    // The match is on the whole name and its case. A column that is not in the list gives -1,
    // which leaves the box without a choice instead of on its first column.
    list->setCurrentIndex(list->findText(column, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    layout->addWidget(list);
    full = new QCheckBox(QStringLiteral("全行显示"), group);
    layout->addWidget(full);
    return group;
}

} // namespace

TfrmSQLBldConnect::TfrmSQLBldConnect(QWidget* parent, TzqSQLBuildConnect* AConnect)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSQLBldConnect"));
    setWindowTitle(QStringLiteral("合并"));
    SetHelpContext(this, kHelpContext);
    auto* layout = new QVBoxLayout(this);
    auto* sides = new QHBoxLayout;
    grpTable1 = Side(this, AConnect->FromTable, AConnect->FromColumn, cmbColumn1, chkLeftFull);
    grpTable1->setObjectName(QStringLiteral("grpTable1"));
    cmbColumn1->setObjectName(QStringLiteral("cmbColumn1"));
    chkLeftFull->setObjectName(QStringLiteral("chkLeftFull"));
    grpTable2 = Side(this, AConnect->ToTable, AConnect->ToColumn, cmbColumn2, chkRightFull);
    grpTable2->setObjectName(QStringLiteral("grpTable2"));
    cmbColumn2->setObjectName(QStringLiteral("cmbColumn2"));
    chkRightFull->setObjectName(QStringLiteral("chkRightFull"));
    sides->addWidget(grpTable1);
    sides->addWidget(grpTable2);
    layout->addLayout(sides);

    rdoConnectType = new QGroupBox(QStringLiteral(" 結合条件 "), this);
    rdoConnectType->setObjectName(QStringLiteral("rdoConnectType"));
    rdoConnectTypes = new QButtonGroup(this);
    auto* types = new QHBoxLayout(rdoConnectType);
    const QStringList captions{QStringLiteral("＝"), QStringLiteral("＞"), QStringLiteral(">="),
                               QStringLiteral("＜"), QStringLiteral("<="), QStringLiteral("!=")};
    // The button id is the position of the caption, and ShowWindow casts that id to
    // TzqSQLBuildConnectType. The captions must therefore stand in the order of the enum: ">=" is
    // at position 2 and comes back as the value 2.
    for (int i = 0; i < captions.size(); ++i) {
        auto* radio = new QRadioButton(captions[i], rdoConnectType);
        rdoConnectTypes->addButton(radio, i);
        types->addWidget(radio);
    }
    // button() returns null for an id it does not know, so ConnectType has to lie between 0 and 5
    // here.
    rdoConnectTypes->button(AConnect->ConnectType)->setChecked(true);
    layout->addWidget(rdoConnectType);
    // JoinType holds a single value, so at most one box starts checked, and an inner join leaves
    // both off. This is done before the connections below, so the handlers do not run for it.
    chkLeftFull->setChecked(AConnect->JoinType == jtLeftOuter);
    chkRightFull->setChecked(AConnect->JoinType == jtRightOuter);
    // One side at most keeps all its rows.
    connect(chkLeftFull, &QCheckBox::toggled, this, [this](bool on) {
        // Unchecking the other box emits its toggled(false), which fails this test, so the two
        // handlers do not call each other in turn. Both boxes may be off together.
        if (on)
            chkRightFull->setChecked(false);
    });
    connect(chkRightFull, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            chkLeftFull->setChecked(false);
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnDelete = new QPushButton(QStringLiteral("删除"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnHelp = new QPushButton(QStringLiteral("帮助"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    for (QPushButton* b : {btnOk, btnCancel, btnDelete, btnHelp})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The flag is set before accept() ends the dialog, so ShowWindow finds it when ExecDialog
    // returns.
    connect(btnDelete, &QPushButton::clicked, this, [this] {
        FDeleted = true;
        accept();
    });
    connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
}

bool TfrmSQLBldConnect::ShowWindow(TzqSQLDesigner* designer, TzqSQLBuildConnect* AConnect)
{
    TfrmSQLBldConnect dialog(frmMain, AConnect);
    if (ExecDialog(&dialog) != QDialog::Accepted)
        return false;
    // Returns straight after handing the join to the designer, so nothing is written to it once it
    // has been deleted.
    if (dialog.FDeleted) {
        designer->DeleteConnect(AConnect);
        return true;
    }
    AConnect->FromColumn = dialog.cmbColumn1->currentText();
    AConnect->ToColumn = dialog.cmbColumn2->currentText();
    // checkedId() is -1 when no button is checked; max() lifts that to 0, the first comparison, so
    // the cast gets no negative value.
    AConnect->ConnectType = TzqSQLBuildConnectType(std::max(dialog.rdoConnectTypes->checkedId(), 0));
    AConnect->JoinType = dialog.chkLeftFull->isChecked()    ? jtLeftOuter
                         : dialog.chkRightFull->isChecked() ? jtRightOuter
                                                            : jtInner;
    return true;
}

#include "moc_fsqlbldc.cpp"
