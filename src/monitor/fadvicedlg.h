#pragma once
// What the three memory advice dialogs (shared pool, buffer cache, PGA) share: a modal dialog
// owned by the window that opens it, always on top, with sections, notes and string grids filled
// one row per result row, the grid row that stands for the present size drawn in blue, the advice
// part read with its errors ignored (a server without the advice view leaves the grid empty), and
// "OK" closing it.

#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

class QVBoxLayout;
class TzqSession;
class TzqStringGrid;

class TAdviceDialog : public QDialog {
    Q_OBJECT
public:
    TzqSession* FOwner = nullptr;
    // The size the caller's edit shows, in whole megabytes (truncated).
    qint64 FCurrentSize = 0;
    TzqStringGrid* grdData = nullptr;

    // The grid row of grdData drawn in blue; -1 when none stands for the present size.
    int CurrentRow() const;

protected:
    TAdviceDialog(QWidget* parent, TzqSession* owner, qint64 currentSize, const QString& caption);

    void AddSection(const QString& title);
    void AddNote(const QString& text);
    QVBoxLayout* Body() const { return FBody; }
    TzqStringGrid* AddGrid(const char* name, const QStringList& titles, const QList<int>& widths);
    // Rows after the header row (row count = rows + 1).
    static void FillGrid(TzqStringGrid* grid, const std::vector<QStringList>& rows);
    // Whether a row of grdData (from 1) stands for the present size.
    virtual bool IsCurrentRow(int row) const = 0;
    // Runs the advice part; every error is dropped.
    static void ReadAdvice(const std::function<void()>& read);
    // The OK button, then the modal run through ExecDialog; the dialog is freed after.
    void Run();

private:
    QVBoxLayout* FBody = nullptr;
};
