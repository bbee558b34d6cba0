// The desktop's own achievement record: granted once, steps that only grow, kept across runs in a file
// that a crash or a damaged line never loses; and the desktop host answering the game's achievement
// requests from it, so the balls that achievements earn can be won on a computer.

#include "shell/local_achievements.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/stage.h"
#include "game/app/game.h"
#include "game/host/localized_string.h"
#include "game/host/native_utils.h"
#include "shell/desktop_host.h"

namespace {

using shell::LocalAchievements;

class LocalAchievementsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tumbo-ach-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        engine::Assets::resetInstance();
        engine::Assets::instance().setWritablePath(dir);
        engine::Assets::instance().setResourceRoot(TUMBO_ASSET_DIR);
        engine::Assets::instance().setSearchPaths({"Localization"});
        purgeLocalizedStrings();
        engine::SettingsStore::resetInstance();
        engine::SettingsStore::instance().setFile(dir + "/settings.xml");
        NativeUtils::clearHostMethods();
        Game::resetSharedGame();
    }
    void TearDown() override {
        Game::resetSharedGame();
        NativeUtils::clearHostMethods();
        purgeLocalizedStrings();
        engine::SettingsStore::resetInstance();
        engine::Assets::resetInstance();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static std::string id(int n) { return Game::sharedGame()->achievementIds[n - 1]; }
    std::string file() const { return dir + "/achievements.txt"; }
    std::string dir;
};

TEST_F(LocalAchievementsTest, GrantedOnceAtTheirTargetAndKeptAcrossRuns) {
    struct Case {
        int n;
        const char* how;  // "set" steps or "inc"rement
        std::vector<long long> steps;
        bool unlocked;
    };
    const Case cases[] = {
        {14, "set", {3, 14}, false},     // 14 gold medals of volume 1 ...
        {15, "set", {14, 15}, true},     // ... 15 earn it
        {9, "set", {2, 3}, true},        // the three bosses
        {50, "set", {9, 10}, true},      // ten enemies
        {53, "set", {24, 3}, false},     // steps never go down
        {44, "inc", {1, 1}, false},      // two of the three levels
        {49, "inc", {1, 1, 1}, true},    // all three
        {39, "inc", {0, -4, 1}, false},  // no steps or negative ones count nothing
    };
    {
        LocalAchievements record(file());
        record.load();
        for (const Case& c : cases) {
            bool became = false;
            for (long long s : c.steps)
                became = (std::string(c.how) == "set" ? record.setSteps(id(c.n), s)
                                                      : record.increment(id(c.n), s)) ||
                         became;
            EXPECT_EQ(record.isUnlocked(id(c.n)), c.unlocked) << c.n;
            EXPECT_EQ(became, c.unlocked) << c.n;
        }
        EXPECT_EQ(record.steps(id(53)), 24);
        EXPECT_TRUE(record.unlock(id(13)));
        EXPECT_FALSE(record.unlock(id(13))) << "granted once";
        EXPECT_FALSE(record.setSteps(id(15), 16)) << "an unlocked one stays as it is";
    }
    LocalAchievements again(file());
    again.load();
    for (const Case& c : cases)
        EXPECT_EQ(again.isUnlocked(id(c.n)), c.unlocked) << c.n << " after a restart";
    EXPECT_TRUE(again.isUnlocked(id(13)));
    EXPECT_EQ(again.steps(id(44)), 2);
    EXPECT_EQ(again.unlockedCount(), 5);
}

TEST_F(LocalAchievementsTest, DamagedLinesAreSkippedAndTheRestKept) {
    std::ofstream(file()) << "# comment\n"
                          << id(13) << " 1 1\n"
                          << "garbage\n"
                          << id(14) << " -3 0\n"
                          << id(16) << " 15 7\n"
                          << id(50) << " 12 0\n";  // past its target: unlocked
    engine::LogCapture log;
    LocalAchievements record(file());
    record.load();
    EXPECT_TRUE(record.isUnlocked(id(13)));
    EXPECT_TRUE(record.isUnlocked(id(50)));
    EXPECT_FALSE(record.isUnlocked(id(14)));
    EXPECT_FALSE(record.isUnlocked(id(16)));
    EXPECT_TRUE(log.contains("achievements: 3 unreadable line(s) in " + file() + " skipped"));
    // Ids with spaces or comment marks could not be read back: refused.
    EXPECT_FALSE(record.unlock("two words"));
    EXPECT_FALSE(record.unlock("#x"));
    EXPECT_EQ(record.unlockedCount(), 2);
}

TEST_F(LocalAchievementsTest, AnUnwritableFolderKeepsTheRecordForTheRun) {
    LocalAchievements record(dir + "/missing/folder/achievements.txt");
    engine::LogCapture log;
    EXPECT_TRUE(record.unlock(id(13)));
    EXPECT_TRUE(record.isUnlocked(id(13)));
    EXPECT_TRUE(log.contains("could not write"));
}

// Through the game: a gold run of a whole volume on a computer earns the achievement and its ball.
TEST_F(LocalAchievementsTest, TheDesktopHostGrantsAchievementsAndTheirBalls) {
    shell::registerDesktopHostMethods([](const std::vector<std::string>&, std::string&) { return true; });
    Game* game = Game::sharedGame();
    ASSERT_TRUE(NativeUtils::isSignedIn());
    for (int i = 0; i < Game::kLevelsPerVolume; ++i)
        game->levelMedals[i] = 3;
    game->levelNumber = 15;
    EXPECT_TRUE(game->giveAchievement(14, false));
    EXPECT_TRUE(game->isAchievement(14));
    EXPECT_TRUE(engine::SettingsStore::instance().getBoolForKey("tmbbasket", false)) << "ball 4";

    // The record is the desktop's own: a fresh session after a restart finds it, and the progress check
    // grants the ball of an achievement earned before.
    std::ofstream(file(), std::ios::app) << id(16) << " 15 1\n";
    Game::resetSharedGame();
    NativeUtils::clearHostMethods();
    shell::registerDesktopHostMethods([](const std::vector<std::string>&, std::string&) { return true; });
    EXPECT_TRUE(Game::sharedGame()->isAchievement(14));
    Game::sharedGame()->updateMyBalls();
    EXPECT_TRUE(engine::SettingsStore::instance().getBoolForKey("tmbberry", false)) << "ball 7";
    EXPECT_EQ(shell::desktopAchievements()->unlockedCount(), 2);

    // What a service would show appears as a message (logged without a scene).
    engine::LogCapture log;
    NativeUtils::showAchievements();
    EXPECT_TRUE(log.contains("notice: Achievements earned: 2 / 80"));
}

TEST_F(LocalAchievementsTest, ALinkTheComputerCannotOpenSaysSo) {
    shell::registerDesktopHostMethods([](const std::vector<std::string>&, std::string& error) {
        error = "no opener";
        return false;
    });
    engine::LogCapture log;
    NativeUtils::openURL("More_games");
    EXPECT_TRUE(log.contains("notice: This page cannot be opened on this computer."));
}

}  // namespace
