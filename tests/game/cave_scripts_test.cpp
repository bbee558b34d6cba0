// The rules the cave levels' scripts add to the loop: the boom box that level 65 wakes when the ball
// passes high over its gallery, and level 66's thorn cart, pushed toward the ball until it has gone far
// enough, with the achievement for letting it pass.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "game/actors/boom_box.h"
#include "game/levels/level_scripts.h"
#include "game/levels/volume_5.h"
#include "level_fixture.h"

namespace game_test {
namespace {

class CaveScripts : public LevelFixture {
  protected:
    // Level n's script over a small level file of the given elements.
    Level* build(int n, const std::string& inner) {
        const std::string path = tempDir + "/cave_script_under_test.xml";
        std::ofstream(path) << levelXml(inner, 4000);
        level = createLevelScript(n, path);
        return level.get();
    }
    // Moves a body to a place given in file units, at rest.
    void place(b2Body* body, float x, float y) {
        const float H = level->designSize().height;
        body->SetTransform(b2Vec2(x * 1.6f / PTM_RATIO, (H - y * 1.6f) / PTM_RATIO), 0);
        body->SetLinearVelocity(b2Vec2(0, 0));
    }
    int achievements(int n) {
        const std::string id = "tumbo_achievement_" + std::to_string(n);
        return host.count("NativeUtils.unlockAchievement " + id) +
               host.count("NativeUtils.setAchievementSteps " + id);
    }
};

const std::string kGallery =
    floorXml("land1", -1100, 0) + ballXml(-1050, 282) + boxXml("boom2", -800, 284, 32, 32, 2, "phase=\"0\"");

TEST_F(CaveScripts, Level65WakesTheGalleryBoxOnlyFromHighOverIt) {
    const struct {
        const char* name;
        float x, y;  // where the ball is, file units
        int start;   // the box's direction before
        int after;
    } cases[] = {
        {"high over the gallery", -700, -800, 0, -1},
        {"high, but past the gallery's end", -640, -800, 0, 0},
        {"high, but short of it", -770, -800, 0, 0},
        {"over the gallery, not high enough", -700, -740, 0, 0},
        {"high over it while the box runs back", -700, -800, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* l = dynamic_cast<Level_65*>(build(65, kGallery));
        ASSERT_NE(l, nullptr);
        ASSERT_NE(l->boom2, nullptr);
        stage(l);
        l->boom2->direction = c.start;
        place(l->player->body, c.x, c.y);
        run(1);
        EXPECT_EQ(l->boom2->direction, c.after);
        level.reset();
    }
}

TEST_F(CaveScripts, Level65SendsTheBoxBackFromTheGallerysEnd) {
    auto* l = dynamic_cast<Level_65*>(build(65, kGallery));
    ASSERT_NE(l, nullptr);
    stage(l);
    l->boom2->direction = -1;
    place(l->boom2->body, -880, 284);
    run(1);
    EXPECT_EQ(l->boom2->direction, -1) << "still short of the end";
    place(l->boom2->body, -920, 284);
    run(1);
    EXPECT_EQ(l->boom2->direction, 1);
    // Running right, it is left alone wherever it is.
    place(l->boom2->body, -950, 284);
    run(1);
    EXPECT_EQ(l->boom2->direction, 1);
}

const std::string kCartRoad = floorXml("land1", -100, 3000) + ballXml(-50, 282) +
                              boxXml("cargo1", 300, 255, 160, 80, 2, "den=\"0.15\"");

TEST_F(CaveScripts, Level66PushesItsDeadlyCartUntilItHasGoneFarEnough) {
    auto* l = dynamic_cast<Level_66*>(build(66, kCartRoad));
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->cargo, nullptr);
    EXPECT_TRUE(physics::record(l->cargo)->isDeadly);
    stage(l);
    run(30);
    EXPECT_GT(l->cargo->GetLinearVelocity().x, 0.2f) << "pushed along its road";
    EXPECT_FALSE(l->pushed);
    // Past 2400 points it counts as gone, and is not pushed again when it comes back.
    place(l->cargo, 1550, 255);
    run(1);
    EXPECT_TRUE(l->pushed);
    place(l->cargo, 800, 255);
    run(10);
    EXPECT_NEAR(l->cargo->GetLinearVelocity().x, 0, 0.05f);
}

TEST_F(CaveScripts, Level66GivesItsAchievementForABallLeftBehindTheRollingCart) {
    host.answer("NativeUtils.isSignedIn", 1);
    // The session gives an achievement once: the cases that give none come first.
    const struct {
        const char* name;
        float cart, ball;  // x in file units; the cart is moved there once the level runs
        bool goneFirst;    // the cart has first been past 2400 points
        bool given;
    } cases[] = {
        {"ball less than 2 m behind", 1200, 1150, false, false},
        {"ball well behind a cart gone and come back", 1200, 1000, true, false},
        {"ball well behind a cart still being pushed", 1200, 1000, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* l = dynamic_cast<Level_66*>(build(66, kCartRoad));
        ASSERT_NE(l, nullptr);
        stage(l);
        if (c.goneFirst) {
            place(l->cargo, 1550, 255);
            run(1);
        }
        host.calls.clear();
        place(l->cargo, c.cart, 255);
        place(l->player->body, c.ball, 282);
        run(1);
        EXPECT_EQ(achievements(75), c.given ? 1 : 0);
        EXPECT_EQ(l->granted, c.given);
        level.reset();
    }
}

}  // namespace
}  // namespace game_test
