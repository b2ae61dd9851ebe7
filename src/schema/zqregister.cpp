/*
 * Fills the dispatch table that links numeric object codes to editors. The first four calls leave
 * registration to each editor's own function, while the remaining codes share one template that
 * builds the callbacks for opening a form and writing its script. The last step installs the
 * opener that creates a new synonym form.
 */
#include "schema/zqregister.h"

#include "app/zqdispatch.h"
#include "app/zqopeners.h"
#include "schema/fcluster.h"
#include "schema/fdblink.h"
#include "schema/fjavac.h"
#include "schema/fjavar.h"
#include "schema/flibrary.h"
#include "schema/fmview.h"
#include "schema/fmviewlog.h"
#include "schema/frefresh.h"
#include "schema/fseq.h"
#include "schema/fsource.h"
#include "schema/fsynonym.h"
#include "schema/fview.h"

namespace {

// An editor that opens as T(owner, schema, name, mode) and writes its script with T::GetScript.
template <class T, bool Script = true>
TzqEditorClass EditorOf()
{
    TzqEditorClass editor;
    editor.Open = [](TzqSession* owner, int, const QString& schema, const QString& name, TOpenMode mode, bool, int) {
        // The form is constructed inside a lambda, so its constructor runs only when OpenOrNothing
        // calls it.
        return TzqObjForm::OpenOrNothing([&]() -> QWidget* { return new T(owner, schema, name, mode); });
    };
    // With Script false the branch is discarded at compile time, so T needs no GetScript member
    // and the editor keeps the default GetScript of TzqEditorClass.
    if constexpr (Script)
        editor.GetScript = [](TzqSession* owner, int, const QString& schema, const QString& name, QIODevice* stream,
                              const QString&, const QString&) { T::GetScript(owner, schema, name, stream); };
    return editor;
}

} // namespace

void RegisterSchemaWindows()
{
    RegisterSynonymEditor();
    RegisterSourceEditor();
    RegisterViewEditor();
    RegisterMViewEditor();
    RegisterEditor(62, EditorOf<TfrmMViewlog>());
    RegisterEditor(63, EditorOf<TfrmRefresh>());
    RegisterEditor(58, EditorOf<TfrmSeq>());
    RegisterEditor(59, EditorOf<TfrmCluster>());
    RegisterEditor(64, EditorOf<TfrmDBLink>());
    RegisterEditor(65, EditorOf<TfrmLibrary>());
    // The script output writes nothing for Java classes and resources.
    RegisterEditor(49, EditorOf<TfrmJavaC, false>());
    RegisterEditor(50, EditorOf<TfrmJavaR, false>());
    Openers().NewSynonym = [](TzqSession* owner, const QString& user, const QString& schema, const QString& name,
                              const QString& typeText) {
        new TfrmSynonym(owner, user, QString(), omDefine, schema, name, typeText);
    };
}
