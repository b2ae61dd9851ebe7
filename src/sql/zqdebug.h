#pragma once
// The PL/SQL debugger without a window: the statements of a debug run and of the debugger
// (DBMS_DEBUG on the second session), the call stack kept from one CONTINUE to the next, the log
// written after each step, breakpoint keys and the addressing of variables by frame or by unit.

#include <QString>
#include <QStringList>
#include <tuple>
#include <vector>

// DBMS_DEBUG's break flags and return codes as the published package defines them.
enum : int {
    kBreakException = 2,
    kBreakNextLine = 32,
    kBreakAnyCall = 12,
    kBreakAnyReturn = 512,
    kAbortExecution = 8192,
};
enum : int {
    kDebugSuccess = 0,
    kDebugIllegalLine = 12,
    kDebugNoSuchUnit = 16,
    kDebugTimeout = 31,
    kDebugNullValue = 32,
};

// What the last CONTINUE reported.
struct TRInfo {
    int Line = 0;
    int Terminated = 0;
    int Breakpoint = 0;
    int StackDepth = 0;
    int InterpreterDepth = 0;
    int Reason = 0;
    int PRG_Namespace = 0;
    QString PRG_Name;
    QString PRG_Owner;
    QString PRG_DBLink;
};

// One frame of the call stack as the debugger keeps it. Entry 0 stands for the generated
// anonymous block and is never shown.
struct TDepthItem {
    int FNameSpace = 1;
    QString FSchema;
    QString FObjectName;
};
using TDepthList = std::vector<TDepthItem>;

// The stack at the start of a run: the anonymous block alone.
TDepthList InitialDepthList();
// Brings the stack in line with a CONTINUE that stopped in a named unit. Frames the debugger never
// stopped in are "<不明>". True when the unit on top changed, so that its source and variables are
// loaded again.
bool UpdateCallStack(TDepthList& stack, const TRInfo& info);
// The log after a step: the runtime facts, then the stack from entry 1 on, two more blanks of
// indentation per level.
QStringList DebugLogLines(const TDepthList& stack, const TRInfo& info);

// A breakpoint: the unit's name, owner and database link and the 0-based source row.
struct TBreakKey {
    QString Name;
    QString Owner;
    QString DBLink;
    int Row = 0;
    bool operator<(const TBreakKey& o) const
    {
        return std::tie(Name, Owner, DBLink, Row) < std::tie(o.Name, o.Owner, o.DBLink, o.Row);
    }
    bool SameUnit(const TRInfo& info) const
    {
        return Name == info.PRG_Name && Owner == info.PRG_Owner && DBLink == info.PRG_DBLink;
    }
};
TBreakKey BreakKey(const TRInfo& info, int row);

// ---- the debug run, on the main session ----

QString DebugInfoSQL();   // bound to OWNER, NAME, TYPE
QString InitializeSQL();  // :RET := DBMS_DEBUG.INITIALIZE
// The recompile of the debugged unit with debug information; empty for a code without one.
QString CompileDebugSQL(int objType, const QString& owner, const QString& name);
// The plain recompile of a unit it references; empty for the codes passed over.
QString CompileReferencedSQL(int objType, const QString& owner, const QString& name);
// The referenced units' recompiles, from the last listed to the first.
QStringList CompileReferencedScript(const QStringList& owners, const QStringList& names, const QStringList& types);

// ---- the debugger, on the second session ----

QString AttachSQL(const QString& serial);
QString SynchronizeSQL();
QString ContinueSQL();
QString SetBreakPointSQL();
QString DelBreakPointSQL();
QString DetachSQL();
// The body of a package or type, or the unit itself, ordered so that row n is line n + 1.
QString SourceSQL();
// The identifiers of a unit, bound to OWNER and NAME.
QString IdentifiersSQL();
QString GetValueByFrameSQL();
QString GetValueByUnitSQL();
QString SetValueByFrameSQL();
QString SetValueByUnitSQL();

// ---- variables ----

// Where a variable lives: a stack frame number, or a program unit "owner.name" (a text without "."
// is a unit name without owner).
struct TVariableFrame {
    bool ByFrame = false;
    int Frame = 0;
    QString Owner;
    QString Unit;
};
TVariableFrame ParseVariableFrame(const QString& frame);
// The frame column read as a number; def when it holds none.
int FrameNumber(const QString& text, int def);
// The assignment SET_VALUE runs: the value as typed, an empty one or "(null)" as NULL.
QString SetValueStatement(const QString& varName, const QString& value);
// The warning of a SET_VALUE result; empty when it has none.
QString SetValueMessage(int ret, bool byFrame);
// A unit's namespaces are tried in turn until one of these results.
bool SetValueFinal(int ret);
// The identifiers of a unit from the pieces of its stored identifier list.
QStringList IdentifierLines(const QStringList& pieces);
