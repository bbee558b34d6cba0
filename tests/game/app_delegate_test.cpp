#include "game/app/app_delegate.h"
#include "engine/font_atlas.h"
#include "engine/scene.h"
#include "game_fixture.h"

namespace {

using game_test::GameFixture;

class AppDelegateTest : public GameFixture {
  protected:
    // The factories are static and the tests give them lambdas that capture local scenes by
    // reference. Left set, they would outlive those locals and be called with dangling references
    // by a later launch.
    void TearDown() override {
        AppDelegate::setLoadingSceneFactory(nullptr);
        AppDelegate::setMainMenuSceneFactory(nullptr);
        GameFixture::TearDown();
    }
    // ASSERT_TRUE returns from this helper only, so after a failed launch the calling test still
    // runs its own checks.
    void launch(float w, float h) {
        engine::Stage::instance().setFrameSize(engine::Size(w, h));
        ASSERT_TRUE(app.applicationDidFinishLaunching());
    }
    AppDelegate app;
};

TEST(FrameRate, ThresholdsOfTheSlowDevices) {
    struct Case {
        bool old;
        int dpi;
        bool tab4;
        int fps;
    };
    // 220 dpi is the lowest density that gets 60 fps, and 219 already drops to 30. Either device
    // flag forces 30 whatever the density, and a dpi of 0 counts as slow.
    const Case cases[] = {
        {false, 220, false, 60}, {false, 219, false, 30}, {false, 480, false, 60}, {true, 480, false, 30},
        {false, 480, true, 30},  {false, 0, false, 30},   {true, 219, true, 30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppDelegate::framesPerSecondFor(c.old, c.dpi, c.tab4), c.fps)
            << c.old << " " << c.dpi << " " << c.tab4;
}

TEST_F(AppDelegateTest, DesignSizeAndScalesFollowTheScreen) {
    struct Case {
        float w, h, designH, menuScale;
    };
    // The design width stays 1024 and the height keeps the screen's proportions: 1024 * 1080 /
    // 1920 = 576. The menu scale is 768 over that height, so 768 / 576 = 1.333 and 768 / 640 =
    // 1.2.
    const Case cases[] = {{1920, 1080, 576, 1.3333333f},
                          {2048, 1536, 768, 1.0f},
                          {1024, 600, 600, 1.28f},
                          {2560, 1600, 640, 1.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        engine::LogCapture log;
        launch(c.w, c.h);
        engine::Size design = engine::Stage::instance().getWinSize();
        EXPECT_FLOAT_EQ(design.width, 1024.0f);
        EXPECT_FLOAT_EQ(design.height, c.designH);
        EXPECT_FLOAT_EQ(game()->gameScale, 1.0f);
        EXPECT_NEAR(game()->menuScale, c.menuScale, 1e-5);
        EXPECT_FLOAT_EQ(engine::Stage::instance().getContentScaleFactor(), 1.0f);
        EXPECT_TRUE(log.contains("TUMBO VERSION 1.4.15"));
        EXPECT_TRUE(log.contains("Medium Graphics!"));
    }
    engine::LogCapture log;
    launch(1920, 1080);
    EXPECT_TRUE(log.contains("Device resolution = 1920.00 x 1080.00"));
    EXPECT_TRUE(log.contains("gameScale = 1.00, menuScale = 1.33, ratio = 1.78"));
}

TEST_F(AppDelegateTest, FrameRateFromTheHostAndDpi) {
    struct Case {
        int dpi;
        bool tab4, old;
        double interval;
        bool desktop = false;
    };
    const Case cases[] = {{220, false, false, 1.0 / 60},
                          {219, false, false, 1.0 / 30},
                          {320, true, false, 1.0 / 30},
                          {320, false, true, 1.0 / 30},
                          // A desktop monitor reports about 96 dpi; the desktop plays at 60 all the same.
                          {96, false, false, 1.0 / 60, true},
                          {96, false, false, 1.0 / 30, false},
                          {0, false, false, 1.0 / 60, true}};
    for (const auto& c : cases) {
        platform->dpi = c.dpi;
        platform->desktop = c.desktop;
        host.answer("Tumbo.isTab4", c.tab4);
        host.answer("NativeUtils.isOldAndroidVersion", c.old);
        engine::LogCapture log;
        launch(1920, 1080);
        EXPECT_NEAR(engine::Stage::instance().getAnimationInterval(), c.interval, 1e-9)
            << c.dpi << (c.desktop ? " desktop" : "");
        EXPECT_TRUE(log.contains("isOldAndroidVersion = " + std::to_string(c.old) +
                                 "; dpi = " + std::to_string(c.dpi)));
        EXPECT_TRUE(log.contains(c.interval > 0.02 ? "FPS = 30fps" : "FPS = 60fps"));
    }
}

TEST_F(AppDelegateTest, LaunchSetsSearchPathsLoadsProgressAndRunsTheLoadingScene) {
    store().setIntegerForKey("currentLevel", 7);
    engine::Ptr<engine::Scene> loading = engine::make<engine::Scene>();
    AppDelegate::setLoadingSceneFactory([&] { return loading; });
    launch(1280, 720);
    const std::vector<std::string> expected = {"Graphics/GraphicsMedium/",
                                               "Fonts/FontsMedium/",
                                               "Music/",
                                               "Sounds/",
                                               "Localization/",
                                               "Particles/",
                                               "Physics/"};
    // Comparing whole vectors checks the order of the paths as well as their presence.
    EXPECT_EQ(engine::Assets::instance().getSearchPaths(), expected);
    EXPECT_EQ(game()->currentLevel, 7);
    EXPECT_EQ(engine::Texture::getDefaultPixelFormat(), engine::PixelFormat::RGBA8888);
    engine::Stage::instance().tick(0.016f);
    EXPECT_EQ(engine::Stage::instance().getRunningScene(), loading.get());

    engine::Ptr<engine::Scene> menu = engine::make<engine::Scene>();
    AppDelegate::setMainMenuSceneFactory([&] { return menu; });
    AppDelegate::startApp();
    engine::Stage::instance().tick(0.016f);
    EXPECT_EQ(engine::Stage::instance().getRunningScene(), menu.get());
    EXPECT_TRUE(audio->isEffectPreloaded("star.ogg"));
    EXPECT_TRUE(host.called("NativeUtils.loadAchievements"));
}

// A run that starts in a level skips the loading scene but keeps what it set up: the language's fonts.
TEST_F(AppDelegateTest, StraightIntoALevelTheLoadingSceneIsNotBuiltButTheFontsAreSet) {
    store().setIntegerForKey("currentLevel", 7);
    int built = 0;
    AppDelegate::setLoadingSceneFactory([&] {
        ++built;
        return engine::make<engine::Scene>();
    });
    engine::FontAtlasCache::instance().setDefaultFonts({});
    engine::Stage::instance().setFrameSize(engine::Size(1280, 720));
    ASSERT_TRUE(app.applicationDidFinishLaunching(/*runLoadingScene=*/false));
    engine::Stage::instance().tick(0.016f);
    EXPECT_EQ(built, 0);
    EXPECT_EQ(engine::Stage::instance().getRunningScene(), nullptr);
    EXPECT_EQ(game()->currentLevel, 7);
    EXPECT_FALSE(engine::FontAtlasCache::instance().getDefaultFonts().empty());
}

TEST_F(AppDelegateTest, BackgroundSavesAndPausesAndALevelStaysPaused) {
    launch(1920, 1080);
    struct Case {
        int scene;
        bool resumed;
    };
    for (const Case c : {Case{4, false}, Case{1, true}, Case{3, true}}) {
        SCOPED_TRACE(c.scene);
        game()->sceneCode = c.scene;
        // A different level each round (14, 11, 13) means a value saved by an earlier round cannot
        // satisfy the check below.
        game()->currentLevel = 10 + c.scene;
        audio->playBackgroundMusic("game1.ogg", true);
        app.applicationDidEnterBackground();
        EXPECT_TRUE(engine::Stage::instance().isPaused());
        EXPECT_FALSE(engine::Stage::instance().isAnimating());
        EXPECT_TRUE(audio->isMusicPaused());
        relaunchStore();
        EXPECT_EQ(store().getIntegerForKey("currentLevel"), 10 + c.scene);

        app.applicationWillEnterForeground();
        EXPECT_TRUE(engine::Stage::instance().isAnimating());
        // Animating and paused are separate states: the frame loop restarts for each scene code,
        // but code 4 stays paused with its music silent.
        EXPECT_EQ(engine::Stage::instance().isPaused(), !c.resumed);
        EXPECT_EQ(audio->isBackgroundMusicPlaying(), c.resumed);
        // Lifts the pause that scene code 4 leaves behind, so the next round starts from a running
        // game.
        game()->resume();
    }
}

}  // namespace
