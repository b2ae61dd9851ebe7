#pragma once
// The refresh group editor: the group's schedule, rollback segment and flags and its member
// materialized views, moved between the list of candidates and the list of members. A group is
// made, re-made and destroyed through SYS.DBMS_REFRESH; "更新(&U)" refreshes it.

#include "frames/zqobjform.h"

class QListWidget;
class QToolButton;
class TzqCheckBox;

class TfrmRefresh : public TzqObjForm {
    Q_OBJECT
public:
    TfrmRefresh(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
                TSourceMode mode = smShow);
    // The group's MAKE block, without the COMMIT of a compile.
    static void GetScript(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, QIODevice* Stream);

    void actUpdateExecute();
    // Moves the selected or all candidates to the members, or back.
    void btnInsClick();
    void btnInsAllClick();
    void btnDelClick();
    void btnDelAllClick();

    TzqStrEdit* txtStartDate = nullptr;
    TzqStrEdit* txtNextDate = nullptr;
    TzqCheckBox* chk1 = nullptr;
    TzqCheckBox* chk2 = nullptr;
    TzqComboBox* cmbRBS = nullptr;
    QListWidget* lstSnap = nullptr;
    QListWidget* lstChild = nullptr;
    QAction* actUpdate = nullptr;
    QToolButton* btnInsAll = nullptr;
    QToolButton* btnIns = nullptr;
    QToolButton* btnDel = nullptr;
    QToolButton* btnDelAll = nullptr;

protected:
    QWidget* StartPage(TOpenMode mode) const override;
    QWidget* DesignPage() const override { return tabDefine; }
    void PrepareQueries() override;
    void ResetControls() override;
    void ReadDefinition() override;
    void MakeCreateSQL(QStringList& Lines) override;
    void MakeDropSQL(QStringList& Lines) override;
    void MakeTrailingSQL(QStringList& Lines, bool recreated) override;
    QString DeleteSQL() const override;
    void UpdateActions() override;

private:
    void CreateDefinePage();
    // Moves the items of from (the selected ones, or all) to to; true when one moved.
    bool MoveItems(QListWidget* from, QListWidget* to, bool selectedOnly);
    void FillLists();

    TADQuery* qryRefresh = nullptr;
    TADQuery* qryChild = nullptr;
    TADQuery* qrySnap = nullptr;
};

