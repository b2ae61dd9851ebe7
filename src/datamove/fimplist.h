#pragma once
// The list of what an export dump holds ("可导入的对象一览"): the users or "USER.TABLE" entries of
// the import window's last scan, picked into its user mapping and table list. Its base is the
// picker both import windows show.

#include <QDialog>

class QAction;
class QListWidget;
class QToolBar;
class TfrmImp;
class TzqImportForm;

// A modal list of names an import window offers (users in mode 1, "USER.TABLE" in mode 2); "选择"
// or a double click puts the pick into the window's lists (TzqImportForm::ApplyPick).
class TzqDumpPicker : public QDialog {
    Q_OBJECT
public:
    QListWidget* lstObject = nullptr;
    QToolBar* tolCmd = nullptr;
    QAction* btnSelect = nullptr;
    QAction* btnRefresh = nullptr;
    QAction* btnExit = nullptr;

    // "最新": the window reads the dump again and the list shows the new result.
    void btnRefreshClick();

protected:
    TzqDumpPicker(TzqImportForm* owner, const char* name, const QString& caption, const QString& settingsKey);
    // The names of the window's mode.
    virtual QStringList Names() const = 0;
    // The window reads the dump again; false when that did not happen.
    virtual bool Reload() = 0;
    // Shows the picker modally, keeps its size, and on "选择" applies the pick.
    void Run();

private:
    void Fill();

    TzqImportForm* FOwner;
    QString FSettingsKey;
};

class TfrmImpList : public TzqDumpPicker {
    Q_OBJECT
public:
    // Shows the picker for the import window and, on "选择", applies the pick to its lists.
    static void ShowWindow(TfrmImp* AOwner);

protected:
    QStringList Names() const override;
    bool Reload() override;

private:
    explicit TfrmImpList(TfrmImp* owner);
    TfrmImp* FImp;
};
