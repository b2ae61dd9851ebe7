#include "core/zqoption.h"
#include "sqltext/zqformat.h"
#include "support/zqtest.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Each test sets the options it needs on top of the defaults.
class FormatSQLTest : public ::testing::Test {
protected:
    void SetUp() override { FormatOption = TFormatOption(); }
    void TearDown() override { FormatOption = TFormatOption(); }
};

QString lines(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* line : list)
        result << QString::fromUtf8(line);
    return result.join(QStringLiteral("\r\n"));
}

const QString kSample = QStringLiteral(
    "/* 显示样品 */\r\nBEGIN SELECT S01.COL01, S01.COL02 FROM SAMPLE01 S01, SMAPLE02 S02 WHERE "
    "S01.COL01 = S02.COL1 AND S01.COL2 IS NOT NULL GROUP BY COL1 HAVING COL1 > 1 AND COL2 IS NOT "
    "NULL ORDER BY COL1, COL2 DESC; END;");

TEST_F(FormatSQLTest, SampleWithDefaultSettings)
{
    EXPECT_EQ(FormatSQL(kSample), lines({
        "/* 显示样品 */",
        "BEGIN",
        "    SELECT S01.COL01",
        "          ,S01.COL02",
        "      FROM SAMPLE01 S01",
        "          ,SMAPLE02 S02",
        "     WHERE S01.COL01 = S02.COL1",
        "       AND S01.COL2 IS NOT NULL",
        "     GROUP BY COL1",
        "    HAVING COL1 > 1",
        "       AND COL2 IS NOT NULL",
        "     ORDER BY COL1",
        "             ,COL2 DESC; ",
        "END;",
    }));
}

TEST_F(FormatSQLTest, SampleUnderEachLayoutSetting)
{
    FormatOption.CommaPos = 1;
    EXPECT_EQ(FormatSQL(kSample), lines({
        "/* 显示样品 */",
        "BEGIN",
        "    SELECT S01.COL01,",
        "           S01.COL02",
        "      FROM SAMPLE01 S01,",
        "           SMAPLE02 S02",
        "     WHERE S01.COL01 = S02.COL1",
        "       AND S01.COL2 IS NOT NULL",
        "     GROUP BY COL1",
        "    HAVING COL1 > 1",
        "       AND COL2 IS NOT NULL",
        "     ORDER BY COL1,",
        "              COL2 DESC; ",
        "END;",
    }));

    FormatOption = TFormatOption();
    FormatOption.ReservePos = 1;
    EXPECT_EQ(FormatSQL(kSample), lines({
        "/* 显示样品 */",
        "BEGIN",
        "    SELECT S01.COL01",
        "          ,S01.COL02",
        "    FROM   SAMPLE01 S01",
        "          ,SMAPLE02 S02",
        "    WHERE  S01.COL01 = S02.COL1",
        "    AND    S01.COL2 IS NOT NULL",
        "    GROUP BY COL1",
        "    HAVING COL1 > 1",
        "    AND    COL2 IS NOT NULL",
        "    ORDER BY COL1",
        "            ,COL2 DESC; ",
        "END;",
    }));

    FormatOption = TFormatOption();
    FormatOption.ItemReturn = 1;
    EXPECT_EQ(FormatSQL(kSample), lines({
        "/* 显示样品 */",
        "BEGIN",
        "    SELECT S01.COL01, S01.COL02",
        "      FROM SAMPLE01 S01, SMAPLE02 S02",
        "     WHERE S01.COL01 = S02.COL1 AND S01.COL2 IS NOT NULL",
        "     GROUP BY COL1",
        "    HAVING COL1 > 1 AND COL2 IS NOT NULL",
        "     ORDER BY COL1, COL2 DESC; ",
        "END;",
    }));
}

TEST_F(FormatSQLTest, LayoutRules)
{
    struct Case {
        const char* input;
        QString expected;
    } cases[] = {
        {"", ""},
        {"  \r\n\t \r\n", ""},
        {"select * from t", lines({"SELECT *", "  FROM T"})},
        // A word at the very end of a text gets no line break after it.
        {"begin null; end", lines({"BEGIN", "    NULL; ", "END"})},
        {"select a from t left join u on t.x = u.x inner join v on v.y = u.y",
         lines({"SELECT A", "  FROM T", "  LEFT JOIN U ON T.X = U.X", " INNER JOIN V ON V.Y = U.Y"})},
        {"select a from t left outer join u on t.x = u.x",
         lines({"SELECT A", "  FROM T", "  LEFT OUTER", "  JOIN U ON T.X = U.X"})},
        {"update t set a = 1, b = 'x' where c = 2",
         lines({"UPDATE T", "   SET A = 1", "      ,B = 'x'", " WHERE C = 2"})},
        {"insert into t (x, y) values (1, 2);",
         lines({"INSERT INTO T", "       (X", "       ,Y)", "VALUES (1", "       ,2) ;"})},
        {"delete from t where a in (select b from u)",
         lines({"DELETE ", "  FROM T", " WHERE A IN(", "SELECT B", "  FROM U)"})},
        // A comment after a comma stays on its item's line.
        {"select a, /* c1 */ b -- c2\r\n, c from t",
         lines({"SELECT A", "      ,/* c1 */ B -- c2", "      ,C", "  FROM T"})},
        // ";" moves next to END IF; the blank left in its place vanishes at the next line start.
        {"begin if a then null; end if ; end;",
         lines({"BEGIN", "    IF A THEN", "        NULL; ", "    END IF;", "END;"})},
        {"select a from t where x between 1 and 2 and y = 3",
         lines({"SELECT A", "  FROM T", " WHERE X BETWEEN 1 AND 2", "   AND Y = 3"})},
        {"select a from t where f(x) is null or x in (1,2)",
         lines({"SELECT A", "  FROM T", " WHERE F(X)IS NULL", "    OR X IN(1 , 2)"})},
        {"select a from t where a<=b", lines({"SELECT A", "  FROM T", " WHERE A <= B"})},
        {"select f(a, b), c from t", lines({"SELECT F(A, B) ", "      ,C", "  FROM T"})},
        {"select a from t\r\n/\r\nselect b from u",
         lines({"SELECT A", "  FROM T", "/", "SELECT B", "  FROM U"})},
        {"select a from t union select b from u",
         lines({"SELECT A", "  FROM T", " UNION ", "SELECT B", "  FROM U"})},
        {"select a from t for update", lines({"SELECT A", "  FROM T", "   FOR UPDATE"})},
        {"select a, b from t group by a, b order by 1",
         lines({"SELECT A", "      ,B", "  FROM T", " GROUP BY A", "         ,B", " ORDER BY 1"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatSQL(QString::fromUtf8(c.input)), c.expected) << c.input;
}

TEST_F(FormatSQLTest, LetterCaseAndPlacementSettings)
{
    struct Case {
        TFormatOption option;
        const char* input;
        QString expected;
    } cases[] = {
        {{4, 0, 0, 0, 0, 1, 0}, "Select a From t", lines({"select A", "  from T"})},
        {{4, 0, 0, 0, 0, 2, 1}, "Select A, Sum(B) From T", lines({"Select a", "      ,Sum(b) ", "  From t"})},
        {{4, 0, 0, 0, 0, 2, 2}, "SELECT a FROM t WHERE b = 1", lines({"SELECT a", "  FROM t", " WHERE b = 1"})},
        // Words in quotes and comments keep their case and never act as keywords.
        {{4, 0, 0, 0, 0, 1, 1}, "select x, 'Abc FROM' y from T_1 where \"Col\" = 'Mixed' -- Keep From",
         lines({"select x", "      ,'Abc FROM' y", "  from t_1", " where \"Col\"= 'Mixed'-- Keep From"})},
        {{4, 0, 0, 1, 1, 0, 0}, "update t set a = 1, b = 2 where c = 3 and d = 4",
         lines({"UPDATE T", "   SET A = 1,", "       B = 2", " WHERE C = 3 AND", "       D = 4"})},
        {{4, 0, 0, 0, 1, 0, 0}, "select a from t where x = 1 and y = 2 or z = 3",
         lines({"SELECT A", "  FROM T", " WHERE X = 1 AND", "       Y = 2 OR", "       Z = 3"})},
        {{4, 0, 1, 0, 0, 0, 0}, "insert into t (x, y) values (1, 2)",
         lines({"INSERT INTO T", "       (X", "       ,Y)", "VALUES (1", "       ,2)"})},
        {{2, 0, 0, 0, 0, 0, 0}, "begin if a then null; end if; end;",
         lines({"BEGIN", "  IF A THEN", "    NULL; ", "  END IF;", "END;"})},
    };
    for (const Case& c : cases) {
        FormatOption = c.option;
        EXPECT_EQ(FormatSQL(QString::fromUtf8(c.input)), c.expected) << c.input;
    }
}

TEST_F(FormatSQLTest, BlockIndentation)
{
    EXPECT_EQ(FormatSQL("create or replace procedure p is\r\n  v number;\r\nbegin\r\n"
                        "  for r in c loop\r\n    if r.x = 1 then\r\n      null;\r\n"
                        "    elsif r.x = 2 then\r\n      v := 2;\r\n    else\r\n      v := 3;\r\n"
                        "    end if;\r\n  end loop;\r\n  while v > 0 loop v := v - 1; end loop;\r\n"
                        "  loop exit; end loop;\r\nexception\r\n  when no_data_found then\r\n"
                        "    null;\r\n  when others then\r\n    raise;\r\nend;\r\n/"),
              lines({
                  "CREATE OR REPLACE PROCEDURE P ",
                  "IS",
                  "    V NUMBER;",
                  "BEGIN",
                  "    FOR R IN C LOOP",
                  "        IF R.X = 1 THEN",
                  "            NULL;",
                  "        ELSIF R.X = 2 THEN",
                  "            V := 2;",
                  "        ELSE",
                  "            V := 3;",
                  "        END IF; ",
                  "    END LOOP; ",
                  "    WHILE V > 0 LOOP",
                  "        V := V - 1; ",
                  "    END LOOP; ",
                  "    LOOP",
                  "        EXIT; ",
                  "    END LOOP; ",
                  "EXCEPTION",
                  "    WHEN NO_DATA_FOUND THEN",
                  "        NULL;",
                  "    WHEN OTHERS THEN",
                  "        RAISE;",
                  "END;",
                  "/",
              }));
    // The declarations of the first block stay at the left margin.
    EXPECT_EQ(FormatSQL("declare\r\n  x number;\r\nbegin\r\n  begin\r\n    null;\r\n  end;\r\nend;"),
              lines({"DECLARE", "X NUMBER;", "BEGIN", "    BEGIN", "        NULL;", "    END;", "END;"}));
}

TEST_F(FormatSQLTest, QuotedTextAndComments)
{
    struct Case {
        const char* input;
        QString expected;
    } cases[] = {
        // Text in literals and quoted names is never changed: TABs and line breaks stay.
        {"select 'a\tb' x from t where y = 'c\r\n  d'", lines({"SELECT 'a\tb' X", "  FROM T", " WHERE Y = 'c", "  d'"})},
        {"begin\r\n  v := 'line1\r\n   line2\tx';\r\nend;", lines({"BEGIN", "    V := 'line1", "   line2\tx';", "END;"})},
        {"select \"a\tb\" from t", lines({"SELECT \"a\tb\"", "  FROM T"})},
        // A comment after AND stays on its condition's line; the AND begins the next line.
        {"select a from t where x = 1 and -- why\r\ny = 2", lines({"SELECT A", "  FROM T", " WHERE X = 1-- why", "   AND Y = 2"})},
        {"select a from t where x = 1 and /* c */ y = 2", lines({"SELECT A", "  FROM T", " WHERE X = 1/* c */", "   AND Y = 2"})},
        // ...but never into a comment that goes on over lines, whose lines stay as they stand.
        {"select a from t where x = 1 and /* long\r\n  comment */ y = 2",
         lines({"SELECT A", "  FROM T", " WHERE X = 1/* long", "  comment */", "   AND Y = 2"})},
        {"begin\r\n  /* one\r\n     two */\r\n  null;\r\nend;", lines({"BEGIN", "    /* one", "     two */", "    NULL;", "END;"})},
        // Trailing blanks before a "/" line go.
        {"select a from t  \r\n/\r\n", lines({"SELECT A", "  FROM T", "/", ""})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatSQL(QString::fromUtf8(c.input)), c.expected) << c.input;
}

// An apostrophe or a double quote inside a comment, a quoted name or a literal is part of it:
// each runs to its own end.
TEST_F(FormatSQLTest, QuotesInsideOtherQuotesAndComments)
{
    struct Case {
        const char* input;
        QString expected;
    } cases[] = {
        {"-- don't\r\nselect 'abc' from t", lines({"-- don't", "SELECT 'abc'", "  FROM T"})},
        {"select a from t where b = 'x' -- it's\r\nand c = 1",
         lines({"SELECT A", "  FROM T", " WHERE B = 'x'-- it's", "   AND C = 1"})},
        {"select \"it's\", 'Keep' from t", lines({"SELECT \"it's\"", "      ,'Keep'", "  FROM T"})},
        {"select 'say \"hi' from t where x = 'Y'", lines({"SELECT 'say \"hi'", "  FROM T", " WHERE X = 'Y'"})},
        {"select a /* it's */, 'Low' from t", lines({"SELECT A /* it's */", "      ,'Low'", "  FROM T"})},
        {"begin -- don't\r\nnull; end;", lines({"BEGIN", "    -- don't", "    NULL; ", "END;"})},
        {"select '--x', 'Low' from t", lines({"SELECT '--x'", "      ,'Low'", "  FROM T"})},
        // TABs inside comments stay.
        {"select a -- x\ty\r\nfrom t", lines({"SELECT A -- x\ty", "  FROM T"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatSQL(QString::fromUtf8(c.input)), c.expected) << c.input;
}

// LF, CR LF and CR are all line ends; the result uses the kind of the text.
TEST_F(FormatSQLTest, EveryKindOfLineEnd)
{
    struct Case {
        const char* input;
        const char* expected; // with "\n" for the line end
    } cases[] = {
        {"begin\nnull;\nend;", "BEGIN\n    NULL;\nEND;"},
        {"select a -- c\nfrom t where x = 1", "SELECT A -- c\n  FROM T\n WHERE X = 1"},
        {"select a from t where b = 'x' -- it's\nand c = 1", "SELECT A\n  FROM T\n WHERE B = 'x'-- it's\n   AND C = 1"},
        {"select a from t\n/\nselect b from u", "SELECT A\n  FROM T\n/\nSELECT B\n  FROM U"},
        {"select a from t  \n/\n", "SELECT A\n  FROM T\n/\n"},
        {"-- head\nselect a from t", "-- head\nSELECT A\n  FROM T"},
        {"select a, /* c1\n  c2 */ b from t", "SELECT A\n      ,/* c1\n  c2 */ B\n  FROM T"},
        {"begin\n  /* one\n     two */\n  null;\nend;", "BEGIN\n    /* one\n     two */\n    NULL;\nEND;"},
        {"select a -- trailing  \n/", "SELECT A -- trailing  \n/"},
    };
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        for (const Case& c : cases) {
            QString input = QString::fromUtf8(c.input), expected = QString::fromUtf8(c.expected);
            input.replace(u'\n', QString::fromLatin1(eol));
            expected.replace(u'\n', QString::fromLatin1(eol));
            EXPECT_EQ(FormatSQL(input), expected) << c.input << " with " << (eol[1] ? "CR LF" : eol[0] == '\n' ? "LF" : "CR");
        }
    }
    // A text of mixed line ends comes out in the kind of its first line end; a literal keeps its own.
    EXPECT_EQ(FormatSQL("begin\nnull;\r\nv := 'a\r\nb';\rend;"), "BEGIN\n    NULL;\n    V := 'a\r\nb';\nEND;");
}

// Texts the fuzz target found changed: each comment keeps its text and its line end, and no
// comment opens or closes where the text has none.
TEST_F(FormatSQLTest, WhatTheFuzzTargetFound)
{
    struct Case {
        int andPos;
        const char* input;
        const char* expected;
    } cases[] = {
        // A blank after a line comment inside parentheses joined the comment.
        {0, "select a from (1, b -- c\n from t1", "select a\n  from (1, b -- c\n  from t1"},
        // A clause word that starts no line of this statement still goes after the break.
        {0, "update t set a = b/, c -- d\r\n from t0 x", "update t\r\n   set a = b /\r\n      ,c -- d\r\nfrom t0 x"},
        {0, "update t set a = 1 -- c\nfrom x", "update t\n   set a = 1 -- c\nfrom x"},
        // "/ *" is no comment's opening.
        {0, "select a from t where b = c/ *d", "select a\r\n  from t\r\n where b = c / * d"},
        // "*/*" outside a comment opens one; "/*/" does not close one.
        {0, "select a */* from */ b from t", "select a */* from */ b\r\n  from t"},
        {0, "select a /*/ from */ b from t", "select a /*/ from */ b\r\n  from t"},
        // OR before a comment that runs to the end of the text stays before it.
        {0, "select a from t where x = 1 or/* y", "select a\r\n  from t\r\n where x = 1\r\n    or /* y"},
        {1, "select a from t where x = 1 or/* y", "select a\r\n  from t\r\n where x = 1 or/* y"},
    };
    FormatOption.ReserveTrans = FormatOption.ItemTrans = 2;
    for (const Case& c : cases) {
        FormatOption.AndPos = c.andPos;
        EXPECT_EQ(FormatSQL(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
    }
}

// Rewrites limited to what belongs to them: no text may get lost or duplicated.
TEST_F(FormatSQLTest, KeepsEveryWordAndOperator)
{
    struct Case {
        const char* input;
        QString expected;
    } cases[] = {
        {"insert into t (a) values (1) returning a into v;", lines({"INSERT INTO T", "       (A)", "VALUES (1) RETURNING A INTO V;"})},
        {"select a from t connect by prior a = b order siblings by a",
         lines({"SELECT A", "  FROM T CONNECT BY PRIOR A = B", " ORDER SIBLINGS BY A"})},
        {"select a from t where x = 1 and(y = 2 or z = 3)", lines({"SELECT A", "  FROM T", " WHERE X = 1", "   AND (Y = 2 OR Z = 3)"})},
        {"select a - /* c */ b, a / /* d */ 2 from t", lines({"SELECT A - /* c */ B", "      ,A / /* d */ 2", "  FROM T"})},
        {"select a /* x */*/ b from t", lines({"SELECT A /* x */*/ B", "  FROM T"})},
        {"select a from t where x = 1 and -- why\r\norder by a",
         lines({"SELECT A", "  FROM T", " WHERE X = 1-- why", "   AND ", " ORDER BY A"})},
        {"select a \x01\r\n/", lines({"SELECT A \x01", "/"})},
        // A quote alone on its line is no statement end.
        {"select a, \r\n'\r\n' b from t", lines({"SELECT A", "      ,'", "' B", "  FROM T"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatSQL(QString::fromUtf8(c.input)), c.expected) << c.input;
}

TEST_F(FormatSQLTest, AnyTextYieldsAText)
{
    auto nonBlank = [](const QString& s) {
        QString result;
        for (QChar c : s)
            if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
                result += c;
        return result;
    };
    EXPECT_EQ(FormatSQL("end"), "END");
    EXPECT_EQ(FormatSQL("end; end; end;"), lines({"END; ", "END; ", "END;"}));

    FormatOption.ReserveTrans = FormatOption.ItemTrans = 2;
    for (const char* text : {"select 'abc from t", "select /* abc from t", "select \"a from t -- x",
                             "select ((((a from t", "))) select a from t where ((b"}) {
        const QString input = QString::fromUtf8(text);
        EXPECT_EQ(nonBlank(FormatSQL(input)), nonBlank(input)) << text;
    }

    // Deep nesting: the indentation stops growing at some point.
    const QString nested = QString("begin ").repeated(2000) + QString("null; ") + QString("end; ").repeated(2000);
    const QString formatted = FormatSQL(nested);
    qsizetype widest = 0;
    for (const QString& line : formatted.split("\r\n"))
        widest = std::max(widest, qsizetype(line.indexOf(QRegularExpression("[^ ]"))));
    EXPECT_GE(widest, 200);
    EXPECT_LE(widest, 256);
    EXPECT_EQ(nonBlank(formatted), nonBlank(nested));

    // Every UTF-16 code unit, unpaired surrogates included.
    QString junk;
    for (int u = 0; u < 0x10000; u += 7)
        junk += QChar(char16_t(u));
    EXPECT_EQ(nonBlank(FormatSQL(junk)), nonBlank(junk));
}

} // namespace
