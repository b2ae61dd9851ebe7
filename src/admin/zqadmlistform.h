#pragma once
// The base of the storage overview and the user list: a list window whose one list moves onto the
// active tab of its page control, with the window's menu as the list's context menu, Enter and a
// double click opening the selected rows, Delete dropping them, and walks over the selection.

#include "frames/zqlistform.h"

#include <functional>

class TListScriptRun;

class QAction;
class QMenu;
class QTabWidget;
class QToolBar;
class TzqListView;

struct TAdminListTab {
    const char* Name;
    const char* Caption;
    int Image;
};

class TzqAdminListForm : public TzqListForm {
    Q_OBJECT
public:
    TzqListView* lstObject = nullptr;

    virtual void actOpenExecute() = 0;
    virtual void actDeleteExecute() = 0;

protected:
    TzqAdminListForm(TzqSession* AOwner, const QString& kind, const QString& key);

    // An action of the window, its shortcut live in the window.
    QAction* ListAction(const char* name, const char* caption, int image, const char* hint);
    // The page control of the tabs, the list on the first; a change of tab moves the list and
    // runs TabChanged.
    QTabWidget* CreateTabs(const char* name, const QList<TAdminListTab>& tabs);
    // The tool bar above the tabs, menu as the window's menu and the list's context menu.
    void Arrange(QToolBar* bar, QTabWidget* tabs, QMenu* menu);
    virtual void TabChanged(int index) = 0;
    virtual void UpdateActions() = 0;
    // Runs act on each selected row (the walk of frames/zqwalkrows), deselecting it when done.
    void WalkSelected(const std::function<void(int row)>& act, bool scroll);
    // "脚本输出(&S)": after the script options, write puts each selected row's script into the run.
    void WriteSelectedScripts(const std::function<void(TListScriptRun& run, int row)>& write);
    // f, an error going to the application's error box.
    static std::function<void()> Guard(std::function<void()> f);

private:
    bool eventFilter(QObject* watched, QEvent* e) override;
};
