// The help as a user reaches it: F1, the help buttons and the Help menu open the page of the
// window's help context in the browser (the opener is recorded here), and what is missing is
// named in one message.

#include "app/zqhhelp.h"

#include "objects/fgrep.h"
#include "objects/fproject.h"
#include "app/zqdialogs.h"
#include "app/zqprocess.h"
#include "controls/fprint.h"
#include "support/dialogresponder.h"
#include "support/zqtest.h"
#include "shownmain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace {

class Help : public ShownMainWindow {
protected:
    void SetUp() override
    {
        folder = zqtest::TestDir() + "/help/";
        QDir().mkpath(folder);
        Write("helpmap.txt", "# contexts\n"
                             "default=index.html\n"
                             "100 = index.html#main\n"
                             "200=logon.html#top\n"
                             "21300=owner.html\n"
                             "21100=grep.html\n"
                             "300=gone.html\n");
        Write("index.html", "<html></html>");
        Write("logon.html", "<html></html>");
        Write("owner.html", "<html></html>");
        Write("grep.html", "<html></html>");
        SetHelpFolder(folder);
        previous = SetShellOpener([this](const QUrl& url) {
            opened << url.fileName() + (url.hasFragment() ? "#" + url.fragment() : QString());
            return true;
        });
        ShownMainWindow::SetUp();
    }
    void TearDown() override
    {
        SetShellOpener(previous);
        SetHelpFolder(QString());
    }
    void Write(const QString& name, const QByteArray& text)
    {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QString folder;
    QStringList opened;
    TShellOpener previous;
};

TEST_F(Help, ContextsOpenTheirPagesAndOthersTheDefaultTopic)
{
    const struct {
        int context;
        const char* page;
    } cases[] = {{200, "logon.html#top"}, {21300, "owner.html"}, {0, "index.html"}, {4711, "index.html"}, {100, "index.html#main"}};
    for (const auto& c : cases) {
        opened.clear();
        EXPECT_TRUE(ShowHelpContext(c.context));
        EXPECT_EQ(opened, QStringList{c.page}) << c.context;
    }
}

TEST_F(Help, F1TheHelpButtonsAndTheMenuRouteThroughTheWindowsContext)
{
    // F1 in a control of the owner choice, a dialog over the main window.
    TfrmProject project(main.get());
    project.show();
    auto* edit = new QLineEdit(&project);
    edit->show();
    edit->setFocus();
    QApplication::setActiveWindow(&project);
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(opened, QStringList{"owner.html"});

    // F1 in the main window itself.
    opened.clear();
    project.close();
    Activate();
    QTest::keyClick(main.get(), Qt::Key_F1);
    EXPECT_EQ(opened, QStringList{"index.html#main"});

    // The Help menu's item: the default topic.
    opened.clear();
    QAction* help = A("actHelp");
    main->UpdateActions();
    ASSERT_TRUE(help->isEnabled());
    help->trigger();
    EXPECT_EQ(opened, QStringList{"index.html"});

    // The print dialog's help button: the print dialog belongs to the main window.
    opened.clear();
    DialogResponder r;
    r.AnswerWith([](QDialog& d) {
        static_cast<TfrmPrint&>(d).btnHelp->click();
        d.reject();
    });
    TfrmPrint::ShowWindow("T", [] {});
    EXPECT_EQ(opened, QStringList{"index.html#main"});
}

TEST_F(Help, TheHelpButtonInADialogsFrameOpensItsContextsPage)
{
    TfrmGrep grep;
    EXPECT_TRUE(grep.windowFlags() & Qt::WindowContextHelpButtonHint);
    grep.show();
    QApplication::setActiveWindow(&grep);
    QWhatsThis::enterWhatsThisMode();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, zqtest::kWaitMs));
    EXPECT_EQ(opened, QStringList{"grep.html"});
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
}

TEST_F(Help, WhatIsMissingIsNamed)
{
    DialogResponder r;
    r.Answer(IDOK).Answer(IDOK).Answer(IDOK);
    EXPECT_FALSE(ShowHelpContext(300));
    QFile::remove(folder + "helpmap.txt");
    EXPECT_FALSE(ShowHelpContext(200));
    SetHelpFolder(zqtest::TestDir() + "/nohelp");
    EXPECT_FALSE(ShowHelpContext(200));
    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(r.Asked(0).text, "找不到帮助文件 " + QDir::toNativeSeparators(folder + "gone.html") + " 。");
    EXPECT_EQ(r.Asked(1).text, "找不到帮助文件 " + QDir::toNativeSeparators(folder + "helpmap.txt") + " 。");
    EXPECT_EQ(r.Asked(2).text, "找不到帮助文件夹 " + QDir::toNativeSeparators(zqtest::TestDir() + "/nohelp/") + " 。");
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(Help, APopupOpensTheContextsPageOrShowsItsTextWithoutAMessage)
{
    Write("cshelp.txt", ".topic 7\n第七个主题\n.topic 8\nother\n");
    main->hlpMain->OnApplicationHelp(HELP_SETPOPUP_POS, (40 << 16) | 30);
    main->hlpMain->OnApplicationHelp(HELP_CONTEXTPOPUP, 200);
    EXPECT_EQ(opened, QStringList{"logon.html#top"});
    opened.clear();
    // No page: the pop-up text; no page, no text: nothing, and no message either way.
    main->hlpMain->OnApplicationHelp(HELP_CONTEXTPOPUP, 7);
    main->hlpMain->OnApplicationHelp(HELP_CONTEXTPOPUP, 9);
    EXPECT_TRUE(opened.isEmpty());
    QWhatsThis::hideText();
}

} // namespace
