// What a live object senses from its contacts (ground, slopes, walls, being squeezed) and how it turns its
// inputs into forces; each case is a small world.

#include <cmath>

#include "game/actors/live_object.h"
#include "level_fixture.h"

namespace game_test {
namespace {

// A rolling thing with the ball's driving numbers that writes its forces down.
struct Roller : LiveObject {
    explicit Roller(Level* l) : LiveObject(l) {
        health = 30;
        maxSpeed = 11;
        driveFadeSpeed = 7;
        groundForce = 35.8f;
        airMaxSpeed = 4;
        airForce = 21.5f;
        maxSpin = 10;
        spinTorque = 5.7f;
        jumpSpeed = 9.55f;
        crushImpulse = 15;
    }
    void ApplyForce(b2Vec2 v) override {
        forces.push_back(v);
        LiveObject::ApplyForce(v);
    }
    std::vector<b2Vec2> forces;
};

const std::string kFloor = floorXml("land1", 0, 1000);

std::string rollerXml(float x, float y) {
    return "<roller x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
           "\" type=\"2\" geom=\"0\" den=\"1\" frc=\"0.5\"><radius>36</radius></roller>";
}

// A static wedge whose top face rises to the right at `degrees`, its foot at (x, 300).
std::string slopeXml(float x, float degrees) {
    const float run = 200, rise = run * std::tan(degrees * 3.14159265f / 180);
    auto n = [](float v) { return std::to_string(v); };
    return "<slope x=\"" + n(x) + "\" y=\"300\" geom=\"2\" frc=\"0.6\"><p><v x=\"0\" y=\"0\"/><v x=\"" +
           n(run) + "\" y=\"" + n(-rise) + "\"/><v x=\"" + n(run) + "\" y=\"0\"/></p></slope>";
}

struct SenseCase {
    const char* name;
    std::string world;  // besides the floor and the ball of the level
    float x, y;         // where the roller starts (file units)
    b2Vec2 push;        // its velocity at the start
    int onGround;
    bool steep, wallLeft, wallRight, slopeLeft, slopeRight;
};

class Sensing : public LevelFixture, public ::testing::WithParamInterface<SenseCase> {};

TEST_P(Sensing, ContactsTellGroundSlopesAndWalls) {
    const SenseCase& c = GetParam();
    Level* l = levelFromXml(levelXml(kFloor + ballXml(40, 281) + c.world + rollerXml(c.x, c.y)));
    stage(l);
    engine::Ptr<Roller> r = engine::make<Roller>(l);
    r->setBody(l->getBody("roller"));
    r->body->SetLinearVelocity(c.push);
    // Settle, keeping the push on so walls stay touched.
    for (int i = 0; i < 40; ++i) {
        if (c.push.x != 0) r->body->SetLinearVelocity(b2Vec2(c.push.x, r->body->GetLinearVelocity().y));
        l->update(kFrame);
    }
    ASSERT_TRUE(r->alive);
    EXPECT_EQ(r->onGround, c.onGround);
    EXPECT_EQ(r->steepLeft || r->steepRight, c.steep);
    EXPECT_EQ(r->wallLeft, c.wallLeft);
    EXPECT_EQ(r->wallRight, c.wallRight);
    EXPECT_EQ(r->slopeLeft, c.slopeLeft);
    EXPECT_EQ(r->slopeRight, c.slopeRight);
    if (c.onGround == 0) {
        EXPECT_EQ(r->body->GetFixtureList()->GetFriction(), 0) << "no grip off the ground";
    }
}

// Two faces meeting at (x, 300) in a V, each `degrees` steep.
std::string vXml(float x, float degrees) {
    const float run = 200, rise = run * std::tan(degrees * 3.14159265f / 180);
    auto n = [](float v) { return std::to_string(v); };
    return "<vLeft x=\"" + n(x - run) + "\" y=\"300\" geom=\"2\"><p><v x=\"0\" y=\"0\"/><v x=\"0\" y=\"" +
           n(-rise) + "\"/><v x=\"" + n(run) + "\" y=\"0\"/></p></vLeft><vRight x=\"" + n(x) +
           "\" y=\"300\" geom=\"2\"><p><v x=\"0\" y=\"0\"/><v x=\"" + n(run) + "\" y=\"" + n(-rise) +
           "\"/><v x=\"" + n(run) + "\" y=\"0\"/></p></vRight>";
}

const std::string kWall = boxXml("wall", 540, 100, 40, 360, 0);

INSTANTIATE_TEST_SUITE_P(
    Worlds, Sensing,
    ::testing::Values(
        SenseCase{"FlatFloor", "", 500, 281, {0, 0}, 1, false, false, false, false, false},
        // On a 50 degree face the roller stands on ground, but too steep to drive.
        SenseCase{"SteepSlope", slopeXml(500, 50), 560, 200, {0, 0}, 1, true, false, false, false, true},
        SenseCase{"GentleSlope", slopeXml(500, 20), 600, 240, {0, 0}, 1, false, false, false, false, false},
        // Pressed against a lone wall high above the floor: in the air, a wall on the right.
        SenseCase{"WallOnTheRight", kWall, 500, 60, {3, 0}, 0, false, false, true, false, false},
        SenseCase{"WallOnTheLeft", kWall, 580, 60, {-3, 0}, 0, false, true, false, false, false},
        // Wedged in a V of two 60 degree faces: standing, but too steep to drive; a slope on each side.
        SenseCase{"SteepNotch", vXml(500, 60), 500, 255, {0, 0}, 1, true, false, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct DriveCase {
    float speed;       // the roller's own speed to the right, m/s
    bool right;        // driven right, else left
    float forceShare;  // of the full ground force
};

class GroundDrive : public LevelFixture, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(GroundDrive, FadesOnlyInTheDirectionOfMotion) {
    Level* l = levelFromXml(levelXml(kFloor + ballXml(40, 281) + rollerXml(300, 281)));
    stage(l);
    engine::Ptr<Roller> r = engine::make<Roller>(l);
    r->setBody(l->getBody("roller"));
    run(20);  // on the floor
    r->body->SetLinearVelocity(b2Vec2(GetParam().speed, 0));
    r->rightInput = GetParam().right;
    r->leftInput = !GetParam().right;
    r->forces.clear();
    r->LiveObject::update(0);  // senses and drives once, with the inputs set above
    ASSERT_TRUE(r->onGround);
    ASSERT_EQ(r->forces.size(), 1u);
    EXPECT_NEAR(std::abs(r->forces[0].x), 35.8f * GetParam().forceShare, 0.05f);
    if (GetParam().forceShare > 0) {
        EXPECT_EQ(r->forces[0].x > 0, GetParam().right);
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, GroundDrive,
                         ::testing::Values(DriveCase{0, true, 1}, DriveCase{7, true, 1},
                                           DriveCase{9, true, 0.5f}, DriveCase{11, true, 0},
                                           DriveCase{14, true, 0}, DriveCase{9, false, 1}));

TEST_F(LevelFixture, ABeltUnderfootCountsAsStandingStill) {
    Level* l = levelFromXml(
        levelXml(boxXml("belt", 500, 320, 1000, 40, 0) + ballXml(40, 281) + rollerXml(300, 281)));
    stage(l);
    physics::record(l->getBody("belt"))->surfaceSpeed = 2;
    engine::Ptr<Roller> r = engine::make<Roller>(l);
    r->setBody(l->getBody("roller"));
    run(20);
    r->body->SetLinearVelocity(b2Vec2(9 + 2, 0));  // 9 m/s over the belt
    r->rightInput = true;
    r->forces.clear();
    r->LiveObject::update(0);
    EXPECT_FLOAT_EQ(r->groundSpeed, 2);
    ASSERT_EQ(r->forces.size(), 1u);
    EXPECT_NEAR(r->forces[0].x, 35.8f * 0.5f, 0.05f);
}

struct CrushCase {
    const char* name;
    float dropDensity;  // of the box dropped on the roller
    bool crushed;
};

class Crushing : public LevelFixture, public ::testing::WithParamInterface<CrushCase> {};

TEST_P(Crushing, SqueezedHardEnoughIsCrushed) {
    Level* l = levelFromXml(levelXml(kFloor + ballXml(40, 281) + rollerXml(500, 281) +
                                     "<weight x=\"500\" y=\"150\" type=\"2\" geom=\"2\" den=\"" +
                                     std::to_string(GetParam().dropDensity) +
                                     "\"><p><v x=\"-60\" y=\"-30\"/><v x=\"60\" y=\"-30\"/><v x=\"60\" "
                                     "y=\"30\"/><v x=\"-60\" y=\"30\"/></p></weight>"));
    stage(l);
    engine::Ptr<Roller> r = engine::make<Roller>(l);
    r->setBody(l->getBody("roller"));
    run(90);
    EXPECT_EQ(!r->alive, GetParam().crushed);
    if (GetParam().crushed) {
        EXPECT_EQ(l->getBody("roller"), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Weights, Crushing,
                         ::testing::Values(CrushCase{"Feather", 0.01f, false}, CrushCase{"Anvil", 20, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelFixture, WaysToDieAndToBeHurt) {
    Level* l = levelFromXml(levelXml(kFloor + ballXml(40, 281) + rollerXml(300, 281)));
    stage(l);
    engine::Ptr<Roller> r = engine::make<Roller>(l);
    r->setBody(l->getBody("roller"));
    r->health = 15;
    r->Injure(10);
    EXPECT_EQ(r->health, 5);
    EXPECT_FLOAT_EQ(r->hurtTimer, 0.5f);
    EXPECT_TRUE(r->alive);
    l->update(kFrame);  // below 10: the next update kills it
    EXPECT_FALSE(r->alive);
    EXPECT_EQ(r->body, nullptr);
    r->Kill();  // a second death changes nothing
    r->Drawn();
    EXPECT_EQ(r->bubbles, nullptr);

    engine::Ptr<Roller> burnt = engine::make<Roller>(l);
    burnt->setBody(l->createBody("roller"));
    burnt->Burn();
    EXPECT_EQ(burnt->health, 20);
    EXPECT_TRUE(burnt->alive);
    burnt->Fall();
    EXPECT_FALSE(burnt->alive);
    EXPECT_NE(burnt->body, nullptr) << "a fallen object keeps its body";
}

TEST_F(LevelFixture, AJumpWaitsForItsCooldownAndSlowsWhenAlreadyRising) {
    Level* l = levelFromXml(levelXml(kFloor + ballXml(40, 281) + rollerXml(300, 281)), 16);  // volume 2
    stage(l);
    engine::Ptr<Roller> r = engine::make<Roller>(l);
    r->setBody(l->getBody("roller"));
    r->body->SetLinearVelocity(b2Vec2(0, 5));
    r->Jump();
    EXPECT_TRUE(r->jumped);
    EXPECT_NEAR(r->body->GetLinearVelocity().y, 0.5f * 9.55f, 1e-4f);
    r->Jump();
    EXPECT_FALSE(r->jumped) << "cooling down";
    r->jumpCooldown = 0;
    r->body->SetLinearVelocity(b2Vec2(0, 3));
    r->Jump();
    EXPECT_NEAR(r->body->GetLinearVelocity().y, (1 - 0.5f / 3) * 9.55f, 1e-4f);
}

}  // namespace
}  // namespace game_test
