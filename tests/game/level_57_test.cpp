// Level 57's own rule: on screens wider than 16:9 its camera keeps to a frame 100 points higher at the
// bottom, 200 points shorter and 50 points wider than the file's; at 16:9 and narrower, the file's frame.

#include <gtest/gtest.h>

#include <string>

#include "game/levels/level_scripts.h"
#include "level_fixture.h"

namespace game_test {
namespace {

class Level57 : public LevelFixture {
  protected:
    Level* load(float frameW, float frameH) {
        auto& stage = engine::Stage::instance();
        stage.setFrameSize(engine::Size(frameW, frameH));
        stage.setDesignResolutionSize(1024, 1024 * frameH / frameW, engine::ResolutionPolicy::NoBorder);
        game()->levelNumber = 57;
        level = createLevelScript(57);
        return level.get();
    }
};

TEST_F(Level57, AWiderScreenFramesTheLevelLowerShorterAndWider) {
    // The file's frame: x 0, y -200, w 2400, h 660 (file units of 1.6 points, y down from the top).
    const struct {
        float w, h;
        bool changed;
    } cases[] = {
        {1024, 576, false}, {1024, 768, false}, {1920, 1080, false}, {2400, 1080, true}, {2560, 1080, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.w)) + "x" + std::to_string(int(c.h)));
        ASSERT_TRUE(load(c.w, c.h));
        const float H = level->designSize().height;
        ASSERT_NEAR(H, 1024 * c.h / c.w, 0.5f);
        const engine::Rect b = level->bounds;
        const float bottom = H - 1.6f * (-200 + 660), height = 1.6f * 660, width = 1.6f * 2400 - 2;
        EXPECT_NEAR(b.origin.x, 0, 0.01f);
        EXPECT_NEAR(b.origin.y, bottom + (c.changed ? 100 : 0), 0.01f);
        EXPECT_NEAR(b.size.height, height - (c.changed ? 200 : 0), 0.01f);
        EXPECT_NEAR(b.size.width, width + (c.changed ? 50 : 0), 0.01f);
        level.reset();
    }
}

}  // namespace
}  // namespace game_test
