#include "game/host/host_callbacks.h"

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/stage.h"
#include "game/app/game.h"

namespace {
Game& game() {
    return *Game::sharedGame();
}
constexpr int kStoryVideoScene = 5;
bool isMenuScene(int code) {
    return code == 1 || code == 2 || code == 3 || code == 6 || code == 7 || code == 8;
}
}  // namespace

void HostCallbacks::pause() {
    // The video view pauses the app around itself; the game has nothing running then.
    if (game().sceneCode == kStoryVideoScene) return;
    // The session's pause also switches a level's HUD to its paused buttons.
    game().pause();
}

void HostCallbacks::unPause() {
    if (game().sceneCode == kStoryVideoScene) return;
    // Starts the level music again if none plays and switches the HUD back to running.
    game().resume();
}

void HostCallbacks::loadGameInfo() {
    game().loadFromLocal();
}

void HostCallbacks::onGoogleSignChanged() {
    const int code = game().sceneCode;
    // Narrower than isMenuScene: codes 2 and 7 are not rebuilt.
    if (code == 1 || code == 3 || code == 6 || code == 8) game().updateScene(code, 0.5f);
}

bool HostCallbacks::isCloud() {
    return game().isCloud();
}

void HostCallbacks::turnCloudOff() {
    // Changes both the running session and the stored setting, so the choice also holds after a
    // restart.
    game().iCloud = false;
    engine::SettingsStore::instance().setBoolForKey("iCloud", false);
}

void HostCallbacks::saveCurrentLevelToLocal(int level) {
    game().mergeCurrentLevel(level);
}

void HostCallbacks::saveLevelMedalToLocal(int level, int medal) {
    game().mergeLevelMedal(level, medal);
}

void HostCallbacks::saveTimeLevelMedalToLocal(int level, int medal) {
    game().mergeTimeLevelMedal(level, medal);
}

int HostCallbacks::totalMedals() {
    return game().totalMedals();
}

void HostCallbacks::refillLifes() {
    game().refillLifes();
}

void HostCallbacks::checkProgressAchievements() {
    game().checkProgressAchievements(true);
}

bool HostCallbacks::launchAdAllowed() {
    // A player still on level 1 gets no launch ad, even in a menu.
    bool allowed = isMenuScene(game().sceneCode) && game().currentLevel > 1;
    engine::log("launchAdAllowed = %d %d", game().sceneCode, allowed ? 1 : 0);
    return allowed;
}

void HostCallbacks::resetAfterLevelAdsCount() {
    engine::log("resetAfterLevelAdsCount!");
}

int HostCallbacks::playerAge() {
    // 18 is the answer while no age is stored.
    return engine::SettingsStore::instance().getIntegerForKey("Tumbo_player_age", 18);
}

void HostCallbacks::exitApp() {
    engine::audio().end();
    engine::Stage::instance().end();
}

void HostCallbacks::updateMyBalls() {
    game().updateMyBalls();
}

void HostCallbacks::keyPressed(int code, bool navigate) {
    game().keyPressed(code, navigate);
}

void HostCallbacks::keyReleased(int code) {
    game().keyReleased(code);
}

int HostCallbacks::videoEpisode() {
    return game().videoNumber;
}

bool HostCallbacks::isMusic() {
    // Tells whether the music volume is above zero, not whether a track is playing.
    return engine::audio().getBackgroundMusicVolume() > 0.0f;
}

void HostCallbacks::onOver() {
    engine::log("CPP Function called");
}
