// Rules of volume 2's later levels: in level 27 the sitting ninjas wake one after the other in a time trial
// (and stay put in a fresh story run), and in level 28 the beam lost before the far bank is a dead end.

#include <gtest/gtest.h>

#include <cmath>

#include "game/actors/ninja_box.h"
#include "game/levels/level_scripts.h"
#include "level_fixture.h"

namespace {

using game_test::LevelFixture;

class Volume2Rules : public LevelFixture {
  protected:
    Level* build(int n, int mode) {
        game()->levelNumber = n;
        game()->gameMode = mode;
        game()->checkPoint = 0;
        level = createLevelScript(n);
        if (level) level->inScene = true;
        return level.get();
    }
    NinjaBox* ninja(const char* name) {
        b2Body* body = level->getBody(name);
        return body ? dynamic_cast<NinjaBox*>(level->getBodyObject(body)) : nullptr;
    }
    // Puts the ball at x points (its height kept) and runs a frame.
    void ballTo(float x) {
        b2Body* ball = level->player->body;
        ball->SetTransform(b2Vec2(x / PTM_RATIO, ball->GetPosition().y), 0);
        level->update(game_test::kFrame);
    }
    static bool sitting(const NinjaBox* n) { return n && n->body && n->body->GetType() == b2_staticBody; }
};

TEST_F(Volume2Rules, Level27NinjasWakeInTurnInATimeTrialOnly) {
    ASSERT_NE(build(27, 0), nullptr);
    ballTo(200);
    EXPECT_TRUE(sitting(ninja("ninja1")));
    EXPECT_TRUE(sitting(ninja("ninja2")));
    level.reset();

    ASSERT_NE(build(27, 1), nullptr);
    ballTo(60);  // not yet past the first saw
    EXPECT_TRUE(sitting(ninja("ninja1")));
    ballTo(200);
    NinjaBox* first = ninja("ninja1");
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(sitting(first));
    EXPECT_TRUE(sitting(ninja("ninja2")));
    first->Kill();
    level->update(game_test::kFrame);
    EXPECT_FALSE(sitting(ninja("ninja2")));
    game()->gameMode = 0;
}

TEST_F(Volume2Rules, Level28LosingTheBeamBeforeTheFarBankIsADeadEnd) {
    struct Case {
        const char* name;
        float beamX, beamY;  // points; NAN keeps the beam where the file puts it
        float ballX;         // points
        bool stuck;
    };
    const float bottom = -100;  // well below the level's lower edge
    const Case cases[] = {
        {"beam on its bank", NAN, NAN, 1800, false},
        {"beam pushed back past the gate", 1200, NAN, 1800, true},
        {"beam sunk", NAN, bottom, 1800, true},
        {"beam sunk once the ball is over", NAN, bottom, 2950, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(build(28, 0), nullptr);
        b2Body* beam = level->getBody("beam1");
        ASSERT_NE(beam, nullptr);
        const b2Vec2 at = beam->GetPosition();
        beam->SetTransform(b2Vec2(std::isnan(c.beamX) ? at.x : c.beamX / PTM_RATIO,
                                  std::isnan(c.beamY) ? at.y : (level->bounds.minY() + c.beamY) / PTM_RATIO),
                           0);
        beam->SetGravityScale(0);  // it stays where it is put for the frame
        ballTo(c.ballX);
        EXPECT_EQ(level->player->stuck, c.stuck);
        level.reset();
    }
}

}  // namespace
