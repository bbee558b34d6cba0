// Builds a level (300 dynamic bodies, 50 game objects), plays ten frames and tears it down, 100 times.
// Resident size after the first 10 rounds and after all 100: memory must stay flat after the first 10
// (`growth_kb` near 0). The sanitizer build of the tests checks the same build and teardown for leaks.

#define TUMBO_BENCH_NO_MAIN
#include "level_frame_bench.cpp"

#include <unistd.h>

#include <cstdio>

namespace {

long residentKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_LevelBuildAndTeardown(benchmark::State& state) {
    static const std::string path = benchSetup("tumbo-level-teardown-bench");
    long after10 = 0, after100 = 0;
    for (auto _ : state) {
        for (int round = 1; round <= 100; ++round) {
            {
                engine::Ptr<Level> level = buildBenchLevel(path);
                for (int i = 0; i < 10; ++i)
                    level->update(1.0f / 60.0f);
            }
            if (round == 10) after10 = residentKb();
        }
        after100 = residentKb();
    }
    state.counters["rss_after_10_kb"] = double(after10);
    state.counters["rss_after_100_kb"] = double(after100);
    state.counters["growth_kb"] = double(after100 - after10);
}
BENCHMARK(BM_LevelBuildAndTeardown)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
