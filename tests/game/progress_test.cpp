#include <sys/resource.h>

#include <csignal>
#include <cstring>

#include "game_fixture.h"

namespace {

using game_test::GameFixture;

class ProgressTest : public GameFixture {};

TEST(MedalArithmetic, ScoreMedalByShareOfTheMaximum) {
    struct Case {
        int score, max, medal;
    };
    // Medal 3 needs the whole maximum, 2 starts at 66 % and 1 at 33 %. So 660 of 1000 gives 2, 659
    // gives 1, and 699 of 700 still gives 2.
    const Case cases[] = {
        {1000, 1000, 3},  // exactly all of it
        {990, 1000, 2},   // 99 %
        {660, 1000, 2},  {659, 1000, 1},  {330, 1000, 1},
        {329, 1000, 0},  {0, 1000, 0},    {1, 3, 1},  // 0.333.. is above 0.33
        {2, 3, 2},       {3, 3, 3},       {700, 700, 3},
        {699, 700, 2},   {1200, 1000, 3},  // more than the counted maximum still has everything
        {0, 0, 3},                         // nothing to collect: nothing was missed
    };
    for (const auto& c : cases)
        EXPECT_EQ(Game::scoreMedalFor(c.score, c.max), c.medal) << c.score << "/" << c.max;
}

TEST(MedalArithmetic, TimeMedalAgainstTargetPlusTwoSeconds) {
    struct Case {
        float time, target;
        int medal;
    };
    // The time is divided by target + 2. Up to 1 gives medal 3, up to 1.5 medal 2, up to 2 medal
    // 1, anything slower 0. For 14.7 the divisor is 16.7, so the limits are 16.7, 25.05 and 33.4
    // seconds.
    const Case cases[] = {
        {16.0f, 14.7f, 3},
        {24.0f, 14.7f, 2},
        {33.0f, 14.7f, 1},
        {34.0f, 14.7f, 0},
        // Level 50's target of 4 s gives a divisor of 6 exactly: the boundaries belong to the better medal.
        {6.0f, 4.0f, 3},
        {6.001f, 4.0f, 2},
        {9.0f, 4.0f, 2},
        {9.001f, 4.0f, 1},
        {12.0f, 4.0f, 1},
        {12.001f, 4.0f, 0},
        {0.0f, 4.0f, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Game::timeMedalFor(c.time, c.target), c.medal) << c.time << " vs " << c.target;
}

TEST(MedalArithmetic, VolumesAndBossLevels) {
    // A volume holds 15 levels, so 15 is still in volume 1 and 16 opens volume 2. Level 90 would
    // land in volume 6 but is held at 5.
    const std::pair<int, int> volumes[] = {{1, 1},  {15, 1}, {16, 2}, {30, 2}, {31, 3},
                                           {60, 4}, {61, 5}, {75, 5}, {90, 5}};
    for (auto [n, v] : volumes)
        EXPECT_EQ(Game::levelVolume(n), v) << n;
    for (int n = 1; n <= 75; ++n)
        EXPECT_EQ(Game::isBossLevel(n), n % 15 == 0) << n;
    // 0 and 90 are multiples of 15 too, but lie outside levels 1 to 75 and so are no boss levels.
    EXPECT_FALSE(Game::isBossLevel(0));
    EXPECT_FALSE(Game::isBossLevel(90));
}

TEST_F(ProgressTest, FreshInstall) {
    game()->loadFromLocal();
    EXPECT_EQ(game()->currentLevel, 1);
    EXPECT_EQ(game()->totalMedals(), 0);
    EXPECT_EQ(game()->totalTimeScore(), 0);
    EXPECT_EQ(game()->lifes, 5);
    // The first recovery period starts at the moment of loading.
    EXPECT_EQ(game()->timeStartRecovering, now);
    EXPECT_EQ(game()->chrtNum, 1);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 1.0f);
    // Index 0 is level 1, so 49 and 74 are levels 50 and 75.
    EXPECT_FLOAT_EQ(game()->levelTimeLimits[0], 14.7f);
    EXPECT_FLOAT_EQ(game()->levelTimeLimits[49], 4.0f);
    EXPECT_FLOAT_EQ(game()->levelTimeLimits[74], 63.1f);
}

TEST_F(ProgressTest, VolumeFigures) {
    Game& g = *game();
    g.levelMedals[0] = 3;  // volume 1
    g.levelMedals[1] = 2;
    g.levelMedals[14] = 3;  // volume 1 boss
    g.levelMedals[31] = 1;  // volume 3
    // Indexes 16 and 17 are levels 17 and 18, both in volume 2.
    g.levelTimeMedals[16] = 3;
    g.levelTimeMedals[17] = 2;
    g.currentLevel = 10;

    // volumeMedals takes the volume number and getMedalsScore its index from 0, so both lines add
    // up volume 1: 3 + 2 + 3 = 8.
    EXPECT_EQ(g.volumeMedals(1), 8);
    EXPECT_EQ(g.getMedalsScore(0), 8);
    EXPECT_EQ(g.getMedalsScore(2), 1);
    EXPECT_EQ(g.volumeGoldMedals(1), 2);
    EXPECT_EQ(g.volumeTimeGoldMedals(2), 1);
    EXPECT_EQ(g.getTimeMedalsScore(1), 5);
    EXPECT_EQ(g.totalMedals(), 9);
    // A time medal is worth 100 points a step: (3 + 2) * 100 = 500.
    EXPECT_EQ(g.totalTimeScore(), 500);
    // The result is a volume index: the last medal sits at level 32, in volume 3, which is index
    // 2.
    EXPECT_EQ(g.lastMedalVol(), 2);
    EXPECT_EQ(g.lastTimeMedalVol(), 1);

    // Only golds of levels reached count: level 15 is past currentLevel 10.
    EXPECT_FLOAT_EQ(g.getMedalsProgress(0), 1.0f);
    // One gold of the 10 needed gives 0.1 and leaves 9 to win. Raising currentLevel to 16 brings
    // in the gold of level 15, hence 0.2 and 8 below.
    EXPECT_FLOAT_EQ(g.getMedalsProgress(1), 0.1f);
    EXPECT_EQ(g.needMedalsToUnlock(0), 0);
    EXPECT_EQ(g.needMedalsToUnlock(1), 9);
    g.currentLevel = 16;
    EXPECT_FLOAT_EQ(g.getMedalsProgress(1), 0.2f);
    EXPECT_EQ(g.needMedalsToUnlock(1), 8);
    // This is the requirement itself, not what is left of it: it stays 15 although level 16 has
    // been reached.
    EXPECT_EQ(g.needLevelsToUnlock(1), 15);
    EXPECT_EQ(g.needLevelsToUnlock(0), 0);
    EXPECT_FLOAT_EQ(g.getTimeProgress(0), 1.0f);
    EXPECT_FLOAT_EQ(g.getTimeProgress(1), 0.5f);

    g.levelMedals.fill(0);
    g.levelMedals[3] = 1;
    EXPECT_EQ(g.lastMedalVol(), 0);  // volume 1 alone is index 0
    for (int lv = 0; lv < 15; ++lv)
        g.levelMedals[lv] = 3;
    // 76 is one past the last level, so no gold is left out as not yet reached.
    g.currentLevel = 76;
    EXPECT_FLOAT_EQ(g.getMedalsProgress(1), 1.0f);  // 15 golds over 10 needed, clamped
    EXPECT_EQ(g.needMedalsToUnlock(1), 0);
}

TEST_F(ProgressTest, GradingNeverLowersAMedalAndLabelsOnlyImprovements) {
    Game& g = *game();
    g.levelNumber = 5;
    // Mode 0 grades levelScore against the given maximum; mode 1 grades levelTime against the
    // level's own target.
    g.gameMode = 0;
    struct Step {
        int score;
        int stored;
        const char* label;
    };
    // The steps share one level and must stay in this order, as each builds on the medal stored
    // before it. 700 of 1000 is worth 2 by itself, but the stored 3 stays.
    const Step steps[] = {
        {400, 1, ""},                 // first medal: no label
        {200, 1, ""},                 // worse: nothing
        {1000, 3, "MEDAL_IMPROVED"},  // better than a stored medal
        {700, 3, ""},
    };
    for (const auto& s : steps) {
        g.levelScore = s.score;
        EXPECT_EQ(g.giveLevelMedal(1000), s.label) << s.score;
        EXPECT_EQ(g.levelMedals[4], s.stored) << s.score;
    }

    g.gameMode = 1;
    g.levelNumber = 1;
    g.levelTime = 33.0f;
    // The maximum plays no part in time mode: 0 would mean medal 3 by score, yet 33 seconds
    // against 14.7 gives 1.
    EXPECT_EQ(g.giveLevelMedal(0), "");
    EXPECT_EQ(g.levelTimeMedals[0], 1);
    g.levelTime = 16.0f;
    EXPECT_EQ(g.giveLevelMedal(0), "TIME_IMPROVED");
    EXPECT_EQ(g.levelTimeMedals[0], 3);
    // Medals change in the session only; the store gets them with the next save.
    EXPECT_FALSE(store().hasKey("level_01"));
}

TEST_F(ProgressTest, GradingReportsTheVolumeAchievementsWhenSignedIn) {
    // Without sign-in NativeUtils drops these requests, and the host would record nothing.
    host.answer("NativeUtils.isSignedIn", 1);
    Game& g = *game();
    g.levelNumber = 45;  // volume 3 boss
    g.levelScore = 100;
    g.giveLevelMedal(100);
    // Gold count of volume 3 (achievement 16) and the boss achievement 9 (levels 15, 30 and 45 with medals).
    EXPECT_TRUE(host.called("NativeUtils.setAchievementSteps tumbo_achievement_16 1"));
    EXPECT_TRUE(host.called("NativeUtils.setAchievementSteps tumbo_achievement_09 1"));

    // Cleared so that the checks below see the requests of the time mode alone.
    host.calls.clear();
    g.gameMode = 1;
    g.levelNumber = 50;
    // Level 50 has a target of 4 s, so 5 s is within the limit of 6 and earns medal 3, which makes
    // the total of 300.
    g.levelTime = 5.0f;
    g.giveLevelMedal(0);
    EXPECT_TRUE(host.called("NativeUtils.setAchievementSteps tumbo_achievement_59 1"));
    EXPECT_TRUE(host.called("NativeUtils.submitScore tumbo_time_trial_total 300"));
}

TEST_F(ProgressTest, SaveAndLoadRoundTrip) {
    Game& g = *game();
    g.currentLevel = 23;
    g.levelMedals[0] = 3;
    g.levelMedals[74] = 2;
    g.levelTimeMedals[10] = 1;
    g.totalStars = 321;
    g.totalEnemies = 45;
    ASSERT_TRUE(g.saveToLocal());

    relaunchStore();
    // Reopening the store and dropping the Game instance leaves the file as the only source. The
    // reference g belonged to the old instance, so the checks go through game().
    Game::resetSharedGame();
    game()->loadFromLocal();
    EXPECT_EQ(game()->currentLevel, 23);
    EXPECT_EQ(game()->levelMedals[0], 3);
    EXPECT_EQ(game()->levelMedals[74], 2);
    EXPECT_EQ(game()->levelTimeMedals[10], 1);
    EXPECT_EQ(game()->totalStars, 321);
    EXPECT_EQ(game()->totalEnemies, 45);
}

TEST_F(ProgressTest, FailedSaveKeepsThePreviousProgress) {
    Game& g = *game();
    g.currentLevel = 12;
    g.levelMedals[3] = 2;
    ASSERT_TRUE(g.saveToLocal());

    g.currentLevel = 30;
    g.levelMedals[3] = 3;
    {
        // A full disk as the process sees it: no file may grow past 16 bytes (SIGXFSZ ignored, as the game
        // does, so the write fails rather than the process).
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 16;
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        engine::LogCapture log;
        const bool saved = g.saveToLocal();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(saved);
        EXPECT_TRUE(log.contains("Progress not saved"));
    }
    // The session keeps the new progress; the disk keeps the old one, whole.
    EXPECT_EQ(g.currentLevel, 30);
    relaunchStore();
    EXPECT_EQ(store().getIntegerForKey("currentLevel"), 12);
    EXPECT_EQ(store().getIntegerForKey("level_04"), 2);

    EXPECT_TRUE(g.saveToLocal());
    relaunchStore();
    EXPECT_EQ(store().getIntegerForKey("currentLevel"), 30);
    EXPECT_EQ(store().getIntegerForKey("level_04"), 3);
}

TEST_F(ProgressTest, BadStoredValuesReadAsDefaultsAndAreWrittenClean) {
    struct Case {
        const char* key;
        const char* stored;
    };
    // The values fail in different ways: out of range, not a number, trailing characters, empty,
    // or too large for an int. Limits seen here are 5 lives at most, at least 1 for chrtNum, and
    // language numbers from 0 to 15.
    const Case bad[] = {
        {"currentLevel", "200"},
        {"level_03", "9"},
        {"level_time_07", "-1"},
        {"lifes", "-3"},
        {"lifes", "6"},
        {"chrtNum", "0"},
        {"totalStars", "-5"},
        {"level_10", "3x"},
        {"level_11", ""},
        {"currentLevel", "0"},
        {"tmbmusicVol", "1.5"},
        {"tmbsoundVol", "nan"},
        {"invertedControl", "maybe"},
        {"level_12", "33333333333333333"},
        {"currentLanguage", "16"},
        {"currentLanguage", "-1"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        // The file is removed before the store is reopened, so no value of an earlier case is
        // carried over.
        std::filesystem::remove(settingsFile());
        relaunchStore();
        store().setIntegerForKey("level_01", 2);  // a good neighbour that must survive
        store().setStringForKey(c.key, c.stored);
        // A fresh Game holds no values from the previous case, so what is checked below comes from
        // this load.
        Game::resetSharedGame();
        engine::LogCapture log;
        game()->loadFromLocal();
        EXPECT_TRUE(log.contains(c.key));
        EXPECT_EQ(game()->levelMedals[0], 2);
        // The same defaults are checked in each case. The key under test must fall back to its
        // default, and the other keys were not stored at all.
        EXPECT_EQ(game()->currentLevel, 1);
        EXPECT_EQ(game()->levelMedals[2], 0);
        EXPECT_EQ(game()->levelTimeMedals[6], 0);
        EXPECT_EQ(game()->lifes, 5);
        EXPECT_EQ(game()->chrtNum, 1);
        EXPECT_EQ(game()->totalStars, 0);
        EXPECT_FLOAT_EQ(game()->musicVolume, 1.0f);
        EXPECT_FLOAT_EQ(game()->soundVolume, 1.0f);
        EXPECT_FALSE(game()->invertedControl);
        EXPECT_EQ(game()->currentLanguage, 0);
        // The store now holds a clean value: the next launch logs nothing.
        relaunchStore();
        Game::resetSharedGame();
        // A second capture, because the first already contains the key from the load above.
        engine::LogCapture again;
        game()->loadFromLocal();
        EXPECT_FALSE(again.contains(c.key));
        EXPECT_EQ(game()->levelMedals[0], 2);
    }
}

// A store cut in half (a full disk, a crash of an older build) keeps the entries still whole in it; the cut
// file itself is kept aside.
TEST_F(ProgressTest, TruncatedSettingsFileKeepsItsWholeEntriesAndIsKept) {
    Game& g = *game();
    g.currentLevel = 40;
    g.totalEnemies = 77;
    ASSERT_TRUE(g.saveToLocal());
    std::string text;
    {
        std::ifstream in(settingsFile());
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(settingsFile(), std::ios::trunc) << text.substr(0, text.size() / 2);
    relaunchStore();
    Game::resetSharedGame();
    game()->loadFromLocal();
    EXPECT_EQ(game()->currentLevel, 40) << "first in the file, whole before the cut";
    EXPECT_EQ(game()->totalEnemies, 0) << "near the end of the file, lost in the cut";
    EXPECT_TRUE(std::filesystem::exists(settingsFile() + ".bad-1"));
}

TEST_F(ProgressTest, LanguageFromDeviceUnlessStored) {
    platform->language = "pt";
    platform->country = "BR";
    // The device language is set before the reset because a new Game picks its language when
    // created: it is 11 even before anything is loaded.
    Game::resetSharedGame();
    EXPECT_EQ(game()->currentLanguage, 11);
    game()->loadFromLocal();
    // Loading with nothing stored leaves the device's choice alone; a stored number, as below,
    // replaces it.
    EXPECT_EQ(game()->currentLanguage, 11);
    store().setIntegerForKey("currentLanguage", 7);
    game()->loadFromLocal();
    EXPECT_EQ(game()->currentLanguage, 7);
}

TEST(LanguageNumbers, FromDeviceLanguageAndCountry) {
    struct Case {
        const char *lang, *country;
        int n;
    };
    // The country matters for two languages here: Chinese gives 1 for CN and 2 for TW or no
    // country, Portuguese gives 10 for PT and 11 for BR. Languages without a number of their own,
    // such as "sv", and an empty one fall back to 0.
    const Case cases[] = {{"en", "US", 0},  {"zh", "CN", 1}, {"zh", "TW", 2}, {"zh", "", 2},
                          {"fr", "FR", 3},  {"it", "", 4},   {"de", "AT", 5}, {"es", "", 6},
                          {"ru", "", 7},    {"ko", "", 8},   {"ja", "", 9},   {"pt", "PT", 10},
                          {"pt", "BR", 11}, {"nl", "", 12},  {"tr", "", 13},  {"ar", "EG", 14},
                          {"hi", "IN", 15}, {"sv", "", 0},   {"", "", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Game::languageNumberFor(c.lang, c.country), c.n) << c.lang << c.country;
}

TEST_F(ProgressTest, CloudMergeOnlyAddsValidProgress) {
    Game& g = *game();
    // Set directly in the session and not saved, so the store has no key for level 10. That is how
    // the last checks can tell that refused values were not written.
    g.currentLevel = 20;
    g.levelMedals[9] = 3;
    g.levelTimeMedals[9] = 1;
    struct Case {
        const char* what;
        int a, b;
        bool taken;
    };
    // For medals a is the level and b the medal; for "level" only a is used. The order counts,
    // since accepted values change the session: time medal 1 for level 10 is refused because 2 was
    // taken just before. Level 76, one past the last, is still valid.
    const Case cases[] = {
        {"medal", 10, 2, false},  // less than the session's 3
        {"medal", 10, 3, false},  // equal
        {"medal", 11, 9, false},  // out of range
        {"medal", 0, 2, false},   {"medal", 76, 2, false}, {"medal", 11, -1, false}, {"medal", 11, 2, true},
        {"time", 10, 2, true},    {"time", 10, 1, false},  {"time", 12, 4, false},   {"level", 19, 0, false},
        {"level", 200, 0, false}, {"level", -3, 0, false}, {"level", 35, 0, true},   {"level", 76, 0, true},
    };
    for (const auto& c : cases) {
        bool took = std::strcmp(c.what, "medal") == 0  ? g.mergeLevelMedal(c.a, c.b)
                    : std::strcmp(c.what, "time") == 0 ? g.mergeTimeLevelMedal(c.a, c.b)
                                                       : g.mergeCurrentLevel(c.a);
        EXPECT_EQ(took, c.taken) << c.what << " " << c.a << " " << c.b;
    }
    EXPECT_EQ(g.levelMedals[9], 3);
    EXPECT_EQ(g.levelMedals[10], 2);
    EXPECT_EQ(g.levelTimeMedals[9], 2);
    EXPECT_EQ(g.currentLevel, 76);
    // What was taken is stored key by key; what was refused is not.
    EXPECT_EQ(store().getIntegerForKey("level_11"), 2);
    EXPECT_EQ(store().getIntegerForKey("level_time_10"), 2);
    EXPECT_EQ(store().getIntegerForKey("currentLevel"), 76);
    EXPECT_FALSE(store().hasKey("level_10"));
    EXPECT_FALSE(store().hasKey("level_12"));
}

TEST_F(ProgressTest, EraseKeepsOptionsAndSkins) {
    Game& g = *game();
    g.currentLevel = 50;
    g.levelMedals[1] = 3;
    g.totalStars = 10;
    g.lifes = 1;
    g.setChrtNum(4);
    g.setInvertedControl(true);
    // Moves the clock away from the earlier start, so the check on timeStartRecovering proves that
    // the period was restarted.
    now += 100;
    g.eraseFromLocal();
    EXPECT_EQ(g.currentLevel, 1);
    EXPECT_EQ(g.totalMedals(), 0);
    EXPECT_EQ(g.totalStars, 0);
    EXPECT_EQ(g.lifes, 5);
    EXPECT_EQ(g.timeStartRecovering, now);
    relaunchStore();
    // The fallback of -1 tells a stored 0 from a missing key: erasing writes zeros.
    EXPECT_EQ(store().getIntegerForKey("level_02", -1), 0);
    EXPECT_EQ(store().getIntegerForKey("chrtNum"), 4);
    EXPECT_TRUE(store().getBoolForKey("invertedControl"));
}

TEST_F(ProgressTest, LivesRecoverOneEvery1200Seconds) {
    struct Case {
        int lifes;
        int64_t elapsed;
        int expectLifes;
        int64_t expectAdvance;
    };
    // Each full 1200 seconds returns one life up to 5, and the start moves on by 1200 for each
    // life returned. With 2 lives and 3000 seconds, two come back, the start advances by 2400, and
    // the remaining 600 seconds count towards the next.
    const Case cases[] = {
        {2, 3000, 4, 2400},  // two periods done, the third under way
        {2, 1199, 2, 0},    {2, 1200, 3, 1200},   {0, 6000, 5, 6000},
        {0, 6001, 5, 6000}, {4, 6001, 5, 1200},  // only one was missing
        {5, 50000, 5, 0},   {3, 100000, 5, 2400}, {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Game& g = *game();
        g.lifes = c.lifes;
        // Lives and start are both set anew, since the same Game serves all cases.
        g.timeStartRecovering = now - c.elapsed;
        g.recoverBalls();
        EXPECT_EQ(g.lifes, c.expectLifes) << c.lifes << " after " << c.elapsed;
        EXPECT_EQ(g.timeStartRecovering, now - c.elapsed + c.expectAdvance)
            << c.lifes << " after " << c.elapsed;
        // The figures are stored even when no life came back: the last case finds 5 stored by the
        // one before and must leave 0.
        EXPECT_EQ(store().getIntegerForKey("lifes", -1), c.expectLifes);
        EXPECT_EQ(store().getIntegerForKey("timeStartRecovering2"), static_cast<int>(g.timeStartRecovering));
    }
}

TEST_F(ProgressTest, ClockSetBackwardsRestartsThePeriod) {
    Game& g = *game();
    g.lifes = 2;
    // A start in the future would make the elapsed time negative. It counts as a new period, with
    // no life gained or lost.
    g.timeStartRecovering = now + 5000;
    g.recoverBalls();
    EXPECT_EQ(g.lifes, 2);
    EXPECT_EQ(g.timeStartRecovering, now);
}

TEST_F(ProgressTest, RestartTakesALifeDownToZero) {
    Game& g = *game();
    g.refillLifes();
    g.timeStartRecovering = now - 500;
    g.takeLifeForRestart();  // full: the period starts now
    EXPECT_EQ(g.lifes, 4);
    EXPECT_EQ(g.timeStartRecovering, now);
    // Four calls use up the remaining lives, and the last two find none and change nothing.
    for (int i = 0; i < 6; ++i)
        g.takeLifeForRestart();
    EXPECT_EQ(g.lifes, 0);  // never negative; play goes on
    now += 1200;
    g.takeLifeForRestart();  // one came back and is taken at once
    EXPECT_EQ(g.lifes, 0);
    // The returned life moved the start on by one full period of 1200 seconds, which brings it
    // exactly to now.
    EXPECT_EQ(g.timeStartRecovering, now);
}

TEST_F(ProgressTest, StoredPeriodStartSurvivesTheLow32Bits) {
    // Past 2038 the stored int wraps; the start read back is still the one written.
    now = (int64_t(1) << 31) + 1000;
    // The start is 2^31 + 900, which as a 32-bit int is stored as -2147482748. Loading has to
    // restore the upper bits to get the written time back.
    Game& g = *game();
    g.lifes = 3;
    g.timeStartRecovering = now - 100;
    g.recoverBalls();
    relaunchStore();
    Game::resetSharedGame();
    game()->loadFromLocal();
    EXPECT_EQ(game()->timeStartRecovering, now - 100);
    EXPECT_EQ(game()->lifes, 3);
}

TEST_F(ProgressTest, VolumesAreAppliedAndStored) {
    store().setFloatForKey("tmbmusicVol", 0.25f);
    // Zero is a valid volume and must not be taken for a missing value, which would read as 1.
    store().setFloatForKey("tmbsoundVol", 0.0f);
    game()->loadFromLocal();
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.0f);
    // The setter reaches the store and the audio engine at once, with no separate save.
    game()->setMusicVolume(0.75f);
    EXPECT_FLOAT_EQ(store().getFloatForKey("tmbmusicVol"), 0.75f);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.75f);
}

}  // namespace
