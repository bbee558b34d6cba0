#include "game/ui/progress_menu.h"

#include "engine/label.h"
#include "engine/menu.h"
#include "game/app/codes.h"
#include "game/app/game.h"
#include "game/host/localized_string.h"
#include "game/ui/options_menu.h"

using engine::Vec2;

engine::Ptr<engine::Scene> ProgressMenu::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

engine::Ptr<ProgressMenu> ProgressMenu::create() {
    auto layer = engine::make<ProgressMenu>();
    layer->build();
    return layer;
}

void ProgressMenu::build() {
    setUpPage(6, kTagReturn);
    Game* game = Game::sharedGame();
    auto rowY = [this](int row) { return H - row * H / 7; };

    auto reset = textItem(localizedString("RESET"));
    reset->setCallback([this](engine::MenuItem*) { resetProgress(); });
    reset->setPosition(W / 2, rowY(2));
    reset->setTag(kTagReset);
    menu->addChild(reset);
    resetItem = reset.get();

    // The switch shows the state; its dialog asks before changing it.
    auto cloud = textItem(localizedString(game->isCloud() ? "ON" : "OFF"));
    cloud->setCallback([this](engine::MenuItem*) { switchCloud(); });
    cloud->setAnchorPoint(Vec2(0, 0.5f));
    cloud->setPosition(W / 2 + 50, rowY(3));
    cloud->setTag(kTagCloud);
    menu->addChild(cloud);
    cloudItem = cloud.get();
    auto hint = hintLabel(localizedString("CLOUD_ANDROID"));
    hint->setPosition(W / 2 + 50 - 24, rowY(3));
    addChild(hint, 2);

    auto age = textItem(localizedString("OPTIONS_AGE_BUTTON"));
    age->setCallback([this](engine::MenuItem*) { chooseAge(); });
    age->setPosition(W / 2, rowY(5));
    age->setTag(kTagAge);
    menu->addChild(age);
    ageItem = age.get();

    game->defaultFocus(6, this);
}

void ProgressMenu::goBack() {
    leaveTo(menu_pages::flipTo(OptionsMenu::scene()));
}

void ProgressMenu::resetProgress() {
    if (leaving) return;
    Game::sharedGame()->click();
    Game::sharedGame()->showAlert(dialog::kEraseProgress);
}

void ProgressMenu::switchCloud() {
    if (leaving) return;
    Game::sharedGame()->click();
    Game::sharedGame()->showAlert(dialog::kCloudSave);
}

void ProgressMenu::chooseAge() {
    if (leaving) return;
    Game::sharedGame()->click();
    Game::sharedGame()->showAlert(dialog::kAge);
}
