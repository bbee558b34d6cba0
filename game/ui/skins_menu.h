#pragma once
// Skins: the eight balls in two rows, the chosen one ringed, locked ones faded; a locked ball tells how
// it is earned. The cup opens the achievements (signing in first when needed).

#include "game/ui/menu_page.h"

namespace engine {
class Sprite;
}

class SkinsMenu : public MenuPage {
  public:
    static constexpr int kTagReturn = 8201, kTagCup = 8206;
    static constexpr int kBallCount = 8;
    // Item i shows ball kBalls[i] with tag kTags[i].
    static constexpr int kBalls[kBallCount] = {1, 2, 5, 6, 4, 3, 7, 8};
    static constexpr int kTags[kBallCount] = {8102, 8103, 8104, 8105, 8202, 8203, 8204, 8205};

    // Whether ball n (1..8) may be worn: ball 1 always, ball 5 on a TV box, the others by their stored key.
    static bool isBallUnlocked(int ball);

    // Sets the current scene to skins (8).
    static engine::Ptr<engine::Scene> scene();
    static engine::Ptr<SkinsMenu> create();

    void goBack() override;
    // Pressing the item of a ball.
    void pressBall(int ball);
    void openAchievements();

    // The parts (not owned: children).
    engine::MenuItemSprite* ballItems[kBallCount] = {};
    engine::MenuItemSprite* cupItem = nullptr;
    engine::Sprite* circle = nullptr;
    engine::Label* title = nullptr;
    // The ball the circle marks.
    int chosen = 1;

  private:
    void build();
    engine::MenuItemSprite* itemOf(int ball) const;
};
