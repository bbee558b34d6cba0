// The caves' decor and what comes with it: the numbered series (each ends at its first gap), the cave wall
// behind its outline, deadly thorns, the stairs that let the ball climb, the guns' rhythm and bullets, the
// exit door, and the spin a ball starts a cave with.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/clipping_node.h"
#include "engine/log.h"
#include "game/levels/level_scripts.h"
#include "game/mechanisms/emitter.h"
#include "game/mechanisms/key_door.h"
#include "game/mechanisms/stairs.h"
#include "level_fixture.h"

namespace game_test {
namespace {

class CaveDecor : public LevelFixture {
  protected:
    Level* load(int n = 61) {
        level = Level::createFromFile(std::string(TUMBO_FIXTURE_DIR) + "/levels/cave.xml", n);
        level->createBody("land1");
        return level.get();
    }
    Emitter* emitter(size_t i) const {
        return i < level->emitters.size() ? dynamic_cast<Emitter*>(level->emitters[i]) : nullptr;
    }
    int bullets() const {
        int n = 0;
        for (b2Body* b = level->world->get().GetBodyList(); b; b = b->GetNext())
            n += physics::record(b)->isHurting ? 1 : 0;
        return n;
    }
};

TEST_F(CaveDecor, EachSeriesEndsAtItsFirstGap) {
    engine::LogCapture log;
    Level* l = load();
    EXPECT_NE(l->getSprite("decor_1"), nullptr);
    EXPECT_NE(l->getSprite("decor_2"), nullptr);
    EXPECT_EQ(l->getSprite("decor_4"), nullptr);
    for (const char* thorn : {"thorn0", "thorn1"}) {
        SCOPED_TRACE(thorn);
        b2Body* b = l->getBody(thorn);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(physics::record(b)->isDeadly);
    }
    EXPECT_EQ(l->getBody("thorn3"), nullptr);
    ASSERT_EQ(l->stairs.size(), 1u);
    EXPECT_TRUE(physics::record(l->getBody("stairs_0"))->isStep);
    ASSERT_EQ(l->emitters.size(), 2u);
    ASSERT_NE(l->keyDoor, nullptr);
    EXPECT_TRUE(l->keyDoor->isExit);
    // The bat looks about now and then; the other piece stands still.
    EXPECT_GT(l->getSprite("decor_1")->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(l->getSprite("decor_2")->getNumberOfRunningActions(), 0u);
    // The wall shows through the cave's outline; a polygon of two points is no outline.
    ASSERT_NE(l->caveClip, nullptr);
    EXPECT_NE(l->caveClip->getStencil(), nullptr);
    EXPECT_FALSE(l->caveClip->isInverted());
    EXPECT_TRUE(log.contains("more than 10 points"));
    EXPECT_TRUE(log.contains("fewer than 3 points"));
}

TEST_F(CaveDecor, WithoutAScriptACavesDoorsAreKeyDoorsWithTheirOwnKeys) {
    Level* l = load(63);
    buildNamedElementsGenerically(*l);
    for (const char* door : {"door0", "door1", "door2", "door3", "door4"}) {
        SCOPED_TRACE(door);
        EXPECT_NE(dynamic_cast<KeyDoor*>(l->getBodyObject(l->getBody(door))), nullptr);
    }
    // Each key made once, by its door.
    for (const char* key : {"key0", "key1", "key2", "key3", "key4"}) {
        SCOPED_TRACE(key);
        int bodies = 0;
        for (b2Body* b = l->world->get().GetBodyList(); b; b = b->GetNext())
            if (const engine::Node* s = physics::spriteOf(b)) bodies += s->getUserData() == key ? 1 : 0;
        EXPECT_EQ(bodies, 1);
    }
}

TEST_F(CaveDecor, ABossCaveMakesNoStairsGunsOrExitDoor) {
    Level* l = load(75);
    EXPECT_TRUE(l->stairs.empty());
    EXPECT_TRUE(l->emitters.empty());
    EXPECT_EQ(l->keyDoor, nullptr);
    EXPECT_NE(l->getBody("thorn0"), nullptr);  // thorns it has
}

TEST_F(CaveDecor, AThornPricksTheBall) {
    Level* l = load();
    stage(l);
    b2Body* thorn = l->getBody("thorn0");
    l->player->body->SetTransform(thorn->GetPosition() + b2Vec2(0, 0.5f), 0);
    l->player->body->SetLinearVelocity(b2Vec2(0, 0));
    const float before = l->player->health;
    run(30);
    EXPECT_LT(l->player->health, before);
}

TEST_F(CaveDecor, TheBallIsOnTheStairsOnlyWhileItsCentreIsInside) {
    Level* l = load();
    auto* stairs = dynamic_cast<Stairs*>(l->stairs[0]);
    ASSERT_NE(stairs, nullptr);
    b2Body* ball = l->player->body;
    const b2Vec2 middle = stairs->body->GetPosition();
    const struct {
        const char* name;
        b2Vec2 at;
        bool onStairs;
    } cases[] = {
        {"centre inside", middle, true},
        {"touching its side, centre outside", middle + b2Vec2(1.5f, 0), false},
        {"far away", middle + b2Vec2(10, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ball->SetTransform(c.at, 0);
        l->world->step(kFrame, 8, 3);  // contacts for the new place
        l->player->onStairs = false;
        stairs->update(kFrame);
        EXPECT_EQ(l->player->onStairs, c.onStairs);
    }
}

TEST_F(CaveDecor, AGunFiresAfterItsStartDelayThenByItsIntervalsInTurn) {
    load();
    Emitter* gun = emitter(0);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->delays, (std::vector<float>{1, 0.25f}));
    // Steps of an eighth of a second add up exactly: shots at 0.5 s, then 1 s later, 0.25 s later, 1 s later.
    const float dt = 0.125f;
    std::vector<float> shots;
    int fired = bullets();
    for (int i = 1; i <= 28; ++i) {
        gun->update(dt);
        if (bullets() > fired) shots.push_back(float(i) * dt);
        fired = bullets();
    }
    // A shot comes in the first step after the timer has run out.
    EXPECT_EQ(shots, (std::vector<float>{0.625f, 1.75f, 2.125f, 3.25f}));
}

TEST_F(CaveDecor, AGunWithoutItsIntervalNeverFires) {
    engine::LogCapture log;
    load();
    EXPECT_TRUE(log.contains("\"emitter_1\" has no interval"));
    Emitter* gun = emitter(1);
    ASSERT_NE(gun, nullptr);
    EXPECT_TRUE(gun->delays.empty());
    for (int i = 0; i < 200; ++i)
        gun->update(kFrame);
    EXPECT_EQ(bullets(), 0);
}

TEST_F(CaveDecor, ABulletFliesStraightAlongTheBarrel) {
    Level* l = load();
    Emitter* gun = emitter(0);
    ASSERT_NE(gun, nullptr);
    const struct {
        float rotation;  // the gun's, clockwise degrees
        b2Vec2 heading;
    } cases[] = {
        {90, {0, 1}},                // up
        {180, {1, 0}},               // right
        {225, {0.7071f, -0.7071f}},  // down and to the right
        {45, {-0.7071f, 0.7071f}},   // up and to the left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        gun->sprite->setRotation(c.rotation);
        gun->Fire();
        b2Body* bullet = l->world->get().GetBodyList();  // the newest body
        ASSERT_TRUE(physics::record(bullet)->isBullet);
        const b2Vec2 from = bullet->GetPosition();
        for (int i = 0; i < 12; ++i)
            l->updatePhysicsAndObjects(kFrame);
        const b2Vec2 moved = bullet->GetPosition() - from;
        EXPECT_NEAR(moved.x, c.heading.x * Emitter::kBulletSpeed * 12 * kFrame, 0.05f);
        EXPECT_NEAR(moved.y, c.heading.y * Emitter::kBulletSpeed * 12 * kFrame, 0.05f);
        l->destroyBody(bullet);
    }
}

TEST_F(CaveDecor, GunsFiringTogetherMakeOneSoundAndLevel73HushesItsShaftFromAbove) {
    const struct {
        const char* name;
        int level;
        float ballY;  // points; the guns sit at 416
        int sounds;
    } cases[] = {
        {"two guns at once", 61, 150, 1},
        {"level 73, ball below the guns", 73, 150, 1},
        {"level 73, ball above the guns", 73, 500, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        level = createLevelScript(c.level, std::string(TUMBO_FIXTURE_DIR) + "/levels/cave.xml");
        ASSERT_EQ(level->emitters.size(), 2u);
        // Both guns on screen.
        const engine::Vec2 gun = emitter(0)->sprite->getPosition();
        level->setPosition(512 - gun.x, 288 - gun.y);
        level->player->sprite->setPositionY(c.ballY);
        game()->emitterClock = 1;
        audio->clearCalls();
        emitter(0)->Fire();
        emitter(1)->Fire();
        EXPECT_EQ(audio->count("playEffect bullet_fire_1.ogg"), c.sounds);
        EXPECT_EQ(audio->count("playEffect bullet_fire_2.ogg"), 0);
        level.reset();
    }
}

TEST_F(CaveDecor, ABallStartingACaveRollsInSpinning) {
    const struct {
        const char* name;
        int level, mode, checkPoint;
        float spin;  // radians a second, counter-clockwise
    } cases[] = {
        {"most caves: backward", 62, 0, 0, -5},
        {"forward caves", 63, 0, 0, 5},
        {"forward caves", 74, 0, 0, 5},
        {"restart at a checkpoint", 62, 0, 1, 0},
        {"time trial", 62, 1, 0, 0},
        {"boss", 75, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game()->gameMode = c.mode;
        game()->checkPoint = c.checkPoint;
        Level* l = load(c.level);
        EXPECT_FLOAT_EQ(l->player->body->GetAngularVelocity(), c.spin);
        if (c.spin != 0) {
            EXPECT_TRUE(l->player->body->IsAwake());
        }
        level.reset();
    }
    game()->gameMode = 0;
    game()->checkPoint = 0;
}

}  // namespace
}  // namespace game_test
