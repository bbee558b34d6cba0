// Level 54's own rules on its shipped file: the pit's three switches act as one, the platform sets off by
// the checkpoint the attempt resumes at, the exit's switch stays off for good, and going back past the
// start with the exit open moves the attempt on to its third checkpoint.

#include <gtest/gtest.h>

#include <string>

#include "game/levels/level_scripts.h"
#include "game/levels/volume_4.h"
#include "game/mechanisms/laser_line.h"
#include "game/mechanisms/move_platform.h"
#include "level_fixture.h"

namespace game_test {
namespace {

class Level54 : public LevelFixture {
  protected:
    Level_54* load(int checkPoint) {
        game()->levelNumber = 54;
        game()->gameMode = 0;
        game()->checkPoint = checkPoint;
        level = createLevelScript(54);
        script = dynamic_cast<Level_54*>(level.get());
        return script;
    }
    void placeBall(float x, float y) {
        b2Body* ball = level->player->body;
        ball->SetTransform(b2Vec2(x / PTM_RATIO, y / PTM_RATIO), 0);
        ball->SetLinearVelocity(b2Vec2(0, 0));
        ball->SetAngularVelocity(0);
    }
    // Rests the ball on a switch (its sprite sits on the floor's top).
    void onSwitch(const LaserTurner* t) {
        const engine::Vec2 at = t->sprite->getPosition();
        placeBall(at.x, at.y + 20);
    }
    void offSwitches() { placeBall(script->checkPoints.at(1).x, script->checkPoints.at(1).y); }

    Level_54* script = nullptr;
};

TEST_F(Level54, ThePitsThreeSwitchesActAsOne) {
    ASSERT_TRUE(load(0));
    ASSERT_TRUE(script->triangle1 && script->triangle2 && script->triangle3);
    LaserTurner* const three[] = {script->triangle1, script->triangle2, script->triangle3};
    stage(level.get());
    run(100);  // out of the entry teleport
    for (const LaserTurner* t : three)
        EXPECT_FALSE(t->off);

    // The far one, the shortest: all three go off and share its time.
    onSwitch(script->triangle3);
    run(3);
    for (const LaserTurner* t : three) {
        EXPECT_TRUE(t->off);
        EXPECT_NEAR(t->offTimer, script->triangle3->fullDelay, 0.05f);
    }
    // The long one on the shelf: all take its longer time, also the one touched before.
    onSwitch(script->triangle2);
    run(3);
    ASSERT_GT(script->triangle2->fullDelay, script->triangle3->fullDelay);
    for (const LaserTurner* t : three)
        EXPECT_NEAR(t->offTimer, script->triangle2->fullDelay, 0.05f);

    // Left alone they blink together and come back on in the same frame, after the longest time.
    offSwitches();
    int frames = 0, mismatched = 0, hidden = 0;
    while (script->triangle1->off && frames < 20 * 60) {
        run(1);
        ++frames;
        const bool shown = script->triangle1->sprite->isVisible();
        if (!shown) ++hidden;
        for (const LaserTurner* t : three)
            if (t->sprite->isVisible() != shown) ++mismatched;
        EXPECT_EQ(script->triangle2->off, script->triangle1->off);
        EXPECT_EQ(script->triangle3->off, script->triangle1->off);
    }
    EXPECT_NEAR(frames, script->triangle2->fullDelay * 60, 4);
    EXPECT_GT(hidden, 0);
    EXPECT_EQ(mismatched, 0);
}

TEST_F(Level54, ThePlatformSetsOffByTheCheckpointTheAttemptResumesAt) {
    // Resumed at the first checkpoint (also after the third, which resumes there), it heads left toward
    // the ball; from the start or the far end, right.
    const struct {
        int checkPoint;
        float motorSpeed;
        int heading;  // sign of its x velocity once moving
    } cases[] = {{0, -5, 1}, {1, 5, -1}, {2, -5, 1}, {3, 5, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("checkpoint " + std::to_string(c.checkPoint));
        ASSERT_TRUE(load(c.checkPoint));
        ASSERT_TRUE(script->plat1 && script->plat1->joint);
        EXPECT_FLOAT_EQ(script->plat1->joint->GetMotorSpeed(), c.motorSpeed);
        stage(level.get());
        run(10);
        const float vx = script->plat1->body->GetLinearVelocity().x;
        EXPECT_GT(vx * float(c.heading), 1.0f) << vx;
        level.reset();
    }
}

TEST_F(Level54, BackPastTheStartWithTheExitOpenTheAttemptMovesToItsThirdCheckpoint) {
    const struct {
        const char* what;
        int checkPoint;
        bool exitOpen;
        float ballX;  // points
        int after;
    } cases[] = {
        {"exit open, past the start", 2, true, 60, 3},
        {"exit open, not yet past", 2, true, 120, 2},
        {"exit shut", 2, false, 60, 2},
        {"first checkpoint only", 1, true, 60, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game()->resetLevelInfo();
        // Switched off for good earlier in the attempt: it stays off at every restart.
        if (c.exitOpen) game()->takeObj("triangle4");
        ASSERT_TRUE(load(c.checkPoint));
        ASSERT_TRUE(script->triangle4 && script->exitLabel);
        EXPECT_EQ(script->triangle4->off, c.exitOpen);
        stage(level.get());
        placeBall(c.ballX, script->checkPoints.at(0).y);
        run(2);
        EXPECT_EQ(game()->checkPoint, c.after);
        EXPECT_EQ(script->exitLabel->isVisible(), c.exitOpen);
        level.reset();
    }
}

}  // namespace
}  // namespace game_test
