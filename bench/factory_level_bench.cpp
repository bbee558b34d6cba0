// The game's own work per frame in the busiest level of the factory (the volume 3 level, boss aside, with the
// most game objects once built: machines, lasers, pressers, bombs and enemy boxes), beside the world step's
// own cost, in one run. The level is played by its own story recording's inputs, so its machines run, its
// lasers cast their rays and its bombs go off as they do for a player; when the recording ends or the
// attempt ends, a fresh attempt starts.
//
// Each frame is one Level::update without drawing; Box2D's own profile says what its step took, and the rest
// of the frame is the game's: controls, sprites onto bodies, every object's update (laser rays, hammers,
// lifts, belts, fuses and blasts, patrols), the camera and the win, checkpoint and clock tests.
// `own_us` and `step_us` are the means per frame, `own_per_object_us` the game's work per game object, and
// `ratio` = own / step; the target is a ratio of at most 1.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/stage.h"
#include "game/app/game.h"
#include "game/level/level.h"
#include "game/levels/level_scripts.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFirstLevel = 31, kLastLevel = 44;
// The recordings' key codes.
constexpr int kLeft = 21, kRight = 22, kJump = 19;

struct KeyEvent {
    long frame;
    bool down;
    int code;
};

// The key events of a recording ("@FRAME key-down CODE"); the header and other events are not needed here.
std::vector<KeyEvent> readEvents(const std::string& path) {
    std::vector<KeyEvent> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        long frame = 0;
        char kind[16] = {};
        int code = 0;
        if (std::sscanf(line.c_str(), "@%ld key-%15s %d", &frame, kind, &code) == 3)
            out.push_back({frame, std::string(kind) == "down", code});
    }
    return out;
}

void setUp() {
    bench::useScratchFolder("tumbo-factory-level-bench", /*fresh=*/false);
    bench::useGameData();
}

bool shipped(int n) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/Physics/level_%02d.xml", TUMBO_ASSET_DIR, n);
    return std::filesystem::exists(name);
}

// The factory level with the most game objects once built.
int busiestLevel() {
    int best = 0, most = -1;
    for (int n = kFirstLevel; n <= kLastLevel; ++n) {
        if (!shipped(n)) continue;
        Game::sharedGame()->levelNumber = n;
        engine::Ptr<Level> level = createLevelScript(n);
        if (!level || !level->world) continue;
        if (int(level->objectCount()) > most) most = int(level->objectCount()), best = n;
    }
    return best;
}

void BM_FactoryLevelOwnWorkAgainstStep(benchmark::State& state) {
    setUp();
    const int n = busiestLevel();
    if (n == 0) {
        state.SkipWithError("no factory level is shipped");
        return;
    }
    char rec[64];
    std::snprintf(rec, sizeof rec, "/recordings/level_%02d.rec", n);
    const std::vector<KeyEvent> events = readEvents(std::string(TUMBO_FIXTURE_DIR) + rec);
    Game* game = Game::sharedGame();
    auto fresh = [&] {
        game->levelNumber = n;
        game->checkPoint = 0;
        game->leftKeyDown = game->rightKeyDown = game->jumpKeyDown = false;
        return createLevelScript(n);
    };
    engine::Ptr<Level> level = fresh();
    size_t next = 0;
    long frame = 0;
    double own = 0, step = 0, objects = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        for (; next < events.size() && events[next].frame <= frame; ++next) {
            const KeyEvent& e = events[next];
            if (e.code == kLeft) game->leftKeyDown = e.down;
            if (e.code == kRight) game->rightKeyDown = e.down;
            if (e.code == kJump) game->jumpKeyDown = e.down;
        }
        const auto t0 = std::chrono::steady_clock::now();
        level->update(kDt);
        const auto t1 = std::chrono::steady_clock::now();
        const double stepSeconds = double(level->world->get().GetProfile().step) / 1000.0;
        step += stepSeconds;
        own += std::max(0.0, std::chrono::duration<double>(t1 - t0).count() - stepSeconds);
        objects += double(level->objectCount());
        ++frames;
        ++frame;
        if (level->state != 0 || next >= events.size()) {
            state.PauseTiming();
            level = fresh();  // a fresh attempt, played from the recording's start
            next = 0;
            frame = 0;
            state.ResumeTiming();
        }
    }
    const double f = double(frames ? frames : 1);
    state.counters["level"] = n;
    state.counters["objects"] = objects / f;
    state.counters["bodies"] = double(level->world->bodyCount());
    state.counters["own_us"] = own / f * 1e6;
    state.counters["step_us"] = step / f * 1e6;
    state.counters["own_per_object_us"] = objects > 0 ? own / objects * 1e6 : 0;
    state.counters["ratio"] = step > 0 ? own / step : 0;
}
BENCHMARK(BM_FactoryLevelOwnWorkAgainstStep)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
