#pragma once
// The database information window "数据库信息": the SGA with its hit ratios and colour marks, the
// memory settings (changed with "修改设置值") with their advice dialogs, the initialisation
// parameters (changed), the redo log groups and members (added, dropped, switched), the version
// banners and the alert log of the database's alert folder. Only the page shown is loaded.

#include "controls/zqtextview.h"
#include "frames/zqlistform.h"

#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class TzqComboBox;
class TzqListView;
class TzqNumEdit;
class TzqStrEdit;
class TzqTreeNode;
class TzqTreeView;

class TfrmDB : public TzqListForm {
    Q_OBJECT
public:
    static TfrmDB* ShowWindow(TzqSession* AOwner);

    // The page shown.
    void Reload() override;
    // The SGA size panels from the figures.
    void cmbSizeChange();
    // Memory page.
    void btnCommitClick();
    void btnSharedPoolSizeClick();
    void btnBufferCacheSizeClick();
    void btnSGASizeClick();
    void btnPGAAggregateTargetClick();
    // Parameter page: the selected row's change.
    void lstParameterDblClick();
    // Log-file page.
    void popLogFilePopup();
    void mnuAddGroupClick();
    void mnuAddMemberClick();
    void mnuDropGroupClick();
    void mnuDropMemberClick();
    void mnuSwitchClick();
    // The text colour of a node of the log-file tree: red for a member of the current log.
    static QColor LogFileTextColor(const TzqTreeNode* node);
    // Alert-log page.
    void GetAlertLog();
    void actSelectFolderExecute();

    // The figures in bytes, as read.
    double FFixed = 0, FVariable = 0, FLCBuf = 0, FDCBuf = 0, FDBBuf = 0, FRLBuf = 0, FFree = 0, FJUsed = 0,
           FJFree = 0;

    QToolBar* tolCmd = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actSelectFolder = nullptr;
    QAction* actExit = nullptr;
    QTabWidget* pagDB = nullptr;
    QWidget* tabSGA = nullptr;
    QWidget* tabMemory = nullptr;
    QWidget* tabParam = nullptr;
    QWidget* tabLogFile = nullptr;
    QWidget* tabVersion = nullptr;
    QWidget* tabAlertLog = nullptr;
    // SGA page.
    QLabel *pnlFixed = nullptr, *pnlVariable = nullptr, *pnlLCSize = nullptr, *pnlDCSize = nullptr,
           *pnlJVSize = nullptr, *pnlOther = nullptr, *pnlFree = nullptr, *pnlDBSize = nullptr,
           *pnlRLSize = nullptr, *pnlTotal = nullptr;
    QLabel *pnlLCHit = nullptr, *pnlLCMiss = nullptr, *pnlLCRate = nullptr;
    QLabel *pnlDCHit = nullptr, *pnlDCMiss = nullptr, *pnlDCRate = nullptr;
    QLabel *pnlJVUsed = nullptr, *pnlJVFree = nullptr, *pnlJVRate = nullptr;
    QLabel* pnlFreeRate = nullptr;
    QLabel *pnlDBHit = nullptr, *pnlDBMiss = nullptr, *pnlDBRate = nullptr;
    QLabel* pnlRLRate = nullptr;
    QLabel* pnlDBHint = nullptr;
    // Memory page.
    TzqNumEdit *txtSharedPoolSize = nullptr, *txtBufferCacheSize = nullptr, *txtLargePoolSize = nullptr,
               *txtJavaPoolSize = nullptr, *txtPGAAggregateTarget = nullptr;
    TzqComboBox *cmbSharedPoolSize = nullptr, *cmbBufferCacheSize = nullptr, *cmbLargePoolSize = nullptr,
                *cmbJavaPoolSize = nullptr, *cmbPGAAggregateTarget = nullptr;
    QLabel *pnlSharedPoolSize3 = nullptr, *pnlLargePoolSize3 = nullptr, *pnlJavaPoolSize3 = nullptr;
    QLabel* pnlSGASize2 = nullptr;
    QPushButton* btnCommit = nullptr;
    QPushButton *btnSharedPoolSize = nullptr, *btnBufferCacheSize = nullptr, *btnSGASize = nullptr,
                *btnPGAAggregateTarget = nullptr;
    // Parameter page.
    TzqListView* lstParameter = nullptr;
    TzqStrEdit* txtFind = nullptr;
    QToolButton* btnFind = nullptr;
    // Log-file page.
    TzqTreeView* lstLogFile = nullptr;
    QMenu* popLogFile = nullptr;
    QAction *mnuAddGroup = nullptr, *mnuAddMember = nullptr, *mnuDropGroup = nullptr, *mnuDropMember = nullptr,
            *mnuSwitch = nullptr;
    // Version and alert-log pages.
    QListWidget* lstVersion = nullptr;
    TzqTextView* txtLog = nullptr; // the alert log, read a page at a time

private:
    explicit TfrmDB(TzqSession* AOwner);
    void CreateSGAPage();
    void CreateMemoryPage();
    void CreateParamPage();
    void CreateLogFilePage();
    void LoadSGA();
    void LoadMemory();
    void LoadParameters();
    void LoadLogFiles();
    void LoadVersion();
    void LoadAlertLog();
    // A page's read: a refusal of the server is a warning, the rows read so far stay.
    void ReadPage(const std::function<void()>& read);
    // The memory pairs in the order of their settings.
    TzqNumEdit* SizeEdit(int index) const;
    TzqComboBox* SizeUnit(int index) const;
    // The selected group's number (the group node's, or the member's parent's).
    int SelectedGroup() const;
    // The alert folder stored for the database; empty when none is.
    QString AlertFolder() const;
    // The folder choice; false when cancelled.
    bool AskAlertFolder();
    QString Database() const;

    TADQuery* qryParameter = nullptr;
    TADQuery* qryLogFile = nullptr;
    TADQuery* qryVersion = nullptr;
};
