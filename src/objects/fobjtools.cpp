// The connection window's tools for the objects of its list: user commands, new synonyms for
// the selected objects, their dependency pages, the full-text search of their DDL, adding them to
// the workspace, the list text of the export and load windows, a logon as a user of the tree, and
// the name of a session's trace file.

#include "objects/fobject.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "app/zqdbwait.h"
#include "app/zqdoc.h"
#include "controls/zqlistview.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "app/zqdispatch.h"
#include "app/zqmainaction.h"
#include "objects/zqusercmd.h"
#include "app/zqopeners.h"
#include "objects/fgrep.h"

#include <QAbstractButton>
#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QRegularExpression>
#include <QTreeWidget>

namespace {

// The command name of a menu item: kept apart from its caption, whose "&" marks a mnemonic.
QString CommandName(const QAction* item)
{
    const QVariant name = item->property("zqCommand");
    // An "&" goes unless another "&" follows it: "&Run" gives "Run" and "A&&B" gives "A&B". An
    // item without the property is named by its caption in this way.
    return name.isValid() ? name.toString() : QString(item->text()).remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

} // namespace

// What gets a handler depends on the openers and main window actions registered at the moment of
// this call, so registration has to come first. An entry passed over here stays without its
// handler from this method.
void TfrmObject::ConnectToolActions()
{
    OnExecute(Action(QStringLiteral("actSynonym")), [this] { actSynonymExecute(); });
    OnExecute(Action(QStringLiteral("actCross")), [this] { actCrossExecute(); });
    OnExecute(Action(QStringLiteral("actGrep")), [this] { actGrepExecute(); });
    // No selection needed: the search proposes the listed objects then.
    Action(QStringLiteral("actGrep"))->setEnabled(true);
    OnExecute(Action(QStringLiteral("actAddWorkSpace")), [this] { actAddWorkSpaceExecute(); });
    OnExecute(Action(QStringLiteral("actLogon")), [this] { actLogonExecute(); });
    // The export windows on the list's selected tables, or on the tree's user (the whole database
    // from its top level).
    const std::pair<const char*, decltype(TzqOpeners::Export) TzqOpeners::*> exports[] = {
        {"actExport", &TzqOpeners::Export}, {"actExportdp", &TzqOpeners::ExportDataPump}};
    for (const auto& entry : exports) {
        // A copy: clang, which builds the fuzz targets, cannot capture a structured binding.
        const auto opener = entry.second;
        if (!(Openers().*opener))
            continue;
        const QString own = QLatin1String(entry.first);
        // The number after the session tells how to read the text: 2 goes with the "OWNER.NAME"
        // lines of the selection, 1 with the user name of a tree node, 0 with the empty text for
        // the top level.
        OnExecute(Action(own), [this, opener] {
            const QString items = SelectedListText();
            if (!items.isEmpty())
                (Openers().*opener)(FSession.get(), 2, items);
        });
        OnExecute(Action(QStringLiteral("actDB") + own.mid(3)), [this, opener] {
            if (!FRSelected)
                return;
            if (FRSelected->parent())
                (Openers().*opener)(FSession.get(), 1, FRSelected->text(0));
            else
                (Openers().*opener)(FSession.get(), 0, QString());
        });
    }
    if (Openers().GrantWindow)
        OnExecute(Action(QStringLiteral("actGrant")), [this] { Openers().GrantWindow(FSession.get()); });
    if (Openers().Load)
        OnExecute(Action(QStringLiteral("actLoad")), [this] {
            const QString items = SelectedListText();
            if (!items.isEmpty())
                Openers().Load(FSession.get(), items);
        });
    // The tree's entries of the administration windows open them as the main window's actions do,
    // for this connection (the active one, which the main window acts on); once their folder has
    // registered them.
    const std::pair<const char*, const char*> adminActions[] = {{"actSession", "actAdminSession"},
                                                                {"actLock", "actAdminLock"},
                                                                {"actStorage", "actAdminStorage"},
                                                                {"actUser", "actAdminUser"},
                                                                {"actJob", "actAdminJob"},
                                                                {"actDatabase", "actAdminDatabase"}};
    for (const auto& [own, main] : adminActions)
        if (const TzqMainActionDef* declared = MainActionDef(QLatin1String(main)); declared && declared->Handler)
            OnExecute(Action(QLatin1String(own)), [this, handler = declared->Handler] {
                // The handler is given no session and works on the active connection, so this
                // window has to become the active one first.
                FormActivate();
                handler();
            });
}

// ---- user commands ----

void TfrmObject::SetCommandList()
{
    QMenu* mnuCommand = Action(QStringLiteral("mnuCommand"))->menu();
    // actions() returns a list of its own, so the items can take themselves out of the menu while
    // being deleted. Their connections end with them, which leaves no handler holding a deleted
    // item.
    qDeleteAll(mnuCommand->actions());
    mnuCommand->clear();
    for (QAction* from : frmMain->CommandMenuItems()) {
        auto* item = new QAction(from->text(), mnuCommand);
        // Without the copied property CommandName would fall back to the caption, which need not
        // be the name of the command's file.
        item->setProperty("zqCommand", from->property("zqCommand"));
        // The key shows here but is the main window's: bound twice it would run neither.
        item->setShortcut(from->shortcut());
        item->setShortcutContext(Qt::WidgetShortcut);
        connect(item, &QAction::triggered, this, [this, item] { Guarded([&] { UserCommandClick(item); }); });
        mnuCommand->addAction(item);
    }
    mnuObjectClick();
}

// The name becomes a file name below DataFolder, which has to end in a separator because none is
// added. The command starts from the caller's values, so whatever ReadUserCommand leaves untouched
// comes back as it was passed.
void TfrmObject::GetCommandValue(const QString& AName, bool& Dialog, bool& SQLWindow, bool& Error, QString& SQL)
{
    TUserCommand command{Dialog, SQLWindow, Error, SQL};
    ReadUserCommand(DataFolder + QStringLiteral("USERCMD/") + AName + QStringLiteral(".cmd"), command);
    Dialog = command.Dialog;
    SQLWindow = command.SQLWindow;
    Error = command.Error;
    SQL = command.SQL;
}

// Takes the name from the menu item or button clicked, reads the command, asks first if Dialog is
// set, then runs the text once or for each selected object. A hidden sender, or one of another
// kind, does nothing. With SQLWindow the text only goes to a window, so no done message follows.
void TfrmObject::UserCommandClick(QObject* Sender)
{
    QString name;
    if (auto* item = qobject_cast<QAction*>(Sender)) {
        if (!item->isVisible())
            return;
        name = CommandName(item);
    } else if (auto* button = qobject_cast<QAbstractButton*>(Sender)) {
        if (button->isHidden())
            return;
        name = button->text();
    } else {
        return;
    }
    bool Dialog = false;
    bool SQLWindow = false;
    bool Error = false;
    QString SQL;
    GetCommandValue(name, Dialog, SQLWindow, Error, SQL);
    if (Dialog && MsgBox(QStringLiteral(" 执行") + name + QStringLiteral(" 吗？"), MB_ICONQUESTION | MB_YESNO) != IDYES)
        Abort();

    TWaitCursor wait(kSQLWait);
    // Declared after the wait cursor and so destroyed before it: the status message is reset on a
    // normal return as well as on an exception.
    struct AtEnd {
        ~AtEnd() { frmMain->SetDefMessage(); }
    } atEnd;
    const QString done = QStringLiteral("命令已经执行。");
    auto run = [&](const QString& text) {
        if (SQLWindow)
            Openers().SQLWindow(FSession.get(), text, false);
        else
            FSession->ExecuteSQL(text);
    };

    if (!IsPerObjectCommand(SQL)) {
        try {
            run(SQL);
            if (!SQLWindow)
                MsgBox(done, MB_ICONINFORMATION);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            if (Error)
                MsgBox(done, MB_ICONINFORMATION);
            else
                MsgBox(ErrorText(e) + QStringLiteral("\r\n\r\n") + SQL, MB_ICONERROR);
        }
        return;
    }

    if (lstObject->SelCount() == 0)
        return;
    // Set only by the failure that stops the run. Failures tolerated through Error leave it false,
    // so the done message still appears after them.
    bool failed = false;
    RunSelected(true, false, [&](int row) {
        const TzqListItem& item = lstObject->Item(row);
        // Starts as the unexpanded text, so an error from ExpandUserCommand itself still has
        // something to show; later errors show the statement made for this object.
        QString text = SQL;
        try {
            text = ExpandUserCommand(SQL, item.Caption, item.SubItems);
            run(text);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            if (Error)
                return TRunStep::Keep;
            MsgBox(ErrorText(e) + QStringLiteral("\r\n\r\n") + text, MB_ICONERROR);
            failed = true;
            return TRunStep::Stop;
        }
        return TRunStep::Done;
    });
    if (!failed && !SQLWindow)
        MsgBox(done, MB_ICONINFORMATION);
}

// From DBVer 110000 on, the server is asked for the path of the session's trace file and its name
// is taken from the answer. An older server, or an empty answer, leads to a name built from the
// version, the instance and the session's row of kTraceSpidSQL.
QString TfrmObject::GetTraceFileName(int SID, int Serial)
{
    const QString folder = TraceFolder(TrcOption.Path, FSession->dbsMain.Params().Values(QStringLiteral("Database")));
    const QStringList ids = {QString::number(SID), QString::number(Serial)};
    QString file;
    DbWait(FSession->dbsMain, [&] {
        if (FSession->DBVer >= 110000) {
            // The server's own path: its folder is the server's, the workstation's is the option.
            TADQuery* q = FSession->OpenSQL(kTraceFileSQL, ids);
            file = q->Eof() ? QString() : ServerFileName(q->Fields(0)->AsString());
            q->Close();
            if (!file.isEmpty())
                return;
        }
        TADQuery* q = FSession->OpenSQL(kTraceInstanceSQL);
        const QString instance = q->Eof() ? QString() : q->Fields(0)->AsString();
        q->Close();
        q = FSession->OpenSQL(kTraceSpidSQL, ids);
        if (!q->Eof())
            file = TraceFileName(FSession->DBVer, instance, q->Fields(0)->AsString()) + QStringLiteral(".trc");
        q->Close();
    });
    // If neither way gave a name, the result is the folder text with ".trc" appended, without a
    // search in the folder.
    return file.isEmpty() ? folder + QStringLiteral(".trc") : FindFileNoCase(folder, file);
}

// ---- synonyms and dependencies ----

void TfrmObject::actSynonymExecute()
{
    const QString user = FSession->dbsMain.Params().Values(QStringLiteral("User_Name"));
    RunSelected(false, false, [&](int row) {
        const TzqListItem& item = lstObject->Item(row);
        // Rows with other image indexes open nothing but are still reported as Done, so a mixed
        // selection runs through to its end.
        switch (item.ImageIndex) {
        case 45: case 47: case 51: case 52: case 53: case 55: case 58: case 60: case 61:
            Openers().NewSynonym(FSession.get(), user, item.SubItems.value(0), item.Caption, item.SubItems.value(1));
            break;
        default:
            break;
        }
        return TRunStep::Done;
    });
}

void TfrmObject::actCrossExecute()
{
    RunSelected(true, false, [&](int row) {
        const TzqListItem& item = lstObject->Item(row);
        // Kinds not listed here count as Done. For the listed ones a false result stops the run
        // only if an editor is registered for the kind; without one the next object takes its
        // turn.
        switch (item.ImageIndex) {
        case 45: case 73: case 47: case 48: case 51: case 52: case 53: case 54: case 55: case 56: case 57: case 58:
            // A partition opens its table. An editor already open comes to the front and ends the
            // run there, the objects after it staying selected.
            if (!OpenObject(FSession.get(), item.ImageIndex, item.SubItems.value(0), item.Caption, omCross, false, 0)
                && EditorRegistered(item.ImageIndex))
                return TRunStep::Stop;
            break;
        default:
            break;
        }
        return TRunStep::Done;
    });
}

// ---- full-text search ----

void TfrmObject::actGrepExecute()
{
    if (!FSub || frmMain->CurrentChildWindow() != this)
        return;
    // The three values go into the dialog as proposals and are used afterwards as the user's
    // choice. An empty word ends the search here, because every text contains the empty string and
    // each object would count as found.
    QString word = cmbFind->currentText();
    int mode = lstObject->SelCount() > 0 ? TfrmGrep::gmSelected : TfrmGrep::gmListed;
    bool charCase = false;
    if (!TfrmGrep::ShowWindow(word, mode, charCase) || word.isEmpty())
        return;

    TScriptWithoutRows definitionsOnly;
    TWaitCursor wait(kSQLWait);
    // Declared last and so destroyed first, it restores the message and both change handlers on
    // each way out from here, including Esc and exceptions.
    struct Cleanup {
        TfrmObject* w;
        ~Cleanup()
        {
            frmMain->SetDefMessage();
            w->SetListChangeAttached(true);
            w->FTreeChangeAttached = true;
        }
    } cleanup{this};
    // Selecting the top node for gmAll must not set off the tree's own change handling, and a
    // timer already running could still do so during the search.
    FTreeChangeAttached = false;
    FTreeChangeTimer->stop();

    QList<TzqListItem> objects;
    if (mode == TfrmGrep::gmSelected) {
        for (int row : lstObject->SelectedRows())
            objects << lstObject->Item(row);
    } else {
        if (mode == TfrmGrep::gmAll && lstTree->topLevelItemCount() > 0)
            lstTree->setCurrentItem(lstTree->topLevelItem(0));
        if (mode != TfrmGrep::gmListed)
            ShowObject(true);
        objects.reserve(lstObject->Count());
        for (int row = 0; row < lstObject->Count(); ++row)
            objects << lstObject->Item(row);
    }
    // Returns before the list is cleared, so the user keeps what was shown.
    if (objects.isEmpty())
        return;

    // The objects were copied above because the list now gives way to the matches. Its change
    // handling is detached before Clear, so neither the emptying nor the later batches set it off.
    SetListChangeAttached(false);
    lstObject->Clear();
    // The rows found come back as texts.
    lstObject->CellText = nullptr;
    std::vector<TzqListRow> found;
    const auto addFound = [&] {
        if (!found.empty())
            lstObject->AddRows(std::move(found));
        found.clear();
    };
    QElapsedTimer sinceAdd;
    sinceAdd.start();
    const int total = int(objects.size());
    QBuffer stream;
    for (int i = 0; i < total; ++i) {
        // Esc keeps the matches found so far, including those not yet added, and skips the closing
        // message; the former list doesn't come back.
        if (EscPressed()) {
            addFound();
            return;
        }
        const TzqListItem& item = objects[i];
        // The count follows at the pace of the found rows: each repaint costs more than a script.
        if (i == 0 || i + 1 == total || sinceAdd.elapsed() >= 50)
            frmMain->SetLoopMessage(i + 1, total);
        // QBuffer refuses setData while it is open, so it is closed first, then emptied and
        // reopened at position 0. Otherwise the script of the previous object would still be in
        // it.
        stream.close();
        stream.setData(QByteArray());
        stream.open(QIODevice::ReadWrite);
        OutputScript(FSession.get(), item.ImageIndex, item.SubItems.value(0), item.Caption, &stream, QString(), QString());
        QString text = ScriptEncoding(&stream).decode(stream.data());
        // Text from the first null character on is not searched; without one indexOf gives -1 and
        // the whole text stays.
        if (const qsizetype end = text.indexOf(QChar(0)); end >= 0)
            text.truncate(end);
        if (GrepText(text, charCase).contains(word)) {
            // Kind, caption and sub items are carried over because the other tools read an
            // object's kind, name and owner from its row.
            TzqListRow row{item.Caption, item.ImageIndex, {}};
            for (const QString& s : item.SubItems)
                row.Values << s;
            found.push_back(std::move(row));
        }
        // Matches are added in batches at least 50 ms apart, which spares the list an update for
        // each one; the rest goes in after the loop.
        if (sinceAdd.elapsed() >= 50) {
            addFound();
            sinceAdd.restart();
        }
    }
    addFound();
    MsgBox(QStringLiteral("查找结束。"), MB_ICONINFORMATION);
}

// ---- workspace, export lists, logon ----

void TfrmObject::actAddWorkSpaceExecute()
{
    QList<TzqListItem> items;
    for (int row : lstObject->SelectedRows())
        items << lstObject->Item(row);
    if (!items.isEmpty())
        frmMain->AddWorkSpaceItems(FSession->ConnectionText(), items);
}

// Each selected row gives owner, dot and name, ended by CR LF, the last row too: "SCOTT.EMP" and
// "SCOTT.DEPT" make two ended lines. The export and load actions take an empty result as "nothing
// selected" and open no window.
QString TfrmObject::SelectedListText() const
{
    QString text;
    for (int row : lstObject->SelectedRows()) {
        const TzqListItem& item = lstObject->Item(row);
        text += item.SubItems.value(0).trimmed() + QLatin1Char('.') + item.Caption.trimmed() + QStringLiteral("\r\n");
    }
    return text;
}

void TfrmObject::actLogonExecute()
{
    if (!FRSelected)
        return;
    Openers().Logon(FSession->dbsMain.Params().Values(QStringLiteral("Database")), FRSelected->text(0));
}
