/*
 * Builds the SQL and PL/SQL texts of a debugger on Oracle's DBMS_DEBUG and interprets what comes
 * back; no statement is executed here. The session to be debugged runs InitializeSQL, and the
 * debugging session attaches with the id it returns, synchronizes, continues from stop to stop and
 * finally detaches. The functions keep no state: the caller owns the call stack, which starts as
 * InitialDepthList, is adjusted by UpdateCallStack at a stop and printed by DebugLogLines. Most
 * blocks hand the package's return code back in :RET.
 */
#include "sql/zqdebug.h"

#include "core/zqsub.h"

#include <algorithm>

namespace {

const QString kUnknown = QStringLiteral("<不明>");

QString qualified(const QString& owner, const QString& name)
{
    return QuoteName(owner) + QLatin1Char('.') + QuoteName(name);
}

} // namespace

TDepthList InitialDepthList()
{
    // The one nameless entry stands for depth 1, so the size of the list equals the stack depth.
    // DebugLogLines skips it.
    return {TDepthItem{1, QString(), QString()}};
}

// Brings the stack to the depth reported and puts the reported program on top. True means the top
// entry was written; false means that nothing changed or that the stack is now empty.
bool UpdateCallStack(TDepthList& stack, const TRInfo& info)
{
    const int c = int(stack.size());
    const int s = info.StackDepth;
    if (s < c) {
        // From three entries to depth 2, the third is dropped and the second gets the current
        // names. A negative depth is clamped, since as size_t it would be huge.
        stack.resize(size_t(std::max(s, 0)));
        if (stack.empty())
            return false;
        stack.back().FSchema = info.PRG_Owner;
        stack.back().FObjectName = info.PRG_Name;
        return true;
    }
    if (s > c) {
        // A stop can be several calls deeper than the last one. From two entries to depth 5,
        // levels 3 and 4 are filled with the unknown mark and level 5 takes the reported program.
        while (int(stack.size()) < s - 1)
            stack.push_back({1, kUnknown, kUnknown});
        stack.push_back({info.PRG_Namespace, info.PRG_Owner, info.PRG_Name});
        return true;
    }
    // Here both depths are 0, and back() on an empty stack would be undefined.
    if (c == 0)
        return false;
    TDepthItem& top = stack.back();
    // Still in the same program, as after a step to its next line.
    if (top.FSchema == info.PRG_Owner && top.FObjectName == info.PRG_Name)
        return false;
    // Same depth but another program: one call ended and another began between the two stops.
    top.FSchema = info.PRG_Owner;
    top.FObjectName = info.PRG_Name;
    return true;
}

QStringList DebugLogLines(const TDepthList& stack, const TRInfo& info)
{
    QStringList lines{
        QStringLiteral("<程序执行信息>"),
        QStringLiteral("Namespace  : ") + QString::number(info.PRG_Namespace),
        QStringLiteral("Program    : ") + info.PRG_Name,
        QStringLiteral("Owner      : ") + info.PRG_Owner,
        QStringLiteral("DBLink     : ") + info.PRG_DBLink,
        QStringLiteral("Line       : ") + QString::number(info.Line),
        QStringLiteral("Terminated : ") + QString::number(info.Terminated),
        QStringLiteral("Breakpoint : ") + QString::number(info.Breakpoint),
        QStringLiteral("StackDepth : ") + QString::number(info.StackDepth),
        QStringLiteral("Reason     : ") + QString::number(info.Reason),
        QStringLiteral("<CALL STACK信息>"),
    };
    // Starts at 1 to leave out the nameless bottom entry. The indent grows by two blanks a level,
    // so entry 1 gets two and entry 3 gets six.
    for (size_t i = 1; i < stack.size(); ++i)
        lines << QString(int(2 * i), QLatin1Char(' ')) + stack[i].FSchema + QLatin1Char('.') + stack[i].FObjectName;
    return lines;
}

TBreakKey BreakKey(const TRInfo& info, int row)
{
    // The row comes from the caller, not from info.Line. Name, owner and link keep equal rows of
    // different programs apart.
    return {info.PRG_Name, info.PRG_Owner, info.PRG_DBLink, row};
}

// ---- the debug run ----

QString DebugInfoSQL()
{
    // Tells whether the object was compiled with debug information. The binds are compared
    // exactly, so names must be given as the dictionary stores them, normally in upper case.
    return QStringLiteral("SELECT DEBUGINFO FROM SYS.ALL_PROBE_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME "
                          "AND OBJECT_TYPE = :TYPE");
}

QString InitializeSQL()
{
    return QStringLiteral("BEGIN\n  :RET := DBMS_DEBUG.INITIALIZE;\nEND;");
}

// Returns an empty string for a type without a debug compile, which the caller must test before
// executing. For the bodies (54 and 56) the word BODY has to follow DEBUG.
QString CompileDebugSQL(int objType, const QString& owner, const QString& name)
{
    const char* form = nullptr;
    switch (objType) {
    case 51: form = "ALTER PROCEDURE %1 COMPILE DEBUG"; break;
    case 52: form = "ALTER FUNCTION %1 COMPILE DEBUG"; break;
    case 53: form = "ALTER PACKAGE %1 COMPILE DEBUG"; break;
    case 54: form = "ALTER PACKAGE %1 COMPILE DEBUG BODY"; break;
    case 55: form = "ALTER TYPE %1 COMPILE DEBUG"; break;
    case 56: form = "ALTER TYPE %1 COMPILE DEBUG BODY"; break;
    case 57: form = "ALTER TRIGGER %1 COMPILE DEBUG"; break;
    default: return QString();
    }
    return QString::fromLatin1(form).arg(qualified(owner, name));
}

// Uses the same type codes as CompileDebugSQL and adds others, without DEBUG. COMPILE PACKAGE (53)
// recompiles specification and body together, while type code 55 recompiles the specification
// only.
QString CompileReferencedSQL(int objType, const QString& owner, const QString& name)
{
    const char* form = nullptr;
    switch (objType) {
    case 47: form = "ALTER VIEW %1 COMPILE"; break;
    case 48: form = "ALTER JAVA SOURCE %1 COMPILE"; break;
    case 49: form = "ALTER JAVA CLASS  %1 COMPILE"; break;
    case 51: form = "ALTER PROCEDURE %1 COMPILE"; break;
    case 52: form = "ALTER FUNCTION %1 COMPILE"; break;
    case 53: form = "ALTER PACKAGE %1 COMPILE PACKAGE"; break;
    case 54: form = "ALTER PACKAGE %1 COMPILE BODY"; break;
    case 55: form = "ALTER TYPE %1 COMPILE SPECIFICATION"; break;
    case 56: form = "ALTER TYPE %1 COMPILE BODY"; break;
    case 57: form = "ALTER TRIGGER %1 COMPILE"; break;
    case 60: form = "ALTER SYNONYM %1 COMPILE"; break;
    case 61: form = "ALTER MATERIALIZED VIEW %1 COMPILE"; break;
    default: return QString();
    }
    return QString::fromLatin1(form).arg(qualified(owner, name));
}

QStringList CompileReferencedScript(const QStringList& owners, const QStringList& names, const QStringList& types)
{
    QStringList out;
    // The three lists run in parallel and are walked from the end, so the statements come out in
    // reverse order. Types 51, 99, 53 give the package first, then the procedure; 99 has no form
    // and is skipped, as is text that is no number.
    for (qsizetype i = types.size() - 1; i >= 0; --i) {
        const QString sql = CompileReferencedSQL(types[i].toInt(), owners.value(i), names.value(i));
        if (!sql.isEmpty())
            out << sql;
    }
    return out;
}

// ---- the debugger ----

QString AttachSQL(const QString& serial)
{
    // The id is written into the text as a quoted literal, so nothing has to be bound.
    return QStringLiteral("BEGIN DBMS_DEBUG.ATTACH_SESSION(") + QuoteSingle(serial) + QStringLiteral("); END;");
}

QString SynchronizeSQL()
{
    // SYNCHRONIZE waits for the debugged session to signal its first event. The timeout is set
    // after it and so applies to later calls, not to this wait.
    return QStringLiteral("DECLARE\n"
                          "  RUNTIME_INFO DBMS_DEBUG.RUNTIME_INFO;\n"
                          "BEGIN\n"
                          "  :RET := DBMS_DEBUG.SYNCHRONIZE(RUNTIME_INFO, 14);\n"
                          "  DBMS_DEBUG.DEFAULT_TIMEOUT := 600;\n"
                          "END;");
}

QString ContinueSQL()
{
    // Resumes the program and returns at its next stop. The record is local to the block, so its
    // fields are copied into scalar binds that the client can read. The mask asks for stack depth,
    // breakpoint and line details; UpdateCallStack depends on the depth.
    return QStringLiteral("DECLARE\n"
                          "  RUNTIME_INFO DBMS_DEBUG.RUNTIME_INFO;\n"
                          "  RESULT BINARY_INTEGER;\n"
                          "BEGIN\n"
                          "  :RET := DBMS_DEBUG.CONTINUE(RUNTIME_INFO, :FLAG, DBMS_DEBUG.INFO_GETSTACKDEPTH + "
                          "DBMS_DEBUG.INFO_GETBREAKPOINT + DBMS_DEBUG.INFO_GETLINEINFO);\n"
                          "  :LINE := RUNTIME_INFO.LINE#;\n"
                          "  :TERMINATED := RUNTIME_INFO.TERMINATED;\n"
                          "  :BREAKPOINT := RUNTIME_INFO.BREAKPOINT;\n"
                          "  :STACKDEPTH := RUNTIME_INFO.STACKDEPTH;\n"
                          "  :INTDEPTH := RUNTIME_INFO.INTERPRETERDEPTH;\n"
                          "  :REASON := RUNTIME_INFO.REASON;\n"
                          "  :NAMESPACE := RUNTIME_INFO.PROGRAM.NAMESPACE;\n"
                          "  :NAME := RUNTIME_INFO.PROGRAM.NAME;\n"
                          "  :OWNER := RUNTIME_INFO.PROGRAM.OWNER;\n"
                          "  :DBLINK := RUNTIME_INFO.PROGRAM.DBLINK;\n"
                          "END;");
}

QString SetBreakPointSQL()
{
    // PINFO is left null, which DBMS_DEBUG takes as the program now executing. :BREAK returns the
    // breakpoint's number, the one DelBreakPointSQL needs.
    return QStringLiteral("DECLARE\n"
                          "  PINFO DBMS_DEBUG.PROGRAM_INFO;\n"
                          "BEGIN\n"
                          "  :RET := DBMS_DEBUG.SET_BREAKPOINT(PINFO, :LINENUM, :BREAK);\n"
                          "END;");
}

QString DelBreakPointSQL()
{
    return QStringLiteral("BEGIN\n  :RET := DBMS_DEBUG.DELETE_BREAKPOINT(:BREAK);\nEND;");
}

QString DetachSQL()
{
    return QStringLiteral("BEGIN DBMS_DEBUG.DETACH_SESSION; END;");
}

QString SourceSQL()
{
    // Without the specifications a package yields only its body, so the line numbers do not start
    // twice.
    return QStringLiteral("SELECT TEXT FROM ALL_SOURCE WHERE OWNER = :OWNER AND NAME = :NAME "
                          "AND TYPE NOT IN ('PACKAGE', 'TYPE') ORDER BY TYPE, LINE");
}

QString IdentifiersSQL()
{
    return QStringLiteral("SELECT PIECE FROM SYS.ORA_KGLR7_IDL_CHAR WHERE OWNER = :OWNER AND NAME = :NAME AND PART > 0");
}

QString GetValueByFrameSQL()
{
    // GET_VALUE is overloaded: a frame number as second argument reads a variable of a program on
    // the stack, a program record as in GetValueByUnitSQL reads a package variable.
    return QStringLiteral("BEGIN\n  :RET := DBMS_DEBUG.GET_VALUE(:VALNAME, :FRAME, :PVAR);\nEND;");
}

QString GetValueByUnitSQL()
{
    return QStringLiteral("DECLARE\n"
                          "  PHND DBMS_DEBUG.PROGRAM_INFO;\n"
                          "BEGIN\n"
                          "  PHND.NAMESPACE := :NAMESPACE;\n"
                          "  PHND.NAME := :OBJNAME;\n"
                          "  PHND.OWNER := :SCHEMA;\n"
                          "  :RET := DBMS_DEBUG.GET_VALUE(:VALNAME, PHND, :PVAR);\n"
                          "END;");
}

QString SetValueByFrameSQL()
{
    // The frame comes first here, whereas GET_VALUE takes the variable name first. :STATEMENT is a
    // whole assignment such as SetValueStatement builds.
    return QStringLiteral("BEGIN\n   :RET := DBMS_DEBUG.SET_VALUE(:FRAME, :STATEMENT);\nEND;");
}

QString SetValueByUnitSQL()
{
    return QStringLiteral("DECLARE\n"
                          "  PHND DBMS_DEBUG.PROGRAM_INFO;\n"
                          "BEGIN\n"
                          "  PHND.NAMESPACE := :NAMESPACE;\n"
                          "  PHND.NAME := :OBJNAME;\n"
                          "  PHND.OWNER := :SCHEMA;\n"
                          "  :RET := DBMS_DEBUG.SET_VALUE(PHND, :STATEMENT);\n"
                          "END;");
}

// ---- variables ----

TVariableFrame ParseVariableFrame(const QString& frame)
{
    // "2" gives frame 2, "PKG" only a unit, and "HR.PKG" the owner HR with unit PKG. The split is
    // at the first dot, so any further dot stays in Unit.
    TVariableFrame f;
    const QString text = frame.trimmed();
    bool number = false;
    f.Frame = text.toInt(&number);
    if (number) {
        f.ByFrame = true;
        return f;
    }
    f.Frame = 0;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        f.Unit = text;
    } else {
        f.Owner = text.left(dot);
        f.Unit = text.mid(dot + 1);
    }
    return f;
}

int FrameNumber(const QString& text, int def)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // A valid "0" gives 0; only text that is no integer, or is empty, gives def.
    return ok ? n : def;
}

QString SetValueStatement(const QString& varName, const QString& value)
{
    // The value goes in as a PL/SQL expression, so a string needs its own quotes: 'X' for V gives
    // V := 'X'; and an empty value gives V := NULL;.
    const QString v = value.isEmpty() || value == QLatin1String("(null)") ? QStringLiteral("NULL") : value;
    return varName + QStringLiteral(" := ") + v + QLatin1Char(';');
}

QString SetValueMessage(int ret, bool byFrame)
{
    switch (ret) {
    case 5: return byFrame ? QStringLiteral("不能设置指定值。。") : QStringLiteral("不能设置指定值。");
    case 6: return QStringLiteral("由于变量被指定为NOT NULL，无法设置NULL。");
    case 7: return QStringLiteral("值不正确。 ");
    case 8: return QStringLiteral("发生错误。 ");
    case 11: return QStringLiteral("置换文不能转换成标量。");
    case 17: return byFrame ? QStringLiteral("无法向那个变量写入值。") : QStringLiteral("无法向那个变量设置值。");
    // Codes without a text, 0 among them, give an empty string.
    default: return QString();
    }
}

bool SetValueFinal(int ret)
{
    // 17 is left out although SetValueMessage has a text for it, so that result does not count as
    // final.
    return ret == 0 || ret == 5 || ret == 6 || ret == 7 || ret == 8 || ret == 11;
}

QStringList IdentifierLines(const QStringList& pieces)
{
    // Joined without a separator, so an identifier cut between two pieces becomes whole again: AB
    // and C"D give the lines ABC and D.
    QString all = pieces.join(QString());
    all.replace(QLatin1Char('"'), QLatin1Char('\n'));
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList out;
    for (const QString& line : all.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            out << line;
    return out;
}
