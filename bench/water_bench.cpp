// The cost of water: one level frame without drawing (the physics step with the buoyancy controller, the
// water's attach and detach pass, sprites onto bodies, object updates, camera and tests) for a level whose
// one pool holds 200 floating crates, against the same world stepped bare with the same buoyancy forces
// applied by a plain loop over the crates, alternating in the same run. `ratio` (level frame / bare) is the
// price of the controller's bookkeeping and the level's own frame; it must stay at most 1.2.
//
// The crates float side by side along a long pool and are stirred now and then, so they never settle.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/stage.h"
#include "game/level/generic_level.h"
#include "game/level/level.h"
#include "game/mechanisms/water.h"

namespace {

constexpr int kCrates = 200;
constexpr int kPerRow = 200;
constexpr float kDt = 1.0f / 60.0f;

std::string n(float v) {
    return std::to_string(v);
}

std::string polygon(const std::string& name, float x, float y, float x0, float y0, float x1, float y1,
                    const std::string& attributes) {
    return "<" + name + " x=\"" + n(x) + "\" y=\"" + n(y) + "\" geom=\"2\" " + attributes + "><p><v x=\"" +
           n(x0) + "\" y=\"" + n(y0) + "\"/><v x=\"" + n(x1) + "\" y=\"" + n(y0) + "\"/><v x=\"" + n(x1) +
           "\" y=\"" + n(y1) + "\"/><v x=\"" + n(x0) + "\" y=\"" + n(y1) + "\"/></p></" + name + ">\n";
}

std::string pondXml() {
    std::string xml = "<level><frame x=\"0\" y=\"0\" w=\"5400\" h=\"360\"/>\n";
    xml += "<frameLeft geom=\"1\"><v x=\"0\" y=\"-600\"/><v x=\"0\" y=\"360\"/></frameLeft>\n";
    xml += "<frameRight x=\"5400\" geom=\"1\"><v x=\"0\" y=\"-600\"/><v x=\"0\" y=\"360\"/></frameRight>\n";
    xml += polygon("land1", 0, 330, 0, 0, 5400, 30, "type=\"0\" frc=\"0.6\"");
    xml += polygon("ledge", 0, 100, 0, 0, 45, 20, "type=\"0\" frc=\"0.6\"");
    xml +=
        "<playerBall x=\"22\" y=\"81\" type=\"2\" geom=\"0\" den=\"1\" "
        "frc=\"0.5\"><radius>36</radius></playerBall>\n";
    xml += "<viewPoints><v x=\"0\" f=\"0.3\" h=\"180\"/><v x=\"5400\" f=\"0.3\" h=\"180\"/></viewPoints>\n";
    // The pool's origin is its surface, at y 180; it reaches down to the floor.
    xml += polygon("water1", 50, 180, 0, 0, 5300, 150, "type=\"0\" sens=\"1\" dx=\"0\" dy=\"1\"");
    for (int i = 0; i < kCrates; ++i) {
        const float x = 80 + float(i % kPerRow) * 26, y = 190 - float(i / kPerRow) * 26;
        xml += polygon("crate" + std::to_string(i), x, y, -12, -12, 12, 12,
                       "type=\"2\" den=\"0.5\" frc=\"0.4\" rst=\"0.1\"");
    }
    return xml + "<joints/></level>\n";
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_WaterFrameAgainstBareBuoyancy(benchmark::State& state) {
    const std::string dir = (std::filesystem::temp_directory_path() / "tumbo-water-bench").string();
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/level_water_bench.xml";
    std::ofstream(path) << pondXml();
    engine::setLogEcho(false);
    engine::Assets::instance().setWritablePath(dir + "/user/");
    engine::SettingsStore::instance().setFile(dir + "/UserDefault.xml");
    engine::Stage::instance().setDesignResolutionSize(1024, 576, engine::ResolutionPolicy::FixedHeight);

    engine::Ptr<Level> level = Level::createFromFile(path, 1);
    buildNamedElementsGenerically(*level);  // the pool becomes a Water through the factory table
    b2Body* pool = level->getBody("water1");
    auto* water = pool ? dynamic_cast<Water*>(level->getBodyObject(pool)) : nullptr;
    if (!water || !water->controller) {
        state.SkipWithError("the pool was not built as water");
        return;
    }
    std::vector<b2Body*> crates;
    for (int i = 0; i < kCrates; ++i)
        if (b2Body* b = level->getBody("crate" + std::to_string(i))) crates.push_back(b);
    for (int i = 0; i < 180; ++i)
        level->update(kDt);  // into the water and afloat

    b2World& world = level->world->get();
    double ours = 0, bare = 0, inWater = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        level->update(kDt);
        auto t1 = std::chrono::steady_clock::now();
        const b2Vec2 g = world.GetGravity();
        for (b2Body* b : crates)
            water->controller->applyTo(b, g);
        world.Step(kDt, 8, 3);
        auto t2 = std::chrono::steady_clock::now();
        ours += seconds(t0, t1);
        bare += seconds(t1, t2);
        inWater += double(water->controller->bodyCount());
        ++frames;
        // Stir the crates now and then so they never come to rest.
        if (frames % 240 == 0)
            for (b2Body* b : crates)
                b->ApplyLinearImpulseToCenter(b2Vec2(0.5f * b->GetMass(), 1.5f * b->GetMass()), true);
    }
    const double count = double(frames ? frames : 1);
    state.counters["level_frame_us"] = ours / count * 1e6;
    state.counters["bare_us"] = bare / count * 1e6;
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    state.counters["in_water"] = inWater / count;  // bodies the controller held, on average
    state.counters["bodies"] = double(level->world->bodyCount());
}
BENCHMARK(BM_WaterFrameAgainstBareBuoyancy)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
