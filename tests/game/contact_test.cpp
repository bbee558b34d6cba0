// Contact filtering: one-sided platforms, belts through the contact's tangent speed, and the level's
// physics services (collision groups, the step under a point, clearing bullets).

#include "game/level/contact_listener.h"
#include "level_fixture.h"

namespace game_test {
namespace {

const std::string kFloor = floorXml("land1", 0, 1000);

struct OneSideCase {
    const char* name;
    bool ball;       // the player's ball, else a plain box (no game object)
    float startY;    // file units (y down); the platform's top is at 200
    float upSpeed;   // m/s at the start
    bool endsAbove;  // resting on the platform at the end
};

class OneSided : public LevelFixture, public ::testing::WithParamInterface<OneSideCase> {};

TEST_P(OneSided, PassFromBelowLandFromAbove) {
    const OneSideCase& c = GetParam();
    // The plank is centred at 205 and 10 high, which puts its top at 200. It spans x 400 to 600,
    // so in the box cases the ball at x 80 stays clear of it.
    std::string inner = kFloor + boxXml("plank", 500, 205, 200, 10, 0, "oneSide=\"1\"");
    inner += c.ball ? ballXml(500, c.startY) : ballXml(80, 281) + boxXml("box1", 500, c.startY, 30, 30);
    Level* l = levelFromXml(levelXml(inner));
    stage(l);
    b2Body* mover = c.ball ? l->player->body : l->getBody("box1");
    mover->SetLinearVelocity(b2Vec2(0, c.upSpeed));
    run(180);
    // File y runs down and is scaled by 1.6, while the world's y runs up from the bottom of a
    // 576-point screen: 576 - 1.6 * 200 = 256 points, then divided into metres.
    const float plankTop = (576 - 1.6f * 200) / PTM_RATIO;
    if (c.endsAbove) {
        EXPECT_GT(mover->GetPosition().y, plankTop);
        // Height alone would also pass for a body still in flight above the plank, so it must have
        // come to rest too.
        EXPECT_NEAR(mover->GetLinearVelocity().y, 0, 0.05f) << "not resting";
    } else {
        EXPECT_LT(mover->GetPosition().y, plankTop);
    }
}

// From the same depth below the platform, 11 m/s carries the ball through and 4 m/s does not. The
// two cases starting at 150 begin above it and fall.
INSTANTIATE_TEST_SUITE_P(Cases, OneSided,
                         ::testing::Values(OneSideCase{"BallJumpsUpThroughAndLands", true, 281, 11, true},
                                           OneSideCase{"BallTooSlowStaysBelow", true, 281, 4, false},
                                           OneSideCase{"BallFallsOntoIt", true, 150, 0, true},
                                           OneSideCase{"BoxThrownUpThroughAndRests", false, 280, 11, true},
                                           OneSideCase{"BoxDroppedOntoIt", false, 150, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The decision itself, step by step: the ball gets the platform only once it is clear above it and no
// longer rising; rising through it, it never does, however high its centre already is.
TEST_F(LevelFixture, OneSidedPlatformDecisionForTheBallAndOtherBodies) {
    Level* l = levelFromXml(levelXml(kFloor + boxXml("plank", 500, 205, 200, 10, 0, "oneSide=\"1\"") +
                                     ballXml(500, 281) + boxXml("box1", 300, 150, 30, 30)));
    stage(l);
    b2Body* plank = l->getBody("plank");
    b2Body* ball = l->player->body;
    b2Body* box = l->getBody("box1");
    ASSERT_TRUE(plank && ball && box);
    ContactListener listener(l);
    const float py = plank->GetPosition().y;
    struct Case {
        const char* what;
        bool isBall;
        float above;  // metres of the body's centre above the platform's
        float vy;
        bool enabled;
    };
    const Case cases[] = {
        {"ball clear above, still rising", true, 1.0f, 3.0f, false},
        {"ball clear above, barely rising", true, 1.0f, 0.2f, false},
        {"ball clear above, at its apex", true, 1.0f, 0.05f, true},
        {"ball clear above, falling", true, 1.0f, -2.0f, true},
        {"ball not yet clear, falling", true, 0.5f, -2.0f, false},
        {"ball below, rising", true, -0.5f, 5.0f, false},
        {"box above, rising", false, 0.1f, 3.0f, true},
        {"box below, falling", false, -0.1f, -3.0f, false},
    };
    for (const Case& c : cases) {
        b2Body* b = c.isBall ? ball : box;
        b->SetTransform(b2Vec2(plank->GetPosition().x, py + c.above), 0);
        b->SetLinearVelocity(b2Vec2(0, c.vy));
        EXPECT_EQ(listener.oneSidedContactEnabled(plank, b), c.enabled) << c.what;
    }
}

class Belts : public LevelFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(Belts, WhatLiesOnABeltIsCarriedItsWay) {
    // The box made before or after the belt: Box2D then orders the contact's fixtures either way.
    const bool boxFirst = GetParam();
    // The belt's top is 290 - 10 = 280 and the box's underside is 265 + 15 = 280, so the box
    // starts just touching the belt.
    const std::string belt = boxXml("belt", 500, 290, 600, 20, 0);
    const std::string box = boxXml("box1", 500, 265, 30, 30);
    Level* l = levelFromXml(levelXml(kFloor + ballXml(80, 281) + (boxFirst ? box + belt : belt + box)));
    stage(l);
    b2Body* beltBody = l->getBody("belt");
    physics::record(beltBody)->surfaceSpeed = 2;
    run(120);
    b2Body* b = l->getBody("box1");
    EXPECT_NEAR(b->GetLinearVelocity().x, 2, 0.1f);
    // A body's contact list also holds pairs whose bounds merely overlap, and contacts with other
    // bodies, so both are skipped.
    for (b2ContactEdge* ce = beltBody->GetContactList(); ce; ce = ce->next) {
        if (ce->other != b || !ce->contact->IsTouching()) continue;
        const bool beltIsA = ce->contact->GetFixtureA()->GetBody() == beltBody;
        // The same signed speed is expected whichever body owns fixture A; the body order only
        // labels a failure.
        EXPECT_FLOAT_EQ(ce->contact->GetTangentSpeed(), 2) << (beltIsA ? "belt A" : "belt B");
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, Belts, ::testing::Bool());

TEST_F(LevelFixture, GetBodyAtPointFindsOnlySteps) {
    Level* l = levelFromXml(levelXml(kFloor + ballXml(80, 281) + boxXml("wall", 500, 200, 100, 100, 0) +
                                     boxXml("step", 500, 200, 40, 40, 0)));
    physics::record(l->getBody("step"))->isStep = true;
    // Both boxes are centred here, the step covering 480 to 520 in file units and the wall 450 to
    // 550. The step must be found through the overlap, while x 460 below lies in the wall alone
    // and yields null.
    const b2Vec2 inBoth(500 * 1.6f / PTM_RATIO, (576 - 1.6f * 200) / PTM_RATIO);
    EXPECT_EQ(l->GetBodyAtPoint(inBoth), l->getBody("step"));
    const b2Vec2 wallOnly(460 * 1.6f / PTM_RATIO, (576 - 1.6f * 200) / PTM_RATIO);
    EXPECT_EQ(l->GetBodyAtPoint(wallOnly), nullptr);
}

TEST_F(LevelFixture, CollisionGroupsLetBodiesPassAndResetRestoresThem) {
    Level* l = levelFromXml(levelXml(kFloor + ballXml(80, 281) + boxXml("box1", 500, 100, 30, 30) +
                                     boxXml("shelf", 500, 200, 200, 10, 0, "category=\"4\" mask=\"5\"")));
    stage(l);
    b2Body* box = l->getBody("box1");
    b2Body* shelf = l->getBody("shelf");
    // In Box2D, fixtures sharing a negative group never collide, whatever their category and mask.
    // Without it these two would meet: the shelf's mask 5 includes the default category 1, and the
    // default mask 0xFFFF includes the shelf's 4.
    l->SetCollide(box, -1);
    l->SetCollide(shelf, -1);
    EXPECT_EQ(shelf->GetFixtureList()->GetFilterData().categoryBits, 4);
    run(90);
    const float shelfY = (576 - 1.6f * 200) / PTM_RATIO;
    EXPECT_LT(box->GetPosition().y, shelfY) << "fell through the shelf";
    l->ResetCollide(shelf);
    const b2Filter f = shelf->GetFixtureList()->GetFilterData();
    // The reset gives Box2D's default filter, not the category 4 and mask 5 the shelf was loaded
    // with.
    EXPECT_EQ(f.categoryBits, 1);
    EXPECT_EQ(f.maskBits, 0xFFFF);
    EXPECT_EQ(f.groupIndex, 0);
}

TEST_F(LevelFixture, CleanBulletsTakesEveryBulletAndItsSprite) {
    Level* l = levelFromXml(levelXml(kFloor + ballXml(80, 281) + boxXml("b1", 300, 100, 8, 8) +
                                     boxXml("b2", 400, 100, 8, 8) + boxXml("box1", 500, 100, 30, 30)));
    stage(l);
    physics::record(l->getBody("b1"))->isBullet = true;
    physics::record(l->getBody("b2"))->isBullet = true;
    const int before = l->world->bodyCount();
    l->CleanBullets();
    EXPECT_EQ(l->world->bodyCount(), before - 2);
    EXPECT_NE(l->getBody("box1"), nullptr);
    // Steps on after the removal, so that anything still holding a removed body or sprite would be
    // used here.
    run(2);
}

}  // namespace
}  // namespace game_test
