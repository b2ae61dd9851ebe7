/*
 * Makes the directory editor available by forwarding registration to its own function.
 */
#include "frames/zqregister.h"

#include "frames/fdir.h"

void RegisterFrameWindows()
{
    RegisterDirectoryEditor();
}
