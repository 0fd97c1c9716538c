#pragma once
#include <cstdint>

#include "engine/core/Delegate.h"

// The second upvalue of every engine-function closure: the delegate that the
// closure's name resolved to, and the registration generation it was resolved
// at. The cell holds its own share of the delegate, so erasing or replacing
// the name in the server never leaves the closure pointing at freed memory;
// a changed generation makes the next call resolve the name again.
//
// While a call through the cell runs, the cell is busy and keeps its
// delegate: a nested call made after a change resolves into a share of its
// own instead, so the running delegate is never released under itself.
struct cScriptDispatchCell {
    uint64_t generation = 0; // 0: never resolved
    cDelegatePtr delegate;
    int busy = 0;
};
