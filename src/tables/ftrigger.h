#pragma once
// The trigger editor: creates, replaces, compiles, drops and scripts one DML trigger on a table or
// view. The definition page edits the header (timing, events, UPDATE OF columns, correlation
// names, row level, WHEN condition, table) and the body; the source page holds the whole CREATE
// statement as text; the dependency page shows what the trigger uses and what uses it. The
// statement runs directly on the connection, and the compile errors are listed below the page: a
// double-click puts the caret on the error.

#include "frames/zqobjform.h"

class QLabel;
class QListWidget;
class QRadioButton;
class QSplitter;
class QToolButton;
class QGroupBox;
class TfraCross;
class TzqCheckBox;
class TzqRadioButton;

class TfrmTrigger : public TzqObjForm {
    Q_OBJECT
public:
    // An empty name opens a new trigger on TableName of Schema.
    TfrmTrigger(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
                const QString& TableName = {}, TSourceMode mode = smShow);
    // The CREATE OR REPLACE TRIGGER script into Stream; nothing for a missing trigger. Ends with
    // the silent abort.
    static void GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream);

    void Compile() override;
    void ChangedIsNew() override;
    // Lists the trigger's compile errors below the page; true when there are some.
    bool ShowCompileErrors();
    // The caret to the error of the entry at row.
    void lstErrorDblClick(int row);
    // The column picker for the UPDATE OF list.
    void btnFieldClick();
    // The lines before the body in the text last generated.
    int HeaderCount() const { return FHeaderCount; }
    // The height the error list has now.
    int ErrorListHeight() const;

    QGroupBox* grpHead = nullptr;
    TzqComboBox* cmbTableOwner = nullptr;
    TzqComboBox* cmbTableName = nullptr;
    TzqRadioButton* rdoBefore = nullptr;
    TzqRadioButton* rdoAfter = nullptr;
    TzqRadioButton* rdoInstead = nullptr;
    TzqCheckBox* chkInsert = nullptr;
    TzqCheckBox* chkDelete = nullptr;
    TzqCheckBox* chkUpdate = nullptr;
    TzqStrEdit* txtUpdCol = nullptr;
    QLabel* lblUpdCol = nullptr;
    QToolButton* btnField = nullptr;
    TzqStrEdit* txtOld = nullptr;
    TzqStrEdit* txtNew = nullptr;
    TzqCheckBox* chkRow = nullptr;
    TzqStrEdit* txtWhen = nullptr;
    QLabel* lblWhen = nullptr;
    TzqMemo* txtBody = nullptr;
    QSplitter* spl1 = nullptr;
    QListWidget* lstError = nullptr;
    QWidget* tabCross = nullptr;
    TfraCross* fraCross = nullptr;

protected:
    QWidget* StartPage(TOpenMode mode) const override;
    void PrepareQueries() override;
    void Presets() override;
    void ResetControls() override;
    void ReadDefinition() override;
    void SaveControls() override;
    void MakeCreateSQL(QStringList& Lines) override;
    QString DeleteSQL() const override;

private:
    void CreateDefinePage();
    void chkUpdateClick();
    void chkRowClick();
    void SetErrorListHeight(int height);
    // Half the height below the tool bar: the error list's height when it lists errors.
    int HalfFreeHeight() const;
    // The height the listed errors need, at most half the free height.
    int ErrorRowsHeight() const;
    QStringList MemoLines(const TzqMemo* memo) const;

    QString FTableName;
    int FHeaderCount = 0;
    TADQuery* qryTrigger = nullptr;
    TADQuery* qryTriggerColumns = nullptr;
    TADQuery* qryError = nullptr;
};

// Registers the editor for type code 57.
void RegisterTriggerEditor();
