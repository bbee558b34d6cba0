#pragma once
// What the four small menu scenes (options, progress, skins, credits) share: the menu scale and
// graphics, the full-screen background, the return button in the bottom-left corner, text items and
// row hints in the menus' fonts, a touch anywhere dropping the controller focus, and the back key
// (closes an open dialog, else acts as the return button).

#include <string>

#include "engine/scene.h"
#include "engine/transitions.h"

namespace engine {
class Label;
class Menu;
class MenuItem;
class MenuItemLabel;
class MenuItemSprite;
class TouchListener;
}  // namespace engine

class MenuPage : public engine::Layer {
  public:
    ~MenuPage() override;

    // The return button's action (each page knows where it leads).
    virtual void goBack() = 0;
    // The back key: closes an open dialog, else goes back.
    void backPressed();

    void onEnter() override;
    void onExit() override;

    engine::Menu* menu = nullptr;  // not owned: a child
    engine::MenuItemSprite* returnItem = nullptr;

    // A text item in the menus' item font ("titlesInv.fnt", or the TTF "Default" for the Asian scripts).
    static engine::Ptr<engine::MenuItemLabel> textItem(const std::string& text);
    // A row's name in the hint font ("titles.fnt", or the TTF "Default"), anchored to end at x.
    static engine::Ptr<engine::Label> hintLabel(const std::string& text);

  protected:
    // Sets the scene code, the menu scale and graphics, adds the background and the menu with the
    // return button (tag returnTag).
    void setUpPage(int sceneCode, int returnTag);
    // True while a scene change started by this page is under way: buttons do nothing then.
    bool leaving = false;
    // Leaves for a scene through the transition (once; later presses are ignored).
    void leaveTo(engine::Ptr<engine::Scene> next);
    float W = 0, H = 0;
    float margin = 0;  // 0.05 on a TV box: nothing closer to the screen's edge
    float k = 1;       // H / 768

  private:
    engine::Ptr<engine::TouchListener> focusReset_;
};

// The main menu coming back from the top edge, over the page that leaves downwards.
class TransitionSlideInT : public engine::TransitionScene {
  public:
    static engine::Ptr<TransitionSlideInT> create(float duration, engine::Ptr<engine::Scene> scene);

  protected:
    using engine::TransitionScene::TransitionScene;
    void drawScenes(engine::Renderer& renderer, const engine::AffineTransform& parentTransform,
                    float t) override;
};

namespace menu_pages {
// The scenes by code, each fresh (2 options, 6 progress, 7 credits, 8 skins); null for other codes.
engine::Ptr<engine::Scene> sceneFor(int sceneCode);
// The main menu sliding in from the top in 1 s, the way back from options and skins.
engine::Ptr<engine::Scene> mainMenuFromTop();
// Horizontal flip of 0.75 s between options and its progress and credits pages.
engine::Ptr<engine::Scene> flipTo(engine::Ptr<engine::Scene> next);
}  // namespace menu_pages
