// Name-to-id look-ups of the registry (lock included) against a plain
// std::unordered_map<std::string, int> holding the same names.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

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
    for (int i = 0; i < 170; ++i)
        names.push_back("building_page.item_" + std::to_string(i));
    return names;
}

std::unordered_map<std::string, int> PlainMap(const std::vector<std::string>& names) {
    std::unordered_map<std::string, int> map;
    for (const std::string& n : names)
        map.emplace(n, static_cast<int>(map.size()));
    return map;
}

void BM_Lookup_UnorderedMap(benchmark::State& state) {
    const auto names = Names();
    const auto map = PlainMap(names);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(names[i])->second);
        i = i + 1 == names.size() ? 0 : i + 1;
    }
}

void BM_Lookup_NameRegistry(benchmark::State& state) {
    const auto names = Names();
    for (const std::string& n : names)
        cNameRegistry::Instance()->GetId(n);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cNameRegistry::Instance()->GetId(names[i]));
        i = i + 1 == names.size() ? 0 : i + 1;
    }
}

// Both in one loop, alternating rounds, so the ratio is taken under the
// same machine load; "ratio" is registry time / unordered_map time.
void BM_Lookup_Ratio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto names = Names();
    const auto map = PlainMap(names);
    cNameRegistry* registry = cNameRegistry::Instance();
    for (const std::string& n : names)
        registry->GetId(n);
    double plain = 0.0;
    double ours = 0.0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int r = 0; r < 50; ++r)
            for (const std::string& n : names)
                benchmark::DoNotOptimize(map.find(n)->second);
        auto t1 = Clock::now();
        for (int r = 0; r < 50; ++r)
            for (const std::string& n : names)
                benchmark::DoNotOptimize(registry->GetId(n));
        auto t2 = Clock::now();
        plain += std::chrono::duration<double>(t1 - t0).count();
        ours += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = plain > 0.0 ? ours / plain : 0.0;
    const double lookups = static_cast<double>(state.iterations()) * 50.0 * static_cast<double>(names.size());
    state.counters["map_ns"] = lookups > 0.0 ? plain * 1e9 / lookups : 0.0;
    state.counters["registry_ns"] = lookups > 0.0 ? ours * 1e9 / lookups : 0.0;
}

} // namespace

BENCHMARK(BM_Lookup_UnorderedMap);
BENCHMARK(BM_Lookup_NameRegistry);
BENCHMARK(BM_Lookup_NameRegistry)->Threads(2);
BENCHMARK(BM_Lookup_Ratio);
