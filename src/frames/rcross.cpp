/*
 * Shows the dependencies of one database object in two trees and lets the user open the objects
 * found there. ShowData stores the session and the type code, clears both trees and starts two
 * recursions, AddReferences and AddReferencedBy, which query the dictionary for each node they
 * follow and stop at zqOption.CrossLevel. A node's image index is also its object type code; the
 * package body test and popOpenClick rely on that. The menu commands act on the tree touched last,
 * which TreeWatcher reports into FActiveTree.
 */
#include "frames/rcross.h"

#include "app/zqmainframe.h"
#include "app/zqapplication.h"
#include "app/zqforms.h"
#include "controls/zqtreeview.h"
#include "core/zqclient.h"
#include "core/zqdepsql.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "app/zqsession.h"
#include "app/zqdispatch.h"
#include "platform/zqdb.h"

#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// One button of the kind bar. The codes are the object type codes it switches, and may be more
// than one: the package button governs both 53 and 54.
struct KindButton {
    const char* name;
    int image;
    const char* hint;
    std::initializer_list<int> codes;
};

const KindButton kKindButtons[] = {
    {"btnTree1Table", 45, "表", {45}},          {"btnTree1Index", 46, "索引", {46}},
    {"btnTree1View", 47, "视图", {47}},         {"btnTree1Proc", 51, "存储过程", {51}},
    {"btnTree1Func", 52, "存储函数", {52}},     {"btnTree1Pack", 53, "存储包", {53, 54}},
    {"btnTree1Type", 55, "类型", {55, 56}},     {"btnTree1Trigger", 57, "触发器", {57}},
    {"btnTree1Seq", 58, "序列", {58}},          {"btnTree1Cluster", 59, "聚簇", {59}},
    {"btnTree1Synonym", 60, "同义词", {60}},    {"btnTree1Mview", 61, "物化视图", {61}},
};

// Tracks the tree the user acts in: the pop-up menu and "显示对象信息" act on its node.
class TreeWatcher : public QObject {
public:
    TreeWatcher(QObject* parent, std::function<void(TzqTreeView*)> touched) : QObject(parent), touched_(std::move(touched)) {}
    // Clicks arrive at the viewport, not at the tree, so the parent chain is climbed until a
    // TzqTreeView turns up.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonPress || e->type() == QEvent::ContextMenu)
            for (QObject* o = watched; o; o = o->parent())
                if (auto* tree = qobject_cast<TzqTreeView*>(o)) {
                    touched_(tree);
                    break;
                }
        // The event is only observed. Returning true would swallow it, and the tree would no
        // longer select, scroll or take the focus.
        return false;
    }

private:
    std::function<void(TzqTreeView*)> touched_;
};

} // namespace

QList<TzqTreeNode*> TreeNodes(const TzqTreeView* tree)
{
    QList<TzqTreeNode*> nodes;
    // A std::function rather than a plain lambda, because the walk has to call itself. Each node
    // is added before its children, which gives the display order.
    std::function<void(TzqTreeNode*)> walk = [&](TzqTreeNode* node) {
        nodes << node;
        for (int i = 0; i < node->Count(); ++i)
            walk(node->Item(i));
    };
    for (int i = 0; i < tree->TopCount(); ++i)
        walk(tree->TopItem(i));
    return nodes;
}

QStringList TreeLines(const TzqTreeView* tree)
{
    QStringList lines;
    for (const TzqTreeNode* node : TreeNodes(tree))
        lines << QString(node->Level(), QLatin1Char('\t')) + node->Text();
    return lines;
}

TfraCross::TfraCross(TzqForm* AOwner, QWidget* parent)
    : QWidget(parent ? parent : AOwner), FHolder(AOwner)
{
    setObjectName(QStringLiteral("fraCross"));
    setFocusPolicy(Qt::StrongFocus);
    // Without a main window the list is empty, and value() then gives a null icon instead of
    // failing on the index.
    const QList<QIcon> images = frmMain ? frmMain->imgMain : QList<QIcon>();

    grpShowObject = new QGroupBox(QStringLiteral("显示对象"), this);
    pnlTree1Obj = new QToolBar(grpShowObject);
    pnlTree1Obj->setObjectName(QStringLiteral("pnlTree1Obj"));
    pnlTree1Obj->setIconSize(QSize(16, 16));
    for (const KindButton& k : kKindButtons) {
        QAction* button = pnlTree1Obj->addAction(images.value(k.image), QString::fromUtf8(k.hint));
        button->setObjectName(QLatin1String(k.name));
        button->setCheckable(true);
        button->setChecked(true);
        KindButtons << button;
        // Each code leads to its button, so KindShown finds it by a single lookup, also for the
        // kinds that share a button.
        for (int code : k.codes)
            FKindButton.insert(code, button);
    }
    auto* kinds = new QHBoxLayout(grpShowObject);
    kinds->setContentsMargins(4, 0, 4, 0);
    kinds->addWidget(pnlTree1Obj);

    // Builds one side, a caption above a tree, and hands the label and the tree back through the
    // reference parameters. The panel gets its parent when the splitter takes it in.
    auto half = [&](const QString& caption, QLabel*& header, TzqTreeView*& tree, const char* name) {
        auto* panel = new QWidget;
        header = new QLabel(caption, panel);
        header->setFrameShape(QFrame::Panel);
        tree = new TzqTreeView(panel);
        tree->setObjectName(QLatin1String(name));
        tree->setHeaderHidden(true);
        // Long names scroll instead of being cut short.
        tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        tree->SetImages(images);
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        auto* l = new QVBoxLayout(panel);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        l->addWidget(header);
        l->addWidget(tree, 1);
        panel->setMinimumWidth(30);
        return panel;
    };
    splTree = new QSplitter(Qt::Horizontal, this);
    splTree->addWidget(half(QStringLiteral(" 【 参　照 】"), pnlTree1Top, lstTree1, "lstTree1"));
    splTree->addWidget(half(QStringLiteral(" 【 被参照 】"), pnlTree2Top, lstTree2, "lstTree2"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grpShowObject);
    layout->addWidget(splTree, 1);

    popTree = new QMenu(this);
    popOpen = popTree->addAction(images.value(17), QStringLiteral("显示对象信息"));
    popTree->addSeparator();
    popExpand = popTree->addAction(QStringLiteral("打开"));
    popCollapse = popTree->addAction(QStringLiteral("关闭"));
    popExpandAll = popTree->addAction(QStringLiteral("全部打开"));
    popCollapseAll = popTree->addAction(QStringLiteral("全部关闭"));
    connect(popOpen, &QAction::triggered, this, [this] { Guarded([this] { popOpenClick(); }); });
    connect(popExpand, &QAction::triggered, this, [this] {
        if (TzqTreeNode* n = ActiveNode())
            n->SetExpanded(true);
    });
    connect(popCollapse, &QAction::triggered, this, [this] {
        if (TzqTreeNode* n = ActiveNode())
            n->SetExpanded(false);
    });
    connect(popExpandAll, &QAction::triggered, this, [this] {
        if (TzqTreeNode* n = ActiveNode())
            ExpandAll(n, true);
    });
    connect(popCollapseAll, &QAction::triggered, this, [this] {
        if (TzqTreeNode* n = ActiveNode())
            ExpandAll(n, false);
    });

    auto* watcher = new TreeWatcher(this, [this](TzqTreeView* tree) { FActiveTree = tree; });
    // The filter sits on the tree for focus events and on its viewport for mouse events; with just
    // one of them, some ways of touching a tree would go unnoticed.
    for (TzqTreeView* tree : {lstTree1, lstTree2}) {
        tree->installEventFilter(watcher);
        tree->viewport()->installEventFilter(watcher);
        connect(tree, &QAbstractItemView::doubleClicked, this, [this, tree] {
            // Set here as well, so that popOpenClick reads the tree that was double-clicked
            // whatever was active before.
            FActiveTree = tree;
            Guarded([this] { popOpenClick(); });
        });
        connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& pos) {
            // The node under a right click becomes the selected one before the menu opens.
            FActiveTree = tree;
            if (TzqTreeNode* n = tree->NodeAt(pos))
                tree->SetSelected(n);
            popTree->popup(tree->viewport()->mapToGlobal(pos));
        });
    }
    FrameResize();
}

bool TfraCross::KindShown(int code) const
{
    const QAction* button = FKindButton.value(code);
    // A code without a button cannot be switched off and is therefore shown.
    return !button || button->isChecked();
}

TzqTreeNode* TfraCross::AddNode(TzqTreeView* tree, TzqTreeNode* parent, const QString& caption, int image)
{
    TzqTreeNode* node = tree->AddChild(parent, caption);
    // The image doubles as the type code that AddReferences and popOpenClick read back, so it must
    // be the object's real code and not just a fitting picture.
    node->SetImageIndex(image);
    return node;
}

void TfraCross::ShowData(const QString& Schema, const QString& ObjName)
{
    // FHolder is null when the frame was made without an owner form, and its OwnerForm may be null
    // too. Either way the trees stay as they are.
    if (FHolder && FHolder->OwnerForm())
        ShowData(FHolder->OwnerForm(), FHolder->ObjType(), Schema, ObjName);
}

void TfraCross::ShowData(TzqSession* session, int objType, const QString& Schema, const QString& ObjName)
{
    // Stored before anything is queried: Query and HasPackageBody use FOwnerForm, and popOpenClick
    // needs it later on.
    FOwnerForm = session;
    FObjType = objType;

    TWaitCursor wait(Qt::BusyCursor);
    // Holds back repainting while the trees fill. As the work is undone in the destructor, a
    // dictionary error thrown half way still leaves the trees expanded and painting again.
    struct Bracket {
        QList<TzqTreeView*> trees;
        explicit Bracket(QList<TzqTreeView*> t) : trees(std::move(t))
        {
            for (TzqTreeView* tree : trees)
                tree->setUpdatesEnabled(false);
        }
        ~Bracket()
        {
            for (TzqTreeView* tree : trees) {
                tree->expandAll();
                tree->setUpdatesEnabled(true);
            }
        }
    } bracket({lstTree1, lstTree2});
    lstTree1->Clear();
    lstTree2->Clear();
    const QString caption = Schema + QLatin1Char('.') + ObjName;
    // The root carries the object's own type code. AddReferences needs it when the object is a
    // package body, to recognize the reference to its own specification.
    AddReferences(AddNode(lstTree1, nullptr, caption, FObjType), Schema, ObjName, FObjType);
    AddReferencedBy(AddNode(lstTree2, nullptr, caption, FObjType), Schema, ObjName, FObjType);
}

// Runs one dependency query and returns its rows as text. The two directions name their object
// parameter differently, hence nameParam. An error leaves through the exception, and the local
// query object is destroyed with it.
QList<QStringList> TfraCross::Query(const char* sql, const QString& nameParam, const QString& Owner,
                                    const QString& Name, int Code)
{
    TADQuery query(&FOwnerForm->dbsMain);
    query.SetSQL(QLatin1String(sql));
    const std::pair<QString, QString> values[] = {
        {QStringLiteral("OWNER"), Owner}, {nameParam, Name}, {QStringLiteral("TYPE"), ObjTypeName(Code)}};
    for (const auto& [param, value] : values) {
        // Client versions below 9 get the values as plain strings, later ones as wide strings.
        if (OciClientVersion < 900000000)
            query.ParamByName(param)->SetAsString(value);
        else
            query.ParamByName(param)->SetAsWideString(value);
    }
    query.Open();
    // Read whole and closed before the children are followed: one open cursor at a time.
    QList<QStringList> rows;
    for (; !query.Eof(); query.Next()) {
        QStringList row;
        for (int i = 0; i < query.FieldCount(); ++i)
            row << query.Fields(i)->AsString();
        rows << row;
    }
    query.Close();
    return rows;
}

bool TfraCross::HasPackageBody(const QString& Owner, const QString& Name)
{
    TADQuery* q = FOwnerForm->OpenSQL(QLatin1String(kPackageBodySQL), {Owner, Name});
    // A single row is enough; nothing is read from it.
    const bool found = !q->Eof();
    q->Close();
    return found;
}

// Adds the objects that Name refers to below Parent and follows each of them. The depth limit is
// what ends the recursion: two objects that refer to each other appear in turn until CrossLevel is
// reached.
void TfraCross::AddReferences(TzqTreeNode* Parent, const QString& Owner, const QString& Name, int Code)
{
    const QList<QStringList> rows = Query(FOwnerForm->DBAMODE ? kDependencyDictionarySQL : kDependencySQL,
                                          QStringLiteral("NAME"), Owner, Name, Code);
    for (const QStringList& row : rows) {
        // The rows give owner, name and type in this order; value() yields an empty string for a
        // column that is absent.
        const QString owner = row.value(0), name = row.value(1);
        const QString caption = owner + QLatin1Char('.') + name;
        const int c = ObjTypeCode(row.value(2));
        // A package body's reference to its own specification is left out.
        if (!KindShown(c) || (c == 53 && Parent->ImageIndex() == 54 && Parent->Text() == caption))
            continue;
        TzqTreeNode* node = AddNode(lstTree1, Parent, caption, c);
        // A package that has a body gets the body as its first child, and the body's references
        // hang below that child. The package's own references follow as further children of the
        // package node.
        if (c == 53 && HasPackageBody(owner, name)) {
            TzqTreeNode* body = AddNode(lstTree1, node, caption, 54);
            // The body is one level deeper than its package, so it needs a depth check of its own.
            if (body->Level() < zqOption.CrossLevel)
                AddReferences(body, owner, name, 54);
        }
        if (node->Level() < zqOption.CrossLevel)
            AddReferences(node, owner, name, c);
    }
}

// The opposite direction of AddReferences, with the same row layout. Package bodies get no extra
// node here; they appear when the query itself returns them. A hidden kind is skipped together
// with everything that could be reached through it.
void TfraCross::AddReferencedBy(TzqTreeNode* Parent, const QString& Owner, const QString& Name, int Code)
{
    const QList<QStringList> rows = Query(FOwnerForm->DBAMODE ? kReferencedByDictionarySQL : kReferencedBySQL,
                                          QStringLiteral("TABLE_NAME"), Owner, Name, Code);
    for (const QStringList& row : rows) {
        const int c = ObjTypeCode(row.value(2));
        if (!KindShown(c))
            continue;
        TzqTreeNode* node = AddNode(lstTree2, Parent, row.value(0) + QLatin1Char('.') + row.value(1), c);
        // The same depth as the references tree.
        if (node->Level() < zqOption.CrossLevel)
            AddReferencedBy(node, row.value(0), row.value(1), c);
    }
}

TzqTreeNode* TfraCross::ActiveNode() const
{
    // Null until one of the trees has been touched, and also when the touched tree has no selected
    // node. The callers test for it.
    return FActiveTree ? FActiveTree->Selected() : nullptr;
}

void TfraCross::ExpandAll(TzqTreeNode* node, bool expanded)
{
    // The node itself is switched along with everything below it; siblings stay as they are.
    node->SetExpanded(expanded);
    for (int i = 0; i < node->Count(); ++i)
        ExpandAll(node->Item(i), expanded);
}

void TfraCross::popOpenClick()
{
    TzqTreeNode* node = ActiveNode();
    // FOwnerForm is null until ShowData has run, and a negative image index is no type code, so in
    // both cases there is nothing to open.
    if (!node || node->ImageIndex() < 0 || !FOwnerForm)
        return;
    const QString caption = node->Text();
    // The first dot separates schema and name: "SCOTT.EMP" gives "SCOTT" and "EMP". A dot further
    // on stays in the name, and a caption without a dot opens with an empty schema.
    const qsizetype dot = caption.indexOf(QLatin1Char('.'));
    const QString schema = dot < 0 ? QString() : caption.left(dot);
    const QString name = dot < 0 ? caption : caption.mid(dot + 1);
    OpenObject(FOwnerForm, node->ImageIndex(), schema, name, zqOption.OpenMode, true, 0);
}

void TfraCross::FrameResize()
{
    // The second pane takes the remainder, so an odd pixel is not lost: a width of 606 with a
    // handle of 5 gives 300 and 301. The max keeps the first size from going negative in a very
    // narrow frame.
    const int half = std::max(0, (width() - splTree->handleWidth()) / 2);
    splTree->setSizes({half, width() - splTree->handleWidth() - half});
}

void TfraCross::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    FrameResize();
}

void TfraCross::showEvent(QShowEvent* e)
{
    // The split is set to halves again on each show, resize and focus, so a position dragged by
    // the user lasts only until the next of these events.
    QWidget::showEvent(e);
    FrameResize();
}

void TfraCross::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    FrameResize();
}

#include "moc_rcross.cpp"
