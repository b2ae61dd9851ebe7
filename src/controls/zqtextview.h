#pragma once
// A read-only view of a large text: a file of any size (indexed by a worker, only the lines in
// sight read and decoded) or a log that grows at the end while a program runs (its lines never
// move, so adding to a long log costs what the new lines cost). It paints only the lines in
// sight, scrolls, selects with the mouse and the keys, copies, selects all and searches forward
// and backward; the Edit menu's commands and the find dialog reach it through TEditCommands.

#include "controls/zqeditcmd.h"
#include "controls/zqtextfile.h"

#include <QAbstractScrollArea>
#include <QTimer>
#include <functional>
#include <thread>

class TzqTextView : public QAbstractScrollArea, public TEditCommands {
    Q_OBJECT
public:
    explicit TzqTextView(QWidget* parent = nullptr);
    ~TzqTextView() override;

    // Shows a file; its lines come in while a worker indexes it. False (and an empty view) when
    // it cannot be read.
    bool OpenFile(const QString& path, zq::TextEncoding::Kind fallback);
    // Whether the view has not yet taken in the file's whole index (Loaded comes at its end).
    bool Loading() const;
    // Waits for the index and takes it in.
    void WaitLoaded();

    // Shows text (a log: append adds to it).
    void setText(const QString& text);
    void clear() { setText(QString()); }
    // Adds text at the end of the last line; its line breaks start new lines.
    void append(const QString& text);
    // The whole text, lines joined by LF (reads a whole file).
    QString text();

    qint64 LineCount() const;
    QString Line(qint64 line);
    TzqTextPos Caret() const { return caret_; }
    TzqTextPos Anchor() const { return anchor_; }
    // Moves the caret (and with keepAnchor the selection's moving end) and scrolls it into sight.
    void SetCaret(TzqTextPos pos, bool keepAnchor = false);
    void SetSelection(TzqTextPos anchor, TzqTextPos caret);
    // The first line in sight.
    qint64 TopLine() const;
    // Selects the word at the caret (by the word rule).
    void SelectWordAtCaret();
    // The words of a line to stand out on background: (start, length) in the line.
    using TLineMarks = std::function<QList<std::pair<int, int>>(const QString& line)>;
    void SetLineMarks(TLineMarks marks, const QColor& background);
    QList<std::pair<int, int>> Marks(qint64 line) { return marks_ ? marks_(Line(line)) : QList<std::pair<int, int>>(); }
    // The word (start, length) that a double click or SelectWordAtCaret selects at a column of a
    // line; without a rule, the run of letters, digits, "_", "$" and "#" there.
    using TWordRule = std::function<std::pair<int, int>(const QString& line, int col)>;
    void SetWordRule(TWordRule rule) { wordRule_ = std::move(rule); }
    // Searches for text forward from the selection's end or backward from its start and selects
    // the hit; false (the selection stays) when there is none.
    bool Find(const QString& text, bool forward, bool matchCase);

    // TEditCommands.
    bool ReadOnly() const override { return true; }
    void Copy() override;
    void SelectAll() override;
    QString SelText() const override;
    bool Searchable() const override { return true; }
    bool Search(const QString& text, bool forward, bool matchCase) override { return Find(text, forward, matchCase); }

signals:
    // The file's index is complete.
    void Loaded();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void StopWorker();
    // Takes in the lines indexed so far.
    void Poll();
    void UpdateScrollBars();
    // count lines from first, through the page cache for a file.
    QStringList PageLines(qint64 first, qint64 count) const;
    int LineHeight() const;
    int RowsInSight() const;
    TzqTextPos PosAt(const QPoint& point);
    int XOf(const QString& line, qsizetype col) const;
    void EnsureVisible(TzqTextPos pos);
    QString TextBetween(TzqTextPos from, TzqTextPos to) const;
    TzqTextPos EndPos();

    std::shared_ptr<TzqTextLines> lines_;
    std::shared_ptr<TzqTextFile> file_; // lines_ when a file is shown
    TzqTextLog* log_ = nullptr;         // lines_ when a log is shown
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::thread worker_;
    QTimer poll_;
    mutable qint64 cacheFirst_ = 0;
    mutable QStringList cache_;
    TzqTextPos anchor_, caret_;
    int widest_ = 0;
    TLineMarks marks_;
    QColor markColor_;
    TWordRule wordRule_;
};
