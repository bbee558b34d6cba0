// Rules of the later cave levels: level 71's boom box that rolls out at the ball once it comes close and
// turns back past the tunnel's mouth, level 72's camera that follows the ball up only past the first 30%
// of the stretch between two view points, and level 74's sign that is shown while the exit door fades open.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "game/actors/boom_box.h"
#include "game/actors/player.h"
#include "game/levels/level_scripts.h"
#include "game/levels/volume_5.h"
#include "game/mechanisms/key_door.h"
#include "level_fixture.h"

namespace game_test {
namespace {

class CaveRules : public LevelFixture {
  protected:
    // Level n's script over a small level file of the given elements.
    Level* build(int n, const std::string& inner, float width = 5000) {
        const std::string path = tempDir + "/cave_rule_under_test.xml";
        std::ofstream(path) << levelXml(inner, width);
        level = createLevelScript(n, path);
        return level.get();
    }
    // Moves a body to a place given in file units, at rest.
    void place(b2Body* body, float x, float y) {
        const float H = level->designSize().height;
        body->SetTransform(b2Vec2(x * 1.6f / PTM_RATIO, (H - y * 1.6f) / PTM_RATIO), 0);
        body->SetLinearVelocity(b2Vec2(0, 0));
    }
};

// The tunnel of level 71: the box waits at 4480 (file units; the rule's marks are 6816 and 6720 points,
// that is 4260 and 4200).
const std::string kTunnel =
    floorXml("land1", 3800, 4700) + ballXml(3900, 282) + boxXml("boom2", 4480, 284, 32, 32, 2, "phase=\"0\"");

TEST_F(CaveRules, Level71SetsTheWaitingBoxOffOnlyOnceTheBallIsClose) {
    const struct {
        const char* name;
        float ballX;  // file units
        int start;    // the box's direction before the frame
        int after;
    } cases[] = {
        {"ball short of the mark", 4250, 0, 0},
        {"ball past the mark", 4270, 0, -1},
        {"ball past the mark, box already running back", 4270, 1, 1},
        {"ball past the mark, box already rolling out", 4270, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* l = dynamic_cast<Level_71*>(build(71, kTunnel));
        ASSERT_NE(l, nullptr);
        ASSERT_NE(l->boom2, nullptr);
        stage(l);
        l->boom2->direction = c.start;
        place(l->player->body, c.ballX, 282);
        run(1);
        EXPECT_EQ(l->boom2->direction, c.after);
        level.reset();
    }
}

TEST_F(CaveRules, Level71TurnsTheBoxBackPastTheTunnelsMouth) {
    auto* l = dynamic_cast<Level_71*>(build(71, kTunnel));
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->boom2, nullptr);
    stage(l);
    place(l->player->body, 3900, 282);
    l->boom2->direction = -1;
    place(l->boom2->body, 4230, 284);
    run(1);
    EXPECT_EQ(l->boom2->direction, -1) << "short of the mouth it keeps rolling out";
    place(l->boom2->body, 4180, 284);
    run(1);
    EXPECT_EQ(l->boom2->direction, 1);
    // Running back it never turns out again, even with the ball past the mark.
    place(l->player->body, 4300, 282);
    place(l->boom2->body, 4400, 284);
    run(1);
    EXPECT_EQ(l->boom2->direction, 1);
}

TEST_F(CaveRules, Level72MeasuresTheBallsWayBetweenTheViewPointsAroundIt) {
    // View points at 0, 1000 and 1500 file units: 0, 1600 and 2400 points, and the level's own copy of
    // the last one 100 points further on.
    auto* l = dynamic_cast<Level_72*>(
        build(72,
              floorXml("land1", 0, 2000) + ballXml(100, 282) +
                  "<viewPoints><vp x=\"0\" f=\"0.4\" h=\"200\"/><vp x=\"1000\" f=\"0.4\" h=\"200\"/>"
                  "<vp x=\"1500\" f=\"0.4\" h=\"200\"/></viewPoints>",
              2000));
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->viewPoints.size(), 4u);
    const struct {
        float px;  // points
        float t;
    } cases[] = {{-50, 0}, {0, 0}, {400, 0.25f}, {1600, 0}, {2000, 0.5f}, {2400, 0}, {2450, 0.5f}, {3000, 1}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(l->viewPointProgress(c.px), c.t) << "px " << c.px;

    // A ball high over the view follows the camera up only past the first 30% of its stretch.
    const float H = l->designSize().height;
    const struct {
        float px, py;
        bool follows;
    } camera[] = {
        {400, 500, false},   // 25% along the first stretch
        {560, 500, true},    // 35% along it
        {1800, 500, false},  // 25% along the second
        {560, 300, false},   // past 30%, but not high enough over the view's middle
    };
    for (const auto& c : camera) {
        float cx = 0.4f, d = 300;
        l->adjustCamera(cx, d, c.px, c.py);
        EXPECT_FLOAT_EQ(cx, 0.4f);
        EXPECT_FLOAT_EQ(d, c.follows ? c.py - 0.1f * H : 300) << "px " << c.px << " py " << c.py;
    }
}

TEST_F(CaveRules, Level74ShowsItsSignWhileTheExitDoorFadesOpen) {
    const std::string inner =
        floorXml("land1", 0, 1200) + ballXml(100, 282) +
        "<caveMask><poly><v x=\"0\" y=\"0\"/><v x=\"1200\" y=\"0\"/><v x=\"1200\" y=\"360\"/>"
        "<v x=\"0\" y=\"360\"/></poly></caveMask>"
        "<key0 x=\"900\" y=\"280\" geom=\"0\" sens=\"1\"><radius>12</radius></key0>"
        "<door0 x=\"1000\" y=\"250\" geom=\"2\"><p><v x=\"-15\" y=\"-50\"/><v x=\"15\" y=\"-50\"/>"
        "<v x=\"15\" y=\"50\"/><v x=\"-15\" y=\"50\"/></p></door0>"
        "<bossLabel x=\"950\" y=\"150\"/>";
    auto* l = dynamic_cast<Level_74*>(build(74, inner, 1200));
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->bossLabel, nullptr);
    ASSERT_NE(l->keyDoor, nullptr);
    ASSERT_NE(l->keyDoor->sprite, nullptr);
    EXPECT_FALSE(l->bossLabel->isVisible()) << "hidden from the start while the exit door is shut";
    stage(l);
    for (const auto& [opacity, shown] : {std::pair{255, false}, {125, false}, {124, true}, {0, true}}) {
        l->keyDoor->sprite->setOpacity(uint8_t(opacity));
        l->update(kFrame);
        EXPECT_EQ(l->bossLabel->isVisible(), shown) << "door opacity " << opacity;
    }
}

TEST_F(CaveRules, Level74WithoutAnExitDoorKeepsItsSignHidden) {
    auto* l = dynamic_cast<Level_74*>(
        build(74, floorXml("land1", 0, 1200) + ballXml(100, 282) + "<bossLabel x=\"950\" y=\"150\"/>", 1200));
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->bossLabel, nullptr);
    stage(l);
    run(2);
    EXPECT_FALSE(l->bossLabel->isVisible());
}

}  // namespace
}  // namespace game_test
