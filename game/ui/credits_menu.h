#pragma once
// Credits: the version, the studio, the legal notice and who did what, scrolling up slowly and starting
// again from below once the end has passed. A drag holds the list still until the finger lifts.

#include "engine/scroll_view.h"
#include "game/ui/menu_page.h"

class CreditsMenu : public MenuPage {
  public:
    static constexpr int kTagReturn = 7101;
    // The content's own height above the screen's (the list is laid out from 4600 + H down).
    static constexpr float kListHeight = 4600;
    // The years the legal notice names.
    static constexpr const char* kYears = "2014-2026";

    // Sets the current scene to credits (7).
    static engine::Ptr<engine::Scene> scene();
    static engine::Ptr<CreditsMenu> create();

    void goBack() override;
    // One frame of the automatic scrolling (started two seconds after the page is built).
    void update(float dt) override;

    engine::ScrollView* scroll = nullptr;  // not owned: a child
    engine::Node* content = nullptr;       // not owned: the scroll view's container
    // The bottom of the last element laid out (the list's end, in content points).
    float listBottom = 0;

  private:
    void build();
};
