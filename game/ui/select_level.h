#pragma once
// The level selection: five volume pages of fifteen level buttons on a horizontally scrolled strip,
// a parallax decor that turns from forest to factory, moonlit night and dungeon as the pages go by,
// the medals already earned, and the game-service cup.

#include <array>
#include <vector>

#include "engine/scroll_view.h"

namespace engine {
class Label;
class Menu;
class MenuItem;
class MenuItemSprite;
class Sprite;
class Touch;
class TouchListener;
}  // namespace engine

class SelectLevel : public engine::Layer, public engine::ScrollViewDelegate {
  public:
    static constexpr int kLayerTag = 10;
    static constexpr int kPages = 5;
    static constexpr int kTagLevel0 = 3000, kTagLeft = 3101, kTagRight = 3102, kTagReturn = 3201,
                         kTagCup = 3202;

    // The scene with the layer at z 0, tag 10; sets the current scene to the level selection (3).
    static engine::Ptr<engine::Scene> scene(int volume);
    static engine::Ptr<SelectLevel> create(int volume);
    // The title of a page (0..4) in the menus' font of the current language, colour and anchor set.
    static engine::Ptr<engine::Label> createTitleLabel(int page);
    ~SelectLevel() override;

    void levelPressed(engine::MenuItem* item);
    void goLevel(int level);
    // The controller's variants do nothing in the scene's first second.
    void goLevelCtrl(int level);
    void goMainMenu();
    void goMainMenuCtrl();
    void arrowLeftPressed();
    void arrowRightPressed();
    // One page on, without the click (after a volume's closing video).
    void arrowRightMove();
    void goAchievement();
    void offerRate();
    void offerFollow();
    void offerMerch();
    // The page shown, 0..4 (volume - 1).
    int activeVol() const;
    // The page position: 0 shows volume 1, 4 volume 5 (outside 0..4 while overscrolled).
    float pagePosition() const;
    void setMenuOpacity(float f);
    void scrollViewDidScroll(engine::ScrollView* view) override;
    // The back key: closes an open dialog, else back to the main menu.
    void backPressed();

    // Touch paging: the layer handles the touches for the page menus.
    bool touchBegan(engine::Touch* touch);
    void touchMoved(engine::Touch* touch);
    void touchEnded(engine::Touch* touch);

    void update(float dt) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // The scene's parts (not owned: children), for the focus grid and the tests.
    int startVolume = 1;
    int titlePage = 0;
    bool fromVideo = false;
    bool fromGame = false;
    bool touchEnabled = true;
    float clock = 0;
    engine::ScrollView* scroll = nullptr;
    engine::Node* strip = nullptr;
    std::array<engine::Menu*, kPages> pages{};
    engine::Menu* buttons = nullptr;
    engine::MenuItemSprite* returnItem = nullptr;
    engine::MenuItemSprite* leftArrow = nullptr;
    engine::MenuItemSprite* rightArrow = nullptr;
    engine::MenuItemSprite* cup = nullptr;
    engine::Label* title = nullptr;
    engine::Node* marker = nullptr;
    engine::Sprite* markerDot = nullptr;
    engine::Node* orange = nullptr;
    engine::Node* dungeon = nullptr;

    // Decor sprites and where they started (the parallax offsets count from there).
    struct Decor {
        engine::Sprite* sprite = nullptr;
        engine::Vec2 start;
    };
    Decor back, space, moon, factory, treeL0, treeL1, treeL2, treeR0, treeR1, grass, bush;

  private:
    void build(int volume);
    void buildDecor(int volume);
    void buildDungeon();
    void buildPages(int volume);
    void buildButtons(int volume);
    void setTitle(int page);
    void scrollToPage(int page, float duration);
    void playStoryVideo(int volume, int level);
    void enterLevel(int level);

    float W = 0, H = 0;
    int lastActivePage_ = -1;
    // Touch paging state.
    float touchStartClock_ = 0;
    int touchStartPage_ = 0;
    bool dragging_ = false;
    std::vector<engine::MenuItem*> touchItems_;  // not owned: items of a page menu
    engine::Ptr<engine::TouchListener> touchListener_;
};
