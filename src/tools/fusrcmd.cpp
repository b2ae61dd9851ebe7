/*
 * Edits user commands kept one per .cmd file: the list chooses a file, the fields beside and below
 * it hold its content, and saving writes the form back. LoadUserCommand fills the form from the
 * current row; SaveUserCommand checks it, writes it and lets FillList rebuild the list. FBIndex is
 * the row whose content the form holds, FModified tells of unsaved edits, and FFilling mutes the
 * list's selection signal while code moves the row. The toolbar actions that change something and
 * the list clicks run inside Guarded, so a step that fails by an exception leaves the window open.
 */
#include "tools/fusrcmd.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqdoc.h"
#include "app/zqhhelp.h"
#include "app/zqmainframe.h"
#include "controls/zqmemo.h"
#include "controls/zqstdctl.h"
#include "core/zqeditopt.h"
#include "core/zqsub.h"
#include "tools/zqcmddoc.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

namespace {

constexpr int kSeqRole = Qt::UserRole;
// Kept on the list item so that SaveUserCommand can look for a shortcut clash without reading the
// command files again.
constexpr int kShortCutRole = Qt::UserRole + 1;

} // namespace

TzqHotKeyEdit::TzqHotKeyEdit(QWidget* parent) : QKeySequenceEdit(parent) {}

int TzqHotKeyEdit::Code() const
{
    return ShortCutToCode(keySequence());
}

// Returns early when the shortcut is the one already shown, so Changed is raised, and the form
// marked as modified, by a real difference alone.
void TzqHotKeyEdit::SetCode(int code)
{
    const QKeySequence key = ShortCutFromCode(code);
    if (key == keySequence())
        return;
    setKeySequence(key);
    emit Changed();
}

// Makes one key press a complete shortcut. For Ctrl+Shift+K the presses of Ctrl and Shift are
// ignored by themselves; K then arrives with both modifiers held and is stored at once.
void TzqHotKeyEdit::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta || key == 0 ||
        key == Qt::Key_unknown)
        return;
    // The mask drops the Meta and keypad flags, so a digit of the number pad gives the same
    // shortcut as that digit in the main row.
    const Qt::KeyboardModifiers held = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // These keys clear the field when pressed alone. With a modifier they are ordinary keys:
    // Ctrl+Delete goes on to the conversion below.
    if (!held && (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Space)) {
        SetCode(0);
        return;
    }
    if (!held && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
        QKeySequenceEdit::keyPressEvent(e);
        return;
    }
    const int code = ShortCutToCode(QKeySequence(QKeyCombination(held, Qt::Key(key))));
    // 0 means that the key has no number in the command files; the field then keeps its earlier
    // shortcut instead of losing it.
    if (code != 0)
        SetCode(code);
}

void TzqHotKeyEdit::keyReleaseEvent(QKeyEvent*)
{
    // The base class would start waiting for a second key of a sequence.
}

// Connects the change signals after the controls are set up, so building the window does not count
// as an edit. The list stays empty until ListUserCommands runs.
TfrmUserCommand::TfrmUserCommand(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUserCommand"));
    setWindowTitle(QStringLiteral("用户定义命令"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint);
    SetHelpContext(this, 50400);
    resize(640, 560);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    tolCmd = new QToolBar(this);
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto action = [this](const char* name, const QString& caption, const QString& hint) {
        QAction* a = tolCmd->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint);
        a->setStatusTip(hint);
        return a;
    };
    actSave = action("actSave", QStringLiteral("保存(&S)"), QStringLiteral("现在的设置内容覆盖到选择中的命令里。"));
    actAdd = action("actAdd", QStringLiteral("追加(&A)"), QStringLiteral("新追加现在的设置内容。"));
    actDelete = action("actDelete", QStringLiteral("删除(&D)"), QStringLiteral("删除选择中的命令。"));
    actRefresh = action("actRefresh", QStringLiteral("返回(&R)"), QStringLiteral("显示中的信息还原到更改前的状态。"));
    actExit = action("actExit", QStringLiteral("退出(&X)"), QStringLiteral("关闭当前画面。"));
    for (QAction* a : tolCmd->actions())
        if (QWidget* button = tolCmd->widgetForAction(a))
            button->setMinimumWidth(78);
    layout->addWidget(tolCmd);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(splitter, 1);
    auto* upper = new QWidget(splitter);
    auto* top = new QHBoxLayout(upper);
    top->setContentsMargins(0, 0, 0, 0);
    lstCommand = new QListWidget(upper);
    lstCommand->setObjectName(QStringLiteral("lstCommand"));
    top->addWidget(lstCommand, 1);

    auto* fields = new QGridLayout;
    txtName = new TzqStrEdit(upper);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->SetCharCase(ecUpperCase);
    txtSeq = new TzqNumEdit(upper);
    txtSeq->setObjectName(QStringLiteral("txtSeq"));
    txtSeq->SetAllowMinus(true);
    hotCommand = new TzqHotKeyEdit(upper);
    hotCommand->setObjectName(QStringLiteral("hotCommand"));
    const auto label = [upper](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, upper);
        l->setBuddy(buddy);
        return l;
    };
    fields->addWidget(label(QStringLiteral("名　称"), txtName), 0, 0);
    fields->addWidget(txtName, 0, 1);
    fields->addWidget(label(QStringLiteral("命令编号"), txtSeq), 1, 0);
    fields->addWidget(txtSeq, 1, 1);
    fields->addWidget(label(QStringLiteral("快捷键"), hotCommand), 2, 0);
    fields->addWidget(hotCommand, 2, 1);
    chkDialog = new QCheckBox(QStringLiteral("在执行时显示确认画面"), upper);
    chkSQLWindow = new QCheckBox(QStringLiteral("SQL使用执行画面"), upper);
    chkError = new QCheckBox(QStringLiteral("忽略错误"), upper);
    chkDialog->setObjectName(QStringLiteral("chkDialog"));
    chkSQLWindow->setObjectName(QStringLiteral("chkSQLWindow"));
    chkError->setObjectName(QStringLiteral("chkError"));
    fields->addWidget(chkDialog, 3, 0, 1, 2);
    fields->addWidget(chkSQLWindow, 4, 0, 1, 2);
    fields->addWidget(chkError, 5, 0, 1, 2);
    // This label has no buddy on purpose: with one, QLabel would take each & as a mnemonic mark
    // and the variable names would lose it on screen.
    auto* variables = new QLabel(QStringLiteral("【 可用的置换变量 】\n"
                                                "&0 或 &NAME : 对象名\n"
                                                "&1 或 &OWNER : SCHEMA\n"
                                                "&2 或 &TYPE : 对象类型\n"
                                                "&3 ～ : 详细信息\n"
                                                "※数值是对象列表中详细信息的序号。"),
                                 upper);
    variables->setTextFormat(Qt::PlainText);
    fields->addWidget(variables, 6, 0, 1, 2);
    // Row 7 is empty and takes the spare height, which keeps the fields together at the top.
    fields->setRowStretch(7, 1);
    top->addLayout(fields, 1);

    txtSQL = new TzqMemo(splitter);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    splitter->setStretchFactor(1, 1);

    connect(txtName, &QLineEdit::textChanged, this, &TfrmUserCommand::OnChange);
    connect(txtSeq, &QLineEdit::textChanged, this, &TfrmUserCommand::OnChange);
    connect(hotCommand, &TzqHotKeyEdit::Changed, this, &TfrmUserCommand::OnChange);
    connect(txtSQL, &QsciScintilla::textChanged, this, &TfrmUserCommand::OnChange);
    // clicked comes from the user alone, not from setChecked, so LoadUserCommand can set the boxes
    // without raising OnChange.
    for (QCheckBox* c : {chkDialog, chkSQLWindow, chkError})
        connect(c, &QCheckBox::clicked, this, &TfrmUserCommand::OnChange);
    // Rebuilding the list moves the current row several times. Without the FFilling test each move
    // would load a command or ask about unsaved changes.
    connect(lstCommand, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!FFilling)
            Guarded([&] { lstCommandClick(row); });
    });
    connect(actSave, &QAction::triggered, this, [this] { Guarded([this] { SaveUserCommand(); }); });
    connect(actAdd, &QAction::triggered, this, [this] { Guarded([this] { actAddExecute(); }); });
    connect(actDelete, &QAction::triggered, this, [this] { Guarded([this] { actDeleteExecute(); }); });
    connect(actRefresh, &QAction::triggered, this, [this] { Guarded([this] { actRefreshExecute(); }); });
    // Esc and the close button of a QDialog also end in reject, so every one of these ways out
    // asks about unsaved changes.
    connect(actExit, &QAction::triggered, this, &TfrmUserCommand::reject);
    UpdateActions();
}

// The guard is declared after the dialog and therefore runs before the dialog is destroyed. It
// also runs when an exception leaves this method.
void TfrmUserCommand::ShowWindow()
{
    std::unique_ptr<TfrmUserCommand> w(new TfrmUserCommand(frmMain));
    const auto menus = qScopeGuard([] {
        if (frmMain)
            frmMain->SetCommandList();
    });
    ApplyControlFont(w->txtSQL);
    // A first command that cannot be read is reported; the others stay reachable.
    Guarded([&] { w->ListUserCommands(); });
    ExecDialog(w.get());
}

// Also runs when LoadUserCommand fills the text fields, which is why that method resets FModified
// at its end.
void TfrmUserCommand::OnChange()
{
    FModified = true;
    UpdateActions();
}

// actSave overwrites the selected command, so it goes off once the name differs from the one
// recorded by txtName->Save(). With COPY1 loaded, an edit of the SQL enables both actSave and
// actAdd; changing the name to COPY2 leaves actAdd.
void TfrmUserCommand::UpdateActions()
{
    const bool selected = lstCommand->currentRow() >= 0;
    actSave->setEnabled(selected && FModified && !txtName->IsChanged());
    actAdd->setEnabled(FModified);
    actDelete->setEnabled(selected);
    actRefresh->setEnabled(FModified);
}

// Moves the selection without running lstCommandClick, and does not touch the form: the caller
// selects the row the form already holds or loads the new one afterwards. FFilling ends as false,
// so it must not be called while a rebuild still needs it.
void TfrmUserCommand::SelectRow(int row)
{
    FFilling = true;
    lstCommand->setCurrentRow(row);
    FFilling = false;
}

// Leaves the form alone. ListUserCommands loads it afterwards, while SaveUserCommand keeps what is
// on screen and just takes over the new row as FBIndex.
void TfrmUserCommand::FillList(const QString& name)
{
    FFilling = true;
    lstCommand->setUpdatesEnabled(false);
    lstCommand->clear();
    int select = -1;
    for (const TUserCommandItem& c : ReadUserCommandList(UserCommandFolder())) {
        auto* item = new QListWidgetItem(c.Name, lstCommand);
        item->setData(kSeqRole, c.Seq);
        item->setData(kShortCutRole, c.ShortCut);
        if (select < 0 && !name.isEmpty() && c.Name.compare(name, Qt::CaseInsensitive) == 0)
            select = lstCommand->count() - 1;
    }
    // Row 0 stands in when no entry has the name; an empty list gets -1, which UpdateActions reads
    // as nothing selected.
    lstCommand->setCurrentRow(select >= 0 ? select : lstCommand->count() > 0 ? 0 : -1);
    lstCommand->setUpdatesEnabled(true);
    FFilling = false;
}

void TfrmUserCommand::ListUserCommands()
{
    FillList(QString());
    LoadUserCommand();
}

// FBIndex is set before the file is read, so after a failed read the form still belongs to the row
// that is highlighted.
void TfrmUserCommand::LoadUserCommand()
{
    FBIndex = lstCommand->currentRow();
    txtName->clear();
    txtSeq->clear();
    for (QCheckBox* c : {chkDialog, chkSQLWindow, chkError})
        c->setChecked(false);
    txtSQL->clear();
    // Empty fields hold nothing to save, also when the file below cannot be read.
    FModified = false;
    UpdateActions();
    if (QListWidgetItem* item = lstCommand->currentItem()) {
        TUserCommandDoc c;
        bool found = false;
        try {
            found = ReadUserCommandDoc(UserCommandFolder() + item->text() + QStringLiteral(".cmd"), c);
        } catch (const EZQDocFormat&) {
            MsgBox(QStringLiteral("不能识别指定文件的格式。"), MB_ICONERROR);
            Abort();
        }
        if (found) {
            txtName->setText(item->text());
            // An order number of 0 is shown as an empty field.
            txtSeq->setText(c.Seq == 0 ? QString() : QString::number(c.Seq));
            hotCommand->SetCode(c.ShortCut);
            chkDialog->setChecked(c.Dialog);
            chkSQLWindow->setChecked(c.SQLWindow);
            chkError->setChecked(c.Error);
            txtSQL->setText(c.SQL);
            // Comes after setText, so that undo cannot bring back the text that stood in the
            // editor before this command.
            txtSQL->ClearUndo();
            txtSQL->SetRowCol(0, 0);
        }
    }
    // Records the loaded name as the one IsChanged compares with; actSave depends on it.
    txtName->Save();
    // The assignments above raised FModified through the change signals, so this reset has to
    // follow the last of them.
    FModified = false;
    UpdateActions();
}

// The name alone decides which file is written: an unchanged name overwrites its file, a new name
// creates another and the earlier file stays. The checks come before any writing, so a refused
// form leaves the folder as it was.
void TfrmUserCommand::SaveUserCommand()
{
    const QString name = txtName->text();
    if (name.trimmed().isEmpty())
        RefuseInput(txtName, QStringLiteral("请输入名称。"));
    // The name becomes a file name: it may name no other folder and no hidden file.
    if (!IsDocumentName(name))
        RefuseInput(txtName, QStringLiteral("请输入不含 / \\ : * ? \" < > | 且不以 . 开头的名称。"));
    if (txtSQL->text().trimmed().isEmpty())
        RefuseInput(txtSQL, QStringLiteral("请输入SQL语句。"));
    // Case is ignored because Copy and COPY are one file on a file system that ignores case. The
    // loaded row is skipped, or no command could be saved under its own name.
    for (int i = 0; i < lstCommand->count(); ++i)
        if (i != FBIndex && lstCommand->item(i)->text().compare(name, Qt::CaseInsensitive) == 0)
            RefuseInput(txtName, QStringLiteral("同名指令已存在。"));
    // A command without a shortcut (0) cannot clash and skips the search.
    const int code = hotCommand->Code();
    if (code != 0) {
        bool taken = false;
        const QKeySequence key = ShortCutFromCode(code);
        if (frmMain)
            for (const QAction* a : frmMain->Actions())
                taken = taken || a->shortcut() == key;
        // The entry with the name being saved is left out, since its own old shortcut is about to
        // be replaced.
        for (int i = 0; i < lstCommand->count(); ++i)
            taken = taken || (lstCommand->item(i)->text().compare(name, Qt::CaseInsensitive) != 0 &&
                              lstCommand->item(i)->data(kShortCutRole).value<QKeySequence>() == key);
        if (taken)
            RefuseInput(hotCommand, QStringLiteral("相同的快捷键已经存在。"));
    }

    TUserCommandDoc c;
    c.Seq = txtSeq->ValueInt();
    c.Name = name;
    c.ShortCut = code;
    c.Dialog = chkDialog->isChecked();
    c.SQLWindow = chkSQLWindow->isChecked();
    c.Error = chkError->isChecked();
    c.SQL = txtSQL->text();
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(UserCommandFolder()))
        throw EzqError(QStringLiteral("无法创建文件夹“%1”。").arg(QDir::toNativeSeparators(UserCommandFolder())));
    UserCommandDocument(c).Save(UserCommandFolder() + name + QStringLiteral(".cmd"));

    FillList(name);
    // A changed order number or a new name can put the entry on another row. FBIndex must follow,
    // or the next click would be compared with the wrong row.
    FBIndex = lstCommand->currentRow();
    txtName->Save();
    FModified = false;
    UpdateActions();
    if (frmMain)
        frmMain->SetCommandList();
}

// Asks first when there are unsaved edits: Cancel puts the selection back, No falls through to
// LoadUserCommand and drops the edits, Yes saves before it moves on.
void TfrmUserCommand::lstCommandClick(int row)
{
    if (row == FBIndex)
        return;
    if (FModified) {
        const int answer = MsgBox(QStringLiteral("当前信息已被更改，需要重新登录吗？"), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) {
            SelectRow(FBIndex);
            return;
        }
        if (answer == IDYES) {
            // The text is kept instead of the item, because saving rebuilds the list and deletes
            // its items.
            const QString clicked = lstCommand->item(row) ? lstCommand->item(row)->text() : QString();
            try {
                // The selection returns to the edited command before the save, so a refused save
                // leaves form and highlighted row in agreement.
                SelectRow(FBIndex);
                SaveUserCommand();
            } catch (...) {
                UpdateActions();
                throw;
            }
            // The list was rebuilt: the clicked entry may have moved.
            const QList<QListWidgetItem*> found = lstCommand->findItems(clicked, Qt::MatchFixedString | Qt::MatchCaseSensitive);
            // With A, C and D listed, A loaded and D clicked (row 2), saving the form as a new
            // command B listed before D moves D to row 3. If D is gone from the folder, the saved
            // command stays selected.
            SelectRow(found.isEmpty() ? FBIndex : lstCommand->row(found.first()));
        }
    }
    LoadUserCommand();
}

void TfrmUserCommand::actAddExecute()
{
    SaveUserCommand();
}

void TfrmUserCommand::actDeleteExecute()
{
    QListWidgetItem* item = lstCommand->currentItem();
    if (!item)
        return;
    if (MsgBox(QStringLiteral("删除被选中的指令吗？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    const QString path = UserCommandFolder() + item->text() + QStringLiteral(".cmd");
    // A file that is already gone counts as deleted; just a file that exists and resists removal
    // is an error.
    if (QFile::exists(path) && !QFile::remove(path))
        throw EzqError(QStringLiteral("无法删除文件“%1”。").arg(QDir::toNativeSeparators(path)));
    // Set up once the file is gone, so a cancelled or failed delete leaves the menus alone, while
    // an unreadable next command in ListUserCommands cannot keep them from being updated.
    const auto menus = qScopeGuard([] {
        if (frmMain)
            frmMain->SetCommandList();
    });
    ListUserCommands();
}

void TfrmUserCommand::actRefreshExecute()
{
    if (MsgBox(QStringLiteral("取消所有的变更吗？"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
        LoadUserCommand();
}

// On Yes a refused save leaves by an exception, so true is returned just when the save went
// through.
bool TfrmUserCommand::FormCloseQuery()
{
    if (!FModified)
        return true;
    const int answer = MsgBox(QStringLiteral("当前信息已被更改，需要重新登录吗？"), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES)
        SaveUserCommand();
    return true;
}

void TfrmUserCommand::reject()
{
    // Stays false when FormCloseQuery ends by an exception, which keeps the window open with the
    // edits in it.
    bool close = false;
    Guarded([&] { close = FormCloseQuery(); });
    if (close)
        QDialog::reject();
}

#include "moc_fusrcmd.cpp"
