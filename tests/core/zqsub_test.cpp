/*
 * Checks the shared helpers by comparing their results with tables of exact expected values:
 * quoting, file names, text and number conversion, type codes, folders, the Escape key, error
 * dialogs and control fonts. Where a table cannot cover the range of inputs, a second
 * implementation or a round trip supplies the expected value. Several helpers read process-wide
 * state such as zqOption, ScriptOption or the main window's editor settings, so a test sets that
 * state before the call, and the option tests put it back to false. The file tests create their
 * files below the folder zqtest::TestDir() returns.
 */
#include "main/fmain.h"
#include "core/zqoption.h"
#include "app/zqapplication.h"
#include "core/zqsub.h"
#include "app/zqdialogs.h"
#include "controls/zqgrid.h"
#include "controls/zqmemo.h"
#include "support/dialogresponder.h"
#include "support/zqtest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSet>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>

// A name already in quotes passes through only if the quotes enclose one whole name. "X" PURGE
// does not qualify, so it is taken as raw text: its quotes are doubled and the whole is wrapped.
// "A(B)" is wrapped again too, although its quotes do enclose everything.
TEST(QuoteName, QuotesEveryNameThatIsNotAPlainUpperCaseIdentifier)
{
    struct Case {
        const char* name;
        bool useLower;
        const char* quoted;
    } cases[] = {
        {"EMP", false, "EMP"},
        {"EMP_1$#", false, "EMP_1$#"},
        {"Emp", false, "\"Emp\""},
        {"EMP-1", false, "\"EMP-1\""},
        {" EMP", false, "\" EMP\""},
        {"MY TABLE", false, "\"MY TABLE\""},
        {"EMP PURGE", false, "\"EMP PURGE\""},
        {"1EMP", false, "\"1EMP\""},
        {"EMP\"X", false, "\"EMP\"\"X\""},
        {"EMP", true, "\"EMP\""},
        {"\"Emp\"", false, "\"Emp\""},
        {"\"A(B)\"", false, "\"\"\"A(B)\"\"\""},
        // A leading quote counts only when it quotes the whole name.
        {"\"a\"\"b\"", false, "\"a\"\"b\""},
        {"\"X\" PURGE", false, "\"\"\"X\"\" PURGE\""},
        {"\"X\"\"", false, "\"\"\"X\"\"\"\"\""},
        {"\"X", false, "\"\"\"X\""},
        {"\"", false, "\"\"\"\""},
        {"\"A\".\"B\"", false, "\"\"\"A\"\".\"\"B\"\"\""},
        // Reserved words are quoted; other keywords are names.
        {"TABLE", false, "\"TABLE\""},
        {"SELECT", false, "\"SELECT\""},
        {"NAME", false, "NAME"},
        {"表", false, "\"表\""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        zqOption.UseLowerName = c.useLower;
        EXPECT_EQ(QuoteName(QString::fromUtf8(c.name)), QString::fromUtf8(c.quoted)) << c.name;
    }
    // The last row already leaves this false; the reset keeps later tests independent of the order
    // of the rows.
    zqOption.UseLowerName = false;
}

// Names become file names one to one: no two names share a file, and names without what a file
// name may not hold keep their file names.
TEST(SafeFileName, IsOneToOneAndKeepsPlainNames)
{
    // A percent sign is escaped only where two hex digits follow it. So A%2FB becomes A%252FB and
    // cannot meet A/B, which becomes A%2FB, while 100% and A%2 stay as they are. Of a name made of
    // dots alone, the first dot is escaped.
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"SCOTT.EMP", "SCOTT.EMP"},
        {"名称 x_1$#", "名称 x_1$#"},
        {"100%", "100%"},
        {"A%B", "A%B"},
        {"A/B", "A%2FB"},
        {"AB", "AB"},
        {"A:B", "A%3AB"},
        {"\"AB\"", "%22AB%22"},
        {"a/b*c?d\\e<f>g|h\"i", "a%2Fb%2Ac%3Fd%5Ce%3Cf%3Eg%7Ch%22i"},
        {"A%2FB", "A%252FB"},
        {"A%2", "A%2"},
        {"%%2F", "%%252F"},
        {"A\tB\n", "A%09B%0A"},
        {".", "%2E"},
        {"..", "%2E."},
        {"...", "%2E.."},
        {"a..b", "a..b"},
        {"_..", "_.."},
        {"", ""},
    };
    QSet<QString> files;
    for (const auto& c : cases) {
        const QString file = SafeFileName(QString::fromUtf8(c.name));
        EXPECT_EQ(file, QString::fromUtf8(c.file)) << c.name;
        EXPECT_FALSE(files.contains(file)) << c.name;
        files.insert(file);
        // A separator would put the file in another folder, and . or .. would name a folder
        // instead of a file.
        EXPECT_FALSE(file.contains(u'/') || file.contains(u'\\') || file == u"." || file == u"..") << c.name;
    }
}

TEST(TextHelpers, BehaveAsTheirTablesSay)
{
    EXPECT_EQ(UnquoteName("\"a\"\"b\"rest"), "a\"b");
    EXPECT_EQ(UnquoteName("abc"), "abc");
    EXPECT_EQ(QuoteSingle("it's"), "'it''s'");
    EXPECT_EQ(TrimBlanks("\t\r\n x \f\n"), "x \f");
    EXPECT_EQ(TrimBlanks("\fx "), "\fx");
    // Wide characters count two: 1 + 1 + 2 = 4. The half-width katakana below counts one.
    EXPECT_EQ(ByteWidth("ab中"), 4);
    EXPECT_EQ(ByteWidth("ｱ"), 1);
    // The hex shows the UTF-16LE bytes, so A is 41 00. The second argument is a length in bytes: 4
    // pads with zeros, 1 cuts after the first byte, and -1 takes the text as long as it is.
    EXPECT_EQ(StrToHex("A", 4), "41000000");
    EXPECT_EQ(StrToHex("A", 1), "41");
    EXPECT_EQ(StrToHex("AB", -1), "41004200");
    // Positions count from 1 and both ends are included. PosFrom below counts the same way:
    // starting at 3 it passes over the b at 2 and finds the one at 5, and 0 means not found.
    EXPECT_EQ(CopyRange("abcdef", 2, 4), "bcd");
    EXPECT_EQ(PosFrom("b", "abcab", 3), 5);
    EXPECT_EQ(PosFrom("b", "abcab", 9), 0);
    EXPECT_TRUE(InStrList("B", {"A", "B"}));
    EXPECT_FALSE(InStrList("b", {"A", "B"}));
    EXPECT_TRUE(InStrListEx("xxBxx", {"A", "B"}, false));
    EXPECT_EQ(VarToIntDef(QVariant(), 5), 5);
    EXPECT_EQ(VarToIntDef(QVariant("12"), 5), 12);
    EXPECT_EQ(VarToIntDef(QVariant("x"), 5), 5);
    EXPECT_DOUBLE_EQ(VarToFloatDef(QVariant("x"), 1.5), 1.5);
}

namespace {

// The general number form as it was built before with string operations: the buffer-built one
// must give the same text for every value.
QString FloatToStrByStrings(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    // One digit before the point and 14 after make 15 significant digits. Rounding happens here,
    // so a carry is already in the exponent when the form is chosen below. NaN and infinity have
    // no such form; callers must pass finite values.
    const QString e = QString::number(std::fabs(value), 'e', 14);
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    const int exponent = e.mid(ePos + 1).toInt();
    QString digits = e.left(ePos);
    digits.remove(QLatin1Char('.'));
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    QString out;
    // 1e-5 has exponent -5 and becomes 1E-5, while 0.0001 has -4 and stays a plain decimal. At the
    // upper end, 15 digits before the point still print in full and a sixteenth switches to E.
    if (exponent >= 15 || exponent < -4) {
        out = digits.left(1);
        if (digits.size() > 1)
            out += QLatin1Char('.') + digits.mid(1);
        out += QLatin1Char('E') + QString::number(exponent);
    } else if (exponent >= 0) {
        // Padding restores the zeros stripped above: 100 leaves the digit 1 with exponent 2, which
        // is filled up to 100.
        out = digits.left(exponent + 1).leftJustified(exponent + 1, QLatin1Char('0'));
        if (digits.size() > exponent + 1)
            out += QLatin1Char('.') + digits.mid(exponent + 1);
    } else {
        out = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    }
    return value < 0 ? QLatin1Char('-') + out : out;
}

TEST(FloatToStr, FifteenDigitsInTheGeneralForm)
{
    const std::pair<double, const char*> cases[] = {
        {0, "0"}, {1, "1"}, {-2.5, "-2.5"}, {0.1, "0.1"}, {1e-5, "1E-5"}, {0.0001, "0.0001"},
        {123456789012345.0, "123456789012345"}, {1234567890123456.0, "1.23456789012346E15"},
        {1000000000000005.0, "1.00000000000001E15"}, {1.0 / 3, "0.333333333333333"},
        {-1e300, "-1E300"}, {5e-324, "4.94065645841247E-324"}, {100, "100"}, {0.5, "0.5"},
        {std::nan(""), "NAN"}, {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FloatToStr(value), QString::fromLatin1(text)) << text;
    // The fixed seed makes each run test the same values, so a failure can be repeated.
    quint64 seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        double value;
        std::memcpy(&value, &seed, sizeof value);
        if (!std::isfinite(value))
            continue;
        // Odd rounds use the raw bit pattern, which spreads over the whole exponent range. Even
        // rounds take the top 53 bits as a fraction from 0 up to 1 and scale it by a power of two
        // from -60 to 59, for more ordinary magnitudes.
        const double scaled = i % 2 ? value : std::ldexp(double(seed >> 11) / 9007199254740992.0, int(seed % 120) - 60);
        ASSERT_EQ(FloatToStr(scaled), FloatToStrByStrings(scaled)) << scaled;
        // Decimals of up to 17 digits: the short ones take the shortest text, the others the
        // rounding, and both must give the rounding's digits.
        const QString decimal = QStringLiteral("%1e%2").arg(seed % 100000000000000000ull >> (seed % 40)).arg(int(seed % 661) - 330);
        // The exponent runs from -330 to 330, so some decimals overflow to infinity and are left
        // out by the check below.
        const double parsed = decimal.toDouble();
        if (std::isfinite(parsed)) {
            ASSERT_EQ(FloatToStr(parsed), FloatToStrByStrings(parsed)) << decimal.toStdString();
        }
    }
}

TEST(ObjTypeCode, ConvertsBothWays)
{
    EXPECT_EQ(ObjTypeCode("package body"), 54);
    EXPECT_EQ(ObjTypeCode("USER"), 2);
    EXPECT_EQ(ObjTypeCode("JOB"), -1);
    // Code 3 is also called USER, but the name converts to 2. Such a code cannot survive the round
    // trip, which is why the loop below lists its codes; 71 is left out because it has no name.
    EXPECT_EQ(ObjTypeName(3), "USER");
    EXPECT_EQ(ObjTypeName(97), "");
    EXPECT_EQ(ObjTypeName(71), "");
    for (int code : {45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67,
                     68, 69, 70, 72, 73, 74})
        EXPECT_EQ(ObjTypeCode(ObjTypeName(code)), code);
}

TEST(Files, UniqueFileNameNeverHandsOutAnExistingName)
{
    const QString dir = zqtest::TestDir() + "/u/";
    QDir().mkpath(dir);
    EXPECT_EQ(UniqueFileName(dir + "a.sql"), dir + "a.sql");
    auto touch = [](const QString& f) { QFile(f).open(QIODevice::WriteOnly); };
    touch(dir + "a.sql");
    touch(dir + "a01.sql");
    EXPECT_EQ(UniqueFileName(dir + "a.sql"), dir + "a02.sql");
    // With 01 to 99 taken, the number grows to three digits instead of running out.
    for (int i = 2; i <= 99; ++i)
        touch(dir + QString("a%1.sql").arg(i, 2, 10, QChar('0')));
    EXPECT_EQ(UniqueFileName(dir + "a.sql"), dir + "a100.sql");
    touch(dir + "noext");
    EXPECT_EQ(UniqueFileName(dir + "noext"), dir + "noext01");
}

TEST(Files, AddBackslashGivesExistingFoldersWithASlash)
{
    EXPECT_EQ(AddBackslash(zqtest::TestDir()), QFileInfo(zqtest::TestDir()).absoluteFilePath() + "/");
    // A folder that does not exist gives an empty string, not the path with a slash.
    EXPECT_EQ(AddBackslash(zqtest::TestDir() + "/missing"), "");
    EXPECT_EQ(AddBackslash(""), "");
}

TEST(ProcessFolders, EndWithASlashAndKeepTheDataFolderPrivate)
{
    for (const QString& f : {ProgramFolder, DocumentsFolder, DataFolder})
        EXPECT_TRUE(f.endsWith('/')) << f.toStdString();
    EXPECT_EQ(DataFolder, zqtest::TestDir() + "/data/");
    EXPECT_EQ(DocumentsFolder, zqtest::TestDir() + "/documents/");
    EXPECT_EQ(QFileInfo(DataFolder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
}

TEST(EscPressed, SeesAnEscapeSentToTheActiveWindowOnce)
{
    QWidget w;
    w.show();
    QApplication::setActiveWindow(&w);
    // Activation is asynchronous, and the keys posted below are meant for the active window, so
    // the test stops here if the window does not become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_FALSE(EscPressed());

    // The event queue takes ownership of a posted event, so it must be on the heap and is not
    // deleted here.
    QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
    EXPECT_FALSE(EscPressed()) << "other keys do not stop a loop";
    QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_TRUE(EscPressed());
    EXPECT_FALSE(EscPressed()) << "one press stops one loop";
}

TEST(SilentAbort, EndsTheActionWithoutAMessageWhileOtherErrorsAreShown)
{
    DialogResponder r;
    bool after = false;
    Guarded([&] {
        Abort();
        after = true;
    });
    EXPECT_FALSE(after);
    EXPECT_EQ(r.Count(), 0);

    // The answer is queued first because Guarded shows the message while it runs.
    r.Answer(IDOK);
    Guarded([] { throw EzqError("ORA-00942: 表或视图不存在"); });
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).caption, kAppTitle);
    EXPECT_EQ(r.Asked(0).text, "ORA-00942: 表或视图不存在");
    EXPECT_TRUE(r.Asked(0).flags & MB_ICONERROR);
}

TEST(RemoveEmptyLines, DropsOnlyExactlyEmptyLinesWhenTheScriptOptionAsks)
{
    const QStringList script{"", "CREATE TABLE T (", "", "  ", "  A NUMBER)", "/", "", ""};
    for (bool nullLine : {false, true}) {
        ScriptOption.NullLine = nullLine;
        QStringList lines = script;
        RemoveEmptyLines(lines);
        EXPECT_EQ(lines, nullLine ? QStringList({"CREATE TABLE T (", "  ", "  A NUMBER)", "/"}) : script);
    }
    // The loop ends with the option on, so without this reset later tests would lose their empty
    // lines.
    ScriptOption.NullLine = false;
}

TEST(ApplyControlFont, EditorsTakeTheMainWindowsSettingsAndGridsTheAccessMode)
{
    TfrmMain main;
    main.prpEditor.FontSize = 17;
    main.prpEditor.TabSpaceCount = 3;
    main.prpEditor.ReserveWordList = QStringList({"SELECT", "FROM"});

    TzqMemo plain;
    // Set before the call, so that the check below can show that applying the settings leaves it
    // alone.
    plain.setReadOnly(true);
    ApplyControlFont(&plain);
    EXPECT_EQ(plain.Prop().FontSize, 17);
    EXPECT_EQ(plain.tabWidth(), 3);
    EXPECT_EQ(plain.Fountain()->ReserveWordList(), QStringList({"SELECT", "FROM"}));
    EXPECT_TRUE(plain.isReadOnly()) << "the read-only state is the editor's own";
    EXPECT_EQ(plain.MacroList(), &SharedMacroList());
    EXPECT_EQ(plain.PopupMenu, main.popEditor);
    // Rules out that the comparison above held merely because both menus were null.
    ASSERT_NE(main.popEditor, nullptr);

    TzqStringGrid grid;
    ApplyControlFont(&grid);
    EXPECT_EQ(grid.GridMode(), geAccess);

    // A control that is neither editor nor grid keeps the font it had.
    QLineEdit edit;
    const QFont font = edit.font();
    ApplyControlFont(&edit);
    EXPECT_EQ(edit.font(), font);
}

} // namespace
