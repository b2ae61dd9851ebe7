/*
 * Finds the edit commands for a widget and carries out searches, replacements and indenting in the
 * code editors. EditCommandsOf looks first for attached commands, then for a control that
 * implements the interface, then for an adapter by widget class. An adapter keeps a guarded
 * pointer to its widget and forwards the calls, adding read-only tests where a programmatic edit
 * would go through regardless. The functions after the lookup talk to Scintilla in messages: they
 * hand it UTF-8 and compute in byte positions, not in characters.
 */
#include "controls/zqeditcmd.h"

#include "controls/zqlistview.h"
#include "controls/zqdbgrid.h"
#include "controls/zqmemo.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <algorithm>

bool ClipboardHasText()
{
    static bool watched = false;
    static bool hasText = false;
    // The first call connects to the clipboard and then updates by hand, since the signal reports
    // later changes only: text copied before that call would otherwise go unnoticed. A
    // QGuiApplication must exist by then.
    if (!watched) {
        watched = true;
        QClipboard* clipboard = QGuiApplication::clipboard();
        // The clipboard pointer is captured by value because the lambda runs long after this call
        // has returned; hasText is static and needs no capture.
        auto update = [clipboard] {
            const QMimeData* data = clipboard->mimeData();
            hasText = data && data->hasText();
        };
        QObject::connect(clipboard, &QClipboard::dataChanged, update);
        update();
    }
    return hasText;
}

bool TEditCommands::CanPaste() const
{
    return ClipboardHasText();
}

bool TEditCommands::Search(const QString& text, bool forward, bool matchCase)
{
    // An adapter takes part in searching merely by returning its editor from CodeEditor; where
    // that is null, the search ends with false.
    TEditor* editor = CodeEditor();
    return editor && SearchText(*editor, text, forward, matchCase);
}

// Built on the virtual SelText and ReplaceSel, so an adapter with these two gets it for nothing.
// The length may change on the way: "straße" has 6 characters, "STRASSE" 7, so ReplaceSel must go
// by the new text. The read-only test is left to ReplaceSel.
void TEditCommands::ChangeCase(bool upper)
{
    const QString text = SelText();
    if (text.isEmpty())
        return;
    const QLocale locale;
    ReplaceSel(upper ? locale.toUpper(text) : locale.toLower(text));
}

namespace {

// Qt's edits: the clipboard, undo and select-all of their own.
template <class Edit>
class WidgetEditCommands : public TEditCommands {
public:
    explicit WidgetEditCommands(Edit* e) : e_(e) {}
    bool ReadOnly() const override { return e_->isReadOnly(); }
    void Undo() override { e_->undo(); }
    void Redo() override { e_->redo(); }
    void Cut() override { e_->cut(); }
    void Copy() override { e_->copy(); }
    void Paste() override { e_->paste(); }
    void SelectAll() override { e_->selectAll(); }

protected:
    // Turns null when the widget is destroyed. The methods use it directly, so the widget must be
    // alive when a command runs.
    QPointer<Edit> e_;
};

class LineEditCommands : public WidgetEditCommands<QLineEdit> {
public:
    using WidgetEditCommands::WidgetEditCommands;
    void Clear() override { e_->del(); }
    QString SelText() const override { return e_->selectedText(); }
    void ReplaceSel(const QString& text) override
    {
        // QLineEdit::insert() changes a read-only edit too; the flag stops the user's typing, not
        // a call.
        if (e_->isReadOnly())
            return;
        // Taken before the insert, which drops the selection and moves the cursor. With "ab"
        // selected at 3 and replaced by "AB", the cursor ends at 5, and setSelection(3, 2) marks
        // the new text.
        const int start = e_->hasSelectedText() ? e_->selectionStart() : e_->cursorPosition();
        e_->insert(text);
        // The replaced text stays selected, so that a second case change acts on it again.
        e_->setSelection(start, int(text.size()));
    }
};

// QPlainTextEdit and QTextEdit: the log and text views.
template <class Edit>
class TextViewCommands : public WidgetEditCommands<Edit> {
    using WidgetEditCommands<Edit>::e_;

public:
    using WidgetEditCommands<Edit>::WidgetEditCommands;
    void Clear() override
    {
        // The cursor is a copy, but it edits the shared document whatever the view's read-only
        // flag says; hence the test here.
        if (!e_->isReadOnly())
            e_->textCursor().removeSelectedText();
    }
    // Qt separates the paragraphs of a selection with U+2029; callers get ordinary line feeds.
    QString SelText() const override { return e_->textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n')); }
    void ReplaceSel(const QString& text) override
    {
        // Replaces a selection or inserts at the caret. The caret ends behind the text and nothing
        // stays selected, unlike in LineEditCommands.
        if (!e_->isReadOnly())
            e_->insertPlainText(text);
    }
};

class CodeEditorCommands : public TEditCommands {
public:
    explicit CodeEditorCommands(TEditor* e) : e_(e) {}
    // Returning the editor here is what makes Searchable() true and lets the base class's Search
    // work.
    TEditor* CodeEditor() const override { return e_; }
    bool ReadOnly() const override { return e_->isReadOnly(); }
    void Undo() override
    {
        // One undo step can take back a great many changes, those of ReplaceAllText for example,
        // so it is grouped for the editor in the same way as there.
        TEditor::ChangeGroup changes(*e_);
        e_->undo();
    }
    void Redo() override
    {
        TEditor::ChangeGroup changes(*e_);
        e_->redo();
    }
    void Cut() override { e_->cut(); }
    void Copy() override { e_->copy(); }
    void Paste() override { e_->paste(); }
    void Clear() override
    {
        if (!e_->isReadOnly())
            e_->removeSelectedText();
    }
    void SelectAll() override { e_->selectAll(true); }
    QString SelText() const override { return e_->SelText(); }
    void ReplaceSel(const QString& text) override
    {
        if (e_->isReadOnly())
            return;
        const QByteArray bytes = text.toUtf8();
        e_->beginUndoAction();
        // The message takes a zero-terminated string and no length, so a NUL inside the text would
        // end it early. bytes has to stay alive until the call returns.
        e_->SendScintilla(QsciScintillaBase::SCI_REPLACESEL, uintptr_t(0), bytes.constData());
        e_->endUndoAction();
    }
    void ChangeCase(bool upper) override
    {
        // The editor's own case change keeps a box selection and marks the text modified.
        if (auto* memo = qobject_cast<TzqMemo*>(e_.data()))
            upper ? memo->SelUpperCase() : memo->SelLowerCase();
        else
            TEditCommands::ChangeCase(upper);
    }

private:
    QPointer<TEditor> e_;
};

// The data grids: the copy and paste of records, the select-all of records.
class GridCommands : public TEditCommands {
public:
    // What is not overridden keeps the base's behaviour: Undo, Redo and Cut do nothing, and
    // SelText is empty, which makes ChangeCase return at once.
    explicit GridCommands(TzqCustomDBGrid* g) : g_(g) {}
    void Copy() override { g_->CopyToClipboard(); }
    void Paste() override { g_->PasteFromClipboard(); }
    void Clear() override { g_->ClearSelected(); }
    void SelectAll() override { g_->selectAll(); }

private:
    QPointer<TzqCustomDBGrid> g_;
};

// Lists and trees: select-all and, for our list views, the copy of the selected captions.
class ItemViewCommands : public TEditCommands {
public:
    explicit ItemViewCommands(QAbstractItemView* v) : v_(v) {}
    bool ReadOnly() const override { return true; }
    void Copy() override
    {
        if (auto* list = qobject_cast<TzqListView*>(v_.data()))
            list->copy();
    }
    void SelectAll() override
    {
        // Limited to the two modes in which a user can pick items one by one into a set; in
        // single, contiguous or no-selection mode the command does nothing.
        const auto mode = v_->selectionMode();
        if (mode == QAbstractItemView::MultiSelection || mode == QAbstractItemView::ExtendedSelection)
            v_->selectAll();
    }

private:
    QPointer<QAbstractItemView> v_;
};

// Commands a control implements itself live as long as the control: the pointer owns nothing.
struct NoDelete {
    void operator()(TEditCommands*) const {}
};

// The widget pointers serve as keys and are not dereferenced here. An entry has to go when its
// widget dies, or a new widget at the same address would inherit the commands.
QHash<QWidget*, std::shared_ptr<TEditCommands>>& attached()
{
    static QHash<QWidget*, std::shared_ptr<TEditCommands>> map;
    return map;
}

} // namespace

void SetEditCommands(QWidget* control, std::shared_ptr<TEditCommands> commands)
{
    if (!control)
        return;
    auto& map = attached();
    // Asked before the insert, so that replacing the commands of a control adds no second handler.
    // Attaching again after a detach does connect once more; the extra handler then removes an
    // entry already gone, which does nothing.
    const bool known = map.contains(control);
    if (!commands) {
        map.remove(control);
        return;
    }
    map.insert(control, std::move(commands));
    if (!known)
        QObject::connect(control, &QObject::destroyed, [control] { attached().remove(control); });
}

// The order of the tests is a ranking, as a widget may fit several of them. The general item view
// stands last, so that a class tested earlier keeps its richer commands even if it is an item view
// too.
std::shared_ptr<TEditCommands> EditCommandsOf(QWidget* control)
{
    if (!control)
        return nullptr;
    if (auto it = attached().constFind(control); it != attached().cend())
        return *it;
    // TEditCommands is no QObject, so qobject_cast cannot find it; dynamic_cast crosses from the
    // widget to its other base class.
    if (auto* own = dynamic_cast<TEditCommands*>(control))
        return std::shared_ptr<TEditCommands>(own, NoDelete());
    if (auto* editor = qobject_cast<TEditor*>(control))
        return std::make_shared<CodeEditorCommands>(editor);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return std::make_shared<LineEditCommands>(edit);
    // A combo box has a line edit only while it is editable. Otherwise it falls through the
    // remaining tests and gets no commands.
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
        return std::make_shared<LineEditCommands>(combo->lineEdit());
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        return std::make_shared<TextViewCommands<QPlainTextEdit>>(plain);
    if (auto* text = qobject_cast<QTextEdit*>(control))
        return std::make_shared<TextViewCommands<QTextEdit>>(text);
    if (auto* grid = qobject_cast<TzqCustomDBGrid*>(control))
        return std::make_shared<GridCommands>(grid);
    if (auto* view = qobject_cast<QAbstractItemView*>(control))
        return std::make_shared<ItemViewCommands>(view);
    return nullptr;
}

bool SearchText(TEditor& editor, const QString& text, bool forward, bool matchCase)
{
    if (text.isEmpty())
        return false;
    const QByteArray bytes = text.toUtf8();
    const long selStart = editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long selEnd = editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    editor.SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, matchCase ? QsciScintillaBase::SCFIND_MATCHCASE : 0);
    // A target whose start lies behind its end makes Scintilla search backward. In "abcabc" with 3
    // to 6 selected, searching "abc" backward covers 3 down to 0 and finds 0; forward it covers 6
    // to 6 and finds nothing, as the search does not wrap round.
    if (forward)
        editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, selEnd, length);
    else
        editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, selStart, 0L);
    const long found =
        editor.SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET, uintptr_t(bytes.size()), bytes.constData());
    // Up to here only the target has moved, so a miss leaves the selection as it was.
    if (found < 0)
        return false;
    const long end = editor.SendScintilla(QsciScintillaBase::SCI_GETTARGETEND);
    editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, found, end);
    // The second position has priority: when the hit does not fit the view, its beginning is
    // shown.
    editor.SendScintilla(QsciScintillaBase::SCI_SCROLLRANGE, end, found);
    return true;
}

int ReplaceAllText(TEditor& editor, const QString& findText, const QString& replaceText, bool matchCase)
{
    if (findText.isEmpty() || editor.isReadOnly())
        return 0;
    const QByteArray find = findText.toUtf8();
    const QByteArray replace = replaceText.toUtf8();
    // Done before the search, so the caret stands at the start of the text even when nothing is
    // found.
    editor.SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, 0L);
    editor.SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, matchCase ? QsciScintillaBase::SCFIND_MATCHCASE : 0);
    int count = 0;
    long pos = 0;
    // One notice for all the changes: the editor's accessibility hooks would count the characters
    // up to every one.
    TEditor::ChangeGroup changes(editor);
    editor.beginUndoAction();
    for (;;) {
        // Read anew in each round, since replacements change the length.
        const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, pos, length);
        if (editor.SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET, uintptr_t(find.size()), find.constData()) < 0)
            break;
        editor.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, uintptr_t(replace.size()), replace.constData());
        // The search goes on behind the inserted text; replacing "a" with "aa" would otherwise
        // find its own output for ever. For "a,a" and "a" to "bb": the first hit ends at 2, the
        // text is "bb,a", the next search covers 2 to 4, and the last position is 5 with a count
        // of 2.
        pos = editor.SendScintilla(QsciScintillaBase::SCI_GETTARGETEND);
        ++count;
    }
    editor.endUndoAction();
    if (count > 0)
        editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, pos);
    return count;
}

bool IsBlankEditor(const TEditor& editor)
{
    const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // Scintilla may have to move its gap to hand out a contiguous range, so small pieces keep that
    // work low when the answer comes early. A text of 5000 bytes is read as 4096 and 904; an empty
    // one skips the loop and counts as blank.
    constexpr long kChunk = 4096;
    for (long from = 0; from < length; from += kChunk) {
        const long n = std::min(kChunk, length - from);
        const auto* bytes = reinterpret_cast<const unsigned char*>(
            editor.SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, from, n));
        if (!bytes)
            return false;
        // The bytes must be unsigned: those of a multi-byte UTF-8 character are 0x80 or more and
        // would be negative as signed char, passing for blanks.
        for (long i = 0; i < n; ++i)
            if (bytes[i] > 0x20)
                return false;
    }
    return true;
}

bool HasRowLongerThan(const TEditor& editor, int maxChars)
{
    const int rows = editor.RowCount();
    for (int row = 0; row < rows; ++row) {
        // A row of no more bytes than characters allowed cannot be too long; only longer ones
        // are counted in characters.
        const long bytes = editor.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, row) -
                           editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, row);
        // The order saves the costlier count. With maxChars 100, a row of 50 characters of three
        // bytes each has 150 bytes, so RowLength is asked and its 50 decides.
        if (bytes > maxChars && editor.RowLength(row) > maxChars)
            return true;
    }
    return false;
}

void ExtendSelectionToRowStart(TEditor& editor)
{
    const long start = editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const long end = editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
    // The row is that of the selection's start. The caret ends at the old end, even if it stood at
    // the front before; with nothing selected, the text from the row's start to the caret becomes
    // the selection.
    const long row = editor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start);
    editor.SendScintilla(QsciScintillaBase::SCI_SETSEL, editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, row),
                         end);
}

void SelTabIndent(TEditor& editor, bool indent)
{
    if (editor.isReadOnly())
        return;
    int fromRow, fromCol, toRow, toCol;
    // Rows are taken inclusively: a selection from row 2, column 3 to row 5, column 0 indents rows
    // 2 to 4.
    if (editor.HasSelection()) {
        editor.getSelection(&fromRow, &fromCol, &toRow, &toCol);
        // A selection ending at the start of a row does not take that row in.
        if (toCol == 0 && toRow > fromRow)
            --toRow;
    } else {
        fromRow = toRow = editor.Row();
    }
    editor.beginUndoAction();
    for (int row = fromRow; row <= toRow; ++row)
        indent ? editor.indent(row) : editor.unindent(row);
    editor.endUndoAction();
}
