#pragma once
// Ratio benchmarks: our code against a baseline doing the same work, both
// timed in the same rounds under the same load. Each round runs ours and the
// baseline the same number of times (which goes first alternates round by
// round) and keeps the round's ratio; the figure is the median of the
// rounds, printed with its quartiles and the target, and appended to the
// summary file named by PELLORIN_BENCH_SUMMARY (bench.sh prints it as a
// table at the end). With PELLORIN_BENCH_POOL naming a file, the rounds are
// added to those earlier runs of the binary left there and the figure is
// taken over them all (bench.sh does this for rows that move with each
// process's luck).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

template <class F>
double TimeOf(F&& f, int reps = 1) {
    const auto t0 = Clock::now();
    for (int i = 0; i < reps; ++i)
        f();
    return Seconds(t0, Clock::now());
}

double Median(std::vector<double> values);
// A count for a summary line: 100000 as "100,000".
std::string Count(long long n);
// The value below which the given fraction of the values lie (linear between neighbours).
double Quantile(std::vector<double> values, double fraction);

// Where no issue has set a target, the summary says so instead of a number.
constexpr double kNoTarget = 0.0;

class cRatio {
public:
    // name: the line of the summary table; target: the most ours / baseline
    // may be; unit: "ms", "us" or "ns", how the per-call times are shown.
    cRatio(std::string name, double target, std::string unit = "ms")
        : m_name(std::move(name)), m_target(target), m_unit(std::move(unit)) {}

    // Warms both sides the same way, untimed: several alternations, so each
    // side has also run after the other has freed its memory (the heap takes
    // a few rounds to stop growing into fresh pages).
    template <class Ours, class Base>
    static void Warm(Ours&& ours, Base&& base, int reps, int alternations = 5) {
        for (int i = 0; i < alternations * reps; ++i) {
            base();
            ours();
        }
    }

    // One timed round of reps calls on each side.
    template <class Ours, class Base>
    void Round(Ours&& ours, Base&& base, int reps) {
        double o = 0.0, b = 0.0;
        if (m_ratios.size() % 2 == 0) {
            b = TimeOf(base, reps);
            o = TimeOf(ours, reps);
        } else {
            o = TimeOf(ours, reps);
            b = TimeOf(base, reps);
        }
        Add(o / reps, b / reps);
    }

    // A round timed by the caller: seconds per call of each side.
    void Add(double ours, double base);
    // A round timed by the caller in pairs, one call of each side back to
    // back (seconds of each call, pair by pair): the round's ratio is the
    // median of the pairs' ratios, so a pair another process interrupted
    // does not move it; each side's time is the median of its calls.
    void AddPairs(const std::vector<double>& ours, const std::vector<double>& base) {
        std::vector<double> ratios(ours.size());
        for (size_t i = 0; i < ours.size() && i < base.size(); ++i)
            ratios[i] = base[i] > 0.0 ? ours[i] / base[i] : 0.0;
        m_ours.push_back(Median(ours));
        m_base.push_back(Median(base));
        m_ratios.push_back(Median(ratios));
    }

    // Sets the counters (ratio, its quartiles, the target, the median
    // milliseconds per call of each side) and writes the summary line. A
    // benchmark that reports several ratios names each one's counters with
    // its own prefix.
    void Report(benchmark::State& state, const std::string& prefix = "") const;

    // The rounds' median ratio so far.
    double MedianRatio() const { return Median(m_ratios); }

private:
    std::string m_name;
    double m_target;
    std::string m_unit;
    std::vector<double> m_ratios, m_ours, m_base;
};

// The usual shape: warm both sides, then one round per benchmark iteration
// (register with ->Iterations(rounds)), then report.
template <class Ours, class Base>
void RunRatio(benchmark::State& state, cRatio ratio, int reps, Ours&& ours, Base&& base) {
    cRatio::Warm(ours, base, reps);
    for (auto _ : state)
        ratio.Round(ours, base, reps);
    ratio.Report(state);
}

template <class Ours, class Base>
void RunRatio(benchmark::State& state, const std::string& name, double target, int reps, Ours&& ours, Base&& base) {
    RunRatio(state, cRatio(name, target), reps, ours, base);
}

// A summary line for a figure that is not a ratio of two timings (a ratio
// of two sizes of the same walk, say): value against target.
void AppendSummary(const std::string& name, double ratio, double low, double high, double target);
// A summary line for a ratio benchmark that did not run, and why.
void AppendSkipped(const std::string& name, const std::string& why);

} // namespace bench
