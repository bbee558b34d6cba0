#include <cmath>
#include <set>

#include "engine/keys.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"
#include "game/ui/menu_transitions.h"
#include "menu_fixture.h"

namespace {

using engine::Vec2;
using game_test::MenuFixture;

class MainMenuTest : public MenuFixture {
  protected:
    // The scene is entered with a tick of zero length, so entry actions are still at their start
    // when this returns. The pointer is borrowed from the running scene: use it only while that
    // scene is on.
    MainMenu* showMenu() {
        show(MainMenu::scene());
        return layer<MainMenu>();
    }
    // Past the entry actions: the menu has faded in and takes presses.
    MainMenu* settledMenu() {
        MainMenu* m = showMenu();
        run(2.0f);
        return m;
    }
    // A set makes the comparison independent of the order in which the buttons were added.
    std::set<int> menuTags(MainMenu* m) {
        std::set<int> tags;
        for (engine::MenuItem* i : m->menu->getItems())
            tags.insert(i->getTag());
        return tags;
    }
    // Dialogs are not built yet: their requests are logged instead.
    static int alertsAsked(const engine::LogCapture& log, int kind) {
        return log.count("alert " + std::to_string(kind) + " not available yet");
    }
};

TEST_F(MainMenuTest, LaunchShowsTheLoadingSceneThenTheMainMenu) {
    AppDelegate app;
    // The frame size has to be known before the launch sets up the screen from it.
    engine::Stage::instance().setFrameSize(engine::Size(1920, 1080));
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    engine::Stage::instance().tick(0);
    Loading* loading = layer<Loading>();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(game()->sceneCode, 0);
    EXPECT_EQ(loading->label->getString(), localizedString("LOADING"));
    // The literal is needed as well: if the text were missing, the label and the lookup could
    // still agree with each other.
    EXPECT_EQ(loading->label->getString(), "Loading...");
    EXPECT_GT(loading->label->getGlyphCount(), 0u);
    // The picture covers the screen's height at 16:9.
    EXPECT_NEAR(loading->picture->getContentSize().height * loading->picture->getScaleY(), H(), 0.5f);

    run(0.2f);
    EXPECT_NE(layer<MainMenu>(), nullptr);
    EXPECT_EQ(game()->sceneCode, 1);
    EXPECT_TRUE(host.called("NativeUtils.loadAchievements"));
}

TEST_F(MainMenuTest, PhoneAndTvButtons) {
    struct Case {
        bool tv;
        std::set<int> tags;
    };
    const Case cases[] = {
        {false, {1101, 1201, 1202, 1203, 1301, 1302, 1303, 1304}},
        {true, {1201, 1202, 1203, 1302}},
    };
    // The 1920 x 1080 frame gives a design of 1024 x 576 points, so k is 576 / 768 = 0.75 and the
    // play button sits at (512, 258). The mask and time buttons lie 153.6 to either side. On TV
    // the options button goes the same distance below play, at y 104.4. On a phone it stands at
    // (460.8, 45).
    for (const Case& c : cases) {
        // Set before the scene is created, because the menu chooses its buttons and layout while
        // it is being built.
        game()->isTV = c.tv;
        MainMenu* m = showMenu();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(menuTags(m), c.tags) << "tv " << c.tv;
        const float k = H() / 768;
        const Vec2 play(W() / 2, H() / 2 - 40 * k);
        EXPECT_NEAR(m->playItem->getPositionX(), play.x, 0.01f);
        EXPECT_NEAR(m->playItem->getPositionY(), play.y, 0.01f);
        EXPECT_NEAR(m->maskItem->getPositionX(), play.x - 0.15f * W(), 0.01f);
        EXPECT_NEAR(m->timeItem->getPositionX(), play.x + 0.15f * W(), 0.01f);
        if (c.tv) {
            EXPECT_NEAR(m->optionsItem->getPositionY(), play.y - 0.15f * W(), 0.01f);
            EXPECT_FLOAT_EQ(m->optionsItem->getScale(), 1.23f);
        } else {
            EXPECT_NEAR(m->optionsItem->getPositionX(), W() / 2 - 0.05f * W(), 0.01f);
            EXPECT_NEAR(m->optionsItem->getPositionY(), 60 * k, 0.01f);
        }
        // The last item added is the time button.
        EXPECT_EQ(m->menu->getItems().back(), m->timeItem);
    }
}

TEST_F(MainMenuTest, TheLogoDropsInUnlessComingBackFromOptions) {
    struct Case {
        int previousScene;
        bool drops;
    };
    for (const Case c : {Case{2, false}, Case{3, true}, Case{0, true}, Case{8, true}}) {
        // Stands for the scene the player comes from. The menu reads it on creation, and only 2,
        // the options scene, leaves the logo in place.
        game()->sceneCode = c.previousScene;
        MainMenu* m = showMenu();
        // At a height of 576 the logo rests at 576 - 108.75 = 467.25. When it drops, it starts at
        // 576 + 60 = 636, above the top edge.
        const float rest = H() - 145 * H() / 768;
        if (c.drops) {
            EXPECT_NEAR(m->logo->getPositionY(), H() + 80 * H() / 768, 0.5f) << c.previousScene;
            run(1.3f);
        } else {
            EXPECT_EQ(m->logo->getNumberOfRunningActions(), 0u);
        }
        EXPECT_NEAR(m->logo->getPositionY(), rest, 0.5f) << c.previousScene;
        EXPECT_NEAR(m->logo->getPositionX(), W() / 2, 0.5f);
    }
}

// The two characters mirror each other. At 0.9 s they must not have moved yet, and at 3.4 s in
// total both must have come to rest upright.
TEST_F(MainMenuTest, CharactersSwingInAfterASecond) {
    MainMenu* m = showMenu();
    EXPECT_FLOAT_EQ(m->red->getRotation(), -30);
    EXPECT_FLOAT_EQ(m->black->getRotation(), 30);
    run(0.9f);
    EXPECT_FLOAT_EQ(m->red->getRotation(), -30);
    run(2.5f);
    EXPECT_NEAR(m->red->getRotation(), 0, 0.01f);
    EXPECT_NEAR(m->black->getRotation(), 0, 0.01f);
}

TEST_F(MainMenuTest, TheTimeButtonSpinsOnlyUntilTimeModeWasEntered) {
    MainMenu* m = showMenu();
    EXPECT_GT(m->timeItem->getNumberOfRunningActions(), 0u);
    run(2.6f);
    EXPECT_NEAR(std::fmod(m->timeItem->getRotation(), 360.0f), 0, 0.01f);
    // The spin is five full turns, 5 x 360 = 1800, so the button ends upright. The remainder check
    // above would also accept no turn at all.
    EXPECT_NEAR(m->timeItem->getRotation(), 1800, 0.01f);
    EXPECT_TRUE(audio->called("playEffect get_medal.ogg"));
    // The menu keeps no pointer to the stars, so they are searched for among the layer's direct
    // children.
    bool stars = false;
    for (const auto& c : m->getChildren())
        if (dynamic_cast<engine::ParticleSystem*>(c.get())) stars = c->getZOrder() > m->menu->getZOrder();
    EXPECT_TRUE(stars) << "the stars burst just above the menu";

    // Entering time mode once stops the spinning for good.
    m->goTime();
    EXPECT_TRUE(store().getBoolForKey("wasInTimeMode", false));
    EXPECT_EQ(game()->gameMode, 1);
    MainMenu* again = showMenu();
    EXPECT_EQ(again->timeItem->getNumberOfRunningActions(), 0u);
}

// Level 20 belongs to volume 2, which the selection must open on in story mode.
TEST_F(MainMenuTest, ButtonsWaitForTheMenuToAppearThenLeadToTheLevelSelection) {
    game()->currentLevel = 20;
    MainMenu* m = showMenu();
    EXPECT_EQ(m->menu->getOpacity(), 0);
    // Called directly, past the touch handling, so it is the handler itself that must refuse. An
    // accepted press changes the scene within 1.2 s, so finding no selection after 1.5 s proves
    // the refusal.
    m->goStory();
    run(1.5f);
    EXPECT_EQ(layer<SelectLevel>(), nullptr) << "pressed while the menu was still fading in";
    EXPECT_FALSE(audio->called("playEffect btn_click1.ogg"));

    run(0.5f);
    EXPECT_EQ(m->menu->getOpacity(), 255);
    tap(m->playItem);
    EXPECT_TRUE(audio->called("playEffect btn_click1.ogg"));
    // The menu is switched off by the first press, so a second one cannot start another change
    // during the delay.
    EXPECT_FALSE(m->menu->isEnabled());
    // Brackets the delay: after 66 frames the menu is still on, and after 72 the selection has
    // taken over.
    run(1.1f);
    EXPECT_EQ(layer<SelectLevel>(), nullptr);
    run(0.1f);
    SelectLevel* s = layer<SelectLevel>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(game()->gameMode, 0);
    EXPECT_EQ(s->startVolume, 2) << "the volume of the current level";
    EXPECT_EQ(game()->sceneCode, 3);
}

TEST_F(MainMenuTest, TimeModeOpensOnTheFirstVolume) {
    // A level beyond the first volume, so that opening on volume 1 must come from time mode and
    // not from the current level.
    game()->currentLevel = 40;
    MainMenu* m = settledMenu();
    tap(m->timeItem);
    run(1.3f);
    SelectLevel* s = layer<SelectLevel>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(game()->gameMode, 1);
    EXPECT_EQ(s->startVolume, 1);
}

TEST_F(MainMenuTest, LinksAndTheSocialBallGrantedOnce) {
    MainMenu* m = settledMenu();
    // Capturing starts once the menu has settled, so only messages caused by the taps are counted.
    engine::LogCapture log;
    tap(m->twitterItem);
    EXPECT_TRUE(host.called("Tumbo.openURL Quellary_twetter"));
    EXPECT_TRUE(store().getBoolForKey("tmbsocial", false));
    // The test works with and without the dialogs built. With them, the new-ball dialog has to be
    // closed before the next tap can reach the menu.
    if (menu_hooks::hasAlerts()) {
        // The new-ball dialog covers the menu until it is closed.
        EXPECT_TRUE(game()->isAlert(8));
        EXPECT_TRUE(game()->hideAllAlerts());
    }
    tap(m->facebookItem);
    tap(m->twitterItem);
    EXPECT_TRUE(host.called("Tumbo.openURL Quellary_facebook"));
    if (menu_hooks::hasAlerts()) {
        EXPECT_FALSE(game()->isAnyAlert()) << "the new-ball dialog comes once";
    } else {
        EXPECT_EQ(alertsAsked(log, 8), 1) << "the new-ball dialog comes once";
    }
    tap(m->moreItem);
    tap(m->merchItem);
    EXPECT_TRUE(host.called("Tumbo.openURL More_games"));
    EXPECT_TRUE(host.called("Tumbo.openURL Merch_store"));
    // One click for each tap: twitter, facebook, twitter again, more and merch. A link leaves the
    // menu enabled, unlike a button that changes the scene.
    EXPECT_EQ(audio->count("playEffect btn_click1.ogg"), 5);
}

TEST_F(MainMenuTest, TheSocialBallComesOnceWhicheverLinkIsFirst) {
    struct Case {
        bool earnedBefore;
        bool facebookFirst;
        int offers;
    };
    for (const Case c : {Case{false, true, 1}, Case{false, false, 1}, Case{true, true, 0}}) {
        // The store carries over from one case to the next, so the flag is set anew each time.
        // Otherwise the first case would leave the ball earned for the second.
        store().setBoolForKey("tmbsocial", c.earnedBefore);
        MainMenu* m = settledMenu();
        engine::LogCapture log;
        tap(c.facebookFirst ? m->facebookItem : m->twitterItem);
        tap(c.facebookFirst ? m->twitterItem : m->facebookItem);
        EXPECT_TRUE(store().getBoolForKey("tmbsocial", false));
        // With real dialogs the first one covers the menu and nothing is logged, so only the
        // stored flag is checked then.
        if (!menu_hooks::hasAlerts()) {
            EXPECT_EQ(alertsAsked(log, 8), c.offers) << c.earnedBefore << c.facebookFirst;
        }
    }
}

TEST_F(MainMenuTest, AgeDialogOnEveryVisitUntilAnswered) {
    store().setBoolForKey("Tumbo_player_age_selected", false);
    for (int visit = 1; visit <= 2; ++visit) {
        settledMenu();
        EXPECT_NE(game()->getAlert(14), nullptr) << "visit " << visit;
    }
    store().setBoolForKey("Tumbo_player_age_selected", true);
    settledMenu();
    EXPECT_EQ(game()->getAlert(14), nullptr) << "answered: not asked again";
    // The back key asks whether to leave the game.
    EXPECT_EQ(game()->getAlert(6), nullptr);
    key(engine::kKeyBack);
    run(0.3f);
    EXPECT_NE(game()->getAlert(6), nullptr);
}

TEST_F(MainMenuTest, MenuMusicStartsOnceTheSceneIsOn) {
    showMenu();
    EXPECT_EQ(audio->currentMusic(), "menu.ogg");
    EXPECT_TRUE(audio->isMusicLooping());
    // Forgets the first start, so the check below sees only what the second visit asks for.
    audio->clearCalls();
    showMenu();
    EXPECT_FALSE(audio->called("playBackgroundMusic")) << "music that plays goes on";
}

TEST_F(MainMenuTest, OptionsSlideInFromTheBottomWhenTheSceneExists) {
    MainMenu* m = settledMenu();
    {
        engine::LogCapture log;
        EXPECT_EQ(menu_hooks::makeMenuScene(5), nullptr);
        EXPECT_TRUE(log.contains("scene 5 not available yet")) << "no menu page for the video's code";
    }
    engine::Scene* options = nullptr;
    menu_hooks::setMenuSceneFactory(2, [&] {
        auto s = engine::Scene::create();
        options = s.get();
        return s;
    });
    m->goOptions();
    EXPECT_FALSE(m->menu->isEnabled());
    run(0.95f);
    EXPECT_NE(dynamic_cast<TransitionSlideInB*>(running()), nullptr);
    run(1.05f);
    EXPECT_EQ(running(), options);
    menu_hooks::setMenuSceneFactory(2, nullptr);
}

TEST_F(MainMenuTest, SignInRebuildsTheMenu) {
    MainMenu* m = settledMenu();
    game()->updateScene(1, 0);
    run(0.6f);
    MainMenu* rebuilt = layer<MainMenu>();
    ASSERT_NE(rebuilt, nullptr);
    // Only the addresses are compared. The old menu may be gone after the rebuild, so m must not
    // be used for anything else.
    EXPECT_NE(rebuilt, m);
}

TEST_F(MainMenuTest, AnOpenDialogKeepsTheMenuUnderItFromBeingRebuilt) {
    // Every path that asks for a main-menu rebuild: the cloud load, the cloud switch, a sign-in change
    // (0.5 s later), and the request itself.
    const std::vector<std::pair<const char*, std::function<void()>>> requests = {
        {"loadFromCloud", [this] { game()->loadFromCloud(); }},
        {"turnCloud", [this] { game()->turnCloud(true); }},
        {"onGoogleSignChanged", [] { HostCallbacks::onGoogleSignChanged(); }},
        {"updateScene", [this] { game()->updateScene(1, 0); }},
    };
    for (const auto& [name, request] : requests) {
        SCOPED_TRACE(name);
        MainMenu* m = settledMenu();
        game()->showAlert(6);
        run(0.3f);
        ASSERT_TRUE(game()->isAlert(6));
        request();
        run(1.2f);
        EXPECT_EQ(layer<MainMenu>(), m) << "the menu under the dialog stays";
        EXPECT_TRUE(game()->isAlert(6)) << "the dialog stays open";
        game()->hideAllAlerts();
        run(0.5f);
    }
    // A rebuild already scheduled when a dialog opens is dropped too.
    MainMenu* m = settledMenu();
    HostCallbacks::onGoogleSignChanged();
    game()->showAlert(6);
    run(1.0f);
    EXPECT_EQ(layer<MainMenu>(), m);
    EXPECT_TRUE(game()->isAlert(6));
}

}  // namespace
