// The frame that goes from a won level to the next one, drawn headless as the game plays it, against an
// ordinary frame of the level being left plus the next level's build measured alone (its scene made, its
// pictures already decoded), in one run. A level asks for the next level's pictures as it starts; worker
// threads decode them while it is played and its last stretch makes textures of them, so the switch frame
// builds the level but decodes and uploads nothing.
// `switch_over_frame_plus_build` is the figure to watch (target at most 1).

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "engine/assets.h"
#include "engine/egl_context.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/settings_store.h"
#include "engine/stage.h"
#include "engine/texture_cache.h"
#include "game/actors/player.h"
#include "game/app/app_delegate.h"
#include "game/app/game.h"
#include "game/level/level.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
using bench::median;
using bench::timed;

struct Setup : bench::HeadlessGame {
    Setup() : HeadlessGame("tumbo-switch-bench") {}
};

// One frame as the game shows it: the rasteriser's work included. Every frame the bench plays goes through
// here, as every frame of the game ends in a swap or a read-back: llvmpipe rasterises only when asked to
// flush, so frames ticked without it would all be drawn by the next one that waits (the switch frame had
// been paying for the thirty frames before it).
void frame() {
    engine::Stage::instance().tick(kDt);
    glFinish();
}

void play(int n) {
    engine::Stage::instance().replaceScene(Game::sharedGame()->levelScene(n));
}

void BM_LevelSwitchFrame(benchmark::State& state) {
    static Setup setup;
    if (!setup.ok) {
        state.SkipWithError("no headless GL");
        return;
    }
    Game* game = Game::sharedGame();
    std::vector<double> frames, builds, switches, switchTicks;
    for (auto _ : state) {
        // Ordinary frames of level 1.
        game->gameMode = 0;
        play(1);
        for (int i = 0; i < 30; ++i)
            frame();
        for (int i = 0; i < 60; ++i)
            frames.push_back(timed(frame));

        // Level 2's build alone: its pictures decoded ahead and waited for, level 1 let go as a win does.
        game->prefetchLevelPictures(2);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        game->exitLevel();
        builds.push_back(timed([] { play(2); }));
        for (int i = 0; i < 30; ++i)
            frame();

        // The real thing: level 1 won, the win shown, then the frame that builds level 2.
        game->exitLevel();
        game->levelNumber = 1;
        play(1);
        // The level played for a while at the game's pace (60 frames a second), as the shortest take
        // seconds: the workers decode beside frames that take their time, as on screen.
        for (int i = 0; i < 150; ++i) {
            const auto next = std::chrono::steady_clock::now() + std::chrono::microseconds(16667);
            frame();
            std::this_thread::sleep_until(next);
        }
        Level* won = game->level;
        // The run's last stretch, then the win.
        if (won->player && won->player->body) {
            const float x = won->bounds.minX() + 0.85f * won->bounds.size.width;
            won->player->body->SetTransform(b2Vec2(x / PTM_RATIO, won->player->body->GetPosition().y), 0);
        }
        for (int i = 0; i < 30; ++i) {
            const auto next = std::chrono::steady_clock::now() + std::chrono::microseconds(16667);
            frame();
            std::this_thread::sleep_until(next);
        }
        won->win(0);
        double switchFrame = 0, switchTick = 0;
        for (int i = 0; i < 600 && game->level == won; ++i) {
            const double t1 = timed([] { engine::Stage::instance().tick(kDt); });
            const double t2 = timed([] { glFinish(); });
            if (game->level != won) {
                switchFrame = t1 + t2;
                switchTick = t1;
            }
        }
        switches.push_back(switchFrame);
        switchTicks.push_back(switchTick);
        for (int i = 0; i < 60; ++i)
            frame();
        game->exitLevel();
    }
    const double frame = median(frames), build = median(builds), sw = median(switches);
    state.counters["frame_ms"] = frame * 1e3;
    state.counters["build_ms"] = build * 1e3;
    state.counters["switch_ms"] = sw * 1e3;
    // The game's own part of the switch frame: its update, the build and the draw calls, without waiting
    // for the rasteriser to finish them.
    state.counters["switch_game_ms"] = median(switchTicks) * 1e3;
    state.counters["switch_over_frame_plus_build"] = frame + build > 0 ? sw / (frame + build) : 0;
}
BENCHMARK(BM_LevelSwitchFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
