// Achievements as the game reports them to the game service, and the ball skins some of them earn.

#include <cstdio>

#include "engine/log.h"
#include "engine/settings_store.h"
#include "game/app/codes.h"
#include "game/app/game.h"
#include "game/host/native_utils.h"
#include "game/level/level.h"
#include "game/ui/in_game_menu.h"

namespace {

// The settings key that marks one achievement as earned on one level: achievement 39 on level 7
// gives "ach_39_07". Two digits is a minimum width, so a level number above 99 lengthens the key
// and is not cut.
std::string achKey(int n, int levelNum) {
    char buf[32];
    snprintf(buf, sizeof buf, "ach_%02d_%02d", n, levelNum);
    return buf;
}

// Null means that the achievement earns no ball, and giveBallForAchievement leaves early on it.
// updateMyBalls uses the result unchecked, so its list may hold only numbers that have a case
// here.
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

// The achievements giveAchievement accepts while gameMode is 1 even when the call does not come
// from the progress check.
bool isTimeAchievement(int n) {
    return (n >= 56 && n <= 59) || n == 71;
}

// The rating keys carry the version the prompt was introduced with.
std::string rateKey(const char* format) {
    // Every format passed in must take an int and then a string: "tmb_%d_rated_%s" becomes
    // "tmb_0_rated_1.3". Changing either value makes new keys, and the stored rating, count and
    // time would no longer be found.
    char buf[48];
    snprintf(buf, sizeof buf, format, 0, "1.3");
    return buf;
}

}  // namespace

// Returns false only when one of the three guards stops the call; true does not mean that
// something was unlocked. With fromCheck set, no banner, label or sound is shown or played.
bool Game::giveAchievement(int n, bool fromCheck) {
    if (n < 1 || n > kAchievementCount) return false;
    if (gameMode == 1 && !isTimeAchievement(n) && !fromCheck) return false;
    // Leaving before the switch also keeps the per-level marks unset, so something earned while
    // signed out can still be counted on that level later.
    if (!NativeUtils::isSignedIn()) return false;
    switch (n) {
        case 9: {
            // One step for each of the entries 14, 29 and 44 that is above zero. With 14 and 44
            // set but not 29, c is 1 and two steps are sent; the ball needs all three.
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
                // The mark goes with the increment: without it, each replay of the level would add
                // another step.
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
            // Volume from achievement number: 14, 15 and 16 give 1, 2 and 3, while 60 and 72 give
            // 4 and 5 and earn no ball.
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
            // 56 to 59 give volumes 1 to 4, and 71 gives volume 5.
            NativeUtils::setAchievementSteps(n, volumeTimeGoldMedals(n == 71 ? 5 : n - 55));
            break;
        case 50:
        case 51:
        case 52:
            // The whole total is passed, not a difference, so a report skipped while signed out is
            // covered by the next one.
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
    // During a check the service must already report the achievement as unlocked; outside one, the
    // caller has just met the condition.
    if (fromCheck && !isAchievement(n)) return;
    auto& store = engine::SettingsStore::instance();
    // The stored key doubles as the record that the ball was given, so the sound and label come
    // once.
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
    if (sceneCode != scene::kLevel || !level || !level->menu) return;
    engine::log("achievement banner %d", n);
    level->menu->showAchievement(n);
}

void Game::showLabel(const std::string& key) {
    if (sceneCode != scene::kLevel || !level || !level->menu) return;
    engine::log("label banner %s", key.c_str());
    level->menu->showLabel(key);
}

void Game::addDefeatedEnemy() {
    ++totalEnemies;
    // At 40 enemies the first two are reported, at 60 all three.
    if (totalEnemies % 10 == 0) giveAchievement(50, false);
    if (totalEnemies % 20 == 0) giveAchievement(51, false);
    if (totalEnemies % 30 == 0) giveAchievement(52, false);
}

void Game::addCollectedStar() {
    ++totalStars;
    if (totalStars % 25 == 0) giveAchievement(53, false);
    if (totalStars % 50 == 0) giveAchievement(54, false);
    if (totalStars % 75 == 0) giveAchievement(55, false);
}

bool Game::isRated() const {
    return engine::SettingsStore::instance().getBoolForKey(rateKey("tmb_%d_rated_%s"), false);
}

void Game::markRated() {
    auto& store = engine::SettingsStore::instance();
    store.setBoolForKey("tmbgold", true);
    store.setBoolForKey(rateKey("tmb_%d_rated_%s"), true);
}

void Game::rateApp() {
    markRated();
    NativeUtils::rateApp();
}

void Game::rateEventHappend() {
    auto& store = engine::SettingsStore::instance();
    const std::string eventsKey = rateKey("tmb_%d_rate_events_%s");
    const std::string timeKey = rateKey("tmb_%d_rate_time_%s");
    const int64_t now = getCurrentTime();
    int events = store.getIntegerForKey(eventsKey, 0) + 1;
    const bool firstRun = !store.hasKey(timeKey);
    const int64_t prev = firstRun ? now : store.getIntegerForKey(timeKey, 0);
    engine::log("eventsNum = %d, prevTime = %ld, curTime = %ld, delta time = %ld", events,
                static_cast<long>(prev), static_cast<long>(now), static_cast<long>(now - prev));
    // 72 hours less a second: the prompt comes on the first start once three days have passed.
    if (!isRated() && sceneCode != scene::kLevel && (now - prev > 259199 || events > 4)) {
        showAlert(dialog::kRating);
        store.setIntegerForKey(timeKey, static_cast<int>(now));
        events = 0;
    }
    store.setIntegerForKey(eventsKey, events);
    if (firstRun) store.setIntegerForKey(timeKey, static_cast<int>(now));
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
    // Keys are only ever set here, so a ball already given stays even if the service does not
    // report its achievement.
    for (int n : {9, 14, 15, 16, 13})
        if (isAchievement(n)) store.setBoolForKey(ballKeyFor(n), true);
    refreshSkinsScene();
}
