// Whole-process start times, wall clock, against a bare program started the same way in the same run:
// the bare program makes a surfaceless EGL context, clears one frame and reads it back. The game is run
// headless to the first drawn frame of level 1 (`--level 1 --frames 1`) and to the first drawn frame of the
// loading scene (`--frames 1`, the normal start). Targets: level 1 at most 2x the bare start, the loading
// scene at most 1.5x. The three programs run in turn each round, so machine load falls on all alike.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Wall seconds to run argv to its end; negative when it could not start or failed.
double run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int err = posix_spawn(&pid, args[0], &quiet, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (err != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

void BM_StartAgainstBareEgl(benchmark::State& state) {
    const std::string data = (std::filesystem::temp_directory_path() / "tumbo-start-bench").string();
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    const std::vector<std::string> bare = {TUMBO_BARE_START};
    const std::vector<std::string> level = {TUMBO_BINARY, "--headless", "--level",    "1",
                                            "--frames",   "1",          "--data-dir", data};
    const std::vector<std::string> loading = {TUMBO_BINARY, "--headless", "--frames",
                                              "1",          "--data-dir", data};
    double tBare = 0, tLevel = 0, tLoading = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        const double b = run(bare), l = run(level), m = run(loading);
        if (b < 0 || l < 0 || m < 0) {
            state.SkipWithError(b < 0 ? "the bare EGL program failed" : "the game failed to start headless");
            return;
        }
        tBare += b, tLevel += l, tLoading += m;
        ++rounds;
    }
    const double n = double(rounds ? rounds : 1);
    state.counters["bare_ms"] = tBare / n * 1e3;
    state.counters["level1_ms"] = tLevel / n * 1e3;
    state.counters["loading_ms"] = tLoading / n * 1e3;
    state.counters["level1_ratio"] = tBare > 0 ? tLevel / tBare : 0;
    state.counters["loading_ratio"] = tBare > 0 ? tLoading / tBare : 0;
}
BENCHMARK(BM_StartAgainstBareEgl)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

BENCHMARK_MAIN();
