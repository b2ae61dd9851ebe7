/*
 * Supplies the behaviour shared by list windows with tabs, built around a single list widget that
 * moves from tab to tab. A derived constructor creates its actions, then calls CreateTabs, which
 * gives the list its first place, and then Arrange. User input reaches the derived class through
 * the virtual open, delete, tab and update methods. The walks over the selection wrap a plain row
 * callback for WalkSelectedRows.
 */
#include "admin/zqadmlistform.h"

#include "admin/zqadmlistsql.h"
#include "app/zqdialogs.h"
#include "app/zqopeners.h"
#include "core/zqoption.h"
#include "frames/zqwalkrows.h"
#include "app/zqapplication.h"
#include "controls/zqlistview.h"
#include "controls/zqtoolbar.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

TzqAdminListForm::TzqAdminListForm(TzqSession* AOwner, const QString& kind, const QString& key)
    : TzqListForm(AOwner, kind, key)
{
    // Has no parent yet; CreateTabs puts it into the first tab's layout, which gives it an owner.
    lstObject = new TzqListView;
    lstObject->setObjectName(QStringLiteral("lstObject"));
    lstObject->SetReadOnly(true);
    lstObject->SetMultiSelect(true);
    lstObject->SetImages(frmMain->imgMain);
    lstObject->installEventFilter(this);
    connect(lstObject, &QAbstractItemView::doubleClicked, this, Guard([this] { actOpenExecute(); }));
    connect(lstObject, &QAbstractItemView::activated, this, Guard([this] { actOpenExecute(); }));
    connect(lstObject->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
}

std::function<void()> TzqAdminListForm::Guard(std::function<void()> f)
{
    // The closure holds its own copy of f, because the connection outlives this call.
    return [f] { Guarded([&] { f(); }); };
}

QAction* TzqAdminListForm::ListAction(const char* name, const char* caption, int image, const char* hint)
{
    return NewWindowAction(this, name, QString::fromUtf8(caption), image < 0 ? QIcon() : frmMain->imgMain.value(image),
                           QString::fromUtf8(hint), TActionKeys::Window);
}

QTabWidget* TzqAdminListForm::CreateTabs(const char* name, const QList<TAdminListTab>& tabs)
{
    auto* pages = new QTabWidget;
    pages->setObjectName(QLatin1String(name));
    for (const TAdminListTab& t : tabs) {
        auto* tab = new QWidget;
        tab->setObjectName(QLatin1String(t.Name));
        auto* l = new QVBoxLayout(tab);
        l->setContentsMargins(0, 0, 0, 0);
        pages->addTab(tab, frmMain->imgMain.value(t.Image), QString::fromUtf8(t.Caption));
    }
    pages->widget(0)->layout()->addWidget(lstObject);
    // Connected only after the tabs are added: the first addTab already changes the current index
    // from -1 to 0 and would otherwise run TabChanged in a half-built window.
    connect(pages, &QTabWidget::currentChanged, this, [this, pages](int index) {
        Guarded([&] {
            // Adding the widget to another layout takes it out of the old one and gives it a new
            // parent. It moves first, so TabChanged already finds it on the visible tab.
            pages->currentWidget()->layout()->addWidget(lstObject);
            TabChanged(index);
        });
    });
    return pages;
}

void TzqAdminListForm::Arrange(QToolBar* bar, QTabWidget* tabs, QMenu* menu)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(tabs, 1);
    resize(760, 440);
    SetFormMenu(menu);
    lstObject->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt reports this position in viewport coordinates, so mapping from the list
    // itself would shift the menu by the header and frame.
    connect(lstObject, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(lstObject->viewport()->mapToGlobal(at)); });
}

bool TzqAdminListForm::eventFilter(QObject* watched, QEvent* e)
{
    // The key arrives here whatever the state of the delete action, so actDeleteExecute has to
    // check the selection itself.
    if (watched == lstObject && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        Guarded([this] { actDeleteExecute(); });
        return true;
    }
    return TzqListForm::eventFilter(watched, e);
}

void TzqAdminListForm::WalkSelected(const std::function<void(int row)>& act, bool scroll)
{
    // The callback has no result, so the wrapper reports true for each row. Of the three switches
    // only scroll is passed through; the others stay off.
    WalkSelectedRows(lstObject, {[&](int row) {
                                     act(row);
                                     return true;
                                 },
                                 false, scroll, false});
}

void TzqAdminListForm::WriteSelectedScripts(const std::function<void(TListScriptRun& run, int row)>& write)
{
    if (lstObject->SelCount() == 0)
        return;
    QString path;
    QString nameTable;
    if (!Openers().ScriptOptions(OwnerForm(), path, nameTable))
        return;
    TWaitCursor wait;
    // Built after the dialog, because the target depends on the options and the path chosen there.
    // One run serves all rows, so rows that share a file go through the same object.
    TListScriptRun run(OwnerForm(), TScriptTarget::Of(ScriptOption, path, false));
    WalkSelected([&](int row) { write(run, row); }, true);
    MsgBox(QStringLiteral("脚本已输出。"), MB_ICONINFORMATION);
}

#include "moc_zqadmlistform.cpp"
