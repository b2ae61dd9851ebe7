#pragma once
// The dependency frame of the editors' "相关" page: on the left what the object refers to, on the
// right what refers to it, each followed down to the option CrossLevel. Kind buttons hide object
// kinds at the next load; a double click or "显示对象信息" opens the object's editor.

#include <QHash>
#include <QStringList>
#include <QWidget>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class TzqSession;
class TzqForm;
class TzqTreeNode;
class TzqTreeView;

// A tree as text: one line per node in display order, indented by one TAB per level.
QStringList TreeLines(const TzqTreeView* tree);
// The nodes of a tree in display order.
QList<TzqTreeNode*> TreeNodes(const TzqTreeView* tree);

class TfraCross : public QWidget {
    Q_OBJECT
public:
    // AOwner: the window whose connection the frame queries; parent: where it stands (AOwner
    // when none).
    explicit TfraCross(TzqForm* AOwner, QWidget* parent = nullptr);

    // Rebuilds both trees for Schema.ObjName of the editor's object type. Nothing happens outside
    // an editor. Dictionary errors propagate; the trees keep what was added before.
    void ShowData(const QString& Schema, const QString& ObjName);
    // The same for an object of type code objType on session's connection, in an editor or not.
    void ShowData(TzqSession* session, int objType, const QString& Schema, const QString& ObjName);

    QGroupBox* grpShowObject;
    QToolBar* pnlTree1Obj;
    // The kind buttons, all down at start: btnTree1Table ... btnTree1Mview.
    QList<QAction*> KindButtons;
    QSplitter* splTree;
    QLabel* pnlTree1Top;
    QLabel* pnlTree2Top;
    TzqTreeView* lstTree1; // what the object refers to
    TzqTreeView* lstTree2; // what refers to it
    QMenu* popTree;
    QAction* popOpen;
    QAction* popExpand;
    QAction* popCollapse;
    QAction* popExpandAll;
    QAction* popCollapseAll;

    // Opens the selected node's object of the tree the user acted in last.
    void popOpenClick();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    TzqForm* const FHolder;
    bool KindShown(int code) const;
    void AddReferences(TzqTreeNode* Parent, const QString& Owner, const QString& Name, int Code);
    void AddReferencedBy(TzqTreeNode* Parent, const QString& Owner, const QString& Name, int Code);
    // The rows of a dependency query with :OWNER, the name parameter and :TYPE bound.
    QList<QStringList> Query(const char* sql, const QString& nameParam, const QString& Owner, const QString& Name,
                             int Code);
    bool HasPackageBody(const QString& Owner, const QString& Name);
    TzqTreeNode* AddNode(TzqTreeView* tree, TzqTreeNode* parent, const QString& caption, int image);
    void ExpandAll(TzqTreeNode* node, bool expanded);
    TzqTreeNode* ActiveNode() const;
    void FrameResize();

    TzqSession* FOwnerForm = nullptr;
    int FObjType = 0;
    QHash<int, QAction*> FKindButton; // the button that governs each type code
    TzqTreeView* FActiveTree = nullptr;
};
