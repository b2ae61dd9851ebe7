#pragma once
// "索引顾问": one statement, typed or recalled from the SQL history, is explained to learn which
// indexes it uses and parsed; the existing indexes of its tables are listed with the used ones
// marked, and composite indexes are proposed from the columns of its WHERE conditions. A proposal
// is tested (the plan's cost before and after creating it for a moment, on the connection's second
// session), renamed or created; an existing index is opened, dropped or made (in)visible. Any
// number of advisers may be open.

#include "frames/zqlistform.h"
#include "monitor/zqindexadv.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QToolBar;
class TADConnection;
class TADQuery;
class TzqMemo;
class TzqStringGrid;
class TzqTreeNode;
class TzqTreeView;

class TfrmIndexAdviser : public TzqListForm {
    Q_OBJECT
public:
    explicit TfrmIndexAdviser(TzqSession* AOwner);
    // A new adviser of the connection holding sql, analysed at once when analyse.
    static TfrmIndexAdviser* ShowWindow(TzqSession* AOwner, const QString& sql, bool analyse);

    // The analysis: plan, parse, both trees.
    void actExecExecute();
    // Explains the editor's statement on db into the plan table; true when the plan rows are there.
    // An unusable plan table sets FPlanTableUnusable for OfferPlanTable.
    bool ExecutePlan(TADConnection& db);
    // After the plan's wait: the plan table message with the offer of the script, when the last
    // plan found the table unusable.
    void OfferPlanTable();
    void actTestExecute();
    void actCreateExecute();
    void actNameChangeExecute();
    void IndexOpen();
    void IndexDelete();
    void IndexVisible(bool visible);
    // The history walk: step 1 older, -1 newer.
    void LoadLog(int step);
    void actLogExecute();
    int ColCount() const;

    void LoadFormSettings() override;
    void SaveFormSettings() override;

    QToolBar* tolCmd = nullptr;
    QAction* actExec = nullptr;
    QAction* actPrev = nullptr;
    QAction* actNext = nullptr;
    QAction* actLog = nullptr;
    QAction* actExit = nullptr;
    QAction* actCreate = nullptr;
    QAction* actTest = nullptr;
    QAction* actNameChange = nullptr;
    QAction* mnuIndexOpen = nullptr;
    QAction* mnuIndexDelete = nullptr;
    QAction* mnuIndexVisible = nullptr;
    QAction* mnuIndexInvisible = nullptr;
    QLineEdit* txtColCount = nullptr;
    TzqMemo* txtSQL = nullptr;
    TzqStringGrid* grdParam = nullptr;
    TzqTreeView* lstIndex = nullptr;
    TzqTreeView* lstNewIndex = nullptr;
    QLabel* lblLimit = nullptr;
    QPushButton* btnCreate = nullptr;
    QPushButton* btnTest = nullptr;
    int FLog = -1;

protected:
    void ConnectionChanged() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The statement of the editor as ExecutePlan explains it: the lines up to a "/" line, comments
    // stripped.
    QString PlanStatement() const;
    // The selection's lines when selection is set and there is one, else the editor's.
    QStringList SQLLines(bool selection) const;
    // Binds the statement's variables from the grid; false (with the grid shown and the status
    // text) while values are still to be entered.
    bool CheckBind(const QString& sql);
    void FillTrees(const TIndexAnalysis& analysis);
    // The selected proposal still to be created, none otherwise.
    TzqTreeNode* SelectedProposal() const;
    // The selected existing index row, none otherwise.
    TzqTreeNode* SelectedIndex() const;
    // The cost of the statement's plan on db; empty when the plan gives none.
    QString PlanCost(TADConnection& db);
    void UpdateActions();
    void LoadLogText();

    QSplitter* splParam = nullptr;
    QMenu* popIndex = nullptr;
    QMenu* popNewIndex = nullptr;
    bool FTextChanged = false;
    bool FPlanTableUnusable = false; // the last plan found the plan table unusable
};
