/*
 * Turns timed rounds into a median ratio with quartiles, and passes them to the benchmark's
 * counters and a tab-separated summary file. Rounds sit in three parallel vectors, where one index
 * means one round. Report works on copies, which PoolRounds may replace with the rounds of a
 * shared file, so the object's own rounds stay as they were. Both files are opened for appending,
 * and an unset or empty environment variable turns its file off.
 */
#include "bench/support/Ratio.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace bench {

// Sorts its own copy, so the caller's order survives; fraction must lie in 0..1. For 1, 2, 4, 8
// and 0.25, at is 0.75 and the result 1 + (2 - 1) * 0.75 = 1.75.
double Quantile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const double at = fraction * static_cast<double>(values.size() - 1);
    const size_t below = static_cast<size_t>(at);
    // At fraction 1 below is already the last index, so the neighbour is held there.
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

double Median(std::vector<double> values) { return Quantile(std::move(values), 0.5); }

std::string Count(long long n) {
    // The sign is left out of the digits, or -100000 would be grouped as "-,100,000".
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

void cRatio::Add(double ours, double base) {
    m_ours.push_back(ours);
    m_base.push_back(base);
    // A zero baseline gives 0, which keeps infinities and NaN out of the sort; the round still
    // counts in the median.
    m_ratios.push_back(base > 0.0 ? ours / base : 0.0);
}

namespace {

// Rounds of the same row from earlier runs of the binary, named by
// PELLORIN_BENCH_POOL (a file of "name<TAB>ours<TAB>baseline<TAB>ratio"
// lines, a "#<TAB>name" line before each run's): this
// run's rounds are added to it and the figure is taken over them all. A
// figure that moves with each process's luck (where the kernel puts its
// threads, how its memory lies) then shows that spread in its quartiles.
bool PoolRounds(const std::string& name, std::vector<double>& ours, std::vector<double>& base,
                std::vector<double>& ratios, size_t& runs) {
    const char* path = std::getenv("PELLORIN_BENCH_POOL");
    if (!path || !*path)
        return false;
    // Written before the read below, so this run's rounds come back with the others.
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "#\t%s\n", name.c_str());
        for (size_t i = 0; i < ours.size(); ++i)
            std::fprintf(f, "%s\t%.9g\t%.9g\t%.9g\n", name.c_str(), ours[i], base[i], ratios[i]);
        std::fclose(f);
    }
    std::ifstream in(path);
    if (!in)
        return false;
    ours.clear();
    base.clear();
    ratios.clear();
    runs = 0;
    // The tab ends the name, so a row whose name merely starts with this one does not match.
    const std::string mine = name + '\t', runMark = "#\t" + name;
    for (std::string line; std::getline(in, line);) {
        double o = 0.0, b = 0.0, r = 0.0;
        if (line == runMark)
            ++runs;
        else if (line.compare(0, mine.size(), mine) == 0 &&
                 std::sscanf(line.c_str() + mine.size(), "%lf\t%lf\t%lf", &o, &b, &r) == 3) {
            // Reached only when all three numbers parse, which keeps the vectors equally long.
            ours.push_back(o);
            base.push_back(b);
            ratios.push_back(r);
        }
    }
    return true;
}

} // namespace

void cRatio::Report(benchmark::State& state, const std::string& prefix) const {
    std::vector<double> ours = m_ours, base = m_base, ratios = m_ratios;
    size_t runs = 1;
    if (PoolRounds(m_name, ours, base, ratios, runs))
        std::printf("%s: %zu rounds from %zu runs of the binary\n", m_name.c_str(), ratios.size(), runs);
    // The median of the ratios can differ from the quotient of the medians shown below: 1/1, 4/2
    // and 3/6 give 1, not 3/2.
    const double ratio = Median(ratios), low = Quantile(ratios, 0.25), high = Quantile(ratios, 0.75);
    // PELLORIN_BENCH_ROUNDS=1 lists every round, to see what moves a figure.
    if (const char* rounds = std::getenv("PELLORIN_BENCH_ROUNDS"); rounds && *rounds == '1')
        for (size_t i = 0; i < ratios.size(); ++i)
            std::fprintf(stderr, "%s round %zu: ours %.6f s, baseline %.6f s, ratio %.2f\n", m_name.c_str(), i,
                         ours[i], base[i], ratios[i]);
    state.counters[prefix + "ratio"] = ratio;
    state.counters[prefix + "ratio_q1"] = low;
    state.counters[prefix + "ratio_q3"] = high;
    if (m_target != kNoTarget)
        state.counters[prefix + "target"] = m_target;
    // Any unit other than "ns" or "us" is scaled as milliseconds.
    const double scale = m_unit == "ns" ? 1e9 : m_unit == "us" ? 1e6 : 1e3;
    state.counters[prefix + "ours_" + m_unit] = Median(ours) * scale;
    state.counters[prefix + "base_" + m_unit] = Median(base) * scale;
    AppendSummary(m_name, ratio, low, high, m_target);
}

void AppendSummary(const std::string& name, double ratio, double low, double high, double target) {
    const char* path = std::getenv("PELLORIN_BENCH_SUMMARY");
    if (!path || !*path)
        return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\t%.3f\t%.3f\t%.3f\t%.2f\n", name.c_str(), ratio, low, high, target);
        std::fclose(f);
    }
}

// Writes two fields where AppendSummary writes five.
void AppendSkipped(const std::string& name, const std::string& why) {
    const char* path = std::getenv("PELLORIN_BENCH_SUMMARY");
    if (!path || !*path)
        return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\t%s\n", name.c_str(), why.c_str());
        std::fclose(f);
    }
}

} // namespace bench
