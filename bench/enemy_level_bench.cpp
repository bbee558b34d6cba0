// The game's own work per frame in the busiest level of the forest (the volume 1 level, boss aside, with the
// most live objects: the ball and its enemy boxes), beside the world step's own cost, in one run. Each frame
// is one Level::update without drawing; Box2D's own profile says what its step took, and everything else in
// the frame is the game's: controls, sprites onto bodies, every object's update (contact scans, patrols,
// sight rays, kicks), the water's buoyancy, the camera and the win, checkpoint and clock tests.
//
// The same split on the enemies' test field shows the boxes' own cost in a small world.
//
// `own_us` and `step_us` are the means per frame, `own_per_live_us` the game's work per live object, and
// `ratio` = own / step; the target is a ratio of at most 1. The ball is steered right and jumps, so the
// boxes patrol, see it, charge and fight; a lost attempt is rebuilt and played on.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/stage.h"
#include "game/actors/enemy.h"
#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/level/generic_level.h"
#include "game/level/level.h"
#include "game/levels/level_scripts.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFirstLevel = 1, kLastLevel = 14;

int liveObjects(Level& level) {
    int n = 0;
    for (b2Body* b = level.world->get().GetBodyList(); b; b = b->GetNext())
        if (auto* live = dynamic_cast<LiveObject*>(level.getBodyObject(b)); live && live->alive) ++n;
    return n;
}

void setUp() {
    bench::useScratchFolder("tumbo-enemy-level-bench", /*fresh=*/false);
    bench::useGameData();
}

// The level of the forest with the most live objects once built.
int busiestLevel(int& objects) {
    int best = kFirstLevel;
    objects = -1;
    for (int n = kFirstLevel; n <= kLastLevel; ++n) {
        Game::sharedGame()->levelNumber = n;
        engine::Ptr<Level> level = createLevelScript(n);
        if (!level || !level->world) continue;
        const int live = liveObjects(*level);
        if (live > objects) objects = live, best = n;
    }
    return best;
}

// Plays the level `make` builds, the ball steered right and jumping now and then, and reports the split.
template <typename Make>
void measure(benchmark::State& state, int n, Make make) {
    Game* game = Game::sharedGame();
    game->levelNumber = n;
    engine::Ptr<Level> level = make();
    game->rightKeyDown = true;
    double own = 0, step = 0, live = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        // Jump now and then, so the ball meets the boxes from above as well as from the side.
        game->jumpKeyDown = frames % 90 < 6;
        const auto t0 = std::chrono::steady_clock::now();
        level->update(kDt);
        const auto t1 = std::chrono::steady_clock::now();
        const double stepSeconds = double(level->world->get().GetProfile().step) / 1000.0;
        const double frame = std::chrono::duration<double>(t1 - t0).count();
        step += stepSeconds;
        own += std::max(0.0, frame - stepSeconds);
        live += liveObjects(*level);
        ++frames;
        if (level->state != 0 || frames % 1800 == 0) {
            state.PauseTiming();
            level = make();  // a fresh attempt
            state.ResumeTiming();
        }
    }
    const double f = double(frames ? frames : 1);
    state.counters["level"] = n;
    state.counters["live_objects"] = live / f;
    state.counters["own_us"] = own / f * 1e6;
    state.counters["step_us"] = step / f * 1e6;
    state.counters["own_per_live_us"] = live > 0 ? own / live * 1e6 : 0;
    state.counters["ratio"] = step > 0 ? own / step : 0;
}

void BM_ForestLevelOwnWorkAgainstStep(benchmark::State& state) {
    setUp();
    int objects = 0;
    const int n = busiestLevel(objects);
    measure(state, n, [n] { return createLevelScript(n); });
}
BENCHMARK(BM_ForestLevelOwnWorkAgainstStep)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// The test field: a box in the way, one under a crate, a ram and a ninja, on flat ground.
void BM_EnemyFieldOwnWorkAgainstStep(benchmark::State& state) {
    setUp();
    measure(state, 1, [] {
        engine::Ptr<Level> level = Level::createFromFile(TUMBO_FIXTURE_DIR "/levels/enemies.xml", 1);
        buildNamedElementsGenerically(*level);
        return level;
    });
}
BENCHMARK(BM_EnemyFieldOwnWorkAgainstStep)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
