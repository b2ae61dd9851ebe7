#pragma once
// The run-procedure window: calls one stored program of a connection (a procedure, a function, a
// subprogram of a package or object type, a trigger) with values typed into its parameter tree,
// then lists every parameter's value after the call and the lines the program wrote through
// DBMS_OUTPUT. The call runs on a worker thread; the window keeps painting and Esc breaks it.
// The debug run recompiles the unit for debugging, runs the call on a thread of its own (TtrdExec)
// and steps it from the debugger window (sql/fdebug) until it ends; the same listing follows.

#include "app/zqforms.h"
#include "sql/zqexecsql.h"

#include <QPointer>
#include <QThread>
#include <exception>
#include <functional>

class QAction;
class QPlainTextEdit;
class QSplitter;
class QToolBar;
class TADQuery;
class TzqComboBox;
class TzqStrEdit;
class TzqTreeNode;
class TzqTreeView;
class TfrmDebug;

enum TExecStatus { esRunning, esEndComplite, esEndError };

class TfrmExecProc : public TzqForm {
    Q_OBJECT
public:
    // Opens the window for Schema.ObjectName of type code ObjectType (51 procedure, 52 function,
    // 53 package, 54 package body, 55 type, 56 type body, 57 trigger). A window already open for
    // it comes to the front and the silent abort ends the call; a dictionary error propagates and
    // leaves no window.
    static TfrmExecProc* ShowWindow(TzqSession* AOwner, const QString& Schema, const QString& ObjectName,
                                    int ObjectType);
    // The run window of a listed object, for the lists that offer "执行(&E)": procedures,
    // functions, packages and package bodies (51 to 54) only, other kinds are passed over; an open
    // window comes to the front. A dictionary error propagates.
    static void ShowForObject(TzqSession* AOwner, int ObjectType, const QString& Schema, const QString& ObjectName);
    // The caption of the window of an object on a connection.
    static QString WindowCaption(TzqSession* AOwner, const QString& Schema, const QString& ObjectName);

    // The debug run, once it exists, starts here; while none is set the DEBUG button stays off.
    static std::function<void(TfrmExecProc*)> DebugRun;
    // Whether the debug run may be offered: the DBMS_DEBUG probe above 2.0 on a server from 8.0.
    static bool DebugAllowed(double debugVersion, int dbVer);

    double DebugVersion() const { return FMajor + FMinor / 10.0; }
    // The type code the window was opened with (51 ... 57).
    int ObjectType() const { return FObjType; }
    TExecStatus ExecStatus = esEndComplite;

    // Rebuilds the parameter tree for the object or the subprogram chosen in cmbObj.
    void LoadArguments();
    // The run, and its listing.
    void btnExecClick();
    void ShowExecResult();
    // The debug run: the question, the recompiles, the call on a worker thread and the debugger.
    void btnDebugClick();
    // The debugger of the debug run under way; none otherwise.
    TfrmDebug* Debugger() const;

    // The parameter tree as the generator sees it, values as typed.
    TExecTree ParamTree() const;

    void LoadFormSettings() override;
    void SaveFormSettings() override;

    QToolBar* tolCmd = nullptr;
    QAction* btnExec = nullptr;
    QAction* btnDebug = nullptr;
    QAction* btnExit = nullptr;
    TzqComboBox* cmbSchema = nullptr;
    TzqStrEdit* txtName = nullptr;
    QWidget* pnlObj = nullptr;
    TzqComboBox* cmbObj = nullptr;
    TzqTreeView* lstParam = nullptr;
    TzqStrEdit* txtParam = nullptr;
    QSplitter* spl1 = nullptr;
    QPlainTextEdit* txtOutput = nullptr;
    TADQuery* qryExec = nullptr;
    TADQuery* qryOutput = nullptr;
    TADQuery* qryProbeVersion = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    friend class TtrdExec;
    TfrmExecProc(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, int ObjectType,
                 const QString& Caption);
    void CreateControls();
    void LoadSubPrograms(const QString& Schema, const QString& ObjectName);
    void ProbeDebugVersion();
    void cmbObjChange();
    void lstParamChange();
    void pnlParamResize();
    void PlaceEditor();
    void StoreEditorValue();
    // Selects the node before or after the selected one in depth-first order.
    void MoveSelection(int step);
    QString CallName() const;
    // The end of the debug worker, on the user-interface thread.
    void DebugEnded();

    int FObjType = 0;
    QPointer<TfrmDebug> FDebug;
    // The error that ended the debug worker's call, and its text.
    std::exception_ptr FExecError;
    QString FExecErrorText;
    TzqTreeNode* FPreNode = nullptr;
    int FMajor = 0;
    int FMinor = 0;
    bool FShown = false;
    QSize FSavedSize;
    // The tree's nodes in depth-first order (the index of a node is its place in the whole tree).
    std::vector<TzqTreeNode*> FNodes;
};

// The worker of a debug run: runs the window's call on the main session, where the target waits at
// every debugger event, writes the window's ExecStatus and error and touches no widget. It frees
// itself when it ends; its end reaches the window by a queued signal.
class TtrdExec : public QThread {
    Q_OBJECT
public:
    // Sets OwnerForm's ExecStatus to esRunning; the caller connects the end, then starts it.
    TtrdExec(TfrmExecProc* OwnerForm, TADQuery* Query, bool CanOpen);

protected:
    void run() override;

private:
    TfrmExecProc* FOwner;
    TADQuery* FQuery;
    bool FCanOpen;
};
