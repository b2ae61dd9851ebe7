#pragma once
// The constraint editor: creates, shows, replaces, enables, disables, drops and scripts one table
// constraint: a primary or unique key with the storage of its index, a foreign key with its
// referenced key, column pairing and delete rule, or a check condition. An existing constraint is
// changed by dropping and adding it; should the ADD fail after the DROP ran, the editor puts the
// constraint back as it was loaded.

#include "frames/rstorage.h"
#include "frames/zqobjform.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QStackedWidget;
class TzqCheckBox;
class TzqStringGrid;

class TfrmConst : public TzqObjForm, public TStorageIndexedTable {
    Q_OBJECT
public:
    // An empty name opens a new constraint on TableName of Schema.
    TfrmConst(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, const QString& TableName = {},
              TSourceMode mode = smShow);
    // The ADD script of the constraint into Stream; nothing for a missing one. Ends with the silent
    // abort.
    static void GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream);
    // For the CREATE TABLE script of AOwner (the table editor, window or hidden instance): appends
    // to S the lines that follow "USING INDEX" in the key's ADD statement, written as AOwner's
    // SourceMode decides, each with eight blanks in front: the storage clauses and ENABLE or
    // DISABLE. Nothing for a check or foreign key, a key written without USING INDEX or a missing
    // constraint. Needs no open window; returns normally.
    static void GetStorageScript(TzqForm* AOwner, const QString& Schema, const QString& ObjectName, QStringList& S);

    void GetIndexedTable(QString& Schema, QString& TableName) const override;
    void Compile() override;
    void ChangedIsNew() override;

    // The kind of the sheet shown (TConstKind).
    int SheetKind() const;
    // The handlers of the controls.
    void cmbConstTypeChange();
    void cmbTableNameExit();
    void cmbRefSchemaExit();
    void btnInsAllClick();
    void btnInsClick();
    void btnDelClick();
    void btnDelAllClick();

    QWidget* pnlObj = nullptr;
    TzqComboBox* cmbTableName = nullptr;
    QComboBox* cmbConstType = nullptr;
    TzqCheckBox* chkEnabled = nullptr;
    QStackedWidget* pagType = nullptr;
    QWidget* tabPrimary = nullptr;
    QWidget* tabUnique = nullptr;
    QWidget* tabForeign = nullptr;
    QWidget* tabCheck = nullptr;
    TzqMemo* txtCheck = nullptr;
    QWidget* pnlIndex = nullptr;
    QListWidget* lstIdxCol = nullptr;
    QListWidget* lstTabCol = nullptr;
    QLabel* lblTabCol = nullptr;
    // The foreign-key sheet.
    TzqComboBox* cmbRefSchema = nullptr;
    TzqComboBox* cmbRefTable = nullptr;
    TzqComboBox* cmbRefIndex = nullptr;
    QGroupBox* rdoDeleteAction = nullptr;
    QButtonGroup* grpDeleteAction = nullptr;
    TzqStringGrid* grdForeign = nullptr;

protected:
    QWidget* StartPage(TOpenMode mode) const override;
    void PrepareQueries() override;
    void Presets() override;
    void ResetControls() override;
    void ReadDefinition() override;
    void SaveControls() override;
    void MakeCreateSQL(QStringList& Lines) override;
    void MakeDropSQL(QStringList& Lines) override;
    QString DeleteSQL() const override;
    void CommitActiveControl() override;

private:
    void CreateDefinePage();
    QWidget* CreateKeySheet(QWidget* parent);
    QWidget* CreateForeignSheet(QWidget* parent);
    // The sheet of a kind with the key lists on it and the storage page shown for keys only.
    void ShowSheet(int kind);
    void LoadTableColumns();
    void LoadConstColumns();
    void LoadForeignKey(const QString& refOwner, const QString& refConstraint);
    // The referenced key's columns in column 0, column 1 empty.
    void FillReferencedKey();
    int DeleteAction() const;
    void SetDeleteAction(int item);
    void grdForeignSelectCell(int col, int row);
    void grdForeignDrawCell(int col, int row, QPainter* painter, const QRect& rect);
    // After a stopped run of an existing constraint: the constraint is back as loaded, or the user
    // learns that it is gone.
    void RestoreDropped(const QStringList& add);
    bool IsKeySheet() const;

    QString FTableName;
    QString FReadTable;       // the table whose columns lstTabCol lists
    QString FGridKey;         // the referenced key the pairing grid was built from
    QStringList FLoadedAdd;   // the ADD statement of the constraint as loaded
    TADQuery* qryConst = nullptr;
    TADQuery* qryIndex = nullptr;
    TADQuery* qryTabCol = nullptr;
    TADQuery* qryIdxCol = nullptr;
};

// Registers the editor for type code 66.
void RegisterConstraintEditor();
