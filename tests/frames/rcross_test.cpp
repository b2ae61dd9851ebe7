/*
 * Checks the dependency frame TfraCross by loading it from a small scripted graph and comparing
 * its two trees, written out as text, with what the graph implies. One list of edges answers the
 * queries in both directions: lstTree1 shows what the root refers to, lstTree2 what refers to it.
 * A test makes a host of some object type, calls ShowData with a schema and a name, and reads the
 * trees. The edges are read when a query runs, so they can be changed until the frame loads. The
 * depth comes from zqOption.CrossLevel, which the base fixture puts back afterwards.
 */
#include "frames/rcross.h"

#include "framefixture.h"

#include "app/zqforms.h"
#include "controls/zqtreeview.h"
#include "core/zqdepsql.h"
#include "app/zqdispatch.h"

#include <QAction>
#include <QSplitter>

namespace {

using CrossHost = FrameHost<TfraCross>;

// One dependency: owner.name of type refers to refOwner.refName of refType.
struct Edge {
    QString owner, name, type, refOwner, refName, refType;
};

// Scripts the queries the frame sends and gives the tests a loaded host, a text form of a tree and
// a way to find a kind button.
class CrossFrame : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Set after the base SetUp, which saves the options; set earlier, the 3 would be saved as
        // the old value and outlive the test.
        zqOption.CrossLevel = 3;
        edges = {
            // A table's indexes come from ALL_INDEXES as its references.
            {"SCOTT", "EMP", "TABLE", "SCOTT", "EMP_PK", "INDEX"},
            {"SCOTT", "EMP", "TABLE", "SCOTT", "EMP_IX", "INDEX"},
            {"SCOTT", "V_EMP", "VIEW", "SCOTT", "EMP", "TABLE"},
            {"HR", "P_LIST", "PROCEDURE", "SCOTT", "V_EMP", "VIEW"},
            {"SCOTT", "PKG", "PACKAGE BODY", "SCOTT", "PKG", "PACKAGE"},
            {"SCOTT", "PKG", "PACKAGE BODY", "SCOTT", "UTIL", "PACKAGE"},
            {"SCOTT", "PKG", "PACKAGE BODY", "SCOTT", "EMP", "TABLE"},
            {"SCOTT", "UTIL", "PACKAGE BODY", "SCOTT", "UTIL", "PACKAGE"},
            {"SCOTT", "UTIL", "PACKAGE BODY", "SCOTT", "V_EMP", "VIEW"},
        };
        // The order of these columns has to match the values pushed for each row below.
        const QString refColumns = "OWNER VARCHAR2(30), REFERENCED_NAME VARCHAR2(30), REFERENCED_TYPE VARCHAR2(30), "
                                   "TYPE VARCHAR2(30), NAME VARCHAR2(30)";
        // NAME and TYPE are those of the referring object, while OWNER is compared with the owner
        // of the object referred to.
        auto references = [this, refColumns](const zqtest::Call& call) {
            std::vector<QVariantList> rows;
            for (const Edge& e : edges)
                if (e.refOwner == call.binds["OWNER"].toString() && e.name == call.binds["NAME"].toString()
                    && e.type == call.binds["TYPE"].toString())
                    rows.push_back({e.refOwner, e.refName, e.refType, e.type, e.name});
            // Sorted by the referenced name, so EMP_IX comes before EMP_PK although the edges list
            // them the other way round.
            std::sort(rows.begin(), rows.end(), [](const QVariantList& a, const QVariantList& b) {
                return a[1].toString() < b[1].toString();
            });
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet(refColumns, rows);
            return reply;
        };
        // The same edges read backwards: the binds name the object referred to, and the rows are
        // those that refer to it.
        auto referencedBy = [this](const zqtest::Call& call) {
            std::vector<QVariantList> rows;
            for (const Edge& e : edges)
                if (e.refOwner == call.binds["OWNER"].toString() && e.refName == call.binds["TABLE_NAME"].toString()
                    && e.refType == call.binds["TYPE"].toString())
                    rows.push_back({e.owner, e.name, e.type});
            std::sort(rows.begin(), rows.end(), [](const QVariantList& a, const QVariantList& b) {
                return a[0].toString() + "." + a[1].toString() < b[0].toString() + "." + b[1].toString();
            });
            zqtest::Reply reply;
            reply.result = zqtest::ResultSet("OWNER VARCHAR2(30), NAME VARCHAR2(30), TYPE VARCHAR2(30)", rows);
            return reply;
        };
        // The ordinary and the dictionary form of each query get the same answer, so the trees do
        // not depend on whether the user is a DBA.
        server.On(kDependencySQL).Answers(references);
        server.On(kDependencyDictionarySQL).Answers(references);
        server.On(kReferencedBySQL).Answers(referencedBy);
        server.On(kReferencedByDictionarySQL).Answers(referencedBy);
        // Only PKG and UTIL have a body. This answer lets a specification node get its body as a
        // child.
        server.On(kPackageBodySQL).Answers([](const zqtest::Call& call) {
            zqtest::Reply reply;
            const QString name = call.binds["NAME"].toString();
            reply.result = zqtest::ResultSet("OBJECT_TYPE VARCHAR2(30)");
            if (name == "PKG" || name == "UTIL")
                reply.result->rows.push_back({"PACKAGE BODY"});
            return reply;
        });
    }
    // The object type reaches the frame through its host, the schema and name through ShowData.
    // Logon hands out the one connection however often it is called.
    CrossHost* Host(int objType, const QString& schema, const QString& name)
    {
        auto* host = new CrossHost(Logon(), objType);
        host->frame->ShowData(schema, name);
        return host;
    }
    // The tree as text, each node followed by its image.
    static QStringList Tree(const TzqTreeView* tree)
    {
        // Line i is paired with node i, so TreeLines has to list the nodes in the same order as
        // walk: a parent first, then its children from the top.
        QStringList lines = TreeLines(tree);
        QList<const TzqTreeNode*> nodes;
        std::function<void(const TzqTreeNode*)> walk = [&](const TzqTreeNode* n) {
            nodes << n;
            for (int i = 0; i < n->Count(); ++i)
                walk(n->Item(i));
        };
        for (int i = 0; i < tree->TopCount(); ++i)
            walk(tree->TopItem(i));
        for (int i = 0; i < lines.size(); ++i)
            lines[i] += " " + QString::number(nodes[i]->ImageIndex());
        return lines;
    }
    static QAction* Button(TfraCross& f, const QString& name)
    {
        // Gives a null pointer for an unknown name, so callers have to check before using the
        // button.
        for (QAction* a : f.KindButtons)
            if (a->objectName() == name)
                return a;
        return nullptr;
    }

    std::vector<Edge> edges;
};

TEST_F(CrossFrame, ATableShowsItsIndexesAndWhatRefersToIt)
{
    CrossHost* host = Host(45, "SCOTT", "EMP");
    TfraCross& f = *host->frame;
    EXPECT_EQ(Tree(f.lstTree1), QStringList({"SCOTT.EMP 45", "\tSCOTT.EMP_IX 46", "\tSCOTT.EMP_PK 46"}));
    // EMP is used by the body of PKG and by V_EMP, and V_EMP in turn by P_LIST and the body of
    // UTIL. Nothing refers to those two or to PKG's body, so the branches end there. The number
    // after each name is the node's image, such as 54 for a package body.
    EXPECT_EQ(Tree(f.lstTree2), QStringList({"SCOTT.EMP 45", "\tSCOTT.PKG 54", "\tSCOTT.V_EMP 47",
                                             "\t\tHR.P_LIST 51", "\t\tSCOTT.UTIL 54"}));
    EXPECT_TRUE(f.lstTree1->TopItem(0)->Expanded());
    EXPECT_TRUE(f.lstTree2->TopItem(0)->Item(0)->Expanded());

    // Kind buttons take effect at the next load, in both trees.
    QAction* index = Button(f, "btnTree1Index");
    QAction* pack = Button(f, "btnTree1Pack");
    ASSERT_TRUE(index && pack);
    EXPECT_EQ(f.KindButtons.size(), 12);
    index->setChecked(false);
    pack->setChecked(false);
    // Both index nodes are still there, as letting a button up does not reload the tree.
    EXPECT_EQ(f.lstTree1->TopItem(0)->Count(), 2);
    f.ShowData("SCOTT", "EMP");
    EXPECT_EQ(Tree(f.lstTree1), QStringList({"SCOTT.EMP 45"}));
    // The package button removes PKG and UTIL from this tree too, although its name speaks of the
    // first tree.
    EXPECT_EQ(Tree(f.lstTree2), QStringList({"SCOTT.EMP 45", "\tSCOTT.V_EMP 47", "\t\tHR.P_LIST 51"}));
}

TEST_F(CrossFrame, APackageBodyLeavesOutItsOwnSpecificationAndShowsOtherBodies)
{
    CrossHost* host = Host(54, "SCOTT", "PKG");
    // The root's reference to its own specification is left out, which leaves EMP and UTIL. UTIL's
    // specification (53) gets its body (54) as a child, and the body brings V_EMP. That is level
    // 3, the limit, so the EMP that V_EMP refers to is not shown again.
    EXPECT_EQ(Tree(host->frame->lstTree1),
              QStringList({"SCOTT.PKG 54", "\tSCOTT.EMP 45", "\t\tSCOTT.EMP_IX 46", "\t\tSCOTT.EMP_PK 46",
                           "\tSCOTT.UTIL 53", "\t\tSCOTT.UTIL 54", "\t\t\tSCOTT.V_EMP 47"}));
}

TEST_F(CrossFrame, BothTreesStopCrossLevelLevelsBelowTheRoot)
{
    zqOption.CrossLevel = 1;
    CrossHost* host = Host(45, "SCOTT", "EMP");
    // With one level the users of V_EMP, P_LIST and UTIL, are gone.
    EXPECT_EQ(Tree(host->frame->lstTree2), QStringList({"SCOTT.EMP 45", "\tSCOTT.PKG 54", "\tSCOTT.V_EMP 47"}));
    // A level of 0 still shows the direct neighbours, just as 1 does: V_EMP has EMP below it, but
    // EMP's indexes are missing.
    zqOption.CrossLevel = 0;
    // The type has to change before ShowData, which looks up the new name under the host's type.
    host->SetObjType(47);
    host->frame->ShowData("SCOTT", "V_EMP");
    EXPECT_EQ(Tree(host->frame->lstTree1), QStringList({"SCOTT.V_EMP 47", "\tSCOTT.EMP 45"}));
    EXPECT_EQ(Tree(host->frame->lstTree2), QStringList({"SCOTT.V_EMP 47", "\tHR.P_LIST 51", "\tSCOTT.UTIL 54"}));
}

TEST_F(CrossFrame, ADoubleClickOpensTheObjectsEditor)
{
    QStringList opened;
    // Notes what it was asked to open and returns no window. The "|" marks where the schema ends,
    // which dots alone could not show.
    auto open = [&](TzqSession*, int code, const QString& schema, const QString& name, TOpenMode mode, bool ref,
                    int top) -> QWidget* {
        opened << QString("%1 %2|%3 %4 %5 %6").arg(code).arg(schema, name).arg(int(mode)).arg(ref).arg(top);
        return nullptr;
    };
    // RegisterEditor returns the editor it replaces. Both must be put back at the end, because
    // open refers to the local opened.
    const TzqEditorClass previous51 = RegisterEditor(51, {open, {}});
    const TzqEditorClass previous47 = RegisterEditor(47, {open, {}});
    zqOption.OpenMode = omCross;
    // Added before the host loads. Its caption A.B.C.D sorts ahead of the SCOTT names, so it is
    // the first child of the root.
    edges.push_back({"A.B", "C.D", "PROCEDURE", "SCOTT", "EMP", "TABLE"});
    CrossHost* host = Host(45, "SCOTT", "EMP");
    host->show();
    QCoreApplication::processEvents();
    TzqTreeView* tree = host->frame->lstTree2;
    TzqTreeNode* procedure = tree->TopItem(0)->Item(0);
    ASSERT_EQ(procedure->Text(), "A.B.C.D");
    tree->SetSelected(procedure);
    // The position is known only once the window has been shown and laid out, and it is that of
    // the node just selected.
    const QPoint at = tree->visualRect(tree->currentIndex()).center();
    // A user's double click starts with a single one, and that also makes this the tree the pop-up
    // menu acts on.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    // The pop-up's "显示对象信息" on another node of the same tree.
    tree->SetSelected(tree->TopItem(0)->Item(2));
    host->frame->popOpen->trigger();
    // The caption splits at its first "."; the open mode is the option's.
    EXPECT_EQ(opened, QStringList({"51 A|B.C.D 3 0 0", "47 SCOTT|V_EMP 3 0 0"}));
    RegisterEditor(51, previous51);
    RegisterEditor(47, previous47);
}

TEST_F(CrossFrame, ADictionaryErrorKeepsWhatWasAdded)
{
    // A DBA's frame uses the dictionary queries, so the failure set up next is the one it meets.
    server.SetDba(true);
    server.On(kReferencedByDictionarySQL).Fails(942, "table or view does not exist");
    // Host is not used because it calls ShowData itself; here the throw has to be caught and the
    // frame looked at afterwards.
    auto* host = new CrossHost(Logon(), 45);
    EXPECT_THROW(host->frame->ShowData("SCOTT", "EMP"), std::exception);
    EXPECT_EQ(Tree(host->frame->lstTree1), QStringList({"SCOTT.EMP 45", "\tSCOTT.EMP_IX 46", "\tSCOTT.EMP_PK 46"}));
    // The first tree was complete before the second began, and the second had its root before the
    // query for its children failed.
    EXPECT_EQ(Tree(host->frame->lstTree2), QStringList({"SCOTT.EMP 45"}));
    // Painting is switched on again and the wait cursor taken away even when the load ends in an
    // exception.
    EXPECT_TRUE(host->frame->lstTree1->updatesEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(CrossFrame, TheMenuOpensAndClosesBranchesAndTheTreesShareTheWidth)
{
    CrossHost* host = Host(45, "SCOTT", "EMP");
    host->show();
    QCoreApplication::processEvents();
    TfraCross& f = *host->frame;
    // The sizes mean something only after the window is shown; an odd width leaves a difference of
    // one pixel.
    const QList<int> sizes = f.splTree->sizes();
    EXPECT_LE(std::abs(sizes[0] - sizes[1]), 1);

    TzqTreeView* tree = f.lstTree2;
    TzqTreeNode* root = tree->TopItem(0);
    // SCOTT.PKG is child 0, so the view, which has children of its own, is child 1.
    TzqTreeNode* view = root->Item(1);
    ASSERT_EQ(view->Text(), "SCOTT.V_EMP");
    // The menu acts on the tree the user last clicked in.
    tree->SetSelected(root);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(tree->currentIndex()).center());
    f.popCollapseAll->trigger();
    EXPECT_FALSE(root->Expanded());
    EXPECT_FALSE(view->Expanded());
    f.popExpand->trigger();
    EXPECT_TRUE(root->Expanded());
    // Expand opens the selected node alone, so the view keeps the closed state that collapsing
    // everything gave it.
    EXPECT_FALSE(view->Expanded());
    f.popExpandAll->trigger();
    EXPECT_TRUE(view->Expanded());
    f.popCollapse->trigger();
    EXPECT_FALSE(root->Expanded());
    // Collapse closes just the root; the view below it remembers that it was open.
    EXPECT_TRUE(view->Expanded());
    EXPECT_TRUE(f.lstTree1->TopItem(0)->Expanded()); // the other tree is left alone
}

} // namespace
