// Achievements as reported to the game service through the host, the balls they earn, the banners they
// show in a level, and the enemy and star totals that give them.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "game/level/level.h"
#include "game/ui/in_game_menu.h"
#include "game_fixture.h"

namespace {

std::string id(int n) {
    char buf[40];
    snprintf(buf, sizeof buf, "tumbo_achievement_%02d", n);
    return buf;
}
std::string unlock(int n) {
    return "NativeUtils.unlockAchievement " + id(n);
}
std::string steps(int n, int k) {
    return "NativeUtils.setAchievementSteps " + id(n) + " " + std::to_string(k);
}
std::string increment(int n) {
    return "NativeUtils.incrementAchievement " + id(n) + " 1";
}

class AchievementsTest : public game_test::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        host.answer("NativeUtils.isSignedIn", 1);
    }
    void TearDown() override {
        menu = nullptr;
        level = nullptr;
        GameFixture::TearDown();
    }
    // What reached the game service, without the questions asked of the host.
    std::vector<std::string> reports() const {
        std::vector<std::string> out;
        for (const auto& c : host.calls)
            if (c.rfind("NativeUtils.is", 0) != 0) out.push_back(c);
        return out;
    }
    // A level on screen with its HUD, so banners have somewhere to go.
    void playLevel(int n) {
        engine::Assets::instance().setResourceRoot(TUMBO_ASSET_DIR);
        auto& stage = engine::Stage::instance();
        stage.setFrameSize(engine::Size(1024, 576));
        stage.setDesignResolutionSize(1024, 576, engine::ResolutionPolicy::FixedHeight);
        game()->levelNumber = n;
        level = Level::createFromFile(std::string(TUMBO_FIXTURE_DIR) + "/levels/elements.xml", n);
        menu = InGameMenu::create(level.get());
        auto scene = engine::Scene::create();
        scene->addChild(level);
        scene->addChild(menu);
        stage.runWithScene(scene);
        stage.tick(0);
        game()->level = level.get();
        ASSERT_EQ(game()->sceneCode, 4);
    }
    void golds(int volume, int count, bool time = false) {
        for (int i = 0; i < count; ++i)
            (time ? game()->levelTimeMedals : game()->levelMedals)[(volume - 1) * 15 + i] = 3;
    }

    engine::Ptr<Level> level;
    engine::Ptr<InGameMenu> menu;
};

TEST_F(AchievementsTest, EachKindReportsWhatItCounts) {
    using Setup = std::function<void(Game&)>;
    const Setup none = [](Game&) {};
    struct Case {
        const char* what;
        int n;
        Setup setup;
        std::vector<std::string> expected;
    } cases[] = {
        {"plain unlock", 5, none, {unlock(5)}},
        {"enemies total", 50, [](Game& g) { g.totalEnemies = 12; }, {steps(50, 12)}},
        {"enemies total, none yet", 52, none, {}},
        {"stars total", 54, [](Game& g) { g.totalStars = 77; }, {steps(54, 77)}},
        {"volume 1 golds", 14, [this](Game&) { golds(1, 3); }, {steps(14, 3)}},
        {"volume 4 golds", 60, [this](Game&) { golds(4, 15); }, {steps(60, 15)}},
        {"volume 5 golds, none", 72, none, {}},
        {"silver is not gold", 15, [](Game& g) { g.levelMedals[16] = 2; }, {}},
        {"volume 2 time golds", 57, [this](Game&) { golds(2, 2, true); }, {steps(57, 2)}},
        {"volume 5 time golds", 71, [this](Game&) { golds(5, 4, true); }, {steps(71, 4)}},
        {"level 60 medal", 70, [](Game& g) { g.levelMedals[59] = 1; }, {unlock(70)}},
        {"no level 60 medal", 70, none, {}},
        {"bosses 15 and 30", 9, [](Game& g) { g.levelMedals[14] = g.levelMedals[29] = 1; }, {steps(9, 2)}},
        {"boss 45 only", 9, [](Game& g) { g.levelMedals[44] = 2; }, {steps(9, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game::resetSharedGame();
        c.setup(*game());
        host.calls.clear();
        EXPECT_TRUE(game()->giveAchievement(c.n, false));
        EXPECT_EQ(reports(), c.expected);
    }
    // Numbers outside 1..80 are nobody's.
    host.calls.clear();
    EXPECT_FALSE(game()->giveAchievement(0, false));
    EXPECT_FALSE(game()->giveAchievement(81, false));
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(AchievementsTest, PerLevelAchievementCountsOnceButShowsEachTime) {
    playLevel(10);
    game()->giveAchievement(39, false);
    game()->giveAchievement(39, false);
    EXPECT_EQ(host.count(increment(39)), 1);
    EXPECT_EQ(game()->getAchForLev(39, 10), 1);
    EXPECT_FLOAT_EQ(menu->popUpDelay(), 6);  // two banners queued
    // The progress check counts nothing twice and shows nothing.
    game()->giveAchievement(39, true);
    EXPECT_EQ(host.count(increment(39)), 1);
    EXPECT_FLOAT_EQ(menu->popUpDelay(), 6);
    // Another level counts again; the mark survives a new session.
    game()->levelNumber = 27;
    game()->giveAchievement(39, false);
    EXPECT_EQ(host.count(increment(39)), 2);
    relaunchStore();
    EXPECT_EQ(game()->getAchForLev(39, 10), 1);
    EXPECT_EQ(game()->getAchForLev(39, 11), 0);
}

TEST_F(AchievementsTest, WithoutSignInNothingIsReportedAndNoBallGranted) {
    host.answer("NativeUtils.isSignedIn", 0);
    store().setBoolForKey("tmbfoot", true);
    golds(1, 15);
    for (int n : {5, 9, 13, 14, 39, 50})
        EXPECT_FALSE(game()->giveAchievement(n, false)) << n;
    game()->checkProgressAchievements(false);
    EXPECT_TRUE(reports().empty());
    EXPECT_FALSE(store().getBoolForKey("tmbbasket", false));
    EXPECT_FALSE(store().getBoolForKey("tmbcover", false));
    EXPECT_TRUE(store().getBoolForKey("tmbfoot", false));  // what was earned stays
    EXPECT_EQ(game()->getAchForLev(39, game()->levelNumber), 0);
}

TEST_F(AchievementsTest, TimeTrialIgnoresStoryAchievementsFromPlayOnly) {
    game()->gameMode = 1;
    golds(1, 2);
    golds(1, 1, true);
    EXPECT_FALSE(game()->giveAchievement(14, false));
    EXPECT_FALSE(game()->giveAchievement(5, false));
    EXPECT_TRUE(reports().empty());
    EXPECT_TRUE(game()->giveAchievement(56, false));  // a time achievement
    EXPECT_TRUE(game()->giveAchievement(14, true));   // the progress check still reports
    EXPECT_EQ(reports(), (std::vector<std::string>{steps(56, 1), steps(14, 2)}));
}

TEST_F(AchievementsTest, TotalsGiveTheirAchievementsAtRoundNumbers) {
    for (int i = 0; i < 60; ++i)
        game()->addDefeatedEnemy();
    EXPECT_EQ(game()->totalEnemies, 60);
    EXPECT_EQ(host.count("NativeUtils.setAchievementSteps " + id(50)), 6);
    EXPECT_EQ(host.count("NativeUtils.setAchievementSteps " + id(51)), 3);
    EXPECT_EQ(host.count("NativeUtils.setAchievementSteps " + id(52)), 2);
    // The 20th reports both 50 and 51, with the total as the steps.
    EXPECT_EQ(host.count(steps(50, 20)), 1);
    EXPECT_EQ(host.count(steps(51, 20)), 1);
    EXPECT_EQ(host.count(steps(52, 20)), 0);

    host.calls.clear();
    for (int i = 0; i < 150; ++i)
        game()->addCollectedStar();
    EXPECT_EQ(host.count("NativeUtils.setAchievementSteps " + id(53)), 6);
    EXPECT_EQ(host.count("NativeUtils.setAchievementSteps " + id(54)), 3);
    EXPECT_EQ(host.count("NativeUtils.setAchievementSteps " + id(55)), 2);
    EXPECT_EQ(host.count(steps(55, 75)), 1);
    // In time trial the totals still grow, but the story achievements wait for the progress check.
    game()->gameMode = 1;
    host.calls.clear();
    for (int i = 0; i < 10; ++i)
        game()->addDefeatedEnemy();
    EXPECT_EQ(game()->totalEnemies, 70);
    EXPECT_TRUE(reports().empty());
}

TEST_F(AchievementsTest, BallsFromPlayComeWithAnEffectAndABanner) {
    playLevel(11);
    audio->clearCalls();
    game()->giveAchievement(13, false);
    EXPECT_TRUE(store().getBoolForKey("tmbcover", false));
    EXPECT_EQ(audio->count("playEffect get_achievement.ogg"), 1);
    // The "NEW_BALL_LABEL" banner is up and holds nothing back.
    EXPECT_FLOAT_EQ(menu->popUpDelay(), 0);
    EXPECT_EQ(host.count(unlock(13)), 1);
    // Once earned, giving it again grants nothing new.
    audio->clearCalls();
    game()->giveAchievement(13, false);
    EXPECT_EQ(audio->count("playEffect get_achievement.ogg"), 0);

    // Volume golds: the ball at fifteen.
    golds(2, 14);
    game()->giveAchievement(15, false);
    EXPECT_FALSE(store().getBoolForKey("tmbfoot", false));
    golds(2, 15);
    game()->giveAchievement(15, false);
    EXPECT_TRUE(store().getBoolForKey("tmbfoot", false));
    // All three bosses of volumes 1-3 with a medal: ball 6.
    game()->levelMedals[14] = game()->levelMedals[29] = game()->levelMedals[44] = 1;
    game()->giveAchievement(9, false);
    EXPECT_EQ(host.count(steps(9, 3)), 1);
    EXPECT_TRUE(store().getBoolForKey("tmbblack", false));
}

TEST_F(AchievementsTest, ProgressCheckGrantsBallsOnlyForUnlockedAchievements) {
    golds(3, 15);
    game()->checkProgressAchievements(false);
    EXPECT_FALSE(store().getBoolForKey("tmbberry", false));  // the service does not say it is unlocked
    EXPECT_EQ(audio->count("playEffect get_achievement.ogg"), 0);

    host.calls.clear();
    host.answer("NativeUtils.isAchievementUnlocked", 1);
    engine::LogCapture log;
    game()->checkProgressAchievements(false);
    EXPECT_TRUE(log.contains("WE CHECK PROGRESS ACHIEVEMENTS!"));
    EXPECT_TRUE(store().getBoolForKey("tmbberry", false));
    EXPECT_EQ(audio->count("playEffect get_achievement.ogg"), 0);  // quietly
    // The check's order, then the leaderboard and the reload.
    const std::vector<std::string> r = reports();
    // (level 45, a boss of volume 3, is one of the three bosses of achievement 9)
    EXPECT_EQ(r, (std::vector<std::string>{steps(9, 1), steps(16, 15),
                                           "NativeUtils.submitScore tumbo_time_trial_total",
                                           "NativeUtils.loadAchievements"}));

    // The host's ball update sets the keys of every unlocked ball achievement.
    engine::LogCapture log2;
    game()->updateMyBalls();
    EXPECT_TRUE(log2.contains("WE UPDATE YOUR BALLS! ))"));
    for (const char* key : {"tmbblack", "tmbbasket", "tmbfoot", "tmbberry", "tmbcover"})
        EXPECT_TRUE(store().getBoolForKey(key, false)) << key;
}

}  // namespace
