#pragma once
// Options: music and sound on or off, the control layout, the language, and the doors to the progress
// and credits pages; outside TV mode also the privacy page.

#include "game/ui/menu_page.h"

namespace engine {
class MenuItemToggle;
class Sprite;
}  // namespace engine

class OptionsMenu : public MenuPage {
  public:
    static constexpr int kTagReturn = 2701, kTagPrivacy = 2702, kTagMusic = 2101, kTagSound = 2201,
                         kTagControls = 2301, kTagLanguage = 2401, kTagProgress = 2501, kTagAbout = 2601;

    // Sets the current scene to options (2).
    static engine::Ptr<engine::Scene> scene();
    static engine::Ptr<OptionsMenu> create();

    void goBack() override;
    void switchMusic();
    void switchSound();
    void switchControls();
    // One language on (back when the controller's left asked for it), then the page again in it.
    void switchLanguage();
    void goProgress();
    void goAbout();
    void goPrivacy();

    // The parts (not owned: children of the menu).
    engine::MenuItemToggle* musicItem = nullptr;
    engine::MenuItemToggle* soundItem = nullptr;
    engine::MenuItemToggle* controlsItem = nullptr;
    engine::MenuItemToggle* languageItem = nullptr;
    engine::MenuItem* progressItem = nullptr;
    engine::MenuItem* aboutItem = nullptr;
    engine::MenuItem* privacyItem = nullptr;
    engine::Sprite* flag = nullptr;

  private:
    void build();
};
