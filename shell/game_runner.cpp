#include "shell/game_runner.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/egl_context.h"
#include "engine/input.h"
#include "engine/keys.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "engine/texture_cache.h"
#include "game/actors/player.h"
#include "game/app/app_delegate.h"
#include "game/app/game.h"
#include "game/host/host_callbacks.h"
#include "game/level/level.h"
#include "shell/bot.h"
#include "shell/desktop_host.h"
#include "shell/desktop_platform.h"
#include "shell/engine_demo.h"
#include "shell/frame_pacer.h"
#include "shell/install_layout.h"
#include "shell/level_sense.h"
#include "shell/sdl_audio.h"
#include "shell/sdl_gl_context.h"
#include "shell/sdl_input.h"
#include "shell/viewport.h"

#ifndef TUMBO_BUILD_ASSET_DIR
#define TUMBO_BUILD_ASSET_DIR ""
#endif

namespace shell {
namespace {

using Clock = std::chrono::steady_clock;

// Ctrl+C ends the run after the current frame, so the recording, screenshot and stats are still written. A
// second one (a frame that never ends) ends the process at once: the signal, blocked while its handler runs,
// is delivered again with its default action as soon as the handler returns.
volatile std::sig_atomic_t interrupted = 0;
void onInterrupt(int sig) {
    if (interrupted) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    interrupted = 1;
}

double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 576;

bool isDir(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p, with the reason when it fails.
bool makeDirs(const std::string& path, std::string& error) {
    std::string cur;
    for (size_t i = 0; i < path.size(); ++i) {
        cur += path[i];
        if ((path[i] == '/' && i > 0) || i + 1 == path.size()) {
            if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) {
                error = cur + ": " + std::strerror(errno);
                return false;
            }
        }
    }
    if (!isDir(path)) {
        error = path + " exists and is not a folder";
        return false;
    }
    return true;
}

// Why a recording cannot be one of several played in a row, "" when it can: they play the game's own levels.
std::string notPlayableInARow(const std::string& file, const Recording& r) {
    if (!r.demo && r.levelFile.empty()) return {};
    return "several recordings play the game's own levels one after another: " + file + " plays " +
           (r.demo ? "the engine demo" : "a level file");
}

std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && *xdg) return std::string(xdg) + "/tumbo";
    if (home && *home) return std::string(home) + "/.local/share/tumbo";
    return "tumbo-data";
}

// A hash of where everything in the scene graph is, for runs without physics (the engine demo).
void hashNode(const engine::Node* n, StateHash& h) {
    h.addFloat(n->getPositionX());
    h.addFloat(n->getPositionY());
    h.addFloat(n->getRotation());
    h.addFloat(n->getScaleX());
    h.addFloat(n->getScaleY());
    h.addInt(n->getOpacity());
    for (const auto& c : n->getChildren())
        hashNode(c.get(), h);
}

}  // namespace

GameRunner::GameRunner(Options options) : options_(std::move(options)) {}

GameRunner::~GameRunner() {
    // The scene graph goes before the GL context its textures live in, and the audio before SDL.
    engine::Stage::resetInstance();
    app_.reset();
    renderer_.reset();
    headlessContext_.reset();
    window_.reset();
    engine::setAudio(nullptr);
    // SDL's video is left to the process exit (the window is gone by now): quitting it unloads Mesa's
    // driver, and the sanitizer build then reports the driver's process-long allocations as leaks of a
    // vanished module that no suppression can name.
    if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool GameRunner::hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // A video driver asked for by name (e.g. SDL's "offscreen") is taken at its word.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return (x && *x) || (w && *w) || (driver && *driver);
}

bool GameRunner::fail(const std::string& message) {
    std::fprintf(stderr, "tumbo: %s\n", message.c_str());
    failed_ = true;
    return false;
}

bool GameRunner::prepare() {
    // Folders: the data dir is the user's; make it if missing and say so when that fails.
    std::string dataDir = options_.dataDir.empty() ? defaultDataDir() : options_.dataDir;
    std::string error;
    if (!makeDirs(dataDir, error)) return fail("cannot use the data folder " + dataDir + ": " + error);
    engine::Assets::instance().setWritablePath(dataDir);

    std::string assets = options_.assetsDir.empty() ? defaultAssetsDir() : options_.assetsDir;
    if (assets.empty() || !isDir(assets))
        return fail("no game data in '" + assets + "' (build the assets, or pass --assets DIR)");
    engine::Assets::instance().setResourceRoot(assets);

    if (!options_.screenshotDir.empty() && !makeDirs(options_.screenshotDir, error))
        return fail("cannot use the screenshot folder " + options_.screenshotDir + ": " + error);

    // Replays carry their own level and mode.
    if (!options_.replay.empty()) {
        if (!Recording::load(options_.replay, replay_, error)) return fail(error);
        if (!replay_.gameVersion.empty() && replay_.gameVersion != Game::kVersion)
            engine::log("replay: recorded with game %s, this is %s; it may play out differently",
                        replay_.gameVersion.c_str(), Game::kVersion);
        options_.level = replay_.level;
        options_.levelFile = replay_.levelFile;
        options_.mode = replay_.mode;
        options_.demo = replay_.demo;
        options_.seed = replay_.seed;
        if (replay_.width > 0) {
            options_.width = replay_.width;
            options_.height = replay_.height;
        }
        if (options_.lang.empty()) options_.lang = replay_.lang;
        replaySource_ = std::make_unique<ReplaySource>(replay_);
        replayFile_ = options_.replay;
        if (!options_.moreReplays.empty())
            if (std::string why = notPlayableInARow(options_.replay, replay_); !why.empty()) return fail(why);
    }
    if (options_.noDraw) engine::TextureCache::setDecodeImages(false);
    if (!options_.bot.empty()) bot_ = createBot(options_.bot);

    if (!options_.levelFile.empty()) {
        // The user's path, relative to where they are, not to the game's data.
        std::error_code ec;
        auto abs = std::filesystem::absolute(options_.levelFile, ec);
        if (ec || !std::filesystem::is_regular_file(abs, ec))
            return fail("no level file " + options_.levelFile);
        options_.levelFile = abs.lexically_normal().string();
    }

    recording_.gameVersion = Game::kVersion;
    recording_.level = options_.level;
    recording_.levelFile = options_.levelFile;
    recording_.mode = options_.mode;
    recording_.lang = options_.lang;
    recording_.demo = options_.demo;
    recording_.seed = options_.seed;
    recording_.width = options_.width;
    recording_.height = options_.height;

    // Host services.
    engine::setPlatform(
        std::make_unique<DesktopPlatform>(options_.lang, window_ ? window_->displayDpi() : 0));
    registerDesktopHostMethods();

    // Sound: the real mixer where there is a device, silence (logged once) where there is not.
    if (options_.headless) {
        engine::log("audio: headless run, sound is silent");
    } else {
        auto sdl = SdlAudio::open(error);
        if (sdl)
            engine::setAudio(std::move(sdl));
        else
            engine::log("audio: %s; the game runs silently", error.c_str());
    }
    return true;
}

// The one place that decides what the run shows first.
bool GameRunner::startScene() {
    auto& stage = engine::Stage::instance();
    // The game's own start-up: search paths, design size, frame rate, session, stored progress and, once
    // the menus register it, the loading scene.
    app_ = std::make_unique<AppDelegate>();
    bool gameHasScenes = true;
    const bool straightIntoALevel = !options_.levelFile.empty() || options_.level != 0;
    {
        engine::LogCapture launchLog;
        app_->applicationDidFinishLaunching(!straightIntoALevel);
        gameHasScenes = !launchLog.contains("No loading scene to run");
    }
    Game::sharedGame()->gameMode = options_.mode == GameMode::Time ? 1 : 0;

    if (straightIntoALevel) return startLevel();
    if (gameHasScenes && !options_.demo) {
        stats_.scene = "game";
        return true;
    }
    demo_ = engine::make<EngineDemo>();
    stage.runWithScene(demo_->createScene());
    stats_.scene = "engine-demo";
    return true;
}

std::string GameRunner::currentLevelHash(int level, const std::string& levelFile) {
    if (!levelFile.empty()) {
        std::ifstream f(levelFile, std::ios::binary);
        if (!f) return {};
        std::ostringstream ss;
        ss << f.rdbuf();
        return hashLevelBytes(ss.str());
    }
    char name[32];
    std::snprintf(name, sizeof name, "level_%02d.xml", level);
    bool ok = false;
    std::string bytes = engine::Assets::instance().readFile(name, &ok);
    return ok ? hashLevelBytes(bytes) : std::string();
}

// Level N as the game builds it (background, level, in-level menu); a level file the same way, with no
// script, so it gets the HUD, joints and named elements, and a restart after a loss rebuilds that file.
bool GameRunner::startLevel() {
    auto& stage = engine::Stage::instance();
    Game* game = Game::sharedGame();
    game->levelSeed = options_.seed;
    const std::string hash = currentLevelHash(options_.level, options_.levelFile);
    recording_.levelHash = hash;
    if (!replay_.levelHash.empty() && replay_.levelHash != hash) {
        stale_ = anyStale_ = true;
        std::fprintf(stderr,
                     "tumbo: stale recording: %s was made on another version of %s (recorded %s, now %s); "
                     "it is played, but what it does says nothing about this level: re-make or re-time it\n",
                     replayFile_.c_str(),
                     options_.levelFile.empty() ? ("level " + std::to_string(options_.level)).c_str()
                                                : options_.levelFile.c_str(),
                     replay_.levelHash.c_str(), hash.empty() ? "unreadable" : hash.c_str());
    }
    engine::Ptr<engine::Scene> scene;
    int number = options_.level;
    if (!options_.levelFile.empty()) {
        game->levelFileOverride = options_.levelFile;
        number = 1;
    } else {
        game->levelFileOverride.clear();
        char name[32];
        std::snprintf(name, sizeof name, "level_%02d.xml", options_.level);
        if (!engine::Assets::instance().isFileExist(name))
            return fail("there is no level " + std::to_string(options_.level) + ": " + name +
                        " is not in the game data");
    }
    scene = game->levelScene(number);
    if (!scene || !game->level || !game->level->world)
        return fail(options_.levelFile.empty()
                        ? "level " + std::to_string(options_.level) + " could not be built"
                        : "the level file " + options_.levelFile + " could not be built");
    stage.runWithScene(scene);
    levelRun_ = true;
    stats_.scene = "level";
    stats_.hasLevel = true;
    stats_.seed = options_.seed;
    starsAtStart_ = game->totalStars;
    enemiesAtStart_ = game->totalEnemies;
    takeLevelFigures(*game->level);
    engine::log("shell: level %d built from %s with %d bodies", game->level->number,
                options_.levelFile.empty() ? "its file" : options_.levelFile.c_str(),
                game->level->world->get().GetBodyCount());
    return true;
}

void GameRunner::takeLevelFigures(const Level& level) {
    const Game* game = Game::sharedGame();
    stats_.level = level.number;
    stats_.mode = game->gameMode == 1 ? "time" : "story";
    // Committed and pending together: what the player holds at this moment (a win commits the pending).
    stats_.score = game->levelScore + level.segmentScore;
    stats_.maxScore = level.maxScore;
    stats_.starsTaken = game->levelStars + level.segmentStars;
    stats_.enemiesKilled = game->levelKills + level.segmentKills;
    stats_.lastCheckpoint = game->checkPoint;
    stats_.levelTime = game->levelTime;
    // The level's stars, as createStars counts them: star1, star2, ... up to the first missing number.
    int stars = 0;
    for (int n = 1; n <= 30; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "star%d", n);
        if (!level.root.child(name)) break;
        ++stars;
    }
    stats_.starsTotal = stars;
    stats_.hasBall = level.player && level.player->sprite;
    if (stats_.hasBall) {
        stats_.ballX = level.player->sprite->getPositionX();
        stats_.ballY = level.player->sprite->getPositionY();
    }
    stats_.scoreMedal = 0;
    stats_.timeMedal = 0;
    if (level.state == 1) {
        // The medals of this win, as the game grades it (the stored ones may be better from earlier wins).
        if (game->gameMode == 0)
            stats_.scoreMedal = Game::scoreMedalFor(game->levelScore, level.maxScore);
        else if (level.number >= 1 && level.number <= Game::kLevelCount)
            stats_.timeMedal = Game::timeMedalFor(game->levelTime, game->levelTimeLimits[level.number - 1]);
    }
}

void GameRunner::observeLevel() {
    Level* level = currentLevel();
    if (!level || won_) return;
    if (level != watched_) {
        // A new attempt: the level rebuilt after a loss (from its last checkpoint).
        watched_ = level;
        watchedLost_ = false;
        if (stats_.deaths > 0) stats_.outcome = "running";
    }
    if (level->state == 1) {
        won_ = true;
        takeLevelFigures(*level);
        stats_.outcome = "won";
        engine::log("shell: level %d won at frame %ld (score %ld of %ld, time %.2f s, deaths %d)",
                    level->number, frameIndex_ + 1, stats_.score, stats_.maxScore, stats_.levelTime,
                    stats_.deaths);
    } else if (level->state == 2 && !watchedLost_) {
        watchedLost_ = true;
        ++stats_.deaths;
        takeLevelFigures(*level);
        stats_.outcome = "lost";
        engine::log("shell: level %d lost at frame %ld (death %d)", level->number, frameIndex_ + 1,
                    stats_.deaths);
    } else if (level->state == 0) {
        takeLevelFigures(*level);
    }
}

// The level being played: the game rebuilds it after a loss, so it is asked for each time.
Level* GameRunner::currentLevel() const {
    return levelRun_ ? Game::sharedGame()->level : nullptr;
}

bool GameRunner::wantMoreFrames() const {
    if (interrupted) return false;
    if (engine::Stage::instance().isEnded()) return false;
    if (options_.frames >= 0 && frameIndex_ >= options_.frames) return false;
    if (replaySource_ && replayOver() && !moreReplaysQueued()) return false;
    return true;
}

// A recording is over when its inputs run out; one of several also as soon as its level is won, so that
// what is left of its inputs does not play on into the next level (the next recording plays that).
bool GameRunner::replayOver() const {
    if (!replaySource_) return false;
    return replaySource_->done() || (!options_.moreReplays.empty() && won_);
}

void GameRunner::closeRun() {
    updateStateHash();
    const Game* game = Game::sharedGame();
    PlayedRun r;
    r.file = replayFile_;
    r.level = stats_.level;
    r.mode = stats_.mode;
    r.outcome = stale_ ? "stale" : stats_.outcome;
    r.score = stats_.score;
    r.maxScore = stats_.maxScore;
    r.scoreMedal = stats_.scoreMedal;
    r.timeMedal = stats_.timeMedal;
    r.starsTaken = stats_.starsTaken;
    r.starsTotal = stats_.starsTotal;
    r.enemiesKilled = stats_.enemiesKilled;
    r.deaths = stats_.deaths;
    r.levelTime = stats_.levelTime;
    r.starsGained = game ? game->totalStars - starsAtStart_ : 0;
    r.enemiesGained = game ? game->totalEnemies - enemiesAtStart_ : 0;
    r.stateHash = stats_.stateHash;
    stats_.runs.push_back(std::move(r));
}

// A won level the recording left before the game went on: its progress goes on as after any win (the
// furthest level moves forward and the progress is saved). The next level itself is the next recording's
// to build, with that recording's seed: building it here as well would start it twice.
void GameRunner::moveOnAfterWin() {
    Game* game = Game::sharedGame();
    if (won_ && game && game->levelNumber == stats_.level) game->advancePastWonLevel();
}

bool GameRunner::startNextReplay() {
    closeRun();
    moveOnAfterWin();
    const std::string file = options_.moreReplays[nextReplay_++];
    Recording next;
    std::string error;
    if (!Recording::load(file, next, error)) return fail(error);
    if (std::string why = notPlayableInARow(file, next); !why.empty()) return fail(why);
    // One screen for the whole run: a recording made at another size would play another game.
    const int w = options_.width > 0 ? options_.width : kDesignWidth;
    const int h = options_.height > 0 ? options_.height : kDesignHeight;
    if (next.width > 0 && (next.width != w || next.height != h))
        return fail(file + " was made at " + std::to_string(next.width) + "x" + std::to_string(next.height) +
                    ", this run plays at " + std::to_string(w) + "x" + std::to_string(h) +
                    ": play it on its own");
    engine::log("shell: next recording %s (level %d)", file.c_str(), next.level);
    replay_ = std::move(next);
    replayFile_ = file;
    replaySource_ = std::make_unique<ReplaySource>(replay_);
    options_.level = replay_.level;
    options_.mode = replay_.mode;
    options_.seed = replay_.seed;
    // What a run follows starts afresh; the session (medals, tallies, lives) goes on.
    won_ = false;
    watched_ = nullptr;
    watchedLost_ = false;
    stale_ = false;
    stats_.deaths = 0;
    stats_.outcome = "running";
    Game* game = Game::sharedGame();
    game->exitLevel();
    game->gameMode = options_.mode == GameMode::Time ? 1 : 0;
    return startLevel();
}

void GameRunner::takeProgress() {
    const Game* game = Game::sharedGame();
    if (!game) return;
    ProgressFigures& p = stats_.progress;
    p = ProgressFigures{};
    p.currentLevel = game->currentLevel;
    p.totalStars = game->totalStars;
    p.totalEnemies = game->totalEnemies;
    for (int n = 1; n <= Game::kLevelCount; ++n) {
        p.scoreMedals.push_back(game->levelMedals[n - 1]);
        p.timeMedals.push_back(game->levelTimeMedals[n - 1]);
    }
    for (int v = 1; v <= 5; ++v) {
        p.volumeMedals.push_back(game->volumeMedals(v));
        p.volumeGoldMedals.push_back(game->volumeGoldMedals(v));
        p.volumeTimeGoldMedals.push_back(game->volumeTimeGoldMedals(v));
        p.medalsProgress.push_back(game->getMedalsProgress(v - 1));
        p.needMedalsToUnlock.push_back(game->needMedalsToUnlock(v - 1));
    }
    p.totalMedals = game->totalMedals();
    p.totalTimeScore = game->totalTimeScore();
    p.lastMedalVol = game->lastMedalVol();
    stats_.hasProgress = true;
}

void GameRunner::deliver(const InputEvent& e) {
    auto& d = engine::Stage::instance().getEventDispatcher();
    switch (e.kind) {
        // The back key goes to the scenes' own listeners; every other key is the controller's and goes
        // through the game's entry points, which steer a running level or move the menus' focus.
        case InputKind::KeyDown:
            if (demo_) demo_->keyPressed(e.code);
            if (e.code == engine::kKeyBack)
                d.dispatchKeyPressed(e.code);
            else
                HostCallbacks::keyPressed(e.code, true);
            break;
        case InputKind::KeyUp:
            if (demo_) demo_->keyReleased(e.code);
            if (e.code == engine::kKeyBack)
                d.dispatchKeyReleased(e.code);
            else
                HostCallbacks::keyReleased(e.code);
            break;
        case InputKind::TouchBegan:
            if (demo_) demo_->touchAt(e.x);
            d.dispatchTouchBegan(e.code, engine::Vec2(e.x, e.y));
            break;
        case InputKind::TouchMoved:
            if (demo_) demo_->touchAt(e.x);
            d.dispatchTouchMoved(e.code, engine::Vec2(e.x, e.y));
            break;
        case InputKind::TouchEnded:
            d.dispatchTouchEnded(e.code, engine::Vec2(e.x, e.y));
            break;
        case InputKind::TouchCancelled:
            d.dispatchTouchCancelled(e.code, engine::Vec2(e.x, e.y));
            break;
    }
}

void GameRunner::botInput(std::vector<InputEvent>& out) {
    if (!bot_) return;
    // Until the first scene is on stage (it goes on at the start of the first tick) nobody listens; a
    // press sent then would be lost and never repeated.
    if (!engine::Stage::instance().getRunningScene()) return;
    BotView view;
    view.frame = frameIndex_;
    if (demo_) view = demo_->view(frameIndex_);
    if (Level* level = currentLevel()) view = senseLevel(*level, frameIndex_);
    bot_->think(view, out);
}

bool GameRunner::frame(InputFrame in) {
    auto& stage = engine::Stage::instance();
    auto t0 = Clock::now();
    for (const auto& e : in.events)
        deliver(e);
    stats_.phase(Phase::Input).add(secondsSince(t0));
    if (!options_.record.empty()) recording_.append(in);

    auto t1 = Clock::now();
    stage.tick(in.dt);
    double tick = secondsSince(t1);
    double render = 0, finishGl = 0;
    if (renderer_ && renderer_->isReady()) {
        render = renderer_->getStats().frameTime;
        if (headlessContext_) {
            // Off screen nothing waits for the rasteriser, which would queue frame after frame and bill the
            // whole run to the exit; waiting here keeps memory flat and puts each frame's cost in its frame.
            auto t2 = Clock::now();
            glFinish();
            finishGl = secondsSince(t2);
        }
        stats_.phase(Phase::Rendering).add(render + finishGl);
    }
    // Box2D times its own step; the rest of the update is the objects' (and the scene's) work.
    double physicsTime = 0;
    Level* level = currentLevel();
    if (level && level->world && level->frameCount() != levelFrames_) {
        levelFrames_ = level->frameCount();
        physicsTime = static_cast<double>(level->world->get().GetProfile().step) / 1000.0;
        stats_.phase(Phase::Physics).add(physicsTime);
    }
    stats_.phase(Phase::Objects).add(std::max(0.0, tick - render - physicsTime));
    observeLevel();
    ++frameIndex_;
    stats_.frames = frameIndex_;

    if (options_.screenshotEvery > 0 && frameIndex_ % options_.screenshotEvery == 0 && renderer_) {
        char name[64];
        std::snprintf(name, sizeof name, "/frame_%06ld.png", frameIndex_);
        std::string path = options_.screenshotDir + name;
        if (!renderer_->screenshot(path)) return fail("cannot write the screenshot " + path);
    }
    // The last frame is read back before a window swaps it away.
    if (!options_.screenshot.empty() && !wantMoreFrames()) takeScreenshot();
    return !stage.isEnded();
}

bool GameRunner::takeScreenshot() {
    if (screenshotTaken_) return screenshotOk_;
    screenshotTaken_ = true;
    screenshotOk_ = renderer_ && renderer_->screenshot(options_.screenshot);
    if (screenshotOk_) std::printf("tumbo: screenshot written to %s\n", options_.screenshot.c_str());
    return screenshotOk_;
}

int GameRunner::runHeadless() {
    auto& stage = engine::Stage::instance();
    const int width = options_.width > 0 ? options_.width : kDesignWidth;
    const int height = options_.height > 0 ? options_.height : kDesignHeight;
    stage.setFrameSize(engine::Size(float(width), float(height)));
    stage.setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::NoBorder);
    stage.setDPI(DesktopPlatform::kDesktopDpi);

    // The driver starts on a thread of its own while the game starts and builds its first scene, which
    // needs no GL: textures keep their pixels until their first draw.
    std::future<std::unique_ptr<engine::EglHeadlessContext>> pendingContext;
    if (options_.noDraw)
        engine::log("headless: --no-draw: no GL, no pictures; physics, objects and sound bookkeeping only");
    else
        pendingContext = engine::EglHeadlessContext::createInBackground(width, height);
    if (!startScene()) return 1;

    if (pendingContext.valid()) {
        std::unique_ptr<engine::EglHeadlessContext> ctx = pendingContext.get();
        const std::string why = !ctx                  ? std::string("no EGL")
                                : !ctx->isValid()     ? ctx->getError()
                                : !ctx->makeCurrent() ? std::string("its context cannot be made current here")
                                                      : std::string();
        if (why.empty()) {
            renderer_ = std::make_unique<engine::Renderer>();
            if (renderer_->init(ctx.get())) {
                renderer_->setViewport(0, 0, width, height);
                stage.setRenderer(renderer_.get());
                engine::log("headless: drawing off screen with %s", ctx->rendererName().c_str());
            } else {
                renderer_.reset();
            }
            headlessContext_ = std::move(ctx);
        } else {
            if (!options_.screenshot.empty() || options_.screenshotEvery > 0)
                return fail("cannot draw headless (" + why + "), so no screenshot can be taken"), 1;
            engine::log("headless: no GL (%s); running without drawing", why.c_str());
        }
    }
    // The launch sets the design size from the frame size (1024 wide, the height by the aspect ratio).
    if (renderer_) renderer_->setDesignSize(stage.getWinSize());

    while (wantMoreFrames()) {
        if (replayOver() && !startNextReplay()) break;
        InputFrame in;
        if (replaySource_) {
            in = replaySource_->next();
        } else {
            in.dt = options_.dt;
            botInput(in.events);
        }
        if (!frame(std::move(in))) break;
    }
    return finish() ? 0 : 1;
}

int GameRunner::runWindow() {
    auto& stage = engine::Stage::instance();
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    window_ = SdlGLContext::create("Tumbo", kDesignWidth, kDesignHeight);
    if (!window_->isValid()) return fail(window_->getError()), 1;
    window_->makeCurrent();
    if (auto* p = dynamic_cast<DesktopPlatform*>(&engine::platform())) p->setDPI(window_->displayDpi());

    renderer_ = std::make_unique<engine::Renderer>();
    if (!renderer_->init(window_.get())) return fail("the window's OpenGL ES 2 context cannot draw"), 1;

    WindowGeometry geometry;
    auto layout = [&] {
        window_->getWindowSize(geometry.windowWidth, geometry.windowHeight);
        geometry.drawableWidth = window_->getWidth();
        geometry.drawableHeight = window_->getHeight();
        geometry.viewport = fitViewport(geometry.drawableWidth, geometry.drawableHeight, stage.getWinSize());
        renderer_->setViewport(geometry.viewport.x, geometry.viewport.y, geometry.viewport.width,
                               geometry.viewport.height);
    };
    // The design size follows the window's first shape (1024 wide), then stays; resizing letterboxes.
    int w = window_->getWidth(), h = window_->getHeight();
    if (w <= 0 || h <= 0) w = kDesignWidth, h = kDesignHeight;
    stage.setFrameSize(engine::Size(static_cast<float>(w), static_cast<float>(h)));
    stage.setDPI(engine::platform().getDPI());
    // The launch sets the design size from the frame size.
    if (!startScene()) return 1;
    renderer_->setDesignSize(stage.getWinSize());
    stage.setRenderer(renderer_.get());
    layout();

    SdlInput input;
    input.openControllers();
    FramePacer pacer;
    auto last = Clock::now();
    bool quit = false;
    std::vector<InputEvent> pending;
    while (!quit && wantMoreFrames()) {
        auto frameStart = Clock::now();
        std::vector<InputEvent> events;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (input.handle(e, geometry, events)) {
                case ShellCommand::Quit:
                    // As the host's exit callback: the stage ends and the loop stops.
                    HostCallbacks::exitApp();
                    quit = true;
                    break;
                case ShellCommand::ToggleFullscreen:
                    window_->toggleFullscreen();
                    layout();
                    break;
                case ShellCommand::Resized:
                    layout();
                    break;
                case ShellCommand::Background:
                    if (!background_) {
                        background_ = true;
                        app_->applicationDidEnterBackground();
                    }
                    break;
                case ShellCommand::Foreground:
                    if (background_) {
                        background_ = false;
                        app_->applicationWillEnterForeground();
                    }
                    break;
                case ShellCommand::None:
                    break;
            }
        }
        if (quit) break;
        // Events wait for the next frame that runs (the releases of a focus loss reach the game when it
        // comes back, in order).
        pending.insert(pending.end(), events.begin(), events.end());
        if (!stage.isAnimating()) {
            SDL_WaitEventTimeout(nullptr, 100);
            last = Clock::now();
            continue;
        }
        InputFrame in;
        double real = std::chrono::duration<double>(frameStart - last).count();
        last = frameStart;
        if (replayOver() && !startNextReplay()) break;
        if (replaySource_) {
            // A replay plays its own inputs and frame times; the window only shows it.
            in = replaySource_->next();
            pending.clear();
        } else {
            // A stall (a dragged window, a breakpoint) is one long frame, not a leap through the level.
            in.dt = static_cast<float>(std::min(real, 0.25));
            in.events = std::move(pending);
            pending.clear();
            botInput(in.events);
        }
        if (!frame(std::move(in))) break;
        window_->swap();
        std::this_thread::sleep_for(
            pacer.waitAfterFrame(frameStart, Clock::now(), stage.getAnimationInterval()));
    }
    input.closeControllers();
    return finish() ? 0 : 1;
}

void GameRunner::updateStateHash() {
    stats_.bodies = 0;
    Level* level = currentLevel();
    if (level && level->world) {
        // Every body in the world's own order (the same for the same run): where it is, how it is turned and
        // how it moves, bit for bit.
        StateHash h;
        for (const b2Body* b = level->world->get().GetBodyList(); b; b = b->GetNext()) {
            h.addFloat(b->GetPosition().x);
            h.addFloat(b->GetPosition().y);
            h.addFloat(b->GetAngle());
            h.addFloat(b->GetLinearVelocity().x);
            h.addFloat(b->GetLinearVelocity().y);
            h.addFloat(b->GetAngularVelocity());
            ++stats_.bodies;
        }
        stats_.stateHash = h.hex();
        stats_.stateHashOf = "physics";
        // Once won, the figures are the ones of that moment (the game goes on to the next level).
        observeLevel();
        return;
    }
    auto* scene = engine::Stage::instance().getRunningScene();
    if (!scene) return;
    // No physics runs: the scene graph's state stands in, and the JSON says so.
    StateHash h;
    hashNode(scene, h);
    stats_.stateHash = h.hex();
    stats_.stateHashOf = "scene-graph";
}

bool GameRunner::finish() {
    bool ok = !failed_;
    updateStateHash();
    if (!options_.moreReplays.empty()) {
        if (levelRun_) {
            closeRun();
            moveOnAfterWin();
        }
        // The run ends as the app would close: the progress is saved whole.
        if (Game* game = Game::sharedGame(); game && levelRun_ && !game->saveToLocal())
            ok = fail("the progress could not be saved at the end of the run");
        takeProgress();
        if (anyStale_) stats_.outcome = "stale";
    }
    const engine::Size design = engine::Stage::instance().getWinSize();
    stats_.designWidth = static_cast<int>(std::lround(design.width));
    stats_.designHeight = static_cast<int>(std::lround(design.height));
    if (stale_) {
        // What a stale recording did is no verdict on the level: neither a win nor a loss.
        stats_.playedOutcome = stats_.outcome;
        stats_.outcome = "stale";
    }
    // A run closed before its last frame still leaves its picture.
    if (!options_.screenshot.empty() && !takeScreenshot())
        ok = fail("cannot write the screenshot " + options_.screenshot);
    std::string error;
    if (!options_.record.empty()) {
        if (recording_.save(options_.record, error))
            std::printf("tumbo: recording of %ld frames written to %s\n", recording_.frameCount,
                        options_.record.c_str());
        else
            ok = fail(error);
    }
    if (!options_.stats.empty()) {
        if (!stats_.writeJson(options_.stats, error)) ok = fail(error);
    }
    engine::log("shell: %ld frames run (%s)", stats_.frames, stats_.scene.c_str());
    return ok;
}

int GameRunner::retime() {
    Recording r;
    std::string error;
    if (!Recording::load(options_.retime, r, error)) return fail(error), 1;
    shiftRecording(r, options_.retimeFrom, options_.retimeBy);
    // Stamped with the level file as it is now: the author re-timed it for this version.
    std::string assets = options_.assetsDir.empty() ? std::string(TUMBO_BUILD_ASSET_DIR) : options_.assetsDir;
    engine::Assets::instance().setResourceRoot(assets);
    engine::Assets::instance().setSearchPaths({"Physics"});
    const std::string hash = currentLevelHash(r.level, r.levelFile);
    if (hash.empty())
        return fail("retime: cannot read the level of " + options_.retime + " to stamp its hash"), 1;
    r.levelHash = hash;
    if (!r.save(options_.retime, error)) return fail(error), 1;
    std::printf("tumbo: %s re-timed: events from frame %ld moved by %ld; %ld frames; level hash %s\n",
                options_.retime.c_str(), options_.retimeFrom, options_.retimeBy, r.frameCount, hash.c_str());
    return 0;
}

int GameRunner::run() {
    if (!options_.retime.empty()) return retime();
    if (!options_.headless && !hasDisplay()) {
        engine::log("shell: no display; running headless");
        options_.headless = true;
    }
    if (!options_.headless) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
            engine::log("shell: no video (%s); running headless", SDL_GetError());
            options_.headless = true;
        } else {
            sdlVideo_ = true;
        }
    }
    if (!prepare()) return 1;
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    if (options_.headless && options_.frames < 0 && options_.replay.empty())
        engine::log("shell: headless without --frames: runs until the game ends (Ctrl+C stops it cleanly)");
    int rc = options_.headless ? runHeadless() : runWindow();
    if (rc == 0 && (stale_ || anyStale_)) rc = kExitStale;
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (interrupted) engine::log("shell: interrupted after %ld frames", stats_.frames);
    return rc;
}

}  // namespace shell
