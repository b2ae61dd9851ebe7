#pragma once
// "SQL捕捉": which statements the sessions of a database ran and what each cost, read from the SQL
// trace files the server wrote into the trace folder of the database. Trace is started and
// stopped from here (the trace switch dialog); "显示(&V)" reads every trace file written since the
// from date-time, or those of the checked sessions, and lists one row per statement. A row opens
// in a SQL window in explain mode or in the index adviser; the list goes to a workbook or the
// clipboard.

#include "sql/ftracelist.h"

class QAction;
class QCheckBox;
class QRadioButton;
class QSplitter;
class TADQuery;
class TzqListView;
class TTraceList;

class TfrmSQLCatch : public TzqTraceListForm {
    Q_OBJECT
public:
    // Opens the window of the connection, or brings its open one forward (silent abort).
    explicit TfrmSQLCatch(TzqSession* AOwner);

    // "显示(&V)": the sessions again, then the trace files.
    void Reload() override;
    void LoadSessions();
    void ReadTraceFiles();

    void LoadFormSettings() override;
    void SaveFormSettings() override;

    QAction* actIndexAdviser = nullptr;
    QWidget* pnlSession = nullptr;
    QSplitter* spl1 = nullptr;
    QRadioButton* rdoAllSessions = nullptr;
    QRadioButton* rdoChosenSessions = nullptr;
    QCheckBox* chkSummary = nullptr;
    QAction* btnUser = nullptr;
    QAction* btnBG = nullptr;
    TzqListView* lstSession = nullptr;
    TzqListView* lstTrace = nullptr;

protected:
    void ConnectionChanged() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    void UpdateActions() override;

private:
    // Rows of the statements, Esc looked at between them.
    void ShowTraceList(const TTraceList& list);

    TADQuery* qrySession = nullptr;
};
