#pragma once
// The game's one modal dialog. Its kind decides the title, the text, the buttons, the extra content
// (rating stars, age picker, picture) and what the buttons do; it is opened only through
// Game::showAlert, one at a time, on top of the running menu scene, and swallows every touch.
//
// Kinds: 1 erase progress, 3 cloud save, 5 rating, 6 exit the game, 7 locked ball, 8 new ball,
// 11 news links, 12 shop, 13 thanks for rating, 14 the player's age.

#include "engine/color_layer.h"

namespace engine {
class Label;
class Menu;
class MenuItem;
class MenuItemSprite;
class Node;
class Scale9Sprite;
class Sprite;
class TouchListener;
class Touch;
}  // namespace engine

class AlertLayer : public engine::ColorLayer {
  public:
    // Focus-grid tags inside a dialog.
    static constexpr int kTagClose = 9102, kTagGrey = 9201, kTagGreen = 9202, kTagStar0 = 9400,
                         kTagFace = 9900, kTagAgeLabel = 9901, kTagAgeLeft = 9902, kTagAgeRight = 9903;
    static constexpr int kMinAge = 3, kMaxAge = 100;

    // Whether this build lays out dialogs of the kind.
    static bool isKnownKind(int kind);
    static engine::Ptr<AlertLayer> create(int kind, int param);
    AlertLayer(int kind, int param);
    ~AlertLayer() override;

    int kind = 0;
    int param = 0;
    engine::Scale9Sprite* box = nullptr;
    engine::Node* content = nullptr;
    engine::Menu* menu = nullptr;
    engine::MenuItem* greenButton = nullptr;
    engine::MenuItem* greyButton = nullptr;
    engine::MenuItem* closeButton = nullptr;
    engine::Label* title = nullptr;
    engine::Label* text = nullptr;
    // Kind 5.
    engine::Sprite* face = nullptr;
    engine::MenuItem* stars[5] = {};
    int rating = 0;
    // Kind 14.
    engine::Label* ageLabel = nullptr;
    engine::Sprite* leftArrow = nullptr;
    engine::Sprite* rightArrow = nullptr;
    int age = 18;
    // A controller's step for the age picker, applied on the next frame (0: none).
    int pendingAgeStep = 0;
    // Touch state.
    bool fingerDown = false;
    float holdTime = 0;
    engine::Vec2 touchStart, lastTouch;
    float moveSum = 0;
    // The focus the menu had when the dialog opened (0: none).
    int savedFocus = 0;

    void hide();
    // The green button, as the controller's confirm.
    void confirm();
    void clickClose();
    void changeRateStar(int delta);
    void updateRateStars(int newRating);
    void updateAge(int delta);
    void tapAge(engine::Vec2 point);
    void moveAge(float dx);
    void showInvisibleButtons();

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

  private:
    void build();
    engine::Ptr<engine::Label> makeLabel(const std::string& s, float size);
    engine::Ptr<engine::MenuItem> makeButton(const std::string& key, const std::string& frame,
                                             void (AlertLayer::*action)(), float* labelHeight);
    void touchStars(engine::Vec2 point);
    bool onTouchBegan(engine::Touch* t);
    void onTouchMoved(engine::Touch* t);
    void onTouchEnded(engine::Touch* t);
    void onTouchCancelled(engine::Touch* t);

    // Button actions.
    void eraseGame();
    void cloudOn();
    void cloudOff();
    void exitGame();
    void newBallOk();
    void openStore();
    void confirmAge();
    void rateOrFeedback();

    engine::Ptr<engine::TouchListener> listener_;
};
