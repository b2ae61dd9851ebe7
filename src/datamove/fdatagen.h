#pragma once
// "数据生成工具": the modal window in which every column of one table gets a generation rule
// (the model in datamove/zqdatagen, the values in datamove/zqdatavalue). The table and view
// editors open it with "生成(&W)".

#include "datamove/zqdatafile.h"
#include "datamove/zqdatagen.h"

#include <QDialog>
#include <functional>

class QAction;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QSpinBox;
class QStackedWidget;
class QStatusBar;
class QTabWidget;
class QToolBar;
class TzqCheckBox;
class TzqComboBox;
class TzqStringGrid;
class TfraData;
class TADConnection;
class TDataGenRun;
class TzqListView;
class TzqMemo;
class TzqNumEdit;
class TzqRadioButton;
class TzqSession;
class TzqStrEdit;

class TfrmDataGenerate : public QDialog {
    Q_OBJECT
public:
    // Opens the window for the table schema.name of the connection and returns when it has closed.
    // A table without columns (or one no longer there) is reported and opens no window. Database
    // errors propagate.
    static void ShowWindow(TzqSession* AOwner, const QString& Schema, const QString& ObjectName);
    ~TfrmDataGenerate() override;

    // Fills ColParams, the column list and the keys for the table of cmbSchema and txtName.
    void LoadColumns();
    void SetDefaultRules();
    void ClearColParams();
    // The master table's columns into cmbColumn.
    void cmbMasterTableSelect();
    // The mode radios: what each mode uses is enabled.
    void rdoNormalClick();
    // Passes every column's rule through the rule editor's choices and shows its texts.
    void ShowRules();
    // What the rule editor offers column index.
    TRuleChoices RuleChoices(int index) const;
    // The rule editor: ShowRule fills it from the selected column's rule, StoreRule takes it back
    // into the rule and the column's list texts (nothing while ShowRule runs).
    void ShowRule();
    void StoreRule();
    // A column selected: the kinds it may have, then its rule.
    void lstColumnSelectItem(int row, bool selected);
    // The page of the chosen kind and the controls it enables, then the rule is stored.
    void cmbSetTypeSelect();
    // An editor control changed: the controls that follow it, then the rule is stored.
    void EditorChange();
    // The rule file of the table: asked for and read when it exists, else the default rules;
    // then every rule passes the editor once.
    void LoadRuleFile();
    // Writes the options and rules; a failure is shown in the status bar only.
    void SaveRuleFile();
    // Checks the options and every rule before a run: a failure is shown, its control takes the
    // focus and the action ends with the silent abort.
    void InputCheck();
    // Runs the generation of the checked mode after a question, its log on the result page.
    void btnExecClick();
    // Tries the rules on a temporary copy of the table (at most 100 rows) and shows the rows.
    void btnTestClick();
    // The column of the list's selected row; -1 when none.
    int SelectedColumn() const;
    // The list texts of column index: rule caption and parameter text.
    void SetRuleTexts(int index, const QString& caption, const QString& text);
    // The list row of column index.
    int RowOfColumn(int index) const;

    std::vector<TColParams> ColParams;
    QStringList Templates; // the template lists of DATAGEN
    QStringList FPrimary, FUnique, FForeign1, FForeign2;

    QToolBar* tolCmd;
    QAction* btnExec;
    QAction* btnTest;
    QAction* btnExit;
    TzqComboBox* cmbSchema;
    TzqStrEdit* txtName;
    QTabWidget* pagGenerate;
    QWidget* tabOption;
    QGroupBox* grpOption;
    TzqRadioButton* rdoNormal;
    TzqRadioButton* rdoMaster;
    TzqRadioButton* rdoUpdate;
    QLabel* lblCount;
    TzqNumEdit* txtCount;
    QLabel* lblMaster;
    TzqComboBox* cmbMasterSchema;
    TzqComboBox* cmbMasterTable;
    QLabel* lblCount2;
    TzqNumEdit* txtCountFrom;
    QLabel* lblCount3;
    TzqNumEdit* txtCountTo;
    QLabel* Label1;
    TzqMemo* txtWhere;
    TzqListView* lstColumn;
    QStatusBar* stsDatagen;
    QLabel* lblEsc; // "按下[ESC]键中断处理。", shown with the results page
    QWidget* tabLog;
    TfraData* fraData;
    TzqMemo* txtLog;
    // The database's character set gives a full-width character two bytes.
    bool IsSJIS = false;

    // The rule editor.
    QWidget* pnlBottom;
    QLabel* lblSetType;
    TzqComboBox* cmbSetType;
    QLabel* lblNull;
    QSpinBox* txtNull; // the NULL ratio, 0 to 100
    QStackedWidget* pagSetType;
    QWidget* tabNone;
    QWidget* tabNumber;
    QWidget* tabVariable;
    QWidget* tabMasterColumn;
    QWidget* tabStr;
    QWidget* tabDate;
    QWidget* tabTemplate;
    QWidget* tabIn;
    QWidget* tabLinkColumn;
    QLabel* lblMarume;
    TzqNumEdit* txtNumFrom;
    TzqNumEdit* txtNumTo;
    TzqNumEdit* txtMarume;
    TzqCheckBox* chkZeros;
    TzqCheckBox* chkPrefix;
    TzqStrEdit* txtPrefix;
    TzqMemo* txtVariable;
    // The master table's columns, in the master query's order.
    TzqComboBox* cmbColumn;
    TzqComboBox* cmbStrType;
    TzqCheckBox* chkStrFull;
    QLabel* lblStrDigit;
    TzqNumEdit* txtStrDigit;
    QDateTimeEdit* dtpDateFrom;
    QDateTimeEdit* dtpDateTo;
    TzqComboBox* cmbDateType;
    TzqComboBox* cmbTemplate1;
    TzqComboBox* cmbTemplate2;
    TzqStrEdit* txtTemplateSep;
    TzqStringGrid* grdIn;
    TzqComboBox* cmbLinkOwner;
    TzqComboBox* cmbLinkTable;
    TzqComboBox* cmbLinkColumn;

protected:
    // Closing keeps edited rules for the next time.
    void done(int result) override;

private:
    TfrmDataGenerate(TzqSession* AOwner, const QString& Schema, const QString& ObjectName);
    void BuildOptionPage();
    void BuildRuleEditor(QWidget* parent);
    void ConnectRuleEditor();
    // What ShowRule puts into the editor before a rule's own values.
    void ResetEditor();
    // Refuses a column's rule: its row selected, the message, the focus on control.
    [[noreturn]] void RefuseColumn(int index, const QString& message, QWidget* control);
    // The session the test runs on: the second one when it opens; else the main one unless it
    // holds a transaction the test's DDL would commit (then the test is refused).
    TADConnection& TestConnection();
    // Runs the checked mode: count rows, children per master row, or update.
    void RunMode(TDataGenRun& run, int count, const std::function<void()>& update);
    TDataGenOptions Options() const;
    void SetOptions(const TDataGenOptions& options);
    void LoadFormSettings();
    void SaveFormSettings();

    TzqSession* FOwner;
    TDataGenQueries FQueries;
    bool FChanging = false;
    bool FRulesEdited = false;
};
