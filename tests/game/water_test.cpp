// Water: a sensor body whose buoyancy controller takes every dynamic body touching it and lets go of it when
// it leaves; bodies entering after the first frame splash (unless mute), a live object sinking below the
// surface drowns, a river carries what floats in it, and a body destroyed in the water leaves the controller
// first.

#include <cmath>
#include <string>

#include "engine/animation.h"
#include "engine/frame_cache.h"
#include "engine/particle_system.h"
#include "game/actors/live_object.h"
#include "game/app/game.h"
#include "game/level/frame_list.h"
#include "game/mechanisms/water.h"
#include "level_fixture.h"

namespace game_test {
namespace {

constexpr float kUnit = 1.6f;  // points per file unit
constexpr float kH = 576;      // design height in points

std::string n(float v) {
    return std::to_string(v);
}

// A sensor pool with its origin on the surface: x from x0 to x1, surface at y, depth d (file units).
std::string poolXml(const std::string& name, float x0, float x1, float y, float d = 100) {
    return "<" + name + " x=\"" + n(x0) + "\" y=\"" + n(y) +
           "\" type=\"0\" geom=\"2\" sens=\"1\" dx=\"0\" dy=\"1\"><p><v x=\"0\" y=\"0\"/><v x=\"" +
           n(x1 - x0) + "\" y=\"0\"/><v x=\"" + n(x1 - x0) + "\" y=\"" + n(d) + "\"/><v x=\"0\" y=\"" + n(d) +
           "\"/></p></" + name + ">";
}

// A dynamic crate of side s centred at (x, y), of the given density.
std::string crateXml(const std::string& name, float x, float y, float density, float s = 40) {
    const std::string h = n(s / 2), m = n(-s / 2);
    return "<" + name + " x=\"" + n(x) + "\" y=\"" + n(y) + "\" type=\"2\" geom=\"2\" den=\"" + n(density) +
           "\" frc=\"0.4\"><p><v x=\"" + m + "\" y=\"" + m + "\"/><v x=\"" + h + "\" y=\"" + m +
           "\"/><v x=\"" + h + "\" y=\"" + h + "\"/><v x=\"" + m + "\" y=\"" + h + "\"/></p></" + name + ">";
}

// A pool from x 300 to 700, surface at y 200, on a floor at y 300; the ball waits on a ledge far left.
const std::string kPond = floorXml("land1", 0, 1000, 300) + floorXml("ledge", 0, 120, 100) + ballXml(60, 81) +
                          poolXml("pool", 300, 700, 200) + crateXml("floater", 400, 200, 0.35f) +
                          crateXml("dropped", 550, 60, 0.35f) + crateXml("muted", 650, 60, 0.35f);

// The same pool with only the crate that starts in it.
const std::string kStill = floorXml("land1", 0, 1000, 300) + floorXml("ledge", 0, 120, 100) +
                           ballXml(60, 81) + poolXml("pool", 300, 700, 200) +
                           crateXml("floater", 400, 200, 0.35f);

class Waters : public LevelFixture {
  protected:
    // Builds the file like a script would: the named bodies, then the water.
    Level* build(const std::string& inner, int number = 1, float current = 0, const char* water = "pool") {
        const std::string path = tempDir + "/water_level.xml";
        std::ofstream(path) << levelXml(inner);
        level = Level::createFromFile(path, number);
        for (const char* body : {"land1", "ledge", "floater", "dropped", "muted", "stone", "wall"})
            if (level->doc.has(body)) level->createBody(body);
        pond = level->createWater(water, current);
        stage(level.get());
        return level.get();
    }
    b2Body* body(const char* name) const { return level->getBody(name); }
    static float surfaceY() { return (kH - 200 * kUnit) / PTM_RATIO; }  // metres
    int splashes() const { return audio->count("playEffect water_splash.ogg"); }

    Water* pond = nullptr;
};

TEST_F(Waters, TheWaterIsBuiltFromItsElementWithItsSurfaceAndController) {
    // The water's picture and its ten surface frames.
    for (int k = 0; k <= 10; ++k)
        engine::FrameCache::instance().addSpriteFrame(
            engine::SpriteFrame::create(nullptr, engine::Rect(0, 0, 640, 160)),
            k == 0 ? "pool" : frameName("pool", k));
    Level* l = build(kPond);
    ASSERT_NE(pond, nullptr);
    ASSERT_NE(pond->controller, nullptr);
    EXPECT_EQ(l->world->controllerCount(), 1u);
    const physics::BuoyancyControllerDef& s = pond->controller->settings;
    EXPECT_EQ(s.surfaceNormal, b2Vec2(0, 1));
    EXPECT_FLOAT_EQ(s.surfaceOffset, std::trunc(kH - 200 * kUnit) / PTM_RATIO);
    EXPECT_FLOAT_EQ(s.fluidDensity, 0.7f);
    EXPECT_EQ(s.flowVelocity, b2Vec2(0, 0));
    EXPECT_FLOAT_EQ(s.linearDragFactor, 5);
    EXPECT_FLOAT_EQ(s.angularDragFactor, 2);
    EXPECT_FALSE(s.weighByDensity);
    EXPECT_TRUE(s.takeWorldGravity);

    // The animated surface over the water, its animation "%s_%d_waves" playing.
    EXPECT_EQ(pond->wavesAnimation, "pool_1_waves");
    ASSERT_NE(pond->waves, nullptr);
    EXPECT_EQ(pond->waves->getParent(), l);
    EXPECT_TRUE(l->isAnimation(pond->waves, "pool_1_waves"));
    engine::Animation* surface = engine::AnimationCache::instance().getAnimation("pool_1_waves");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->getFrames().size(), 18u);  // 1 to 10, then 9 back to 2
    EXPECT_GT(surface->getLoops(), 1000u);        // for ever
    EXPECT_FLOAT_EQ(pond->waves->getPositionY(), pond->sprite->getPositionY() - 0.3f);
    EXPECT_EQ(pond->waves->getAnchorPoint(), pond->sprite->getAnchorPoint());

    // A level file that has no such element: no water, a word in the log, the level plays on.
    engine::LogCapture log;
    EXPECT_EQ(l->createWater("lake9", 0), nullptr);
    EXPECT_TRUE(log.contains("water \"lake9\" has no body"));
    run(2);
}

TEST_F(Waters, SomeLevelsShowTheirWaterEnlarged) {
    struct Case {
        int level;
        const char* name;
        float scale;
    };
    for (const Case& c : {Case{1, "pool", 1}, Case{6, "pool", 1.05f}, Case{11, "pool", 1.49f},
                          Case{28, "water2", 1.2314f}, Case{28, "water1", 1}, Case{29, "pool", 1.2051f}}) {
        SCOPED_TRACE(c.level);
        const std::string inner =
            floorXml("land1", 0, 1000, 300) + ballXml(60, 281) + poolXml(c.name, 300, 700, 200);
        build(inner, c.level, 0, c.name);
        ASSERT_NE(pond, nullptr);
        EXPECT_FLOAT_EQ(pond->sprite->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(pond->waves->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(pond->waves->getPositionY(), pond->sprite->getPositionY() - 0.3f / c.scale);
    }
}

TEST_F(Waters, BodiesInTheWaterAtTheStartAreTakenSilentlyAndLaterOnesSplashOnceUnlessMute) {
    Level* l = build(kPond);
    physics::record(body("muted"))->isMute = true;
    b2Body* floater = body("floater");
    b2Body* dropped = body("dropped");
    b2Body* muted = body("muted");
    run(1);
    EXPECT_FALSE(pond->firstUpdate);
    EXPECT_TRUE(pond->controller->isAttached(floater));
    EXPECT_FALSE(pond->controller->isAttached(dropped));
    EXPECT_EQ(splashes(), 0);
    EXPECT_FALSE(pond->controller->isAttached(l->playerBody()));  // on its ledge

    // The dropped crate splashes on the frame it enters, and only then.
    int entered = -1;
    for (int f = 0; f < 120 && entered < 0; ++f) {
        run(1);
        if (pond->controller->isAttached(dropped)) entered = f;
        EXPECT_EQ(splashes(), entered < 0 ? 0 : 1) << "frame " << f;
    }
    ASSERT_GE(entered, 0);
    // Drops fly up where it broke the surface, in front of the water, and are gone once they fell.
    std::vector<engine::ParticleSystem*> drops;
    for (const auto& child : l->getChildren())
        if (auto* ps = dynamic_cast<engine::ParticleSystem*>(child.get()))
            if (ps->getFile() == "water_splash.plist") drops.push_back(ps);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_NEAR(drops[0]->getPositionX(), dropped->GetPosition().x * PTM_RATIO, 1);
    EXPECT_FLOAT_EQ(drops[0]->getPositionY(), pond->sprite->getPositionY());
    EXPECT_EQ(drops[0]->getZOrder(), pond->sprite->getZOrder() + 1);
    run(240);
    EXPECT_EQ(splashes(), 1);
    for (const auto& child : l->getChildren())
        EXPECT_EQ(dynamic_cast<engine::ParticleSystem*>(child.get()), nullptr);
    EXPECT_TRUE(pond->controller->isAttached(muted));  // taken, without a sound
    // All three float: half of each crate under the water.
    for (b2Body* b : {floater, dropped, muted})
        EXPECT_NEAR(b->GetPosition().y, surfaceY(), 0.08f);
}

TEST_F(Waters, ABodyThatLeavesIsLetGoAndOneComingBackSplashesAgain) {
    build(kStill);
    b2Body* floater = body("floater");
    run(30);
    ASSERT_TRUE(pond->controller->isAttached(floater));
    floater->SetTransform(b2Vec2(900 * kUnit / PTM_RATIO, 3), 0);  // onto the dry floor right of the pool
    floater->SetLinearVelocity(b2Vec2(0, 0));
    run(2);
    EXPECT_FALSE(pond->controller->isAttached(floater));
    EXPECT_EQ(pond->controller->bodyCount(), 0u);
    EXPECT_EQ(splashes(), 0);
    floater->SetTransform(b2Vec2(500 * kUnit / PTM_RATIO, surfaceY()), 0);
    run(2);
    EXPECT_TRUE(pond->controller->isAttached(floater));
    EXPECT_EQ(splashes(), 1);
}

TEST_F(Waters, TheBallDrownsOnceItsCentreSinksBelowTheSurface) {
    Level* l = build(kPond);
    Player* ball = l->player;
    ASSERT_NE(ball, nullptr);
    ball->body->SetTransform(b2Vec2(450 * kUnit / PTM_RATIO, surfaceY() + 1.5f), 0);
    bool touchedAlive = false;
    int frames = 0;
    while (ball->alive && frames++ < 180) {
        run(1);
        const bool wet = pond->controller->isAttached(ball->body);
        if (ball->alive) {
            // In the water with its centre still above the surface: not drowning yet.
            EXPECT_GE(ball->body->GetPosition().y, surfaceY() - 1e-4f);
            touchedAlive = touchedAlive || wet;
        } else {
            EXPECT_LT(ball->body->GetPosition().y, surfaceY());
        }
    }
    EXPECT_TRUE(touchedAlive);
    ASSERT_FALSE(ball->alive);
    EXPECT_EQ(game()->drownCount, 1);
    EXPECT_EQ(audio->count("playEffect pl_drown.ogg"), 1);
    EXPECT_EQ(l->state, 2);
    EXPECT_NE(ball->body, nullptr);  // a drowned ball keeps its body and sinks on
    EXPECT_NE(ball->bubbles, nullptr);
    run(20);
    EXPECT_EQ(game()->drownCount, 1);  // told every frame, drowned once
    EXPECT_TRUE(pond->controller->isAttached(ball->body));
}

TEST_F(Waters, AnyLiveObjectDrownsNotOnlyTheBall) {
    build(kPond + crateXml("stone", 500, 150, 2));
    auto* enemy = new LiveObject(level.get());  // kept by the level
    enemy->health = 30;
    enemy->setBody(body("stone"));
    for (int f = 0; f < 180 && enemy->alive; ++f)
        run(1);
    EXPECT_FALSE(enemy->alive);
    EXPECT_NE(enemy->bubbles, nullptr);
    EXPECT_LT(body("stone")->GetPosition().y, surfaceY());
    EXPECT_TRUE(level->player->alive);
}

TEST_F(Waters, ARiverCarriesWhatFloatsInIt) {
    build(kPond, 10, 1.5f);
    EXPECT_EQ(pond->controller->settings.flowVelocity, b2Vec2(1.5f, 0));
    b2Body* floater = body("floater");
    const float x0 = floater->GetPosition().x;
    run(60);
    EXPECT_GT(floater->GetPosition().x, x0 + 0.8f);
    EXPECT_GT(floater->GetLinearVelocity().x, 1);
}

TEST_F(Waters, ABodyInTwoWatersIsInBothControllers) {
    // Two pools side by side; a wide crate sits across the join.
    Level* l = build(floorXml("land1", 0, 1000, 300) + ballXml(60, 281) + poolXml("pool", 300, 500, 200) +
                     poolXml("pool2", 500, 700, 200) + crateXml("floater", 500, 200, 0.35f, 80));
    Water* second = l->createWater("pool2", 0);
    ASSERT_NE(second, nullptr);
    run(10);
    EXPECT_TRUE(pond->controller->isAttached(body("floater")));
    EXPECT_TRUE(second->controller->isAttached(body("floater")));
    EXPECT_EQ(l->world->controllerCount(), 2u);
}

// Meant for the sanitizer build: a body destroyed while the water holds it must leave the controller before
// it goes, whether it is destroyed between frames or from inside the object pass (as a killed enemy is).
class Destroyer : public GameObject {
  public:
    Destroyer(Level* l, b2Body* victim) : GameObject(l), victim_(victim) {
        // An own body so the level's object pass updates it.
        b2BodyDef def;
        setBody(l->world->createBody(def));
    }
    void update(float) override {
        if (victim_) level->destroyBody(victim_);
        victim_ = nullptr;
    }

  private:
    b2Body* victim_;
};

TEST_F(Waters, ABodyDestroyedInTheWaterLeavesItsControllerFirst) {
    Level* l = build(kPond + crateXml("stone", 500, 250, 0.35f));
    run(60);
    b2Body* floater = body("floater");
    b2Body* stone = body("stone");
    ASSERT_TRUE(pond->controller->isAttached(floater));
    ASSERT_TRUE(pond->controller->isAttached(stone));
    const size_t before = pond->controller->bodyCount();

    l->destroyBody(floater);
    EXPECT_EQ(pond->controller->bodyCount(), before - 1);
    run(5);

    new Destroyer(l, stone);  // kept by the level
    run(1);
    EXPECT_EQ(body("stone"), nullptr);
    EXPECT_EQ(pond->controller->bodyCount(), before - 2);
    for (b2Body* b : pond->controller->bodies())
        EXPECT_TRUE(b == body("dropped") || b == body("muted"));
    run(30);
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

// The fixture level, built without a script: its "water1" becomes a Water by the factory table.
TEST_F(Waters, ALevelFileWithAPondBuildsItsWaterByName) {
    level = Level::createFromFile(std::string(TUMBO_FIXTURE_DIR) + "/levels/water_and_pits.xml", 1);
    buildNamedElementsGenerically(*level);
    stage(level.get());
    auto* water = dynamic_cast<Water*>(level->getBodyObject(level->getBody("water1")));
    ASSERT_NE(water, nullptr);
    const float surface = water->controller->settings.surfaceOffset;
    run(180);
    for (const char* plank : {"plank1", "plank2", "plank3"}) {
        b2Body* b = level->getBody(plank);
        EXPECT_TRUE(water->controller->isAttached(b)) << plank;
        EXPECT_NEAR(b->GetPosition().y, surface, 0.2f) << plank;  // afloat
    }
    b2Body* stone = level->getBody("stone1");
    EXPECT_TRUE(water->controller->isAttached(stone));
    EXPECT_LT(stone->GetPosition().y, surface - 0.6f);  // on the bed
    EXPECT_EQ(splashes(), 1);                           // the stone, dropped in; the planks started there
    EXPECT_TRUE(level->player->alive);
}

}  // namespace
}  // namespace game_test
