/*
 * Measures time on steady_clock, which changes to the wall clock do not affect.
 */
#include "platform/system/Clock.h"

#include <chrono>
#include <thread>

double GetMonotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void YieldTimeSlice() { std::this_thread::yield(); }
