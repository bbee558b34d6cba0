#include "game/app/app_delegate.h"

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/stage.h"
#include "engine/texture.h"
#include "game/app/codes.h"
#include "game/app/game.h"
#include "game/host/native_utils.h"
#include "game/ui/loading.h"
#include "game/ui/main_menu.h"

namespace {

// The menus' scenes unless a test sets others.
AppDelegate::SceneFactory& loadingFactory() {
    // Built at the first call and returned by reference, so a setter can replace it however early
    // it runs. An empty function is allowed, and the launch tests for it before calling.
    static AppDelegate::SceneFactory f = [] { return Loading::scene(); };
    return f;
}

AppDelegate::SceneFactory& mainMenuFactory() {
    static AppDelegate::SceneFactory f = [] { return MainMenu::scene(); };
    return f;
}

}  // namespace

void AppDelegate::setLoadingSceneFactory(SceneFactory f) {
    loadingFactory() = std::move(f);
}

void AppDelegate::setMainMenuSceneFactory(SceneFactory f) {
    mainMenuFactory() = std::move(f);
}

int AppDelegate::framesPerSecondFor(bool oldSystem, int dpi, bool tab4, bool desktop) {
    if (desktop) return 60;
    return (oldSystem || dpi < 220 || tab4) ? 30 : 60;
}

bool AppDelegate::applicationDidFinishLaunching(bool runLoadingScene) {
    engine::log("TUMBO VERSION %s", Game::kVersion);
    engine::Stage& stage = engine::Stage::instance();
    const engine::Size frame = stage.getFrameSize();
    const double W = frame.width, H = frame.height;

    engine::Assets::instance().setSearchPaths({"Graphics/GraphicsMedium", "Fonts/FontsMedium", "Music",
                                               "Sounds", "Localization", "Particles", "Physics"});

    stage.setContentScaleFactor(1.0f);
    engine::log("Medium Graphics!");
    engine::log("Device resolution = %.2f x %.02f", W, H);

    // 1024 points wide; the height keeps the screen's aspect ratio, so the no-border fit cuts nothing.
    double designW = 1024.0, designH = 768.0;
    if (W > 0 && H > 0) {
        designW = W / (W * (1.0 / 1024.0));
        designH = H / (W * (1.0 / 1024.0));
    } else {
        engine::log("No frame size yet; using a 1024 x 768 design");
    }
    stage.setDesignResolutionSize(float(designW), float(designH), engine::ResolutionPolicy::NoBorder);

    Game* game = Game::sharedGame();
    const float scale = stage.getContentScaleFactor();
    game->gameScale = scale;
    game->menuScale = float(scale * 768.0 / designH);
    engine::log("gameScale = %.2f, menuScale = %.2f, ratio = %.2f", double(game->gameScale),
                double(game->menuScale), designW / designH);

    const bool tab4 = NativeUtils::isTab4();
    const bool oldSystem = NativeUtils::isOldAndroidVersion();
    const int dpi = engine::platform().getDPI();
    stage.setDPI(dpi);
    engine::log("isOldAndroidVersion = %d; dpi = %d", oldSystem ? 1 : 0, dpi);
    const int fps = framesPerSecondFor(oldSystem, dpi, tab4, engine::platform().isDesktop());
    engine::log("FPS = %dfps", fps);
    stage.setAnimationInterval(1.0 / fps);

    engine::Texture::setCompressedImagesHavePremultipliedAlpha(true);
    engine::Texture::setDefaultPixelFormat(engine::PixelFormat::RGBA8888);

    game->loadFromLocal();

    if (!runLoadingScene) {
        // What the loading scene would have set up for the scenes after it.
        game->applyLanguageFonts();
        engine::log("Loading scene skipped: the run starts in a level");
    } else if (loadingFactory()) {
        stage.runWithScene(loadingFactory()());
    } else {
        engine::log("No loading scene to run");
    }
    return true;
}

void AppDelegate::startApp() {
    Game* game = Game::sharedGame();
    game->preloadEffects();
    NativeUtils::loadAchievements();
    if (mainMenuFactory()) {
        engine::Stage::instance().replaceScene(mainMenuFactory()());
    } else {
        engine::log("No main menu scene to show");
    }
    // The rating check runs from the scheduler and not within this call, after the change to the
    // main menu has been asked for.
    engine::Stage::instance().getScheduler().scheduleOnce(
        game, "rateEventHappend", [game](float) { game->rateEventHappend(); }, 0.1f);
}

void AppDelegate::applicationDidEnterBackground() {
    engine::log("ON_applicationDidEnterBackground");
    Game* game = Game::sharedGame();
    // Saved before anything else, since the system may end a process in the background without
    // another call.
    game->saveToLocal();
    game->pause();
    engine::Stage::instance().stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Stage::instance().startAnimation();
    engine::log("ON_applicationWillEnterForeground");
    Game* game = Game::sharedGame();
    // A level stays paused until the player resumes it from its pause menu.
    if (game->sceneCode != scene::kLevel || game->sceneTransitionInProgress()) game->resume();
}
