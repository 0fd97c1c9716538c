// Installs the crash handler as the game does, then faults on purpose:
//   crash_probe MODE [FOLDER|-] [LOGFILE|-]
// MODE: null, pure, abort, overflow, divide, thread-overflow, none.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/system/CrashReport.h"

// The faults are the point: keep the sanitizers from reporting them first.
#define CRASH_PROBE_FAULT extern "C" __attribute__((noinline, no_sanitize("address", "undefined")))

CRASH_PROBE_FAULT void ProbeWriteThroughNull() {
    volatile int* volatile target = nullptr;
    *target = 42;
}

// Never set; it only keeps the recursion from being provably endless.
volatile bool g_stopRecursion = false;

CRASH_PROBE_FAULT int ProbeRecurse(int depth) {
    if (g_stopRecursion)
        return depth;
    volatile char frame[512];
    frame[depth % sizeof frame] = static_cast<char>(depth);
    return ProbeRecurse(depth + 1) + frame[(depth + 1) % sizeof frame];
}

CRASH_PROBE_FAULT int ProbeDivide(int divisor) {
    volatile int numerator = 7;
    return numerator / divisor;
}

// The object under construction, reached through memory the optimiser
// cannot see through, so the call goes through the object's vtable.
class cProbeBase;
cProbeBase* volatile g_probe = nullptr;
// Written after calls so that none becomes a jump that leaves its caller's
// frame off the stack.
volatile int g_sink = 0;

class cProbeBase {
public:
    cProbeBase() {
        g_probe = this;
        CallHook();
    }
    virtual ~cProbeBase() = default;
    virtual void Hook() = 0;
    // Reached from the constructor, the call finds the base's empty slot.
    __attribute__((noinline)) static void CallHook();
};

class cProbeDerived : public cProbeBase {
public:
    void Hook() override { std::puts("not reached"); }
};

void cProbeBase::CallHook() {
    g_probe->Hook();
    g_sink = 1;
}

int main(int argc, char** argv) {
    InitCrashHandler();
    if (argc > 2 && std::strcmp(argv[2], "-") != 0)
        SetCrashReportFolder(argv[2]);
    if (argc > 3 && std::strcmp(argv[3], "-") != 0)
        SetCrashLogFile(argv[3]);
    const char* mode = argc > 1 ? argv[1] : "none";

    if (std::strcmp(mode, "null") == 0) {
        ProbeWriteThroughNull();
    } else if (std::strcmp(mode, "pure") == 0) {
        cProbeDerived probe;
    } else if (std::strcmp(mode, "abort") == 0) {
        std::abort();
    } else if (std::strcmp(mode, "overflow") == 0) {
        g_sink = ProbeRecurse(0);
    } else if (std::strcmp(mode, "divide") == 0) {
        g_sink = ProbeDivide(argc > 10 ? 1 : 0);
    } else if (std::strcmp(mode, "thread-overflow") == 0) {
        std::thread worker([] {
            PrepareThreadForCrashReport();
            ProbeRecurse(0);
        });
        worker.join();
    }
    return 0;
}
