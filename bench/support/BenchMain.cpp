// The main of every benchmark binary. Both sides run on the heap the game
// has (glibc's defaults): a tuning the game does not make would flatter
// whichever side frees more.
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
