// Preloaded into the game by the campaign benchmark: notes when each frame
// is shown (every SDL_GL_SwapWindow the game makes) and, as the program
// ends, writes the times to the file PELLORIN_BENCH_PRESENT_LOG names, one a
// line, in seconds of the monotonic clock. The game itself is not changed:
// the call passes straight on to SDL, and the note is one clock read.
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A location's run shows a few thousand frames; room for hours of them.
constexpr unsigned kMostFrames = 1u << 20;
double gPresents[kMostFrames];
unsigned gCount = 0;

using SwapFunction = void (*)(void*);

double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

__attribute__((destructor)) void WritePresents() {
    const char* path = std::getenv("PELLORIN_BENCH_PRESENT_LOG");
    if (!path || !*path)
        return;
    FILE* out = std::fopen(path, "w");
    if (!out)
        return;
    for (unsigned i = 0; i < gCount; ++i)
        std::fprintf(out, "%.6f\n", gPresents[i]);
    std::fclose(out);
}

} // namespace

extern "C" __attribute__((visibility("default"))) void SDL_GL_SwapWindow(void* window) {
    static const auto next = reinterpret_cast<SwapFunction>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (next)
        next(window);
    if (gCount < kMostFrames)
        gPresents[gCount++] = Now();
}
