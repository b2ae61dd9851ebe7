/*
 * Gives a Scintilla-based editor a completion pop-up, keyboard macros, selection and case
 * commands, and settings kept in the registry. While the pop-up has the focus it holds the typed
 * prefix in a hidden line edit, filters its list by that prefix and forwards typed keys to the
 * editor, so that both follow the same text and caret. It ends through CloseCodeAssist, which
 * drops the editor's pointer before touching the widget, because hiding it sets off further focus
 * events. Recording and replay share one status in the macro list, and changing that status is
 * what stops a replay.
 */
#include "controls/zqmemo.h"

#include "core/zqreg.h"
#include "core/zqsub.h"

#include <Qsci/qscicommandset.h>
#include <QApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QSizeGrip>
#include <algorithm>

namespace {

// The delimiters of SQL names; the dotless ones let a dotted name run on.
bool isDelimiter(QChar c)
{
    return QStringLiteral(" ()%;.,+-<>{}[]\"'\r\n\t").contains(c);
}

bool isDotlessDelimiter(QChar c)
{
    return c != u'.' && isDelimiter(c);
}

// Keys that recording leaves out. A held modifier needs no record of its own, since the key
// pressed with it carries it in its modifiers.
bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == 0
        || key == Qt::Key_unknown;
}

// Buf takes keys directly: through the application they would first be offered as shortcuts.
class BufEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    using QLineEdit::inputMethodEvent;
    using QLineEdit::keyPressEvent;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TzqMacroList

void TzqMacroList::Add(const QKeyEvent& e)
{
    // Key, text and modifiers are what Execute needs to build the press again; it makes the
    // matching release from the same record.
    FList.append({QEvent::KeyPress, e.key(), e.text(), e.modifiers()});
}

void TzqMacroList::Add(const QInputMethodEvent& e)
{
    // Only committed text is recorded, not the composition steps before it. The key field is
    // unused for this kind of record and stays 0.
    FList.append({QEvent::InputMethod, 0, e.commitString(), Qt::NoModifier});
}

// The list is built on the first call and lives until the program ends, so editors that are given
// it share one recording and one status.
TzqMacroList& SharedMacroList()
{
    static TzqMacroList list;
    return list;
}

// ---------------------------------------------------------------------------------------------
// TzqCodeAssist

TzqCodeAssist::TzqCodeAssist(TzqMemo* AEdit, QWidget* AOwner, int X, int Y)
    : QTreeWidget(AOwner), Buf(new BufEdit(this)), FOwner(AEdit), grip_(new QSizeGrip(this))
{
    hide();
    // A sub-window, so that the size grip resizes the pop-up itself.
    setWindowFlag(Qt::SubWindow);
    // The same lower limits as the ones applied to the remembered size below.
    setMinimumSize(200, 100);
    QFont font(QStringLiteral("ＭＳ ゴシック"), 10);
    // Where the named font is missing, the hint makes Qt prefer a fixed-pitch one.
    font.setStyleHint(QFont::TypeWriter);
    setFont(font);

    // Starts from the size the last pop-up had when it closed, but at least 200 by 100. A narrower
    // editor reduces the width, though never below 200: with 500 remembered and an editor 350
    // wide, w becomes 350.
    int w = std::max(AEdit->CASize.Width, 200), h = std::max(AEdit->CASize.Height, 100);
    if (AEdit->width() < w)
        w = std::max(AEdit->width(), 200);
    const int rowHeight = int(AEdit->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, AEdit->Row()));
    // X and Y are in the editor's coordinates, while the pop-up is a child of AOwner, so the point
    // goes through global coordinates. One row height is added to put the pop-up under the caret's
    // row instead of over it.
    QPoint at = AOwner->mapFromGlobal(AEdit->mapToGlobal(QPoint(X, Y + rowHeight)));
    // Keeps 30 pixels free at the right edge. With an editor 800 wide, w 300 and X 600, the sum is
    // 930, so the pop-up moves left to 800 - 300 - 30 = 470 and its height becomes 150.
    if (X + w + 30 > AEdit->width()) {
        at.setX(AOwner->mapFromGlobal(AEdit->mapToGlobal(QPoint(AEdit->width() - w - 30, 0))).x());
        h = 150;
    }
    setGeometry(at.x(), at.y(), w, h);

    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFrameShape(QFrame::Box);
    Buf->hide();

    // A double click is turned into a Return key because Accept does not pass Return on to the
    // editor, so that no line break follows the inserted name.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        Accept(&enter);
    });
    // Rows are created on demand, so scrolling by the bar has to bring in more of them; each
    // action adds up to six.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
        for (int i = 0; i < 6; ++i)
            AddItems();
    });
}

// Sets the prefix without filtering; ShowItems does that. The caret goes to the end because its
// place in Buf stands for the editor's caret within the prefix.
void TzqCodeAssist::SetBuffer(const QString& buffer)
{
    Buf->setText(buffer);
    Buf->setCursorPosition(int(buffer.size()));
}

// Appends the tree row for an entry of the filtered lists. Rows must be added in list order, as
// AddItems takes the row count for the index of the next entry. The image number is stored even
// when there is no icon for it.
void TzqCodeAssist::AddItemAt(int index)
{
    auto* item = new QTreeWidgetItem(this, {CaptionListW[index], SubItemListW[index]});
    const int image = ImageListW[index];
    item->setData(0, Qt::UserRole, image);
    if (image >= 0 && image < SmallImages.size())
        item->setIcon(0, SmallImages[image]);
}

// Filters the full lists by the prefix in Buf, ignoring case; an empty prefix keeps everything.
// With " em" in Buf the prefix becomes "EM", which lets "Emp" and "EMPLOYEE" through but not
// "DEPT". All matches go into the filtered lists, but only the first ItemMax get a tree row here;
// AddItems creates the others when the user moves towards them.
void TzqCodeAssist::ShowItems()
{
    if (isVisible())
        setFocus();
    CaptionListW.clear();
    SubItemListW.clear();
    ImageListW.clear();
    clear();
    const QLocale locale;
    QString prefix = Buf->text();
    // Blanks are cut from this copy only. Buf keeps them, so the length and caret that Accept
    // takes from it still fit the text in the editor.
    while (!prefix.isEmpty() && prefix.front().unicode() <= u' ')
        prefix.remove(0, 1);
    while (!prefix.isEmpty() && prefix.back().unicode() <= u' ')
        prefix.chop(1);
    prefix = locale.toUpper(prefix);
    for (int i = 0; i < CaptionList.size(); ++i) {
        if (!prefix.isEmpty() && !locale.toUpper(CaptionList[i]).startsWith(prefix))
            continue;
        CaptionListW << CaptionList[i];
        // The sub-item and image lists may be shorter than the captions: a missing entry gives an
        // empty text or -1, which means no icon.
        SubItemListW << SubItemList.value(i);
        ImageListW << ImageList.value(i, -1);
        if (topLevelItemCount() < ItemMax)
            AddItemAt(int(CaptionListW.size()) - 1);
    }
    // The first match is selected so that an accepting key has something to insert. With no match
    // there is no current item, and Accept then only closes the pop-up and passes the key on.
    if (topLevelItemCount() > 0)
        setCurrentItem(topLevelItem(0));
}

// Adds one row, the next filtered entry without one, and does nothing once all are there. Callers
// repeat it for as many rows as the coming movement may need.
void TzqCodeAssist::AddItems()
{
    if (topLevelItemCount() < CaptionListW.size())
        AddItemAt(topLevelItemCount());
}

bool TzqCodeAssist::event(QEvent* e)
{
    // Every key belongs to the pop-up while it has the focus, shortcuts of the window included.
    if (e->type() == QEvent::ShortcutOverride) {
        e->accept();
        return true;
    }
    return QTreeWidget::event(e);
}

void TzqCodeAssist::ToBuf(QKeyEvent* e)
{
    // The cast holds because the constructor creates Buf as a BufEdit.
    static_cast<BufEdit*>(Buf)->keyPressEvent(e);
}

// Puts the selected caption in place of the prefix, closes the pop-up and hands on the key that
// caused it, except Return and Enter. With "em" in Buf, the caret at its end, "EMP" selected and a
// dot typed, ReplacePrefix(2, 2, "EMP") runs first and the dot follows it, giving "EMP.". The text
// must be replaced before the dot arrives, or the caret would no longer match the one in Buf.
void TzqCodeAssist::Accept(QKeyEvent* e)
{
    TzqMemo* editor = FOwner;
    QTreeWidgetItem* item = currentItem();
    if (item && item->isSelected())
        editor->ReplacePrefix(int(Buf->text().size()), Buf->cursorPosition(), item->text(0));
    editor->CloseCodeAssist();
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        editor->Forward(e);
}

// Sorts keys into those that move in the list, those that edit the prefix, those that accept the
// selection and those meant for the editor alone. A key that changes the prefix goes to Buf first,
// since ShowItems filters by Buf, and then to the editor.
void TzqCodeAssist::keyPressEvent(QKeyEvent* e)
{
    TzqMemo* editor = FOwner;
    const int key = e->key();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_Home:
        QTreeWidget::keyPressEvent(e);
        return;
    case Qt::Key_Down:
        // The next row must exist before the selection moves, or Down would stop at the last row
        // created so far.
        AddItems();
        QTreeWidget::keyPressEvent(e);
        return;
    case Qt::Key_PageDown:
        for (int i = 0; i < 8; ++i)
            AddItems();
        QTreeWidget::keyPressEvent(e);
        return;
    case Qt::Key_End:
        // End means the last match, not the last row created so far, so all remaining rows are
        // created first.
        while (topLevelItemCount() < CaptionListW.size())
            AddItems();
        QTreeWidget::keyPressEvent(e);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Past either end of the prefix the pop-up closes and the caret moves on in the editor.
        if (Buf->cursorPosition() == (key == Qt::Key_Left ? 0 : Buf->text().size())) {
            editor->CloseCodeAssist();
            editor->Forward(e);
            return;
        }
        // Both carets move by the same step. The prefix itself is unchanged, so the list needs no
        // new filtering.
        ToBuf(e);
        editor->Forward(e);
        return;
    case Qt::Key_Delete:
        ToBuf(e);
        ShowItems();
        editor->Forward(e);
        return;
    case Qt::Key_Escape:
        editor->CloseCodeAssist();
        return;
    case Qt::Key_Backspace:
        // At the start of the prefix the character to delete lies outside Buf, so the pop-up
        // closes and the editor deletes it alone.
        if (Buf->cursorPosition() == 0) {
            editor->CloseCodeAssist();
            editor->Forward(e);
            return;
        }
        ToBuf(e);
        ShowItems();
        editor->Forward(e);
        return;
    default:
        break;
    }
    if (ctrl && key == Qt::Key_V) {
        editor->paste();
        return;
    }
    if (ctrl && key == Qt::Key_X) {
        editor->cut();
        return;
    }
    // The pop-up is already open, so the key is dropped. This has to come before the next test,
    // where any Space accepts the selection.
    if (key == Qt::Key_Space && ctrl)
        return;
    const QString text = e->text();
    if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space
        || text == QLatin1String("%") || text == QLatin1String(",") || text == QLatin1String(".")
        || text == QLatin1String(";")) {
        Accept(e);
        return;
    }
    // Only printable text without Ctrl or Alt extends the prefix and narrows the list. Other keys
    // that get this far, such as function keys, go to the editor alone.
    if (!text.isEmpty() && text[0].unicode() >= u' ' && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        ToBuf(e);
        ShowItems();
    }
    editor->Forward(e);
}

// Steps of a composition that commit nothing are ignored. Committed text is treated like a typed
// character: into Buf, then the filter, then the editor.
void TzqCodeAssist::inputMethodEvent(QInputMethodEvent* e)
{
    if (e->commitString().isEmpty())
        return;
    static_cast<BufEdit*>(Buf)->inputMethodEvent(e);
    ShowItems();
    FOwner->Forward(e);
}

void TzqCodeAssist::focusOutEvent(QFocusEvent* e)
{
    QTreeWidget::focusOutEvent(e);
    // Closes the pop-up when the focus goes anywhere but to its editor. The test of isEnabled
    // keeps a pop-up that is already being closed or destroyed from calling back, since both paths
    // disable it first.
    if (isEnabled() && QApplication::focusWidget() != FOwner && FOwner->CodeAssist == this)
        FOwner->CloseCodeAssist();
}

void TzqCodeAssist::wheelEvent(QWheelEvent* e)
{
    // Rows are added before the inherited scrolling so that it has somewhere to scroll to.
    for (int i = 0; i < 8; ++i)
        AddItems();
    QTreeWidget::wheelEvent(e);
}

void TzqCodeAssist::resizeEvent(QResizeEvent* e)
{
    QTreeWidget::resizeEvent(e);
    const QSize s = grip_->sizeHint();
    grip_->setGeometry(width() - s.width(), height() - s.height(), s.width(), s.height());
    // The list's viewport is a sibling of the grip and would otherwise be able to cover it.
    grip_->raise();
}

// ---------------------------------------------------------------------------------------------
// TzqMemo

TzqMemo::TzqMemo(QWidget* parent) : TEditor(parent)
{
    // Keys the program's own commands use (Ctrl with the minus key toggles comments, case
    // change and line commands are the main window's) are not the editor's.
    QsciCommandSet* commands = standardCommands();
    // Setting both keys to 0 only unbinds a command. find returns null for a command the set does
    // not hold, hence the test.
    for (QsciCommand::Command c :
         {QsciCommand::ZoomIn, QsciCommand::ZoomOut, QsciCommand::LineTranspose, QsciCommand::LineDuplicate,
          QsciCommand::SelectionDuplicate, QsciCommand::LineCut, QsciCommand::LineCopy, QsciCommand::LineDelete,
          QsciCommand::SelectionLowerCase, QsciCommand::SelectionUpperCase}) {
        if (QsciCommand* command = commands->find(c)) {
            command->setKey(0);
            command->setAlternateKey(0);
        }
    }
    // The pop-up is placed at the caret once, when it is made, and does not follow the text.
    // Scrolling therefore closes it, as the wheel and a resize do.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QScrollBar::actionTriggered, this, [this] { CloseCodeAssist(); });
}

TzqMemo::~TzqMemo()
{
    // The macro list is not owned here and may be shared, so it must not be left recording or
    // running for an editor that is gone. Keys recorded so far are kept.
    if (FMacroList) {
        EndRec();
        CancelExec();
    }
    if (CodeAssist) {
        // Disabled first so that its focus handler does not call into an editor under destruction.
        // The pop-up is a child of AOwner, so it would not necessarily go with the editor.
        CodeAssist->setEnabled(false);
        delete CodeAssist.data();
    }
}

// Returns the possibly dotted name at the caret, or an empty string when there is none. In "from
// scott.em" with the caret at the end, the search runs left from "m" past the dot to the blank and
// gives "scott.em"; with the caret right after the dot it gives "scott.".
QString TzqMemo::GetCodeAssistToken() const
{
    const QString line = RowText(Row());
    // A caret beyond the end of the text counts as standing at its end, so that the indexes below
    // stay inside the line.
    const int k = std::min(Col(), int(line.size()));
    if (k == 0 || line.isEmpty())
        return QString();
    const QChar b = line[k - 1];
    const bool hasA = k >= 2;
    const QChar a = hasA ? line[k - 2] : QChar();
    // A dot with no name before it gives just ".". This includes a dot at the start of the line,
    // which is why p below cannot become negative.
    if (b == u'.') {
        if (!hasA || a.unicode() <= u' ' || a == u'"' || a == u'\'' || a == u'.')
            return QStringLiteral(".");
    } else if (isDotlessDelimiter(b)) {
        return QString();
    }
    // The name runs left from p (the character before a final dot, else b) and right up to f.
    const int p = b == u'.' ? k - 2 : k - 1;
    const int f = b == u'.' ? k - 1 : k;
    // Only a final dot can lead here, as in "f(x).", where the character before the dot is a
    // delimiter and there is no name to return.
    if (isDelimiter(line[p]))
        return QString();
    int start = p;
    while (start > 0 && !isDotlessDelimiter(line[start - 1]))
        --start;
    int end = start;
    while (end <= f && end < line.size() && !isDotlessDelimiter(line[end]))
        ++end;
    return line.mid(start, end - start);
}

// Closes the pop-up if there is one, so it may be called at any time. Size and column widths are
// saved for the next pop-up.
void TzqMemo::CloseCodeAssist()
{
    if (!CodeAssist)
        return;
    TzqCodeAssist* popup = CodeAssist;
    // Cleared before anything else happens to the widget: hiding it moves the focus, and a handler
    // that calls in here again then returns at once.
    CodeAssist = nullptr;
    CASize.Width = popup->width();
    CASize.Height = popup->height();
    CASize.ColumnWidth = {popup->columnWidth(0), popup->columnWidth(1)};
    const bool hadFocus = popup->hasFocus();
    // Disabled first, so that losing the focus while it goes does not close it a second time.
    popup->setEnabled(false);
    popup->hide();
    // Deletion is put off because the call may come from one of the pop-up's own event handlers,
    // which still has to return.
    popup->deleteLater();
    // The editor takes the focus back only from the pop-up, not from another widget the user has
    // just gone to.
    if (hadFocus)
        setFocus();
}

// Replaces the prefix around the caret, where prefixCaret is the number of its characters left of
// the caret. With the caret in column 10, a length of 4 and prefixCaret 2, columns 8 to 12 are
// replaced, and the caret ends at 8 plus the caption's length. The range is held within the row,
// and the change is one undo step.
void TzqMemo::ReplacePrefix(int prefixLength, int prefixCaret, const QString& caption)
{
    const int row = Row(), col = Col();
    const int from = std::max(0, col - prefixCaret);
    const int to = std::min(RowLength(row), from + prefixLength);
    const QByteArray bytes = caption.toUtf8();
    beginUndoAction();
    SendScintilla(SCI_SETTARGETRANGE, PosFromRowCol(row, from), PosFromRowCol(row, to));
    // Scintilla wants the length in bytes of UTF-8, while the caret column set below counts
    // characters of the QString.
    SendScintilla(SCI_REPLACETARGET, uintptr_t(bytes.size()), bytes.constData());
    endUndoAction();
    SetRowCol(row, from + int(caption.size()));
}

// Calls the handler directly, so the key skips event() and with it the macro recording there.
void TzqMemo::Forward(QKeyEvent* e)
{
    keyPressEvent(e);
}

void TzqMemo::Forward(QInputMethodEvent* e)
{
    inputMethodEvent(e);
}

// Selects whole rows, numbered from 0 and brought into range; an EP before SP counts as SP. The
// selection ends at the start of the next row to take in the last line break: rows 2 to 4 of 10
// give (2, 0) to (5, 0). The last row has no next one, so there it ends with the text.
void TzqMemo::MultiLineSelect(int SP, int EP)
{
    const int last = std::max(lines() - 1, 0);
    SP = std::clamp(SP, 0, last);
    EP = std::clamp(EP, SP, last);
    SendScintilla(SCI_SETEMPTYSELECTION, SendScintilla(SCI_GETCURRENTPOS));
    if (EP < last)
        SelectRange(SP, 0, EP + 1, 0);
    else
        SelectRange(SP, 0, EP, RowLength(EP));
}

// Calls may be nested: only the outermost pair switches painting off and on. An EndUpdate without
// a BeginUpdate is ignored.
void TzqMemo::BeginUpdate()
{
    if (updateDepth_++ == 0)
        viewport()->setUpdatesEnabled(false);
}

void TzqMemo::EndUpdate()
{
    if (updateDepth_ > 0 && --updateDepth_ == 0)
        viewport()->setUpdatesEnabled(true);
}

void TzqMemo::Jump(int Line)
{
    setFocus();
    // Rows after and before the line first, so that it shows with context on both sides.
    for (int row : {Line + 9, Line - 11}) {
        if (row >= 0 && row < lines()) {
            SetRowCol(row, 0);
            ensureCursorVisible();
        }
    }
    SetRowCol(std::max(Line - 1, 0), 0);
}

// Places the caret SelIndex characters after the start of StartRow, with each line break counting
// as two. For rows of 3 and 5 characters, index 7 leaves 7 - 3 - 2 = 2, so the caret goes to
// column 2 of the second row. Index 4 falls inside the break and gives the end of the first row;
// an index past the text gives the end of the last row.
void TzqMemo::SetSelIndex(int StartRow, int SelIndex)
{
    int row = std::clamp(StartRow, 0, std::max(lines() - 1, 0));
    int rest = SelIndex;
    for (;;) {
        const int length = RowLength(row);
        if (rest <= length) {
            SetRowCol(row, std::max(rest, 0));
            return;
        }
        if (row >= lines() - 1) {
            SetRowCol(row, length);
            return;
        }
        rest -= length + 2;
        if (rest < 0) {
            SetRowCol(row, length);
            return;
        }
        ++row;
    }
}

void TzqMemo::SelUpperCase()
{
    ChangeCase(true);
}

void TzqMemo::SelLowerCase()
{
    ChangeCase(false);
}

void TzqMemo::ChangeCase(bool upper)
{
    if (isReadOnly() || !HasSelection() || length() == 0)
        return;
    TWaitCursor wait;
    const QLocale locale;
    const bool rectangular = SendScintilla(SCI_SELECTIONISRECTANGLE);
    const long anchor = SendScintilla(rectangular ? SCI_GETRECTANGULARSELECTIONANCHOR : SCI_GETANCHOR);
    const long caret = SendScintilla(rectangular ? SCI_GETRECTANGULARSELECTIONCARET : SCI_GETCURRENTPOS);
    const long anchorVirtual = SendScintilla(SCI_GETRECTANGULARSELECTIONANCHORVIRTUALSPACE);
    const long caretVirtual = SendScintilla(SCI_GETRECTANGULARSELECTIONCARETVIRTUALSPACE);
    // The change in length, in bytes: a dotless "ı" takes two bytes in UTF-8 and its capital "I"
    // one, which makes -1.
    long delta = 0;
    beginUndoAction();
    // A rectangular selection holds one range per row, so each is changed by itself and text
    // outside the rectangle stays as it is.
    for (int i = int(SendScintilla(SCI_GETSELECTIONS)) - 1; i >= 0; --i) {
        const long from = SendScintilla(SCI_GETSELECTIONNSTART, i), to = SendScintilla(SCI_GETSELECTIONNEND, i);
        if (from == to)
            continue;
        // The pointer leads into Scintilla's own buffer and holds only until the text changes, so
        // the text is copied into a QString before the replacement.
        const char* bytes = reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, from, to - from));
        const QString text = QString::fromUtf8(bytes, to - from);
        const QByteArray changed = (upper ? locale.toUpper(text) : locale.toLower(text)).toUtf8();
        delta += long(changed.size()) - (to - from);
        SendScintilla(SCI_SETTARGETRANGE, from, to);
        SendScintilla(SCI_REPLACETARGET, uintptr_t(changed.size()), changed.constData());
    }
    endUndoAction();
    // The same text stays selected.
    if (rectangular) {
        SendScintilla(SCI_SETRECTANGULARSELECTIONANCHOR, anchor);
        SendScintilla(SCI_SETRECTANGULARSELECTIONANCHORVIRTUALSPACE, anchorVirtual);
        SendScintilla(SCI_SETRECTANGULARSELECTIONCARET, caret);
        SendScintilla(SCI_SETRECTANGULARSELECTIONCARETVIRTUALSPACE, caretVirtual);
    } else if (anchor <= caret) {
        // Only the later end of the selection moves with the new length. Keeping anchor and caret
        // in their order leaves the caret on the side where it was.
        SendScintilla(SCI_SETSEL, anchor, caret + delta);
    } else {
        SendScintilla(SCI_SETSEL, anchor + delta, caret);
    }
    ensureCursorVisible();
}

// Selects the word that the character left of the caret belongs to, and nothing when that is a
// delimiter. Unlike in GetCodeAssistToken a dot ends the word: in "scott.emp" with the caret after
// "em", only "emp" is selected.
void TzqMemo::SelectWordFromCaret()
{
    const QString line = RowText(Row());
    const int k = std::min(Col(), int(line.size()));
    if (length() == 0 || k == 0 || line.isEmpty() || isDelimiter(line[k - 1]))
        return;
    int start = k - 1;
    while (start > 0 && !isDelimiter(line[start - 1]))
        --start;
    int end = start;
    while (end < line.size() && !isDelimiter(line[end]))
        ++end;
    SelectRange(Row(), start, Row(), end);
}

// Starts a new macro and drops the old one. It is refused while the list is recording or running,
// whichever editor started that.
void TzqMemo::BeginRec()
{
    if (!FMacroList || FMacroList->FStatus == msRecording || FMacroList->FStatus == msRunning)
        return;
    FMacroList->Clear();
    FMacroList->FStatus = msRecording;
    // A key remembered from an earlier recording must not suppress the first key press of this
    // one.
    overrideRecorded_.reset();
}

void TzqMemo::EndRec()
{
    if (FMacroList && FMacroList->FStatus == msRecording)
        FMacroList->FStatus = msWaiting;
}

// Unlike EndRec, this discards the keys, and the status msNone keeps Execute from starting.
void TzqMemo::CancelRec()
{
    if (FMacroList && FMacroList->FStatus == msRecording) {
        FMacroList->Clear();
        FMacroList->FStatus = msNone;
    }
}

void TzqMemo::Execute()
{
    if (!FMacroList || FMacroList->FStatus != msWaiting || FMacroList->FList.isEmpty())
        return;
    TzqMacroList* list = FMacroList;
    // A copy, so that the loop is unaffected if a replayed key changes the list.
    const QList<TKeyMacroData> records = list->FList;
    list->FStatus = msRunning;
    // Puts the status back on every way out. It holds the list and not the editor, because a
    // replayed key may destroy the editor.
    struct Waiting {
        TzqMacroList* list;
        ~Waiting() { list->FStatus = msWaiting; }
    } waiting{list};
    // Replayed as the keyboard would deliver them, shortcuts of the window included.
    QPointer<TzqMemo> self(this);
    for (const TKeyMacroData& r : records) {
        // Checked before each record: the key before may have destroyed this editor or called
        // CancelExec.
        if (!self || list->FStatus != msRunning)
            break;
        if (r.Msg == QEvent::InputMethod) {
            QInputMethodEvent e;
            e.setCommitString(r.Text);
            QCoreApplication::sendEvent(this, &e);
        } else {
            QKeyEvent press(QEvent::KeyPress, r.Key, r.Modifiers, r.Text);
            QCoreApplication::sendEvent(this, &press);
            if (!self)
                break;
            QKeyEvent release(QEvent::KeyRelease, r.Key, r.Modifiers, r.Text);
            QCoreApplication::sendEvent(this, &release);
        }
    }
}

// Only changes the status; Execute sees that before its next record and stops. The keys stay
// available for another run.
void TzqMemo::CancelExec()
{
    if (FMacroList && FMacroList->FStatus == msRunning)
        FMacroList->FStatus = msWaiting;
}

bool TzqMemo::event(QEvent* e)
{
    if (FMacroList && FMacroList->FStatus == msRecording) {
        // A key is offered as a shortcut first and may never arrive as a key press, so it is
        // recorded there; the key press that may follow is then not recorded again.
        switch (e->type()) {
        case QEvent::ShortcutOverride: {
            auto* k = static_cast<QKeyEvent*>(e);
            if (!isModifierKey(k->key())) {
                FMacroList->Add(*k);
                overrideRecorded_ = std::pair{k->key(), k->modifiers()};
            }
            break;
        }
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            // The same key with the same modifiers was already recorded as a shortcut offer, so
            // this press is skipped once. A press that had no such offer is recorded here.
            if (overrideRecorded_ == std::pair{k->key(), k->modifiers()})
                overrideRecorded_.reset();
            else if (!isModifierKey(k->key()))
                FMacroList->Add(*k);
            break;
        }
        case QEvent::KeyRelease:
            // If a shortcut took the key, no press came to clear the mark. Clearing it on release
            // keeps a later press from being taken for the old one.
            overrideRecorded_.reset();
            break;
        case QEvent::InputMethod: {
            auto* im = static_cast<QInputMethodEvent*>(e);
            if (!im->commitString().isEmpty())
                FMacroList->Add(*im);
            break;
        }
        default:
            break;
        }
    }
    return TEditor::event(e);
}

// Ctrl+Space asks OnCodeAssist for a pop-up at the caret and is used up even without a handler, so
// that it types no blank.
void TzqMemo::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Space && (e->modifiers() & Qt::ControlModifier)) {
        if (OnCodeAssist) {
            const long pos = SendScintilla(SCI_GETCURRENTPOS);
            const QPoint caret(int(SendScintilla(SCI_POINTXFROMPOSITION, 0L, pos)),
                               int(SendScintilla(SCI_POINTYFROMPOSITION, 0L, pos)));
            // Scintilla's point is relative to the viewport, while the pop-up's constructor
            // expects coordinates of the editor itself.
            const QPoint at = viewport()->mapTo(this, caret);
            OnCodeAssist(at.x(), at.y());
        }
        e->accept();
        return;
    }
    TEditor::keyPressEvent(e);
}

void TzqMemo::mousePressEvent(QMouseEvent* e)
{
    CloseCodeAssist();
    TEditor::mousePressEvent(e);
}

void TzqMemo::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton)
        CloseCodeAssist();
    TEditor::mouseReleaseEvent(e);
}

void TzqMemo::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Adds up the margins to find where the text begins, since a double click left of it keeps the
    // inherited behaviour.
    int textLeft = int(SendScintilla(SCI_GETMARGINLEFT));
    for (int m = 0; m < margins(); ++m)
        textLeft += marginWidth(m);
    if (e->button() != Qt::LeftButton || e->position().x() < textLeft) {
        TEditor::mouseDoubleClickEvent(e);
        return;
    }
    const long p = SendScintilla(SCI_POSITIONFROMPOINT, long(e->position().x()), long(e->position().y()));
    // SelectWordFromCaret works from the caret, so the caret is moved to the click first. The
    // inherited handler is not called, as it would make its own selection.
    SendScintilla(SCI_SETEMPTYSELECTION, p);
    SelectWordFromCaret();
    e->accept();
}

void TzqMemo::wheelEvent(QWheelEvent* e)
{
    CloseCodeAssist();
    // One row per notch on top of the inherited scrolling.
    const int notches = e->angleDelta().y() / 120;
    if (notches)
        SendScintilla(SCI_LINESCROLL, 0L, long(-notches));
    TEditor::wheelEvent(e);
}

void TzqMemo::focusOutEvent(QFocusEvent* e)
{
    // The pop-up takes the focus from the editor when it opens, and that must not close it again.
    if (CodeAssist && QApplication::focusWidget() != CodeAssist.data())
        CloseCodeAssist();
    TEditor::focusOutEvent(e);
}

void TzqMemo::resizeEvent(QResizeEvent* e)
{
    CloseCodeAssist();
    TEditor::resizeEvent(e);
}

namespace {

const QString kEditorKey = kRegRoot + QStringLiteral("\\EDITOR");

// The EDITOR values that map one to one onto the property set; a default-constructed property
// set holds their defaults.
struct ColourValue {
    const char* name;
    TColor TEditorProp::*field;
};
// Names under which the colours are stored, some unlike their fields, such as ConstColor for
// StrColor. Changing a name would orphan values already saved. An entry added here is both loaded
// and saved.
const ColourValue kColourValues[] = {
    {"FontColor", &TEditorProp::FontColor},
    {"Color", &TEditorProp::Color},
    {"EOFColor", &TEditorProp::EofMarkColor},
    {"CRColor", &TEditorProp::RetMarkColor},
    {"ULColor", &TEditorProp::UnderlineColor},
    {"TABColor", &TEditorProp::TabMarkColor},
    {"SemiSpaceColor", &TEditorProp::SemiSpaceMarkColor},
    {"SpaceColor", &TEditorProp::SpaceMarkColor},
    {"CommentColor", &TEditorProp::CommentColor},
    {"CommentBkColor", &TEditorProp::CommentBkColor},
    {"ConstColor", &TEditorProp::StrColor},
    {"ConstBkColor", &TEditorProp::StrBkColor},
    {"ReserveColor", &TEditorProp::ReserveColor},
    {"ReserveBkColor", &TEditorProp::ReserveBkColor},
    {"SearchColor", &TEditorProp::HitColor},
    {"SearchBkColor", &TEditorProp::HitBkColor},
};

struct FlagValue {
    const char* name;
    bool TEditorProp::*field;
};
const FlagValue kFlagValues[] = {
    {"AutoIndent", &TEditorProp::AutoIndent},
    {"BackSpaceUnIndent", &TEditorProp::BackSpaceUnIndent},
    {"FreeCaret", &TEditorProp::FreeCaret},
    {"InTab", &TEditorProp::InTab},
    {"NextLine", &TEditorProp::NextLine},
    {"TabIndent", &TEditorProp::TabIndent},
    {"SoftTab", &TEditorProp::SoftTab},
    {"SelMove", &TEditorProp::SelMove},
    {"ShowRecNo", &TEditorProp::ShowRecNo},
    {"ShowRuler", &TEditorProp::ShowRuler},
};

} // namespace

// Fills the property set from the registry, taking the default from d for each value. The reserved
// words are not stored there and come from ReservedWordList.
void LoadEditorProp(TzqMemoProp& prop)
{
    TzqRegistry& reg = *AppRegistry;
    reg.OpenKey(kEditorKey, true);
    TCloseKeyAtEnd closer(reg);
    const TEditorProp d;
    prop.FontName = reg.GetString(QStringLiteral("FontName"), d.FontName);
    prop.FontSize = reg.GetInteger(QStringLiteral("FontSize"), d.FontSize);
    prop.TabSpaceCount = reg.GetInteger(QStringLiteral("TabSize"), d.TabSpaceCount);
    prop.RulerGaugeRange = reg.GetInteger(QStringLiteral("RulerSize"), d.RulerGaugeRange);
    for (const FlagValue& v : kFlagValues)
        prop.*v.field = reg.GetBool(QLatin1String(v.name), d.*v.field);
    for (const ColourValue& v : kColourValues)
        prop.*v.field = reg.GetInteger(QLatin1String(v.name), d.*v.field);
    prop.ReserveWordList = ReservedWordList;
}

// Writes the values that LoadEditorProp reads, except the reserved words. Nothing is written when
// the key cannot be opened.
void SaveEditorProp(const TzqMemoProp& prop)
{
    TzqRegistry& reg = *AppRegistry;
    if (!reg.OpenKey(kEditorKey, true))
        return;
    TCloseKeyAtEnd closer(reg);
    reg.WriteString(QStringLiteral("FontName"), prop.FontName);
    reg.WriteInteger(QStringLiteral("FontSize"), prop.FontSize);
    reg.WriteInteger(QStringLiteral("TabSize"), prop.TabSpaceCount);
    reg.WriteInteger(QStringLiteral("RulerSize"), prop.RulerGaugeRange);
    for (const FlagValue& v : kFlagValues)
        reg.WriteBool(QLatin1String(v.name), prop.*v.field);
    for (const ColourValue& v : kColourValues)
        reg.WriteInteger(QLatin1String(v.name), prop.*v.field);
}

#include "moc_zqmemo.cpp"
