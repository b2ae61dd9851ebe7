#pragma once
// The options dialog: the general options and the SQL formatter's settings, with a sample
// statement formatted again at every format change, and the shortcut keys of the main window's
// actions. It changes the records in memory only (they reach the settings file at exit) and pushes
// the tree order, the find panel, the row selection and the date formats into the program at once.

#include <QDialog>
#include <QGroupBox>
#include <QList>
#include <QString>
#include <functional>

class QAction;
class QButtonGroup;
class QKeyEvent;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TzqCheckBox;
class TzqComboBox;
class TzqMemo;
class TzqNumEdit;
class TzqStrEdit;
class TzqTreeNode;
class TzqTreeView;

// A titled group of radio buttons whose value is the index of the one checked.
class TzqRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TzqRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);
    // -1: none checked.
    int ItemIndex() const;
    void SetItemIndex(int index);
    QButtonGroup* Buttons() const { return FButtons; }

signals:
    // The user or the program checked another item.
    void Click();

private:
    QButtonGroup* FButtons;
};

// The controls of the options dialogs, with the object names their roles give them.
namespace optctl {
template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
TzqCheckBox* Check(const char* name, const QString& caption);
// A caption whose accelerator focuses buddy.
QLabel* Label(const QString& text, QWidget* buddy = nullptr);
} // namespace optctl

// The buttons "OK", "取消" and "帮助" of an options dialog, right-aligned under its pages, which
// become the dialog's layout: OK runs onOk (its silent abort keeps the dialog open), 取消 rejects,
// 帮助 opens the dialog's help.
struct TOptionButtons {
    QPushButton* Ok;
    QPushButton* Cancel;
    QPushButton* Help;
};
TOptionButtons LayOutOptionDialog(QDialog* dialog, QWidget* pages, std::function<void()> onOk);

// A font list, a size edit and a sample showing both.
struct TFontTrio {
    QListWidget* List = nullptr;
    TzqNumEdit* Size = nullptr;
    QPlainTextEdit* Sample = nullptr;
};

class TfrmOption : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOption(QWidget* parent = nullptr);

    // Runs the dialog; true when it closed with OK. Cancel leaves every record as it was.
    static bool ShowWindow();
    // A SQL*Plus program that does not exist is replaced by the client's, or by none.

    void ShowOptions();
    void StoreOptions();

    // OK: the checks of the input in order; the first that fails brings its page forward, says
    // why, focuses the control and aborts silently.
    void btnOkClick();
    void FormatChange();
    void txtIndentChange();
    // Key capture on the shortcut page.
    void lstShortCutKeyUp(QKeyEvent* e);

    int PreIndent = 0;
    QString SampleSQL;

    QTabWidget* pagOption = nullptr;
    QWidget* tabObjectList = nullptr;
    QWidget* tabDefine = nullptr;
    QWidget* tabSQL = nullptr;
    QWidget* tabQuery = nullptr;
    QWidget* TabFormat = nullptr;
    QWidget* tabKey = nullptr;
    QWidget* tabOutput = nullptr;
    QWidget* tabOther = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

    // 对象列表
    TzqCheckBox* chkData = nullptr;
    TzqCheckBox* chkRowSelect = nullptr;
    TzqCheckBox* chkDelErr = nullptr;
    TzqCheckBox* chkFind = nullptr;
    TzqCheckBox* chkFindAuto = nullptr;
    QList<QToolButton*> KindButtons; // btnTable ... btnConst
    TzqCheckBox* chkProgress = nullptr;
    TzqCheckBox* chkUserFirst = nullptr;
    TzqRadioGroup* rdoSort = nullptr;
    TzqCheckBox* chkShowFragment = nullptr;

    // 定义信息
    TzqComboBox* cmbOpenMode = nullptr;
    TzqCheckBox* chkShowDDL = nullptr;
    TzqCheckBox* chkShowStorageSource = nullptr;
    TzqCheckBox* chkShowColumnSource = nullptr;
    TzqCheckBox* chkCloseDDL = nullptr;
    TzqCheckBox* chkBeforeSource = nullptr;
    QGroupBox* grpBeforeSource = nullptr;
    TzqCheckBox* chkBeforeSrcDialog = nullptr;
    TzqCheckBox* chkBeforeSrcRenum = nullptr;
    TzqCheckBox* chkBeforeSrcHead = nullptr;
    QLabel* lblBeforeSource = nullptr;
    TzqStrEdit* txtBeforeSource = nullptr;
    QPushButton* btnBeforeSource = nullptr;
    TzqCheckBox* chkAfterSource = nullptr;
    QGroupBox* grpAfterSource = nullptr;
    TzqCheckBox* chkAfterSrcDialog = nullptr;
    TzqCheckBox* chkAfterSrcRenum = nullptr;
    TzqCheckBox* chkAfterSrcHead = nullptr;
    QLabel* lblAfterSource = nullptr;
    TzqStrEdit* txtAfterSource = nullptr;
    QPushButton* btnAfterSource = nullptr;
    TzqCheckBox* chkBackupData = nullptr;
    TzqCheckBox* chkDefaultAutoQuote = nullptr;
    TzqCheckBox* chkPurgeTable = nullptr;

    // SQL执行
    TFontTrio Diagram;
    TFontTrio Grid;
    TzqNumEdit* txtSQLBuf = nullptr;
    TzqCheckBox* chkUsePartial = nullptr;
    TzqMemo* txtSQLPlusOP = nullptr;

    // 数据
    TzqNumEdit* txtDefTopRecord = nullptr;
    TFontTrio Data;
    TzqRadioGroup* rdoDataShowMode = nullptr;
    TzqNumEdit* txtDataColWidthH = nullptr;
    TzqNumEdit* txtDataColWidthV = nullptr;
    TzqCheckBox* chkShowWhereGrid = nullptr;
    TzqCheckBox* chkWhereAutoQuote = nullptr;
    TzqCheckBox* chkUpdateToCommit = nullptr;
    TzqCheckBox* chkUpdateMode = nullptr;
    TzqCheckBox* chkShowNull = nullptr;
    TzqComboBox* cmbDateFormat = nullptr;
    TzqComboBox* cmbTimeFormat = nullptr;
    TzqComboBox* cmbNLSDateFormat = nullptr;
    TzqCheckBox* chkAddStripe = nullptr;

    // 整形输出
    TzqNumEdit* txtIndent = nullptr;
    TzqRadioGroup* rdoItemReturn = nullptr;
    TzqRadioGroup* rdoReserveTran = nullptr;
    TzqRadioGroup* rdoItemTran = nullptr;
    TzqRadioGroup* rdoCommaPos = nullptr;
    TzqRadioGroup* rdoAndPos = nullptr;
    TzqRadioGroup* rdoReservePos = nullptr;
    TzqMemo* txtFormat = nullptr;

    // Key操作
    TzqTreeView* lstShortCut = nullptr;

    // 外部输出
    TzqStrEdit* txtExcelDir = nullptr;
    QPushButton* btnExcelDir = nullptr;
    TzqRadioGroup* rdoExcel = nullptr;
    TzqCheckBox* chkExcelDialog = nullptr;
    TzqStrEdit* txtFormSQL = nullptr;
    QPushButton* btnFormSQL = nullptr;
    TzqNumEdit* txtSQLTop = nullptr;
    TzqComboBox* cmbSQLLeft = nullptr;
    TzqStrEdit* txtFormMatrix = nullptr;
    QPushButton* btnFormMatrix = nullptr;
    TzqNumEdit* txtMatrixRow = nullptr;
    TzqNumEdit* txtMatrixCol = nullptr;
    TzqCheckBox* chkExcelRefresh = nullptr;
    TzqRadioGroup* rdoExcelTitle = nullptr;
    TzqRadioGroup* rdoPasteColumn = nullptr;
    TzqCheckBox* chkPasteDialog = nullptr;
    TzqRadioGroup* rdoPasteTitle = nullptr;
    TzqStrEdit* txtFileDir = nullptr;
    QPushButton* btnFileDir = nullptr;
    TzqComboBox* cmbEncoding = nullptr;

    // 详细设置
    TzqNumEdit* txtOutputBuf = nullptr;
    TzqStrEdit* txtPlanTable = nullptr;
    TzqStrEdit* txtPlanTableID = nullptr;
    TzqNumEdit* txtCrossLevel = nullptr;
    TzqCheckBox* chkUseLowerName = nullptr;
    TzqCheckBox* chkDebugDialog = nullptr;
    TzqCheckBox* chkDebugCompile = nullptr;
    TzqStrEdit* txtTempDir = nullptr;
    QPushButton* btnTempDir = nullptr;
    TzqStrEdit* txtOracleHome = nullptr;
    QPushButton* btnOracleHome = nullptr;
    TzqNumEdit* txtDataGenCommit = nullptr;
    TzqCheckBox* chkCodeAssist = nullptr;
    TzqStrEdit* txtSQLPlus = nullptr;
    QPushButton* btnSQLPlus = nullptr;
    TzqStrEdit* txtTerminal = nullptr;
    TzqNumEdit* txtIdxReBuild = nullptr;
    TzqRadioGroup* rdoPerformMode = nullptr;
    QSpinBox* spnPerformDay = nullptr;
    TzqCheckBox* chkPerformDialog = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void CreateObjectListPage();
    void CreateDefinePage();
    void CreateSQLPage();
    void CreateQueryPage();
    void CreateFormatPage();
    void CreateKeyPage();
    void CreateOutputPage();
    void CreateOtherPage();
    TFontTrio CreateFontTrio(QWidget* parent, QGroupBox* group);
    void ShowFont(const TFontTrio& trio, const QString& name, int size);
    void StoreFont(const TFontTrio& trio, QString& name, int& size);
    void txtFontSizeExit(const TFontTrio& trio);
    void FolderButton(QPushButton* button, TzqStrEdit* edit, const QString& caption);
    void WorkbookButton(QPushButton* button, TzqStrEdit* edit);
    void EnableBackupGroup(TzqCheckBox* check, QGroupBox* group);
    void FillShortCuts();
    void AddActionNode(TzqTreeNode* group, QAction* action);
    void StoreShortCuts();
    // The check's failure: page forward, message, focus, silent abort.
    [[noreturn]] void Refuse(QWidget* page, QWidget* control, const QString& message);

    QStringList FFontNames;
};
