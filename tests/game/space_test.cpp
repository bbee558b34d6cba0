// Space: the entrance and exit teleports and the level clock around them, the arrow pads, the gravitons and
// what a turned gravity does to what lies about and to a ball that falls out of the level, the idle decor's
// pauses (drawn from the attempt's seed), and the shuttling platforms.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "game/app/game.h"
#include "game/levels/volume_4.h"
#include "game/mechanisms/graviton.h"
#include "game/mechanisms/laser_line.h"
#include "game/mechanisms/move_platform.h"
#include "game/mechanisms/speed_up.h"
#include "level_fixture.h"

namespace game_test {
namespace {

constexpr float kFloorTop = 96;  // points: the top of space.xml's floor
constexpr float kRoofUnder = 384;

class Space : public LevelFixture {
  protected:
    static std::string file() { return std::string(TUMBO_FIXTURE_DIR) + "/levels/space.xml"; }
    // space.xml as level n, its named elements built as a level without a script builds them.
    Level* load(int n = 48) {
        level = Level::createFromFile(file(), n);
        buildNamedElementsGenerically(*level);
        return level.get();
    }
    float ballRadius() const {
        return level->player->body->GetFixtureList()->GetShape()->m_radius * PTM_RATIO;
    }
    // The ball at rest at x (points), on the floor or, with gravity up, under the roof.
    void placeBall(float x, bool underRoof = false) {
        b2Body* b = level->player->body;
        const float y = underRoof ? kRoofUnder - ballRadius() : kFloorTop + ballRadius();
        b->SetTransform(b2Vec2(x / PTM_RATIO, y / PTM_RATIO), 0);
        b->SetLinearVelocity(b2Vec2(0, 0));
        b->SetAngularVelocity(0);
    }
    // The entrance teleport lets the ball go after 1.25 s.
    void waitForTheBall() { run(80); }
    template <typename T>
    T* objectOn(const std::string& name) {
        b2Body* b = level->getBody(name);
        return b ? dynamic_cast<T*>(level->getBodyObject(b)) : nullptr;
    }
    float gravityY() const { return level->world->get().GetGravity().y; }
};

// ---------- teleports and the clock ----------

TEST_F(Space, TheBallComesOutOfTheEntranceTeleportOnlyWhereAndWhenItShould) {
    struct Case {
        int level;
        int checkPoint;
        bool spat;
    };
    const Case cases[] = {
        {48, 0, true},   // from the start
        {48, 1, false},  // resumed at a checkpoint: the ball is already out
        {46, 0, false},  // the first level of space has no entrance teleport
        {60, 0, false},  // nor has the boss's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level * 10 + c.checkPoint);
        game()->checkPoint = c.checkPoint;
        audio->clearCalls();
        load(c.level);
        stage(level.get());
        Player* ball = level->player;
        EXPECT_EQ(level->getSprite("beginTeleport") != nullptr, c.level != 46 && c.level != 60);
        if (!c.spat) {
            EXPECT_FLOAT_EQ(ball->sprite->getScale(), 1);
            EXPECT_EQ(ball->body->GetType(), b2_dynamicBody);
            continue;
        }
        // Shrunk to nothing and held, then after the slow start's half second the sound, then it grows
        // back in 0.75 s and is let go.
        EXPECT_FLOAT_EQ(ball->sprite->getScale(), 0);
        EXPECT_EQ(ball->body->GetType(), b2_staticBody);
        run(27);
        EXPECT_EQ(audio->count("playEffect teleport_out.ogg"), 0);
        run(6);
        EXPECT_EQ(audio->count("playEffect teleport_out.ogg"), 1);
        EXPECT_EQ(ball->body->GetType(), b2_staticBody);
        run(45);
        EXPECT_FLOAT_EQ(ball->sprite->getScale(), 1);
        EXPECT_EQ(ball->body->GetType(), b2_dynamicBody);
        EXPECT_TRUE(ball->body->IsAwake());
    }
}

TEST_F(Space, EnteringTheExitTeleportWinsAndStopsTheClock) {
    load();
    stage(level.get());
    waitForTheBall();
    ASSERT_NE(level->winTeleport, nullptr);
    game()->rightKeyDown = true;  // the clock runs once the ball has been steered
    run(10);
    const float before = game()->levelTime;
    EXPECT_GT(before, 0);
    const b2Vec2 exit = level->winTeleport->GetPosition();
    placeBall(exit.x * PTM_RATIO);
    run(3);
    Player* ball = level->player;
    ASSERT_TRUE(ball->teleported);
    EXPECT_EQ(ball->body, nullptr);
    EXPECT_EQ(audio->count("playEffect teleport_in.ogg"), 1);
    const float atTeleport = game()->levelTime;
    EXPECT_LE(atTeleport - before, 3 * kFrame + 1e-4f);
    EXPECT_EQ(level->state, 0);  // the ball is still on its way in
    run(60);
    EXPECT_FLOAT_EQ(game()->levelTime, atTeleport);
    EXPECT_EQ(level->state, 0);
    for (int f = 0; f < 10 && level->state == 0; ++f)
        run(1);
    EXPECT_EQ(level->state, 1);
    EXPECT_FLOAT_EQ(game()->levelTime, atTeleport);            // the time the win is graded by
    EXPECT_EQ(audio->count("playEffect teleport_in.ogg"), 1);  // entered once
}

TEST_F(Space, ABoxInTheExitTeleportWinsNothing) {
    load();
    stage(level.get());
    waitForTheBall();
    const b2Vec2 exit = level->winTeleport->GetPosition();
    b2Body* crate = level->world->createBody([&] {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = exit;
        return def;
    }());
    b2PolygonShape square;
    square.SetAsBox(0.3f, 0.3f);
    b2FixtureDef fixture;
    fixture.shape = &square;
    fixture.density = 1;
    level->world->createFixture(crate, fixture);
    run(30);
    EXPECT_FALSE(level->player->teleported);
    EXPECT_EQ(level->state, 0);
}

TEST_F(Space, ALevelWithoutItsExitTeleportSaysSo) {
    engine::LogCapture log;
    levelFromXml(levelXml(floorXml("land1", 0, 1000) + ballXml(50, 281)), 46);
    EXPECT_EQ(level->winTeleport, nullptr);
    EXPECT_TRUE(log.contains("no \"winTeleport\""));
    stage(level.get());
    run(30);  // the win test finds nothing to watch
    EXPECT_EQ(level->state, 0);
}

// ---------- arrow pads ----------

TEST_F(Space, AnArrowPadPushesAlongItsArrowAndHoldsTheJump) {
    load();
    stage(level.get());
    waitForTheBall();
    SpeedUp* pad = objectOn<SpeedUp>("speedUp_1");
    ASSERT_NE(pad, nullptr);
    Player* ball = level->player;
    placeBall(320);
    game()->jumpKeyDown = true;
    run(1);  // the pad's push tells from the next step on
    float lastSpeed = 0, highest = ball->body->GetPosition().y;
    for (int f = 0; f < 8; ++f) {
        run(1);
        highest = std::max(highest, ball->body->GetPosition().y);
        EXPECT_GT(ball->body->GetLinearVelocity().x, lastSpeed) << f;
        lastSpeed = ball->body->GetLinearVelocity().x;
    }
    EXPECT_TRUE(pad->touching);
    EXPECT_LT((highest - (kFloorTop + ballRadius()) / PTM_RATIO), 0.05f);  // no jump on the pad
    EXPECT_EQ(audio->count("playEffect speed_up.ogg"), 1);                 // once per contact
    game()->jumpKeyDown = false;

    // Off the pad it stops pushing; back on it, it sounds again.
    placeBall(900);
    run(2);
    EXPECT_FALSE(pad->touching);
    placeBall(320);
    run(2);
    EXPECT_EQ(audio->count("playEffect speed_up.ogg"), 2);
}

TEST_F(Space, ATurnedPadPushesTheWayItsArrowPoints) {
    load();
    stage(level.get());
    waitForTheBall();
    struct Case {
        const char* pad;
        b2Vec2 arrow;  // the way it points
    } const cases[] = {{"speedUp_1", {1, 0}}, {"speedUp_2", {-1, 0}}, {"speedUp_3", {0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pad);
        placeBall(level->getBody(c.pad)->GetPosition().x * PTM_RATIO);
        run(6);
        b2Vec2 v = level->player->body->GetLinearVelocity();
        EXPECT_GT(v.Normalize(), 1);
        EXPECT_GT(b2Dot(v, c.arrow), 0.95f);  // along the arrow, within about 18 degrees
    }
}

// ---------- gravity ----------

TEST_F(Space, GravitonsTurnGravityOnlyWhenItDoesNotPointTheirWayAlready) {
    load();
    stage(level.get());
    waitForTheBall();
    ASSERT_NE(objectOn<Graviton>("grav_1"), nullptr);
    EXPECT_EQ(objectOn<Graviton>("grav_1")->direction, 1);
    EXPECT_EQ(objectOn<Graviton>("grav_2")->direction, -1);  // turned over
    EXPECT_EQ(objectOn<Graviton>("grav_4"), nullptr);        // after the gap in the numbers: none

    struct Step {
        const char* graviton;
        bool underRoof;
        float gravityAfter;
        int soundsAfter;
    };
    const Step steps[] = {
        {"grav_1", false, 13, 1},  // up
        {"grav_1", false, 13, 1},  // already up: nothing
        {"grav_2", true, -13, 2},  // back down
        {"grav_2", true, -13, 2},  // already down: nothing
        {"grav_1", false, 13, 3},  // up again
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.graviton);
        placeBall(level->getBody(s.graviton)->GetPosition().x * PTM_RATIO, s.underRoof);
        run(2);
        EXPECT_FLOAT_EQ(gravityY(), s.gravityAfter);
        EXPECT_EQ(audio->count("playEffect gravity.ogg"), s.soundsAfter);
    }
}

TEST_F(Space, TurnedGravityCarriesTheBallTheBoxesAndWhateverSleptOnTheFloor) {
    const std::string crate = boxXml("crate1", 300, 280, 30, 30, 2);
    const std::string roller = boxXml("rollBox1", 800, 280, 40, 40, 2);
    levelFromXml(levelXml(floorXml("land1", 0, 1000) + floorXml("roof1", 0, 1000, 80) + ballXml(100, 281) +
                          crate + roller + boxXml("grav_1", 600, 290, 20, 20, 0, "sens=\"1\"")),
                 46);
    stage(level.get());
    b2Body* box = level->getBody("crate1");
    ASSERT_NE(box, nullptr);
    run(120);
    ASSERT_FALSE(box->IsAwake());  // settled and asleep
    const float boxY = box->GetPosition().y;
    const float ballY = level->player->body->GetPosition().y;
    level->player->body->SetTransform(level->getBody("grav_1")->GetPosition(), 0);
    run(2);
    ASSERT_GT(gravityY(), 0);
    run(120);
    EXPECT_GT(box->GetPosition().y, boxY + 1);
    EXPECT_GT(level->player->body->GetPosition().y, ballY + 1);
    EXPECT_TRUE(level->player->alive);
    // Under the roof the ball and the box stand on it as on a floor.
    EXPECT_NEAR(level->player->body->GetLinearVelocity().y, 0, 0.5f);
    EXPECT_GT(level->player->onGround, 0);
    auto* enemy = dynamic_cast<LiveObject*>(level->getBodyObject(level->getBody("rollBox1")));
    ASSERT_NE(enemy, nullptr);
    EXPECT_GT(enemy->body->GetPosition().y * PTM_RATIO, 300);
    EXPECT_GT(enemy->onGround, 0);
}

TEST_F(Space, TheCameraKeepsABallFallingUpOnScreen) {
    // A shaft 2000 points high above the floor.
    levelFromXml("<level><frame x=\"0\" y=\"-1250\" w=\"1000\" h=\"1610\"/>" + floorXml("land1", 0, 1000) +
                     ballXml(100, 281) + "</level>",
                 46);
    stage(level.get());
    run(10);
    level->setGravityY(level->gravity);
    float lowest = 1e9f, highest = -1e9f;
    const float top = level->bounds.maxY();
    int frames = 0;
    while (level->player->sprite->getPositionY() < top - 100 && frames++ < 5 * 60) {
        run(1);
        const float onScreen = level->player->sprite->getPositionY() + level->getPositionY();
        lowest = std::min(lowest, onScreen);
        highest = std::max(highest, onScreen);
    }
    EXPECT_LT(frames, 5 * 60);  // it got near the top
    EXPECT_GT(lowest, 0);
    EXPECT_LT(highest, 576);
}

TEST_F(Space, ABallFallingUpOutOfTheLevelIsLostOnce) {
    levelFromXml(levelXml(floorXml("land1", 0, 1000) + ballXml(100, 281)), 46);
    stage(level.get());
    run(10);
    level->setGravityY(level->gravity);
    run(4 * 60);
    EXPECT_FALSE(level->player->alive);
    EXPECT_EQ(level->state, 2);
    EXPECT_EQ(game()->fallUpCount, 1);
    EXPECT_EQ(game()->fallCount, 0);
    EXPECT_EQ(audio->count("playEffect pl_fall.ogg"), 1);
}

// ---------- decor ----------

// When each idle picture first changes its frame (seconds), by the decor's number.
std::vector<float> firstChanges(Level& level, engine::Stage& stageRef, int frames) {
    std::vector<engine::Sprite*> sprites;
    for (int i = 1; i <= 10; ++i)
        sprites.push_back(level.getSprite("decor_" + std::to_string(i)));
    std::vector<engine::Ptr<engine::SpriteFrame>> first;
    for (engine::Sprite* s : sprites)
        first.push_back(s ? s->getSpriteFrame() : nullptr);
    std::vector<float> changed(sprites.size(), -1);
    for (int f = 1; f <= frames; ++f) {
        stageRef.tick(kFrame);
        for (size_t i = 0; i < sprites.size(); ++i)
            if (sprites[i] && changed[i] < 0 && !sprites[i]->isFrameDisplayed(first[i].get()))
                changed[i] = float(f) * kFrame;
    }
    return changed;
}

TEST_F(Space, IdleDecorWaitsPausesDrawnFromTheAttemptsSeed) {
    engine::LogCapture log;
    auto pausesWithSeed = [&](uint32_t seed) {
        game()->levelSeed = seed;
        load();
        stage(level.get());
        std::vector<float> t = firstChanges(*level, engine::Stage::instance(), 8 * 60);
        level.reset();
        return t;
    };
    const std::vector<float> a = pausesWithSeed(7), b = pausesWithSeed(7), c = pausesWithSeed(99);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (const std::vector<float>* t : {&a, &c}) {
        // decor_1..4 and decor_8 animate after 3 to 7 whole seconds; decor_5 (the lights) blinks after a
        // second; decor_6 is a still picture, decor_7 names no picture, decor_9 is missing so decor_10 is
        // never made.
        for (int i : {1, 2, 3, 4, 8}) {
            const float p = (*t)[size_t(i - 1)];
            EXPECT_GE(p, 3) << i;
            EXPECT_LE(p, 7 + 2 * kFrame) << i;
            EXPECT_NEAR(p, std::round(p), 2 * kFrame) << i;
        }
        EXPECT_NEAR((*t)[4], 1, 2 * kFrame);
        EXPECT_LT((*t)[5], 0);
        EXPECT_LT((*t)[6], 0);
        EXPECT_LT((*t)[9], 0);
    }
    EXPECT_TRUE(log.contains("\"decor_7\" names no image"));
}

// ---------- moving platforms ----------

TEST_F(Space, AMovingPlatformShuttlesBetweenItsLimitsRestingASecondAtEachEnd) {
    struct Case {
        int level;
        const char* name;
        bool vertical;
        float limitA, limitB, start;  // points along its run
        bool startRest;               // a second's rest at the start, in the levels before 50
        size_t lights;                // the short beam has two, any other three
    };
    const Case cases[] = {
        {48, "move1", false, 1040, 1200, 1120, true, 2},
        {48, "move4", true, 176, 336, 256, true, 3},  // the file's limits count y downwards
        {51, "move1", false, 1040, 1200, 1120, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in level " + std::to_string(c.level));
        load(c.level);
        stage(level.get());
        MovePlatform* plat = objectOn<MovePlatform>(c.name);
        ASSERT_NE(plat, nullptr);
        ASSERT_NE(plat->joint, nullptr);
        EXPECT_FLOAT_EQ(plat->limitA, c.limitA);
        EXPECT_FLOAT_EQ(plat->limitB, c.limitB);
        EXPECT_EQ(plat->sprite->getChildren().size(), c.lights);

        std::vector<float> ps;
        for (int f = 0; f < 6 * 60; ++f) {
            run(1);
            ps.push_back(c.vertical ? plat->sprite->getPositionY() : plat->sprite->getPositionX());
        }
        if (c.startRest)
            EXPECT_NEAR(ps[55], c.start, 0.5f);
        else
            EXPECT_GT(std::fabs(ps[55] - c.start), 20);
        const auto [lo, hi] = std::minmax_element(ps.begin(), ps.end());
        EXPECT_NEAR(*hi, c.limitB - 8, 6);
        EXPECT_NEAR(*lo, c.limitA + 8, 6);
        // Rests at each end: runs of frames without motion, about a second long.
        int longestRest = 0, rest = 0, rests = 0;
        for (size_t i = 61; i < ps.size(); ++i) {
            if (std::fabs(ps[i] - ps[i - 1]) < 0.01f) {
                if (++rest == 50) ++rests;
            } else {
                rest = 0;
            }
            longestRest = std::max(longestRest, rest);
        }
        EXPECT_GE(rests, 2);
        EXPECT_LE(longestRest, 62);
    }
}

TEST_F(Space, PlatformsWithoutAJointOrLimitsAndPiecesTheFileLacksSaySoAndDoNothing) {
    engine::LogCapture log;
    load();
    stage(level.get());
    MovePlatform* noJoint = objectOn<MovePlatform>("move2");
    MovePlatform* noLimits = objectOn<MovePlatform>("move3");
    ASSERT_TRUE(noJoint && noLimits);
    const float x2 = noJoint->sprite->getPositionX(), x3 = noLimits->sprite->getPositionX();
    run(3 * 60);
    EXPECT_NEAR(noJoint->sprite->getPositionX(), x2, 1);
    EXPECT_NEAR(noLimits->sprite->getPositionX(), x3, 1);
    EXPECT_TRUE(log.contains("\"move3\" lacks \"limitA\" or \"limitB\""));
    EXPECT_TRUE(log.contains("\"move2\""));
    EXPECT_EQ(level->createMovePlatform("move9"), nullptr);
    EXPECT_TRUE(log.contains("move platform \"move9\" not created"));
    EXPECT_EQ(level->createGraviton("grav9"), nullptr);
    EXPECT_TRUE(log.contains("graviton \"grav9\" not created"));
}

TEST_F(Space, GarbledLimitsAndAPictureWithoutItsAnimationSaySoAndStayStill) {
    engine::LogCapture log;
    const std::string odd =
        // A picture with no animation of its name, and limits that are not numbers.
        std::string("<decor_1 x=\"100\" y=\"50\" image=\"decor_9\"/>") +
        boxXml("move1", 500, 200, 60, 10, 2, "limitA=\"nan\" limitB=\"x\" orient=\"7\"") +
        "<joints><j type=\"2\" bA=\"ground\" bB=\"move1\"><anchor x=\"500\" y=\"200\"/><axis x=\"1\" "
        "y=\"0\"/><isMotor>1</isMotor><speed>3</speed><force>5000</force></j></joints>";
    levelFromXml(levelXml(floorXml("land1", 0, 1000) + ballXml(100, 281) + odd), 48);
    stage(level.get());
    const b2Body* plat = level->getBody("move1");
    ASSERT_NE(plat, nullptr);
    const b2Vec2 at = plat->GetPosition();
    run(3 * 60);
    EXPECT_TRUE(log.contains("\"decor_1\" shows \"decor_9\", which has no animation"));
    EXPECT_TRUE(log.contains("move platform \"move1\" lacks \"limitA\" or \"limitB\""));
    EXPECT_LT((plat->GetPosition() - at).Length(), 0.05f);
    EXPECT_TRUE(level->player->alive);
}

// ---------- level 49's framing on wide screens ----------

TEST_F(Space, Level49FramesItsEndLowerOnWideScreensAndOtherwiseOnceItsSwitchIsOff) {
    auto& stageRef = engine::Stage::instance();
    stageRef.setFrameSize(engine::Size(1280, 576));
    stageRef.setDesignResolutionSize(1280, 576, engine::ResolutionPolicy::NoBorder);
    // Tall enough that the framing is never held by the level's edges; the ball at height 0, where the
    // wide screen adds nothing of its own.
    const std::string path = tempDir + "/level_49.xml";
    std::ofstream(path) << "<level><frame x=\"0\" y=\"-1000\" w=\"1000\" h=\"2360\"/>" + ballXml(50, 281) +
                               "</level>";
    engine::Ptr<Level_49> l = engine::make<Level_49>(49, path);
    const float width = l->bounds.size.width, H = 576;
    struct Case {
        bool switched;
        float u;
        float k;  // the framing's shift down, points
    };
    const Case cases[] = {
        {false, 0.5f, 0},  {false, 0.83f, -50}, {false, 0.9f, -100}, {true, 0.5f, -100},
        {true, 0.9f, -25}, {true, 0.95f, 50},   {true, 0.9f, 50},  // once past the last stretch, for good
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u);
        l->cameraSwitched = c.switched;
        l->player->sprite->setPosition(l->bounds.minX() + c.u * width, 0);
        l->updateCamera(0);
        EXPECT_NEAR(l->getPositionY(), 0.5f * H - c.k, 0.5f);
    }
}

TEST_F(Space, Level49SwitchesItsFramingFromTheFirstFrameItsSecondSwitchIsOff) {
    // Two laser switches on a floor; the second (at 480 points) turns its barriers off for good.
    engine::Ptr<Level_49> l =
        engine::make<Level_49>(49, std::string(TUMBO_FIXTURE_DIR) + "/levels/laser_lines.xml");
    level = engine::Ptr<Level>(l.get());
    l->createBody("land1");
    stage(l.get());
    waitForTheBall();
    ASSERT_NE(l->triangle2, nullptr);
    run(10);
    EXPECT_FALSE(l->cameraSwitched);
    placeBall(480);
    for (int f = 0; f < 10 && !l->triangle2->off; ++f) {
        EXPECT_FALSE(l->cameraSwitched);
        run(1);
    }
    ASSERT_TRUE(l->triangle2->off);
    EXPECT_TRUE(l->cameraSwitched);
}

}  // namespace
}  // namespace game_test
