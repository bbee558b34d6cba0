#include "game/host/host_callbacks.h"
#include "game_fixture.h"

namespace {

using game_test::GameFixture;

class SessionTest : public GameFixture {};

TEST_F(SessionTest, TakenObjectsAreASet) {
    Game& g = *game();
    g.takeObj("star1");
    g.takeObj("star1");
    g.takeObj("box");
    EXPECT_TRUE(g.isObjTaken("star1"));
    // One untake undoes two takes, which would fail if the game kept a count or a list with
    // duplicates.
    g.untakeObj("star1");
    EXPECT_FALSE(g.isObjTaken("star1"));
    // Removing a name that was never taken is allowed and leaves the others alone.
    g.untakeObj("never");
    EXPECT_TRUE(g.isObjTaken("box"));
    EXPECT_EQ(g.takenObjects.size(), 1u);
}

TEST_F(SessionTest, ResetLevelInfoEndsTheAttemptOnly) {
    Game& g = *game();
    // Every counter gets a value above zero first, so a field that the reset forgets shows up in
    // the sum below.
    g.levelScore = 500;
    g.checkPoint = 2;
    g.drownCount = g.prickCount = g.fallCount = g.fallUpCount = g.buzzCount = g.burnCount = g.crushCount =
        g.dieCount = 3;
    g.levelJumps = g.levelStars = g.levelKills = g.rayHitCount = 4;
    g.levelTime = 12.5f;
    g.levelBlast = 0.5f;
    g.takeObj("star2");
    // Progress rather than part of the attempt: these two must come through the reset unchanged.
    g.currentLevel = 9;
    g.totalStars = 77;
    g.resetLevelInfo();
    EXPECT_EQ(g.levelScore + g.checkPoint + g.drownCount + g.prickCount + g.fallCount + g.fallUpCount +
                  g.buzzCount + g.burnCount + g.crushCount + g.dieCount + g.levelJumps + g.levelStars +
                  g.levelKills + g.rayHitCount,
              0);
    EXPECT_EQ(g.levelTime, 0.0f);
    EXPECT_EQ(g.levelBlast, 0.0f);
    EXPECT_TRUE(g.takenObjects.empty());
    EXPECT_EQ(g.currentLevel, 9);
    EXPECT_EQ(g.totalStars, 77);
}

TEST_F(SessionTest, ClockIsWholeSeconds) {
    // Takes away the fixture's time source, so the calls below read the real clock.
    Game::setTimeSource(nullptr);
    int64_t a = Game::getCurrentTime();
    int64_t b = Game::getCurrentTime();
    EXPECT_GE(b, a);
    // Two calls in a row may fall on either side of a full second, so a difference of 1 is
    // accepted.
    EXPECT_LE(b - a, 1);
    // A large lower bound, which a clock counting from the start of the program would not reach.
    EXPECT_GT(a, 1600000000);
}

TEST_F(SessionTest, ConstructorAsksTheHost) {
    {
        Game fresh;
        EXPECT_FALSE(fresh.isTV);
        EXPECT_FALSE(fresh.focusMode);
        EXPECT_FALSE(fresh.iCloud);
        EXPECT_EQ(fresh.lifes, 5);
        EXPECT_EQ(fresh.chrtNum, 1);
        EXPECT_EQ(fresh.currentLevel, 1);
        // Recovery of lives is counted from the moment of construction, by the fixture's clock.
        EXPECT_EQ(fresh.timeStartRecovering, now);
        // Identifiers are numbered from 1 and the array from 0, so index 79 holds number 80.
        EXPECT_STREQ(fresh.achievementIds[0], "tumbo_achievement_01");
        EXPECT_STREQ(fresh.achievementIds[79], "tumbo_achievement_80");
        EXPECT_EQ(fresh.atlasFormats.at("Level_31"), engine::PixelFormat::RGB5A1);
    }
    // Given before the next Game is built, because the constructor is what asks. On a TV focus
    // mode comes on as well.
    host.answer("NativeUtils.isTV", 1);
    store().setBoolForKey("iCloud", true);
    {
        // Cloud saving stays off while the service is not there, whatever was stored.
        Game tv;
        EXPECT_TRUE(tv.isTV);
        EXPECT_TRUE(tv.focusMode);
        EXPECT_FALSE(tv.iCloud);
    }
    // With the service there and the stored wish still true, both conditions for cloud saving are
    // met.
    host.answer("Tumbo.isGoogleServicesAvailable", 1);
    Game cloud;
    EXPECT_TRUE(cloud.iCloud);
    EXPECT_TRUE(cloud.isCloud());
}

TEST_F(SessionTest, AtlasFormatTable) {
    const auto formats = Game::defaultAtlasFormats();
    using engine::PixelFormat;
    const std::pair<const char*, PixelFormat> cases[] = {
        {"Achievements", PixelFormat::RGBA4444}, {"Boss_3", PixelFormat::RGBA4444},
        {"Player_08", PixelFormat::RGBA4444},    {"Level_75", PixelFormat::RGBA4444},
        {"Level_01", PixelFormat::RGBA4444},     {"Level_15", PixelFormat::RGBA4444},
        {"Level_08a", PixelFormat::RGBA4444},    {"Level_31", PixelFormat::RGB5A1},
        {"Level_45", PixelFormat::RGB5A1},       {"Back_04", PixelFormat::RGBA8888},
        {"Volume_02a", PixelFormat::RGBA8888},   {"Level_16", PixelFormat::RGBA8888},
        {"Level_29", PixelFormat::RGBA8888},     {"Level_01a", PixelFormat::RGBA8888},
        {"Level_09a", PixelFormat::RGBA8888},    {"Level_14a", PixelFormat::RGBA8888},
        {"Level_10w", PixelFormat::RGBA8888},    {"Level_26w", PixelFormat::RGBA8888},
        {"Level_29w", PixelFormat::RGBA8888},    {"Level_46", PixelFormat::RGBA8888},
        {"Level_59", PixelFormat::RGBA8888},
    };
    for (auto [name, f] : cases) {
        ASSERT_TRUE(formats.count(name)) << name;
        EXPECT_EQ(formats.at(name), f) << name;
    }
    for (const char* absent : {"Level_30", "Level_60", "Level_02w", "Level_15a", "Back_05"})
        EXPECT_FALSE(formats.count(absent)) << absent;
}

TEST_F(SessionTest, HostCallbacks) {
    Game& g = *game();
    // Merge callbacks take only valid, greater values.
    g.levelMedals[9] = 3;
    // Levels count from 1 and the array from 0, so level 10 is index 9. A 2 does not replace the 3
    // there, and nothing is written to the store either.
    HostCallbacks::saveLevelMedalToLocal(10, 2);
    EXPECT_EQ(g.levelMedals[9], 3);
    EXPECT_FALSE(store().hasKey("level_10"));
    HostCallbacks::saveTimeLevelMedalToLocal(3, 2);
    HostCallbacks::saveCurrentLevelToLocal(12);
    // No such level: the 12 from the call before has to stay.
    HostCallbacks::saveCurrentLevelToLocal(500);
    EXPECT_EQ(g.levelTimeMedals[2], 2);
    EXPECT_EQ(g.currentLevel, 12);
    // The 3 from level 10 alone; the 2 won in time trial is not part of this total.
    EXPECT_EQ(HostCallbacks::totalMedals(), 3);

    // 18 is the answer while no age is stored.
    EXPECT_EQ(HostCallbacks::playerAge(), 18);
    store().setIntegerForKey("Tumbo_player_age", 30);
    EXPECT_EQ(HostCallbacks::playerAge(), 30);

    g.sceneCode = 4;
    EXPECT_FALSE(HostCallbacks::launchAdAllowed());
    // Allowed in scene 3 because currentLevel is still 12 from the callback above. With
    // currentLevel at 1 the same scene gets no ad.
    g.sceneCode = 3;
    EXPECT_TRUE(HostCallbacks::launchAdAllowed());
    g.currentLevel = 1;
    EXPECT_FALSE(HostCallbacks::launchAdAllowed());

    g.videoNumber = 13;
    EXPECT_EQ(HostCallbacks::videoEpisode(), 13);
    EXPECT_TRUE(HostCallbacks::isMusic());
    // Music counts as off when its volume is zero.
    g.setMusicVolume(0.0f);
    EXPECT_FALSE(HostCallbacks::isMusic());

    g.iCloud = true;
    store().setBoolForKey("iCloud", true);
    HostCallbacks::turnCloudOff();
    EXPECT_FALSE(g.iCloud);
    // Read with true as the fallback, so a key that was merely removed would fail here: false must
    // really be stored.
    EXPECT_FALSE(store().getBoolForKey("iCloud", true));

    g.lifes = 1;
    HostCallbacks::refillLifes();
    EXPECT_EQ(g.lifes, 5);
}

TEST_F(SessionTest, PauseCallbackLeavesAStoryVideoAlone) {
    Game& g = *game();
    // Music has to be playing first, or there would be nothing for the pause to stop or leave
    // alone.
    audio->playBackgroundMusic("menu.aifc", true);
    // Code 5 is the story video; with code 1, the main menu, the same callback pauses stage, music
    // and effects.
    g.sceneCode = 5;
    HostCallbacks::pause();
    EXPECT_FALSE(engine::Stage::instance().isPaused());
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    g.sceneCode = 1;
    HostCallbacks::pause();
    EXPECT_TRUE(engine::Stage::instance().isPaused());
    EXPECT_TRUE(audio->isMusicPaused());
    EXPECT_TRUE(audio->called("pauseAllEffects"));
    HostCallbacks::unPause();
    EXPECT_FALSE(engine::Stage::instance().isPaused());
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

TEST_F(SessionTest, LoadGameInfoReloadsTheStore) {
    // Written to the store behind the game's back; the field follows only once the callback loads
    // the store again.
    store().setIntegerForKey("currentLevel", 33);
    HostCallbacks::loadGameInfo();
    EXPECT_EQ(game()->currentLevel, 33);
}

TEST_F(SessionTest, SceneRebuildOnlyForTheSceneOnScreen) {
    int rebuilt = 0;
    // The callback holds a reference to a local variable and is kept in static state, so it has to
    // be cleared before the test ends. Otherwise a later rebuild of scene 1 would write to a
    // variable that is gone.
    Game::setSceneRebuilder(1, [&] { ++rebuilt; });
    Game& g = *game();
    g.sceneCode = 2;
    g.updateScene(1, 0);
    EXPECT_EQ(rebuilt, 0);
    g.sceneCode = 1;
    g.updateScene(1, 0);
    EXPECT_EQ(rebuilt, 1);
    // With a delay the rebuild waits for the stage's clock: after 0.3 s it is still pending, and
    // after 0.6 s the half second has passed.
    g.updateScene(1, 0.5f);
    engine::Stage::instance().tick(0.3f);
    EXPECT_EQ(rebuilt, 1);
    engine::Stage::instance().tick(0.3f);
    EXPECT_EQ(rebuilt, 2);
    Game::setSceneRebuilder(1, nullptr);
}

TEST_F(SessionTest, SignInChangeRebuildsTheMenusThatShowIt) {
    std::vector<int> rebuilt;
    for (int code = 0; code <= 8; ++code)
        Game::setSceneRebuilder(code, [&rebuilt, code] { rebuilt.push_back(code); });
    // Ticking within each round lets a delayed rebuild run while its scene is still the current
    // one. The vector keeps order and repeats, so a scene rebuilt twice would fail too.
    for (int code = 0; code <= 8; ++code) {
        game()->sceneCode = code;
        HostCallbacks::onGoogleSignChanged();
        engine::Stage::instance().tick(0.6f);
    }
    EXPECT_EQ(rebuilt, (std::vector<int>{1, 3, 6, 8}));
    for (int code = 0; code <= 8; ++code)
        Game::setSceneRebuilder(code, nullptr);
}

}  // namespace
