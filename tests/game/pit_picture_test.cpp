// A pit in the ground shows as a hole: what the player sees through the gap between two pieces of ground
// is dark soil, not the grass of the hills behind. Rendered headless on the build's generated art.

#include "../engine/gl_test_util.h"
#include "level_fixture.h"

namespace game_test {
namespace {

class PitPicture : public LevelFixture {};

TEST_F(PitPicture, TheGapInLevelTwoLooksLikeAHole) {
    testutil::HeadlessGL gl(1024, 576);
    ASSERT_TRUE(gl.ok()) << gl.error();
    Level* l = playLevel(2);
    ASSERT_NE(l, nullptr);
    // The ball on the near side, a little before the gap (file x 800 to 870, ground top at file y 300).
    b2Body* ball = l->player->body;
    ball->SetTransform(b2Vec2(1100 / PTM_RATIO, ball->GetPosition().y), 0);
    ball->SetLinearVelocity(b2Vec2(0, 0));
    run(90);
    const engine::Vec2 at = l->getPosition();
    const float gapX = at.x + 835 * 1.6f, groundTop = at.y + (360 - 300) * 1.6f;
    ASSERT_GT(gapX, 0);
    ASSERT_LT(gapX, 1024);
    const engine::Image img = gl.render(*engine::Stage::instance().getRunningScene());
    ASSERT_FALSE(img.empty());
    auto px = [&](float x, float y) { return img.pixel(int(x), img.getHeight() - 1 - int(y)); };
    // Inside the gap, between the ground's top and the floor deep down.
    for (float depth : {25.0f, 50.0f, 75.0f}) {
        SCOPED_TRACE(depth);
        const uint8_t* hole = px(gapX, groundTop - depth);
        EXPECT_LT(std::max({hole[0], hole[1], hole[2]}), 100) << "dark, not the hills' green";
        EXPECT_LE(hole[1], hole[0] + 10) << "no green cast";
    }
    // The sky above the gap is the bright sky it always was.
    const uint8_t* sky = px(gapX, groundTop + 250);
    EXPECT_GT(sky[2], 150);
}

}  // namespace
}  // namespace game_test
