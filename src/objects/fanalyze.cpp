/*
 * Lets the user pick an analyze operation and runs it on the objects selected in the owner window.
 * A click on an operation goes through OperationClick, which enables just the inputs belonging to
 * it. btnOkClick then reads the widgets into TAnalyzeOptions, has FOwner->RunSelected walk the
 * rows and executes the statement AnalyzeSQL returns for each. The dialog stays open after a run,
 * so operations can follow one another; a chain run ends by opening qryChain, which fills
 * grdChain.
 */
#include "objects/fanalyze.h"

#include "app/zqhhelp.h"
#include "app/zqmainframe.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "controls/zqdbgrid.h"
#include "controls/zqstdctl.h"
#include "objects/fobject.h"
#include "objects/zqobjaction.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void TfrmAnalyze::ShowWindow(TfrmObject* AOwner)
{
    // The dialog lives on the stack, so it is destroyed as soon as ExecDialog returns. AOwner has
    // to stay alive until then.
    TfrmAnalyze dialog(AOwner);
    ExecDialog(&dialog);
}

// AOwner must not be null and needs a session, because the query is bound to it before the body
// runs. The Qt parent is frmMain; FOwner is a plain pointer the dialog does not own.
TfrmAnalyze::TfrmAnalyze(TfrmObject* AOwner)
    : QDialog(frmMain), qryChain(&AOwner->Session()->dbsMain), FOwner(AOwner)
{
    setObjectName(QStringLiteral("frmAnalyze"));
    SetHelpContext(this, 20900);
    setWindowTitle(QStringLiteral("统计信息"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto* operations = new QGroupBox(this);
    auto* opLayout = new QVBoxLayout(operations);
    auto radio = [&](const char* name, const QString& caption, QWidget* parent) {
        auto* r = new TzqRadioButton(caption, parent);
        r->setObjectName(QLatin1String(name));
        return r;
    };
    rdoComp = radio("rdoComp", QStringLiteral("收集精确的统计信息"), operations);
    rdoEst = radio("rdoEst", QStringLiteral("收集推定的统计信息"), operations);
    rdoDel = radio("rdoDel", QStringLiteral("删除统计信息"), operations);
    rdoCheck = radio("rdoCheck", QStringLiteral("进行结构检查"), operations);
    rdoChain = radio("rdoChain", QStringLiteral("显示移动行，连锁行。"), operations);
    rdoRef = radio("rdoRef", QStringLiteral("检查表中REF的合法性"), operations);
    chkCascade = new TzqCheckBox(QStringLiteral("从属对象也作为分析目标"), operations);
    chkCascade->setObjectName(QStringLiteral("chkCascade"));
    auto* opGroup = new QButtonGroup(this);
    for (TzqRadioButton* r : {rdoComp, rdoEst, rdoDel, rdoCheck, rdoChain, rdoRef}) {
        opGroup->addButton(r);
        opLayout->addWidget(r);
        // clicked reports user clicks but not setChecked, which is why the constructor calls
        // OperationClick itself at its end.
        connect(r, &QRadioButton::clicked, this, [this] { OperationClick(); });
    }
    // Position 4 puts the check box right below rdoCheck, the fourth radio button and the only
    // operation it applies to. Reordering the buttons means adjusting this number.
    opLayout->insertWidget(4, chkCascade);

    auto* sampleRow = new QHBoxLayout;
    auto* lblSample = new QLabel(QStringLiteral("样本数"), this);
    txtSample = new TzqNumEdit(this);
    txtSample->setObjectName(QStringLiteral("txtSample"));
    txtSample->setText(QStringLiteral("1024"));
    rdoRows = radio("rdoRows", QStringLiteral("行"), this);
    rdoPer = radio("rdoPer", QStringLiteral("％"), this);
    // A group of its own keeps the choice of unit apart from the choice of operation; in a common
    // group, picking a unit would clear the operation.
    auto* sampleGroup = new QButtonGroup(this);
    sampleGroup->addButton(rdoRows);
    sampleGroup->addButton(rdoPer);
    connect(rdoPer, &QRadioButton::clicked, this, [this] { rdoPerClick(); });
    lblSample->setBuddy(txtSample);
    sampleRow->addWidget(lblSample);
    sampleRow->addWidget(txtSample);
    sampleRow->addWidget(rdoRows);
    sampleRow->addWidget(rdoPer);
    opLayout->addLayout(sampleRow);

    grdChain = new TzqDBGridV(this);
    grdChain->setObjectName(QStringLiteral("grdChain"));
    grdChain->SetReadOnly(true);
    grdChain->SetDataSet(&qryChain);
    // The query is only prepared here. btnOkClick opens it after a chain run, so the other
    // operations do not need the table to exist.
    qryChain.SetSQL(QStringLiteral("SELECT * FROM CHAINED_ROWS"));

    btnOk = new QPushButton(QStringLiteral("开始"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // The button starts a run without accepting the dialog; closing is left to the user.
    connect(btnOk, &QPushButton::clicked, this, [this] { Guarded([this] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(operations);
    layout->addWidget(grdChain, 1);
    layout->addLayout(buttons);
    resize(520, 480);

    rdoComp->setChecked(true);
    rdoRows->setChecked(true);
    OperationClick();
}

TfrmAnalyze::~TfrmAnalyze()
{
    // qryChain is a member and dies before the base class deletes the child widgets. Without this
    // line the grid would still point to a destroyed dataset during its own destruction.
    grdChain->SetDataSet(nullptr);
}

void TfrmAnalyze::OperationClick()
{
    // Disabled inputs keep their values, so a sample size is still there when the user comes back
    // to the estimate.
    const bool estimate = rdoEst->isChecked();
    txtSample->setEnabled(estimate);
    rdoRows->setEnabled(estimate);
    rdoPer->setEnabled(estimate);
    chkCascade->setEnabled(rdoCheck->isChecked());
}

void TfrmAnalyze::rdoPerClick()
{
    bool ok = false;
    const double value = txtSample->text().toDouble(&ok);
    // The default of 1024 is meant as rows; switching to percent cuts it to 100. Text that is no
    // number stays as it is, and so does a value up to 100.
    if (rdoPer->isChecked() && ok && value > 100)
        txtSample->setText(QStringLiteral("100"));
}

void TfrmAnalyze::btnOkClick()
{
    // Closed before each run, so rows listed by an earlier chain run do not stay on show beside
    // another operation.
    qryChain.Close();
    TAnalyzeOptions options;
    // Compute is the fallback of the chain and needs no test of its own. The operation is recorded
    // once, and the closing message relies on this copy instead of the buttons.
    options.Operation = rdoEst->isChecked()     ? TAnalyzeOperation::Estimate
                        : rdoDel->isChecked()   ? TAnalyzeOperation::Delete
                        : rdoCheck->isChecked() ? TAnalyzeOperation::Check
                        : rdoChain->isChecked() ? TAnalyzeOperation::Chain
                        : rdoRef->isChecked()   ? TAnalyzeOperation::Ref
                                                : TAnalyzeOperation::Compute;
    options.Sample = txtSample->text();
    options.Percent = rdoPer->isChecked();
    options.Cascade = chkCascade->isChecked();
    bool failed = false;
    try {
        FOwner->RunSelected(true, false, [&](int row) {
            const QString sql = AnalyzeSQL(FOwner->RowObject(row), options);
            // An empty statement means there is nothing to execute for this object; the row still
            // counts as done and the run goes on.
            if (!sql.isEmpty())
                FOwner->Session()->ExecuteSQL(sql);
            return TfrmObject::TRunStep::Done;
        });
    } catch (const EAbort&) {
        // This handler has to stand before the general one, which would otherwise display an abort
        // as an error. Rethrowing also skips the completion message.
        throw;
    } catch (...) {
        // The error, and no word of completion after it.
        failed = true;
        ShowException(std::current_exception());
    }
    // After an error a chain run leaves qryChain closed and the grid without data.
    if (failed)
        return;
    switch (options.Operation) {
    case TAnalyzeOperation::Compute:
    case TAnalyzeOperation::Estimate: MsgBox(QStringLiteral("统计信息收集完毕。"), MB_ICONINFORMATION); break;
    case TAnalyzeOperation::Delete: MsgBox(QStringLiteral("统计信息删除完毕。"), MB_ICONINFORMATION); break;
    case TAnalyzeOperation::Ref: MsgBox(QStringLiteral("表中REF妥当性的检查已完毕。"), MB_ICONINFORMATION); break;
    case TAnalyzeOperation::Check: MsgBox(QStringLiteral("构造检查已经结束。"), MB_ICONINFORMATION); break;
    case TAnalyzeOperation::Chain:
        MsgBox(QStringLiteral("完成连锁行检查"), MB_ICONINFORMATION);
        // Opened only now, when the statements have filled the table. The query has no condition,
        // so it shows whatever CHAINED_ROWS holds.
        qryChain.Open();
        break;
    }
}

#include "moc_fanalyze.cpp"
