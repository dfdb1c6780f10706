#include "platform/FreeHeap.h"

#include <malloc.h>

namespace platform {

void ReturnFreeHeap()
{
    // 0: keep no spare at the top of the main arena; glibc also releases the free pages inside
    // each arena, which the fill's worker arena is mostly made of once its rows are gone.
    ::malloc_trim(0);
}

void KeepLargeBlocksOutOfTheHeap()
{
    // a size set here is kept: the allocator no longer adjusts it (nor the trim threshold)
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

} // namespace platform
