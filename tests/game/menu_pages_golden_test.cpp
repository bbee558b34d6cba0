// Pictures of the options, progress, skins and credits pages once their entry has settled, and of the
// options page in a right-to-left language (compared with checked-in goldens; TUMBO_UPDATE_GOLDEN=1
// rewrites them).

#include "../engine/gl_test_util.h"
#include "game/ui/credits_menu.h"
#include "game/ui/options_menu.h"
#include "game/ui/progress_menu.h"
#include "game/ui/skins_menu.h"
#include "menu_fixture.h"

namespace {

using game_test::MenuFixture;

const std::string kGoldenDir = std::string(TUMBO_SOURCE_DIR) + "/tests/game/golden";

class MenuPagesGoldenTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        setScreen(1024, 576);
    }
};

TEST_F(MenuPagesGoldenTest, PagesSettled) {
    struct Case {
        const char* golden;
        int language;
        std::function<engine::Ptr<engine::Scene>()> make;
        float seconds;
        int focus = 0;  // an item a controller has in focus
    };
    // Some balls won and a locked choice: the ring falls back to ball 1.
    store().setBoolForKey("tmbgold", true);
    store().setBoolForKey("tmbblack", true);
    store().setIntegerForKey("chrtNum", 4);
    const Case cases[] = {
        {"options", 0, [] { return OptionsMenu::scene(); }, 0.5f},
        {"options_arabic", 14, [] { return OptionsMenu::scene(); }, 0.5f},
        {"progress", 0, [] { return ProgressMenu::scene(); }, 0.5f},
        {"skins", 0, [] { return SkinsMenu::scene(); }, 0.5f},
        // The top of the list, and the list well under way.
        {"credits_top", 0, [] { return CreditsMenu::scene(); }, 0.5f},
        {"credits_scrolled", 0, [] { return CreditsMenu::scene(); }, 30.0f},
        {"skins_focused", 0, [] { return SkinsMenu::scene(); }, 0.5f, 8203},
    };
    for (const Case& c : cases) {
        language(c.language);
        testutil::HeadlessGL gl(1024, 576);
        ASSERT_TRUE(gl.ok()) << gl.error();
        show(c.make());
        run(c.seconds);
        if (c.focus) ASSERT_TRUE(game()->setFocus(c.focus)) << c.golden;
        EXPECT_TRUE(
            testutil::matchesGolden(gl.render(*running()), std::string("page_") + c.golden, kGoldenDir))
            << c.golden;
    }
}

}  // namespace
