// The boom box: deadly to touch, swelling only while it sees the ball about level with it, the burst into
// thirteen thorns that hurt the ball and kill other live objects, fade and go; thorns of a burst inside a
// world step come right after it, and thorns still flying go with the level.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/actors/boom_box.h"
#include "game/actors/roll_box.h"
#include "game/level/level_hud.h"
#include "level_fixture.h"

namespace game_test {
namespace {

class BoomBoxes : public LevelFixture {
  protected:
    // boom.xml as level 61 with its ground, ledge, boom box and roll box.
    Level* load(int n = 61) {
        level = Level::createFromFile(std::string(TUMBO_FIXTURE_DIR) + "/levels/boom.xml", n);
        level->createBody("land1");
        level->createBody("ledge1");
        boom = level->createBoomBox("boom1");
        roll = level->createRollBox("roll1");
        return level.get();
    }
    // Runs frames until the box bursts (at most `limit` frames); the frames it took.
    int runUntilBurst(int limit) {
        int frames = 0;
        while (boom->alive && frames < limit) {
            run(1);
            ++frames;
        }
        return frames;
    }
    void putBallOnLedge() {
        level->player->body->SetTransform(level->getBody("ledge1")->GetPosition() + b2Vec2(1, 0.8f), 0);
        level->player->body->SetLinearVelocity(b2Vec2(0, 0));
        level->player->body->SetAngularVelocity(0);  // a cave's start spin would roll it off
    }
    BoomBox* boom = nullptr;
    RollBox* roll = nullptr;
};

TEST_F(BoomBoxes, TouchingItKillsAFullBallAndItCannotBeCrushed) {
    for (const char* blow : {"it strikes the ball", "the ball lands on it"}) {
        SCOPED_TRACE(blow);
        load();
        ASSERT_NE(boom, nullptr);
        EXPECT_FLOAT_EQ(level->player->health, 30);
        if (std::string(blow) == "it strikes the ball")
            boom->Kick();
        else
            boom->WasKicked();
        EXPECT_FALSE(level->player->alive);
        EXPECT_TRUE(boom->alive);
        level.reset();
    }
    // The same by contact: the ball dropped onto it, or rolled into its side.
    for (const b2Vec2 offset : {b2Vec2(0, 1.6f), b2Vec2(-1.2f, 0)}) {
        SCOPED_TRACE(offset.x);
        stage(load());
        level->player->body->SetTransform(boom->body->GetPosition() + offset, 0);
        level->player->body->SetLinearVelocity(b2Vec2(-offset.x * 4, -offset.y * 2));
        run(30);
        EXPECT_FALSE(level->player->alive);
        level.reset();
    }
    load();
    boom->Crush();
    EXPECT_TRUE(boom->alive);
    EXPECT_TRUE(boom->thorns.empty());
}

TEST_F(BoomBoxes, ItSwellsWhileItSeesTheBallLevelWithItAndBurstsIntoThirteenThorns) {
    stage(load());
    const int frames = runUntilBurst(400);
    EXPECT_FALSE(boom->alive);
    // Half a second to notice, then two seconds of growing: about 2.5 s at 60 frames a second.
    EXPECT_GT(frames, 120);
    EXPECT_LT(frames, 170);
    EXPECT_GT(boom->sprite->getScaleX(), 1.1f);
    ASSERT_EQ(boom->thorns.size(), 13u);
    for (b2Body* t : boom->thorns) {
        EXPECT_FALSE(physics::record(t)->liveContact);
        EXPECT_EQ(t->GetType(), b2_dynamicBody);
    }
    // They fly out upward along a half circle: the middle one straight up.
    const b2Vec2 up = boom->thorns[6]->GetLinearVelocity();
    EXPECT_GT(up.y, 5);
    EXPECT_EQ(audio->count("playEffect boom_boom.ogg"), 1);
}

TEST_F(BoomBoxes, ABallAboveItsReachOfSightHeightStopsTheSwelling) {
    stage(load());
    putBallOnLedge();
    run(240);
    EXPECT_TRUE(boom->alive);
    EXPECT_FLOAT_EQ(boom->swell, 0);
    EXPECT_FLOAT_EQ(boom->sprite->getScaleX(), 1);
}

TEST_F(BoomBoxes, InLevel70ItCountsFromTheStartWhateverItSees) {
    stage(load(70));
    putBallOnLedge();  // out of its height: elsewhere it would never swell
    const int frames = runUntilBurst(900);
    EXPECT_FALSE(boom->alive);
    // Nine seconds of counting; by then it is far past the burst.
    EXPECT_GT(frames, 60 * 8.9);
    EXPECT_LT(frames, 60 * 9.2);
}

// A HUD that only keeps its pop-up delay.
class DelayHud : public LevelHud {
  public:
    bool leftHeld() const override { return false; }
    bool rightHeld() const override { return false; }
    bool jumpHeld() const override { return false; }
    void updateHearts(bool) override {}
    void updateBar(float, bool) override {}
    float popUpDelay() const override { return delay; }
    void setPopUpDelay(float seconds) override { delay = seconds; }
    void setButtonStates(bool) override {}
    float delay = 5;
};

TEST_F(BoomBoxes, InLevel70TheThornThatEndsTheBallGivesItsAchievementAtOnce) {
    host.answer("NativeUtils.isSignedIn", 1);
    const struct {
        const char* name;
        float health;
        bool given;
    } cases[] = {
        // The session gives an achievement once: the case that gives it comes last.
        {"a ball that survives the thorn", 30, false},
        {"the thorn ends the ball", 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stage(load(70));
        DelayHud hud;
        level->hud = &hud;
        level->player->health = c.health;
        putBallOnLedge();
        host.calls.clear();
        boom->Kill();
        level->player->body->SetTransform(b2Vec2(20, 6), 0);
        boom->thorns[0]->SetTransform(b2Vec2(20, 6), 0);
        run(1);
        EXPECT_EQ(host.count("NativeUtils.unlockAchievement tumbo_achievement_77") +
                      host.count("NativeUtils.setAchievementSteps tumbo_achievement_77"),
                  c.given ? 1 : 0);
        if (c.given) EXPECT_EQ(hud.delay, 0);
        level->hud = nullptr;
        level.reset();
    }
}

TEST_F(BoomBoxes, ThornsHurtWhileYoungThenFadeTurnHarmlessAndGo) {
    stage(load());
    const int bodiesBefore = level->world->bodyCount();
    putBallOnLedge();
    boom->Kill();
    ASSERT_EQ(boom->thorns.size(), 13u);
    EXPECT_EQ(level->world->bodyCount(), bodiesBefore + 13 - 1);  // the box's own body went
    EXPECT_EQ(boom->body, nullptr);
    // A thorn on the ball hurts it in every frame of contact.
    level->player->body->SetTransform(b2Vec2(20, 6), 0);
    b2Body* t = boom->thorns[0];
    t->SetTransform(b2Vec2(20, 6), 0);
    const float health = level->player->health;
    run(1);
    EXPECT_FLOAT_EQ(level->player->health, health - 10);
    EXPECT_EQ(audio->count("playEffect pl_damage.ogg"), 1);
    putBallOnLedge();
    run(60 * 2);  // past 0.25 s left: harmless now, and fading
    engine::Node* picture = physics::spriteOf(boom->thorns[0]);
    ASSERT_NE(picture, nullptr);
    EXPECT_LT(picture->getOpacity(), 255);
    EXPECT_GT(picture->getOpacity(), 0);
    run(30);
    EXPECT_TRUE(boom->thorns.empty());
    int thornBodies = 0;
    for (b2Body* b = level->world->get().GetBodyList(); b; b = b->GetNext())
        thornBodies += physics::record(b)->liveContact ? 0 : 1;
    EXPECT_EQ(thornBodies, 0);
    for (int i = 0; i <= boom->thornSteps; ++i)
        EXPECT_EQ(level->getChildByTag(boom->thornTag + i), nullptr) << i;
}

TEST_F(BoomBoxes, AThornKillsTheRollBoxItStrikes) {
    stage(load());
    putBallOnLedge();
    ASSERT_NE(roll, nullptr);
    boom->Kill();
    b2Body* t = boom->thorns[3];
    t->SetTransform(roll->body->GetPosition(), 0);
    run(2);
    EXPECT_FALSE(roll->alive);
}

TEST_F(BoomBoxes, ABurstInsideAStepMakesItsThornsRightAfterIt) {
    load();
    {
        physics::World::DeferScope inStep(*level->world);
        boom->Kill();
        EXPECT_FALSE(boom->alive);
        EXPECT_TRUE(boom->thorns.empty());  // no body can be made yet
    }
    EXPECT_EQ(boom->thorns.size(), 13u);
    for (b2Body* t : boom->thorns)
        EXPECT_NE(physics::spriteOf(t), nullptr);
}

TEST_F(BoomBoxes, ThornsStillFlyingGoWithTheLevel) {
    stage(load());
    boom->Kill();
    run(5);
    ASSERT_EQ(boom->thorns.size(), 13u);
    // The scene and the level go with thorns in the air (the sanitiser build checks that nothing is touched
    // after it is freed).
    engine::Stage::instance().runWithScene(engine::Scene::create());
    engine::Stage::instance().tick(kFrame);
    level.reset();
    engine::Stage::instance().tick(kFrame);
}

}  // namespace
}  // namespace game_test
