#pragma once
// The PL/SQL debugger of a debug run: a window of its own, always on top, that drives the target
// session (the run window's call on the main session, run by a worker thread) through DBMS_DEBUG
// from the connection's second session. It steps, sets breakpoints, shows the running unit's source
// with the current line marked, the call stack in its log and a grid of variables read and changed
// by frame number or by "owner.name" of a package.
//
// It has no parent among the main window's widgets, so that it stays usable while the main window
// is disabled for the run. Each DBMS_DEBUG call runs inside a wait on the second session: the
// window repaints while a step waits for the target, and Esc breaks the waiting call.

#include "sql/zqdebug.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class TADQuery;
class TzqMemo;
class TzqSession;
class TzqStringGrid;
class TfrmExecProc;

// The row marks of the source: the current line and the breakpoints.
enum : quint16 { rm1 = 1u << 1, rm2 = 1u << 2 };

class TfrmDebug : public QWidget {
    Q_OBJECT
public:
    // Opens the second session when it is not open; when it cannot, "调试进程的连接失败。" and the
    // silent abort (no window). The window is not shown yet: Attach shows it.
    TfrmDebug(TfrmExecProc* AOwner, TzqSession* OwnerForm, const QString& Serial, const QString& SubPrgName);
    ~TfrmDebug() override;

    // Shows the window and attaches to the target: steps past the generated block into the called
    // program unless the target did not start in time. Database errors propagate.
    void Attach();
    // One CONTINUE with the flag, then the stack, source, marks, log and variables.
    void ContinueProgram(int BreakFlag);
    void LoadSource(const QString& Owner, const QString& Name);
    // Variables (see the grid below).
    int GetVariableValue(const QString& Frame, const QString& VarName, QString& Text);
    int SetVariableValue(const QString& Frame, const QString& VarName, const QString& Value);
    void LoadVariableNames();

    // The end of the run: the close is no longer refused, and the window closes (it detaches).
    void EndDebug();
    // Runs f as soon as no call of the window is under way (at once when none is).
    void WhenIdle(std::function<void()> f);

    const TRInfo& RInfo() const { return FRInfo; }
    const TDepthList& Depth() const { return FDepth; }

    QToolBar* tolCmd = nullptr;
    QAction* actExec = nullptr;
    QAction* actNextLine = nullptr;
    QAction* actAnyCall = nullptr;
    QAction* actAnyReturn = nullptr;
    QAction* actAbort = nullptr;
    QAction* actSetBreakPoint = nullptr;
    QAction* actDeleteBreakPoint = nullptr;
    TzqMemo* txtSource = nullptr;
    TzqMemo* txtLog = nullptr;
    TzqStringGrid* grdVariable = nullptr;
    QSplitter* spl1 = nullptr;
    QSplitter* spl2 = nullptr;
    QMenu* popDebug = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    class Busy;
    void CreateControls();
    TADQuery* NewQuery(const QString& sql);
    // Runs body inside the wait on the second session, counted as busy.
    template <typename F>
    void Call(F&& body);
    void Step(int BreakFlag);
    void actAbortExecute();
    void actSetBreakPointExecute();
    void actDeleteBreakPointExecute();
    void ToggleBreakPoint(int row);
    void ShowMarks();
    void RefreshVariables();
    // The empty row kept at the end of the grid; made when the last row holds something.
    int FreeRow();
    void grdVariableEditorClosed(int col, int row, bool modified);
    void grdVariableTyped(int row, const QString& value);
    void pnlVariableResize();
    int ReadValue(const TVariableFrame& f, const QString& VarName, QString& Text);
    // The values of variables addressed by frame number, in one round trip (one read each when
    // that fails, a value too long for the batch for one): the RET and the text of each.
    struct TValue {
        int Frame;
        QString Name;
        int Ret = -1;
        QString Text{};
    };
    void ReadFrameValues(std::vector<TValue>& values);
    void LoadFormSettings();
    void SaveFormSettings();

    QPointer<TfrmExecProc> FOwner;
    TzqSession* FSession;
    QString FSerial;
    QString FSubPrgName;
    TRInfo FRInfo;
    std::map<TBreakKey, int> FBreak;
    TDepthList FDepth;
    bool FCloseAllowed = false;
    bool FClosed = false;
    int FBusy = 0;
    std::vector<std::function<void()>> FWhenIdle;
    QWidget* pnlBottom = nullptr;
    QWidget* pnlVariable = nullptr;

    std::vector<std::unique_ptr<TADQuery>> FQueries; // the queries below
    TADQuery* qryDebug = nullptr;
    TADQuery* qrySource = nullptr;
    TADQuery* qryVar = nullptr;
    TADQuery* qrySynchronize = nullptr;
    TADQuery* qryContinue = nullptr;
    TADQuery* qrySetBreakPoint = nullptr;
    TADQuery* qryDelBreakPoint = nullptr;
    TADQuery* qryGetValue1 = nullptr;
    TADQuery* qryGetValue2 = nullptr;
    TADQuery* qryGetValues = nullptr; // the batch of ReadFrameValues
    TADQuery* qrySetValue1 = nullptr;
    TADQuery* qrySetValue2 = nullptr;
};
