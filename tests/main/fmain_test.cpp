#include "main/fmain.h"
#include "app/zqdispatch.h"
#include "app/zqforms.h"
#include "app/zqimages.h"
#include "app/zqplacement.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqrunner.h"
#include "core/zqsqllog.h"
#include "core/zqsub.h"
#include "app/zqstsbar.h"
#include "controls/zqlistview.h"
#include "objects/fobject.h"
#include "main/flogon.h"
#include "sql/fsql.h"
#include "support/fieldfit.h"
#include "support/objectlists.h"
#include "support/testserver.h"
#include "app/zqdialogs.h"
#include "platform/registrystore.h"
#include "platform/secretstore.h"
#include "platform/sharedlock.h"
#include "support/lockholder.h"
#include "support/dialogresponder.h"
#include "support/sessionend.h"
#include "support/zqtest.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QPointer>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/stat.h>

TEST(CommandLine, ParsesLogonsSwitchesAndVersions)
{
    struct Case {
        QStringList args;
        QString user, password, database;
        int mode, version;
        bool debug;
    } cases[] = {
        {{}, "", "", "", 0, 0, false},
        {{"/U=scott"}, "scott", "", "", 0, 0, false},
        {{"/U=scott/Tiger"}, "scott", "Tiger", "", 0, 0, false},
        {{"/U=scott/tiger@ORCL"}, "scott", "tiger", "ORCL", 0, 0, false},
        {{"/U=scott@orcl"}, "scott", "", "orcl", 0, 0, false},
        {{"/u=Scott/p@w@db"}, "Scott", "p", "w@db", 0, 0, false},
        {{"/U=scott/\"p@ss/w rd\"@db"}, "scott", "p@ss/w rd", "db", 0, 0, false},
        {{"/U=scott/\"tiger\""}, "scott", "tiger", "", 0, 0, false},
        {{"/U=scott@host:1521/orcl"}, "scott", "", "host:1521/orcl", 0, 0, false},
        {{"/U=a/b@c", "/U=x"}, "x", "", "", 0, 0, false},
        {{"/sysoper", "/SYSDBA"}, "", "", "", 1, 0, false},
        {{"/SYSDBA", "/SysOper"}, "", "", "", 2, 0, false},
        {{"/v=920"}, "", "", "", 0, 920, false},
        {{"/V=abc"}, "", "", "", 0, 0, false},
        {{"/d", "other", "/X"}, "", "", "", 0, 0, true},
    };
    for (const Case& c : cases) {
        const TCommandLine r = ParseCommandLine(c.args);
        const std::string where = c.args.join(' ').toStdString();
        EXPECT_EQ(r.User, c.user) << where;
        EXPECT_EQ(r.Password, c.password) << where;
        EXPECT_EQ(r.Database, c.database) << where;
        EXPECT_EQ(r.Mode, c.mode) << where;
        EXPECT_EQ(r.ForcedServerVersion, c.version) << where;
        EXPECT_EQ(r.DebugSwitch, c.debug) << where;
    }
}

TEST(CommandLine, ThePasswordIsReadThenOverwrittenInTheArgumentMemory)
{
    char program[] = "zq12";
    char logon[] = "/U=scott/\"p@ss w\xC3\xB6rd\"@orcl";
    char plain[] = "/u=hr/secret";
    char other[] = "/SYSDBA";
    char* argv[] = {program, logon, plain, other, nullptr};
    const TCommandLine c = TakeCommandLine(4, argv);
    EXPECT_EQ(c.User, "hr");
    EXPECT_EQ(c.Password, "secret");
    EXPECT_EQ(c.Mode, 1);
    EXPECT_STREQ(logon, "/U=scott/\"xxxxxxxxxx\"@orcl");
    EXPECT_STREQ(plain, "/u=hr/xxxxxx");
    EXPECT_STREQ(other, "/SYSDBA");

    char quoted[] = "/U=scott/\"p@ss w\xC3\xB6rd\"@orcl";
    char* one[] = {program, quoted, nullptr};
    const TCommandLine q = TakeCommandLine(2, one);
    EXPECT_EQ(q.Password, "p@ss wörd");
    EXPECT_EQ(q.Database, "orcl");
}

namespace {

QByteArray readBinary(const QString& name)
{
    TzqRegistry reg;
    reg.OpenKey(kRegRoot + "\\GUI\\MAIN", false);
    return reg.GetString("x", "").isEmpty() && reg.ValueExists(name) ? reg.ReadBinaryData(name) : QByteArray();
}

int readInt(const QString& name, int defaultValue = -1)
{
    TzqRegistry reg;
    reg.OpenKey(kRegRoot + "\\GUI\\MAIN", false);
    return reg.GetInteger(name, defaultValue);
}

TEST(MainWindow, ClosingWritesTheLayoutOptionsAndHistoryIndex)
{
    {
        TfrmMain w;
        SQLLogList = {"SQLLOG3.SQL", "SQLLOG2.SQL"};
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_EQ(w.windowTitle(), "Zequora for Oracle");
        EXPECT_EQ(w.pnlNewObj->windowTitle(), "新建对象");
        EXPECT_EQ(w.cmbDBName->toolTip(), "当前数据库");
        w.move(40, 50);
        w.resize(700, 500);
        w.pnlEdit->hide();
        ASSERT_TRUE(w.close());
    }
    EXPECT_EQ(readInt("WindowState"), 0);
    EXPECT_EQ(readInt("Width"), 700);
    EXPECT_EQ(readInt("Height"), 500);
    EXPECT_EQ(readInt("pnlEditVisible"), 0);
    EXPECT_EQ(readInt("pnlDBVisible"), 1);
    EXPECT_EQ(readInt("pnlDBFloat"), 0);
    EXPECT_EQ(readInt("WorkSpaceAlign"), 2);
    for (const char* bar : {"pnlDB", "pnlEdit", "pnlTool", "pnlAdmin", "pnlNewObj", "pnlTool2"})
        EXPECT_EQ(readBinary(QString(bar) + "Rect").size(), 16) << bar;

    QFile index(zqOption.TempDir + "SQLLOG.IDX");
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_EQ(index.readAll(), GetTextEncoding().preamble() + GetTextEncoding().encode("SQLLOG3.SQL\r\nSQLLOG2.SQL\r\n"))
        << "in the option's encoding with its byte-order mark";
    EXPECT_TRUE(zqtest::RegistryFileText().contains("\"DateFormat\"=\"yyyy/MM/dd\""));

    // The next start reads the history and the layout back.
    zqtest::ReloadRegistry();
    SQLLogList.clear();
    TfrmMain again;
    EXPECT_EQ(SQLLogList, QStringList({"SQLLOG3.SQL", "SQLLOG2.SQL"}));
    EXPECT_EQ(again.size(), QSize(700, 500));
    EXPECT_TRUE(again.pnlEdit->isHidden());
    EXPECT_FALSE(again.pnlDB->isHidden());
}

TEST(MainWindow, AStartWritesNothingBeforeItsFirstPaintAndACloseWritesOnlyWhatChanged)
{
    const QString path = zqtest::TestDir() + "/user.reg";
    auto fileId = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_ino) : qint64(-1);
    };
    {
        TfrmMain w;
        w.show();
        EXPECT_FALSE(QFileInfo::exists(path)) << "the defaults of a first start wait for the first paint";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(path); }, zqtest::kWaitMs));
        w.resize(710, 510);
        ASSERT_TRUE(w.close());
    }
    EXPECT_EQ(readInt("Width"), 710);

    // A start and close that change nothing leave the file as it is.
    zqtest::ReloadRegistry();
    const qint64 before = fileId();
    {
        TfrmMain w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(20);
        ASSERT_TRUE(w.close());
    }
    zq::RegistryStore::flushAll();
    EXPECT_EQ(fileId(), before) << "nothing changed, not even the workspace size";
    EXPECT_EQ(readInt("Width"), 710);
}

TEST(MainWindow, ASettingsFileThatCannotBeReadIsToldOnceAndLeftAlone)
{
    const QString path = zqtest::TestDir() + "/user.reg";
    QDir().mkpath(path); // a folder in the file's place
    zq::RegistryStore::resetAll();
    DialogResponder r;
    r.Answer(IDOK);
    {
        TfrmMain w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_TRUE(QTest::qWaitFor([&] { return r.Count() == 1; }, zqtest::kWaitMs)) << "told after the first paint";
        w.resize(700, 500);
        EXPECT_TRUE(w.close());
    }
    ASSERT_EQ(r.Count(), 1) << "told at the start, nothing at the close";
    EXPECT_TRUE(r.Asked(0).text.contains(path) && r.Asked(0).text.contains("不会被保存")) << r.Asked(0).text.toStdString();
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(MainWindow, AHistoryIndexThatCannotBeWrittenIsReported)
{
    TfrmMain w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QDir().mkpath(zqOption.TempDir + "SQLLOG.IDX"); // a folder in the file's place
    DialogResponder r;
    r.Answer(IDOK);
    EXPECT_TRUE(w.close());
    ASSERT_EQ(r.Count(), 1);
    EXPECT_TRUE(r.Asked(0).text.contains("SQLLOG.IDX")) << r.Asked(0).text.toStdString();
}

// A close beside another machine's live locks of the settings and the history waits for neither
// longer than an end by a signal, asks nothing and loses nothing: what it cannot write is kept
// beside the files, and the next start writes it.
TEST(MainWindow, ACloseBesideAnotherMachinesLocksKeepsWhatItCannotWriteForTheNextStart)
{
    const QString settings = zqtest::TestDir() + "/user.reg";
    const TzqOption saved = zqOption;
    const auto restore = qScopeGuard([&] { zqOption = saved; SQLLogList.clear(); });
    const auto kept = [&] {
        return QDir(zqtest::TestDir()).entryList({"user.reg.kept-*"}, QDir::Files)
            + QDir(zqOption.TempDir).entryList({"SQLLOG.IDX.kept-*"}, QDir::Files);
    };
    {
        TfrmMain w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(settings); }, zqtest::kWaitMs)) << "the start wrote";
        zqOption.SQLBuf = 32;
        ASSERT_TRUE(SaveSQLLog({"SELECT 1 FROM DUAL"}));
        ASSERT_TRUE(SaveSQLLog({"SELECT 2 FROM DUAL"}));
        zqtest::LockHolder settingsHolder(settings + ".lock", zqtest::LockHolder::OtherMachine);
        zqtest::LockHolder historyHolder(zqOption.TempDir + "SQLLOG.IDX.lock", zqtest::LockHolder::OtherMachine);
        w.resize(713, 513);
        SQLLogList.swapItemsAt(0, 1); // a move in the history window
        DialogResponder r;
        ASSERT_FALSE(zq::SharedLock::ending());
        ASSERT_TRUE(w.close());
        const QDeadlineTimer bound(zq::kEndWaitMs);
        EXPECT_EQ(r.Count(), 0);
        EXPECT_LE(zq::SharedLock::endDeadline().deadline(), bound.deadline())
            << "the close waits for a lock no longer than an end by a signal";
        EXPECT_EQ(kept().size(), 2);
        EXPECT_NE(zq::RegistryStore(settings, true).value(kRegRoot + "\\GUI\\MAIN", "Width"), zq::RegValue::fromInteger(713));
        // The program's last writes after its main window, while the holders still hold.
        zq::RegistryStore::resetAll();
        EXPECT_EQ(kept().size(), 2);
        settingsHolder.LetGo();
        historyHolder.LetGo();
    }
    zq::SharedLock::endBy(QDeadlineTimer(QDeadlineTimer::Forever));
    // The next start, once the other machine's copy has let go.
    zqtest::ReloadRegistry();
    SQLLogList.clear();
    {
        TfrmMain again;
        again.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
        EXPECT_EQ(again.size(), QSize(713, 513));
        EXPECT_TRUE(QTest::qWaitFor([&] { return kept().isEmpty(); }, zqtest::kWaitMs)) << kept().join(' ').toStdString();
    }
    EXPECT_EQ(zq::RegistryStore(settings, true).value(kRegRoot + "\\GUI\\MAIN", "Width"), zq::RegValue::fromInteger(713));
    SQLLogList.clear();
    LoadSQLLogIndex();
    ASSERT_EQ(SQLLogList.size(), 2);
    EXPECT_EQ(ReadSQLLog(SQLLogList[0]), QStringList{"SELECT 1 FROM DUAL"});
}

TEST(MainWindow, TheFirstLogonWaitsUntilTheWholeWindowHasPainted)
{
    // The last of the window's parts to paint in its first pass.
    zqtest::PaintCount painted;
    int paintsAtLogon = -1, logons = 0;
    FirstLogon = [&](const TCommandLine&) {
        paintsAtLogon = painted.count;
        ++logons;
    };
    {
        TfrmMain w;
        w.menuBar()->installEventFilter(&painted);
        w.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return paintsAtLogon >= 0; }, zqtest::kWaitMs));
        EXPECT_GT(paintsAtLogon, 0) << "the logon dialog opens over a painted window";
        w.update();
        QTest::qWait(20);
        EXPECT_EQ(logons, 1) << "once";
        w.close();
    }
    FirstLogon = nullptr;
}

// The application's style changes how the bars are drawn and when their overflow pictures are
// made, pixel for pixel as the platform's style does it.
TEST(MainWindow, TheBarsLookAsThePlatformStyleDrawsThem)
{
    TfrmMain w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* own = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(own, nullptr);
    QStyle* platform = own->baseStyle();
    for (QToolBar* bar : w.ToolBars()) {
        ASSERT_GT(bar->width(), 64) << "wide enough to be drawn in strips";
        const QImage drawn = bar->grab().toImage();
        bar->setStyle(platform);
        const QImage plain = bar->grab().toImage();
        bar->setStyle(nullptr);
        EXPECT_TRUE(drawn == plain) << bar->objectName().toStdString();
    }
    for (auto which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon lazy = QApplication::style()->standardIcon(which);
        const QIcon made = platform->standardIcon(which);
        ASSERT_FALSE(lazy.isNull()) << which;
        EXPECT_EQ(lazy.availableSizes(), made.availableSizes()) << which;
        EXPECT_TRUE(lazy.pixmap(16).toImage() == made.pixmap(16).toImage()) << which;
    }
    auto* overflow = w.pnlNewObj->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(overflow, nullptr);
    EXPECT_TRUE(overflow->icon().pixmap(16).toImage()
                == platform->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16).toImage());
}

// Every bar's overflow button shows one picture: with one of its own, each window's bar would
// leave its pictures in the pixmap cache when it closes.
TEST(MainWindow, OverflowButtonsShareOnePicture)
{
    QToolBar first, second;
    QList<QToolButton*> buttons;
    for (QToolBar* bar : {&first, &second}) {
        buttons << bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        ASSERT_NE(buttons.back(), nullptr);
    }
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
        EXPECT_EQ(buttons[0]->icon().pixmap(16, mode).cacheKey(), buttons[1]->icon().pixmap(16, mode).cacheKey())
            << mode;
}

TEST(MainWindow, EachObjectKindHasItsOwnPicture)
{
    const QList<QIcon> images = MainImages();
    QStringList glyphs;
    for (int code = 45; code <= 66; ++code) {
        const QString glyph = images.value(code).name();
        EXPECT_FALSE(glyph.isEmpty()) << code;
        EXPECT_FALSE(glyphs.contains(glyph)) << code << " looks like " << 45 + glyphs.indexOf(glyph);
        glyphs << glyph;
    }
}

// The pixmaps the buttons show are drawn from a badge drawn once per colour and size.
TEST(MainWindow, APictureLooksTheSameDrawnOrTakenAsAPixmap)
{
    const QList<QIcon> images = MainImages();
    for (int code : {0, 10, 45, 66})
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
            for (int size : {16, 24})
                for (int pass = 0; pass < 2; ++pass) {
                    QPixmap drawn(size, size);
                    drawn.fill(Qt::transparent);
                    QPainter p(&drawn);
                    images.value(code).paint(&p, QRect(0, 0, size, size), Qt::AlignCenter, mode);
                    p.end();
                    EXPECT_TRUE(images.value(code).pixmap(size, mode).toImage() == drawn.toImage())
                        << code << " " << mode << " " << size << " " << pass;
                }
    EXPECT_FALSE(images.value(45).pixmap(24).toImage() == images.value(46).pixmap(24).toImage())
        << "each keeps its own glyph on a shared badge";
}

// A bar without buttons takes no row of the bar area until it gets some.
TEST(MainWindow, ABarWithoutButtonsTakesNoRoom)
{
    TfrmMain w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The second row's bars emptied.
    for (QToolBar* bar : {w.pnlTool, w.pnlAdmin, w.pnlTool2})
        for (QAction* a : bar->actions())
            bar->removeAction(a);
    QApplication::processEvents();
    const int top = w.pnlNewObj->y();
    EXPECT_LE(top, w.pnlDB->geometry().bottom() + 4) << "the row of the empty bars takes no room";
    EXPECT_FALSE(w.pnlTool->isHidden()) << "shown or hidden stays the user's choice";
    EXPECT_EQ(w.tolTask->height(), 0) << "no task button yet";

    auto* action = w.pnlTool->addAction(QStringLiteral("x"));
    QApplication::processEvents();
    EXPECT_GT(w.pnlTool->height(), 10);
    EXPECT_GT(w.pnlNewObj->y(), top + 10);
    w.pnlTool->removeAction(action);
    QApplication::processEvents();
    EXPECT_EQ(w.pnlNewObj->y(), top);
}

TEST(MainWindow, AWindowClosedMaximizedStoresOnlyItsStateAndOpensMaximized)
{
    {
        TfrmMain w;
        w.showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        ASSERT_TRUE(w.close());
    }
    EXPECT_EQ(readInt("WindowState"), 2);
    EXPECT_EQ(readInt("Width", -1), -1);
    TfrmMain again;
    EXPECT_TRUE(again.windowState() & Qt::WindowMaximized);
}

TEST(MainWindow, AWindowClosedMinimizedOpensNormal)
{
    TzqRegistry reg;
    LoadOption(); // the version stamp, so the layout below is not dropped
    ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\MAIN", true));
    reg.WriteInteger("WindowState", 1);
    reg.WriteInteger("Left", 10);
    reg.WriteInteger("Top", 20);
    reg.WriteInteger("Width", 500);
    reg.WriteInteger("Height", 400);
    reg.CloseKey();
    TfrmMain w;
    EXPECT_EQ(w.windowState(), Qt::WindowNoState);
    EXPECT_EQ(w.size(), QSize(500, 400));
}

TEST(MainWindow, TheWorkspaceSizeStaysWithinOneAndHalfTheWindow)
{
    LoadOption();
    for (int stored : {0, -5, 100000}) {
        TzqRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\MAIN", true));
        reg.WriteInteger("WorkSpaceSize", stored);
        reg.WriteInteger("Height", 600);
        reg.CloseKey();
        TfrmMain w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        const int h = w.dockWorkSpace->property("WorkSpaceSize").toInt();
        EXPECT_GE(h, 1) << stored;
        EXPECT_LE(h, 300) << stored;
    }
}

TEST(MainWindow, AFloatingToolBarIsRestoredFloatingAndAStoredRectOfAnotherKindIsReported)
{
    LoadOption();
    {
        TzqRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kRegRoot + "\\GUI\\MAIN", true));
        QByteArray rect(16, 0);
        const qint32 parts[4] = {100, 120, 300, 150};
        memcpy(rect.data(), parts, 16);
        reg.WriteBinaryData("pnlToolRect", rect);
        reg.WriteBool("pnlToolFloat", true);
        reg.WriteBool("pnlToolVisible", true);
        reg.CloseKey();
    }
    {
        TfrmMain w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_TRUE(w.pnlTool->isWindow());
        EXPECT_EQ(w.pnlTool->geometry().topLeft(), QPoint(100, 120));
        ASSERT_TRUE(w.close());
    }
    EXPECT_EQ(readInt("pnlToolFloat"), 1);
}

// A child window that answers the close question as told.
class Child : public QWidget, public TCloseQuery {
public:
    explicit Child(bool allow, int* asked) : allow_(allow), asked_(asked) {}
    bool CloseQuery() override
    {
        ++*asked_;
        return allow_;
    }

private:
    bool allow_;
    int* asked_;
};

TEST(MainWindow, AChildRefusingToCloseKeepsEverythingOpenAndWritesNothing)
{
    int asked = 0;
    TfrmMain w;
    w.show();
    w.mdiArea->addSubWindow(new Child(true, &asked))->show();
    w.mdiArea->addSubWindow(new Child(false, &asked))->show();
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.mdiArea->subWindowList().size(), 2);
    EXPECT_FALSE(zqtest::RegistryFileText().contains("GUI")) << "nothing is written before the close";
    EXPECT_GE(asked, 1);
}

// The main window with connection windows on the test server.
class MainServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<TfrmMain>();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    TfrmObject* Logon(const QString& user, const QString& database)
    {
        return new TfrmObject(database, user, "pw", 0);
    }
    // Logs on twice as user to database through the logon dialog; the connection windows in
    // logon order.
    QList<TfrmObject*> LogonTwiceThroughTheDialog(const char* user, const char* database)
    {
        DialogResponder r;
        for (int i = 0; i < 2; ++i)
            r.AnswerWith([=](QDialog& d) {
                auto& logon = static_cast<TfrmLogon&>(d);
                logon.txtUserID->clear();
                QTest::keyClicks(logon.txtUserID, user);
                logon.txtPassword->clear();
                QTest::keyClicks(logon.txtPassword, "manager");
                logon.cmbDatabase->clearEditText();
                QTest::keyClicks(logon.cmbDatabase, database);
                logon.btnOk->click();
            });
        main->actDBLogon->trigger();
        main->actDBLogon->trigger();
        QList<TfrmObject*> windows = main->ConnectionWindows();
        std::reverse(windows.begin(), windows.end());
        return windows;
    }
    // The session journal of a connection: the server numbers its sessions from 1 and gives
    // session n the id 100 + n.
    QStringList Journal(const TfrmObject* connection) const
    {
        return server.Journal(connection->Session()->MYSID - 100);
    }

    zqtest::TestServer server;
    std::unique_ptr<TfrmMain> main;
};

class Sheet : public TzqForm {
public:
    Sheet(TzqSession* owner, const QString& caption) : TzqForm(owner)
    {
        setWindowTitle(caption);
        Loaded();
    }
};

class SpecialSheet : public Sheet {
public:
    using Sheet::Sheet;
};

// A window that stands once per caption, as the monitors and utility windows do.
class OncePerCaption : public TzqForm {
public:
    explicit OncePerCaption(TzqSession* owner) : TzqForm(owner)
    {
        setWindowTitle(QStringLiteral("锁定信息 - SYSTEM @ ORCL"));
        AbortIfOpen<OncePerCaption>(windowTitle(), OwnerForm());
        Loaded();
    }
};

TEST_F(MainServices, LoopMessagesTellProgressAndTheEscapeKey)
{
    const struct {
        int now, max;
        QString text;
    } cases[] = {
        {0, 0, " 按下 [ESC]键就会中断处理。"},
        {5, 0, "5件正在处理... 按[ESC]键中断处理。"},
        {5, -1, "5件正在处理... 按[ESC]键中断处理。"},
        {5, 20, "5 / 20 按下 [ESC]键就会中断处理"},
        {1234, 5000, "1234 / 5000 按下 [ESC]键就会中断处理"},
    };
    for (const auto& c : cases) {
        main->SetLoopMessage(c.now, c.max);
        EXPECT_EQ(main->stsMain->PanelText(2), c.text) << c.now << " " << c.max;
    }
}

TEST_F(MainServices, TheRestingMessageCountsTheObjectsOfTheCurrentList)
{
    main->stsMain->SetPanelText(2, "unchanged");
    main->SetDefMessage();
    EXPECT_EQ(main->stsMain->PanelText(2), "unchanged") << "no connection window: nothing to tell";

    TfrmObject* w = Logon("scott", "ORCL");
    for (int i = 0; i < 120; ++i)
        w->lstObject->AddItem(QString("OBJ%1").arg(i));
    main->SetDefMessage();
    EXPECT_EQ(main->stsMain->PanelText(2), "120个对象存在。");
    for (int i : {3, 50, 77})
        w->lstObject->SetSelected(i, true);
    main->SetDefMessage();
    EXPECT_EQ(main->stsMain->PanelText(2), "正在从120个里选择 3个对象。");
}

TEST_F(MainServices, FindWindowFindsTheNewestWindowOfTheExactCaption)
{
    auto* older = new Sheet(main->CurrentSession(), "表 - SCOTT.EMP @ ORCL");
    auto* newer = new SpecialSheet(main->CurrentSession(), "表 - SCOTT.EMP @ ORCL");
    new Sheet(main->CurrentSession(), "视图 - SCOTT.V @ ORCL");
    EXPECT_EQ(main->FindWindow<Sheet>("表 - SCOTT.EMP @ ORCL", false), newer) << "derived classes count";
    EXPECT_EQ(main->FindWindow<SpecialSheet>("表 - SCOTT.EMP @ ORCL", false), newer);
    EXPECT_EQ(main->FindWindow<Sheet>("表 - scott.emp @ orcl", false), nullptr) << "letter case counts";
    EXPECT_EQ(main->FindWindow<TfrmObject>("表 - SCOTT.EMP @ ORCL", false), nullptr);

    newer->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(main->mdiArea->activeSubWindow(), older->parentWidget());
    EXPECT_EQ(main->FindWindow<Sheet>("表 - SCOTT.EMP @ ORCL", true), older);
    EXPECT_EQ(main->mdiArea->activeSubWindow(), older->parentWidget()) << "the found window comes to the front";
}

TEST_F(MainServices, GetDBFormPrefersTheCurrentConnectionThenTheNewest)
{
    TfrmObject* a = Logon("scott", "ORCL");
    TfrmObject* b = Logon("scott", "ORCL");
    TfrmObject* c = Logon("hr", "TEST");
    EXPECT_EQ(main->GetDBForm("SCOTT @ ORCL"), b);
    main->cmbDBName->setCurrentIndex(0);
    EXPECT_EQ(main->CurrentForm(), a);
    EXPECT_EQ(main->GetDBForm("SCOTT @ ORCL"), a);
    EXPECT_EQ(main->GetDBForm("HR @ TEST"), c);
    EXPECT_EQ(main->GetDBForm("scott @ orcl"), nullptr);
}

TEST_F(MainServices, ChoosingAConnectionBringsItsWindowToTheFront)
{
    EXPECT_TRUE(main->actDBLogon->isEnabled());
    EXPECT_FALSE(main->actDBLogoff->isEnabled());
    TfrmObject* a = Logon("scott", "ORCL");
    Logon("hr", "TEST");
    ASSERT_NE(main->mdiArea->activeSubWindow(), a->parentWidget());
    main->cmbDBName->setCurrentIndex(0);
    emit main->cmbDBName->activated(0);
    EXPECT_EQ(main->mdiArea->activeSubWindow(), a->parentWidget());
    EXPECT_TRUE(main->actDBLogoff->isEnabled());
    EXPECT_TRUE(main->actDBLogon->isEnabled());
}

TEST_F(MainServices, LoggingOffClosesTheCurrentConnection)
{
    main->actDBLogoff->trigger(); // nothing to log off
    TfrmObject* a = Logon("scott", "ORCL");
    Logon("hr", "TEST");
    main->cmbDBName->setCurrentIndex(0);
    main->actDBLogoff->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->cmbDBName->count(), 1);
    EXPECT_EQ(main->cmbDBName->currentText(), "HR @ TEST");
    EXPECT_EQ(server.Journal(1).last(), "DISCONNECT");
    EXPECT_EQ(main->ChildWindows().size(), 1);
    EXPECT_FALSE(main->ChildWindows().contains(a));
}

// Ended with no one to ask (an end signal, the window system gone), the program rolls back every
// session's open transaction before the session ends: its end would commit it.
TEST_F(MainServices, EndingWithoutAskingRollsBackWhatNobodyCommitted)
{
    TfrmObject* scott = Logon("scott", "ORCL");
    TfrmObject* hr = Logon("hr", "TEST");
    TzqSession* bg = hr->Session();
    bg->dbsBG.Open();
    scott->Session()->ExecuteSQL("UPDATE EMP SET SAL = SAL * 1.1");
    server.On("SELECT * FROM DEPT FOR UPDATE").Returns("DEPTNO NUMBER(2)", {{10}});
    TADQuery locked(&bg->dbsBG);
    locked.SetSQL("SELECT * FROM DEPT FOR UPDATE");
    locked.Open();
    const int bgSession = 3;
    ASSERT_TRUE(server.InTransaction(1));
    ASSERT_TRUE(server.InTransaction(bgSession));
    server.ClearJournal();
    main->SaveWithoutAsking(); // a dialog outside a responder fails the test
    for (int session : {1, 2, bgSession})
        EXPECT_EQ(server.Journal(session), QStringList({"ROLLBACK", "DISCONNECT"})) << session;
}

// A connection window freed without a close (a teardown frees one whose editor would not close):
// it takes its windows along and leaves every list, and the next logon to the same database
// stands alone.
TEST_F(MainServices, AConnectionWindowFreedWithoutClosingLeavesEveryList)
{
    TfrmObject* scott = Logon("scott", "TEST");
    main->Action("actViewSQL")->trigger();
    auto* sql = qobject_cast<TfrmSQL*>(main->ActiveChildWindow());
    ASSERT_NE(sql, nullptr);
    TfrmObject* hr = Logon("hr", "ORCL");
    QPointer<Sheet> editor = new Sheet(hr->Session(), "表 - HR.EMPLOYEES");
    editor->SetModified(true);
    ASSERT_EQ(sql->cmbDBName->count(), 2);

    hr->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull()) << "its windows go with it";
    EXPECT_EQ(main->cmbDBName->count(), 1);
    EXPECT_EQ(main->CurrentForm(), scott);
    EXPECT_EQ(main->ChildWindows(), QList<QWidget*>({scott, sql}));
    EXPECT_EQ(main->mdiArea->subWindowList().size(), 2) << "no empty frame stays";
    EXPECT_EQ(main->tolTask->actions().size(), 2) << "its task button went";
    EXPECT_EQ(sql->cmbDBName->count(), 1) << "the other windows were told";
    EXPECT_EQ(sql->OwnerForm(), scott->Session());

    TfrmObject* again = Logon("hr", "ORCL");
    EXPECT_EQ(main->CurrentSession(), again->Session());
    EXPECT_EQ(main->cmbDBName->currentText(), "HR @ ORCL");
    EXPECT_EQ(sql->cmbDBName->count(), 2);
}

// The window of one caption opened over each of two logons of one user: one window each, working
// on its own connection; opened again, each logon's own comes to the front.
TEST_F(MainServices, AWindowOfOneCaptionStandsOncePerLogon)
{
    TfrmObject* job = Logon("system", "ORCL");
    TfrmObject* browse = Logon("system", "ORCL");
    auto* first = new OncePerCaption(job->Session());
    auto* second = new OncePerCaption(browse->Session());
    EXPECT_EQ(first->OwnerForm(), job->Session());
    EXPECT_EQ(second->OwnerForm(), browse->Session());
    EXPECT_THROW(new OncePerCaption(job->Session()), EAbort);
    EXPECT_EQ(main->ActiveChildWindow(), first);
    EXPECT_THROW(new OncePerCaption(browse->Session()), EAbort);
    EXPECT_EQ(main->ActiveChildWindow(), second);
    EXPECT_EQ(main->FindWindow<OncePerCaption>(first->windowTitle(), false), second) << "no owner: the newest";
}

// A DBA logs on twice as the same user to the same database, one window for a long job and one
// to browse: the connection box tells them apart, each entry whole, and the 文件 menu's commit,
// rollback and log-off act on the connection of the window in front.
TEST_F(MainServices, TwoLogonsOfOneUserAreToldApartAndTheWindowInFrontIsActedOn)
{
    const QList<TfrmObject*> windows = LogonTwiceThroughTheDialog("system", "ORCL");
    ASSERT_EQ(windows.size(), 2);
    TfrmObject* job = windows[0];
    TfrmObject* browse = windows[1];
    EXPECT_EQ(job->windowTitle(), "对象列表 - system @ ORCL");
    EXPECT_EQ(browse->windowTitle(), "对象列表 - system @ ORCL (2)");
    QApplication::processEvents();
    for (const QString text : {"SYSTEM @ ORCL", "SYSTEM @ ORCL (2)"}) {
        main->cmbDBName->setCurrentIndex(main->cmbDBName->findText(text));
        ASSERT_EQ(main->cmbDBName->currentText(), text);
        QApplication::processEvents();
        EXPECT_TRUE(zqtest::ShowsWhole(main->cmbDBName, text)) << text.toStdString();
    }

    const auto fileMenu = [this](const char* name) {
        for (QAction* a : main->mnuFile->actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_NE(job->Session()->MYSID, browse->Session()->MYSID);
    ASSERT_EQ(Journal(browse).value(0), "CONNECT SYSTEM@ORCL");
    server.ClearJournal();

    main->ShowChildWindow(browse);
    fileMenu("actDBCommit")->trigger();
    EXPECT_EQ(Journal(browse), QStringList({"COMMIT"}));
    EXPECT_EQ(Journal(job), QStringList());

    // An editor of the first connection in front: its connection is the current one.
    auto* editor = new Sheet(job->Session(), "表 - SYSTEM.JOBS");
    main->ShowChildWindow(browse);
    main->ShowChildWindow(editor);
    EXPECT_EQ(main->cmbDBName->currentText(), "SYSTEM @ ORCL");
    fileMenu("actDBRollback")->trigger();
    EXPECT_EQ(Journal(job), QStringList({"ROLLBACK"}));
    EXPECT_EQ(Journal(browse), QStringList({"COMMIT"}));

    // A SQL window opened over the second connection runs on it.
    main->ShowChildWindow(browse);
    main->Action("actViewSQL")->trigger();
    auto* sql = qobject_cast<TfrmSQL*>(main->ActiveChildWindow());
    ASSERT_NE(sql, nullptr);
    EXPECT_EQ(sql->OwnerForm(), browse->Session());
    EXPECT_EQ(sql->cmbDBName->currentText(), "SYSTEM @ ORCL (2)");

    main->ShowChildWindow(browse);
    fileMenu("actDBLogoff")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->ConnectionWindows(), QList<TfrmObject*>({job}));
    EXPECT_EQ(Journal(job), QStringList({"ROLLBACK"})) << "the job's session goes on";
    EXPECT_EQ(main->cmbDBName->currentText(), "SYSTEM @ ORCL");

    // The number freed is the next one's.
    Logon("system", "ORCL");
    EXPECT_EQ(main->cmbDBName->currentText(), "SYSTEM @ ORCL (2)");
}

// Two logons of one user to one database: every text that names a connection tells the second
// by its number, so that a DBA who reads the status, picks a window or answers a question knows
// which session it is about. The task button keeps the number after the cut of a long caption.
TEST_F(MainServices, EveryTextThatNamesTheSecondLogonCarriesItsNumber)
{
    server.Dictionary().User("HR").Table("EMPLOYEES", "EMPLOYEE_ID NUMBER(6) NOT NULL, LAST_NAME VARCHAR2(25)");
    zqtest::AnswerEmptyObjectLists(server);
    server.OnMatch("^SELECT A.SID, C.STATUS")
        .Returns("SID NUMBER, STATUS VARCHAR2(8), USERNAME VARCHAR2(30), OSUSER VARCHAR2(30), PROGRAM VARCHAR2(64), "
                 "COMMAND NUMBER, OBJ VARCHAR2(30), OWNER VARCHAR2(30), TYPE VARCHAR2(10), HELD VARCHAR2(10), "
                 "REQUESTED VARCHAR2(10), CTIME NUMBER, BLOCK NUMBER");
    const QList<TfrmObject*> logons = LogonTwiceThroughTheDialog("hr", "PROD.EXAMPLE.COM");
    ASSERT_EQ(logons.size(), 2);
    TfrmObject* first = logons[0];
    TfrmObject* second = logons[1];

    // 提交 and 回滚 with each connection window in front.
    const struct {
        TfrmObject* front;
        const char* action;
        QString status;
    } ends[] = {
        {first, "actDBCommit", "提交了现行数据库 [ HR @ PROD.EXAMPLE.COM ] 的事务处理。"},
        {second, "actDBCommit", "提交了现行数据库 [ HR @ PROD.EXAMPLE.COM (2) ] 的事务处理。"},
        {second, "actDBRollback", "回滚了现行数据库 [ HR @ PROD.EXAMPLE.COM (2) ] 的事务处理。"},
    };
    for (const auto& c : ends) {
        main->ShowChildWindow(c.front);
        main->Action(c.action)->trigger();
        EXPECT_EQ(main->stsMain->PanelText(2), c.status);
    }

    // A window of each kind over each logon: the second's caption and task button read the
    // first's and the number.
    const auto fromFront = [this](const char* action) {
        return [this, action](TfrmObject* connection) {
            main->ShowChildWindow(connection);
            main->Action(action)->trigger();
            return main->ActiveChildWindow();
        };
    };
    const struct {
        const char* kind;
        std::function<QWidget*(TfrmObject*)> open;
        QString secondCaption;
    } kinds[] = {
        {"connection window", [](TfrmObject* c) -> QWidget* { return c; }, "对象列表 - hr @ PROD.EXAMPLE.COM (2)"},
        {"object editor", [](TfrmObject* c) { return OpenObject(c->Session(), 45, "HR", "EMPLOYEES", omDefine, false, 0); },
         "TABLE - HR.EMPLOYEES @ PROD.EXAMPLE.COM (2)"},
        {"monitor", fromFront("actAdminLock"), "锁定信息 - HR @ PROD.EXAMPLE.COM (2)"},
        {"utility window", fromFront("actAdminExport"), "导出 - HR @ PROD.EXAMPLE.COM (2)"},
        {"SQL window", fromFront("actViewSQL"), "执行SQL  - HR @ PROD.EXAMPLE.COM (2)"},
    };
    const auto taskText = [this](const QWidget* window) {
        for (const QAction* button : main->tolTask->actions())
            if (button->data().value<QWidget*>() == window)
                return button->text();
        return QString("<no task button>");
    };
    QStringList captions;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        QWidget* one = k.open(first);
        QWidget* two = k.open(second);
        ASSERT_TRUE(one && two && one != two);
        EXPECT_EQ(two->windowTitle(), k.secondCaption);
        EXPECT_EQ(two->windowTitle(), one->windowTitle() + " (2)");
        EXPECT_EQ(taskText(two), taskText(one) + " (2)");
        captions << one->windowTitle() << two->windowTitle();
    }
    EXPECT_EQ(taskText(second), "HR@PROD.EX… (2)");

    // The 窗体 menu lists each window by its caption, in the order they were opened.
    emit main->mnuWindow->aboutToShow();
    QStringList entries;
    for (const QAction* a : main->mnuWindow->actions().mid(main->mnuWindow->actions().size() - captions.size()))
        entries << a->text().section(QLatin1Char(' '), a->text().startsWith(QLatin1Char('&')) ? 1 : 0);
    EXPECT_EQ(entries, captions);

    // Changes open in both. The close of the second connection asks about it by its number.
    first->Session()->ExecuteSQL("UPDATE EMPLOYEES SET LAST_NAME = 'A'");
    second->Session()->ExecuteSQL("UPDATE EMPLOYEES SET LAST_NAME = 'B'");
    {
        DialogResponder r;
        r.Answer(IDCANCEL);
        second->parentWidget()->close();
        ASSERT_EQ(r.Count(), 1);
        EXPECT_EQ(r.Asked(0).text, zqtest::OpenTransactionQuestion("HR @ PROD.EXAMPLE.COM (2)"));
    }

    // At the end of the program each is asked about by its own name, and Yes commits the one named.
    const int firstSession = first->Session()->MYSID - 100;
    const int secondSession = second->Session()->MYSID - 100;
    server.ClearJournal();
    QStringList asked;
    DialogResponder r;
    for (int i = 0; i < 2; ++i)
        r.AnswerWith([&](QDialog& d) {
            auto& box = static_cast<TzqMessageDialog&>(d);
            asked << box.Text();
            box.Button(box.Text().contains("(2)") ? IDYES : IDNO)->click();
        });
    EXPECT_TRUE(main->close());
    asked.sort();
    EXPECT_EQ(asked, QStringList({zqtest::OpenTransactionQuestion("HR @ PROD.EXAMPLE.COM (2)"),
                                  zqtest::OpenTransactionQuestion("HR @ PROD.EXAMPLE.COM")}));
    EXPECT_TRUE(server.Journal(secondSession).contains("COMMIT")) << server.Journal(secondSession).join(" | ").toStdString();
    EXPECT_FALSE(server.Journal(firstSession).contains("COMMIT")) << server.Journal(firstSession).join(" | ").toStdString();
}

// Closing the program with changed windows behind a maximized one asks about each over that
// window, whose caption names what Yes compiles and No throws away.
TEST_F(MainServices, EachCloseQuestionIsAskedOverTheWindowItIsAbout)
{
    TfrmObject* connection = Logon("scott", "ORCL");
    auto* procedure = new Sheet(connection->Session(), "存储过程 - SCOTT.RAISE_SAL");
    auto* index = new Sheet(connection->Session(), "索引 - SCOTT.EMP_IX");
    auto* sql = new Sheet(connection->Session(), "执行SQL");
    procedure->SetModified(true);
    index->SetModified(true);
    main->ShowChildWindow(sql);
    sql->parentWidget()->showMaximized();
    QStringList askedOver;
    DialogResponder r;
    for (int i = 0; i < 2; ++i)
        r.AnswerWith([&](QDialog& d) {
            auto& box = static_cast<TzqMessageDialog&>(d);
            EXPECT_EQ(box.Text(), "当前信息已被改变，需要重新编译吗？");
            QMdiSubWindow* active = main->mdiArea->activeSubWindow();
            askedOver << (active ? active->widget()->windowTitle() : QString());
            EXPECT_TRUE(active && active->isMaximized()) << "in front, as the windows before it stood";
            box.Button(IDNO)->click();
        });
    EXPECT_TRUE(main->close());
    EXPECT_EQ(askedOver, QStringList({"索引 - SCOTT.EMP_IX", "存储过程 - SCOTT.RAISE_SAL"}));
}

// A maximized layout stays maximized when a window closes, and the window that was active before
// the closed one comes back in front; the windows behind, restored by the area, and a new window
// stand inside the area however large they were saved.
TEST_F(MainServices, AClosingWindowGivesTheFrontBackAndKeepsTheLayout)
{
    main->resize(1000, 725);
    TfrmObject* connection = Logon("scott", "ORCL");
    auto* connectionFrame = qobject_cast<QMdiSubWindow*>(connection->parentWidget());
    ASSERT_NE(connectionFrame, nullptr);
    connectionFrame->showMaximized();
    const auto area = [this] { return QRect(QPoint(0, 0), main->mdiArea->viewport()->size()); };
    const auto open = [&](const QString& caption) {
        auto* sheet = new Sheet(connection->Session(), caption);
        SetChildFrameSize(sheet->parentWidget(), QSize(1600, 1200)); // a size saved on a larger screen
        QApplication::processEvents();
        return qobject_cast<QMdiSubWindow*>(sheet->parentWidget());
    };
    const auto closeFront = [&] {
        main->mdiArea->activeSubWindow()->widget()->close(); // the window's own 退出
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    };
    const auto front = [this] {
        QMdiSubWindow* active = main->mdiArea->activeSubWindow();
        return active ? active->widget()->windowTitle() : QString("<none>");
    };

    QMdiSubWindow* employees = open("表 - HR.EMPLOYEES");
    EXPECT_TRUE(employees->isMaximized()) << "it opens maximized beside a maximized window";
    closeFront();
    EXPECT_EQ(main->mdiArea->activeSubWindow(), connectionFrame);
    EXPECT_TRUE(connectionFrame->isMaximized());
    EXPECT_EQ(connectionFrame->geometry(), area());

    // Brought to the front in another order than they were opened, they come back in that order.
    QMdiSubWindow* first = open("A");
    open("B");
    open("C");
    main->ShowChildWindow(first->widget());
    for (const QString expected : {"C", "B", "对象列表 - scott @ ORCL"}) {
        closeFront();
        EXPECT_EQ(front(), expected);
        QMdiSubWindow* active = main->mdiArea->activeSubWindow();
        ASSERT_NE(active, nullptr);
        EXPECT_TRUE(active->isMaximized()) << expected.toStdString();
        EXPECT_EQ(active->geometry(), area()) << expected.toStdString();
        for (QMdiSubWindow* behind : main->mdiArea->subWindowList()) {
            if (behind != active) {
                EXPECT_TRUE(area().contains(behind->geometry()))
                    << behind->widget()->windowTitle().toStdString() << " behind " << expected.toStdString();
            }
        }
    }

    // Out of the maximized layout: the restored window and a new one stand inside the area.
    QMdiSubWindow* restored = open("D");
    restored->showNormal();
    EXPECT_TRUE(area().contains(restored->geometry()));
    QMdiSubWindow* next = open("E");
    EXPECT_FALSE(next->isMaximized());
    EXPECT_TRUE(QTest::qWaitFor([&] { return area().contains(next->geometry()); }, zqtest::kWaitMs))
        << next->geometry().width() << "x" << next->geometry().height() << " in " << area().width() << "x"
        << area().height();
}

TEST(MainWindow, SaysOnceThatPasswordsCannotBeKeptWithoutASecretService)
{
    auto store = std::make_unique<zq::MemorySecretStore>();
    store->available = false;
    zq::SecretStore::setInstance(std::move(store));
    DialogResponder r;
    r.Answer(IDOK);
    {
        TfrmMain w;
        ExpOption.Pass = "tiger";
        ImpOption.Pass = "lion";
        ASSERT_TRUE(w.close());
    }
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Asked(0).text, "没有可用的密码保存服务（桌面的密钥环），密码没有被保存。");
    EXPECT_FALSE(zqtest::RegistryFileText().contains("tiger"));
}

// The window system gone: what a close saves is saved without a close, and no question is asked.
TEST(MainWindow, AWindowSystemLostSavesWhatACloseSaves)
{
    TfrmMain w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.resize(700, 500);
    w.SaveWithoutAsking();
    zqtest::ReloadRegistry();
    EXPECT_EQ(readInt("Width"), 700);
    EXPECT_EQ(readInt("Height"), 500);
}

// Nobody reads a message while the program ends without a close: a settings file that cannot be
// written is not told.
TEST(MainWindow, AnEndWithoutACloseShowsNoMessage)
{
    TfrmMain w;
    zqtest::ShowMainWindow(w);
    // From now on the settings file cannot be written.
    const QString file = zqtest::TestDir() + "/user.reg";
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
    DialogResponder r;
    w.SaveWithoutAsking();
    EXPECT_EQ(r.Count(), 0);
    QDir(file).removeRecursively();
}

namespace {

// Whether the program catches signal: it ends by it as a close would.
bool CatchesSignal(const QProcess& program, int signal)
{
    QFile status(QString("/proc/%1/status").arg(program.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1) & 1) != 0;
    return false;
}

} // namespace

// The program itself, ended by the session's end (SIGTERM) or a closed terminal (SIGHUP) while
// its first logon window is open: it saves what a close saves, asks nothing and ends.
TEST(Program, AnEndSignalSavesWhatACloseSaves)
{
    for (int signal : {SIGTERM, SIGHUP}) {
        const QString dir = zqtest::TestDir() + "/" + QString::number(signal);
        QProcess program;
        program.setProcessEnvironment(zqtest::ProgramEnvironment(dir));
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(ZQ_PROGRAM, QStringList());
        ASSERT_TRUE(program.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return CatchesSignal(program, signal); }, zqtest::kWaitMs)) << signal;
        ::kill(pid_t(program.processId()), signal);
        ASSERT_TRUE(program.waitForFinished(60000)) << signal;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(program.exitCode(), 0) << signal;
        zq::RegistryStore saved(dir + "/user.reg", true);
        EXPECT_TRUE(saved.keyExists(kRegRoot + "\\GUI\\MAIN")) << signal;
        EXPECT_EQ(saved.value(kRegRoot, "SQLBuf"), zq::RegValue::fromInteger(32)) << signal;
    }
}

// A settings file that is a named pipe nobody writes to holds the start up no more than one that
// cannot be read: the program runs on defaults, ends on the session's end and leaves the pipe be.
TEST(Program, ASettingsFileThatIsAPipeDoesNotHoldTheStart)
{
    const QString dir = zqtest::TestDir() + "/pipe";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString settings = dir + "/user.reg";
    ASSERT_EQ(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
    QProcess program;
    program.setProcessEnvironment(zqtest::ProgramEnvironment(dir));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(ZQ_PROGRAM, QStringList());
    ASSERT_TRUE(program.waitForStarted());
    // The end the signal asks for comes through the event loop: a start held in a read of the
    // pipe would never get there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return CatchesSignal(program, SIGTERM); }, zqtest::kWaitMs));
    ::kill(pid_t(program.processId()), SIGTERM);
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        FAIL() << "the program did not end";
    }
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(settings).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is left as it is";
}

TEST(MainWindow, TaskButtonsShareTheBarsColourAndPalette)
{
    TfrmMain w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QWidget first, second;
    QList<QWidget*> buttons;
    for (QWidget* window : {&first, &second}) {
        QAction* task = w.AddTaskButton(window, QStringLiteral("x"));
        QApplication::processEvents();
        buttons << w.tolTask->widgetForAction(task);
        ASSERT_TRUE(buttons.back());
    }
    const QColor bar = w.tolTask->palette().color(QPalette::Window);
    EXPECT_NE(bar, QApplication::palette().color(QPalette::Window)) << "the bar has a colour of its own";
    for (QWidget* button : buttons) {
        EXPECT_EQ(button->palette().color(QPalette::Button), bar);
        // One palette for all: the style keeps its pictures once, not once per task button.
        EXPECT_EQ(button->palette().cacheKey(), w.tolTask->palette().cacheKey());
    }
}

} // namespace
