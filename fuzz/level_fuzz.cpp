// libFuzzer target: arbitrary bytes as a level file. Reads every description the level code reads, builds the
// physics of the level (walls, generic bodies, every named element as a body, every joint) and steps it, so a
// shape or joint that slips past our checks shows up as a Box2D crash here. Frame lists come from the same
// bytes. Headless: no sprites, no GL.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "game/level/frame_list.h"
#include "game/level/level_file.h"
#include "physics/world.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    LevelFile file;
    file.loadFromMemory(bytes, "fuzz.xml");
    // Screen height and chain closing vary with the input so both branches get exercised.
    const LevelUnits units{size % 2 ? 576.0f : 768.0f};
    const bool closeChains = size % 3 != 0;

    (void)file.readFrame().toPoints(units);
    (void)file.readCheckPoints();
    (void)file.readViewPoints();
    (void)file.starNames();
    (void)file.precipiceNames();

    physics::World world(b2Vec2(0, -15));
    LevelPhysics lp = buildLevelPhysics(world, file, units, closeChains);
    int extra = 0;
    for (pugi::xml_node c = file.root().first_child(); c && extra < 256; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        (void)file.readPlacement(c.name());
        if (lp.bodies.count(c.name())) continue;
        lp.bodies.emplace(c.name(),
                          buildBody(world, file.readBody(c.name()), units, closeChains, file.fileName()));
        ++extra;
    }
    // Bodies in motion: collisions between whatever shapes were accepted.
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
        b->SetAwake(true);
    for (int i = 0; i < 20; ++i)
        world.step(1.0f / 30, 8, 3);
    // Take a few bodies out again, gears and joints with them.
    int n = 0;
    for (auto& [name, body] : lp.bodies) {
        if (body && (n++ % 2) == 0) world.destroyBody(body);
    }
    world.step(1.0f / 30, 8, 3);

    // The same bytes as frame lists.
    (void)parseFrameList(bytes.substr(0, 512));
    for (pugi::xml_attribute a = file.root().first_attribute(); a; a = a.next_attribute())
        (void)parseFrameList(a.value());
    return 0;
}
