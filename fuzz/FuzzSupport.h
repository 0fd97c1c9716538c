#pragma once
#include <cstdlib>

#include "engine/core/Log.h"

// Turns the log off once per process: nearly every input is rejected with a
// log line, and writing them would take most of a run's time and bury the
// sanitizer's report.
inline void QuietFuzzLog() {
    static const bool quiet = [] {
        cLog::Instance()->SetEnabled(false);
        return true;
    }();
    (void)quiet;
}

// Ends the run at a broken promise of the code under test, so the fuzzer
// keeps the input that broke it.
inline void FuzzRequire(bool condition) {
    if (!condition)
        std::abort();
}
