// Level 50's own rule on its shipped file: the shaft's air is thinner (gravity 9 m/s² instead of the
// volume's 13) and the ball drags through it, also once it has left the entrance teleport, where its body
// is held static for a moment.

#include <gtest/gtest.h>

#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/level/level.h"
#include "level_fixture.h"

namespace game_test {
namespace {

class Level50 : public LevelFixture {};

TEST_F(Level50, TheBallFallsSlowlyAndDragsOutOfTheTeleport) {
    game()->gameMode = 1;
    Level* shaft = playLevel(50);
    ASSERT_NE(shaft, nullptr);
    ASSERT_NE(shaft->player, nullptr);
    b2Body* ball = shaft->player->body;
    ASSERT_NE(ball, nullptr);
    EXPECT_FLOAT_EQ(shaft->world->get().GetGravity().y, -9);
    EXPECT_FLOAT_EQ(shaft->gravity, 9);

    // Out of the teleport and falling for a moment (the first beam is still below): still dragging, and
    // falling more slowly than the volume's own gravity would make it.
    float fallTime = 0;
    for (int f = 0; f < 400 && fallTime < 0.6f; ++f) {
        run(1);
        if (ball->GetType() == b2_dynamicBody) fallTime += kFrame;
    }
    ASSERT_GE(fallTime, 0.6f) << "the ball never left the entrance teleport";
    EXPECT_FLOAT_EQ(ball->GetLinearDamping(), 0.4f);
    const float v = -ball->GetLinearVelocity().y;
    EXPECT_GT(v, 9 * fallTime * 0.7f);
    EXPECT_LT(v, 13 * fallTime * 0.8f);
}

}  // namespace
}  // namespace game_test
