#pragma once
// The explain-plan and statistics frame: one statement's execution plan as a tree (operation,
// object, cost, bytes) and ten session statistics of one real run, measured from the connection's
// second session. Explain and run happen inside savepoints that are rolled back, so a data
// manipulation statement leaves nothing behind, nor an open transaction when none was open before.
// The SQL window's explain mode and the view editor's explain page embed it.
//
// Hosts call SetSQL, may bind qryData's parameters, then ShowData.

#include <QString>
#include <QWidget>

class QAction;
class QHeaderView;
class QSplitter;
class QToolBar;
class TADQuery;
class TzqForm;
class TzqSession;
class TzqListView;
class TzqTreeNode;
class TzqTreeView;

// Shows message, the warning that the plan table of the options cannot be used, asking whether to
// run the program's plan-table script. On yes the table is created on the connection's second
// session (DDL on the main one would commit its open transaction) and the outcome is shown. A
// name that is no plan table name is only warned about.
void OfferPlanTableScript(TzqSession& session, const QString& message);

class TfraExplan : public QWidget {
    Q_OBJECT
public:
    // AOwner: the window whose connection the frame queries; parent: where it stands (AOwner
    // when none).
    explicit TfraExplan(TzqForm* AOwner, QWidget* parent = nullptr);

    // The statement. Parameters are not created for a CREATE statement, so ":name" in it stays text.
    void SetSQL(const QString& Value);
    const QString& SQL() const { return FSQL; }

    // ShowPlan when btnPlan is down, then ShowStat when btnStat is down; errors propagate.
    void ShowData();
    // The plan, between SAVEPOINT SV1 and its rollback. An unusable plan table is a warning and
    // leaves the tree as it was; a statement the server refuses is rolled back and its error
    // propagates.
    void ShowPlan();
    // The statistics of one run, between SAVEPOINT SV2 and its rollback. Only queries and data
    // manipulation statements run; any other statement is refused with a message.
    void ShowStat();
    void InitStat();

    // Handlers.
    void btnStatClick();
    void btnPlanClick();
    void btnCopyClick();
    void btnExcelClick();
    void lstPlanDblClick();

    // The colour of a plan node's caption: white when selected, red for a full access, else none
    // (the tree's own).
    static QColor CaptionColor(const TzqTreeNode* node, bool selected);
    // The plan as the clipboard output writes it, fields separated by sep.
    QString PlanText(const QString& sep);

    QToolBar* tolLeft;
    QAction* btnStat;
    QAction* btnPlan;
    QAction* btnExcel;
    QAction* btnCopy;
    QWidget* pnlBody;
    TzqListView* lstStat;
    QSplitter* spl1;
    QWidget* pnlPlan;
    TzqTreeView* lstPlan;
    QHeaderView* hedPlan; // the plan tree's header
    TADQuery* qryData;    // the statement
    TADQuery* qryPlan;    // the plan query

private:
    // The connection of the window holding the frame; a silent abort without one.
    TzqSession* GetOwnerForm() const;

    TzqForm* const FHolder;
    QString FSQL;
    std::unique_ptr<TADQuery> FOwnData;
    std::unique_ptr<TADQuery> FOwnPlan;
};
