// Pictures of the menus after their entry actions have settled, and of a menu title in each script the
// game is translated into (compared with checked-in goldens; TUMBO_UPDATE_GOLDEN=1 rewrites them).

#include "../engine/gl_test_util.h"
#include "engine/font_atlas.h"
#include "menu_fixture.h"

namespace {

using game_test::MenuFixture;

const std::string kMenuGoldenDir = std::string(TUMBO_SOURCE_DIR) + "/tests/game/golden";

class GoldenMenuTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        setScreen(1024, 576);
        // No spinning time button: its stars are random.
        store().setBoolForKey("wasInTimeMode", true);
    }
};

TEST_F(GoldenMenuTest, MainMenuSettled) {
    testutil::HeadlessGL gl(1024, 576);
    ASSERT_TRUE(gl.ok()) << gl.error();
    show(MainMenu::scene());
    run(4.0f);
    EXPECT_TRUE(testutil::matchesGolden(gl.render(*running()), "main_menu", kMenuGoldenDir));
}

TEST_F(GoldenMenuTest, LevelSelectionSettled) {
    testutil::HeadlessGL gl(1024, 576);
    ASSERT_TRUE(gl.ok()) << gl.error();
    game()->levelMedals[0] = 3;
    game()->levelMedals[1] = 2;
    game()->levelMedals[2] = 1;
    show(SelectLevel::scene(1));
    run(2.0f);
    EXPECT_TRUE(testutil::matchesGolden(gl.render(*running()), "level_selection", kMenuGoldenDir));
}

// A volume title per script, drawn as the level selection draws it.
TEST_F(GoldenMenuTest, TitlesInEveryScript) {
    struct Case {
        const char* script;
        int language;
        int page;
    };
    const Case cases[] = {{"latin", 3, 1},  {"cyrillic", 7, 3}, {"cjk", 1, 1},
                          {"hangul", 8, 1}, {"arabic", 14, 3},  {"devanagari", 15, 1}};
    // As in the level selection: the menus' scale, and the 16-bit format the menus' atlases leave behind.
    game()->scaleToMenu();
    engine::Texture::setDefaultPixelFormat(engine::PixelFormat::RGBA4444);
    for (const Case& c : cases) {
        language(c.language);
        testutil::HeadlessGL gl(480, 96);
        ASSERT_TRUE(gl.ok()) << gl.error();
        auto title = SelectLevel::createTitleLabel(c.page);
        ASSERT_TRUE(title->isValid()) << c.script;
        const std::string text = title->getString();
        EXPECT_NE(text, "VOLUME_" + std::to_string(c.page + 1) + "_TITLE") << c.script << ": translated";

        // Every character has a glyph of its own in the fonts the label draws with.
        size_t letters = 0;
        auto atlas = engine::FontAtlasCache::instance().get("Default", 52);
        for (size_t i = 0; i < text.size();) {
            const uint32_t cp = engine::nextCodepoint(text, i);
            if (cp == ' ') continue;
            ++letters;
            if (!title->isBitmapFont()) {
                EXPECT_TRUE(atlas && atlas->hasCodepoint(cp)) << c.script << " U+" << std::hex << cp;
            }
        }
        if (title->isBitmapFont()) {
            EXPECT_EQ(title->getGlyphCount(), letters) << c.script;
        }
        EXPECT_GT(title->getGlyphCount(), 0u);

        auto root = engine::Node::create();
        title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        title->setPosition(240, 48);
        root->addChild(title);
        EXPECT_TRUE(testutil::matchesGolden(gl.render(*root, {0.15f, 0.2f, 0.3f, 1}),
                                            std::string("title_") + c.script, kMenuGoldenDir))
            << c.script;
    }
}

}  // namespace
