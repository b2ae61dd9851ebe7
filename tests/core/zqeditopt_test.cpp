// The SHORTCUT, RESERVE and EDITOR keys through the registry, and the conversions of their
// stored forms (shortcut texts, colour numbers).

#include "core/zqeditopt.h"

#include "main/fmain.h"
#include "core/zqreg.h"
#include "platform/registrystore.h"
#include "core/zqsub.h"
#include "controls/zqmemo.h"
#include "support/zqtest.h"

#include <QAction>
#include <QGuiApplication>
#include <QPalette>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Runs one table through both converters, so a row fails when either direction disagrees. The
// empty text and the empty sequence stand for each other.
TEST(ShortCutText, ConvertsBothWays)
{
    // The texts are the exact spellings ShortCutToText has to produce: Shift before Ctrl before
    // Alt, Return as Enter, PageDown as PgDn. In Ctrl+- the minus is the key itself, not a
    // separator.
    const std::pair<const char*, QKeySequence> cases[] = {
        {"Ctrl+Z", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"Shift+F3", QKeySequence(Qt::SHIFT | Qt::Key_F3)},
        {"Del", QKeySequence(Qt::Key_Delete)},
        {"Ctrl+-", QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {"F12", QKeySequence(Qt::Key_F12)},
        {"Shift+Ctrl+Alt+PgDn", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::Key_PageDown)},
        {"Ctrl+Enter", QKeySequence(Qt::CTRL | Qt::Key_Return)},
        {"Alt+9", QKeySequence(Qt::ALT | Qt::Key_9)},
        {"", QKeySequence()},
    };
    for (const auto& [text, key] : cases) {
        EXPECT_EQ(TextToShortCut(text), key) << text;
        EXPECT_EQ(ShortCutToText(key), text) << text;
    }
}

// Reading accepts more than writing produces, such as lower case and Ctrl before Shift. A text
// that names no key gives an empty sequence, not an error or a partial shortcut.
TEST(ShortCutText, ReadsAnyLetterCaseAndRefusesUnknownKeys)
{
    EXPECT_EQ(TextToShortCut("ctrl+shift+a"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    EXPECT_EQ(TextToShortCut("del"), QKeySequence(Qt::Key_Delete));
    for (const char* bad : {"Ctrl+", "Ctrl+Foo", "Hyper+A", "F25", "F0", "nonsense"})
        EXPECT_TRUE(TextToShortCut(bad).isEmpty()) << bad;
}

TEST(ShortCutText, QtKeysHaveTheirVirtualKeyNumbers)
{
    // These are not Qt's own numbers: Key_Minus gives 189, the 0xBD that the ShortCutCodes test
    // combines with a modifier. A key without a number, such as Key_Exclam or Key_Shift, gives 0,
    // so 0 means no key.
    const std::pair<int, int> cases[] = {
        {Qt::Key_A, 65},          {Qt::Key_Z, 90},           {Qt::Key_0, 48},         {Qt::Key_9, 57},
        {Qt::Key_F1, 112},        {Qt::Key_F10, 121},        {Qt::Key_F12, 123},      {Qt::Key_Minus, 189},
        {Qt::Key_Semicolon, 186}, {Qt::Key_Period, 190},     {Qt::Key_QuoteLeft, 192}, {Qt::Key_BracketRight, 221},
        {Qt::Key_Delete, 46},     {Qt::Key_Enter, 13},       {Qt::Key_Space, 32},     {Qt::Key_Exclam, 0},
        {Qt::Key_Shift, 0},
    };
    for (const auto& [key, vk] : cases)
        EXPECT_EQ(VirtualKeyOf(key), vk) << key;
}

// Plain numbers carry red in the lowest byte, so teal (red 0, green 128, blue 128) is 0x808000.
// clNone pairs with an invalid QColor in both directions.
TEST(ColourNumbers, PlainSystemAndNone)
{
    EXPECT_FALSE(ColorToQColor(clNone).isValid());
    EXPECT_EQ(ColorToQColor(0x0000FF), QColor(255, 0, 0)) << "stored as 0x00BBGGRR";
    EXPECT_EQ(ColorToQColor(clBlue), QColor(0, 0, 255));
    EXPECT_EQ(ColorToQColor(clTeal), QColor(0, 128, 128));
    // System colours are looked up in the application's palette, so the expected values come from
    // that palette and hold whatever theme is active.
    const QPalette palette = QGuiApplication::palette();
    EXPECT_EQ(ColorToQColor(clWindow), palette.color(QPalette::Base));
    EXPECT_EQ(ColorToQColor(clWindowText), palette.color(QPalette::Text));
    EXPECT_EQ(ColorToQColor(clBtnFace), palette.color(QPalette::Button));
    EXPECT_EQ(QColorToColor(QColor(255, 0, 0)), 0x0000FF);
    EXPECT_EQ(QColorToColor(QColor(0, 128, 128)), clTeal);
    EXPECT_EQ(QColorToColor(QColor()), clNone);
}

// The main window's configurable actions, a few of them with their design-time shortcuts.
class ShortCuts : public ::testing::Test {
protected:
    // The actions get the names from the table because LoadShortCuts and SaveShortCuts receive
    // just the window and have to find them in it. The design calls must follow the loop: action
    // returns null for a name not created yet, and design uses the pointer unchecked.
    void SetUp() override
    {
        for (const TShortCutAction& a : ShortCutActions()) {
            auto* action = new QAction(&window);
            action->setObjectName(a.Action);
        }
        design("actEditUndo", "Ctrl+Z");
        design("actEditFindPrev", "Shift+F3");
        design("actDelete", "Del");
        design("actEditComment", "Ctrl+-");
    }
    void design(const char* name, const char* key) { action(name)->setShortcut(TextToShortCut(key)); }
    QAction* action(const char* name) { return window.findChild<QAction*>(name); }
    // The value name is the action's name without its act prefix: EditUndo belongs to actEditUndo.
    void store(const char* value, const QString& text)
    {
        AppRegistry->OpenKey(kRegRoot + "\\SHORTCUT", true);
        AppRegistry->WriteString(value, text);
        AppRegistry->CloseKey();
    }
    QString stored(const char* value)
    {
        AppRegistry->OpenKey(kRegRoot + "\\SHORTCUT", true);
        // The default text tells an absent value from one stored empty, which is what a save
        // writes for an action without a shortcut.
        const QString v = AppRegistry->GetString(value, "(missing)");
        AppRegistry->CloseKey();
        return v;
    }

    // Owns the actions as their parent, so they go away with the fixture.
    QWidget window;
};

TEST_F(ShortCuts, AFirstStartKeepsTheDesignAndWritesAllSeventyTwo)
{
    // Adding an action to the table changes this size and the number of values written, so both
    // 72s have to be raised together.
    ASSERT_EQ(ShortCutActions().size(), 72u);
    LoadShortCuts(&window);
    EXPECT_EQ(ShortCutToText(action("actEditUndo")->shortcut()), "Ctrl+Z");
    SaveShortCuts(&window);
    AppRegistry->OpenKey(kRegRoot + "\\SHORTCUT", false);
    EXPECT_EQ(AppRegistry->GetValueNames().size(), 72);
    AppRegistry->CloseKey();
    EXPECT_EQ(stored("EditUndo"), "Ctrl+Z");
    EXPECT_EQ(stored("EditComment"), "Ctrl+-");
    EXPECT_EQ(stored("DBCommit"), "");
    EXPECT_TRUE(zqtest::RegistryFileText().contains("\"ObjectDelete\"")) << "written to the settings file";
}

TEST_F(ShortCuts, StoredKeysReplaceTheDesign)
{
    store("EditUndo", "Ctrl+Q");
    store("DBCommit", "F9");
    // An unreadable text does not fall back to the designed Shift+F3, whereas an empty one would
    // give the design back.
    store("EditFindPrev", "nonsense");
    LoadShortCuts(&window);
    EXPECT_EQ(action("actEditUndo")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(action("actDBCommit")->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_TRUE(action("actEditFindPrev")->shortcut().isEmpty()) << "a text naming no key gives no shortcut";
}

TEST_F(ShortCuts, RemovedShortcutsComeBackOnlyWhereTheDesignHasOne)
{
    LoadShortCuts(&window);
    action("actEditUndo")->setShortcut(QKeySequence());       // designed Ctrl+Z, removed
    action("actDBCommit")->setShortcut(QKeySequence(Qt::Key_F9)); // added by the user
    SaveShortCuts(&window);
    action("actDBCommit")->setShortcut(QKeySequence());       // then removed again
    SaveShortCuts(&window);

    // Plays the next start: the actions exist again with just the designed Ctrl+Z set, and the
    // load falls back on that where the stored text is empty.
    QWidget restarted;
    for (const TShortCutAction& a : ShortCutActions())
        (new QAction(&restarted))->setObjectName(a.Action);
    restarted.findChild<QAction*>("actEditUndo")->setShortcut(TextToShortCut("Ctrl+Z"));
    LoadShortCuts(&restarted);
    EXPECT_EQ(ShortCutToText(restarted.findChild<QAction*>("actEditUndo")->shortcut()), "Ctrl+Z")
        << "an empty value reads as the design";
    EXPECT_TRUE(restarted.findChild<QAction*>("actDBCommit")->shortcut().isEmpty());
}

TEST_F(ShortCuts, ActionsNotCreatedYetKeepTheirStoredValues)
{
    store("AdminUser", "Ctrl+U");
    // A deleted action is no longer a child of the window, so the lookup by name finds nothing.
    // The save must then skip the value; writing an empty text would lose Ctrl+U.
    delete action("actAdminUser");
    LoadShortCuts(&window);
    SaveShortCuts(&window);
    EXPECT_EQ(stored("AdminUser"), "Ctrl+U");
}

TEST(ReservedWords, StoredWordsThenBuiltInOnesSortedWithDuplicates)
{
    // The words are the value names under this key; the data stays empty.
    AppRegistry->OpenKey(kRegRoot + "\\RESERVE", true);
    AppRegistry->WriteString("MYWORD", "");
    AppRegistry->WriteString("abs", "");
    AppRegistry->CloseKey();
    const auto builtIn = [](QStringList& list) { list << "ABS" << "ZONE" << "DECODE"; };
    LoadReservedWords(builtIn);
    // The order ignores case, as a case-sensitive sort would put abs after ZONE. Both abs and ABS
    // stay, since duplicates are not removed.
    EXPECT_EQ(ReservedWordList, QStringList({"abs", "ABS", "DECODE", "MYWORD", "ZONE"}));

    // Saving writes the built-in words too; the next start holds them twice.
    SaveReservedWords();
    zqtest::ReloadRegistry();
    LoadReservedWords(builtIn);
    EXPECT_EQ(ReservedWordList.count("ZONE"), 2);
    EXPECT_EQ(ReservedWordList.count("DECODE"), 2);
}

// Another running copy may have stored words since: a save adds and removes only what this copy
// changed since it read the key.
TEST(ReservedWords, SavingWritesOnlyTheWordsAddedOrRemovedSince)
{
    AppRegistry->OpenKey(kRegRoot + "\\RESERVE", true);
    AppRegistry->WriteString("GONE", "");
    AppRegistry->WriteString("KEPT", "");
    AppRegistry->CloseKey();
    // This load sets the baseline, GONE and KEPT, against which the later save works out its
    // changes. Passing nullptr adds no built-in words.
    LoadReservedWords(nullptr);
    {
        // A second store on the same file plays the other running copy, writing after this one has
        // read the key.
        zq::RegistryStore other(zq::RegistryStore::instance(zq::RegistryStore::CurrentUser).filePath(), false);
        other.setValue(kRegRoot + "\\RESERVE", "THEIRS", zq::RegValue::fromString(""));
    }
    // Against the baseline NEW is added and GONE removed. THEIRS is in neither list, so the save
    // has to leave it in place.
    ReservedWordList = {"KEPT", "NEW"};
    SaveReservedWords();
    zqtest::ReloadRegistry();
    AppRegistry->OpenKey(kRegRoot + "\\RESERVE", false);
    QStringList names = AppRegistry->GetValueNames();
    AppRegistry->CloseKey();
    names.sort();
    EXPECT_EQ(names, QStringList({"KEPT", "NEW", "THEIRS"}));
}

TEST(EditorSettings, DefaultsOnAnEmptyRegistry)
{
    ReservedWordList = {"SELECT"};
    TzqMemoProp prop;
    // A value unlike the default shows that the load overwrites the field even when nothing is
    // stored.
    prop.FontSize = 99;
    LoadEditorProp(prop);
    EXPECT_EQ(prop.FontName, "ＭＳ ゴシック");
    EXPECT_EQ(prop.FontSize, 12);
    EXPECT_EQ(prop.TabSpaceCount, 8);
    EXPECT_EQ(prop.RetMarkColor, clTeal);
    EXPECT_EQ(prop.EofMarkColor, clNone);
    EXPECT_TRUE(prop.NextLine);
    EXPECT_FALSE(prop.AutoIndent);
    EXPECT_EQ(prop.ReserveWordList, QStringList({"SELECT"}));
}

TEST(EditorSettings, RoundTripThroughTheRegistry)
{
    // Where the test above shows a default, the value here differs from it, so a field left out of
    // the save or the load would come back as the default and fail.
    TzqMemoProp prop;
    prop.FontName = "Noto Sans Mono";
    prop.FontSize = 10;
    prop.FontColor = 0x102030;
    prop.Color = clBtnFace;
    prop.AutoIndent = true;
    prop.NextLine = false;
    prop.SoftTab = true;
    prop.TabSpaceCount = 4;
    prop.ShowRecNo = false;
    prop.RulerGaugeRange = 5;
    prop.EofMarkColor = 0x00FF00;
    prop.CommentColor = clNone;
    prop.HitBkColor = clBlue;
    SaveEditorProp(prop);
    zqtest::ReloadRegistry();

    TzqMemoProp read;
    LoadEditorProp(read);
    EXPECT_EQ(read.FontName, "Noto Sans Mono");
    EXPECT_EQ(read.FontSize, 10);
    EXPECT_EQ(read.FontColor, 0x102030);
    EXPECT_EQ(read.Color, clBtnFace);
    EXPECT_TRUE(read.AutoIndent);
    EXPECT_FALSE(read.NextLine);
    EXPECT_TRUE(read.SoftTab);
    EXPECT_EQ(read.TabSpaceCount, 4);
    EXPECT_FALSE(read.ShowRecNo);
    EXPECT_EQ(read.RulerGaugeRange, 5);
    EXPECT_EQ(read.EofMarkColor, 0x00FF00);
    EXPECT_EQ(read.CommentColor, clNone);
    EXPECT_EQ(read.HitBkColor, clBlue);

    // Colours are kept as the stored integers: "no colour" is 536870911.
    const QString file = zqtest::RegistryFileText();
    EXPECT_TRUE(file.contains("\"CommentColor\"")) << file.toStdString();
    AppRegistry->OpenKey(kRegRoot + "\\EDITOR", false);
    EXPECT_EQ(AppRegistry->ReadInteger("CommentColor"), 536870911);
    // System colours have the top bit set, so the stored integer is negative: 0xFF00000F reads
    // back as -16777201.
    EXPECT_EQ(AppRegistry->ReadInteger("Color"), int(0xFF00000F));
    AppRegistry->CloseKey();
}

TEST(EditorSettings, AMarkColourShowsTheMarkAndNoneHidesIt)
{
    // The editor draws line-end marks by RetMarkColor; a stored clNone switches them off.
    AppRegistry->OpenKey(kRegRoot + "\\EDITOR", true);
    AppRegistry->WriteInteger("CRColor", 536870911);
    AppRegistry->WriteInteger("TABColor", 0x0000FF);
    AppRegistry->CloseKey();
    TzqMemoProp prop;
    LoadEditorProp(prop);
    TzqMemo memo;
    prop.AssignTo(memo);
    EXPECT_EQ(memo.Prop().RetMarkColor, clNone);
    EXPECT_EQ(memo.whitespaceVisibility(), QsciScintilla::WsVisible);
    prop.RetMarkColor = clTeal;
    prop.AssignTo(memo);
    EXPECT_EQ(memo.Prop().RetMarkColor, clTeal);
    EXPECT_FALSE(memo.eolVisibility()) << "the component's own line-end box stays off";
}

TEST(EditorSettings, TheMainWindowsActionsAndSettingsLoadAndSaveTogether)
{
    AppRegistry->OpenKey(kRegRoot + "\\EDITOR", true);
    AppRegistry->WriteInteger("TabSize", 3);
    AppRegistry->CloseKey();
    AppRegistry->OpenKey(kRegRoot + "\\SHORTCUT", true);
    AppRegistry->WriteString("EditJump", "Ctrl+L");
    AppRegistry->CloseKey();
    TfrmMain main;
    QAction* jump = main.Action("actEditJump");
    // Stops the test here when the action is missing, because jump is dereferenced below.
    ASSERT_NE(jump, nullptr);
    LoadEditorOptions();
    EXPECT_EQ(main.prpEditor.TabSpaceCount, 3);
    EXPECT_TRUE(main.prpEditor.ReserveWordList.contains("SELECT"));
    // The editor's word list is a copy of the global one, so the reserved words have to be loaded
    // before the editor settings.
    EXPECT_EQ(main.prpEditor.ReserveWordList, ReservedWordList);
    EXPECT_EQ(jump->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));

    main.prpEditor.TabSpaceCount = 2;
    jump->setShortcut(QKeySequence(Qt::Key_F5));
    SaveEditorOptions();
    zqtest::ReloadRegistry();
    AppRegistry->OpenKey(kRegRoot + "\\EDITOR", false);
    EXPECT_EQ(AppRegistry->ReadInteger("TabSize"), 2);
    AppRegistry->OpenKey(kRegRoot + "\\SHORTCUT", false);
    EXPECT_EQ(AppRegistry->ReadString("EditJump"), "F5");
    AppRegistry->OpenKey(kRegRoot + "\\RESERVE", false);
    EXPECT_TRUE(AppRegistry->ValueExists("SELECT"));
    AppRegistry->CloseKey();
}

TEST(ShortCutCodes, ConvertBothWaysAndGiveNothingForUnknownCodes)
{
    // The low byte is the virtual key number; 0x2000 adds Shift, 0x4000 Ctrl and 0x8000 Alt. So
    // 0x4041 is Ctrl with 0x41, which is 65, the letter A.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0x4041, "Ctrl+A"},       {0x2070, "Shift+F1"},   {0x8000 | 0x4000 | 0x7B, "Ctrl+Alt+F12"}, {0x2E, "Del"},
        {0x4000 | 0xBD, "Ctrl+-"}, {0x0D, "Enter"},       {0x30, "0"},                              {0x21, "PgUp"},
    };
    for (const auto& c : cases) {
        const QKeySequence key = ShortCutFromCode(c.code);
        EXPECT_EQ(ShortCutToText(key), c.text) << c.code;
        EXPECT_EQ(ShortCutToCode(key), c.code) << c.text;
    }
    // Besides numbers that are no key, this covers a negative code, one beyond 16 bits, and
    // 0x1041, whose low byte is A but whose 0x1000 bit is none of the three modifiers.
    for (int code : {0, -1, 0x07, 0xFF, 0x10000, 0x1041})
        EXPECT_TRUE(ShortCutFromCode(code).isEmpty()) << code;
    EXPECT_EQ(ShortCutToCode(QKeySequence()), 0);
    EXPECT_EQ(ShortCutToCode(QKeySequence(Qt::Key_F35)), 0);
    // 0x60 and 0x30 both read as the digit 0, so the text does not tell the number pad from the
    // main row.
    EXPECT_EQ(ShortCutToText(ShortCutFromCode(0x60 | 0x4000)), "Ctrl+0") << "the number pad's digits";
}

} // namespace
