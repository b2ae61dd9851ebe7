#pragma once
// The dialog "统计信息": computes, estimates or deletes the optimizer statistics of the objects
// selected in a connection window's list, checks their structure or REF columns, or lists their
// chained rows into CHAINED_ROWS and shows that table.

#include "platform/zqdb.h"

#include <QDialog>

class QPushButton;
class TfrmObject;
class TzqCheckBox;
class TzqDBGridV;
class TzqNumEdit;
class TzqRadioButton;

class TfrmAnalyze : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog for the selection of AOwner's list until the user closes it.
    static void ShowWindow(TfrmObject* AOwner);

    explicit TfrmAnalyze(TfrmObject* AOwner);
    ~TfrmAnalyze() override;

    TzqRadioButton* rdoComp;
    TzqRadioButton* rdoEst;
    TzqRadioButton* rdoDel;
    TzqRadioButton* rdoCheck;
    TzqRadioButton* rdoChain;
    TzqRadioButton* rdoRef;
    TzqCheckBox* chkCascade;
    TzqRadioButton* rdoRows;
    TzqRadioButton* rdoPer;
    TzqNumEdit* txtSample;
    TzqDBGridV* grdChain;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    // On the connection's main session.
    TADQuery qryChain;

    void btnOkClick();

private:
    void OperationClick();
    void rdoPerClick();

    TfrmObject* FOwner;
};
