// Every value of every parameter-file writer with a line break, a double quote, a backslash or a
// blank: refused with a message that names its key, or written as one parameter with the value
// inside its quotes; and the stand-in programs, which read a parameter file as the real ones do.

#include "datamove/zqdpprm.h"
#include "datamove/zqexpprm.h"
#include "datamove/zqimpprm.h"
#include "datamove/zqloadprm.h"
#include "datamove/zqutilrun.h"

#include "core/zqoption.h"
#include "core/zqsub.h"
#include "support/oratools.h"

#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The value "V" stands where the case puts the value under test.
struct Field {
    const char* what;
    QString key; // the key the refusal names
    TParamQuoting quoting;
    std::function<QStringList(const QString&)> lines;
};

TExpParams Exp(int mode)
{
    TExpParams p;
    p.Mode = mode;
    p.File = "EXPDAT.DMP";
    return p;
}

TImpParams Imp(int mode)
{
    TImpParams p;
    p.Mode = mode;
    p.File = "EXPDAT.DMP";
    p.Mapping = {MappingLine("SCOTT", "BLAKE")};
    p.Tables = {"EMP"};
    return p;
}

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

std::vector<Field> Fields()
{
    using Q = TParamQuoting;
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

} // namespace

TEST(ParamValues, EveryFieldOfEveryWriterRefusedOrOneParameter)
{
    using Q = TParamQuoting;
    struct Value {
        QString text;
        QList<Q> takenBy; // the quotings that carry it; the others refuse it
    };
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
        const QStringList plain = f.lines(f.quoting == Q::Number ? "12" : "V");
        ASSERT_FALSE(plain.isEmpty()) << f.what;
        for (const Value& v : values) {
            const std::string label = std::string(f.what) + " with " + v.text.toStdString();
            if (v.takenBy.contains(f.quoting)) {
                QStringList expected = plain;
                expected.replaceInStrings("V", v.text);
                EXPECT_EQ(f.lines(v.text), expected) << label;
                continue;
            }
            try {
                const QStringList lines = f.lines(v.text);
                ADD_FAILURE() << label << " was written: " << lines.join("|").toStdString();
            } catch (const EzqError& e) {
                EXPECT_TRUE(e.message().startsWith(f.key + " 的值")) << label << ": " << e.message().toStdString();
            }
        }
    }
}

TEST(ParamValues, ANumberIsDigitsAloneAndAFolderMustExist)
{
    for (const QString& number : {QStringLiteral("0"), QStringLiteral("65536"), QStringLiteral("1.5")})
        EXPECT_TRUE(LoadParamLines([&] { TLoadParams p = Load(); p.Rows = number; return p; }()).contains("ROWS=" + number));

    QTemporaryDir dir;
    TLoadParams p = Load();
    p.LogFile = dir.path() + "/missing/EMP.LOG";
    try {
        LoadParamLines(p);
        ADD_FAILURE() << "a missing folder is never dropped";
    } catch (const EzqError& e) {
        EXPECT_EQ(e.message(), "LOG 的文件夹 [ " + dir.path() + "/missing ] 不存在。");
    }
}

TEST(ParamValues, TheStandInsReadALineFeedAsALineAndRefuseAKeyTheyDoNotTake)
{
    zqtest::OraTools tools{"exp", "sqlldr"};
    QTemporaryDir dir;
    struct Case {
        const char* program;
        QByteArray file;
        bool refused;
    };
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
        f.write(c.file);
        f.close();
        QProcess run;
        run.start(tools.Program(c.program), {"PARFILE=" + par});
        ASSERT_TRUE(run.waitForFinished(20000));
        const QString out = QString::fromUtf8(run.readAllStandardOutput());
        EXPECT_EQ(out.contains("LRM-00101: unknown parameter name"), c.refused) << c.file.toStdString() << out.toStdString();
        EXPECT_EQ(run.exitCode() != 0, c.refused) << c.file.toStdString();
    }
}
