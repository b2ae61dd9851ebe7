#include "objects/zqeditors.h"

#include "frames/fdir.h"
#include "schema/fsource.h"
#include "schema/fsynonym.h"
#include "tables/findex.h"

void RegisterEditors()
{
    RegisterIndexEditor();
    RegisterDirectoryEditor();
    RegisterSynonymEditor();
    RegisterSourceEditor();
}
