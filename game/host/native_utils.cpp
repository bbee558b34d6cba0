/*
 * Forwards the game's requests for outside services to functions kept by name in one process-wide
 * table. Each request method here ends in callHost, directly or through askHost, which looks the
 * name up and runs what it finds. The achievement calls first turn a number into an id and ask
 * about sign-in, and drop the request when either fails. Methods must be registered before the
 * requests that need them, since a request that finds none is not kept for later.
 */
#include "game/host/native_utils.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/log.h"
#include "game/app/game.h"

namespace {

// Built on first use, so a registration made during another file's static initialization still
// finds a constructed table.
std::map<std::string, HostMethod>& registry() {
    static std::map<std::string, HostMethod> r;
    return r;
}

// Names callHost has already logged as missing. Registering a name takes it out, so if that method
// is later removed its absence is logged again.
std::set<std::string>& reportedMissing() {
    static std::set<std::string> s;
    return s;
}

}  // namespace

void NativeUtils::registerHostMethod(const std::string& name, HostMethod method) {
    // An empty function counts as removal. The table therefore holds only callable entries, and
    // callHost can run what it finds without testing it.
    if (!method) {
        unregisterHostMethod(name);
        return;
    }
    registry()[name] = std::move(method);
    reportedMissing().erase(name);
}

void NativeUtils::unregisterHostMethod(const std::string& name) {
    registry().erase(name);
}

bool NativeUtils::hasHostMethod(const std::string& name) {
    return registry().count(name) > 0;
}

void NativeUtils::clearHostMethods() {
    registry().clear();
    reportedMissing().clear();
}

int64_t NativeUtils::callHost(const std::string& name, const HostRequest& request) {
    auto it = registry().find(name);
    if (it == registry().end()) {
        // insert gives true in second only for a new name, so a query repeated every frame logs
        // one line.
        if (reportedMissing().insert(name).second)
            engine::log("NativeUtils: host has no \"%s\"", name.c_str());
        return 0;
    }
    // Copy: a host method may register or unregister methods while it runs.
    HostMethod method = it->second;
    return method(request);
}

const char* NativeUtils::achievementId(int n) {
    // Achievement numbers start at 1 and the array at 0, so number 1 reads achievementIds[0]. The
    // range is tested before the game object is touched, and callers must test for null.
    if (n < 1 || n > Game::kAchievementCount) return nullptr;
    return Game::sharedGame()->achievementIds[n - 1];
}

bool NativeUtils::isAvailable() {
    return askHost("Tumbo.isGoogleServicesAvailable");
}

bool NativeUtils::isSignedIn() {
    return askHost("NativeUtils.isSignedIn");
}

void NativeUtils::signIn() {
    callHost("NativeUtils.gameServicesSignIn");
}

void NativeUtils::submitScore(const std::string& leaderboardId, int64_t score) {
    // Sign-in is asked anew for each request. A host that never registered that method answers 0,
    // which counts as signed out.
    if (!isSignedIn()) return;
    callHost("NativeUtils.submitScore", {leaderboardId, score});
}

void NativeUtils::loadAchievements() {
    callHost("NativeUtils.loadAchievements");
}

void NativeUtils::unlockAchievement(int n) {
    const char* id = achievementId(n);
    // The id is tested first, so a bad number causes no host call and a null never reaches the
    // string in the request.
    if (!id || !isSignedIn()) return;
    callHost("NativeUtils.unlockAchievement", {id, 0});
}

bool NativeUtils::isAchievementUnlocked(int n) {
    const char* id = achievementId(n);
    // False also covers a bad number and a signed-out player, so it does not prove the achievement
    // is still locked.
    if (!id || !isSignedIn()) return false;
    return askHost("NativeUtils.isAchievementUnlocked", {id, 0});
}

void NativeUtils::incrementAchievement(int n, int k) {
    const char* id = achievementId(n);
    // Only zero is dropped here; a negative k is passed on. For n 3 and k 5 the host gets
    // achievementIds[2] and the number 5.
    if (!id || k == 0 || !isSignedIn()) return;
    callHost("NativeUtils.incrementAchievement", {id, k});
}

void NativeUtils::setAchievementSteps(int n, int k) {
    const char* id = achievementId(n);
    if (!id || k == 0 || !isSignedIn()) return;
    callHost("NativeUtils.setAchievementSteps", {id, k});
}

void NativeUtils::showAchievements() {
    callHost("NativeUtils.showAchievements");
}

void NativeUtils::showLeaderboard(const std::string& leaderboardId) {
    callHost("NativeUtils.showLeaderboard", {leaderboardId, 0});
}

void NativeUtils::saveToCloud() {
    callHost("Tumbo.saveToCloudStatic");
}

void NativeUtils::loadFromCloud() {
    callHost("Tumbo.loadFromCloudStatic");
}

void NativeUtils::rateApp() {
    callHost("NativeUtils.rateApp");
}

bool NativeUtils::isTV() {
    return askHost("NativeUtils.isTV");
}

bool NativeUtils::isTab4() {
    return askHost("Tumbo.isTab4");
}

bool NativeUtils::isOldAndroidVersion() {
    return askHost("NativeUtils.isOldAndroidVersion");
}

void NativeUtils::analyticsSendPlayerAge() {
    callHost("Tumbo.analyticsSendPlayerAge");
}

void NativeUtils::playNewEpisodeVideo(int volume) {
    // Volume 1 is refused along with numbers past the last volume.
    if (volume < 2 || volume > Game::kVolumeCount) {
        engine::log("NativeUtils: no episode video for volume %d", volume);
        return;
    }
    callHost("Tumbo.playNewEpisodeVideo", {"", volume});
}

void NativeUtils::playVideo(const std::string& name) {
    if (name != "intro.mp4" && name != "ending.mp4") {
        engine::log("NativeUtils: not a story video: \"%s\"", name.c_str());
        return;
    }
    callHost("Tumbo.playVideo", {name, 0});
}

const std::vector<std::string>& NativeUtils::knownLinkKeys() {
    static const std::vector<std::string> keys = {"More_games", "Merch_store", "Quellary_twetter",
                                                  "Quellary_facebook", "Quellary_policy"};
    return keys;
}

void NativeUtils::openURL(const std::string& linkKey) {
    const auto& keys = knownLinkKeys();
    // The match is exact, so a key in different letter case is refused too.
    if (std::find(keys.begin(), keys.end(), linkKey) == keys.end()) {
        engine::log("NativeUtils: unknown link key \"%s\" not opened", linkKey.c_str());
        return;
    }
    callHost("Tumbo.openURL", {linkKey, 0});
}
