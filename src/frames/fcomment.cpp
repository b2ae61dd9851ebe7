/*
 * Lists the comment lines of stored programs by reading each source from ALL_SOURCE and passing it
 * line by line through a comment scan. Reload fills the model one program at a time; the table and
 * both outputs then take their text from the model's Cell, while a delegate repaints the text
 * column in colours. Each row keeps an index into the window's program list and the scan state at
 * its start, so a single line can be coloured without reading the ones before it. The model holds
 * a pointer to that list, which therefore has to stay in place and in order while rows exist.
 */
#include "frames/fcomment.h"

#include "app/zqmainframe.h"
#include "app/zqapplication.h"
#include "app/zqdbwait.h"
#include "app/zqdialogs.h"
#include "controls/zqmemo.h"
#include "controls/zqtoolbar.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqreg.h"
#include "core/zqsub.h"
#include "frames/zqlistout.h"
#include "frames/zqobjform.h"
#include "app/zqsession.h"
#include "app/zqdispatch.h"
#include "platform/workbook.h"
#include "platform/zqdb.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSettingsKey = kRegRoot + QStringLiteral("\\GUI\\COMMENT");
const QString kNoComment = QStringLiteral("（没有注释）");
const QColor kCommentColor(0, 128, 0);
const QColor kNoCommentColor(255, 0, 0);

// The text column: comment runs green, "（没有注释）" red, the rest black, TABs to the editor's
// tab width. Only the cells in view are painted.
class CommentDelegate : public QStyledItemDelegate {
public:
    CommentDelegate(TCommentModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    // Draws in two passes: the style paints the item with its text emptied, which gives background
    // and selection, then the runs are drawn over it one after another from left to right.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        const QWidget* w = opt.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        // The view's row number is used directly as the index into the model's rows, so no sorting
        // or filtering model may stand between them.
        const TCommentRow& row = model_->Row(index.row());
        const bool selected = opt.state & QStyle::State_Selected;
        // On a selected row just the plain runs take the highlight's text colour; comments stay
        // green and the missing-comment text stays red.
        const QColor plain = selected ? opt.palette.color(QPalette::HighlightedText) : QColor(Qt::black);
        painter->save();
        // A line longer than the column would otherwise run past the cell's edges; restore below
        // lifts the clip again for the next cell.
        painter->setClipRect(opt.rect);
        painter->setFont(opt.font);
        const QFontMetrics metrics(opt.font);
        const QRect r = opt.rect.adjusted(2, 1, 0, 0);
        if (row.Line == 0) {
            painter->setPen(kNoCommentColor);
            painter->drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, kNoComment);
        } else {
            const int tab = frmMain ? frmMain->prpEditor.TabSpaceCount : 8;
            int x = r.left();
            for (const TCommentRun& run : CommentRuns(row.Text, row.Start, tab)) {
                if (x > opt.rect.right())
                    break;
                painter->setPen(run.Comment ? kCommentColor : plain);
                const int width = metrics.horizontalAdvance(run.Text);
                painter->drawText(QRect(x, r.top(), width + 1, r.height()),
                                  Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, run.Text);
                x += width;
            }
        }
        painter->restore();
    }

private:
    TCommentModel* model_;
};

} // namespace

// ---- the list ----

int TCommentModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(FRows.size());
}

int TCommentModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant TCommentModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    // The tooltip gives the full text where the column cuts it off, so the three short columns
    // have none.
    if (role == Qt::ToolTipRole && index.column() != 3)
        return {};
    // A view row counts from 0 without the header, a Cell row from 1 after it: view row 0 is Cell
    // row 1, which is FRows[0].
    return Cell(index.column(), index.row() + 1);
}

QVariant TCommentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return Cell(section, 0);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Takes the column first, then the row. Positions outside the grid give an empty string, so
// callers need no range check of their own.
QString TCommentModel::Cell(int col, int row) const
{
    if (row == 0) {
        static const char* const titles[] = {"程序名", "类型", "行编号", "注释"};
        return col >= 0 && col < 4 ? QString::fromUtf8(titles[col]) : QString();
    }
    if (row < 1 || row > int(FRows.size()))
        return {};
    const TCommentRow& r = FRows[size_t(row - 1)];
    switch (col) {
    case 0:
        return r.First && FPrograms ? (*FPrograms)[size_t(r.Program)].Name : QString();
    case 1:
        return r.First && FPrograms ? (*FPrograms)[size_t(r.Program)].TypeText : QString();
    case 2:
        return r.Line > 0 ? QString::number(r.Line) : QStringLiteral("-");
    case 3:
        return r.Line > 0 ? r.Text : kNoComment;
    default:
        return {};
    }
}

// Gives the memory back too, since clear alone keeps the capacity of what may have been a long
// list.
void TCommentModel::Clear()
{
    beginResetModel();
    FRows.clear();
    FRows.shrink_to_fit();
    endResetModel();
}

// Takes the rows over and announces them to the view as one block; the caller's vector is not to
// be used for its contents afterwards.
void TCommentModel::Append(std::vector<TCommentRow>&& rows)
{
    // With no rows the last index below would come out one less than the first, which
    // beginInsertRows does not accept.
    if (rows.empty())
        return;
    // Both ends are inclusive: 3 rows added to 10 are announced as 10 to 12. The call has to come
    // before FRows changes and endInsertRows after it.
    beginInsertRows({}, int(FRows.size()), int(FRows.size() + rows.size()) - 1);
    if (FRows.empty())
        FRows = std::move(rows);
    else
        FRows.insert(FRows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

// ---- the window ----

TfrmComment::TfrmComment(TzqSession* AOwner, std::vector<TCommentProgram> Programs)
    : TzqForm(AOwner), FProgramList(std::move(Programs))
{
    setObjectName(QStringLiteral("frmComment"));
    setWindowTitle(QStringLiteral("注释检查"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // Without a main window the list is empty, and value() then gives a null icon instead of
    // reading out of range.
    const QList<QIcon> images = frmMain ? frmMain->imgMain : QList<QIcon>();
    auto action = [&](const char* name, const QString& caption, int image) {
        return NewWindowAction(this, name, caption, images.value(image));
    };
    actRefresh = action("actRefresh", QStringLiteral("最新(&R)"), 16);
    actOutput = action("actOutput", QStringLiteral("输出(&P)"), 36);
    actExcel = action("actExcel", QStringLiteral("Excel输出(&E)"), 44);
    actCopy = action("actCopy", QStringLiteral("剪贴板输出(&C)"), 21);
    actExit = action("actExit", QStringLiteral("退出(&X)"), 42);
    tolCmd = NewCommandBar(this, {actRefresh});
    popOutput = new QMenu(this);
    popOutput->addActions({actExcel, actCopy});
    btnOutput = AddMenuButton(tolCmd, actOutput, popOutput);
    tolCmd->addAction(actExit);
    layout->addWidget(tolCmd);

    lblComment1 = new QLabel(
        QStringLiteral("从代码中只提取注释行并列表显示。※可用于不要注释的删除遗漏，注释规约的确认等。"), this);
    lblComment1->setWordWrap(true);
    layout->addWidget(lblComment1);

    FModel = new TCommentModel(this);
    // Hands over the address of the member, not a copy; rows refer to it by index, so FProgramList
    // must not be changed while the model has rows.
    FModel->SetPrograms(&FProgramList);
    grdComment = new QTableView(this);
    grdComment->setObjectName(QStringLiteral("grdComment"));
    grdComment->setModel(FModel);
    grdComment->setItemDelegateForColumn(3, new CommentDelegate(FModel, this));
    grdComment->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdComment->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdComment->setSelectionMode(QAbstractItemView::SingleSelection);
    grdComment->setWordWrap(false);
    grdComment->verticalHeader()->hide();
    // Rows of one height: the view never measures the rows it does not show.
    grdComment->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdComment->verticalHeader()->setDefaultSectionSize(grdComment->fontMetrics().height() + 4);
    grdComment->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grdComment->horizontalHeader()->setStretchLastSection(false);
    grdComment->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(grdComment, 1);

    popComment = new QMenu(this);
    mnuSource = popComment->addAction(QStringLiteral("显示代码(&V)"));
    mnuSource->setObjectName(QStringLiteral("mnuSource"));

    qrySource = CreateQuery();
    qrySource->FetchOptions.RowsetSize = 1000;

    connect(actRefresh, &QAction::triggered, this, [this] { Guarded([this] { Reload(); }); });
    connect(actOutput, &QAction::triggered, this, [this] { btnOutput->showMenu(); });
    connect(actExcel, &QAction::triggered, this, [this] { Guarded([this] { actExcelExecute(); }); });
    connect(actCopy, &QAction::triggered, this, [this] { Guarded([this] { actCopyExecute(); }); });
    // The form sits inside a sub-window; closing the form alone would leave that frame behind, so
    // the frame is closed when there is one.
    connect(actExit, &QAction::triggered, this, [this] { parentWidget() ? parentWidget()->close() : close(); });
    connect(mnuSource, &QAction::triggered, this, [this] { Guarded([this] { mnuSourceClick(); }); });
    connect(grdComment, &QAbstractItemView::doubleClicked, this, [this] { Guarded([this] { mnuSourceClick(); }); });
    connect(grdComment, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A right click makes the clicked row the current one, so the menu acts on it.
        const QModelIndex index = grdComment->indexAt(pos);
        if (index.isValid())
            grdComment->setCurrentIndex(index);
        popComment->popup(grdComment->viewport()->mapToGlobal(pos));
    });

    CreateTaskButton();
    ShowObjTypeIcon(88);
    resize(700, 450);
    // Preset so that the frame calculation below has a valid size even when LoadFormSettings finds
    // no stored key.
    FSavedSize = size();
    Loaded();
    // The sub-window's frame around the size the settings gave.
    if (QWidget* frame = parentWidget())
        frame->resize(frame->size() + FSavedSize - size());
    // A database error is shown and the window keeps the rows read so far; Esc ends it silently.
    Guarded([this] { Reload(); });
}

// Gives the text column what the other three leave: in a viewport of 700 with columns of 150, 100
// and 50 it gets 700 - 300 - 3 = 397. It never falls below 50, and the view scrolls instead.
void TfrmComment::FitTextColumn()
{
    QHeaderView* header = grdComment->horizontalHeader();
    const int others = header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2);
    header->resizeSection(3, std::max(50, grdComment->viewport()->width() - others - 3));
}

void TfrmComment::resizeEvent(QResizeEvent* e)
{
    TzqForm::resizeEvent(e);
    // The text width is worked out anew at each resize, so a width dragged by hand lasts until
    // then; the other columns keep theirs.
    FitTextColumn();
}

void TfrmComment::Reload()
{
    // Without its connection the window keeps the list it has, since this return comes before
    // Clear.
    TzqSession* owner = OwnerForm();
    if (!owner)
        return;
    ShowConnectionCaption(QStringLiteral("注释检查 - "));

    FModel->Clear();
    QHeaderView* header = grdComment->horizontalHeader();
    header->resizeSection(0, 150);
    header->resizeSection(1, 100);
    header->resizeSection(2, 50);
    FitTextColumn();

    TWaitCursor wait(Qt::BusyCursor);
    // Runs on every way out, also when a query throws halfway, so the query is closed and the
    // progress message removed. The inner catch is needed because an exception leaving the guard's
    // destructor would end the program.
    const auto restore = qScopeGuard([this] {
        try {
            qrySource->Close();
        } catch (...) {
        }
        if (frmMain)
            frmMain->SetDefMessage();
    });
    // Set once; the loop only binds new values. ORDER BY LINE is essential, because the comment
    // state is carried from one line to the next.
    qrySource->SetSQL(QStringLiteral(
        "SELECT LINE, TEXT FROM ALL_SOURCE WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE = :TYPE ORDER BY LINE"));
    const int total = int(FProgramList.size());
    // One wait for all programs: its worker thread serves every query.
    DbWait(owner->dbsMain, [&] {
        for (int p = 0; p < total; ++p) {
            // Checked between programs, so a program is listed completely or not at all, and the
            // rows appended before stay.
            if (EscPressed())
                break;
            if (frmMain)
                frmMain->SetLoopMessage(p + 1, total);
            const TCommentProgram& program = FProgramList[size_t(p)];
            const std::pair<const char*, QString> values[] = {
                {"OWNER", program.Owner}, {"NAME", program.Name}, {"TYPE", program.TypeText}};
            for (const auto& [param, value] : values) {
                // Both branches bind the same value; just the string type of the parameter depends
                // on the client's version.
                if (OciClientVersion < 900000000)
                    qrySource->ParamByName(QLatin1String(param))->SetAsString(value);
                else
                    qrySource->ParamByName(QLatin1String(param))->SetAsWideString(value);
            }
            std::vector<TCommentRow> rows;
            // Starts afresh for each program, so a block comment left open at the end of one
            // cannot colour the next.
            TCommentState state = csNone;
            qrySource->Open();
            const TField* line = qrySource->Fields(0);
            const TField* text = qrySource->Fields(1);
            for (; !qrySource->Eof(); qrySource->Next()) {
                QString s = text->AsString();
                // Removes one LF at most; a last line without one stays as it is.
                if (s.endsWith(QLatin1Char('\n')))
                    s.chop(1);
                const TCommentState start = state;
                state = NextLineState(state);
                // Called for lines that are not listed as well, since the scan carries the state
                // onward. In the row built here rows.empty() is evaluated before the insertion,
                // which makes First true for the first row alone.
                if (ScanCommentLine(s, state))
                    rows.push_back({p, line->AsInteger(), rows.empty(), start, std::move(s)});
            }
            qrySource->Close();
            if (rows.empty())
                rows.push_back({p, 0, true, csNone, QString()});
            // Appending per program lets the list grow during the run and keeps finished programs
            // if a later query fails.
            FModel->Append(std::move(rows));
        }
    });
}

int TfrmComment::CurrentRow() const
{
    const QModelIndex index = grdComment->currentIndex();
    return index.isValid() ? index.row() + 1 : 0;
}

// Counts from 1 like CurrentRow; a row outside the list gives an invalid index.
void TfrmComment::SetCurrentRow(int row)
{
    grdComment->setCurrentIndex(FModel->index(row - 1, 0));
}

void TfrmComment::mnuSourceClick()
{
    const int current = CurrentRow();
    TzqSession* owner = OwnerForm();
    if (current < 1 || !owner)
        return;
    const TCommentRow& row = FModel->Row(current - 1);
    // Copied, as is the line, because row refers into the model and a Reload while the window
    // opens would replace those rows.
    const TCommentProgram program = FProgramList[size_t(row.Program)];
    const int line = row.Line;
    QWidget* window = nullptr;
    try {
        // Serves as the search key for a window already open, so it must be put together exactly
        // as the object windows build their titles.
        const QString caption = ObjTypeName(program.TypeCode) + QStringLiteral(" - ") + program.Owner +
                                QLatin1Char('.') + program.Name + QStringLiteral(" @ ") +
                                owner->dbsMain.Params().Values(QStringLiteral("Database")) + owner->DisplaySuffix();
        const QList<QWidget*> children = frmMain->ChildWindows();
        // Searches from the end of the window list. Owner and title must both match, as two
        // connections to one database can give the same title.
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            if (auto* form = qobject_cast<TzqForm*>(*it); form && form->OwnerForm() == owner && form->windowTitle() == caption) {
                window = *it;
                frmMain->ShowChildWindow(window);
                break;
            }
        if (!window)
            window = OpenObject(owner, program.TypeCode, program.Owner, program.Name, omSource, false, 0);
    } catch (const std::exception&) {
        window = nullptr;
    }
    auto* editor = qobject_cast<TzqObjForm*>(window);
    if (!editor || line < 1 || !editor->txtSource)
        return;
    // The source page is brought to the front before the jump, so the line shown is visible to the
    // user.
    if (editor->pagObject && editor->tabSource && editor->pagObject->currentWidget() != editor->tabSource)
        editor->pagObject->setCurrentWidget(editor->tabSource);
    editor->txtSource->Jump(line);
}

void TfrmComment::actExcelExecute()
{
    WorkbookOutput(this, QStringLiteral("COMMENT"), QStringLiteral("已经输出到文件。"), [this](zq::TWorkbookWriter& book) {
        book.SetColumnWidth(3, 100);
        // RowCount includes the header, so r = 0 writes the titles and the data follows from r =
        // 1.
        const int rows = FModel->RowCount();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 4; ++c) {
                const QString text = FModel->Cell(c, r);
                // The line number goes through the value writer and its title through the text
                // writer; empty cells, such as repeated names, are not written.
                if (c == 2 && r > 0)
                    WriteExcelValue(book, r, c, text);
                else if (!text.isEmpty())
                    book.WriteText(r, c, ExcelCell(text));
            }
    });
}

void TfrmComment::actCopyExecute()
{
    bool comma = false;
    // Cancelling the question leaves the clipboard untouched.
    if (!AskPasteSeparator(QStringLiteral("用逗号区分开(未被核对时，用横线区分开）"), comma))
        return;
    const QString sep = comma ? QStringLiteral(",") : QStringLiteral("\t");
    // The model's first row is the header.
    LinesToClipboard(
        FModel->RowCount() - 1,
        [&](int i) {
            QString line;
            for (int c = 0; c < 4; ++c) {
                if (c > 0)
                    line += sep;
                line += ExcelCell(FModel->Cell(c, i + 1));
            }
            return line + QStringLiteral("\r\n");
        },
        QStringLiteral("已经输出到剪贴板。"));
}

void TfrmComment::LoadFormSettings()
{
    TzqRegistry reg;
    // Opened without creating it; when the key is missing the size set by the constructor stands.
    // A single missing value falls back to the current width or height.
    if (!reg.OpenKey(kSettingsKey, false))
        return;
    FSavedSize = QSize(reg.GetInteger(QStringLiteral("Width"), width()), reg.GetInteger(QStringLiteral("Height"), height()));
    resize(FSavedSize);
}

void TfrmComment::SaveFormSettings()
{
    const QWidget* frame = parentWidget();
    // A maximized or minimized size is not stored, so the last normal size survives for the next
    // opening.
    if (frame && (frame->isMaximized() || frame->isMinimized()))
        return;
    TzqRegistry reg;
    if (!reg.OpenKey(kSettingsKey, true))
        return;
    // The form's own size without the sub-window's frame, matching the constructor, which adds the
    // frame's share again.
    reg.WriteInteger(QStringLiteral("Width"), width());
    reg.WriteInteger(QStringLiteral("Height"), height());
}

#include "moc_fcomment.cpp"
