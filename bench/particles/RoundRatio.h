#pragma once
// Our side against its baseline in alternating rounds, timed in the
// thread's processor time (other work on a shared machine counts for
// neither), reported as the median of the per-round ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace benchrounds {

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : (n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
}

inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One round is perRound calls of each side, after an untimed call of
// prepare; both are warmed by a round first. Sets the counters name (the
// median ratio), name_ours_us and name_baseline_us (median microseconds per
// call).
template <class Ours, class Baseline, class Prepare>
void RunRounds(benchmark::State& state, const std::string& name, int perRound, Ours ours, Baseline baseline,
               Prepare prepare) {
    prepare();
    for (int i = 0; i < perRound; ++i) {
        ours();
        baseline();
    }
    std::vector<double> ratios, oursUs, baselineUs;
    for (auto _ : state) {
        prepare();
        const double t0 = ThreadSeconds();
        for (int i = 0; i < perRound; ++i)
            ours();
        const double t1 = ThreadSeconds();
        for (int i = 0; i < perRound; ++i)
            baseline();
        const double t2 = ThreadSeconds();
        ratios.push_back((t1 - t0) / (t2 - t1));
        oursUs.push_back((t1 - t0) / perRound * 1e6);
        baselineUs.push_back((t2 - t1) / perRound * 1e6);
    }
    state.counters[name] = Median(ratios);
    state.counters[name + "_ours_us"] = Median(oursUs);
    state.counters[name + "_baseline_us"] = Median(baselineUs);
}

template <class Ours, class Baseline>
void RunRounds(benchmark::State& state, const std::string& name, int perRound, Ours ours, Baseline baseline) {
    RunRounds(state, name, perRound, ours, baseline, [] {});
}

} // namespace benchrounds
