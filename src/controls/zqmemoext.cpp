/*
 * Builds the base SQL code editor on QScintilla: a colouring parser, an accessible object for
 * assistive programs, and the editor with its settings, row and column addressing, comment
 * toggling and box selection. The control keeps text as UTF-8 and addresses it by byte, while
 * callers use rows and UTF-16 columns; PosFromRowCol and RowColFromPos convert between them. Keys,
 * input methods, drops and mouse presses run in a ChangeGroup, which holds the control's change
 * notices back, collects the changes through NoteModification and reports them at its end.
 * ApplyProp hands fonts, colours and reserved words to the parser. paintEvent lets the control
 * draw first, then adds line-end marks and repaints some right-to-left rows.
 */
#include "controls/zqmemoext.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Serves UTF-8 bytes and UTF-16 units alike: everything from 0x80 up counts as part of a word, so
// no multi-byte letter is split between two tokens.
template <typename Ch>
bool isWordChar(Ch c)
{
    // Plain char may be signed; a byte such as 0xC3 would then be negative and fail the test
    // against 0x80.
    const auto u = static_cast<std::make_unsigned_t<Ch>>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '$'
        || u == '#' || u >= 0x80;
}

// Narrower than isWordChar in that an underscore or a non-ASCII letter ends a phrase, and wider in
// that parentheses and hyphens belong to it.
template <typename Ch>
bool isPhraseChar(Ch c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '1' && c <= '9') || c == '(' || c == ')'
        || c == '-';
}

// The end of the phrase that a token ending at tokenEnd begins: phrase characters, and blanks
// that are followed by one.
template <typename Ch>
int phraseEnd(const Ch* s, int n, int tokenEnd)
{
    int i = tokenEnd;
    // A single blank between phrase characters is crossed, two in a row are not: in "Buffer Gets
    // Execs" with tokenEnd 6 the scan passes the blank at 6, takes "Gets" and stops at 11, where
    // another blank follows.
    while (i < n) {
        if (isPhraseChar(s[i]) || (s[i] == ' ' && i + 1 < n && isPhraseChar(s[i + 1])))
            ++i;
        else
            break;
    }
    return i;
}

// Folds a to z and nothing else, so the bytes of other letters pass unchanged and no locale plays
// a part. Stored words and looked-up text both go through here, which is what makes their keys
// comparable.
void appendUpper(std::string& out, const char* s, int n)
{
    for (int i = 0; i < n; ++i) {
        const char c = s[i];
        out += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
}

// The form in which set_ holds its words; StatsPackReservedWordTest builds the same form straight
// from the bytes of the text.
std::string upperKey(const QString& word)
{
    const QByteArray bytes = word.toUtf8();
    std::string key;
    appendUpper(key, bytes.constData(), int(bytes.size()));
    return key;
}

// A setting that does not convert to a valid colour counts as not set and gives way to the
// fallback.
QColor colourOr(TColor colour, const QColor& fallback)
{
    const QColor c = ColorToQColor(colour);
    return c.isValid() ? c : fallback;
}

// The modifier with which QScintilla drags a box: Ctrl here, as window managers take Alt drags.
constexpr Qt::KeyboardModifier kBoxModifier = Qt::ControlModifier;

// The line states the colouring parser keeps at the end of each line.
enum LineState { lsNone, lsBlockComment, lsString, lsQuoted };

// Whether UTF-8 text holds a right-to-left letter or a mark that starts a right-to-left run.
bool holdsRightToLeft(const char* text, int length)
{
    // Every such character is at U+0590 or above: lead bytes 0xD6 and up.
    if (std::none_of(text, text + length, [](char c) { return uchar(c) >= 0xD6; }))
        return false;
    // The byte test lets other high characters through too, such as Chinese ones with lead byte
    // 0xE4, so the decoded characters decide. Continuation bytes stay below 0xD6 and cannot
    // trigger it.
    const QString line = QString::fromUtf8(text, length);
    return std::any_of(line.begin(), line.end(), [](QChar c) {
        const QChar::Direction d = c.direction();
        return d == QChar::DirR || d == QChar::DirAL || d == QChar::DirRLE || d == QChar::DirRLO || d == QChar::DirRLI;
    });
}

// The editor control measures and draws the text of each style run on its own, and measures a
// run that starts with right-to-left text as a right-to-left paragraph but draws it left to
// right: the run's width comes out wrong and the text after it is drawn over it. A line holding
// right-to-left text is therefore one run, laid out as a whole as every other text view lays it
// out: in the one style of its non-blank characters, else plain.
void oneRunPerRightToLeftLine(const char* text, char* styles, int n)
{
    // One turn per line. The line breaks are skipped, not restyled, so they keep the state colour
    // that styleText gave them.
    for (int from = 0; from < n;) {
        int to = from;
        while (to < n && text[to] != '\r' && text[to] != '\n')
            ++to;
        if (holdsRightToLeft(text + from, to - from)) {
            constexpr char plain = char(TFountainParser::stDefault);
            char style = 0;
            bool first = true;
            for (int i = from; i < to; ++i)
                if (text[i] != ' ' && text[i] != '\t') {
                    // Once two non-blank characters differ the style is plain, and from then on
                    // both branches give plain again, so a mixed line cannot return to one of its
                    // colours.
                    style = first || style == styles[i] ? styles[i] : plain;
                    first = false;
                }
            std::fill(styles + from, styles + to, first ? plain : style);
        }
        from = to;
        while (from < n && (text[from] == '\r' || text[from] == '\n'))
            ++from;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TEditorProp

void TEditorProp::AssignTo(TEditor& editor) const
{
    editor.ApplyProp(*this);
}

// ---------------------------------------------------------------------------------------------
// TFountainParser

TFountainParser::TFountainParser(QObject* parent) : QsciLexerCustom(parent)
{
}

// QScintilla takes a style with an empty description as not in use. A style left out here would be
// passed over when ApplyProp sets a font or colour for all styles with -1.
QString TFountainParser::description(int style) const
{
    switch (style) {
    case stDefault: return QStringLiteral("Default");
    case stComment: return QStringLiteral("Comment");
    case stBlockComment: return QStringLiteral("Block comment");
    case stString: return QStringLiteral("String");
    case stQuoted: return QStringLiteral("Quoted name");
    case stReserve: return QStringLiteral("Reserved word");
    default: return QString();
    }
}

// The first word picks the mode. If it contains kStatsPackMarker, the list is one of phrases:
// words that start with the marker enter the set without it, and the others are left out.
// Otherwise each word is an ordinary reserved word. An empty list clears the set and so ends the
// colouring of words.
void TFountainParser::SetReserveWordList(const QStringList& words)
{
    words_ = words;
    statsPack_ = !words.isEmpty() && words.first().contains(kStatsPackMarker);
    set_.clear();
    for (const QString& w : words) {
        if (!statsPack_)
            set_.insert(upperKey(w));
        else if (w.startsWith(kStatsPackMarker))
            set_.insert(upperKey(w.mid(kStatsPackMarker.size())));
    }
    // Text already coloured with the former list has to be coloured anew. There is no editor until
    // the parser has been given to one with setLexer.
    if (editor())
        editor()->recolor();
}

// The marks are kept as UTF-8 because styleText compares bytes. An empty open mark switches block
// comments off, since an empty mark matches nowhere; with only the close mark empty, a comment
// would run to the end of the text.
void TFountainParser::SetBlockComment(const QString& open, const QString& close)
{
    open_ = open.toUtf8();
    close_ = close.toUtf8();
    if (editor())
        editor()->recolor();
}

// start counts from the beginning of line. In phrase mode the key is not the word but the line
// from its first character to the end of the word's phrase: in "Instance Activity" both words lead
// to "INSTANCE ACTIVITY", so both are coloured when that is listed. Leading blanks are part of the
// key.
bool TFountainParser::StatsPackReservedWordTest(const char* line, int lineLength, int start, int length) const
{
    if (set_.empty())
        return false;
    std::string key;
    if (!statsPack_) {
        appendUpper(key, line + start, length);
    } else {
        const int end = phraseEnd(line, lineLength, start + length);
        appendUpper(key, line, end);
    }
    return set_.find(std::string_view(key)) != set_.end();
}

// The UTF-16 counterpart of the phrase key in StatsPackReservedWordTest: the text from its first
// character, not from the token, to the end of the phrase. The case is left as it is.
QString TFountainParser::TokenStringStatsPack(const QString& text, int tokenStart, int tokenLength)
{
    const auto* s = reinterpret_cast<const char16_t*>(text.utf16());
    return text.left(phraseEnd(s, int(text.size()), tokenStart + tokenLength));
}

// Gives each byte of the range a style in a local array, evens out right-to-left lines there and
// hands the array to the control in one call. start has to be the beginning of a line, since the
// opening state is read from the line before. The state at each line's end is stored with the
// line, so a later call can resume there without reading the text above.
void TFountainParser::styleText(int start, int end)
{
    QsciScintilla* ed = editor();
    if (!ed || end <= start)
        return;
    // Whole lines: the state of a line depends on the line before it only.
    const int length = int(ed->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    int line = int(ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start));
    const int lastLine = int(ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, end));
    // An end inside a line moves on to the start of the next one. An end that is already a line
    // start stays, because that line is not in the range.
    if (int(ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, lastLine)) != end)
        end = std::min(length, int(ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, lastLine + 1)));
    // No line follows the last one to give a position, so the range then runs to the end of the
    // text, even if end was only the start of that last line.
    if (lastLine + 1 >= ed->lines())
        end = length;
    const int n = end - start;
    // This points into the control's own buffer and holds only until the text is next changed, so
    // nothing below may edit the text while it is still being read.
    const char* text = reinterpret_cast<const char*>(
        ed->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, start, n));
    if (!text)
        return;

    // An open comment, string or quoted name carries over from the line above; the first line has
    // nothing above it and starts with lsNone.
    int state = line > 0 ? int(ed->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, line - 1)) : lsNone;
    QByteArray styles(n, char(stDefault));
    char* st = styles.data();
    int lineStart = 0;
    int lineEnd = -1; // found when a word first needs it
    int i = 0;
    auto fill = [st](int from, int to, Style s) { std::fill(st + from, st + to, char(s)); };
    // Whether a mark starts at text[i] (marks never hold a line break, so none runs past a line).
    auto at = [text, n](int i, const QByteArray& mark) {
        // The first byte is read before the length is tested, so i must be below n; both callers
        // check that beforehand.
        return !mark.isEmpty() && text[i] == mark[0] && i + mark.size() <= n
            && std::memcmp(text + i, mark.constData(), size_t(mark.size())) == 0;
    };
    const int closeLength = int(close_.size());
    while (i < n) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // "\r\n" is one break. Taken as two, it would raise the line number twice and store
            // the states of all later lines under wrong numbers.
            const int eol = (c == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
            const Style s = state == lsBlockComment ? stBlockComment
                          : state == lsString       ? stString
                          : state == lsQuoted       ? stQuoted
                                                    : stDefault;
            fill(i, i + eol, s);
            // The state is stored at the break, when the content of the line has been worked
            // through; the next line, or a later call that starts there, picks it up.
            ed->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, line, state);
            ++line;
            i += eol;
            lineStart = i;
            continue;
        }
        if (state == lsBlockComment) {
            int j = i;
            while (j < n && text[j] != '\r' && text[j] != '\n' && !at(j, close_))
                ++j;
            // Stopping short of a line break means that the close mark was found; it is coloured
            // with the comment and ends it. At a break the state stays, and the next line goes on
            // as a comment.
            if (j < n && text[j] != '\r' && text[j] != '\n') {
                j += closeLength;
                state = lsNone;
            }
            fill(i, j, stBlockComment);
            i = j;
            continue;
        }
        // A doubled quote needs no case of its own: in 'it''s' the second quote closes the string
        // and the third opens a new one at once, so all seven characters are coloured as a string.
        // Without a closing quote the state lasts into the next line.
        if (state == lsString || state == lsQuoted) {
            const char quote = state == lsString ? '\'' : '"';
            const Style style = state == lsString ? stString : stQuoted;
            int j = i;
            while (j < n && text[j] != '\r' && text[j] != '\n' && text[j] != quote)
                ++j;
            if (j < n && text[j] == quote) {
                ++j;
                state = lsNone;
            }
            fill(i, j, style);
            i = j;
            continue;
        }
        // Reached only when no comment, string or quoted name is open, so "--" inside one of those
        // is plain content. It sets no state, so the comment ends with its line, and it is tested
        // before the open mark, so a block comment cannot start behind it.
        if (c == '-' && i + 1 < n && text[i + 1] == '-') {
            int j = i;
            while (j < n && text[j] != '\r' && text[j] != '\n')
                ++j;
            fill(i, j, stComment);
            i = j;
        } else if (at(i, open_)) {
            const int openEnd = i + int(open_.size());
            fill(i, openEnd, stBlockComment);
            state = lsBlockComment;
            i = openEnd;
        } else if (c == '\'') {
            st[i++] = char(stString);
            state = lsString;
        } else if (c == '"') {
            st[i++] = char(stQuoted);
            state = lsQuoted;
        } else if (isWordChar(c)) {
            int j = i;
            while (j < n && isWordChar(text[j]))
                ++j;
            // A value below j is left from an earlier line, or is the initial -1. The end is thus
            // searched once per line that holds a word, and the search can begin at the word's end
            // because a word contains no break.
            if (lineEnd < j) {
                lineEnd = j;
                while (lineEnd < n && text[lineEnd] != '\r' && text[lineEnd] != '\n')
                    ++lineEnd;
            }
            // The offsets are passed relative to the line. In phrase mode too, only the word
            // itself is coloured here; the other words of the phrase get their own test when the
            // loop reaches them.
            if (StatsPackReservedWordTest(text + lineStart, lineEnd - lineStart, i - lineStart, j - i))
                fill(i, j, stReserve);
            i = j;
        } else {
            ++i;
        }
    }
    // The loop stores a state only at a line break, and the last line has none, so its state is
    // stored here.
    if (end == length)
        ed->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, line, state);
    // Has to come after the loop, because it judges a line by the styles of its non-blank
    // characters.
    oneRunPerRightToLeftLine(text, st, n);

    startStyling(start);
    ed->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, uintptr_t(n), styles.constData());
}

QList<TToken> TokenizeLine(const QString& line)
{
    QList<TToken> tokens;
    const int n = int(line.size());
    int i = 0;
    while (i < n) {
        const char16_t c = line[i].unicode();
        if (c <= u' ') {
            ++i;
        } else if (isWordChar(c)) {
            int j = i;
            while (j < n && isWordChar(line[j].unicode()))
                ++j;
            tokens.append({i, j - i});
            i = j;
        } else {
            tokens.append({i, 1});
            ++i;
        }
    }
    return tokens;
}

// The first token whose phrase covers the offset wins, so any offset in "Buffer Gets", the blank
// included, gives start 0 and length 11. Length 0 means that there is no phrase at the offset.
TToken StatsPackPhraseAt(const QString& line, int offset)
{
    // The offset of the line end is refused too, since no character stands there.
    if (offset < 0 || offset >= line.size())
        return {offset, 0};
    const auto* s = reinterpret_cast<const char16_t*>(line.utf16());
    for (const TToken& t : TokenizeLine(line)) {
        // The token and the phrase characters after it; the text before the token is not selected.
        const int end = phraseEnd(s, int(line.size()), t.Start + t.Length);
        if (t.Start <= offset && offset < end)
            return {t.Start, end - t.Start};
    }
    return {offset, 0};
}

// Folds the titles with the same upperKey that StatsPackTitleWords applies to a line, so one set
// can serve any number of lines. Unlike SetReserveWordList it cuts no marker off the titles.
QSet<QString> StatsPackTitleKeys(const QStringList& titles)
{
    QSet<QString> keys;
    for (const QString& t : titles)
        keys.insert(QString::fromStdString(upperKey(t)));
    return keys;
}

QList<TToken> StatsPackTitleWords(const QString& line, const QSet<QString>& keys)
{
    // As the colouring parser's phrase mode marks them: a word is marked when the line's text up
    // to the end of the word's phrase is listed.
    QList<TToken> words;
    const auto* s = reinterpret_cast<const char16_t*>(line.utf16());
    for (const TToken& t : TokenizeLine(line)) {
        // The parser tests only words against its list, so a parenthesis or a hyphen is not marked
        // even when it lies inside a listed phrase.
        if (!isWordChar(s[t.Start]))
            continue;
        // The key begins at the first character of the line, as in StatsPackReservedWordTest; only
        // the token is returned, not the whole phrase.
        const int end = phraseEnd(s, int(line.size()), t.Start + t.Length);
        if (keys.contains(QString::fromStdString(upperKey(line.left(end)))))
            words.append(t);
    }
    return words;
}

// ---------------------------------------------------------------------------------------------
// Accessibility and the cost of a key
//
// QScintilla's own accessibility layer counts the characters from the start of the text to the
// change on every insert and delete, and to the caret on every update of the view, whether or not
// an assistive program listens: a key at the end of a 20 MB script cost a tenth of a second. The
// editor's accessible object is ours (the class-name walk of the factories meets "TEditor" before
// "QsciScintillaBase"), and the edits the user makes through the keyboard, an input method, the
// mouse or a drop run in a ChangeGroup, with the insert and delete notifications held back; the
// editor reports them itself when the event is over.

namespace {

// The notification bits that an insert or delete carries; an insert has no other.
constexpr unsigned long kTextChangeBits = QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT
    | QsciScintillaBase::SC_PERFORMED_USER | QsciScintillaBase::SC_PERFORMED_UNDO
    | QsciScintillaBase::SC_PERFORMED_REDO | QsciScintillaBase::SC_MULTISTEPUNDOREDO
    | QsciScintillaBase::SC_LASTSTEPINUNDOREDO | QsciScintillaBase::SC_MULTILINEUNDOREDO
    | QsciScintillaBase::SC_STARTACTION;

} // namespace

// The editor's text to assistive programs, offsets in UTF-16 units. Byte positions become
// offsets through the editor's line index of UTF-16 units, which it keeps from the first time
// an assistive program asks for the editor (the object lives as long as the editor).
class TEditorAccessible : public QAccessibleWidget, public QAccessibleTextInterface, public QAccessibleEditableTextInterface {
public:
    explicit TEditorAccessible(TEditor* editor) : QAccessibleWidget(editor, QAccessible::EditableText)
    {
        editor->SendScintilla(QsciScintillaBase::SCI_ALLOCATELINECHARACTERINDEX, QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
    }

    // The cast has to name the interface: with several base classes their pointers differ, and the
    // receiver turns the void pointer straight back into the interface type it asked for.
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    static int Offset(const TEditor* e, long pos)
    {
        const long line = e->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, pos);
        const long lineStart = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        return int(e->SendScintilla(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, line, QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16)
                   + e->SendScintilla(QsciScintillaBase::SCI_COUNTCODEUNITS, lineStart, pos));
    }
    static long Position(const TEditor* e, int offset)
    {
        const long length = e->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        if (offset < 0)
            return length;
        const long line = e->SendScintilla(QsciScintillaBase::SCI_LINEFROMINDEXPOSITION, offset, QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
        const long first = e->SendScintilla(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, line, QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
        const long lineStart = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        return std::min(length, long(e->SendScintilla(QsciScintillaBase::SCI_POSITIONRELATIVECODEUNITS, lineStart, offset - first)));
    }

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        const TEditor* e = ed();
        // At most one selection is reported, under index 0 and as the span from its start to its
        // end, even if it is a box. For another index both offsets stay 0.
        if (e && selectionIndex == 0 && selectionCount() == 1) {
            *startOffset = Offset(e, e->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
            *endOffset = Offset(e, e->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND));
        }
    }
    int selectionCount() const override { return ed() && ed()->HasSelection() ? 1 : 0; }
    // There is one selection to offer, so adding one replaces the one that is there.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override
    {
        // The selection collapses to the caret, which keeps its place.
        if (TEditor* e = ed())
            e->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, e->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    }
    void setSelection(int, int startOffset, int endOffset) override
    {
        if (TEditor* e = ed())
            e->SendScintilla(QsciScintillaBase::SCI_SETSEL, Position(e, startOffset), Position(e, endOffset));
    }
    int cursorPosition() const override
    {
        const TEditor* e = ed();
        return e ? Offset(e, e->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)) : 0;
    }
    void setCursorPosition(int position) override
    {
        if (TEditor* e = ed())
            e->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, Position(e, position));
    }
    // Two base classes declare a method named text. This overload leaves the widget's name,
    // description and the like to QAccessibleWidget; the one below returns the content.
    QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }
    QString text(int startOffset, int endOffset) const override
    {
        const TEditor* e = ed();
        if (!e)
            return {};
        // Both ends go through Position, so a negative end offset reads to the end of the text. A
        // reversed or empty range gives an empty string.
        const long from = Position(e, startOffset), to = Position(e, endOffset);
        if (to <= from)
            return {};
        const char* bytes = reinterpret_cast<const char*>(e->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, from, to - from));
        return QString::fromUtf8(bytes, to - from);
    }
    int characterCount() const override
    {
        const TEditor* e = ed();
        return e ? Offset(e, e->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)) : 0;
    }
    QRect characterRect(int offset) const override
    {
        const TEditor* e = ed();
        if (!e)
            return {};
        const long pos = Position(e, offset);
        const int x = int(e->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L, pos));
        const int y = int(e->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0L, pos));
        // The width is the distance to the next character. At a line end the next position is on
        // the row below, further left, and the difference can be negative; the width is then held
        // at 1.
        const int next = int(e->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0L,
                                              e->SendScintilla(QsciScintillaBase::SCI_POSITIONAFTER, pos)));
        const int height = int(e->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, e->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, pos)));
        return QRect(e->viewport()->mapToGlobal(QPoint(x, y)), QSize(std::max(1, next - x), height));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const TEditor* e = ed();
        if (!e)
            return -1;
        const QPoint p = e->viewport()->mapFromGlobal(point);
        // The control answers -1 for a point that is not close to a character, and the -1 is
        // passed on as "no offset here".
        const long pos = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE, long(p.x()), long(p.y()));
        return pos < 0 ? -1 : Offset(e, pos);
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // The start goes in as the primary position, the one the control keeps in view when the
        // whole range does not fit.
        if (TEditor* e = ed())
            e->SendScintilla(QsciScintillaBase::SCI_SCROLLRANGE, Position(e, endIndex), Position(e, startIndex));
    }
    // Reports no attributes and an empty range at the offset.
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    // deleteText and insertText come here too, with an empty text or an empty range. The edit
    // works on the control's target range and not on the selection, and a read-only editor refuses
    // it.
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        TEditor* e = ed();
        if (!e || e->isReadOnly())
            return;
        const QByteArray bytes = text.toUtf8();
        e->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, Position(e, startOffset), Position(e, endOffset));
        e->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, uintptr_t(bytes.size()), bytes.constData());
    }

private:
    // Null once the widget is gone, so the callers test the result before using it.
    TEditor* ed() const { return static_cast<TEditor*>(widget()); }
};

namespace {

// Qt asks with the object's own class name first and then with those of its base classes. A
// derived editor such as TzqMemo gets null under its own name and is served when the walk arrives
// at "TEditor".
QAccessibleInterface* editorAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("TEditor") && object && object->isWidgetType())
        return new TEditorAccessible(static_cast<TEditor*>(object));
    return nullptr;
}

} // namespace

// Groups may nest, as when setText runs while a key is being handled. Only the outermost one
// switches the notices off, notes the line count and reports at the end; the inner ones just count
// in groupDepth_.
TEditor::ChangeGroup::ChangeGroup(TEditor& editor) : e_(editor)
{
    if (e_.groupDepth_++ > 0)
        return;
    e_.groupChanged_ = false;
    e_.groupChanges_.clear();
    lines_ = e_.lines();
    mask_ = e_.SendScintilla(SCI_GETMODEVENTMASK);
    // The bits for the moment before an insert or delete are not taken away: they are how
    // NoteModification learns of the changes during the group.
    e_.SendScintilla(SCI_SETMODEVENTMASK, mask_ & ~kTextChangeBits);
}

TEditor::ChangeGroup::~ChangeGroup()
{
    if (--e_.groupDepth_ > 0)
        return;
    // The mask returns before any signal goes out, and groupDepth_ is 0 by now, so an edit made by
    // a slot is announced in the ordinary way.
    e_.SendScintilla(SCI_SETMODEVENTMASK, mask_);
    if (!e_.groupChanged_)
        return;
    // Taken out of the editor before the signals: a slot may start a new group, whose constructor
    // clears groupChanges_.
    const QList<PendingChange> changes = std::exchange(e_.groupChanges_, {});
    emit e_.textChanged();
    // Compared with the count at the start of the group, so an edit that adds a line and removes
    // another does not emit this signal.
    if (e_.lines() != lines_)
        emit e_.linesChanged();
    if (QAccessible::isActive()) {
        for (const PendingChange& c : changes) {
            if (c.Inserted) {
                QAccessibleTextInsertEvent ev(&e_, c.Offset, c.Text);
                QAccessible::updateAccessibility(&ev);
            } else {
                QAccessibleTextRemoveEvent ev(&e_, c.Offset, c.Text);
                QAccessible::updateAccessibility(&ev);
            }
        }
        // The caret is reported after the changes, so that its offset refers to the text an
        // assistive program now knows.
        QAccessibleTextCursorEvent ev(&e_, TEditorAccessible::Offset(&e_, e_.SendScintilla(SCI_GETCURRENTPOS)));
        QAccessible::updateAccessibility(&ev);
    }
}

// Connected to SCN_MODIFIED in the constructor. It acts inside a group only; outside one the
// control's own notices are in force.
void TEditor::NoteModification(int position, int type, const char* text, int length)
{
    if (groupDepth_ == 0 || !(type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)) || length <= 0)
        return;
    // Set even when no assistive program listens, because the end of the group needs it to decide
    // on textChanged. Copying the text, the costly part, is left out in that case.
    groupChanged_ = true;
    if (!QAccessible::isActive())
        return;
    // The offsets of the text as it stands before the change, as each event means.
    if (type & SC_MOD_BEFOREINSERT) {
        groupChanges_.append({true, TEditorAccessible::Offset(this, position), QString::fromUtf8(text, length)});
    } else {
        // The notice before a delete carries no text, but the text still stands in the buffer and
        // can be read from there.
        const char* bytes = reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, position, length));
        groupChanges_.append({false, TEditorAccessible::Offset(this, position), QString::fromUtf8(bytes, length)});
    }
}

// ---------------------------------------------------------------------------------------------
// TEditor

TEditor::TEditor(QWidget* parent) : QsciScintilla(parent), fountain_(new TFountainParser(this))
{
    // The factory belongs to the whole process, so the static runs the installation once, with the
    // first editor.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(editorAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char* text, int length) { NoteModification(position, type, text, length); });
    // The byte arithmetic and the fromUtf8 calls in this class depend on the control storing
    // UTF-8.
    setUtf8(true);
    setEolMode(EolUnix);
    // From here on the parser has an editor. It has to precede ApplyProp at the end, whose colours
    // and reserved words are meant for the shown text.
    setLexer(fountain_);
    SendScintilla(SCI_SETMARGINLEFT, 0, 2);
    // Margin 1 draws the row marks, each a small circle until a window defines its own look.
    static const QColor markColours[] = {Qt::red, Qt::blue, Qt::darkGreen, Qt::darkYellow};
    // Sixteen markers, one for each bit of the quint16 that RowMarks and SetRowMarks work with.
    for (int m = 0; m < 16; ++m) {
        markerDefine(Circle, m);
        setMarkerBackgroundColor(markColours[m % 4], m);
    }
    setMarginType(1, SymbolMargin);
    setMarginMarkerMask(1, 0xFFFF);
    // The margin takes no room until SetRowMarks sets a first mark.
    setMarginWidth(1, 0);
    ApplyProp(prop_);
}

QFont EditorFont(const TEditorProp& p)
{
    // ApplyProp and the painting code both take the font from here, so what is measured agrees
    // with what the control draws. A size of zero or less becomes 12 points.
    QFont wanted(p.FontName);
    wanted.setStyleHint(QFont::TypeWriter);
    wanted.setFixedPitch(true);
    // The editor takes fonts by family name alone: a missing one must become the fixed-pitch
    // family that stands in for it here, not the default sans.
    QFont font(QFontInfo(wanted).family(), p.FontSize > 0 ? p.FontSize : 12);
    font.setFixedPitch(true);
    return font;
}

// Takes a copy of the settings and applies them in full, so it can be called again for each
// change. Later behaviour reads the copy: the Left and Right keys, the mouse press and the
// painting of marks.
void TEditor::ApplyProp(const TEditorProp& p)
{
    prop_ = p;
    const QFont font = EditorFont(p);
    // Colours that are not set come from the application's palette as it is at this moment; a
    // later change of the palette shows after the next call.
    const QPalette palette = QGuiApplication::palette();
    const QColor fore = colourOr(p.FontColor, palette.color(QPalette::Text));
    const QColor back = colourOr(p.Color, palette.color(QPalette::Base));

    fountain_->setDefaultFont(font);
    // Style -1 means all styles. These general values have to come first, since they would
    // overwrite the colours set for single styles below.
    fountain_->setFont(font, -1);
    fountain_->setDefaultColor(fore);
    fountain_->setColor(fore, -1);
    fountain_->setDefaultPaper(back);
    fountain_->setPaper(back, -1);
    fountain_->setColor(colourOr(p.CommentColor, fore), TFountainParser::stComment);
    fountain_->setPaper(colourOr(p.CommentBkColor, back), TFountainParser::stComment);
    fountain_->setColor(colourOr(p.CommentColor, fore), TFountainParser::stBlockComment);
    fountain_->setPaper(colourOr(p.CommentBkColor, back), TFountainParser::stBlockComment);
    for (int s : {TFountainParser::stString, TFountainParser::stQuoted}) {
        fountain_->setColor(colourOr(p.StrColor, fore), s);
        fountain_->setPaper(colourOr(p.StrBkColor, back), s);
    }
    fountain_->setColor(colourOr(p.ReserveColor, fore), TFountainParser::stReserve);
    fountain_->setPaper(colourOr(p.ReserveBkColor, back), TFountainParser::stReserve);
    fountain_->SetReserveWordList(p.ReserveWordList);
    setCaretForegroundColor(fore);

    setAutoIndent(p.AutoIndent);
    setBackspaceUnindents(p.BackSpaceUnIndent);
    // A box may always reach past the line ends; FreeCaret lets the caret itself go there as well.
    SendScintilla(SCI_SETVIRTUALSPACEOPTIONS,
                  p.FreeCaret ? SCVS_RECTANGULARSELECTION | SCVS_USERACCESSIBLE : SCVS_RECTANGULARSELECTION);
    setTabIndents(p.TabIndent);
    setIndentationsUseTabs(!p.SoftTab);
    setTabWidth(p.TabSpaceCount > 0 ? p.TabSpaceCount : 8);

    setMarginType(0, NumberMargin);
    setMarginsFont(font);
    setMarginsBackgroundColor(colourOr(clBtnFace, back));
    // Room for five digits and 7 pixels of space; width 0 hides the row numbers.
    setMarginWidth(0, p.ShowRecNo ? QFontMetrics(font).horizontalAdvance(QStringLiteral("00000")) + 7 : 0);

    // Line ends get a small mark of their own colour (paintEvent), not the component's text box.
    setEolVisibility(false);
    viewport()->update();
    // The control has one switch and one colour for tabs and blanks together. If only tabs are
    // wanted, the dots for blanks get size 0; if both are, the tab colour is used for both.
    const bool tabs = p.TabMarkColor != clNone, blanks = p.SemiSpaceMarkColor != clNone;
    setWhitespaceVisibility(tabs || blanks ? WsVisible : WsInvisible);
    SendScintilla(SCI_SETWHITESPACESIZE, blanks ? 2 : 0);
    if (tabs || blanks)
        setWhitespaceForegroundColor(ColorToQColor(tabs ? p.TabMarkColor : p.SemiSpaceMarkColor));

    if (p.HitColor == clNone)
        resetSelectionForegroundColor();
    else
        setSelectionForegroundColor(ColorToQColor(p.HitColor));
    if (p.HitBkColor == clNone)
        resetSelectionBackgroundColor();
    else
        setSelectionBackgroundColor(ColorToQColor(p.HitBkColor));

    setWrapMode(p.WordWrap ? WrapWord : WrapNone);
}

// Replaces the whole text as a load, not as an edit: the undo history is emptied, so the former
// text cannot be brought back. ReplaceText is the undoable way.
void TEditor::setText(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // One change for the accessibility hooks and the signals, which would otherwise decode all
    // of it.
    ChangeGroup load(*this);
    // The control refuses changes while it is read-only, even from the program, so the flag is
    // lifted for the load and put back at the end.
    const bool readOnly = isReadOnly();
    SendScintilla(SCI_SETREADONLY, 0UL);
    // Emptied first: removing all of a text frees the buffer, and room reserved before that would
    // go with it. Then as much room as the component gives itself when it grows a large text.
    SendScintilla(SCI_SETTEXT, 0UL, "");
    // A sixth of the size and 1 KB are added as reserve: 6,000,000 bytes of text reserve
    // 7,001,024.
    SendScintilla(SCI_ALLOCATE, (unsigned long)(bytes.size() + bytes.size() / 6 + 1024));
    SendScintilla(SCI_SETTEXT, 0UL, bytes.constData());
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETREADONLY, (unsigned long)readOnly);
}

// Keeps the undo history: one undo step brings the former text back. The inner block ends the
// group, so textChanged goes out before the caret is moved to the start.
void TEditor::ReplaceText(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    {
        ChangeGroup replace(*this);
        beginUndoAction();
        SendScintilla(SCI_SETTARGETRANGE, 0UL, SendScintilla(SCI_GETLENGTH));
        SendScintilla(SCI_REPLACETARGET, uintptr_t(bytes.size()), bytes.constData());
        endUndoAction();
    }
    SetRowCol(0, 0);
}

// Columns are counted in this string, so the line break has to be off, in either form.
QString TEditor::RowText(int row) const
{
    QString s = text(row);
    while (s.endsWith(QLatin1Char('\n')) || s.endsWith(QLatin1Char('\r')))
        s.chop(1);
    return s;
}

// Row and column are clamped to the text, so callers may pass values beyond it. The part of the
// row before the column is encoded to count its bytes: in "aéb" column 2 follows "aé" and lies 3
// bytes after the line start.
long TEditor::PosFromRowCol(int row, int col) const
{
    row = std::clamp(row, 0, std::max(lines() - 1, 0));
    const QString t = RowText(row);
    col = std::clamp(col, 0, int(t.size()));
    // A column between the two halves of a surrogate pair moves behind the character; half a pair
    // has no UTF-8 form, and the byte count would be wrong.
    if (col > 0 && col < t.size() && t[col].isLowSurrogate())
        ++col;
    return SendScintilla(SCI_POSITIONFROMLINE, row) + long(t.left(col).toUtf8().size());
}

// The inverse of PosFromRowCol: decodes the bytes from the line start to pos and counts UTF-16
// units, so in "aéb" 3 bytes give column 2.
void TEditor::RowColFromPos(long pos, int* row, int* col) const
{
    const int r = int(SendScintilla(SCI_LINEFROMPOSITION, pos));
    const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, r);
    const long n = std::max(0L, pos - lineStart);
    const char* bytes = reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, lineStart, n));
    *row = r;
    *col = bytes ? int(QString::fromUtf8(bytes, n).size()) : 0;
}

int TEditor::Row() const
{
    int row, col;
    RowColFromPos(SendScintilla(SCI_GETCURRENTPOS), &row, &col);
    return row;
}

int TEditor::Col() const
{
    int row, col;
    RowColFromPos(SendScintilla(SCI_GETCURRENTPOS), &row, &col);
    return col;
}

void TEditor::SetRowCol(int row, int col)
{
    SendScintilla(SCI_GOTOPOS, PosFromRowCol(row, col));
}

// The caret ends at the second pair, which may come before the anchor; both ends are clamped by
// PosFromRowCol.
void TEditor::SelectRange(int anchorRow, int anchorCol, int caretRow, int caretCol)
{
    SendScintilla(SCI_SETSEL, PosFromRowCol(anchorRow, anchorCol), PosFromRowCol(caretRow, caretCol));
}

namespace {

// Characters from the start of the text to a byte position, each line break counting two.
int charOffset(const QsciScintilla& ed, long pos)
{
    // Decodes everything before pos, so the cost grows with the distance from the start of the
    // text.
    const char* bytes = reinterpret_cast<const char*>(ed.SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, 0L, pos));
    if (!bytes)
        return 0;
    const QString s = QString::fromUtf8(bytes, pos);
    // The break characters are taken out and two are added for each row passed, so "\n" and "\r\n"
    // count alike. Up to byte 4 of "ab\ncd" there are 4 characters and 1 break on row 1: 4 - 1 + 2
    // = 5.
    const int breaks = int(s.count(QLatin1Char('\r')) + s.count(QLatin1Char('\n')));
    const int row = int(ed.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, pos));
    return int(s.size()) - breaks + 2 * row;
}

} // namespace

int TEditor::SelStart() const
{
    return charOffset(*this, SendScintilla(SCI_GETSELECTIONSTART));
}

int TEditor::SelLength() const
{
    return charOffset(*this, SendScintilla(SCI_GETSELECTIONEND)) - SelStart();
}

bool TEditor::HasSelection() const
{
    return !SendScintilla(SCI_GETSELECTIONEMPTY);
}

QString TEditor::SelText() const
{
    if (!HasSelection())
        return QString();
    // A box selection comes with a line break after each row.
    QByteArray bytes(int(SendScintilla(SCI_GETSELTEXT)) + 1, '\0');
    // The first call, without a buffer, gave the length. The extra zero byte keeps the text
    // terminated whether or not that length includes the terminator.
    SendScintilla(SCI_GETSELTEXT, 0UL, static_cast<void*>(bytes.data()));
    return QString::fromUtf8(bytes.constData());
}

void TEditor::ClearUndo()
{
    SendScintilla(SCI_EMPTYUNDOBUFFER);
}

// Bit m stands for marker m; markers from 16 up are cut off.
quint16 TEditor::RowMarks(int row) const
{
    return quint16(SendScintilla(SCI_MARKERGET, row) & 0xFFFF);
}

void TEditor::SetRowMarks(int row, quint16 marks)
{
    const quint16 old = RowMarks(row);
    for (int m = 0; m < 16; ++m) {
        // Only the differences are applied: from bits 0 and 1 to bits 1 and 2, marker 0 goes and
        // marker 2 comes. Adding a marker that is already there would put a second copy on the
        // row, and a single delete would then leave one behind.
        const bool want = marks & (1u << m), has = old & (1u << m);
        if (want && !has)
            markerAdd(row, m);
        else if (!want && has)
            markerDelete(row, m);
    }
    // The margin opens with the first mark and is not closed here when the marks go.
    if (marks && marginWidth(1) == 0)
        setMarginWidth(1, 14);
}

// Turns the editor into a read-only log that grows through AppendLines. Font, text colour and
// background stay; colouring, marks and wrapping go.
void TEditor::MakePlainLog()
{
    // Works on a copy, since ApplyProp replaces prop_ with what it is given.
    TEditorProp plain = prop_;
    plain.CommentColor = plain.CommentBkColor = plain.StrColor = plain.StrBkColor = clNone;
    plain.ReserveColor = plain.ReserveBkColor = clNone;
    plain.ReserveWordList.clear();
    plain.RetMarkColor = plain.TabMarkColor = plain.SemiSpaceMarkColor = clNone;
    plain.WordWrap = false;
    plain.AssignTo(*this);
    setBraceMatching(QsciScintilla::NoBraceMatch);
    // An undo history would keep a record of each append and grow with the log.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    // With an empty mask the control reports no text changes at all, and a ChangeGroup saves and
    // restores this same empty mask.
    SendScintilla(SCI_SETMODEVENTMASK, 0UL);
    setReadOnly(true);
}

void TEditor::AppendLines(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    QString text;
    // Joined first, so the control takes all lines as one change. Each line gets its break, which
    // leaves an empty last row for the next call to fill.
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    const QByteArray bytes = text.toUtf8();
    const bool readOnly = isReadOnly();
    // The control refuses even the program's own append while it is read-only.
    if (readOnly)
        SendScintilla(SCI_SETREADONLY, 0UL);
    SendScintilla(SCI_APPENDTEXT, (unsigned long)bytes.size(), bytes.constData());
    if (readOnly)
        SendScintilla(SCI_SETREADONLY, 1UL);
    // The caret goes to the end and the view follows it, so the newest lines are in sight.
    SendScintilla(SCI_DOCUMENTEND);
}

// Box either because the editor is in that mode or because the present selection is rectangular,
// as one dragged with the modifier is.
TSelectionMode TEditor::SelectionMode() const
{
    return selectionMode_ == smBox || SendScintilla(SCI_SELECTIONISRECTANGLE) ? smBox : smLine;
}

void TEditor::ReplaceRow(int row, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // The target ends before the line break, so the row keeps its break and the number of rows
    // stays the same.
    SendScintilla(SCI_SETTARGETRANGE, SendScintilla(SCI_POSITIONFROMLINE, row),
                  SendScintilla(SCI_GETLINEENDPOSITION, row));
    SendScintilla(SCI_REPLACETARGET, uintptr_t(bytes.size()), bytes.constData());
}

namespace {

// Blanks and control characters before the "--" are passed over; from is the column where the look
// begins, for boxes.
bool beginsWithComment(const QString& s, int from = 0)
{
    int i = from;
    while (i < s.size() && s[i].unicode() <= u' ')
        ++i;
    return s.mid(i, 2) == QLatin1String("--");
}

} // namespace

// A toggle. If all rows touched already begin with "--", it removes that mark from each; otherwise
// it puts one before each row, also before rows that have one. A second call thus restores a mixed
// selection: "--x" becomes "----x" and then "--x" again.
void TEditor::SelCommentOut()
{
    if (SelectionMode() == smBox) {
        BoxCommentOut();
        return;
    }
    int anchorRow, anchorCol, caretRow, caretCol;
    // Read before the edits, because replacing rows moves byte positions.
    RowColFromPos(SendScintilla(SCI_GETANCHOR), &anchorRow, &anchorCol);
    RowColFromPos(SendScintilla(SCI_GETCURRENTPOS), &caretRow, &caretCol);
    const bool selected = SendScintilla(SCI_GETSELECTIONSTART) != SendScintilla(SCI_GETSELECTIONEND);
    int startRow = std::min(anchorRow, caretRow), endRow = std::max(anchorRow, caretRow);
    // The column of the lower end of the selection, whether that is the caret or the anchor.
    const int endCol = anchorRow < caretRow || (anchorRow == caretRow && anchorCol <= caretCol) ? caretCol : anchorCol;
    const int selEndRow = endRow;
    // A selection that ends at column 0 holds nothing of that row: from row 2 to the start of row
    // 4, only rows 2 and 3 change. selEndRow keeps the old end for restoring the selection.
    if (selected && endCol == 0 && endRow > startRow)
        --endRow;

    QStringList rows;
    for (int r = startRow; r <= endRow; ++r)
        rows << RowText(r);
    // Settled for all rows before the first is changed, so that each row is treated the same way.
    const bool remove = std::all_of(rows.begin(), rows.end(), [](const QString& s) { return beginsWithComment(s); });

    int caretShift = 0;
    beginUndoAction();
    for (int r = endRow; r >= startRow; --r) {
        QString s = rows[r - startRow];
        // Only blanks precede the first "--" of each row here, so it is the comment mark and not
        // one further along.
        const int at = remove ? int(s.indexOf(QLatin1String("--"))) : 0;
        if (remove)
            s.remove(at, 2);
        else
            s.prepend(QLatin1String("--"));
        // A caret before a removed mark stays, and one inside it moves to where the mark began:
        // with the mark at 4 and the caret at 5 the shift is -1. The shift is used only when
        // nothing was selected.
        if (r == caretRow && caretCol >= at)
            caretShift = remove ? -std::min(2, caretCol - at) : 2;
        ReplaceRow(r, s);
    }
    endUndoAction();

    if (selected) {
        // The new selection covers whole rows. If the old one ended at column 0 of the next row it
        // does so again, so a further call works on the same rows.
        if (selEndRow > endRow)
            SelectRange(startRow, 0, selEndRow, 0);
        else
            SelectRange(startRow, 0, endRow, RowLength(endRow));
    } else {
        SetRowCol(caretRow, caretCol + caretShift);
    }
}

// The toggle of SelCommentOut for a box: "--" goes in at the left edge of each row, or the comment
// that begins there is removed when all rows of the box have one.
void TEditor::BoxCommentOut()
{
    // One range per row of the box; a box of nothing is the caret's row at the caret.
    struct BoxRow {
        int row, col;
    };
    QList<BoxRow> box;
    // The control keeps a box as one selection per row, so each row has its own start position.
    const int count = int(SendScintilla(SCI_GETSELECTIONS));
    for (int i = 0; i < count; ++i) {
        int row, col;
        RowColFromPos(SendScintilla(SCI_GETSELECTIONNSTART, i), &row, &col);
        // A row that ends before the box's edge has no character there.
        if (col >= RowLength(row))
            continue;
        box.append({row, col});
    }
    std::sort(box.begin(), box.end(), [](const BoxRow& a, const BoxRow& b) { return a.row < b.row; });
    if (box.isEmpty())
        return;
    // The look starts at the box's edge: a "--" further left does not count, and blanks between
    // the edge and the mark are allowed.
    const bool remove = std::all_of(box.begin(), box.end(),
                                    [this](const BoxRow& b) { return beginsWithComment(RowText(b.row), b.col); });

    const bool rectangular = SendScintilla(SCI_SELECTIONISRECTANGLE);
    const long anchor = SendScintilla(SCI_GETRECTANGULARSELECTIONANCHOR);
    const long caret = SendScintilla(SCI_GETRECTANGULARSELECTIONCARET);
    const long anchorVirtual = SendScintilla(SCI_GETRECTANGULARSELECTIONANCHORVIRTUALSPACE);
    const long caretVirtual = SendScintilla(SCI_GETRECTANGULARSELECTIONCARETVIRTUALSPACE);
    // The corners are kept as row and column, since the edits move byte positions. The virtual
    // space, the part of the box beyond a line end, is kept apart because a position cannot
    // express it.
    int anchorRow, anchorCol, caretRow, caretCol;
    RowColFromPos(anchor, &anchorRow, &anchorCol);
    RowColFromPos(caret, &caretRow, &caretCol);

    beginUndoAction();
    for (auto it = box.rbegin(); it != box.rend(); ++it) {
        QString s = RowText(it->row);
        if (remove)
            s.remove(s.indexOf(QLatin1String("--"), it->col), 2);
        else
            s.insert(it->col, QLatin1String("--"));
        ReplaceRow(it->row, s);
    }
    endUndoAction();

    if (rectangular) {
        // Each virtual space is set after its position, since setting a position resets the space
        // to 0.
        SendScintilla(SCI_SETRECTANGULARSELECTIONANCHOR, PosFromRowCol(anchorRow, anchorCol));
        SendScintilla(SCI_SETRECTANGULARSELECTIONANCHORVIRTUALSPACE, anchorVirtual);
        SendScintilla(SCI_SETRECTANGULARSELECTIONCARET, PosFromRowCol(caretRow, caretCol));
        SendScintilla(SCI_SETRECTANGULARSELECTIONCARETVIRTUALSPACE, caretVirtual);
    }
}

void TEditor::SelectWordFromPosStatsPack(const QPoint& pos)
{
    // The call gives the character under the point, not the nearest gap between two, which suits
    // StatsPackPhraseAt. Away from text it answers -1, and the selection stays.
    const long p = SendScintilla(SCI_CHARPOSITIONFROMPOINTCLOSE, pos.x(), pos.y());
    if (p < 0)
        return;
    int row, col;
    RowColFromPos(p, &row, &col);
    StatsPackWordSelection(row, col);
}

void TEditor::SelectWordFromCaretStatsPack()
{
    StatsPackWordSelection(Row(), Col());
}

// A phrase of length 0 leaves the selection as it was.
void TEditor::StatsPackWordSelection(int row, int offset)
{
    const TToken phrase = StatsPackPhraseAt(RowText(row), offset);
    if (phrase.Length > 0)
        SelectRange(row, phrase.Start, row, phrase.Start + phrase.Length);
}

void TEditor::contextMenuEvent(QContextMenuEvent* e)
{
    if (PopupMenu)
        PopupMenu->exec(e->globalPos());
    else
        QsciScintilla::contextMenuEvent(e);
}

void TEditor::keyPressEvent(QKeyEvent* e)
{
    // Without NextLine, Left and Right stop at the ends of a line.
    if (!prop_.NextLine && !prop_.FreeCaret && !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        // Shift is among the modifiers let through, so extending a selection stops at the line
        // ends too; with Ctrl or Alt the key goes on to the control. Right on the last row and
        // Left on the first are left to the control as well.
        if ((e->key() == Qt::Key_Right && Col() >= RowLength(Row()) && Row() < lines() - 1)
            || (e->key() == Qt::Key_Left && Col() == 0 && Row() > 0)) {
            // Accepted although nothing moves, so that the key does not travel on to the parent
            // widget.
            e->accept();
            return;
        }
    }
    // The group ends when the control has finished with the key, so textChanged is emitted once,
    // however many changes the key made.
    ChangeGroup edit(*this);
    QsciScintilla::keyPressEvent(e);
}

void TEditor::inputMethodEvent(QInputMethodEvent* e)
{
    ChangeGroup edit(*this);
    QsciScintilla::inputMethodEvent(e);
}

void TEditor::dropEvent(QDropEvent* e)
{
    ChangeGroup edit(*this);
    QsciScintilla::dropEvent(e);
}

void TEditor::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && !prop_.SelMove) {
        // A press inside the selection would start dragging it: place the caret instead.
        const long p = SendScintilla(SCI_POSITIONFROMPOINT, long(e->position().x()), long(e->position().y()));
        // Strictly inside: a press at either end of the selection is left to the control.
        if (p > SendScintilla(SCI_GETSELECTIONSTART) && p < SendScintilla(SCI_GETSELECTIONEND))
            SendScintilla(SCI_SETEMPTYSELECTION, p);
    }
    // The middle button pastes.
    ChangeGroup edit(*this);
    if (selectionMode_ == smBox && e->button() == Qt::LeftButton) {
        // The control starts a box only with the modifier down, so the press is passed on as a
        // copy that has it. mouseMoveEvent does the same for the drag that follows.
        QMouseEvent boxed(e->type(), e->position(), e->scenePosition(), e->globalPosition(), e->button(),
                          e->buttons(), e->modifiers() | kBoxModifier, e->pointingDevice());
        QsciScintilla::mousePressEvent(&boxed);
        return;
    }
    QsciScintilla::mousePressEvent(e);
}

namespace {

// The control keeps red in the lowest byte: 0xFF8000 is red 0, green 128 and blue 255.
QColor scintillaColour(long bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// The control lays out a run whose first letter is right-to-left as a right-to-left paragraph
// and draws nothing of it. Such a row is painted again here as the grid shows it: a
// left-to-right paragraph, with the letters of each right-to-left stretch in their order.
// Returns the width of the text.
int paintLeftToRight(QsciScintilla& ed, QPainter& painter, const TEditorProp& prop, long rowStart, const char* bytes,
                     int length, int x, int y, int h, int right)
{
    using B = QsciScintillaBase;
    const QString text = QString::fromUtf8(bytes, length);
    const QFont font = EditorFont(prop);
    QTextLayout layout(text, font, painter.device());
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    const qreal space = QFontMetricsF(font).horizontalAdvance(QLatin1Char(' '));
    option.setTabStopDistance(ed.SendScintilla(B::SCI_GETTABWIDTH) * space);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough that the row stays on a single line; wrapped rows do not come here.
    line.setLineWidth(1e6);
    layout.endLayout();
    const int width = int(std::ceil(line.naturalTextWidth()));

    // The row is one style run (TFountainParser::styleText); after it, the control's own paper.
    const long style = ed.SendScintilla(B::SCI_GETSTYLEAT, rowStart);
    const auto paper = [&](long s) { return scintillaColour(ed.SendScintilla(B::SCI_STYLEGETBACK, s)); };
    // Filling up to the right edge covers whatever the control drew in this row, its selection and
    // caret too, which is why both are drawn again below.
    painter.fillRect(QRect(x, y, right - x, h), paper(B::STYLE_DEFAULT));
    painter.fillRect(QRect(x, y, width, h), paper(style));
    painter.setPen(scintillaColour(ed.SendScintilla(B::SCI_STYLEGETFORE, style)));

    // Selected stretches, by the characters they hold.
    const long rowEnd = rowStart + length;
    const auto column = [&](long pos) {
        // Clamped to the row and counted in characters, so a selection on other rows shrinks to
        // nothing and is dropped by the from < to test.
        return int(QString::fromUtf8(bytes, int(std::clamp(pos, rowStart, rowEnd) - rowStart)).size());
    };
    // In the selection colours the control is given; without one it keeps that of the text.
    QTextCharFormat selection;
    if (prop.HitBkColor != clNone)
        selection.setBackground(ColorToQColor(prop.HitBkColor));
    if (prop.HitColor != clNone)
        selection.setForeground(ColorToQColor(prop.HitColor));
    QList<QTextLayout::FormatRange> selected;
    for (long n = 0, count = ed.SendScintilla(B::SCI_GETSELECTIONS); n < count; ++n) {
        const int from = column(ed.SendScintilla(B::SCI_GETSELECTIONNSTART, n));
        const int to = column(ed.SendScintilla(B::SCI_GETSELECTIONNEND, n));
        if (from < to)
            selected.append({from, to - from, selection});
    }
    // Puts the baseline where the control has it in the other rows. The layout places its own top
    // at the point given, so its ascent, which can differ when another font supplies the letters,
    // is taken off.
    const int ascent = QFontMetrics(font).ascent() + int(ed.SendScintilla(B::SCI_GETEXTRAASCENT));
    layout.draw(&painter, QPointF(x, y + ascent - line.ascent()), selected);

    // The caret, steady, where the character after it stands.
    const long caret = ed.SendScintilla(B::SCI_GETCURRENTPOS);
    if (ed.hasFocus() && caret >= rowStart && caret <= rowEnd) {
        const int cx = x + int(line.cursorToX(column(caret)));
        painter.fillRect(QRect(cx, y, int(ed.SendScintilla(B::SCI_GETCARETWIDTH)), h),
                         scintillaColour(ed.SendScintilla(B::SCI_GETCARETFORE)));
    }
    return width;
}

} // namespace

// Runs after the control's own painting and draws over it: the line-end marks, and those
// right-to-left rows the control leaves empty.
void TEditor::paintEvent(QPaintEvent* e)
{
    QsciScintilla::paintEvent(e);
    QPainter painter(viewport());
    const long lastRow = lines() - 1;
    const long firstVisible = SendScintilla(SCI_GETFIRSTVISIBLELINE);
    // The control counts display rows, where a wrapped row takes several; the loop needs the row
    // of the text.
    const long first = SendScintilla(SCI_DOCLINEFROMVISIBLE, firstVisible);
    // One more for a row that is only partly visible at the bottom.
    const long shown = SendScintilla(SCI_LINESONSCREEN) + 1;
    // The text begins after the left margin and all margin columns. The clip keeps marks of text
    // scrolled to the left out of the margins.
    int left = int(SendScintilla(SCI_GETMARGINLEFT));
    for (int margin = 0; margin < margins(); ++margin)
        left += marginWidth(margin);
    painter.setClipRect(QRect(left, 0, viewport()->width() - left, viewport()->height()));
    // Every row is as high as the tallest style.
    const int h = int(SendScintilla(SCI_TEXTHEIGHT, first));
    const int u = std::max(2, h / 6);
    const QRect dirty = e->rect();
    // Only the rows this paint covers (a key repaints its own row): placing a mark lays its row
    // out. A wrapped row has its mark after its last part.
    for (long row = first, last = 0; row <= lastRow && last < shown; ++row) {
        // Hidden rows take no place on the screen.
        if (!SendScintilla(SCI_GETLINEVISIBLE, row))
            continue;
        last = SendScintilla(SCI_VISIBLEFROMDOCLINE, row) - firstVisible + 1;
        // The row's last part, just above the next row.
        const int y = int(SendScintilla(SCI_VISIBLEFROMDOCLINE, row + 1) - firstVisible - 1) * h;
        if (y > dirty.bottom())
            break;
        if (y + h <= dirty.top())
            continue;
        // The last row has no line break, so it gets no mark.
        const bool marked = row < lastRow && prop_.RetMarkColor != clNone;
        const long rowStart = SendScintilla(SCI_POSITIONFROMLINE, row);
        const long rowEnd = SendScintilla(SCI_GETLINEENDPOSITION, row);
        const auto* bytes = reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, rowStart, rowEnd - rowStart));
        const int length = int(rowEnd - rowStart);
        // Wrapped rows are left as the control draws them, since the repainting knows single lines
        // only.
        const bool rightToLeft = bytes && SendScintilla(SCI_WRAPCOUNT, row) == 1 && holdsRightToLeft(bytes, length);
        if (!marked && !rightToLeft)
            continue;
        int x = 0;
        if (rightToLeft) {
            // The row ends where its run, drawn as a whole, ends.
            const QString text = QString::fromUtf8(bytes, length);
            const int from = int(SendScintilla(SCI_POINTXFROMPOSITION, 0L, rowStart));
            // A row whose text starts right to left is repainted, which also gives its width. One
            // that only contains such text is drawn by the control already and is merely measured,
            // as a whole.
            x = from + (text.isRightToLeft()
                            ? paintLeftToRight(*this, painter, prop_, rowStart, bytes, length, from, y, h, viewport()->width())
                            : int(std::ceil(QFontMetricsF(EditorFont(prop_)).horizontalAdvance(text))));
        } else {
            x = int(SendScintilla(SCI_POINTXFROMPOSITION, 0L, rowEnd));
        }
        // Repainting was due even without marks; a mark scrolled past the left edge is not drawn.
        if (!marked || x < left)
            continue;
        // A bent arrow: down from the top, then back to the left with its head.
        painter.setPen(QPen(ColorToQColor(prop_.RetMarkColor), 1));
        // All sizes come from u: with a row height of 18, u is 3, and the arrow goes down from y +
        // 4 to y + 12 and back from x + 9 to x + 3, its head reaching y + 15, still inside the
        // row.
        const QPoint top(x + 3 * u, y + u + u / 2), corner(x + 3 * u, y + 4 * u), tip(x + u, y + 4 * u);
        painter.drawLine(top, corner);
        painter.drawLine(corner, tip);
        painter.drawLine(tip, tip + QPoint(u, -u));
        painter.drawLine(tip, tip + QPoint(u, u));
    }
}

void TEditor::mouseMoveEvent(QMouseEvent* e)
{
    // The modifier has to stay on for the whole drag, or the box would turn into an ordinary
    // selection. Moves without the left button pass through unchanged.
    if (selectionMode_ == smBox && (e->buttons() & Qt::LeftButton)) {
        QMouseEvent boxed(e->type(), e->position(), e->scenePosition(), e->globalPosition(), e->button(),
                          e->buttons(), e->modifiers() | kBoxModifier, e->pointingDevice());
        QsciScintilla::mouseMoveEvent(&boxed);
        return;
    }
    QsciScintilla::mouseMoveEvent(e);
}

#include "moc_zqmemoext.cpp"
