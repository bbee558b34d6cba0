// Every menu text of these scenes, in every language and on the narrowest and widest screens, stays on
// the screen, draws real glyphs and keeps clear of the other texts and of the buttons it sits beside.

#include <sstream>

#include "menu_fixture.h"

namespace {

using engine::Rect;
using game_test::MenuFixture;

// One screen size the whole suite is run with. The name goes into failure messages and also
// decides the name of the test instance at the end of the file.
struct Screen {
    const char* name;
    float w, h;
};
// The ratios run from 1.33 (2048 / 1536) over 1.78 to 2.33 (2520 / 1080).
const Screen kScreens[] = {{"4:3", 2048, 1536}, {"16:9", 1920, 1080}, {"21:9", 2520, 1080}};

// Each test body runs once per screen and loops over the languages itself, so a failure message
// has to say which language it was in.
class TextFitTest : public MenuFixture, public ::testing::WithParamInterface<Screen> {
  protected:
    // The base fixture has to be set up first; the size is then in place before a test shows its
    // first scene.
    void SetUp() override {
        MenuFixture::SetUp();
        setScreen(GetParam().w, GetParam().h);
    }

    std::string where(int language, const std::string& scene, const engine::Label* l) {
        std::ostringstream s;
        s << GetParam().name << " language " << language << " " << scene << " \"" << l->getString() << "\"";
        return s.str();
    }
    static std::string box(const Rect& r) {
        std::ostringstream s;
        s << "(" << r.minX() << ", " << r.minY() << ") - (" << r.maxX() << ", " << r.maxY() << ")";
        return s.str();
    }
    // Each label on screen with glyphs, and no two of them overlapping.
    void checkLabels(const std::vector<engine::Label*>& labels, int language, const std::string& scene) {
        const Rect screen(0, 0, W(), H());
        std::vector<Rect> boxes;
        for (engine::Label* l : labels) {
            // World boxes make labels under different parents comparable. They are stored in label
            // order, so boxes[i] belongs to labels[i] in the overlap check below.
            const Rect b = worldBox(l);
            boxes.push_back(b);
            EXPECT_GT(l->getGlyphCount(), 0u) << where(language, scene, l);
            // The box is axis-aligned, so two opposite corners inside the screen mean that all of
            // it is inside.
            EXPECT_TRUE(screen.containsPoint(b.origin) &&
                        screen.containsPoint(engine::Vec2(b.maxX(), b.maxY())))
                << where(language, scene, l) << " runs off the screen: " << box(b);
        }
        // Starting j at i + 1 compares each pair once and never a label with itself.
        for (size_t i = 0; i < labels.size(); ++i)
            for (size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(boxes[i].intersects(boxes[j]))
                    << where(language, scene, labels[i]) << " " << box(boxes[i]) << " overlaps "
                    << where(language, scene, labels[j]) << " " << box(boxes[j]);
    }
};

TEST_P(TextFitTest, LoadingAndMainMenu) {
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        // The language is set before the scene is created, so each round looks at a scene built
        // under that language.
        language(lang);
        show(Loading::scene());
        Loading* loading = layer<Loading>();
        ASSERT_NE(loading, nullptr);
        checkLabels(labelsUnder(running()), lang, "loading");

        game()->sceneCode = 0;
        store().setBoolForKey("wasInTimeMode", true);
        show(MainMenu::scene());
        run(3.0f);  // the badge has grown in
        MainMenu* m = layer<MainMenu>();
        ASSERT_NE(m, nullptr);
        std::vector<engine::Label*> labels = labelsUnder(running());
        // This has to stop the test on failure, because labels[0] is used below.
        ASSERT_EQ(labels.size(), 1u) << "the merch badge's text (the pressed face is hidden)";
        checkLabels(labels, lang, "main menu");
        // The badge text stays on the badge.
        const Rect badge = worldBox(m->merchItem);
        const Rect text = worldBox(labels[0]);
        EXPECT_TRUE(badge.containsPoint(text.origin) &&
                    badge.containsPoint(engine::Vec2(text.maxX(), text.maxY())))
            << where(lang, "main menu", labels[0]) << " " << box(text) << " leaves the badge " << box(badge);
    }
}

TEST_P(TextFitTest, LevelSelectionTitlesOnEveryPage) {
    for (int lang = 0; lang < kLanguageCount; ++lang) {
        language(lang);
        game()->sceneCode = 0;
        show(SelectLevel::scene(1));
        run(1.6f);
        SelectLevel* s = layer<SelectLevel>();
        ASSERT_NE(s, nullptr);
        for (int page = 0; page < SelectLevel::kPages; ++page) {
            // Scrolling moves the content left by whole screen widths: page index 2 needs an
            // offset of -2 * W(). Without it the labels of later pages would be measured where
            // they wait outside the screen.
            s->scroll->setContentOffset(engine::Vec2(-page * W(), 0));
            const std::string scene = "level selection page " + std::to_string(page + 1);
            std::vector<engine::Label*> labels = labelsUnder(s->pages[page]);
            ASSERT_EQ(labels.size(), 15u);
            // The title is not among the page's 15 labels, so it is added by hand. checkLabels
            // then holds it against each of them: 16 boxes, 120 pairs.
            labels.push_back(s->title);
            checkLabels(labels, lang, scene);
            // The title clears the level buttons and the arrows.
            const Rect title = worldBox(s->title);
            std::vector<engine::Node*> others;
            for (engine::MenuItem* i : s->pages[page]->getItems())
                others.push_back(i);
            others.push_back(s->leftArrow);
            others.push_back(s->rightArrow);
            for (engine::Node* n : others)
                EXPECT_FALSE(title.intersects(worldBox(n)))
                    << where(lang, scene, s->title) << " " << box(title) << " covers the item " << n->getTag()
                    << " " << box(worldBox(n));
        }
    }
}

// GoogleTest allows only letters, digits and underscores in these names, so "4:3" cannot be used
// directly. Whatever is not one of the first two names becomes Ratio21x9: a fourth screen needs
// its own branch, or two instances would share a name, which GoogleTest rejects.
INSTANTIATE_TEST_SUITE_P(Screens, TextFitTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             std::string n = info.param.name;
                             return n == "4:3" ? "Ratio4x3" : n == "16:9" ? "Ratio16x9" : "Ratio21x9";
                         });

}  // namespace
