// A level recording replayed without drawing (`tumbo --replay FILE --no-draw`) against the same replay
// drawing every frame off screen (`--headless`), both as the tests and authors run them: the whole process,
// start-up included. The figure that matters is the ratio, measured in one run: a headless replay has to
// cost milliseconds, so that 150 recordings stay well inside the CI's time.
//
// Counters: no_draw_ms and drawn_ms per replay, ratio = no_draw / drawn (target: well below 0.1).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string tumboPath() {
    fs::path self = fs::read_symlink("/proc/self/exe").parent_path();
    fs::path p = self / "../shell/tumbo";
    return fs::exists(p) ? fs::canonical(p).string() : std::string();
}

// Seconds the run took; negative when it failed.
double runTumbo(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {tumboPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, cargv[0], &fa, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

void BM_ReplayNoDrawAgainstDrawn(benchmark::State& state) {
    const std::string tumbo = tumboPath();
    if (tumbo.empty()) {
        state.SkipWithError("tumbo is not built next to the benchmarks");
        return;
    }
    const std::string rec = std::string(TUMBO_FIXTURE_DIR) + "/recordings/level_01.rec";
    const fs::path data = fs::temp_directory_path() / ("tumbo_replay_bench_" + std::to_string(::getpid()));
    const std::vector<std::string> common = {"--replay", rec, "--data-dir", data.string()};
    double noDraw = 0, drawn = 0;
    long n = 0;
    for (auto _ : state) {
        std::vector<std::string> a = common, b = common;
        a.push_back("--no-draw");
        b.push_back("--headless");
        const double ta = runTumbo(a);
        const double tb = runTumbo(b);
        if (ta < 0 || tb < 0) {
            state.SkipWithError("a replay failed (run it by hand to see why)");
            break;
        }
        noDraw += ta;
        drawn += tb;
        ++n;
    }
    fs::remove_all(data);
    if (n == 0) return;
    state.counters["no_draw_ms"] = noDraw / n * 1000;
    state.counters["drawn_ms"] = drawn / n * 1000;
    state.counters["ratio"] = noDraw / drawn;
}
BENCHMARK(BM_ReplayNoDrawAgainstDrawn)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
