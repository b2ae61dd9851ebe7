// The support information: its lines for a given environment, and the window as a user opens it
// from the Help menu, copies and prints it.

#include "app/fsupport.h"

#include "app/zqdialogs.h"
#include "controls/fpreview.h"
#include "controls/fprint.h"
#include "core/zqclient.h"
#include "core/zqsub.h"
#include "support/dialogresponder.h"
#include "support/pagetext.h"
#include "shownmain.h"

#include <QAction>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Checks the support information at two levels. The line builder is fed hand-filled facts, so each
// label and blank can be compared exactly, and the standing is worked out from a user id and group
// names. The window is then driven through the Help menu on a shown main window, with scripted
// answers taking the place of the user for each dialog that opens. The text seen in the window is
// what the clipboard and the recorded print page are held against.
const QString k23(23, ' ');

TEST(SupportLines, TheFactsInTheirOrderAndLayout)
{
    TSupportFacts f;
    f.Version = "12.0.0 (x86_64)";
    f.ProgramPath = "/opt/Zequora/zq12";
    f.OracleHome = "/opt/oracle/instantclient_19_3";
    f.OciDll = "/opt/oracle/instantclient_19_3/libclntsh.so";
    f.TnsNames = "/opt/oracle/network/admin/tnsnames.ora";
    f.OS = "Debian GNU/Linux 12 (bookworm)";
    f.Standing = "Power Users";
    // The trailing ":" matters: the value splits into three parts, the last one empty, and each
    // part after the first gets a line of its own, indented by 23 blanks. The label before the
    // first part is 19 characters, four of them Chinese and two columns wide, hence 23 columns.
    f.Path = "/usr/bin:/home/李/Bin:";
    EXPECT_EQ(SupportLines(f), (QStringList{
                                   "【Zequora信息】",
                                   "  版本         : 12.0.0 (x86_64)",
                                   "  程序的路径   : /opt/Zequora/zq12",
                                   "",
                                   "【Oracle信息】",
                                   "  Oracle主页       : /opt/oracle/instantclient_19_3",
                                   "  OCI.DLL的路径      : /opt/oracle/instantclient_19_3/libclntsh.so",
                                   "  tnsnames.ora的路径 : /opt/oracle/network/admin/tnsnames.ora",
                                   "",
                                   "【OS信息】",
                                   "  OS                 : Debian GNU/Linux 12 (bookworm)",
                                   "  用户权限         : Power Users",
                                   "  PATH环境变量       : /usr/bin",
                                   k23 + "/home/李/Bin", // case and letters kept
                                   k23,                  // after the last ":"
                               }));

    // Before the client discovery ran: the labels alone.
    f.OracleHome.clear();
    f.Path = "/bin";
    // OciDll and TnsNames still hold their paths here; the empty OracleHome alone blanks all three
    // Oracle lines.
    const QStringList lines = SupportLines(f);
    EXPECT_EQ(lines[5], "  Oracle主页       : ");
    EXPECT_EQ(lines[6], "  OCI.DLL的路径      : ");
    EXPECT_EQ(lines[7], "  tnsnames.ora的路径 : ");
    EXPECT_EQ(lines.last(), "  PATH环境变量       : /bin");
    // The 15 lines above less the two continuation lines, as the path now has one part.
    EXPECT_EQ(lines.size(), 13);
}

TEST(SupportLines, TheUsersStanding)
{
    // Id 0 decides before the groups are looked at.
    EXPECT_EQ(UserStanding(0, {"users"}), "Administrator");
    EXPECT_EQ(UserStanding(1000, {"users", "sudo"}), "Power Users");
    EXPECT_EQ(UserStanding(1000, {"wheel"}), "Power Users");
    EXPECT_EQ(UserStanding(1000, {"admin"}), "Power Users");
    EXPECT_EQ(UserStanding(1000, {"users", "audio"}), "Users");
    // The real machine's facts differ from run to run, so only the possible values and the start
    // of the version are checked.
    const TSupportFacts here = CurrentSupportFacts();
    EXPECT_TRUE(QStringList({"Administrator", "Power Users", "Users", "Unknown"}).contains(here.Standing));
    EXPECT_TRUE(here.Version.startsWith(ZQ_VERSION " ("));
}

class SupportWindow : public ShownMainWindow {};

TEST_F(SupportWindow, TheHelpMenuShowsItAndItCopiesAndPrints)
{
    const QString savedHome = OracleHomePath;
    // Blank Oracle lines are expected below whatever client the machine has.
    OracleHomePath.clear();
    QStringList shown;
    DialogResponder r;
    r.AnswerWith([&](QDialog& d) {
        auto& w = static_cast<TfrmSupport&>(d);
        EXPECT_EQ(w.windowTitle(), "支持信息");
        EXPECT_TRUE(w.txtSupport->isReadOnly());
        shown = w.txtSupport->toPlainText().split('\n');
        // Answers are queued before the action that needs them, because trigger() comes back only
        // when its dialogs are closed.
        r.Answer(IDOK);
        w.actCopy->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), w.txtSupport->toPlainText());
        r.AnswerWith([](QDialog& p) { static_cast<TfrmPrint&>(p).btnPreview->click(); });
        r.AnswerWith([](QDialog& v) { static_cast<TfrmPreview&>(v).actExit->trigger(); });
        w.actPrint->trigger();
        w.btnOK->click();
    });
    QAction* support = A("actHelpSupport");
    main->UpdateActions();
    ASSERT_TRUE(support->isEnabled());
    support->trigger();
    OracleHomePath = savedHome;

    // At least 13, since a PATH of several parts adds lines.
    ASSERT_GE(shown.size(), 13);
    EXPECT_EQ(shown[0], "【Zequora信息】");
    EXPECT_EQ(shown[6], "  OCI.DLL的路径      : ");
    // Dialog 0 is the support window itself; 1 is the message after copying.
    EXPECT_EQ(r.Asked(1).text, "已经输出到剪切板。");
    // The recorded pages: the text under the title "支持信息", numbered from 1.
    ASSERT_EQ(prtData().PageCount(), 1);
    const QStringList page = zqtest::TextCatcher::Lines(prtData().GetPage(0));
    EXPECT_EQ(page.first(), "支持信息");
    EXPECT_EQ(page[1], "【Zequora信息】");
    EXPECT_EQ(page.last(), "1");
}

} // namespace
