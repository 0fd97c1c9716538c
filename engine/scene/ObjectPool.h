#pragma once
#include <cstddef>

// Storage for scene objects, handed out in creation order. Scenes are built
// depth first, which is the order the frame walks visit them, so a walk over
// a freshly built tree reads memory front to back and the hardware
// prefetchers keep up even when the tree is far larger than the caches;
// from the general heap the objects would lie among their names, child
// lists and property stores. Freed blocks are reused by later objects of
// the same size. Either thread may allocate and free.
//
// The second arena holds what the walks do not read (names, events,
// properties, matrices): kept apart, it does not come between the objects
// the walks stream through.
namespace ObjectPool {
void* Allocate(size_t size);
void Free(void* block, size_t size);
void* AllocateDetails(size_t size);
void FreeDetails(void* block, size_t size);
} // namespace ObjectPool
