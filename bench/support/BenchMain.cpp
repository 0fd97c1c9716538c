// The main of every benchmark binary. Both sides run on the heap the game
// runs on: the thresholds it sets at start (SetUpProcessHeap), so a side that
// frees and takes back memory every call pays what it would in the game, no
// more and no less.
#include <benchmark/benchmark.h>

#include "platform/system/SystemMemory.h"

int main(int argc, char** argv) {
    SetUpProcessHeap();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
