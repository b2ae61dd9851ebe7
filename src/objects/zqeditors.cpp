#include "objects/zqeditors.h"

#include "frames/fdir.h"
#include "schema/fsynonym.h"
#include "tables/fconst.h"
#include "tables/findex.h"
#include "tables/ftrigger.h"

void RegisterEditors()
{
    RegisterIndexEditor();
    RegisterDirectoryEditor();
    RegisterSynonymEditor();
    RegisterConstraintEditor();
    RegisterTriggerEditor();
}
