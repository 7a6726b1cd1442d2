// Ratio figures of the benchmark program: each figure times our code against a plain reference
// doing the same work, side by side in one run, and prints "name: R" (R = ours / reference;
// lower is better). Register a figure with TESSARY_RATIO; bench_main.cpp runs the registered
// Google Benchmark cases first and then prints every figure.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

using RatioFunction = double (*)();

struct RatioFigure {
    const char* name;
    RatioFunction run;
};

inline std::vector<RatioFigure>& RatioFigures() {
    static std::vector<RatioFigure> figures;
    return figures;
}

struct RatioRegistration {
    RatioRegistration(const char* name, RatioFunction run) { RatioFigures().push_back({name, run}); }
};

// Seconds one call of work takes.
template <class Work>
double TimeOnce(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

// Runs ours and the reference alternately (so both see the same machine state), after one
// warm-up each, and returns the median of the per-round ratios ours / reference.
template <class Ours, class Reference>
double MedianRatio(Ours&& ours, Reference&& reference, int rounds = 21) {
    ours();
    reference();
    std::vector<double> ratios;
    ratios.reserve(rounds);
    for (int i = 0; i < rounds; ++i) {
        // Alternate which goes first so that neither always follows the other.
        double a, b;
        if (i % 2 == 0) {
            a = TimeOnce(ours);
            b = TimeOnce(reference);
        } else {
            b = TimeOnce(reference);
            a = TimeOnce(ours);
        }
        ratios.push_back(b > 0 ? a / b : 1.0);
    }
    std::nth_element(ratios.begin(), ratios.begin() + rounds / 2, ratios.end());
    return ratios[rounds / 2];
}

}  // namespace bench

#define TESSARY_RATIO_CAT2(a, b) a##b
#define TESSARY_RATIO_CAT(a, b) TESSARY_RATIO_CAT2(a, b)
// TESSARY_RATIO("bmp_vs_fwrite", FunctionReturningTheRatio);
#define TESSARY_RATIO(name, function) \
    static ::bench::RatioRegistration TESSARY_RATIO_CAT(s_ratio_, __LINE__)(name, function)
