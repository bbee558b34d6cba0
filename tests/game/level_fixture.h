#pragma once
// Levels under test: the game fixture with the built game data (atlases, level files) on the search paths,
// a 1024 x 576 design area, and helpers that build a level from an XML text or by number, put it on
// stage and run frames of a fixed length.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/scene.h"
#include "engine/stage.h"
#include "game/actors/player.h"
#include "game/level/generic_level.h"
#include "game/level/level.h"
#include "game_fixture.h"
#include "physics/body_record.h"

namespace game_test {

constexpr float kFrame = 1.0f / 60.0f;

class LevelFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::Assets::instance().setResourceRoot(TUMBO_ASSET_DIR);
        auto& stage = engine::Stage::instance();
        stage.setFrameSize(engine::Size(1024, 576));
        stage.setDesignResolutionSize(1024, 576, engine::ResolutionPolicy::NoBorder);
    }
    void TearDown() override {
        level.reset();
        engine::Stage::instance().end();
        GameFixture::TearDown();
    }

    // A level of number n made from the XML text, with its named elements built generically.
    Level* levelFromXml(const std::string& xml, int n = 1) {
        const std::string path = tempDir + "/level_under_test.xml";
        std::ofstream(path) << xml;
        level = Level::createFromFile(path, n);
        buildNamedElementsGenerically(*level);
        return level.get();
    }
    // Puts the level on stage in a scene of its own, so its schedules and actions run.
    void stage(Level* l) {
        engine::Ptr<engine::Scene> scene = engine::Scene::create();
        scene->addChild(engine::Ptr<engine::Node>(l));
        engine::Stage::instance().runWithScene(scene);
        engine::Stage::instance().tick(0);
    }
    // The shipped level n, in its scene, as the game builds it.
    Level* playLevel(int n) {
        engine::Stage::instance().runWithScene(game()->levelScene(n));
        engine::Stage::instance().tick(0);
        return game()->level;
    }
    void run(int frames, float dt = kFrame) {
        for (int i = 0; i < frames; ++i)
            engine::Stage::instance().tick(dt);
    }
    static b2Vec2 pos(const b2Body* b) { return b ? b->GetPosition() : b2Vec2(NAN, NAN); }

    engine::Ptr<Level> level;
};

// Level text in the file's own units (1 unit 1.6 points, y down from the top of a 360-unit-high screen).
inline std::string levelXml(const std::string& inner, float width = 1000) {
    return "<level><frame x=\"0\" y=\"0\" w=\"" + std::to_string(width) +
           "\" h=\"360\"/>"
           "<frameLeft x=\"0\" y=\"0\" geom=\"1\"><v x=\"0\" y=\"-300\"/><v x=\"0\" y=\"360\"/></frameLeft>" +
           inner + "</level>";
}

// A static floor from x0 to x1 with its top at y (file units).
inline std::string floorXml(const std::string& name, float x0, float x1, float y = 300,
                            const std::string& extra = "") {
    auto n = [](float v) { return std::to_string(v); };
    return "<" + name + " x=\"" + n(x0) + "\" y=\"" + n(y) + "\" geom=\"2\" frc=\"0.6\" " + extra +
           "><p><v x=\"0\" y=\"0\"/><v x=\"" + n(x1 - x0) + "\" y=\"0\"/><v x=\"" + n(x1 - x0) +
           "\" y=\"40\"/><v x=\"0\" y=\"40\"/></p></" + name + ">";
}

// A box of w x h file units centred at (x, y).
inline std::string boxXml(const std::string& name, float x, float y, float w, float h, int type = 2,
                          const std::string& extra = "") {
    auto n = [](float v) { return std::to_string(v); };
    return "<" + name + " x=\"" + n(x) + "\" y=\"" + n(y) + "\" type=\"" + std::to_string(type) +
           "\" geom=\"2\" den=\"1\" frc=\"0.4\" " + extra + "><p><v x=\"" + n(-w / 2) + "\" y=\"" +
           n(-h / 2) + "\"/><v x=\"" + n(w / 2) + "\" y=\"" + n(-h / 2) + "\"/><v x=\"" + n(w / 2) +
           "\" y=\"" + n(h / 2) + "\"/><v x=\"" + n(-w / 2) + "\" y=\"" + n(h / 2) + "\"/></p></" + name +
           ">";
}

inline std::string ballXml(float x, float y) {
    return "<playerBall x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
           "\" type=\"2\" geom=\"0\" den=\"1\" frc=\"0.5\" rst=\"0.1\"><radius>36</radius></playerBall>";
}

}  // namespace game_test
