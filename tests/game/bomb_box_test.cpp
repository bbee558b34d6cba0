// The bomb box: what lights its fuse and what a lit one does when hit, the blast's bands of damage and its
// reach (bodies exactly on each bound), a chain of bombs each exploding once, and a bomb destroyed while the
// world is locked.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/actors/bomb_box.h"
#include "level_fixture.h"
#include "physics/body_record.h"

namespace game_test {
namespace {

constexpr int kBombs = 10;

std::string ach(int n) {
    char id[32];
    std::snprintf(id, sizeof id, "tumbo_achievement_%02d", n);
    return id;
}

class Bombs : public LevelFixture {
  protected:
    void SetUp() override {
        LevelFixture::SetUp();
        host.answer("NativeUtils.isSignedIn", 1);
    }
    // bombs.xml as level 34 with its ground, its ten bombs and the sphere.
    Level* load() {
        level = Level::createFromFile(std::string(TUMBO_FIXTURE_DIR) + "/levels/bombs.xml", 34);
        level->createBody("land1");
        level->createBody("ledge1");
        for (int i = 0; i < kBombs; ++i)
            bombs[i] = level->createBombBox("bomb" + std::to_string(i + 1));
        sphere = level->createSpriteWithGraphicsAndBody("sphere1", "sphere");
        return level.get();
    }
    // Bodies put on exact spots (metres), so that distances between them are exact too.
    static void put(b2Body* b, float x, float y) {
        b->SetTransform(b2Vec2(x, y), 0);
        b->SetLinearVelocity(b2Vec2(0, 0));
        b->SetAngularVelocity(0);
    }
    // All bombs but the first far apart, out of each other's and the first one's reach.
    void scatterOthers() {
        for (int i = 1; i < kBombs; ++i)
            put(bombs[i]->body, 60.0f + 10 * i, 5);
        put(sphere, 40, 5);
    }
    int booms() const { return audio->count("playEffect boom.ogg"); }

    BombBox* bombs[kBombs] = {};
    b2Body* sphere = nullptr;
};

TEST_F(Bombs, TheBlastHurtsTheBallByDistanceBands) {
    const struct {
        float d;  // metres between the bomb and the ball
        float damage;
    } cases[] = {{3, 20}, {3.5f, 20}, {4, 10},   {4.5f, 10},
                 {5, 0},  {7, 0},     {2.5f, 30}};  // last: it gives an achievement, once a session
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        load();
        for (BombBox* b : bombs)
            ASSERT_NE(b, nullptr);
        scatterOthers();
        put(bombs[0]->body, 10, 5);
        put(level->player->body, 10 + c.d, 5);
        host.calls.clear();
        bombs[0]->Boom();
        EXPECT_FALSE(bombs[0]->alive);
        EXPECT_FLOAT_EQ(level->player->health, 30 - c.damage);
        EXPECT_FLOAT_EQ(level->segmentBlast, c.damage);
        // Emptied by the blast: the achievement for it.
        EXPECT_EQ(host.count("NativeUtils.unlockAchievement " + ach(35)) +
                      host.count("NativeUtils.setAchievementSteps " + ach(35)),
                  c.damage == 30 ? 1 : 0);
        level.reset();
    }
}

TEST_F(Bombs, ABombCarrying30GivesItOnlyWhenNoBlastHasHurtTheBallThisAttempt) {
    const struct {
        const char* name;
        float ballAt;        // metres from the bomb
        float earlierBlast;  // damage of blasts in earlier stretches of the attempt
        bool given;
    } cases[] = {
        // The session gives an achievement once: the case that gives it comes last.
        {"this blast hurts the ball", 4.5f, 0, false},
        {"an earlier blast hurt it", 6, 10, false},
        {"out of reach, unhurt so far", 6, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        scatterOthers();
        bombs[0]->achievement = 30;
        game()->levelBlast = c.earlierBlast;
        put(bombs[0]->body, 10, 5);
        put(level->player->body, 10 + c.ballAt, 5);
        host.calls.clear();
        bombs[0]->Boom();
        EXPECT_EQ(host.count("NativeUtils.unlockAchievement " + ach(30)) +
                      host.count("NativeUtils.setAchievementSteps " + ach(30)),
                  c.given ? 1 : 0);
        game()->levelBlast = 0;
        level.reset();
    }
}

TEST_F(Bombs, TheBlastSetsOffBombsAndPushesSpheresStrictlyWithinFiveMetres) {
    const struct {
        float h;        // metres from the exploding bomb
        float impulse;  // the sphere's push, newton-seconds; 0: not reached
    } cases[] = {{0.5f, 5}, {1, 5}, {2, 2.5f}, {4, 1.25f}, {5, 0}, {6, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.h);
        load();
        scatterOthers();
        put(bombs[0]->body, 10, 5);
        put(bombs[1]->body, 10 + c.h, 5);
        put(sphere, 10, 5 + c.h);
        put(level->player->body, 40, 5);
        bombs[0]->Boom();
        const bool reached = c.impulse > 0;
        EXPECT_EQ(bombs[1]->fuseLit, reached);
        if (reached) {
            EXPECT_FLOAT_EQ(bombs[1]->fuseTime, 0.15f);
            EXPECT_EQ(bombs[1]->direction, 0);
        }
        const b2Vec2 v = sphere->GetLinearVelocity();
        EXPECT_NEAR(v.x, 0, 1e-5f);
        EXPECT_NEAR(v.y * sphere->GetMass(), c.impulse, 1e-4f);  // away from the bomb
        for (int i = 2; i < kBombs; ++i)
            EXPECT_FALSE(bombs[i]->fuseLit) << i;
        level.reset();
    }
}

TEST_F(Bombs, HitsLightTheFuseAndALitBombTakesNoMoreDamage) {
    using Hit = std::function<void(BombBox&)>;
    const Hit wasKicked = [](BombBox& b) { b.WasKicked(); };
    const Hit kick = [](BombBox& b) { b.Kick(); };
    const Hit crush = [](BombBox& b) { b.Crush(); };
    const Hit fall = [](BombBox& b) { b.Fall(); };
    const Hit lit = [](BombBox& b) {  // as by a neighbour's blast
        b.Stop();
        b.StartBoomTimer(0.7f);
    };
    const struct {
        const char* name;
        std::vector<Hit> hits;
        bool alive;
        float health, fuseTime;  // fuseTime 0: unlit
    } cases[] = {
        {"landed on", {wasKicked}, true, 10, 2},
        {"landed on twice", {wasKicked, wasKicked}, true, 10, 2},
        {"landed on once lit", {lit, wasKicked}, true, 20, 0.7f},
        {"strikes the ball", {kick}, true, 20, 2},
        {"strikes the ball once lit", {lit, kick}, false, 0, 0.7f},
        {"squeezed", {crush}, true, 20, 2},
        {"squeezed again", {crush, lit, crush}, true, 20, 2},
        {"falls out unlit", {fall}, false, 0, 0},
        {"falls out lit", {lit, fall}, true, 20, 0.7f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        BombBox& b = *bombs[0];
        b.direction = 1;
        for (const Hit& hit : c.hits)
            hit(b);
        EXPECT_EQ(b.alive, c.alive);
        EXPECT_FLOAT_EQ(b.health, c.health);
        EXPECT_EQ(b.fuseLit, c.fuseTime > 0);
        if (c.fuseTime > 0) EXPECT_FLOAT_EQ(b.fuseTime, c.fuseTime);
        if (c.alive && c.fuseTime > 0) EXPECT_EQ(b.direction, 0);  // it gave up and rolls out
        level.reset();
    }
}

TEST_F(Bombs, ABombThatSeesTheBallChargesWithItsFuseLit) {
    load();
    stage(level.get());
    BombBox* b = bombs[0];
    const b2Vec2 at = b->body->GetPosition();
    put(level->player->body, at.x - 5, at.y + 0.1f);
    for (int f = 0; f < 30 && !b->fuseLit; ++f)
        run(1);
    ASSERT_TRUE(b->fuseLit);
    EXPECT_TRUE(b->charging);
    EXPECT_GT(b->fuseTime, 1.9f);
    // Lit, it never charges again once stopped.
    b->Stop();
    run(5);
    EXPECT_FALSE(b->charging);
}

TEST_F(Bombs, AChainOfTenExplodesTenTimes) {
    load();
    stage(level.get());
    const int bodies = level->world->bodyCount();
    bombs[0]->StartBoomTimer(0.5f);
    run(4 * 60);
    for (int i = 0; i < kBombs; ++i) {
        EXPECT_FALSE(bombs[i]->alive) << i;
        EXPECT_EQ(bombs[i]->body, nullptr) << i;
    }
    EXPECT_EQ(booms(), kBombs);
    EXPECT_EQ(level->world->bodyCount(), bodies - kBombs);
    EXPECT_TRUE(level->player->alive);  // high on its ledge, out of every blast
    run(60);
    EXPECT_EQ(booms(), kBombs);
}

TEST_F(Bombs, ASphereRollingIntoABombLightsItsFuse) {
    load();
    stage(level.get());
    BombBox* last = bombs[kBombs - 1];
    const b2Vec2 p = last->body->GetPosition();
    put(sphere, p.x + 2, 3);  // on the floor, a metre's radius
    sphere->SetLinearVelocity(b2Vec2(-2, 0));
    for (int f = 0; f < 60 && !last->fuseLit; ++f)
        run(1);
    EXPECT_TRUE(last->fuseLit);
    EXPECT_FALSE(bombs[kBombs - 2]->fuseLit);
}

TEST_F(Bombs, TheWarningBlinksComeFasterAsTheFuseRunsDown) {
    load();
    stage(level.get());
    bombs[0]->StartBoomTimer(2);
    std::vector<int> blinks;  // frames of the warning sound
    for (int f = 0; f < 150 && bombs[0]->alive; ++f) {
        audio->clearCalls();
        run(1);
        if (audio->count("playEffect flashlight_blink.ogg") > 0) blinks.push_back(f);
    }
    EXPECT_FALSE(bombs[0]->alive);
    ASSERT_GE(blinks.size(), 4u);
    EXPECT_LT(blinks[blinks.size() - 1] - blinks[blinks.size() - 2], blinks[1] - blinks[0]);
}

TEST_F(Bombs, ABombDestroyedWhileTheWorldIsLockedGoesWhenTheStepEnds) {
    load();
    stage(level.get());
    run(2);
    const int bodies = level->world->bodyCount();
    put(bombs[0]->body, 10, 2.53f);
    put(bombs[1]->body, 6, 2.53f);  // 4 m to the left, 12 m from the third
    {
        // As in a contact callback: the world is locked while the bomb goes.
        physics::World::DeferScope locked(*level->world);
        bombs[0]->Boom();
        EXPECT_FALSE(bombs[0]->alive);
        EXPECT_EQ(level->world->bodyCount(), bodies);
    }
    EXPECT_EQ(level->world->bodyCount(), bodies - 1);
    EXPECT_TRUE(bombs[1]->fuseLit);
    // The neighbour goes off in the loop's own pass, and the level is torn down with the rest still
    // standing.
    run(30);
    EXPECT_FALSE(bombs[1]->alive);
    EXPECT_EQ(booms(), 2);
    EXPECT_TRUE(bombs[2]->alive);
}

}  // namespace
}  // namespace game_test
