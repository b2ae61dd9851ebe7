/*
 * Shows the stored SQL entries, lets the user arrange them and returns the index of the chosen
 * one. Row i of lstSQL stands for SQLLogList[i], and each move or deletion has to change both in
 * step, because preview, search and result go by the row number. Those changes reach SQLLogList at
 * once, so leaving the dialog without a choice does not take them back. The text of an entry is
 * read from its log each time it is needed.
 */
#include "sql/fsqllog.h"

#include "app/zqmainframe.h"
#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqforms.h"
#include "controls/zqmemo.h"
#include "core/zqdatetime.h"
#include "core/zqreg.h"
#include "core/zqsqllog.h"
#include "core/zqsub.h"
#include "app/zqsession.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSQLLogKey = kRegRoot + QStringLiteral("\\GUI\\SQLLOG");
// The item role that keeps the result of the last search; Marked reads it back.
constexpr int kMarked = Qt::UserRole + 1;

} // namespace

TfrmSQLLog::TfrmSQLLog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSQLLog"));
    setWindowTitle(QStringLiteral("SQL 列表"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    const QList<QIcon>& images = frmMain->imgMain;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tolCmd = new QToolBar(this);
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnSelect = tolCmd->addAction(images.value(28), QStringLiteral("选择(&S)"));
    btnExit = tolCmd->addAction(images.value(42), QStringLiteral("退出(&X)"));
    auto* inner = new QToolBar(this);
    btnUp = inner->addAction(QStringLiteral("向上移动"));
    btnDown = inner->addAction(QStringLiteral("向下移动"));
    btnDel = inner->addAction(QStringLiteral("删除"));
    inner->addSeparator();
    btnFind = inner->addAction(QStringLiteral("查找"));
    tolCmd->addWidget(inner);
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    // Typed in upper case: the search compares with the upper-cased entries.
    connect(txtFind, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text != text.toUpper()) {
            // setText moves the caret to the end, which would disturb typing in the middle of the
            // text, so its place is put back. setText does not emit textEdited, so the handler
            // does not call itself.
            const int caret = txtFind->cursorPosition();
            txtFind->setText(text.toUpper());
            txtFind->setCursorPosition(caret);
        }
    });
    tolCmd->addWidget(txtFind);
    layout->addWidget(tolCmd);
    auto* split = new QSplitter(Qt::Vertical, this);
    lstSQL = new QListWidget(split);
    lstSQL->setObjectName(QStringLiteral("lstSQL"));
    lstSQL->setSelectionMode(QAbstractItemView::ExtendedSelection);
    txtSQL = new TzqMemo(split);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    txtSQL->setReadOnly(true);
    layout->addWidget(split, 1);
    ApplyControlFont(txtSQL);

    connect(btnSelect, &QAction::triggered, this, [this] { btnSelectClick(); });
    connect(btnExit, &QAction::triggered, this, [this] { reject(); });
    connect(btnUp, &QAction::triggered, this, GuardedSlot([this] { MoveRow(-1); }));
    connect(btnDown, &QAction::triggered, this, GuardedSlot([this] { MoveRow(1); }));
    connect(btnDel, &QAction::triggered, this, [this] { btnDelClick(); });
    connect(btnFind, &QAction::triggered, this, [this] { btnFindClick(); });
    connect(txtFind, &QLineEdit::returnPressed, this, [this] { btnFindClick(); });
    // A click on the row that is already current does not change the current row, so both signals
    // are needed to read its text again.
    connect(lstSQL, &QListWidget::itemClicked, this, [this] { Preview(); });
    connect(lstSQL, &QListWidget::currentRowChanged, this, [this] { Preview(); });
    connect(lstSQL, &QListWidget::itemDoubleClicked, this, [this] { btnSelectClick(); });
    lstSQL->installEventFilter(this);

    for (const QString& name : SQLLogList) {
        const QString file = SQLLogFile(name);
        const QStringList lines = ReadSQLLog(name);
        QString row;
        // An entry whose file is missing or empty still gets a row, a blank one, so that rows and
        // SQLLogList stay lined up. Otherwise the row shows the file's time and at most the first
        // five lines: of an entry of eight lines, the last three are left out.
        if (QFileInfo::exists(file) && !lines.isEmpty())
            row = DateTimeToStr(QFileInfo(file).lastModified()) + QStringLiteral("    ") + lines.mid(0, 5).join(u' ');
        lstSQL->addItem(row);
    }
    resize(640, 480);
}

int TfrmSQLLog::ShowWindow(TzqForm* AOwner)
{
    // Works without an owner too; the dialog then has no parent and keeps its own icon.
    TfrmSQLLog dialog(AOwner ? AOwner->window() : nullptr);
    if (AOwner)
        dialog.setWindowIcon(AOwner->windowIcon());
    {
        TzqRegistry reg;
        if (reg.OpenKey(kSQLLogKey, false))
            dialog.resize(reg.GetInteger(QStringLiteral("Width"), dialog.width()),
                          reg.GetInteger(QStringLiteral("Height"), dialog.height()));
    }
    // findChildren also goes into the inner tool bar, so its buttons get the same least width.
    for (QToolButton* b : dialog.tolCmd->findChildren<QToolButton*>())
        b->setMinimumWidth(78);
    ExecDialog(&dialog);
    {
        TzqRegistry reg;
        // The size of a maximized or minimized window is not stored, so the last normal size stays
        // for the next time.
        if (reg.OpenKey(kSQLLogKey, true) && !dialog.isMaximized() && !dialog.isMinimized()) {
            reg.WriteInteger(QStringLiteral("Width"), dialog.width());
            reg.WriteInteger(QStringLiteral("Height"), dialog.height());
        }
    }
    // Only btnSelectClick sets the flag, so closing in another way gives -1, which callers must
    // not use as an index.
    if (!dialog.FIsSelect)
        return -1;
    const QList<QListWidgetItem*> selected = dialog.lstSQL->selectedItems();
    // With nothing selected the current row is the answer; btnSelectClick has made sure that one
    // of the two exists. With several rows selected, one of them is returned.
    if (selected.isEmpty())
        return dialog.lstSQL->currentRow();
    return dialog.lstSQL->row(selected.first());
}

void TfrmSQLLog::Preview()
{
    const int row = lstSQL->currentRow();
    // No current row, or one beyond SQLLogList, gives an empty preview.
    const QStringList lines = row >= 0 && row < SQLLogList.size() ? ReadSQLLog(SQLLogList[row]) : QStringList();
    txtSQL->setText(lines.join(u'\n'));
    // Loading the text is not an edit, so it must not be left as a step to undo.
    txtSQL->ClearUndo();
    txtSQL->SetRowCol(0, 0);
}

void TfrmSQLLog::btnSelectClick()
{
    if (lstSQL->selectedItems().isEmpty() && lstSQL->currentRow() < 0)
        return;
    FIsSelect = true;
    accept();
}

void TfrmSQLLog::btnDelClick()
{
    // Goes from the last row up, because a removal shifts the rows behind it. With rows 1 and 3
    // selected, removing 3 first leaves row 1 in its place.
    for (int i = lstSQL->count() - 1; i >= 0; --i)
        if (lstSQL->item(i)->isSelected()) {
            // takeItem passes the item to the caller, so it is deleted here.
            delete lstSQL->takeItem(i);
            if (i < SQLLogList.size())
                SQLLogList.removeAt(i);
        }
}

void TfrmSQLLog::MoveRow(int step)
{
    const QList<QListWidgetItem*> selected = lstSQL->selectedItems();
    if (selected.size() > 1) {
        MsgBox(QStringLiteral("不能同时移动多行。请选择1行。"), MB_ICONWARNING);
        return;
    }
    if (selected.isEmpty())
        return;
    const int from = lstSQL->row(selected.first());
    const int to = from + step;
    // The first row does not go up nor the last one down, and the target must exist in SQLLogList
    // as well before the two entries are swapped.
    if (to < 0 || to >= lstSQL->count() || to >= SQLLogList.size())
        return;
    // The entries are swapped first, since the row changes below set off Preview, which reads
    // SQLLogList. For neighbours, taking an item out and putting it back gives the same order as
    // the swap: from 2 to 3, the old row 3 moves up to 2 and the item goes in behind it.
    SQLLogList.swapItemsAt(from, to);
    QListWidgetItem* item = lstSQL->takeItem(from);
    lstSQL->insertItem(to, item);
    lstSQL->clearSelection();
    lstSQL->setCurrentRow(to);
    item->setSelected(true);
}

void TfrmSQLLog::btnFindClick()
{
    // Both sides are in upper case, so the search ignores case. Blank input ends here and leaves
    // the marks of the last search.
    const QString find = TrimBlanks(txtFind->text()).toUpper();
    if (find.isEmpty())
        return;
    TWaitCursor wait;
    for (int i = 0; i < lstSQL->count() && i < SQLLogList.size(); ++i) {
        bool readable = false;
        const QStringList lines = ReadSQLLog(SQLLogList[i], &readable);
        if (!readable)
            continue; // an unreadable entry keeps its mark
        // The lines are joined with a line feed, so a text that runs across the end of a line is
        // not found.
        const bool hit = lines.join(u'\n').toUpper().contains(find);
        QListWidgetItem* item = lstSQL->item(i);
        // Written for misses too, which removes the mark and the colour of an earlier search.
        item->setData(kMarked, hit);
        item->setForeground(hit ? QBrush(Qt::blue) : QBrush());
    }
}

bool TfrmSQLLog::Marked(int i) const
{
    const QListWidgetItem* item = lstSQL->item(i);
    // item() gives null outside the list, and a row not yet searched has no data; both count as
    // not marked.
    return item && item->data(kMarked).toBool();
}

bool TfrmSQLLog::eventFilter(QObject* watched, QEvent* e)
{
    // Handles the keys before the list and reports them as done, so that Enter chooses the row and
    // is not dealt with a second time by the dialog.
    if (watched == lstSQL && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnSelectClick();
            return true;
        }
        if (key == Qt::Key_Delete) {
            btnDelClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

#include "moc_fsqllog.cpp"
