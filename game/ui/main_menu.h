#pragma once
// The front door: the logo drops in, two characters swing in, and the buttons for story mode, time
// mode, skins, options, the social pages, more games and the merchandise shop.

#include "engine/scene.h"

namespace engine {
class Menu;
class MenuItem;
class MenuItemSprite;
class Sprite;
class Label;
class TouchListener;
}  // namespace engine

class MainMenu : public engine::Layer {
  public:
    // Item tags on the focus grid.
    static constexpr int kTagMerch = 1101, kTagSkins = 1201, kTagStory = 1202, kTagTime = 1203,
                         kTagMore = 1301, kTagOptions = 1302, kTagTwitter = 1303, kTagFacebook = 1304;

    // Sets the current scene to the main menu (1).
    static engine::Ptr<engine::Scene> scene();
    static engine::Ptr<MainMenu> create();
    ~MainMenu() override;

    void goStory();
    void goTime();
    void goGame();
    void goShirts();
    void goOptions();
    void twetter();
    void facebook();
    void moreGames();
    void gotoMerch();
    // The back key: closes an open dialog, else asks whether to leave the game.
    void backPressed();

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // True while the layer or its menu still runs an action: the buttons do nothing then.
    bool isBusy() const;

    // The scene's parts (not owned: children), for the focus grid and the tests.
    engine::Sprite* logo = nullptr;
    engine::Sprite* red = nullptr;
    engine::Sprite* black = nullptr;
    engine::Menu* menu = nullptr;
    engine::MenuItemSprite* playItem = nullptr;
    engine::MenuItemSprite* maskItem = nullptr;
    engine::MenuItemSprite* timeItem = nullptr;
    engine::MenuItemSprite* optionsItem = nullptr;
    engine::MenuItemSprite* moreItem = nullptr;
    engine::MenuItemSprite* twitterItem = nullptr;
    engine::MenuItemSprite* facebookItem = nullptr;
    engine::MenuItemSprite* merchItem = nullptr;
    // The previous scene code (2: back from options keeps the logo where it is).
    int previousScene = 0;

  private:
    void build();
    engine::Ptr<engine::MenuItemSprite> makeMerchBadge();
    void charactersOut();
    void openSocial(const char* linkKey);
    void slideToMenuScene(int sceneCode);
    float W = 0, H = 0;
    engine::Ptr<engine::TouchListener> focusReset_;
};
