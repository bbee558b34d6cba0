// The caves' boss in a small arena built through level 75's script: where a lost attempt resumes, the
// stones that hurt it only in the middle, the sign that moves to the other tower, its fan of bullets, the
// leap that crushes a ball under it, its single death that starts the cage phase instead of winning, the
// three cage keys and the win, and that the fight goes with its level.

#include <cmath>

#include "boss_arena.h"
#include "game/actors/boss_box.h"
#include "game/actors/boss_fight_5.h"
#include "game/actors/player.h"
#include "game/levels/level_scripts.h"
#include "game/mechanisms/emitter.h"
#include "game/ui/in_game_menu.h"
#include "physics/body_record.h"

namespace game_test {
namespace {

class FifthBoss : public BossArena {
  protected:
    FifthBoss() : BossArena("boss5_arena.xml", 75) {}
    static BossFight5* fightOf(BossBox* b) { return b ? dynamic_cast<BossFight5*>(b->fight()) : nullptr; }
    Level* lvl() { return game()->level; }
    Player* ball() { return lvl()->player; }
    float W() { return lvl()->designSize().width; }
    float H() { return lvl()->designSize().height; }
    // The ball put at a place (metres), still and unhurt.
    void putBall(b2Vec2 at) {
        ball()->health = 30;
        ball()->body->SetTransform(at, 0);
        ball()->body->SetLinearVelocity(b2Vec2(0, 0));
    }
    // The ball held high on the left tower, out of everything's way.
    void parkBall() { putBall(b2Vec2(0.8f, (H() - 240) / PTM_RATIO)); }
    // Frames until the test holds, the ball parked all along.
    template <typename Test>
    bool runUntil(Test test, int most) {
        for (int f = 0; f < most; ++f) {
            if (test()) return true;
            parkBall();
            run(1);
        }
        return test();
    }
    // The ball put onto the touch point; true once the fight took the touch.
    bool touch(BossFight5* f) {
        const b2Vec2 before = f->keyBody->GetPosition();
        for (int i = 0; i < 10; ++i) {
            putBall(f->keyBody->GetPosition());
            run(1);
            if (f->keyBody->GetPosition() != before) {
                parkBall();
                return true;
            }
        }
        return false;
    }
    int bullets() {
        int n = 0;
        for (b2Body* b = lvl()->world->get().GetBodyList(); b; b = b->GetNext())
            if (physics::BodyRecord* r = physics::record(b); r && r->isBullet) ++n;
        return n;
    }
};

TEST_F(FifthBoss, ResumesAtTheConditionAndHealthOfItsCheckpoint) {
    struct Case {
        int checkPoint, condition;
        float health;
        bool alive;
        size_t stairs;
    };
    for (const Case c : {Case{0, 1, 60, true, 2}, Case{1, 9, 30, true, 2}, Case{2, 10, 0, false, 0}}) {
        BossBox* b = fight(c.checkPoint);
        BossFight5* f = fightOf(b);
        ASSERT_NE(f, nullptr) << c.checkPoint;
        EXPECT_EQ(b->condition, c.condition) << "checkpoint " << c.checkPoint;
        EXPECT_EQ(b->health, c.health) << "checkpoint " << c.checkPoint;
        EXPECT_EQ(b->alive, c.alive) << "checkpoint " << c.checkPoint;
        EXPECT_EQ(lvl()->stairs.size(), c.stairs) << "checkpoint " << c.checkPoint;
        EXPECT_EQ(lvl()->maxScore, 1800);
        const b2Vec2 key = f->keyBody->GetPosition();
        if (c.checkPoint < 2) {
            // The stones' sign waits up the right tower.
            EXPECT_NEAR(key.x, 19, 0.01f);
            EXPECT_NEAR(key.y, (H() - 240) / PTM_RATIO, 0.01f);
        } else {
            EXPECT_LT(key.y, -50);  // the cage key comes once the cage is down
        }
        // A fresh fight starts at the right end of the floor line, a resumed leaping one in the middle.
        if (c.checkPoint < 2) {
            EXPECT_NEAR(b->body->GetPosition().x * PTM_RATIO, c.checkPoint == 0 ? W() - 160 : W() / 2, 1);
            EXPECT_NEAR(b->body->GetPosition().y * PTM_RATIO, H() - 574.4f, 1);
        }
        if (c.checkPoint != 0) {
            const float bx = c.checkPoint == 2 ? W() / 2 / PTM_RATIO : 4.9f;
            EXPECT_NEAR(ball()->body->GetPosition().x, bx, 0.01f) << "checkpoint " << c.checkPoint;
        }
        run(1);
        InGameMenu* menu = lvl()->menu;
        ASSERT_NE(menu, nullptr);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(menu->hudLayer()->getChildByTag(InGameMenu::kBossHeartFront + i) != nullptr,
                      c.health > 10 * i)
                << "checkpoint " << c.checkPoint << ", heart " << i;
    }
}

TEST_F(FifthBoss, PhasesMarkCheckpointsOnlyInStoryMode) {
    for (const int mode : {0, 1}) {
        BossBox* b = fight(0, mode);
        BossFight5* f = fightOf(b);
        ASSERT_NE(f, nullptr);
        b->health = 30;
        f->StartFire();
        EXPECT_EQ(b->condition, 9);
        EXPECT_EQ(game()->checkPoint, mode == 0 ? 1 : 0) << "mode " << mode;
        f->StartPrincess();
        EXPECT_EQ(b->condition, 10);
        EXPECT_EQ(game()->checkPoint, mode == 0 ? 2 : 0) << "mode " << mode;
    }
}

// Each touch of the sign drops a stone and sends the sign to the other tower; the stone hurts the boss only
// when it finds it near the middle of the arena.
TEST_F(FifthBoss, StonesHurtItOnlyInTheMiddle) {
    struct Case {
        float bossX;  // points
        float health;
        int score;
    };
    for (const Case c : {Case{512, 50, 200}, Case{420, 50, 200}, Case{250, 60, 0}, Case{800, 60, 0}}) {
        BossBox* b = fight(0);
        BossFight5* f = fightOf(b);
        ASSERT_NE(f, nullptr);
        b->SetPositionAndAngle(c.bossX, 0);
        b->timer = 100;  // it stays where it was put
        ASSERT_TRUE(touch(f)) << c.bossX;
        EXPECT_NEAR(f->keyBody->GetPosition().x, 2.3333333f, 0.01f);
        ASSERT_NE(f->stoneBody, nullptr);
        runUntil([] { return false; }, 150);  // the stone has fallen and lies on the floor
        EXPECT_EQ(b->health, c.health) << "boss at " << c.bossX;
        EXPECT_EQ(lvl()->segmentScore + game()->levelScore, c.score) << "boss at " << c.bossX;
        EXPECT_EQ(f->stoneBody == nullptr, c.score > 0) << "boss at " << c.bossX;
        // The sign goes back to the right tower at the next touch.
        ASSERT_TRUE(touch(f));
        EXPECT_NEAR(f->keyBody->GetPosition().x, 19, 0.01f);
    }
}

TEST_F(FifthBoss, FiresATenBulletFanAroundStraightUp) {
    BossBox* b = fight(1);
    BossFight5* f = fightOf(b);
    ASSERT_NE(f, nullptr);
    parkBall();
    ASSERT_EQ(bullets(), 0);
    f->Fire();
    EXPECT_EQ(bullets(), 10);
    float lowest = 90, highest = -90;
    for (b2Body* body = lvl()->world->get().GetBodyList(); body; body = body->GetNext()) {
        if (!physics::record(body)->isBullet) continue;
        const b2Vec2 v = body->GetLinearVelocity();
        EXPECT_NEAR(v.Length(), 3, 0.01f);
        const float a = std::atan2(v.x, v.y) * 57.29578f;  // from straight up, clockwise
        lowest = std::min(lowest, a);
        highest = std::max(highest, a);
    }
    EXPECT_NEAR(lowest, -101.25f, 0.01f);
    EXPECT_NEAR(highest, 101.25f, 0.01f);
    // A ball that is dead draws no fire.
    ball()->Kill();
    f->Fire();
    EXPECT_EQ(bullets(), 10);
}

// Leaping in the middle, it crushes a ball it comes down on; one it only runs into is knocked away alive.
TEST_F(FifthBoss, ALeapCrushesTheBallUnderIt) {
    for (const bool under : {true, false}) {
        BossBox* b = fight(1);
        ASSERT_NE(b, nullptr);
        const b2Vec2 at = b->body->GetPosition();
        b->body->SetTransform(at + b2Vec2(0, under ? 4 : 0), 0);
        b->body->SetLinearVelocity(b2Vec2(0, under ? -3 : 0));
        putBall(b2Vec2(at.x + (under ? 0 : -2.4f), (H() - 643) / PTM_RATIO));
        if (!under) ball()->body->SetLinearVelocity(b2Vec2(4, 0));
        for (int i = 0; i < 60 && ball()->alive && ball()->hurtTimer <= 0; ++i)
            run(1);
        EXPECT_EQ(ball()->alive, !under) << (under ? "under" : "beside");
    }
}

// Leaping and firing, it keeps within the stones' reach of the middle: put far out, its next leap brings it
// back.
TEST_F(FifthBoss, LeapsBackIntoTheStonesReach) {
    for (const float at : {150.0f, 900.0f}) {
        BossBox* b = fight(1);
        ASSERT_NE(b, nullptr);
        b->SetPositionAndAngle(at, 0);
        ASSERT_TRUE(runUntil([&] { return b->timer > 2.5f; }, 60 * 4)) << at;  // it has leapt
        ASSERT_TRUE(runUntil([&] { return b->onGround == 1 && b->timer < 2; }, 60 * 3)) << at;
        EXPECT_LT(std::fabs(b->body->GetPosition().x * PTM_RATIO - W() / 2), 150) << at;
    }
}

// The last stone brings it down once: no win yet, the cage phase begins and the stairs go.
TEST_F(FifthBoss, DefeatStartsTheCageInsteadOfWinning) {
    BossBox* b = fight(1);
    BossFight5* f = fightOf(b);
    ASSERT_NE(f, nullptr);
    b->health = 10;
    b->SetPositionAndAngle(W() / 2, 0);
    b->timer = 100;
    ASSERT_TRUE(touch(f));
    ASSERT_TRUE(runUntil([&] { return !b->alive; }, 120));
    EXPECT_EQ(b->deaths(), 1);
    EXPECT_EQ(b->condition, 10);
    EXPECT_EQ(lvl()->state, 0);
    EXPECT_EQ(game()->checkPoint, 2);
    EXPECT_LT(f->keyBody->GetPosition().y, -50);
    for (engine::Node* n : lvl()->stairs)
        EXPECT_GT(std::fabs(static_cast<GameObject*>(n)->body->GetPosition().x), 1000);
    // Four seconds on, the guns fire and the cage comes down.
    EXPECT_TRUE(runUntil([&] { return f->fireOn; }, 60 * 5));
    EXPECT_NE(f->cageBody, nullptr);
    EXPECT_EQ(lvl()->emitters.size(), 1u);
    b->Kill();
    EXPECT_EQ(b->deaths(), 1);
}

// The cage key, taken three times: after each of the first two it moves to the side away from the ball; the
// third opens the cage, silences the guns and wins.
TEST_F(FifthBoss, TheThirdCageKeyWins) {
    BossBox* b = fight(2);
    BossFight5* f = fightOf(b);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(runUntil([&] { return f->keyBody->GetPosition().y > -50; }, 60 * 10));
    EXPECT_TRUE(f->fireOn);
    ASSERT_NE(f->cageBody, nullptr);
    EXPECT_NEAR(f->cageBody->GetLinearVelocity().y, 0, 0.01f);
    for (int taken = 1; taken <= 3; ++taken) {
        const bool keyLeft = f->keyBody->GetPosition().x * PTM_RATIO < W() / 2;
        ASSERT_TRUE(touch(f)) << "key " << taken;
        EXPECT_EQ(f->keys, 3 - taken);
        if (taken < 3) {
            // Taken where the ball was, it shows up on the other side.
            EXPECT_NE(f->keyBody->GetPosition().x * PTM_RATIO < W() / 2, keyLeft) << "key " << taken;
            EXPECT_EQ(lvl()->state, 0);
        }
    }
    EXPECT_EQ(lvl()->state, 1);
    EXPECT_EQ(f->cageBody, nullptr);
    EXPECT_FALSE(f->fireOn);
    EXPECT_EQ(bullets(), 0);
    for (engine::Node* n : lvl()->emitters)
        EXPECT_GT(static_cast<Emitter*>(n)->timer, 1000);
    EXPECT_EQ(lvl()->segmentScore + game()->levelScore, 600);
}

// On screens wider than 16:9 the arena is shrunk to a 16:9 screen's height, centred across, with the bottom
// of its frame on the bottom of the screen; on others it is shown at full size.
TEST_F(FifthBoss, FitsScreensWiderThanSixteenByNine) {
    struct Case {
        float frameW, frameH;
        bool shrunk;
    };
    for (const Case c : {Case{1024, 576, false}, Case{1024, 768, false}, Case{1344, 576, true}}) {
        auto& st = engine::Stage::instance();
        st.setFrameSize(engine::Size(c.frameW, c.frameH));
        st.setDesignResolutionSize(1024, 1024 * c.frameH / c.frameW, engine::ResolutionPolicy::NoBorder);
        ASSERT_NE(fight(0), nullptr);
        Level* l = lvl();
        const float w = W(), h = H();
        const engine::AffineTransform t = l->nodeToParentTransform();
        const engine::Vec2 left = t.apply(engine::Vec2(0, l->bounds.minY()));
        const engine::Vec2 right = t.apply(engine::Vec2(w, l->bounds.minY()));
        if (c.shrunk) {
            const float r = (16.0f / 9.0f) / (w / h);
            EXPECT_NEAR(l->getScale(), r, 1e-4f);
            EXPECT_NEAR(left.x, w - right.x, 0.5f);  // centred
            EXPECT_NEAR(right.x - left.x, r * w, 0.5f);
            EXPECT_NEAR(left.y, 0, 0.5f);  // the frame's bottom on the screen's
        } else {
            EXPECT_FLOAT_EQ(l->getScale(), 1);
            EXPECT_NEAR(right.x - left.x, w, 0.5f);
        }
    }
}

// The fight, its props and timers go with the level: after many restarts only the test holds the first boss.
TEST_F(FifthBoss, GoesWithItsLevelOverRestarts) {
    engine::Ptr<BossBox> first = fight(1);
    ASSERT_TRUE(first);
    for (int attempt = 0; attempt < 10; ++attempt) {
        runUntil([] { return false; }, 240);  // far enough for a leap and its fan
        game()->checkPoint = attempt % 2 + 1;
        game()->replaceLevel();
        run(120);
    }
    EXPECT_EQ(first->refCount(), 1);
}

}  // namespace
}  // namespace game_test
