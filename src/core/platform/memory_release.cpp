#include "core/platform/memory_release.h"

// Any header of the C library tells which one it is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace MemoryRelease {

void limitPools()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
#endif
}

void returnFreed()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace MemoryRelease
