// The factory's machines: lifts and hammers keeping time with their pressers, hammers cycling alone and
// under control, trolleys going the way their presser or phase says and shuttling between their limits,
// the trolley's joint named after the joints exist, the conveyor's belt wrapping within its period and
// turning round on its presser, what it pushes along, their loop effects, and the log lines of bad input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../engine/gl_test_util.h"
#include "engine/clipping_node.h"
#include "engine/log.h"
#include "game/mechanisms/button.h"
#include "game/mechanisms/conveer.h"
#include "game/mechanisms/hammer.h"
#include "game/mechanisms/lift.h"
#include "game/mechanisms/trolley.h"
#include "level_fixture.h"

namespace {

using game_test::kFrame;
using game_test::LevelFixture;

constexpr int kFactoryLevel = 36;  // volume 3, where pressers, lifts and hammers take their joints

class Machines : public LevelFixture {
  protected:
    Level* load(int n = kFactoryLevel) {
        level = Level::createFromFile(TUMBO_FIXTURE_DIR "/levels/machines.xml", n);
        return level.get();
    }
    // Presses a (kinematic) presser down its slide past its threshold, or lets it back up.
    void press(Presser* p, bool down) {
        if (!home_.count(p)) home_[p] = p->body->GetPosition() - p->joint->GetJointTranslation() * axis(p);
        p->body->SetTransform(home_[p] + (down ? 0.3f : 0.0f) * axis(p), 0);
    }
    // Frames of the level's own physics and object pass.
    void frames(int n, const std::function<void()>& each = {}) {
        for (int i = 0; i < n; ++i) {
            level->updatePhysicsAndObjects(kFrame);
            if (each) each();
        }
    }
    int landings() const { return audio->count("playEffect press.ogg"); }

  private:
    static b2Vec2 axis(Presser* p) { return p->joint->GetLocalAxisA(); }
    std::map<Presser*, b2Vec2> home_;
};

// ---------- lifts ----------

TEST_F(Machines, ALiftClimbsWhileItsPresserIsHeldAndSinksWhenLetGo) {
    load();
    Presser* presser = level->createPresser("button1");
    Lift* lift = level->createLift("plank1", presser);
    ASSERT_TRUE(presser && lift);
    level->createJoints();
    ASSERT_TRUE(presser->joint && lift->joint);
    EXPECT_FLOAT_EQ(lift->maxSpeed, 2);

    // Held: the motor follows the press within a frame, gains 10 m/s each second and tops out at
    // maxSpeed (one step over at most); the lift reaches the top of its slide.
    press(presser, true);
    float top = 0;
    int pressedAt = -1, climbingAt = -1, frame = 0;
    frames(150, [&] {
        if (presser->pressed && pressedAt < 0) pressedAt = frame;
        if (lift->joint->GetMotorSpeed() > 0 && climbingAt < 0) climbingAt = frame;
        top = std::max(top, lift->joint->GetMotorSpeed());
        ++frame;
    });
    ASSERT_GE(pressedAt, 0);
    EXPECT_LE(climbingAt - pressedAt, 1);
    EXPECT_GE(top, 2.0f);
    EXPECT_LE(top, 2.0f + 10 * kFrame + 1e-3f);
    EXPECT_NEAR(lift->joint->GetJointTranslation(), 3, 0.05);

    // Let go at the top: it sinks, its speed falling 5 m/s each second until it is past -maxSpeed.
    press(presser, false);
    std::vector<float> speeds;
    frames(180, [&] { speeds.push_back(lift->joint->GetMotorSpeed()); });
    const auto fast = std::find_if(speeds.begin(), speeds.end(), [](float v) { return v <= -2; });
    ASSERT_NE(fast, speeds.end());
    EXPECT_NEAR(float(fast - speeds.begin()) * kFrame, 0.4f, 3 * kFrame);
    EXPECT_GE(*std::min_element(speeds.begin(), speeds.end()), -2.0f - 5 * kFrame - 1e-3f);
    EXPECT_NEAR(lift->joint->GetJointTranslation(), 0, 0.05);
}

// ---------- hammers ----------

TEST_F(Machines, AHammerAloneFallsLandsIsHauledUpAndFallsAgain) {
    load();
    Hammer* hammer = level->createHammer("hammer0", nullptr);
    ASSERT_NE(hammer, nullptr);
    engine::LogCapture log;
    level->createJoints();
    // The rope offered after its slide leaves it on the slide.
    ASSERT_NE(hammer->joint, nullptr);
    EXPECT_EQ(hammer->joint, level->getJoint(4));
    EXPECT_EQ(
        log.count("hammer \"hammer0\" was also given a joint that is not prismatic; it keeps its slide"), 1);
    EXPECT_NEAR(hammer->top, (576 - 1.6f * 110) / 48, 1e-4);
    EXPECT_NEAR(hammer->bottom, (576 - 1.6f * 250) / 48, 1e-4);
    EXPECT_NE(level->getBody("patch0"), nullptr);
    EXPECT_NE(level->getBody("base0"), nullptr);
    float highest = 0;
    std::vector<float> highs;  // the highest point between landings
    int landed = 0;
    frames(8 * 60, [&] {
        highest = std::max(highest, hammer->body->GetPosition().y);
        if (landings() > landed) {
            landed = landings();
            highs.push_back(highest);
            highest = 0;
        }
    });
    // Each cycle takes about 3 s (a fall of 0.8 s, a climb of 2 s at 3 m/s).
    ASSERT_GE(highs.size(), 2u);
    for (float h : highs)
        EXPECT_GT(h, hammer->top);
}

TEST_F(Machines, AHammerOnAPresserHangsUntilPressedAndHangsAgainOnceLetGo) {
    load();
    Presser* presser = level->createPresser("button2");
    Hammer* hammer = level->createHammer("hammer0", presser);
    ASSERT_TRUE(presser && hammer);
    level->createJoints();
    ASSERT_TRUE(presser->joint && hammer->joint);
    // Released: it hangs at the top.
    frames(3 * 60);
    EXPECT_EQ(landings(), 0);
    EXPECT_GT(hammer->body->GetPosition().y, hammer->top);
    EXPECT_EQ(hammer->body->GetLinearDamping(), 10000);
    // Pressed: it falls within a frame of the press and lands.
    press(presser, true);
    int frame = 0, pressedAt = -1, fallingAt = -1;
    frames(90, [&] {
        if (presser->pressed && pressedAt < 0) pressedAt = frame;
        if (hammer->body->GetLinearDamping() == 0 && fallingAt < 0) fallingAt = frame;
        ++frame;
    });
    EXPECT_LE(fallingAt - pressedAt, 1);
    EXPECT_EQ(landings(), 1);
    // Let go while it climbs: it stops at the top and stays there.
    press(presser, false);
    frames(5 * 60);
    EXPECT_EQ(landings(), 1);
    EXPECT_GT(hammer->body->GetPosition().y, hammer->top);
    EXPECT_EQ(hammer->body->GetLinearDamping(), 10000);
}

TEST_F(Machines, AHammerUnderControlFallsOnlyWhenToldAndOncePerOrder) {
    load();
    Hammer* hammer = level->createHammer("hammer1", nullptr);
    ASSERT_NE(hammer, nullptr);
    level->createJoints();
    ASSERT_TRUE(hammer->control && hammer->joint);
    frames(2 * 60);
    EXPECT_EQ(landings(), 0);
    EXPECT_EQ(hammer->body->GetLinearDamping(), 10000);
    // Ordered with half a second's delay: it lets go 0.5 s later.
    hammer->goDownWithDelay(0.5f);
    int frame = 0, fallingAt = -1, landedAt = -1;
    frames(3 * 60, [&] {
        ++frame;
        if (hammer->body->GetLinearDamping() == 0 && fallingAt < 0) fallingAt = frame;
        if (landings() == 1 && landedAt < 0) {
            landedAt = frame;
            EXPECT_FALSE(hammer->fallOrdered);  // the order ends with the landing
        }
    });
    EXPECT_NEAR(float(fallingAt) * kFrame, 0.5f, 1.5f * kFrame);
    EXPECT_GT(landedAt, fallingAt);
    // Hauled back up it waits for the next order; one with no delay lets go at once.
    frames(3 * 60);
    EXPECT_EQ(landings(), 1);
    EXPECT_EQ(hammer->body->GetLinearDamping(), 10000);
    hammer->goDownWithDelay(0);
    EXPECT_TRUE(hammer->fallOrdered);
    frames(2 * 60);
    EXPECT_EQ(landings(), 2);
}

TEST_F(Machines, AHammerLandingFarFromTheBallIsSilent) {
    load();
    Hammer* hammer = level->createHammer("hammer0", nullptr);
    ASSERT_NE(hammer, nullptr);
    level->createJoints();
    ASSERT_NE(level->player, nullptr);
    // More than a screen's width away.
    level->player->body->SetTransform(b2Vec2(hammer->body->GetPosition().x + 1100.0f / PTM_RATIO, 3), 0);
    float lowest = 1e9f;
    frames(2 * 60, [&] { lowest = std::min(lowest, hammer->body->GetPosition().y); });
    EXPECT_LT(lowest, hammer->bottom);
    EXPECT_EQ(landings(), 0);
}

// ---------- trolleys ----------

TEST_F(Machines, ATrolleyGoesTheWayItsPresserOrPhaseSays) {
    struct Case {
        const char* name;
        bool withPresser, pressed, invert;
        int phase;
        float sign;  // of the motor speed: +1 forward, -1 backward
    };
    const Case cases[] = {
        {"pressed", true, true, false, 0, +1},
        {"released", true, false, false, 0, -1},
        {"inverted, released", true, false, true, 0, +1},
        {"inverted, pressed", true, true, true, 0, -1},
        {"alone, phase -1", false, false, false, -1, +1},
        {"alone, phase 0: backward for ever", false, false, false, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        Presser* presser = c.withPresser ? level->createPresser("button3") : nullptr;
        Trolley* trolley = level->createTrolley("plank2", presser);
        ASSERT_NE(trolley, nullptr);
        level->createJoints();
        trolley->setJoint(6);
        ASSERT_NE(trolley->joint, nullptr);
        trolley->invert = c.invert;
        trolley->phase = c.phase;
        if (presser) press(presser, c.pressed);
        // Half of maxSpeed gained each second: 0.5 m/s after one second.
        frames(60);
        EXPECT_NEAR(trolley->joint->GetMotorSpeed(), c.sign * 0.5f, 0.05f);
        // maxSpeed after two (a shuttle has not reached its limit yet), overshot by one step at most.
        frames(61);
        EXPECT_NEAR(trolley->joint->GetMotorSpeed(), c.sign * 1.0f, 0.5f * kFrame + 0.01f);
        level.reset();
    }
}

TEST_F(Machines, ATrolleyAloneShuttlesBetweenItsLimits) {
    load();
    Trolley* trolley = level->createTrolley("plank2", nullptr);
    ASSERT_NE(trolley, nullptr);
    level->createJoints();
    trolley->setJoint(6);
    ASSERT_NE(trolley->joint, nullptr);
    EXPECT_FLOAT_EQ(trolley->limitA, 1200);
    EXPECT_FLOAT_EQ(trolley->limitB, 1360);
    float lo = 1e9f, hi = -1e9f;
    int turns = 0, phase = trolley->phase;
    frames(30 * 60, [&] {
        lo = std::min(lo, trolley->sprite->getPositionX());
        hi = std::max(hi, trolley->sprite->getPositionX());
        if (trolley->phase != phase) ++turns;
        phase = trolley->phase;
    });
    EXPECT_GE(turns, 4);
    // It turns at a limit and slows at half maxSpeed per second: it runs on at most maxSpeed x 1 s past it.
    const float overrun = PTM_RATIO * trolley->maxSpeed + 2;
    EXPECT_LT(lo, trolley->limitA);
    EXPECT_GT(lo, trolley->limitA - overrun);
    EXPECT_GT(hi, trolley->limitB);
    EXPECT_LT(hi, trolley->limitB + overrun);
}

TEST_F(Machines, AFrozenTrolleyLeavesItsMotorToTheScript) {
    load();
    Trolley* trolley = level->createTrolley("plank2", nullptr);
    ASSERT_NE(trolley, nullptr);
    level->createJoints();
    trolley->setJoint(6);
    ASSERT_NE(trolley->joint, nullptr);
    trolley->frozen = true;
    trolley->joint->SetMotorSpeed(-0.7f);
    frames(60);
    EXPECT_FLOAT_EQ(trolley->joint->GetMotorSpeed(), -0.7f);
}

TEST_F(Machines, ATrolleyRunsOnlyOnThePrismaticJointItIsGiven) {
    load();
    Trolley* trolley = level->createTrolley("plank2", nullptr);
    ASSERT_NE(trolley, nullptr);
    ASSERT_NE(level->createBody("wheel1"), nullptr);
    level->createJoints();
    engine::LogCapture log;
    // Before its joint is named: still, and said once.
    frames(30);
    EXPECT_EQ(log.count("trolley \"plank2\" has no joint"), 1);
    b2Joint* own = level->getJoint(6);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(static_cast<b2PrismaticJoint*>(own)->GetMotorSpeed(), 0);
    // A revolute joint or a number the file lacks: still, with a line each.
    trolley->setJoint(8);
    EXPECT_EQ(trolley->joint, nullptr);
    EXPECT_EQ(log.count("trolley \"plank2\" was given a joint that is not prismatic"), 1);
    trolley->setJoint(99);
    EXPECT_EQ(trolley->joint, nullptr);
    EXPECT_TRUE(log.contains("given joint 99, which the level does not have"));
    frames(30);
    EXPECT_EQ(log.count("trolley \"plank2\""), 3);
    // Its own joint at last: it moves.
    trolley->setJoint(6);
    EXPECT_EQ(trolley->joint, own);
    frames(30);
    EXPECT_GT(trolley->joint->GetMotorSpeed(), 0);
}

// ---------- conveyors ----------

TEST_F(Machines, AConveyorIsBuiltFromItsElementAndItsLandsBody) {
    load();
    Conveer* conv = level->createConveer("conv1", nullptr);
    ASSERT_NE(conv, nullptr);
    ASSERT_EQ(conv->body, level->getBody("land2_conv1"));
    EXPECT_FLOAT_EQ(conv->target, 3);
    EXPECT_FLOAT_EQ(physics::record(conv->body)->surfaceSpeed, 3);
    EXPECT_NEAR(conv->period, 1.355f * 118, 1e-3);
    ASSERT_EQ(conv->rolls.size(), 3u);
    ASSERT_EQ(conv->wheels.size(), 2u);
    // The element's z is 2: belt behind the rolls, wheels in front of everything.
    EXPECT_EQ(conv->rolls[0]->getZOrder(), 1);
    EXPECT_EQ(conv->wheels[1]->getZOrder(), 1002);
    EXPECT_FLOAT_EQ(conv->rolls[0]->getPositionX(), 1.6f * 1210);
    EXPECT_FLOAT_EQ(conv->rolls[0]->getPositionY(), 576 - 1.6f * (305 - 2));
    EXPECT_FLOAT_EQ(conv->wheels[0]->getPositionY(), 576 - 1.6f * 320);
    // Seen through its window: the belt hangs under a clipping node in its place.
    auto* window = dynamic_cast<engine::ClippingNode*>(conv->belt->getParent());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getParent(), level.get());
    EXPECT_EQ(window->getZOrder(), 0);
    ASSERT_NE(window->getStencil(), nullptr);
    EXPECT_FLOAT_EQ(window->getStencil()->getPositionX(), 1.6f * 1200);
    EXPECT_FLOAT_EQ(window->getStencil()->getPositionY(), conv->belt->getPositionY() - 50);
}

TEST_F(Machines, TheBeltIsSeenOnlyThroughItsWindow) {
    testutil::HeadlessGL gl(1024, 576);
    ASSERT_TRUE(gl.ok()) << gl.error();
    load();
    Conveer* conv = level->createConveer("conv1", nullptr);
    ASSERT_NE(conv, nullptr);
    stage(level.get());
    // The belt picture reaches from about 1893 to 2587 points; its window from 1920 to 2560. Nothing else
    // is drawn at the points looked at (the rolls and wheels stand apart from them).
    level->setPosition(-1800, 0);
    const engine::Image img = gl.render(*level->getParent());
    ASSERT_FALSE(img.empty());
    auto brightness = [&](float levelX, float y) {
        const uint8_t* p = img.pixel(int(levelX - 1800), img.getHeight() - 1 - int(y));
        return std::max({p[0], p[1], p[2]});
    };
    const float beltY = conv->belt->getPositionY();
    EXPECT_GT(brightness(2100, beltY + 2), 40) << "the belt, inside its window";
    EXPECT_LT(brightness(1910, beltY + 2), 20) << "the belt's left end, cut off by the window";
    EXPECT_LT(brightness(2100, beltY + 60), 20) << "above the window";
}

TEST_F(Machines, TheBeltNeverLeavesItsPeriod) {
    struct Case {
        float speed, dt;
    };
    // Slow and fast, either way, and steps longer than a whole period.
    const Case cases[] = {{3, kFrame},       {-3, kFrame}, {0.1f, kFrame},
                          {7.5f, 1.0f / 30}, {-4, 1.0f},   {4, 1.0f}};
    load();
    Conveer* conv = level->createConveer("conv1", nullptr);
    ASSERT_NE(conv, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", dt " << c.dt);
        conv->speed = c.speed;
        for (int i = 0; i < 200; ++i) {
            const float before = conv->belt->getPositionX();
            conv->update(c.dt);
            const float x = conv->belt->getPositionX();
            ASSERT_GE(x, conv->beltHome);
            ASSERT_LE(x, conv->beltHome + conv->period);
            // It moves on by 48 x speed x dt, wrapped by whole periods, so the picture never jumps.
            const float moved = std::remainder(x - before - PTM_RATIO * c.speed * c.dt, conv->period);
            ASSERT_NEAR(moved, 0, 1e-2);
        }
    }
}

TEST_F(Machines, AConveyorTurnsRoundOnItsPresser) {
    load();
    Presser* presser = level->createPresser("button3");
    Conveer* conv = level->createConveer("conv1", presser);
    ASSERT_TRUE(presser && conv);
    level->createJoints();
    // Let go: from +3 to -3 m/s in 3 s, the surface with it.
    frames(90);
    EXPECT_NEAR(conv->speed, 0, 2 * kFrame + 1e-3f);
    frames(95);
    EXPECT_FLOAT_EQ(conv->speed, -3);
    EXPECT_FLOAT_EQ(physics::record(conv->body)->surfaceSpeed, -3);
    // Pressed: back to +3 as fast, and no further.
    press(presser, true);
    frames(185);
    EXPECT_FLOAT_EQ(conv->speed, 3);
    EXPECT_FLOAT_EQ(physics::record(conv->body)->surfaceSpeed, 3);
    // The rolls turn with the belt, the first wheel against it.
    const float roll = conv->rolls[0]->getRotation(), wheel = conv->wheels[0]->getRotation();
    frames(1);
    EXPECT_NEAR(conv->rolls[0]->getRotation() - roll, 60 * 3 * kFrame, 1e-3);
    EXPECT_NEAR(conv->wheels[0]->getRotation() - wheel, -0.75f * 60 * 3 * kFrame, 1e-3);
}

TEST_F(Machines, AConveyorPushesOnlyWhatIsSlowerThanItsBelt) {
    struct Case {
        const char* name;
        float belt, crate;  // m/s
        float low, high;    // the crate's x speed half a second later
    };
    // The crate is frictionless: only the belt's push moves it (it gains speed m/s each second).
    const Case cases[] = {
        {"at rest on a running belt", 3, 0, 1.4f, 1.6f},
        {"already faster than the belt", 3, 5, 4.99f, 5.01f},
        {"against the belt", -3, 5, 3.4f, 3.6f},
        {"faster backwards than the belt", -3, -5, -5.01f, -4.99f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        Conveer* conv = level->createConveer("conv1", nullptr);
        b2Body* crate = level->createBody("crate1");
        ASSERT_TRUE(conv && crate);
        conv->speed = 0;
        frames(10);  // the crate settles on the stopped belt
        conv->speed = c.belt;
        crate->SetLinearVelocity(b2Vec2(c.crate, 0));
        frames(30);
        EXPECT_GE(crate->GetLinearVelocity().x, c.low);
        EXPECT_LE(crate->GetLinearVelocity().x, c.high);
        level.reset();
    }
}

// A level whose script stretches its belts and hears its hammers only left of x = -512.
class StretchedFactory : public Level {
  public:
    explicit StretchedFactory(const std::string& file) : Level(37, file) {}
    float beltScaleX() const override { return 1.6f; }
    bool hammerHeardAt(float x) const override { return x < -512; }
};

TEST_F(Machines, ALevelsScriptStretchesItsBeltsAndSilencesItsHammers) {
    level = engine::make<StretchedFactory>(TUMBO_FIXTURE_DIR "/levels/machines.xml");
    Conveer* conv = level->createConveer("conv1", nullptr);
    Hammer* hammer = level->createHammer("hammer0", nullptr);
    ASSERT_TRUE(conv && hammer);
    level->createJoints();
    EXPECT_FLOAT_EQ(conv->belt->getScaleX(), 1.6f);
    EXPECT_FLOAT_EQ(conv->belt->getScaleY(), 1.355f);
    EXPECT_NEAR(conv->period, 1.6f * 118, 1e-3);
    // The hammer stands right of -512: it lands unheard.
    float lowest = 1e9f;
    frames(2 * 60, [&] { lowest = std::min(lowest, hammer->body->GetPosition().y); });
    EXPECT_LT(lowest, hammer->bottom);
    EXPECT_EQ(landings(), 0);
}

// ---------- loop effects ----------

TEST_F(Machines, LoopEffectsRunWhileHeardAndStopWithTheLevelsEndOrTheMachine) {
    load();
    Presser* presser = level->createPresser("button1");
    Lift* lift = level->createLift("plank1", presser);
    Conveer* conv = level->createConveer("conv1", nullptr);
    ASSERT_TRUE(presser && lift && conv);
    level->createJoints();
    // The lift is heard only while faster than 1 m/s; the conveyor is more than 0.4 of a screen away.
    frames(30);
    EXPECT_EQ(lift->loopSound, 0u);
    EXPECT_EQ(conv->loopSound, 0u);
    press(presser, true);
    frames(20);
    ASSERT_NE(lift->loopSound, 0u);
    EXPECT_TRUE(audio->isEffectPlaying(lift->loopSound));
    frames(10);
    EXPECT_EQ(audio->count("playEffect lift_loop.ogg"), 1);  // started once and kept
    // The level won: it stops.
    const unsigned liftSound = lift->loopSound;
    level->state = 1;
    frames(1);
    EXPECT_FALSE(audio->isEffectPlaying(liftSound));
    EXPECT_EQ(lift->loopSound, 0u);
    // Playing again with the ball beside the belt: the conveyor is heard, the lift too far away.
    level->state = 0;
    level->player->body->SetTransform(b2Vec2(1.6f * 1400 / PTM_RATIO, 3), 0);
    frames(2);
    EXPECT_EQ(lift->loopSound, 0u);
    const unsigned convSound = conv->loopSound;
    ASSERT_NE(convSound, 0u);
    EXPECT_TRUE(audio->called("playEffect conveer.ogg"));
    // The level goes: the machines stop their loops as they go.
    level.reset();
    EXPECT_FALSE(audio->isEffectPlaying(convSound));
}

// ---------- bad input ----------

TEST_F(Machines, BadInputLeavesAMachineStillWithALine) {
    struct Case {
        const char* name;
        std::string elements, joints;
        std::function<void(Level&)> make;
        std::vector<const char*> lines;  // each logged exactly once
    };
    auto box = [](const std::string& name, const std::string& extra = "", int x = 100) {
        return "<" + name + " x=\"" + std::to_string(x) + "\" y=\"200\" type=\"2\" geom=\"2\" den=\"1\" " +
               extra +
               "><p><v x=\"-10\" y=\"-5\"/><v x=\"10\" y=\"-5\"/><v x=\"10\" y=\"5\"/><v x=\"-10\" "
               "y=\"5\"/></p></" +
               name + ">";
    };
    const std::string pin = "<j type=\"1\" bA=\"ground\" bB=\"m1\"><anchor x=\"100\" y=\"200\"/></j>";
    const std::string belt =
        "<land1_m1 x=\"0\" y=\"300\" geom=\"2\"><p><v x=\"0\" y=\"0\"/><v x=\"400\" y=\"0\"/>"
        "<v x=\"400\" y=\"20\"/><v x=\"0\" y=\"20\"/></p></land1_m1>";
    const Case cases[] = {
        {"a lift on a revolute joint",
         box("m1", "maxSpeed=\"2\"") + box("p1", "", 300),
         pin,
         [](Level& l) { l.createLift("m1", l.createPresser("p1")); },
         {"lift \"m1\" was given a joint that is not prismatic"}},
        {"a lift without its presser",
         box("m1", "maxSpeed=\"2\""),
         "<j type=\"2\" bA=\"ground\" bB=\"m1\"><anchor x=\"100\" y=\"200\"/><axis x=\"0\" y=\"1\"/></j>",
         [](Level& l) { l.createLift("m1", nullptr); },
         {"lift \"m1\" has no presser"}},
        {"a hammer without a joint or a patch",
         box("m1", "limitA=\"100\" limitB=\"250\""),
         "",
         [](Level& l) { l.createHammer("m1", nullptr); },
         {"hammer \"m1\" has no joint", "hammer \"m1\" names no patch"}},
        {"a hammer on a revolute joint",
         box("m1", "patch=\"m2\"") + box("m2", "type=\"0\"", 300),
         pin,
         [](Level& l) { l.createHammer("m1", nullptr); },
         {"hammer \"m1\" was given a joint that is not prismatic"}},
        {"a conveyor without rolls",
         "<m1 x=\"100\" y=\"300\" land=\"land1\" speed=\"2\"/>" + belt,
         "",
         [](Level& l) { l.createConveer("m1", nullptr); },
         {"conveyor \"m1\" has no rolls"}},
        {"a conveyor whose speed is no number",
         "<m1 x=\"100\" y=\"300\" land=\"land1\" speed=\"1e999\"><rolls><r x=\"900\" "
         "y=\"300\"/></rolls></m1>" +
             belt,
         "",
         [](Level& l) { l.createConveer("m1", nullptr); },
         {"conveyor \"m1\": \"speed\" is not a finite number"}},
        {"machines the file lacks",
         "",
         "",
         [](Level& l) {
             EXPECT_EQ(l.createLift("m1", nullptr), nullptr);
             EXPECT_EQ(l.createHammer("m2", nullptr), nullptr);
             EXPECT_EQ(l.createTrolley("m3", nullptr), nullptr);
             EXPECT_EQ(l.createConveer("m4", nullptr), nullptr);
         },
         {"lift \"m1\" not created", "hammer \"m2\" not created", "trolley \"m3\" not created",
          "conveyor \"m4\" not created"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tempDir + "/bad_machine.xml";
        std::ofstream(path)
            << "<level><frame x=\"0\" y=\"0\" w=\"1000\" h=\"360\"/>"
               "<playerBall x=\"120\" y=\"280\" type=\"2\" geom=\"0\" den=\"1\"><radius>36</radius>"
               "</playerBall>"
               "<body_0 x=\"0\" y=\"300\" geom=\"2\"><p><v x=\"0\" y=\"0\"/><v x=\"1000\" y=\"0\"/>"
               "<v x=\"1000\" y=\"40\"/><v x=\"0\" y=\"40\"/></p></body_0>"
            << c.elements << "<joints>" << c.joints << "</joints></level>";
        engine::LogCapture log;
        level = Level::createFromFile(path, kFactoryLevel);
        c.make(*level);
        level->createJoints();
        audio->clearCalls();
        frames(60);
        for (const char* line : c.lines)
            EXPECT_EQ(log.count(line), 1) << line;
        // No machine here runs (the conveyor without rolls lies right under the ball).
        for (const char* effect : {"lift_loop", "press", "conveer"})
            EXPECT_FALSE(audio->called(std::string("playEffect ") + effect + ".ogg")) << effect;
        level.reset();
    }
}

}  // namespace
