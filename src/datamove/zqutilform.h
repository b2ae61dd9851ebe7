#pragma once
// The frame of the five utility front ends (export, import, Data Pump export and import,
// SQL*Loader): a child window of one connection with the pages "选择", "选项" and "结果日志", the
// connection box, the two-list picker, the user-ID choice, the log file, the program and NLS_LANG
// edits, and the run of the utility with its parameter file. A member gives its fixed values
// (TUtilMember), the fields of its option record the frame uses (TUtilFields), its own controls,
// its checks and its parameter lines.

#include "app/zqforms.h"
#include "controls/zqstdctl.h"
#include "controls/zqtextview.h"

#include <QSize>
#include <QStringList>

class QAction;
class QButtonGroup;
class QGridLayout;
class QHBoxLayout;
class QGroupBox;
class QLabel;
class QListWidget;
class QTabWidget;
class QToolBar;
class QToolButton;
class TzqComboBox;
class TzqDBNameBox;
class TzqNumEdit;
class TzqStrEdit;

// What one member fixes: its caption, icon, settings key, parameter file, default programs,
// edits, texts of the run.
struct TUtilMember {
    QString CaptionPrefix;       // "导出 - "
    int Icon = 0;
    QString SettingsKey;         // "\\GUI\\EXPORT"
    int FixedWidth = 0;          // the width at every opening; 0 restores the stored one
    QString ParamFile;           // "EXP.PRM", written into the work folder
    QStringList Programs;        // tried in order under the Oracle home: "bin/exp", ...
    bool HasNls = true;          // has the NLS_LANG edit
    bool TrimUserID = false;     // the typed user ID is trimmed
    QString Confirm;             // the question before a run
    QString Background;          // shown after a background start
    QString Finished;            // shown after a foreground run that ended well
    QString FailedSuffix;        // follows the program path when it cannot run
    QString FileCaption;         // the caption of the file edit of the selection page
    QString FileFilter;          // the first filter of the file edit's browse dialog: "导出文件(*.DMP)"
    bool SaveDialog = true;      // the file edit names a file to write
    bool LocalFiles = true;      // the file edits name files here, not in a directory object of the server
    bool LogCheck = true;        // the log file is switched by "输出记录"; without, the member places the edit
    bool LogAfterRun = false;    // a captured run's output gives way to the log file when it can be read
    QString LogCaption = QStringLiteral("输出记录"); // the log check box
};

// The fields of the member's option record that the frame reads and writes.
struct TUtilFields {
    QString* UserID;
    QString* Pass;
    QString* Program;
    bool* Background;
    QString* LogFile;
};

class TzqUtilForm : public TzqForm {
    Q_OBJECT
public:
    ~TzqUtilForm() override;

    // Controls, named as the windows name them.
    QToolBar* tolCmd = nullptr;
    QAction* btnExec = nullptr;
    QAction* btnExit = nullptr;
    TzqDBNameBox* cmbDBName = nullptr;
    QTabWidget* pagExp = nullptr;
    QWidget* tabSelect = nullptr;
    QWidget* tabOption = nullptr;
    QWidget* tabLog = nullptr;
    QGroupBox* grpMode = nullptr;
    QButtonGroup* rdoMode = nullptr;
    TzqStrEdit* txtExpFile = nullptr;
    QToolButton* btnExpFile = nullptr;
    QListWidget* lstAll = nullptr;
    QListWidget* lstSelect = nullptr;
    QToolBar* tolInsDel = nullptr;
    QButtonGroup* rdoUserID = nullptr;
    TzqStrEdit* txtUserID = nullptr;
    TzqStrEdit* txtPass = nullptr;
    QLabel* lblUserID = nullptr;
    QLabel* lblPass = nullptr;
    TzqCheckBox* chkBackground = nullptr;
    TzqCheckBox* chkLog = nullptr;
    TzqStrEdit* txtLogFile = nullptr;
    QToolButton* btnLogFile = nullptr;
    TzqStrEdit* txtExpPgm = nullptr;
    TzqStrEdit* txtNLSLANG = nullptr;
    TzqTextView* txtLog = nullptr;
    // The options the export and the import share (NewObjectOptions).
    TzqNumEdit* txtBufSize = nullptr;
    TzqNumEdit* txtRecSize = nullptr;
    TzqCheckBox* chkGrants = nullptr;
    TzqCheckBox* chkIndexes = nullptr;
    TzqCheckBox* chkRows = nullptr;
    TzqCheckBox* chkConstraints = nullptr;

    // The scope chosen in rdoMode; -1 for none. SetMode runs rdoModeClick when it changes.
    int Mode() const;
    void SetMode(int mode);
    // The chosen list's lines in their order.
    QStringList Chosen() const;
    // The lines of a list in their order.
    static QStringList ListLines(const QListWidget* list);

    virtual void btnExecClick();
    // A scope chosen: the picker members refill the candidates of the scope.
    virtual void rdoModeClick();
    void btnInsAllClick();
    void btnInsClick();
    void btnDelClick();
    void btnDelAllClick();
    void pagExpChange(int index);

protected:
    // The member builds its own controls after this constructor, then calls Open.
    TzqUtilForm(TzqSession* AOwner, const TUtilMember& member, const TUtilFields& fields, bool picker);

    // Steps 4 to 7 of the opening: the option record into the controls, the default program, the
    // connection box, the connection; then the window joins the main window.
    void Open(TzqSession* AOwner);

    // The member's checks, its confirmation last; a failed check ends with RefuseInput.
    virtual void Validate() = 0;
    // The member's option controls into its record (the frame stores its own fields).
    virtual void StoreOptions() = 0;
    // The parameter lines of the member.
    virtual QStringList ParamLines() const = 0;
    // The candidate query of a scope; empty for none.
    virtual QString CandidateQuery(int) const { return QString(); }
    // The browse button of the selection page's file edit.
    virtual void btnExpFileClick();
    // The candidates of the two export windows: users (1), tables (2), tablespaces (3).
    QString ExportCandidateQuery(int mode) const;
    // After the connection box chose another connection (OwnerForm is set): the scope again.
    virtual void ConnectionChanged() { rdoModeClick(); }

    // The preselection: text split at line ends into the chosen list; each line found among the
    // candidates (any letter case) takes the candidate's text and leaves the candidate list, the
    // others are dropped.
    void Preselect(const QString& text);
    static TzqCheckBox* NewCheck(const char* name, const QString& caption, QWidget* parent);
    // A caption label of a control, the control its buddy.
    static QLabel* Caption(const QString& text, QWidget* buddy, QWidget* parent);
    // A box of directory objects (upper case) for the Data Pump members.
    static TzqComboBox* NewDirectoryBox(const char* name, QWidget* parent);
    // The buffer and record length edits and the group of what goes with the data, into the
    // first three rows of grid (two columns).
    void NewObjectOptions(QGridLayout* grid, const QString& bufCaption, const QString& recCaption,
                          const QString& groupTitle, const QString& constraintsCaption);
    // The group of what goes with the data alone: grants, indexes, rows, constraints.
    QGroupBox* NewContentChecks(QWidget* parent, const QString& groupTitle, const QString& constraintsCaption);
    // Those options from and into an option record with the fields of the same names.
    template <class T>
    void LoadObjectOptions(const T& o);
    template <class T>
    void StoreObjectOptions(T& o) const;
    template <class T>
    void LoadContentChecks(const T& o);
    template <class T>
    void StoreContentChecks(T& o) const;
    // The items as radio buttons in columns inside box, ids from 0, into group (a new one when none).
    QButtonGroup* RadioGroup(QGroupBox* box, const QStringList& items, int columns, QButtonGroup* group = nullptr);
    // The options page's place for the member's controls (right of the shared ones).
    QWidget* pnlOptions = nullptr;
    // The selection page's place below the mode group when the member has no picker.
    QWidget* pnlSelect = nullptr;
    // The row of the file edit and its browse button.
    QHBoxLayout* fileRow = nullptr;
    // The Data Pump members: the directory objects of the connection (DBA_DIRECTORIES, by name)
    // into box, the saved one chosen: the entry equal to it, else the first that contains it,
    // else the first entry.
    void FillDirectoryBox(TzqComboBox* box, const QString& saved);
    // The server folder of a directory object as DpServerFolder writes it; empty when the
    // dictionary has no such object. Database errors propagate.
    QString DirectoryFolder(const QString& dirObj);

    // Said in the log view after a foreground run (a check the run went without); emptied there.
    QString FLogNote;

    // The log check changed: the log edits follow it (a member adds its own).
    virtual void chkLogClick();
    // Refuses the edit (with its page and focus) when its text names a folder here that does not
    // exist: the utility would take the name alone and write it in its own working folder. The
    // text as the member's parameter file takes it: as typed, or trimmed.
    void RefuseMissingFolder(TzqStrEdit* edit, bool trimmed = false);

    // The program edit's text when it names a program (IsProgramFile); otherwise the edit is
    // refused (RefuseInput) with which program is missing and where its path is set.
    QString CheckedProgram();

    // Brings the log page to the front without reloading the log file into it.
    void ShowLogPage();

    void DBChange() override;
    void LoadFormSettings() override;
    void SaveFormSettings() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The program, the parameter lines and the quoted user ID, checked by btnExecClick before it
    // stores.
    void ExecuteUtility(const QString& program, const QStringList& lines, const QString& userID);
    // The user ID of the run: the typed one or the connection's logon.
    QString ConnectString() const;
    void SetDefaultProgram();
    void cmbDBNameChange();
    void rdoUserIDClick();
    void Move(QListWidget* from, QListWidget* to, bool all);
    void LoadLogFile(bool quiet);
    void Browse(TzqStrEdit* edit, bool save, const QString& filter);

    TUtilMember FMember;
    TUtilFields FFields;
    QSize FSavedSize;
    bool FLoadingLog = false;
};

template <class T>
void TzqUtilForm::LoadObjectOptions(const T& o)
{
    txtBufSize->SetValueInt(o.BufSize);
    txtRecSize->SetValueInt(o.RecSize);
    LoadContentChecks(o);
}

template <class T>
void TzqUtilForm::StoreObjectOptions(T& o) const
{
    o.BufSize = txtBufSize->ValueInt();
    o.RecSize = txtRecSize->ValueInt();
    StoreContentChecks(o);
}

template <class T>
void TzqUtilForm::LoadContentChecks(const T& o)
{
    chkGrants->setChecked(o.Grants);
    chkIndexes->setChecked(o.Indexes);
    chkRows->setChecked(o.Rows);
    chkConstraints->setChecked(o.Constraints);
}

template <class T>
void TzqUtilForm::StoreContentChecks(T& o) const
{
    o.Grants = chkGrants->isChecked();
    o.Indexes = chkIndexes->isChecked();
    o.Rows = chkRows->isChecked();
    o.Constraints = chkConstraints->isChecked();
}
