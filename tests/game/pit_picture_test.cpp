// A pit in the ground shows as a hole: what the player sees through a gap between two pieces of ground
// standing at the levels' usual height is dark soil, not the grass of the hills behind. Rendered headless
// with the build's generated background pictures behind a small level of two floors and a gap.

#include "../engine/gl_test_util.h"
#include "game/level/background.h"
#include "level_fixture.h"

namespace game_test {
namespace {

class PitPicture : public LevelFixture {};

TEST_F(PitPicture, AGapBetweenTwoFloorsLooksLikeAHole) {
    testutil::HeadlessGL gl(1024, 576);
    ASSERT_TRUE(gl.ok()) << gl.error();
    // The forest and the factory (volume 2 draws its own land in front); the floors' tops at file y 300,
    // the gap from 500 to 600.
    for (int n : {2, 32}) {
        SCOPED_TRACE(n);
        // The ball and the view points of the shipped levels, so the camera stands where it does there.
        const std::string ball =
            "<playerBall x=\"80\" y=\"281\" type=\"2\" geom=\"0\" den=\"1\" frc=\"0.5\"><radius>36</radius>"
            "</playerBall><viewPoints><vp x=\"0\" f=\"0.3\" h=\"180\"/><vp x=\"1000\" f=\"0.3\" h=\"180\"/>"
            "</viewPoints>";
        Level* l = levelFromXml(levelXml(ball + floorXml("land1", 0, 500) + floorXml("land2", 600, 1000)), n);
        ASSERT_NE(l, nullptr);
        engine::Ptr<engine::Scene> scene = engine::Scene::create();
        scene->addChild(Background::create(l));
        scene->addChild(engine::Ptr<engine::Node>(l));
        engine::Stage::instance().runWithScene(scene);
        run(10);
        const engine::Vec2 at = l->getPosition();
        EXPECT_NEAR(at.y, 0, 1) << "the camera at the shipped levels' height";
        const float gapX = at.x + 550 * 1.6f, groundTop = at.y + (360 - 300) * 1.6f;
        ASSERT_GT(gapX, 0);
        ASSERT_LT(gapX, 1024);
        const engine::Image img = gl.render(*scene);
        ASSERT_FALSE(img.empty());
        auto px = [&](float x, float y) { return img.pixel(int(x), img.getHeight() - 1 - int(y)); };
        // Inside the gap, below the floors' tops.
        for (float depth : {20.0f, 45.0f, 70.0f}) {
            SCOPED_TRACE(depth);
            const uint8_t* hole = px(gapX, groundTop - depth);
            EXPECT_LT(std::max({hole[0], hole[1], hole[2]}), 100) << "dark, not the hills' colour";
            EXPECT_LE(hole[1], hole[0] + 10) << "no green cast";
        }
        // Above the floors the hills and the sky are as bright as ever.
        const uint8_t* above = px(gapX, groundTop + 60);
        EXPECT_GT(std::max({above[0], above[1], above[2]}), 100);
        engine::Stage::instance().end();
        level.reset();
    }
}

}  // namespace
}  // namespace game_test
