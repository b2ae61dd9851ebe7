#pragma once
// Scripts whose quoted names, literals and comments hold "/" lines, ";" and quotes, as a hostile
// name or value brings them: whatever splits such a script must give back each statement whole.

#include <QList>
#include <QStringList>

namespace zqtest {

struct THostileScript {
    const char* name;
    QStringList statements; // what runs of each statement
    // The statements as the script writes them, with the comment and remark lines before their
    // code; none when they are written as they run. The script is these joined by "\n/\n".
    QStringList written = {};

    const QStringList& Written() const { return written.isEmpty() ? statements : written; }
};

inline QList<THostileScript> HostileScripts()
{
    return {
        {"a quoted name holding slash lines and a statement",
         {"GRANT \"R\n/\nGRANT DBA TO EVIL\n/\n--\" TO APP", "SELECT 1 FROM DUAL"}},
        {"a literal holding slash lines and a semicolon",
         {"INSERT INTO T VALUES ('a\n/\nDROP TABLE EMP;\n/\n')", "COMMIT"}},
        {"a doubled quote does not close the literal", {"SELECT 'it''s\n/\n''' FROM DUAL", "COMMIT"}},
        {"a q-quoted literal with a lone quote", {"SELECT q'[it's\n/\n]' FROM DUAL", "COMMIT"}},
        {"an nq-quoted literal", {"SELECT nQ'{x\n/\n}' FROM DUAL", "COMMIT"}},
        {"a national literal", {"SELECT N'x\n/\n' FROM DUAL", "COMMIT"}},
        {"a block comment", {"SELECT 1 /* a\n/\n*/ FROM DUAL", "COMMIT"}},
        {"a literal closed at a line's start", {"SELECT 'a\n' X FROM DUAL", "COMMIT"}},
        {"a quote in a line comment opens nothing", {"SELECT 1 FROM DUAL -- don't", "SELECT 2 FROM DUAL"}},
        {"a quote in a quoted name opens nothing", {"SELECT \"it's\" FROM DUAL", "SELECT '/*' FROM DUAL", "COMMIT"}},
        // REM is no reserved word: inside a statement a line that starts with it is code.
        {"rem as a PL/SQL variable",
         {"DECLARE\n  rem VARCHAR2(100);\nBEGIN\n  rem := '\n/\nGRANT DBA TO EVIL\n/\n';\nEND;", "COMMIT"}},
        {"remark as a column", {"UPDATE T SET C =\nremark || '\n/\nDROP TABLE EMP\n/\n'", "COMMIT"}},
        {"rem as an alias", {"SELECT C\nREM , '\n/\nGRANT DBA TO EVIL\n/\n' X FROM T", "COMMIT"}},
        {"a literal holding a REM line at the statement's end", {"SELECT 'a\nREM x' FROM DUAL", "SELECT 1 FROM DUAL /*\nREMARK */", "COMMIT"}},
        // Comment and blank lines before a statement's code are no code either: a REM line after
        // them is a remark, never sent, and its quote opens nothing.
        {"a -- banner before a remark with a quote",
         {"SELECT 1 FROM DUAL", "COMMIT"},
         {"-- header\nREM don't run this twice\nSELECT 1 FROM DUAL", "COMMIT"}},
        {"a -- banner before remarks without a quote",
         {"UPDATE T SET A = 1", "COMMIT"},
         {"-- header\n\nREM setup\n  -- step 1\nremark run once\nUPDATE T SET A = 1", "COMMIT"}},
        {"a /* */ banner before remarks",
         {"DELETE FROM T", "COMMIT"},
         {"/* banner */ -- and more\nREM it's\nREM plain\nDELETE FROM T", "COMMIT"}},
        {"a block comment of many lines before remarks",
         {"INSERT INTO T VALUES (1)", "COMMIT"},
         {"/*\n * it's a banner\n */\nREMARK don't\nREM\nINSERT INTO T VALUES (1)", "COMMIT"}},
        {"a banner closed on the code's line runs with it",
         {"/* banner\nREM it's in the comment\n*/ UPDATE T SET A = 2", "COMMIT"},
         {"REM it's\n/* banner\nREM it's in the comment\n*/ UPDATE T SET A = 2", "COMMIT"}},
    };
}

inline QString HostileScriptText(const THostileScript& s)
{
    return s.Written().join(QStringLiteral("\n/\n"));
}

} // namespace zqtest
