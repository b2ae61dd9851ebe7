/*
 * Shows the SQL templates of the .tpl files in the program folder: a version list, a find box that
 * filters, a tree of templates and the text of the selected one. ListVersions fills the combo and
 * FFiles in the same order, LoadTemplateFile loads the file at the chosen index, and
 * BuildTemplateTree makes the items that pass the filter. An item carries its node's index in
 * FTemplate, from which AssembleTemplate gets the text. Selection changes reach lstTemplateChange
 * through a short timer, which is held off while the tree is rebuilt.
 */
#include "tools/ftmplate.h"

#include "app/zqmainframe.h"
#include "app/zqapplication.h"
#include "app/zqhhelp.h"
#include "app/zqplacement.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqreg.h"
#include "core/zqsub.h"

#include <QCollator>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

const QString kLayoutKey = kRegRoot + QStringLiteral("\\GUI\\TEMPLATE");
constexpr int kCategoryImage = 72;
constexpr int kEntryImage = 93;
// Holds an index into FTemplate.Nodes(), which means something only for the file loaded now;
// LoadTemplateFile therefore rebuilds the tree after each load.
constexpr int kNodeRole = Qt::UserRole;

QIcon TemplateImage(int index)
{
    return frmMain ? frmMain->imgMain.value(index) : QIcon();
}

} // namespace

TfrmTemplate::TfrmTemplate(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmTemplate"));
    SetHelpContext(this, 30400);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("SQL 模板"));
    setWindowIcon(TemplateImage(kEntryImage));

    cmbVersion = new TzqComboBox;
    cmbVersion->setObjectName(QStringLiteral("cmbVersion"));
    cmbVersion->setMaxVisibleItems(20);
    txtFind = new TzqStrEdit;
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->SetCharCase(ecUpperCase);
    txtFind->SetAutoSave(true);
    // The filter sees the find box lose the focus, which is when a new word is applied; typing
    // alone does not rebuild the tree.
    txtFind->installEventFilter(this);
    auto* lblVersion = new QLabel(QStringLiteral("Ver."));
    lblVersion->setBuddy(cmbVersion);
    auto* lblFind = new QLabel(QStringLiteral("查找"));
    lblFind->setBuddy(txtFind);

    lstTemplate = new QTreeWidget;
    lstTemplate->setObjectName(QStringLiteral("lstTemplate"));
    lstTemplate->setHeaderHidden(true);
    lstTemplate->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstTemplate->setSelectionMode(QAbstractItemView::SingleSelection);
    lstTemplate->setAllColumnsShowFocus(true);
    lstTemplate->setUniformRowHeights(true);
    lstTemplate->installEventFilter(this);

    txtSQL = new TzqMemo;
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    ApplyControlFont(txtSQL);
    txtSQL->setReadOnly(true);
    // Template texts mark their placeholders with "{ " and " }": drawn as comments.
    txtSQL->Fountain()->SetBlockComment(QStringLiteral("{ "), QStringLiteral(" }"));

    auto* pnlTop = new QWidget;
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto* top = new QGridLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(lblVersion, 0, 0);
    top->addWidget(cmbVersion, 0, 1);
    top->addWidget(lblFind, 1, 0);
    top->addWidget(txtFind, 1, 1);
    auto* pnlLeft = new QWidget;
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    pnlLeft->setMinimumWidth(30);
    auto* left = new QVBoxLayout(pnlLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(pnlTop);
    left->addWidget(lstTemplate);
    spl1 = new QSplitter(Qt::Horizontal);
    spl1->setObjectName(QStringLiteral("spl1"));
    spl1->addWidget(pnlLeft);
    spl1->addWidget(txtSQL);
    spl1->setChildrenCollapsible(false);
    spl1->setStretchFactor(1, 1);
    spl1->setSizes({200, 440});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(spl1);
    setTabOrder(cmbVersion, txtFind);
    setTabOrder(txtFind, lstTemplate);
    setTabOrder(lstTemplate, txtSQL);
    resize(640, 480);

    // Each selection change restarts the 50 ms, so running through the tree with an arrow key held
    // down assembles a text only once the selection rests.
    tmrChange.setSingleShot(true);
    tmrChange.setInterval(50);
    connect(&tmrChange, &QTimer::timeout, this, [this] { Guarded([this] { lstTemplateChange(); }); });
    connect(lstTemplate, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FDetached)
            tmrChange.start();
    });
    connect(cmbVersion, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { LoadTemplateFile(); }); });
}

TfrmTemplate::~TfrmTemplate()
{
    // A window that failed before it was shown must not overwrite the saved layout. Guarded is
    // needed because an exception leaving a destructor would end the program.
    if (FShown)
        Guarded([this] { SaveLayout(); });
}

TfrmTemplate* TfrmTemplate::ShowWindow(const QString& SelectWord)
{
    auto* window = new TfrmTemplate(frmMain);
    try {
        window->ListVersions();
        if (window->cmbVersion->count() == 0)
            throw EzqError(QStringLiteral("没有找到模板文件（*.tpl）。模板文件请放在文件夹“%1”中。")
                               .arg(QDir::toNativeSeparators(ProgramFolder)));
        // Set before the file is loaded, so that the first tree is already filtered by the word.
        window->txtFind->setText(TrimBlanks(SelectWord.toUpper()));
        window->LoadTemplateFile();
    } catch (...) {
        // The window was not shown yet, so no close will free it; it is deleted here and the error
        // goes on to the caller.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        delete window;
        throw;
    }
    window->LoadLayout();
    window->FShown = true;
    window->show();
    window->activateWindow();
    window->txtFind->setFocus();
    return window;
}

void TfrmTemplate::ListVersions()
{
    struct Version {
        QString Name; // shown: the file name without extension, upper-cased
        QString File;
    };
    QList<Version> versions;
    const QDir folder(ProgramFolder);
    // Any case of the extension, as the desktop the files come from matches them; no hidden files.
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.tpl")}, QDir::Files);
    // completeBaseName cuts only the last extension: "a.1.tpl" is listed as "A.1".
    for (const QFileInfo& file : files)
        versions.append({file.completeBaseName().toUpper(), file.absoluteFilePath()});
    QCollator collator;
    std::stable_sort(versions.begin(), versions.end(),
                     [&collator](const Version& a, const Version& b) { return collator.compare(a.Name, b.Name) < 0; });
    // Adding the first item to an empty combo selects it and would run LoadTemplateFile before
    // FFiles has its entry. With the signals blocked, the caller loads the file itself once the
    // list is complete.
    const QSignalBlocker blocker(cmbVersion);
    cmbVersion->clear();
    FFiles.clear();
    for (const Version& v : versions) {
        cmbVersion->addItem(v.Name);
        FFiles << v.File;
    }
    // The last name in sort order is preselected. With no files this is -1, no selection, and
    // ShowWindow gives up on the zero count.
    cmbVersion->setCurrentIndex(int(versions.size()) - 1);
}

void TfrmTemplate::LoadTemplateFile()
{
    const int version = cmbVersion->currentIndex();
    FTemplate.LoadFromFile(version >= 0 ? FFiles.value(version) : ProgramFolder + QStringLiteral(".tpl"));
    BuildTemplateTree();
}

void TfrmTemplate::BuildTemplateTree()
{
    TWaitCursor wait;
    // Clearing the tree and selecting an item both send currentItemChanged, which must not start
    // the timer during the rebuild. A timer already running is stopped as well, since its change
    // belongs to the old tree.
    FDetached = true;
    tmrChange.stop();
    lstTemplate->setUpdatesEnabled(false);
    // A destructor restores both states, so the early returns below and an exception leave the
    // tree painting and listening again.
    struct Reattach {
        TfrmTemplate* w;
        ~Reattach()
        {
            w->lstTemplate->setUpdatesEnabled(true);
            w->FDetached = false;
        }
    } reattach{this};

    lstTemplate->clear();
    const QList<TTemplateNode>& nodes = FTemplate.Nodes();
    const QList<bool> keep = FTemplate.Filter(TrimBlanks(txtFind->text()));
    const QIcon categoryImage = TemplateImage(kCategoryImage), entryImage = TemplateImage(kEntryImage);
    QList<QTreeWidgetItem*> top;
    QTreeWidgetItem* category = nullptr;
    QList<QTreeWidgetItem*> children; // of category, added at once
    // Hands the collected children to the category they followed. It runs when the next category
    // starts and once after the loop: for A, a1, a2, B, the entries a1 and a2 go to A on reaching
    // B, and the last call serves B.
    auto closeCategory = [&] {
        if (category)
            category->addChildren(children);
        children.clear();
    };
    for (int i = 0; i < nodes.size(); ++i) {
        if (!keep[i])
            continue;
        const TTemplateNode& node = nodes[i];
        auto* item = new QTreeWidgetItem({node.Text});
        // The index counts all nodes, not just the kept ones: if node 1 is filtered out, the item
        // made from node 2 still stores 2.
        item->setData(0, kNodeRole, i);
        item->setIcon(0, node.Category ? categoryImage : entryImage);
        if (node.Level == 0) {
            if (node.Category) {
                closeCategory();
                category = item;
            }
            top.append(item);
        } else {
            children.append(item);
        }
    }
    closeCategory();
    lstTemplate->addTopLevelItems(top);
    for (QTreeWidgetItem* item : top)
        if (item->childCount() > 0)
            item->setExpanded(true);

    if (top.isEmpty())
        return;
    lstTemplate->setCurrentItem(top.first());
    lstTemplate->scrollToItem(top.first(), QAbstractItemView::PositionAtTop);
    const QString find = txtFind->text();
    if (find.isEmpty())
        return;
    // The iterator visits a parent before its children, so a category whose own name has the word
    // is chosen ahead of its entries.
    for (QTreeWidgetItemIterator it(lstTemplate); *it; ++it) {
        if ((*it)->text(0).contains(find)) {
            lstTemplate->setCurrentItem(*it);
            lstTemplate->scrollToItem(*it);
            // Called directly because selecting the item did not start the timer while FDetached
            // is set.
            lstTemplateChange();
            return;
        }
    }
}

QStringList TfrmTemplate::AssembleTemplate(QTreeWidgetItem* Node) const
{
    if (!Node)
        return {};
    TWaitCursor wait;
    const int index = Node->data(0, kNodeRole).toInt();
    // An index outside the loaded nodes gives an empty text instead of an access past the end of
    // the list.
    if (index < 0 || index >= FTemplate.Nodes().size())
        return {};
    return FTemplate.AssembleTemplate(FTemplate.Nodes()[index]);
}

void TfrmTemplate::lstTemplateChange()
{
    // A direct call, from Enter or a search hit, makes a waiting timer needless; stopping it
    // avoids assembling the same text twice.
    tmrChange.stop();
    QTreeWidgetItem* node = lstTemplate->currentItem();
    if (!node)
        return;
    txtSQL->setText(AssembleTemplate(node).join(u'\n'));
    // The caret to the first line; the focus stays where the user is browsing.
    txtSQL->SetRowCol(0, 0);
    txtSQL->setFirstVisibleLine(0);
}

void TfrmTemplate::txtFindExit()
{
    // The tree is rebuilt only for an edited word, so that just passing through the box keeps the
    // selection and the expanded state. IsChanged is asked before Save stores the text.
    if (txtFind->IsChanged())
        BuildTemplateTree();
    txtFind->Save();
}

bool TfrmTemplate::eventFilter(QObject* watched, QEvent* e)
{
    // Not consumed: the event goes on, so the edit still handles its own loss of focus.
    if (watched == txtFind && e->type() == QEvent::FocusOut)
        Guarded([this] { txtFindExit(); });
    if (watched == lstTemplate && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && lstTemplate->currentItem()) {
            // Enter takes the chosen text into the editor, ready to copy.
            lstTemplateChange();
            txtSQL->Jump(1);
            // Consumed, so the tree does not act on Enter as well after the focus has moved to the
            // text.
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TfrmTemplate::keyPressEvent(QKeyEvent* e)
{
    // Only a plain Escape closes the window; with a modifier held it goes to the base class like
    // other keys.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TfrmTemplate::LoadLayout()
{
    TzqRegistry& reg = *AppRegistry;
    if (!reg.OpenKey(kLayoutKey, true))
        return;
    // The registry object is shared by the application, so the key is closed on each way out, also
    // when LoadPlacement throws.
    TCloseKeyAtEnd closer(reg);
    LoadPlacement(this, reg, ppState | ppPosition | ppSize);
}

void TfrmTemplate::SaveLayout()
{
    TzqRegistry& reg = *AppRegistry;
    if (!reg.OpenKey(kLayoutKey, true))
        return;
    TCloseKeyAtEnd closer(reg);
    SavePlacement(this, reg, ppState | ppMinimizedFirst | ppPosition | ppSize);
}

#include "moc_ftmplate.cpp"
