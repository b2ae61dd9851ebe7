#pragma once
// The logon dialog. The user types or picks a user ID, password, database (a net service name)
// and connection mode, or logs on with operating-system authentication, and may keep the logon in
// the list of saved logons; a successful logon opens a connection window. The saved logons live
// under DATABASE in the registry, one subkey DBnnn each; their passwords are kept by the secret
// store.

#include "main/fmain.h"

#include <QDialog>

class QAction;
class QPushButton;
class TADConnection;
class TzqCheckBox;
class TzqComboBox;
class TzqListView;
class TzqStrEdit;

struct TzqListItem;

// A saved logon as the logon dialog's list holds it: user ID and database shown, the password,
// mode, OS flag ("-1" or "0") and registry key name kept in the item's data.
TzqListItem SavedLogonItem(const QString& user, const QString& database, const QString& password, int mode,
                           const QString& os, const QString& key);

class TfrmLogon : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogon(QWidget* parent = nullptr);

    // Logs on and opens a connection window; true when one was opened. Given values (a user ID, or
    // OS authentication) preset the dialog, otherwise the last logon does. With AutoPass the dialog
    // is not shown and the logon runs at once. A failed logon shows its error and opens the dialog
    // again with the values entered.
    static bool ShowWindow(const QString& DBName, const QString& UserID, const QString& Password, int Mode,
                           bool OS, bool AutoPass);
    // Opens DB as SYSDBA with the user, password and database of its parameters (the dialog lets
    // the user change them unless AutoConnect); true when DB was opened.
    static bool ShowWindow(TADConnection& DB, bool AutoConnect);
    // The first logon of the program: with a user on the command line at once, otherwise through
    // the dialog.
    static void FirstLogon(const TCommandLine& commandLine);

    // Fills the database names and the saved logons, in the stored order.
    void LoadConnectionList();
    // Stores the list order and, after a logon, the last logon; with chkSave on also the entry.
    void SaveConnectionList(bool AfterLogon);

    TzqStrEdit* txtUserID = nullptr;
    TzqStrEdit* txtPassword = nullptr;
    TzqComboBox* cmbDatabase = nullptr;
    TzqComboBox* cmbMode = nullptr;
    TzqCheckBox* chkOS = nullptr;
    TzqCheckBox* chkSave = nullptr;
    // The saved logons: user ID and database shown; the password and the rest are item data.
    TzqListView* lstUserID = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QAction* actUp = nullptr;
    QAction* actDown = nullptr;
    QAction* actDel = nullptr;
    // "读取连接对象列表": the saved logons of earlier versions.
    QAction* actImport = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void actOkExecute();
    void actOkUpdate();
    void actListUpdate();
    // The selected saved logon; -1 none.
    int SelectedRow() const;
    void MoveItem(int step);
    void actDelExecute();
    void actImportExecute();
    void lstUserIDSelectItem();
    // A double-click or Enter on a saved logon: logs on when the password is known.
    void lstUserIDDblClick();
    void chkOSClick();
    void LoadSize();
    void SaveSize();
    // The row of the saved logon of user and database (the database ignoring case); -1 none.
    int FindItem(const QString& user, const QString& database, Qt::CaseSensitivity userCase) const;

    // What was typed before OS认证 was ticked, back when it is unticked.
    QString FTypedUser, FTypedPassword;
    bool FFilling = false; // a saved logon fills the fields
};
