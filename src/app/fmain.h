#pragma once
// The main window: the frame of every child window, with its tool bars, connection list, status
// bar, task bar and workspace pane. It starts the first logon and, when it closes, asks every
// child window, closes the connections and writes the options and its layout.

#include "controls/zqmemo.h"

#include <QMainWindow>
#include <functional>

class QComboBox;
class QDockWidget;
class QListView;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;
class TzqStatusBar;

// What a child window answers when the main window wants to close. Connection windows and the
// base child window implement it.
class TCloseQuery {
public:
    virtual ~TCloseQuery() = default;
    virtual bool CloseQuery() = 0;
};

// The command line: "/U=user[/password][@database]", "/SYSDBA", "/SYSOPER", "/V=n", "/D".
struct TCommandLine {
    QString User, Password, Database;
    int Mode = 0; // 0 normal, 1 SYSDBA, 2 SYSOPER
    int ForcedServerVersion = 0;
    bool DebugSwitch = false;
};
TCommandLine ParseCommandLine(const QStringList& parameters);

// Process-wide values the main window sets.
extern QString RegistryOracleHome;
extern QString OracleHomePath;
extern QString ExcelFileFilter;
extern int ForcedServerVersion;
extern bool DebugSwitch;

// The first logon: filled by the logon dialog's unit. With a user it logs on at once
// (AutoPass); without one it opens the logon dialog.
extern std::function<void(const TCommandLine&)> FirstLogon;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    void LoadMainLayout();
    void SaveMainLayout();
    void ResetToolbars();

    // The connection window of the selected entry of the connection list; none when none is.
    QWidget* CurrentForm() const;
    void cmbDBNameChange();

    QMdiArea* mdiArea = nullptr;
    QToolBar* pnlDB = nullptr;
    QToolBar* pnlEdit = nullptr;
    QToolBar* pnlTool = nullptr;
    QToolBar* pnlAdmin = nullptr;
    QToolBar* pnlTool2 = nullptr;
    QToolBar* pnlNewObj = nullptr;
    QComboBox* cmbDBName = nullptr;
    TzqStatusBar* stsMain = nullptr;
    QToolBar* tolTask = nullptr;
    QDockWidget* dockWorkSpace = nullptr;
    QListView* lstWorkSpace = nullptr;
    // The code editor settings every code editor copies.
    TzqMemoProp prpEditor;

    // The six tool bars in the order the layout reads them.
    QList<QToolBar*> ToolBars() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void FormCreate();
    void FormPaint();
    bool FormCloseQuery();
    void FormClose();
    void PlaceToolBar(QToolBar* bar, const QRect& rect, bool floating, bool visible);

    bool painted_ = false;
};

extern TfrmMain* frmMain;
