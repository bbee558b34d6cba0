// Level 48's achievement: the ball up at the height of the high ledge the lift reaches (more than 2240
// points over the screen's height) and right of x 1184 points. It is reported once per attempt.

#include <gtest/gtest.h>

#include <cstdio>

#include "game/levels/level_scripts.h"
#include "level_fixture.h"

namespace {

using game_test::LevelFixture;

class Level48Rule : public LevelFixture {
  protected:
    Level* build() {
        game()->levelNumber = 48;
        game()->gameMode = 0;
        game()->checkPoint = 0;
        level = createLevelScript(48);
        if (level) level->inScene = true;
        return level.get();
    }
    // The ball's picture is where the rule looks; the body follows so the step keeps it there.
    void putBall(float x, float y) {
        level->player->sprite->setPosition(x, y);
        level->player->body->SetTransform(b2Vec2(x / PTM_RATIO, y / PTM_RATIO), 0);
    }
    int reports(int achievement) const {
        char id[40];
        std::snprintf(id, sizeof id, "tumbo_achievement_%02d", achievement);
        int n = 0;
        for (const std::string& c : host.calls)
            if (c.find(id) != std::string::npos) ++n;
        return n;
    }
};

TEST_F(Level48Rule, OnlyHighAndFarEnoughRightAndOnce) {
    host.answer("NativeUtils.isSignedIn", 1);
    const float H = 576;
    struct Case {
        const char* name;
        float x, y;  // points, y up from the bottom of the design area
        bool granted;
    };
    const Case cases[] = {
        {"on the high ledge", 3040, H + 2330, true},
        {"just past both bounds", 1185, H + 2241, true},
        {"high, but left of x 1184", 1180, H + 2330, false},
        {"far right, on the upper deck", 4000, H + 2030, false},
        {"far right, on the floor", 4000, H + 1790, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.calls.clear();
        ASSERT_NE(build(), nullptr);
        ASSERT_NE(level->player, nullptr);
        putBall(c.x, c.y);
        level->update(game_test::kFrame);
        EXPECT_EQ(reports(61), c.granted ? 1 : 0);
        // Still there a while later: not reported again.
        putBall(c.x, c.y);
        level->update(game_test::kFrame);
        EXPECT_EQ(reports(61), c.granted ? 1 : 0);
        level.reset();
    }
}

}  // namespace
