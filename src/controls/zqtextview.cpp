/*
 * Shows a text line by line in a scroll area, with the vertical scroll bar counting lines and the
 * horizontal one pixels. The text sits behind lines_, and either file_ or log_ is set beside it to
 * tell the two kinds apart. For a file, a worker thread builds the index while the poll timer
 * keeps widening the scroll range; text, EndPos and Find wait for it to finish. Caret keys, mouse
 * selection and search hits go through SetCaret, which clamps the position, scrolls to it and
 * repaints. StopWorker has to run before the shown text is replaced.
 */
#include "controls/zqtextview.h"

#include "controls/zqmemoext.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int kMargin = 4;     // pixels left of the text
constexpr int kPollMs = 100;   // how often the lines indexed so far are taken in

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

} // namespace

TzqTextView::TzqTextView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &TzqTextView::Poll);
    // lines_ must point at a text before setFont, because a font change reaches UpdateScrollBars
    // and through it LineCount.
    setText(QString());
    setFont(EditorFont(TEditorProp()));
}

TzqTextView::~TzqTextView()
{
    StopWorker();
}

// The flag is raised before the join, so that the join need not wait for the whole index. The join
// itself is required: destroying or reassigning a joinable std::thread ends the program.
void TzqTextView::StopWorker()
{
    poll_.stop();
    if (cancel_)
        *cancel_ = true;
    if (worker_.joinable())
        worker_.join();
    cancel_.reset();
}

bool TzqTextView::OpenFile(const QString& path, zq::TextEncoding::Kind fallback)
{
    StopWorker();
    auto file = TzqTextFile::OfFile(path, fallback);
    if (!file->Open()) {
        setText(QString());
        return false;
    }
    file_ = file;
    lines_ = file;
    log_ = nullptr;
    cache_.clear();
    anchor_ = caret_ = {};
    widest_ = 0;
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    // The thread holds its own references to the file and the flag, so neither depends on the
    // members staying set.
    worker_ = std::thread([file, cancel = cancel_] { file->BuildIndex(*cancel); });
    poll_.start();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    UpdateScrollBars();
    viewport()->update();
    return true;
}

bool TzqTextView::Loading() const
{
    // The timer runs until Poll has seen the finished index, so this stays true for a moment after
    // the worker is done.
    return poll_.isActive();
}

// Blocks the calling thread until the worker ends. Calling Poll directly takes in the final line
// count and, with the index complete, emits Loaded before this returns instead of at the next
// tick.
void TzqTextView::WaitLoaded()
{
    if (worker_.joinable())
        worker_.join();
    if (poll_.isActive())
        Poll();
}

void TzqTextView::Poll()
{
    // Read before the line count is taken: if the index completes in between, the timer keeps
    // running and the next tick takes in the last lines. The other way round, polling could stop
    // on an old count.
    const bool done = file_ && file_->Indexed();
    UpdateScrollBars();
    viewport()->update();
    if (done) {
        poll_.stop();
        emit Loaded();
    }
}

void TzqTextView::setText(const QString& text)
{
    StopWorker();
    auto log = std::make_shared<TzqTextLog>();
    log->Append(text);
    // A plain pointer into what lines_ owns, valid only while lines_ holds this log.
    log_ = log.get();
    lines_ = log;
    file_.reset();
    cache_.clear();
    anchor_ = caret_ = {};
    widest_ = 0;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    UpdateScrollBars();
    viewport()->update();
}

void TzqTextView::append(const QString& text)
{
    // With a file shown, its whole text is first copied into a new log in memory. Going through
    // setText also resets the caret, the selection and the scroll position.
    if (!log_) {
        WaitLoaded();
        const QString shown = this->text();
        setText(shown);
    }
    log_->Append(text);
    UpdateScrollBars();
    viewport()->update();
}

QString TzqTextView::text()
{
    WaitLoaded();
    return lines_->Lines(0, lines_->Count()).join(QLatin1Char('\n'));
}

qint64 TzqTextView::LineCount() const
{
    return lines_->Count();
}

QString TzqTextView::Line(qint64 line)
{
    return PageLines(line, 1).value(0);
}

QStringList TzqTextView::PageLines(qint64 first, qint64 count) const
{
    // A log bypasses the cache, since its last line can still change.
    if (!file_)
        return lines_->Lines(first, count);
    const qint64 total = lines_->Count();
    count = std::min(count, total - first);
    if (first < 0 || count <= 0)
        return {};
    if (first < cacheFirst_ || first + count > cacheFirst_ + cache_.size()) {
        // A page on either side is read with it, so that scrolling a line reads nothing.
        cacheFirst_ = std::max<qint64>(0, first - count);
        cache_ = lines_->Lines(cacheFirst_, first + 2 * count - cacheFirst_);
    }
    return cache_.mid(first - cacheFirst_, count);
}

int TzqTextView::LineHeight() const
{
    return std::max(1, fontMetrics().height());
}

int TzqTextView::RowsInSight() const
{
    return std::max(1, viewport()->height() / LineHeight());
}

qint64 TzqTextView::TopLine() const
{
    return verticalScrollBar()->value();
}

void TzqTextView::UpdateScrollBars()
{
    const qint64 total = LineCount();
    const int rows = RowsInSight();
    verticalScrollBar()->setPageStep(rows);
    verticalScrollBar()->setSingleStep(1);
    // The highest value puts the last line on the bottom row: 100 lines with 30 rows give 0 to 70.
    // Scroll bars hold an int, hence the cap.
    verticalScrollBar()->setRange(0, int(std::min<qint64>(std::max<qint64>(0, total - rows), INT_MAX)));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(fontMetrics().averageCharWidth() * 4);
    horizontalScrollBar()->setRange(0, std::max(0, widest_ + 2 * kMargin - viewport()->width()));
}

int TzqTextView::XOf(const QString& line, qsizetype col) const
{
    // Viewport coordinates: with the bar at 100 and 250 pixels of text before col, the result is 4
    // - 100 + 250 = 154.
    return kMargin - horizontalScrollBar()->value() + fontMetrics().horizontalAdvance(line.left(col));
}

void TzqTextView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QFontMetrics fm = fontMetrics();
    const int h = LineHeight();
    const qint64 top = TopLine();
    // One row more than fits, for the line cut off by the bottom edge.
    const QStringList page = PageLines(top, RowsInSight() + 1);
    const TzqTextPos from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
    const QPalette& pal = palette();
    // Only what can be in sight of a long line is drawn.
    const qsizetype reach = (horizontalScrollBar()->value() + viewport()->width()) / std::max(1, fm.averageCharWidth() / 2) + 1;
    const int widest = widest_;
    for (qsizetype row = 0; row < page.size(); ++row) {
        const qint64 line = top + row;
        // reach assumes characters of half the average width: 800 pixels at an average of 8 give
        // 201 characters. Since widest_ is measured on the cut text, the horizontal range can grow
        // while scrolling right.
        QString text = page[row].left(reach);
        text.replace(QLatin1Char('\t'), QLatin1Char(' '));
        const int y = int(row) * h;
        const int width = fm.horizontalAdvance(text);
        widest_ = std::max(widest_, width);
        if (marks_)
            for (const auto& [start, length] : marks_(text)) {
                const int x1 = XOf(text, start);
                p.fillRect(QRect(x1, y, XOf(text, start + length) - x1, h), markColor_);
            }
        p.setPen(pal.color(QPalette::Text));
        p.drawText(XOf(text, 0), y + fm.ascent(), text);
        if (from != to && line >= from.Line && line <= to.Line) {
            const qsizetype a = line == from.Line ? from.Col : 0;
            const qsizetype b = line == to.Line ? std::min(to.Col, text.size()) : text.size();
            const int x1 = XOf(text, a);
            // On lines before the last selected one the band runs an average character past the
            // text, which shows the line break as selected and keeps empty lines visible.
            const int x2 = line == to.Line ? XOf(text, b) : XOf(text, b) + fm.averageCharWidth();
            const QRect band(x1, y, std::max(0, x2 - x1), h);
            // The band paints over the text drawn above, so the selected part is drawn again on
            // top.
            p.fillRect(band, pal.color(QPalette::Highlight));
            p.setPen(pal.color(QPalette::HighlightedText));
            p.drawText(x1, y + fm.ascent(), text.mid(a, b - a));
        }
        if (line == caret_.Line && hasFocus()) {
            const int x = XOf(text, std::min(caret_.Col, text.size()));
            p.fillRect(QRect(x, y, 1, h), pal.color(QPalette::Text));
        }
    }
    if (widest_ != widest)
        UpdateScrollBars();
}

void TzqTextView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    UpdateScrollBars();
}

void TzqTextView::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // The old width was measured in the old font; painting measures the lines again.
        widest_ = 0;
        UpdateScrollBars();
    }
}

void TzqTextView::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    // The caret is painted only with focus, so gaining or losing it needs a repaint.
    viewport()->update();
}

void TzqTextView::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

TzqTextPos TzqTextView::PosAt(const QPoint& point)
{
    const qint64 total = LineCount();
    if (total == 0)
        return {};
    const qint64 line = std::clamp<qint64>(TopLine() + std::max(0, point.y()) / LineHeight(), 0, total - 1);
    const QString text = Line(line);
    // The column whose left edge is nearest to the point.
    qsizetype lo = 0, hi = text.size();
    // Binary search; the answer stays within lo to hi, and rounding mid up lets lo = mid make
    // progress. With characters 10 pixels wide and no scrolling, the first one spans 4 to 14, so x
    // = 8 gives column 0 and x = 9 column 1.
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        const int left = XOf(text, mid - 1), right = XOf(text, mid);
        if (point.x() >= (left + right) / 2)
            lo = mid;
        else
            hi = mid - 1;
    }
    return {line, lo};
}

void TzqTextView::EnsureVisible(TzqTextPos pos)
{
    const int rows = RowsInSight();
    QScrollBar* v = verticalScrollBar();
    if (pos.Line < v->value())
        v->setValue(int(pos.Line));
    else if (pos.Line >= v->value() + rows)
        v->setValue(int(pos.Line - rows + 1));
    const QString text = Line(pos.Line);
    const int x = fontMetrics().horizontalAdvance(text.left(pos.Col));
    // The range has to include x before the bar is moved, as setValue clamps to the range.
    widest_ = std::max(widest_, x);
    UpdateScrollBars();
    QScrollBar* hbar = horizontalScrollBar();
    const int width = viewport()->width() - 2 * kMargin;
    if (x < hbar->value())
        hbar->setValue(x);
    else if (x > hbar->value() + width)
        hbar->setValue(x - width + fontMetrics().averageCharWidth());
}

void TzqTextView::SetCaret(TzqTextPos pos, bool keepAnchor)
{
    const qint64 total = LineCount();
    // The line is clamped first because the column's limit depends on it. Callers may therefore
    // pass a line of -1 or one past the end, as the arrow and page keys do.
    pos.Line = std::clamp<qint64>(pos.Line, 0, std::max<qint64>(0, total - 1));
    pos.Col = std::clamp<qsizetype>(pos.Col, 0, Line(pos.Line).size());
    caret_ = pos;
    if (!keepAnchor)
        anchor_ = pos;
    EnsureVisible(pos);
    viewport()->update();
}

void TzqTextView::SetSelection(TzqTextPos anchor, TzqTextPos caret)
{
    // The first call puts both ends on anchor, the second moves only the caret, so the view ends
    // up at the caret.
    SetCaret(anchor);
    SetCaret(caret, true);
}

TzqTextPos TzqTextView::EndPos()
{
    WaitLoaded();
    const qint64 last = std::max<qint64>(0, LineCount() - 1);
    return {last, Line(last).size()};
}

void TzqTextView::keyPressEvent(QKeyEvent* e)
{
    if (e == QKeySequence::Copy) {
        Copy();
        return;
    }
    if (e == QKeySequence::SelectAll) {
        SelectAll();
        return;
    }
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    TzqTextPos pos = caret_;
    const int rows = RowsInSight();
    switch (e->key()) {
    case Qt::Key_Up: pos.Line -= 1; break;
    case Qt::Key_Down: pos.Line += 1; break;
    // Moving the bar and the caret by the same number of rows keeps the caret on its row, until
    // the bar reaches its limit.
    case Qt::Key_PageUp: pos.Line -= rows; verticalScrollBar()->setValue(verticalScrollBar()->value() - rows); break;
    case Qt::Key_PageDown: pos.Line += rows; verticalScrollBar()->setValue(verticalScrollBar()->value() + rows); break;
    case Qt::Key_Left:
        if (pos.Col > 0)
            --pos.Col;
        else if (pos.Line > 0)
            pos = {pos.Line - 1, Line(pos.Line - 1).size()};
        break;
    case Qt::Key_Right:
        if (pos.Col < Line(pos.Line).size())
            ++pos.Col;
        else if (pos.Line + 1 < LineCount())
            pos = {pos.Line + 1, 0};
        break;
    case Qt::Key_Home: pos = ctrl ? TzqTextPos{} : TzqTextPos{pos.Line, 0}; break;
    case Qt::Key_End: pos = ctrl ? EndPos() : TzqTextPos{pos.Line, Line(pos.Line).size()}; break;
    default: QAbstractScrollArea::keyPressEvent(e); return;
    }
    SetCaret(pos, shift);
}

void TzqTextView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    SetCaret(PosAt(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
}

void TzqTextView::mouseMoveEvent(QMouseEvent* e)
{
    // Move events carry no single button, so the held ones are tested.
    if (e->buttons() & Qt::LeftButton)
        SetCaret(PosAt(e->position().toPoint()), true);
}

void TzqTextView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    SetCaret(PosAt(e->position().toPoint()));
    SelectWordAtCaret();
}

void TzqTextView::SelectWordAtCaret()
{
    const QString text = Line(caret_.Line);
    if (wordRule_) {
        const auto [start, length] = wordRule_(text, int(caret_.Col));
        // A rule that returns no length leaves the selection as it was.
        if (length > 0)
            SetSelection({caret_.Line, start}, {caret_.Line, start + length});
        return;
    }
    // In "a foo_1 b" with the caret at 4, a goes back to 2 and b on to 7. With no word character
    // on either side the selection becomes empty.
    qsizetype a = std::min(caret_.Col, text.size()), b = a;
    while (a > 0 && IsWordChar(text[a - 1]))
        --a;
    while (b < text.size() && IsWordChar(text[b]))
        ++b;
    SetSelection({caret_.Line, a}, {caret_.Line, b});
}

void TzqTextView::SetLineMarks(TLineMarks marks, const QColor& background)
{
    marks_ = std::move(marks);
    markColor_ = background;
    viewport()->update();
}

QString TzqTextView::TextBetween(TzqTextPos from, TzqTextPos to) const
{
    if (to <= from)
        return QString();
    QStringList part = lines_->Lines(from.Line, to.Line - from.Line + 1);
    if (part.isEmpty())
        return QString();
    // The end is cut before the start because both may be the same string: columns 2 to 5 of
    // "hello world" give "llo", while the other order would give "llo w".
    part.last().truncate(to.Col);
    part.first().remove(0, from.Col);
    return part.join(QLatin1Char('\n'));
}

QString TzqTextView::SelText() const
{
    return TextBetween(std::min(anchor_, caret_), std::max(anchor_, caret_));
}

void TzqTextView::Copy()
{
    const QString selected = SelText();
    if (!selected.isEmpty())
        QApplication::clipboard()->setText(selected);
}

void TzqTextView::SelectAll()
{
    // EndPos waits for the index, so a file still loading is selected to its real end.
    const TzqTextPos end = EndPos();
    anchor_ = {};
    caret_ = end;
    EnsureVisible(end);
    viewport()->update();
}

bool TzqTextView::Find(const QString& text, bool forward, bool matchCase)
{
    WaitLoaded();
    TzqTextPos hit;
    // Starting from the far side of the selection keeps a repeated search from finding the same
    // hit again.
    const TzqTextPos from = forward ? std::max(anchor_, caret_) : std::min(anchor_, caret_);
    if (!lines_->Find(text, from, forward, matchCase, &hit))
        return false;
    SetSelection(hit, {hit.Line, hit.Col + text.size()});
    return true;
}

#include "moc_zqtextview.cpp"
