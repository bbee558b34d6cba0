/*
 * Checks the widgets Game builds for the menus: picture buttons, label toggles, enlarged touch
 * areas and a width correction for labels, together with the language switch that picks fonts and
 * texts. Tests that need pictures first register plain white frames in the shared frame cache and
 * then ask Game for a button, which finds them by name. Tests about language set the language
 * before they build a label or scene, then read fonts, colours and strings back from the finished
 * nodes.
 */
#include "engine/frame_cache.h"
#include "engine/sprite.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"
#include "game/host/script_fonts.h"
#include "menu_fixture.h"

namespace {

using engine::Vec2;
using game_test::MenuFixture;

class MenuWidgetsTest : public MenuFixture {
  protected:
    // A frame of a plain texture under a name.
    void addFrame(const std::string& name, int w, int h) {
        // Casting w first makes the product a size_t instead of an int. RGBA8888 takes four bytes
        // a pixel, so a 40 x 30 frame needs 4800 bytes.
        std::vector<uint8_t> px(size_t(w) * h * 4, 0xff);
        auto texture = engine::make<engine::Texture>();
        // A fatal assertion returns from this helper alone, which is why it must stay void; the
        // calling test would carry on without the frame.
        ASSERT_TRUE(texture->initWithData(px.data(), w, h, engine::PixelFormat::RGBA8888));
        engine::FrameCache::instance().addSpriteFrame(
            engine::SpriteFrame::create(texture, engine::Rect(0, 0, float(w), float(h))), name);
    }
};

TEST_F(MenuWidgetsTest, ButtonsTakeTheirPicturesFromNumberedFrames) {
    // The number after the name picks the state: 0001 is the normal picture, 0003 the selected one
    // and 0004 the disabled one. "half" has no 0004, so its button gets no disabled image.
    addFrame("full_0001", 40, 30);
    addFrame("full_0003", 40, 30);
    addFrame("full_0004", 40, 30);
    addFrame("half_0001", 20, 10);
    addFrame("half_0003", 20, 10);
    struct Case {
        const char* name;
        bool normal, selected, disabled;
        engine::Size size;
    };
    // The expected size is that of the normal picture, and a button without one measures 0 x 0.
    const Case cases[] = {
        {"full", true, true, true, {40, 30}},
        {"half", true, true, false, {20, 10}},
        {"none", false, false, false, {0, 0}},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so that a message logged for one case cannot satisfy the check
        // of the next.
        engine::LogCapture log;
        auto b = Game::createButton(c.name);
        ASSERT_NE(b, nullptr) << c.name << ": a button even without pictures";
        // A missing normal frame still leaves a sprite, just one without a texture, while missing
        // selected and disabled images are null. That is why the checks below differ in kind.
        auto* normal = dynamic_cast<engine::Sprite*>(b->getNormalImage());
        ASSERT_NE(normal, nullptr);
        EXPECT_EQ(normal->getTexture() != nullptr, c.normal) << c.name;
        EXPECT_EQ(b->getSelectedImage() != nullptr, c.selected) << c.name;
        EXPECT_EQ(b->getDisabledImage() != nullptr, c.disabled) << c.name;
        EXPECT_FLOAT_EQ(b->getContentSize().width, c.size.width) << c.name;
        EXPECT_FLOAT_EQ(b->getContentSize().height, c.size.height) << c.name;
        EXPECT_EQ(log.contains("createButton: no frame"), !c.normal) << c.name;
    }
    // The callback is the button's action.
    int pressed = 0;
    // The lambda holds pressed by reference, so the counter is declared first and outlives the
    // button.
    auto b = Game::createButton("full", [&](engine::MenuItem*) { ++pressed; });
    b->activate();
    EXPECT_EQ(pressed, 1);
}

TEST_F(MenuWidgetsTest, ExtendedButtonsGrowTheirTouchAreaAroundTheSamePicture) {
    // There is no 0004 frame, so the disabled image is null and has to stay out of the loop over
    // images below.
    addFrame("btn_0001", 40, 20);
    addFrame("btn_0003", 40, 20);
    auto b = Game::createButton("btn");
    b->setPosition(100, 100);
    auto root = engine::Node::create();
    root->addChild(b);
    // Taken before the area grows. Both pictures are 40 x 20, so this one box serves as the
    // reference for the normal and the selected image.
    const engine::Rect before = worldBox(b->getNormalImage());
    // The factors apply to width and height separately: 40 * 2 = 80 and 20 * 3 = 60.
    Game::extendButtonArea(b.get(), 2.0f, 3.0f);
    EXPECT_FLOAT_EQ(b->getContentSize().width, 80);
    EXPECT_FLOAT_EQ(b->getContentSize().height, 60);
    for (engine::Node* image : {b->getNormalImage(), b->getSelectedImage()}) {
        const engine::Rect after = worldBox(image);
        EXPECT_NEAR(after.minX(), before.minX(), 1e-3f);
        EXPECT_NEAR(after.minY(), before.minY(), 1e-3f);
        EXPECT_NEAR(after.size.width, before.size.width, 1e-3f);
    }
    // Outside the picture, inside the grown area.
    EXPECT_TRUE(b->hitTest(Vec2(100 + 35, 100 + 25)));
    // The grown area reaches 40 to each side of x = 100, so 135 lies inside it and 145 outside.
    EXPECT_FALSE(b->hitTest(Vec2(100 + 45, 100)));
    Game::extendButtonArea(nullptr, 2, 2);  // nothing to grow
}

TEST_F(MenuWidgetsTest, LabelButtonsInTheMenusFontOfTheLanguage) {
    struct Case {
        int language;
        bool ttf;
    };
    for (const Case c : {Case{0, false}, Case{7, false}, Case{9, true}, Case{14, true}}) {
        // The language is set before the toggle is built, since the font is checked on labels made
        // right afterwards.
        language(c.language);
        auto toggle = game()->createLabelButton({"OFF", "ON"});
        ASSERT_EQ(toggle->getSubItems().size(), 2u);
        EXPECT_EQ(toggle->getSelectedIndex(), 0);
        EXPECT_EQ(toggle->getAnchorPoint().x, 0);
        EXPECT_EQ(toggle->getAnchorPoint().y, 0.5f);
        for (const auto& item : toggle->getSubItems()) {
            auto* li = dynamic_cast<engine::MenuItemLabel*>(item.get());
            ASSERT_NE(li, nullptr);
            auto* label = dynamic_cast<engine::Label*>(li->getLabel());
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(label->isValid()) << c.language;
            EXPECT_EQ(label->isBitmapFont(), !c.ttf) << c.language;
            if (c.ttf) {
                // "Default" is an alias, not one font: setCurrentLanguage points it at the fonts
                // of the language's script.
                EXPECT_EQ(label->getFontName(), "Default");
                EXPECT_FLOAT_EQ(label->getTTFFontSize(), 52);
                EXPECT_EQ(label->getColor().r, 204);
                EXPECT_EQ(label->getColor().g, 51);
            } else {
                EXPECT_EQ(label->getFontName(), "titlesInv.fnt");
            }
        }
        // Two activations step from OFF to ON and wrap round to OFF.
        toggle->activate();
        EXPECT_EQ(toggle->getSelectedIndex(), 1);
        toggle->activate();
        EXPECT_EQ(toggle->getSelectedIndex(), 0);
    }
}

TEST_F(MenuWidgetsTest, LanguageGroupsAndTheirFonts) {
    struct Case {
        int language;
        bool english, asian, arabic, fresh;
    };
    // The groups overlap and do not cover every language: 14 (Arabic) is asian, arabic and new at
    // once, while 3 (French) and 7 (Russian) belong to none.
    const Case cases[] = {
        {0, true, false, false, false},  {1, false, true, false, false},  {2, false, true, false, true},
        {3, false, false, false, false}, {7, false, false, false, false}, {8, false, true, false, false},
        {9, false, true, false, false},  {13, false, false, false, true}, {14, false, true, true, true},
        {15, false, true, false, true},
    };
    for (const Case& c : cases) {
        game()->setCurrentLanguage(c.language);
        EXPECT_EQ(game()->isEnglishLang(), c.english) << c.language;
        EXPECT_EQ(game()->isAsianLang(), c.asian) << c.language;
        EXPECT_EQ(game()->isArabicLang(), c.arabic) << c.language;
        EXPECT_EQ(game()->isNewLang(), c.fresh) << c.language;
        // Changing the language points "Default" at that language's script.
        EXPECT_EQ(engine::FontAtlasCache::instance().getDefaultFonts(), scriptFontsForLanguage(c.language));
        EXPECT_EQ(engine::FontAtlasCache::instance().getFallbackFonts(), allScriptFonts());
    }
}

TEST_F(MenuWidgetsTest, TextsComeInTheSessionsLanguage) {
    game()->setCurrentLanguage(3);
    // Purging follows the switch and precedes the lookup, so that no text kept from the earlier
    // language is returned.
    purgeLocalizedStrings();
    EXPECT_EQ(localizedString("LOADING"), "Chargement...");
    show(Loading::scene());
    EXPECT_EQ(layer<Loading>()->label->getString(), "Chargement...");
    game()->setCurrentLanguage(7);
    purgeLocalizedStrings();
    show(SelectLevel::scene(1));
    EXPECT_EQ(layer<SelectLevel>()->title->getString(), "Лес");
    // An unknown key comes back as its own text.
    EXPECT_EQ(localizedString("NO_SUCH_KEY_ANYWHERE"), "NO_SUCH_KEY_ANYWHERE");
}

TEST_F(MenuWidgetsTest, ClickAndCropGuard) {
    game()->click();
    EXPECT_TRUE(audio->called("playEffect btn_click1.ogg"));
    auto label = engine::Label::createWithBMFont("titles.fnt", "Wide");
    label->setPosition(10, 10);
    // Read before the call, which changes the width. The label grows by 5 and moves right by half
    // of that, so a centred label keeps its left edge: 12.5 - (w + 5) / 2 equals 10 - w / 2.
    const float w = label->getContentSize().width;
    Game::preventNodeCropX(label.get());
    EXPECT_FLOAT_EQ(label->getContentSize().width, w + 5);
    EXPECT_FLOAT_EQ(label->getPositionX(), 12.5f);
}

}  // namespace
