#pragma once
// "EXCEL输出(SQL結果)": where and how a query result goes into a workbook. The choices are kept in
// the Excel options, written only by OK.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TzqNumEdit;

class TfrmXlsSQL : public QDialog {
    Q_OBJECT
public:
    explicit TfrmXlsSQL(QWidget* AOwner);

    QButtonGroup* rdoExcel;      // 0 "纵向", 1 "横向"
    QLineEdit* txtSaveFile;
    QPushButton* btnSaveFile;
    QComboBox* cmbColumn;        // "A" to "IV"
    TzqNumEdit* txtRow;
    QLineEdit* txtSheet;
    QLineEdit* txtFormFile;
    QPushButton* btnFormFile;
    QCheckBox* chkRefresh;
    QButtonGroup* rdoExcelTitle; // 0 names, 1 comments, 2 none
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void btnSaveFileClick();
    void btnFormFileClick();
    void btnOkClick();
};

// The Qt name filters of the Excel file filter, followed by all files.
QStringList ExcelNameFilters();
