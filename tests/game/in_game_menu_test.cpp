// The in-level HUD and pause menu against the game state: hearts, bar and medal, banners and their
// pop-up delay, the touch controls, pause and resume, restart, exit and sound.

#include "game/ui/in_game_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "../engine/gl_test_util.h"
#include "engine/assets.h"
#include "engine/input.h"
#include "engine/keys.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "engine/stage.h"
#include "game/actors/live_object.h"
#include "game/actors/player.h"
#include "game/host/host_callbacks.h"
#include "game/host/localized_string.h"
#include "game/level/level.h"
#include "game/ui/select_level.h"
#include "game_fixture.h"

namespace {

const std::string kGameGoldenDir = std::string(TUMBO_SOURCE_DIR) + "/tests/game/golden";

std::string levelFixture() {
    return std::string(TUMBO_FIXTURE_DIR) + "/levels/elements.xml";
}

// A stand-in boss: only its health matters to the HUD.
class FakeBoss : public LiveObject {
  public:
    // Tests put this on the stack and hand the HUD a plain pointer to it, so they clear menu->boss
    // before the object goes out of scope.
    explicit FakeBoss(float h) : LiveObject(nullptr) { health = h; }
};

// Runs the HUD on the real assets at a fixed 1024x576, which the expected control positions depend
// on. Settings and other written files still go to the temp folder of the base fixture.
class HudTest : public game_test::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::Assets::instance().setResourceRoot(TUMBO_ASSET_DIR);
        auto& stage = engine::Stage::instance();
        stage.setFrameSize(engine::Size(1024, 576));
        stage.setDesignResolutionSize(1024, 576, engine::ResolutionPolicy::FixedHeight);
    }
    // The fixture's own references are dropped before the base class resets the stage and the
    // caches, so they do not keep the HUD and level alive past the engine they were built on.
    void TearDown() override {
        menu = nullptr;
        level = nullptr;
        GameFixture::TearDown();
    }

    // Level n (its rules: volume, boss) from a small file, with its HUD, running on the stage.
    void start(int n) {
        // The contents come from the same small file whatever n is; the number alone selects the
        // rules. Since game()->level is not assigned here, tests that go through Game to reach the
        // HUD set it themselves. Calling start() again replaces both the scene and the two
        // references.
        game()->levelNumber = n;
        level = Level::createFromFile(levelFixture(), n);
        ASSERT_TRUE(level);
        menu = InGameMenu::create(level.get());
        auto scene = engine::Scene::create();
        scene->addChild(level);
        scene->addChild(menu);
        engine::Stage::instance().runWithScene(scene);
        // A zero-length tick lets the stage take up the scene without using any of the time a test
        // measures.
        tick(0);
    }
    // Advances in whole steps, so a time that is no multiple of the step is rounded up: 0.12 s
    // becomes three steps, 0.15 s. Zero or less gives one tick of no length.
    void tick(float seconds, float step = 0.05f) {
        auto& stage = engine::Stage::instance();
        if (seconds <= 0) {
            stage.tick(0);
            return;
        }
        // The small tolerance absorbs float error in the running sum. Without it, a sum landing
        // just under the target would add one step too many and upset the checks made close to a
        // delay's end.
        for (float t = 0; t < seconds - 1e-4f; t += step)
            stage.tick(step);
    }
    // The centre is taken in the node's own coordinates and then converted, so position and scale
    // count, including the mirrored left mover.
    engine::Vec2 centreOf(engine::Node* node) {
        const engine::Size s = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    }
    void tap(engine::Node* node, int finger = 1) {
        auto& events = engine::Stage::instance().getEventDispatcher();
        events.dispatchTouchBegan(finger, centreOf(node));
        events.dispatchTouchEnded(finger, centreOf(node));
    }
    // Hearts carry the tags 0 to 2. One that is still blinking counts until it is removed from the
    // layer.
    int hearts() {
        int n = 0;
        for (int i = 0; i < 3; ++i)
            n += menu->hudLayer()->getChildByTag(i) != nullptr;
        return n;
    }
    // Counts the children present among count consecutive tags, such as the six boss hearts from
    // kBossHeartFront on.
    int countTags(int first, int count) {
        int n = 0;
        for (int i = 0; i < count; ++i)
            n += menu->hudLayer()->getChildByTag(first + i) != nullptr;
        return n;
    }
    // The medal icon on show (1..3), 0 for none, -1 for more than one.
    int medalShown() {
        // With icons 1 and 2 both present, shown goes from 0 to 1 and then to -1, and a third icon
        // keeps it at -1. A medal change that leaves the old icon behind therefore fails the
        // comparison.
        int shown = 0;
        for (int m = 1; m <= 3; ++m)
            if (menu->hudLayer()->getChildByTag(InGameMenu::kMedalIcon + m)) shown = shown ? -1 : m;
        return shown;
    }
    // The recording keeps growing until audio->clearCalls(), so the result is a running total and
    // not the number since the last check.
    int effects(const std::string& name) { return audio->count("playEffect " + name + ".ogg"); }

    // These references keep both objects usable in a test even when the scene holding them has
    // been replaced.
    engine::Ptr<Level> level;
    engine::Ptr<InGameMenu> menu;
};

// One heart stands for up to 10 health, rounded up and kept within 0 to 3: 20.5 gives three
// hearts, exactly 20 gives two, 0.5 still gives one and -10 gives none. Each case starts a new
// level, so that hearts taken away by the case before are back.
TEST_F(HudTest, HeartsFollowTheBallsHealth) {
    struct Case {
        float health;
        int hearts;
    } cases[] = {{30, 3}, {25, 3}, {20.5f, 3}, {20, 2}, {11, 2}, {10, 1}, {0.5f, 1}, {0, 0}, {-10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        start(1);
        ASSERT_NE(level->player, nullptr);
        EXPECT_EQ(hearts(), 3);
        level->player->health = c.health;
        menu->updateHearts(false);
        EXPECT_EQ(hearts(), c.hearts);
    }
    // Animated, a heart blinks for a second before it goes.
    start(1);
    level->player->health = 10;
    menu->updateHearts(true);
    EXPECT_EQ(hearts(), 3);
    tick(1.1f);
    EXPECT_EQ(hearts(), 1);
    // Losing more health later takes only the hearts still there.
    level->player->health = 0;
    menu->updateHearts(false);
    EXPECT_EQ(hearts(), 0);
}

TEST_F(HudTest, StoryBarAndMedalFollowTheScore) {
    struct Case {
        int committed, segment, max;
        float bar;
        int medal;
    } cases[] = {
        {0, 0, 100, 0, 0},   {20, 12, 100, 32, 0}, {33, 0, 100, 33, 1},   {30, 35, 100, 65, 1},
        {0, 66, 100, 66, 2}, {99, 0, 100, 99, 2},  {60, 40, 100, 100, 3}, {150, 0, 100, 100, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.committed << "+" << c.segment << "/" << c.max);
        // Built with the score already there.
        game()->levelScore = c.committed;
        start(1);
        level->maxScore = c.max;
        level->segmentScore = c.segment;
        menu = nullptr;
        menu = InGameMenu::create(level.get());
        EXPECT_NEAR(menu->bar()->getPercentage(), c.bar, 0.01);
        EXPECT_EQ(menu->medalProgress(), c.medal);
        EXPECT_EQ(medalShown(), c.medal);
        // Earned in play from nothing, the bar moves there and the medal follows.
        game()->levelScore = 0;
        level->segmentScore = 0;
        engine::Stage::instance().getRunningScene()->addChild(menu = InGameMenu::create(level.get()));
        game()->levelScore = c.committed;
        level->segmentScore = c.segment;
        menu->updateBar(0, false);
        EXPECT_NEAR(menu->bar()->getPercentage(), c.bar, 0.01);
        tick(0.3f);
        EXPECT_EQ(medalShown(), c.medal);
        EXPECT_EQ(effects("get_medal"), c.medal > 0 ? 1 : 0);
        audio->clearCalls();
    }
}

TEST_F(HudTest, TheHudShowsTheMedalTheWinWouldGive) {
    // One rule for the HUD and the grading, a level with nothing to collect included: nothing was
    // missed there, so its bar is full and it shows the gold that winning it gives.
    struct Case {
        int committed, segment, max;
    } cases[] = {{0, 0, 0},      {10, 0, 0},    {0, 0, 300},     {99, 0, 300},
                 {100, 98, 300}, {199, 0, 300}, {200, 100, 300}, {0, 400, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.committed << "+" << c.segment << "/" << c.max);
        game()->levelScore = c.committed;
        start(1);
        level->maxScore = c.max;
        level->segmentScore = c.segment;
        menu = nullptr;
        menu = InGameMenu::create(level.get());
        const int graded = Game::scoreMedalFor(c.committed + c.segment, c.max);
        EXPECT_EQ(menu->medalProgress(), graded);
        EXPECT_EQ(medalShown(), graded);
        if (c.max == 0) {
            EXPECT_FLOAT_EQ(menu->bar()->getPercentage(), 100);
        }
    }
    EXPECT_EQ(Game::scoreMedalFor(0, 0), 3);
}

// The first argument is the wait in seconds. At 0.9 s the bar has not moved; by 1.6 s it has
// reached 100 of 200, which is 50 percent.
TEST_F(HudTest, AnimatedBarWaitsThenMoves) {
    start(1);
    level->maxScore = 200;
    level->segmentScore = 100;
    menu->updateBar(1, true);
    tick(0.9f);
    EXPECT_NEAR(menu->bar()->getPercentage(), 0, 0.01);
    tick(0.7f);
    EXPECT_NEAR(menu->bar()->getPercentage(), 50, 0.01);
}

// Worked out afresh, a score of 10 would give 10 percent and no medal, so the unchanged 100 and
// third medal show that the update was skipped.
TEST_F(HudTest, FullStoryBarNoLongerUpdatesTheMedal) {
    start(1);
    level->maxScore = 100;
    game()->levelScore = 100;
    menu->updateBar(0, false);
    tick(0.3f);
    EXPECT_EQ(medalShown(), 3);
    game()->levelScore = 10;  // the score can only grow; the bar at 100 stays as it is
    menu->updateBar(0, false);
    tick(0.3f);
    EXPECT_FLOAT_EQ(menu->bar()->getPercentage(), 100);
    EXPECT_EQ(medalShown(), 3);
}

// The first watch lasts 30 s and the next two 15 s each, ending at 45 and 60. At 36 s, 9 of the
// second watch's 15 s are left, hence 60 percent. The end of a watch still belongs to it: at 30 s
// the bar is empty but the medal is still 3.
TEST_F(HudTest, TimeBarAndWatchStepDownAsTimePasses) {
    // Mode and limit are set before start(), because the HUD is checked right after it is built.
    // The limit for level 1 sits at index 0.
    game()->gameMode = 1;
    game()->levelTimeLimits[0] = 28;  // + 2 s: 30 s for the first watch
    start(1);
    EXPECT_FLOAT_EQ(menu->bar()->getPercentage(), 100);
    EXPECT_EQ(medalShown(), 3);
    struct Step {
        float time, bar;
        int medal, needReset;
    } steps[] = {
        {15, 50, 3, 0}, {30, 0, 3, 0}, {36, 60, 2, 1}, {45, 0, 2, 1},
        {51, 60, 1, 2}, {60, 0, 1, 2}, {61, 0, 0, 3},  {300, 0, 0, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.time);
        game()->levelTime = s.time;
        // Although animation is asked for, the bar is expected at its new value at once in this
        // mode; the medal swap is what gets the 0.3 s.
        menu->updateBar(0, true);
        EXPECT_NEAR(menu->bar()->getPercentage(), s.bar, 0.01);
        tick(0.3f);
        EXPECT_EQ(medalShown(), s.medal);
        // The sound count is never cleared in this loop, so it adds up to one for each watch lost
        // and stays at 3 however late it gets.
        EXPECT_EQ(effects("need_reset"), s.needReset);
    }
    EXPECT_EQ(effects("get_medal"), 0);
}

TEST_F(HudTest, BannersQueueBehindThePopUpDelay) {
    start(1);
    // Two achievements in one frame slide in 3 s apart.
    menu->showAchievement(12);
    // The second request lands on the 3 s the first one left, which makes 6. Its sound is due at 3
    // s: the checks fall at 0.1, 2.9 and 3.1 s.
    menu->showAchievement(13);
    EXPECT_FLOAT_EQ(menu->popUpDelay(), 6);
    tick(0.1f);
    EXPECT_EQ(effects("get_achievement"), 1);
    tick(2.8f);
    EXPECT_EQ(effects("get_achievement"), 1);
    tick(0.2f);
    EXPECT_EQ(effects("get_achievement"), 2);
    tick(3.5f);
    EXPECT_FLOAT_EQ(menu->popUpDelay(), 0);  // never below 0

    // A new ball does not hold the next banner up; other labels ask for 3 s.
    audio->clearCalls();
    menu->showLabel("NEW_BALL_LABEL");
    EXPECT_FLOAT_EQ(menu->popUpDelay(), 0);
    menu->showAchievement(20);
    tick(0.1f);
    EXPECT_EQ(effects("get_achievement"), 1);
    // Lets the 3 s of achievement 20 run out, so that the label's own 3 s can be read without a
    // remainder.
    tick(3.1f);
    menu->showLabel("MEDAL_IMPROVED");
    EXPECT_FLOAT_EQ(menu->popUpDelay(), 3);

    // A medal improvement adds 2 s before the next achievement banner.
    tick(3.1f);
    audio->clearCalls();
    level->maxScore = 100;
    // 40 of 100 is past the first medal's 33, and that medal brings the 2 s wait. The achievement
    // is then silent at 1.9 s and heard by 2.1 s.
    game()->levelScore = 40;
    menu->updateBar(0, false);
    EXPECT_FLOAT_EQ(menu->popUpDelay(), 2);
    menu->showAchievement(30);
    tick(1.9f);
    EXPECT_EQ(effects("get_achievement"), 0);
    tick(0.2f);
    EXPECT_EQ(effects("get_achievement"), 1);
}

TEST_F(HudTest, BannersAreForwardedOnlyInALevel) {
    start(1);
    // Forwarding needs both the level's scene code, 4, and game()->level. With code 3 the delay
    // stays at 3; a forwarded achievement would have made it 6.
    game()->sceneCode = 4;
    game()->level = level.get();
    game()->showAchievement(7);
    EXPECT_FLOAT_EQ(menu->popUpDelay(), 3);
    game()->sceneCode = 3;
    game()->showAchievement(8);
    game()->showLabel("MEDAL_IMPROVED");
    EXPECT_FLOAT_EQ(menu->popUpDelay(), 3);
}

TEST_F(HudTest, PauseAndResume) {
    start(1);
    // Long enough for the pause button to reach its resting opacity, 102 of 255 or 40 percent.
    tick(3.6f);
    EXPECT_EQ(menu->pauseButton()->getOpacity(), 102);
    EXPECT_TRUE(menu->hudLayer()->isVisible());
    EXPECT_FALSE(menu->pauseLayer()->isVisible());
    EXPECT_EQ(menu->dimmer()->getOpacity(), 0);
    const long frames = level->frameCount();

    tap(menu->pauseButton());
    auto& stage = engine::Stage::instance();
    EXPECT_TRUE(stage.isPaused());
    EXPECT_TRUE(audio->called("pauseBackgroundMusic"));
    EXPECT_TRUE(audio->called("pauseAllEffects"));
    EXPECT_EQ(effects("pause"), 1);
    EXPECT_FALSE(menu->hudLayer()->isVisible());
    EXPECT_TRUE(menu->pauseLayer()->isVisible());
    EXPECT_EQ(menu->dimmer()->getOpacity(), 102);
    tick(0.5f);
    EXPECT_EQ(level->frameCount(), frames);  // the level stands still
    // The touch controls do not answer while paused.
    auto& events = stage.getEventDispatcher();
    // Finger 5 is pressed and released within the pause, so no touch is left over when play
    // resumes.
    events.dispatchTouchBegan(5, centreOf(menu->leftMover()));
    EXPECT_FALSE(menu->leftHeld());
    events.dispatchTouchEnded(5, centreOf(menu->leftMover()));

    tap(menu->resumeButton());
    EXPECT_FALSE(stage.isPaused());
    EXPECT_TRUE(audio->called("resumeBackgroundMusic"));
    EXPECT_EQ(effects("un_pause"), 1);
    EXPECT_TRUE(menu->hudLayer()->isVisible());
    EXPECT_FALSE(menu->pauseLayer()->isVisible());
    tick(0.1f);
    EXPECT_GT(level->frameCount(), frames);

    // The back key toggles; the start button does the same.
    events.dispatchKeyPressed(engine::kKeyBack);
    EXPECT_TRUE(stage.isPaused());
    events.dispatchKeyPressed(engine::kKeyBack);
    EXPECT_FALSE(stage.isPaused());
    // This press enters through the host's callbacks instead of the dispatcher. Each press toggles
    // by itself; no release is needed in between.
    HostCallbacks::keyPressed(engine::kKeyButtonStart, true);
    EXPECT_TRUE(stage.isPaused());
    HostCallbacks::keyPressed(engine::kKeyButtonStart, true);
    EXPECT_FALSE(stage.isPaused());

    // Once the level is won (or lost) there is nothing to pause.
    level->state = 1;
    menu->pause();
    EXPECT_FALSE(stage.isPaused());
}

TEST_F(HudTest, HostPauseSwitchesTheButtons) {
    // The session's own pause and the host's callbacks (the app sent away and back) alike.
    struct Case {
        const char* name;
        void (*pause)();
        void (*resume)();
    };
    const Case cases[] = {
        {"session", [] { Game::sharedGame()->pause(); }, [] { Game::sharedGame()->resume(); }},
        {"host", [] { HostCallbacks::pause(); }, [] { HostCallbacks::unPause(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(1);
        EXPECT_EQ(game()->sceneCode, 4);  // set by the level once it is on screen
        game()->level = level.get();
        c.pause();
        EXPECT_TRUE(engine::Stage::instance().isPaused());
        EXPECT_TRUE(menu->pauseLayer()->isVisible());
        EXPECT_FALSE(menu->hudLayer()->isVisible());
        EXPECT_EQ(menu->dimmer()->getOpacity(), 102);
        c.resume();
        EXPECT_FALSE(engine::Stage::instance().isPaused());
        EXPECT_FALSE(menu->pauseLayer()->isVisible());
        EXPECT_TRUE(menu->hudLayer()->isVisible());
        EXPECT_EQ(menu->dimmer()->getOpacity(), 0);
    }
}

TEST_F(HudTest, WithoutATouchScreenTheControlsWaitForATouchAndTheKeysAreShown) {
    auto controlsShown = [this] {
        int shown = 0;
        for (engine::MenuItem* item : {menu->leftMover(), menu->rightMover(), menu->jumper()})
            shown += item->isVisible() && item->isEnabled();
        return shown;
    };
    // A phone or tablet: the controls from the start, no hint.
    start(1);
    EXPECT_EQ(controlsShown(), 3);
    EXPECT_EQ(menu->keysHint(), nullptr);

    // A desktop: no controls over the ball, the keys' hint instead, and the pause button as ever.
    platform->touchScreen = false;
    start(1);
    EXPECT_EQ(controlsShown(), 0);
    ASSERT_NE(menu->keysHint(), nullptr);
    EXPECT_EQ(menu->keysHint()->getString(), localizedString("KEYS_HINT", ""));
    EXPECT_NE(menu->keysHint()->getString(), "KEYS_HINT") << "translated";
    EXPECT_TRUE(menu->pauseButton()->isVisible());
    // A mouse press elsewhere leaves them hidden; the hint goes after a few seconds.
    auto& events = engine::Stage::instance().getEventDispatcher();
    events.dispatchTouchBegan(1, engine::Vec2(512, 300));
    events.dispatchTouchEnded(1, engine::Vec2(512, 300));
    EXPECT_EQ(controlsShown(), 0);
    tick(8);
    EXPECT_EQ(menu->keysHint(), nullptr);
    // A press where a control stands shows them all, and that press already holds it.
    const engine::Vec2 left = menu->leftMover()->getPosition();
    events.dispatchTouchBegan(2, left);
    EXPECT_EQ(controlsShown(), 3);
    EXPECT_TRUE(menu->leftHeld());
    events.dispatchTouchEnded(2, left);
    // From then on every level shows them from the start.
    start(2);
    EXPECT_EQ(controlsShown(), 3);
    EXPECT_EQ(menu->keysHint(), nullptr);

    // A finger seen by the shell anywhere in the window counts as a touch too.
    engine::setPlatform(nullptr);
    auto fresh = std::make_unique<game_test::FakePlatform>();
    fresh->touchScreen = false;
    platform = fresh.get();
    engine::setPlatform(std::move(fresh));
    start(1);
    EXPECT_EQ(controlsShown(), 0);
    engine::platform().noteTouchSeen();
    events.dispatchTouchBegan(3, engine::Vec2(512, 300));
    events.dispatchTouchEnded(3, engine::Vec2(512, 300));
    EXPECT_EQ(controlsShown(), 3);

    // A controller hides them whatever the screen; a touch brings them back.
    game()->focusMode = true;
    menu->updateController(true);
    EXPECT_EQ(controlsShown(), 0);
    events.dispatchTouchBegan(4, engine::Vec2(512, 300));
    events.dispatchTouchEnded(4, engine::Vec2(512, 300));
    EXPECT_EQ(controlsShown(), 3);
}

// Boss hearts follow the same 10 health per heart, with six at most here: 25 health leaves three
// fronts. Levels 15 and 75 are the last of volumes 1 and 5, at fifteen levels a volume.
TEST_F(HudTest, BossLevelShowsBossHeartsAndAHiddenPauseButton) {
    start(15);
    EXPECT_EQ(countTags(InGameMenu::kBossHeartBack, 6), 6);
    EXPECT_EQ(countTags(InGameMenu::kBossHeartFront, 6), 6);
    tick(4);
    EXPECT_EQ(menu->pauseButton()->getOpacity(), 0);
    // Zero opacity hides the button from view, yet it is still expected to take the tap.
    tap(menu->pauseButton());
    EXPECT_TRUE(engine::Stage::instance().isPaused());
    menu->resume();

    FakeBoss boss(25);
    menu->boss = &boss;
    menu->updateHearts(false);
    EXPECT_EQ(countTags(InGameMenu::kBossHeartFront, 6), 3);
    boss.health = 0;
    menu->updateHearts(false);
    EXPECT_EQ(countTags(InGameMenu::kBossHeartFront, 6), 0);
    EXPECT_EQ(countTags(InGameMenu::kBossHeartBack, 6), 6);  // the backs stay outside volume 5
    // Cleared before the local boss is destroyed, as the HUD outlives it until TearDown or the
    // next start().
    menu->boss = nullptr;

    // Volume 5: the backs go with the boss; at its last checkpoint there are no boss hearts at all.
    start(75);
    FakeBoss last(0);
    menu->boss = &last;
    menu->updateHearts(false);
    EXPECT_EQ(countTags(InGameMenu::kBossHeartBack, 6), 0);
    menu->boss = nullptr;
    // Set before start(), because the boss hearts are decided when the HUD is built.
    game()->checkPoint = 2;
    start(75);
    EXPECT_EQ(countTags(InGameMenu::kBossHeartBack, 6) + countTags(InGameMenu::kBossHeartFront, 6), 0);
}

// Each control belongs to the finger that pressed it, so lifting finger 1 from the left mover must
// leave finger 2's jump held.
TEST_F(HudTest, TouchControlsAreHeldPerFinger) {
    start(1);
    auto& events = engine::Stage::instance().getEventDispatcher();
    events.dispatchTouchBegan(1, centreOf(menu->leftMover()));
    events.dispatchTouchBegan(2, centreOf(menu->jumper()));
    EXPECT_TRUE(menu->leftHeld());
    EXPECT_FALSE(menu->rightHeld());
    EXPECT_TRUE(menu->jumpHeld());
    // The HUD knows of the touch at once, but the level's pressed flags are checked after a tick
    // has passed.
    tick(0.05f);
    EXPECT_TRUE(level->leftPressed);
    EXPECT_TRUE(level->jumpPressed);
    events.dispatchTouchEnded(1, centreOf(menu->leftMover()));
    EXPECT_FALSE(menu->leftHeld());
    EXPECT_TRUE(menu->jumpHeld());
    events.dispatchTouchEnded(2, centreOf(menu->jumper()));
    EXPECT_FALSE(menu->jumpHeld());

    // The left mover is the right one mirrored; both are touchable well above the picture.
    EXPECT_FLOAT_EQ(menu->leftMover()->getScaleX(), -1);
    events.dispatchTouchBegan(3, centreOf(menu->rightMover()) + engine::Vec2(0, 100));
    EXPECT_TRUE(menu->rightHeld());
    events.dispatchTouchEnded(3, centreOf(menu->rightMover()));

    EXPECT_FLOAT_EQ(menu->leftMover()->getPositionX(), 90);
    EXPECT_FLOAT_EQ(menu->rightMover()->getPositionX(), 260);
    EXPECT_FLOAT_EQ(menu->jumper()->getPositionX(), 1024 - 95);
    // Read when the HUD is built, hence the second start(). The movers change sides as a pair and
    // keep their order: left at 764, right at 934, with the jumper at 95.
    game()->invertedControl = true;
    start(1);
    EXPECT_FLOAT_EQ(menu->leftMover()->getPositionX(), 1024 - 260);
    EXPECT_FLOAT_EQ(menu->rightMover()->getPositionX(), 1024 - 90);
    EXPECT_FLOAT_EQ(menu->jumper()->getPositionX(), 95);
}

// A pad key turns focus mode on and any touch turns it off, even one at (500, 300), away from the
// movers and the jumper. Hidden controls must be disabled as well, or they could still be pressed
// unseen.
TEST_F(HudTest, ControllerHidesTheTouchControlsUntilATouch) {
    start(1);
    auto& events = engine::Stage::instance().getEventDispatcher();
    HostCallbacks::keyPressed(engine::kKeyDpadRight, true);
    EXPECT_TRUE(game()->focusMode);
    for (engine::MenuItem* item :
         {menu->leftMover(), menu->rightMover(), menu->jumper(), menu->pauseButton()}) {
        EXPECT_FALSE(item->isVisible());
        EXPECT_FALSE(item->isEnabled());
    }
    tick(0.05f);
    EXPECT_TRUE(level->rightPressed);  // the pad steers the ball
    // Releases the pad so that the ball is not steered during the touch half of the test.
    HostCallbacks::keyReleased(engine::kKeyDpadRight);

    events.dispatchTouchBegan(1, engine::Vec2(500, 300));
    events.dispatchTouchEnded(1, engine::Vec2(500, 300));
    EXPECT_FALSE(game()->focusMode);
    for (engine::MenuItem* item :
         {menu->leftMover(), menu->rightMover(), menu->jumper(), menu->pauseButton()})
        EXPECT_TRUE(item->isVisible() && item->isEnabled());

    // Built while a controller is in use, the level starts without them.
    game()->focusMode = true;
    start(1);
    EXPECT_FALSE(menu->jumper()->isVisible());
}

TEST_F(HudTest, SoundToggleSetsMusicAndEffectsVolume) {
    start(1);
    ASSERT_EQ(menu->soundToggle()->getSelectedIndex(), 1);  // music on
    // The sound toggle is part of the pause menu, so the menu has to be open before it can be
    // tapped.
    menu->pause();
    tap(menu->soundToggle());
    EXPECT_EQ(menu->soundToggle()->getSelectedIndex(), 0);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0);
    // The default of -1 tells a stored 0 apart from a key that was never written.
    EXPECT_FLOAT_EQ(store().getFloatForKey("tmbmusicVol", -1), 0);
    EXPECT_FLOAT_EQ(store().getFloatForKey("tmbsoundVol", -1), 0);
    tap(menu->soundToggle());
    EXPECT_FLOAT_EQ(store().getFloatForKey("tmbmusicVol", -1), 1);
    EXPECT_FLOAT_EQ(store().getFloatForKey("tmbsoundVol", -1), 1);
    // Built with the music off, the toggle shows it.
    game()->setMusicVolume(0);
    start(1);
    EXPECT_EQ(menu->soundToggle()->getSelectedIndex(), 0);
}

TEST_F(HudTest, RestartBuildsTheLevelAgain) {
    auto& stage = engine::Stage::instance();
    // Uses the game's own level scene, not start(), so that game()->level is set and a restart has
    // a scene to replace.
    stage.runWithScene(game()->levelScene(1));
    tick(0.1f);
    Level* first = game()->level;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->menu, nullptr);
    InGameMenu* hud = first->menu;
    hud->pause();
    ASSERT_TRUE(stage.isPaused());
    game()->levelScore = 7;
    audio->clearCalls();
    hud->restart();
    EXPECT_FALSE(stage.isPaused());
    // The old level is read here, before any tick can swap the scene. After the tick below, first
    // serves for comparing addresses and must not be dereferenced.
    EXPECT_EQ(first->state, InGameMenu::kRestarting);
    EXPECT_EQ(first->playerBody(), nullptr);
    EXPECT_TRUE(audio->called("stopAllEffects"));
    EXPECT_EQ(effects("reset"), 1);
    EXPECT_EQ(game()->levelScore, 0);
    hud->pause();  // a restarting level no longer pauses
    EXPECT_FALSE(stage.isPaused());
    // Gives the restart time to finish, so that the running scene is the new level's own and the
    // tag lookup finds its HUD.
    tick(1);
    ASSERT_NE(game()->level, first);
    EXPECT_EQ(game()->level->number, 1);
    EXPECT_EQ(game()->level->state, 0);
    EXPECT_NE(game()->level->menu, nullptr);
    EXPECT_EQ(stage.getRunningScene()->getChildByTag(InGameMenu::kTag), game()->level->menu);
}

// Level 17 lies in the second block of fifteen levels, so the selection must open at volume 2.
TEST_F(HudTest, ExitGoesBackToTheLevelSelectionOnce) {
    auto& stage = engine::Stage::instance();
    stage.runWithScene(game()->levelScene(17));
    tick(0.1f);
    InGameMenu* hud = game()->level->menu;
    ASSERT_NE(hud, nullptr);
    hud->pause();
    tap(hud->exitButton());
    EXPECT_TRUE(hud->isExitStarted());
    EXPECT_FALSE(stage.isPaused());
    // A second exit while the first is under way must do nothing, which the single click sound
    // confirms.
    hud->exit();
    EXPECT_EQ(effects("btn_click1"), 1);
    tick(1.2f);
    engine::Scene* running = stage.getRunningScene();
    ASSERT_NE(running, nullptr);
    auto* selection = dynamic_cast<SelectLevel*>(running->getChildByTag(SelectLevel::kLayerTag));
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->startVolume, 2);
    EXPECT_EQ(game()->sceneCode, 3);
}

// ---------- how it looks ----------

class HudGolden : public HudTest {};

// The picture depends on exact timing and state, so the steps before each render must stay as they
// are or the golden no longer matches.
TEST_F(HudGolden, HudOverLevelOneAndThePauseMenu) {
    testutil::HeadlessGL gl(1024, 576);
    ASSERT_TRUE(gl.ok()) << gl.error();
    auto& stage = engine::Stage::instance();
    stage.runWithScene(game()->levelScene(1));
    stage.tick(0);
    Level* lvl = game()->level;
    ASSERT_NE(lvl, nullptr);
    InGameMenu* hud = lvl->menu;
    ASSERT_NE(hud, nullptr);
    // One heart lost, a third of the score, an achievement sliding in, the level title still up.
    lvl->player->health = 20;
    hud->updateHearts(false);
    lvl->maxScore = 300;
    // 120 of 300 is 40 percent, enough for the first medal and its 2 s wait.
    game()->levelScore = 120;
    hud->updateBar(0, false);
    hud->showAchievement(3);  // after the medal's 2 s
    // 150 frames at 60 a second are 2.5 s, which catches the achievement banner half a second
    // after its turn comes.
    for (int i = 0; i < 150; ++i)
        stage.tick(1.0f / 60);
    EXPECT_TRUE(testutil::matchesGolden(gl.render(*stage.getRunningScene()), "hud_level_01", kGameGoldenDir));

    hud->pause();
    stage.tick(1.0f / 60);
    EXPECT_TRUE(testutil::matchesGolden(gl.render(*stage.getRunningScene()), "hud_paused", kGameGoldenDir));
    hud->resume();
}

}  // namespace
