/*
 * Converts colours and shortcut keys between their stored forms and Qt's, and moves action
 * shortcuts and the reserved words between the registry and memory. Shortcuts have two stored
 * forms, a text and a numeric code, each with its own key table; loading and saving the actions
 * uses the text form. Both registry parts go through AppRegistry, which must be set before they
 * are called. LoadReservedWords has to run before SaveReservedWords, because the save works out
 * its changes against the words remembered by the load.
 */
#include "core/zqeditopt.h"

#include "core/zqreg.h"
#include "core/zqsub.h"

#include <QAction>
#include <QGuiApplication>
#include <QPalette>
#include <QSet>
#include <algorithm>

namespace {

const QString kShortCutKey = kRegRoot + QStringLiteral("\\SHORTCUT");
const QString kReserveKey = kRegRoot + QStringLiteral("\\RESERVE");

// The first name is the registry value, the second the object name by which load and save find the
// QAction. An action renamed elsewhere must be renamed here too, or it is passed over; a changed
// value name leaves the user's stored shortcut unread.
const TShortCutAction kShortCutActions[] = {
    {"DBCommit", "actDBCommit"},
    {"DBRollback", "actDBRollback"},
    {"DBLogon", "actDBLogon"},
    {"DBLogoff", "actDBLogoff"},
    {"FileExit", "actFileExit"},
    {"EditUndo", "actEditUndo"},
    {"EditRedo", "actEditRedo"},
    {"EditCut", "actEditCut"},
    {"EditCopy", "actEditCopy"},
    {"EditPaste", "actEditPaste"},
    {"EditDelete", "actEditDelete"},
    {"EditSelectAll", "actEditSelectAll"},
    {"EditSelectMode", "actEditSelectMode"},
    {"EditFind", "actEditFind"},
    {"EditFindNext", "actEditFindNext"},
    {"EditFindPrev", "actEditFindPrev"},
    {"EditReplace", "actEditReplace"},
    {"EditJump", "actEditJump"},
    {"EditFormat", "actEditFormat"},
    {"EditComment", "actEditComment"},
    {"EditUpperCase", "actEditUpperCase"},
    {"EditLowerCase", "actEditLowerCase"},
    {"EditIndentF", "actEditIndentF"},
    {"EditIndentR", "actEditIndentR"},
    {"EditMacroSave", "actEditMacroSave"},
    {"EditMacroExec", "actEditMacroExec"},
    {"EditOpen", "actEditOpen"},
    {"ObjectNew", "actNew"},
    {"ObjectOpen", "actOpen"},
    {"ObjectOpenDefine", "actOpenDefine"},
    {"ObjectOpenSource", "actOpenSource"},
    {"ObjectOpenData", "actOpenData"},
    {"ObjectOpenDataTop", "actOpenDataTop"},
    {"ObjectExec", "actExec"},
    {"ObjectCompile", "actCompile"},
    {"ObjectScript", "actScript"},
    {"ObjectPrint", "actPrint"},
    {"ObjectSynonym", "actSynonym"},
    {"ObjectCross", "actCross"},
    {"ObjectMatrix", "actMatrix"},
    {"ObjectGrant", "actGrant"},
    {"ObjectAnalyze", "actAnalyze"},
    {"ObjectDelete", "actDelete"},
    {"ObjectGrep", "actGrep"},
    {"ObjectExport", "actExport"},
    {"ObjectExportdp", "actExportdp"},
    {"ObjectLoad", "actLoad"},
    {"ViewSQL", "actViewSQL"},
    {"ViewScript", "actViewScript"},
    {"ViewTemplate", "actViewTemplate"},
    {"ViewSQLCatch", "actViewSQLCatch"},
    {"ViewSQLCRUD", "actViewSQLCRUD"},
    {"AdminUser", "actAdminUser"},
    {"AdminStorage", "actAdminStorage"},
    {"AdminSession", "actAdminSession"},
    {"AdminLock", "actAdminLock"},
    {"AdminDatabase", "actAdminDatabase"},
    {"AdminPerform", "actAdminPerform"},
    {"AdminExport", "actAdminExport"},
    {"AdminExportdp", "actAdminExportdp"},
    {"AdminImport", "actAdminImport"},
    {"AdminImportdp", "actAdminImportdp"},
    {"AdminLoad", "actAdminLoad"},
    {"AdminStatsPack", "actAdminStatsPack"},
    {"ToolCommandSetup", "actToolCommandSetup"},
    {"ToolReportSetup", "actToolReportSetup"},
    {"ToolOption", "actToolOption"},
    {"ViewComp", "actViewComp"},
    {"ToolIndexAdviser", "actToolIndexAdviser"},
    {"ToolDBTest", "actToolDBTest"},
    {"ToolEditorOption", "actToolEditorOption"},
    {"ToolScriptOption", "actToolScriptOption"},
};

// Key names of the stored shortcut texts. Letters, digits and F1 to F24 are named by themselves.
struct KeyName {
    Qt::Key key;
    const char* name;
};
// Searched in both directions, by keyName and keyFromName, so a key and a name may stand here
// once. kVirtualKeys is a separate table: a new key needs a row in both to work as text and as a
// code.
const KeyName kKeyNames[] = {
    {Qt::Key_Backspace, "BkSp"}, {Qt::Key_Tab, "Tab"},       {Qt::Key_Return, "Enter"}, {Qt::Key_Escape, "Esc"},
    {Qt::Key_Space, "Space"},    {Qt::Key_PageUp, "PgUp"},   {Qt::Key_PageDown, "PgDn"}, {Qt::Key_End, "End"},
    {Qt::Key_Home, "Home"},      {Qt::Key_Left, "Left"},     {Qt::Key_Up, "Up"},         {Qt::Key_Right, "Right"},
    {Qt::Key_Down, "Down"},      {Qt::Key_Insert, "Ins"},    {Qt::Key_Delete, "Del"},    {Qt::Key_Minus, "-"},
    {Qt::Key_Equal, "="},        {Qt::Key_Semicolon, ";"},   {Qt::Key_Comma, ","},       {Qt::Key_Period, "."},
    {Qt::Key_Slash, "/"},        {Qt::Key_QuoteLeft, "`"},   {Qt::Key_BracketLeft, "["}, {Qt::Key_Backslash, "\\"},
    {Qt::Key_BracketRight, "]"}, {Qt::Key_Apostrophe, "'"},
};

QString keyName(int key)
{
    // Qt numbers these keys by their character codes: Qt::Key_Z is 0x5A, the code of "Z".
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return QString(QChar(key));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    // The number pad's Enter shares the name of Key_Return, so the text read back gives
    // Key_Return.
    if (key == Qt::Key_Enter)
        return QStringLiteral("Enter");
    for (const KeyName& k : kKeyNames)
        if (k.key == key)
            return QLatin1String(k.name);
    // Without a name ShortCutToText gives the empty text, modifiers included, rather than a bare
    // "Ctrl+".
    return QString();
}

int keyFromName(const QString& name)
{
    if (name.size() == 1) {
        const QChar c = name[0].toUpper();
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            return c.unicode();
    }
    if (name.size() >= 2 && name[0].toUpper() == u'F') {
        bool ok = false;
        const int n = name.mid(1).toInt(&ok);
        // toInt would also take "+5" and "05"; the tests of name[1] refuse them, so "F05" names no
        // key. "F24" gives Key_F1 + 23. A lone "F" was already taken as the letter above.
        if (ok && n >= 1 && n <= 24 && name[1] != u'+' && name[1] != u'0')
            return Qt::Key_F1 + n - 1;
    }
    for (const KeyName& k : kKeyNames)
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return k.key;
    return 0;
}

// Windows system colour indexes (the low byte of 0xFF0000xx) and the palette roles standing in.
QColor systemColour(int index)
{
    struct Role {
        int index;
        QPalette::ColorRole role;
    };
    // Index 25 has no row; like an index above 30 it ends in the invalid colour.
    static const Role roles[] = {
        {0, QPalette::Button},       {1, QPalette::Dark},           {2, QPalette::Highlight},
        {3, QPalette::Mid},          {4, QPalette::Window},         {5, QPalette::Base},
        {6, QPalette::Shadow},       {7, QPalette::WindowText},     {8, QPalette::Text},
        {9, QPalette::HighlightedText}, {10, QPalette::Window},     {11, QPalette::Window},
        {12, QPalette::Dark},        {13, QPalette::Highlight},     {14, QPalette::HighlightedText},
        {15, QPalette::Button},      {16, QPalette::Mid},           {17, QPalette::PlaceholderText},
        {18, QPalette::ButtonText},  {19, QPalette::Text},          {20, QPalette::Light},
        {21, QPalette::Shadow},      {22, QPalette::Midlight},      {23, QPalette::ToolTipText},
        {24, QPalette::ToolTipBase}, {26, QPalette::Link},          {27, QPalette::Highlight},
        {28, QPalette::Mid},         {29, QPalette::Highlight},     {30, QPalette::Window},
    };
    // The palette is asked at each call, so a stored system colour follows a change of the
    // application's palette at the next conversion.
    for (const Role& r : roles)
        if (r.index == index)
            return QGuiApplication::palette().color(r.role);
    return QColor();
}

} // namespace

QColor ColorToQColor(TColor color)
{
    if (color == clNone)
        return QColor();
    // TColor is signed and system colours are negative in it; as an unsigned number its top byte
    // can be masked and compared directly.
    const quint32 c = quint32(color);
    // The low byte alone is the index: clBtnFace, 0xFF00000F, gives 15 and so the Button role.
    if ((c & 0xFF000000u) == 0xFF000000u)
        return systemColour(int(c & 0xFF));
    if (c & 0xFF000000u)
        return QColor();
    // Red is the lowest byte: clTeal, 0x808000, gives red 0, green 128 and blue 128.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Red 0x12, green 0x34 and blue 0x56 give 0x563412. Alpha is dropped, and a system colour that
// went through ColorToQColor comes back as plain RGB that no longer follows the palette, so keep
// the stored number where that matters.
TColor QColorToColor(const QColor& color)
{
    if (!color.isValid())
        return clNone;
    return TColor(quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16));
}

QKeySequence TextToShortCut(const QString& text)
{
    Qt::KeyboardModifiers modifiers;
    QString rest = text;
    // The prefixes are tried in a fixed order, so passes repeat until one finds nothing; this lets
    // them stand in any order. "ctrl+shift+z" loses "ctrl+" in the first pass and "shift+" in the
    // second, leaving "z".
    for (bool found = true; found;) {
        found = false;
        for (const auto& [prefix, modifier] : {std::pair{QStringLiteral("Shift+"), Qt::ShiftModifier},
                                               std::pair{QStringLiteral("Ctrl+"), Qt::ControlModifier},
                                               std::pair{QStringLiteral("Alt+"), Qt::AltModifier}}) {
            // "Ctrl+" followed by nothing else is not a prefix but an unknown key.
            if (rest.size() > prefix.size() && rest.startsWith(prefix, Qt::CaseInsensitive)) {
                modifiers |= modifier;
                rest = rest.mid(prefix.size());
                found = true;
            }
        }
    }
    const int key = keyFromName(rest);
    if (key == 0)
        return QKeySequence();
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}

QString ShortCutToText(const QKeySequence& key)
{
    if (key.isEmpty())
        return QString();
    // Only the first key combination of a sequence is stored; later ones are left out.
    const QKeyCombination k = key[0];
    const QString name = keyName(k.key());
    if (name.isEmpty())
        return QString();
    // The order written is fixed whatever the order typed: "Ctrl+Shift+Z" is stored as
    // "Shift+Ctrl+Z".
    QString text;
    if (k.keyboardModifiers() & Qt::ShiftModifier)
        text += QStringLiteral("Shift+");
    if (k.keyboardModifiers() & Qt::ControlModifier)
        text += QStringLiteral("Ctrl+");
    if (k.keyboardModifiers() & Qt::AltModifier)
        text += QStringLiteral("Alt+");
    return text + name;
}

namespace {

// Virtual-key numbers of the keys that are not letters or digits (those are their own numbers).
const std::pair<int, Qt::Key> kVirtualKeys[] = {
    {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},      {0x0D, Qt::Key_Return},     {0x1B, Qt::Key_Escape},
    {0x20, Qt::Key_Space},     {0x21, Qt::Key_PageUp},   {0x22, Qt::Key_PageDown},   {0x23, Qt::Key_End},
    {0x24, Qt::Key_Home},      {0x25, Qt::Key_Left},     {0x26, Qt::Key_Up},         {0x27, Qt::Key_Right},
    {0x28, Qt::Key_Down},      {0x2D, Qt::Key_Insert},   {0x2E, Qt::Key_Delete},     {0x6A, Qt::Key_Asterisk},
    {0x6B, Qt::Key_Plus},      {0xBA, Qt::Key_Semicolon}, {0xBB, Qt::Key_Equal},     {0xBC, Qt::Key_Comma},
    {0xBD, Qt::Key_Minus},     {0xBE, Qt::Key_Period},   {0xBF, Qt::Key_Slash},      {0xC0, Qt::Key_QuoteLeft},
    {0xDB, Qt::Key_BracketLeft}, {0xDC, Qt::Key_Backslash}, {0xDD, Qt::Key_BracketRight}, {0xDE, Qt::Key_Apostrophe},
};

} // namespace

QKeySequence ShortCutFromCode(int code)
{
    if (code <= 0 || code > 0xFFFF)
        return QKeySequence();
    // The low byte is the key and the top three bits the modifiers: 0x405A is 0x4000 for Ctrl plus
    // 0x5A, so Ctrl+Z.
    const int vk = code & 0xFF;
    if (code & 0x1F00)
        return QKeySequence(); // bits that are no modifier: no key of ours
    // Stays 0 when no branch knows the key. The number pad's digits become the ordinary ones, so
    // 0x61 gives Key_1, and ShortCutToCode turns that into 0x31, not 0x61.
    int key = 0;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        key = vk;
    else if (vk >= 0x70 && vk <= 0x87)
        key = Qt::Key_F1 + vk - 0x70;
    else if (vk >= 0x60 && vk <= 0x69)
        key = Qt::Key_0 + vk - 0x60; // the number pad's digits
    else
        for (const auto& [v, k] : kVirtualKeys)
            if (v == vk)
                key = k;
    if (key == 0)
        return QKeySequence();
    Qt::KeyboardModifiers modifiers;
    if (code & 0x2000)
        modifiers |= Qt::ShiftModifier;
    if (code & 0x4000)
        modifiers |= Qt::ControlModifier;
    if (code & 0x8000)
        modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}

int VirtualKeyOf(int q)
{
    if ((q >= Qt::Key_A && q <= Qt::Key_Z) || (q >= Qt::Key_0 && q <= Qt::Key_9))
        return q;
    if (q >= Qt::Key_F1 && q <= Qt::Key_F24)
        return 0x70 + q - Qt::Key_F1;
    // Key_Enter has no row in kVirtualKeys; it shares 0x0D with Key_Return, which is what
    // ShortCutFromCode makes of that number.
    if (q == Qt::Key_Enter)
        return 0x0D;
    for (const auto& [v, named] : kVirtualKeys)
        if (named == q)
            return v;
    return 0;
}

int ShortCutToCode(const QKeySequence& key)
{
    if (key.isEmpty())
        return 0;
    const QKeyCombination k = key[0];
    // The number fits in the low byte, so the modifier bits can be added without touching it:
    // Ctrl+F5 is 0x74 | 0x4000 = 0x4074.
    int vk = VirtualKeyOf(k.key());
    if (vk == 0)
        return 0;
    if (k.keyboardModifiers() & Qt::ShiftModifier)
        vk |= 0x2000;
    if (k.keyboardModifiers() & Qt::ControlModifier)
        vk |= 0x4000;
    if (k.keyboardModifiers() & Qt::AltModifier)
        vk |= 0x8000;
    return vk;
}

std::span<const TShortCutAction> ShortCutActions()
{
    return kShortCutActions;
}

void LoadShortCuts(QObject* actionOwner)
{
    TzqRegistry& reg = *AppRegistry;
    reg.OpenKey(kShortCutKey, true);
    TCloseKeyAtEnd closer(reg);
    for (const TShortCutAction& a : kShortCutActions) {
        auto* action = actionOwner->findChild<QAction*>(QLatin1String(a.Action));
        if (!action)
            continue;
        // This is the shortcut the action has at the time of the call. After a second load the
        // fallback is what the first one set, no longer the design-time key.
        const QString designed = ShortCutToText(action->shortcut());
        QString text = reg.GetString(QLatin1String(a.Value), designed);
        if (text.isEmpty())
            text = designed;
        // The designed shortcut passes through text as well, so it must be a single combination
        // whose key keyName can name. A stored text that names no key leaves the action without a
        // shortcut.
        action->setShortcut(TextToShortCut(text));
    }
}

void SaveShortCuts(QObject* actionOwner)
{
    TzqRegistry& reg = *AppRegistry;
    if (!reg.OpenKey(kShortCutKey, true))
        return;
    TCloseKeyAtEnd closer(reg);
    for (const TShortCutAction& a : kShortCutActions)
        if (auto* action = actionOwner->findChild<QAction*>(QLatin1String(a.Action)))
            reg.WriteString(QLatin1String(a.Value), ShortCutToText(action->shortcut()));
}

namespace {

// The words the RESERVE key held as this copy last read or wrote it (upper-cased, as the store
// tells value names apart): a save adds and removes only what changed since, so that words
// another running copy saved stay.
QSet<QString> g_reservedStored;

// Upper-casing makes the comparisons of a save blind to case, and the set folds duplicates: "Date"
// and "DATE" count as one word.
QSet<QString> upperWords(const QStringList& words)
{
    QSet<QString> upper;
    for (const QString& word : words)
        if (!word.isEmpty())
            upper.insert(word.toUpper());
    return upper;
}

} // namespace

void LoadReservedWords(const std::function<void(QStringList&)>& addBuiltInWords)
{
    TzqRegistry& reg = *AppRegistry;
    reg.OpenKey(kReserveKey, true);
    // The words are the names of the key's values; their data is not used.
    ReservedWordList = reg.GetValueNames();
    reg.CloseKey();
    // Must come before the built-in words are added. Were they in the remembered set,
    // SaveReservedWords would take them for stored and not write them.
    g_reservedStored = upperWords(ReservedWordList);
    if (addBuiltInWords)
        addBuiltInWords(ReservedWordList);
    SortReservedWords(ReservedWordList);
}

void SortReservedWords(QStringList& words)
{
    // Stable, so that of words differing only in case the stored one stays ahead of the built-in
    // one appended after it.
    std::stable_sort(words.begin(), words.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

// Applies only the differences from the remembered set. If that was A and B, the list is now B and
// C, and another copy has added D, then A is deleted, C is written and D stays.
void SaveReservedWords()
{
    TzqRegistry& reg = *AppRegistry;
    // The remembered set is left alone here, so a later save still finds the same changes to
    // write.
    if (!reg.OpenKey(kReserveKey, true))
        return;
    TCloseKeyAtEnd closer(reg);
    const QSet<QString> words = upperWords(ReservedWordList);
    // Names are taken from the key itself, so a value is deleted under the spelling it has there.
    // A name outside the remembered set came from elsewhere and is kept.
    for (const QString& name : reg.GetValueNames())
        if (g_reservedStored.contains(name.toUpper()) && !words.contains(name.toUpper()))
            reg.DeleteValue(name);
    for (const QString& word : ReservedWordList)
        if (!word.isEmpty() && !g_reservedStored.contains(word.toUpper()))
            reg.WriteString(word, QString());
    // From now on the saved list is the base. Without this, a word added and saved, then removed,
    // would not count as stored and would stay in the key.
    g_reservedStored = words;
}
