// Main of the benchmark program: the registered Google Benchmark cases, then one line
// "name: ratio" per figure registered with TESSARY_RATIO (see ratio.h).
#include "tests/bench/ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const bench::RatioFigure& figure : bench::RatioFigures()) {
        const double ratio = figure.run();
        std::printf("%s: %.2f\n", figure.name, ratio);
        std::fflush(stdout);
    }
    return 0;
}
