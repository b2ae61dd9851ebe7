#pragma once
// The SQL and PL/SQL code editor of every source, SQL and script window: the editor control with
// the code-assist pop-up and its token rule, keyboard macros shared by all editors, case change,
// a jump to a line with context, word selection by SQL delimiters and row-range selection.

#include "controls/zqmemoext.h"

#include <QEvent>
#include <QIcon>
#include <QPointer>
#include <QTreeWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QInputMethodEvent;
class QSizeGrip;
class TzqMemo;

// The code editor settings that the main window holds (prpEditor) and every editor copies.
struct TzqMemoProp : TEditorProp {};

// The remembered size of the code-assist pop-up and the widths of its two columns.
struct TzqCodeAssistSize {
    int Width = 256;
    int Height = 150;
    QList<int> ColumnWidth{125, 90};
};

enum TzqMacroStatus { msNone, msRecording, msWaiting, msRunning };

// One recorded input: a key press or a committed input-method text, with the modifiers that
// were down, so that a replay presses them again.
struct TKeyMacroData {
    QEvent::Type Msg; // QEvent::KeyPress or QEvent::InputMethod
    int Key = 0;
    QString Text;
    Qt::KeyboardModifiers Modifiers;
};

// The keyboard macro: one list shared by every editor, so that a macro recorded in one editor
// can be replayed in another. The editors move its status.
class TzqMacroList {
public:
    TzqMacroStatus Status() const { return FStatus; }
    qsizetype Count() const { return FList.size(); }
    const TKeyMacroData& operator[](qsizetype i) const { return FList[i]; }
    void Add(const QKeyEvent& e);
    void Add(const QInputMethodEvent& e);
    void Clear() { FList.clear(); }

private:
    friend class TzqMemo;
    QList<TKeyMacroData> FList;
    TzqMacroStatus FStatus = msNone;
};

// The process-wide macro list that every code editor of the program shares.
TzqMacroList& SharedMacroList();

// The completion pop-up: a two-column list of candidates below the caret, filtered by the prefix
// typed since it opened (Buf). A feed fills CaptionList, SubItemList and ImageList, calls
// ShowItems and shows it; the pop-up then keeps the editor's text in step with the typing and
// puts the chosen caption in place of the prefix.
class TzqCodeAssist : public QTreeWidget {
    Q_OBJECT
public:
    // AEdit is the editor served; AOwner the window that becomes the parent; (X, Y) the request's
    // position in the editor's coordinates: the pop-up opens below that row.
    TzqCodeAssist(TzqMemo* AEdit, QWidget* AOwner, int X, int Y);

    TzqMemo* Editor() const { return FOwner; }

    QLineEdit* Buf;               // the prefix typed since the pop-up opened, with its own caret
    QStringList CaptionList;      // every candidate
    QStringList SubItemList;      // its description
    QList<int> ImageList;         // its image index, -1 for none
    QStringList CaptionListW;     // the candidates that match the prefix
    QStringList SubItemListW;
    QList<int> ImageListW;
    int ItemMax = 100;            // matches shown at once; more are added while scrolling
    QList<QIcon> SmallImages;     // the images the indexes refer to

    void SetBuffer(const QString& buffer);
    // Refilters the candidates by Buf and refills the list, first item selected.
    void ShowItems();
    // Adds the next match to the visible list.
    void AddItems();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Accept(QKeyEvent* e);
    void AddItemAt(int index);
    void ToBuf(QKeyEvent* e);

    TzqMemo* FOwner;
    QSizeGrip* grip_;
};

class TzqMemo : public TEditor {
    Q_OBJECT
public:
    explicit TzqMemo(QWidget* parent = nullptr);
    ~TzqMemo() override;

    // The shared macro list; none switches macros off for this editor.
    TzqMacroList* MacroList() const { return FMacroList; }
    void SetMacroList(TzqMacroList* list) { FMacroList = list; }

    QPointer<TzqCodeAssist> CodeAssist; // the open pop-up; the editor frees it when it closes
    TzqCodeAssistSize CASize;

    // The code-assist request (Ctrl+Space): the window holding the editor answers it, with the
    // caret's position in the editor's coordinates, by filling and showing a TzqCodeAssist.
    std::function<void(int X, int Y)> OnCodeAssist;

    // The dotted name that code assist completes at the caret.
    QString GetCodeAssistToken() const;
    void CloseCodeAssist();

    // Selects rows SP to EP whole (clamped to the text).
    void MultiLineSelect(int SP, int EP);
    // No repainting in between; for callers that rewrite the whole text.
    void BeginUpdate();
    void EndUpdate();
    // Shows 1-based line Line with about ten lines of context on both sides, caret at its start.
    void Jump(int Line);
    // The caret SelIndex characters after the start of row StartRow, counting onward through the
    // following rows with each line break as two characters.
    void SetSelIndex(int StartRow, int SelIndex);
    // Change the case of the selection as one undoable step.
    void SelUpperCase();
    void SelLowerCase();
    // Selects the word before the caret, "." and the other SQL delimiters ending it.
    void SelectWordFromCaret();

    virtual void BeginRec();
    virtual void EndRec();
    virtual void CancelRec();
    virtual void Execute();
    virtual void CancelExec();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class TzqCodeAssist;
    void ChangeCase(bool upper);
    // From the pop-up: replaces the typed prefix around the caret by the caption.
    void ReplacePrefix(int prefixLength, int prefixCaret, const QString& caption);
    // From the pop-up: input handled as the editor's own, without shortcuts and recording.
    void Forward(QKeyEvent* e);
    void Forward(QInputMethodEvent* e);

    TzqMacroList* FMacroList = nullptr;
    int updateDepth_ = 0;
    // The key recorded at its shortcut override, so that its key press is not recorded twice.
    std::optional<std::pair<int, Qt::KeyboardModifiers>> overrideRecorded_;
};

// EDITOR: the code editor settings, with ReservedWordList as the reserved words.
void LoadEditorProp(TzqMemoProp& prop);
void SaveEditorProp(const TzqMemoProp& prop);
