#include "game/app/game.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scheduler.h"
#include "engine/settings_store.h"
#include "engine/stage.h"
#include "game/app/codes.h"
#include "game/host/localized_string.h"
#include "game/host/native_utils.h"
#include "game/level/level.h"
#include "game/level/level_hud.h"

namespace {

engine::Ptr<Game>& sessionSlot() {
    static engine::Ptr<Game> g;
    return g;
}

// An empty function here means the wall clock; getCurrentTime tests for that on each call.
std::function<int64_t()>& timeSource() {
    static std::function<int64_t()> f;
    return f;
}

engine::SettingsStore& store() {
    return engine::SettingsStore::instance();
}

// Target time of each level in seconds, volume by volume.
constexpr float kTimeLimits[Game::kLevelCount] = {
    14.7f, 14.1f, 22.0f, 31.1f, 18.8f, 30.5f, 18.0f,  33.3f,
    26.1f, 22.3f, 19.5f, 23.0f, 21.0f, 23.1f, 62.3f,  //
    16.6f, 18.0f, 31.6f, 28.0f, 33.9f, 24.8f, 30.6f,  36.0f,
    20.6f, 30.0f, 25.6f, 23.1f, 26.0f, 35.0f, 117.0f,  //
    12.6f, 13.4f, 13.0f, 12.5f, 17.3f, 14.0f, 16.2f,  25.0f,
    14.4f, 16.1f, 22.8f, 19.1f, 23.5f, 19.0f, 73.5f,  //
    15.5f, 21.7f, 27.9f, 27.1f, 4.0f,  26.5f, 27.6f,  41.1f,
    28.2f, 22.9f, 22.2f, 13.8f, 30.0f, 34.3f, 75.7f,  //
    17.8f, 19.8f, 43.8f, 32.9f, 35.3f, 12.3f, 23.2f,  44.1f,
    35.2f, 11.6f, 24.3f, 33.0f, 32.6f, 29.9f, 63.1f,
};

// Game-service identifiers of the 80 achievements, as registered with the service.
const std::array<std::string, Game::kAchievementCount>& achievementIdTable() {
    // The strings are static because each Game keeps bare c_str() pointers into them in
    // achievementIds. Index 0 holds "tumbo_achievement_01" and index 79 "tumbo_achievement_80".
    static const std::array<std::string, Game::kAchievementCount> ids = [] {
        std::array<std::string, Game::kAchievementCount> a;
        char buf[32];
        for (int i = 0; i < Game::kAchievementCount; ++i) {
            snprintf(buf, sizeof buf, "tumbo_achievement_%02d", i + 1);
            a[i] = buf;
        }
        return a;
    }();
    return ids;
}

// fmt must hold exactly one int conversion: "level_%02d" with 7 gives "level_07". Loading, saving
// and merging all build their keys here, so a changed format would lose sight of medals already
// stored.
std::string levelKey(const char* fmt, int n) {
    char buf[32];
    snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

// Stored values are checked as they are read: a value that does not parse or is out of range reads as
// its default and is logged, and `bad` tells the caller to write a clean value back.
bool parseIntStrict(const std::string& s, long long& out) {
    if (s.empty()) return false;
    // strtoll reports overflow only through errno and does not clear it on success, so an older
    // error would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    // The end check refuses trailing text such as "12abc"; out stays untouched on failure.
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

// A missing key is normal and gives def without setting bad. bad is only ever set here, not
// cleared, so a caller can pass one flag through many reads and test it once at the end. lo and hi
// must fit an int, because the result is narrowed after the range check.
int readInt(const std::string& key, int def, long long lo, long long hi, bool& bad) {
    if (!store().hasKey(key)) return def;
    std::string raw = store().getStringForKey(key);
    long long v;
    if (!parseIntStrict(raw, v) || v < lo || v > hi) {
        engine::log("Stored \"%s\" = \"%s\" is not valid (%lld..%lld); using %d", key.c_str(), raw.c_str(),
                    lo, hi, def);
        bad = true;
        return def;
    }
    return static_cast<int>(v);
}

bool readBool(const std::string& key, bool def, bool& bad) {
    if (!store().hasKey(key)) return def;
    std::string raw = store().getStringForKey(key);
    if (raw == "true" || raw == "1") return true;
    if (raw == "false" || raw == "0") return false;
    engine::log("Stored \"%s\" = \"%s\" is not a yes/no; using %d", key.c_str(), raw.c_str(), def ? 1 : 0);
    bad = true;
    return def;
}

float readVolume(const std::string& key, bool& bad) {
    if (!store().hasKey(key)) return 1.0f;
    std::string raw = store().getStringForKey(key);
    char* end = nullptr;
    // An empty string leaves end null, so raw.empty() is tested first below, before end is
    // dereferenced.
    float v = raw.empty() ? NAN : std::strtof(raw.c_str(), &end);
    // The range test is written as a negation so that NaN, which fails every comparison, is
    // refused too.
    if (raw.empty() || *end != '\0' || !(v >= 0.0f && v <= 1.0f)) {
        engine::log("Stored \"%s\" = \"%s\" is not a volume 0..1; using 1.0", key.c_str(), raw.c_str());
        bad = true;
        return 1.0f;
    }
    return v;
}

// The stored period start keeps only the low 32 bits; put back the high ones nearest to now.
int64_t widenStoredTime(int stored, int64_t now) {
    // Going through uint32_t stops a negative stored int from being sign-extended into the high
    // half.
    const int64_t low = static_cast<uint32_t>(stored);
    const int64_t base = now & ~int64_t(0xffffffff);
    int64_t best = base + low;
    // The stored time may lie in the 32-bit block before or after the one now is in. With now =
    // 0x100000005 and stored = -1, the same block gives 0x1ffffffff, almost 2^32 away, while the
    // block before gives 0xffffffff, 6 seconds ago, which wins.
    for (int64_t cand : {base - (int64_t(1) << 32) + low, base + (int64_t(1) << 32) + low})
        if (std::llabs(cand - now) < std::llabs(best - now)) best = cand;
    return best;
}

}  // namespace

// --- session ---

Game* Game::sharedGame() {
    // The slot stays empty until the constructor returns, so code run inside the constructor must
    // not call sharedGame(): it would start building another session.
    if (!sessionSlot()) sessionSlot() = engine::make<Game>();
    return sessionSlot().get();
}

void Game::resetSharedGame() {
    // A delayed updateScene holds a bare this, so its timer has to go before the session is
    // released.
    if (sessionSlot()) engine::Stage::instance().getScheduler().unscheduleAllForTarget(sessionSlot().get());
    sessionSlot().reset();
}

Game::Game() {
    for (int i = 0; i < kLevelCount; ++i)
        levelTimeLimits[i] = kTimeLimits[i];
    for (int i = 0; i < kAchievementCount; ++i)
        achievementIds[i] = achievementIdTable()[i].c_str();
    resetLevelInfo();
    currentLevel = 1;
    iCloud = store().getBoolForKey("iCloud", false);
    // Only the value in memory is switched off; the stored choice stays and counts again at a
    // start where the cloud is available.
    if (iCloud && !NativeUtils::isAvailable()) iCloud = false;
    // The device's language serves until loadFromLocal finds a stored choice.
    currentLanguage = languageNumberFor(engine::platform().getCurrentLanguageCode(),
                                        engine::platform().getCurrentCountryCode());
    chrtNum = 1;
    lifes = kMaxLifes;
    timeStartRecovering = getCurrentTime();
    isTV = NativeUtils::isTV();
    focusMode = isTV;
    atlasFormats = defaultAtlasFormats();
    // Texts and the labels' fonts follow the session's language.
    setLocalizedLanguageSource([] { return Game::sharedGame()->currentLanguage; });
    applyLanguageFonts();
}

Game::~Game() = default;

void Game::scaleToGame() {
    engine::Stage::instance().setContentScaleFactor(gameScale);
}

void Game::scaleToMenu() {
    engine::Stage::instance().setContentScaleFactor(menuScale);
}

int64_t Game::getCurrentTime() {
    if (timeSource()) return timeSource()();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Game::setTimeSource(std::function<int64_t()> source) {
    timeSource() = std::move(source);
}

void Game::takeObj(const std::string& name) {
    takenObjects.insert(name);
}

bool Game::isObjTaken(const std::string& name) const {
    return takenObjects.count(name) > 0;
}

void Game::untakeObj(const std::string& name) {
    takenObjects.erase(name);
}

// Clears the counters of one attempt. The level number, the mode, the medals and the running
// totals of stars and enemies are left alone.
void Game::resetLevelInfo() {
    levelScore = checkPoint = 0;
    drownCount = prickCount = fallCount = fallUpCount = buzzCount = burnCount = crushCount = dieCount = 0;
    levelJumps = levelStars = levelKills = rayHitCount = 0;
    levelTime = 0.0f;
    levelBlast = 0.0f;
    takenObjects.clear();
}

// Widens the node by 5 and moves it right by 2.5, which keeps the left edge of an unscaled,
// centre-anchored node in place: width 100 at x 50 becomes width 105 at x 52.5, both starting at
// 0. Each call adds another 5, so call it once per node.
void Game::preventNodeCropX(engine::Node* node) {
    if (!node) return;
    engine::Size s = node->getContentSize();
    node->setContentSize(engine::Size(s.width + 5.0f, s.height));
    engine::Vec2 p = node->getPosition();
    node->setPosition(engine::Vec2(p.x + 2.5f, p.y));
}

bool Game::sceneTransitionInProgress() const {
    return engine::Stage::instance().isTransitionRunning();
}

// Compares prefixes, so "en" and "en-US" both match. The country matters only for Chinese (CN
// gives 1, others 2) and Portuguese (BR gives 11, others 10). A language not listed gives 0. The
// numbers are stored in the settings, so existing ones must keep their meaning.
int Game::languageNumberFor(const std::string& language, const std::string& country) {
    auto starts = [](const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; };
    int n = 0;
    if (starts(language, "en"))
        n = 0;
    else if (starts(language, "zh"))
        n = starts(country, "CN") ? 1 : 2;
    else if (starts(language, "fr"))
        n = 3;
    else if (starts(language, "it"))
        n = 4;
    else if (starts(language, "de"))
        n = 5;
    else if (starts(language, "es"))
        n = 6;
    else if (starts(language, "ru"))
        n = 7;
    else if (starts(language, "ko"))
        n = 8;
    else if (starts(language, "ja"))
        n = 9;
    else if (starts(language, "pt"))
        n = starts(country, "BR") ? 11 : 10;
    else if (starts(language, "nl"))
        n = 12;
    else if (starts(language, "tr"))
        n = 13;
    if (starts(language, "ar")) n = 14;
    if (starts(language, "hi")) n = 15;
    return n;
}

// --- stored progress ---

void Game::loadFromLocal() {
    // Two flags, because progress and options are written back separately: a bad option does not
    // cause the medals to be rewritten.
    bool badProgress = false;
    bool badOptions = false;
    // 76, one past the last level, is a valid value, and mergeCurrentLevel accepts the same range.
    currentLevel = readInt("currentLevel", 1, 1, kLevelCount + 1, badProgress);
    for (int n = 1; n <= kLevelCount; ++n) {
        levelMedals[n - 1] = readInt(levelKey("level_%02d", n), 0, 0, 3, badProgress);
        levelTimeMedals[n - 1] = readInt(levelKey("level_time_%02d", n), 0, 0, 3, badProgress);
    }
    totalStars = readInt("totalStars", 0, 0, INT32_MAX, badProgress);
    totalEnemies = readInt("totalEnemies", 0, 0, INT32_MAX, badProgress);

    invertedControl = readBool("invertedControl", false, badOptions);
    const int device = languageNumberFor(engine::platform().getCurrentLanguageCode(),
                                         engine::platform().getCurrentCountryCode());
    // A language number the game does not have reads as English.
    currentLanguage = device;
    // With no stored choice the device's language stays; a stored but invalid one becomes 0, not
    // the device's language.
    if (store().hasKey("currentLanguage")) currentLanguage = readInt("currentLanguage", 0, 0, 15, badOptions);
    chrtNum = readInt("chrtNum", 1, 1, 8, badOptions);
    lifes = readInt("lifes", kMaxLifes, 0, kMaxLifes, badOptions);
    const int64_t now = getCurrentTime();
    timeStartRecovering = now;
    if (store().hasKey("timeStartRecovering2")) {
        // A flag of its own is needed because badOptions may already be set by an earlier key,
        // which would throw away a good time.
        bool badTime = false;
        int stored = readInt("timeStartRecovering2", 0, INT32_MIN, INT32_MAX, badTime);
        if (badTime)
            badOptions = true;
        else
            timeStartRecovering = widenStoredTime(stored, now);
    }
    musicVolume = readVolume("tmbmusicVol", badOptions);
    soundVolume = readVolume("tmbsoundVol", badOptions);
    engine::audio().setBackgroundMusicVolume(musicVolume);
    engine::audio().setEffectsVolume(soundVolume);

    if (badProgress) {
        engine::log("Stored progress had bad values; writing a clean copy");
        // Runs after all the progress fields are read, since it writes every one of them.
        saveToLocal();
    }
    if (badOptions) {
        engine::SettingsStore::Batch batch(store());
        store().setBoolForKey("invertedControl", invertedControl);
        // Written only if the key was there before; creating it here would freeze the language and
        // stop the game following the device.
        if (store().hasKey("currentLanguage")) store().setIntegerForKey("currentLanguage", currentLanguage);
        store().setIntegerForKey("chrtNum", chrtNum);
        store().setIntegerForKey("lifes", lifes);
        // Keeps the low 32 bits, which widenStoredTime completes on the next load.
        store().setIntegerForKey("timeStartRecovering2", static_cast<int>(timeStartRecovering & 0xffffffff));
        store().setFloatForKey("tmbmusicVol", musicVolume);
        store().setFloatForKey("tmbsoundVol", soundVolume);
        batch.commit();
    }
    applyLanguageFonts();
}

// Writes progress only; lives and options have their own writers.
bool Game::saveToLocal() {
    engine::SettingsStore::Batch batch(store());
    store().setIntegerForKey("currentLevel", currentLevel);
    for (int n = 1; n <= kLevelCount; ++n)
        store().setIntegerForKey(levelKey("level_%02d", n), levelMedals[n - 1]);
    for (int n = 1; n <= kLevelCount; ++n)
        store().setIntegerForKey(levelKey("level_time_%02d", n), levelTimeMedals[n - 1]);
    store().setIntegerForKey("totalStars", totalStars);
    store().setIntegerForKey("totalEnemies", totalEnemies);
    // One write for the whole block: it reaches the disk entirely or not at all.
    if (!batch.commit()) {
        engine::log("Progress not saved; the previous progress stays on disk");
        return false;
    }
    return true;
}

bool Game::save() {
    bool ok = saveToLocal();
    // The cloud call is made even if the local write failed; the result speaks for the disk alone.
    NativeUtils::saveToCloud();
    return ok;
}

void Game::saveToCloud() {
    NativeUtils::saveToCloud();
}

bool Game::isCloudEnabled() const {
    return NativeUtils::isAvailable();
}

bool Game::isCloud() const {
    return isCloudEnabled() && iCloud;
}

// The switch is set before loadFromCloud, which tests it through isCloud: turning it on fetches at
// once, turning it off only refreshes the scene.
void Game::turnCloud(bool on) {
    iCloud = on;
    store().setBoolForKey("iCloud", on);
    loadFromCloud();
}

void Game::loadFromCloud() {
    if (isCloud()) NativeUtils::loadFromCloud();
    // A main menu or level selection on screen shows the merged figures.
    updateScene(scene::kMainMenu, 0);
    updateScene(scene::kLevelSelection, 0);
}

// Resets progress and lives, each with its own write: refillLifes stores the lives, saveToLocal
// the rest. Options such as volumes, language and chrtNum are kept.
void Game::eraseFromLocal() {
    currentLevel = 1;
    levelMedals.fill(0);
    levelTimeMedals.fill(0);
    totalStars = totalEnemies = 0;
    refillLifes();
    saveToLocal();
}

// Progress can only rise through a merge, so repeated or older cloud values change nothing. True
// means the value grew and its key was written.
bool Game::mergeCurrentLevel(int incoming) {
    if (incoming < 1 || incoming > kLevelCount + 1) {
        engine::log("Cloud level %d is not valid; ignored", incoming);
        return false;
    }
    if (incoming <= currentLevel) return false;
    currentLevel = incoming;
    store().setIntegerForKey("currentLevel", currentLevel);
    return true;
}

// Keeps the better medal: with 2 held, an incoming 1 or 2 returns false and a 3 is stored. The
// range check also guards the array index.
bool Game::mergeLevelMedal(int levelNum, int medal) {
    if (levelNum < 1 || levelNum > kLevelCount || medal < 0 || medal > 3) {
        engine::log("Cloud medal %d of level %d is not valid; ignored", medal, levelNum);
        return false;
    }
    if (medal <= levelMedals[levelNum - 1]) return false;
    levelMedals[levelNum - 1] = medal;
    store().setIntegerForKey(levelKey("level_%02d", levelNum), medal);
    return true;
}

bool Game::mergeTimeLevelMedal(int levelNum, int medal) {
    if (levelNum < 1 || levelNum > kLevelCount || medal < 0 || medal > 3) {
        engine::log("Cloud time medal %d of level %d is not valid; ignored", medal, levelNum);
        return false;
    }
    if (medal <= levelTimeMedals[levelNum - 1]) return false;
    levelTimeMedals[levelNum - 1] = medal;
    store().setIntegerForKey(levelKey("level_time_%02d", levelNum), medal);
    return true;
}

void Game::setMusicVolume(float v) {
    // NaN is caught first because std::clamp would hand it back unchanged. Other values are cut to
    // the range, so 1.7 becomes 1.0.
    musicVolume = std::isnan(v) ? 1.0f : std::clamp(v, 0.0f, 1.0f);
    engine::audio().setBackgroundMusicVolume(musicVolume);
    store().setFloatForKey("tmbmusicVol", musicVolume);
}

void Game::setSoundVolume(float v) {
    soundVolume = std::isnan(v) ? 1.0f : std::clamp(v, 0.0f, 1.0f);
    engine::audio().setEffectsVolume(soundVolume);
    store().setFloatForKey("tmbsoundVol", soundVolume);
}

void Game::setInvertedControl(bool on) {
    invertedControl = on;
    store().setBoolForKey("invertedControl", on);
}

// Once stored, this choice takes precedence over the device's language in loadFromLocal. A number
// outside 0..15 becomes 0, and the fonts are applied again to suit the new language.
void Game::setCurrentLanguage(int language) {
    currentLanguage = (language < 0 || language > 15) ? 0 : language;
    store().setIntegerForKey("currentLanguage", currentLanguage);
    applyLanguageFonts();
}

void Game::setChrtNum(int n) {
    chrtNum = (n < 1 || n > 8) ? 1 : n;
    store().setIntegerForKey("chrtNum", chrtNum);
}

// --- medals and volumes ---

int Game::levelVolume(int n) {
    // Levels 1..15 give 1 and 16..30 give 2. The cap keeps level 76, a possible currentLevel, in
    // volume 5 instead of 6.
    return std::min(5, (n - 1) / kLevelsPerVolume + 1);
}

bool Game::isBossLevel(int n) {
    return n >= 1 && n <= kLevelCount && n % kLevelsPerVolume == 0;
}

int Game::volumeMedals(int v) const {
    // Turns the 1-based volume into a 0-based index; an unknown volume scores 0 there.
    return getMedalsScore(v - 1);
}

// Sums the medal values 0..3 of one volume, so 45 is the most it returns.
int Game::getMedalsScore(int i) const {
    if (i < 0 || i >= kVolumeCount) return 0;
    int sum = 0;
    for (int k = 0; k < kLevelsPerVolume; ++k)
        sum += levelMedals[i * kLevelsPerVolume + k];
    return sum;
}

int Game::getTimeMedalsScore(int i) const {
    if (i < 0 || i >= kVolumeCount) return 0;
    int sum = 0;
    for (int k = 0; k < kLevelsPerVolume; ++k)
        sum += levelTimeMedals[i * kLevelsPerVolume + k];
    return sum;
}

int Game::volumeGoldMedals(int v) const {
    if (v < 1 || v > kVolumeCount) return 0;
    int n = 0;
    for (int k = 0; k < kLevelsPerVolume; ++k)
        n += levelMedals[(v - 1) * kLevelsPerVolume + k] == 3;
    return n;
}

int Game::volumeTimeGoldMedals(int v) const {
    if (v < 1 || v > kVolumeCount) return 0;
    int n = 0;
    for (int k = 0; k < kLevelsPerVolume; ++k)
        n += levelTimeMedals[(v - 1) * kLevelsPerVolume + k] == 3;
    return n;
}

int Game::totalMedals() const {
    int sum = 0;
    for (int m : levelMedals)
        sum += m;
    return sum;
}

int Game::totalTimeScore() const {
    int sum = 0;
    for (int m : levelTimeMedals)
        sum += m;
    // The score sent to the time leaderboard; with 75 levels at 3 it reaches 22500.
    return 100 * sum;
}

namespace {
// Gold score medals among levels 1..15i that the player has reached.
int reachedGolds(const Game& g, int i) {
    int last = std::min(Game::kLevelCount, Game::kLevelsPerVolume * i);
    int n = 0;
    // Golds above currentLevel are not counted: with i = 2 and currentLevel 20, levels 1..20 are
    // looked at, not 1..30.
    for (int lv = 1; lv <= last && lv <= g.currentLevel; ++lv)
        n += g.levelMedals[lv - 1] == 3;
    return n;
}
}  // namespace

// The goal is 15 * i - 5 golds, so five levels may be missed: i = 1 needs 10, and 7 golds give
// 0.7. Index 0 counts as complete, which also keeps the divisor positive.
float Game::getMedalsProgress(int i) const {
    if (i <= 0) return 1.0f;
    float p = float(reachedGolds(*this, i)) / float(kLevelsPerVolume * i - 5);
    return std::clamp(p, 0.0f, 1.0f);
}

int Game::needMedalsToUnlock(int i) const {
    if (i <= 0) return 0;
    // Must use the same goal as getMedalsProgress, so that 0 missing goes with a progress of 1.
    // For i = 2 with 18 golds: 30 - 18 - 5 = 7.
    return std::max(0, kLevelsPerVolume * i - reachedGolds(*this, i) - 5);
}

int Game::needLevelsToUnlock(int i) const {
    // Reaches 0 at currentLevel 15 * i + 16, when levels 1 to 15 * (i + 1) lie behind the player.
    // For i = 1 at level 20, 11 are missing; at level 31, none.
    return std::max(0, kLevelsPerVolume * i - currentLevel + 16);
}

float Game::getTimeProgress(int i) const {
    // The same goal as needLevelsToUnlock, as a share: i = 1 at level 31 gives 30 / 30 = 1. i must
    // be 0 or more, as -1 makes the divisor 0.
    float p = float(currentLevel - 1) / float(kLevelsPerVolume * (i + 1));
    return std::clamp(p, 0.0f, 1.0f);
}

// Returns a 0-based index, searching from the last volume down. 0 can mean medals in the first
// volume only or none at all.
int Game::lastMedalVol() const {
    for (int i = 4; i >= 1; --i)
        if (getMedalsScore(i) > 0) return i;
    return 0;
}

int Game::lastTimeMedalVol() const {
    for (int i = 4; i >= 1; --i)
        if (getTimeMedalsScore(i) > 0) return i;
    return 0;
}

int Game::scoreMedalFor(int score, int maxScore) {
    // A level with nothing to collect, or a score past the maximum, has everything there was to get.
    if (maxScore <= 0) return 3;
    // For a maximum of 300, a score of 200 gives about 0.67 and medal 2, while 90 gives 0.3 and no
    // medal.
    float r = float(score) / float(maxScore);
    if (r >= 1.0f) return 3;
    if (r >= 0.66f) return 2;
    if (r >= 0.33f) return 1;
    return 0;
}

int Game::timeMedalFor(float seconds, float targetSeconds) {
    // Two seconds of grace are added to the target. Level 1, with 14.7 s, gives medal 3 up to
    // about 16.7 s, 2 up to about 25 s and 1 up to about 33.4 s.
    float q = seconds / (targetSeconds + 2.0f);
    if (q <= 1.0f) return 3;
    if (q <= 1.5f) return 2;
    if (q <= 2.0f) return 1;
    return 0;
}

// Raises the medal of the current mode but never lowers it. The arrays change in memory only, so
// progress still has to be saved afterwards.
std::string Game::giveLevelMedal(int maxScore) {
    const int n = levelNumber;
    if (n < 1 || n > kLevelCount) {
        engine::log("giveLevelMedal: no level %d", n);
        return {};
    }
    const int v = levelVolume(n);
    const bool boss = isBossLevel(n);
    std::string label;
    if (gameMode == 0) {
        int medal = scoreMedalFor(levelScore, maxScore);
        if (medal > levelMedals[n - 1]) {
            // The old medal must be read before it is overwritten. A first medal gets no banner;
            // only a rise from 1 or 2 does.
            if (levelMedals[n - 1] > 0) label = "MEDAL_IMPROVED";
            levelMedals[n - 1] = medal;
        }
        // Asked for on every story win, even with medal 0. Volumes 1..3 map to achievements
        // 14..16, volume 4 to 60 and volume 5 to 72; a boss level adds 9, 70 or 79.
        giveAchievement(v <= 3 ? v + 13 : (v == 4 ? 60 : 72), false);
        if (boss) giveAchievement(v <= 3 ? 9 : (v == 4 ? 70 : 79), false);
    } else {
        int medal = timeMedalFor(levelTime, levelTimeLimits[n - 1]);
        if (medal > levelTimeMedals[n - 1]) {
            if (levelTimeMedals[n - 1] > 0) label = "TIME_IMPROVED";
            levelTimeMedals[n - 1] = medal;
        }
        // Time trial uses 56..59 for volumes 1..4 and 71 for volume 5.
        giveAchievement(v <= 4 ? v + 55 : 71, false);
        // Comes after the medal update so that the total includes this win.
        NativeUtils::submitScore(kTimeLeaderboardId, totalTimeScore());
    }
    if (!label.empty()) showLabel(label);
    return label;
}

// --- lives ---

void Game::storeLives() {
    // Both keys go in one batch because they belong together: new lives beside an old period start
    // would grant the same lives again on the next load.
    engine::SettingsStore::Batch batch(store());
    store().setIntegerForKey("lifes", lifes);
    store().setIntegerForKey("timeStartRecovering2", static_cast<int>(timeStartRecovering & 0xffffffff));
    batch.commit();
}

void Game::recoverBalls() {
    const int64_t now = getCurrentTime();
    if (now < timeStartRecovering) {
        // The clock went back: start the period again rather than wait for a time that may never come.
        timeStartRecovering = now;
        storeLives();
        return;
    }
    const int64_t e = now - timeStartRecovering;
    // More than 6000 seconds covers all five lives (5 * 1200), so long absences skip the division.
    // Below that the cast rounds down to whole periods.
    int k = e > 6000 ? 5 : static_cast<int>(float(e) / float(kLifeRecoverySeconds));
    if (lifes + k > kMaxLifes) {
        // Only the lives that fit are counted, so the period start moves on by those alone.
        k = kMaxLifes - lifes;
        lifes = kMaxLifes;
    } else {
        lifes += k;
    }
    // Advances by the periods used, not to now, so time already waited is kept. With 2 lives and
    // 3000 s elapsed, 2 lives are added, the start moves 2400 s and 600 s count towards the next
    // one.
    timeStartRecovering += int64_t(k) * kLifeRecoverySeconds;
    storeLives();
}

void Game::refillLifes() {
    lifes = kMaxLifes;
    timeStartRecovering = getCurrentTime();
    storeLives();
}

void Game::takeLifeForRestart() {
    // With full lives no recovery was running and the period start may be long past, so it begins
    // now; otherwise the life taken could come straight back. Below the maximum, lives already due
    // are credited before one is taken.
    if (lifes == kMaxLifes)
        timeStartRecovering = getCurrentTime();
    else
        recoverBalls();
    // With no lives left nothing is taken, so the count cannot go below 0.
    if (lifes > 0) {
        --lifes;
        storeLives();
    }
}

// --- rebuilding the scene on screen ---

namespace {
std::map<int, Game::SceneRebuilder>& rebuilders() {
    static std::map<int, Game::SceneRebuilder> r;
    return r;
}
}  // namespace

// Registrations are static and outlive a session reset. An empty function removes the entry for
// that code.
void Game::setSceneRebuilder(int code, SceneRebuilder rebuild) {
    if (rebuild)
        rebuilders()[code] = std::move(rebuild);
    else
        rebuilders().erase(code);
}

void Game::updateScene(int code, float delay) {
    if (sceneCode != code) return;
    // Rebuilding the main menu would take the dialog on it away with it.
    if (code == 1 && isAnyAlert()) return;
    engine::log("update scene = %d %.2f", code, static_cast<double>(delay));
    if (delay <= 0.0f) {
        updateCurrentScene();
        return;
    }
    engine::Stage::instance().getScheduler().scheduleOnce(
        this, "updateCurrentScene", [this](float) { updateCurrentScene(); }, delay);
}

void Game::updateCurrentScene() {
    // A dialog may have opened since the rebuild was asked for.
    if (sceneCode == scene::kMainMenu && isAnyAlert()) return;
    auto it = rebuilders().find(sceneCode);
    if (it == rebuilders().end()) return;
    SceneRebuilder rebuild = it->second;
    rebuild();
}

// --- pause and resume ---

void Game::pause() {
    engine::log("Game pause!!!");
    engine::Stage::instance().pause();
    engine::audio().pauseBackgroundMusic();
    engine::audio().pauseAllEffects();
    if (sceneCode == scene::kLevel && level && level->hud) level->hud->setButtonStates(true);
}

void Game::resume() {
    engine::log("Game resume!!!");
    engine::Stage::instance().resume();
    engine::audio().resumeBackgroundMusic();
    engine::audio().resumeAllEffects();
    if (sceneCode == scene::kLevel) {
        bool playing = engine::audio().isBackgroundMusicPlaying();
        engine::log("isBackgroundMusicPlaying = %d", playing ? 1 : 0);
        if (!playing) playGameMusic();
        if (level && level->hud) level->hud->setButtonStates(false);
    }
}
