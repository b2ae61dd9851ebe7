#pragma once
// The SQL trace switch: starts or stops SQL trace for the whole instance or for chosen sessions,
// on the connection's SYSDBA session dbsTrace, which the dialog opens (through the SYSDBA logon)
// and always closes again when it returns.

#include <QDialog>

class QAction;
class QPushButton;
class QRadioButton;
class QToolBar;
class TADQuery;
class TzqListView;
class TzqSession;

class TfrmTraceExec : public QDialog {
    Q_OBJECT
public:
    // The whole dialog: ExecMode 1 starts trace, 2 stops it. A refused or cancelled logon ends
    // with the silent abort.
    static void ShowWindow(TzqSession* AOwner, int ExecMode);

    TfrmTraceExec(TzqSession* AOwner, int ExecMode, QWidget* parent = nullptr);
    ~TfrmTraceExec() override;

    // Reads sql_trace (which decides whether the whole instance may be switched) and the sessions.
    void LoadSessions();
    void btnOkClick();

    QRadioButton* rdoTraceAll = nullptr;
    QRadioButton* rdoTraceSession = nullptr;
    QToolBar* tolSession = nullptr;
    QAction* btnUser = nullptr;
    QAction* btnBG = nullptr;
    TzqListView* lstSession = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

private:
    void FilterClick(QAction* clicked, QAction* other);

    TzqSession* FOwner;
    int FExecMode;
    TADQuery* qrySession;
};
