/*
 * Steps one shared state with a compare-and-swap loop, so concurrent callers draw successive
 * values.
 */
#include "engine/core/Random.h"

#include <atomic>
#include <cstdint>

namespace {
std::atomic<uint32_t> g_state{1};
}

int Rand() {
    uint32_t state = g_state.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = state * 214013u + 2531011u;
    } while (!g_state.compare_exchange_weak(state, next, std::memory_order_relaxed));
    // From state 1, next is 2745024, and its bits 16..30 give 41.
    return static_cast<int>((next >> 16) & 0x7FFF);
}

void SeedRand(unsigned int seed) { g_state.store(seed, std::memory_order_relaxed); }
