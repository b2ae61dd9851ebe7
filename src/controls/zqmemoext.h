#pragma once
// The editor control every code editor stands on: QScintilla with the program's property set,
// an SQL colouring parser, row marks and positions counted in characters, and the program's
// additions: the "--" comment toggle, the line-number count and the phrase mode that colours and
// selects whole statistic names of Statspack reports.
//
// Rows are the text's lines, counted from 0; columns and offsets count UTF-16 characters.
// QScintilla counts UTF-8 bytes: PosFromRowCol and RowColFromPos are the only conversions.

#include "core/zqeditopt.h"

#include <Qsci/qscilexercustom.h>
#include <Qsci/qsciscintilla.h>
#include <QSet>
#include <QStringList>
#include <string>
#include <unordered_set>

class QMenu;
class TEditor;

enum TSelectionMode { smLine, smBox };

// The property set of the editor control. The defaults are those of the EDITOR settings key.
struct TEditorProp {
    QString FontName = QStringLiteral("ＭＳ ゴシック"); // a missing font falls back to a fixed-pitch one
    int FontSize = 12;
    TColor FontColor = clWindowText;
    TColor Color = clWindow; // background
    // Caret.
    bool AutoIndent = false;
    bool BackSpaceUnIndent = false;
    bool FreeCaret = false; // the caret may stand beyond the end of a line
    bool InTab = false;     // kept for the settings; the caret never stands inside a tab here
    bool NextLine = true;   // Left and Right move across line ends
    bool TabIndent = false;
    bool SoftTab = false;   // Tab inserts blanks
    int TabSpaceCount = 8;
    bool SelMove = true;    // a selection can be dragged to move it
    // Bars.
    bool ShowRecNo = true;  // line numbers
    bool ShowRuler = true;  // kept for the settings; the editor has no ruler
    int RulerGaugeRange = 10;
    // Marks: each is shown when its colour is not clNone.
    TColor EofMarkColor = clNone;       // kept for the settings; no end-of-text mark is drawn
    TColor RetMarkColor = clTeal;       // line ends
    TColor UnderlineColor = clNone;     // kept for the settings; the caret row is not underlined
    TColor TabMarkColor = clSilver;     // tabs
    TColor SemiSpaceMarkColor = clNone; // blanks
    TColor SpaceMarkColor = clSilver;   // kept for the settings; full-width blanks are not marked
    // Colours of the colouring parser; clNone keeps the plain text colour or background.
    TColor CommentColor = clGreen;
    TColor CommentBkColor = clNone;
    TColor StrColor = clNone;
    TColor StrBkColor = clNone;
    TColor ReserveColor = clBlue;
    TColor ReserveBkColor = clNone;
    TColor HitColor = clNone;   // found text, which the search selects: the selection colours
    TColor HitBkColor = clSilver;
    bool WordWrap = false;
    QStringList ReserveWordList;

    // Gives an editor every setting but its read-only state.
    void AssignTo(TEditor& editor) const;
};

// The fixed-pitch font of the property set (a missing family becomes the fixed-pitch one here).
QFont EditorFont(const TEditorProp& p);

// The marker that puts a reserved-word list in phrase mode: the list's first entry holds it, and
// every phrase entry is the marker followed by the phrase.
inline const QString kStatsPackMarker = QStringLiteral("ZQSTS");

// The colouring parser: "--" line comments, block comments ("/*" to "*/" unless set; in the comment colours),
// strings in single and names in double quotes (in the string colours) and reserved words.
class TFountainParser : public QsciLexerCustom {
    Q_OBJECT
public:
    enum Style { stDefault, stComment, stBlockComment, stString, stQuoted, stReserve };

    explicit TFountainParser(QObject* parent = nullptr);

    const char* language() const override { return "SQL"; }
    QString description(int style) const override;
    void styleText(int start, int end) override;

    // Words compare without regard to case. In phrase mode a word is reserved when the phrase
    // read around it (TokenStringStatsPack) is listed.
    void SetReserveWordList(const QStringList& words);
    // The marks of a block comment, "/*" and "*/" unless set; an empty opening mark turns block
    // comments off.
    void SetBlockComment(const QString& open, const QString& close);
    QString BlockCommentOpen() const { return QString::fromUtf8(open_); }
    QString BlockCommentClose() const { return QString::fromUtf8(close_); }
    const QStringList& ReserveWordList() const { return words_; }
    bool StatsPackMode() const { return statsPack_; }
    // The reserved-word test of the word at [start, start + length) of a line of UTF-8 bytes.
    bool StatsPackReservedWordTest(const char* line, int lineLength, int start, int length) const;

    // The phrase around a token: everything before it in its text, the token, and the phrase
    // characters after it (A-Z, a-z, 1-9, "(", ")", "-", and a blank followed by one of them).
    static QString TokenStringStatsPack(const QString& text, int tokenStart, int tokenLength);

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    QStringList words_;
    bool statsPack_ = false;
    QByteArray open_ = "/*";
    QByteArray close_ = "*/";
    std::unordered_set<std::string, Hash, std::equal_to<>> set_; // upper-cased words or phrases
};

// The plain token parser: words (letters, digits, "_", "$", "#" and every non-ASCII character)
// and single other characters; blanks and control characters separate tokens.
struct TToken {
    int Start;
    int Length;
};
QList<TToken> TokenizeLine(const QString& line);

// Statspack phrases in one line of a report: the phrase a click at offset selects (the token there
// and the phrase characters after it; Length 0 when there is none), and the words whose phrase,
// read from the line's start, is one of titles (upper-cased, as kept by StatsPackTitleKeys).
TToken StatsPackPhraseAt(const QString& line, int offset);
QSet<QString> StatsPackTitleKeys(const QStringList& titles);
QList<TToken> StatsPackTitleWords(const QString& line, const QSet<QString>& keys);

class TEditor : public QsciScintilla {
    Q_OBJECT
public:
    explicit TEditor(QWidget* parent = nullptr);

    const TEditorProp& Prop() const { return prop_; }
    TFountainParser* Fountain() const { return fountain_; }

    // Replaces the whole text, undo history emptied, caret at the start. The component's buffer
    // gets room to type in at once: otherwise the first keys after a large load regrow and copy
    // all of it.
    void setText(const QString& text) override;
    // Replaces the whole text as one change that Undo takes back; the caret at the start.
    void ReplaceText(const QString& text);

    // Rows and characters.
    int RowCount() const { return lines(); }
    QString RowText(int row) const; // without its line break
    int RowLength(int row) const { return int(RowText(row).size()); }
    long PosFromRowCol(int row, int col) const;
    void RowColFromPos(long pos, int* row, int* col) const;
    int Row() const;
    int Col() const;
    void SetRowCol(int row, int col); // clears the selection and scrolls the caret into view
    void SelectRange(int anchorRow, int anchorCol, int caretRow, int caretCol);
    // The selection as an offset from the start of the text, each line break counting two.
    int SelStart() const;
    int SelLength() const;
    // What is selected now, asked of the component: QScintilla's own hasSelectedText() and
    // selectedText() still answer for a selection that was typed over.
    bool HasSelection() const;
    QString SelText() const;
    void ClearUndo();

    // Row marks rm0 to rm15: bit n of the mask is mark n, drawn in the mark margin.
    quint16 RowMarks(int row) const;
    void SetRowMarks(int row, quint16 marks);

    // A log: the settings as they are, but uncoloured (no syntax colours, reserved words, marks of
    // line ends and tabs, bracket pairs or wrapping), read-only, and with no undo history and no
    // change notices, whose handling counts the characters of the whole text at every append.
    void MakePlainLog();
    // Appends lines, each with its line break, to a read-only editor too; the caret goes to the
    // last (empty) line, scrolled into view.
    void AppendLines(const QStringList& lines);

    // In box mode a mouse drag selects a box.
    TSelectionMode SelectionMode() const;
    void SetSelectionMode(TSelectionMode mode) { selectionMode_ = mode; }

    // A group of changes: while one lives, QScintilla's insert and delete notifications (whose
    // accessibility hooks count the characters up to every change) are held back; textChanged
    // and linesChanged follow once at its end when the text changed. The user's keys, input-method
    // commits, drops and pastes run in one; so do commands of many changes (Replace All).
    class ChangeGroup;

    // The editor's pop-up menu; QScintilla's own when none is set.
    QMenu* PopupMenu = nullptr;

    // Toggles "--" comments on the selected rows (or the caret's row) as one undoable step.
    void SelCommentOut();
    // The number of line numbers shown: the rows, counting an empty last row after a final line break.
    int GetLineNumberCount() const { return lines(); }
    // Selects the phrase at a point of the viewport, or at the caret.
    void SelectWordFromPosStatsPack(const QPoint& pos);
    void SelectWordFromCaretStatsPack();

protected:
    // Selects the phrase that covers the character at offset of row.
    virtual void StatsPackWordSelection(int row, int offset);

    void contextMenuEvent(QContextMenuEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    friend struct TEditorProp;
    friend class TEditorAccessible;
    // A change made while a ChangeGroup is open: kept for the accessibility events.
    struct PendingChange {
        bool Inserted;
        int Offset;
        QString Text;
    };
    void NoteModification(int position, int type, const char* text, int length);
    void ApplyProp(const TEditorProp& prop);
    void ReplaceRow(int row, const QString& text);
    void BoxCommentOut();

    TEditorProp prop_;
    TFountainParser* fountain_;
    TSelectionMode selectionMode_ = smLine;
    int groupDepth_ = 0;
    bool groupChanged_ = false;
    QList<PendingChange> groupChanges_;
};

class TEditor::ChangeGroup {
public:
    explicit ChangeGroup(TEditor& editor);
    ~ChangeGroup();
    ChangeGroup(const ChangeGroup&) = delete;
    ChangeGroup& operator=(const ChangeGroup&) = delete;

private:
    TEditor& e_;
    int lines_ = 0;
    unsigned long mask_ = 0;
};
