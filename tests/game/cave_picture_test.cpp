// The cave wall shows only inside the cave's outline: rendered headless, a cave whose outline covers the
// left half of the screen shows the wall's rock there and nothing on the right.

#include "../engine/gl_test_util.h"
#include "level_fixture.h"

namespace game_test {
namespace {

class CavePicture : public LevelFixture {};

TEST_F(CavePicture, TheWallShowsOnlyInsideTheCavesOutline) {
    testutil::HeadlessGL gl(1024, 576);
    ASSERT_TRUE(gl.ok()) << gl.error();
    const std::string cave =
        "<caveMask><poly><v x=\"0\" y=\"0\"/><v x=\"320\" y=\"0\"/><v x=\"320\" y=\"360\"/>"
        "<v x=\"0\" y=\"360\"/></poly></caveMask>" +
        ballXml(80, 281);
    Level* l = levelFromXml(levelXml(cave + floorXml("land1", 0, 1000)), 61);
    ASSERT_NE(l->caveClip, nullptr);
    stage(l);
    run(1);
    l->setPosition(0, 0);  // the outline's left half of the level on screen
    engine::Scene* scene = engine::Stage::instance().getRunningScene();
    ASSERT_NE(scene, nullptr);
    l->player->sprite->setVisible(false);
    const engine::Image img = gl.render(*scene);
    ASSERT_FALSE(img.empty());
    auto brightness = [&](int x, int y) {
        const uint8_t* p = img.pixel(x, img.getHeight() - 1 - y);
        return int(p[0]) + int(p[1]) + int(p[2]);
    };
    for (int y : {100, 300, 500}) {
        SCOPED_TRACE(y);
        EXPECT_GT(brightness(200, y), 30) << "rock inside the outline";
        EXPECT_EQ(brightness(800, y), brightness(1000, y)) << "nothing but the clear colour outside";
        EXPECT_LT(brightness(800, y), 30);
    }
}

}  // namespace
}  // namespace game_test
