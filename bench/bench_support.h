#pragma once
// What the benchmark programs share: a scratch folder of their own for the game's store and writable files,
// the build's game data, a headless game that draws into an EGL surface as the game does, and the small
// figures they take.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/egl_context.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/settings_store.h"
#include "engine/stage.h"
#include "game/app/app_delegate.h"

namespace bench {

// The program's own folder under the temp folder (emptied first when `fresh`), the game's store and writable
// files in it, and the log kept quiet. Returns the folder.
inline std::string useScratchFolder(const char* name, bool fresh) {
    const std::string dir = (std::filesystem::temp_directory_path() / name).string();
    if (fresh) std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::setLogEcho(false);
    engine::Assets::instance().setWritablePath(dir + "/user/");
    engine::SettingsStore::instance().setFile(dir + "/UserDefault.xml");
    return dir;
}

// The build's game data and the folders the game looks in, for programs that build levels without launching
// the game, on a 1024 x 576 design.
inline void useGameData() {
    engine::Assets::instance().setResourceRoot(TUMBO_ASSET_DIR);
    engine::Assets::instance().setSearchPaths({"Graphics/GraphicsMedium", "Fonts/FontsMedium", "Music",
                                               "Sounds", "Localization", "Particles", "Physics"});
    auto& stage = engine::Stage::instance();
    stage.setFrameSize(engine::Size(1024, 576));
    stage.setDesignResolutionSize(1024, 576, engine::ResolutionPolicy::NoBorder);
}

// The game launched (without its loading scene) onto a headless EGL surface, drawing as the game does; `ok`
// is false when there is no headless GL. `beforeLaunch` runs once the store is in place, before the launch.
struct HeadlessGame {
    static constexpr int kW = 1024, kH = 576;
    std::unique_ptr<engine::EglHeadlessContext> context;
    engine::Renderer renderer;
    AppDelegate app;
    bool ok = false;

    template <class F = void (*)()>
    explicit HeadlessGame(
        const char* name, F beforeLaunch = [] {}) {
        useScratchFolder(name, /*fresh=*/true);
        engine::Assets::instance().setResourceRoot(TUMBO_ASSET_DIR);
        beforeLaunch();
        context = engine::EglHeadlessContext::create(kW, kH);
        if (!context || !context->isValid() || !renderer.init(context.get())) return;
        auto& stage = engine::Stage::instance();
        stage.setFrameSize(engine::Size(kW, kH));
        renderer.setViewport(0, 0, kW, kH);
        stage.setRenderer(&renderer);
        app.applicationDidFinishLaunching(/*runLoadingScene=*/false);
        renderer.setDesignSize(stage.getWinSize());
        ok = true;
    }
};

// Wall seconds that f takes.
template <class F>
double timed(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace bench
