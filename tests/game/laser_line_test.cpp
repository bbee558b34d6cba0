// Laser barriers and their switches: a timed switch that keeps its barriers off while the ball rests on it
// and for its delay after it leaves, blinking ever faster; a switch for good that stays off after a restart
// behind it; what a barrier burns, on a boss's screen too; which way its emitters face; and bad input.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../engine/gl_test_util.h"
#include "engine/log.h"
#include "game/mechanisms/laser_line.h"
#include "level_fixture.h"

namespace game_test {
namespace {

constexpr float kSwitch1X = 320, kSwitch2X = 480, kBarrier1X = 800;  // points
constexpr float kOnFloor = 125;                                      // the ball's centre resting on the floor

// Level 48's rules, except that a switch turned off for good stays off whatever the checkpoint.
class StaysOffLevel : public Level {
  public:
    using Level::Level;
    bool laserSwitchesStayOff() const override { return true; }
};

class LaserLines : public LevelFixture {
  protected:
    static std::string file() { return std::string(TUMBO_FIXTURE_DIR) + "/levels/laser_lines.xml"; }
    // The fixture as level n with its floor, both switches and the two barriers that have bodies.
    Level* load(int n = 48, bool staysOff = false) {
        if (staysOff)
            level = engine::Ptr<Level>(engine::make<StaysOffLevel>(n, file()).get());
        else
            level = Level::createFromFile(file(), n);
        level->createBody("land1");
        timed = level->createLaserTurner("triangle1");
        forGood = level->createLaserTurner("triangle2");
        line1 = level->createLaserLine("laser_1", timed);
        line2 = level->createLaserLine("laser_2", timed);
        return level.get();
    }
    void placeBall(float x, float y = kOnFloor) {
        Player* ball = level->player;
        ball->body->SetTransform(b2Vec2(x / PTM_RATIO, y / PTM_RATIO), 0);
        ball->body->SetLinearVelocity(b2Vec2(0, 0));
        ball->body->SetAngularVelocity(0);
    }
    // Frames until the line is on again (-1: not within `most`); the switch's hidden frames are counted.
    int untilOn(LaserLine* line, int most, int* hiddenFrames = nullptr) {
        for (int f = 0; f < most; ++f) {
            run(1);
            if (hiddenFrames && !timed->sprite->isVisible()) ++*hiddenFrames;
            if (line->on) return f;
        }
        return -1;
    }

    LaserTurner* timed = nullptr;
    LaserTurner* forGood = nullptr;
    LaserLine* line1 = nullptr;
    LaserLine* line2 = nullptr;
};

TEST_F(LaserLines, ATimedSwitchHoldsItsBarriersOffWhileRestedOnAndForItsDelayAfter) {
    load();
    ASSERT_TRUE(timed && line1 && line2);
    stage(level.get());
    EXPECT_TRUE(line1->on);
    EXPECT_FLOAT_EQ(timed->fullDelay, 3);
    placeBall(kSwitch1X);
    run(5);
    ASSERT_TRUE(timed->off);
    EXPECT_EQ(audio->count("playEffect laser_off.ogg"), 1);
    run(4 * 60);  // four seconds on it: longer than the delay
    EXPECT_TRUE(timed->off);
    EXPECT_FALSE(line1->on);
    EXPECT_FALSE(line2->on);
    EXPECT_FALSE(line1->splashes.front()->isVisible());

    placeBall(kSwitch1X - 150);
    audio->clearCalls();
    int hidden = 0;
    const int back = untilOn(line1, 5 * 60, &hidden);
    EXPECT_NEAR(back, 3 * 60, 3);
    EXPECT_TRUE(line2->on);
    EXPECT_TRUE(timed->sprite->isVisible());
    EXPECT_TRUE(line1->splashes.front()->isVisible());
    EXPECT_EQ(audio->count("playEffect laser_on.ogg"), 1);
    // Two barriers share the switch and it still blinks, once per toggle.
    EXPECT_GT(hidden, 0);
    EXPECT_GE(audio->count("playEffect flashlight_blink.ogg"), 5);
}

TEST_F(LaserLines, ASwitchForGoodStaysOffAfterARestartBehindIt) {
    struct Case {
        const char* name;
        int checkPoint;  // the attempt resumes at
        bool staysOffRule;
        bool off;
    };
    const std::vector<Case> cases = {
        {"a restart at the start brings it back", 0, false, false},
        {"a restart past it keeps it off", 1, false, true},
        {"the level's rule keeps it off from the start too", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Turned off for good in an earlier try.
        load();
        placeBall(kSwitch2X);
        for (int f = 0; f < 10 * 60; ++f)
            level->updatePhysicsAndObjects(kFrame);
        ASSERT_TRUE(forGood->off);
        EXPECT_FALSE(forGood->sprite->isVisible());
        EXPECT_TRUE(game()->isObjTaken("triangle2"));

        game()->checkPoint = c.checkPoint;
        load(48, c.staysOffRule);
        LaserLine* line = level->createLaserLine("laser_3", forGood);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(forGood->off, c.off);
        EXPECT_EQ(forGood->sprite->isVisible(), !c.off);
        EXPECT_EQ(line->on, !c.off);
        game()->checkPoint = 0;
        game()->untakeObj("triangle2");
        level.reset();
    }
}

TEST_F(LaserLines, ABarrierBurnsWhatTouchesItOnlyWhileOn) {
    for (bool switchedOff : {false, true}) {
        SCOPED_TRACE(switchedOff);
        load();
        stage(level.get());
        if (switchedOff) timed->off = true;
        placeBall(kBarrier1X);
        run(3);
        EXPECT_EQ(level->player->alive, switchedOff);
        level.reset();
    }
}

TEST_F(LaserLines, OnABossScreenABarrierIsOnWhileInSightAndMovesAsAWhole) {
    load(60);
    ASSERT_TRUE(line1 && line2);
    line1->update(0);
    EXPECT_TRUE(line1->on);
    EXPECT_FLOAT_EQ(line1->getX(), kBarrier1X);
    const b2Vec2 bodyAt = line1->body->GetPosition();
    const float sparkX = line1->energies.front()->getPositionX();
    // Moved off the left of the screen: more than 8 points past its edge, it is off.
    line1->addX(-(kBarrier1X + 8.5f));
    line1->update(0);
    EXPECT_FALSE(line1->on);
    EXPECT_FALSE(line1->splashes.front()->isVisible());
    EXPECT_NEAR(line1->getX(), -8.5f, 1e-3f);
    EXPECT_NEAR(line1->energies.front()->getPositionX(), sparkX - kBarrier1X - 8.5f, 1e-3f);
    EXPECT_NEAR(line1->body->GetPosition().x, (-kBarrier1X - 8.5f) / PTM_RATIO, 1e-4f);
    EXPECT_FLOAT_EQ(line1->body->GetPosition().y, bodyAt.y);
    line1->addX(1);
    line1->update(0);
    EXPECT_TRUE(line1->on);
    // Its switch counts for nothing on a boss's screen.
    timed->off = true;
    line2->update(0);
    EXPECT_TRUE(line2->on);
}

TEST_F(LaserLines, EmittersFaceLeftUnlessAnchoredFromTheirMiddleRight) {
    load();
    LaserLine* turned = level->createLaserLine("laser_3", nullptr);
    ASSERT_TRUE(line1 && line2 && turned);
    const struct {
        LaserLine* line;
        float sparkRotation;
    } cases[] = {{line1, 180}, {line2, 0}, {turned, 45}};
    for (const auto& c : cases) {
        ASSERT_EQ(c.line->energies.size(), 1u);
        EXPECT_FLOAT_EQ(c.line->energies.front()->getRotation(), c.sparkRotation);
        ASSERT_EQ(c.line->pointCount, 2);
        EXPECT_FLOAT_EQ(c.line->points[0].x, c.line->emitterSprites.front()->getPositionX());
        EXPECT_FLOAT_EQ(c.line->points[0].y, c.line->emitterSprites.front()->getPositionY());
    }
}

TEST_F(LaserLines, ABarrierIsDrawnFromItsEmitterToItsSplashWhileOn) {
    testutil::HeadlessGL gl(1024, 576);
    ASSERT_TRUE(gl.ok()) << gl.error();
    load();
    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(engine::Ptr<engine::Node>(level.get()));
    const engine::Vec2 at = level->getPosition();
    const float x = at.x + kBarrier1X, y = at.y + 176;  // halfway down from the emitter to the splash
    ASSERT_TRUE(x > 0 && x < 1024 && y > 0 && y < 576);
    for (bool off : {false, true}) {
        SCOPED_TRACE(off);
        timed->off = off;
        line1->update(0);
        const engine::Image img = gl.render(*scene);
        ASSERT_FALSE(img.empty());
        const uint8_t* p = img.pixel(int(x), img.getHeight() - 1 - int(y));
        if (off) {
            EXPECT_LT(std::max({p[0], p[1], p[2]}), 40);
        } else {
            EXPECT_GT(p[1], 200);
            EXPECT_GT(p[2], 200);
        }
    }
}

TEST_F(LaserLines, BadInputIsLogged) {
    engine::LogCapture log;
    load();
    EXPECT_EQ(level->createLaserTurner("triangle9"), nullptr);
    EXPECT_TRUE(log.contains("laser switch \"triangle9\" not created: the level file has no such element"));
    EXPECT_EQ(level->createLaserLine("laser_9", nullptr), nullptr);
    LaserLine* bodiless = level->createLaserLine("laser_3", nullptr);
    ASSERT_NE(bodiless, nullptr);
    EXPECT_TRUE(log.contains("laser line \"laser_3\" has no body \"body_9\""));
    EXPECT_EQ(bodiless->body, nullptr);
    // A second barrier on a body that already has one.
    EXPECT_NE(level->createLaserLine("laser_1", nullptr), nullptr);
    EXPECT_TRUE(log.contains("laser line \"laser_1\": body \"body_0\" already belongs to another object"));
}

}  // namespace
}  // namespace game_test
