#pragma once
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

// A folder of this process's own under /tmp, made at the first call and
// removed with its contents when the process ends, for targets whose input
// is read from files.
inline const std::string& FuzzTempFolder() {
    // Never destroyed, so the removal at exit can still read it.
    static const std::string* folder = [] {
        char path[] = "/tmp/pellorin-fuzz-XXXXXX";
        if (!mkdtemp(path))
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(FuzzTempFolder(), ignored);
        });
        return new std::string(path);
    }();
    return *folder;
}

// Ends the run at a broken promise of the code under test, so the fuzzer
// keeps the input that broke it.
inline void FuzzRequire(bool condition) {
    if (!condition)
        std::abort();
}
