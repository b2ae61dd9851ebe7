// The connection window's scripts of objects: the script output of the selected objects, the
// backups of an object's DDL around a change, and copy and paste of objects. The names and files
// come from objects/zqscriptout, the rewritten paste scripts from objects/zqpastesql.

#include "objects/fobject.h"

#include "app/zqapplication.h"
#include "app/zqdialogs.h"
#include "controls/zqlistview.h"
#include "core/zqoption.h"
#include "core/zqsub.h"
#include "frames/fddlexec.h"
#include "frames/fddlpreview.h"
#include "app/zqopeners.h"
#include "app/zqdispatch.h"
#include "objects/zqpastesql.h"
#include "objects/zqscriptout.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTreeWidget>

namespace {

// The script output and the paste both read the logged-on user from the connection's parameters
// under this key.
const QString kUserName = QStringLiteral("User_Name");

// The text an object's script writer put into a memory stream.
QString BufferText(const QBuffer& buffer)
{
    // The encoding is asked of the buffer for each text, not assumed, so the callers get a QString
    // whatever bytes the script writer produced and can encode it anew for the file.
    return ScriptEncoding(&buffer).decode(buffer.data());
}

} // namespace

QList<TCopyObjectList>& CopyObjects()
{
    // Created at the first call and returned by reference, so a change through any connection
    // window is seen by all of them. Code that opens dialogs while walking the list should work on
    // its own copy, as the paste does.
    static QList<TCopyObjectList> list;
    return list;
}

QString TfrmObject::ScriptNameOf(const QString& sqlName, const QString& Schema, const QString& ObjectName,
                                 int ObjectType)
{
    // The values are bound in the order owner, object name, type name; the type code is turned
    // into its name first. Only the first row is read, and its value is taken before the query is
    // closed.
    TADQuery* q = FSession->OpenSQL(ScriptNameQuerySQL(sqlName), {Schema, ObjectName, ObjTypeName(ObjectType)});
    const QString name = q->Eof() ? QString() : q->Fields(0)->AsString();
    q->Close();
    return name;
}

// ---- script output ----

void TfrmObject::actScriptExecute()
{
    if (SelectedCount() == 0)
        return;
    QString path;
    QString nameTable;
    if (!Openers().ScriptOptions(FSession.get(), path, nameTable))
        return;
    const TScriptTarget target = TScriptTarget::Of(ScriptOption, path, btnTree2->isChecked());
    QString tableSQL;
    // tableSQL is filled only when each object gets its own file and a name table was given.
    // Otherwise it stays empty, which later switches the lookup off. A bad table name raises here,
    // before the run starts.
    if (!target.OneScript && !IsBlankText(nameTable) && !NameTableSQLName(nameTable, tableSQL))
        throw EzqError(QStringLiteral("名称表名无效。\r\n") + nameTable);
    const QString user = FSession->dbsMain.Params().Values(kUserName);
    TScriptFileWriter writer(ScriptOption.SameName, ScriptFileMark());
    {
        TWaitCursor wait(Qt::BusyCursor);
        // The reset comes once and ahead of the run. Inside it, an object could hit what the
        // objects before it had written to the same file.
        if (target.OneScript && ScriptOption.SameName && QFileInfo::exists(target.Path))
            writer.Reset(target.Path);
    }
    RunSelected(true, false, [&](int row) {
        const TzqListItem& item = lstObject->Item(row);
        // Partitions are passed over but still count as done, so they end up deselected like the
        // rows that were written.
        if (item.ImageIndex == 73 || item.ImageIndex == 74)
            return TRunStep::Done;
        const QString owner = item.SubItems.value(0);
        const QString kind = item.SubItems.value(1);
        const QString name = item.Caption;
        // An index of a primary or unique key comes with its table.
        if (item.ImageIndex == 46 && IsKeyIndex(owner, name))
            return TRunStep::Done;
        const int code = ObjTypeCode(kind);
        QString file;
        if (!target.OneScript) {
            file = ScriptFileName(name, code, target.Dir);
            if (!tableSQL.isEmpty()) {
                const QString scriptName = ScriptNameOf(tableSQL, owner, name, code);
                // The name from the table replaces the default only when it holds something; an
                // object without a row there keeps the name ScriptFileName gave it.
                if (!IsBlankText(scriptName))
                    file = CheckedScriptName(scriptName, owner, name);
            }
        }
        QBuffer script;
        script.open(QIODevice::ReadWrite);
        OutputScript(FSession.get(), code, owner, name, &script, QString(), QString());
        // An empty path means the grants have no file of their own. If they are wanted, they are
        // then appended to the object's script, which must happen before that buffer is written; a
        // path that is not empty sends them through a second buffer to that file.
        const QString grantPath = GrantScriptPath(target, owner, kind, file);
        if (target.Grant && grantPath.isEmpty())
            OutputGrant(&FSession->dbsMain, FSession->DBAMODE, user, owner, name, &script);
        writer.Write(ObjectScriptPath(target, owner, kind, file), ScriptFileBytes(BufferText(script)));
        if (!grantPath.isEmpty()) {
            QBuffer grant;
            grant.open(QIODevice::ReadWrite);
            OutputGrant(&FSession->dbsMain, FSession->DBAMODE, user, owner, name, &grant);
            writer.Write(grantPath, ScriptFileBytes(BufferText(grant)));
        }
        return TRunStep::Done;
    });
    MsgBox(QStringLiteral("脚本已输出。"), MB_ICONINFORMATION);
}

// ---- source backups ----

void TfrmObject::SaveBeforeSource(const QString& Schema, const QString& ObjectName, int ObjectType)
{
    SaveSourceBackup(false, Schema, ObjectName, ObjectType);
}

void TfrmObject::SaveAfterSource(const QString& Schema, const QString& ObjectName, int ObjectType)
{
    SaveSourceBackup(true, Schema, ObjectName, ObjectType);
}

void TfrmObject::SaveSourceBackup(bool after, const QString& Schema, const QString& ObjectName, int ObjectType)
{
    const TzqOption& o = zqOption;
    // Each side has its own set of options, and after picks the set throughout. With the side
    // switched off nothing is queried and no folder is made.
    if (!(after ? o.SaveAfterSrc : o.SaveBeforeSrc))
        return;
    const QString folder = SourceBackupFolder(after ? o.SaveAfterSrcDir : o.SaveBeforeSrcDir, Schema, ObjectType);
    QString scriptName;
    // The name table is chosen by the database of this connection. When there is none, scriptName
    // stays empty and SourceBackupBase works from the object's own name and owner.
    const QString table = NameTableOf(ScriptOption.NameTable, FSession->dbsMain.Params().Values(QStringLiteral("Database")));
    if (!IsBlankText(table)) {
        QString tableSQL;
        if (!NameTableSQLName(table, tableSQL))
            throw EzqError(QStringLiteral("名称表名无效。\r\n") + table);
        scriptName = ScriptNameOf(tableSQL, Schema, ObjectName, ObjectType);
    }
    QString file = SourceBackupFile(folder, SourceBackupBase(ObjectName, scriptName, Schema),
                                    after ? o.SaveAfterSrcRenum : o.SaveBeforeSrcRenum);
    // The folder is taken from the finished file path, so a subfolder within the file name is
    // created as well. A folder that already exists counts as success.
    if (!QDir().mkpath(QFileInfo(file).path()))
        throw EzqError(QStringLiteral("无法创建文件夹“%1”。").arg(QDir::toNativeSeparators(QFileInfo(file).path())));
    if (after ? o.SaveAfterSrcDialog : o.SaveBeforeSrcDialog) {
        // Both sides ask with the same title.
        file = SaveFileDialog(frmMain, QStringLiteral("保存变更前的代码"), file,
                              QStringLiteral("SQL文件(*.sql);;文本文件(*.txt);;所有文件(*)"));
        // Cancelling the dialog skips the backup and raises nothing; the caller sees a normal
        // return.
        if (file.isEmpty())
            return;
    }
    QBuffer script;
    script.open(QIODevice::ReadWrite);
    {
        // A backup keeps the definition: reading every row of a table at each change, or writing
        // data files into the script folder, is no part of it.
        TScriptWithoutRows definitionOnly;
        OutputScript(FSession.get(), ObjectType, Schema, ObjectName, &script, QString(), QString());
    }
    const bool head = after ? o.SaveAfterSrcHead : o.SaveBeforeSrcHead;
    // The file is touched only once the whole script is in memory, so a failure while reading the
    // definition leaves an earlier backup as it was. The mark goes in front of everything, the
    // optional head comment included.
    ReplaceFile(file, ScriptFileMark()
                          + ScriptFileBytes((head ? SourceBackupComment(QDateTime::currentDateTime()) : QString())
                                            + BufferText(script)));
}

// ---- copy and paste ----

void TfrmObject::actCopyExecute()
{
    QList<TCopyObjectList>& list = CopyObjects();
    // Emptied before the selection is read, so a copy with nothing selected leaves nothing to
    // paste.
    list.clear();
    QStringList names;
    bool refused = false;
    for (const int row : lstObject->SelectedRows()) {
        const TzqListItem& item = lstObject->Item(row);
        // Names are gathered ahead of the refusal check, so the clipboard gets every selected
        // name. With rows A (45), B (49) and C (45), the list holds A alone, the user sees one
        // message, and the clipboard holds A, B and C.
        names << item.Caption;
        if (refused)
            continue;
        if (item.ImageIndex == 49 || item.ImageIndex == 50) {
            // Nothing from here on is copied: the user sees one refusal, not one per object.
            MsgBox(ObjTypeName(item.ImageIndex) + QStringLiteral("无法复制"), MB_ICONWARNING);
            refused = true;
            continue;
        }
        list << TCopyObjectList{item.SubItems.value(0), item.Caption, item.ImageIndex};
    }
    QGuiApplication::clipboard()->setText(names.join(QStringLiteral("\r\n")));
}

QString TfrmObject::PasteOwner() const
{
    const QString user = FSession->dbsMain.Params().Values(kUserName);
    const QTreeWidgetItem* node = lstTree->currentItem();
    if (!node)
        return user;
    const int image = node->data(0, Qt::UserRole).toInt();
    // The text of such a node is itself the owner's name.
    if (image == 2 || image == 3)
        return node->text(0);
    // Only with TreeSort 0 does a kind node stand below its user. A kind node under user SCOTT
    // then yields SCOTT through its parent; in the other cases the parent's text is no owner and
    // the logged-on user is taken.
    if (image == 1 || zqOption.TreeSort != 0 || !node->parent())
        return user;
    return node->parent()->text(0);
}

void TfrmObject::actPasteExecute()
{
    // A copy taken now: closing a connection window during the paste empties the list.
    const QList<TCopyObjectList> entries = CopyObjects();
    if (entries.isEmpty())
        return;
    // ScriptOption is global and also steers the script output and the backups. The destructor
    // puts the saved values back on each way out, including the returns after a cancelled dialog
    // and exceptions.
    struct RestoreOption {
        TScriptOption saved = ScriptOption;
        ~RestoreOption() { ScriptOption = saved; }
    } restore;
    ScriptOption.Insert = false;
    ScriptOption.Owner = 0;
    const QString owner = PasteOwner();

    for (const TCopyObjectList& entry : entries) {
        const bool table = entry.ObjectType == 45;
        TPasteTarget t;
        t.TypeCode = entry.ObjectType;
        t.Schema = entry.Schema;
        t.Name = entry.ObjectName;
        t.NewSchema = owner;
        t.NewName = entry.ObjectName;
        bool withIndexes = table;
        bool withData = table;
        TCheckList checks;
        if (table)
            checks << TCheckItem{QStringLiteral("包含索引"), &withIndexes}
                   << TCheckItem{QStringLiteral("表的数据也包含"), &withData};
        // The dialog writes the ticks through the pointers in checks, so withIndexes and withData
        // are final only after it. For anything but a table both stay false and no boxes are
        // shown. Cancelling ends the whole paste, unlike a cancelled preview, which ends only its
        // own object.
        if (!InputBoxChecks(kAppTitle, QStringLiteral("新建对象名"), t.NewName, checks, false))
            return;
        t.WithData = withData;
        ScriptOption.Index = withIndexes;
        if (table && withIndexes) {
            QStringList indexes;
            TADQuery* q = FSession->OpenSQL(QStringLiteral("SELECT INDEX_NAME FROM ALL_INDEXES WHERE TABLE_OWNER = :OWNER "
                                                 "AND TABLE_NAME = :TABLENAME ORDER BY INDEX_NAME"),
                                  {t.Schema, t.Name});
            // All names are collected and the query closed before the first question, so no query
            // stays open while the user types.
            for (; !q->Eof(); q->Next())
                indexes << q->Fields(0)->AsString();
            q->Close();
            for (const QString& index : indexes) {
                QString newName = index;
                if (!InputBoxChecks(kAppTitle, QStringLiteral("新建索引名"), newName, {}, false))
                    return;
                // Pairs the old name with the new one; an answer left unchanged pairs the name
                // with itself.
                t.Indexes << qMakePair(index, newName);
            }
        }

        QBuffer stream;
        stream.open(QIODevice::ReadWrite);
        OutputScript(FSession.get(), t.TypeCode, t.Schema, t.Name, &stream, t.NewSchema, t.NewName);
        // The table's script of a copy may leave the indexes of the table it copies out: each one
        // it does not name follows from the index editor, to be renamed with the rest.
        if (!t.Indexes.isEmpty()) {
            // Taken before the loop adds to the stream, so each index is checked against the
            // table's own script only.
            const QString written = BufferText(stream);
            for (const auto& [index, newName] : std::as_const(t.Indexes)) {
                // An index counts as present if the script creates it as a primary key constraint
                // or by an INDEX clause with its owner. One missing from both is appended under
                // its old owner and name, since the rewrite below does the renaming.
                if (!written.contains(QStringLiteral("CONSTRAINT ") + QuoteName(index) + QStringLiteral(" PRIMARY KEY"))
                    && !written.contains(QStringLiteral("INDEX ") + QuoteName(t.Schema) + u'.' + QuoteName(index)))
                    OutputScript(FSession.get(), 46, t.Schema, index, &stream, QString(), QString());
            }
        }
        // Decoded again because the loop above may have added index scripts since the first
        // reading.
        QStringList script = ScriptTextLines(BufferText(stream));
        if (script.isEmpty())
            continue;
        // Has to follow the last append, so that the table and its indexes are rewritten in one
        // go.
        RewritePasteScript(script, t);
        // A cancelled preview or a failed run ends this object only; the run window shows its errors.
        try {
            if (TfrmDDLPreview::ShowWindow(script, t.NewSchema, t.NewName)) {
                try {
                    TfrmDDLExec::ShowWindow(FSession.get(), script);
                } catch (...) {
                    // WaitProc is called after a failed run just as after a good one; the rethrow
                    // then reaches the outer handler, and the loop goes on with the next entry.
                    TfrmDDLExec::WaitProc();
                    throw;
                }
                TfrmDDLExec::WaitProc();
            }
        } catch (...) {
        }
    }
    // Called once after the last entry, not per object.
    frmMain->mnuReloadClick();
}
