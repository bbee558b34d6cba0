// The options, progress, skins and credits pages: what their items change and store, where they lead,
// the back key, the skins' locks, the credits' endless scroll, the dialog parts a controller works
// (rating stars and age by left and right), and the road through all four pages by keys alone.

#include <string>

#include "engine/keys.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/transitions.h"
#include "game/host/host_callbacks.h"
#include "game/ui/alert_layer.h"
#include "game/ui/credits_menu.h"
#include "game/ui/options_menu.h"
#include "game/ui/progress_menu.h"
#include "game/ui/skins_menu.h"
#include "menu_fixture.h"

namespace game_test {
namespace {

using engine::kKeyButtonA;
using engine::kKeyDpadDown;
using engine::kKeyDpadLeft;
using engine::kKeyDpadRight;
using engine::kKeyDpadUp;

class MenuPagesTest : public MenuFixture {
  protected:
    static void pad(int code) {
        HostCallbacks::keyPressed(code, true);
        HostCallbacks::keyReleased(code);
    }
    void back() {
        engine::Stage::instance().getEventDispatcher().dispatchKeyPressed(engine::kKeyBack);
        engine::Stage::instance().getEventDispatcher().dispatchKeyReleased(engine::kKeyBack);
    }
    template <class T>
    T* page(engine::Ptr<engine::Scene> scene) {
        show(std::move(scene));
        run(0.2f);
        return layer<T>();
    }
    // Runs until no transition runs and a layer of type T is on screen.
    template <class T>
    T* arrive(float seconds = 3.0f) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            engine::Stage::instance().tick(1.0f / 60);
            if (!engine::Stage::instance().isTransitionRunning() && layer<T>()) return layer<T>();
        }
        return nullptr;
    }
    std::string itemText(engine::MenuItem* item) {
        auto* toggle = dynamic_cast<engine::MenuItemToggle*>(item);
        if (toggle) item = toggle->getSelectedItem();
        auto* label = dynamic_cast<engine::MenuItemLabel*>(item);
        auto* text = label ? dynamic_cast<engine::Label*>(label->getLabel()) : nullptr;
        return text ? text->getString() : std::string();
    }
};

TEST_F(MenuPagesTest, OptionSwitchesChangeAndStoreTheirSetting) {
    struct Case {
        int tag;
        const char* key;
        std::function<float()> value;
    };
    const Case cases[] = {
        {OptionsMenu::kTagMusic, "tmbmusicVol", [this] { return game()->musicVolume; }},
        {OptionsMenu::kTagSound, "tmbsoundVol", [this] { return game()->soundVolume; }},
        {OptionsMenu::kTagControls, "invertedControl",
         [this] { return game()->invertedControl ? 1.f : 0.f; }},
    };
    OptionsMenu* o = page<OptionsMenu>(OptionsMenu::scene());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(game()->sceneCode, 2);
    EXPECT_EQ(itemText(o->musicItem), localizedString("ON"));
    EXPECT_EQ(itemText(o->controlsItem), localizedString("STANDART"));
    for (const Case& c : cases) {
        const float before = c.value();
        tap(game()->getMenuItemFromCurrentSceneByTag(c.tag));
        EXPECT_NE(c.value(), before) << c.key;
        const bool stored = std::string(c.key) == "invertedControl"
                                ? store().getBoolForKey(c.key, false) == (c.value() > 0)
                                : store().getFloatForKey(c.key, -1) == c.value();
        EXPECT_TRUE(stored) << c.key;
        tap(game()->getMenuItemFromCurrentSceneByTag(c.tag));
        EXPECT_EQ(c.value(), before) << c.key << ": a second press switches back";
    }
    // A fresh page shows what was stored.
    game()->setMusicVolume(0);
    game()->setInvertedControl(true);
    o = page<OptionsMenu>(OptionsMenu::scene());
    EXPECT_EQ(itemText(o->musicItem), localizedString("OFF"));
    EXPECT_EQ(itemText(o->controlsItem), localizedString("INVERTED"));
}

TEST_F(MenuPagesTest, LanguageStepsBothWaysAndRebuildsThePageInIt) {
    OptionsMenu* o = page<OptionsMenu>(OptionsMenu::scene());
    ASSERT_NE(o, nullptr);
    pad(kKeyDpadDown);  // shows the focus on music
    for (int i = 0; i < 3; ++i)
        pad(kKeyDpadDown);
    ASSERT_EQ(game()->focusTag, OptionsMenu::kTagLanguage);

    struct Step {
        int key;
        int language;
    };
    // Right steps forward, left back, wrapping at both ends.
    const Step steps[] = {{kKeyDpadRight, 1}, {kKeyDpadLeft, 0}, {kKeyDpadLeft, 15}, {kKeyDpadRight, 0}};
    for (const Step& s : steps) {
        pad(s.key);
        OptionsMenu* rebuilt = arrive<OptionsMenu>();
        ASSERT_NE(rebuilt, nullptr);
        run(0.7f);
        rebuilt = layer<OptionsMenu>();
        ASSERT_NE(rebuilt, o) << "a new page for language " << s.language;
        o = rebuilt;
        EXPECT_EQ(game()->currentLanguage, s.language);
        EXPECT_EQ(store().getIntegerForKey("currentLanguage", -1), s.language);
        EXPECT_EQ(itemText(o->languageItem), localizedString("LANG_NAME"));
        EXPECT_EQ(game()->focusTag, OptionsMenu::kTagLanguage) << "the focus stays on the language row";
        EXPECT_TRUE(o->languageItem->isInFocus());
    }
    EXPECT_NE(itemText(o->languageItem), "LANG_NAME");
}

TEST_F(MenuPagesTest, PrivacyPageOnlyWhereThereIsABrowser) {
    OptionsMenu* o = page<OptionsMenu>(OptionsMenu::scene());
    ASSERT_NE(o->privacyItem, nullptr);
    tap(o->privacyItem);
    EXPECT_TRUE(host.called("Tumbo.openURL Quellary_policy"));

    game()->isTV = true;
    o = page<OptionsMenu>(OptionsMenu::scene());
    EXPECT_EQ(o->privacyItem, nullptr);
    EXPECT_EQ(game()->getMenuItemFromCurrentSceneByTag(OptionsMenu::kTagPrivacy), nullptr);
    // A TV shows the focus from the start. Left from the progress row goes to the return button; right
    // has nowhere to go.
    EXPECT_EQ(game()->focusTag, OptionsMenu::kTagMusic);
    for (int i = 0; i < 4; ++i)
        pad(kKeyDpadDown);
    ASSERT_EQ(game()->focusTag, OptionsMenu::kTagProgress);
    pad(kKeyDpadRight);
    EXPECT_EQ(game()->focusTag, OptionsMenu::kTagProgress);
    pad(kKeyDpadLeft);
    EXPECT_EQ(game()->focusTag, OptionsMenu::kTagReturn);
}

TEST_F(MenuPagesTest, ProgressItemsOpenTheirDialogsAndTheBackKeyClosesThemFirst) {
    struct Case {
        int tag;
        int kind;
    };
    const Case cases[] = {
        {ProgressMenu::kTagReset, 1}, {ProgressMenu::kTagCloud, 3}, {ProgressMenu::kTagAge, 14}};
    ProgressMenu* p = page<ProgressMenu>(ProgressMenu::scene());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(game()->sceneCode, 6);
    for (const Case& c : cases) {
        tap(game()->getMenuItemFromCurrentSceneByTag(c.tag));
        EXPECT_TRUE(game()->isAlert(c.kind)) << c.kind;
        back();
        EXPECT_FALSE(game()->isAnyAlert()) << c.kind;
        EXPECT_EQ(layer<ProgressMenu>(), p) << "the back key only closed the dialog";
    }
    back();
    EXPECT_NE(arrive<OptionsMenu>(), nullptr);
}

TEST_F(MenuPagesTest, ErasingFromTheProgressPageRebuildsIt) {
    game()->currentLevel = 12;
    game()->levelMedals[0] = 3;
    ProgressMenu* p = page<ProgressMenu>(ProgressMenu::scene());
    tap(p->resetItem);
    AlertLayer* a = game()->getAlert(1);
    ASSERT_NE(a, nullptr);
    run(0.3f);           // the box has grown to its size
    tap(a->greyButton);  // yes, erase
    EXPECT_EQ(game()->currentLevel, 1);
    EXPECT_EQ(game()->levelMedals[0], 0);
    ProgressMenu* fresh = nullptr;
    for (int i = 0; i < 60 && (!fresh || fresh == p); ++i) {
        run(1.0f / 60);
        fresh = layer<ProgressMenu>();
    }
    EXPECT_NE(fresh, p);
    EXPECT_EQ(itemText(arrive<ProgressMenu>()->cloudItem), localizedString("OFF"));
}

TEST_F(MenuPagesTest, SkinsChooseOnlyUnlockedBalls) {
    store().setBoolForKey("tmbblack", true);  // ball 6
    store().setIntegerForKey("chrtNum", 7);   // locked
    SkinsMenu* s = page<SkinsMenu>(SkinsMenu::scene());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(game()->sceneCode, 8);
    EXPECT_EQ(s->chosen, 1) << "a locked choice falls back to ball 1";
    EXPECT_EQ(store().getIntegerForKey("chrtNum", 0), 1);

    struct Case {
        int ball;
        bool unlocked;
        int dialog;  // kind opened instead, 0 none
        int param;
    };
    const Case cases[] = {
        {6, true, 0, 0}, {1, true, 0, 0}, {2, false, 8, 2}, {3, false, 7, 3}, {7, false, 7, 7}};
    for (const Case& c : cases) {
        int i = 0;
        while (SkinsMenu::kBalls[i] != c.ball)
            ++i;
        engine::MenuItemSprite* item = s->ballItems[i];
        EXPECT_EQ(item->getOpacity(), c.unlocked ? 255 : 125) << c.ball;
        tap(item);
        if (c.unlocked) {
            EXPECT_EQ(s->chosen, c.ball);
            EXPECT_EQ(store().getIntegerForKey("chrtNum", 0), c.ball);
            EXPECT_EQ(s->circle->getPosition(), item->getPosition());
            EXPECT_FALSE(game()->isAnyAlert());
        } else {
            EXPECT_NE(s->chosen, c.ball) << "a locked ball is never chosen";
            AlertLayer* a = game()->getAlert(c.dialog);
            ASSERT_NE(a, nullptr) << c.ball;
            EXPECT_EQ(a->param, c.param);
            game()->hideAllAlerts();
        }
    }
}

TEST_F(MenuPagesTest, AnUnlockFromTheServiceRebuildsTheSkinsPage) {
    SkinsMenu* s = page<SkinsMenu>(SkinsMenu::scene());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->ballItems[4]->getOpacity(), 125);  // ball 4, achievement 14
    host.answer("NativeUtils.isSignedIn", 1);
    host.answer("NativeUtils.isAchievementUnlocked", 1);
    HostCallbacks::updateMyBalls();
    run(0.4f);
    EXPECT_EQ(layer<SkinsMenu>(), s) << "rebuilt half a second later";
    run(0.2f);
    SkinsMenu* fresh = arrive<SkinsMenu>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, s);
    EXPECT_EQ(fresh->ballItems[4]->getOpacity(), 255);
    tap(fresh->ballItems[4]);
    EXPECT_EQ(store().getIntegerForKey("chrtNum", 0), 4);
}

TEST_F(MenuPagesTest, TheCupSignsInFirst) {
    SkinsMenu* s = page<SkinsMenu>(SkinsMenu::scene());
    tap(s->cupItem);
    EXPECT_TRUE(host.called("NativeUtils.gameServicesSignIn"));
    EXPECT_FALSE(host.called("NativeUtils.showAchievements"));
    host.answer("NativeUtils.isSignedIn", 1);
    tap(s->cupItem);
    EXPECT_TRUE(host.called("NativeUtils.showAchievements"));
}

TEST_F(MenuPagesTest, CreditsScrollEndlesslyAndHoldStillWhileDragged) {
    CreditsMenu* c = page<CreditsMenu>(CreditsMenu::scene());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(game()->sceneCode, 7);
    EXPECT_EQ(c->scroll->getContentOffset().y, -CreditsMenu::kListHeight);
    EXPECT_GT(c->listBottom, 0) << "the whole list fits in the content";
    run(1.7f);
    EXPECT_EQ(c->scroll->getContentOffset().y, -CreditsMenu::kListHeight) << "still for two seconds";
    run(0.5f);
    const float moving = c->scroll->getContentOffset().y;
    EXPECT_GT(moving, -CreditsMenu::kListHeight);
    run(1.0f);
    EXPECT_NEAR(c->scroll->getContentOffset().y, moving + 60, 1) << "a point a frame";

    // A finger on the list holds it; lifted, the list moves on.
    const engine::Vec2 p(W() / 2, H() / 2);
    touchDown(p);
    const float held = c->scroll->getContentOffset().y;
    run(0.5f);
    EXPECT_EQ(c->scroll->getContentOffset().y, held);
    touchUp(p);
    run(0.5f);
    EXPECT_GT(c->scroll->getContentOffset().y, held);

    // Past the end it starts again from below the screen.
    c->scroll->setContentOffset(engine::Vec2(0, -10.5f));
    run(2.0f / 60);
    EXPECT_NEAR(c->scroll->getContentOffset().y, -CreditsMenu::kListHeight - H() + 1, 1);
}

// In touch mode the rating and age dialogs hide their confirm button until touched; a controller alone
// still answers them: the first press shows it, left and right choose.
TEST_F(MenuPagesTest, AControllerAloneAnswersTheAgeAndRatingDialogs) {
    ProgressMenu* p = page<ProgressMenu>(ProgressMenu::scene());
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(game()->focusTag, 0);
    tap(p->ageItem);
    AlertLayer* age = game()->getAlert(14);
    ASSERT_NE(age, nullptr);
    ASSERT_FALSE(age->greenButton->isEnabled());
    pad(kKeyDpadDown);
    EXPECT_TRUE(age->greenButton->isVisible());
    EXPECT_EQ(game()->focusTag, AlertLayer::kTagGreen);
    {
        engine::LogCapture log;
        pad(kKeyDpadRight);
        pad(kKeyDpadRight);
        run(2.0f / 60);
        pad(kKeyDpadLeft);
        run(2.0f / 60);
        EXPECT_EQ(log.count("age++"), 2);
        EXPECT_EQ(log.count("age--"), 1);
    }
    EXPECT_EQ(age->age, 18) << "one step a frame: two presses in one frame count once";
    pad(kKeyButtonA);
    run(0.2f);
    EXPECT_FALSE(game()->isAlert(14));
    EXPECT_EQ(store().getIntegerForKey("Tumbo_player_age", 0), 18);
    EXPECT_TRUE(store().getBoolForKey("Tumbo_player_age_selected", false));

    struct Case {
        std::vector<int> keys;
        int rating;
        bool store;  // 4-5 stars: the store page; else the thanks dialog
    };
    const Case cases[] = {{{kKeyDpadRight, kKeyDpadRight, kKeyDpadRight}, 3, false},
                          {{kKeyDpadRight, kKeyDpadRight, kKeyDpadRight, kKeyDpadRight, kKeyDpadRight,
                            kKeyDpadRight, kKeyDpadLeft},
                           4,
                           true},
                          {{kKeyDpadLeft}, 1, false}};
    for (const Case& c : cases) {
        game()->resetFocus();
        host.calls.clear();
        game()->showAlert(5);
        AlertLayer* r = game()->getAlert(5);
        ASSERT_NE(r, nullptr);
        ASSERT_FALSE(r->greenButton->isVisible());
        pad(kKeyDpadUp);  // shows the send button and focuses it
        ASSERT_EQ(game()->focusTag, AlertLayer::kTagGreen);
        for (int k : c.keys)
            pad(k);
        EXPECT_EQ(r->rating, c.rating);
        pad(kKeyButtonA);
        run(0.3f);
        EXPECT_FALSE(game()->isAlert(5)) << c.rating;
        EXPECT_EQ(host.called("NativeUtils.rateApp"), c.store) << c.rating;
        EXPECT_EQ(game()->isAlert(13), !c.store) << c.rating;
        game()->hideAllAlerts();
    }
}

// The host's sign-in change rebuilds the pages that show what the service decides (cloud, balls), and
// only those; the progress check from play refreshes the skins.
TEST_F(MenuPagesTest, HostCallbacksRebuildThePagesThatShowTheService) {
    struct Case {
        const char* page;
        std::function<engine::Ptr<engine::Scene>()> make;
        std::function<void()> callback;
        bool rebuilt;
    };
    const Case cases[] = {
        {"options", [] { return OptionsMenu::scene(); }, [] { HostCallbacks::onGoogleSignChanged(); }, false},
        {"progress", [] { return ProgressMenu::scene(); }, [] { HostCallbacks::onGoogleSignChanged(); },
         true},
        {"skins", [] { return SkinsMenu::scene(); }, [] { HostCallbacks::onGoogleSignChanged(); }, true},
        {"credits", [] { return CreditsMenu::scene(); }, [] { HostCallbacks::onGoogleSignChanged(); }, false},
        {"skins", [] { return SkinsMenu::scene(); }, [] { HostCallbacks::checkProgressAchievements(); },
         true},
        {"progress", [] { return ProgressMenu::scene(); }, [] { HostCallbacks::checkProgressAchievements(); },
         false},
    };
    for (const Case& c : cases) {
        show(c.make());
        run(0.2f);
        engine::Node* before = running()->getChildren().front().get();
        c.callback();
        run(0.4f);
        EXPECT_EQ(running()->getChildren().front().get(), before) << c.page << ": not before half a second";
        run(1.0f);
        ASSERT_FALSE(engine::Stage::instance().isTransitionRunning()) << c.page;
        EXPECT_EQ(running()->getChildren().front().get() != before, c.rebuilt) << c.page;
    }
}

// Main menu, options, progress, back, about, back, back, skins, back: every step by keys alone.
TEST_F(MenuPagesTest, ThePagesByKeysAlone) {
    show(MainMenu::scene());
    run(2.0f);
    pad(kKeyDpadDown);  // shows the focus on play
    ASSERT_EQ(game()->focusTag, MainMenu::kTagStory);
    pad(kKeyDpadDown);
    ASSERT_EQ(game()->focusTag, MainMenu::kTagOptions);
    pad(kKeyButtonA);

    struct Step {
        std::vector<int> keys;  // kKeyBack for the back key
        int scene;
        int focus;
    };
    const int kBack = engine::kKeyBack;
    const Step road[] = {
        {{}, 2, OptionsMenu::kTagMusic},
        {{kKeyDpadDown, kKeyDpadDown, kKeyDpadDown, kKeyDpadDown, kKeyButtonA}, 6, ProgressMenu::kTagReset},
        {{kBack}, 2, OptionsMenu::kTagProgress},
        {{kKeyDpadDown, kKeyButtonA}, 7, CreditsMenu::kTagReturn},
        {{kBack}, 2, OptionsMenu::kTagAbout},
        {{kBack}, 1, MainMenu::kTagOptions},
        {{kKeyDpadUp, kKeyDpadLeft, kKeyButtonA}, 8, 8102},
        {{kBack}, 1, MainMenu::kTagSkins},
    };
    int n = 0;
    for (const Step& s : road) {
        for (int k : s.keys) {
            if (k == kBack)
                back();
            else
                pad(k);
        }
        run(2.5f);
        ASSERT_FALSE(engine::Stage::instance().isTransitionRunning()) << "step " << n;
        EXPECT_EQ(game()->sceneCode, s.scene) << "step " << n;
        EXPECT_EQ(game()->focusTag, s.focus) << "step " << n;
        engine::MenuItem* focused = game()->getMenuItemFromCurrentSceneByTag(s.focus);
        ASSERT_NE(focused, nullptr) << "step " << n;
        EXPECT_TRUE(focused->isInFocus()) << "step " << n;
        ++n;
    }
    EXPECT_NE(layer<MainMenu>(), nullptr);
}

}  // namespace
}  // namespace game_test
