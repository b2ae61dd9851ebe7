// The names, files and texts of the script output, the source backups, the script-name table and
// the paste of objects, without a window.

#include "objects/zqpastesql.h"
#include "objects/zqscriptout.h"

#include "core/zqdatetime.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "platform/textencoding.h"
#include "support/zqtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened yields a marker text rather than empty bytes, so a comparison tells
// a missing file from an empty one and shows the marker in the failure message.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Makes the parent folders first, since QFile does not, and truncates a file that is already
// there. The ASSERT leaves just this helper when it fails; the calling test goes on and fails at
// its own checks.
void Touch(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Path names a file when oneScript is set and otherwise a folder with its closing slash, which the
// expected paths below build on. As those cases show, grantMode 0 keeps grants with the script, 1
// gives them a folder and 2 collects them in one file.
TScriptTarget Target(bool oneScript, bool dir, bool kindsFirst, bool grant = false, int grantMode = 0)
{
    TScriptTarget t;
    t.Path = oneScript ? "/out/all.sql" : "/out/";
    t.OneScript = oneScript;
    t.Dir = dir;
    t.KindsFirst = kindsFirst;
    t.Grant = grant;
    t.GrantMode = grantMode;
    return t;
}

TEST(ScriptOutputNames, ObjectAndGrantPathsByOptionState)
{
    struct Case {
        const char* what;
        TScriptTarget t;
        QString script, grant;
    };
    const QString file = ScriptFileName("EMP", 45, false);
    // An empty grant path means that there is no separate grant file. That holds for OneScript
    // even with mode 1, and for mode 2 when Grant is off. The grant folder of mode 1 has a level
    // for the user even where Dir is off and the script itself lies flat, as in
    // "/out/GRANT/SCOTT/EMP.SQL". The single file of mode 2 lies in the topmost folder of the
    // layout: the user's, the kind's, or the output folder itself when flat.
    const std::vector<Case> cases{
        {"one file for all", Target(true, false, false, true, 1), "/out/all.sql", ""},
        {"flat", Target(false, false, false), "/out/EMP.SQL", ""},
        {"users above kinds", Target(false, true, false), "/out/SCOTT/TABLE/EMP.SQL", ""},
        {"kinds above users", Target(false, true, true), "/out/TABLE/SCOTT/EMP.SQL", ""},
        {"grants with the script", Target(false, false, false, true, 0), "/out/EMP.SQL", ""},
        {"grant folder, users above kinds", Target(false, true, false, true, 1), "/out/SCOTT/TABLE/EMP.SQL",
         "/out/SCOTT/GRANT/EMP.SQL"},
        {"grant folder, kinds above users", Target(false, false, true, true, 1), "/out/EMP.SQL",
         "/out/GRANT/SCOTT/EMP.SQL"},
        {"one grant file, flat", Target(false, false, false, true, 2), "/out/EMP.SQL", "/out/_GRANT.SQL"},
        {"one grant file per user", Target(false, true, false, true, 2), "/out/SCOTT/TABLE/EMP.SQL",
         "/out/SCOTT/_GRANT.SQL"},
        {"one grant file per kind", Target(false, true, true, true, 2), "/out/TABLE/SCOTT/EMP.SQL",
         "/out/TABLE/_GRANT.SQL"},
        {"no privileges", Target(false, true, true, false, 2), "/out/TABLE/SCOTT/EMP.SQL", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ObjectScriptPath(c.t, "SCOTT", "TABLE", file), c.script) << c.what;
        EXPECT_EQ(GrantScriptPath(c.t, "SCOTT", "TABLE", file), c.grant) << c.what;
    }
}

TEST(ScriptOutputNames, FileNamesAndUnsafeNames)
{
    // With the last argument false, a body gets a B after its name, so package P (53) and its body
    // (54) do not overwrite each other in one folder. With true the plain name stays, as for P and
    // 54 below.
    EXPECT_EQ(ScriptFileName("P", 53, false), "P.SQL");
    EXPECT_EQ(ScriptFileName("P", 54, false), "PB.SQL");
    EXPECT_EQ(ScriptFileName("T", 56, false), "TB.SQL");
    EXPECT_EQ(ScriptFileName("P", 54, true), "P.SQL");
    // Names from the dictionary never leave the folder or hold what no file name may.
    EXPECT_EQ(ScriptFileName("com/acme/Main", 48, true), "com%2Facme%2FMain.SQL");
    // Characters that a file name may not hold become a percent sign and their hex code, here 3A,
    // 2A and 22; the Chinese letters stay readable.
    EXPECT_EQ(ScriptFileName("名称:*\"x", 45, true), "名称%3A%2A%22x.SQL");
    // Encoding the first dot is enough to stop ".." from meaning the parent folder. Dots inside a
    // longer name, as in "a..b", have no such meaning and stay.
    EXPECT_EQ(SafeFileName(".."), "%2E.");
    EXPECT_EQ(SafeFileName("/"), "%2F");
    EXPECT_EQ(SafeFileName("a..b"), "a..b");
    const TScriptTarget t = Target(false, true, false);
    // The owner and the kind are encoded one by one before they are joined, so "../.." becomes the
    // single folder name "..%2F..", and the slashes left in the path are those of the layout.
    EXPECT_EQ(ObjectScriptPath(t, "..", "../..", "X.SQL"), "/out/%2E./..%2F../X.SQL");
    // Objects whose names differ only in what no file name may hold get files of their own.
    QSet<QString> files;
    // "A%2FB" is in the list because "A/B" is encoded to just that text. If a percent sign in a
    // name were left as it is, the two would share a file and the set would hold 4 names.
    for (const char* name : {"A/B", "AB", "A:B", "\"AB\"", "A%2FB"})
        files.insert(ScriptFileName(name, 45, true));
    EXPECT_EQ(files.size(), 5);

    EXPECT_EQ(CheckedScriptName("EMP.SQL", "SCOTT", "EMP"), "EMP.SQL");
    // A script name may hold subfolders, so backslashes turn into slashes and each part is encoded
    // on its own; the next check shows that "." and empty parts are dropped.
    EXPECT_EQ(CheckedScriptName("sub\\emp:1.sql", "SCOTT", "EMP"), "sub/emp%3A1.sql");
    EXPECT_EQ(CheckedScriptName("./a//b.sql", "SCOTT", "EMP"), "a/b.sql");
    // Refused are absolute and network paths, names that climb with "..", a path that ends in a
    // folder, and blank names. Such a name raises an error instead of being repaired.
    for (const char* bad : {"/etc/passwd", "../x.sql", "a/../../x.sql", "sub/", "", "  ", "\\\\host\\x"}) {
        // The message is checked too, so EXPECT_THROW would not do. ADD_FAILURE lets the loop go
        // on to the remaining names.
        try {
            CheckedScriptName(bad, "SCOTT", "EMP");
            ADD_FAILURE() << bad;
        } catch (const EzqError& e) {
            EXPECT_TRUE(e.message().contains("SCOTT.EMP")) << bad;
            EXPECT_TRUE(e.message().contains(QString(bad))) << bad;
        }
    }
}

// The steps share old.sql and build on each other: OLD, then A and B, then C added by a second
// writer, then D alone. Changing their order changes the expected contents.
TEST(ScriptOutputWriter, ReplacesOrAppendsAndNeverLosesWhatThisRunWrote)
{
    const QString dir = zqtest::TestDir() + "/w/";
    Touch(dir + "old.sql", "OLD\n");
    {
        // With true, the first write to a path replaces what an earlier run left. The writer has
        // to remember its paths, or the second write would throw away the first.
        TScriptFileWriter same(true);
        same.Write(dir + "old.sql", "A\n");
        EXPECT_EQ(ReadAll(dir + "old.sql"), "A\n") << "replaced";
        same.Write(dir + "old.sql", "B\n");
        EXPECT_EQ(ReadAll(dir + "old.sql"), "A\nB\n") << "a file of this run is appended to";
        same.Write(dir + "a/b/c/new.sql", "N\n");
        EXPECT_EQ(ReadAll(dir + "a/b/c/new.sql"), "N\n") << "missing folders made";
    }
    {
        // With false, text found in the file is kept, so C lands after the A and B of the writer
        // before.
        TScriptFileWriter keep(false);
        keep.Write(dir + "old.sql", "C\n");
        EXPECT_EQ(ReadAll(dir + "old.sql"), "A\nB\nC\n");
        keep.Write(dir + "fresh.sql", "F\n");
        EXPECT_EQ(ReadAll(dir + "fresh.sql"), "F\n");
        // Reset makes the next write start the file anew, even for a writer that appends and has
        // already written to this path.
        keep.Reset(dir + "old.sql");
        keep.Write(dir + "old.sql", "D\n");
        EXPECT_EQ(ReadAll(dir + "old.sql"), "D\n");
    }
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), (QStringList{"fresh.sql", "old.sql"}));

    // A folder under an existing file: the error names the path, nothing is written.
    TScriptFileWriter writer(true);
    try {
        // old.sql is a plain file, so no folder x can be made below it and the write has to fail
        // before any output.
        writer.Write(dir + "old.sql/x/y.sql", "Z");
        FAIL();
    } catch (const EzqError& e) {
        EXPECT_TRUE(e.message().contains(dir + "old.sql/x")) << e.message().toStdString();
    }
    EXPECT_EQ(ReadAll(dir + "old.sql"), "D\n");
}

TEST(ScriptOutputWriter, TextGoesOutMaskedInTheOptionEncoding)
{
    // zqOption is shared by the whole program, so the old value is put back below. The checks in
    // between are EXPECTs, which do not leave the test early and skip that step.
    const int saved = zqOption.Encoding;
    zqOption.Encoding = 2;
    // The mask has eight asterisks for the six letters of the password, so its length does not
    // show. The rest of the text, line break included, comes out as UTF-8.
    EXPECT_EQ(ScriptFileBytes("CREATE USER U IDENTIFIED BY secret\r\n名"),
              QString("CREATE USER U IDENTIFIED BY ********\r\n名").toUtf8());
    zqOption.Encoding = 3;
    // The length is given because the second byte is zero, where a plain C string would end.
    EXPECT_EQ(ScriptFileBytes("A"), QByteArray("A\0", 2));
    // A new file of UTF-16 starts with its mark, which tells its reader; the others have none.
    const struct {
        int option;
        QByteArray mark;
    } marks[] = {{0, {}}, {1, {}}, {2, {}}, {3, "\xFF\xFE"}, {4, "\xFE\xFF"}};
    for (const auto& m : marks) {
        zqOption.Encoding = m.option;
        EXPECT_EQ(ScriptFileMark(), m.mark) << m.option;
    }
    zqOption.Encoding = saved;

    const QString dir = zqtest::TestDir() + "/marked/";
    Touch(dir + "users.sql", "U\n");
    // The mark is handed to the writer, so this part does not depend on the encoding option
    // restored above.
    TScriptFileWriter same(true, "\xFF\xFE");
    same.Write(dir + "a.sql", "A");
    same.Write(dir + "a.sql", "B");
    // The literal is split because a hex escape takes in every hex digit that follows, and A and B
    // would be read as part of "\xFE".
    EXPECT_EQ(ReadAll(dir + "a.sql"), "\xFF\xFE" "AB") << "the mark once, at the start";
    same.Reset(dir + "a.sql");
    same.Write(dir + "a.sql", "C");
    EXPECT_EQ(ReadAll(dir + "a.sql"), "\xFF\xFE" "C");
    TScriptFileWriter append(false, "\xFF\xFE");
    append.Write(dir + "users.sql", "V\n");
    EXPECT_EQ(ReadAll(dir + "users.sql"), "U\nV\n") << "a file appended to keeps its start";
}

TEST(SourceBackups, NamesAndNumbering)
{
    const QString base = zqtest::TestDir() + "/bak";
    EXPECT_EQ(SourceBackupFolder(base, "SCOTT", 54), base + "/SCOTT/PACKAGE BODY");
    // A closing slash on the base folder is not doubled, and an owner with a slash in its name
    // still makes a single folder.
    EXPECT_EQ(SourceBackupFolder(base + "/", "../x", 45), base + "/..%2Fx/TABLE");
    EXPECT_EQ(SourceBackupFolder(base, "..", 45), base + "/%2E./TABLE");
    // Objects whose names differ only in what no file name may hold keep backups of their own.
    EXPECT_NE(SourceBackupBase("A/B", "", "SCOTT"), SourceBackupBase("AB", "", "SCOTT"));
    EXPECT_EQ(SourceBackupBase("EMP", "", "SCOTT"), "EMP");
    // A script name, when there is one, takes the place of the object name and loses its ".sql" in
    // either case. Other endings stay, and so does "sub/.SQL", where nothing would be left after
    // the slash.
    EXPECT_EQ(SourceBackupBase("EMP", "emp_table.sql", "SCOTT"), "emp_table");
    EXPECT_EQ(SourceBackupBase("EMP", "EMP.TXT", "SCOTT"), "EMP.TXT");
    EXPECT_EQ(SourceBackupBase("EMP", "sub/.SQL", "SCOTT"), "sub/.SQL");
    EXPECT_THROW(SourceBackupBase("EMP", "../../EMP.SQL", "SCOTT"), EzqError);

    const QString folder = base + "/SCOTT/TABLE";
    EXPECT_EQ(SourceBackupFile(folder, "EMP", false), folder + "/EMP.SQL");
    EXPECT_EQ(SourceBackupFile(folder, "EMP", true), folder + "/EMP_00.SQL");
    // Number 01 is made before 00 to leave a gap: the search takes the first free number, not the
    // highest plus one.
    Touch(folder + "/EMP_01.SQL");
    EXPECT_EQ(SourceBackupFile(folder, "EMP", true), folder + "/EMP_00.SQL") << "the first gap";
    Touch(folder + "/EMP_00.SQL");
    EXPECT_EQ(SourceBackupFile(folder, "EMP", true), folder + "/EMP_02.SQL");
    // Fills 02 to 100. The width of 2 is a minimum, so 100 is written with three digits and the
    // next free name is EMP_101.
    for (int n = 2; n < 101; ++n)
        Touch(folder + QString("/EMP_%1.SQL").arg(n, 2, 10, QChar('0')));
    EXPECT_EQ(SourceBackupFile(folder, "EMP", true), folder + "/EMP_101.SQL") << "numbers go on past 99";

    // The comment's date follows the global FormatSettings, so the test sets known formats and
    // restores the old ones afterwards. In the time format "nn" stands for the minutes.
    const TFormatSettings formats = FormatSettings;
    FormatSettings.ShortDateFormat = "yyyy/MM/dd";
    FormatSettings.LongTimeFormat = "hh:nn:ss";
    EXPECT_EQ(SourceBackupComment(QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7))), "-- 2024/03/05 09:08:07 变更前的代码\r\n");
    FormatSettings = formats;
}

TEST(ScriptNameTable, RegistrationAndNamesInStatements)
{
    // The second database name holds equals signs itself. Cutting the entry at the first one would
    // give "(DESCRIPTION" as the name, and the lookup below would find nothing.
    QStringList list{"ORCL=SCOTT.NAMES", "(DESCRIPTION=(HOST=h))=HR.X"};
    EXPECT_EQ(NameTableOf(list, "ORCL"), "SCOTT.NAMES");
    EXPECT_EQ(NameTableOf(list, "(DESCRIPTION=(HOST=h))"), "HR.X");
    EXPECT_EQ(NameTableOf(list, "TEST"), "");
    // A known database keeps its place in the list and gets the new table, while an unknown one is
    // added at the end.
    SetNameTableOf(list, "ORCL", "A.B");
    SetNameTableOf(list, "TEST", "C");
    EXPECT_EQ(list, (QStringList{"ORCL=A.B", "(DESCRIPTION=(HOST=h))=HR.X", "TEST=C"}));

    struct Case {
        QString text;
        bool valid;
        QString sql;
    };
    // The name becomes part of a statement's text, so anything beyond one or two identifiers is
    // refused. Plain names are trimmed and put in upper case, quoted ones keep their case and may
    // hold a dot, and PUBLIC is dropped as an owner. Names in Chinese letters get quotes.
    const std::vector<Case> cases{
        {"SCOTT.NAMES", true, "SCOTT.NAMES"},
        {" names ", true, "NAMES"},
        {"scott.names", true, "SCOTT.NAMES"},
        {"\"Scott\".\"My Names\"", true, "\"Scott\".\"My Names\""},
        {"\"a.b\".T", true, "\"a.b\".T"},
        {"PUBLIC.NAMES", true, "NAMES"},
        {"用户.表", true, "\"用户\".\"表\""},
        {"A.B.C", false, ""},
        {"NAMES WHERE 1=0 UNION SELECT", false, ""},
        {"NAMES;DROP TABLE X", false, ""},
        {"\"A\"\"B\"", false, ""},
        {"SCOTT.", false, ""},
        {"", false, ""},
        {"1ABC", false, ""},
    };
    for (const Case& c : cases) {
        QString sql;
        EXPECT_EQ(NameTableSQLName(c.text, sql), c.valid) << c.text.toStdString();
        if (c.valid) {
            EXPECT_EQ(sql, c.sql) << c.text.toStdString();
        }
    }
    // A table name cannot be a bind variable, which is why it has to pass the check above first;
    // the values looked up are bound.
    EXPECT_EQ(ScriptNameQuerySQL("SCOTT.NAMES"),
              "SELECT SCRIPT_NAME FROM SCOTT.NAMES WHERE OWNER = :OWNER AND OBJECT_NAME = :OBJECT_NAME AND "
              "OBJECT_TYPE = :OBJECT_TYPE");
}

TEST(ScriptNameTable, CreateAndFillTexts)
{
    EXPECT_EQ(NameTableCreateSQL("SCOTT", "NAMES"),
              "CREATE TABLE SCOTT.NAMES(  OWNER       VARCHAR2(255),  OBJECT_NAME VARCHAR2(255),  OBJECT_TYPE "
              "VARCHAR2(255),  SCRIPT_NAME VARCHAR2(255))");
    // The INSERT names no columns, so its values must keep the column order of the CREATE TABLE
    // text above. USER_OBJECTS has no OWNER column, so the owner is put in as a literal.
    EXPECT_EQ(NameTableFillScript("SCOTT", "NAMES", false, "scott"),
              (QStringList{"DECLARE",
                           "  CURSOR CDATA IS SELECT 'scott' OWNER, OBJECT_NAME, OBJECT_TYPE FROM USER_OBJECTS;",
                           "BEGIN",
                           "  FOR RDATA IN CDATA LOOP",
                           "    BEGIN",
                           "      INSERT INTO SCOTT.NAMES",
                           "        VALUES(RDATA.OWNER, RDATA.OBJECT_NAME, RDATA.OBJECT_TYPE, RDATA.OBJECT_NAME || "
                           "'.SQL');",
                           "    END;",
                           "  END LOOP;",
                           "END;"}));
    const QStringList all = NameTableFillScript("SCOTT", "my names", true, "o'brien");
    EXPECT_EQ(all[1], "  CURSOR CDATA IS SELECT OWNER, OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS;");
    EXPECT_EQ(all[5], "      INSERT INTO SCOTT.\"my names\"");
    // The apostrophe is doubled, or it would end the literal in the middle of the name.
    EXPECT_EQ(NameTableFillScript("S", "N", false, "o'brien")[1],
              "  CURSOR CDATA IS SELECT 'o''brien' OWNER, OBJECT_NAME, OBJECT_TYPE FROM USER_OBJECTS;");
}

// A copy of SCOTT's object n of kind code as t.m.
TPasteTarget target(int code, const QString& n, const QString& t, const QString& m)
{
    TPasteTarget p;
    p.TypeCode = code;
    p.Schema = "SCOTT";
    p.Name = n;
    p.NewSchema = t;
    p.NewName = m;
    return p;
}

TEST(PasteScript, FirstLineOfStoredCodeAndOfOtherKinds)
{
    struct Case {
        const char* what;
        TPasteTarget t;
        QString line, expected;
    };
    // For stored code the name may end at a blank, a bracket or the end of the line, and what
    // follows it is kept. A missing owner is added. In the trigger the owner after ON changes as
    // well, while the table name EMP stays.
    const std::vector<Case> cases{
        {"procedure with parameters", target(51, "P1", "HR", "P2"), "CREATE OR REPLACE PROCEDURE SCOTT.P1 (X NUMBER)",
         "CREATE OR REPLACE PROCEDURE HR.P2 (X NUMBER)"},
        {"bracket right after the name", target(52, "F1", "HR", "F2"), "CREATE OR REPLACE FUNCTION SCOTT.F1(X NUMBER)",
         "CREATE OR REPLACE FUNCTION HR.F2(X NUMBER)"},
        {"name last", target(53, "PK", "HR", "PK2"), "CREATE OR REPLACE PACKAGE SCOTT.PK",
         "CREATE OR REPLACE PACKAGE HR.PK2"},
        {"body", target(54, "PK", "HR", "PK2"), "CREATE OR REPLACE PACKAGE BODY SCOTT.PK IS",
         "CREATE OR REPLACE PACKAGE BODY HR.PK2 IS"},
        {"without owner", target(51, "P1", "HR", "P2"), "CREATE OR REPLACE PROCEDURE P1(X NUMBER)",
         "CREATE OR REPLACE PROCEDURE HR.P2(X NUMBER)"},
        {"names that need quotes", target(57, "trg", "new owner", "Trg 2"),
         "CREATE OR REPLACE TRIGGER SCOTT.\"trg\" BEFORE INSERT ON SCOTT.EMP",
         "CREATE OR REPLACE TRIGGER \"new owner\".\"Trg 2\" BEFORE INSERT ON \"new owner\".EMP"},
        {"java source", target(48, "Hello", "HR", "Hi"), "CREATE OR REPLACE JAVA SOURCE NAMED SCOTT.\"Hello\" AS",
         "CREATE OR REPLACE JAVA SOURCE NAMED HR.\"Hi\" AS"},
        {"sequence", target(58, "S1", "HR", "S2"), "CREATE SEQUENCE SCOTT.S1 INCREMENT BY 1",
         "CREATE SEQUENCE HR.S2"},
        {"view with a new name that needs quotes", target(47, "V", "HR", "v x"), "CREATE OR REPLACE VIEW SCOTT.V AS",
         "CREATE VIEW HR.\"v x\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RewritePasteFirstLine(c.line, c.t), c.expected) << c.what;
}

TEST(PasteScript, TableKeysIndexesDataAndTheEndOfStoredCode)
{
    TPasteTarget t = target(45, "EMP", "SCOTT2", "EMP2");
    // Pairs of old and new names. They serve the constraint inside the CREATE TABLE as well as the
    // separate CREATE INDEX.
    t.Indexes = {{"PK_EMP", "PK_EMP2"}, {"EMP_NAME", "EMP2_NAME"}};
    // Adds the closing INSERT, which reads from the old table and so needs both the old and the
    // new name.
    t.WithData = true;
    QStringList script = ScriptTextLines("CREATE TABLE SCOTT.EMP\r\n"
                                         "(\r\n"
                                         "  EMPNO NUMBER(4),\r\n"
                                         "  CONSTRAINT PK_EMP PRIMARY KEY (EMPNO)\r\n"
                                         ")\r\n"
                                         "/\r\n"
                                         "CREATE INDEX SCOTT.EMP_NAME\r\n"
                                         "ON SCOTT.EMP (ENAME)\r\n"
                                         "/\r\n");
    RewritePasteScript(script, t);
    EXPECT_EQ(script, (QStringList{"CREATE TABLE SCOTT2.EMP2", "(", "  EMPNO NUMBER(4),",
                                   "  CONSTRAINT PK_EMP2 PRIMARY KEY (EMPNO)", ")", "/", "CREATE INDEX SCOTT2.EMP2_NAME",
                                   "ON SCOTT2.EMP2", "/", "INSERT INTO SCOTT2.EMP2 SELECT * FROM SCOTT.EMP"}));

    const TPasteTarget p = target(51, "P1", "HR", "P2");
    // P1X begins with the old name but is another identifier, so it must stay; the P1 after END
    // has to follow the new name.
    QStringList proc = ScriptTextLines("CREATE OR REPLACE PROCEDURE SCOTT.P1 (X NUMBER)\nIS\nBEGIN\n  P1X(X);\nEND P1;\n/\n");
    RewritePasteScript(proc, p);
    EXPECT_EQ(proc, (QStringList{"CREATE OR REPLACE PROCEDURE HR.P2 (X NUMBER)", "IS", "BEGIN", "  P1X(X);", "END P2;", "/"}));

    EXPECT_EQ(ScriptTextLines(""), QStringList());
    // CR LF, CR and LF each end one line. The last break ends the empty fourth line and does not
    // open a fifth.
    EXPECT_EQ(ScriptTextLines("a\r\nb\rc\n\n"), (QStringList{"a", "b", "c", ""}));
}

} // namespace
