// Volume 2's land and decor: the strip of land tiles per level, the waters cutting their pools out of it and
// recording their edges, grass laid between those edges, and the numbered bushes and mushrooms that stop at
// the first gap.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/clipping_node.h"
#include "engine/frame_cache.h"
#include "engine/sprite_batch_node.h"
#include "engine/sprite_frame.h"
#include "engine/stage.h"
#include "engine/texture.h"
#include "game/levels/level_scripts.h"
#include "level_fixture.h"

namespace {

using game_test::floorXml;
using game_test::LevelFixture;
using game_test::levelXml;

// A pool of 100 x 60 file units whose origin is its surface.
std::string pool(const std::string& name, float x) {
    return "<" + name + " x=\"" + std::to_string(x) +
           "\" y=\"280\" type=\"0\" geom=\"2\" sens=\"1\" dx=\"0\" dy=\"1\"><poly><v x=\"0\" y=\"0\"/><v "
           "x=\"100\" y=\"0\"/>"
           "<v x=\"100\" y=\"60\"/><v x=\"0\" y=\"60\"/></poly></" +
           name + ">";
}

class LandVol2 : public LevelFixture {
  protected:
    // Level n from the elements given: the base level alone, or with its script (which, for a level that
    // has none yet, builds the named elements and the joints).
    Level* build(int n, const std::string& inner, bool script = false) {
        const std::string path = tempDir + "/land.xml";
        std::ofstream(path) << levelXml(inner, 2000);
        level = script ? createLevelScript(n, path) : Level::createFromFile(path, n);
        return level.get();
    }
    // A picture for the pools, as big as their bodies (100 x 60 file units), so they have edges to record.
    static void poolPicture(const std::string& name) {
        const int w = 160, h = 96;
        std::vector<uint8_t> px(size_t(w) * h * 4, 0xff);
        auto texture = engine::make<engine::Texture>();
        ASSERT_TRUE(texture->initWithData(px.data(), w, h, engine::PixelFormat::RGBA8888));
        engine::FrameCache::instance().addSpriteFrame(
            engine::SpriteFrame::create(texture, engine::Rect(0, 0, float(w), float(h))), name);
    }
    static int count(engine::Node* parent) { return parent ? int(parent->getChildren().size()) : -1; }
};

TEST_F(LandVol2, GrassIsLaidEvery300PointsBetweenTwoEdges) {
    struct Case {
        float from, to;
        std::vector<float> xs;
    };
    const std::vector<Case> cases = {
        {1000, 200, {630, 330, 30}},  // leftward, ending where the strip began
        {200, 1000, {200, 500, 800}},
        {500, 500, {}},
        {0, 300, {0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Level::grassPlaces(c.from, c.to), c.xs) << c.from << " -> " << c.to;
}

TEST_F(LandVol2, TheLandStripHasItsLevelsTilesAndLift) {
    struct Case {
        int level;
        float csf;
        int tiles;
        float step, lift;
    };
    for (const Case c : {Case{16, 1, 6, 1023.5f, 0}, Case{26, 1, 7, 1023.5f, 8}, Case{27, 0.5f, 6, 1023, 4},
                         Case{30, 1, 1, 0, 2}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        engine::Stage::instance().setContentScaleFactor(c.csf);
        Level* l = build(c.level, floorXml("body_0", 0, 2000));
        ASSERT_NE(l->landClip, nullptr);
        ASSERT_EQ(count(l->landClip), c.tiles);
        EXPECT_TRUE(l->landClip->isInverted());
        EXPECT_EQ(l->landOffset, c.lift);
        const engine::Node* first = l->landClip->getChildByTag(0);
        ASSERT_NE(first, nullptr);
        EXPECT_FLOAT_EQ(first->getPositionY(), l->bounds.minY() - 43 + c.lift);
        if (c.tiles > 1) {
            EXPECT_FLOAT_EQ(l->landClip->getChildByTag(1)->getPositionX() - first->getPositionX(), c.step);
        }
        level.reset();
    }
    engine::Stage::instance().setContentScaleFactor(1);
}

TEST_F(LandVol2, WatersCutTheLandAndTheGrassGrowsBetweenThem) {
    poolPicture("water1");
    poolPicture("water2");
    Level* l = build(16, floorXml("body_0", 0, 2000) + pool("water1", 400) + pool("water2", 1200));
    l->createWater("water1", 0);
    l->createWater("water2", 0);
    l->createJoints();
    ASSERT_NE(l->landClip, nullptr);
    EXPECT_EQ(count(l->landClip->getStencil()), 2);
    // The left edge, each pool's two edges, the right edge.
    ASSERT_EQ(l->decorEdges.size(), 6u);
    EXPECT_FLOAT_EQ(l->decorEdges.front(), l->bounds.minX());
    EXPECT_FLOAT_EQ(l->decorEdges.back(), l->bounds.maxX());
    // Each pool's picture edges, 160 points apart (water 1 is drawn at its level's own scale).
    EXPECT_NEAR(l->decorEdges[1], 640, 1);
    EXPECT_LT(l->decorEdges[1], l->decorEdges[2]);
    EXPECT_LT(l->decorEdges[2], l->decorEdges[3]);
    ASSERT_NE(l->decorBatch, nullptr);
    const size_t grass = Level::grassPlaces(l->decorEdges[1], l->decorEdges[0]).size() +
                         Level::grassPlaces(l->decorEdges[2], l->decorEdges[3]).size() +
                         Level::grassPlaces(l->decorEdges[4], l->decorEdges[5]).size();
    EXPECT_GT(grass, 0u);
    EXPECT_EQ(l->decorBatch->getChildren().size(), grass);
    // Laid once, even if the joints are made again.
    l->createJoints();
    EXPECT_EQ(l->decorBatch->getChildren().size(), grass);
}

TEST_F(LandVol2, Level26sCurrentCutsNoLand) {
    // Named so that the script's generic build leaves it to the test.
    Level* l = build(26, floorXml("body_0", 0, 2000) + pool("pond1", 400), true);
    l->createWater("pond1", 0.0001f);
    EXPECT_EQ(count(l->landClip->getStencil()), 0);
    l->createWater("pond1", 0);
    EXPECT_EQ(count(l->landClip->getStencil()), 1);
}

TEST_F(LandVol2, NumberedDecorStopsAtTheFirstGap) {
    auto at = [](const std::string& name, float x) {
        return "<" + name + " x=\"" + std::to_string(x) + "\" y=\"300\"/>";
    };
    // bush1, bush2, then a gap: bush4 is not laid; mush2 without mush1: no mushrooms; bigMush1 alone.
    Level* l = build(16, floorXml("body_0", 0, 2000) + at("bush1", 100) + at("bush2", 200) +
                             at("bush4", 400) + at("mush2", 500) + at("bigMush1", 600));
    l->createJoints();
    ASSERT_NE(l->decorBatch, nullptr);
    // No waters: the left and right edges alone lay grass from the right edge back to the left one.
    const size_t grass = Level::grassPlaces(l->decorEdges[1], l->decorEdges[0]).size();
    EXPECT_EQ(l->decorBatch->getChildren().size(), 3 + grass);
}

}  // namespace
