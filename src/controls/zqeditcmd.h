#pragma once
// The editor commands of the main window's Edit menu, as one small interface that the focused
// control answers: clipboard, undo, select-all and the selected text. Line edits, combo boxes,
// plain text views, item views and the code editors have theirs here; a control of our own
// (a data grid) implements TEditCommands itself, and a window can attach commands to a control
// of its own (the object list copies objects, not text).
//
//   if (auto commands = EditCommandsOf(QApplication::focusWidget()))
//       commands->Copy();

#include <QString>
#include <functional>
#include <memory>

class QWidget;
class TEditor;

class TEditCommands {
public:
    virtual ~TEditCommands() = default;
    // The code editor behind the commands; the commands that work on code only need one.
    virtual TEditor* CodeEditor() const { return nullptr; }
    virtual bool ReadOnly() const { return false; }
    virtual void Undo() {}
    virtual void Redo() {}
    virtual void Cut() {}
    virtual void Copy() {}
    virtual void Paste() {}
    // Whether Paste has something to paste: text in the clipboard, unless the control pastes
    // something else.
    virtual bool CanPaste() const;
    // Deletes the selection (the Edit menu's "删除").
    virtual void Clear() {}
    virtual void SelectAll() {}
    virtual QString SelText() const { return QString(); }
    // Puts text in place of the selection (at the caret when nothing is selected).
    virtual void ReplaceSel(const QString& text) {}
    // The selection in upper or lower case, as one undoable step.
    virtual void ChangeCase(bool upper);
    // Whether the find dialog can search the control: code editors and read-only text views.
    virtual bool Searchable() const { return CodeEditor() != nullptr; }
    // Searches for text forward from the selection's end or backward from its start and selects
    // the hit; false when there is none (the selection then stays).
    virtual bool Search(const QString& text, bool forward, bool matchCase);
};

// Whether the clipboard holds text; followed through the clipboard's change signal, so that the
// enabling of Paste asks no clipboard owner at idle time.
bool ClipboardHasText();

// The commands of a control: those attached to it, its own when it implements TEditCommands,
// else the built-in ones of its class; none for a control that has no editing (a button, a tree).
std::shared_ptr<TEditCommands> EditCommandsOf(QWidget* control);
// Attaches commands to a control for as long as the control lives; none detaches them.
void SetEditCommands(QWidget* control, std::shared_ptr<TEditCommands> commands);

// Searches the code editor for text and selects the hit: forward from the end of the selection
// (the caret when nothing is selected), backward from its start. False when there is none; the
// selection then stays.
bool SearchText(TEditor& editor, const QString& text, bool forward, bool matchCase);
// Replaces every occurrence from the start of the text as one undoable step and returns how
// many; the caret ends after the last replacement.
int ReplaceAllText(TEditor& editor, const QString& findText, const QString& replaceText, bool matchCase);
// True when the editor holds nothing but blanks and control characters; reads only as far as the
// first other character, so it stays cheap for a large text.
bool IsBlankEditor(const TEditor& editor);
// True when some row of the editor is longer than maxChars characters.
bool HasRowLongerThan(const TEditor& editor, int maxChars);
// Extends the selection backward to the start of the row in which it begins, keeping its end.
void ExtendSelectionToRowStart(TEditor& editor);
// Indents (or unindents) the rows of the selection, or the caret's row, by one tab stop as one
// undoable step.
void SelTabIndent(TEditor& editor, bool indent);
