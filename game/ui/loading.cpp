#include "game/ui/loading.h"

#include "engine/label.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/stage.h"
#include "game/app/app_delegate.h"
#include "game/app/codes.h"
#include "game/app/game.h"
#include "game/host/localized_string.h"

engine::Ptr<engine::Scene> Loading::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

engine::Ptr<Loading> Loading::create() {
    auto layer = engine::make<Loading>();
    layer->build();
    return layer;
}

void Loading::build() {
    Game* game = Game::sharedGame();
    game->sceneCode = scene::kLoading;
    game->applyLanguageFonts();
    const engine::Size win = engine::Stage::instance().getWinSize();
    const float W = win.width, H = win.height;
    const float m = game->isTV ? 0.05f : 0.0f;

    auto back = engine::Sprite::create("loading.png");
    if (!back) {
        engine::log("Loading: no \"loading.png\"");
        back = engine::Sprite::create();
    }
    back->setPosition(W / 2, H / 2);
    const engine::Size s = back->getContentSize();
    if (s.width > 0 && s.height > 0) back->setScale(W / H > 16.0f / 9.0f ? W / s.width : H / s.height);
    addChild(back);
    picture = back.get();

    const char* font = game->isAsianLang() ? "Default" : "Fonts/TTF/SharkSoftBites.ttf";
    auto text = engine::Label::createWithTTF(localizedString("LOADING"), font, 42);
    text->setColor(engine::Color3B{255, 255, 255});
    text->setAnchorPoint(engine::Vec2(1, 0));
    text->setPosition(W - 20 - m * W, 7 + m * H);
    addChild(text, 1);
    label = text.get();

    scheduleOnce([](float) { AppDelegate::startApp(); }, "startApp", 0.1f);
}
