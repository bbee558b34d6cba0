#pragma once
// The layer over every running level: the ball's hearts (and a boss's), the score or time bar with the
// medal it currently earns, the level number, the on-screen movers and jumper, the pause menu (exit,
// restart, sound, resume) and the sliding banners for medals, new balls and achievements.
//
// Two sub-layers: the HUD shown while the level runs and the pause layer shown while it is paused. The
// level keeps a pointer to the menu (Level::menu, Level::hud); the menu keeps its level alive as long as
// it lives, so neither ever points at a freed sibling while the scene is torn down.

#include <functional>
#include <string>

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/progress_timer.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "game/level/level_hud.h"

class Level;
class LiveObject;

class InGameMenu : public engine::Layer, public LevelHud {
  public:
    // Node tags the focus navigation and the tests find things by.
    static constexpr int kTag = 10;
    static constexpr int kBossHeartFront = 700;  // 700..705
    static constexpr int kBossHeartBack = 900;   // 900..905
    static constexpr int kMedalIcon = 500;       // 500 + medal (501..503)
    static constexpr int kExitTag = 4101, kRestartTag = 4102, kSoundTag = 4103, kResumeTag = 4104;
    // Level state while a restart from the pause menu is under way (0 playing, 1 won, 2 lost).
    static constexpr int kRestarting = 3;

    static engine::Ptr<InGameMenu> create(Level* level);
    explicit InGameMenu(Level* level);
    ~InGameMenu() override;

    // --- what the level asks each frame ---
    bool leftHeld() const override;
    bool rightHeld() const override;
    bool jumpHeld() const override;
    void updateHearts(bool animate) override;
    void updateBar(float delay, bool animate) override;
    float popUpDelay() const override { return popUpDelay_; }
    void setPopUpDelay(float seconds) override { popUpDelay_ = seconds; }
    void setButtonStates(bool paused) override;

    // --- measures (0..1 shares; the medal 0..3) ---
    float scoreProgress() const;
    float timeProgress() const;
    int medalProgress() const;
    void updateMedal();

    // --- banners ---
    void showLabel(const std::string& key);
    void showAchievement(int n);

    // Hides the touch controls while a game controller steers (true) and shows them again (false). Without
    // a touch screen the movers and jumper stay hidden until a touch was seen.
    void updateController(bool active);
    // Whether the movers and jumper are wanted: on a touch screen, or once a touch was seen.
    static bool touchControlsWanted();

    // --- the pause menu's actions ---
    void pause();
    void resume();
    void restart();
    void exit();
    void turnSound();
    // The device's back key (and a controller's start button).
    void backKey();

    void update(float dt) override;

    // The boss whose health the black hearts show; the boss fight sets it (not owned) and calls
    // updateHearts. Without one a boss level shows full boss hearts.
    LiveObject* boss = nullptr;

    // Read by tests and the focus navigation; all are children of this layer (not owned here).
    Level* getLevel() const { return level_.get(); }
    engine::Layer* hudLayer() const { return hud_; }
    engine::Layer* pauseLayer() const { return pauseLayer_; }
    engine::ProgressTimer* bar() const { return bar_; }
    engine::Sprite* dimmer() const { return dimmer_; }
    engine::MenuItem* pauseButton() const { return pauseItem_; }
    engine::MenuItem* resumeButton() const { return resumeItem_; }
    engine::MenuItem* restartButton() const { return restartItem_; }
    engine::MenuItemToggle* soundToggle() const { return soundItem_; }
    engine::MenuItem* exitButton() const { return exitItem_; }
    engine::MenuItem* leftMover() const { return leftMover_; }
    engine::MenuItem* rightMover() const { return rightMover_; }
    engine::MenuItem* jumper() const { return jumper_; }
    // The keys' hint shown instead of the touch controls for the first seconds; null once gone.
    engine::Label* keysHint() const { return keysHint_; }
    bool isExitStarted() const { return exitStarted_; }

  private:
    bool timeMode() const;
    float bossHealth() const;
    bool showsBossHearts() const;
    engine::Ptr<engine::Sprite> medalIcon(int medal) const;
    engine::Ptr<engine::Node> levelTitle() const;
    std::string fontName() const;
    void dropHeart(engine::Node* heart, bool animate, bool retag);
    void buildHearts();
    void buildBar();
    void buildButtons();
    void buildKeysHint();
    void dropKeysHint();
    bool onTouchControl(engine::Vec2 p) const;
    void listen();

    engine::Ptr<Level> level_;
    engine::Layer* hud_ = nullptr;
    engine::Layer* pauseLayer_ = nullptr;
    engine::Menu* pauseButtonMenu_ = nullptr;
    engine::Menu* pauseMenu_ = nullptr;
    engine::Menu* controls_ = nullptr;
    engine::ProgressTimer* bar_ = nullptr;
    engine::Sprite* dimmer_ = nullptr;
    engine::MenuItem* pauseItem_ = nullptr;
    engine::MenuItem* resumeItem_ = nullptr;
    engine::MenuItem* restartItem_ = nullptr;
    engine::MenuItemToggle* soundItem_ = nullptr;
    engine::MenuItem* exitItem_ = nullptr;
    engine::MenuItem* leftMover_ = nullptr;
    engine::MenuItem* rightMover_ = nullptr;
    engine::MenuItem* jumper_ = nullptr;
    engine::Label* keysHint_ = nullptr;
    float popUpDelay_ = 0;
    bool exitStarted_ = false;
    float W_ = 1024, H_ = 768, mW_ = 0, mH_ = 0;
};
