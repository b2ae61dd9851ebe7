#include "platform/zqmemory.h"

#include <malloc.h>

namespace zq {

void KeepFreedMemory()
{
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

void GiveBackFreedMemory()
{
    malloc_trim(0);
}

} // namespace zq
