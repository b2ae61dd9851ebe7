/*
 * Calls the registration function of each object editor, then fills two global hooks through which
 * editors can hand over DDL before and after a change without calling the connection window
 * themselves.
 */
#include "objects/zqeditors.h"

#include "frames/fddlexec.h"
#include "frames/fdir.h"
#include "objects/fobject.h"
#include "schema/fsource.h"
#include "schema/fsynonym.h"
#include "schema/fview.h"
#include "tables/fconst.h"
#include "tables/findex.h"
#include "tables/ftable.h"
#include "tables/ftrigger.h"

void RegisterEditors()
{
    RegisterIndexEditor();
    RegisterTableEditor();
    RegisterDirectoryEditor();
    RegisterSynonymEditor();
    RegisterSourceEditor();
    RegisterConstraintEditor();
    RegisterTriggerEditor();
    RegisterViewEditor();
    // The editors keep the old and the new DDL through the connection window.
    SaveBeforeSourceProc = [](TfrmObject* owner, const QString& schema, const QString& name, int type) {
        // An editor may have no connection window; the null owner then makes the hook do nothing.
        if (owner)
            owner->SaveBeforeSource(schema, name, type);
    };
    SaveAfterSourceProc = [](TfrmObject* owner, const QString& schema, const QString& name, int type) {
        if (owner)
            owner->SaveAfterSource(schema, name, type);
    };
}
