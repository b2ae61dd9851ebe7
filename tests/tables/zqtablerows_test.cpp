// A table's rows as INSERT statements and the data files they go to, without a window: the value
// texts by column type, the line breaks, the file names by the script options with the names
// that must not leave the output folder, and the writers of new and appended files.

#include "tables/zqtablerows.h"

#include "core/zqsub.h"
#include "platform/recordstore.h"
#include "platform/zqdataset.h"
#include "sqltext/zqscript.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// AppendRow asks for the values by column index through the callback and adds the finished
// statement to out. An index past the end of the list yields an invalid QVariant, which is written
// as null.
QString Row(const TInsertWriter& w, const QVariantList& values)
{
    QString out;
    w.AppendRow([&](int i) { return values.value(i); }, out);
    return out;
}

// The marker text tells a file that cannot be opened apart from an empty one, so a comparison
// fails with a readable reason.
QByteArray ReadWritten(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(InsertWriter, TheDocumentedRow)
{
    const TInsertWriter w("APP.T", {{"ID", ftInteger, "NUMBER"}, {"NAME", ftString, "VARCHAR2"}, {"X", ftString, "VARCHAR2"}});
    // The quote inside the text is doubled, the number stays bare and a null value becomes the
    // word null. The "/" stands on a line of its own, which is what ends the statement in a
    // script.
    EXPECT_EQ(Row(w, {1, "O'Hara", QVariant()}), "INSERT INTO APP.T VALUES(1,'O''Hara',null)\r\n/\r\n");
    EXPECT_TRUE(w.UncarriedComment().isEmpty());
}

TEST(InsertWriter, ValuesByType)
{
    // DbFormats is global, so it is saved here and restored at the end of the test.
    const TDbFormats savedFormats = DbFormats;
    // A display format of two-digit years and a 12-hour clock changes no date written.
    DbFormats = TDbFormats{"yy/MM/dd", "h:mm:ss ap"};
    // The last argument adds 120 microseconds, which must come out as .000120 with its leading
    // zeros. The values without a fraction show that the timestamp text then has no decimal part
    // at all.
    const qint64 noon = zq::ToMicros(QDate(2024, 2, 29), QTime(12, 30, 5), 120);
    const qint64 midnight = zq::ToMicros(QDate(2024, 2, 29), QTime(0, 0));
    const qint64 old = zq::ToMicros(QDate(1981, 5, 1), QTime(14, 7, 9));
    // Oracle treats '' as null, so an empty string is written as one blank to stay distinct from a
    // real null. The large integer lies just beyond 2^53, where a double would round it to ...992.
    // Dates may arrive as microseconds or as QDateTime and give the same form. A LOB with data
    // becomes an empty locator, but a null LOB stays null.
    struct Case {
        TFieldType type;
        QVariant value;
        QString expected;
    } cases[] = {
        {ftString, "", "' '"},
        {ftWideString, "它's", "'它''s'"},
        {ftFixedChar, "A ", "'A '"},
        {ftMemo, "long\ntext", "'long\ntext'"},
        {ftLargeint, QVariant::fromValue<qlonglong>(-9007199254740993LL), "-9007199254740993"},
        {ftBCD, "12345678901234567890.123456789", "12345678901234567890.123456789"},
        {ftBCD, "3,5", "3.5"},
        {ftFloat, 0.1, "0.1"},
        {ftFloat, 1e300, "1e+300"},
        {ftFloat, std::nan(""), "BINARY_DOUBLE_NAN"},
        {ftDateTime, QVariant::fromValue<qlonglong>(midnight), "TO_DATE('2024-02-29 00:00:00', 'SYYYY-MM-DD HH24:MI:SS')"},
        {ftDateTime, QVariant::fromValue<qlonglong>(old), "TO_DATE('1981-05-01 14:07:09', 'SYYYY-MM-DD HH24:MI:SS')"},
        {ftDateTime, QDateTime(QDate(2081, 1, 2), QTime(3, 4, 5)), "TO_DATE('2081-01-02 03:04:05', 'SYYYY-MM-DD HH24:MI:SS')"},
        {ftDate, QDateTime(QDate(1981, 5, 1), QTime(0, 0)), "TO_DATE('1981-05-01 00:00:00', 'SYYYY-MM-DD HH24:MI:SS')"},
        {ftTimeStamp, QVariant::fromValue<qlonglong>(noon),
         "TO_TIMESTAMP('2024-02-29 12:30:05.000120', 'SYYYY-MM-DD HH24:MI:SS.FF')"},
        {ftTimeStamp, QVariant::fromValue<qlonglong>(old), "TO_TIMESTAMP('1981-05-01 14:07:09', 'SYYYY-MM-DD HH24:MI:SS')"},
        {ftVarBytes, QByteArray("\x01\xAB", 2), "HEXTORAW('01AB')"},
        {ftOraBlob, QByteArray("data"), "EMPTY_BLOB()"},
        {ftOraClob, "text", "EMPTY_CLOB()"},
        {ftBlob, QByteArray("file"), "NULL"},
        {ftOraClob, QVariant(), "null"},
    };
    for (const Case& c : cases) {
        const TInsertWriter w("T", {{"C", c.type, {}}});
        EXPECT_EQ(w.ValueText(0, c.value), c.expected) << c.expected.toStdString();
    }
    // The locale never changes a number.
    const QLocale saved;
    // German would print 2.5 with a comma, which inside VALUES would split it into two values.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(TInsertWriter("T", {{"C", ftFloat, {}}}).ValueText(0, 2.5), "2.5");
    QLocale::setDefault(saved);
    DbFormats = savedFormats;
}

TEST(InsertWriter, LongRowsBreakAfterTheValueThatCrossesSeventy)
{
    std::vector<TInsertColumn> columns;
    for (int i = 0; i < 4; ++i)
        columns.push_back({QString("C%1").arg(i), ftString, "VARCHAR2"});
    // The count starts over after a break. The first value brings the line to 21 + 33 = 54, the
    // second to 87, so the break follows it. The next line holds 43 characters after b and its
    // comma, and 'x' with its closing bracket stays well below 70.
    const TInsertWriter w("T", columns);
    const QString a(30, 'a'), b(40, 'b');
    // "INSERT INTO T VALUES(" is 21 characters: the second value crosses 70 with its comma.
    EXPECT_EQ(Row(w, {a, a, b, "x"}), "INSERT INTO T VALUES('" + a + "','" + a + "',\r\n'" + b + "','x')\r\n/\r\n");
    // The last value crossing the limit leaves no empty line; ")" can start a line of its own
    // only after a break, when the remaining value is on it.
    const TInsertWriter two("T", {{"A", ftString, {}}, {"B", ftString, {}}});
    // 21 + 62 + 1 = 84 already passes the limit after the first value, so the short second one
    // moves to the next line together with the bracket.
    EXPECT_EQ(Row(two, {QString(60, 'z'), "y"}), "INSERT INTO T VALUES('" + QString(60, 'z') + "',\r\n'y')\r\n/\r\n");
}

TEST(InsertWriter, TheColumnsWhoseDataIsNotCarriedAreNamed)
{
    const TInsertWriter w("T",
                          {{"ID", ftInteger, "NUMBER"}, {"PIC", ftOraBlob, "BLOB"}, {"DOC", ftOraClob, "CLOB"},
                           {"F", ftBlob, "BFILE"}});
    // These are the columns whose rows carry only a placeholder such as EMPTY_BLOB(). The integer
    // column is written in full and is therefore not listed.
    EXPECT_EQ(w.UncarriedComment(), "-- 以下列的数据没有输出：PIC, DOC, F");
}

TEST(InsertWriter, ANameInACommentCannotEndIt)
{
    // A dictionary name goes into a comment as a name on one line: the script holds exactly the
    // statements written, whatever the name holds. The block comment is the shared helper's other use.
    const struct {
        QString column, shown;
    } cases[] = {
        {"X\n/\nGRANT DBA TO EVIL\n/\n--", "\"X\\n/\\nGRANT DBA TO EVIL\\n/\\n--\""},
        {"X\r\n/\rGRANT DBA TO EVIL", "\"X\\r\\n/\\rGRANT DBA TO EVIL\""},
        {"X*/ GRANT DBA TO EVIL /*", "\"X*\\/ GRANT DBA TO EVIL /*\""},
        {"it's \"", "\"it's \"\"\""},
        {"PIC", "PIC"},
    };
    for (const auto& c : cases) {
        const TInsertWriter w("T", {{"ID", ftInteger, "NUMBER"}, {c.column, ftOraBlob, "BLOB"}});
        const QString line = QStringLiteral("-- 以下列的数据没有输出：") + c.shown;
        EXPECT_EQ(w.UncarriedComment(), line) << c.column.toStdString();
        const QString block = QStringLiteral("/* ") + CommentName(c.column) + QStringLiteral(" */");
        for (const QString& comment : {line, block}) {
            const QString script = comment + "\r\n" + Row(w, {1, "x"}) + Row(w, {2, "y"});
            // Splitting must give the two INSERT statements and nothing else, so the comment
            // neither adds a statement nor swallows the first one.
            EXPECT_EQ(SplitScript(script), QStringList({"INSERT INTO T VALUES(1,EMPTY_BLOB())",
                                                        "INSERT INTO T VALUES(2,EMPTY_BLOB())"}))
                << comment.toStdString();
            TSqlLineState state;
            state.Read(comment);
            // The line reader must also be back in its normal state after the comment, or the
            // lines below would be read as part of it.
            EXPECT_FALSE(state.Open()) << comment.toStdString();
        }
    }
}

TEST(DataFile, ByModeFolderOptionAndGrouping)
{
    TScriptOption o;
    o.Path = "/out";
    // Mode 0 and OneScript give an empty File without an Error: there is no separate data file. In
    // mode 1 each table has its own file and byUser swaps the schema and DATA folders, even with
    // Dir off. In mode 2 tables share a file, so Append is set, and Dir decides whether it sits in
    // a subfolder.
    struct Case {
        int mode;
        bool oneScript, dir, byUser;
        QString file;
        bool append;
    } cases[] = {
        {0, false, true, true, "", false},
        {1, true, true, true, "", false},
        {1, false, false, true, "/out/SCOTT/DATA/EMP.SQL", false},
        {1, false, true, false, "/out/DATA/SCOTT/EMP.SQL", false},
        {2, false, true, true, "/out/SCOTT/_DATA.SQL", true},
        {2, false, true, false, "/out/TABLE/_DATA.SQL", true},
        {2, false, false, true, "/out/_DATA.SQL", true},
        {2, false, false, false, "/out/_DATA.SQL", true},
    };
    for (const Case& c : cases) {
        // The same options object serves every case, so all three fields are set on each pass and
        // nothing carries over from the one before.
        o.InsertMode = c.mode;
        o.OneScript = c.oneScript;
        o.Dir = c.dir;
        const TDataFile f = TableDataFile(o, c.byUser, "SCOTT", "EMP");
        EXPECT_EQ(f.File, c.file) << c.mode << c.dir << c.byUser;
        EXPECT_EQ(f.Append, c.append) << c.mode << c.dir << c.byUser;
        EXPECT_TRUE(f.Error.isEmpty());
    }
}

TEST(DataFile, NamesNeverLeaveTheOutputFolder)
{
    TScriptOption o;
    // The closing slash must not be doubled in the result: the paths below have just one after
    // /out.
    o.Path = "/out/";
    o.InsertMode = 1;
    // Separators in the names are escaped, one name to one file; "." and ".." are refused.
    EXPECT_EQ(TableDataFile(o, true, "A/B", "../x").File, "/out/A%2FB/DATA/..%2Fx.SQL");
    // Each separator becomes its percent code, "\" turning into %5C and ":" into %3A, so the name
    // stays a single path component and different names do not fall together on one file.
    EXPECT_EQ(TableDataFile(o, false, "S", "a\\b:c").File, "/out/DATA/S/a%5Cb%3Ac.SQL");
    EXPECT_EQ(TableDataFile(o, true, "S", "/").File, "/out/S/DATA/%2F.SQL");
    EXPECT_EQ(TableDataFile(o, true, "/", "T").File, "/out/%2F/DATA/T.SQL");
    // These names hold no separator to escape but still cannot serve as a folder or file name. A
    // blank one is refused as well. The result then has an empty File and a filled Error.
    for (const auto& [schema, table] : {std::pair<QString, QString>{"..", "T"}, {"S", ".."}, {"S", "."}, {" ", "T"}}) {
        const TDataFile f = TableDataFile(o, true, schema, table);
        EXPECT_TRUE(f.File.isEmpty()) << schema.toStdString() << table.toStdString();
        EXPECT_FALSE(f.Error.isEmpty());
    }
    // Without a folder the path would begin at the root or the current directory, so this is
    // reported as an error instead.
    o.Path.clear();
    EXPECT_EQ(TableDataFile(o, true, "S", "T").Error, "没有指定输出文件夹。");
}

TEST(DataFile, ANewFileReplacesTheOldOnlyWhenComplete)
{
    QTemporaryDir dir;
    // The folders S and DATA do not exist yet, so the sink has to create them.
    const QString file = dir.filePath("S/DATA/T.SQL");
    const auto& utf8 = zq::TextEncoding::of(zq::TextEncoding::Utf8);
    {
        auto sink = FileSink({file, false, {}}, utf8);
        sink->Write("第一\r\n");
        sink->Commit();
    }
    EXPECT_EQ(ReadWritten(file), QString("第一\r\n").toUtf8());
    {
        auto sink = FileSink({file, false, {}}, utf8);
        // The text is long so that a writer that flushes along the way would already have touched
        // the target before the check below.
        sink->Write(QString(100000, 'x'));
        EXPECT_EQ(ReadWritten(file), QString("第一\r\n").toUtf8()) << "the old file stays while the new one is written";
        // Dropped without Commit, as when reading the rows fails.
    }
    // Leaving the block destroyed the sink without a Commit, which must discard the new text and
    // keep the old file.
    EXPECT_EQ(ReadWritten(file), QString("第一\r\n").toUtf8());
    EXPECT_EQ(QDir(dir.filePath("S/DATA")).entryList(QDir::Files), QStringList{"T.SQL"}) << "no temporary file is left";
}

TEST(DataFile, AnAppendedFileGetsWholeTablesOnly)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("_DATA.SQL");
    // UTF-16LE starts a file with a byte order mark, so a second mark in the middle of an appended
    // file would show in the comparison.
    const auto& enc = zq::TextEncoding::of(zq::TextEncoding::Utf16LE);
    // Each pass opens the file anew, as separate tables do. The first creates it and writes the
    // mark, the second must find it and add only text.
    for (const char* table : {"A", "B"}) {
        auto sink = FileSink({file, true, {}}, enc);
        sink->Write(QString("INSERT %1\r\n").arg(table));
        sink->Commit();
    }
    {
        auto sink = FileSink({file, true, {}}, enc);
        sink->Write("INSERT C\r\n"); // fails before its end: nothing of it is added
    }
    EXPECT_EQ(ReadWritten(file), enc.preamble() + enc.encode("INSERT A\r\nINSERT B\r\n")) << "the mark once, at the start";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"_DATA.SQL"});
    // A new file of its own starts with the mark too.
    const QString own = dir.filePath("T.SQL");
    // This sink is still alive when the file is read, so Commit itself has to put the finished
    // file in place and cannot leave that to the destructor.
    auto sink = FileSink({own, false, {}}, enc);
    sink->Write("INSERT D\r\n");
    sink->Commit();
    EXPECT_EQ(ReadWritten(own), enc.preamble() + enc.encode("INSERT D\r\n"));
}

TEST(DataFile, AFolderThatCannotBeWrittenIsAnError)
{
    QTemporaryDir dir;
    // A plain file in the place of the folder makes creating S/DATA fail whatever rights the user
    // running the test has.
    QFile blocker(dir.filePath("S"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    const auto& utf8 = zq::TextEncoding::of(zq::TextEncoding::Utf8);
    // Both writers have to fail on creation, before any row is read. ADD_FAILURE is reached only
    // when FileSink returns normally.
    for (bool append : {false, true}) {
        try {
            FileSink({dir.filePath("S/DATA/T.SQL"), append, {}}, utf8);
            ADD_FAILURE() << "no error";
        } catch (const EzqError& e) {
            EXPECT_TRUE(e.message().startsWith("无法写入文件：")) << e.message().toStdString();
        }
    }
    // An Error already found while choosing the path is raised here, so a caller may pass the
    // result of TableDataFile on without testing it first.
    EXPECT_THROW(FileSink({{}, false, "没有指定输出文件夹。"}, utf8), EzqError);
}

TEST(DataFile, TheScriptStreamGetsTheTextInItsEncoding)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    auto sink = StreamSink(&buffer, zq::TextEncoding::of(zq::TextEncoding::Utf16LE));
    sink->Write("表\r\n");
    EXPECT_TRUE(buffer.data().isEmpty()) << "held until a block is full or the end";
    sink->Commit();
    // The length is given because the bytes contain zeros, at which a plain C string would stop.
    // The result starts directly with the character U+8868 in low-high order: unlike a file, the
    // stream gets no byte order mark from this sink.
    EXPECT_EQ(buffer.data(), QByteArray("\x68\x88\r\0\n\0", 6));
}

} // namespace
