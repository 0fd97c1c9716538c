// The main of every benchmark binary.
#include <benchmark/benchmark.h>
#include <malloc.h>

int main(int argc, char** argv) {
    // Freed memory stays in the process, as it does in a game that has been
    // running for a while: without this, glibc hands large freed blocks back
    // to the system, and whichever side frees more pays first-touch page
    // faults again on every iteration.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
