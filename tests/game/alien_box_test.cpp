// The alien box: it watches the ball for a moment without a break, stops, charges and fires two level rays
// that burn the ball they reach and end on the first solid thing; the level draws them while they fire; a
// touch from any side burns the ball; after its second volley the alien is spent.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "../engine/gl_test_util.h"
#include "game/actors/alien_box.h"
#include "game/app/game.h"
#include "level_fixture.h"

namespace game_test {
namespace {

constexpr float kFloorTop = 96;    // points
constexpr float kAlienX = 800;     // points: the alien's centre
constexpr float kWallFace = 1424;  // points: the wall right of the alien

std::string ach(int n) {
    char id[32];
    std::snprintf(id, sizeof id, "tumbo_achievement_%02d", n);
    return id;
}

class Aliens : public LevelFixture {
  protected:
    void SetUp() override {
        LevelFixture::SetUp();
        host.answer("NativeUtils.isSignedIn", 1);
    }
    // Level 51 of a floor, a ledge over the left (its top at 256 points), a wall right of the alien, and
    // the alien standing on the floor.
    void load() {
        levelFromXml(levelXml(floorXml("land1", 0, 1000) + floorXml("ledge1", 100, 300, 200) +
                              boxXml("wall1", 900, 250, 20, 100, 0) + ballXml(960, 281) +
                              boxXml("alien1", 500, 280, 40, 40)),
                     51);
        // Made by the build as a level without a script makes it.
        alien = dynamic_cast<AlienBox*>(level->getBodyObject(level->getBody("alien1")));
        ASSERT_NE(alien, nullptr);
        radius = level->player->body->GetFixtureList()->GetShape()->m_radius * PTM_RATIO;
        stage(level.get());
        run(30);  // settled, the ball out of sight behind the wall
    }
    float ballRadius() const { return radius; }
    void placeBall(float x, float bottom = kFloorTop) {
        b2Body* b = level->player->body;
        b->SetTransform(b2Vec2(x / PTM_RATIO, (bottom + ballRadius()) / PTM_RATIO), 0);
        b->SetLinearVelocity(b2Vec2(0, 0));
        b->SetAngularVelocity(0);
    }
    // Runs frames until the rays fire (at most `most`); false when they never did.
    bool untilRays(int most) {
        for (int f = 0; f < most; ++f) {
            run(1);
            if (alien->raysShown()) return true;
        }
        return false;
    }
    int achievementCalls(int n) const {
        return host.count("NativeUtils.unlockAchievement " + ach(n)) +
               host.count("NativeUtils.setAchievementSteps " + ach(n));
    }

    AlienBox* alien = nullptr;
    float radius = 0;  // the ball's, points
};

TEST_F(Aliens, WatchesChargesAndBurnsTheBallWithARayThatStopsOnWhatItMeets) {
    load();
    placeBall(400);
    run(40);  // two thirds of a second in sight: still watching
    EXPECT_FALSE(alien->glowing);
    run(8);
    ASSERT_TRUE(alien->glowing);
    EXPECT_EQ(alien->direction, 0);
    EXPECT_EQ(audio->count("playEffect alien_ray.ogg"), 1);
    EXPECT_TRUE(level->player->alive);  // charging
    ASSERT_TRUE(untilRays(100));
    EXPECT_EQ(alien->volleys, 1);
    EXPECT_FALSE(level->player->alive);
    EXPECT_EQ(game()->burnCount, 1);
    EXPECT_EQ(game()->rayHitCount, 1);
    // The left ray ends on the ball, the right one on the wall's face; both leave from the alien.
    EXPECT_NEAR(alien->rayPoints[0].x, kAlienX, 2);
    EXPECT_NEAR(alien->rayPoints[1].x, 400 + ballRadius(), 4);
    EXPECT_NEAR(alien->rayPoints[3].x, kWallFace, 1);
    EXPECT_FLOAT_EQ(alien->rayPoints[1].y, alien->rayPoints[0].y);
    EXPECT_TRUE(alien->splashes[1]->isVisible());
    EXPECT_NEAR(alien->splashes[1]->getPositionX(), kWallFace, 1);
}

TEST_F(Aliens, ABreakInSightStartsTheWatchAgain) {
    load();
    placeBall(400);
    run(30);
    placeBall(1536);  // behind the wall
    run(12);
    EXPECT_EQ(alien->watchTime, 0);
    placeBall(400);
    run(40);  // 0.67 s: the half second before the break does not count
    EXPECT_FALSE(alien->glowing);
    run(8);
    EXPECT_TRUE(alien->glowing);
}

TEST_F(Aliens, ADrownedAlienShowsItsOwnWetFaceAndFallsSilent) {
    load();
    placeBall(400);
    run(50);
    ASSERT_TRUE(alien->glowing);  // charging, its hum on
    ASSERT_NE(alien->raySound, 0u);
    const unsigned hum = alien->raySound;
    alien->Drawn();
    EXPECT_FALSE(alien->alive);
    EXPECT_EQ(alien->raySound, 0u);
    EXPECT_FALSE(audio->isEffectPlaying(hum));
    run(2);
    engine::SpriteFrame* wet = engine::FrameCache::instance().findSpriteFrame("alienBox_0106");
    ASSERT_NE(wet, nullptr);
    EXPECT_TRUE(alien->sprite->isFrameDisplayed(wet));
    run(3 * 60);
    EXPECT_TRUE(level->player->alive);  // a drowned alien fires no more
}

TEST_F(Aliens, ATouchFromAboveBurnsTheBallInsteadOfBouncingIt) {
    load();
    alien->direction = 0;
    placeBall(kAlienX, kFloorTop + 80);
    for (int f = 0; f < 30 && level->player->alive; ++f)
        run(1);
    EXPECT_FALSE(level->player->alive);
    EXPECT_EQ(game()->burnCount, 1);
    EXPECT_TRUE(alien->alive);  // the ball never kicks an alien
    EXPECT_EQ(achievementCalls(67), 1);
}

TEST_F(Aliens, AfterItsSecondVolleyTheAlienIsSpentAndItsRaysAreDrawnWhileTheyFire) {
    testutil::HeadlessGL gl(1024, 576);
    ASSERT_TRUE(gl.ok()) << gl.error();
    load();
    placeBall(448, 256);  // on the ledge, in sight, above the rays
    engine::Scene* scene = engine::Stage::instance().getRunningScene();
    ASSERT_NE(scene, nullptr);
    auto onRay = [&](const engine::Image& img) {
        const engine::Vec2 at = level->getPosition();
        const float x = at.x + 1100, y = at.y + alien->rayPoints[2].y;
        return img.pixel(int(x), img.getHeight() - 1 - int(y));
    };

    ASSERT_TRUE(untilRays(4 * 60));
    EXPECT_TRUE(level->player->alive);
    engine::Image img = gl.render(*scene);
    ASSERT_FALSE(img.empty());
    const uint8_t* p = onRay(img);
    EXPECT_GT(p[1], 200);  // the glow's cyan, or the white core
    EXPECT_GT(p[2], 200);

    run(20);  // the volley is over: nothing drawn there
    ASSERT_FALSE(alien->raysShown());
    img = gl.render(*scene);
    p = onRay(img);
    EXPECT_LT(std::min({p[0], p[1], p[2]}), 200);

    ASSERT_TRUE(untilRays(4 * 60));
    run(20);
    EXPECT_EQ(alien->volleys, 2);
    EXPECT_FALSE(alien->alive);
    EXPECT_TRUE(level->player->alive);
    EXPECT_EQ(audio->count("playEffect box_boom.ogg"), 1);
    EXPECT_EQ(alien->sprite->getChildByTag(33), nullptr);  // its aura went with it
}

}  // namespace
}  // namespace game_test
