// The frame of a running level: the capped physics step, the order of the passes and what each pass sees,
// deadly bodies and bullets, the clock, and the director's pause.

#include "engine/input.h"
#include "game/actors/live_object.h"
#include "game/host/host_callbacks.h"
#include "level_fixture.h"

namespace game_test {
namespace {

// The shared floor for most of these levels, with the ball placed at (80, 281) above its left
// part. The last test builds its own floor of 200 instead of 1000 so that the ball can run off the
// end.
const std::string kFloor = floorXml("land1", 0, 1000);

class LevelLoop : public LevelFixture {};

// One frame length handed to update and the physics step it must turn into. The two differ once dt
// passes the cap of 1/30 s.
struct StepCase {
    float dt;
    float step;  // what the world is stepped by
};

class StepCap : public LevelFixture, public ::testing::WithParamInterface<StepCase> {};

// The box starts high above the floor, so it touches nothing during the single update and its
// speed shows the step length directly. A dt of 5 s must give -15 / 30 = -0.5, where an uncapped
// step would give -75.
TEST_P(StepCap, ALongFrameNeverMakesTheWorldJump) {
    Level* l = levelFromXml(levelXml(kFloor + ballXml(80, 281) + boxXml("box1", 500, 50, 20, 20)));
    stage(l);
    b2Body* box = l->getBody("box1");
    ASSERT_NE(box, nullptr);
    l->update(GetParam().dt);
    // Free fall for one step of h: the speed is gravity times h.
    EXPECT_NEAR(box->GetLinearVelocity().y, -15.0f * GetParam().step, 1e-4f);
}

// Below the cap, exactly on it, just above it, far above it, and a zero frame, which must leave
// the box at rest.
INSTANTIATE_TEST_SUITE_P(Frames, StepCap,
                         ::testing::Values(StepCase{1.0f / 60, 1.0f / 60}, StepCase{1.0f / 30, 1.0f / 30},
                                           StepCase{1.0f / 20, 1.0f / 30}, StepCase{5.0f, 1.0f / 30},
                                           StepCase{0, 0}));

// The camera follows the ball's view point but never shows past the level's frame: at each edge the
// frame's edge sits exactly on the screen's; in between it follows.
TEST_F(LevelLoop, TheCameraStopsAtEachEdgeOfTheLevel) {
    struct Case {
        const char* what;
        float ballX;  // points; negative: from the level's right edge
        float viewH;  // the view point's height in file units (y down)
        int clampX;   // -1 left edge, +1 right edge, 0 follows
        int clampY;   // -1 bottom edge, +1 top edge, 0 follows
    };
    const Case cases[] = {
        {"left edge", 100, 0, -1, 0},
        {"right edge", -100, 0, +1, 0},
        {"bottom edge", 2400, 2000, 0, -1},
        {"top edge", 2400, -2000, 0, +1},
        {"top right corner", -100, -2000, +1, +1},
        {"in the middle", 2400, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string xml = "<level><frame x=\"0\" y=\"-360\" w=\"3000\" h=\"720\"/>" + kFloor +
                                ballXml(80, 281) + "<viewPoints><a x=\"0\" f=\"0.5\" h=\"" +
                                std::to_string(c.viewH) + "\"/></viewPoints></level>";
        Level* l = levelFromXml(xml);
        stage(l);
        const float W = 1024, H = 576;
        const engine::Rect b = l->bounds;
        ASSERT_GT(b.size.width, 2 * W);
        ASSERT_GT(b.size.height, H);
        const float px = c.ballX >= 0 ? c.ballX : b.maxX() + c.ballX, py = 300;
        l->player->sprite->setPosition(px, py);
        l->updateCamera(1.0f / 60);
        const float X = l->getPositionX(), Y = l->getPositionY();
        if (c.clampX < 0) EXPECT_FLOAT_EQ(X, -l->leftLimit);
        if (c.clampX > 0) EXPECT_FLOAT_EQ(X + b.maxX(), W);
        if (c.clampX == 0) EXPECT_FLOAT_EQ(X, 0.5f * W - px);
        const float d = H - 1.6f * c.viewH;  // the height the view point centres on
        if (c.clampY < 0) EXPECT_FLOAT_EQ(Y + b.minY(), 0);
        if (c.clampY > 0) EXPECT_FLOAT_EQ(Y + b.maxY(), H);
        if (c.clampY == 0) EXPECT_FLOAT_EQ(Y, 0.5f * H - d);
    }
}

// A level subclass puts its rules after the base update, so this test pins what that code may rely
// on: the passes that place sprites and move the camera have finished by then.
TEST_F(LevelLoop, ScriptRulesSeeThisFramesState) {
    struct Scripted : Level {
        using Level::Level;
        void update(float dt) override {
            Level::update(dt);
            // After the base frame: the sprite is already on the body, the camera already follows.
            if (player && player->body && player->sprite) {
                spriteOnBody = std::abs(player->sprite->getPositionX() -
                                        player->body->GetPosition().x * PTM_RATIO) < 1e-3f;
                cameraX = getPositionX();
                // The view point's f of 0.3 keeps the ball at 30% of the 1024-point width, so the
                // layer sits at 307.2 minus the sprite's x. With the sprite at 480 that is -172.8.
                // The min stops the layer at -leftLimit, so nothing left of the level's edge comes
                // into view.
                expectedCameraX = std::min(0.3f * 1024 - player->sprite->getPositionX(), -leftLimit);
            }
            ++rules;
        }
        // The starting values fail the checks on purpose: false, and a camera x of 0 against an
        // expected 1. If the guarded block never runs, the test cannot pass by accident.
        bool spriteOnBody = false;
        float cameraX = 0, expectedCameraX = 1;
        int rules = 0;
    };
    const std::string path = tempDir + "/scripted.xml";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the level reads it.
    std::ofstream(path) << levelXml(kFloor + ballXml(300, 281) +
                                    "<viewPoints><a x=\"0\" f=\"0.3\" h=\"180\"/></viewPoints>");
    // The level is made by hand because the test needs its own subclass, so the named elements
    // have to be built explicitly before staging.
    engine::Ptr<Scripted> l = engine::make<Scripted>(1, path);
    buildNamedElementsGenerically(*l);
    stage(l);
    // Cleared after staging so that the count covers just the 30 frames below.
    l->rules = 0;
    game()->rightKeyDown = true;
    run(30);
    EXPECT_EQ(l->rules, 30);
    EXPECT_TRUE(l->spriteOnBody);
    EXPECT_FLOAT_EQ(l->cameraX, l->expectedCameraX);
    EXPECT_TRUE(l->rightPressed);
}

TEST_F(LevelLoop, ABodyKilledByADeadlyBodyIsGoneBeforeTheNextStep) {
    Level* l = levelFromXml(levelXml(kFloor + ballXml(80, 281) + boxXml("box1", 500, 280, 30, 30) +
                                     boxXml("spikes", 500, 298, 200, 4, 0)));
    stage(l);
    b2Body* victim = l->getBody("box1");
    physics::record(l->getBody("spikes"))->isDeadly = true;
    engine::Ptr<LiveObject> box = engine::make<LiveObject>(l);
    box->setBody(victim);
    box->health = 30;
    // Counted before the first frame, so a drop of exactly one later means that the box alone was
    // removed.
    const int before = l->world->bodyCount();
    int frames = 0;
    // The frame limit turns a box that never reaches the spikes into a failed assertion instead of
    // an endless loop. Once the loop ends with the box dead, victim points to a destroyed body and
    // must not be used.
    while (box->alive && frames < 120) {
        l->update(kFrame);
        ++frames;
    }
    ASSERT_FALSE(box->alive) << "the box never touched the spikes";
    // Killed in the contact pass of this frame, and already out of the world when the frame ends.
    EXPECT_EQ(box->body, nullptr);
    EXPECT_EQ(l->world->bodyCount(), before - 1);
    EXPECT_EQ(l->getBody("box1"), nullptr);
    l->update(kFrame);  // and the next frame steps a world without it
    EXPECT_EQ(l->world->bodyCount(), before - 1);
}

// Contact with a deadly body must cost one attempt, not one per frame of contact: both counters
// stay at 1 over the 20 frames, and the player's body is gone.
TEST_F(LevelLoop, TheBallOnADeadlyBodyIsPrickedAndTheAttemptLost) {
    game()->gameMode = 0;
    Level* l = levelFromXml(levelXml(kFloor + ballXml(80, 281) + boxXml("thorns", 80, 298, 100, 4, 0)));
    stage(l);
    physics::record(l->getBody("thorns"))->isDeadly = true;
    run(20);
    EXPECT_FALSE(l->player->alive);
    EXPECT_EQ(game()->prickCount, 1);
    EXPECT_EQ(game()->dieCount, 1);
    EXPECT_EQ(l->state, 2);
    EXPECT_EQ(l->player->body, nullptr);
}

// With both flags set, isHurting wins over isDeadly: the hit takes 10 from a health of 30 and the
// player lives on.
TEST_F(LevelLoop, HurtingBodiesInjureInsteadOfKilling) {
    Level* l = levelFromXml(levelXml(kFloor + ballXml(80, 281) + boxXml("shot", 80, 298, 100, 4, 0)));
    stage(l);
    auto* r = physics::record(l->getBody("shot"));
    r->isDeadly = true;
    r->isHurting = true;
    int frames = 0;
    // Stops at the first change of health, so a single hit is measured however soon it lands. More
    // frames could add further hits.
    while (l->player->health == 30 && frames++ < 30)
        l->update(kFrame);
    EXPECT_EQ(l->player->health, 20);
    EXPECT_TRUE(l->player->alive);
    EXPECT_TRUE(audio->called("playEffect pl_damage.ogg"));
}

struct BulletCase {
    const char* name;
    bool sensorTarget;
    bool spent;
};

class Bullets : public LevelFixture, public ::testing::WithParamInterface<BulletCase> {};

// A bullet shot at a solid target is used up, while a sensor lets it through. Spent means moved
// far away, turned static and stripped of its bullet flag, but not destroyed, so the body pointer
// stays usable for the checks.
TEST_P(Bullets, ASpentBulletIsParkedAndMadeStatic) {
    const std::string sens = GetParam().sensorTarget ? "sens=\"1\"" : "";
    Level* l = levelFromXml(levelXml(kFloor + ballXml(80, 281) + boxXml("shot", 300, 200, 8, 8) +
                                     boxXml("target", 400, 200, 10, 100, 0, sens)));
    stage(l);
    b2Body* shot = l->getBody("shot");
    // This flag lives in the game's own record of the body and is what the level looks at. It is
    // separate from Box2D's bullet setting.
    physics::record(shot)->isBullet = true;
    shot->SetLinearVelocity(b2Vec2(20, 0));
    run(1);
    // Read after one frame because the weight is held up only from then on. The vertical speed
    // must keep this value, whatever the first step left in it.
    const float vy = shot->GetLinearVelocity().y;
    run(29);
    if (GetParam().spent) {
        EXPECT_EQ(shot->GetType(), b2_staticBody);
        EXPECT_FLOAT_EQ(shot->GetPosition().x, 50000);
        EXPECT_FALSE(physics::record(shot)->isBullet);
    } else {
        // It flies on, straight: from its first frame on its weight is held up.
        EXPECT_EQ(shot->GetType(), b2_dynamicBody);
        // Level coordinates are scaled by 1.6 to pixels and then divided by PTM_RATIO to world
        // units, so this is the target's x: the bullet has passed it.
        EXPECT_GT(shot->GetPosition().x, 400 * 1.6f / PTM_RATIO);
        EXPECT_NEAR(shot->GetLinearVelocity().y, vy, 1e-4f);
    }
}

// The name becomes the suffix of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Targets, Bullets,
                         ::testing::Values(BulletCase{"wall", false, true},
                                           BulletCase{"sensor", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelLoop, ThePausedDirectorStopsTheLevel) {
    Level* l = levelFromXml(levelXml(kFloor + ballXml(80, 281) + boxXml("box1", 500, 50, 20, 20)));
    stage(l);
    // A move starts the clock. Without it levelTime would be 0 before and after the pause, and the
    // comparison would prove nothing.
    game()->rightKeyDown = true;
    run(10);
    const b2Vec2 box = l->getBody("box1")->GetPosition();
    const float clock = game()->levelTime;
    const long frames = l->frameCount();
    game()->pause();
    run(30);
    // Exact comparison is intended: no step may run while paused, so not even a rounding
    // difference is allowed.
    EXPECT_EQ(l->getBody("box1")->GetPosition().y, box.y);
    EXPECT_EQ(game()->levelTime, clock);
    EXPECT_EQ(l->frameCount(), frames);
    game()->resume();
    run(1);
    EXPECT_LT(l->getBody("box1")->GetPosition().y, box.y);
}

// The 30 idle frames add nothing. The frame that first sees the key already counts, and the clock
// goes on after the release: 1 + 59 = 60 frames.
TEST_F(LevelLoop, TheClockRunsFromTheFirstMove) {
    Level* l = levelFromXml(levelXml(kFloor + ballXml(80, 281)));
    stage(l);
    run(30);
    EXPECT_EQ(game()->levelTime, 0);
    game()->rightKeyDown = true;
    run(1);
    game()->rightKeyDown = false;
    run(59);
    EXPECT_NEAR(game()->levelTime, 60 * kFrame, 1e-4f);
}

TEST_F(LevelLoop, ControllerKeysSteerTheBallThroughTheSessionFlags) {
    Level* l = levelFromXml(levelXml(kFloor + ballXml(80, 281)));
    stage(l);
    HostCallbacks::keyPressed(22, true);  // pad right
    run(30);
    EXPECT_TRUE(game()->rightKeyDown);
    EXPECT_GT(l->player->body->GetLinearVelocity().x, 1);
    HostCallbacks::keyReleased(22);
    HostCallbacks::keyPressed(96, true);  // button A
    // No frame runs between the key calls and these checks, so the host entry points must change
    // the session flags at once rather than on the next update.
    EXPECT_FALSE(game()->rightKeyDown);
    EXPECT_TRUE(game()->jumpKeyDown);
}

// Leaving the world counts as a fall, not a prick, yet ends in the same lost state 2. The 400
// frames leave time to roll off the short floor and drop.
TEST_F(LevelLoop, ABallThatLeavesTheWorldFallsAndTheAttemptIsLost) {
    Level* l = levelFromXml(levelXml(floorXml("land1", 0, 200) + ballXml(80, 281)));
    stage(l);
    game()->rightKeyDown = true;
    run(400);
    EXPECT_FALSE(l->player->alive);
    EXPECT_EQ(game()->fallCount, 1);
    EXPECT_EQ(l->state, 2);
}

}  // namespace
}  // namespace game_test
