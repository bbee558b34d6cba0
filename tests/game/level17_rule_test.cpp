// Level 17's achievement: both roll boxes killed with no jump counted between the two deaths. The game's
// committed jump count is read when the first box dies and again when the second does; both dying in one
// frame compares against the starting count of 0.

#include <gtest/gtest.h>

#include "game/actors/roll_box.h"
#include "game/levels/level_scripts.h"
#include "level_fixture.h"

namespace {

using game_test::LevelFixture;

class Level17Rule : public LevelFixture {
  protected:
    Level* build() {
        game()->levelNumber = 17;
        game()->gameMode = 0;
        game()->checkPoint = 0;
        game()->levelJumps = 0;
        level = createLevelScript(17);
        if (level) level->inScene = true;
        return level.get();
    }
    RollBox* box(const char* name) {
        b2Body* body = level->getBody(name);
        return body ? dynamic_cast<RollBox*>(level->getBodyObject(body)) : nullptr;
    }
    bool reported(int achievement) const {
        char id[40];
        std::snprintf(id, sizeof id, "tumbo_achievement_%02d", achievement);
        for (const std::string& c : host.calls)
            if (c.find(id) != std::string::npos) return true;
        return false;
    }
};

TEST_F(Level17Rule, BothRollBoxesWithoutAJumpBetween) {
    host.answer("NativeUtils.isSignedIn", 1);
    struct Case {
        const char* name;
        int jumpsAtFirst;   // committed jumps when roll1 dies (-1: both die in the same frame)
        int jumpsAtSecond;  // committed jumps when roll2 dies
        bool granted;
    };
    const Case cases[] = {
        {"same frame, no jump yet", -1, 0, true},
        {"same frame, after jumps", -1, 3, false},
        {"apart, no jump between", 3, 3, true},
        {"apart, a jump between", 3, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.calls.clear();
        ASSERT_NE(build(), nullptr);
        RollBox* first = box("roll1");
        RollBox* second = box("roll2");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        if (c.jumpsAtFirst >= 0) {
            game()->levelJumps = c.jumpsAtFirst;
            first->Kill();
            level->update(game_test::kFrame);
            EXPECT_FALSE(reported(17)) << "one box is not both";
        } else {
            first->Kill();
        }
        game()->levelJumps = c.jumpsAtSecond;
        second->Kill();
        level->update(game_test::kFrame);
        level->update(game_test::kFrame);
        EXPECT_EQ(reported(17), c.granted);
        level.reset();
    }
    game()->levelJumps = 0;
}

}  // namespace
