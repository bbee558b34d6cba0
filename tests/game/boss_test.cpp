// The boss box in a small arena built through the first boss's level script: where a lost attempt resumes,
// the checkpoints its phases mark, who wins an exchange with it in each mood, its single death and the win
// that follows, the waves of boss 1's slaves, and that a fight goes with its level.

#include "boss_arena.h"
#include "game/actors/boss_box.h"

#include <cmath>

#include "game/actors/boss_fight.h"
#include "game/actors/enemy.h"
#include "game/levels/level_scripts.h"
#include "game/mechanisms/blade.h"
#include "game/ui/in_game_menu.h"

namespace game_test {
namespace {

class Boss : public BossArena {
  protected:
    Boss() : BossArena("boss_arena.xml", 15) {}
    void SetUp() override {
        BossArena::SetUp();
        game()->gameMode = 0;
    }
    // The living enemies of the level other than the boss.
    static std::vector<Enemy*> slaves(Level* l) {
        std::vector<Enemy*> out;
        for (b2Body* b = l->world->get().GetBodyList(); b; b = b->GetNext()) {
            engine::Sprite* s = Level::spriteOf(b);
            auto* e = s ? dynamic_cast<Enemy*>(s->getUserObject()) : nullptr;
            if (e && e->alive && !dynamic_cast<BossBox*>(e)) out.push_back(e);
        }
        return out;
    }
    // The ball kept out of the fight, high on the left bank, and unhurt.
    void parkBall() {
        Player* ball = game()->level->player;
        if (!ball || !ball->body) return;
        ball->health = 30;
        ball->body->SetTransform(b2Vec2(60 / PTM_RATIO, 210 / PTM_RATIO), 0);
        ball->body->SetLinearVelocity(b2Vec2(0, 0));
    }
    // Frames until the test holds (the ball parked all along); false when it did not within `most`.
    template <typename Test>
    bool runUntil(Test test, int most) {
        Level* l = game()->level;
        for (int f = 0; f < most; ++f) {
            if (test()) return true;
            parkBall();
            run(1);
            if (game()->level != l) {
                ADD_FAILURE() << "the level was built again";
                return false;
            }
        }
        return test();
    }
};

TEST_F(Boss, ResumesAtTheConditionAndHealthOfItsCheckpoint) {
    struct Case {
        int checkPoint, condition;
        float health;
    };
    for (const Case c : {Case{0, 1, 60}, Case{1, 3, 30}, Case{2, 4, 30}}) {
        BossBox* b = fight(c.checkPoint);
        ASSERT_NE(b, nullptr) << c.checkPoint;
        EXPECT_EQ(b->bossNumber, 1);
        EXPECT_EQ(b->condition, c.condition) << "checkpoint " << c.checkPoint;
        EXPECT_EQ(b->health, c.health) << "checkpoint " << c.checkPoint;
        EXPECT_EQ(game()->level->maxScore, 2100);
        // A fresh fight holds the ball until the boss's first timer runs out; a resumed one does not.
        EXPECT_EQ(game()->level->player->controlsEnabled, c.checkPoint != 0);
        run(1);
        // The HUD's black hearts show the boss's health from the first frame.
        InGameMenu* menu = game()->level->menu;
        ASSERT_NE(menu, nullptr);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(menu->hudLayer()->getChildByTag(InGameMenu::kBossHeartFront + i) != nullptr,
                      c.health > 10 * i)
                << "checkpoint " << c.checkPoint << ", heart " << i;
    }
}

TEST_F(Boss, PhasesMarkCheckpointsOnlyInStoryMode) {
    struct Case {
        int mode;
        int afterSlaves, afterHopping;
    };
    for (const Case c : {Case{0, 1, 2}, Case{1, 0, 0}}) {
        BossBox* b = fight(0, c.mode);
        ASSERT_NE(b, nullptr);
        b->StartSlaves();
        EXPECT_EQ(b->condition, 3);
        EXPECT_EQ(game()->checkPoint, c.afterSlaves) << "mode " << c.mode;
        EXPECT_FALSE(b->setCondition(3));  // already there: nothing happens
        b->StartHopping();
        EXPECT_EQ(b->condition, 4);
        EXPECT_EQ(game()->checkPoint, c.afterHopping) << "mode " << c.mode;
    }
}

TEST_F(Boss, TheBallHurtsItOnlyWhileItIsTired) {
    struct Case {
        int mood;
        float bossHealth, ballHealth;
        int moodAfter;
    };
    const Case cases[] = {
        {BossBox::kAngry, 30, 20, BossBox::kAngry},  // the ball loses the exchange and is thrown back
        {BossBox::kTired, 20, 30, BossBox::kCalm},   // hurt: it loses 10 and pines
        {BossBox::kCalm, 30, 30, BossBox::kCalm},    // bounced off: it only pauses
    };
    for (const Case& c : cases) {
        BossBox* b = fight(1);
        ASSERT_NE(b, nullptr);
        Player* ball = game()->level->player;
        b->mood = c.mood;
        b->timer = 5;  // keeps it where it is, in this mood
        // The ball comes down on the box's top.
        const b2Vec2 top = b->body->GetPosition() + b2Vec2(0, 1.75f);
        ball->body->SetTransform(top, 0);
        ball->body->SetLinearVelocity(b2Vec2(0, -3));
        for (int f = 0; f < 20 && ball->hurtTimer <= 0 && b->hurtTimer <= 0 && b->timer > 1; ++f)
            run(1);
        EXPECT_EQ(b->health, c.bossHealth) << "mood " << c.mood;
        EXPECT_EQ(ball->health, c.ballHealth) << "mood " << c.mood;
        EXPECT_EQ(b->mood, c.moodAfter) << "mood " << c.mood;
        if (c.mood != BossBox::kAngry) {
            EXPECT_FLOAT_EQ(b->timer, 0.75f) << "mood " << c.mood;
        }
    }
}

TEST_F(Boss, BlowsOfAHundredOrMoreDoNotMoveIt) {
    BossBox* b = fight(1);
    ASSERT_NE(b, nullptr);
    struct Case {
        b2Vec2 impulse;
        float torque;
        bool moves;
    };
    for (const Case c :
         {Case{b2Vec2(150, 0), 0, false}, Case{b2Vec2(-100, 0), 0, false}, Case{b2Vec2(0, 0), 100, false},
          Case{b2Vec2(0, 0), -250, false}, Case{b2Vec2(5, 0), 0, true}, Case{b2Vec2(0, 0), 90, true}}) {
        b->body->SetLinearVelocity(b2Vec2(0, 0));
        b->body->SetAngularVelocity(0);
        b->ApplyImpulse(c.impulse);
        b->ApplyTorque(c.torque);
        b->ApplyForce(c.impulse);
        game()->level->world->step(kFrame, 8, 3);
        const bool moved = std::fabs(b->body->GetLinearVelocity().x) > 0.01f ||
                           std::fabs(b->body->GetAngularVelocity()) > 0.01f;
        EXPECT_EQ(moved, c.moves) << c.impulse.x << " " << c.torque;
    }
}

TEST_F(Boss, DiesOnceAndWinsTheLevel) {
    BossBox* b = fight(2);
    ASSERT_NE(b, nullptr);
    Level* l = game()->level;
    for (int i = 0; i < 3; ++i) {
        b->mood = BossBox::kTired;
        b->WasKicked();
    }
    EXPECT_FALSE(b->alive);
    EXPECT_EQ(b->deaths(), 1);
    EXPECT_EQ(l->state, 1);
    EXPECT_EQ(l->segmentScore + game()->levelScore, 700);
    // Every later way to die finds it dead already.
    b->Kill();
    b->Injure(10);
    b->mood = BossBox::kTired;
    b->WasKicked();
    EXPECT_EQ(b->deaths(), 1);
    EXPECT_EQ(game()->levelScore, 700);
    // The body stays in the arena; the level goes on to the next once its pop-up time is over.
    EXPECT_NE(b->body, nullptr);
    // Squeezing, pits and water never end a fight without a win.
    BossBox* other = fight(1);
    other->Crush();
    other->Fall();
    other->Drawn();
    other->Buzz();
    EXPECT_TRUE(other->alive);
    EXPECT_EQ(game()->level->state, 0);
}

TEST_F(Boss, PushedOutOfTheArenaItComesBackInTheMiddle) {
    BossBox* b = fight(1);
    ASSERT_NE(b, nullptr);
    for (const b2Vec2 out : {b2Vec2(-8, 3), b2Vec2(30, 3), b2Vec2(10, -9)}) {
        b->body->SetTransform(out, 0);
        run(2);
        EXPECT_NEAR(b->body->GetPosition().x, 512.0f / PTM_RATIO, 0.5f) << out.x << " " << out.y;
        EXPECT_GT(b->body->GetPosition().y, 0);
    }
}

// Boss 1's three waves come one after another, each only once the last is dead, and the hopping only after
// the rams.
TEST_F(Boss, FirstBossSendsItsWavesOnlyOnceTheLastOneIsDead) {
    BossBox* b = fight(1);
    ASSERT_NE(b, nullptr);
    Level* l = game()->level;
    auto wave = [&](size_t n) { return runUntil([&] { return slaves(l).size() == n; }, 600); };
    auto killAll = [&] {
        for (Enemy* e : slaves(l))
            e->Kill();
    };
    const std::pair<size_t, const char*> waves[] = {{1, "RollBox"}, {2, "RollBox"}, {2, "TaranBox"}};
    for (const auto& [count, kind] : waves) {
        ASSERT_TRUE(wave(count)) << kind << " x" << count;
        for (Enemy* e : slaves(l))
            EXPECT_EQ(std::string(kind) == "TaranBox", e->name.rfind("taranBox", 0) == 0) << e->name;
        // One of the wave left alive holds the fight where it is.
        std::vector<Enemy*> living = slaves(l);
        for (size_t i = 1; i < living.size(); ++i)
            living[i]->Kill();
        const int step = b->step;
        runUntil([] { return false; }, 300);
        EXPECT_EQ(b->condition, 3);
        EXPECT_EQ(b->step, step);
        EXPECT_EQ(slaves(l).size(), 1u);
        killAll();
    }
    ASSERT_TRUE(runUntil([&] { return b->condition == 4; }, 120));
    EXPECT_EQ(game()->checkPoint, 2);
    EXPECT_TRUE(b->alive);
}

// A hopping boss tires just before it lands on the arena's floor line; one that never comes down there (a
// floor higher than the arenas', a bank, the ball) tires all the same, a little later.
TEST_F(Boss, HoppingTiresEvenOffTheFloorLine) {
    game()->checkPoint = 2;
    const std::string box =
        "<bossBox x=\"420\" y=\"190\" type=\"2\" geom=\"2\" den=\"1\" frc=\"0.5\" dx=\"0.5\" "
        "dy=\"0.5\" x1=\"118\" x2=\"522\"><poly><v x=\"-30\" y=\"-30\"/><v x=\"30\" "
        "y=\"-30\"/><v x=\"30\" y=\"30\"/><v x=\"-30\" y=\"30\"/></poly></bossBox>";
    Level* l = levelFromXml(levelXml(floorXml("land1", 0, 640, 220) + ballXml(60, 200) + box, 640), 15);
    stage(l);
    BossBox* b = l->createBossBox(1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->condition, 4);
    int frames = 0;
    while (b->mood != BossBox::kTired && frames < 60 * 12) {
        if (l->player && l->player->body) l->player->health = 30;
        run(1);
        ++frames;
    }
    EXPECT_EQ(b->mood, BossBox::kTired);
    // Its first timer, the hopping limit, and at most a second or so more.
    EXPECT_GT(frames, 60 * 7);
    EXPECT_LT(frames, 60 * 9);
}

// The second boss, in an arena of its own: two saws on guides and the ninja it drops.
class SecondBoss : public Boss {
  protected:
    BossBox* fight2(int cp) {
        game()->checkPoint = cp;
        level = Level::createFromFile(std::string(TUMBO_FIXTURE_DIR) + "/levels/boss2_arena.xml", 30);
        level->createBody("land1");
        stage(level.get());
        game()->level = level.get();
        return level->createBossBox(2);
    }
};

TEST_F(SecondBoss, ResumesAtTheConditionAndHealthOfItsCheckpoint) {
    struct Case {
        int checkPoint, condition;
        float health;
    };
    for (const Case c : {Case{0, 1, 60}, Case{1, 3, 30}, Case{2, 2, 30}}) {
        BossBox* b = fight2(c.checkPoint);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->condition, c.condition) << "checkpoint " << c.checkPoint;
        EXPECT_EQ(b->health, c.health) << "checkpoint " << c.checkPoint;
        EXPECT_EQ(level->maxScore, 1800);
    }
}

// Three ninjas, each dropped from above the screen onto the ball where it is when the boss lands; then the
// boss rolls.
TEST_F(SecondBoss, DropsThreeNinjasOntoTheBall) {
    BossBox* b = fight2(1);
    ASSERT_NE(b, nullptr);
    const float H = level->designSize().height;
    int waves = 0;
    for (int f = 0; f < 60 * 40 && b->condition == 3; ++f) {
        parkBall();
        run(1);
        for (Enemy* e : slaves(level.get())) {
            ++waves;
            EXPECT_EQ(e->name, "ninjaBox1");
            EXPECT_NEAR(e->body->GetPosition().x, level->playerBody()->GetPosition().x, 0.05f)
                << "wave " << waves;
            EXPECT_GT(e->body->GetPosition().y * PTM_RATIO, H) << "wave " << waves;
            e->Kill();
        }
    }
    EXPECT_EQ(waves, 3);
    EXPECT_EQ(b->condition, 2);
    EXPECT_EQ(game()->checkPoint, 2);
    runUntil([] { return false; }, 300);
    EXPECT_TRUE(slaves(level.get()).empty());
}

// The saws come in from the side away from the boss and run toward it.
TEST_F(SecondBoss, SendsItsSawsFromTheFarSide) {
    BossBox* b = fight2(0);
    ASSERT_NE(b, nullptr);
    Blade* saw = nullptr;
    for (b2Body* body = level->world->get().GetBodyList(); body; body = body->GetNext())
        if (engine::Sprite* s = Level::spriteOf(body); s && s->getUserData() == "blade1")
            saw = dynamic_cast<Blade*>(s->getUserObject());
    ASSERT_NE(saw, nullptr);
    ASSERT_TRUE(runUntil([&] { return b->condition == 5 && b->step >= 2; }, 60 * 6));
    const bool bossOnLeft = b->onLeft();
    const float W = level->designSize().width;
    EXPECT_EQ(saw->phase, bossOnLeft ? -1 : 1);
    EXPECT_EQ(b->mood, BossBox::kTired);
    const float sx = saw->body->GetPosition().x * PTM_RATIO;
    if (bossOnLeft)
        EXPECT_GT(sx, W);
    else
        EXPECT_LT(sx, 0);
    ASSERT_NE(saw->guideBody, nullptr);
    EXPECT_NEAR(saw->guideBody->GetPosition().x, saw->body->GetPosition().x, 0.01f);
}

// The fight, its slaves and its timers go with the level: after many restarts only the test holds the first
// boss.
TEST_F(Boss, GoesWithItsLevelOverRestarts) {
    engine::Ptr<BossBox> first = fight(1);
    ASSERT_TRUE(first);
    for (int attempt = 0; attempt < 20; ++attempt) {
        runUntil([] { return false; }, 90);  // far enough for the first wave to be out
        game()->checkPoint = 1;
        game()->replaceLevel();
        run(90);
    }
    EXPECT_EQ(first->refCount(), 1);
    EXPECT_NE(boss(game()->level), first.get());
}

}  // namespace
}  // namespace game_test
