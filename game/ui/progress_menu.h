#pragma once
// Progress: erase the progress, switch cloud saving, and set the player's age. Each opens its dialog;
// the dialogs rebuild this page when they change something.

#include "game/ui/menu_page.h"

class ProgressMenu : public MenuPage {
  public:
    static constexpr int kTagReset = 6101, kTagCloud = 6201, kTagAge = 6401, kTagReturn = 6501;

    // Sets the current scene to progress (6).
    static engine::Ptr<engine::Scene> scene();
    static engine::Ptr<ProgressMenu> create();

    void goBack() override;
    void resetProgress();
    void switchCloud();
    void chooseAge();

    engine::MenuItem* resetItem = nullptr;  // not owned: children of the menu
    engine::MenuItem* cloudItem = nullptr;
    engine::MenuItem* ageItem = nullptr;

  private:
    void build();
};
