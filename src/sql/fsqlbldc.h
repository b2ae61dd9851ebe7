#pragma once
// "合并": the dialog of one join of the query builder: the column on each side, the comparison,
// and which side keeps all its rows ("全行显示", Oracle's "(+)" on the other side); or the join
// deleted.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class TzqSQLBuildConnect;
class TzqSQLDesigner;

class TfrmSQLBldConnect : public QDialog {
    Q_OBJECT
public:
    // True when the join was changed (OK) or deleted; Cancel leaves it as it was.
    static bool ShowWindow(TzqSQLDesigner* designer, TzqSQLBuildConnect* AConnect);

    QGroupBox* grpTable1;
    QComboBox* cmbColumn1;
    QCheckBox* chkLeftFull;
    QGroupBox* grpTable2;
    QComboBox* cmbColumn2;
    QCheckBox* chkRightFull;
    QGroupBox* rdoConnectType;
    QButtonGroup* rdoConnectTypes;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnDelete;
    QPushButton* btnHelp;

private:
    TfrmSQLBldConnect(QWidget* parent, TzqSQLBuildConnect* AConnect);
    bool FDeleted = false;
};
