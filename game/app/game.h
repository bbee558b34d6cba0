#pragma once
// The one session of the app: stored progress, options, screen scale factors, the level being played and
// the running totals of the current attempt. Everything that outlives a scene lives here.
//
// It is a node only so that calls can be scheduled on it; it is never added to a scene, so its schedules
// go straight to the stage's scheduler.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>  // menu widgets

#include "engine/node.h"
#include "engine/ref.h"
#include "engine/texture.h"
#include "game/app/codes.h"

class Level;
class AlertLayer;
// ===== menu widgets (menu_widgets.cpp) =====
namespace engine {
class MenuItem;
class MenuItemSprite;
class MenuItemToggle;
}  // namespace engine
// ===== end of menu widgets =====
namespace engine {
class Scene;
}

class Game : public engine::Node {
  public:
    static constexpr int kLevelCount = 75;
    static constexpr int kLevelsPerVolume = 15;
    static constexpr int kVolumeCount = 5;
    static constexpr int kAchievementCount = 80;
    static constexpr int kMaxLifes = 5;
    static constexpr int kLifeRecoverySeconds = 1200;
    static constexpr const char* kVersion = "1.4.15";
    static constexpr const char* kTimeLeaderboardId = "tumbo_time_trial_total";

    // The session; made on the first call and kept until the process ends.
    static Game* sharedGame();
    // Drops the session and makes a fresh one on the next sharedGame() (tests).
    static void resetSharedGame();

    Game();
    ~Game() override;

    // --- fields, in the order the game has always declared them ---
    int gameMode = 0;  // 0 story (medals by score), 1 time trial (medals by time)
    int levelScore = 0;
    int checkPoint = 0;
    int drownCount = 0, prickCount = 0, fallCount = 0, fallUpCount = 0, buzzCount = 0, burnCount = 0,
        crushCount = 0, dieCount = 0;
    int levelJumps = 0;
    int levelStars = 0;
    int levelKills = 0;
    float levelBlast = 0;
    int rayHitCount = 0;
    int currentLevel = 1;
    float levelTime = 0;
    std::array<int, kLevelCount> levelMedals{};
    std::array<int, kLevelCount> levelTimeMedals{};
    std::array<float, kLevelCount> levelTimeLimits{};
    int totalStars = 0;
    int totalEnemies = 0;
    float emitterClock = 0;
    float gameScale = 1.0f;
    float menuScale = 1.0f;
    int levelNumber = 1;
    Level* level = nullptr;  // not owned: the scene graph holds the level layer
    int sceneCode = 0;
    bool invertedControl = false;
    int currentLanguage = 0;
    std::array<const char*, kAchievementCount> achievementIds{};
    int videoNumber = 0;
    bool leftKeyDown = false, rightKeyDown = false, jumpKeyDown = false;
    bool focusMode = false;
    int chrtNum = 1;
    int lifes = kMaxLifes;
    int64_t timeStartRecovering = 0;
    bool isTV = false;
    bool iCloud = false;
    std::set<std::string> takenObjects;
    // Seeds every level's own random generator, so a recorded run plays out the same again.
    uint32_t levelSeed = 1;
    // When set, levels are built from this file with no script (the shell's --level-file), restarts too.
    std::string levelFileOverride;
    std::map<std::string, engine::PixelFormat> atlasFormats;
    // The volumes as last loaded or set (0..1).
    float musicVolume = 1.0f;
    float soundVolume = 1.0f;

    // --- session ---
    void scaleToGame();
    void scaleToMenu();
    // Wall-clock seconds since the epoch, whole seconds.
    static int64_t getCurrentTime();
    // Tests set the clock; null puts the wall clock back.
    static void setTimeSource(std::function<int64_t()> source);

    void takeObj(const std::string& name);
    bool isObjTaken(const std::string& name) const;
    void untakeObj(const std::string& name);
    void resetLevelInfo();
    static void preventNodeCropX(engine::Node* node);
    bool sceneTransitionInProgress() const;
    // Device language and country to the game's language number (0 English .. 15 Hindi).
    static int languageNumberFor(const std::string& language, const std::string& country);

    // --- stored progress ---
    void loadFromLocal();
    // Writes the progress keys in one atomic write; false (and the previous file untouched) when it fails.
    bool saveToLocal();
    bool save();
    void saveToCloud();
    bool isCloudEnabled() const;
    bool isCloud() const;
    void turnCloud(bool on);
    void loadFromCloud();
    void eraseFromLocal();
    // Cloud merge: each takes the incoming value only when it is valid and greater.
    bool mergeCurrentLevel(int incoming);
    bool mergeLevelMedal(int levelNum, int medal);
    bool mergeTimeLevelMedal(int levelNum, int medal);

    // Options written key by key when they change.
    void setMusicVolume(float v);
    void setSoundVolume(float v);
    void setInvertedControl(bool on);
    void setCurrentLanguage(int language);
    void setChrtNum(int n);

    // --- medals and volumes (v 1-based volume, i 0-based volume index) ---
    static int levelVolume(int n);
    static bool isBossLevel(int n);
    int volumeMedals(int v) const;
    int getMedalsScore(int i) const;
    int getTimeMedalsScore(int i) const;
    int volumeGoldMedals(int v) const;
    int volumeTimeGoldMedals(int v) const;
    int totalMedals() const;
    int totalTimeScore() const;
    float getMedalsProgress(int i) const;
    int needMedalsToUnlock(int i) const;
    int needLevelsToUnlock(int i) const;
    float getTimeProgress(int i) const;
    int currentVol() const { return 4; }
    int currentTimeVol() const { return 4; }
    int lastMedalVol() const;
    int lastTimeMedalVol() const;

    // The medal a share of the maximum score earns, and the one a time earns against a target.
    static int scoreMedalFor(int score, int maxScore);
    static int timeMedalFor(float seconds, float targetSeconds);
    // Grades the won level `levelNumber` in the current mode against the level's maximum score (story
    // mode). Returns the banner key to show ("MEDAL_IMPROVED", "TIME_IMPROVED") or "" for none.
    std::string giveLevelMedal(int maxScore);

    // --- achievements and skins ---
    // Reports achievement n (1..80); fromCheck when the progress check asks. True when anything was sent.
    bool giveAchievement(int n, bool fromCheck);
    bool isAchievement(int n) const;
    void giveBallForAchievement(int n, bool fromCheck);
    // Re-reports the progress achievements (signed in only); refresh rebuilds a skins scene on screen.
    void checkProgressAchievements(bool refresh);
    // Sets the ball keys of the achievements the service says are unlocked.
    void updateMyBalls();
    void setAchForLev(int n, int levelNum);
    int getAchForLev(int n, int levelNum) const;
    // Banners in the level's HUD; nothing outside a level.
    void showAchievement(int n);
    void showLabel(const std::string& key);
    // One more enemy defeated or star collected over all play, with the achievements of the round totals.
    void addDefeatedEnemy();
    void addCollectedStar();
    // The rating prompt: once rated it never comes again. rateEventHappend counts a start and opens the
    // rating dialog at the fifth start since the last prompt or at the first start after 72 hours.
    bool isRated() const;
    // The player has rated (or declined for good): the golden ball is theirs and the prompt never returns.
    void markRated();
    void rateApp();
    void rateEventHappend();

    // --- lives ---
    void recoverBalls();
    void refillLifes();
    // The lives step of a restart.
    void takeLifeForRestart();

    // --- rebuilding the scene on screen ---
    // Rebuilds the scene on screen if its code is `code`, at once (delay 0) or once after delay seconds.
    void updateScene(int code, float delay);
    void updateCurrentScene();
    // Each scene kind registers how it rebuilds itself (the menus replace themselves with a fresh copy).
    // A code nobody registered is not rebuilt.
    using SceneRebuilder = std::function<void()>;
    static void setSceneRebuilder(int code, SceneRebuilder rebuild);

    // --- pause and resume of the whole game ---
    void pause();
    void resume();

    // ===== scene flow around the levels (scene_flow.cpp; added by the level loop's owner) =====
    // The scene of level n: its background, the level layer, its in-level menu.
    engine::Ptr<engine::Scene> levelScene(int n);
    // The level being played again from the last checkpoint, through a 0.5 s fade.
    void replaceLevel();
    // Restart after a loss or from the pause menu.
    void resetLevel();
    // After a won level: the next level with the ball carried over, or after a boss the level selection.
    void nextLevel();
    // The progress part of going on from a won level: the next level becomes the one played, the furthest
    // level moves up to it, and the progress is saved.
    void advancePastWonLevel();
    void exitLevel();
    void exitGame();
    // The host's analytics hear of every death of the ball.
    void sendPlayerDieEvent();
    // Who builds what around a level. The level scripts register the factory of their levels (the base
    // level builds any level file generically until then); the background, the in-level menu and the level
    // selection register theirs. A missing one is left out.
    using LevelFactory = std::function<engine::Ptr<Level>(int n)>;
    using LevelLayerFactory = std::function<engine::Ptr<engine::Node>(Level* level)>;
    using VolumeSceneFactory = std::function<engine::Ptr<engine::Scene>(int volume)>;
    static void setLevelFactory(LevelFactory f);
    static void setBackgroundFactory(LevelLayerFactory f);
    static void setLevelMenuFactory(LevelLayerFactory f);
    static void setLevelSelectionFactory(VolumeSceneFactory f);
    // ===== end of scene flow =====

    // ===== menu widgets and language groups (menu_widgets.cpp; added by the menus' owner) =====
    // A sprite button: frame name_0001 normal, name_0003 pressed, name_0004 disabled when it exists.
    static engine::Ptr<engine::MenuItemSprite> createButton(
        const std::string& name, std::function<void(engine::MenuItem*)> callback = nullptr);
    // Grows the touch area by sx, sy around the unchanged, re-centred pictures.
    static void extendButtonArea(engine::MenuItem* item, float sx, float sy);
    // A toggle of one label per text in the menus' label font, anchor (0, 0.5), the first text shown.
    engine::Ptr<engine::MenuItemToggle> createLabelButton(const std::vector<std::string>& texts);
    // The button click sound.
    void click();
    bool isEnglishLang() const;  // 0
    bool isAsianLang() const;    // 1, 2, 8, 9, 14, 15: menus draw with the TTF "Default" font
    bool isArabicLang() const;   // 14
    bool isNewLang() const;      // 2, 13, 14, 15
    // Points the labels' "Default" font at the current language's script fonts, every script as fallback.
    void applyLanguageFonts();
    // ===== end of menu widgets =====

    // ===== focus navigation for TV boxes and controllers (focus.cpp) =====
    // The tag of the menu item in focus (0: none). Tags sit on a grid: scene x 1000 + row x 100 + column.
    int focusTag = 0;
    // Makes the options scene's next language change step backwards.
    bool languageStepBack = false;
    // A controller key from the host. In a running level the pad steers the ball; elsewhere, with navigate,
    // it moves the focus and the confirm buttons activate the item in focus.
    void keyPressed(int code, bool navigate);
    void keyReleased(int code);
    // Moves the focus to the enabled item with the tag in the running scene; false (nothing changed) when
    // there is none.
    bool setFocus(int tag);
    void resetFocus();
    void activateFocus();
    // The same a tenth of a second later.
    void activateFocusSafe();
    // Depth-first search of node's descendants; null when none has the tag.
    static engine::Node* getChildByTagRecursive(int tag, engine::Node* node);
    // The menu item with the tag in the running scene (level buttons: on the level selection's page shown).
    engine::MenuItem* getMenuItemFromCurrentSceneByTag(int tag);
    // Every scene (type: its scene id) and dialog (type 11) calls this once built, under its own node.
    void defaultFocus(int type, engine::Node* node);
    // ===== end of focus navigation =====

    // ===== dialogs (game/ui/alert_layer.cpp) =====
    // A dialog of kinds 1..16 sits on the running scene with tag 1001 + kind. Nothing opens without a
    // running scene, in a level, or while another dialog is open (the request is dropped, not queued).
    void showAlert(int kind, int param = 0);
    void hideAlert(int kind);
    bool isAlert(int kind);
    AlertLayer* getAlert(int kind);
    bool isAnyAlert();
    // Hides every open dialog; true when there was one (the back key closes a dialog first).
    bool hideAllAlerts();
    void showRateMeAlert();
    void showRateThanksAlert();
    // ===== end of dialogs =====

    // --- atlases, music and effects ---
    void addGraphics(const std::string& name);
    void removeGraphics(const std::string& name);
    void cleanLevelResources();
    // The pictures level n loads when it is built (its atlases, the volume's, the ball's, the background,
    // the HUD's), and their decoding started on worker threads ahead of the build.
    std::vector<std::string> levelPictures(int n) const;
    void prefetchLevelPictures(int n) const;
    void cleanGameResources();
    void playGameMusic();
    void preloadGameMusic();
    void preloadEffects();
    void preloadVolumeEffects();
    void preloadBossEffects();
    void playMenuMusicAgain();
    // "star" -> "star.ogg".
    static std::string soundFile(const std::string& name);
    // Plays an effect by its bare name at the effects volume; 0 when it could not be played.
    unsigned playEffect(const std::string& name, bool loop = false);
    // The atlas format table; public so tests and the asset tools can check names against it.
    static std::map<std::string, engine::PixelFormat> defaultAtlasFormats();

  private:
    void refreshSkinsScene() { updateScene(scene::kSkins, 0.5f); }
    void storeLives();
    // Empties the shared animation cache (the levels' frame animations).
    void clearAnimations();
    // The common particle systems, made once so their textures sit in the cache before play.
    void precreateParticles();
    void unloadVolumeEffects(int volume);
    void unloadBossEffects(int volume);
};
