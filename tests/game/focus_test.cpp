// Controller and TV navigation: the focus on the menus' tag grids, the first press that only shows it,
// the default focus each scene picks, the pad steering a running level and moving through its pause
// menu, and a whole road from the main menu to the next level driven by key codes alone.

#include <fstream>
#include <string>
#include <vector>

#include "engine/keys.h"
#include "engine/log.h"
#include "engine/transitions.h"
#include "game/actors/player.h"
#include "game/host/host_callbacks.h"
#include "game/level/level.h"
#include "game/ui/in_game_menu.h"
#include "menu_fixture.h"
#include "shell/recording.h"

namespace game_test {
namespace {

using engine::kKeyButtonA;
using engine::kKeyButtonStart;
using engine::kKeyDpadCenter;
using engine::kKeyDpadDown;
using engine::kKeyDpadLeft;
using engine::kKeyDpadRight;
using engine::kKeyDpadUp;

// Feeds key codes through HostCallbacks and judges the result by both the session's focus tag and
// the items in the running scene. The helpers that show a scene also let it run for a while, since
// a scene may ignore keys just after it opens.
class FocusTest : public MenuFixture {
  protected:
    // The second argument allows menu navigation; the test that passes false expects the focus to
    // stay put.
    static void press(int code) { HostCallbacks::keyPressed(code, true); }
    static void release(int code) { HostCallbacks::keyReleased(code); }
    // No frame passes between press and release, so whatever a test checks straight after a tap
    // was done inside the callbacks themselves.
    static void tap(int code) {
        press(code);
        release(code);
    }
    // The items in focus anywhere in the running scene.
    std::vector<engine::MenuItem*> focusedItems() {
        std::vector<engine::MenuItem*> out;
        // The whole scene is searched, including level pages that are not showing, so a second
        // item wrongly left in focus is found as well.
        visitAll(running(), [&](engine::Node* n) {
            if (auto* item = dynamic_cast<engine::MenuItem*>(n); item && item->isInFocus())
                out.push_back(item);
        });
        return out;
    }
    // The one item in focus has the tag the session holds.
    void expectFocusOn(int tag) {
        // The tag alone is not enough, because buttons on different level pages share tags.
        // Exactly one item must be lit, and the size check also protects the access to the first
        // element below.
        EXPECT_EQ(game()->focusTag, tag);
        const std::vector<engine::MenuItem*> items = focusedItems();
        ASSERT_EQ(items.size(), 1u) << "items in focus";
        EXPECT_EQ(items[0]->getTag(), tag);
    }
    MainMenu* mainMenu() {
        show(MainMenu::scene());
        run(2.0f);
        return layer<MainMenu>();
    }
    SelectLevel* selection(int volume = 1) {
        show(SelectLevel::scene(volume));
        // Longer than the opening second in which the level selection ignores the controller, so
        // keys sent after this helper take effect.
        run(1.6f);
        return layer<SelectLevel>();
    }
    // Frames until a level other than `previous` plays (its scene on screen, no transition).
    Level* waitForLevel(float seconds, Level* previous = nullptr) {
        // A new level may exist before it can be played. It counts only when it differs from the
        // previous one, no transition is running, the scene code is 4, and the running scene holds
        // this very level's menu.
        const auto playing = [&]() -> Level* {
            Level* l = game()->level;
            if (!l || l == previous || engine::Stage::instance().isTransitionRunning() ||
                game()->sceneCode != 4)
                return nullptr;
            return running() && running()->getChildByTag(InGameMenu::kTag) == l->menu ? l : nullptr;
        };
        // Ticks one frame at a time and stops as soon as the level plays, so 5 seconds means at
        // most 300 ticks. On a timeout the result is null, which callers must check.
        for (int i = 0; i < int(seconds * 60) && !playing(); ++i)
            engine::Stage::instance().tick(1.0f / 60);
        return playing();
    }
};

TEST_F(FocusTest, OnAPhoneTheFirstPressOnlyShowsTheFocus) {
    MainMenu* menu = mainMenu();
    ASSERT_NE(menu, nullptr);
    // Tag 0 means that nothing is in focus.
    EXPECT_EQ(game()->focusTag, 0);
    EXPECT_TRUE(focusedItems().empty()) << "touch players see no focus";

    engine::LogCapture log;
    tap(kKeyButtonA);
    expectFocusOn(MainMenu::kTagStory);
    EXPECT_TRUE(log.contains("focus 0 -> 1202"));
    run(0.5f);
    EXPECT_EQ(game()->sceneCode, 1) << "nothing activated by the first press";
    EXPECT_FALSE(log.contains("Activate focus"));

    // The second press moves; a touch drops the focus again.
    tap(kKeyDpadLeft);
    expectFocusOn(MainMenu::kTagSkins);
    touchDown(engine::Vec2(5, 5));
    touchUp(engine::Vec2(5, 5));
    EXPECT_EQ(game()->focusTag, 0);
    EXPECT_TRUE(focusedItems().empty());
    // With the focus dropped, this press again only shows the default item. Had it also moved
    // right, the focus would have ended on 1203 instead of 1202.
    tap(kKeyDpadRight);
    expectFocusOn(MainMenu::kTagStory);
}

// One key press on a menu grid, with item tags as start and goal. Where both tags are equal, the
// press must leave the focus alone.
struct MoveCase {
    const char* name;
    bool tv;
    int from;
    int key;
    int to;
};

class MainMenuMoves : public FocusTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MainMenuMoves, FollowTheGrid) {
    const MoveCase& c = GetParam();
    // Set before the scene is built, so that the menu comes up as it would on a television.
    game()->isTV = c.tv;
    ASSERT_NE(mainMenu(), nullptr);
    // Placing the focus directly uses up the press that would only show it, so the single tap
    // below already moves. It returns false when the scene has no such item, which stops a case
    // with a wrong start tag.
    ASSERT_TRUE(game()->setFocus(c.from));
    tap(c.key);
    expectFocusOn(c.to);
}

// The hundreds of a tag give the row and the last digits the place in it, but rows differ in
// length: up from 1304 lands on 1203, the end of a shorter row. On a television, down from 1201 or
// 1203 leads to 1302, where a phone goes from 1201 to 1301.
INSTANTIATE_TEST_SUITE_P(
    Focus, MainMenuMoves,
    ::testing::Values(MoveCase{"UpFromPlayGoesNowhere", false, 1202, kKeyDpadUp, 1202},
                      MoveCase{"UpFromTimeGoesNowhere", false, 1203, kKeyDpadUp, 1203},
                      MoveCase{"UpFromSkinsReachesTheMerchBadge", false, 1201, kKeyDpadUp, 1101},
                      MoveCase{"DownFromTheBadgeToSkins", false, 1101, kKeyDpadDown, 1201},
                      MoveCase{"LeftFromPlayToSkins", false, 1202, kKeyDpadLeft, 1201},
                      MoveCase{"RightFromTimeGoesNowhere", false, 1203, kKeyDpadRight, 1203},
                      MoveCase{"DownFromPlayToOptions", false, 1202, kKeyDpadDown, 1302},
                      MoveCase{"DownFromSkinsToMoreGames", false, 1201, kKeyDpadDown, 1301},
                      MoveCase{"UpFromFacebookToTime", false, 1304, kKeyDpadUp, 1203},
                      MoveCase{"LeftAlongTheBottomRow", false, 1303, kKeyDpadLeft, 1302},
                      MoveCase{"OnATvDownFromSkinsToOptions", true, 1201, kKeyDpadDown, 1302},
                      MoveCase{"OnATvDownFromTimeToOptions", true, 1203, kKeyDpadDown, 1302},
                      MoveCase{"OnATvNothingLeftOfOptions", true, 1302, kKeyDpadLeft, 1302}),
    [](const auto& info) { return std::string(info.param.name); });

class LevelSelectionMoves : public FocusTest, public ::testing::WithParamInterface<MoveCase> {};

// On the first page: its left arrow is disabled there.
TEST_P(LevelSelectionMoves, FollowTheGrid) {
    const MoveCase& c = GetParam();
    ASSERT_NE(selection(1), nullptr);
    ASSERT_TRUE(game()->setFocus(c.from));
    tap(c.key);
    expectFocusOn(c.to);
}

// Level buttons are three rows of five, numbered from 3000, so a step down adds 5: 3002 leads to
// 3007. The bottom row is 3010 to 3014, and only its outer buttons lead down, to 3201 and 3202.
// From the right arrow, 3102, left returns to the end of the middle row, 3009.
INSTANTIATE_TEST_SUITE_P(
    Focus, LevelSelectionMoves,
    ::testing::Values(MoveCase{"DownFromBottomLeftReachesReturn", false, 3010, kKeyDpadDown, 3201},
                      MoveCase{"DownFromBottomRightReachesTheCup", false, 3014, kKeyDpadDown, 3202},
                      MoveCase{"DownFromTheBottomMiddleGoesNowhere", false, 3012, kKeyDpadDown, 3012},
                      MoveCase{"DownARow", false, 3002, kKeyDpadDown, 3007},
                      MoveCase{"UpARow", false, 3012, kKeyDpadUp, 3007},
                      MoveCase{"UpFromTheTopRowGoesNowhere", false, 3003, kKeyDpadUp, 3003},
                      MoveCase{"LeftOfTheFirstColumnWithTheArrowDisabled", false, 3000, kKeyDpadLeft, 3201},
                      MoveCase{"RightOfTheLastColumnToTheRightArrow", false, 3004, kKeyDpadRight, 3102},
                      MoveCase{"RightOfTheBottomRowToTheCup", false, 3014, kKeyDpadRight, 3202},
                      MoveCase{"UpFromReturnWithTheArrowDisabled", false, 3201, kKeyDpadUp, 3201},
                      MoveCase{"RightFromReturnToTheBottomLeft", false, 3201, kKeyDpadRight, 3010},
                      MoveCase{"LeftFromTheCupToTheBottomRight", false, 3202, kKeyDpadLeft, 3014},
                      MoveCase{"LeftFromTheRightArrowToTheMiddleRow", false, 3102, kKeyDpadLeft, 3009},
                      MoveCase{"UpFromTheRightArrowGoesNowhere", false, 3102, kKeyDpadUp, 3102},
                      MoveCase{"UpFromTheCupToTheRightArrow", false, 3202, kKeyDpadUp, 3102}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FocusTest, LevelButtonsAreFoundOnThePageShownOnly) {
    SelectLevel* s = selection(2);
    ASSERT_NE(s, nullptr);
    // Volumes are counted from 1 when asking for the scene, but the active page index starts at 0.
    ASSERT_EQ(s->activeVol(), 1);
    ASSERT_TRUE(game()->setFocus(3003));
    // Both pages hold a button tagged 3003, so the search must pick the one on the page being
    // shown.
    EXPECT_TRUE(dynamic_cast<engine::MenuItem*>(s->pages[1]->getChildByTag(3003))->isInFocus());
    EXPECT_FALSE(dynamic_cast<engine::MenuItem*>(s->pages[0]->getChildByTag(3003))->isInFocus());
    // On the second page the left arrow is there to go to.
    tap(kKeyDpadUp);
    expectFocusOn(3003);
    // Three presses walk from 3003 to 3000 and the fourth leaves the grid for the left arrow.
    // Going back right enters the middle row at 3005, not the top row the focus came from.
    for (int i = 0; i < 4; ++i)
        tap(kKeyDpadLeft);
    expectFocusOn(SelectLevel::kTagLeft);
    tap(kKeyDpadRight);
    expectFocusOn(3005);
    // A failed request returns false and must leave both the old tag and the old item's highlight
    // untouched.
    EXPECT_FALSE(game()->setFocus(3999)) << "no such item";
    expectFocusOn(3005);
}

TEST_F(FocusTest, TheLevelSelectionIgnoresTheControllerInItsFirstSecond) {
    // On a television the focus is there from the start, so the first A would activate a button
    // rather than just reveal the focus.
    game()->isTV = true;
    show(SelectLevel::scene(1));
    run(0.5f);
    expectFocusOn(3000);  // the current level's button (level 1)
    tap(kKeyButtonA);
    run(0.2f);
    // Touch input is switched off once a level has been chosen, which makes this flag the sign
    // that A was accepted. The first A comes at 0.5 seconds and is ignored; the second comes at
    // 1.2 seconds and counts.
    EXPECT_EQ(layer<SelectLevel>()->touchEnabled, true) << "no level started";
    run(0.5f);
    tap(kKeyButtonA);
    run(0.2f);
    EXPECT_FALSE(layer<SelectLevel>()->touchEnabled) << "level 1 on its way";
}

// The focus each scene starts with, built under a small node holding an item of every tag asked for.
struct DefaultCase {
    const char* name;
    bool tv;
    // The tag left over from the scene before. It tells where the player came from: 2101 leads to
    // 1302 on the main menu, while 8102 leads to 1201.
    int focusBefore;
    // The scene or dialog being opened, in the same numbering as the scene code: 1 for the main
    // menu, 3 for the level selection, 4 for a level.
    int type;
    int gameMode;
    int levelNumber;
    int currentLevel;
    int chrtNum;
    int expected;  // 0: no focus at all
};

class DefaultFocus : public FocusTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultFocus, PicksTheSceneItem) {
    const DefaultCase& c = GetParam();
    game()->isTV = c.tv;
    game()->focusTag = c.focusBefore;
    game()->gameMode = c.gameMode;
    game()->levelNumber = c.levelNumber;
    game()->currentLevel = c.currentLevel;
    game()->chrtNum = c.chrtNum;
    auto root = engine::Node::create();
    auto menu = engine::Menu::create();
    std::vector<engine::MenuItem*> items;
    // Builds an item for the expected tag and one for the old tag, so the test can see the focus
    // arrive on one and stay off the other. Tag 0 gets no item, and equal tags share one: 4102
    // before and after yields a single item.
    for (int tag : {c.expected, c.focusBefore}) {
        if (tag <= 0 || (tag == c.focusBefore && tag == c.expected && !items.empty())) continue;
        auto item = engine::MenuItem::create();
        item->setTag(tag);
        items.push_back(item.get());
        menu->addChild(item);
    }
    root->addChild(menu);
    engine::LogCapture log;
    // The small tree is passed in directly, so no real scene has to be shown for the search to
    // succeed.
    game()->defaultFocus(c.type, root.get());
    EXPECT_EQ(game()->focusTag, c.expected);
    for (engine::MenuItem* item : items)
        EXPECT_EQ(item->isInFocus(), item->getTag() == c.expected) << item->getTag();
    if (c.expected) {
        EXPECT_TRUE(log.contains("default focus = " + std::to_string(c.expected)));
    }
}

// On the selection a level maps to its place on a page of fifteen: level 18 gives (18 - 1) % 15 =
// 2, tag 3002, and level 22 gives 3006. Progress of 76 is past the end and takes the last button,
// 3014. Time trial starts at 3000 despite a current level of 22. In the skins scene, ball 3 gives
// 8203.
INSTANTIATE_TEST_SUITE_P(
    Focus, DefaultFocus,
    ::testing::Values(DefaultCase{"PhoneWithoutFocusShowsNone", false, 0, 1, 0, 1, 1, 1, 0},
                      DefaultCase{"TvMainMenuStory", true, 0, 1, 0, 1, 1, 1, 1202},
                      DefaultCase{"TvMainMenuTimeTrial", true, 0, 1, 1, 1, 1, 1, 1203},
                      DefaultCase{"MainMenuFromOptions", false, 2101, 1, 0, 1, 1, 1, 1302},
                      DefaultCase{"MainMenuFromSkins", false, 8102, 1, 0, 1, 1, 1, 1201},
                      DefaultCase{"SelectionFromTheLevelJustLeft", false, 4104, 3, 0, 18, 30, 1, 3002},
                      DefaultCase{"SelectionAtTheCurrentLevel", false, 1202, 3, 0, 1, 22, 1, 3006},
                      DefaultCase{"SelectionPastTheLastLevel", false, 1202, 3, 0, 1, 76, 1, 3014},
                      DefaultCase{"SelectionInTimeTrial", false, 1203, 3, 1, 1, 22, 1, 3000},
                      DefaultCase{"LevelResume", false, 3004, 4, 0, 5, 5, 1, 4104},
                      DefaultCase{"LevelAgainKeepsItsItem", false, 4102, 4, 0, 5, 5, 1, 4102},
                      DefaultCase{"SameSceneKeepsTheTag", false, 1304, 1, 0, 1, 1, 1, 1304},
                      DefaultCase{"OverADialogTheSceneChoosesAgain", false, 9202, 1, 0, 1, 1, 1, 1202},
                      DefaultCase{"DialogGreenButton", false, 1202, 11, 0, 1, 1, 1, 9202},
                      DefaultCase{"OptionsFromProgress", false, 6101, 2, 0, 1, 1, 1, 2501},
                      DefaultCase{"SkinsTheChosenBall", false, 1201, 8, 0, 1, 1, 3, 8203}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FocusTest, ARunningLevelIsSteeredAndItsPauseMenuNavigated) {
    show(game()->levelScene(1));
    run(1.0f);
    Level* level = game()->level;
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(game()->sceneCode, 4);
    InGameMenu* menu = level->menu;
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(game()->setFocus(InGameMenu::kRestartTag));  // a focus left over (shown on a TV)

    // The pad steers: flags held until released, the touch controls away, the focus where it was.
    const float x0 = level->player->sprite->getPositionX();
    // Right and jump are held together, and each has its own flag.
    press(kKeyDpadRight);
    press(kKeyDpadUp);
    EXPECT_TRUE(game()->rightKeyDown);
    EXPECT_TRUE(game()->jumpKeyDown);
    EXPECT_TRUE(game()->focusMode);
    EXPECT_FALSE(menu->jumper()->isVisible());
    // Pressed while right is still held. Releasing left must clear only its own flag, since the
    // roll to the right measured below depends on right staying down.
    press(kKeyDpadLeft);
    press(kKeyDpadDown);
    // In a running level the pad steers, so four arrow presses have not moved the focus left on
    // the restart item.
    EXPECT_EQ(game()->focusTag, InGameMenu::kRestartTag);
    release(kKeyDpadLeft);
    release(kKeyDpadUp);
    EXPECT_FALSE(game()->leftKeyDown);
    EXPECT_FALSE(game()->jumpKeyDown);
    run(1.0f);
    EXPECT_GT(level->player->sprite->getPositionX(), x0 + 20) << "rolled right";
    release(kKeyDpadRight);
    EXPECT_FALSE(game()->rightKeyDown);
    // The centre key and A both jump as well, and each must let go of the flag on release.
    for (int code : {kKeyDpadCenter, kKeyButtonA}) {
        press(code);
        EXPECT_TRUE(game()->jumpKeyDown) << code;
        release(code);
        EXPECT_FALSE(game()->jumpKeyDown) << code;
    }

    // Start pauses once per press and resumes on the next.
    auto& stage = engine::Stage::instance();
    tap(kKeyButtonStart);
    EXPECT_TRUE(stage.isPaused());
    EXPECT_TRUE(menu->pauseLayer()->isVisible());
    expectFocusOn(InGameMenu::kRestartTag);
    // The second press resumes and the third pauses again, leaving the level paused for the menu
    // steps that follow.
    tap(kKeyButtonStart);
    EXPECT_FALSE(stage.isPaused());
    tap(kKeyButtonStart);
    ASSERT_TRUE(stage.isPaused());

    // Paused, the pad moves through the menu and steers nothing.
    tap(kKeyDpadRight);
    expectFocusOn(InGameMenu::kSoundTag);
    tap(kKeyDpadRight);
    expectFocusOn(InGameMenu::kResumeTag);
    // Resume is the last item of a single row, so right, up and down all have nowhere to go.
    tap(kKeyDpadRight);
    tap(kKeyDpadUp);
    tap(kKeyDpadDown);
    expectFocusOn(InGameMenu::kResumeTag);
    // The same keys steered the ball a moment ago; while paused they must not leave a flag set
    // that would move it on resuming.
    EXPECT_FALSE(game()->rightKeyDown || game()->jumpKeyDown);

    // The sound toggle acts at once, even paused.
    tap(kKeyDpadLeft);
    const int sound = menu->soundToggle()->getSelectedIndex();
    tap(kKeyButtonA);
    EXPECT_NE(menu->soundToggle()->getSelectedIndex(), sound);
    EXPECT_TRUE(stage.isPaused());

    // A on resume: the director runs again first, the button acts a tenth of a second later.
    tap(kKeyDpadRight);
    engine::LogCapture log;
    tap(kKeyButtonA);
    EXPECT_FALSE(stage.isPaused());
    EXPECT_TRUE(menu->pauseLayer()->isVisible()) << "not yet";
    // Just over the tenth of a second the button waits, after which the pause layer gives way to
    // the HUD.
    run(0.15f);
    EXPECT_TRUE(log.contains("Activate focus = 4104"));
    EXPECT_FALSE(menu->pauseLayer()->isVisible());
    EXPECT_TRUE(menu->hudLayer()->isVisible());
}

TEST_F(FocusTest, WithoutNavigateTheMenusDoNotMove) {
    ASSERT_NE(mainMenu(), nullptr);
    // Without navigation a press neither reveals the focus, as here with tag 0, nor moves it once
    // shown, as below from the story item.
    HostCallbacks::keyPressed(kKeyDpadRight, false);
    EXPECT_EQ(game()->focusTag, 0);
    ASSERT_TRUE(game()->setFocus(MainMenu::kTagStory));
    HostCallbacks::keyPressed(kKeyDpadLeft, false);
    expectFocusOn(MainMenu::kTagStory);
}

// Level 1's recorded winning run: the frames from which right and jump are held (the shell's recording,
// read by its one reader).
struct Held {
    int frame;
    bool left, right, jump;
};
std::vector<Held> recordedRun(int& frames) {
    shell::Recording r;
    std::string error;
    std::vector<Held> out;
    frames = 0;
    if (!shell::Recording::load(std::string(TUMBO_FIXTURE_DIR) + "/recordings/level_01.rec", r, error))
        return out;
    frames = static_cast<int>(r.frameCount);
    bool left = false, right = false, jump = false;
    for (const shell::TimedEvent& e : r.events) {
        const bool down = e.event.kind == shell::InputKind::KeyDown;
        if (e.event.code == engine::kKeyDpadLeft) left = down;
        if (e.event.code == engine::kKeyDpadRight) right = down;
        if (e.event.code == engine::kKeyDpadUp) jump = down;
        out.push_back({static_cast<int>(e.frame), left, right, jump});
    }
    return out;
}

TEST_F(FocusTest, TheWholeRoadByKeysAlone) {
    auto& stage = engine::Stage::instance();
    ASSERT_NE(mainMenu(), nullptr);

    // Main menu: the first press shows the focus on play, A plays.
    tap(kKeyDpadDown);
    expectFocusOn(MainMenu::kTagStory);
    tap(kKeyButtonA);
    run(1.4f);
    ASSERT_NE(layer<SelectLevel>(), nullptr);
    EXPECT_EQ(game()->sceneCode, 3);
    // The level selection takes over the focus on the current level's button.
    expectFocusOn(3000);
    run(1.2f);
    tap(kKeyButtonA);

    // Level 1, after its opening video.
    Level* level = waitForLevel(5);
    ASSERT_NE(level, nullptr) << "scene code " << game()->sceneCode;
    EXPECT_EQ(level->number, 1);
    EXPECT_EQ(game()->focusTag, InGameMenu::kResumeTag);

    // Steer right a little.
    const float x0 = level->player->sprite->getPositionX();
    press(kKeyDpadRight);
    run(0.5f);
    release(kKeyDpadRight);
    EXPECT_GT(level->player->sprite->getPositionX(), x0 + 10);
    EXPECT_EQ(game()->focusTag, InGameMenu::kResumeTag);

    // Start pauses; left twice to restart, A.
    tap(kKeyButtonStart);
    ASSERT_TRUE(stage.isPaused());
    expectFocusOn(InGameMenu::kResumeTag);
    tap(kKeyDpadLeft);
    tap(kKeyDpadLeft);
    expectFocusOn(InGameMenu::kRestartTag);
    tap(kKeyButtonA);
    EXPECT_FALSE(stage.isPaused());
    Level* again = waitForLevel(3, level);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->number, 1);
    EXPECT_EQ(again->state, 0);

    // Win with the recorded run played on the pad.
    int frames = 0;
    const std::vector<Held> run = recordedRun(frames);
    ASSERT_FALSE(run.empty());
    bool left = false, right = false, jump = false;
    size_t next = 0;
    int won = -1;
    for (int f = 0; f < frames + 120 && won < 0; ++f) {
        for (; next < run.size() && run[next].frame <= f; ++next) {
            if (run[next].left != left) (left = run[next].left) ? press(kKeyDpadLeft) : release(kKeyDpadLeft);
            if (run[next].right != right)
                (right = run[next].right) ? press(kKeyDpadRight) : release(kKeyDpadRight);
            if (run[next].jump != jump)
                (jump = run[next].jump) ? press(kKeyDpadCenter) : release(kKeyDpadCenter);
        }
        stage.tick(1.0f / 60);
        if (again->state == 1) won = f;
    }
    release(kKeyDpadLeft);
    release(kKeyDpadRight);
    release(kKeyDpadCenter);
    ASSERT_GE(won, 0) << "level 1 not won by keys";

    Level* second = waitForLevel(6, again);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->number, 2);
}

}  // namespace
}  // namespace game_test
