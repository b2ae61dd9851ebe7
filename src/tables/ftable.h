#pragma once
// The table editor: one table's columns with their types, sizes, NOT NULL marks, defaults and
// comments, the table comment, the tree of its constraints, indexes and triggers, its storage and
// partitions, its grants and its dependencies. Opened for type codes 45 and 73 (a table partition
// opens its table); an empty name opens a new table.
//
// Compile applies a change by ALTER where ALTER can follow it, otherwise by a re-create that keeps
// the rows in a holding table and restores the table's indexes, triggers, the foreign keys of
// other tables that point at it and its grants (the script from tables/zqtablerebuild). The column
// grid inserts, deletes and moves rows; the tree's menu and keys open, create, drop, enable and
// disable the table's constraints, indexes and triggers at once. The definition prints, and a
// hidden instance writes the table's script with its rows and index scripts (GetScript). The
// data page shows the table's rows (frames/rdatapage).

#include "frames/zqobjform.h"
#include "objects/zqxlsdef.h"
#include "tables/zqtablerebuild.h"
#include "tables/zqtablerows.h"
#include "tables/zqtableddl.h"
#include "tables/zqtablequery.h"

#include <QStringList>
#include <functional>

class QHeaderView;
class QSplitter;
class QToolButton;
class TzqInplaceEditor;
class TzqStringGrid;
class TzqTreeNode;
class TzqTreeView;
class TfraDataPage;

class TfrmTable : public TzqObjForm {
    Q_OBJECT
public:
    // DefTopRecord above 0 is the data page's row limit.
    TfrmTable(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
              int DefTopRecord = 0, TSourceMode mode = smShow);

    // Script output without a window: the CREATE script of schema.name (of a copy named
    // newSchema.newName when both are given, with its primary key only when copyIndex), then by
    // the script options the rows as INSERT statements (into the stream or a data file) and the
    // scripts of the table's indexes (not for a copy), into stream. Raises what stops it (the
    // silent abort for a table that cannot be read); what was written stays.
    static void GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream,
                          const QString& NewSchema, const QString& NewObjectName, bool CopyIndex);

    // The print callback of the print dialog: the CREATE script as the window describes the table,
    // under the title schema.name.

    // The report entries of the table's menu.
    void SetReportList();

    // Rebuilds the tree of constraints, indexes and triggers from the dictionary.
    void LoadConstTree();
    // Checks the input and applies the change: CREATE, ALTER, or the re-create with its copy.
    void Compile() override;
    void ChangedIsNew() override;
    // The load of the page shown; on the data page the rows are queried after it.
    void LoadDefinition() override;
    void LoadFormSettings() override;
    void SaveFormSettings() override;
    // Whether the change must drop and create the table instead of altering it.
    bool NeedsRecreate() override;
    // The ALTER, RENAME COLUMN, partition and COMMENT statements of the changes against the
    // loaded state; nothing when nothing changed.
    void MakeAlterSQL(QStringList& Lines) override;
    // DROP TABLE with CASCADE CONSTRAINTS when Cascade, PURGE by the option from 10, and "/".
    void MakeDropSQL(QStringList& Lines, bool Cascade);
    // The page shown read again; the data page also runs its query here.
    void pagObjectChange();

    // The column grid.
    void btnColInsertClick();
    void btnColDeleteClick();
    void actColUpExecute();
    void actColDownExecute();
    void grdColumnEditButtonClick();
    // The tree's menu; popConstPopup sets the items' states for the selected node.
    void popConstPopup();
    void mnuConstOpenClick();
    void mnuConstNewClick();
    void mnuConstDeleteClick();
    void mnuConstEnableClick();
    void mnuConstDisableClick();

    // Fields beyond the controls.
    QStringList FPrimary;   // the primary key's columns as the dictionary spells them
    bool FNested = false;   // some column has a user-defined type
    QStringList FDataType;  // the type pick list, filled on first use
    QString FTypeSchema;    // the object type of an object table
    QString FTypeName;
    QString CopySchema, CopyTable; // script output of a copy
    bool CopyIndex = false;
    int DefTopRecord = 0;

    // Actions beyond the common ones.
    QAction* actColUp = nullptr;
    QAction* actColDown = nullptr;
    QToolButton* btnColInsert = nullptr;
    QToolButton* btnColDelete = nullptr;
    // The definition page.
    QWidget* pnlFieldTop = nullptr;
    TzqStrEdit* txtComment = nullptr;
    TzqStringGrid* grdColumn = nullptr;
    QSplitter* spl1 = nullptr;
    QWidget* pnlConst = nullptr;
    QHeaderView* hedConst = nullptr;
    TzqTreeView* lstConst = nullptr;
    QMenu* popConst = nullptr;
    QAction* mnuConstOpen = nullptr;
    QAction* mnuConstDelete = nullptr;
    QAction* mnuConstNew = nullptr;
    QAction* mnuConstEnable = nullptr;
    QAction* mnuConstDisable = nullptr;
    // The data page: the condition area over the result frame; its column choice is
    // fraDataPage->FShowFld, forgotten by fraDataPage->ClearColumnChoice().
    QWidget* tabData = nullptr;
    TfraDataPage* fraDataPage = nullptr;

    // Dictionary queries: the texts the definition is read by, and those of the script.
    TTableQueries FQueries;
    TADQuery* qryNested = nullptr;
    TADQuery* qryConstRef = nullptr;
    TADQuery* qryLobStrage = nullptr;

protected:
    QWidget* StartPage(TOpenMode mode) const override;
    QWidget* DesignPage() const override { return tabDefine; }
    void PrepareQueries() override;
    void Presets() override;
    void ResetControls() override;
    void ReadDefinition() override;
    void SaveControls() override;
    void MakeCreateSQL(QStringList& Lines) override;
    // A rebuild's drop: cascading when the tree lists an index or a trigger.
    void MakeDropSQL(QStringList& Lines) override;
    QString DeleteSQL() const override;
    TCheckList DeleteChecks() override;
    void CommitActiveControl() override;
    void UpdateActions() override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void CreateDefinePage();
    void CreateFramePages();
    void FormResize();
    // The body of GetScript on the loaded hidden instance.
    void WriteScriptOutput(QIODevice* stream, const QString& newSchema, const QString& newName, bool copyIndex);
    // The rows as INSERT statements into target (the table's or the copy's name, prefixed).
    void WriteRows(TScriptSink& script, const QString& target);
    // The CREATE script's description of what the controls show (the window's own names).
    TTableSpec CreateSpec();
    // A row of the column grid now, and as the last load left it (empty beyond it).
    TTableColumn GridColumn(int row) const;
    TTableColumn SavedColumn(int row) const;
    bool ReadTable(); // false when the dictionary has no such table
    void ReadColumns();
    // Runs a read of the loaded table; in a window an error is shown and the load goes on.
    void KeepLoading(const std::function<void()>& read);
    TzqTreeNode* AddNode(TzqTreeNode* parent, const QString& name, int image, const QStringList& data);

    // Compile's parts.
    void CheckColumnGrid();
    bool HasLongColumn();
    // The scripts of the indexes and triggers in tree order and of the foreign keys of other
    // tables that point at this one; sets cascade when there is an index or trigger.
    QList<TCarriedObject> CarriedObjects(bool& cascade);
    QList<TTablePrivilege> Privileges();
    QList<TStoredColumn> StoredColumns();
    QString HoldingName();
    bool TableExists(const QString& name);
    // The grid's handlers.
    void grdColumnSelectCell(int col, int row);
    void grdColumnSetEditText(int col, int row, const QString& value);
    void grdColumnShowEditor(int col, TzqInplaceEditor* editor);
    void grdColumnInputMethod();
    // The selected level-1 node of the tree, none for a new table.
    TzqTreeNode* SelectedObject() const;
    // The selected node's drop, enable or disable by its kind: the question, the statement on the
    // owner's session and the tree read again; other combinations do nothing.
    enum TTreeVerb { tvDrop, tvEnable, tvDisable };
    void RunTreeAction(TTreeVerb verb);

    bool FShown = false;
    int FConstHeight = -1; // the tree panel's height as saved; -1: a third of the page
    bool FDelCascade = false; // the delete question's boxes
    bool FDelPurge = false;
    QObject* FColumnViewport = nullptr; // compared only, never used: its size lays out the grid
};

// Registers the editor for type codes 45 and 73 (a table partition opens its table).
void RegisterTableEditor();
