// The scan of a probe's SQL file: CREATE TABLE names as the import program writes them, at every
// chunk edge, in any letter case, each once, sorted.

#include "datamove/zqsqlfilescan.h"

#include "core/zqsub.h"
#include "platform/textcodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The names go in as raw bytes, so a caller can pass text in a legacy code page. The blank between
// the closing quote and the line end belongs to the form that the scanner recognizes.
QByteArray Table(const QByteArray& schema, const QByteArray& name)
{
    return "-- new object type path: SCHEMA_EXPORT/TABLE/TABLE\nCREATE TABLE \"" + schema + "\".\"" + name +
           "\" \n   (\t\"ID\" NUMBER, \n\t\"NAME\" VARCHAR2(30 BYTE)\n   ) SEGMENT CREATION IMMEDIATE \n"
           "  TABLESPACE \"USERS\" ;\n";
}

// Statements that must add nothing to the result: the user created here is not listed unless a
// table of that schema follows.
const QByteArray kHead = "-- CONNECT SYSTEM\nALTER SESSION SET EVENTS '10150 TRACE NAME CONTEXT FOREVER, LEVEL 1';\n"
                         "-- new object type path: SCHEMA_EXPORT/USER\n CREATE USER \"SCOTT\" IDENTIFIED BY VALUES 'S:0'\n"
                         "      DEFAULT TABLESPACE \"USERS\";\n";

// Feeds the bytes in pieces of the given size, the last one holding the remainder. Finish comes
// after the last piece, since a statement may still be incomplete between two calls.
TSqlFileContent Scan(const QByteArray& bytes, qsizetype piece)
{
    TSqlFileScanner scanner;
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        scanner.Feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
    return scanner.Finish();
}

TEST(SqlFileScan, NamesOfTheStatementsWhateverTheChunks)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList users, tables;
    };
    // Of names that differ only in case, the first spelling is kept: "Scott" before "scott" lists
    // the user Scott. A dot inside a quoted name stays part of it. Among the shapes that name
    // nothing are an indented statement, a name with no blank after its quote, an empty name and a
    // last line without a line end.
    const Case cases[] = {
        {"a schema export", kHead + Table("SCOTT", "EMP") + Table("SCOTT", "DEPT") + Table("HR", "JOBS"),
         {"HR", "SCOTT"}, {"HR.JOBS", "SCOTT.DEPT", "SCOTT.EMP"}},
        {"quoted mixed case and blanks kept, sorted without regard to case",
         Table("Scott", "my Table") + Table("scott", "Alpha") + Table("ABC", "x.y"),
         {"ABC", "Scott"}, {"ABC.x.y", "scott.Alpha", "Scott.my Table"}},
        {"duplicates in another case once", Table("SCOTT", "EMP") + Table("scott", "emp") + Table("SCOTT", "Emp"),
         {"SCOTT"}, {"SCOTT.EMP"}},
        {"server lines ended by CR LF", "-- CONNECT SYSTEM\r\nCREATE TABLE \"S\".\"T\" \r\n   (\"A\" NUMBER)\r\n", {"S"}, {"S.T"}},
        {"a name without a schema lists no user", "CREATE TABLE \"T\" \n", {}, {"T"}},
        {"other shapes name nothing",
         "CREATE TABLE S.T (A NUMBER)\nCREATE TABLE \"S\".\"T\"(A NUMBER)\n  CREATE TABLE \"S\".\"U\" \n"
         "CREATE TABLE \"S\".\"\" \nCREATE TABLE \"S\n-- CREATE TABLE \"S\".\"V\" \nCREATE GLOBAL TEMPORARY TABLE \"S\".\"W\" \n"
         "CREATE TABLE \"S\".\"X\"",
         {}, {}},
        {"legacy code page names", "CREATE TABLE \"" + zq::AnsiEncode("用户") + "\".\"" + zq::AnsiEncode("表一") + "\" \n",
         {"用户"}, {"用户.表一"}},
    };
    for (const Case& c : cases)
        for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(13), qsizetype(14), qsizetype(32768)}) {
            // Pieces of one byte split at every possible point. The text CREATE TABLE with its
            // opening quote is 14 bytes long, so 13 and 14 cut just before and just after that
            // quote. The largest size takes each case in one piece.
            const TSqlFileContent found = Scan(c.bytes, piece);
            EXPECT_EQ(found.Users, c.users) << c.what << " in pieces of " << piece;
            EXPECT_EQ(found.Tables, c.tables) << c.what << " in pieces of " << piece;
        }
}

TEST(SqlFileScan, MarkersAndNamesAcrossTheReadsOfAFile)
{
    // Statements placed so that a read ends 0 to 39 bytes after each one's line start: in the
    // marker, in the name or just after it.
    QByteArray bytes = kHead;
    QStringList expected;
    for (int i = 0; i < 40; ++i) {
        // The next multiple of 32768 above the present size, which is where a read of the file
        // ends.
        const qsizetype next = (bytes.size() / 32768 + 1) * 32768;
        // The filler line ends i bytes before that point, so the statement starts there and the
        // read ends i bytes into it. With i = 14 the read stops right after the opening quote of
        // the schema.
        bytes += QByteArray(next - bytes.size() - i - 1, '-') + "\n";
        const QByteArray name = "T" + QByteArray::number(i);
        bytes += "CREATE TABLE \"S\".\"" + name + "\" \n  (\"A\" NUMBER);\n";
        expected << "S." + QString::fromLatin1(name);
    }
    // The expected names need the order the scanner gives, in which they are not sorted by number.
    SortNames(expected);
    QTemporaryDir dir;
    const QString path = dir.path() + "/EXPDAT.SQL";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const TSqlFileContent found = ScanProbeSqlFile(path, {});
    EXPECT_TRUE(found.Complete);
    EXPECT_EQ(found.Users, QStringList{"S"});
    EXPECT_EQ(found.Tables, expected);
    // A stop after the first read keeps what that read found.
    const TSqlFileContent stopped = ScanProbeSqlFile(path, [] { return true; });
    EXPECT_FALSE(stopped.Complete);
    EXPECT_LT(stopped.Tables.size(), expected.size());
    // A missing file has to raise an error, because an empty result would look like a dump without
    // tables.
    EXPECT_THROW(ScanProbeSqlFile(dir.path() + "/MISSING.SQL", {}), EzqError);
}

} // namespace
