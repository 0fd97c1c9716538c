#include "bench/support/Ratio.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

double Quantile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const double at = fraction * static_cast<double>(values.size() - 1);
    const size_t below = static_cast<size_t>(at);
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

double Median(std::vector<double> values) { return Quantile(std::move(values), 0.5); }

std::string Count(long long n) {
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
    m_ratios.push_back(base > 0.0 ? ours / base : 0.0);
}

void cRatio::Report(benchmark::State& state, const std::string& prefix) const {
    const double ratio = Median(m_ratios), low = Quantile(m_ratios, 0.25), high = Quantile(m_ratios, 0.75);
    // PELLORIN_BENCH_ROUNDS=1 lists every round, to see what moves a figure.
    if (const char* rounds = std::getenv("PELLORIN_BENCH_ROUNDS"); rounds && *rounds == '1')
        for (size_t i = 0; i < m_ratios.size(); ++i)
            std::fprintf(stderr, "%s round %zu: ours %.6f s, baseline %.6f s, ratio %.2f\n", m_name.c_str(), i,
                         m_ours[i], m_base[i], m_ratios[i]);
    state.counters[prefix + "ratio"] = ratio;
    state.counters[prefix + "ratio_q1"] = low;
    state.counters[prefix + "ratio_q3"] = high;
    if (m_target != kNoTarget)
        state.counters[prefix + "target"] = m_target;
    const double scale = m_unit == "ns" ? 1e9 : m_unit == "us" ? 1e6 : 1e3;
    state.counters[prefix + "ours_" + m_unit] = Median(m_ours) * scale;
    state.counters[prefix + "base_" + m_unit] = Median(m_base) * scale;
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
