#pragma once
// The import of saved logons from earlier versions of the program ("导入连接目标列表"): lists
// the logons that the earlier versions still installed on this machine kept, and copies the ones
// the user selects into this version's saved logons.

#include <QDialog>
#include <QMetaType>
#include <functional>

class QAction;
class QToolBar;
class TzqListView;

// Whether the earlier version of a key word ("ZQ8", "ZQ11R") counts as installed. By default its
// key "\Software\Halvreth\" + word exists in the settings; tests and other installers replace it.
extern std::function<bool(const QString& keyWord)> EarlierVersionInstalled;

// The settings key of version 7's saved logons (below a product key of its own).
extern const QString kVersion7Key;

// One earlier logon as the dialog lists it.
struct TEarlierLogon {
    QString Version; // the key word
    QString UserID;
    QString Database;
    QString Password; // in clear, never shown
    int Mode = 0;
    QString OS = QStringLiteral("0");
};
Q_DECLARE_METATYPE(TEarlierLogon)

// The logons of every earlier version installed, by version from 7 to 12 ("R" editions after
// their version, this version's own key left out). A logon that cannot be read or whose password
// cannot be decoded is skipped.
QList<TEarlierLogon> FindEarlierLogons();

class TfrmConnection : public QDialog {
    Q_OBJECT
public:
    // Lists the earlier logons and imports the selected ones into the settings and into AList
    // (the logon dialog's saved-logon list). Nothing found: a message and the silent abort. True
    // after an import; false when the dialog was left.
    static bool ShowWindow(TzqListView* AList);

    explicit TfrmConnection(QWidget* parent = nullptr);

    TzqListView* lstUserID = nullptr;
    QToolBar* tolCmd = nullptr;
    QAction* actImport = nullptr;
    QAction* actExit = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void done(int result) override;

private:
    void LoadLayout();
    void SaveLayout();
    // Copies the selected logons; the silent abort when none is selected.
    void Import(TzqListView* AList);
};
