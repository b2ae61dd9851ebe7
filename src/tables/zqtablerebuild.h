#pragma once
// The table editor's (tables/ftable) compile script without a window: from what the editor holds
// when the user applies a change (the page shown, the rebuild decision, the copy and LONG flags,
// the scripts of the objects a rebuilt table must get back, its privileges, the old and the new
// columns) it builds the statements in the order that keeps the rows: the holding copy, the DROP,
// the CREATE (or the page's own statements), the copy back, then the indexes, triggers, foreign
// keys of other tables and grants.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The page of the table editor a compile starts from.
enum TTablePage { tpDefine, tpSource, tpData, tpStorage, tpGrant, tpCross };

// One row of the column grid: its name and its position in the stored table (0: added).
struct TGridColumn {
    QString Name;
    int Position = 0;
};

// One column of the stored table as the dictionary lists it.
struct TStoredColumn {
    QString Name;
    int Id = 0;
};

// An object the re-created table must get back: an index (46), a trigger (57) or a foreign key of
// another table (66). Script is what its editor wrote; empty when it could not be scripted.
struct TCarriedObject {
    int Kind = 0;
    QString Owner, Name;
    QString Script;
};

// One privilege row on the table.
struct TTablePrivilege {
    QString Grantee, Privilege;
    bool Grantable = false;
};

struct TTableCompileInput {
    QString Schema, Name;
    TTablePage Page = tpDefine;
    bool IsNew = false;
    bool Recreate = false;   // the change needs DROP and CREATE
    bool Copy = false;       // the rows go through a holding table
    bool Long = false;       // the stored table has a LONG or LONG RAW column
    bool Cascade = false;    // the table has an index or trigger
    bool PurgeTable = false; // the option
    int DBVer = 0;
    QString HoldingName;     // the holding table (HoldingTableName)
    // What the page adds: the CREATE or ALTER statements, the privilege frame's or the typed text.
    QStringList Body;
    // Indexes and triggers in tree order, then the referencing foreign keys.
    QList<TCarriedObject> Dependants;
    QList<TTablePrivilege> Privileges;
    // The copy back: the stored table's columns in dictionary order and the grid's rows.
    QList<TStoredColumn> Stored;
    QList<TGridColumn> Grid;
};

struct TTableCompileScript {
    QStringList Script;  // statements, each followed by a line "/"
    QStringList Carried; // what the re-create restores (already in Script)
};

// The statements of one compile, each followed by "/". A re-create of an existing table reads:
// holding copy (Copy without Long), DROP, Body, copy back (Copy without Long, define or storage
// page), the dependants' scripts and the GRANT lines; anything else is Body alone.
TTableCompileScript TableCompileScript(const TTableCompileInput& in);

// The dependants whose script is empty, one per line as "INDEX SCOTT.EMP_IX".
QStringList UnscriptedObjects(const QList<TCarriedObject>& dependants);

// The privilege as the dictionary cut it to ten characters, widened again.
QString FullPrivilegeName(const QString& privilege);

// The holding table's name: the table's name cut to 19 characters, "_" and the time as month, day,
// hour, minute and second; cut further by characters while bytes(name) exceeds limit.
QString HoldingTableName(const QString& name, const QDateTime& now, const std::function<int(const QString&)>& bytes,
                         int limit = 30);
// The bytes a name takes in a database character set ("AL32UTF8", "ZHS16GBK", ...); an unknown
// multi-byte set counts four bytes for every character beyond ASCII.
int NameBytes(const QString& name, const QString& charset);

// The clock the holding name reads; tests replace it.
extern std::function<QDateTime()> TableCompileClock;

// A default cell that DefaultAutoQuote quotes: not empty, not starting with "'", and not a number
// in the process's number format (QLocale's default).
bool DefaultNeedsQuote(const QString& value);

// The column checks of the define page over the grid's rows (name, type, length, required and
// default cells), the empty last row included.
struct TColumnCheck {
    int Row = 0; // index into the rows; -1: no row has a name
    int Cell = 0;
    QString Message; // empty when all is well
};
struct TColumnCells {
    QString Name, Type, Size, Required, Default;
};
TColumnCheck CheckColumns(const QList<TColumnCells>& rows);

// The types whose length cell can be edited.
bool TypeHasLength(const QString& type);
