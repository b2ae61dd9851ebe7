// The trigger editor's texts without a window: the CREATE text and its header count, the reading
// of the dictionary row, the error entries and the place a double-click on one goes to.

#include "frames/zqerrorlist.h"
#include "tables/zqtrigsql.h"

#include <gtest/gtest.h>

namespace {

// Old, New and When are left unset, so the tests built on this show what is written when the user
// gives no names and no condition.
TTriggerSpec RowTrigger()
{
    TTriggerSpec spec;
    spec.Schema = "HR";
    spec.Name = "EMP_BIU";
    spec.IsNew = true;
    spec.Timing = ttBefore;
    spec.Insert = true;
    spec.Update = true;
    spec.UpdateColumns = "SAL";
    spec.TableOwner = "HR";
    spec.TableName = "EMP";
    spec.Row = true;
    spec.Body = {"BEGIN", "  NULL;", "END;"};
    return spec;
}

TEST(TriggerSQL, NewRowTriggerWithItsHeaderCount)
{
    QStringList lines;
    // The returned count is the number of lines before the body: indexes 0 to 4 are the header and
    // "BEGIN" stands at index 5. The final "/" is added by the function and is not part of the
    // count.
    EXPECT_EQ(TriggerCreateSQL(RowTrigger(), lines), 5);
    EXPECT_EQ(lines, QStringList({"CREATE TRIGGER HR.EMP_BIU", "BEFORE INSERT OR UPDATE OF SAL", "ON HR.EMP",
                                  "REFERENCING OLD AS OLD NEW AS NEW", "FOR EACH ROW ", "BEGIN", "  NULL;", "END;",
                                  "/"}));
}

TEST(TriggerSQL, TimingsEventsReferencingAndWhen)
{
    // The events come out in the fixed order insert, delete, update. REFERENCING appears for a row
    // trigger or when a name is given, and the name left empty falls back to OLD or NEW. A column
    // list of blanks counts as none. The blank after the last event is part of the expected text.
    struct Case {
        TTriggerTiming timing;
        bool ins, del, upd;
        QString columns, old, neu;
        bool row;
        QString when;
        QStringList head;
    } cases[] = {
        {ttAfter, false, true, false, "", "", "", false, "", {"AFTER DELETE ", "ON HR.EMP"}},
        {ttAfter, true, true, true, "", "", "", false, "", {"AFTER INSERT OR DELETE OR UPDATE ", "ON HR.EMP"}},
        {ttInstead, false, true, true, "A, B", "O", "", false, "",
         {"INSTEAD OF DELETE OR UPDATE OF A, B", "ON HR.EMP", "REFERENCING OLD AS O NEW AS NEW"}},
        {ttBefore, false, false, true, "  ", "", "N", true, "N.SAL > 0",
         {"BEFORE UPDATE ", "ON HR.EMP", "REFERENCING OLD AS OLD NEW AS N", "FOR EACH ROW WHEN (N.SAL > 0)"}},
        {ttNone, true, false, false, "", "", "", false, "", {"INSERT ", "ON HR.EMP"}},
    };
    for (const Case& c : cases) {
        TTriggerSpec spec = RowTrigger();
        spec.IsNew = false;
        spec.Timing = c.timing;
        spec.Insert = c.ins;
        spec.Delete = c.del;
        spec.Update = c.upd;
        spec.UpdateColumns = c.columns;
        spec.Old = c.old;
        spec.New = c.neu;
        spec.Row = c.row;
        spec.When = c.when;
        QStringList lines;
        const int header = TriggerCreateSQL(spec, lines);
        EXPECT_EQ(lines.first(), "CREATE OR REPLACE TRIGGER HR.EMP_BIU");
        // Starting at 1 skips the CREATE line, and header - 1 stops before the body, so a wrong
        // count fails here too.
        EXPECT_EQ(lines.mid(1, header - 1), c.head) << c.head.join('|').toStdString();
    }
}

TEST(TriggerSQL, SlashOnlyWhenTheBodyLacksOne)
{
    TTriggerSpec spec = RowTrigger();
    // Blanks around the slash do not hide it: the line is recognised and kept as typed, and no
    // second "/" follows, which would run the statement twice.
    spec.Body = {"BEGIN NULL; END;", " / "};
    QStringList lines;
    TriggerCreateSQL(spec, lines);
    EXPECT_EQ(lines.last(), " / ");
    spec.Body.clear();
    lines.clear();
    TriggerCreateSQL(spec, lines);
    EXPECT_EQ(lines.last(), "/");
    // In script text the table's schema follows the Owner option against the trigger's own.
    spec.Prefix.Script = true;
    // Trigger and table both belong to HR, so under this setting neither name gets its schema in
    // front.
    spec.Prefix.Owner = 2;
    lines.clear();
    TriggerCreateSQL(spec, lines);
    EXPECT_EQ(lines.value(0), "CREATE TRIGGER EMP_BIU");
    EXPECT_EQ(lines.value(2), "ON EMP");
}

TEST(TriggerSQL, ReadingTheDictionaryRow)
{
    EXPECT_EQ(TriggerTimingOf("BEFORE EACH ROW"), ttBefore);
    EXPECT_EQ(TriggerTimingOf("AFTER STATEMENT"), ttAfter);
    EXPECT_EQ(TriggerTimingOf("INSTEAD OF"), ttInstead);
    EXPECT_EQ(TriggerTimingOf("COMPOUND"), ttNone);
    EXPECT_TRUE(TriggerRowLevel("AFTER EACH ROW"));
    EXPECT_FALSE(TriggerRowLevel("AFTER STATEMENT"));

    QString o, n;
    // The text names NEW first while the function returns the old name first, so the parts are
    // found by keyword and not by position.
    ParseReferencing("REFERENCING NEW AS NEW_ROW OLD AS OLD_ROW", o, n);
    EXPECT_EQ(o, "OLD_ROW");
    EXPECT_EQ(n, "NEW_ROW");
    // The missing part must come back empty and not keep OLD_ROW from the call before.
    ParseReferencing("REFERENCING NEW AS N", o, n);
    EXPECT_EQ(o, "");
    EXPECT_EQ(n, "N");

    // The preset value shows whether a refused text leaves the output alone. Only a line feed
    // directly followed by the semicolon marks a call here; with "\r\n;" or a bare ";" the
    // function returns false.
    QString shown = "kept";
    EXPECT_TRUE(CallBody("RAISE_SAL(:NEW.EMPNO)\n;", shown));
    EXPECT_EQ(shown, "CALL RAISE_SAL(:NEW.EMPNO)");
    shown = "kept";
    EXPECT_FALSE(CallBody("RAISE_SAL\r\n;", shown));
    EXPECT_FALSE(CallBody("RAISE_SAL;", shown));
    EXPECT_EQ(shown, "kept");
}

TEST(TriggerSQL, ErrorEntriesAndWhereTheyLead)
{
    EXPECT_EQ(ErrorEntry("3", "7", "PLS-00201: identifier 'X' must be declared"),
              "3,7:PLS-00201: identifier 'X' must be declared");
    // The comparison must separate two nearly equal messages: the one with the extra word SQL
    // stays in the list.
    EXPECT_FALSE(ListedError("PL/SQL: Statement ignored"));
    EXPECT_TRUE(ListedError("PL/SQL: SQL Statement ignored"));

    const QStringList rows{"BEGIN", "  X := 1;", "END;"};
    auto length = [&](int r) { return int(rows.value(r).size()); };
    // The row is line + header - 1 and the column is one less than the entry's, both counted from
    // 0. "3,2" with header -1 gives 3 - 1 - 1 = 1 and column 1. "2,3" with header 5 gives 6, past
    // the last row 2. Zero or unreadable numbers end at the start of the text.
    struct Case {
        QString entry;
        int header, row, col;
    } cases[] = {
        {"2,3:PLS-00201", 0, 1, 2},
        {"2,3:PLS-00201", 5, 2, 0}, // beyond the last line: start of the last line
        {"1,99:X", 0, 0, 5},         // beyond the line's end: its end
        {"x,y:garbled", 0, 0, 0},
        {"0,0:X", 0, 0, 0},
        {"3,2:X", -1, 1, 1},
    };
    for (const Case& c : cases) {
        const TCaretPlace p = ErrorCaretPlace(c.entry, c.header, int(rows.size()), length);
        EXPECT_EQ(p.Row, c.row) << c.entry.toStdString() << " " << c.header;
        EXPECT_EQ(p.Col, c.col) << c.entry.toStdString() << " " << c.header;
    }
}

} // namespace
