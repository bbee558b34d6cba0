// The desktop's short messages over the game: one at a time at the bottom of the scene, readable in
// every script, gone after a few seconds.

#include <gtest/gtest.h>

#include "engine/assets.h"
#include "engine/color_layer.h"
#include "engine/font_atlas.h"
#include "engine/gl_test_util.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "game/app/game.h"
#include "game/host/script_fonts.h"
#include "shell/desktop_host.h"

namespace {

constexpr int kNoticeTag = 0x7e57;

class DesktopNoticeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Stage::resetInstance();
        engine::Assets::resetInstance();
        engine::Assets::instance().setResourceRoot(TUMBO_ASSET_DIR);
        engine::Assets::instance().setSearchPaths({"Fonts/FontsMedium", "Localization"});
        engine::FontAtlasCache::resetInstance();
        engine::FontAtlasCache::instance().setDefaultFonts(scriptFontsForLanguage(0));
        engine::FontAtlasCache::instance().setFallbackFonts(allScriptFonts());
        auto& stage = engine::Stage::instance();
        stage.setFrameSize(engine::Size(1024, 576));
        stage.setDesignResolutionSize(1024, 576, engine::ResolutionPolicy::NoBorder);
        scene = engine::Scene::create();
        scene->addChild(engine::ColorLayer::create(engine::Color4B{60, 90, 160, 255}));
        stage.runWithScene(scene);
        stage.tick(0);
    }
    void TearDown() override {
        engine::Stage::instance().end();
        engine::FontAtlasCache::resetInstance();
        engine::Stage::resetInstance();
        engine::Assets::resetInstance();
    }
    void run(float seconds) {
        for (int i = 0; i < int(seconds * 60 + 0.5f); ++i)
            engine::Stage::instance().tick(1.0f / 60);
    }
    int notices() {
        int n = 0;
        for (const auto& c : scene->getChildren())
            n += c->getTag() == kNoticeTag;
        return n;
    }
    engine::Ptr<engine::Scene> scene;
};

TEST_F(DesktopNoticeTest, OneMessageAtATimeThatFadesAway) {
    testutil::HeadlessGL gl(1024, 576);
    ASSERT_TRUE(gl.ok()) << gl.error();
    shell::showNotice("first");
    shell::showNotice(
        "This page cannot be opened on this computer. / Эту страницу нельзя открыть / 無法開啟");
    EXPECT_EQ(notices(), 1) << "a new message replaces the one shown";
    engine::Node* plate = scene->getChildByTag(kNoticeTag);
    ASSERT_NE(plate, nullptr);
    const engine::Rect box = plate->getBoundingBox();
    EXPECT_GE(box.minX(), 0);
    EXPECT_LE(box.maxX(), 1024);
    EXPECT_LT(box.maxY(), 576 / 2) << "at the bottom, clear of the middle of the screen";
    EXPECT_TRUE(testutil::matchesGolden(gl.render(*scene), "desktop_notice",
                                        std::string(TUMBO_SOURCE_DIR) + "/tests/shell/golden"));
    run(2.5f);
    EXPECT_EQ(notices(), 1);
    run(1.5f);
    EXPECT_EQ(notices(), 0) << "gone a few seconds later";
}

}  // namespace
