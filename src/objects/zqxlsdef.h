#pragma once
// The definition report of one table or view, without a window: the readers beside the editors
// (tables/zqtabledef, schema/zqviewdef) describe the object (header values, columns, constraints
// and indexes) and these functions lay it out on a sheet as a report definition places it, the
// template's body block repeated for every further page.

#include "objects/zqxlsreport.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// One column of the object, as the editor's column grid shows it.
struct TDefColumn {
    QString Name, Type, Size, Default, Comment;
    bool NotNull = false;
    int KeyPosition = 0; // place in the primary key from 1; 0 for none
};

// One constraint or index of a table, in the editor's tree order. Kind: the tree's image (66 a
// constraint, 46 an index, 115 an invisible index): each change of kind opens a group after an
// empty record.
struct TDefKeyRecord {
    int Kind = 66;
    QString Name;
    QString Value;      // the column list or condition
    QStringList Usage;  // MONITORING, START_MONITORING, END_MONITORING, USED; empty when unknown
};

struct TObjectDefinition {
    bool View = false;
    QHash<int, QString> Header; // header values by TzqRepData; an item missing is not filled
    QList<TDefColumn> Columns;
    QList<TDefKeyRecord> Keys;  // tables only
};

// The usage of an index of the user's own schema (binds table, index).
extern const QString kIndexUsageSQL;

// The sheet rows from 0 where the records go, one per record of the object: the columns, then
// (with second-body items) the constraints and indexes, an empty record before each group.
// -1 for the empty records.
struct TDefLayout {
    int Records = 0;     // N: columns and key records with their gaps
    QList<int> KeyRecord; // the record of each key record
};
TDefLayout DefinitionLayout(const TListReportDef& def, const TObjectDefinition& object);

// Fills the selected sheet of book. onTemplate: the sheet comes from a template whose body
// block is copied for every page after the first. Header items first, then each record's cells
// at every place a body or second-body item takes: the record's values, empty where its own
// items put nothing. Values are written as text, so a comment beginning with "=" stays text.
void WriteDefinitionSheet(zq::TWorkbookWriter& book, bool onTemplate, const TListReportDef& def,
                          const TObjectDefinition& object);

// The workbook of one object in folder: the object's name made a file name, ".xlsx", a number
// added when the file exists. Raises EzqError naming the object when the name leaves the folder.
QString DefinitionTargetFile(const QString& folder, const QString& objectName);

// The definition of a report by its name (ReadListReportDef of its file).
TListReportDef ReadDefinitionReport(const QString& report);
// Writes object into a workbook at target on the template def names (the same name with
// target's extension preferred; ".xls" templates cannot be read, a template named but missing
// is refused by name; none named: a new workbook). A failure on the way saves nothing: no new
// file, and an existing target stays as it was.
void WriteDefinitionWorkbook(const TListReportDef& def, const QString& target, const TObjectDefinition& object);
// Whether a workbook of def's sheets is begun on a template (as the connection window begins it).
bool DefinitionOnTemplate(const TListReportDef& def);

class QAction;
class QMenu;
class QWidget;
// An editor's report entries: for every report of the main window's report menu whose
// definition is of kind (rtTable, rtView), one action (caption, key and image as there) shown in
// each of menus, running run; enabled only for an existing object. One action for all menus, so
// that its key stays unambiguous.
void AddDefinitionReportEntries(const QList<QMenu*>& menus, TzqRepData kind, bool enabled,
                                const std::function<void(const QString& report)>& run);
// The report of an editor's entry: a file asked (the object's name proposed), the definition
// read ("不能识别指定文件的格式。" for a file that is no XML), the workbook written from what
// describe gives, and "文件已经被输出。" once it is saved.
void RunDefinitionReport(QWidget* window, const QString& report, const QString& objectName,
                         const std::function<TObjectDefinition(const TListReportDef& def)>& describe);

struct TPrefixRule;
class TzqSession;
class TzqTreeView;
// A dependency tree as one cell: a line per node, an ideographic space per level before its text.
QString DependencyTreeText(const TzqTreeView* tree);
// The schema prefix rule of the definitions the connection window's reports read: script
// output's, as a hidden editor on session would prefix.
TPrefixRule DefinitionPrefixRule(TzqSession* session);

// When def places them, the header items rtCross and rtCoverCross of schema.name, an object of
// type code objType: its dependency trees as the editors' "相关" page shows them.
void AddDependencyTrees(TObjectDefinition& object, const TListReportDef& def, TzqSession* session, int objType,
                        const QString& schema, const QString& name);
