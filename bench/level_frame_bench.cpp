// The cost of one level frame without drawing (controls, physics step, sprites onto bodies, object updates,
// deadly and bullet passes, camera, win/checkpoint/clock tests) for a level of 300 dynamic bodies and 50 game
// objects, against a bare b2World::Step of the same world, alternating in the same run. `ratio` (level
// frame / bare step) must stay under 1.5; `own_us_per_object` is the game's own cost (level frame less the
// bare step) per live object per frame, in microseconds.
//
// The boxes tumble in a walled pit and are kept awake, so both sides do the full work every frame; with
// bodies asleep both sides cost less.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/stage.h"
#include "game/actors/live_object.h"
#include "game/app/game.h"
#include "game/level/generic_level.h"
#include "game/level/level.h"

namespace {

constexpr int kBodies = 300;
constexpr int kObjects = 50;
constexpr float kDt = 1.0f / 60.0f;

std::string box(const std::string& name, float x, float y, float w, float h, int type) {
    auto n = [](float v) { return std::to_string(v); };
    return "<" + name + " x=\"" + n(x) + "\" y=\"" + n(y) + "\" type=\"" + std::to_string(type) +
           "\" geom=\"2\" den=\"1\" frc=\"0.4\" rst=\"0.2\"><p><v x=\"" + n(-w / 2) + "\" y=\"" + n(-h / 2) +
           "\"/><v x=\"" + n(w / 2) + "\" y=\"" + n(-h / 2) + "\"/><v x=\"" + n(w / 2) + "\" y=\"" +
           n(h / 2) + "\"/><v x=\"" + n(-w / 2) + "\" y=\"" + n(h / 2) + "\"/></p></" + name + ">\n";
}

}  // namespace

// Shared with the teardown benchmark's level.
std::string benchLevelXml() {
    std::string xml = "<level><frame x=\"0\" y=\"0\" w=\"1400\" h=\"360\"/>\n";
    xml += "<frameLeft geom=\"1\"><v x=\"0\" y=\"-600\"/><v x=\"0\" y=\"360\"/></frameLeft>\n";
    xml += "<frameRight x=\"1400\" geom=\"1\"><v x=\"0\" y=\"-600\"/><v x=\"0\" y=\"360\"/></frameRight>\n";
    xml += box("land1", 700, 330, 1400, 60, 0);
    xml +=
        "<playerBall x=\"60\" y=\"281\" type=\"2\" geom=\"0\" den=\"1\" "
        "frc=\"0.5\"><radius>36</radius></playerBall>\n";
    xml += "<checkPoints><s x=\"60\" y=\"282\"/><c x=\"700\" y=\"290\"/></checkPoints>\n";
    xml += "<viewPoints><v x=\"0\" f=\"0.3\" h=\"180\"/><v x=\"1400\" f=\"0.3\" h=\"180\"/></viewPoints>\n";
    for (int i = 0; i < kBodies; ++i) {
        const float x = 150 + float(i % 30) * 38, y = 280 - float(i / 30) * 30;
        xml += box("crate" + std::to_string(i), x, y, 24, 24, 2);
    }
    return xml + "<joints/></level>\n";
}

// A level of the benchmark's world with kObjects live objects on the first crates.
engine::Ptr<Level> buildBenchLevel(const std::string& path) {
    engine::Ptr<Level> level = Level::createFromFile(path, 1);
    buildNamedElementsGenerically(*level);
    for (int i = 0; i < kObjects; ++i) {
        engine::Ptr<LiveObject> o = engine::make<LiveObject>(level.get());
        o->setBody(level->getBody("crate" + std::to_string(i)));
        o->health = 1000;
        o->crushImpulse = 1e9f;
        o->groundForce = 5;
        o->maxSpeed = 4;
        o->driveFadeSpeed = 2;
        o->rightInput = i % 2 == 0;
        o->leftInput = i % 2 == 1;
    }
    return level;
}

std::string benchSetup(const char* name) {
    const std::string dir = (std::filesystem::temp_directory_path() / name).string();
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/level_bench.xml";
    std::ofstream(path) << benchLevelXml();
    engine::setLogEcho(false);
    engine::Assets::instance().setWritablePath(dir + "/user/");
    engine::SettingsStore::instance().setFile(dir + "/UserDefault.xml");
    engine::Stage::instance().setDesignResolutionSize(1024, 576, engine::ResolutionPolicy::FixedHeight);
    return path;
}

#ifndef TUMBO_BENCH_NO_MAIN
namespace {

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void keepAwake(Level& level) {
    for (b2Body* b = level.world->get().GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) b->SetSleepingAllowed(false);
}

void BM_LevelFrameAgainstBareStep(benchmark::State& state) {
    static const std::string path = benchSetup("tumbo-level-frame-bench");
    engine::Ptr<Level> level = buildBenchLevel(path);
    keepAwake(*level);
    Game::sharedGame()->rightKeyDown = true;
    for (int i = 0; i < 120; ++i)
        level->update(kDt);  // settle into a heap
    double ours = 0, bare = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        level->update(kDt);
        auto t1 = std::chrono::steady_clock::now();
        level->world->get().Step(kDt, 8, 3);
        auto t2 = std::chrono::steady_clock::now();
        ours += seconds(t0, t1);
        bare += seconds(t1, t2);
        ++frames;
        // Stir the heap now and then so it never comes to rest.
        if (frames % 240 == 0)
            for (b2Body* b = level->world->get().GetBodyList(); b; b = b->GetNext())
                if (b->GetType() == b2_dynamicBody)
                    b->ApplyLinearImpulseToCenter(b2Vec2(0, 2 * b->GetMass()), true);
    }
    const double n = double(frames ? frames : 1);
    state.counters["level_frame_us"] = ours / n * 1e6;
    state.counters["bare_step_us"] = bare / n * 1e6;
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    state.counters["bodies"] = double(level->world->bodyCount());
    state.counters["objects"] = double(level->objectCount());
    // With 300 awake bodies the world step swamps the ratio; what the game adds to it, per live object, is
    // the figure that grows with a level's cast.
    const double own = (ours - bare) / n * 1e6;
    state.counters["own_us"] = own;
    state.counters["own_us_per_object"] = level->objectCount() > 0 ? own / double(level->objectCount()) : 0;
}
BENCHMARK(BM_LevelFrameAgainstBareStep)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
#endif
