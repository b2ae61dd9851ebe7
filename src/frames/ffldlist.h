#pragma once
// The column picker: a modal dialog that shows the chosen columns of one table on the left and the
// remaining ones on the right, in the table's column order, and moves columns between the two.
// Editors use it for the columns of their data page, partition keys and UPDATE OF lists.

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QToolButton;
class QPushButton;
class TzqSession;

class TfrmFieldList : public QDialog {
    Q_OBJECT
public:
    // Offers the columns of Schema.TableName read on AOwner's main session. FieldList holds the
    // columns chosen so far, plain or as QuoteName writes them; after "选择(&S)" with at least one
    // chosen column it holds exactly the chosen ones, plain, in the chosen order, and is left as it
    // was otherwise. A failing column query propagates and shows no dialog.
    static void ShowWindow(TzqSession* AOwner, const QString& Schema, const QString& TableName,
                           QStringList& FieldList);

    QListWidget* lstSelect = nullptr;
    QListWidget* lstAll = nullptr;
    QLabel* lblAll = nullptr;
    QToolButton* btnInsAll = nullptr;
    QToolButton* btnIns = nullptr;
    QToolButton* btnDel = nullptr;
    QToolButton* btnDelAll = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnExit = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    explicit TfrmFieldList(TzqSession* AOwner);
    void LoadColumns(const QString& Schema, const QString& TableName, const QStringList& FieldList);
    void LoadSettings();
    void SaveSettings();
    // Moves the selected items of from, in list order, to the end of to.
    static void MoveSelected(QListWidget* from, QListWidget* to);
    static void MoveAll(QListWidget* from, QListWidget* to);

    TzqSession* FOwner;
};
