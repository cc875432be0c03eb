#pragma once

// How the process's allocator treats large blocks.
namespace MemoryPolicy {

// Large blocks (a decoded track, a background picture) go back to the system when they are
// freed, so that a long session of plays keeps the same footprint instead of holding the freed
// blocks of earlier items.
void returnLargeBlocksToSystem();

} // namespace MemoryPolicy
