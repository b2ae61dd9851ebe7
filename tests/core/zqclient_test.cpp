// Oracle client discovery over temporary client folders (holding copies of the stand-in client
// library), the environment and the machine settings.

#include "main/fmain.h"
#include "core/zqclient.h"
#include "core/zqsub.h"
#include "platform/textcodec.h"
#include "support/oraclestub.h"
#include "support/zqtest.h"

#include <QDir>
#include <QFile>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Discovery works on process-wide state: environment variables and the globals cleared below.
// SetUp empties both so that neither the machine's own settings nor an earlier test's result leads
// the search, and TearDown puts the variables' values back. The helpers only build folders and
// files; a test sets the variables or registry text that lead to them and then calls the
// discovery.
class Client : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v : kVariables) {
            saved_.push_back(qgetenv(v));
            qunsetenv(v);
        }
        qputenv("PATH", "/usr/bin:/bin");
        // A home left over would steer the next search: FindOracleClient keeps one that is already
        // set.
        OracleHomePath.clear();
        OracleHomeKey.clear();
        OciDllPath.clear();
        HasLocalDatabase = false;
        TnsNamesPath.clear();
        OciClientVersion = 0;
        root = zqtest::TestDir();
    }
    void TearDown() override
    {
        for (size_t i = 0; i < std::size(kVariables); ++i)
            qputenv(kVariables[i], saved_[i]);
        for (void* h : loaded_)
            dlclose(h);
    }

    // A full client: bin, lib with the library, network/admin.
    QString fullClient(const QString& name)
    {
        const QString home = root + "/" + name;
        QDir().mkpath(home + "/bin");
        QDir().mkpath(home + "/lib");
        QDir().mkpath(home + "/network/admin");
        EXPECT_TRUE(QFile::copy(zqtest::OracleStub::Path(), home + "/lib/libclntsh.so"));
        return home;
    }
    // An Instant Client folder: the library and the programs side by side.
    QString instantClient(const QString& name)
    {
        const QString home = root + "/" + name;
        QDir().mkpath(home);
        EXPECT_TRUE(QFile::copy(zqtest::OracleStub::Path(), home + "/libclntsh.so"));
        return home;
    }
    // Makes a copy of the library report a version.
    void setVersion(const QString& library, int major, int minor, int update, int patch, int port)
    {
        void* h = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(h) << dlerror();
        loaded_.push_back(h);
        reinterpret_cast<void (*)(int, int, int, int, int)>(dlsym(h, "zqstub_set_client_version"))(major, minor, update,
                                                                                                   patch, port);
    }
    void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    static constexpr const char* kVariables[] = {"PATH", "LD_LIBRARY_PATH", "ORACLE_HOME", "TNS_ADMIN"};
    QString root;
    std::vector<QByteArray> saved_;
    std::vector<void*> loaded_;
};

// The parts weigh 10^8, 10^6, 10^4, 100 and 1: 9.2.0.1.0 gives 900000000 + 2000000 + 100 =
// 902000100. Missing or unreadable parts count as 0, a sixth is ignored and blanks around a part
// do not matter. From 22 on the number exceeds 2147483647, hence qint64.
TEST(ClientVersion, FivePartsOfTwoDigitsIn64Bits)
{
    const std::vector<std::pair<QString, qint64>> cases{
        {"9.2.0.1.0", 902000100},      {"11.2", 1102000000},         {"10.2.0.1.0", 1002000100},
        {"23.4.0.24.5", 2304002405LL}, {"x.2", 2000000},            {"1.2.3.4.5.6", 102030405},
        {"", 0},                       {" 19 . 3 .0.0.0", 1903000000}};
    for (const auto& [text, number] : cases)
        EXPECT_EQ(VersionToNumber(text), number) << text.toStdString();
    EXPECT_GT(VersionToNumber("22.1"), VersionToNumber("21.9.9.9.9")); // no overflow past version 21
}

TEST_F(Client, OracleHomeNamesTheClient)
{
    const QString home = fullClient("db_1");
    qputenv("ORACLE_HOME", QFile::encodeName(home + "/"));
    FindOracleClient();
    EXPECT_EQ(OracleHomePath, home);
    EXPECT_EQ(OciDllPath, home + "/lib/libclntsh.so");
    EXPECT_EQ(OciClientVersion, 1903000000);
    EXPECT_EQ(TnsNamesPath, home + "/network/admin/tnsnames.ora");
    EXPECT_TRUE(OracleHomeKey.isEmpty());

    // A home set before (the option) stays.
    const QString chosen = fullClient("chosen");
    // ORACLE_HOME still names db_1, so this shows that the preset home outranks it. The library
    // path is cleared to have it looked up afresh.
    OracleHomePath = chosen;
    OciDllPath.clear();
    FindOracleClient();
    EXPECT_EQ(OracleHomePath, chosen);
    EXPECT_EQ(OciDllPath, chosen + "/lib/libclntsh.so");
}

TEST_F(Client, TheFirstFolderOnTheSearchPathsThatHoldsTheLibrary)
{
    const QString full = fullClient("full");
    const QString instant = instantClient("instantclient_19_3");
    const QString libOnly = fullClient("libonly");
    qputenv("LD_LIBRARY_PATH", QFile::encodeName(libOnly + "/lib"));
    // PATH is walked in order: the folder none does not exist, the Instant Client matches, and the
    // full client behind it is not reached. LD_LIBRARY_PATH has a match too, but comes after PATH.
    qputenv("PATH", QFile::encodeName("/usr/bin:" + root + "/none:" + instant + "/:" + full + "/bin"));
    FindOracleClient();
    EXPECT_EQ(OracleHomePath, instant); // an Instant Client folder is its own home
    EXPECT_EQ(OciDllPath, instant + "/libclntsh.so");
    EXPECT_EQ(TnsNamesPath, instant + "/network/admin/tnsnames.ora");

    OracleHomePath.clear();
    OciDllPath.clear();
    // From a bin folder the library is looked for in the lib folder beside it, and the home is
    // their parent.
    qputenv("PATH", QFile::encodeName("/usr/bin:" + full + "/bin"));
    FindOracleClient();
    EXPECT_EQ(OracleHomePath, full);
    EXPECT_EQ(OciDllPath, full + "/lib/libclntsh.so");

    OracleHomePath.clear();
    OciDllPath.clear();
    // LD_LIBRARY_PATH is still set from above and counts only now that PATH leads to no client.
    qputenv("PATH", "/usr/bin");
    FindOracleClient();
    EXPECT_EQ(OracleHomePath, libOnly); // from LD_LIBRARY_PATH
}

TEST_F(Client, TheRegistryHomeListedFirstOnPathWins)
{
    // Three homes: a and b are on PATH with b first, c is registered and has its library but is
    // not on PATH. b is the expected winner although a has the lower number, so the order on PATH
    // decides, not that of the keys.
    const QString a = fullClient("a"), b = fullClient("b"), c = fullClient("c");
    QFile::remove(b + "/lib/libclntsh.so");
    const QString bLib = instantClient("blib") + "/libclntsh.so";
    QDir().mkpath(root + "/admin");
    zqtest::WriteMachineRegistry(QString("ZQ12 REGISTRY 1\n"
                                         "[Software\\Oracle\\All_Homes]\n\"HOME_COUNTER\"=\"3\"\n"
                                         "[Software\\Oracle\\Home0]\n\"ORACLE_HOME\"=\"%1\"\n"
                                         "[Software\\Oracle\\Home1]\n\"ORACLE_HOME\"=\"%2/\"\n\"ORAOCI\"=\"%4\"\n"
                                         "\"PO8\"=\"yes\"\n\"TNS_ADMIN\"=\"%5/admin\"\n"
                                         "[Software\\Oracle\\Home2]\n\"ORACLE_HOME\"=\"%3\"\n")
                                     .arg(a, b, c, bLib, root));
    qputenv("PATH", QFile::encodeName("/usr/bin:" + b + "/bin:" + a + "/bin")); // c is not on PATH
    QFile::remove(a + "/lib/libclntsh.so"); // not found through the library step
    FindOracleClient();
    EXPECT_EQ(OracleHomeKey, "\\Software\\Oracle\\Home1");
    EXPECT_EQ(OracleHomePath, b);
    // The library comes from ORAOCI, which may point outside the home; PO8 marks a local database,
    // and TNS_ADMIN gives the folder of tnsnames.ora.
    EXPECT_EQ(OciDllPath, bLib);
    EXPECT_TRUE(HasLocalDatabase);
    EXPECT_EQ(TnsNamesPath, root + "/admin/tnsnames.ora");

    writeFile(root + "/admin/tnsnames.ora", "ORCL = (DESCRIPTION = (ADDRESS = (HOST = h)))\n");
    QStringList names;
    GetTnsNames(names);
    EXPECT_EQ(names, QStringList({"<LOCAL>", "ORCL"}));
}

TEST_F(Client, WhereTnsnamesOraIs)
{
    const QString home = fullClient("h");
    // TNS_NAMES holds the file itself, where TNS_ADMIN holds only its folder.
    zqtest::WriteMachineRegistry(QString("ZQ12 REGISTRY 1\n[Software\\Oracle]\n\"ORACLE_HOME\"=\"%1\"\n"
                                         "\"TNS_NAMES\"=\"%2/my.ora\"\n").arg(home, root));
    qputenv("PATH", QFile::encodeName(root + "/nothing:" + home + "/bin"));
    QFile::rename(home + "/lib/libclntsh.so", home + "/lib/libclntsh.so.19.1"); // a versioned name only
    FindOracleClient();
    EXPECT_EQ(OracleHomeKey, "\\Software\\Oracle");
    EXPECT_EQ(OciDllPath, home + "/lib/libclntsh.so.19.1");
    EXPECT_EQ(TnsNamesPath, root + "/my.ora");

    zqtest::WriteMachineRegistry("ZQ12 REGISTRY 1\n");
    // OracleHomePath stays as found, and its own network/admin folder would otherwise give the
    // path; TNS_ADMIN goes before it.
    OracleHomeKey.clear();
    qputenv("TNS_ADMIN", QFile::encodeName(root + "/tns/"));
    FindOracleClient();
    EXPECT_EQ(TnsNamesPath, root + "/tns/tnsnames.ora");
}

TEST_F(Client, NoClientLeavesTheVersionUnknownAndAnUnreadableOneStopsTheDiscovery)
{
    qputenv("ORACLE_HOME", QFile::encodeName(root));
    FindOracleClient();
    EXPECT_EQ(OciDllPath, "libclntsh.so");
    EXPECT_EQ(OciClientVersion, 0) << "no client: the logon attempt will say where it looked";

    // Now a file of the right name is found but cannot be loaded, which is an error, unlike having
    // no client.
    QDir().mkpath(root + "/lib");
    QFile junk(root + "/lib/libclntsh.so");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    junk.close();
    try {
        FindOracleClient();
        FAIL();
    } catch (const EzqError& e) {
        EXPECT_EQ(e.message(), "有可能OCI.DLL 的版本无效、读取失败了。");
    }
    EXPECT_EQ(OciClientVersion, 0);
}

TEST_F(Client, NetServiceNamesOfTnsnamesOra)
{
    const QString home = fullClient("h");
    qputenv("ORACLE_HOME", QFile::encodeName(home));
    QStringList names{"stale"};
    // No discovery was run here: GetTnsNames gets to the file from ORACLE_HOME by itself. The list
    // is replaced, not added to.
    GetTnsNames(names);
    EXPECT_TRUE(names.isEmpty()); // no file: no names and no message

    // Names stand outside all brackets, before an equals sign, several parted by commas. The
    // bracket in the first comment must not count, or everything after it would seem nested. The
    // quoted name, the IFILE lines in either case and the Chinese name give nothing, while a #
    // inside a name does not start a comment. Repeats are kept.
    writeFile(home + "/network/admin/tnsnames.ora",
              "# 注释 (with a bracket\n"
              "ORCL, orcl.World = (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)(HOST = db)(PORT = 1521))\n"
              "  (CONNECT_DATA = (SERVICE_NAME = orcl)))\n"
              "'QUOTED' = (x)\n"
              "IFILE = /etc/oracle/other.ora\n"
              "ifile=/x/y.ora\n"
              "DEV$1#-A.B=(x) # trailing comment NOTANAME\n"
              "ORCL = (again)\n" +
                  zq::AnsiEncode("中文库") + " = (x)\n");
    GetTnsNames(names);
    EXPECT_EQ(names, QStringList({"ORCL", "orcl.World", "DEV$1#-A.B", "ORCL"}));

    writeFile(home + "/network/admin/tnsnames.ora", "A = (x)\r\nB = (y\r\n)\r\n)\nC = (z)\n");
    try {
        GetTnsNames(names);
        FAIL();
    } catch (const EzqError& e) {
        EXPECT_EQ(e.message(), "内部错误($156)：文件“" + home + "/network/admin/tnsnames.ora”的第 4 行多了一个“)”，"
                               "其后的网络服务名没有读入。");
    }
    EXPECT_EQ(names, QStringList({"A", "B"}));

    // A named pipe in the file's place reads as no file instead of blocking.
    QFile::remove(home + "/network/admin/tnsnames.ora");
    ASSERT_EQ(::mkfifo(QFile::encodeName(home + "/network/admin/tnsnames.ora").constData(), 0600), 0);
    GetTnsNames(names);
    EXPECT_TRUE(names.isEmpty());
}

TEST_F(Client, ProgramsOfTheClient)
{
    const auto program = [&](const QString& path) {
        writeFile(path, "");
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    };
    const QString full = fullClient("full");
    program(full + "/bin/sqlplus");
    // Written without the execute bit, so exp exists but is refused, while imp is missing; both
    // give an empty path.
    writeFile(full + "/bin/exp", "");
    const QString instant = instantClient("ic");
    program(instant + "/sqlplus");
    OracleHomePath = full;
    EXPECT_EQ(OracleProgramPath("sqlplus"), full + "/bin/sqlplus");
    EXPECT_TRUE(OracleProgramPath("exp").isEmpty()) << "a file nobody may run";
    EXPECT_TRUE(OracleProgramPath("imp").isEmpty());
    OracleHomePath = instant;
    EXPECT_EQ(OracleProgramPath("sqlplus"), instant + "/sqlplus");

    // A home named relatively is found in whatever folder the program runs in: never taken.
    const QString folder = QDir::currentPath();
    // The change of folder makes full/bin/sqlplus exist as a relative path, so only its being
    // relative can cause the refusal.
    ASSERT_TRUE(QDir::setCurrent(root));
    OracleHomePath = "full";
    EXPECT_TRUE(OracleProgramPath("sqlplus").isEmpty());
    EXPECT_FALSE(IsProgramFile("full/bin/sqlplus"));
    EXPECT_TRUE(IsProgramFile(full + "/bin/sqlplus"));
    // The current folder belongs to the whole process; later tests must not inherit this one.
    QDir::setCurrent(folder);
}

} // namespace
