#pragma once
// "表的选择": the modal dialog in which tables, views and synonyms of one owner are picked from a
// list filtered by kind buttons and a name search, each with its kind's icon. The query
// designer's "追加TABLE(&I)" adds the picked names to its design.

#include <QAbstractListModel>
#include <QDialog>
#include <QStyledItemDelegate>
#include <QStringList>
#include <vector>

class QAction;
class QLabel;
class QListView;
class QToolBar;
class TzqSession;
class TzqComboBox;
class TzqStrEdit;

// The rows of the list: names with their type codes, in name order.
class TTableListModel : public QAbstractListModel {
public:
    struct Item {
        QString Name;
        int TypeCode;
    };
    explicit TTableListModel(QObject* parent) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Replaces every row at once, sorted by name.
    void SetItems(std::vector<Item>&& items);
    const Item& At(int row) const { return FItems[size_t(row)]; }

private:
    std::vector<Item> FItems;
};

// Paints a row of TTableListModel: the kind's image at 2 pixels from the left edge, the name at 20.
class TTableItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class TfrmTableList : public QDialog {
    Q_OBJECT
public:
    // After "选择(&O)" or a double click one line per selected object is appended to TableList, in
    // list order: owner "." name when the owner box shows an owner, else the name. Otherwise
    // TableList is unchanged. An error of the list query propagates.
    static void ShowWindow(TzqSession* AOwner, QStringList& TableList);
    ~TfrmTableList() override;

    // Fills the list: the chosen kinds of the owner, the names holding the search text.
    void LoadList();
    // A kind button toggled or an owner chosen: one kind always stays down, then the list reloads.
    void chkButtonClick(QAction* button);

    bool DBAMODE = false;
    int DBVer = 0;

    QToolBar* tolCmd;
    QAction* btnOk;
    QAction* btnExit;
    QToolBar* tolOption;
    QAction* btnTable;
    QAction* btnView;
    QAction* btnSynonym;
    QLabel* lblOwner;
    TzqComboBox* cmbOwner;
    QLabel* lblFind;
    TzqStrEdit* txtFindTable;
    QListView* lstTable;
    TTableListModel* Items;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    explicit TfrmTableList(TzqSession* AOwner);
    void ReadServerFacts();
    void LoadSettings();
    void SaveSettings();

    TzqSession* FOwner;
};
