#pragma once
// TzqTreeView, a tree whose nodes carry further column texts shown under the sections of its
// header: the dependency, plan and storage trees.

#include <QIcon>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QVariant>
#include <memory>
#include <vector>

class TzqTreeModel;
class TzqTreeView;

// A node of a TzqTreeView. Nodes belong to their tree: add and delete them through it.
class TzqTreeNode {
public:
    QString Text() const { return FText; }
    void SetText(const QString& text);
    // The texts of the columns after the first. Any change repaints the node.
    const QStringList& SubItems() const { return FSubItems; }
    void SetSubItems(const QStringList& subItems);
    void SetSubItem(int index, const QString& text);
    void AddSubItem(const QString& text);

    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index);
    // Free for the window.
    QVariant Data;
    QVariant Data2;
    QVariant Data3;

    TzqTreeNode* Parent() const { return FParent; }
    int Count() const { return int(FChildren.size()); }
    TzqTreeNode* Item(int index) const { return FChildren.at(index).get(); }
    int Index() const;
    int Level() const;
    bool Expanded() const;
    void SetExpanded(bool expanded);

    // The first child whose text equals s regardless of ASCII case; with recurse each child's
    // subtree is searched right after the child itself. None when there is none.
    TzqTreeNode* FindName(const QString& s, bool recurse) const;
    // The same search on Data.
    TzqTreeNode* FindData(const QVariant& data, bool recurse) const;

private:
    friend class TzqTreeModel;
    friend class TzqTreeView;
    TzqTreeNode(TzqTreeView* tree, TzqTreeNode* parent) : FTree(tree), FParent(parent) {}
    void Changed();

    TzqTreeView* FTree;
    TzqTreeNode* FParent;
    QString FText;
    QStringList FSubItems;
    int FImageIndex = -1;
    std::vector<std::unique_ptr<TzqTreeNode>> FChildren;
};

class TzqTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TzqTreeView(QWidget* parent = nullptr);
    ~TzqTreeView() override;

    // The header sections: the node text under the first, the sub-items under the following
    // ones. A node shows only as many sub-items as there are sections after the first.
    int AddSection(const QString& caption, int width, Qt::Alignment alignment = Qt::AlignLeft);
    int SectionCount() const;

    // A new last child of parent (a top-level node when parent is none).
    TzqTreeNode* AddChild(TzqTreeNode* parent, const QString& text);
    // A new child of parent at index (a top-level node when parent is none).
    TzqTreeNode* InsertChild(TzqTreeNode* parent, int index, const QString& text);
    void DeleteNode(TzqTreeNode* node);
    // Between the two, nodes are added, changed and cleared without a notice per node; the view
    // reads the whole tree once at the end (expansion and selection start afresh).
    void BeginUpdate();
    void EndUpdate();
    void Clear();
    int TopCount() const;
    TzqTreeNode* TopItem(int index) const;

    TzqTreeNode* Selected() const;
    void SetSelected(TzqTreeNode* node);
    TzqTreeNode* NodeAt(const QPoint& pos) const;
    void SetImages(const QList<QIcon>& images);

signals:
    // After the tree scrolled, so that a window can keep a companion control aligned.
    void OnScroll();
    // Before sub-item index of node is drawn: the handler may change the option's font, colours
    // and background, or draw the cell itself with painter and clear defaultDraw.
    void OnCustomDrawSubItem(TzqTreeView* sender, TzqTreeNode* node, int index, QStyleOptionViewItem& option,
                             QPainter* painter, bool& defaultDraw);

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    friend class TzqTreeNode;
    friend class TzqTreeDelegate;
    TzqTreeModel* FModel;
};
