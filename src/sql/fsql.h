#pragma once
// The SQL window "执行SQL": the user types or opens SQL and PL/SQL and runs it statement by
// statement (statements separated by lines holding only "/"): each query in a result tab of its
// own, the rows affected by every other statement reported, errors located in the editor with the
// choice to go on, bind variables typed into a grid beside the editor. The texts run are kept in
// the SQL history, which the window walks and picks from. Any number of SQL windows may be open;
// each is bound to one connection and can be switched to another from its own connection list.
// The window issues no COMMIT or ROLLBACK of its own.

#include "app/zqforms.h"
#include "core/zqtextfile.h"
#include "frames/rdata.h"
#include "sqltext/zqsqlparse.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <optional>

class QComboBox;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class TADParams;
class TfraExplan;
class TADQuery;
class TzqDbWait;
class TzqMemo;
class TzqStringGrid;
class TzqSQLDesigner;
class TzqSQLBuildConnect;
class QToolButton;

class TfrmSQL : public TzqForm, public TDataFrameOwner {
    Q_OBJECT
public:
    // A new window bound to AOwner (the current connection when none is given).
    explicit TfrmSQL(TzqSession* AOwner);
    ~TfrmSQL() override;
    // A new window for AOwner with text in its editor, run at once; in explain mode (the plan
    // page shown) when Explain. The openers of a chosen statement use it.
    static TfrmSQL* RunText(TzqSession* AOwner, const QString& text, bool Explain);

    TDataOwnerKind DataOwnerKind() const override { return dokSQL; }
    void ExecuteQuery() override { actExecExecute(); }

    // Runs the editor's text, or its selection when the option UsePartial is on.
    void actExecExecute();
    // Older and newer history entries, and the history list.
    void actPrevExecute();
    void actNextExecute();
    void actLogExecute();
    void actOpenExecute();
    void actSaveExecute();
    // Opens SQL*Plus in a terminal, logged on as the window's connection, running the editor's
    // text (or selection) as "SQLPLUS.SQL" in the work folder after the user's standard commands.
    void actSQLPlusExecute();
    // Enabled with a SQL*Plus program set in the options; without one its hint says where to set it.
    void actSQLPlusUpdate();
    // Binds the window to the connection chosen in cmbDBName.
    void cmbDBNameSelect();
    void DBChange() override;
    void LoadFormSettings() override;
    void SaveFormSettings() override;
    // Text that differs from what was last run, saved or loaded is asked about (No keeps the
    // window), so is typed text a replacement hid when the history did not take it, and so are
    // changes typed into the result grids and not posted.
    bool CloseQuery() override;
    void btnExplanClick();

    // Replaces the editor's text with the files, sorted by their full names regardless of case, as
    // one change that Undo takes back, typed text going into the history first; a file that
    // cannot be read raises the file error and leaves the text as it was.
    void OpenFiles(QStringList files);
    // The history entry at index of SQLLogList into the editor (-1: an empty editor), as one
    // change that Undo takes back.
    void LoadLog(int index);
    int LogIndex() const { return FLog; }

    // The result frames of the last run's queries, the first being fraData.
    QList<TfraData*> ResultFrames() const;

    // The query builder above the editor.
    void btnShowDesignClick();
    void btnSQLTypeClick();
    void popSQLTypePopup();
    // The statement kind chosen in the kind menu; CREATE VIEW asks for the view's name first.
    void mnuSQLSelectClick(TzqSQLType type);
    // Tables from the table picker into the design (one only for INSERT, UPDATE and DELETE).
    void actInsTableExecute();
    void actInsTableUpdate();
    void actDelTableExecute();
    void actDelTableUpdate();
    void btnInsColumnClick();
    void btnDelColumnClick();
    void btnUpColumnClick();
    void btnDownColumnClick();
    // Tables and views dragged from the workspace or from the bound connection's object list.
    bool SQLDesignDragOver(QObject* source) const;
    void SQLDesignDragDrop(QObject* source);
    void SQLDesignConnectDblClick(TzqSQLBuildConnect* AConnect);

    QToolBar* tolCmd;
    QAction* actExec;
    QAction* actPrev;
    QAction* actNext;
    QAction* actLog;
    QAction* actOpen;
    QAction* actSave;
    QAction* actExit;
    QAction* actInsTable;
    QAction* actDelTable;
    QAction* actSQLPlus;
    QAction* btnShowDesign;
    QAction* btnExplan;
    QComboBox* cmbDBName;
    QSplitter* splSQL;    // the editor above, the results below
    QWidget* pnlSQL;
    QSplitter* splBuild;  // the builder above the editor
    QWidget* pnlBuild;    // the query builder
    QSplitter* splDesign; // the designer above its grid
    QWidget* pnlDesign;
    TzqSQLDesigner* SQLDesign = nullptr;
    QToolBar* tolDesign;
    QToolButton* btnSQLType;
    QMenu* popSQLType;
    QMenu* popSQLDesign;
    TzqStringGrid* grdColumn;
    QToolBar* tolColumn;
    QAction* btnInsColumn;
    QAction* btnDelColumn;
    QAction* btnUpColumn;
    QAction* btnDownColumn;
    QSplitter* splParam;  // the editor left, the bind grid right
    TzqMemo* txtSQL;
    TzqStringGrid* grdParam;
    QTabWidget* pagData;
    QWidget* tabData;
    TfraData* fraData;
    QTabWidget* pagExplan;
    QWidget* tabExplan;
    TfraExplan* fraExplan;
    TADQuery* qrySQL;     // what is not a query runs here
    QMenu* mnuSQL;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    struct TRun;
    // One statement of a run; true stops the run.
    bool ExecuteStatement(TRun& run);
    // Explain mode: the plan and statistics of the text before the first "/" line.
    void ExplainStatement(const TRun& run);
    // Shows the bind grid for params and binds its values; false, with the request in the status
    // bar, when the user must first type values.
    bool BindParams(TADParams& params);
    void ClearResults();
    // The editor's whole text replaced in one batch, undoably.
    void ReplaceText(const QString& text);
    // Text typed and neither run nor saved, about to be replaced, goes into the history, so that
    // the walk brings it back; true when it went in. When the history does not take it, closing
    // asks for it, unless the user let it go (letGo).
    bool KeepTypedText(bool letGo = false);
    // Before closing, or opening files over it, asks for the text typed and neither run nor
    // saved: 是 saves it first, 否 lets it go, 取消 keeps it; true when the caller may go on.
    // Closing also asks for typed text that a replacement hid, which only Undo brings back and
    // which cannot be saved from here: 是 closes, 否 keeps the window.
    bool AskForTypedText(bool closing);
    // The editor's text written to a file the user chooses; false when nothing was written.
    bool SaveToFile();
    // lines as the newest history entry, the walk starting from it (FLog 0); true when written.
    bool SaveLog(const QStringList& lines);
    void ShowElapsed(qint64 ms);
    void MergeMenu(bool active);
    void UpdateActions();
    void CreateBuilder();
    // Shows or hides the builder; sqlHeight is the editor panel's height when it shows.
    void ShowBuilder(bool show, int sqlHeight);
    // Adds names to the design, the first only in INSERT, UPDATE and DELETE designs.
    void AddTables(const QStringList& names);
    void SwapRows(int a, int b);

    int FLog = -1;
    // How the opened file was read, kept for its save; none: a new file in the option's encoding.
    std::optional<TzqTextFormat> FFileFormat;
    // The opened files no encoding read cleanly: saving over one asks first.
    QList<std::pair<QString, zq::TextEncoding::Kind>> FUnclean;
    // The text as last loaded or saved (the editor's unmodified state) is not in the history yet:
    // a run keeps it there even when it was not edited.
    bool FUnlogged = false;
    // Typed text that a replacement hid was kept nowhere: closing asks.
    bool FHiddenTyped = false;
    int FTab = 0;
    bool FIsSelect = false;
    // A run that stopped for bind values: the lines it ran and the statement that asked. Execute
    // on the same lines goes on from there, so the statements before it do not run twice.
    QStringList FAskedLines;
    int FAskedStatement = -1;
    bool FRunning = false;
    QList<QPointer<TfraData>> FFrames;
    int FBuildHeight = 0;
    int FDesignHeight = 0;
    // The editor's height as the user split it, kept while the plan shows (the plan sizes the
    // editor to its lines); -1 while the results show.
    int FUserSQLHeight = -1;
    QSize FSavedSize;
};
