#include "platform/MemoryPolicy.h"

#include <malloc.h>

namespace MemoryPolicy {

void returnLargeBlocksToSystem() {
    // glibc raises its mapping threshold each time a mapped block is freed, until blocks of
    // many MiB come from the heaps, where the holes they leave are seldom given back. A fixed
    // threshold keeps them mapped on their own.
    constexpr int MappedFrom = 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, MappedFrom);
}

} // namespace MemoryPolicy
