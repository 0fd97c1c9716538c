#pragma once
#include <cstddef>

// Blocks for arenas that walks stream through. The block comes from the
// general heap (so leak checkers still see what it points to), aligned to
// its size, and the system is asked to back it with large pages where it
// can: a walk over many megabytes then misses the address-translation
// caches far less often. size must be a power of two. Null when there is no
// memory; free with FreeArenaBlock.
void* AllocateArenaBlock(size_t size);
void FreeArenaBlock(void* block);
