// Building a level of 500 elements against the least that can make the same world, in one run: reading and
// parsing the file, then the same bodies, fixtures and joints created straight through Box2D from the
// parsed tree (attributes read with pugixml, no checks, no records, no sprites). Both read the file from
// disk. The build is what a level script does: the base Level (bounds, walls, generic bodies, checkpoints,
// view points), then every named element as sprite and body, then the joints. Sprite frames are not loaded
// (no GL here): sprites are empty, which leaves out texture work but none of the level's own.
// `build_over_straight` is the figure to watch (target at most 1.3); `build_over_parse` is kept beside it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

#include <pugixml.hpp>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/stage.h"
#include "game/app/game.h"
#include "game/level/level.h"
#include "game/level/level_file.h"
#include "physics/world.h"

namespace {

// Generates one synthetic level as XML in the temp directory, then times three blocks on it in
// every round: loading alone, building a full Level with its joints, and building only the physics
// bodies. levelXml assembles the text from element and polygon, and Setup writes it and configures
// the engine singletons before the first timed round. Each block loads the path for itself, so the
// build and physics times contain a load of their own. The sums over all rounds become averages
// and ratios at the end.
constexpr int kGeneric = 101;  // body_0 .. body_100
constexpr int kNamed = 347;
// The last joint names obj147 and obj149 (3 * 49 and 3 * 49 + 2), so kNamed must stay above 149
// unless this count shrinks.
constexpr int kJoints = 50;
// 101 + 2 walls + 347 + 50 = 500 elements

std::string polygon(int w, int h) {
    return "<p><v x=\"0\" y=\"0\"/><v x=\"" + std::to_string(w) + "\" y=\"0\"/><v x=\"" + std::to_string(w) +
           "\" y=\"" + std::to_string(h) + "\"/><v x=\"0\" y=\"" + std::to_string(h) + "\"/></p>";
}

std::string element(const std::string& name, int i, bool image) {
    // Sixty elements fill a row at a spacing of 30: i = 125 gives x = 40 + 5 * 30 = 190 and y = 40
    // + 2 * 30 = 100. Both loops in levelXml count from 0, so body_0 and obj0 share a spot.
    const int x = 40 + (i % 60) * 30, y = 40 + (i / 60) * 30;
    std::string e = "<" + name + " x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" rot=\"" +
                    std::to_string(i % 90) + "\" den=\"1\" frc=\"0.5\" rst=\"0.1\"";
    if (image)
        e += " image=\"pic" + std::to_string(i % 7) + "\" dx=\"0.5\" dy=\"0.5\" z=\"" +
             std::to_string(i % 3) + "\"";
    // The joints in levelXml depend on this cycle: numbers 3i and 3i + 2 land on the first and
    // last case, both type 2, while the type 0 chains in the middle are not joined.
    switch (i % 3) {
        case 0:
            e += " type=\"2\" geom=\"0\"><radius>20</radius>";
            break;
        case 1:
            e += " type=\"0\" geom=\"1\">";
            // Eight vertices make a zigzag, with x running from 0 to 84 and y alternating between
            // 0 and 6.
            for (int k = 0; k < 8; ++k)
                e += "<v x=\"" + std::to_string(k * 12) + "\" y=\"" + std::to_string((k % 2) * 6) + "\"/>";
            break;
        default:
            // Both rectangles start at the origin, so together they form an L and the body gets
            // more than one polygon.
            e += " type=\"2\" geom=\"2\">" + polygon(20, 10) + polygon(10, 20);
            break;
    }
    return e + "</" + name + ">\n";
}

std::string levelXml() {
    std::string xml = "<?xml version=\"1.0\"?>\n<level>\n<frame x=\"0\" y=\"0\" w=\"2000\" h=\"400\"/>\n";
    xml += "<frameLeft geom=\"1\"><v x=\"0\" y=\"0\"/><v x=\"0\" y=\"400\"/></frameLeft>\n";
    xml += "<frameRight x=\"2000\" geom=\"1\"><v x=\"0\" y=\"0\"/><v x=\"0\" y=\"400\"/></frameRight>\n";
    for (int i = 0; i < kGeneric; ++i)
        xml += element("body_" + std::to_string(i), i, i % 2 == 0);
    for (int i = 0; i < kNamed; ++i)
        xml += element("obj" + std::to_string(i), i, true);
    xml += "<checkPoints><s x=\"50\" y=\"300\"/><c x=\"1000\" y=\"300\"/></checkPoints>\n";
    xml +=
        "<viewPoints><v x=\"0\" f=\"0.3\" h=\"200\"/><v x=\"2000\" f=\"0.5\" "
        "h=\"200\"/></viewPoints>\n<joints>\n";
    for (int i = 0; i < kJoints; ++i) {
        // Revolute joints between dynamic named objects and the ground, and welds between pairs.
        const std::string a = "obj" + std::to_string(3 * i), b = "obj" + std::to_string(3 * i + 2);
        // For example, i = 1 ties obj3 to the ground and i = 2 joins obj6 to obj8, which gives 25
        // joints of each kind.
        if (i % 2)
            xml += "<j type=\"1\" bA=\"ground\" bB=\"" + a + "\"><anchor x=\"100\" y=\"100\"/></j>\n";
        else
            xml += "<j type=\"8\" bA=\"" + a + "\" bB=\"" + b + "\"><anchor x=\"100\" y=\"100\"/></j>\n";
    }
    return xml + "</joints>\n</level>\n";
}

struct Setup {
    std::string dir, path;
    Setup() {
        dir = (std::filesystem::temp_directory_path() / "tumbo-level-bench").string();
        std::filesystem::create_directories(dir);
        path = dir + "/level_bench.xml";
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before anything reads it.
        std::ofstream(path, std::ios::binary) << levelXml();
        engine::setLogEcho(false);
        engine::Assets::instance().setWritablePath(dir + "/user/");
        engine::SettingsStore::instance().setFile(dir + "/UserDefault.xml");
        engine::Stage::instance().setDesignResolutionSize(1024, 576, engine::ResolutionPolicy::FixedHeight);
    }
};

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The baseline's world: every body element of the file and its joints, made with Box2D calls only.
int buildStraight(b2World& world, const pugi::xml_node& root) {
    const float H = 576, u = kFileUnit / PTM_RATIO;
    std::unordered_map<std::string, b2Body*> byName;
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    byName["ground"] = ground;
    int made = 0;
    for (pugi::xml_node e = root.first_child(); e; e = e.next_sibling()) {
        const pugi::xml_attribute geomAttr = e.attribute("geom");
        if (!geomAttr) continue;
        b2BodyDef def;
        def.type = b2BodyType(e.attribute("type").as_int());
        def.position.Set(kFileUnit * e.attribute("x").as_float() / PTM_RATIO,
                         (H - kFileUnit * e.attribute("y").as_float()) / PTM_RATIO);
        def.angle = -e.attribute("rot").as_float() * b2_pi / 180;
        b2Body* body = world.CreateBody(&def);
        byName[e.name()] = body;
        ++made;
        b2FixtureDef fd;
        fd.density = e.attribute("den").as_float();
        fd.friction = e.attribute("frc").as_float();
        fd.restitution = e.attribute("rst").as_float();
        switch (geomAttr.as_int()) {
            case 0: {
                b2CircleShape c;
                c.m_radius = e.child("radius").text().as_float() / 2 * u;
                fd.shape = &c;
                body->CreateFixture(&fd);
                break;
            }
            case 1: {
                std::vector<b2Vec2> v;
                for (pugi::xml_node p = e.child("v"); p; p = p.next_sibling("v"))
                    v.emplace_back(p.attribute("x").as_float() * u, -p.attribute("y").as_float() * u);
                b2ChainShape chain;
                chain.CreateChain(v.data(), int(v.size()), v.front(), v.back());
                fd.shape = &chain;
                body->CreateFixture(&fd);
                break;
            }
            default:
                for (pugi::xml_node poly = e.child("p"); poly; poly = poly.next_sibling("p")) {
                    std::vector<b2Vec2> v;
                    for (pugi::xml_node p = poly.child("v"); p; p = p.next_sibling("v"))
                        v.emplace_back(p.attribute("x").as_float() * u, -p.attribute("y").as_float() * u);
                    b2PolygonShape shape;
                    shape.Set(v.data(), int(v.size()));
                    fd.shape = &shape;
                    body->CreateFixture(&fd);
                }
                break;
        }
    }
    for (pugi::xml_node j = root.child("joints").child("j"); j; j = j.next_sibling("j")) {
        b2Body* a = byName[j.attribute("bA").value()];
        b2Body* b = byName[j.attribute("bB").value()];
        if (!a || !b) continue;
        const pugi::xml_node at = j.child("anchor");
        const b2Vec2 anchor(kFileUnit * at.attribute("x").as_float() / PTM_RATIO,
                            (H - kFileUnit * at.attribute("y").as_float()) / PTM_RATIO);
        if (j.attribute("type").as_int() == 1) {
            b2RevoluteJointDef d;
            d.Initialize(a, b, anchor);
            world.CreateJoint(&d);
        } else {
            b2WeldJointDef d;
            d.Initialize(a, b, anchor);
            world.CreateJoint(&d);
        }
    }
    return made;
}

void BM_LevelBuildAgainstParse(benchmark::State& state) {
    static Setup setup;
    double parse = 0, build = 0, straight = 0;
    int64_t rounds = 0, bodies = 0, straightBodies = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            LevelFile file;
            file.load(setup.path);
            benchmark::DoNotOptimize(file.root());
        }
        auto t1 = std::chrono::steady_clock::now();
        {
            engine::Ptr<Level> level = Level::createFromFile(setup.path, 1);
            for (int i = 0; i < kNamed; ++i)
                level->createSpriteAndBody("obj" + std::to_string(i));
            level->createJoints();
            bodies = level->world->bodyCount();
            benchmark::DoNotOptimize(level.get());
        }
        auto t2 = std::chrono::steady_clock::now();
        {
            pugi::xml_document doc;
            std::ifstream in(setup.path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default);
            b2World world(b2Vec2(0, -15));
            straightBodies = buildStraight(world, doc.child("level"));
            benchmark::DoNotOptimize(world.GetBodyList());
        }
        auto t3 = std::chrono::steady_clock::now();
        parse += seconds(t0, t1);
        build += seconds(t1, t2);
        straight += seconds(t2, t3);
        ++rounds;
    }
    const double n = double(rounds ? rounds : 1);
    state.counters["parse_us"] = parse / n * 1e6;
    state.counters["build_us"] = build / n * 1e6;
    state.counters["straight_us"] = straight / n * 1e6;
    state.counters["build_over_straight"] = straight > 0 ? build / straight : 0;
    state.counters["build_over_parse"] = parse > 0 ? build / parse : 0;
    state.counters["bodies"] = double(bodies);
    state.counters["straight_bodies"] = double(straightBodies);
}
BENCHMARK(BM_LevelBuildAgainstParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
