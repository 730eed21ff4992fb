// The end of a benchmark program's main() that reads options of its own first: Google Benchmark
// gets the arguments left over.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

namespace bench {

inline int runBenchmarks(std::vector<char*> rest) {
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
