// The third boss in a small arena of its own, built through its level's script: where a lost attempt
// resumes, the checkpoints its phases mark, the hammers it sends down behind it and in waves, where it stops
// and tires, the bombs it sends at itself and the blast distance that hurts it, its single death, and that it
// is brought back when pushed off its path.

#include <algorithm>
#include <set>

#include "boss_arena.h"
#include "game/actors/bomb_box.h"
#include "game/actors/boss_box.h"
#include "game/levels/level_scripts.h"
#include "game/mechanisms/hammer.h"

namespace game_test {
namespace {

class ThirdBoss : public BossArena {
  protected:
    ThirdBoss() : BossArena("boss3_arena.xml", 45) {}
    Level* lvl() { return game()->level; }
    float W() { return lvl()->designSize().width; }
    Hammer* hammer(int i) {
        b2Body* b = lvl()->getBody("hammer" + std::to_string(i));
        return b ? dynamic_cast<Hammer*>(lvl()->getBodyObject(b)) : nullptr;
    }
    // The hammers told to fall, now or after their delay.
    std::set<int> ordered() {
        std::set<int> out;
        for (int i = 0; i < 6; ++i)
            if (Hammer* h = hammer(i); h && (h->fallOrdered || h->downDelay > 0)) out.insert(i);
        return out;
    }
    BombBox* liveBomb() {
        for (b2Body* b = lvl()->world->get().GetBodyList(); b; b = b->GetNext()) {
            engine::Sprite* s = Level::spriteOf(b);
            auto* bomb = s ? dynamic_cast<BombBox*>(s->getUserObject()) : nullptr;
            if (bomb && bomb->alive) return bomb;
        }
        return nullptr;
    }
    static float x(const Enemy* e) { return e->sprite->getPositionX(); }
    // The ball kept out of the fight, up between the hammers' heads and the ceiling, and unhurt.
    void parkBall() {
        Player* ball = lvl()->player;
        if (!ball || !ball->body) return;
        ball->health = 30;
        ball->body->SetTransform(b2Vec2(0.7f, (lvl()->designSize().height - 96) / PTM_RATIO), 0);
        ball->body->SetLinearVelocity(b2Vec2(0, 0));
    }
    // Frames with the ball parked until the test holds; false when it did not within `most`.
    template <typename Test>
    bool runUntil(Test test, int most) {
        Level* l = lvl();
        for (int f = 0; f < most; ++f) {
            if (test()) return true;
            parkBall();
            run(1);
            if (lvl() != l) {
                ADD_FAILURE() << "the level was built again";
                return false;
            }
        }
        return test();
    }
    // Sets the bomb off this far (points) beside the boss.
    void blowBombAt(BombBox* bomb, const BossBox* boss, float distance) {
        const b2Vec2 at = boss->body->GetPosition() + b2Vec2(distance / PTM_RATIO, 0);
        bomb->body->SetTransform(at, 0);
        lvl()->synchSpriteWithBody(bomb->sprite, bomb->body);
        bomb->Boom();
    }
};

TEST_F(ThirdBoss, ResumesAtTheConditionAndHealthOfItsCheckpoint) {
    struct Case {
        int checkPoint, condition;
        float health, offset;  // where it stands, from the right edge of the screen (points)
    };
    for (const Case c : {Case{0, 1, 60, -160}, Case{1, 7, 30, 160}, Case{2, 3, 30, 160}}) {
        BossBox* b = fight(c.checkPoint);
        ASSERT_NE(b, nullptr) << c.checkPoint;
        EXPECT_EQ(b->bossNumber, 3);
        EXPECT_EQ(b->condition, c.condition) << "checkpoint " << c.checkPoint;
        EXPECT_EQ(b->health, c.health) << "checkpoint " << c.checkPoint;
        EXPECT_NEAR(x(b), W() + c.offset, 1) << "checkpoint " << c.checkPoint;
        EXPECT_EQ(lvl()->maxScore, 1200);
        EXPECT_EQ(game()->checkPoint, c.checkPoint);
        for (int i = 0; i < 6; ++i)
            EXPECT_NE(hammer(i), nullptr) << "hammer" << i;
    }
}

TEST_F(ThirdBoss, PhasesMarkCheckpointsOnlyInStoryMode) {
    struct Case {
        int mode, afterWaves, afterBombs;
    };
    for (const Case c : {Case{0, 1, 2}, Case{1, 0, 0}}) {
        BossBox* b = fight(0, c.mode);
        ASSERT_NE(b, nullptr);
        // Its first phase, the rolling, marks nothing.
        ASSERT_TRUE(runUntil([&] { return b->condition == 6; }, 200));
        EXPECT_EQ(game()->checkPoint, 0);
        EXPECT_TRUE(b->setCondition(7));
        EXPECT_EQ(game()->checkPoint, c.afterWaves) << "mode " << c.mode;
        EXPECT_TRUE(b->setCondition(3));
        EXPECT_EQ(game()->checkPoint, c.afterBombs) << "mode " << c.mode;
    }
}

// Each leap sets five hammers falling one after another behind the boss as it rolls out; it comes back in
// over the other edge and tires on that side, wholly inside the screen, where the ball can reach it.
TEST_F(ThirdBoss, RollsOutUnderItsHammersAndTiresInsideTheScreen) {
    BossBox* b = fight(0);
    ASSERT_NE(b, nullptr);
    struct Crossing {
        int rollingStep, tiredStep;
        std::set<int> hammers;
        int direction;
        bool stopsLeftOfMiddle;
    };
    const Crossing crossings[] = {{2, 3, {0, 1, 2, 3, 4}, 1, true}, {5, 0, {1, 2, 3, 4, 5}, -1, false}};
    for (const Crossing& c : crossings) {
        ASSERT_TRUE(runUntil([&] { return b->condition == 6 && b->step == c.rollingStep; }, 60 * 8));
        EXPECT_EQ(ordered(), c.hammers) << "step " << c.rollingStep;
        EXPECT_EQ(b->direction, c.direction);
        // Later hammers wait longer: the fall sweeps along after the boss.
        const int first = c.direction > 0 ? 0 : 5, last = c.direction > 0 ? 4 : 1;
        EXPECT_LT(hammer(first)->downDelay, hammer(last)->downDelay);
        EXPECT_NEAR(hammer(last)->downDelay, 1.2f, 0.05f);
        ASSERT_TRUE(runUntil([&] { return b->step == c.tiredStep; }, 60 * 10));
        run(60);  // it comes to rest
        EXPECT_EQ(b->mood, BossBox::kTired);
        const float half = W() / 2;
        EXPECT_EQ(x(b) < half, c.stopsLeftOfMiddle) << x(b);
        EXPECT_GT(x(b), 96) << x(b);
        EXPECT_LT(x(b), W() - 96) << x(b);
        // Landed on while tired, it loses a heart.
        const float health = b->health;
        b->WasKicked();
        EXPECT_EQ(b->health, health - 10);
    }
}

// At half health it rolls out and stays out: the waves start only once it is off screen.
TEST_F(ThirdBoss, AtHalfHealthItLeavesForTheWavesOnlyOnceOffScreen) {
    BossBox* b = fight(0);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(runUntil([&] { return b->condition == 6 && b->step == 3; }, 60 * 12));
    b->health = 30;
    bool leftEarly = false;
    ASSERT_TRUE(runUntil(
        [&] {
            if (b->condition == 6) return false;
            leftEarly = leftEarly || (x(b) > -240 && x(b) < W() + 240);
            return true;
        },
        60 * 8));
    EXPECT_FALSE(leftEarly) << x(b);
    EXPECT_EQ(b->condition, 7);
    EXPECT_EQ(game()->checkPoint, 1);
    // It waits out there through the waves.
    runUntil([] { return false; }, 60 * 6);
    EXPECT_EQ(b->condition, 7);
    EXPECT_TRUE(x(b) < -160 || x(b) > W() + 160) << x(b);
}

TEST_F(ThirdBoss, HammerWavesFollowTheirTableThenTheBombsCome) {
    BossBox* b = fight(1);
    ASSERT_NE(b, nullptr);
    const std::set<int> waves[] = {{2, 3}, {1, 4}, {0, 2, 4}, {1, 3, 5}, {0, 1, 4, 5}};
    for (const std::set<int>& wave : waves) {
        ASSERT_TRUE(runUntil([&] { return b->step == 2; }, 60 * 5));
        EXPECT_EQ(ordered(), wave);
        ASSERT_TRUE(runUntil([&] { return b->step != 2; }, 60 * 5));
    }
    EXPECT_EQ(b->condition, 3);
    EXPECT_EQ(game()->checkPoint, 2);
}

// A bomb that goes off near the boss costs it a heart and pays 400; one a little farther away does nothing.
TEST_F(ThirdBoss, ABombHurtsItOnlyNearby) {
    struct Case {
        float distance, health;
        int score;
    };
    for (const Case c : {Case{150, 20, 400}, Case{-150, 20, 400}, Case{200, 30, 0}, Case{-200, 30, 0}}) {
        BossBox* b = fight(2);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(runUntil([&] { return liveBomb() != nullptr; }, 60 * 10));
        blowBombAt(liveBomb(), b, c.distance);
        run(2);
        EXPECT_EQ(b->health, c.health) << c.distance;
        EXPECT_EQ(lvl()->segmentScore + game()->levelScore, c.score) << c.distance;
        EXPECT_TRUE(b->alive);
    }
}

// Each bomb rolls in from outside the screen on the side away from the boss, toward it; the third blast near
// it defeats it, once, and wins the level with every point of it.
TEST_F(ThirdBoss, SendsBombsFromTheFarSideAndTheThirdBlastDefeatsIt) {
    BossBox* b = fight(2);
    ASSERT_NE(b, nullptr);
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(runUntil([&] { return liveBomb() != nullptr; }, 60 * 12)) << "bomb " << n;
        BombBox* bomb = liveBomb();
        const bool bossOnLeft = x(b) <= W() / 2;
        EXPECT_EQ(bomb->direction, bossOnLeft ? -1 : 1) << "bomb " << n;
        EXPECT_TRUE(bossOnLeft ? x(bomb) > W() : x(bomb) < 0) << "bomb " << n << " at " << x(bomb);
        EXPECT_FLOAT_EQ(bomb->x2, W() - 64);
        EXPECT_EQ(bomb->score, 0);
        blowBombAt(bomb, b, 100);
        run(1);
    }
    EXPECT_FALSE(b->alive);
    EXPECT_EQ(b->deaths(), 1);
    EXPECT_EQ(lvl()->state, 1);
    EXPECT_EQ(lvl()->segmentScore + game()->levelScore, 1200);
    runUntil([] { return false; }, 30);
    EXPECT_EQ(b->deaths(), 1);
}

// Pushed far off its path, the boss is put back beside the screen and the fight goes on; a bomb thrown out
// of the arena is lost, so the next one comes.
TEST_F(ThirdBoss, BroughtBackWhenPushedOffItsPath) {
    BossBox* b = fight(2);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(runUntil([&] { return liveBomb() != nullptr; }, 60 * 10));
    BombBox* first = liveBomb();
    first->body->SetTransform(b2Vec2(-40, 2), 0);
    run(2);
    EXPECT_FALSE(first->alive);
    for (const b2Vec2 out : {b2Vec2(-40, 3), b2Vec2(60, 3), b2Vec2(10, -20)}) {
        b->body->SetTransform(out, 0);
        run(2);
        EXPECT_TRUE(std::fabs(x(b) + 320) < 1 || std::fabs(x(b) - W() - 320) < 1) << out.x << " " << out.y;
        EXPECT_GT(b->body->GetPosition().y, 0);
    }
    ASSERT_TRUE(runUntil([&] { return liveBomb() != nullptr; }, 60 * 12));
    EXPECT_TRUE(b->alive);
}

// On screens wider than 16:9 the arena sits lower than the camera alone would put it, by a share of the
// screen's height; up to 16:9 it stays where the camera puts it.
TEST_F(ThirdBoss, SitsLowerOnScreensWiderThanSixteenByNine) {
    struct Case {
        float height, drop;  // design height (the width is 1024), how far the level layer moves down
    };
    const float h21 = 1024.0f * 9 / 21;
    const Case cases[] = {{768, 0}, {576, 0}, {h21, (1 - (16.0f / 9.0f) / (21.0f / 9.0f)) * 0.25f * h21}};
    for (const Case& c : cases) {
        auto& stage = engine::Stage::instance();
        stage.setFrameSize(engine::Size(1024, c.height));
        stage.setDesignResolutionSize(1024, c.height, engine::ResolutionPolicy::NoBorder);
        // The same arena without the level's script: where the camera alone puts it.
        const float plain =
            Level::createFromFile(std::string(TUMBO_FIXTURE_DIR) + "/levels/boss3_arena.xml", 45)
                ->getPositionY();
        ASSERT_NE(fight(0), nullptr) << c.height;
        EXPECT_NEAR(lvl()->getPositionY(), plain - c.drop, 0.01f) << c.height;
    }
}

// The fight, its bombs and its timers go with the level: after many restarts only the test holds the first
// boss.
TEST_F(ThirdBoss, GoesWithItsLevelOverRestarts) {
    engine::Ptr<BossBox> first = fight(2);
    ASSERT_TRUE(first);
    for (int attempt = 0; attempt < 12; ++attempt) {
        runUntil([] { return false; }, 60 * 5);  // far enough for a bomb to be out
        game()->checkPoint = attempt % 3;
        game()->replaceLevel();
        run(30);
    }
    EXPECT_EQ(first->refCount(), 1);
}

}  // namespace
}  // namespace game_test
