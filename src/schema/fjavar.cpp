/*
 * Adapts the shared Java editor to resources by giving it another kind, object type and CREATE
 * statement, while loading, checks and dropping stay in TfrmJava.
 */
#include "schema/fjavar.h"

#include "app/zqapplication.h"
#include "app/zqhhelp.h"
#include "schema/zqjavasql.h"

#include <QTabWidget>

namespace {

TObjEditorKind JavaResourceKind()
{
    TObjEditorKind kind;
    kind.Word = QStringLiteral("JAVA RESOURCE");
    kind.ObjType = 50;
    kind.GuiKey = QStringLiteral("JAVAR");
    kind.ChangeBy = cbReplace;
    kind.ChecksSchema = false;
    kind.AskReload = QStringLiteral("取消所有的变更？");
    return kind;
}

} // namespace

TfrmJavaR::TfrmJavaR(TzqSession* AOwner, const QString& Schema, const QString& ObjectName, TOpenMode OpenMode,
                     TSourceMode mode)
    : TfrmJava(AOwner, JavaResourceKind(), kJavaResourceType, Schema, ObjectName, mode, &FindOpen<TfrmJavaR>)
{
    setObjectName(QStringLiteral("frmJavaR"));
    SetHelpContext(this, 10700);
    Start(OpenMode);
}

// The base call goes first, so that the privilege page ends up visible whatever the base decided
// for a new object.
void TfrmJavaR::ChangedIsNew()
{
    TfrmJava::ChangedIsNew();
    pagObject->setTabVisible(pagObject->indexOf(tabGrant), true);
}

void TfrmJavaR::MakeCreateSQL(QStringList& Lines)
{
    JavaResourceCreateSQL(Spec(), Lines);
}

#include "moc_fjavar.cpp"
