#pragma once
// "用户定义命令": the modal editor of the user commands (one file each in the data folder's
// "USERCMD"): the list in menu order, the name, order number, shortcut, the three flags and the
// SQL text. The main window's command menus follow every save and delete.

#include <QDialog>
#include <QKeySequenceEdit>

class QAction;
class QCheckBox;
class QListWidget;
class QToolBar;
class TzqMemo;
class TzqNumEdit;
class TzqStrEdit;

// A shortcut field: the first key with its modifiers is the whole shortcut; a key that the
// command files cannot store is not taken; Backspace, Delete or Space alone clear it.
class TzqHotKeyEdit : public QKeySequenceEdit {
    Q_OBJECT
public:
    explicit TzqHotKeyEdit(QWidget* parent = nullptr);
    // The shortcut number of the command files (0: none).
    int Code() const;
    void SetCode(int code);

signals:
    void Changed();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
};

class TfrmUserCommand : public QDialog {
    Q_OBJECT
public:
    // Opens the window over the main window; the menus are rebuilt when it closes.
    static void ShowWindow();

    explicit TfrmUserCommand(QWidget* parent = nullptr);

    void ListUserCommands();
    void LoadUserCommand();
    void SaveUserCommand();

    QToolBar* tolCmd;
    QAction* actSave;
    QAction* actAdd;
    QAction* actDelete;
    QAction* actRefresh;
    QAction* actExit;
    QListWidget* lstCommand;
    TzqStrEdit* txtName;
    TzqNumEdit* txtSeq;
    TzqHotKeyEdit* hotCommand;
    QCheckBox* chkDialog;
    QCheckBox* chkSQLWindow;
    QCheckBox* chkError;
    TzqMemo* txtSQL;

    bool Modified() const { return FModified; }

public slots:
    void reject() override;

private:
    void OnChange();
    void UpdateActions();
    void lstCommandClick(int row);
    // Rebuilds the list from the folder; selects the entry of name (the first when none has it).
    void FillList(const QString& name);
    void SelectRow(int row);
    // The closing question; false keeps the window open.
    bool FormCloseQuery();
    void actAddExecute();
    void actDeleteExecute();
    void actRefreshExecute();

    bool FModified = false;
    int FBIndex = -1;
    bool FFilling = false;
};
