#include "objects/zqeditors.h"

#include "frames/fdir.h"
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
}
