// LOAD.PRM from the load page's values, and the data and log files named after the control file.

#include "datamove/zqloadprm.h"

#include "support/zqtest.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The numbers are texts, as typed into the edits. Fields not set here keep the struct's own
// defaults and must give no line, which the first case below relies on.
TLoadParams Defaults()
{
    TLoadParams p;
    p.ControlFile = "EMP.CTL";
    p.Errors = "50";
    p.Rows = "64";
    p.BindSize = "65536";
    return p;
}

TEST(LoadParamLines, BlankEditsGiveNoLineAndNumbersStayAsTyped)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/with blanks";
    // The folder has to exist before the lines are built, because a file name whose folder is
    // missing is refused. The blank in its name checks that the path stays whole within its
    // quotes.
    QDir().mkpath(folder);
    struct Case {
        const char* what;
        // A std::function is needed because the last case captures the folder made above, which a
        // plain function pointer could not do.
        std::function<void(TLoadParams&)> set;
        QStringList lines;
    };
    // CONTROL is the one line written even when its edit is blank, as an empty pair of quotes.
    // DIRECT appears only when it is set, and the full case fixes the order of all twelve lines.
    const Case cases[] = {
        {"defaults", [](TLoadParams&) {}, {"CONTROL=\"EMP.CTL\"", "ERRORS=50", "ROWS=64", "BINDSIZE=65536"}},
        {"control always, even blank",
         [](TLoadParams& p) { p = TLoadParams(); p.ControlFile = "  "; },
         {"CONTROL=\"\""}},
        {"every line in order",
         [](TLoadParams& p) {
             p.DataFile = "EMP.DAT";
             p.LogFile = "EMP.LOG";
             p.BadFile = "EMP.BAD";
             p.DiscardFile = "EMP.DSC";
             p.Discard = "7";
             p.Skip = "1";
             p.Load = "100";
             p.Direct = true;
         },
         {"CONTROL=\"EMP.CTL\"", "DATA=\"EMP.DAT\"", "LOG=\"EMP.LOG\"", "BAD=\"EMP.BAD\"", "DISCARD=\"EMP.DSC\"",
          "DISCARDMAX=7", "SKIP=1", "LOAD=100", "ERRORS=50", "ROWS=64", "BINDSIZE=65536", "DIRECT=TRUE"}},
        {"a typed 0 is written, blanks are not, a decimal stays as typed",
         [](TLoadParams& p) {
             // A typed "0" is a value and gives SKIP=0, whereas a blank and an empty text both
             // drop their line. The decimal 64.5 passes through without rounding.
             p.Skip = "0";
             p.Errors = " ";
             p.Rows = "64.5";
             p.BindSize.clear();
         },
         {"CONTROL=\"EMP.CTL\"", "SKIP=0", "ROWS=64.5"}},
        {"blank file edits",
         [](TLoadParams& p) { p.DataFile = " "; p.LogFile = "\t"; },
         {"CONTROL=\"EMP.CTL\"", "ERRORS=50", "ROWS=64", "BINDSIZE=65536"}},
        {"an existing folder as its absolute form, blanks of the name kept",
         [&](TLoadParams& p) {
             p.ControlFile = folder + "/my emp.ctl";
             p.Errors.clear();
             p.Rows.clear();
             p.BindSize.clear();
         },
         {"CONTROL=\"" + folder + "/my emp.ctl\""}},
    };
    for (const Case& c : cases) {
        // Each case starts from fresh defaults, so the changes of one case cannot reach the next.
        TLoadParams p = Defaults();
        c.set(p);
        EXPECT_EQ(LoadParamLines(p), c.lines) << c.what;
    }
}

TEST(LoaderFiles, DataAndLogFollowTheControlFile)
{
    struct Case {
        QString control, lastLog, data, log;
    };
    // The data file stays beside the control file, while the log goes to the folder of the last
    // log, or to the given folder when the last log names none, as with "LAST.LOG". Only the last
    // suffix is replaced: emp.v1.ctl gives emp.v1.DAT. The dot in "/data.d/emp" belongs to the
    // folder and is no suffix, and blanks around the control name are trimmed.
    const Case cases[] = {
        {"/data/emp.ctl", "/logs/last.log", "/data/emp.DAT", "/logs/emp.LOG"},
        {"/data/emp", "", "/data/emp.DAT", "/work/temp/emp.LOG"},
        {"/data/emp.v1.ctl", "LAST.LOG", "/data/emp.v1.DAT", "/work/temp/emp.v1.LOG"},
        {"/data.d/emp", "/logs/", "/data.d/emp.DAT", "/logs/emp.LOG"},
        {" emp.ctl ", "/last.log", "emp.DAT", "/emp.LOG"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoaderDataFileOf(c.control), c.data) << c.control.toStdString();
        EXPECT_EQ(LoaderLogFileOf(c.control, c.lastLog, "/work/temp/"), c.log) << c.control.toStdString();
    }
}

} // namespace
