// Replaces the global operator new and delete of the params test binary with malloc and free
// that count the bytes asked for per thread (see AllocatedBytes.h).
#include "AllocatedBytes.h"

#include <cstdlib>
#include <new>

namespace {

thread_local std::size_t g_paramsTestAllocatedBytes = 0;

void *AllocateCounted(std::size_t size)
{
    g_paramsTestAllocatedBytes += size;
    if (void *p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

} // namespace

namespace params::testing {

std::size_t AllocatedBytesOnThisThread()
{
    return g_paramsTestAllocatedBytes;
}

} // namespace params::testing

void *operator new(std::size_t size)
{
    return AllocateCounted(size);
}
void *operator new[](std::size_t size)
{
    return AllocateCounted(size);
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}
