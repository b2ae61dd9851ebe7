// Every value of every parameter-file writer with a line break, a double quote, a backslash or a
// blank, a backslash byte before its closing quote, a character the file's code page lacks or
// digits other than ASCII: refused with a message that names its key, or written as one parameter
// with the value inside its quotes; and the stand-in programs, which read a parameter file as the
// real ones do.

#include "datamove/zqdpprm.h"
#include "datamove/zqexpprm.h"
#include "datamove/zqimpprm.h"
#include "datamove/zqloadprm.h"
#include "datamove/zqutilrun.h"

#include "core/zqoption.h"
#include "core/zqsub.h"
#include "platform/textcodec.h"
#include "support/oratools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The value "V" stands where the case puts the value under test.
struct Field {
    const char* what;
    QString key; // the key the refusal names
    // Decides which test values the field carries and which it must refuse, and whether its plain
    // value is "12" or "V".
    TParamQuoting quoting;
    // Builds the complete lines of one writer with the given text in this field. It throws
    // EzqError when the writer refuses the text.
    std::function<QStringList(const QString&)> lines;
};

// The file name is filled in so that the value under test is the only thing the writer can refuse.
TExpParams Exp(int mode)
{
    TExpParams p;
    p.Mode = mode;
    p.File = "EXPDAT.DMP";
    return p;
}

// Mapping and tables are filled for any mode, so a case changes just the one value it tests. None
// of the fixed names here contains a capital V, because the tests replace that letter throughout
// the lines.
TImpParams Imp(int mode)
{
    TImpParams p;
    p.Mode = mode;
    p.File = "EXPDAT.DMP";
    p.Mapping = {MappingLine("SCOTT", "BLAKE")};
    p.Tables = {"EMP"};
    return p;
}

// Serves both the export and the import structure, which share these field names. Both need a
// directory object as well as a file name.
template <class T>
T Dp(int mode)
{
    T p;
    p.Mode = mode;
    p.DirObj = "DUMP_DIR";
    p.File = "EXPDAT.DMP";
    return p;
}

TImpdpParams Impdp(int mode)
{
    TImpdpParams p = Dp<TImpdpParams>(mode);
    p.Mapping = {MappingLine("SCOTT", "BLAKE")};
    p.Tables = {"EMP"};
    return p;
}

TLoadParams Load()
{
    TLoadParams p;
    p.ControlFile = "EMP.CTL";
    return p;
}

// A value added to a writer needs a row here, since the refusal tests below see only what this
// table lists.
std::vector<Field> Fields()
{
    using Q = TParamQuoting;
    // The wrappers turn a setter into a function from value to lines. They capture by value
    // because the returned functions outlive this call, and they build new parameters on each
    // call, so no value carries over to the next.
    const auto exp = [](int mode, std::function<void(TExpParams&, const QString&)> set) {
        return [=](const QString& v) { TExpParams p = Exp(mode); set(p, v); return ExpParamLines(p); };
    };
    const auto imp = [](int mode, std::function<void(TImpParams&, const QString&)> set) {
        return [=](const QString& v) { TImpParams p = Imp(mode); set(p, v); return ImpParamLines(p); };
    };
    const auto expdp = [](int mode, std::function<void(TExpdpParams&, const QString&)> set) {
        return [=](const QString& v) { auto p = Dp<TExpdpParams>(mode); set(p, v); return ExpdpParamLines(p); };
    };
    const auto impdp = [](int mode, std::function<void(TImpdpParams&, const QString&)> set) {
        return [=](const QString& v) { TImpdpParams p = Impdp(mode); set(p, v); return ImpdpParamLines(p); };
    };
    const auto load = [](std::function<void(TLoadParams&, const QString&)> set) {
        return [=](const QString& v) { TLoadParams p = Load(); set(p, v); return LoadParamLines(p); };
    };
    // The key is the one whose line holds the value, which need not match the name of the field: a
    // directory object is refused under DUMPFILE, LOGFILE or SQLFILE because it is written as part
    // of that value. For impdp the mode decides as well: a source user is refused under SCHEMAS in
    // mode 1 and under REMAP_SCHEMA in mode 2.
    return {
        {"exp dump", "FILE", Q::File, exp(0, [](auto& p, auto& v) { p.File = v; })},
        {"exp log", "LOG", Q::File, exp(0, [](auto& p, auto& v) { p.Log = true; p.LogFile = v; })},
        {"exp user", "OWNER", Q::Name, exp(1, [](auto& p, auto& v) { p.Items = {"SCOTT", v}; })},
        {"exp table", "TABLES", Q::Name, exp(2, [](auto& p, auto& v) { p.Items = {"SCOTT." + v}; })},
        {"exp mixed-case table", "TABLES", Q::Name, exp(2, [](auto& p, auto& v) { p.Items = {"Scott." + v}; })},
        {"exp mixed-case owner", "TABLES", Q::Name, exp(2, [](auto& p, auto& v) { p.Items = {v + ".emp"}; })},
        {"exp tablespace", "TABLESPACES", Q::Name, exp(3, [](auto& p, auto& v) { p.Items = {v}; })},

        {"imp dump", "FILE", Q::File, imp(0, [](auto& p, auto& v) { p.File = v; })},
        {"imp log", "LOG", Q::File, imp(0, [](auto& p, auto& v) { p.Log = true; p.LogFile = v; })},
        {"imp index file", "INDEXFILE", Q::File, imp(0, [](auto& p, auto& v) { p.IndexFile = v; })},
        {"imp source user", "FROMUSER", Q::Name, imp(1, [](auto& p, auto& v) { p.Mapping = {MappingLine(v, "BLAKE")}; })},
        {"imp target user", "TOUSER", Q::Name, imp(1, [](auto& p, auto& v) { p.Mapping = {MappingLine("SCOTT", v)}; })},
        {"imp table", "TABLES", Q::Name, imp(2, [](auto& p, auto& v) { p.Tables = {"emp", v}; })},

        {"expdp dump", "DUMPFILE", Q::File, expdp(0, [](auto& p, auto& v) { p.File = v; })},
        {"expdp dump directory", "DUMPFILE", Q::File, expdp(0, [](auto& p, auto& v) { p.DirObj = v; })},
        {"expdp log", "LOGFILE", Q::File, expdp(0, [](auto& p, auto& v) { p.Log = true; p.LogDirObj = "LOG_DIR"; p.LogFile = v; })},
        {"expdp log directory", "LOGFILE", Q::File, expdp(0, [](auto& p, auto& v) { p.Log = true; p.LogDirObj = v; p.LogFile = "X.LOG"; })},
        {"expdp schema", "SCHEMAS", Q::Name, expdp(1, [](auto& p, auto& v) { p.Items = {v}; })},
        {"expdp table", "TABLES", Q::Name, expdp(2, [](auto& p, auto& v) { p.Items = {"Scott." + v}; })},
        {"expdp tablespace", "TABLESPACES", Q::Name, expdp(3, [](auto& p, auto& v) { p.Items = {v}; })},

        {"impdp dump", "DUMPFILE", Q::File, impdp(0, [](auto& p, auto& v) { p.File = v; })},
        {"impdp log", "LOGFILE", Q::File, impdp(0, [](auto& p, auto& v) { p.Log = true; p.LogFile = v; })},
        {"impdp SQL file", "SQLFILE", Q::File, impdp(0, [](auto& p, auto& v) { p.InfoDirObj = "DUMP_DIR"; p.IndexFile = v; })},
        {"impdp SQL file directory", "SQLFILE", Q::File, impdp(0, [](auto& p, auto& v) { p.InfoDirObj = v; p.IndexFile = "X.SQL"; })},
        {"impdp schema", "SCHEMAS", Q::Name, impdp(1, [](auto& p, auto& v) { p.Mapping = {MappingLine(v, "BLAKE")}; })},
        {"impdp remap source", "REMAP_SCHEMA", Q::Name, impdp(2, [](auto& p, auto& v) { p.Mapping = {MappingLine(v, "BLAKE")}; })},
        {"impdp remap target", "REMAP_SCHEMA", Q::Name, impdp(1, [](auto& p, auto& v) { p.Mapping = {MappingLine("SCOTT", v)}; })},
        {"impdp table", "TABLES", Q::Name, impdp(2, [](auto& p, auto& v) { p.Tables = {"Scott." + v}; })},

        {"probe dump", "DUMPFILE", Q::File, [](const QString& v) { return ProbeParamLines("DUMP_DIR", v); }},
        {"probe directory", "DUMPFILE", Q::File, [](const QString& v) { return ProbeParamLines(v, "X.DMP"); }},

        {"loader control", "CONTROL", Q::File, load([](auto& p, auto& v) { p.ControlFile = v; })},
        {"loader data", "DATA", Q::File, load([](auto& p, auto& v) { p.DataFile = v; })},
        {"loader log", "LOG", Q::File, load([](auto& p, auto& v) { p.LogFile = v; })},
        {"loader bad", "BAD", Q::File, load([](auto& p, auto& v) { p.BadFile = v; })},
        {"loader discard", "DISCARD", Q::File, load([](auto& p, auto& v) { p.DiscardFile = v; })},
        {"loader discard limit", "DISCARDMAX", Q::Number, load([](auto& p, auto& v) { p.Discard = v; })},
        {"loader skip", "SKIP", Q::Number, load([](auto& p, auto& v) { p.Skip = v; })},
        {"loader load", "LOAD", Q::Number, load([](auto& p, auto& v) { p.Load = v; })},
        {"loader errors", "ERRORS", Q::Number, load([](auto& p, auto& v) { p.Errors = v; })},
        {"loader rows", "ROWS", Q::Number, load([](auto& p, auto& v) { p.Rows = v; })},
        {"loader bind size", "BINDSIZE", Q::Number, load([](auto& p, auto& v) { p.BindSize = v; })},

        {"user ID", "USERID", Q::UserID, [](const QString& v) { return QStringList{UtilQuotedUserID("SCOTT/" + v + "@ORCL")}; }},
    };
}

// A writer may either refuse a value or write it as a single parameter. What it must not do is let
// a value end its quotes or its line and so add a parameter of its own.
TEST(ParamValues, EveryFieldOfEveryWriterRefusedOrOneParameter)
{
    using Q = TParamQuoting;
    struct Value {
        QString text;
        QList<Q> takenBy; // the quotings that carry it; the others refuse it
    };
    // Line breaks of any kind, the Unicode line separator and the tab are carried by no field. A
    // double quote is carried only by the user ID, which stands in single quotes. A backslash fits
    // a file name or the user ID but not an object name, and a blank fits everything except a
    // number.
    const Value values[] = {
        {"A\nLOG=/elsewhere/evil.log", {}},
        {"A\r\nB", {}},
        {"A\rB", {}},
        {QString("A") + QChar(0x2028) + "B", {}},
        {"A\tB", {}},
        {"ab\" FULL=Y \"c", {Q::UserID}},
        {"A\\B", {Q::File, Q::UserID}},
        {"AB CD", {Q::File, Q::Name, Q::UserID}},
    };
    for (const Field& f : Fields()) {
        // The lines for a harmless value serve as the pattern for the accepted values. Number
        // fields would refuse "V", so they get digits.
        const QStringList plain = f.lines(f.quoting == Q::Number ? "12" : "V");
        // An empty pattern would equal an empty result and let a writer that drops the value pass.
        ASSERT_FALSE(plain.isEmpty()) << f.what;
        for (const Value& v : values) {
            const std::string label = std::string(f.what) + " with " + v.text.toStdString();
            if (v.takenBy.contains(f.quoting)) {
                QStringList expected = plain;
                // Only the value may differ from the pattern. An added line, an escape or a
                // trimmed blank would break the comparison. For the FILE line of exp, "A\B" must
                // give the pattern with V turned into A\B and nothing else.
                expected.replaceInStrings("V", v.text);
                EXPECT_EQ(f.lines(v.text), expected) << label;
                continue;
            }
            try {
                const QStringList lines = f.lines(v.text);
                // Returning normally is the failure here, so the lines that were written are
                // shown.
                ADD_FAILURE() << label << " was written: " << lines.join("|").toStdString();
            } catch (const EzqError& e) {
                // The message has to begin with the key, so that the user can tell which of many
                // edits to correct.
                EXPECT_TRUE(e.message().startsWith(f.key + " 的值")) << label << ": " << e.message().toStdString();
            }
        }
    }
}

// The double-byte characters of the file's code page whose second byte is a backslash, as "乗".
QStringList BackslashTrailCharacters()
{
    QStringList found;
    // Tries each possible lead byte of a double-byte character together with a backslash as the
    // second byte. The lead byte 0x81, for example, gives "乗".
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        const QByteArray bytes = QByteArray(1, char(lead)) + '\\';
        const QString c = zq::AnsiDecode(bytes);
        // The pair must decode to one real character and encode back to the same two bytes. This
        // drops unassigned pairs and those that decode only by a fallback, which a file could not
        // contain.
        if (c.size() == 1 && c != QChar(QChar::ReplacementCharacter) && zq::AnsiEncode(c) == bytes)
            found << c;
    }
    return found;
}

TEST(ParamValues, ValuesTheFileCannotCarryAreRefusedNamingTheirKey)
{
    using Q = TParamQuoting;
    const QStringList trail = BackslashTrailCharacters();
    // Of the 126 lead bytes more than 100 must yield a character. With another code page the list
    // could be empty, and the loops over it would then check nothing.
    ASSERT_GT(trail.size(), 100);
    ASSERT_TRUE(trail.contains(QStringLiteral("乗")));
    // The emoji takes two UTF-16 units, so a check that looks at single units meets that case as
    // well.
    const QString outside[] = {QStringLiteral("한"), QStringLiteral("😀"), QStringLiteral("\u0E01")};
    for (const Field& f : Fields()) {
        const auto refused = [&](const QString& value, const char* why) {
            const std::string label = std::string(f.what) + " with " + why + " " + value.toStdString();
            try {
                const QStringList lines = f.lines(value);
                ADD_FAILURE() << label << " was written: " << lines.join("|").toStdString();
            } catch (const EzqError& e) {
                EXPECT_TRUE(e.message().startsWith(f.key + " 的值")) << label << ": " << e.message().toStdString();
            }
        };
        // These full-width and Arabic-Indic characters count as digits in Unicode, so a test such
        // as QChar::isDigit would accept them. In "1２" only the second one is wrong. The remaining
        // checks concern text and do not apply to numbers.
        if (f.quoting == Q::Number) {
            for (const QString& v : {QStringLiteral("１２"), QStringLiteral("١٢"), QStringLiteral("1２")})
                refused(v, "digits other than ASCII");
            continue;
        }
        // A backslash byte before the closing quote, in the fields whose value the quote closes.
        static const QRegularExpression closed("V\\\\?[\"']");
        // The pattern finds a V directly before a quote, with or without a backslash between them.
        // A directory object is followed by more text of the same value, so a backslash byte at
        // its end meets no quote and is not tested here.
        if (f.lines("V").join("\n").contains(closed)) {
            // A utility that reads bytes sees the second byte of such a character as a backslash
            // before the quote. The quote would then count as text and the value would run on into
            // the next line.
            for (const QString& c : trail)
                refused("V" + c, "a last character ending in a backslash byte");
            // A plain backslash has the same effect, although file names may contain one
            // elsewhere.
            refused("V\\", "a backslash at the end");
        }
        // The character stands between V and W so that the refusal can only be due to the code
        // page and not to the end of the value.
        for (const QString& c : outside)
            refused("V" + c + "W", "a character GBK lacks");
        // Inside a value such a character is plain text, and so is a GBK one.
        for (const QString& v : {QStringLiteral("乗V"), QStringLiteral("中文V")}) {
            // With the V behind it the backslash byte of "乗" meets no quote, so the value must be
            // written unchanged. This keeps the refusal from growing to cover ordinary Chinese
            // names.
            QStringList expected = f.lines("V");
            expected.replaceInStrings("V", v);
            EXPECT_EQ(f.lines(v), expected) << f.what << " with " << v.toStdString();
        }
    }
    // The user ID holds its quotes: a password that ends the user ID (the local database) or one
    // with a quote after such a character.
    for (const QString& password : {QStringLiteral("tiger乗"), QStringLiteral("ti乗'ger"), QStringLiteral("tiger\\")})
        EXPECT_THROW(UtilQuotedUserID("SCOTT/" + password + "@<LOCAL>"), EzqError) << password.toStdString();
    // The local database leaves no "@" part in the user ID, so the password stands directly before
    // the closing quote. A backslash byte in the middle of the password does no harm and is kept.
    EXPECT_EQ(UtilQuotedUserID("SCOTT/ti乗ger@<LOCAL>"), "'SCOTT/ti乗ger'");
}

TEST(ParamValues, TheWrittenFileHoldsTheValuesByteForByte)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/EXP.PRM";
    TExpParams p = Exp(1);
    // The first name contains a backslash byte in its middle and the second has none, so both must
    // pass the writer and reach the file.
    p.Items = {QStringLiteral("乗客"), QStringLiteral("中文")};
    WriteParamFile(file, ExpParamLines(p));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The bytes are compared in the file's code page, with each list item on its own line and CR
    // LF as the line end.
    EXPECT_TRUE(bytes.contains("OWNER=(\r\n\"" + zq::AnsiEncode(QStringLiteral("乗客")) + "\",\r\n\""
                               + zq::AnsiEncode(QStringLiteral("中文")) + "\"\r\n)\r\n"));
    // A lossy conversion puts a question mark in place of a character it lacks. In GBK that byte
    // is never half of a double-byte character, so finding none shows that nothing was replaced.
    EXPECT_FALSE(bytes.contains('?'));
}

TEST(ParamValues, ANumberIsDigitsAloneAndAFolderMustExist)
{
    // A decimal passes as well as a whole number, and each is written exactly as typed.
    for (const QString& number : {QStringLiteral("0"), QStringLiteral("65536"), QStringLiteral("1.5")})
        EXPECT_TRUE(LoadParamLines([&] { TLoadParams p = Load(); p.Rows = number; return p; }()).contains("ROWS=" + number));

    QTemporaryDir dir;
    TLoadParams p = Load();
    // Dropping the LOG line would start the loader without the log the user asked for, so a
    // missing folder must raise an error that names both the key and the folder.
    p.LogFile = dir.path() + "/missing/EMP.LOG";
    try {
        LoadParamLines(p);
        ADD_FAILURE() << "a missing folder is never dropped";
    } catch (const EzqError& e) {
        EXPECT_EQ(e.message(), "LOG 的文件夹 [ " + dir.path() + "/missing ] 不存在。");
    }
}

// Other tests trust these programs to notice an added parameter. They must therefore split lines
// as the real utilities do, or a value with a line feed would go unnoticed.
TEST(ParamValues, TheStandInsReadALineFeedAsALineAndRefuseAKeyTheyDoNotTake)
{
    zqtest::OraTools tools{"exp", "sqlldr"};
    QTemporaryDir dir;
    struct Case {
        const char* program;
        QByteArray file;
        // Whether the program must stop at an unknown key. Both its output and its exit code have
        // to agree with this.
        bool refused;
    };
    // The first file is the counterpart without an unknown key and has to succeed, which shows
    // that the others fail because of theirs. In the second a bare line feed ends the FILE line,
    // so SHOW=Y becomes a parameter of its own. The third has its unknown key after a list spread
    // over several lines, and the last gives sqlldr a key that belongs to exp.
    const Case cases[] = {
        {"exp", "USERID='SCOTT/tiger'\r\nFILE=\"" + dir.path().toUtf8() + "/X.DMP\"\r\nFULL=Y\r\n", false},
        {"exp", "USERID='SCOTT/tiger'\r\nFILE=\"" + dir.path().toUtf8() + "/X.DMP\"\nSHOW=Y\r\nFULL=Y\r\n", true},
        {"exp", "USERID='SCOTT/tiger'\nTABLES=(\n\"EMP\",\nDEPT\n)\nBOGUS=1\n", true},
        {"sqlldr", "USERID='SCOTT/tiger'\nCONTROL=\"" + dir.path().toUtf8() + "/NONE.CTL\"\nFULL=Y\r\n", true},
    };
    for (const Case& c : cases) {
        const QString par = dir.path() + "/t.prm";
        QFile f(par);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes are written directly and not through WriteParamFile, because that writer ends
        // its lines with CR LF and the bare line feeds have to reach the program.
        f.write(c.file);
        // Closing flushes the file, which has to be complete before the program opens it.
        f.close();
        QProcess run;
        run.start(tools.Program(c.program), {"PARFILE=" + par});
        ASSERT_TRUE(run.waitForFinished(20000));
        const QString out = QString::fromUtf8(run.readAllStandardOutput());
        EXPECT_EQ(out.contains("LRM-00101: unknown parameter name"), c.refused) << c.file.toStdString() << out.toStdString();
        // The exit code is checked apart from the text, because callers may look at only one of
        // the two.
        EXPECT_EQ(run.exitCode() != 0, c.refused) << c.file.toStdString();
    }
}

} // namespace
