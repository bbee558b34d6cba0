// Rules of volume 3's levels: in level 39 the far trolley is the near one's mirror, its motor run at the
// opposite of the near one's speed in the same frame, so the two planks always move opposite ways; in
// level 42 the bridges' chains break on their timers, and only before the first checkpoint; in level 44 the
// sphere dropped to the hall's floor short of the far presser is a dead end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/actors/player.h"
#include "game/levels/level_scripts.h"
#include "game/mechanisms/trolley.h"
#include "level_fixture.h"

namespace {

using game_test::LevelFixture;

class Volume3Rules : public LevelFixture {
  protected:
    Level* build(int n) {
        game()->levelNumber = n;
        game()->gameMode = 0;
        game()->checkPoint = 0;
        level = createLevelScript(n);
        if (level) level->inScene = true;
        return level.get();
    }
    b2PrismaticJoint* slide(int n) {
        b2Joint* j = level->getJoint(n);
        return j && j->GetType() == e_prismaticJoint ? static_cast<b2PrismaticJoint*>(j) : nullptr;
    }
};

TEST_F(Volume3Rules, Level39FarTrolleyMirrorsTheNearOneEveryFrame) {
    ASSERT_NE(build(39), nullptr);
    b2PrismaticJoint* nearSlide = slide(15);
    b2PrismaticJoint* farSlide = slide(27);
    ASSERT_NE(nearSlide, nullptr);
    ASSERT_NE(farSlide, nullptr);
    ASSERT_EQ(nearSlide->GetBodyB(), level->getBody("plank1"));
    ASSERT_EQ(farSlide->GetBodyB(), level->getBody("plank2"));
    float slowest = 0, fastest = 0;
    int movingApart = 0, movingTogether = 0;
    // Long enough for the near trolley to shuttle out and back more than once.
    for (int f = 0; f < 1200; ++f) {
        level->update(game_test::kFrame);
        ASSERT_FLOAT_EQ(farSlide->GetMotorSpeed(), -nearSlide->GetMotorSpeed()) << "frame " << f;
        slowest = std::min(slowest, nearSlide->GetMotorSpeed());
        fastest = std::max(fastest, nearSlide->GetMotorSpeed());
        const float vNear = level->getBody("plank1")->GetLinearVelocity().x;
        const float vFar = level->getBody("plank2")->GetLinearVelocity().x;
        if (std::fabs(vNear) > 0.5f && std::fabs(vFar) > 0.5f) {
            EXPECT_LT(vNear * vFar, 0) << "frame " << f;
            (vNear > 0 ? movingTogether : movingApart)++;
        }
    }
    // The near trolley went both ways, and so the pair both met and parted.
    EXPECT_LT(slowest, -1);
    EXPECT_GT(fastest, 1);
    EXPECT_GT(movingApart, 0);
    EXPECT_GT(movingTogether, 0);

    // Whatever drives the near motor (here nothing but the test), the far one follows it in the frame.
    auto* nearTrolley = dynamic_cast<Trolley*>(level->getBodyObject(level->getBody("plank1")));
    ASSERT_NE(nearTrolley, nullptr);
    nearTrolley->frozen = true;
    for (float speed : {1.3f, 0.0f, -2.7f}) {
        nearSlide->SetMotorSpeed(speed);
        level->update(game_test::kFrame);
        EXPECT_FLOAT_EQ(nearSlide->GetMotorSpeed(), speed);
        EXPECT_FLOAT_EQ(farSlide->GetMotorSpeed(), -speed);
    }
}

// Each chain breaks 1.75 s after the ball first passes its mark (x -1356.8 and -755.2 points); after a
// checkpoint a restart finds both bridges whole for good.
TEST_F(Volume3Rules, Level42ChainsBreakOnTheirTimersOnlyBeforeACheckpoint) {
    struct Case {
        int checkPoint;
        float ballX;  // points, held there
        int frames;
        bool firstWhole, secondWhole;
    };
    const Case cases[] = {
        {0, -1000, 100, true, true},   // past the first mark, but not yet 1.75 s
        {0, -1000, 110, false, true},  // the first breaks; the second mark is never passed
        {0, -700, 110, false, false},  // both marks passed in the same frame
        {1, -700, 300, true, true},
    };
    for (const Case& c : cases) {
        ASSERT_NE(build(42), nullptr);
        game()->checkPoint = c.checkPoint;
        ASSERT_NE(level->getJoint(9), nullptr);
        ASSERT_NE(level->getJoint(20), nullptr);
        b2Body* ball = level->getBody("Player");
        ASSERT_NE(ball, nullptr);
        const float y = ball->GetPosition().y;
        for (int f = 0; f < c.frames; ++f) {
            ball->SetTransform(b2Vec2(c.ballX / 48, y), 0);
            ball->SetLinearVelocity(b2Vec2(0, 0));
            level->update(game_test::kFrame);
        }
        EXPECT_EQ(level->getJoint(9) != nullptr, c.firstWhole)
            << "checkpoint " << c.checkPoint << ", x " << c.ballX;
        EXPECT_EQ(level->getJoint(20) != nullptr, c.secondWhole)
            << "checkpoint " << c.checkPoint << ", x " << c.ballX;
    }
}

// The sphere is lost once it lies left of x = 1360 points and lower than 24 points over the design height;
// on the gallery, or past that x (where the far presser is), the way is still open.
TEST_F(Volume3Rules, Level44SphereOnTheHallFloorShortOfThePresserIsADeadEnd) {
    struct Case {
        float x, aboveH;  // the sphere's place, points (height over the design height)
        bool stuck;
    };
    const Case cases[] = {
        {-600, -100, true},  // on the hall's floor by the first turret
        {500, 20, true},     // down in the gap under the plank
        {1000, 100, false},  // still up on the gallery
        {1500, 0, false},    // past the far presser's x
    };
    for (const Case& c : cases) {
        ASSERT_NE(build(44), nullptr);
        b2Body* sphere = level->getBody("sphere1");
        ASSERT_NE(sphere, nullptr);
        ASSERT_NE(level->player, nullptr);
        const float H = level->designSize().height;
        for (int f = 0; f < 3; ++f) {
            sphere->SetTransform(b2Vec2(c.x / 48, (H + c.aboveH) / 48), 0);
            sphere->SetLinearVelocity(b2Vec2(0, 0));
            level->update(game_test::kFrame);
        }
        EXPECT_EQ(level->player->stuck, c.stuck) << "sphere at x " << c.x << ", " << c.aboveH << " over H";
    }
}

}  // namespace
