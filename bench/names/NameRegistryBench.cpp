// Name-to-id look-ups of the registry (lock included) against a plain
// std::unordered_map<std::string, int> holding the same names.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "bench/support/Ratio.h"
#include "engine/core/NameRegistry.h"

namespace {

// Names as scenes, forms and settings use them: short, many sharing prefixes.
std::vector<std::string> Names() {
    std::vector<std::string> names = {"sort",         "visible",     "opaque",       "light_rec",   "collision",
                                      "3d",           "shader",      "filter",       "model",       "intensive",
                                      "alpha_blend",  "on_delete",   "on_input",     "on_click",    "on_mouse_over",
                                      "on_mouse_out", "on_mouse_down", "text",       "font",        "color",
                                      "video.width",  "video.height", "video.window", "music_volume", "sound_volume",
                                      "max_length",   "checked",     "position",     "rotation",    "scale"};
    // Brings the list to 200 names. These share a long prefix and differ only in the closing
    // digits.
    for (int i = 0; i < 170; ++i)
        names.push_back("building_page.item_" + std::to_string(i));
    return names;
}

std::unordered_map<std::string, int> PlainMap(const std::vector<std::string>& names) {
    std::unordered_map<std::string, int> map;
    // The size is read before the insertion, so the names get 0, 1, 2 and so on in list order.
    for (const std::string& n : names)
        map.emplace(n, static_cast<int>(map.size()));
    return map;
}

void BM_Lookup_UnorderedMap(benchmark::State& state) {
    const auto names = Names();
    const auto map = PlainMap(names);
    size_t i = 0;
    for (auto _ : state) {
        // The result of find is used without a test for end, which holds because the map was
        // filled from this same list.
        benchmark::DoNotOptimize(map.find(names[i])->second);
        // Wraps round by comparison, which keeps a division out of the timed loop.
        i = i + 1 == names.size() ? 0 : i + 1;
    }
}

void BM_Lookup_NameRegistry(benchmark::State& state) {
    const auto names = Names();
    // Every name is asked for once before timing, so whatever a first request costs stays out of
    // the measured look-ups.
    for (const std::string& n : names)
        cNameRegistry::Instance()->GetId(n);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cNameRegistry::Instance()->GetId(names[i]));
        i = i + 1 == names.size() ? 0 : i + 1;
    }
}

// Both in the same rounds; "ratio" is registry time / unordered_map time.
void BM_Lookup_Ratio(benchmark::State& state) {
    const auto names = Names();
    const auto map = PlainMap(names);
    cNameRegistry* registry = cNameRegistry::Instance();
    // Warms the registry as above; both sides of a round then go through all 200 names in the same
    // order, so their times compare directly.
    for (const std::string& n : names)
        registry->GetId(n);
    bench::RunRatio(
        state, bench::cRatio("name registry look-up vs unordered_map", bench::kNoTarget, "us"), 50,
        [&] {
            for (const std::string& n : names)
                benchmark::DoNotOptimize(registry->GetId(n));
        },
        [&] {
            for (const std::string& n : names)
                benchmark::DoNotOptimize(map.find(n)->second);
        });
}

} // namespace

BENCHMARK(BM_Lookup_UnorderedMap);
BENCHMARK(BM_Lookup_NameRegistry);
// Two threads ask the one shared registry at the same time, which adds any waiting for its lock to
// the figure.
BENCHMARK(BM_Lookup_NameRegistry)->Threads(2);
BENCHMARK(BM_Lookup_Ratio)->Iterations(31)->Unit(benchmark::kMicrosecond);
