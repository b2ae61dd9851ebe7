// The Edit menu and the code editors' pop-up menu: clipboard, undo and select-all for whatever
// control has the focus, and find, replace, jump, SQL format, comments, case, indentation, macros
// and the opening of a named object's definition for a focused code editor.

#include "main/fmain.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqfinddlg.h"
#include "controls/zqeditcmd.h"
#include "controls/zqmemo.h"
#include "core/zqclient.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "objects/fobject.h"
#include "app/zqdispatch.h"
#include "sqltext/zqformat.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QToolBar>

// Makes the editing commands, sends them to whatever has the focus and keeps their state in step
// with it. One table fills both the Edit menu and the editors' pop-up, after which each name gets
// a handler that looks up the focused widget when it runs. Plain edits go through the
// TEditCommands that EditCommandsOf gives for a widget, while code-only work needs a TEditor or
// TzqMemo. UpdateEditActions switches the actions on and off. The find and replace dialogs keep
// the widget they were opened for, because they hold the focus themselves while in use.
void TfrmMain::CreateEditActions()
{
    // A row with a null name is a separator in both menus. The texts are UTF-8 and become QStrings
    // when the action is made.
    struct Def {
        const char* name;
        const char* caption;
        const char* hint;
        int image;
        QKeySequence shortcut;
    };
    const Def defs[] = {
        {"actEditUndo", "撤销(&U)", "撤销|撤销上一次的操作。", 19, QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"actEditRedo", "重做(&R)", "重做|重做撤销了的操作。", -1, QKeySequence(Qt::CTRL | Qt::Key_Y)},
        {nullptr, nullptr, nullptr, -1, {}},
        {"actEditCut", "剪切(&T)", "剪切|剪切选择的内容，放到剪贴板上。", 20, QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"actEditCopy", "拷贝(&C)", "拷贝|把选择的内容拷贝到剪贴板上。", 21, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"actEditPaste", "粘贴(&P)", "粘贴|粘贴剪贴板的内容。", 22, QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"actEditDelete", "删除(&D)", "删除|删除选择的内容。", -1, {}},
        {"actEditSelectAll", "全选(&L)", "全选|选择全部。", -1, QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"actEditSelectMode", "矩形选择模式(&B)", "矩形选择模式|切换矩形选择模式。", -1, {}},
        {nullptr, nullptr, nullptr, -1, {}},
        {"actEditFind", "查找(&F)", "查找|查找字符串。", 23, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"actEditFindNext", "查找下一个(&S)", "查找下一个|查找下一个字符串。", -1, QKeySequence(Qt::Key_F3)},
        {"actEditFindPrev", "查找上一个(&P)", "查找上一个|查找上一个字符串。", -1, QKeySequence(Qt::SHIFT | Qt::Key_F3)},
        {"actEditReplace", "置换(&E)...", "置换|置换字符串。", -1, QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"actEditJump", "行跳转(&J)...", "行跳转|跳转到指定行。", -1, QKeySequence(Qt::CTRL | Qt::Key_G)},
        {nullptr, nullptr, nullptr, -1, {}},
        {"actEditFormat", "SQL整形(&O)", "SQL整形|整理SQL的格式。", -1, {}},
        {"actEditComment", "插入/删除注释", "插入/删除注释|在选择的行插入或删除注释。", -1, QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {nullptr, nullptr, nullptr, -1, {}},
        {"actEditUpperCase", "变成大写字母", "变成大写字母|把选择的字符串变成大写字母。", -1, {}},
        {"actEditLowerCase", "变成小写字母", "变成小写字母|把选择的字符串变成小写字母。", -1, {}},
        {nullptr, nullptr, nullptr, -1, {}},
        {"actEditIndentF", "进缩", "进缩|把选择的行向右缩进。", -1, {}},
        {"actEditIndentR", "退缩", "退缩|把选择的行向左缩进。", -1, {}},
        {nullptr, nullptr, nullptr, -1, {}},
        {"actEditMacroSave", "开始宏记录", "开始宏记录|开始键盘宏记录。", -1, {}},
        {"actEditMacroExec", "宏执行", "宏执行|执行记录的键盘宏。", -1, {}},
        {nullptr, nullptr, nullptr, -1, {}},
        {"actEditOpen", "定义信息", "定义信息|打开选择的对象的定义信息。", -1, {}},
    };
    mnuEdit = new QMenu(QStringLiteral("编辑(&E)"), menuBar());
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEdit->menuAction()->setObjectName(QStringLiteral("mnuEdit"));
    // Made here and filled below; CreateMenus adds the view actions to it afterwards, finding its
    // table row by this object name.
    popEditor = new QMenu(this);
    popEditor->setObjectName(QStringLiteral("popEditor"));
    for (const Def& d : defs) {
        if (!d.name) {
            mnuEdit->addSeparator();
            popEditor->addSeparator();
            continue;
        }
        QAction* a = NewAction(d.name, QString::fromUtf8(d.caption), QString::fromUtf8(d.hint), d.image, d.shortcut);
        // The Edit menu's macro item and the pop-up's definition item carry keys of their own.
        if (a->objectName() == QLatin1String("actEditMacroExec")) {
            auto* item = new QAction(a->text(), mnuEdit);
            item->setObjectName(QStringLiteral("mnuEditMacroExec"));
            item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
            item->setEnabled(false);
            connect(item, &QAction::triggered, a, &QAction::trigger);
            connect(a, &QAction::enabledChanged, item, &QAction::setEnabled);
            // The changed signal also comes for other properties; copying the text each time keeps
            // a renamed action and its menu item alike.
            connect(a, &QAction::changed, item, [a, item] { item->setText(a->text()); });
            mnuEdit->addAction(item);
            popEditor->addAction(a);
            addAction(a); // a key the user gives it works in the whole window

        } else if (a->objectName() == QLatin1String("actEditOpen")) {
            auto* item = new QAction(a->text(), popEditor);
            item->setObjectName(QStringLiteral("mnuPopEditOpen"));
            item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
            // Live only in the code editor that has the focus, as a pop-up menu's key is.
            item->setShortcutContext(Qt::WidgetShortcut);
            item->setEnabled(false);
            connect(item, &QAction::triggered, a, &QAction::trigger);
            connect(a, &QAction::enabledChanged, item, &QAction::setEnabled);
            mnuEdit->addAction(a);
            popEditor->addAction(item);
        } else {
            mnuEdit->addAction(a);
            popEditor->addAction(a);
        }
    }
    menuBar()->addMenu(mnuEdit);
    // Brings the states up to date just before a menu opens, so it does not show what the last
    // timer pass left.
    connect(mnuEdit, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
    connect(popEditor, &QMenu::aboutToShow, this, [this] { UpdateActions(); });

    QAction* actEditSelectMode = Action(QStringLiteral("actEditSelectMode"));
    // The check mark follows the focused editor's mode, which UpdateEditActions reads back; the
    // click handler changes the mode itself.
    actEditSelectMode->setCheckable(true);

    // The name must be one from the table above, since OnExecute uses the action without a null
    // test.
    auto on = [this](const char* name, std::function<void()> handler) { OnExecute(Action(QLatin1String(name)), std::move(handler)); };
    // Turns a TEditCommands method into a handler. The focus is looked up at each trigger, and the
    // shared pointer keeps the command object alive during the call. With no commands for the
    // focused widget nothing happens.
    auto withCommands = [this](void (TEditCommands::*command)()) {
        return [this, command] {
            if (auto commands = FocusedCommands())
                (commands.get()->*command)();
        };
    };
    on("actEditUndo", withCommands(&TEditCommands::Undo));
    on("actEditRedo", withCommands(&TEditCommands::Redo));
    on("actEditCut", withCommands(&TEditCommands::Cut));
    on("actEditCopy", withCommands(&TEditCommands::Copy));
    on("actEditPaste", withCommands(&TEditCommands::Paste));
    on("actEditDelete", withCommands(&TEditCommands::Clear));
    on("actEditSelectAll", withCommands(&TEditCommands::SelectAll));
    on("actEditSelectMode", [this] {
        // A switch between two modes: box selection goes back to line selection, and any other
        // mode becomes box selection.
        if (TEditor* e = FocusedEditor())
            e->SetSelectionMode(e->SelectionMode() == smBox ? smLine : smBox);
    });
    // The find and replace dialogs search the editor (or text view) that has the focus, for its
    // selected text; only a code editor is replaced in.
    auto showDialog = [this](TFindDialog* dialog) {
        QWidget* focused = QApplication::focusWidget();
        const auto commands = EditCommandsOf(focused);
        // The find dialog opens for anything searchable, a read-only text view included. The
        // replace dialog also needs a code editor in focus; otherwise the command does nothing.
        if (commands && commands->Searchable() && (!dialog->IsReplace() || FocusedEditor())) {
            // The widget is stored before the dialog is shown, because showing and activating it
            // moves the focus away.
            dialog->Editor = focused;
            dialog->SetFindText(commands->SelText());
            dialog->show();
            dialog->raise();
            dialog->activateWindow();
        }
    };
    on("actEditFind", [this, showDialog] { showDialog(dlgFind); });
    // A null sender means the search starts from the focused widget and takes its text and case
    // setting from the find dialog, even when that dialog is closed.
    on("actEditFindNext", [this] { actEditFindNextExecute(nullptr); });
    on("actEditFindPrev", [this] {
        QWidget* focused = QApplication::focusWidget();
        const auto commands = EditCommandsOf(focused);
        if (!commands || !commands->Searchable())
            return;
        // Searching backwards always uses the find dialog's text, also when the last search came
        // from the replace dialog.
        const QString text = dlgFind->FindText();
        if (!commands->Search(text, false, dlgFind->MatchCase()))
            MsgBox(QStringLiteral("未发现查找字符串 ") + text + QStringLiteral(" 。"), MB_ICONWARNING);
        focused->setFocus();
    });
    on("actEditReplace", [this, showDialog] { showDialog(dlgReplace); });
    on("actEditJump", [this] { actEditJumpExecute(); });
    on("actEditFormat", [this] { actEditFormatExecute(); });
    on("actEditComment", [this] {
        if (TEditor* e = FocusedEditor())
            e->SelCommentOut();
    });
    on("actEditUpperCase", [this] {
        if (auto commands = FocusedCommands())
            commands->ChangeCase(true);
    });
    on("actEditLowerCase", [this] {
        if (auto commands = FocusedCommands())
            commands->ChangeCase(false);
    });
    on("actEditIndentF", [this] {
        if (TEditor* e = FocusedEditor())
            SelTabIndent(*e, true);
    });
    on("actEditIndentR", [this] {
        if (TEditor* e = FocusedEditor())
            SelTabIndent(*e, false);
    });
    // One action both starts and stops recording, depending on the memo's status. Its caption
    // changes at the next UpdateEditActions.
    on("actEditMacroSave", [this] {
        auto* memo = qobject_cast<TzqMemo*>(FocusedEditor());
        if (!memo || !memo->MacroList())
            return;
        if (memo->MacroList()->Status() == msRecording)
            memo->EndRec();
        else
            memo->BeginRec();
    });
    on("actEditMacroExec", [this] {
        auto* memo = qobject_cast<TzqMemo*>(FocusedEditor());
        // Plays only a macro that is waiting, so a macro cannot be started while one is being
        // recorded.
        if (memo && memo->MacroList() && memo->MacroList()->Status() == msWaiting)
            memo->Execute();
    });
    on("actEditOpen", [this] { actEditOpenExecute(); });

    // The handlers above read these pointers only when they run, so the dialogs may be made after
    // them. They must exist before the first UpdateEditActions, which uses both without a null
    // test.
    dlgFind = new TFindDialog(false, this);
    dlgReplace = new TFindDialog(true, this);
    // Each dialog passes itself as the sender, so the search uses its own text, case setting and
    // stored widget.
    connect(dlgFind, &TFindDialog::Find, this, [this] { Guarded([this] { actEditFindNextExecute(dlgFind); }); });
    connect(dlgReplace, &TFindDialog::Find, this, [this] { Guarded([this] { actEditFindNextExecute(dlgReplace); }); });
    connect(dlgReplace, &TFindDialog::Replace, this, [this](bool all) { Guarded([&] { dlgReplaceReplace(all); }); });

    pnlEdit->addAction(Action(QStringLiteral("actEditUndo")));
    pnlEdit->addSeparator();
    pnlEdit->addActions({Action(QStringLiteral("actEditCut")), Action(QStringLiteral("actEditCopy")),
                         Action(QStringLiteral("actEditPaste"))});
}

// The result is empty when the focused widget offers no edit commands, so callers test it before
// use.
std::shared_ptr<TEditCommands> TfrmMain::FocusedCommands() const
{
    return EditCommandsOf(QApplication::focusWidget());
}

// Null when nothing has the focus or when it is in some other control, a find dialog's input
// included.
TEditor* TfrmMain::FocusedEditor() const
{
    return qobject_cast<TEditor*>(QApplication::focusWidget());
}

void TfrmMain::UpdateEditActions()
{
    QWidget* focused = QApplication::focusWidget();
    // While a find or replace dialog has the focus, the commands act on the editor it searches.
    if (focused && (dlgFind->isAncestorOf(focused) || dlgReplace->isAncestorOf(focused)))
        return;
    TEditor* editor = qobject_cast<TEditor*>(focused);
    const bool writable = editor && !editor->isReadOnly();
    const auto commands = EditCommandsOf(focused);
    // A read-only text view is searched and copied like a read-only code editor, and not edited.
    const bool textView = !editor && commands && commands->Searchable() && commands->ReadOnly();
    // For a code editor this means writable. For anything else it is true unless the focus is in a
    // read-only text view, so a line edit gives true, and so does no focus at all.
    const bool notCodeOrWritable = editor ? writable : !textView;
    auto* memo = qobject_cast<TzqMemo*>(editor);
    const TzqMacroStatus macro = memo && memo->MacroList() ? memo->MacroList()->Status() : msNone;

    for (const char* name : {"actEditSelectMode", "actEditJump"})
        Enable(Action(QLatin1String(name)), editor);
    for (const char* name : {"actEditFind", "actEditFindNext", "actEditFindPrev"})
        Enable(Action(QLatin1String(name)), commands && commands->Searchable());
    // setChecked emits no triggered signal, so bringing the mark in line does not switch the
    // editor's mode again.
    Action(QStringLiteral("actEditSelectMode"))->setChecked(editor && editor->SelectionMode() == smBox);
    for (const char* name : {"actEditUndo", "actEditRedo", "actEditCut", "actEditDelete"})
        Enable(Action(QLatin1String(name)), notCodeOrWritable);
    // A control with edit commands decides for itself whether it can take the clipboard; without
    // them the clipboard only has to hold text.
    const bool canPaste = commands ? commands->CanPaste() : ClipboardHasText();
    Enable(Action(QStringLiteral("actEditPaste")), canPaste && notCodeOrWritable);
    // A code editor needs to be writable and have a selection. Other controls get these actions
    // without a selection test, except a read-only text view, where they are off.
    for (const char* name : {"actEditUpperCase", "actEditLowerCase", "actEditIndentF", "actEditIndentR", "actEditOpen"})
        Enable(Action(QLatin1String(name)), editor ? writable && editor->HasSelection() : !textView);
    // Since writable implies an editor, testing it first guards the calls that follow. The same
    // holds for the comment action below.
    Enable(Action(QStringLiteral("actEditFormat")),
           writable && editor->SelectionMode() == smLine && !IsBlankEditor(*editor));
    Enable(Action(QStringLiteral("actEditReplace")), writable);
    // In line mode commenting works without a selection; in any other mode something must be
    // selected.
    Enable(Action(QStringLiteral("actEditComment")), writable && (editor->SelectionMode() == smLine || editor->HasSelection()));
    QAction* save = Action(QStringLiteral("actEditMacroSave"));
    Enable(save, writable);
    const bool recording = macro == msRecording;
    // The caption and both tips describe what the next click does, so they change together with
    // the recording status.
    save->setText(recording ? QStringLiteral("宏记录结束") : QStringLiteral("开始宏记录"));
    save->setToolTip(recording ? QStringLiteral("宏记录结束") : QStringLiteral("开始宏记录"));
    save->setStatusTip(recording ? QStringLiteral("结束键盘宏记录。") : QStringLiteral("开始键盘宏记录。"));
    Enable(Action(QStringLiteral("actEditMacroExec")), writable && macro == msWaiting);
    // Copy and select all stay on whatever has the focus; their handlers do nothing where there
    // are no edit commands.
    Enable(Action(QStringLiteral("actEditCopy")), true);
    Enable(Action(QStringLiteral("actEditSelectAll")), true);
}

void TfrmMain::actEditFindNextExecute(TFindDialog* Sender)
{
    // A dialog searches the editor it was opened for.
    QWidget* target = Sender ? Sender->Editor.data() : QApplication::focusWidget();
    const auto commands = EditCommandsOf(target);
    if (!commands || !commands->Searchable())
        return;
    // Without a sender the find dialog still supplies the text and case setting, so F3 repeats its
    // last search in whichever searchable control has the focus.
    const TFindDialog* dialog = Sender ? Sender : dlgFind;
    const QString text = dialog->FindText();
    // The true asks for a forward search; finding the previous match passes false.
    if (!commands->Search(text, true, dialog->MatchCase()))
        MsgBox(QStringLiteral("未发现查找字符串 ") + text + QStringLiteral(" 。"), MB_ICONWARNING);
    // The focus returns to the text after every search, found or not, also when the search came
    // from a dialog.
    target->setFocus();
}

// A single replacement works on the current selection and then finds the next match. In "foo foo",
// replacing foo by bar with nothing selected, the first press only selects a foo; the next one
// turns it into bar and looks for another.
void TfrmMain::dlgReplaceReplace(bool all)
{
    auto* e = qobject_cast<TEditor*>(dlgReplace->Editor.data());
    if (!e || e->isReadOnly())
        return;
    const QString findText = dlgReplace->FindText();
    const bool matchCase = dlgReplace->MatchCase();
    if (all) {
        TWaitCursor wait;
        const int count = ReplaceAllText(*e, findText, dlgReplace->ReplaceText(), matchCase);
        MsgBox(QString::number(count) + QStringLiteral("个替换已经被执行。"), MB_ICONINFORMATION);
        return;
    }
    const QString selected = e->SelText();
    // The whole selection has to equal the search text, so a longer selection containing it is
    // left alone. Without case matching, "Foo" counts as "foo".
    if (!selected.isEmpty() && (matchCase ? selected == findText : selected.compare(findText, Qt::CaseInsensitive) == 0)) {
        // The bytes need a named variable: Scintilla reads through the raw pointer, which must
        // stay valid during the call.
        const QByteArray bytes = dlgReplace->ReplaceText().toUtf8();
        e->SendScintilla(QsciScintillaBase::SCI_REPLACESEL, uintptr_t(0), bytes.constData());
    }
    if (!SearchText(*e, findText, true, matchCase))
        MsgBox(QStringLiteral("未发现查找字符串") + findText + QStringLiteral("。"), MB_ICONWARNING);
}

void TfrmMain::actEditJumpExecute()
{
    // The line count and the jump belong to TzqMemo, so any other code editor is passed over.
    auto* memo = qobject_cast<TzqMemo*>(FocusedEditor());
    if (!memo)
        return;
    QString value;
    if (!InputBoxChecks(QStringLiteral("行跳转"), QStringLiteral("指定行"), value, {}, true))
        return;
    const QString s = value.trimmed();
    bool ok = false;
    const int line = s.toInt(&ok);
    // The last line is included: in a text of 120 lines, 120 jumps and 121 brings the message.
    // Input that is no number, such as "abc", ends there too, as ok stays false.
    if (ok && line <= memo->GetLineNumberCount())
        memo->Jump(line);
    else
        MsgBox(QStringLiteral("未发现指定行 ") + s + QStringLiteral(" 。"), MB_ICONWARNING);
    memo->setFocus();
}

void TfrmMain::actEditFormatExecute()
{
    TEditor* e = FocusedEditor();
    if (!e || e->isReadOnly())
        return;
    // Tested before the selection is touched, so a refusal leaves the editor as it was. The test
    // gets the whole editor, not just the selected part.
    if (HasRowLongerThan(*e, 1000)) {
        MsgBox(QStringLiteral("由于1行的字符数超过了1000字符，无法整形。"), MB_ICONWARNING);
        return;
    }
    // A selection that starts in the middle of a row is widened to the row's start; with no
    // selection the whole text is formatted.
    if (e->HasSelection())
        ExtendSelectionToRowStart(*e);
    else
        e->selectAll(true);
    const QByteArray formatted = FormatSQL(e->SelText()).toUtf8();
    // Grouping the replacement makes it one step for undo. The formatting is finished by then, so
    // the group holds only the change of text.
    e->beginUndoAction();
    e->SendScintilla(QsciScintillaBase::SCI_REPLACESEL, uintptr_t(0), formatted.constData());
    e->endUndoAction();
}

void TfrmMain::actEditOpenExecute()
{
    // Any error, a database error included, ends it without a word.
    try {
        TEditor* e = FocusedEditor();
        // The session of the current object window is used for the look-up, so without such a
        // window there is nothing to ask.
        TfrmObject* current = CurrentForm();
        if (!e || !current)
            return;
        // Oracle stores unquoted names in capitals. With "scott.emp" selected the text becomes
        // "SCOTT.EMP", which the first dot splits into owner SCOTT and name EMP.
        QString name = QLocale().toUpper(e->SelText());
        QString owner;
        if (const int dot = int(name.indexOf(QLatin1Char('.'))); dot >= 0) {
            owner = name.left(dot);
            name = name.mid(dot + 1);
        }
        QString sql = QStringLiteral("SELECT OWNER, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_NAME = :NAME");
        if (!owner.isEmpty()) {
            sql += QStringLiteral(" AND OWNER = :OWNER");
        } else {
            // Without an owner in the text, the search covers the logged-on user's objects and
            // those of PUBLIC, where public synonyms live. Both branches leave exactly one :OWNER
            // to fill, so the binding below fits either statement.
            sql += QStringLiteral(" AND (OWNER = 'PUBLIC' OR OWNER = :OWNER)");
            owner = current->Session()->dbsMain.Params().Values(QStringLiteral("User_Name"));
        }
        struct Row {
            int code;
            QString owner;
        };
        QList<Row> rows;
        {
            // The inner block closes and destroys the query before any window opens; the rows are
            // collected first because OpenObject works with the same session.
            TADQuery q(&current->Session()->dbsMain);
            q.UpdateOptions.ReadOnly = true;
            q.SetSQL(sql);
            q.ParamByName(QStringLiteral("NAME"))->SetAsString(name);
            q.ParamByName(QStringLiteral("OWNER"))->SetAsString(owner);
            // The field numbers follow the SELECT list: 0 is OWNER and 1 is OBJECT_TYPE, which is
            // turned into a type code.
            for (q.Open(); !q.Eof(); q.Next())
                rows << Row{ObjTypeCode(q.Fields(1)->AsString()), q.Fields(0)->AsString()};
            q.Close();
        }
        // One name can give several rows, and each opens its own object unless its code is 73 or
        // 74. With no rows nothing opens and no message appears.
        for (const Row& row : rows)
            if (row.code != 73 && row.code != 74)
                OpenObject(current->Session(), row.code, row.owner, name, zqOption.OpenMode, true, 0);
    } catch (...) {
    }
}
