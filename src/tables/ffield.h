#pragma once
// "表列": the tool window of one connection that lists the tables, views and synonyms of an
// owner and the columns of the chosen ones, and puts column names or SELECT, INSERT and UPDATE
// skeletons into the clipboard. It stays on top of the main window; closing it only hides it,
// and it goes with its connection. Its queries and texts come from tables/zqfieldsql.

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAction;
class QLabel;
class QListView;
class QMenu;
class QSplitter;
class QToolButton;
class TADQuery;
class TTableListModel;
class TzqComboBox;
class TzqListView;
class TzqSession;
class TzqStrEdit;

class TfrmField : public QWidget {
    Q_OBJECT
public:
    // The connection's window, made on first use: the owner and the table chosen (TableName
    // looked up under TableSchema, then under PUBLIC, else the login user's objects listed with
    // nothing chosen), shown at the mouse and the table list focused.
    static TfrmField* ShowWindow(TzqSession* AOwner, const QString& TableSchema, const QString& TableName);
    // The window of a connection; none before its first ShowWindow.
    static TfrmField* Of(const TzqSession* AOwner);
    ~TfrmField() override;

    void LoadTableList();
    void LoadColumnList();

    // The copy actions.
    void mnuCopyClick();
    void mnuCopySelectClick();
    void mnuCopyInsertClick();
    void mnuCopyUpdateClick();
    // A kind button toggled or an owner chosen: one kind stays down, then the list reloads.
    void chkButtonClick(QToolButton* button);

    // The selected objects of the table list, in list order.
    QStringList SelectedTables() const;
    // The selected column captions, in list order.
    QStringList SelectedColumns() const;

    TzqComboBox* cmbOwner;
    QToolButton* btnTable;
    QToolButton* btnView;
    QToolButton* btnSynonym;
    QToolButton* btnCopy;
    QToolButton* btnExit;
    QLabel* lblFind;
    TzqStrEdit* txtFindTable;
    TzqStrEdit* txtFindColumn;
    QSplitter* spl1;
    QListView* lstTable;
    TTableListModel* Tables;
    TzqListView* lstColumn;
    QMenu* popField;
    QAction* mnuCopy;
    QAction* mnuCopySelect;
    QAction* mnuCopyInsert;
    QAction* mnuCopyUpdate;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    explicit TfrmField(TzqSession* AOwner);
    void LoadFormSettings();
    void SaveFormSettings();
    // The login user as the owner box spells it.
    QString LoginUser() const;
    // Selects the owner entry; false when it is not listed (the box is left without one).
    bool SelectOwner(const QString& owner);
    // Makes the entry name the current and only selected item; false when it is not listed.
    bool SelectTable(const QString& name);
    // Asks an alias for each table; false on Cancel. blankBeforeOf: the SELECT prompt's form.
    bool AskAliases(const QStringList& tables, bool blankBeforeOf, QStringList& aliases);
    // The owner written before a table: empty for the login user's own.
    QString OwnerPrefixName() const;
    void lstColumnClick();
    void Popup(QWidget* list, const QPoint& globalPos);

    TzqSession* FOwner;
};
