// The saw of volume 2: it runs between the ends of its slot and turns short of them, never runs with no
// direction, buzzes the ball (and then stays silent for good) and cuts a wooden beam it meets, the beam's
// body going safely at the end of the object pass.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/log.h"
#include "game/mechanisms/blade.h"
#include "level_fixture.h"

namespace {

using game_test::floorXml;
using game_test::LevelFixture;
using game_test::levelXml;

// The slide (joint 1) is listed just before the blade's other joint (2, a slack rope), which hands the blade
// joint 1.
std::string bladeLevel(const std::string& bladeAttributes, bool beam, float ballX = 80) {
    std::string xml = levelXml(
        "<playerBall x=\"" + std::to_string(ballX) +
        "\" y=\"100\" type=\"2\" geom=\"0\" den=\"1\"><radius>36</radius></playerBall>" +
        floorXml("body_0", 0, 1000) + "<blade1 x=\"300\" y=\"265\" type=\"2\" geom=\"0\" den=\"1\" " +
        bladeAttributes + "><radius>60</radius></blade1>" +
        (beam ? "<beam1 x=\"250\" y=\"250\" type=\"0\" geom=\"2\"><poly><v x=\"-5\" y=\"-40\"/><v x=\"5\" "
                "y=\"-40\"/>"
                "<v x=\"5\" y=\"40\"/><v x=\"-5\" y=\"40\"/></poly></beam1>"
              : "") +
        "<joints>"
        "<j type=\"2\" bA=\"ground\" bB=\"blade1\"><anchor x=\"300\" y=\"265\"/><axis x=\"1\" y=\"0\"/>"
        "<isMotor>1</isMotor><speed>0</speed><force>5000</force></j>"
        "<j type=\"10\" bA=\"blade1\" bB=\"ground\"><anchorA x=\"300\" y=\"265\"/><anchorB x=\"300\" "
        "y=\"0\"/>"
        "<maxL>5000</maxL></j>"
        "</joints>");
    return xml;
}

class Blades : public LevelFixture {
  protected:
    Blade* build(const std::string& xml) {
        const std::string path = tempDir + "/blade.xml";
        std::ofstream(path) << xml;
        level = Level::createFromFile(path, 17);
        Blade* b = level->createBlade("blade1");
        if (level->doc.has("beam1")) level->createBeam("beam1");
        level->createJoints();
        return b;
    }
};

TEST_F(Blades, TakesItsSlideAndRunsBetweenItsEnds) {
    struct Case {
        const char* attributes;
        float speed;  // motor speed after one update
        int phase;
    };
    const Case cases[] = {
        {"x1=\"0\" x2=\"1000\" phase=\"1\"", -5, 1},     // running right (the slide's axis points left here)
        {"x1=\"0\" x2=\"1000\" phase=\"-1\"", 5, -1},    // running left
        {"x1=\"0\" x2=\"1000\"", 0, 0},                  // no direction: never runs
        {"x1=\"0\" x2=\"300\" phase=\"1\"", 5, -1},      // inside the turning margin at the right end
        {"x1=\"290\" x2=\"1000\" phase=\"-1\"", -5, 1},  // and at the left end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        Blade* b = build(bladeLevel(c.attributes, false));
        ASSERT_NE(b, nullptr);
        ASSERT_NE(b->joint, nullptr);
        EXPECT_EQ(b->joint, static_cast<b2Joint*>(level->getJoint(1)));
        b->update(game_test::kFrame);
        b->update(game_test::kFrame);
        EXPECT_EQ(b->joint->GetMotorSpeed(), c.speed);
        EXPECT_EQ(b->phase, c.phase);
        level.reset();
    }
}

TEST_F(Blades, CutsABeamAndItsBodyGoesSafely) {
    Blade* b = build(bladeLevel("x1=\"0\" x2=\"1000\" phase=\"1\"", true));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(level->getBody("beam1"), nullptr);
    audio->clearCalls();
    stage(level.get());
    EXPECT_NE(level->getBody("beam1"), nullptr);  // the saw has not reached it yet
    run(20);
    // The beam's body and picture are gone, cut inside the object pass; nothing dangles (the sanitizer
    // build).
    EXPECT_EQ(level->getBody("beam1"), nullptr);
    EXPECT_EQ(level->getSprite("beam1"), nullptr);
    EXPECT_TRUE(audio->called("playEffect circiular_wood_action.ogg"));
    EXPECT_GT(b->woodTimer, 0);
    // A second later a ball left this far back has no way on.
    run(70);
    EXPECT_TRUE(level->player->stuck);
}

TEST_F(Blades, BuzzesTheBallAndStaysSilentAfterwards) {
    // The ball waits on the saw's path, left of it.
    Blade* b = build(bladeLevel("x1=\"0\" x2=\"1000\" phase=\"1\"", false, 200));
    ASSERT_NE(b, nullptr);
    stage(level.get());
    for (int i = 0; i < 120 && b->loopSound != Blade::kStruckPlayer; ++i)
        run(1);
    ASSERT_EQ(b->loopSound, Blade::kStruckPlayer);
    const int started = audio->count("playEffect circular_saw_loop.ogg");
    run(30);
    EXPECT_EQ(audio->count("playEffect circular_saw_loop.ogg"), started);
}

TEST_F(Blades, AStoppedBladeDoesNothing) {
    Blade* b = build(bladeLevel("x1=\"0\" x2=\"1000\" phase=\"1\"", true));
    ASSERT_NE(b, nullptr);
    b->running = false;
    stage(level.get());
    run(10);
    EXPECT_NE(level->getBody("beam1"), nullptr);
    EXPECT_EQ(b->loopSound, 0u);
}

}  // namespace
