#include "game/ui/skins_menu.h"

#include <cstdio>

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "game/app/codes.h"
#include "game/app/game.h"
#include "game/host/localized_string.h"
#include "game/host/native_utils.h"
#include "game/ui/menu_util.h"

using engine::Vec2;

namespace {

const char* unlockKeyOf(int ball) {
    switch (ball) {
        case 2:
            return "tmbgold";
        case 3:
            return "tmbfoot";
        case 4:
            return "tmbbasket";
        case 5:
            return "tmbsocial";
        case 6:
            return "tmbblack";
        case 7:
            return "tmbberry";
        case 8:
            return "tmbcover";
        default:
            return nullptr;
    }
}

constexpr uint8_t kLockedOpacity = 125;

}  // namespace

bool SkinsMenu::isBallUnlocked(int ball) {
    if (ball == 1) return true;
    if (ball == 5 && Game::sharedGame()->isTV) return true;
    const char* key = unlockKeyOf(ball);
    return key && engine::SettingsStore::instance().getBoolForKey(key, false);
}

engine::Ptr<engine::Scene> SkinsMenu::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

engine::Ptr<SkinsMenu> SkinsMenu::create() {
    auto layer = engine::make<SkinsMenu>();
    layer->build();
    return layer;
}

void SkinsMenu::build() {
    setUpPage(8, kTagReturn);
    Game* game = Game::sharedGame();
    game->addGraphics("Select");  // the cup

    auto t = game->isAsianLang()
                 ? engine::Label::createWithTTF(localizedString("CHARACTER_TITLE"), "Default", 52)
                 : engine::Label::createWithBMFont("titles.fnt", localizedString("CHARACTER_TITLE"));
    t->setPosition(W / 2, H - 100 * k);
    menu_util::fitWidth(t.get(), 0.8f * W);
    addChild(t, 2);
    title = t.get();

    for (int i = 0; i < kBallCount; ++i) {
        const int ball = kBalls[i];
        char frame[24];
        std::snprintf(frame, sizeof frame, "character_%02d", ball);
        auto normal = menu_util::sprite(frame);
        auto pressed = menu_util::sprite(frame);
        // Balls 1 and 5 are green already: a lighter tint still shows the press.
        pressed->setColor(ball == 1 || ball == 5 ? engine::Color3B{115, 255, 115}
                                                 : engine::Color3B{0, 255, 0});
        auto item = engine::MenuItemSprite::create(normal, pressed,
                                                   [this, ball](engine::MenuItem*) { pressBall(ball); });
        item->setCascadeOpacityEnabled(true);
        item->setPosition(W / 4.625f + (i % 4) * 0.875f * W / 4.625f,
                          H - 35 * k - H / 2.875f - (i / 4) * 0.875f * H / 2.875f);
        item->setTag(kTags[i]);
        if (!isBallUnlocked(ball)) item->setOpacity(kLockedOpacity);
        menu->addChild(item);
        ballItems[i] = item.get();
    }

    // The stored choice, unless that ball is locked (then ball 1, which becomes the choice).
    chosen = engine::SettingsStore::instance().getIntegerForKey("chrtNum", 1);
    if (chosen < 1 || chosen > kBallCount || !isBallUnlocked(chosen)) {
        chosen = 1;
        game->setChrtNum(1);
    }
    game->chrtNum = chosen;
    auto ring = menu_util::sprite("circle");
    ring->setScale(1.05f);
    ring->setPosition(itemOf(chosen)->getPosition());
    addChild(ring, 4);
    circle = ring.get();

    auto cupNormal = menu_util::sprite("achCup_GP");
    auto cupPressed = menu_util::sprite("achCup_GP");
    cupPressed->setScale(0.95f);
    cupPressed->setColor(engine::Color3B{150, 150, 150});
    auto cup = engine::MenuItemSprite::create(cupNormal, cupPressed,
                                              [this](engine::MenuItem*) { openAchievements(); });
    cup->setPosition(W - 70 * k, 115 * k);
    cup->setTag(kTagCup);
    menu->addChild(cup);
    cupItem = cup.get();

    game->defaultFocus(8, this);
}

engine::MenuItemSprite* SkinsMenu::itemOf(int ball) const {
    for (int i = 0; i < kBallCount; ++i)
        if (kBalls[i] == ball) return ballItems[i];
    return ballItems[0];
}

void SkinsMenu::pressBall(int ball) {
    if (leaving) return;
    Game* game = Game::sharedGame();
    game->click();
    engine::MenuItemSprite* item = itemOf(ball);
    if (item->getOpacity() == 255) {
        chosen = ball;
        game->setChrtNum(ball);
        circle->setPosition(item->getPosition());
        return;
    }
    // The golden ball is the one rating earns: its dialog leads on to the rating.
    if (ball == 2)
        game->showAlert(dialog::kNewBall, 2);
    else
        game->showAlert(dialog::kLockedBall, ball);
}

void SkinsMenu::openAchievements() {
    if (leaving) return;
    Game::sharedGame()->click();
    if (!NativeUtils::isSignedIn())
        NativeUtils::signIn();
    else
        NativeUtils::showAchievements();
}

void SkinsMenu::goBack() {
    leaveTo(menu_pages::mainMenuFromTop());
}
