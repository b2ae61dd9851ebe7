#pragma once
// The performance statistics window "性能信息": the instance's system, SGA, PGA and segment I/O
// statistics on four pages, each with the values of its earlier saves as further columns (newest
// leftmost), optionally as increments; saves and deletes those history files, writes a page to a
// workbook, and saves all four pages at log-off and exit when the options ask for it.

#include "frames/zqlistform.h"

#include <QHash>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QListWidget;
class QTabWidget;
class QToolBar;
class QToolButton;
class TzqComboBox;
class TzqListView;
class TzqNumEdit;
class TzqStrEdit;

class TfrmPerform : public TzqListForm {
    Q_OBJECT
public:
    static TfrmPerform* ShowWindow(TzqSession* AOwner);
    // Saves the four pages of the connection owner when the options ask for it and the interval
    // has passed; Cancel in its question is the silent abort that ends the log-off or the exit.
    // Errors of the saves are dropped.
    static void AutoSave(TzqSession* owner);

    // The page shown, with its history columns.
    void Reload() override;
    void LoadFormSettings() override;
    void SaveFormSettings() override;
    // Saves the page shown as a history file; unless auto, after a question.
    void SaveExecute(bool autoSave);
    void actDeleteExecute();
    void actExcelExecute();
    // The history category of the page shown ("SYSSTAT" ... "SEGSTOB").
    QString Category() const;

    QToolBar* tolCmd = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actSave = nullptr;
    QAction* actDelete = nullptr;
    QAction* actExcel = nullptr;
    QAction* actExit = nullptr;
    TzqNumEdit* txtLogCount = nullptr;
    QCheckBox* chkInc = nullptr;
    TzqStrEdit* txtFind = nullptr;
    QToolButton* btnFind = nullptr;
    QWidget* pnlFind = nullptr;
    QTabWidget* pagStat = nullptr;
    QWidget* tabSysStat = nullptr;
    QWidget* tabSGASTAT = nullptr;
    QWidget* tabPGAStat = nullptr;
    QWidget* tabSegStat = nullptr;
    TzqListView* lstSysStat = nullptr;
    TzqListView* lstSGAStat = nullptr;
    TzqListView* lstPGAStat = nullptr;
    TzqListView* lstSegStat = nullptr;
    TzqComboBox* cmbSchema = nullptr;
    TzqComboBox* cmbObjectName = nullptr;
    TzqComboBox* cmbTableSpace = nullptr;
    QButtonGroup* rdoGrouping = nullptr;
    QListWidget* chkShowColumn = nullptr;

private:
    struct TPage;
    struct THistory;

    explicit TfrmPerform(TzqSession* AOwner);
    // The page shown with the newest logCount history files.
    void Fill(int logCount);
    // The history files of the page shown: the newest logCount, newest first; writing: a file
    // being written, counted among them.
    QStringList HistoryFiles(int logCount, const QString& writing = QString()) const;
    // Empties the list of the page shown and gives it its columns: the fixed ones, then one per file.
    void PrepareList(const QStringList& files);
    // The rows of the page shown, as the filters ask.
    TPage Fetch();
    // Shows the rows with the values of the history files beside them (as increments when asked),
    // writing the save's file beside the work when the page has one to write; false (the rows not
    // shown) when it could not be written.
    bool Show(TPage page, const QStringList& files);
    TzqListView* CurrentList() const;
    int FixedColumns() const;
    int LogCount() const;
    void ShowHint(TzqListView* list);

    TADQuery* qryStat = nullptr;
    QHash<QString, QString> FDescriptions; // statistic key -> explanation
    bool FWidePages = false;               // PGA and I/O pages, by the first connection's version
    // The history columns read last, by category: a reload of the same rows reads only the files
    // that are new or changed since.
    QHash<QString, std::shared_ptr<THistory>> FHistory;
};
