// The menus' pictures against what stands on them: the loading picture fills every screen with its word on
// it, the merchandise badge holds its text in every language, and the level selection's decor keeps clear of
// the level buttons. Rendered headless on the build's generated art.

#include <cmath>

#include "../engine/gl_test_util.h"
#include "engine/font_atlas.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "menu_fixture.h"

namespace {

using engine::Rect;
using engine::Vec2;
using game_test::MenuFixture;

const std::string kMenuGoldenDir = std::string(TUMBO_SOURCE_DIR) + "/tests/game/golden";

class MenuArtTest : public MenuFixture {
  protected:
    Rect screen() const {
        const engine::Size w = engine::Stage::instance().getWinSize();
        return Rect(0, 0, w.width, w.height);
    }
    static bool inside(const Rect& inner, const Rect& outer, float slack = 0.5f) {
        return inner.minX() >= outer.minX() - slack && inner.maxX() <= outer.maxX() + slack &&
               inner.minY() >= outer.minY() - slack && inner.maxY() <= outer.maxY() + slack;
    }
    // How many pixels of the frame inside the rectangle (design points, y up) change when the node is hidden.
    static int pixelsOf(testutil::HeadlessGL& gl, engine::Node& root, engine::Node* node, const Rect& r) {
        const engine::Image with = gl.render(root);
        node->setVisible(false);
        const engine::Image without = gl.render(root);
        node->setVisible(true);
        int n = 0;
        const int h = with.getHeight();
        for (int y = std::max(0, int(r.minY())); y < std::min(h, int(r.maxY())); ++y)
            for (int x = std::max(0, int(r.minX())); x < std::min(with.getWidth(), int(r.maxX())); ++x) {
                const uint8_t* a = with.pixel(x, h - 1 - y);
                const uint8_t* b = without.pixel(x, h - 1 - y);
                n += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 12;
            }
        return n;
    }
    // The level buttons of page p (0..4) as they stand on screen.
    static std::vector<Rect> buttonsOf(SelectLevel* s, int p) {
        std::vector<Rect> out;
        for (int i = 0; i < 15; ++i) {
            engine::Node* b = s->pages[p]->getChildByTag(3000 + i);
            out.push_back(b ? worldBox(b) : Rect());
        }
        return out;
    }
};

TEST_F(MenuArtTest, TheLoadingPictureFillsEveryScreenWithItsWordOnIt) {
    struct Case {
        const char* name;
        float w, h;
    };
    const Case cases[] = {
        {"4:3", 2048, 1536}, {"16:10", 1920, 1200}, {"16:9", 1920, 1080}, {"21:9", 2560, 1080}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setScreen(c.w, c.h);
        show(Loading::scene());
        Loading* loading = layer<Loading>();
        ASSERT_NE(loading, nullptr);
        const Rect picture = worldBox(loading->picture);
        EXPECT_TRUE(inside(screen(), picture)) << "no bare screen beside the picture";
        const Rect word = worldBox(loading->label);
        EXPECT_TRUE(inside(word, picture)) << "the word stands on the picture";
        EXPECT_TRUE(inside(word, screen()));
    }
    setScreen(1024, 768);
    testutil::HeadlessGL gl(1024, 768);
    ASSERT_TRUE(gl.ok()) << gl.error();
    show(Loading::scene());
    EXPECT_TRUE(testutil::matchesGolden(gl.render(*running()), "loading_4_3", kMenuGoldenDir));
    setScreen(1024, 576);
    testutil::HeadlessGL wide(1024, 576);
    show(Loading::scene());
    EXPECT_TRUE(testutil::matchesGolden(wide.render(*running()), "loading_16_9", kMenuGoldenDir));
}

TEST_F(MenuArtTest, TheMerchBadgeHoldsItsTextInEveryLanguage) {
    store().setBoolForKey("wasInTimeMode", true);
    for (int lang = 0; lang < 16; ++lang) {
        SCOPED_TRACE(lang);
        language(lang);
        show(MainMenu::scene());
        MainMenu* m = layer<MainMenu>();
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->merchItem, nullptr);
        for (engine::Node* badge : {m->merchItem->getNormalImage(), m->merchItem->getSelectedImage()}) {
            ASSERT_NE(badge, nullptr);
            ASSERT_EQ(badge->getChildrenCount(), 1u);
            engine::Node* text = badge->getChildren()[0].get();
            const engine::Size s = text->getContentSize();
            ASSERT_GT(s.width, 0);
            // The text's corners, in the badge's own points, stay inside the ring drawn on it.
            const engine::Size b = badge->getContentSize();
            const Vec2 centre(b.width / 2, b.height / 2);
            const float ring = b.width * (0.5f - 14.0f / 180.0f);
            const engine::AffineTransform t = text->nodeToParentTransform();
            for (Vec2 corner : {Vec2(0, 0), Vec2(s.width, 0), Vec2(0, s.height), Vec2(s.width, s.height)}) {
                const Vec2 p = t.apply(corner) - centre;
                EXPECT_LE(std::hypot(p.x, p.y), ring) << "corner (" << corner.x << ", " << corner.y << ")";
            }
            // Still written large enough to read.
            EXPECT_GT(s.height * text->getScaleY(), b.height * 0.06f);
        }
    }
}

TEST_F(MenuArtTest, TheLevelSelectionDecorKeepsClearOfTheButtons) {
    setScreen(1024, 576);
    testutil::HeadlessGL gl(1024, 576);
    ASSERT_TRUE(gl.ok()) << gl.error();

    // Volume 3: the factory stands behind the grid, but no chimney rises behind a button of the top row.
    show(SelectLevel::scene(3));
    run(2.0f);
    SelectLevel* s = layer<SelectLevel>();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->factory.sprite && s->factory.sprite->isVisible());
    std::vector<Rect> row = buttonsOf(s, 2);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(31 + i);
        const Rect& r = row[i];
        const Rect upperHalf(r.minX(), r.midY(), r.size.width, r.size.height / 2);
        EXPECT_EQ(pixelsOf(gl, *running(), s->factory.sprite, upperHalf), 0);
    }
    EXPECT_TRUE(testutil::matchesGolden(gl.render(*running()), "level_selection_volume_3", kMenuGoldenDir));

    // Volume 4: the moon shines clear of every button of the page.
    show(SelectLevel::scene(4));
    run(2.0f);
    s = layer<SelectLevel>();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->moon.sprite && s->moon.sprite->isVisible());
    int moonShown = pixelsOf(gl, *running(), s->moon.sprite, screen());
    EXPECT_GT(moonShown, 500) << "the moon is there to see";
    std::vector<Rect> page = buttonsOf(s, 3);
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(46 + i);
        EXPECT_EQ(pixelsOf(gl, *running(), s->moon.sprite, page[i]), 0);
    }
    EXPECT_TRUE(testutil::matchesGolden(gl.render(*running()), "level_selection_volume_4", kMenuGoldenDir));
}

// Level titles in Arabic read their numbers as written: level 1 is "01" on screen, not "10".
TEST_F(MenuArtTest, ArabicLevelTitlesKeepTheirNumbersInOrder) {
    language(14);
    testutil::HeadlessGL gl(400, 240);
    ASSERT_TRUE(gl.ok()) << gl.error();
    auto root = engine::Node::create();
    float y = 206;
    for (const char* number : {"01", "03", "10", "75"}) {
        SCOPED_TRACE(number);
        const std::string title = localizedFormat("LEVEL", number);
        ASSERT_NE(title.find(number), std::string::npos);
        // The HUD's title font, as the HUD draws it.
        auto label = engine::Label::createWithTTF(title, "Fonts/TTF/SharkSoftBites.ttf", 50);
        ASSERT_TRUE(label->isValid());
        auto atlas = engine::FontAtlasCache::instance().get("Fonts/TTF/SharkSoftBites.ttf", 50);
        ASSERT_TRUE(atlas);
        std::vector<engine::ShapedGlyph> glyphs;
        atlas->shapeLine(title, glyphs);
        const size_t at = title.find(number);
        float first = -1, second = -1;
        for (const engine::ShapedGlyph& g : glyphs) {
            if (g.cluster == at) first = g.x;
            if (g.cluster == at + 1) second = g.x;
        }
        ASSERT_GE(first, 0);
        ASSERT_GE(second, 0);
        EXPECT_LT(first, second) << "the tens stand left of the units";
        label->setPosition(200, y);
        root->addChild(label);
        y -= 56;
    }
    EXPECT_TRUE(testutil::matchesGolden(gl.render(*root, {0.15f, 0.2f, 0.3f, 1}), "level_titles_arabic",
                                        kMenuGoldenDir));
}

}  // namespace
