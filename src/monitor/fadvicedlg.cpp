/*
 * Gives the advice dialogs their common frame. A derived constructor stacks headings, notes and
 * grids from top to bottom, its loader fills the grids, and Run adds the button and shows the
 * result. The derived class must set grdData before Run or CurrentRow is called, because both use
 * it without a check.
 */
#include "monitor/fadvicedlg.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqmainframe.h"
#include "core/zqsub.h"
#include "controls/zqgrid.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

// Whole megabytes by integer division: 1572864 bytes (1.5 MB) gives 1.
TAdviceDialog::TAdviceDialog(QWidget* parent, TzqSession* owner, qint64 currentSize, const QString& caption)
    : QDialog(parent), FOwner(owner), FCurrentSize(currentSize / 1048576)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowTitle(caption);
    setWindowIcon(frmMain->imgMain.value(1));
    FBody = new QVBoxLayout(this);
}

void TAdviceDialog::AddSection(const QString& title)
{
    auto* label = new QLabel(title);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    FBody->addWidget(label);
}

void TAdviceDialog::AddNote(const QString& text)
{
    FBody->addWidget(new QLabel(text));
}

TzqStringGrid* TAdviceDialog::AddGrid(const char* name, const QStringList& titles, const QList<int>& widths)
{
    auto* grid = new TzqStringGrid;
    grid->setObjectName(QLatin1String(name));
    grid->SetColCount(int(titles.size()));
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    // The header and one blank row, until FillGrid sets the real count.
    grid->SetRowCount(2);
    grid->SetHeader(titles);
    for (int i = 0; i < widths.size(); ++i)
        grid->SetColWidths(i, widths[i]);
    FBody->addWidget(grid, 1);
    return grid;
}

void TAdviceDialog::FillGrid(TzqStringGrid* grid, const std::vector<QStringList>& rows)
{
    // An empty result leaves only the header row, and CurrentRow then returns -1.
    grid->SetRowCount(int(rows.size()) + 1);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid->SetCells(c, int(r) + 1, rows[r][c]);
}

int TAdviceDialog::CurrentRow() const
{
    // The first matching row wins; row 0 is the header.
    for (int row = 1; row < grdData->RowCount(); ++row)
        if (IsCurrentRow(row))
            return row;
    return -1;
}

void TAdviceDialog::ReadAdvice(const std::function<void()>& read)
{
    try {
        // What read() stored before it failed stays with the caller, so a partly read result can
        // still be shown.
        read();
    } catch (const EAbort&) {
        throw; // Esc during the wait is the user's, not an absent view
    } catch (const std::exception&) {
    }
}

void TAdviceDialog::Run()
{
    // The present size's row: its text in blue, 2 pixels in from the cell's corner.
    connect(grdData, &TzqStringGrid::OnDrawCell, this,
            [this](int col, int row, QPainter* painter, const QRect& rect, QStyle::State state) {
                // A selected row keeps its normal look, so the selection stays visible.
                if (row < 1 || !IsCurrentRow(row) || (state & QStyle::State_Selected))
                    return;
                painter->save();
                // Covers what the cell held, so that the blue text does not lie over other text.
                painter->fillRect(rect, grdData->palette().base());
                painter->setPen(Qt::blue);
                painter->drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                                  grdData->Cells(col, row));
                painter->restore();
            });
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Added here and not in the constructor, so that the button comes below everything the derived
    // class added.
    FBody->addWidget(buttons);
    resize(560, 480);
    ExecDialog(this);
}

#include "moc_fadvicedlg.cpp"
