#pragma once
// The run of a stored program without a window: the dictionary queries that describe its
// parameters, the parameter tree built from them, and the statement that calls the program with
// the values typed into that tree, with the plan of its bind variables.
//
// The tree is kept flat, in depth-first order, so that a node's position is its index in the
// whole tree: bind variables are named by it (":3"). A table function whose parameters are all
// plain IN values is called as a query over TABLE(...), every other call as an anonymous block in
// which BOOLEAN, record, PL/SQL table, nested table, VARRAY and object parameters get variables of
// their own.
//
// Typed values never become part of the statement's text: they travel as bind values (the one
// exception is SYSDATE typed for a DATE or TIMESTAMP element of a VARRAY, written as SYSDATE).

#include "core/zqrunner.h"
#include "platform/dbdriver.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

class TADQuery;

// The images of the tree: a parameter's direction.
enum : int { kImgResult = 79, kImgIn = 80, kImgOut = 81, kImgInOut = 82 };

struct TExecNode {
    QString Text;         // argument name; "RESULT"; empty for a PL/SQL table element; "1".."n" for VARRAY elements
    QStringList SubItems; // [0] the type, [1] the value, [2] the declaration type (argument rows only)
    int ImageIndex = -1;
    int Parent = -1; // index of the parent node; -1 at the top level

    QString T0() const { return SubItems.value(0); }
    QString Value() const { return SubItems.value(1); }
    QString T2() const { return SubItems.value(2); }
};
using TExecTree = std::vector<TExecNode>;

// The name of a node in the result listing: "T(i).F" for the field F of the records of the
// PL/SQL table T.
QString ParamDisplayName(const TExecTree& tree, int node);
// The suffix of the PL/SQL variable of a node: "3", "3.F", "3(i)", "3(i).F", "3(2)", "3.X".
QString ParamVarSuffix(const TExecTree& tree, int node);

// ---- dictionary ----

// The subprograms of a package or object type, one row per overload: bound to OWNER and PACKAGE.
QString SubProgramsSQL();
// Which entry of the subprogram box stands for which overload: 0 when the name at index is listed
// once, else its ordinal among the entries of the same name up to and including it.
int OverloadOrdinal(const QStringList& items, int index);
// The argument rows of the program. Packaged: bound to OWNER, PACKAGE, SUBNAME and, with an
// ordinal, OVERLOAD; otherwise to OWNER and NAME.
QString ArgumentsSQL(int dbVer, bool packaged, bool overloaded);
QString VarrayBoundSQL();
// The attributes of an object type argument: bound to POWNER, PNAME, TOWNER, TNAME, then ANAME
// (not for a function result) and PACKAGE (packaged only).
QString ObjectAttributesSQL(bool result, bool packaged);

// Where the argument rows come from.
struct TArgumentSource {
    QString Owner;
    QString Name;       // the object's name (the package's for a subprogram)
    bool Packaged = false; // a subprogram of a package or object type
    QString SubProgram;
    int Overload = 0;   // OverloadOrdinal of the chosen entry
    QString UserName;   // the session's user: its own types are declared without the owner
    int DBVer = 0;
};

// Reads the arguments through query and builds the tree: one node per argument row (RESULT for a
// function's return value), record fields and PL/SQL table elements below their parameter, a
// VARRAY's elements "1" to its upper bound and an object's attributes read from the type. The
// rows below a nested table, a VARRAY or an object are not shown.
TExecTree LoadArgumentTree(const TzqQueryFunc& query, const TArgumentSource& source);
// The same from argument rows already read (the columns of ArgumentsSQL).
TExecTree BuildArgumentTree(const TzqQueryRows& rows, const TzqQueryFunc& query, const TArgumentSource& source);

// ---- the call ----

// schema.name.subProgram, each part quoted where it needs it; the schema only when it is not the
// session's user.
QString ExecCallName(const QString& schema, const QString& name, const QString& subProgram, const QString& userName);

// One bind variable of the call. A value left null is passed as NULL.
struct TExecBind {
    QString Name; // the node index
    TParamType ParamType = ptInput;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    QVariant Value;
};

struct TExecCall {
    QStringList SQL;
    bool CanOpen = false; // a query: open it; else execute it
    std::vector<TExecBind> Binds;
};

// The statement calling the program with the tree's values. Debug adds DBMS_DEBUG.DEBUG_OFF after
// the call. clientVersion decides plain or wide strings (wide from 9.0). Raises EzqError for a
// value that cannot be bound (a DATE that is not a date).
TExecCall MakeExecSQL(const TExecTree& tree, const QString& callName, bool debug, qint64 clientVersion);
// The anonymous block alone.
QStringList MakeExecBlock(const TExecTree& tree, const QString& callName, bool debug);
// The binds of the nodes whose ":n" the statement holds.
std::vector<TExecBind> MakeExecBinds(const TExecTree& tree, const QStringList& sql, qint64 clientVersion);
// Sets the statement and its binds on a query (parameters created from the text).
void ApplyExecCall(TADQuery& query, const TExecCall& call);

// The text of an out value in the listing: CHAR and NCHAR lose trailing characters below 33, a
// BOOLEAN reads TRUE or FALSE (another number: nothing), NULL "(null)".
std::optional<QString> ExecResultText(const QString& type, const QVariant& value);
