// Lasers: the nearest hit along a ray, the turret's beam (where it stops, what it burns, the presser that
// switches it off, the hum near the ball), its sweep between two limits, the wheel's four beams, and bad
// input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../engine/gl_test_util.h"
#include "engine/log.h"
#include "game/mechanisms/button.h"
#include "game/mechanisms/laser.h"
#include "level_fixture.h"
#include "physics/world.h"

namespace game_test {
namespace {

std::string fixture(const std::string& name) {
    return std::string(TUMBO_FIXTURE_DIR) + "/levels/" + name;
}

// ---------- the nearest hit, in a bare world of unit boxes on the x axis ----------

struct Block {
    float x;
    bool sensor = false;
    bool pictured = false;  // its body carries a sprite, as every body from a level file does
    bool caster = false;    // the body the ray is cast by
};

struct RayCase {
    const char* name;
    std::vector<Block> blocks;  // made in this order
    float from, to;             // along the x axis, metres
    float hitX;                 // NAN: nothing hit
};

TEST(ClosestHit, KeepsTheNearestFixtureThatStopsABeam) {
    const std::vector<RayCase> cases = {
        {"nothing there", {}, 0, 10, NAN},
        {"one box", {{5}}, 0, 10, 4.5f},
        {"the nearer of two, made last", {{9}, {5}}, 0, 10, 4.5f},
        {"a pictured sensor lets it through", {{3, true, true}, {6}}, 0, 10, 5.5f},
        {"a sensor without a picture stops it", {{3, true, false}, {6}}, 0, 10, 2.5f},
        {"a pictured solid stops it", {{3, false, true}, {6}}, 0, 10, 2.5f},
        {"the caster's own body is passed", {{0, false, true, true}, {4}}, -2, 10, 3.5f},
        {"behind the start", {{-3}}, 0, 10, NAN},
        {"past the end", {{12}}, 0, 10, NAN},
        {"a ray of no length", {{0}}, 0, 0, NAN},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        physics::World world(b2Vec2(0, -10));
        const b2Body* caster = nullptr;
        for (const Block& k : c.blocks) {
            b2BodyDef def;
            def.position.Set(k.x, 0);
            b2Body* b = world.createBody(def);
            b2PolygonShape square;
            square.SetAsBox(0.5f, 0.5f);
            b2FixtureDef fd;
            fd.shape = &square;
            fd.isSensor = k.sensor;
            ASSERT_NE(world.createFixture(b, fd), nullptr);
            if (k.pictured) physics::record(b)->sprite = engine::make<engine::Node>();
            if (k.caster) caster = b;
        }
        RayCastClosestCallback ray(caster);
        ray.cast(world.get(), b2Vec2(c.from, 0), b2Vec2(c.to, 0));
        EXPECT_EQ(ray.hit, !std::isnan(c.hitX));
        if (!ray.hit) continue;
        EXPECT_NEAR(ray.point.x, c.hitX, 1e-4f);
        EXPECT_NEAR(ray.normal.x, -1, 1e-4f);
        ASSERT_NE(ray.body, nullptr);
        EXPECT_NEAR(ray.body->GetPosition().x, c.hitX + 0.5f, 1e-4f);
    }
}

// ---------- in a level ----------

constexpr float kTurretX = 320, kTurretY = 416;  // laser1's centre, points
constexpr float kCrateFace = 928;                // crate1's left side, points
constexpr float kBallRadius = 28.8f;

class Lasers : public LevelFixture {
  protected:
    // lasers.xml as level 31, with the floor, the pond and the crate made; objects and joints are the test's.
    Level* load(const std::string& file = fixture("lasers.xml")) {
        level = Level::createFromFile(file, 31);
        level->createBody("land1");
        level->createBody("pond1");
        level->createBody("crate1");
        return level.get();
    }
    // A level whose only object is a turret with these attributes.
    Level* turret(const std::string& attributes) {
        const std::string path = tempDir + "/turret.xml";
        std::ofstream(path)
            << "<level><frame x=\"0\" y=\"0\" w=\"1000\" h=\"360\"/>"
               "<playerBall x=\"50\" y=\"281\" type=\"2\" geom=\"0\" den=\"1\"><radius>36</radius>"
               "</playerBall><laser1 x=\"200\" y=\"100\" type=\"0\" geom=\"2\" "
            << attributes
            << "><poly><v x=\"-20\" y=\"-20\"/><v x=\"20\" y=\"-20\"/><v x=\"20\" y=\"20\"/>"
               "<v x=\"-20\" y=\"20\"/></poly></laser1></level>";
        level = Level::createFromFile(path, 31);
        return level.get();
    }
    void placeBall(float x, float y) {
        level->player->body->SetTransform(b2Vec2(x / PTM_RATIO, y / PTM_RATIO), 0);
        level->synchSpriteWithBody(level->player->sprite, level->player->body);
    }
    // Moves a presser along its slide to the translation t (metres).
    static void pressTo(Presser* p, float t) {
        const b2Vec2 axis = p->joint->GetLocalAxisA();
        const b2Vec2 rest = p->body->GetPosition() - p->joint->GetJointTranslation() * axis;
        p->body->SetTransform(rest + t * axis, 0);
        p->update(kFrame);
    }
};

TEST_F(Lasers, ATurretsBeamStopsOnTheFirstSolidThingAndBurnsWhatLives) {
    struct Case {
        const char* name;
        float ballX;   // points along the beam; 0 leaves the ball on the floor, out of it
        bool noCrate;  // the crate taken out of the way
        float endX;    // where the beam ends, points in the level; 0: the far end
        bool burnt;
    };
    const std::vector<Case> cases = {
        {"through the pond onto the crate", 0, false, kCrateFace, false},
        {"on the ball before the crate", 800, false, 800 - kBallRadius, true},
        {"on the ball inside the pond", 640, false, 640 - kBallRadius, true},
        {"nothing in the way", 0, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        Laser* laser = level->createLaser("laser1", nullptr);
        ASSERT_NE(laser, nullptr);
        if (c.ballX > 0) placeBall(c.ballX, kTurretY);
        if (c.noCrate) level->getBody("crate1")->SetTransform(b2Vec2(0, -50), 0);
        laser->update(kFrame);
        EXPECT_TRUE(laser->beamOn);
        EXPECT_EQ(!level->player->alive, c.burnt);
        // The beam is kept in the turret's own frame: it leaves 72 points out and runs along +x.
        EXPECT_NEAR(laser->beamStart.x, 72, 1e-3f);
        EXPECT_NEAR(laser->beamStart.y, 0, 1e-3f);
        const float far = 2 * level->designSize().width;
        EXPECT_NEAR(laser->beamEnd.x, c.endX > 0 ? c.endX - kTurretX : far, 0.05f);
        EXPECT_NEAR(laser->beamEnd.y, 0, 0.05f);
        ASSERT_NE(laser->splash, nullptr);
        EXPECT_EQ(laser->splash->isVisible(), c.endX > 0);
        if (c.endX > 0) {
            EXPECT_NEAR(laser->splash->getPositionX(), c.endX, 0.05f);
            EXPECT_NEAR(laser->splash->getRotation(), -90, 0.1f);  // facing back along the beam
        }
        level.reset();
    }
}

TEST_F(Lasers, APressedPresserHoldsTheBeamOffAndTheHumStops) {
    load();
    Presser* presser = level->createPresser("presser1");
    Laser* laser = level->createLaser("laser1", presser);
    ASSERT_TRUE(presser && laser);
    level->createJoints();
    ASSERT_NE(presser->joint, nullptr);
    // On the floor near the turret, out of the beam: the hum is heard.
    placeBall(480, 130);
    laser->update(kFrame);
    ASSERT_TRUE(laser->beamOn);
    ASSERT_NE(laser->loopSound, 0u);
    EXPECT_TRUE(audio->isEffectPlaying(laser->loopSound));
    const unsigned hum = laser->loopSound;

    pressTo(presser, 0.2f);
    ASSERT_TRUE(presser->pressed);
    placeBall(800, kTurretY);  // in the line of the beam
    laser->update(kFrame);
    EXPECT_FALSE(laser->beamOn);
    EXPECT_TRUE(level->player->alive);
    EXPECT_FALSE(laser->splash->isVisible());
    EXPECT_EQ(laser->loopSound, 0u);
    EXPECT_FALSE(audio->isEffectPlaying(hum));

    pressTo(presser, 0);
    laser->update(kFrame);
    EXPECT_TRUE(laser->beamOn);
    EXPECT_FALSE(level->player->alive);
}

TEST_F(Lasers, AFiringBeamIsDrawnUnderTheTurretAndAnOffOneIsNot) {
    testutil::HeadlessGL gl(1024, 576);
    ASSERT_TRUE(gl.ok()) << gl.error();
    load();
    Presser* presser = level->createPresser("presser1");
    Laser* laser = level->createLaser("laser1", presser);
    ASSERT_TRUE(presser && laser);
    level->createJoints();
    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(engine::Ptr<engine::Node>(level.get()));
    const engine::Vec2 at = level->getPosition();
    const float x = at.x + 850, y = at.y + kTurretY;  // between the pond and the crate
    ASSERT_TRUE(x > 0 && x < 1024 && y > 0 && y < 576);
    auto pixel = [&](const engine::Image& img) { return img.pixel(int(x), img.getHeight() - 1 - int(y)); };
    for (bool pressed : {false, true}) {
        SCOPED_TRACE(pressed);
        pressTo(presser, pressed ? 0.2f : 0);
        laser->update(kFrame);
        const engine::Image img = gl.render(*scene);
        ASSERT_FALSE(img.empty());
        const uint8_t* p = pixel(img);
        if (pressed) {
            EXPECT_LT(std::max({p[0], p[1], p[2]}), 40) << "nothing but the clear colour";
        } else {
            EXPECT_GT(p[1], 200);  // the glow's cyan, or the white core
            EXPECT_GT(p[2], 200);
        }
    }
}

TEST_F(Lasers, TheHumIsHeardOnlyWithinHalfAScreenOfTheTurretOrTheBeamsEnd) {
    load();
    Laser* laser = level->createLaser("laser1", nullptr);
    ASSERT_NE(laser, nullptr);
    // The beam ends on the crate at x 928; the ball on the floor at these x.
    const struct {
        float x;
        bool heard;
    } cases[] = {{320 + 511, true}, {928 + 511, true}, {928 + 513, false}, {-200, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        placeBall(c.x, 130);
        laser->update(kFrame);
        EXPECT_EQ(laser->loopSound != 0, c.heard);
    }
}

TEST_F(Lasers, TheBallNearOneTurretStaysAfraidWhateverATurretFarAwayDoes) {
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst);
        load();
        Laser* near = level->createLaser("laser1", nullptr);
        Laser* far = level->createLaser("laser2", nullptr);
        ASSERT_TRUE(near && far);
        placeBall(480, 130);  // 160 points from the first, 1040 from the second
        engine::Sprite* face = level->player->sprite;
        face->stopAllActions();
        for (int f = 0; f < 10; ++f) {
            (nearFirst ? near : far)->update(kFrame);
            (nearFirst ? far : near)->update(kFrame);
            EXPECT_TRUE(level->isAnimation(face, "pl_afraid")) << "frame " << f;
        }
        // Away from both, the face comes back.
        placeBall(-600, 130);
        near->update(kFrame);
        far->update(kFrame);
        EXPECT_FALSE(level->isAnimation(face, "pl_afraid"));
        level.reset();
    }
}

// A level whose wall at x 400 points parts turrets from the ball.
class WalledLevel : public Level {
  public:
    using Level::Level;
    bool laserOutOfEarshot(float x, float ballX) const override { return (x < 400) != (ballX < 400); }
};

TEST_F(Lasers, ATurretWalledOffFromTheBallIsSilentAndFrightensNobody) {
    level = engine::Ptr<Level>(engine::make<WalledLevel>(31, fixture("lasers.xml")).get());
    level->createBody("land1");
    Laser* laser = level->createLaser("laser1", nullptr);
    ASSERT_NE(laser, nullptr);
    placeBall(380, 130);  // on the turret's side
    laser->update(kFrame);
    ASSERT_NE(laser->loopSound, 0u);
    const unsigned hum = laser->loopSound;
    placeBall(420, 130);  // just past the wall, still well within earshot
    laser->update(kFrame);
    EXPECT_EQ(laser->loopSound, 0u);
    EXPECT_FALSE(audio->isEffectPlaying(hum));
    EXPECT_TRUE(laser->beamOn);  // it still fires
}

TEST_F(Lasers, ATurretSweepsBetweenItsLimitsAndRestsASecondAtEachEnd) {
    struct Case {
        const char* name;
        const char* attributes;
        float start;         // degrees
        float lower, upper;  // the arc it keeps to
    };
    // The beam's angle is -limit - 90 degrees; "direct" -1 and "speed" 1 turn it 30 degrees a second.
    const std::vector<Case> cases = {
        {"equal limits never move", "limitA=\"-120\" limitB=\"-120\" direct=\"1\" speed=\"1\"", 30, 30, 30},
        {"phase 1 starts at limitA", "limitA=\"-120\" limitB=\"-60\" phase=\"1\" direct=\"-1\" speed=\"1\"",
         30, -30, 30},
        {"phase -1 starts at limitB", "limitA=\"-120\" limitB=\"-60\" phase=\"-1\" direct=\"-1\" speed=\"2\"",
         -30, -30, 30},
        {"no phase starts midway", "limitA=\"-120\" limitB=\"-60\" direct=\"1\" speed=\"1\"", 0, -30, 30},
        {"limits given the other way round", "limitA=\"-60\" limitB=\"-120\" direct=\"1\" speed=\"1\"", 0,
         -30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        turret(c.attributes);
        Laser* laser = level->createLaser("laser1", nullptr);
        ASSERT_NE(laser, nullptr);
        EXPECT_FLOAT_EQ(laser->angle, c.start);
        float least = laser->angle, most = laser->angle;
        for (int f = 0; f < 900; ++f) {
            laser->update(kFrame);
            least = std::min(least, laser->angle);
            most = std::max(most, laser->angle);
        }
        // One frame's step (at most 1 degree here) past an end, never more.
        EXPECT_GE(least, c.lower - 1.01f);
        EXPECT_LE(most, c.upper + 1.01f);
        EXPECT_LE(least, c.lower + 0.01f);
        EXPECT_GE(most, c.upper - 0.01f);
        level.reset();
    }
}

TEST_F(Lasers, ASweepPastItsEndTurnsBackAfterASecondsRest) {
    turret("limitA=\"-120\" limitB=\"-60\" phase=\"1\" direct=\"-1\" speed=\"1\"");
    Laser* laser = level->createLaser("laser1", nullptr);
    ASSERT_NE(laser, nullptr);
    laser->update(kFrame);  // half a degree past limitA
    EXPECT_FLOAT_EQ(laser->angle, 30.5f);
    EXPECT_LT(laser->turnSpeed, 0);
    EXPECT_FLOAT_EQ(laser->pause, 1);
    for (int f = 0; f < 58; ++f)
        laser->update(kFrame);
    EXPECT_FLOAT_EQ(laser->angle, 30.5f);
    for (int f = 0; f < 4; ++f)
        laser->update(kFrame);
    EXPECT_LT(laser->angle, 30.5f);
    EXPECT_GT(laser->angle, 28);
}

TEST_F(Lasers, TheWheelsFourBeamsTurnWithItAndBurnWhatTheyMeet) {
    load();
    LaserWheel* wheel = level->createLaserWheel("wheel1", nullptr);
    ASSERT_NE(wheel, nullptr);
    level->createJoints();
    ASSERT_NE(wheel->joint, nullptr);
    EXPECT_FLOAT_EQ(wheel->speed, -2);
    // The wheel at (1360, 256) points: right and up run free, down meets the floor (top at 96), and the ball
    // sits on the left beam.
    placeBall(1000, 256);
    wheel->update(kFrame);
    EXPECT_FLOAT_EQ(wheel->joint->GetMotorSpeed(), -2);
    EXPECT_FALSE(level->player->alive);
    const float W = level->designSize().width;
    const struct {
        float x, y;
        bool splash;
    } ends[4] = {{W, 0, false}, {0, W, false}, {1000 + kBallRadius - 1360, 0, true}, {0, 96 - 256, true}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(wheel->beamEnds[i].x, ends[i].x, 0.05f);
        EXPECT_NEAR(wheel->beamEnds[i].y, ends[i].y, 0.05f);
        EXPECT_EQ(wheel->splashes[i]->isVisible(), ends[i].splash);
    }
    // A quarter turn later the first beam points up.
    wheel->body->SetTransform(wheel->body->GetPosition(), b2_pi / 2);
    level->synchSpriteWithBody(wheel->sprite, wheel->body);
    wheel->update(kFrame);
    EXPECT_NEAR(wheel->beamEnds[3].x, 0, 0.05f);   // its own frame: still "down"...
    EXPECT_NEAR(wheel->beamEnds[3].y, -W, 0.05f);  // ...which now points right, at nothing
    EXPECT_TRUE(wheel->splashes[2]->isVisible());  // "left" now points down, onto the floor
}

TEST_F(Lasers, BadInputIsLoggedOnceAndNothingBreaks) {
    load();
    engine::LogCapture log;
    EXPECT_EQ(level->createLaser("laser9", nullptr), nullptr);
    EXPECT_TRUE(log.contains("laser \"laser9\" not created: the level file has no such element"));
    // A presser the file lacks: the laser fires all the time.
    Laser* laser = level->createLaser("laser1", level->createPresser("button1"));
    ASSERT_NE(laser, nullptr);
    EXPECT_EQ(laser->presser, nullptr);
    // A wheel whose joint the level never made stays still.
    LaserWheel* wheel = level->createLaserWheel("wheel1", nullptr);
    ASSERT_NE(wheel, nullptr);
    stage(level.get());
    run(30);
    EXPECT_TRUE(laser->beamOn);
    EXPECT_EQ(log.count("presser \"button1\""), 1);
    EXPECT_EQ(log.count("laser wheel \"wheel1\" has no joint"), 1);
}

TEST_F(Lasers, AnAttributeThatIsNotANumberCountsAsNothing) {
    turret("limitA=\"nan\" limitB=\"-90\" direct=\"inf\" speed=\"1\" phase=\"1\"");
    engine::LogCapture log;
    Laser* laser = level->createLaser("laser1", nullptr);
    ASSERT_NE(laser, nullptr);
    EXPECT_TRUE(log.contains("laser \"laser1\": \"limitA\" is not a number"));
    EXPECT_TRUE(log.contains("laser \"laser1\": \"direct\" is not a number"));
    EXPECT_FLOAT_EQ(laser->angle, -90);
    for (int f = 0; f < 60; ++f)
        laser->update(kFrame);
    EXPECT_TRUE(std::isfinite(laser->angle));
    EXPECT_TRUE(laser->beamOn);
}

}  // namespace
}  // namespace game_test
