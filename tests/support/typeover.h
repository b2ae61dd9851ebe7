#pragma once
// A user who selects text in a code editor and types over it.

#include <QString>

class TEditor;

namespace zqtest {

// The ways a user selects: Ctrl+A (the whole text), Shift+Home from the end of the last row (that
// row), and a mouse drag from the start of the last row to its end (that row).
enum class SelectBy { CtrlA, ShiftHome, MouseDrag };
inline constexpr SelectBy kSelectWays[] = {SelectBy::CtrlA, SelectBy::ShiftHome, SelectBy::MouseDrag};
const char* Name(SelectBy way);

// Selects as the way says, through the editor's own keys and mouse; the editor must be shown.
void Select(TEditor* editor, SelectBy way);
// Types text key by key, each "\n" as Return.
void TypeText(TEditor* editor, const QString& text);
// Selects, then types text over the selection.
void TypeOver(TEditor* editor, SelectBy way, const QString& text);

} // namespace zqtest
