// Buttons, pressers, doors and platforms: the switches' thresholds and the band between them, the plain
// button that locks, the door's wait that grows with its opening and its lamps that blink faster as the wait
// runs out, the first driver of a button taking its lamps, shuttles, and joints of the wrong kind.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/log.h"
#include "game/mechanisms/button.h"
#include "game/mechanisms/door.h"
#include "level_fixture.h"

namespace {

using game_test::LevelFixture;

std::string box(const std::string& name, float x, float y, const std::string& extra = "") {
    return "<" + name + " x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
           "\" type=\"2\" geom=\"2\" den=\"1\" " + extra +
           "><poly><v x=\"-10\" y=\"-5\"/><v x=\"10\" y=\"-5\"/><v x=\"10\" y=\"5\"/><v x=\"-10\" "
           "y=\"5\"/></poly></" +
           name + ">";
}

std::string slide(const std::string& body, float x, float y, const std::string& extra = "") {
    return "<j type=\"2\" bA=\"ground\" bB=\"" + body + "\"><anchor x=\"" + std::to_string(x) + "\" y=\"" +
           std::to_string(y) + "\"/><axis x=\"0\" y=\"1\"/>" + extra + "</j>";
}

class Switches : public LevelFixture {
  protected:
    // A level of number n from the elements and joints given, without building its named elements.
    Level* make(int n, const std::string& elements, const std::string& joints) {
        const std::string path = tempDir + "/switches.xml";
        std::ofstream(path) << "<level><frame x=\"0\" y=\"0\" w=\"1000\" h=\"360\"/>" << elements
                            << "<joints>" << joints << "</joints></level>";
        level = Level::createFromFile(path, n);
        return level.get();
    }
    // Moves the body along its slide so that the joint's translation is t metres.
    static void slideTo(GameObject* o, b2PrismaticJoint* j, float t) {
        if (!start.count(o))
            start[o] = o->body->GetPosition() - j->GetJointTranslation() * j->GetLocalAxisA();
        o->body->SetTransform(start[o] + t * j->GetLocalAxisA(), 0);
    }
    static inline std::map<GameObject*, b2Vec2> start;
    void TearDown() override {
        start.clear();
        LevelFixture::TearDown();
    }
};

TEST_F(Switches, ButtonsPressAboveOneThresholdAndLetGoBelowTheOther) {
    struct Case {
        const char* name;
        const char* attributes;
        std::vector<float> path;  // joint translations, one a frame
        std::vector<bool> pressed, changed;
    };
    const std::vector<Case> cases = {
        // A hold button: pressed past 0.2, released under 0.1, the band between keeps the state.
        {"hold",
         "hold=\"1\" orient=\"1\"",
         {0, 0.15f, 0.25f, 0.15f, 0.11f, 0.05f, 0.15f},
         {false, false, true, true, true, false, false},
         {false, false, true, false, false, true, false}},
        // Pressed by a negative translation: the mirror image.
        {"mirrored",
         "hold=\"yes\" orient=\"-1\"",
         {0, -0.25f, -0.15f, 0.05f},
         {false, true, true, false},
         {false, true, false, true}},
        // A plain button needs 0.35 and then locks.
        {"plain", "orient=\"1\"", {0.3f, 0.4f, 0.0f}, {false, true, true}, {false, true, false}},
        // No orientation: never pressed.
        {"no orient", "hold=\"1\"", {0.5f, -0.5f}, {false, false}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(16, box("button1", 100, 200, c.attributes), slide("button1", 100, 200));
        Button* b = level->createButton("button1");
        ASSERT_NE(b, nullptr);
        level->createJoints();
        ASSERT_NE(b->joint, nullptr);
        for (size_t i = 0; i < c.path.size(); ++i) {
            if (b->body->GetType() != b2_staticBody) slideTo(b, b->joint, c.path[i]);
            b->update(game_test::kFrame);
            EXPECT_EQ(b->pressed, c.pressed[i]) << "frame " << i;
            EXPECT_EQ(b->changed, c.changed[i]) << "frame " << i;
        }
        if (std::string(c.name) == "plain") EXPECT_EQ(b->body->GetType(), b2_staticBody);
        level.reset();
        start.clear();
    }
}

TEST_F(Switches, APresserHasItsDeadBandAndNeverLocks) {
    make(31, box("presser1", 100, 200), slide("presser1", 100, 200));
    Presser* p = level->createPresser("presser1");
    ASSERT_NE(p, nullptr);
    level->createJoints();
    ASSERT_NE(p->joint, nullptr);
    const std::vector<float> path = {0.1f, 0.2f, 0.1f, 0.04f, 0.1f, 0.16f};
    const std::vector<bool> pressed = {false, true, true, false, false, true};
    const std::vector<bool> changed = {false, true, false, true, false, true};
    for (size_t i = 0; i < path.size(); ++i) {
        slideTo(p, p->joint, path[i]);
        p->update(game_test::kFrame);
        EXPECT_EQ(p->pressed, pressed[i]) << "frame " << i;
        EXPECT_EQ(p->changed, changed[i]) << "frame " << i;
    }
    EXPECT_NE(p->body->GetType(), b2_staticBody);
}

TEST_F(Switches, ADoorWaitsLongerTheWiderItWasOpenThenDrops) {
    make(16, box("button1", 100, 200, "hold=\"1\" orient=\"1\"") + box("door1", 300, 100, "delay=\"4\""),
         slide("button1", 100, 200) +
             slide("door1", 300, 100, "<isMotor>1</isMotor><speed>-2</speed><force>500</force>"));
    Button* b = level->createButton("button1");
    Door* d = level->createDoor("door1", b);
    ASSERT_TRUE(b && d);
    level->createJoints();
    ASSERT_TRUE(b->joint && d->joint);
    // Held down: the door's motor opens it, and the lamps show 2.
    slideTo(b, b->joint, 0.3f);
    b->update(game_test::kFrame);
    d->update(game_test::kFrame);
    EXPECT_TRUE(d->joint->IsMotorEnabled());
    EXPECT_EQ(b->light, 2);
    // Half open (opening 0.5 is a translation of -1) when the ball rolls off: 4 x 0.5 = 2 s of wait.
    slideTo(d, d->joint, -1.0f);
    slideTo(b, b->joint, 0.0f);
    b->update(game_test::kFrame);
    d->update(game_test::kFrame);
    EXPECT_NEAR(d->closeTimer, 2.0f - game_test::kFrame, 1e-4);
    EXPECT_FALSE(d->joint->IsMotorEnabled());
    EXPECT_EQ(d->body->GetLinearDamping(), 10000);
    float waited = game_test::kFrame;
    while (d->closeTimer > 0 && waited < 5) {
        b->update(game_test::kFrame);
        d->update(game_test::kFrame);
        waited += game_test::kFrame;
    }
    EXPECT_NEAR(waited, 2.0f, 2 * game_test::kFrame);
    b->update(game_test::kFrame);
    d->update(game_test::kFrame);
    EXPECT_EQ(d->body->GetLinearDamping(), 9);  // dropping shut under its own weight
    EXPECT_EQ(b->light, 1);
}

TEST_F(Switches, TheLampsBlinkFasterAsTheWaitRunsOut) {
    make(16, box("button1", 100, 200, "hold=\"1\" orient=\"1\""), slide("button1", 100, 200));
    Button* b = level->createButton("button1");
    ASSERT_NE(b, nullptr);
    struct Case {
        float wait, interval;
    };
    for (const Case c : {Case{2, 0.3162f}, Case{0.2f, 0.1f}}) {
        float timer = -1;
        b->setLight(1);
        blinkLamps(*b, c.wait, timer, game_test::kFrame);
        EXPECT_EQ(b->light, 3);
        EXPECT_NEAR(timer, c.interval, 1e-3);
    }
    // From lamp 3 back to 2, with its click.
    float timer = -1;
    audio->clearCalls();
    blinkLamps(*b, 1, timer, game_test::kFrame);
    EXPECT_EQ(b->light, 2);
    EXPECT_TRUE(audio->called("playEffect flashlight_blink.ogg"));
}

TEST_F(Switches, OnlyTheFirstDriverOfAButtonTakesItsLamps) {
    make(
        16,
        box("button1", 100, 200, "hold=\"1\" orient=\"1\"") + box("door1", 300, 100) + box("door2", 500, 100),
        "");
    Button* b = level->createButton("button1");
    Door* first = level->createDoor("door1", b);
    Door* second = level->createDoor("door2", b);
    ASSERT_TRUE(b && first && second);
    EXPECT_TRUE(first->drivesLights);
    EXPECT_FALSE(second->drivesLights);
    EXPECT_TRUE(b->hasDriver);
}

TEST_F(Switches, AShuttleWaitsOnceAtEachEndThenTurns) {
    make(16, box("hide1", 300, 100, "limitA=\"60\" limitB=\"60\" delay=\"0.5\" graph=\"hide1\""),
         slide("hide1", 300, 100, "<isMotor>1</isMotor><speed>1.2</speed><force>500</force>"));
    Platform* p = level->createPlatform("hide1", nullptr);
    ASSERT_NE(p, nullptr);
    level->createJoints();
    ASSERT_NE(p->joint, nullptr);
    // Past limitA - 1 points while moving out: a wait, then back.
    slideTo(p, p->joint, 96.0f / PTM_RATIO);
    p->update(game_test::kFrame);
    EXPECT_NEAR(p->waitTimer, 0.5f - game_test::kFrame, 1e-4);
    EXPECT_EQ(p->joint->GetMotorSpeed(), 0);
    for (int i = 0; i < 40; ++i)
        p->update(game_test::kFrame);
    EXPECT_LT(p->joint->GetMotorSpeed(), 0);
    // Still past the threshold while already going back: no second wait.
    EXPECT_LE(p->waitTimer, 0);
}

TEST_F(Switches, AJointOfTheWrongKindOrNoneLeavesTheMechanismStill) {
    make(16, box("button1", 100, 200, "hold=\"1\" orient=\"1\"") + box("door1", 300, 100),
         "<j type=\"1\" bA=\"door1\" bB=\"ground\"><anchor x=\"300\" y=\"100\"/></j>");
    engine::LogCapture log;
    Button* b = level->createButton("button1");
    Door* d = level->createDoor("door1", b);
    ASSERT_TRUE(b && d);
    level->createJoints();  // the door is offered a revolute joint
    EXPECT_EQ(d->joint, nullptr);
    for (int i = 0; i < 3; ++i) {
        b->update(game_test::kFrame);
        d->update(game_test::kFrame);
    }
    EXPECT_EQ(log.count("door \"door1\" was given a joint that is not prismatic"), 1);
    EXPECT_EQ(log.count("button \"button1\" has no joint"), 1);
    // And a factory given an element the file lacks makes nothing.
    EXPECT_EQ(level->createDoor("door9", b), nullptr);
    EXPECT_TRUE(log.contains("door \"door9\" not created"));
}

TEST_F(Switches, OutsideVolumeTwoButtonsTakeNoJoint) {
    make(31, box("button1", 100, 200, "hold=\"1\" orient=\"1\""), slide("button1", 100, 200));
    Button* b = level->createButton("button1");
    ASSERT_NE(b, nullptr);
    level->createJoints();
    EXPECT_EQ(b->joint, nullptr);
}

}  // namespace
