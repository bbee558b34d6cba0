// Golden images of small scenes drawn headless, compared with tests/engine/golden/*.png within a small
// tolerance. TUMBO_UPDATE_GOLDEN=1 rewrites them.

#include <gtest/gtest.h>

#include "gl_test_util.h"
#include "golden_scenes.h"

using namespace engine;

namespace {

struct SceneCase {
    const char* name;
    int width, height;
    // A plain function pointer, so that the nodes are built inside the test body, after the atlas
    // has loaded and the GL context is up, and not while the suite is being registered.
    Ptr<Node> (*build)();
};

class GoldenScenes : public ::testing::TestWithParam<SceneCase> {};

}  // namespace

TEST_P(GoldenScenes, MatchesTheGolden) {
    ASSERT_TRUE(golden_scenes::loadAtlas());
    const SceneCase& s = GetParam();
    testutil::HeadlessGL gl(s.width, s.height);
    // ASSERT leaves the test at once, so a context that failed to start never reaches build() or
    // render().
    ASSERT_TRUE(gl.ok()) << gl.error();
    Ptr<Node> root = s.build();
    Image img = gl.render(*root, Color4F(0.25f, 0.25f, 0.25f, 1));
    // The same name picks the golden and, through the lambda below, ends the test's name, so it
    // must be unique and hold only letters, digits and underscores.
    EXPECT_TRUE(testutil::matchesGolden(img, s.name));
}

INSTANTIATE_TEST_SUITE_P(Render, GoldenScenes,
                         ::testing::Values(SceneCase{"sprites", 160, 96, golden_scenes::spritesScene},
                                           SceneCase{"clipping", 128, 64, golden_scenes::clippingScene},
                                           SceneCase{"draw_node", 128, 96, golden_scenes::drawNodeScene},
                                           SceneCase{"progress_timer", 128, 64,
                                                     golden_scenes::progressScene}),
                         [](const auto& info) { return std::string(info.param.name); });
