// The enemy boxes: who wins when the ball touches one, the patrol and its turns, the idle looks, the ram's
// sight and charge, the ninja's two hits, and each way of dying with its score, sounds and achievements.
// Each case is a small world: a floor, the ball and the boxes it needs.

#include <cmath>

#include "engine/animation.h"
#include "game/actors/ninja_box.h"
#include "game/actors/roll_box.h"
#include "game/actors/taran_box.h"
#include "game/level/contact_listener.h"
#include "game/levels/level_scripts.h"
#include "level_fixture.h"

namespace game_test {
namespace {

constexpr float kUnit = 1.6f;    // points per file unit
constexpr float kH = 576;        // design height, points
constexpr float kBoxSide = 32;   // file units: 51.2 points, the box in its picture
constexpr float kOnFloor = 284;  // file y of a box's centre resting on the floor (top at 300)
constexpr float kBallOnFloor = 281;

const std::string kFloor = floorXml("land1", 0, 2000);

std::string enemyXml(const std::string& name, float x, const std::string& extra = "", int type = 2,
                     float y = kOnFloor) {
    return boxXml(name, x, y, kBoxSide, kBoxSide, type, extra);
}

// Metres of a file position.
b2Vec2 metres(float x, float y) {
    return b2Vec2(x * kUnit / PTM_RATIO, (kH - y * kUnit) / PTM_RATIO);
}

// The ball put on a spot (file units) with a velocity.
void placeBall(Level* l, float x, float y, b2Vec2 v = b2Vec2(0, 0)) {
    l->player->body->SetTransform(metres(x, y), 0);
    l->player->body->SetLinearVelocity(v);
    l->player->body->SetAngularVelocity(0);
}

std::string ach(int n) {
    char id[32];
    std::snprintf(id, sizeof id, "tumbo_achievement_%02d", n);
    return id;
}

class Enemies : public LevelFixture {
  protected:
    void SetUp() override {
        LevelFixture::SetUp();
        host.answer("NativeUtils.isSignedIn", 1);
        game()->gameMode = 0;
    }
    // The camera keeps the ball at the fraction f of the screen's width.
    Level* world(const std::string& inner, float f = 0.5f, int n = 1) {
        const std::string view = "<viewPoints><v x=\"0\" f=\"" + std::to_string(f) +
                                 "\" h=\"180\"/><v x=\"2000\" f=\"" + std::to_string(f) +
                                 "\" h=\"180\"/></viewPoints>";
        Level* l = levelFromXml(levelXml(kFloor + view + inner, 2000), n);
        stage(l);
        return l;
    }
    template <typename T = Enemy>
    static T* box(Level* l, const std::string& name) {
        b2Body* b = l->getBody(name);
        return b ? dynamic_cast<T*>(l->getBodyObject(b)) : nullptr;
    }
    // Frames until the ball's first exchange with a box (its hurt pause starts); -1 when none came.
    int untilExchange(int most = 240) {
        for (int f = 0; f < most; ++f) {
            engine::Stage::instance().tick(kFrame);
            if (!level->player->alive || level->player->hurtTimer > 0) return f;
        }
        return -1;
    }
    int achievementCalls(int n) const {
        return host.count("NativeUtils.unlockAchievement " + ach(n)) +
               host.count("NativeUtils.setAchievementSteps " + ach(n));
    }
};

// ---------- who wins ----------

struct FightCase {
    const char* name;
    float ballAbove;  // metres between the ball's centre and the box's
    bool boxStrikes;
    bool gravityUp = false;
};

class FightRule : public Enemies, public ::testing::WithParamInterface<FightCase> {};

TEST_P(FightRule, TheBallWinsOnlyFromTwoThirdsOfAMetreAbove) {
    Level* l = world(ballXml(100, kBallOnFloor) + enemyXml("rollBox1", 600, "", 0));
    Enemy* e = box(l, "rollBox1");
    ASSERT_NE(e, nullptr);
    const b2Vec2 c = e->body->GetPosition();
    l->player->body->SetTransform(b2Vec2(c.x + 0.3f, c.y + GetParam().ballAbove), 0);
    if (GetParam().gravityUp) l->setGravityY(l->gravity);
    EXPECT_EQ(e->Fight(), GetParam().boxStrikes);
}

INSTANTIATE_TEST_SUITE_P(Heights, FightRule,
                         ::testing::Values(FightCase{"level", 0, true}, FightCase{"below", -0.8f, true},
                                           FightCase{"justShort", 0.66f, true},
                                           FightCase{"twoThirds", 0.67f, false},
                                           FightCase{"wellAbove", 1.2f, false},
                                           // Under gravity pointing up, "above" is below.
                                           FightCase{"upsideDownBelow", -0.8f, false, true},
                                           FightCase{"upsideDownJustShort", -0.66f, true, true},
                                           FightCase{"upsideDownAbove", 0.8f, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Enemies, ABallLandingOnARollBoxKillsItAndBouncesUp) {
    Level* l = world(ballXml(100, kBallOnFloor) + enemyXml("rollBox1", 400));
    engine::Ptr<Enemy> e(box(l, "rollBox1"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(l->maxScore, 200);
    run(10);
    const int bodies = l->world->bodyCount();
    audio->clearCalls();
    placeBall(l, 400, kOnFloor - 60, b2Vec2(0, -2));
    ASSERT_GE(untilExchange(), 0);

    EXPECT_FALSE(e->alive);
    EXPECT_EQ(e->body, nullptr);
    EXPECT_EQ(l->getBody("rollBox1"), nullptr);
    EXPECT_EQ(l->world->bodyCount(), bodies - 1) << "its body went at the end of the frame";
    EXPECT_NEAR(l->player->body->GetLinearVelocity().y, 8, 1e-4f) << "the kick bounce";
    EXPECT_EQ(l->player->health, 30);
    EXPECT_NEAR(l->player->jumpBlockTimer, 1, 1e-4f);
    EXPECT_EQ(audio->count("playEffect box_boom.ogg"), 1);
    EXPECT_EQ(audio->count("playEffect pl_jump1.ogg") + audio->count("playEffect pl_jump2.ogg") +
                  audio->count("playEffect pl_jump3.ogg"),
              1);
    EXPECT_TRUE(l->isAnimation(e->sprite, "roll_die"));
    EXPECT_TRUE(l->isAnimation(l->player->sprite, "pl_smile"));
    EXPECT_EQ(l->segmentScore, 200) << "pending until the next checkpoint";
    EXPECT_EQ(l->segmentKills, 1);
    EXPECT_EQ(game()->totalEnemies, 1);
    EXPECT_TRUE(game()->isObjTaken("rollBox1"));
    EXPECT_EQ(l->segmentJumps, 0) << "a kick's bounce is not a jump";

    // The dead box's picture plays out where it died, shows a moment, then fades away; nothing else happens.
    const engine::Vec2 at = e->sprite->getPosition();
    run(55);
    EXPECT_EQ(e->sprite->getPosition(), at);
    EXPECT_TRUE(e->sprite->isVisible());
    run(40);
    EXPECT_FALSE(e->sprite->isVisible());
    EXPECT_EQ(l->segmentScore, 200);
    EXPECT_EQ(game()->totalEnemies, 1);
}

TEST_F(Enemies, ABallRollingIntoABoxIsStruckAndThrownBackAndTheBoxBouncesAway) {
    Level* l = world(ballXml(100, kBallOnFloor) + enemyXml("rollBox1", 400));
    Enemy* e = box(l, "rollBox1");
    ASSERT_NE(e, nullptr);
    run(10);
    audio->clearCalls();
    placeBall(l, 360, kBallOnFloor, b2Vec2(4, 0));
    ASSERT_GE(untilExchange(), 0);

    Player* ball = l->player;
    EXPECT_TRUE(e->alive);
    EXPECT_EQ(ball->health, 20);
    EXPECT_EQ(ball->kickDir, -1);
    EXPECT_NEAR(ball->body->GetLinearVelocity().x, -5, 1e-4f);
    EXPECT_NEAR(ball->body->GetLinearVelocity().y, 7, 1e-4f);
    EXPECT_NEAR(e->body->GetLinearVelocity().x, 4, 1e-4f) << "it bounces away from the ball";
    EXPECT_EQ(e->direction, 1) << "and turns away from it";
    EXPECT_NEAR(e->hurtTimer, 0.5f, 1e-4f);
    EXPECT_EQ(audio->count("playEffect pl_damage.ogg"), 1);
    EXPECT_TRUE(l->isAnimation(ball->sprite, "pl_pine"));

    // Each side's pause keeps them from meeting again at once; a third blow kills the ball.
    for (int hit = 2; hit <= 3; ++hit) {
        run(40);
        placeBall(l, e->sprite->getPositionX() / kUnit - 40, kBallOnFloor, b2Vec2(4, 0));
        ASSERT_GE(untilExchange(), 0) << "blow " << hit;
    }
    EXPECT_FALSE(ball->alive);
    EXPECT_EQ(l->state, 2);
    EXPECT_TRUE(e->alive);
}

// ---------- patrol ----------

TEST_F(Enemies, APatrollingBoxTurnsAtItsBoundsOnlyOnGround) {
    // Bounds at x 400 and 700 file units (640 and 1120 points); it starts driving right.
    Level* l =
        world(ballXml(100, kBallOnFloor) + enemyXml("rollBox1", 550, "x1=\"400\" x2=\"700\" phase=\"1\""));
    Enemy* e = box(l, "rollBox1");
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->x1, 640);
    EXPECT_FLOAT_EQ(e->x2, 1120);
    float lo = 1e9f, hi = -1e9f;
    int turns = 0, last = e->direction;
    for (int f = 0; f < 60 * 20; ++f) {
        l->update(kFrame);
        lo = std::min(lo, e->sprite->getPositionX());
        hi = std::max(hi, e->sprite->getPositionX());
        if (e->direction != last) ++turns, last = e->direction;
    }
    EXPECT_GE(turns, 2);
    EXPECT_NEAR(lo, 640, 12);
    EXPECT_NEAR(hi, 1120, 12);
    EXPECT_LT(std::fabs(e->body->GetLinearVelocity().x), 2.5f) << "it patrols at its walking pace";
}

TEST_F(Enemies, ABoxPushedByTheBallPastItsBoundKeepsDrivingAtTheBall) {
    // The box sits past its right bound driving right; a crate lies between it and the ball.
    Level* l = world(ballXml(300, kBallOnFloor) + boxXml("crate", 340, kOnFloor, 40, 32) +
                     enemyXml("rollBox1", 378, "x1=\"100\" x2=\"300\" phase=\"1\""));
    Enemy* e = box(l, "rollBox1");
    ASSERT_NE(e, nullptr);
    e->body->SetTransform(metres(378, kOnFloor), 0);
    run(2);
    ASSERT_TRUE(e->isPushed());
    game()->rightKeyDown = true;
    for (int f = 0; f < 60; ++f) {
        l->update(kFrame);
        ASSERT_EQ(e->direction, 1) << "frame " << f;
    }
    EXPECT_GT(e->sprite->getPositionX(), 378 * kUnit + 20) << "pushed further past its bound";
    // The ball steps back: nothing pushes any more, and the box turns for its patrol.
    game()->rightKeyDown = false;
    placeBall(l, 100, kBallOnFloor);
    for (int f = 0; f < 30 && e->direction == 1; ++f)
        l->update(kFrame);
    EXPECT_FALSE(e->isPushed());
    EXPECT_EQ(e->direction, -1);
}

TEST_F(Enemies, TurningStopsTheBoxOnlyWhenItReversesAndABoxWithoutBoundsNeverTurnsByItself) {
    Level* l = world(ballXml(100, kBallOnFloor) + enemyXml("rollBox1", 400, "x1=\"300\" x2=\"500\"") +
                     enemyXml("rollBox2", 700));
    Enemy* patrol = box(l, "rollBox1");
    Enemy* free = box(l, "rollBox2");
    ASSERT_TRUE(patrol && free);
    struct Case {
        int from;
        void (*turn)(Enemy& e);
        int to;
        bool stopped;
    };
    const Case cases[] = {
        {1, [](Enemy& e) { e.goLeft(); }, -1, true},
        {-1, [](Enemy& e) { e.goLeft(); }, -1, false},
        {0, [](Enemy& e) { e.goLeft(); }, -1, false},
        {-1, [](Enemy& e) { e.goRight(); }, 1, true},
        {0, [](Enemy& e) { e.goRight(); }, 1, false},
        {1, [](Enemy& e) { e.changeDirection(); }, -1, true},
        {-1, [](Enemy& e) { e.changeDirection(); }, 1, true},
    };
    for (const Case& c : cases) {
        patrol->direction = c.from;
        patrol->body->SetLinearVelocity(b2Vec2(1, 0.5f));
        c.turn(*patrol);
        EXPECT_EQ(patrol->direction, c.to) << c.from << " to " << c.to;
        EXPECT_EQ(patrol->body->GetLinearVelocity().x == 0, c.stopped) << c.from << " to " << c.to;
    }
    free->direction = 1;
    free->changeDirection();
    EXPECT_EQ(free->direction, 1) << "no bounds, no patrol to turn";
    free->Kill();
    free->goLeft();
    EXPECT_EQ(free->direction, 1) << "a dead box takes no orders";
}

TEST_F(Enemies, AStandingBoxNeverMovesAndLooksAboutEveryFiveSecondsAfterTheFirstTwoAndAHalf) {
    Level* l = world(ballXml(100, kBallOnFloor) + enemyXml("rollBox1", 500));
    Enemy* e = box(l, "rollBox1");
    ASSERT_NE(e, nullptr);
    run(10);
    const float x = e->sprite->getPositionX();
    auto looking = [&] { return l->isAnimation(e->sprite, "roll_look"); };
    std::vector<float> starts;
    bool was = false;
    for (int f = 10; f < 60 * 13; ++f) {
        engine::Stage::instance().tick(kFrame);
        if (looking() && !was) starts.push_back(float(f + 1) * kFrame);
        was = looking();
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_NEAR(starts[0], 2.5f, 0.05f);
    EXPECT_NEAR(starts[1], 7.5f, 0.05f);
    EXPECT_NEAR(starts[2], 12.5f, 0.05f);
    EXPECT_NEAR(e->sprite->getPositionX(), x, 1);
    EXPECT_EQ(e->direction, 0);
}

// ---------- the ram ----------

struct SightCase {
    const char* name;
    std::string extra;   // the box's attributes
    float ballX, ballY;  // file units
    std::string wall;    // something between them, or nothing
    bool charges;
    float boxX = 600;   // file units
    float view = 0.5f;  // where the camera keeps the ball
};

class RamSight : public Enemies, public ::testing::WithParamInterface<SightCase> {};

TEST_P(RamSight, ARamChargesOnlyAtABallAheadInSightAndInRange) {
    const SightCase& c = GetParam();
    // A box that never moves, so only its sight decides.
    Level* l = world(ballXml(c.ballX, c.ballY) + enemyXml("taranBox1", c.boxX, c.extra, 0) + c.wall +
                         floorXml("shelf", 200, 400, 200),
                     c.view);
    TaranBox* t = box<TaranBox>(l, "taranBox1");
    ASSERT_NE(t, nullptr);
    bool charged = false;
    for (int f = 0; f < 20 && !charged; ++f) {
        // Hold the ball where the case puts it.
        placeBall(l, c.ballX, c.ballY);
        l->update(kFrame);
        charged = t->charging;
    }
    EXPECT_EQ(charged, c.charges);
    EXPECT_EQ(t->seesPlayer, c.charges);
    EXPECT_EQ(audio->count("playEffect box_grrr.ogg"), c.charges ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Views, RamSight,
    ::testing::Values(SightCase{"aheadLeft", "phase=\"-1\"", 400, kBallOnFloor, "", true},
                      SightCase{"standingSeesBothWays", "", 800, kBallOnFloor, "", true},
                      SightCase{"behind", "phase=\"1\"", 400, kBallOnFloor, "", false},
                      SightCase{"tooHigh", "phase=\"-1\"", 300, 180, "", false},
                      SightCase{"beyondTenMetres", "phase=\"-1\"", 290, kBallOnFloor, "", false},
                      SightCase{"offScreen", "phase=\"-1\"", 1000, kBallOnFloor, "", false, 1100, 0.9f},
                      SightCase{"onScreen", "phase=\"-1\"", 1000, kBallOnFloor, "", true, 1100, 0.5f},
                      SightCase{"behindAWall", "phase=\"-1\"", 400, kBallOnFloor,
                                boxXml("wall", 500, 250, 10, 100, 0), false},
                      SightCase{"throughASensor", "phase=\"-1\"", 400, kBallOnFloor,
                                boxXml("mist", 500, 250, 10, 100, 0, "sens=\"1\""), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Enemies, AChargingRamThatReachesItsBoundTurnsAndStopsCharging) {
    // It patrols 500..800 file units, facing right; the ball waits beyond its right bound, 8 m away.
    Level* l =
        world(ballXml(870, kBallOnFloor) + enemyXml("taranBox1", 600, "x1=\"500\" x2=\"800\" phase=\"1\""));
    TaranBox* t = box<TaranBox>(l, "taranBox1");
    ASSERT_NE(t, nullptr);
    run(1);
    ASSERT_TRUE(t->inView());
    bool charged = false;
    int turnedAt = -1, landedPastBoundAt = -1;
    float fastest = 0;
    for (int f = 0; f < 240 && turnedAt < 0; ++f) {
        placeBall(l, 870, kBallOnFloor);
        l->update(kFrame);
        charged = charged || t->charging;
        fastest = std::max(fastest, t->body->GetLinearVelocity().x);
        // A tumbling ram hops; it can turn only once it stands past its bound.
        if (landedPastBoundAt < 0 && t->onGround == 1 && t->sprite->getPositionX() > 800 * kUnit)
            landedPastBoundAt = f;
        if (t->direction == -1) turnedAt = f;
    }
    ASSERT_TRUE(charged);
    ASSERT_GE(turnedAt, 0);
    EXPECT_EQ(turnedAt, landedPastBoundAt);
    EXPECT_FALSE(t->charging);
    EXPECT_FALSE(l->isAnimation(t->sprite, "taran_angry"));
    EXPECT_GT(fastest, 4) << "a charge is faster than a walk";
    // Now the ball is behind it: no new charge.
    for (int f = 0; f < 30; ++f) {
        placeBall(l, 870, kBallOnFloor);
        l->update(kFrame);
    }
    EXPECT_FALSE(t->charging);
}

TEST_F(Enemies, TheFirstHitKnocksARamsHelmetOffAndTheSecondKillsIt) {
    Level* l = world(ballXml(100, kBallOnFloor) + enemyXml("taranBox1", 500));
    engine::Ptr<TaranBox> t(box<TaranBox>(l, "taranBox1"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(l->maxScore, 400);
    run(5);
    audio->clearCalls();
    placeBall(l, 500, kOnFloor - 60, b2Vec2(0, -2));
    ASSERT_GE(untilExchange(), 0);
    EXPECT_TRUE(t->alive);
    EXPECT_FALSE(t->helmet);
    EXPECT_FALSE(t->charging);
    EXPECT_EQ(t->health, 10);
    EXPECT_EQ(audio->count("playEffect box_helmet.ogg"), 1);
    EXPECT_TRUE(l->isAnimation(t->sprite, "taran_helmet"));
    run(24);  // 9 frames of a 30th of a second: the helmet flies off
    EXPECT_EQ(t->defaultFrame, "rollBox_0001");
    EXPECT_TRUE(t->sprite->isFrameDisplayed(engine::FrameCache::instance().findSpriteFrame("rollBox_0001")));

    // Bare, it never charges again, even with the ball right ahead.
    t->direction = -1;
    for (int f = 0; f < 20; ++f) {
        placeBall(l, 420, kBallOnFloor);
        t->goTaran();
        l->update(kFrame);
    }
    EXPECT_FALSE(t->charging);

    t->direction = 0;
    run(40);
    placeBall(l, t->sprite->getPositionX() / kUnit, kOnFloor - 60, b2Vec2(0, -2));
    ASSERT_GE(untilExchange(), 0);
    EXPECT_FALSE(t->alive);
    EXPECT_TRUE(l->isAnimation(t->sprite, "roll_die"));
    EXPECT_EQ(l->segmentScore, 400);
}

// ---------- the ninja ----------

struct StompCase {
    const char* name;
    void (*between)(Level& l);  // what happens between the two stomps
    bool achievement;
};

class NinjaStomps : public Enemies, public ::testing::WithParamInterface<StompCase> {};

TEST_P(NinjaStomps, TwoStompsWithNoJumpBetweenGiveTheAchievement) {
    // A ninja on a body that never moves, so it cannot jump away between the stomps.
    Level* l = world(ballXml(100, kBallOnFloor) + enemyXml("ninja1", 500, "", 0));
    engine::Ptr<NinjaBox> n(box<NinjaBox>(l, "ninja1"));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->health, 20);
    run(5);
    audio->clearCalls();
    placeBall(l, 500, kOnFloor - 60, b2Vec2(0, -2));
    ASSERT_GE(untilExchange(), 0);
    EXPECT_TRUE(n->alive);
    EXPECT_EQ(n->health, 10);
    EXPECT_EQ(audio->count("playEffect ninja_punch.ogg"), 1);
    EXPECT_TRUE(l->isAnimation(n->sprite, "ninja_pine"));

    GetParam().between(*l);
    run(40);  // both pauses are over
    placeBall(l, 500, kOnFloor - 60, b2Vec2(0, -2));
    ASSERT_GE(untilExchange(), 0);
    EXPECT_FALSE(n->alive);
    EXPECT_EQ(audio->count("playEffect ninja_kill.ogg"), 1);
    EXPECT_TRUE(l->isAnimation(n->sprite, "ninja_die"));
    EXPECT_EQ(host.count("NativeUtils.unlockAchievement " + ach(19)), GetParam().achievement ? 1 : 0);
    EXPECT_EQ(l->segmentScore, 400);
}

INSTANTIATE_TEST_SUITE_P(Between, NinjaStomps,
                         ::testing::Values(StompCase{"nothing", [](Level&) {}, true},
                                           StompCase{"aJump", [](Level& l) { ++l.segmentJumps; }, false},
                                           StompCase{"aCheckpointCommitsTheCount",
                                                     [](Level& l) {
                                                         ++l.segmentJumps;
                                                         l.putIntoLevelScore();
                                                         --Game::sharedGame()->levelJumps;
                                                     },
                                                     true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Enemies, ANinjaJumpsEveryTwoSecondsAfterItsFirstSecond) {
    Level* l = world(ballXml(100, kBallOnFloor) + enemyXml("ninja1", 500));
    NinjaBox* n = box<NinjaBox>(l, "ninja1");
    ASSERT_NE(n, nullptr);
    std::vector<float> jumps;
    for (int f = 0; f < 60 * 6; ++f) {
        l->update(kFrame);
        if (n->jumped && n->jumpCooldown > 1.98f) jumps.push_back(float(f + 1) * kFrame);
    }
    ASSERT_GE(jumps.size(), 2u);
    EXPECT_NEAR(jumps[0], 1, 0.1f);
    EXPECT_NEAR(jumps[1] - jumps[0], 2, 0.2f);
}

// ---------- the last blow's achievements ----------

struct BlowCase {
    const char* name;
    std::string box;  // the striking box, on the ball's right
    int achievement;  // given when it knocks the ball down to nothing; 0 none
};

class LastBlow : public Enemies, public ::testing::WithParamInterface<BlowCase> {};

TEST_P(LastBlow, AChargingRamOrANinjaTakingTheBallsLastLifeGivesItsAchievement) {
    Level* l = world(ballXml(300, kBallOnFloor) + GetParam().box);
    Enemy* e = box(l, GetParam().name);
    ASSERT_NE(e, nullptr);
    l->player->health = 10;
    host.calls.clear();
    int f = 0;
    while (l->player->alive && f++ < 240) {
        if (f % 5 == 0) placeBall(l, 300, kBallOnFloor);  // waiting for it
        l->update(kFrame);
    }
    ASSERT_FALSE(l->player->alive);
    for (int n : {10, 25})
        EXPECT_EQ(host.count("NativeUtils.unlockAchievement " + ach(n)), n == GetParam().achievement ? 1 : 0)
            << n;
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, LastBlow,
    ::testing::Values(BlowCase{"taranBox1", enemyXml("taranBox1", 340, "phase=\"-1\""), 10},
                      BlowCase{"ninja1", enemyXml("ninja1", 340, "phase=\"-1\""), 25},
                      BlowCase{"rollBox1", enemyXml("rollBox1", 340, "phase=\"-1\""), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------- deaths ----------

struct DeathCase {
    const char* name;
    int ach;  // the box's "ach"
    float y;  // file y of the box (a static one, so it stays there)
    void (*way)(Enemy& e);
    const char* sound;
    const char* animation;  // null: none
    int givenAchievement;   // 0 none
    bool keepsBody;
};

class EnemyDeaths : public Enemies, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(EnemyDeaths, EachWayToDiePaysOnceWithItsSoundLooksAndAchievement) {
    const DeathCase& c = GetParam();
    Level* l = world(ballXml(100, kBallOnFloor) +
                     enemyXml("rollBox1", 500, c.ach ? "ach=\"" + std::to_string(c.ach) + "\"" : "", 0, c.y));
    engine::Ptr<Enemy> e(box(l, "rollBox1"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->achievement, c.ach);
    audio->clearCalls();
    host.calls.clear();
    c.way(*e);
    EXPECT_FALSE(e->alive);
    EXPECT_EQ(e->health, 0);
    EXPECT_EQ(audio->count(std::string("playEffect ") + c.sound + ".ogg"), 1);
    if (c.animation)
        EXPECT_TRUE(l->isAnimation(e->sprite, c.animation));
    else
        EXPECT_FALSE(l->isAnimated(e->sprite));
    EXPECT_EQ(e->body != nullptr, c.keepsBody);
    EXPECT_EQ(game()->isObjTaken("rollBox1"), !c.keepsBody) << "only a box killed outright stays away";
    for (int n : {2, 3, 4, 7, 34})
        EXPECT_EQ(host.count("NativeUtils.unlockAchievement " + ach(n)), n == c.givenAchievement ? 1 : 0)
            << n;

    // Dead is dead: no way pays twice.
    e->Kill();
    e->Fall();
    e->Drawn();
    e->Crush();
    e->Injure(10);
    e->WasKicked();
    EXPECT_EQ(l->segmentScore, 200);
    EXPECT_EQ(l->segmentKills, 1);
    EXPECT_EQ(game()->totalEnemies, 1);
    EXPECT_EQ(audio->count(std::string("playEffect ") + c.sound + ".ogg"), 1);
    // A body that stays goes on being moved by the world; the level still updates the box.
    run(30);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EnemyDeaths,
    ::testing::Values(
        DeathCase{"killed", 34, kOnFloor, [](Enemy& e) { e.Kill(); }, "box_boom", "roll_die", 34, false},
        DeathCase{"squashedCarrying3", 3, kOnFloor, [](Enemy& e) { e.Crush(); }, "box_boom", "roll_die", 3,
                  false},
        DeathCase{"squashedCarrying7", 7, 40, [](Enemy& e) { e.Crush(); }, "box_boom", "roll_die", 7, false},
        DeathCase{"squashedCarrying2Low", 2, kOnFloor, [](Enemy& e) { e.Crush(); }, "box_boom", "roll_die", 2,
                  false},
        DeathCase{"squashedCarrying2High", 2, 40, [](Enemy& e) { e.Crush(); }, "box_boom", "roll_die", 0,
                  false},
        DeathCase{"killedCarrying4", 4, kOnFloor, [](Enemy& e) { e.Kill(); }, "box_boom", "roll_die", 0,
                  false},
        DeathCase{"fallen", 4, kOnFloor, [](Enemy& e) { e.Fall(); }, "box_fall", nullptr, 4, true},
        DeathCase{"drowned", 34, kOnFloor, [](Enemy& e) { e.Drawn(); }, "box_drown", "roll_water", 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct LooksCase {
    const char* name;  // the element, which tells the generic build the kind
    bool bare;         // a ram that has lost its helmet
    bool drown;        // drowned, else killed
    const char* animation;
    const char* sound;
};

class DeathLooks : public Enemies, public ::testing::WithParamInterface<LooksCase> {};

TEST_P(DeathLooks, EachKindDiesInItsOwnLooks) {
    const LooksCase& c = GetParam();
    Level* l = world(ballXml(100, kBallOnFloor) + enemyXml(c.name, 500));
    engine::Ptr<Enemy> e(box(l, c.name));
    ASSERT_NE(e, nullptr);
    if (c.bare) {
        auto* ram = dynamic_cast<TaranBox*>(e.get());
        ASSERT_NE(ram, nullptr);
        ram->WasKicked();
        ASSERT_FALSE(ram->helmet);
    }
    audio->clearCalls();
    if (c.drown)
        e->Drawn();
    else
        e->Kill();
    EXPECT_TRUE(l->isAnimation(e->sprite, c.animation));
    EXPECT_EQ(audio->count(std::string("playEffect ") + c.sound + ".ogg"), 1);
    EXPECT_EQ(l->segmentScore, e->score);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeathLooks,
                         ::testing::Values(LooksCase{"ninja1", false, false, "ninja_die", "ninja_kill"},
                                           LooksCase{"ninja1", false, true, "ninja_water", "box_drown"},
                                           LooksCase{"taranBox1", false, false, "taran_die", "box_boom"},
                                           LooksCase{"taranBox1", false, true, "taran_water", "box_drown"},
                                           LooksCase{"taranBox1", true, false, "roll_die", "box_boom"},
                                           LooksCase{"taranBox1", true, true, "roll_water", "box_drown"}),
                         [](const auto& info) {
                             return std::string(info.param.name) + (info.param.bare ? "Bare" : "") +
                                    (info.param.drown ? "Drowned" : "Killed");
                         });

TEST_F(Enemies, ADrownedBoxLeavesBubblesAndItsBodyFloatsOn) {
    Level* l = world(ballXml(100, kBallOnFloor) + enemyXml("rollBox1", 500));
    engine::Ptr<Enemy> e(box(l, "rollBox1"));
    ASSERT_NE(e, nullptr);
    e->Drawn();
    ASSERT_NE(e->body, nullptr);
    ASSERT_NE(e->bubbles, nullptr);
    e->body->SetLinearVelocity(b2Vec2(2, 0));
    run(20);
    EXPECT_EQ(e->bubbles->getPosition(), e->sprite->getPosition());
    EXPECT_GT(e->sprite->getPositionX(), 500 * kUnit + 10);
}

struct TallyCase {
    int before;              // enemies defeated before this one
    std::vector<int> steps;  // achievements whose steps are set by this one
};

class EnemyTally : public Enemies, public ::testing::WithParamInterface<TallyCase> {};

TEST_P(EnemyTally, EveryTenthTwentiethAndThirtiethEnemySetsItsAchievementsSteps) {
    Level* l = world(ballXml(100, kBallOnFloor) + enemyXml("rollBox1", 500));
    Enemy* e = box(l, "rollBox1");
    ASSERT_NE(e, nullptr);
    game()->totalEnemies = GetParam().before;
    host.calls.clear();
    e->Kill();
    const int total = GetParam().before + 1;
    for (int n : {50, 51, 52}) {
        const bool expected =
            std::find(GetParam().steps.begin(), GetParam().steps.end(), n) != GetParam().steps.end();
        EXPECT_EQ(host.count("NativeUtils.setAchievementSteps " + ach(n) + " " + std::to_string(total)),
                  expected ? 1 : 0)
            << n;
        EXPECT_EQ(host.count("NativeUtils.setAchievementSteps " + ach(n)), expected ? 1 : 0) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Totals, EnemyTally,
                         ::testing::Values(TallyCase{0, {}}, TallyCase{9, {50}}, TallyCase{10, {}},
                                           TallyCase{19, {50, 51}}, TallyCase{29, {50, 52}},
                                           TallyCase{59, {50, 51, 52}}));

// ---------- squashing ----------

TEST_F(Enemies, AHeavyCrateDroppedOnARollBoxSquashesIt) {
    Level* l = world(ballXml(100, kBallOnFloor) + enemyXml("rollBox1", 500, "ach=\"3\"") +
                     boxXml("crate", 500, 150, 60, 60, 2, "den=\"8\""));
    engine::Ptr<Enemy> e(box(l, "rollBox1"));
    ASSERT_NE(e, nullptr);
    for (int f = 0; f < 120 && e->alive; ++f)
        l->update(kFrame);
    EXPECT_FALSE(e->alive);
    EXPECT_EQ(l->getBody("rollBox1"), nullptr);
    EXPECT_EQ(host.count("NativeUtils.unlockAchievement " + ach(3)), 1);
    EXPECT_EQ(l->segmentScore, 200);
    // The crate falls on through where the box was.
    run(30);
    EXPECT_NEAR(l->getBody("crate")->GetPosition().y, metres(0, 300 - 30).y, 0.05f);
}

TEST_F(Enemies, InLevelThreeARollBoxPushedIntoTheFarLeftCornerIsCrushed) {
    // The script's own level, on a small file: the box sits left of -904 points with a crate (a body the
    // script makes) between it and the ball; nothing presses it hard, yet being pushed there crushes it.
    const std::string path = tempDir + "/level_three.xml";
    std::ofstream(path) << "<level><frame x=\"-800\" y=\"0\" w=\"1200\" h=\"360\"/>" +
                               floorXml("land1", -800, 400) + ballXml(-450, kBallOnFloor) +
                               boxXml("wood1", -540, kOnFloor, 40, 32) + enemyXml("littleBox1", -578) +
                               enemyXml("littleBox2", 200) + "</level>";
    level = createLevelScript(3, path);
    ASSERT_NE(level, nullptr);
    stage(level.get());
    engine::Ptr<Enemy> far(box(level.get(), "littleBox1"));
    engine::Ptr<Enemy> near(box(level.get(), "littleBox2"));
    ASSERT_NE(far, nullptr);
    ASSERT_NE(near, nullptr);
    ASSERT_LT(far->sprite->getPositionX(), -904);
    game()->rightKeyDown = false;
    game()->leftKeyDown = true;
    for (int f = 0; f < 120 && far->alive; ++f)
        level->update(kFrame);
    EXPECT_FALSE(far->alive);
    EXPECT_TRUE(near->alive);
    game()->leftKeyDown = false;

    // The same place in another level only pushes the box along.
    level.reset();
    Level* other =
        levelFromXml("<level><frame x=\"-800\" y=\"0\" w=\"1200\" h=\"360\"/>" +
                         floorXml("land1", -800, 400) + ballXml(-450, kBallOnFloor) +
                         boxXml("wood1", -540, kOnFloor, 40, 32) + enemyXml("littleBox1", -578) + "</level>",
                     4);
    stage(other);
    Enemy* box4 = box(other, "littleBox1");
    ASSERT_NE(box4, nullptr);
    game()->leftKeyDown = true;
    for (int f = 0; f < 120; ++f)
        other->update(kFrame);
    game()->leftKeyDown = false;
    EXPECT_TRUE(box4->alive);
}

// ---------- the field of the fixture level ----------

TEST_F(Enemies, OnTheFixtureFieldACrateSquashesABoxTheBallIsStruckAndTheRamCharges) {
    level = Level::createFromFile(TUMBO_FIXTURE_DIR "/levels/enemies.xml", 1);
    buildNamedElementsGenerically(*level);
    Level* l = level.get();
    stage(l);
    EXPECT_EQ(l->maxScore, 1200);
    engine::Ptr<Enemy> standing(box(l, "rollBox1")), squashed(box(l, "rollBox2"));
    TaranBox* ram = box<TaranBox>(l, "taranBox1");
    ASSERT_TRUE(standing && squashed && ram && box<NinjaBox>(l, "ninja1"));

    run(60);
    EXPECT_FALSE(squashed->alive) << "the crate came down on it";
    EXPECT_EQ(host.count("NativeUtils.unlockAchievement " + ach(3)), 1);
    EXPECT_TRUE(standing->alive);

    // Rolling into the standing box: struck and thrown back.
    game()->rightKeyDown = true;
    ASSERT_GE(untilExchange(300), 0);
    game()->rightKeyDown = false;
    EXPECT_EQ(l->player->health, 20);
    EXPECT_LT(l->player->body->GetLinearVelocity().x, 0);
    EXPECT_TRUE(standing->alive);

    // Put down past it, in the ram's sight: it charges and strikes.
    run(40);
    placeBall(l, 820, kBallOnFloor);
    bool charged = false;
    for (int f = 0; f < 120 && l->player->health == 20; ++f) {
        engine::Stage::instance().tick(kFrame);
        charged = charged || ram->charging;
    }
    EXPECT_TRUE(charged);
    EXPECT_EQ(l->player->health, 10);
    EXPECT_FALSE(ram->charging) << "a strike ends the charge";
}

TEST_F(Enemies, InLevelTenABoxPastTheMillIsNeverPushed) {
    // The ball leans on a crate (a body the script makes) that touches the box: pushed, but not beyond 960
    // points.
    for (float x : {550.0f, 650.0f}) {
        const std::string path = tempDir + "/level_ten.xml";
        std::ofstream(path) << "<level><frame x=\"0\" y=\"0\" w=\"1000\" h=\"360\"/>" + kFloor +
                                   ballXml(x - 59, kBallOnFloor) + boxXml("box1", x - 38, kOnFloor, 40, 32) +
                                   enemyXml("rollBox1", x) + "</level>";
        level = createLevelScript(10, path);
        ASSERT_NE(level, nullptr);
        Enemy* e = box(level.get(), "rollBox1");
        ASSERT_NE(e, nullptr);
        level->world->step(kFrame, 8, 3);  // the contacts are found
        EXPECT_EQ(e->isPushed(), x * kUnit <= 960) << x;
        level.reset();
    }
}

// ---------- one-sided platforms ----------

TEST_F(Enemies, EveryKindOfBoxLandsOnAOneSidedPlatformOnlyHalfAMetreClearAboveIt) {
    Level* l = world(ballXml(100, kBallOnFloor) + boxXml("plank", 900, 205, 200, 10, 0, "oneSide=\"1\"") +
                     enemyXml("rollBox1", 400) + enemyXml("taranBox1", 500) + enemyXml("ninja1", 600) +
                     boxXml("crate", 700, kOnFloor, 32, 32));
    b2Body* plank = l->getBody("plank");
    ASSERT_NE(plank, nullptr);
    ContactListener listener(l);
    const float py = plank->GetPosition().y;
    for (const char* name : {"rollBox1", "taranBox1", "ninja1", "crate"}) {
        b2Body* b = l->getBody(name);
        ASSERT_NE(b, nullptr) << name;
        const bool isBox = std::string(name) != "crate";
        for (float above : {0.3f, 0.6f}) {
            b->SetTransform(b2Vec2(plank->GetPosition().x, py + above), 0);
            EXPECT_EQ(listener.oneSidedContactEnabled(plank, b), !isBox || above > 0.5f)
                << name << " " << above;
        }
    }
}

// ---------- factories and the level's maximum ----------

struct FactoryCase {
    const char* name;
    Enemy* (*make)(Level& l, const std::string& name);
    int worth;
};

class Factories : public Enemies, public ::testing::WithParamInterface<FactoryCase> {};

TEST_P(Factories, EachBoxCountsTowardsTheMaximumWhileTheLevelIsBuiltOnly) {
    const FactoryCase& c = GetParam();
    const std::string xml =
        levelXml(kFloor + ballXml(100, kBallOnFloor) + enemyXml("b1", 300) + enemyXml("b2", 400) +
                 "<b3 x=\"500\" y=\"284\"/>" +
                 "<checkPoints><s x=\"100\" y=\"282\"/><c x=\"350\" y=\"290\"/></checkPoints>");
    const std::string path = tempDir + "/factories.xml";
    std::ofstream(path) << xml;
    level = Level::createFromFile(path, 2);
    engine::LogCapture log;

    Enemy* first = c.make(*level, "b1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(level->maxScore, c.worth);
    EXPECT_EQ(first->score, c.worth);
    EXPECT_EQ(first->groundFriction, 0.5f);
    EXPECT_TRUE(first->isRollBoxKind());
    EXPECT_EQ(first->body->GetType(), b2_dynamicBody);
    EXPECT_FALSE(first->body->IsSleepingAllowed());
    EXPECT_EQ(first->sprite->getUserData(), "b1");

    // An element placed by a point alone gets a box of the picture's size.
    Enemy* bare = c.make(*level, "b3");
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(bare->body->GetFixtureList(), nullptr);
    EXPECT_EQ(bare->body->GetType(), b2_dynamicBody);
    EXPECT_TRUE(log.contains("enemy \"b3\" has no shape"));
    EXPECT_EQ(level->maxScore, 2 * c.worth);

    // No such element: nothing made and nothing counted, or the gold medal would be out of reach.
    EXPECT_EQ(c.make(*level, "b9"), nullptr);
    EXPECT_TRUE(log.contains("\"b9\" not created: the level file has no such element"));
    EXPECT_EQ(level->maxScore, 2 * c.worth);

    // Made once the level plays (a script's respawn): not counted.
    level->inScene = true;
    EXPECT_NE(c.make(*level, "b2"), nullptr);
    EXPECT_EQ(level->maxScore, 2 * c.worth);
    level.reset();

    // A restart from the checkpoint: the box before it is counted but not made again; the one beyond is.
    game()->checkPoint = 1;
    level = Level::createFromFile(path, 2);
    EXPECT_EQ(c.make(*level, "b1"), nullptr);
    EXPECT_NE(c.make(*level, "b2"), nullptr);
    EXPECT_EQ(level->maxScore, 2 * c.worth);
    level.reset();

    // A boss level counts none.
    game()->checkPoint = 0;
    level = Level::createFromFile(path, 15);
    EXPECT_NE(c.make(*level, "b1"), nullptr);
    EXPECT_EQ(level->maxScore, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Factories,
    ::testing::Values(
        FactoryCase{"RollBox", [](Level& l, const std::string& n) -> Enemy* { return l.createRollBox(n); },
                    200},
        FactoryCase{"TaranBox", [](Level& l, const std::string& n) -> Enemy* { return l.createTaranBox(n); },
                    400},
        FactoryCase{"NinjaBox", [](Level& l, const std::string& n) -> Enemy* { return l.createNinjaBox(n); },
                    400}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Enemies, ABoxReadsItsPatrolAndAchievementFromItsElementAndWidensThemInABossLevel) {
    const std::string xml =
        levelXml(kFloor + ballXml(100, kBallOnFloor) +
                 enemyXml("rollBox1", 300, "x1=\"100\" x2=\"250.5\" phase=\"-1.9\" ach=\"34\"") +
                 enemyXml("rollBox2", 600, "x1=\"nonsense\" phase=\"1e30\""));
    Level* l = levelFromXml(xml, 2);
    Enemy* a = box(l, "rollBox1");
    Enemy* b = box(l, "rollBox2");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(a->x1, 160);
    EXPECT_FLOAT_EQ(a->x2, 400.8f);
    EXPECT_EQ(a->direction, -1) << "the phase is truncated";
    EXPECT_EQ(a->achievement, 34);
    EXPECT_EQ(b->x1, 0);
    EXPECT_EQ(b->direction, 0) << "a phase out of range stands still";
    level.reset();

    // 1024-point boss arithmetic on a wider screen.
    auto& stage = engine::Stage::instance();
    stage.setFrameSize(engine::Size(1280, 576));
    stage.setDesignResolutionSize(1280, 576, engine::ResolutionPolicy::NoBorder);
    Level* boss = levelFromXml(xml, 15);
    Enemy* c = box(boss, "rollBox1");
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->x1, 160 * 1.25f);
    EXPECT_FLOAT_EQ(c->x2, 400.8f * 1.25f);
}

// ---------- destruction ----------

// Each way a box dies inside the frame's object pass: the body is destroyed only after the pass, never while
// the world or the contact list in hand is being walked. Under the sanitizer a body freed early would show.
struct PassCase {
    const char* name;
    std::string world;
    void (*setUp)(Level& l);
};

class DeferredDestruction : public Enemies, public ::testing::WithParamInterface<PassCase> {};

TEST_P(DeferredDestruction, ABoxKilledDuringTheObjectPassLosesItsBodyAfterIt) {
    Level* l = world(GetParam().world);
    std::vector<engine::Ptr<Enemy>> boxes;
    for (const char* n : {"rollBox1", "rollBox2", "ninja1"})
        if (Enemy* e = box(l, n)) boxes.emplace_back(e);
    ASSERT_FALSE(boxes.empty());
    GetParam().setUp(*l);
    const int bodies = l->world->bodyCount();
    int dead = 0;
    for (int f = 0; f < 180 && dead < int(boxes.size()); ++f) {
        engine::Stage::instance().tick(kFrame);
        dead = 0;
        for (auto& e : boxes)
            dead += e->alive ? 0 : 1;
    }
    EXPECT_EQ(dead, int(boxes.size()));
    EXPECT_EQ(l->world->bodyCount(), bodies - int(boxes.size()));
    for (auto& e : boxes)
        EXPECT_EQ(e->body, nullptr);
    run(30);  // and the world goes on stepping over the gaps
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DeferredDestruction,
    ::testing::Values(
        // A thorn strip walks its own contacts and kills each box on it.
        PassCase{"onADeadlyBody",
                 ballXml(100, kBallOnFloor) + floorXml("thorns", 400, 700, 299.5f) +
                     enemyXml("rollBox1", 450, "", 2, 260) + enemyXml("rollBox2", 550, "", 2, 260) +
                     enemyXml("ninja1", 650, "", 2, 260),
                 [](Level& l) { physics::record(l.getBody("thorns"))->isDeadly = true; }},
        // The ball comes down on two boxes at once: both die inside the ball's own contact walk.
        PassCase{
            "stompedTwoAtOnce",
            ballXml(100, kBallOnFloor) + enemyXml("rollBox1", 482, "", 0) + enemyXml("rollBox2", 518, "", 0),
            [](Level& l) { placeBall(&l, 500, kOnFloor - 40, b2Vec2(0, -3)); }},
        // Squashed while walking its own contacts.
        PassCase{"squashed",
                 ballXml(100, kBallOnFloor) + enemyXml("rollBox1", 500) +
                     boxXml("crate", 500, 150, 60, 60, 2, "den=\"8\""),
                 [](Level&) {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Enemies, ABoxKilledOutsideThePassLosesItsBodyAtOnceAndLiesDownSquarely) {
    Level* l = world(ballXml(100, kBallOnFloor) + enemyXml("rollBox1", 500));
    engine::Ptr<Enemy> e(box(l, "rollBox1"));
    ASSERT_NE(e, nullptr);
    // Tumbled over on its side when it dies.
    e->body->SetTransform(e->body->GetPosition(), -1.9f);
    run(1);
    const float r = e->sprite->getRotation();
    ASSERT_GT(r, 60);
    ASSERT_LT(r, 120);
    const int bodies = l->world->bodyCount();
    e->Kill();
    EXPECT_EQ(l->world->bodyCount(), bodies - 1);
    EXPECT_NEAR(e->sprite->getRotation(), r - 90, 0.01f) << "laid on the face nearest the ground";
    run(10);
}

}  // namespace
}  // namespace game_test
