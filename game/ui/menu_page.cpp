#include "game/ui/menu_page.h"

#include "engine/input.h"
#include "engine/keys.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/stage.h"
#include "game/app/game.h"
#include "game/ui/credits_menu.h"
#include "game/ui/main_menu.h"
#include "game/ui/menu_util.h"
#include "game/ui/options_menu.h"
#include "game/ui/progress_menu.h"
#include "game/ui/skins_menu.h"

using engine::Vec2;

MenuPage::~MenuPage() = default;

void MenuPage::setUpPage(int sceneCode, int returnTag) {
    Game* game = Game::sharedGame();
    game->sceneCode = sceneCode;
    game->applyLanguageFonts();
    // A dialog or the host asks for a fresh copy when the data shown changed.
    Game::setSceneRebuilder(sceneCode, [sceneCode] {
        if (auto next = menu_pages::sceneFor(sceneCode))
            engine::Stage::instance().replaceScene(engine::TransitionFade::create(0.5f, next));
    });
    game->scaleToMenu();
    for (const char* g : {"Menu", "MenuBack", "MenuButtons", "MenuButtonsGrad"})
        game->addGraphics(g);

    W = menu_util::winWidth();
    H = menu_util::winHeight();
    k = H / 768.0f;
    margin = game->isTV ? 0.05f : 0.0f;

    auto back = menu_util::sprite("back0");
    back->setPosition(W / 2, H / 2);
    back->setScale(engine::Stage::instance().getContentScaleFactor());
    addChild(back, 0);

    auto m = engine::Menu::create();
    auto ret = Game::createButton("return", [this](engine::MenuItem*) {
        if (leaving) return;
        Game::sharedGame()->click();
        goBack();
    });
    ret->setPosition(k * (60 + W * margin), k * (60 + H * margin));
    ret->setTag(returnTag);
    Game::extendButtonArea(ret.get(), 1.5f, 1.5f);
    m->addChild(ret);
    returnItem = ret.get();
    addChild(m, 5);
    menu = m.get();
}

void MenuPage::leaveTo(engine::Ptr<engine::Scene> next) {
    if (leaving || !next) return;
    leaving = true;
    engine::Stage::instance().replaceScene(std::move(next));
}

void MenuPage::backPressed() {
    if (Game::sharedGame()->hideAllAlerts()) return;
    if (leaving) return;
    Game::sharedGame()->click();
    goBack();
}

void MenuPage::onEnter() {
    engine::Layer::onEnter();
    auto& dispatcher = engine::Stage::instance().getEventDispatcher();
    // Any touch drops the controller focus; the touch itself goes on to the menu.
    auto touches = engine::TouchListener::create();
    touches->onTouchBegan = [](engine::Touch*) {
        Game::sharedGame()->resetFocus();
        return false;
    };
    dispatcher.addListenerWithFixedPriority(touches, -1);
    focusReset_ = touches;
    auto keys = engine::KeyListener::create();
    keys->onKeyPressed = [this](int code) {
        if (code == engine::kKeyBack) backPressed();
    };
    dispatcher.addListenerWithSceneGraphPriority(keys, this);
}

void MenuPage::onExit() {
    auto& dispatcher = engine::Stage::instance().getEventDispatcher();
    dispatcher.removeListenersForNode(this);
    if (focusReset_) dispatcher.removeListener(focusReset_.get());
    focusReset_ = nullptr;
    engine::Layer::onExit();
}

engine::Ptr<engine::MenuItemLabel> MenuPage::textItem(const std::string& text) {
    engine::Ptr<engine::Label> label;
    if (Game::sharedGame()->isAsianLang()) {
        label = engine::Label::createWithTTF(text, "Default", 52);
        label->setColor(engine::Color3B{204, 51, 51});
    } else {
        label = engine::Label::createWithBMFont("titlesInv.fnt", text);
    }
    return engine::MenuItemLabel::create(label);
}

engine::Ptr<engine::Label> MenuPage::hintLabel(const std::string& text) {
    engine::Ptr<engine::Label> label = Game::sharedGame()->isAsianLang()
                                           ? engine::Label::createWithTTF(text, "Default", 52)
                                           : engine::Label::createWithBMFont("titles.fnt", text);
    label->setAnchorPoint(Vec2(1, 0.5f));
    return label;
}

engine::Ptr<TransitionSlideInT> TransitionSlideInT::create(float duration, engine::Ptr<engine::Scene> scene) {
    return engine::Ptr<TransitionSlideInT>(new TransitionSlideInT(duration, std::move(scene)));
}

void TransitionSlideInT::drawScenes(engine::Renderer& renderer,
                                    const engine::AffineTransform& parentTransform, float t) {
    const float h = engine::Stage::instance().getWinSize().height;
    drawScene(getOutScene(), renderer, parentTransform * engine::AffineTransform::translation(0, -h * t));
    drawScene(getInScene(), renderer, parentTransform * engine::AffineTransform::translation(0, h * (1 - t)));
}

namespace menu_pages {

engine::Ptr<engine::Scene> sceneFor(int sceneCode) {
    switch (sceneCode) {
        case 2:
            return OptionsMenu::scene();
        case 6:
            return ProgressMenu::scene();
        case 7:
            return CreditsMenu::scene();
        case 8:
            return SkinsMenu::scene();
        default:
            return nullptr;
    }
}

engine::Ptr<engine::Scene> mainMenuFromTop() {
    return TransitionSlideInT::create(1.0f, MainMenu::scene());
}

engine::Ptr<engine::Scene> flipTo(engine::Ptr<engine::Scene> next) {
    return engine::TransitionFlipX::create(0.75f, std::move(next));
}

}  // namespace menu_pages
