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
    // glibc raises its mmap threshold after each large block it frees, up to 32 MiB, so that pictures, decoded
    // frames and list buffers of a closed page come back from the heap instead and stay there. Fixed at the
    // default it starts from, each such block goes back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void returnFreed()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace MemoryRelease
