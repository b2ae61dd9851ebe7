/*
 * Registers the index, table, constraint and trigger editors through one call to
 * RegisterTableWindows.
 */
#include "tables/zqregister.h"

#include "tables/fconst.h"
#include "tables/findex.h"
#include "tables/ftable.h"
#include "tables/ftrigger.h"

void RegisterTableWindows()
{
    RegisterIndexEditor();
    RegisterTableEditor();
    RegisterConstraintEditor();
    RegisterTriggerEditor();
}
