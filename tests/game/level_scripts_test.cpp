// Level scripts: every level number builds through the script table, and the rules a level adds to the shared
// loop (crushing, jumping, restarts, win achievements) hold in that level and no other.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

#include "game/levels/level_scripts.h"
#include "level_fixture.h"

namespace {

using game_test::LevelFixture;

const std::string kElements = std::string(TUMBO_FIXTURE_DIR) + "/levels/script_rules.xml";

class LevelScriptsTest : public LevelFixture {
  protected:
    Level* script(int n) {
        game()->levelNumber = n;
        level = createLevelScript(n, kElements);
        return level.get();
    }
    bool reported(int achievement) const {
        char id[40];
        std::snprintf(id, sizeof id, "tumbo_achievement_%02d", achievement);
        for (const std::string& c : host.calls)
            if (c.find(id) != std::string::npos) return true;
        return false;
    }
};

TEST_F(LevelScriptsTest, EveryLevelNumberBuildsThroughTheTable) {
    for (int n = 1; n <= Game::kLevelCount; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        Level* l = script(n);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->number, n);
        ASSERT_NE(l->world, nullptr);
        EXPECT_NE(l->player, nullptr);
        // A script is its own class; a level without one is the generic build.
        const std::string type = typeid(*l).name();
        char name[16];
        std::snprintf(name, sizeof name, "Level_%02d", n);
        EXPECT_EQ(type.find(name) != std::string::npos, hasLevelScript(n)) << type;
        level.reset();
    }
}

TEST_F(LevelScriptsTest, TheShippedLevelsHaveScripts) {
    // A shipped level file built without its script misses its atlases, objects and rules.
    int shipped = 0;
    for (int n = 1; n <= Game::kLevelCount; ++n) {
        char name[256];
        std::snprintf(name, sizeof name, "%s/assets/Physics/level_%02d.xml", TUMBO_SOURCE_DIR, n);
        if (!std::filesystem::exists(name)) continue;
        ++shipped;
        EXPECT_TRUE(hasLevelScript(n)) << "level " << n << " ships without its script";
    }
    EXPECT_GT(shipped, 0);
    EXPECT_FALSE(hasLevelScript(0));
    EXPECT_FALSE(hasLevelScript(76));
}

TEST_F(LevelScriptsTest, CrushingFollowsTheLevelsRule) {
    struct Case {
        int level;
        bool ballCrushed;
    };
    // Level 2 never crushes the ball, level 24 crushes nothing; elsewhere a squeezed ball is crushed.
    for (const Case c : std::vector<Case>{{1, true}, {2, false}, {3, true}, {24, false}, {25, true}}) {
        Level* l = script(c.level);
        EXPECT_EQ(l->mayCrush(*l->player), c.ballCrushed) << "level " << c.level;
        level.reset();
    }
    // Boss arenas take no crush by pushing, but for the hammers of level 45.
    EXPECT_FALSE(script(15)->sumsCrushImpulses());
    EXPECT_TRUE(script(45)->sumsCrushImpulses());
    EXPECT_TRUE(script(44)->sumsCrushImpulses());
}

TEST_F(LevelScriptsTest, Level55RefusesJumpsOnItsStretchesOnly) {
    struct Case {
        int level;
        float x;
        bool noJump;
    };
    for (const Case c :
         std::vector<Case>{{55, 100, true}, {55, -1400, true}, {55, 600, false}, {56, 100, false}}) {
        Level* l = script(c.level);
        stage(l);
        Player* ball = l->player;
        ball->body->SetTransform(b2Vec2(c.x / PTM_RATIO, 200.0f / PTM_RATIO), 0);
        l->synchSpriteWithBody(ball->sprite, ball->body);
        ball->update(game_test::kFrame);
        EXPECT_EQ(ball->noJump, c.noJump) << "level " << c.level << " x " << c.x;
        level.reset();
        engine::Stage::instance().end();
    }
}

TEST_F(LevelScriptsTest, Level10CountsJumpsInItsZoneOnly) {
    Level* l = script(10);
    l->ballJumped(engine::Vec2(-1500, 300));
    l->ballJumped(engine::Vec2(-1000, 300));
    l->ballJumped(engine::Vec2(-2200, 300));
    EXPECT_EQ(l->player->zoneJumps, 1);
    level.reset();
    Level* other = script(9);
    other->ballJumped(engine::Vec2(-1500, 300));
    EXPECT_EQ(other->player->zoneJumps, 0);
}

TEST_F(LevelScriptsTest, Level54RestartsAfterItsThirdCheckpointFromTheFirst) {
    // The fixture has two checkpoints past the start; "reached 3" is past both.
    game()->checkPoint = 3;
    const float firstCheckPoint = script(54)->checkPoints.at(1).x;
    EXPECT_NEAR(level->player->sprite->getPositionX(), firstCheckPoint + 50, 1);
    level.reset();
    const float start = script(53)->checkPoints.at(0).x;
    EXPECT_LT(level->player->sprite->getPositionX(), firstCheckPoint);
    EXPECT_GT(level->player->sprite->getPositionX(), start - 100);
}

TEST_F(LevelScriptsTest, WinAchievementsGoToTheirLevels) {
    host.answer("NativeUtils.isSignedIn", 1);
    struct Case {
        int level;
        int kills, stars, jumps;
        float time;
        std::vector<int> given, notGiven;
    };
    const std::vector<Case> cases = {
        {3, 0, 1, 9, 60, {47}, {48, 49}},  // no enemy killed
        {3, 1, 1, 9, 60, {}, {47}},
        {6, 0, 0, 9, 60, {48, 44}, {47, 49}},  // neither enemy nor star
        {31, 1, 0, 9, 60, {42}, {43, 44}},
        {7, 1, 1, 9, 19.9f, {38}, {39}},  // quick
        {7, 1, 1, 9, 20, {}, {38}},
        {10, 1, 1, 5, 24, {39, 46}, {38, 40}},  // quick and few jumps
        {10, 1, 1, 6, 25, {}, {39, 46}},
        {36, 1, 1, 9, 16.9f, {40}, {}},
        {33, 1, 1, 9, 16.9f, {}, {40}},
        {73, 1, 1, 9, 60, {78}, {}},  // the ball never hurt
        {2, 0, 0, 0, 1, {}, {38, 39, 40, 42, 43, 44, 46, 47, 48, 49, 78}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        host.calls.clear();
        game()->gameMode = 0;
        Level* l = script(c.level);
        game()->levelKills = c.kills;
        game()->levelStars = c.stars;
        game()->levelJumps = c.jumps;
        game()->levelTime = c.time;
        l->win(0);
        for (int a : c.given)
            EXPECT_TRUE(reported(a)) << a;
        for (int a : c.notGiven)
            EXPECT_FALSE(reported(a)) << a;
        level.reset();
    }
}

}  // namespace
