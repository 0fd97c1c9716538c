#pragma once
#include <cstddef>

// Blocks for arenas that walks stream through. The block comes from the
// general heap (so leak checkers still see what it points to), aligned to
// its size, in ordinary pages: only the pages the arena touches become
// resident. size must be a power of two. Null when there is no memory; free
// with FreeArenaBlock.
void* AllocateArenaBlock(size_t size);
void FreeArenaBlock(void* block);
// Asks the system to back a block with large pages where it can: a walk over
// many megabytes then misses the address-translation caches far less often.
// A large page is resident whole from its first touch, so an arena asks
// only once it has filled a block and so holds megabytes that walks go over;
// a small scene would otherwise carry megabytes it never uses.
void AdviseLargePages(void* block, size_t size);

// Heap settings the game makes once at start, before anything allocates much.
// Left to itself the C library trims the heap top whenever more than its
// moving threshold lies free there, and the GL driver's per-frame working
// memory (megabytes in small blocks, freed at the end of each frame) then
// went back to the system and came back as fresh zeroed pages every frame,
// or not, depending on what earlier allocations had moved the threshold to:
// frames took twice as long in some runs. The fixed thresholds keep that
// memory across frames; a large block the heap top cannot hold (a decoded
// picture, a whole file) is still mapped on its own and given back whole.
constexpr size_t kHeapTrimThreshold = 32u << 20;
constexpr size_t kHeapMapThreshold = 1u << 20;
void SetUpProcessHeap();
// Gives the system back every whole free page the heap holds, in the middle
// of the heap as well as at its top (the thresholds above only ever trim the
// top): for the moment a large part of the program's memory has just been
// freed (a level gone), which the heap would otherwise keep resident until
// it is asked for again. The thresholds stay as they are.
void ReturnFreeHeapPages();
