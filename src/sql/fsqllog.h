#pragma once
// The SQL history list "SQL 列表": every entry of the history with its date and first lines, a
// preview of the entry clicked, and the entries chosen, deleted, moved one row or searched for.
// Order and deletions change the history list at once, whichever way the dialog is left.

#include <QDialog>

class QAction;
class QLineEdit;
class QListWidget;
class QToolBar;
class TzqMemo;
class TzqForm;

class TfrmSQLLog : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog; the index in SQLLogList of the entry chosen, or -1.
    static int ShowWindow(TzqForm* AOwner);

    explicit TfrmSQLLog(QWidget* parent);

    void btnSelectClick();
    void btnDelClick();
    // Moves the one selected row up (-1) or down (1).
    void MoveRow(int step);
    void btnFindClick();
    // Whether row i is marked by the last search.
    bool Marked(int i) const;

    QToolBar* tolCmd;
    QAction* btnSelect;
    QAction* btnExit;
    QAction* btnUp;
    QAction* btnDown;
    QAction* btnDel;
    QAction* btnFind;
    QLineEdit* txtFind;
    QListWidget* lstSQL;
    TzqMemo* txtSQL;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Preview();
    bool FIsSelect = false;
};
