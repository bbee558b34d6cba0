// Achievements as the game reports them to the game service, and the ball skins some of them earn.

#include <cstdio>

#include "engine/log.h"
#include "engine/settings_store.h"
#include "game/app/game.h"
#include "game/host/native_utils.h"

namespace {

std::string achKey(int n, int levelNum) {
    char buf[32];
    snprintf(buf, sizeof buf, "ach_%02d_%02d", n, levelNum);
    return buf;
}

const char* ballKeyFor(int n) {
    switch (n) {
        case 9:
            return "tmbblack";
        case 13:
            return "tmbcover";
        case 14:
            return "tmbbasket";
        case 15:
            return "tmbfoot";
        case 16:
            return "tmbberry";
        default:
            return nullptr;
    }
}

bool isTimeAchievement(int n) {
    return (n >= 56 && n <= 59) || n == 71;
}

}  // namespace

bool Game::giveAchievement(int n, bool fromCheck) {
    if (n < 1 || n > kAchievementCount) return false;
    if (gameMode == 1 && !isTimeAchievement(n) && !fromCheck) return false;
    if (!NativeUtils::isSignedIn()) return false;
    switch (n) {
        case 9: {
            int c = (levelMedals[14] > 0) + (levelMedals[29] > 0);
            if (levelMedals[44] > 0) {
                NativeUtils::setAchievementSteps(9, c + 1);
                if (c + 1 == 3) giveBallForAchievement(9, fromCheck);
            } else {
                NativeUtils::setAchievementSteps(9, c);
            }
            break;
        }
        case 39:
        case 40:
        case 41:
        case 43:
        case 44:
        case 46:
        case 48:
        case 49:
            // Counted once per level; the banner shows each time it is earned.
            if (getAchForLev(n, levelNumber) == 0) {
                setAchForLev(n, levelNumber);
                NativeUtils::incrementAchievement(n, 1);
            }
            if (!fromCheck) showAchievement(n);
            break;
        case 70:
            if (levelMedals[59] > 0) NativeUtils::unlockAchievement(70);
            break;
        case 14:
        case 15:
        case 16:
        case 60:
        case 72: {
            const int v = n == 60 ? 4 : (n == 72 ? 5 : n - 13);
            const int golds = volumeGoldMedals(v);
            NativeUtils::setAchievementSteps(n, golds);
            if (n <= 16 && golds == kLevelsPerVolume) giveBallForAchievement(n, fromCheck);
            break;
        }
        case 56:
        case 57:
        case 58:
        case 59:
        case 71:
            NativeUtils::setAchievementSteps(n, volumeTimeGoldMedals(n == 71 ? 5 : n - 55));
            break;
        case 50:
        case 51:
        case 52:
            NativeUtils::setAchievementSteps(n, totalEnemies);
            break;
        case 53:
        case 54:
        case 55:
            NativeUtils::setAchievementSteps(n, totalStars);
            break;
        default:
            NativeUtils::unlockAchievement(n);
            if (n == 13) giveBallForAchievement(13, fromCheck);
            break;
    }
    return true;
}

bool Game::isAchievement(int n) const {
    if (n < 1 || n > kAchievementCount) return false;
    return NativeUtils::isAchievementUnlocked(n);
}

void Game::giveBallForAchievement(int n, bool fromCheck) {
    const char* key = ballKeyFor(n);
    if (!key) return;
    if (fromCheck && !isAchievement(n)) return;
    auto& store = engine::SettingsStore::instance();
    if (store.getBoolForKey(key, false)) return;
    store.setBoolForKey(key, true);
    if (!fromCheck) {
        playEffect("get_achievement");
        showLabel("NEW_BALL_LABEL");
    }
}

void Game::setAchForLev(int n, int levelNum) {
    engine::SettingsStore::instance().setIntegerForKey(achKey(n, levelNum), 1);
}

int Game::getAchForLev(int n, int levelNum) const {
    return engine::SettingsStore::instance().getIntegerForKey(achKey(n, levelNum), 0);
}

void Game::showAchievement(int n) {
    if (sceneCode != 4) return;
    engine::log("achievement banner %d", n);
}

void Game::showLabel(const std::string& key) {
    if (sceneCode != 4) return;
    engine::log("label banner %s", key.c_str());
}

void Game::checkProgressAchievements(bool refresh) {
    engine::log("WE CHECK PROGRESS ACHIEVEMENTS!");
    if (NativeUtils::isSignedIn()) {
        for (int n : {9, 70, 14, 15, 16, 60, 72, 56, 57, 58, 59, 71})
            giveAchievement(n, true);
        NativeUtils::submitScore(kTimeLeaderboardId, totalTimeScore());
        NativeUtils::loadAchievements();
    }
    if (refresh) refreshSkinsScene();
}

void Game::updateMyBalls() {
    engine::log("WE UPDATE YOUR BALLS! ))");
    auto& store = engine::SettingsStore::instance();
    for (int n : {9, 14, 15, 16, 13})
        if (isAchievement(n)) store.setBoolForKey(ballKeyFor(n), true);
    refreshSkinsScene();
}
