// The fourth boss in a hall of its own (floor, ceiling, the two gravitons in opposite corners, the two
// barriers waiting off screen), built through level 60's script: where a lost attempt resumes, the gravitons
// that carry it between floor and ceiling, the barriers that close to a gap and open again, the hopping
// that turns gravity at every landing, a ball falling up out of the hall, and its single death.

#include <algorithm>
#include <cmath>

#include "boss_arena.h"
#include "game/actors/boss_box.h"
#include "game/actors/boss_fight.h"
#include "game/levels/level_scripts.h"
#include "game/mechanisms/graviton.h"
#include "game/mechanisms/laser_line.h"

namespace game_test {
namespace {

class FourthBoss : public BossArena {
  protected:
    FourthBoss() : BossArena("boss4_arena.xml", 60) {}
    template <typename T>
    static T* object(Level* l, const char* name) {
        for (b2Body* b = l->world->get().GetBodyList(); b; b = b->GetNext())
            if (engine::Sprite* s = Level::spriteOf(b); s && s->getUserData() == name)
                return dynamic_cast<T*>(s->getUserObject());
        return nullptr;
    }
    LaserLine* barrier(int i) {
        for (const auto& child : game()->level->getChildren())
            if (auto* line = dynamic_cast<LaserLine*>(child.get()); line && i-- == 0) return line;
        return nullptr;
    }
    static bool gravityUp(const Level* l) { return l->world->get().GetGravity().y > 0; }
    float H() { return game()->level->designSize().height; }
    float W() { return game()->level->designSize().width; }
    // The ball unhurt, and where it is held (x in points) when given.
    void keepBall(float x = NAN) {
        Player* ball = game()->level->player;
        if (!ball || !ball->body || !ball->alive) return;
        ball->health = 30;
        if (!std::isnan(x)) {
            const b2Vec2 p = ball->body->GetPosition();
            ball->body->SetTransform(b2Vec2(x / PTM_RATIO, p.y), 0);
            ball->body->SetLinearVelocity(b2Vec2(0, ball->body->GetLinearVelocity().y));
        }
    }
    template <typename Test>
    bool runUntil(Test test, int most, float ballX = NAN) {
        Level* l = game()->level;
        for (int f = 0; f < most; ++f) {
            if (test()) return true;
            keepBall(ballX);
            run(1);
            if (game()->level != l) {
                ADD_FAILURE() << "the level was built again";
                return false;
            }
        }
        return test();
    }
    // Sprite y in points (up from the bottom of the screen).
    static float yOf(const GameObject* o) { return o && o->sprite ? o->sprite->getPositionY() : NAN; }
};

TEST_F(FourthBoss, ResumesAtTheConditionAndHealthOfItsCheckpoint) {
    struct Case {
        int checkPoint, condition, step;
        float health;
        bool gravityUp, shown, gravitonsActive;
    };
    for (const Case c : {Case{0, 1, 0, 60, false, true, true}, Case{1, 8, 4, 30, true, false, false},
                         Case{2, 4, 0, 30, false, true, false}}) {
        BossBox* b = fight(c.checkPoint);
        ASSERT_NE(b, nullptr) << c.checkPoint;
        Level* l = game()->level;
        EXPECT_EQ(b->condition, c.condition) << "checkpoint " << c.checkPoint;
        EXPECT_EQ(b->step, c.step) << "checkpoint " << c.checkPoint;
        EXPECT_EQ(b->health, c.health) << "checkpoint " << c.checkPoint;
        EXPECT_EQ(gravityUp(l), c.gravityUp) << "checkpoint " << c.checkPoint;
        EXPECT_EQ(b->sprite->isVisible(), c.shown) << "checkpoint " << c.checkPoint;
        EXPECT_EQ(l->maxScore, 300);
        for (const char* g : {"grav_1", "grav_2"}) {
            Graviton* graviton = object<Graviton>(l, g);
            ASSERT_NE(graviton, nullptr) << g;
            EXPECT_EQ(graviton->active, c.gravitonsActive) << g << ", checkpoint " << c.checkPoint;
        }
        // At the barriers it waits off screen to the right.
        if (c.checkPoint == 1) EXPECT_GT(b->body->GetPosition().x * PTM_RATIO, W());
        ASSERT_NE(barrier(0), nullptr);
        ASSERT_NE(barrier(1), nullptr);
    }
}

TEST_F(FourthBoss, PhasesMarkCheckpointsOnlyInStoryMode) {
    struct Case {
        int mode, atBarriers, atHopping;
    };
    for (const Case c : {Case{0, 1, 2}, Case{1, 0, 0}}) {
        BossBox* b = fight(0, c.mode);
        ASSERT_NE(b, nullptr);
        // Rolling at half health, it leaves for the barriers.
        ASSERT_TRUE(runUntil([&] { return b->condition == 2; }, 200));
        b->health = 30;
        ASSERT_TRUE(runUntil([&] { return b->condition == 8; }, 200));
        EXPECT_EQ(game()->checkPoint, c.atBarriers) << "mode " << c.mode;
        EXPECT_TRUE(gravityUp(game()->level));
        b->StartHopping();
        EXPECT_EQ(game()->checkPoint, c.atHopping) << "mode " << c.mode;
    }
}

// The gravitons carry the rolling boss from floor to ceiling and back; the ball goes the same way each time,
// and the boss tires (the moment to land on it) at the left wall on the ceiling, at the right on the floor.
// The hall does not move.
TEST_F(FourthBoss, GravitonsCarryBossAndBallBetweenFloorAndCeiling) {
    BossBox* b = fight(0);
    ASSERT_NE(b, nullptr);
    Level* l = game()->level;
    const engine::Vec2 hall = l->getPosition();
    struct Leg {
        bool up;
        bool tiredOnLeft;
    };
    // The ball keeps out of the rolling boss's way: the two pass through each other.
    l->SetCollide(l->playerBody(), -5);
    l->SetCollide(b->body, -5);
    for (const Leg leg : {Leg{true, true}, Leg{false, false}, Leg{true, true}}) {
        ASSERT_TRUE(runUntil([&] { return gravityUp(l) == leg.up; }, 60 * 15)) << "up " << leg.up;
        ASSERT_TRUE(runUntil([&] { return b->mood == BossBox::kTired; }, 60 * 4)) << "up " << leg.up;
        EXPECT_EQ(b->onLeft(), leg.tiredOnLeft) << "up " << leg.up;
        // Both rest on the side gravity points to: the ceiling is the upper half of the screen.
        run(30);
        EXPECT_EQ(yOf(b) > H() / 2, leg.up) << "up " << leg.up;
        EXPECT_EQ(yOf(l->player) > H() / 2, leg.up) << "up " << leg.up;
        EXPECT_EQ(l->getPosition(), hall);
        // It turned: it leaves the wall it tired at.
        EXPECT_EQ(b->direction, leg.tiredOnLeft ? 1 : -1);
    }
}

// The barriers close until 208 points are left between them, the boss away all the while; a ball in the gap
// is spared, one beside it burns; once the first has gone 80 points past the left edge the boss hops.
TEST_F(FourthBoss, BarriersCloseToTheGapAndOpenAgain) {
    struct Case {
        float ballX;
        bool survives;
    };
    for (const Case c : {Case{512, true}, Case{330, false}}) {
        BossBox* b = fight(1);
        ASSERT_NE(b, nullptr);
        LaserLine* first = barrier(0);
        LaserLine* second = barrier(1);
        ASSERT_TRUE(first && second);
        float closest = -1e9f;
        Player* ball = game()->level->player;
        for (int f = 0; f < 60 * 20 && b->condition == 8 && ball->alive; ++f) {
            if (ball->alive) {
                const b2Vec2 p = ball->body->GetPosition();
                ball->body->SetTransform(b2Vec2(c.ballX / PTM_RATIO, p.y), 0);
                ball->body->SetLinearVelocity(b2Vec2(0, ball->body->GetLinearVelocity().y));
            }
            run(1);
            closest = std::max(closest, first->getX());
            EXPECT_NEAR(first->getX() + second->getX(), W(), 0.01f);
            if (b->condition == 8) EXPECT_FALSE(b->sprite->isVisible());
        }
        EXPECT_EQ(ball->alive, c.survives) << c.ballX;
        if (!c.survives) continue;
        EXPECT_GE(closest, W() / 2 - 104);
        EXPECT_LT(closest, W() / 2 - 104 + 2.01f);
        ASSERT_EQ(b->condition, 4);
        EXPECT_LE(first->getX(), -80);
        EXPECT_GT(first->getX(), -80 - 4);
        EXPECT_EQ(game()->checkPoint, 2);
        // It comes back into the hall hopping, and stays in it from then on.
        ASSERT_TRUE(runUntil([&] { return std::fabs(b->sprite->getPositionX() - W() / 2) < W() / 2 - 160; },
                             60 * 10, 512));
        EXPECT_TRUE(b->sprite->isVisible());
        runUntil([] { return false; }, 60 * 6, 512);
        EXPECT_GT(b->sprite->getPositionX(), 0);
        EXPECT_LT(b->sprite->getPositionX(), W());
    }
}

// Hopping, every landing turns gravity over; when it tires, boss and ball come to rest on the same side.
TEST_F(FourthBoss, HoppingLandingsTurnGravity) {
    BossBox* b = fight(2);
    ASSERT_NE(b, nullptr);
    Level* l = game()->level;
    int flips = 0;
    bool up = gravityUp(l);
    for (int f = 0; f < 60 * 8 && b->mood != BossBox::kTired; ++f) {
        keepBall();
        run(1);
        if (gravityUp(l) != up) {
            ++flips;
            up = !up;
            // The flip came with a landing of the boss.
            EXPECT_TRUE(b->justLanded) << "flip " << flips;
        }
    }
    EXPECT_GE(flips, 2);
    ASSERT_EQ(b->mood, BossBox::kTired);
    runUntil([] { return false; }, 90);
    EXPECT_EQ(gravityUp(l), up);  // no flip while it is tired
    EXPECT_EQ(yOf(b) > H() / 2, up);
    EXPECT_EQ(yOf(l->player) > H() / 2, up);
    // Its hopping spells grow longer as it weakens.
    struct Case {
        float health, limit;
    };
    for (const Case c : {Case{30, 5}, Case{20, 7}, Case{10, 9}}) {
        b->health = c.health;
        b->hopLimit = 5;
        run(1);
        EXPECT_EQ(b->hopLimit, c.limit) << c.health;
    }
}

// A ball that falls up out of the hall is lost once, goes on falling up, and the attempt starts again at
// the checkpoint with the world's gravity of that phase.
TEST_F(FourthBoss, BallFallingUpOutOfTheHallDiesOnce) {
    BossBox* b = fight(1);
    ASSERT_NE(b, nullptr);
    Level* l = game()->level;
    Player* ball = l->player;
    const int falls = game()->fallUpCount;
    ball->body->SetTransform(b2Vec2(512 / PTM_RATIO, (H() + 400) / PTM_RATIO), 0);
    ball->body->SetLinearVelocity(b2Vec2(0, 5));
    run(2);
    EXPECT_FALSE(ball->alive);
    EXPECT_EQ(l->state, 2);
    EXPECT_EQ(game()->fallUpCount, falls + 1);
    EXPECT_TRUE(gravityUp(l));
    EXPECT_TRUE(b->alive);
    run(30);
    EXPECT_EQ(game()->fallUpCount, falls + 1);
    for (int f = 0; f < 60 * 5 && game()->level == l; ++f)
        run(1);
    ASSERT_NE(game()->level, l);
    BossBox* again = boss(game()->level);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->condition, 8);
    EXPECT_TRUE(gravityUp(game()->level));
    EXPECT_TRUE(game()->level->player->alive);
}

TEST_F(FourthBoss, DiesOnceAndWinsTheLevel) {
    BossBox* b = fight(2);
    ASSERT_NE(b, nullptr);
    Level* l = game()->level;
    for (int i = 0; i < 4; ++i) {
        b->mood = BossBox::kTired;
        b->WasKicked();
    }
    EXPECT_FALSE(b->alive);
    EXPECT_EQ(b->deaths(), 1);
    EXPECT_EQ(l->state, 1);
    EXPECT_EQ(l->segmentScore + game()->levelScore, 300);
}

// The fight, its barriers and gravitons go with the level: after many restarts only the test holds the
// first boss and its first barrier.
TEST_F(FourthBoss, GoesWithItsLevelOverRestarts) {
    engine::Ptr<BossBox> first = fight(1);
    ASSERT_TRUE(first);
    engine::Ptr<LaserLine> line = barrier(0);
    ASSERT_TRUE(line);
    for (int attempt = 0; attempt < 10; ++attempt) {
        runUntil([] { return false; }, 200, 512);
        game()->checkPoint = attempt % 2 + 1;
        game()->replaceLevel();
        run(30);
    }
    EXPECT_EQ(first->refCount(), 1);
    EXPECT_EQ(line->refCount(), 1);
}

}  // namespace
}  // namespace game_test
