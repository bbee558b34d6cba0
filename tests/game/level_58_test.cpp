// Level 58 on its shipped file: a turn of gravity carries the ball, both aliens and the camera together,
// the aliens' faces and the hint arrow follow it, and the alien that falls out of the skylight stays out.

#include <gtest/gtest.h>

#include "game/actors/alien_box.h"
#include "game/levels/level_scripts.h"
#include "game/levels/volume_4.h"
#include "level_fixture.h"

namespace game_test {
namespace {

// Heights in points of the shipped file's surfaces (file y down from the top of a 576-point screen).
constexpr float kH = 576;
float fileY(float y) {
    return kH - 1.6f * y;
}

class Level58 : public LevelFixture {
  protected:
    Level_58* load() {
        game()->levelNumber = 58;
        game()->gameMode = 0;
        game()->checkPoint = 0;
        level = createLevelScript(58);
        script = dynamic_cast<Level_58*>(level.get());
        if (script) {
            stage(level.get());
            run(100);  // out of the entry teleport, everything at rest
        }
        return script;
    }
    void gravityUp(bool up) { level->setGravityY(up ? level->gravity : -level->gravity); }
    float ballY() const { return pos(level->player->body).y * PTM_RATIO; }
    static float bodyY(const AlienBox* a) { return pos(a->body).y * PTM_RATIO; }

    Level_58* script = nullptr;
};

TEST_F(Level58, TheAliensFacesAndTheHintFollowGravity) {
    ASSERT_TRUE(load());
    ASSERT_TRUE(script->alien1 && script->alien2 && script->arrow13);
    EXPECT_FALSE(script->arrow13->isVisible());
    EXPECT_EQ(script->arrow13->getOpacity(), 127);
    for (bool up : {true, false, true}) {
        SCOPED_TRACE(up ? "gravity up" : "gravity down");
        gravityUp(up);
        run(1);
        EXPECT_EQ(script->arrow13->isVisible(), up);
        // Whatever the boxes' bodies do in between, the pictures stand on gravity's floor.
        for (const AlienBox* a : {script->alien1, script->alien2})
            EXPECT_FLOAT_EQ(a->sprite->getRotation(), up ? 180 : 0);
    }
}

TEST_F(Level58, ATurnOfGravityMovesBallAliensAndCameraTogether) {
    ASSERT_TRUE(load());
    AlienBox* const tray = script->alien2;
    // At rest: the ball on the start's floor, the second alien on its tray, the camera at the bottom.
    EXPECT_NEAR(ballY(), fileY(282), 3);
    EXPECT_NEAR(bodyY(tray), fileY(274), 3);
    const float cameraDown = level->getPositionY();

    // Up for as long as the roof's crossing to the next graviton takes at least.
    gravityUp(true);
    run(240);
    // The ball lies against the roof, the alien in its vault, and the camera has come up with the ball.
    EXPECT_NEAR(ballY(), fileY(148), 3);
    EXPECT_NEAR(bodyY(tray), fileY(56), 3);
    EXPECT_TRUE(tray->alive);
    EXPECT_LT(level->getPositionY(), cameraDown - 150);
    // The first alien, under its skylight, has fallen out of the hall and counts as beaten.
    EXPECT_FALSE(script->alien1->alive);
    EXPECT_EQ(level->segmentKills, 1);

    gravityUp(false);
    run(120);
    EXPECT_NEAR(ballY(), fileY(282), 3);
    EXPECT_NEAR(bodyY(tray), fileY(274), 3);
    EXPECT_NEAR(level->getPositionY(), cameraDown, 1);
    // Its body ends in the pocket over the chimney, above the roof, not back on the hall's floor.
    ASSERT_TRUE(script->alien1->body);
    EXPECT_GT(bodyY(script->alien1), fileY(70));
}

}  // namespace
}  // namespace game_test
