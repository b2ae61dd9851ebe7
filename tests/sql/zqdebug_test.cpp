// The debugger's logic without a window: the call stack after each CONTINUE, the log, the debug
// run's recompiles and the addressing and setting of variables.

#include "sql/zqdebug.h"

#include <gtest/gtest.h>

namespace {

// Builds the stop that a test feeds in. Line and namespace default to 1, so a case spells out just
// the values it is about.
TRInfo At(int depth, const QString& owner, const QString& name, int line = 1, int ns = 1)
{
    TRInfo info;
    info.StackDepth = depth;
    info.PRG_Owner = owner;
    info.PRG_Name = name;
    info.Line = line;
    info.PRG_Namespace = ns;
    return info;
}

// Flattens a stack to "namespace:schema.object" texts, so that it compares as one list and a
// failure prints readably. The entry {1, "", ""} reads "1:.".
QStringList Names(const TDepthList& stack)
{
    QStringList out;
    for (const TDepthItem& item : stack)
        out << QString::number(item.FNameSpace) + ":" + item.FSchema + "." + item.FObjectName;
    return out;
}

// Each case rebuilds a stack from texts, applies one stop and checks the returned flag and the
// resulting stack. Where the depth is above 0, the stack ends with exactly StackDepth entries,
// entry 0 counted: depth 5 over two entries adds two unknown frames and then the stop's own unit.
TEST(DebugStack, FollowsEachStop)
{
    struct Case {
        const char* what;
        QStringList before;
        TRInfo info;
        QStringList after;
        bool changed;
    } cases[] = {
        {"into the called program", {"1:."}, At(2, "SCOTT", "CALC"), {"1:.", "1:SCOTT.CALC"}, true},
        {"a line further in the same unit", {"1:.", "1:SCOTT.CALC"}, At(2, "SCOTT", "CALC", 7), {"1:.", "1:SCOTT.CALC"}, false},
        {"into a package body",
         {"1:.", "1:SCOTT.CALC"},
         At(3, "SCOTT", "PKG", 12, 2),
         {"1:.", "1:SCOTT.CALC", "2:SCOTT.PKG"},
         true},
        {"frames never stopped in are unknown",
         {"1:.", "1:SCOTT.CALC"},
         At(5, "HR", "DEEP"),
         {"1:.", "1:SCOTT.CALC", "1:<不明>.<不明>", "1:<不明>.<不明>", "1:HR.DEEP"},
         true},
        {"back out to the caller, deeper frames dropped",
         {"1:.", "1:SCOTT.CALC", "2:SCOTT.PKG", "1:HR.DEEP"},
         At(2, "SCOTT", "CALC", 9),
         {"1:.", "1:SCOTT.CALC"},
         true},
        {"back out into an unknown frame takes the stop's unit, keeps its namespace",
         {"1:.", "1:<不明>.<不明>", "1:HR.DEEP"},
         At(2, "SCOTT", "PKG", 3, 2),
         {"1:.", "1:SCOTT.PKG"},
         true},
        {"same depth, another unit", {"1:.", "1:SCOTT.CALC"}, At(2, "SCOTT", "OTHER"), {"1:.", "1:SCOTT.OTHER"}, true},
        {"an empty stack stays empty at depth 0", {}, At(0, "SCOTT", "CALC"), {}, false},
    };
    for (const Case& c : cases) {
        TDepthList stack;
        for (const QString& s : c.before) {
            // Skips a one-digit namespace and the colon, so the texts in the table must keep to a
            // single digit.
            const QString body = s.mid(2);
            // The first dot separates schema from object; "." gives two empty names, which is how
            // entry 0 is written.
            stack.push_back({s.left(1).toInt(), body.section('.', 0, 0), body.section('.', 1)});
        }
        EXPECT_EQ(UpdateCallStack(stack, c.info), c.changed) << c.what;
        EXPECT_EQ(Names(stack), c.after) << c.what;
    }
    EXPECT_EQ(Names(InitialDepthList()), QStringList({"1:."}));
}

TEST(DebugStack, LogIndentsTwoBlanksPerLevel)
{
    TRInfo info = At(3, "SCOTT", "PKG", 12, 2);
    // At() leaves these fields alone, so the values expected in the log are set here.
    info.Terminated = 0;
    info.Breakpoint = 4;
    info.Reason = 3;
    info.PRG_DBLink = "";
    // The position in the stack sets the indent: entry 1 gets two blanks, entry 2 four. The
    // namespace is not part of these lines.
    const TDepthList stack{{1, "", ""}, {1, "SCOTT", "CALC"}, {2, "SCOTT", "PKG"}};
    EXPECT_EQ(DebugLogLines(stack, info), QStringList({"<程序执行信息>", "Namespace  : 2", "Program    : PKG",
                                                       "Owner      : SCOTT", "DBLink     : ", "Line       : 12",
                                                       "Terminated : 0", "Breakpoint : 4", "StackDepth : 3",
                                                       "Reason     : 3", "<CALL STACK信息>", "  SCOTT.CALC",
                                                       "    SCOTT.PKG"}));
    EXPECT_EQ(DebugLogLines(InitialDepthList(), TRInfo()).last(), "<CALL STACK信息>") << "entry 0 is never shown";
}

TEST(DebugStack, BreakpointKeysTellUnitsApart)
{
    const TRInfo a = At(2, "SCOTT", "AB1");
    const TRInfo b = At(2, "SCOTT1", "AB"); // glued without a separator both would read "ABSCOTT1"
    // Only requires that the two keys differ in order; which one sorts first is left open.
    EXPECT_TRUE(BreakKey(a, 1) < BreakKey(b, 1) || BreakKey(b, 1) < BreakKey(a, 1));
    // A key must not sort before itself, or an ordered container could not recognise it as a
    // duplicate.
    EXPECT_FALSE(BreakKey(a, 3) < BreakKey(a, 3));
    EXPECT_TRUE(BreakKey(a, 3).SameUnit(a));
    EXPECT_FALSE(BreakKey(a, 3).SameUnit(b));
}

TEST(DebugRunSQL, RecompilesByTypeWithQuotedNames)
{
    EXPECT_EQ(CompileDebugSQL(51, "SCOTT", "CALC"), "ALTER PROCEDURE SCOTT.CALC COMPILE DEBUG");
    // For a package or type body the word BODY follows DEBUG at the end of the statement.
    EXPECT_EQ(CompileDebugSQL(54, "SCOTT", "PKG"), "ALTER PACKAGE SCOTT.PKG COMPILE DEBUG BODY");
    EXPECT_EQ(CompileDebugSQL(56, "SCOTT", "T"), "ALTER TYPE SCOTT.T COMPILE DEBUG BODY");
    EXPECT_EQ(CompileDebugSQL(57, "Mixed", "trg x"), "ALTER TRIGGER \"Mixed\".\"trg x\" COMPILE DEBUG");
    // A type without a debug compile gives an empty text, not an error.
    EXPECT_EQ(CompileDebugSQL(2, "SCOTT", "EMP"), "");

    // Owners, names and types are three parallel lists matched by index. The walk starts at index
    // 5 (type 52) and skips EMP at index 1, so six entries give five statements, and a quote
    // inside a name is doubled.
    const QStringList script = CompileReferencedScript({"SCOTT", "SCOTT", "SCOTT", "SCOTT", "HR", "SCOTT"},
                                                       {"V", "EMP", "PKG", "PKG", "J", "X\"Y"},
                                                       {"47", "2", "53", "54", "49", "52"});
    EXPECT_EQ(script, QStringList({"ALTER FUNCTION SCOTT.\"X\"\"Y\" COMPILE", "ALTER JAVA CLASS  HR.J COMPILE",
                                   "ALTER PACKAGE SCOTT.PKG COMPILE BODY", "ALTER PACKAGE SCOTT.PKG COMPILE PACKAGE",
                                   "ALTER VIEW SCOTT.V COMPILE"}))
        << "last to first, tables passed over";
    EXPECT_EQ(CompileReferencedSQL(55, "S", "T"), "ALTER TYPE S.T COMPILE SPECIFICATION");
    EXPECT_EQ(CompileReferencedSQL(61, "S", "MV"), "ALTER MATERIALIZED VIEW S.MV COMPILE");
    // The session id stands inside a string literal, so its quote must be doubled.
    EXPECT_EQ(AttachSQL("0A1B'2"), "BEGIN DBMS_DEBUG.ATTACH_SESSION('0A1B''2'); END;");
}

TEST(DebugVariables, FrameOrUnit)
{
    struct Case {
        QString text;
        bool byFrame;
        int frame;
        QString owner, unit;
    } cases[] = {
        {"2", true, 2, "", ""},
        {" 3 ", true, 3, "", ""},
        {"SCOTT.PKG", false, 0, "SCOTT", "PKG"},
        {"PKG", false, 0, "", "PKG"},
        {"A.B.C", false, 0, "A", "B.C"},
        {"x1", false, 0, "", "x1"},
    };
    // A text that is a number once trimmed selects a frame. Any other text is a unit, split at the
    // first dot only, so "A.B.C" is owner A and unit "B.C".
    for (const Case& c : cases) {
        const TVariableFrame f = ParseVariableFrame(c.text);
        EXPECT_EQ(f.ByFrame, c.byFrame) << c.text.toStdString();
        EXPECT_EQ(f.Frame, c.frame) << c.text.toStdString();
        EXPECT_EQ(f.Owner, c.owner) << c.text.toStdString();
        EXPECT_EQ(f.Unit, c.unit) << c.text.toStdString();
    }
    // The second argument is the answer when the text holds no frame number.
    EXPECT_EQ(FrameNumber("SCOTT.PKG", 3), 3);
    EXPECT_EQ(FrameNumber("4", 3), 4);
    EXPECT_EQ(FrameNumber("", 0), 0);
}

TEST(DebugVariables, SetStatementsAndAnswers)
{
    EXPECT_EQ(SetValueStatement("N", "42"), "N := 42;");
    EXPECT_EQ(SetValueStatement("S", "'x' || 'y'"), "S := 'x' || 'y';") << "taken as typed, an expression";
    // An empty text and the text "(null)" both assign NULL, because "N := ;" would not compile.
    EXPECT_EQ(SetValueStatement("N", ""), "N := NULL;");
    EXPECT_EQ(SetValueStatement("N", "(null)"), "N := NULL;");

    EXPECT_EQ(SetValueMessage(5, true), "不能设置指定值。。");
    EXPECT_EQ(SetValueMessage(5, false), "不能设置指定值。");
    EXPECT_EQ(SetValueMessage(6, false), "由于变量被指定为NOT NULL，无法设置NULL。");
    EXPECT_EQ(SetValueMessage(7, true), "值不正确。 ");
    EXPECT_EQ(SetValueMessage(8, true), "发生错误。 ");
    EXPECT_EQ(SetValueMessage(11, true), "置换文不能转换成标量。");
    EXPECT_EQ(SetValueMessage(17, true), "无法向那个变量写入值。");
    EXPECT_EQ(SetValueMessage(17, false), "无法向那个变量设置值。");
    EXPECT_EQ(SetValueMessage(0, true), "");
    EXPECT_EQ(SetValueMessage(1, false), "");
    // Having a message and being final are separate matters: 0 is final without a text, while 17
    // has a text and is not final.
    for (int ret : {0, 5, 6, 7, 8, 11})
        EXPECT_TRUE(SetValueFinal(ret)) << ret;
    for (int ret : {1, 17, 32})
        EXPECT_FALSE(SetValueFinal(ret)) << ret;

    // Joined, the pieces read N"TOTAL""  "S. Splitting at the quotes also yields an empty and a
    // blank piece, and both are dropped.
    EXPECT_EQ(IdentifierLines({"N\"TOT", "AL\"\"  \"S"}), QStringList({"N", "TOTAL", "S"}))
        << "pieces joined before the quotes split them";
}

} // namespace
