#pragma once
// The contents of the connection window's object tree and list, and which of its actions the
// current selection enables: what the window shows and allows, worked out from plain inputs, so
// that the window only applies the results to its controls.

#include "core/zqoption.h"
#include "controls/zqlistrows.h"
#include "objects/zqobjsql.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QMimeData;
class QPainter;
class QRect;
class TADConnection;
class TDataSet;

// ---- The object tree ----

// The kinds the tree shows (type codes 45 to 66 in order), by the options and the server version.
QList<int> ShownKinds(const TzqOption& options, int dbVer);

// The stored owner choice of a database (registry value "Schema" under OBJECTTREE), one name per
// entry; empty when nothing is stored. Never creates the key.
QStringList ChosenOwners(const QString& database);

struct TObjectTreeInput {
    QString Database;  // the database alias as typed at logon
    QString Instance;  // empty when unknown
    QStringList Users; // every user, PUBLIC left out, in any order
    QString LoginUser; // the main session's User_Name
    int DBVer = 0;
    int Disp = 0;
    QStringList ChosenOwners;
    const TzqOption* Options = &zqOption;
};

struct TObjectTreeItem {
    QString Text;
    int ImageIndex = -1;
    bool Selected = false; // at most one item of the tree
    bool Expanded = false;
    QList<TObjectTreeItem> Children;
};

// The tree: the database root with its users and kinds in the option TreeSort's order. The item
// to select is marked; in users-first mode the login user's item is also expanded and belongs at
// the top of the view.
TObjectTreeItem ObjectTree(const TObjectTreeInput& in);

// ---- The object list ----

// One list row from the texts of one result record: the name, its type code as image, the owner
// and type text, then the further columns. Index lists get the fragmentation ratio from
// fragmentRatio(owner, index name) in place of the placeholder, or drop the placeholder.
TzqListItem ObjectListItem(const QStringList& fields, const TObjectListLayout& layout,
                           const std::function<double(const QString&, const QString&)>& fragmentRatio = {});
// The same from the current record of an open data set.
TzqListItem ObjectListItem(const TDataSet& record, const TObjectListLayout& layout,
                           const std::function<double(const QString&, const QString&)>& fragmentRatio = {});

// The texts the rows of one object list share (TzqListTexts), and the type codes of its type
// names.
class TObjectListTexts : public TzqListTexts {
public:
    // The type code (ObjTypeCode) of a type name in UTF-8, worked out once per name.
    int TypeCode(QByteArrayView utf8);

private:
    std::vector<std::pair<Known, int>> codes_;
};

// The same as a row of values, whose sub-item texts the list makes only when it shows or sorts
// them (ObjectListCellText), with the same texts as ObjectListItem. With texts, the rows of a
// list share the copies of their equal texts.
TzqListRow ObjectListRow(const TDataSet& record, const TObjectListLayout& layout,
                         const std::function<double(const QString&, const QString&)>& fragmentRatio = {},
                         TObjectListTexts* texts = nullptr);
// The same row added to a batch of rows side by side (all rows of one query have the same width).
void AddObjectListRow(TzqListRows& rows, const TDataSet& record, const TObjectListLayout& layout,
                      const std::function<double(const QString&, const QString&)>& fragmentRatio = {},
                      TObjectListTexts* texts = nullptr);
// The text of sub-item subItem of a row from ObjectListRow of records of that data set.
std::function<QString(int subItem, const QVariant& value)> ObjectListCellText(const TDataSet& records,
                                                                               const TObjectListLayout& layout);
// The list columns whose dates sort by time: the date-time columns (timestamps left out) while
// the date and time formats make texts that sort in time order (year, month, day, 24 hours).
QList<int> ObjectListTimeColumns(const TDataSet& records, const TObjectListLayout& layout);

// The registry value of a column's width: the view type followed by the column number.
QString ColumnWidthName(const QString& viewType, int column);
// The stored widths of the layout's columns under "GUI\OBJECT"; a missing value keeps the default.
void LoadColumnWidths(TObjectListLayout& layout);
void SaveColumnWidths(const QString& viewType, const QList<int>& widths);

// Whether a row's caption may be edited in place: the login user's own table, view, sequence or
// synonym.
bool CanRenameObject(const TzqListItem& row, const QString& loginUser);
// The name an edited caption stands for: upper-cased unless the option UseLowerName is on.
QString EditedObjectName(const QString& text);

// Draws an index's fragmentation ratio into a list cell whose background is painted: a silver
// bar filled from the left by the ratio, blue while the ratio in percent (rounded) is below
// idxRebuild and red from there on, with the percentage right-aligned over it.
void DrawFragmentRatio(QPainter& painter, const QRect& rect, double ratio, int idxRebuild);

// The find box's history after a search for text: the text (compared exactly) moves to the top,
// or is inserted there.
void UpdateFindHistory(QStringList& items, const QString& text);

// The share of deleted leaf rows of an index after analysing it, truncated to two decimals; 0
// without statistics. Database errors propagate.
double GetIndexFragmentRatio(TADConnection* db, const QString& owner, const QString& indexName);

// ---- Action enabling ----

struct TActionState {
    bool Enabled = true;
    bool Visible = true;
};
// Action (or menu) name, as the window names its objects, to its state. Actions missing from the
// map are left as they are.
using TActionStates = QMap<QString, TActionState>;

struct TObjectSelection {
    int TreeSort = 0;
    int NodeLevel = -1;       // the selected tree node; -1 none
    int NodeImage = -1;
    int ParentImage = -1;     // the image of the node's parent
    int SelCount = 0;         // selected list rows
    int FocusedImage = -1;    // the image of the focused row when it is selected, else -1
    int DBVer = 0;
    int CopyCount = 0;        // objects in the copy list
    bool HasReports = false;  // the report menu has entries
    bool HasCommands = false; // the user-command menu has entries
    bool FragmentSwitchEnabled = false;
    bool FragmentSwitchDown = false;
};

// The type code of the kind the selected tree node names, -1 when it names none: a level-2 node
// in users-first mode; in kinds-first mode a level-1 node, or the kind above a level-2 user node.
int SelectedNodeKind(const TObjectSelection& s);

// The window's menu and the list's context menu. The visible "actNew" shows the icon of
// SelectedNodeKind and creates an object of that kind. A new-object action of a kind whose editor
// is not registered yet is disabled.
TActionStates ObjectActionStates(const TObjectSelection& s);
// The tree's pop-up menu for its selected node.
TActionStates TreePopupActionStates(const TObjectSelection& s);

// The new-object action name of each kind, "actNewTable" ... "actNewConst".
QString NewActionName(int typeCode);

// The drag of objects out of a connection window's object list, which the workspace pane takes:
// a MIME type of our own holding the connection text (user " @ " database) and, per object, its
// type code (ImageIndex), name (Caption) and owner (the first sub-item).
inline const QString kObjectsMimeType = QStringLiteral("application/x-zequora-objects");
QMimeData* ObjectsMimeData(const QString& connect, const QList<TzqListItem>& items);
// False when data holds no objects of ours.
bool ReadObjectsMimeData(const QMimeData* data, QString& connect, QList<TzqListItem>& items);
