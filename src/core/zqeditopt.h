#pragma once
// The three option keys that configure objects of the main window rather than an option record:
// SHORTCUT (the shortcut keys of the main window's actions), RESERVE (the reserved words the code
// editors colour) and EDITOR (the code editor settings held by prpEditor). Also the conversions of
// the stored forms: shortcut texts such as "Ctrl+Z" and colour numbers (0x00BBGGRR, system colours
// 0xFF0000xx, "no colour" 0x1FFFFFFF).

#include <QColor>
#include <QKeySequence>
#include <QStringList>
#include <functional>
#include <span>

class QObject;

// A stored colour number. The numbers are kept unchanged; Qt colours are made from them on use.
using TColor = qint32;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clWindowText = TColor(0xFF000008);
inline constexpr TColor clWindow = TColor(0xFF000005);
inline constexpr TColor clBtnFace = TColor(0xFF00000F);
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clBlue = 0xFF0000;

// An invalid QColor for clNone; system colours come from the application's palette.
QColor ColorToQColor(TColor color);
// clNone for an invalid colour.
TColor QColorToColor(const QColor& color);

// "Shift+", "Ctrl+" and "Alt+" before the key name ("Z", "F3", "Del", "PgUp", "-"); the empty
// text for no shortcut. A text that names no key gives no shortcut.
QKeySequence TextToShortCut(const QString& text);
QString ShortCutToText(const QKeySequence& key);
// The shortcut codes of the user-command files: a virtual-key number plus 0x2000 for Shift,
// 0x4000 for Ctrl and 0x8000 for Alt; 0 for none. A code that names no key gives no shortcut, and
// a key that has no virtual-key number gives 0.
QKeySequence ShortCutFromCode(int code);
int ShortCutToCode(const QKeySequence& key);
// The virtual-key number of a Qt key (Qt::Key_F1 gives 112, Qt::Key_Minus 189); 0 for none.
int VirtualKeyOf(int qtKey);

// The configurable actions in the order they are read and written: the registry value name and
// the object name of the main window's action.
struct TShortCutAction {
    const char* Value;
    const char* Action;
};
std::span<const TShortCutAction> ShortCutActions();

// SHORTCUT: each action found among actionOwner's children takes the stored shortcut; an action
// keeps its own (design-time) shortcut when the value is missing or empty. Actions not created
// yet are passed over, and their stored values stay as they are.
void LoadShortCuts(QObject* actionOwner);
void SaveShortCuts(QObject* actionOwner);

// RESERVE: ReservedWordList becomes the stored words followed by the built-in words that
// addBuiltInWords appends, sorted without regard to case (duplicates stay). Saving writes the
// words of the list that the key did not hold when this copy read it, and removes those that
// were held then and are no longer in the list: the words another running copy stored stay.
void LoadReservedWords(const std::function<void(QStringList&)>& addBuiltInWords);
// The order of the loaded words: without regard to case, equal words in the order given.
void SortReservedWords(QStringList& words);
void SaveReservedWords();
