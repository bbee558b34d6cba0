// Precipices: the invisible bodies at the bottom of pits, made for "precipice1" .. "precipice5" up to the
// first missing number, make every live object that touches them fall out of the level. Beyond them the
// level's last guard: a ball that leaves the level's frame by more than half a screen, whichever way, falls.

#include <string>

#include "game/actors/live_object.h"
#include "game/app/game.h"
#include "game/mechanisms/precipice.h"
#include "level_fixture.h"

namespace game_test {
namespace {

constexpr float kUnit = 1.6f;  // points per file unit
constexpr float kH = 576;      // design height in points

std::string n(float v) {
    return std::to_string(v);
}

// A sensor strip from x0 to x1 at height y (file units).
std::string pitXml(const std::string& name, float x0, float x1, float y) {
    return "<" + name + " x=\"" + n(x0) + "\" y=\"" + n(y) +
           "\" type=\"0\" geom=\"2\" sens=\"1\"><p><v x=\"0\" y=\"0\"/><v x=\"" + n(x1 - x0) +
           "\" y=\"0\"/><v x=\"" + n(x1 - x0) + "\" y=\"20\"/><v x=\"0\" y=\"20\"/></p></" + name + ">";
}

// Ground left and right of a pit from x 400 to 600 whose bottom (precipice1) lies at y 340; precipice2
// lies far right, precipice3 is missing, so precipice4 is never made.
const std::string kPits = floorXml("land1", 0, 400, 300) + floorXml("land2", 600, 1000, 300) +
                          ballXml(150, 281) + pitXml("precipice1", 400, 600, 340) +
                          pitXml("precipice2", 900, 1000, 200) + pitXml("precipice4", 100, 200, 200);

class Precipices : public LevelFixture {
  protected:
    Level* play(const std::string& inner, float width = 1000) {
        Level* l = levelFromXml(levelXml(inner, width));
        stage(l);
        return l;
    }
    static Precipice* precipice(Level* l, const std::string& name) {
        b2Body* b = l->getBody(name);
        return b ? dynamic_cast<Precipice*>(l->getBodyObject(b)) : nullptr;
    }
    // Puts the ball at (x, y) in points, at rest.
    static void putBall(Level* l, float x, float y) {
        l->player->body->SetTransform(b2Vec2(x / PTM_RATIO, y / PTM_RATIO), 0);
        l->player->body->SetLinearVelocity(b2Vec2(0, 0));
    }
};

TEST_F(Precipices, TheyAreMadeInOrderUpToTheFirstMissingNumber) {
    Level* l = play(kPits);
    EXPECT_NE(precipice(l, "precipice1"), nullptr);
    EXPECT_NE(precipice(l, "precipice2"), nullptr);
    EXPECT_EQ(l->getBody("precipice4"), nullptr);
    // Invisible: nothing of them is drawn on the level.
    EXPECT_EQ(l->getSprite("precipice1"), nullptr);
}

TEST_F(Precipices, TheBallFallingIntoAPitFallsOutOfTheLevel) {
    Level* l = play(kPits);
    Player* ball = l->player;
    putBall(l, 500 * kUnit, kH - 250 * kUnit);  // over the pit
    int frames = 0;
    while (ball->alive && frames++ < 120)
        run(1);
    ASSERT_FALSE(ball->alive);
    EXPECT_EQ(game()->fallCount, 1);
    EXPECT_EQ(audio->count("playEffect pl_fall.ogg"), 1);
    EXPECT_EQ(l->state, 2);
    EXPECT_NE(ball->body, nullptr);  // it keeps falling
    const float y = ball->body->GetPosition().y;
    run(10);
    EXPECT_LT(ball->body->GetPosition().y, y);
    EXPECT_EQ(game()->fallCount, 1);  // touching it again does nothing more
}

TEST_F(Precipices, EnemiesFallTooAndOtherBodiesAreLeftAlone) {
    Level* l = play(kPits +
                    "<crate x=\"500\" y=\"250\" type=\"2\" geom=\"0\" den=\"1\"><radius>30</radius></crate>" +
                    "<rock x=\"550\" y=\"250\" type=\"2\" geom=\"0\" den=\"1\"><radius>30</radius></rock>");
    auto* enemy = new LiveObject(l);  // kept by the level
    enemy->health = 30;
    enemy->setBody(l->getBody("crate"));
    b2Body* rock = l->getBody("rock");
    for (int f = 0; f < 120 && enemy->alive; ++f)
        run(1);
    EXPECT_FALSE(enemy->alive);
    EXPECT_NE(enemy->body, nullptr);
    EXPECT_TRUE(l->player->alive);
    EXPECT_EQ(game()->fallCount, 0);
    run(30);
    EXPECT_EQ(l->getBody("rock"), rock);  // a plain body just drops through
    EXPECT_LT(rock->GetPosition().y, (kH - 340 * kUnit) / PTM_RATIO);
}

TEST_F(Precipices, ABallFarOutsideTheFrameFallsWhicheverWayItLeft) {
    // The frame is 1598 x 576 points from (0, 0); the screen 1024 x 576, so half a screen is 512 sideways
    // and 288 up or down. No gravity: the ball stays where it is put.
    struct Case {
        const char* where;
        float x, y;  // points
        bool falls;
    };
    const Case cases[] = {
        {"left, beyond half a screen", -530, 300, true},
        {"left, within half a screen", -490, 300, false},
        {"right, beyond", 1598 + 530, 300, true},
        {"right, within", 1598 + 490, 300, false},
        {"above, beyond", 800, 576 + 300, true},
        {"above, within", 800, 576 + 270, false},
        {"below, beyond", 800, -300, true},
        {"below, within", 800, -270, false},
        {"off a corner, beyond on one axis", -530, -100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        game()->fallCount = 0;
        Level* l = play(floorXml("land1", 0, 1000, 300) + ballXml(150, 281));
        l->world->get().SetGravity(b2Vec2(0, 0));
        putBall(l, c.x, c.y);
        run(2);
        EXPECT_EQ(!l->player->alive, c.falls);
        EXPECT_EQ(game()->fallCount, c.falls ? 1 : 0);
    }
}

TEST_F(Precipices, NoGuardAfterTheLevelIsWon) {
    Level* l = play(floorXml("land1", 0, 1000, 300) + ballXml(150, 281));
    l->world->get().SetGravity(b2Vec2(0, 0));
    putBall(l, 1598 + 40, 300);  // winX is 35 points past the right edge
    run(1);
    l->player->body->SetLinearVelocity(b2Vec2(0, 0));
    ASSERT_EQ(l->state, 1);  // past winX: won
    putBall(l, 1598 + 700, 300);
    run(2);
    EXPECT_TRUE(l->player->alive);
}

}  // namespace
}  // namespace game_test
