#include <cmath>

#include "engine/frame_cache.h"
#include "engine/keys.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "engine/transitions.h"
#include "game/level/level.h"
#include "menu_fixture.h"

namespace {

using engine::Vec2;
using game_test::MenuFixture;

class LevelSelectionTest : public MenuFixture {
  protected:
    // The pointer is to the layer now on stage, so fetch it again after showing another scene.
    SelectLevel* showSelection(int volume) {
        show(SelectLevel::scene(volume));
        return layer<SelectLevel>();
    }
    // Scrolled to rest and past the buttons' growth.
    SelectLevel* settled(int volume) {
        SelectLevel* s = showSelection(volume);
        run(1.6f);
        return s;
    }
    // Tags repeat from page to page, so the page has to be given too. Null if the child is missing
    // or is no menu item.
    static engine::MenuItem* button(SelectLevel* s, int page, int i) {
        return dynamic_cast<engine::MenuItem*>(s->pages[page]->getChildByTag(SelectLevel::kTagLevel0 + i));
    }
    // Takes the first label among the children, which holds the level number.
    static std::string numberOn(engine::MenuItem* item) {
        for (const auto& c : item->getChildren())
            if (auto* l = dynamic_cast<engine::Label*>(c.get())) return l->getString();
        return "";
    }
    // The medal or watch frame shown on a level button ("" for none).
    static std::string badgeOn(engine::MenuItem* item) {
        // Tries the six frame names, medal_0001 to watch_0003, and asks the child sprites whether
        // they show that frame. A name absent from the cache is passed over.
        for (const char* kind : {"medal", "watch"})
            for (int m = 1; m <= 3; ++m) {
                char name[32];
                std::snprintf(name, sizeof name, "%s_%04d", kind, m);
                engine::SpriteFrame* f = engine::FrameCache::instance().findSpriteFrame(name);
                for (const auto& c : item->getChildren())
                    if (auto* sp = dynamic_cast<engine::Sprite*>(c.get()); sp && f && sp->isFrameDisplayed(f))
                        return name;
            }
        return "";
    }
    // Going through the node's own space takes in the scroll offset and all parents, so the point
    // is right on whichever page is shown.
    Vec2 centreOf(engine::Node* n) {
        const engine::Size s = n->getContentSize();
        return n->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }
    // A finger from p moving by dx in steps over the given time, then lifted.
    void drag(Vec2 p, float dx, float seconds, int steps = 10) {
        // Time passes before each move, so the finger has a speed: -40 points in 0.1 s is 400 a
        // second, while -300 in 3 s is only 100. No time passes between the last move and lifting,
        // so the drag still counts as moving.
        touchDown(p);
        for (int i = 1; i <= steps; ++i) {
            run(seconds / steps);
            touchMove(Vec2(p.x + dx * i / steps, p.y));
        }
        touchUp(Vec2(p.x + dx, p.y));
    }
};

TEST_F(LevelSelectionTest, FivePagesOfFifteenNumberedButtons) {
    SelectLevel* s = showSelection(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(game()->sceneCode, 3);
    EXPECT_EQ(running()->getChildByTag(SelectLevel::kLayerTag), s);
    const float W = this->W(), H = this->H();
    for (int n = 0; n < SelectLevel::kPages; ++n) {
        ASSERT_NE(s->pages[n], nullptr);
        EXPECT_EQ(s->strip->getChildByTag(n), s->pages[n]);
        EXPECT_FLOAT_EQ(s->pages[n]->getPositionX(), n * W);
        // A page taking touches itself would compete with the layer for the same finger.
        EXPECT_FALSE(s->pages[n]->isEnabled()) << "the layer pages and taps for them";
        EXPECT_EQ(s->pages[n]->getItems().size(), 15u);
        for (int i = 0; i < 15; ++i) {
            engine::MenuItem* b = button(s, n, i);
            ASSERT_NE(b, nullptr);
            // Levels run on across the pages, 15 on each: the last is 15 * 4 + 14 + 1 = 75.
            EXPECT_EQ(numberOn(b), std::to_string(15 * n + i + 1));
            // Five columns spaced 0.875 * W / 5.5 apart. The middle one is at W / 5.5 * (1 + 2 *
            // 0.875) = W / 2, so the grid is centred.
            EXPECT_NEAR(b->getPositionX(), W / 5.5f + (i % 5) * 0.875f * W / 5.5f, 0.01f);
            // Rows go down from the top. With H = 768 the first is at 768 - 25 - 204.8 = 538.2 and
            // the next 179.2 lower.
            EXPECT_NEAR(b->getPositionY(), H - 25 * H / 768 - H / 3.75f - (i / 5) * 0.875f * H / 3.75f,
                        0.01f);
        }
    }
    for (int tag : {3101, 3102, 3201, 3202})
        EXPECT_NE(s->buttons->getChildByTag(tag), nullptr) << tag;
}

TEST_F(LevelSelectionTest, MedalsOfTheModeOnTheButtons) {
    game()->levelMedals[0] = 3;
    // Medals are indexed from 0, so 16 is level 17: page 1, button 1.
    game()->levelMedals[16] = 1;
    game()->levelTimeMedals[1] = 2;
    struct Case {
        int mode, page, i;
        const char* badge;
    };
    const Case cases[] = {
        {0, 0, 0, "medal_0003"}, {0, 1, 1, "medal_0001"}, {0, 0, 1, ""},
        {1, 0, 1, "watch_0002"}, {1, 0, 0, ""},           {0, 4, 14, ""},
    };
    for (const Case& c : cases) {
        game()->gameMode = c.mode;
        // Showing the menu changes the scene code, so it is put back to give every case the same
        // start.
        game()->sceneCode = 0;
        SelectLevel* s = showSelection(1);
        EXPECT_EQ(badgeOn(button(s, c.page, c.i)), c.badge) << c.mode << " " << c.page << " " << c.i;
    }
}

TEST_F(LevelSelectionTest, OpensOnTheVolumeAskedForWithItsTitleAndMarker) {
    for (int v = 1; v <= 5; ++v) {
        SelectLevel* s = showSelection(v);
        // The strip moves left as the volume rises: volume 3 is at -2 W.
        EXPECT_NEAR(s->scroll->getContentOffset().x, -(v - 1) * W(), 0.01f);
        EXPECT_EQ(s->activeVol(), v - 1);
        EXPECT_EQ(s->title->getString(), localizedString("VOLUME_" + std::to_string(v) + "_TITLE"));
        // The dots are 60 points apart around the third volume, so the marker runs from -120 to
        // 120.
        EXPECT_FLOAT_EQ(s->markerDot->getPositionX(), (v - 3) * 60.0f);
        // The buttons of the page shown grow in; the others are there at once.
        EXPECT_FLOAT_EQ(button(s, v - 1, 0)->getScale(), 0.0f);
        // v % 5 is the page after the one shown, going round from volume 5 to page 0.
        EXPECT_FLOAT_EQ(button(s, v % 5, 0)->getScale(), 1.0f);
        run(1.6f);
        EXPECT_NEAR(button(s, v - 1, 0)->getScale(), 1.0f, 1e-3f);
    }
    EXPECT_EQ(showSelection(1)->title->getString(), "The Forest");
}

TEST_F(LevelSelectionTest, ArrowsAtTheEndsAndBetween) {
    SelectLevel* s = settled(1);
    EXPECT_FALSE(s->leftArrow->isEnabled());
    EXPECT_TRUE(s->rightArrow->isEnabled());
    s->arrowRightPressed();
    // Long enough for the scroll to finish; the 0.3 s used further down stops in the middle of
    // one.
    run(0.7f);
    EXPECT_EQ(s->activeVol(), 1);
    EXPECT_NEAR(s->pagePosition(), 1.0f, 1e-3f);
    EXPECT_TRUE(s->leftArrow->isEnabled());
    EXPECT_EQ(s->leftArrow->getOpacity(), 255);
    EXPECT_EQ(s->title->getString(), localizedString("VOLUME_2_TITLE"));
    EXPECT_FLOAT_EQ(s->markerDot->getPositionX(), -60.0f);
    EXPECT_EQ(s->pages[1]->getOpacity(), 255) << "the page at rest is fully shown";

    SelectLevel* last = settled(5);
    EXPECT_FALSE(last->rightArrow->isEnabled());
    EXPECT_TRUE(last->leftArrow->isEnabled());
    last->arrowRightPressed();
    run(0.7f);
    EXPECT_EQ(last->activeVol(), 4) << "nothing past the last volume";
    last->arrowLeftPressed();
    run(0.3f);
    // 255 * 0.35 is 89.25, cut to 89 by the conversion.
    EXPECT_EQ(last->pages[3]->getOpacity(), uint8_t(255 * 0.35f)) << "dimmed between pages";
    run(0.4f);
    EXPECT_EQ(last->activeVol(), 3);
}

TEST_F(LevelSelectionTest, TouchPaging) {
    struct Case {
        const char* what;
        float dx, seconds;
        int page;
        bool activates;
    };
    const Case cases[] = {
        {"quick flick left moves one page though the strip moved little", -40, 0.1f, 2, false},
        {"quick flick right moves one page back", 40, 0.1f, 0, false},
        {"slow short drag goes back to the page", -300, 3.0f, 1, false},
        {"slow long drag ends on the nearest page", -600, 3.0f, 2, false},
        {"a tap that moves a little activates the button", 6, 0.1f, 1, true},
    };
    for (const Case& c : cases) {
        // Starts on the second volume so that there is a page to go to on both sides.
        SelectLevel* s = settled(2);
        audio->clearCalls();
        engine::LogCapture log;
        // Level 17 in story mode is entered directly.
        drag(centreOf(button(s, 1, 1)), c.dx, c.seconds);
        // The click sound and the switched-off touch together show that a button was activated;
        // paging must cause neither.
        EXPECT_EQ(audio->called("playEffect btn_click1.ogg"), c.activates) << c.what;
        EXPECT_EQ(s->touchEnabled, !c.activates) << c.what;
        // Only a paging drag leaves the menu in place to scroll to rest.
        if (!c.activates) {
            run(0.5f);
            EXPECT_EQ(s->activeVol(), c.page) << c.what;
            EXPECT_NEAR(s->pagePosition(), float(c.page), 1e-3f) << c.what;
        }
        // The finger comes down on a button in all cases, so one left highlighted after the drag
        // would show here.
        for (engine::MenuItem* i : s->pages[1]->getItems())
            EXPECT_FALSE(i->isSelected()) << c.what;
    }
}

TEST_F(LevelSelectionTest, AllLevelsAreOpenAndATapEntersThem) {
    // Nothing is locked: the last level opens even on a fresh progress.
    ASSERT_EQ(game()->currentLevel, 1);
    game()->gameMode = 1;
    game()->sceneCode = 0;
    SelectLevel* s = settled(5);
    s->levelPressed(button(s, 4, 14));
    // Touch goes off at once, so a second tap cannot choose another level while the first is being
    // opened.
    EXPECT_FALSE(s->touchEnabled);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(engine::TextureCache::instance().getTextureForKey("Select.png"), nullptr) << "menus unloaded";
    // The transition starts a moment after the press. The level number is set by then, but the
    // scene code changes to 4 only later.
    run(0.05f);
    ASSERT_NE(dynamic_cast<engine::TransitionFlipY*>(running()), nullptr);
    EXPECT_EQ(game()->levelNumber, 75);
    run(1.1f);
    EXPECT_EQ(game()->sceneCode, 4);
}

TEST_F(LevelSelectionTest, StoryVideosBeforeTheVolumesLevels) {
    struct Case {
        int level;
        int episode;      // playNewEpisodeVideo's volume, 0 for none
        bool storyVideo;  // "intro.mp4" before the level
    };
    // Volumes start at levels 1, 16, 31, 46 and 61. Level 1 has only the story video, 16 and 31
    // only the episode call, 46 and 61 both, and level 7, inside a volume, neither.
    const Case cases[] = {{1, 0, true},  {16, 2, false}, {31, 3, false},
                          {46, 4, true}, {61, 5, true},  {7, 0, false}};
    for (const Case& c : cases) {
        host.calls.clear();
        game()->gameMode = 0;
        game()->sceneCode = 0;
        SelectLevel* s = settled(Game::levelVolume(c.level));
        s->goLevel(c.level);
        EXPECT_EQ(host.called("Tumbo.playNewEpisodeVideo " + std::to_string(c.episode)), c.episode != 0)
            << c.level;
        if (c.storyVideo) {
            // The video comes first as a scene of its own with code 5; the level follows by a
            // fade.
            run(0.12f);
            EXPECT_EQ(game()->sceneCode, 5) << c.level;
            EXPECT_EQ(game()->videoNumber, Game::levelVolume(c.level));
            EXPECT_TRUE(host.called("Tumbo.playVideo intro.mp4")) << c.level;
            // The menu is emptied once the video has taken over.
            EXPECT_EQ(s->getChildrenCount(), 0u);
            run(0.12f);
            EXPECT_NE(dynamic_cast<engine::TransitionFade*>(running()), nullptr) << c.level;
            // The way through the video goes by volume and leads to its first level: for volume 4,
            // 15 * 4 - 14 = 46.
            EXPECT_EQ(game()->levelNumber, 15 * Game::levelVolume(c.level) - 14);
        } else {
            EXPECT_FALSE(host.called("Tumbo.playVideo")) << c.level;
            run(0.05f);
            // A flip marks direct entry, a fade the way through a video.
            EXPECT_NE(dynamic_cast<engine::TransitionFlipY*>(running()), nullptr) << c.level;
            EXPECT_EQ(game()->levelNumber, c.level);
        }
        run(1.2f);
        EXPECT_EQ(game()->sceneCode, 4) << c.level;
    }
}

TEST_F(LevelSelectionTest, FromTheLaunchToALevelByTouch) {
    AppDelegate app;
    // Set before the launch, so the app starts with a 16:9 screen.
    engine::Stage::instance().setFrameSize(engine::Size(1920, 1080));
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    run(2.5f);
    MainMenu* m = layer<MainMenu>();
    ASSERT_NE(m, nullptr);
    tap(m->playItem);
    run(1.3f);
    // Looked up only after the transition, when the selection is the running scene.
    SelectLevel* s = layer<SelectLevel>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->activeVol(), 0);
    // Lets the buttons finish growing, since a button still small may not be under the tap.
    run(1.6f);
    tap(button(s, 0, 1));
    run(1.2f);
    EXPECT_EQ(game()->sceneCode, 4);
    EXPECT_EQ(game()->levelNumber, 2);
    ASSERT_NE(game()->level, nullptr);
    // Being a child of the running scene shows that the transition is over and the level is really
    // on stage.
    EXPECT_EQ(game()->level->getParent(), running());
}

TEST_F(LevelSelectionTest, ControllerChoicesWaitOneSecond) {
    game()->gameMode = 1;
    SelectLevel* s = showSelection(1);
    // Half a second after showing, both choices are ignored and touch stays on. At 1.1 s the same
    // call goes through, so a press carried over from the previous screen chooses nothing.
    run(0.5f);
    s->goLevelCtrl(3);
    s->goMainMenuCtrl();
    EXPECT_TRUE(s->touchEnabled);
    run(0.6f);
    s->goLevelCtrl(3);
    EXPECT_FALSE(s->touchEnabled);
    EXPECT_EQ(game()->levelNumber, 3);
}

// Left from the first column on every page: the bottom row goes to the return button even where the left
// arrow is there to take the focus (pages after the first); the rows above go to that arrow.
TEST_F(LevelSelectionTest, LeftFromTheFirstColumnOnEveryPage) {
    for (int volume = 1; volume <= 5; ++volume) {
        SCOPED_TRACE(volume);
        settled(volume);
        const bool leftArrow = volume > 1;
        struct Case {
            int from, to;
        };
        for (const Case& c :
             {Case{3010, 3201}, Case{3005, leftArrow ? 3101 : 3201}, Case{3000, leftArrow ? 3101 : 3201}}) {
            ASSERT_TRUE(game()->setFocus(c.from));
            key(engine::kKeyDpadLeft);
            keyUp(engine::kKeyDpadLeft);
            EXPECT_EQ(game()->focusTag, c.to) << "left from " << c.from;
        }
    }
}

TEST_F(LevelSelectionTest, BackToTheMainMenu) {
    // The back key and the return button must lead out in the same way.
    for (bool byKey : {false, true}) {
        SelectLevel* s = settled(3);
        if (byKey)
            key(engine::kKeyBack);
        else
            tap(s->returnItem);
        EXPECT_FALSE(s->touchEnabled);
        EXPECT_FALSE(s->marker->isVisible());
        // Stops just before the scene changes, to see the title and buttons shrunk to nothing; the
        // 0.1 s after it brings the main menu.
        run(0.97f);
        EXPECT_NEAR(s->title->getScale(), 0, 1e-3f);
        EXPECT_NEAR(button(s, 2, 0)->getScale(), 0, 1e-3f);
        run(0.1f);
        EXPECT_NE(layer<MainMenu>(), nullptr) << byKey;
        EXPECT_EQ(game()->sceneCode, 1);
    }
}

TEST_F(LevelSelectionTest, AfterTheClosingVideos) {
    engine::LogCapture log;
    // Scene code 5 at the time of showing is what makes the menu treat this as a return from a
    // video.
    game()->sceneCode = 5;
    SelectLevel* s = showSelection(5);
    EXPECT_TRUE(s->fromVideo);
    EXPECT_FLOAT_EQ(button(s, 4, 0)->getScale(), 1.0f) << "no growing buttons after a video";
    run(1.1f);
    // The log lines are written only where no alerts are built in, so they are checked only then.
    if (!menu_hooks::hasAlerts()) {
        EXPECT_EQ(log.count("alert 11 not available yet"), 1) << "offers following the news";
    }
    run(1.5f);
    EXPECT_EQ(s->activeVol(), 4) << "and does not scroll";

    game()->sceneCode = 5;
    SelectLevel* two = showSelection(2);
    // Opened on volume 2, that is page 1, the menu scrolls on by itself to page 2.
    run(1.8f);
    EXPECT_EQ(two->activeVol(), 2) << "on to the next volume";
    run(0.4f);
    if (!menu_hooks::hasAlerts()) {
        // Which of the two offers comes depends on whether the game has been rated; the sum asks
        // for exactly one.
        EXPECT_EQ(log.count("alert 5 not available yet") + log.count("alert 12 not available yet"), 1)
            << "then the rating (or the shop once rated)";
    }
}

TEST_F(LevelSelectionTest, TheCupOpensTheGameServices) {
    struct Case {
        bool signedIn;
        int mode;
        const char* call;
    };
    const Case cases[] = {{false, 0, "NativeUtils.gameServicesSignIn"},
                          {true, 0, "NativeUtils.showAchievements"},
                          {true, 1, "NativeUtils.showLeaderboard tumbo_time_trial_total"}};
    for (const Case& c : cases) {
        // Forgets the calls of the case before, which could otherwise satisfy the check below.
        host.calls.clear();
        host.answer("NativeUtils.isSignedIn", c.signedIn);
        game()->gameMode = c.mode;
        game()->sceneCode = 0;
        SelectLevel* s = settled(1);
        tap(s->cup);
        EXPECT_TRUE(host.called(c.call)) << c.call;
    }
}

TEST_F(LevelSelectionTest, ParallaxThroughTheVolumes) {
    SelectLevel* s = settled(1);
    // Puts the strip u pages along at once. No frames are run, so the scenery has to follow the
    // scroll offset directly.
    auto at = [&](float u) { s->scroll->setContentOffset(Vec2(-u * W(), 0)); };
    at(0);
    EXPECT_FLOAT_EQ(s->treeL0.sprite->getPositionX(), s->treeL0.start.x);
    EXPECT_FALSE(s->grass.sprite->isVisible()) << "grass shows only above its start";
    at(1);
    // The tree moves by its own width over one page.
    EXPECT_NEAR(s->treeL0.sprite->getPositionX(),
                s->treeL0.start.x + s->treeL0.sprite->getContentSize().width, 0.01f);
    EXPECT_TRUE(s->grass.sprite->isVisible());
    at(2);
    EXPECT_EQ(s->back.sprite->getColor().r, 114) << "dusk";
    EXPECT_TRUE(s->factory.sprite->isVisible());
    at(2.5f);
    EXPECT_TRUE(s->space.sprite->isVisible());
    EXPECT_NEAR(s->moon.sprite->getScale(), 0.5f, 1e-3f);
    // Halfway between the third and fourth volumes space is half faded in, 255 * 0.5, with one
    // step allowed for rounding.
    EXPECT_NEAR(s->space.sprite->getOpacity(), 127, 1);
    EXPECT_EQ(s->pages[2]->getOpacity(), uint8_t(255 * 0.35f));
    at(4);
    EXPECT_EQ(s->dungeon->getOpacity(), 255);
    EXPECT_NEAR(s->moon.sprite->getScale(), 0, 1e-3f);
    EXPECT_FALSE(s->rightArrow->isEnabled());
    at(4.2f);
    // Past the last page the strip is also off a whole page number, but there is no neighbour to
    // move to, so nothing is dimmed.
    EXPECT_EQ(s->pages[4]->getOpacity(), 255) << "overscroll shows the menu fully";

    // Built at night.
    SelectLevel* night = showSelection(4);
    // The menu opens on volume 4 without scrolling there, so the scenery must be set from the
    // starting offset as well.
    EXPECT_TRUE(night->space.sprite->isVisible());
    EXPECT_EQ(night->treeL0.sprite->getColor().r, 38);
}

TEST_F(LevelSelectionTest, RebuiltOnTheVolumeShown) {
    SelectLevel* s = settled(1);
    s->arrowRightPressed();
    // Pressed while the first scroll is still running, this has no effect: the menu ends on page
    // 1, not page 2.
    s->arrowRightPressed();
    run(0.7f);
    ASSERT_EQ(s->activeVol(), 1);
    game()->updateScene(3, 0);
    run(0.05f);
    SelectLevel* rebuilt = layer<SelectLevel>();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, s);
    // startVolume counts from 1, so page 1 is kept as volume 2.
    EXPECT_EQ(rebuilt->startVolume, 2);
}

}  // namespace
