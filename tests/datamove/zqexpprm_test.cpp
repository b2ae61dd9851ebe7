// The export's parameter lines, the file names and user IDs of the parameter files, and the
// parameter files themselves.

#include "app/zqprocess.h"
#include "datamove/zqexpprm.h"
#include "datamove/zqutilrun.h"

#include "core/zqsub.h"
#include "platform/textcodec.h"
#include "support/zqtest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// These values and kOptionLines belong together: a change to one needs the same change in the
// other. Log, Consistent, IncType and Statics keep their defaults.
TExpParams Defaults(int mode, QStringList items = {})
{
    TExpParams p;
    p.Mode = mode;
    p.Items = std::move(items);
    p.File = "EXPDAT.DMP";
    p.BufSize = 4096;
    p.RecSize = 1024;
    p.Compress = p.Grants = p.Indexes = p.Rows = p.Constraints = p.Record = true;
    return p;
}

// The order counts, as whole lists are compared. With the defaults there is neither a LOG nor an
// INCTYPE line.
const QStringList kOptionLines = {"FILE=\"EXPDAT.DMP\"", "BUFFER=4096",   "RECORDLENGTH=1024", "COMPRESS=Y",
                                  "GRANTS=Y",           "INDEXES=Y",     "ROWS=Y",            "CONSTRAINTS=Y",
                                  "RECORD=Y",           "CONSISTENT=N", "STATISTICS=NONE"};

TEST(ExpParamLines, EachScopeEndsTheOptionLines)
{
    struct Case {
        int mode;
        QStringList items;
        QStringList scope;
    };
    // A table name is split at its first point only, so "SCOTT.Emp.Part" gives the owner SCOTT and
    // the table "Emp.Part". With nothing before the point, as in ".emp", the whole text is quoted
    // as one name, point included.
    const Case cases[] = {
        {0, {}, {"FULL=Y"}},
        {1, {" SCOTT "}, {"OWNER=(", "\"SCOTT\"", ")"}},
        {1, {"SCOTT", "HR"}, {"OWNER=(", "\"SCOTT\",", "\"HR\"", ")"}},
        {3, {}, {"TABLESPACES=(", ")"}},
        {3, {"USERS", "TOOLS"}, {"TABLESPACES=(", "\"USERS\",", "\"TOOLS\"", ")"}},
        {2, {"SCOTT.EMP", "Scott.Emp x"}, {"TABLES=(", "\"SCOTT.EMP\",", "\\\"Scott\\\".\\\"Emp x\\\"", ")"}},
        {2, {"emp"}, {"TABLES=(", "\\\"emp\\\"", ")"}},
        {2, {".emp"}, {"TABLES=(", "\\\".emp\\\"", ")"}},
        {2, {"SCOTT.Emp.Part"}, {"TABLES=(", "\\\"SCOTT\\\".\\\"Emp.Part\\\"", ")"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpParamLines(Defaults(c.mode, c.items)), kOptionLines + c.scope) << c.mode << " " << c.items.join(",").toStdString();
}

TEST(ExpParamLines, EveryOptionAsThePartWritesIt)
{
    TExpParams p = Defaults(0);
    p.Log = true;
    // With the log switched on, even a name of blanks is written as it stands.
    p.LogFile = "  ";
    // A size of 0 leaves out its BUFFER or RECORDLENGTH line, whereas a switch that is off is
    // still written, with N.
    p.BufSize = 0;
    p.RecSize = 0;
    p.Compress = p.Grants = p.Indexes = p.Rows = p.Constraints = p.Record = false;
    p.Consistent = true;
    p.IncType = 2;
    p.Statics = 2;
    EXPECT_EQ(ExpParamLines(p), QStringList({"FILE=\"EXPDAT.DMP\"", "LOG=\"  \"", "COMPRESS=N", "GRANTS=N", "INDEXES=N",
                                             "ROWS=N", "CONSTRAINTS=N", "INCTYPE=CUMULATIVE", "RECORD=N",
                                             "CONSISTENT=Y", "STATISTICS=COMPUTE", "FULL=Y"}));
    // Index 0 stands for no incremental export and has no line; the check below then expects the
    // empty string that value(0) gives for an empty list.
    const char* incTypes[] = {nullptr, "INCTYPE=COMPLETE", "INCTYPE=CUMULATIVE", "INCTYPE=INCREMENTAL"};
    const char* statistics[] = {"STATISTICS=NONE", "STATISTICS=ESTIMATE", "STATISTICS=COMPUTE"};
    for (int i = 0; i < 4; ++i) {
        p.IncType = i;
        const QStringList lines = ExpParamLines(p);
        EXPECT_EQ(lines.filter("INCTYPE=").value(0), incTypes[i] ? incTypes[i] : "");
    }
    for (int i = 0; i < 3; ++i) {
        p.Statics = i;
        EXPECT_TRUE(ExpParamLines(p).contains(statistics[i]));
    }
}

TEST(UtilFileName, TheFolderAsFoundAndAMissingOneRefused)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("with blank");
    // The folder exists and holds a blank, so the quotes have to enclose the whole path.
    const QString folder = QFileInfo(dir.path() + "/with blank").absoluteFilePath();
    EXPECT_EQ(UtilFileName("FILE", folder + "/x.dmp"), "\"" + folder + "/x.dmp\"");
    EXPECT_EQ(UtilFileName("FILE", "  x.dmp"), "\"  x.dmp\"") << "a name alone stays as typed";
    // The root folder is a folder too: the slash must not be lost when the path is split into
    // folder and name.
    EXPECT_EQ(UtilFileName("FILE", "/x.dmp"), "\"/x.dmp\"");
    // An empty result means that nothing is missing, which includes a name without any folder.
    EXPECT_EQ(MissingFolder(folder + "/x.dmp"), "");
    EXPECT_EQ(MissingFolder("x.dmp"), "");
    EXPECT_EQ(MissingFolder(dir.path() + "/missing/x.dmp"), dir.path() + "/missing");
    // The utility would write the name alone in its working folder: never dropped silently.
    EXPECT_THROW(UtilFileName("FILE", dir.path() + "/missing/x.dmp"), EzqError);
}

TEST(UtilQuotedUserID, QuotesDoubledAndTheLocalNameRemoved)
{
    EXPECT_EQ(UtilQuotedUserID("SYS/pa'ss@ORCL AS SYSDBA"), "'SYS/pa''ss@ORCL AS SYSDBA'");
    // The local name is no real connect target, so it is removed together with its @.
    EXPECT_EQ(UtilQuotedUserID("SCOTT/tiger@<LOCAL>"), "'SCOTT/tiger'");
}

TEST(WriteParamFile, LegacyCodePageCRLFNoMark)
{
    QTemporaryDir dir;
    // Neither "new" nor "folder" exists yet; WriteParamFile has to create both.
    const QString name = dir.path() + "/new/folder/EXP.PRM";
    WriteParamFile(name, {"OWNER=(", "\"用户\"", ")"});
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Raw bytes are compared: the name is in the legacy code page, no byte order mark comes first,
    // and the last line ends with CRLF as well.
    EXPECT_EQ(f.readAll(), "OWNER=(\r\n\"" + zq::AnsiEncode("用户") + "\"\r\n)\r\n");
    // EXP.PRM is a file by now, so no folder of that name can be made and the write has to fail.
    EXPECT_THROW(WriteParamFile(name + "/below-a-file", {"X"}), EzqError);
    try {
        WriteParamFile(name + "/below-a-file", {"X"});
    } catch (const EzqError& e) {
        EXPECT_TRUE(e.message().contains("below-a-file")) << "the message names the file";
    }
}

TEST(PrivateParFile, ReadableByTheUserAloneAndGoneAfterwards)
{
    QTemporaryDir runtime;
    // The private files go below this folder, so it is redirected before the first of them is made
    // and the user's own runtime folder stays untouched.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QString name;
    {
        // The inner block bounds the object's life: its destructor deletes the file, which is
        // checked after the block by the saved name.
        TPrivateParFile file("'SCOTT/tiger@ORCL'", {"FULL=Y"});
        name = file.FileName();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
        // The mask removes the file type bits that st_mode also holds and leaves the permissions.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ASSERT_EQ(::stat(QFile::encodeName(PrivateFilesFolder()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The user ID is written as the first line, before the given ones, which keeps the
        // password off the command line.
        EXPECT_EQ(f.readAll(), "USERID='SCOTT/tiger@ORCL'\r\nFULL=Y\r\n");
    }
    EXPECT_FALSE(QFile::exists(name));

    // A file of an instance that no longer runs is swept; one of a running instance stays, and
    // so does any file whose name no instance gives.
    const QString unique = "-0123456789abcdef0123456789abcdef.prm";
    // The process number in front of the name tells whose file it is. Linux gives no number above
    // 4194304, so 999999999 cannot be running, while this test's own number surely is.
    const QString dead = PrivateFilesFolder() + "/999999999" + unique;
    const QString alive = PrivateFilesFolder() + QStringLiteral("/%1").arg(QCoreApplication::applicationPid()) + unique;
    // These three differ from the pattern in one way each: a wrong unique part, no process number,
    // and the number 0. Sweep must leave them alone.
    const QStringList users = {PrivateFilesFolder() + "/999999999-x.prm", PrivateFilesFolder() + "/EXP.prm",
                               PrivateFilesFolder() + "/0" + unique};
    for (const QString& n : QStringList{dead, alive} + users) {
        QFile f(n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TPrivateParFile::Sweep();
    EXPECT_FALSE(QFile::exists(dead));
    EXPECT_TRUE(QFile::exists(alive));
    for (const QString& n : users)
        EXPECT_TRUE(QFile::remove(n)) << n.toStdString();
    QFile::remove(alive);
    // The temporary folder goes away with this test, so the variable must not keep pointing to it.
    qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace
