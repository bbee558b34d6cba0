#include "game/ui/main_menu.h"

#include <algorithm>
#include <cmath>

#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/input.h"
#include "engine/keys.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/particle_system.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "engine/stage.h"
#include "engine/transitions.h"
#include "game/app/codes.h"
#include "game/app/game.h"
#include "game/host/localized_string.h"
#include "game/host/native_utils.h"
#include "game/ui/menu_hooks.h"
#include "game/ui/menu_transitions.h"
#include "game/ui/menu_util.h"
#include "game/ui/select_level.h"

using engine::Vec2;

namespace {

// The badge's text stays inside the ring drawn this far from its middle (a share of the badge's width).
constexpr float kMerchTextRadius = 0.40f;

// Scales a label (at its place and turn in its parent) down until its box lies within the circle; returns
// the scale it keeps.
float fitInCircle(engine::Node* label, Vec2 centre, float radius) {
    const engine::Size size = label->getContentSize();
    const float turn = -label->getRotation() * 3.14159265f / 180;  // counter-clockwise
    const float c = std::cos(turn), s = std::sin(turn);
    const Vec2 at = label->getPosition() - centre;
    auto fits = [&](float scale) {
        const float hw = size.width * scale / 2, hh = size.height * scale / 2;
        for (float x : {-hw, hw})
            for (float y : {-hh, hh}) {
                const float px = at.x + x * c - y * s, py = at.y + x * s + y * c;
                if (px * px + py * py > radius * radius) return false;
            }
        return true;
    };
    const float start = label->getScaleX();
    if (fits(start)) return start;
    float lo = 0, hi = start;
    for (int i = 0; i < 24; ++i) {
        const float mid = (lo + hi) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    label->setScale(lo);
    return lo;
}

// The text broken at the space nearest its middle; empty when it has none.
std::string inTwoLines(const std::string& text) {
    size_t best = std::string::npos;
    for (size_t i = text.find(' '); i != std::string::npos; i = text.find(' ', i + 1))
        if (best == std::string::npos ||
            std::abs(double(i) - text.size() / 2.0) < std::abs(double(best) - text.size() / 2.0))
            best = i;
    if (best == std::string::npos) return {};
    std::string two = text;
    two[best] = '\n';
    return two;
}

constexpr int kTagAfterDelay = 61;  // the layer's delayed scene change

engine::SettingsStore& store() {
    return engine::SettingsStore::instance();
}

// The merch text is drawn a bit larger or smaller in some languages so that it reads on the badge.
float merchTextFactor(int language) {
    switch (language) {
        case 1:
        case 2:
        case 8:
            return 17.0f / 13.0f;
        case 4:
        case 6:
        case 7:
        case 12:
            return 12.0f / 13.0f;
        case 13:
        case 14:
            return 16.0f / 13.0f;
        default:
            return 1.0f;
    }
}

}  // namespace

engine::Ptr<engine::Scene> MainMenu::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

engine::Ptr<MainMenu> MainMenu::create() {
    auto layer = engine::make<MainMenu>();
    layer->build();
    return layer;
}

MainMenu::~MainMenu() = default;

void MainMenu::build() {
    Game* game = Game::sharedGame();
    previousScene = game->sceneCode;
    game->sceneCode = scene::kMainMenu;
    game->applyLanguageFonts();
    // Rebuilt in place when its data changes (sign-in, cloud load).
    Game::setSceneRebuilder(1, [] {
        engine::Stage::instance().replaceScene(engine::TransitionFade::create(0.5f, MainMenu::scene()));
    });

    // After a boss level the scene flow comes back here by volume.
    Game::setLevelSelectionFactory([](int v) { return SelectLevel::scene(v); });
    game->scaleToMenu();
    for (const char* g : {"Menu", "MenuBack", "MenuButtons", "MenuButtonsGrad"})
        game->addGraphics(g);

    W = menu_util::winWidth();
    H = menu_util::winHeight();
    const float k = H / 768.0f;
    const float csf = engine::Stage::instance().getContentScaleFactor();

    auto back = menu_util::sprite("back");
    back->setPosition(W / 2, H / 2);
    back->setScale(csf);
    addChild(back, 0);

    // The logo drops in, unless the player only stepped back from the options.
    auto label = menu_util::sprite("label");
    const Vec2 logoRest(W / 2, H - 145 * k);
    if (previousScene == 2) {
        label->setPosition(logoRest);
    } else {
        label->setPosition(W / 2, H + 80 * k);
        label->runAction(engine::EaseBounceOut::create(engine::MoveTo::create(1.25f, logoRest)));
    }
    addChild(label, 2);
    logo = label.get();

    // The characters swing up from below the bottom corners.
    auto r = menu_util::sprite("red");
    r->setAnchorPoint(Vec2(0, -1));
    r->setPosition(-115 * k, -r->getContentSize().height - 80 * k);
    r->setRotation(-30);
    auto b = menu_util::sprite("black");
    b->setAnchorPoint(Vec2(1, -1));
    b->setPosition(W + 85 * k, -b->getContentSize().height - 70 * k);
    b->setRotation(30);
    for (engine::Sprite* s : {r.get(), b.get()})
        s->runAction(
            engine::Sequence::create(engine::DelayTime::create(1.0f),
                                     engine::EaseElasticOut::create(engine::RotateTo::create(2.25f, 0.0f))));
    addChild(r, 1);
    addChild(b, 1);
    red = r.get();
    black = b.get();

    // Buttons.
    auto play = Game::createButton("play", [this](engine::MenuItem*) { goStory(); });
    const Vec2 playAt(W / 2, H / 2 - 40 * k);
    play->setPosition(playAt);
    Game::extendButtonArea(play.get(), 1.2f, 1.2f);
    play->setTag(kTagStory);
    auto mask = Game::createButton("mask", [this](engine::MenuItem*) { goShirts(); });
    mask->setPosition(playAt.x - 0.15f * W, playAt.y);
    mask->setTag(kTagSkins);
    auto time = Game::createButton("time", [this](engine::MenuItem*) { goTime(); });
    time->setPosition(playAt.x + 0.15f * W, playAt.y);
    time->setTag(kTagTime);

    const float rowY = 60 * k;
    auto more = Game::createButton("more", [this](engine::MenuItem*) { moreGames(); });
    more->setPosition(W / 2 - 0.15f * W, rowY);
    more->setTag(kTagMore);
    auto options = Game::createButton("options", [this](engine::MenuItem*) { goOptions(); });
    options->setPosition(W / 2 - 0.05f * W, rowY);
    options->setTag(kTagOptions);
    auto tw = Game::createButton("twetter", [this](engine::MenuItem*) { twetter(); });
    tw->setPosition(W / 2 + 0.05f * W, rowY);
    tw->setTag(kTagTwitter);
    auto fb = Game::createButton("facebook", [this](engine::MenuItem*) { facebook(); });
    fb->setPosition(W / 2 + 0.15f * W, rowY);
    fb->setTag(kTagFacebook);

    auto m = engine::Menu::create();
    m->addChild(play);
    m->addChild(mask);
    m->addChild(options);
    if (game->isTV) {
        // A TV box has no browser for the links: only play, skins, time and options, the options
        // button larger under play.
        options->setPosition(playAt.x, playAt.y - 0.15f * W);
        options->setScale(1.23f);
    } else {
        m->addChild(more);
        m->addChild(tw);
        m->addChild(fb);
        auto merch = makeMerchBadge();
        m->addChild(merch);
        merchItem = merch.get();
        moreItem = more.get();
        twitterItem = tw.get();
        facebookItem = fb.get();
    }
    m->addChild(time);
    playItem = play.get();
    maskItem = mask.get();
    timeItem = time.get();
    optionsItem = options.get();

    // The time button spins for attention until time mode has been tried.
    if (!store().getBoolForKey("wasInTimeMode", false)) {
        time->runAction(engine::Sequence::create(
            engine::RotateBy::create(2.5f, 1800.0f), engine::CallFunc::create([this] {
                Game::sharedGame()->playEffect("get_medal");
                if (auto stars = engine::ParticleSystem::create("stars.plist")) {
                    stars->setPosition(timeItem->getPosition());
                    stars->setAutoRemoveOnFinish(true);
                    addChild(stars, 4);
                }
            })));
    }

    m->setOpacity(0);
    m->runAction(engine::Sequence::create(engine::DelayTime::create(1.25f), engine::FadeIn::create(0.5f)));
    addChild(m, 3);
    menu = m.get();

    if (!engine::audio().isBackgroundMusicPlaying())
        engine::audio().preloadBackgroundMusic(Game::soundFile("menu"));
    if (game->isCloud()) NativeUtils::loadFromCloud();
    Game::sharedGame()->defaultFocus(1, this);
}

engine::Ptr<engine::MenuItemSprite> MainMenu::makeMerchBadge() {
    Game* game = Game::sharedGame();
    auto face = [&](bool pressed) {
        auto badge = menu_util::sprite("merchRound");
        badge->setCascadeOpacityEnabled(true);  // the text fades in with the menu
        if (pressed) badge->setColor(engine::Color3B{150, 150, 150});
        const engine::Size bs = badge->getContentSize();
        const float size = bs.width * 0.125f * merchTextFactor(game->currentLanguage);
        // Long translations are drawn smaller rather than running past the badge's ring, on two lines
        // where that lets them stay larger.
        const std::string words = localizedString("OFFICIAL_MERCH");
        engine::Ptr<engine::Label> text;
        float kept = 0;
        for (const std::string& t : {words, inTwoLines(words)}) {
            if (t.empty()) continue;
            auto label = engine::Label::createWithTTF(t, "Fonts/TTF/Roboto-Black.ttf", std::max(size, 1.0f),
                                                      engine::Size(0, 0), engine::TextHAlignment::Center);
            label->setColor(engine::Color3B{0, 0, 0});
            label->setAnchorPoint(Vec2(0.5f, 0.5f));
            label->setPosition(0.55f * bs.width, 0.3f * bs.height);
            label->setRotation(-32);
            const float scale =
                fitInCircle(label.get(), Vec2(bs.width / 2, bs.height / 2), bs.width * kMerchTextRadius);
            if (!text || scale > kept * 1.15f) {
                text = label;
                kept = scale;
            }
        }
        badge->addChild(text);
        return badge;
    };
    auto item =
        engine::MenuItemSprite::create(face(false), face(true), [this](engine::MenuItem*) { gotoMerch(); });
    item->setAnchorPoint(Vec2(0, 1));
    item->setPosition(-1, H + 1);
    item->setTag(kTagMerch);
    item->setScale(0);
    const float target = (W / H - 0.3f) * 0.5f;
    item->runAction(
        engine::Sequence::create(engine::DelayTime::create(1.5f),
                                 engine::EaseBounceOut::create(engine::ScaleTo::create(1.2f, target))));
    return item;
}

void MainMenu::onEnter() {
    engine::Layer::onEnter();
    auto& dispatcher = engine::Stage::instance().getEventDispatcher();
    // Any touch drops the controller focus; the touch itself goes on to the menu.
    auto touches = engine::TouchListener::create();
    touches->onTouchBegan = [](engine::Touch*) {
        Game::sharedGame()->resetFocus();
        return false;
    };
    // Ahead of the menu, which would keep the touches on its buttons to itself.
    dispatcher.addListenerWithFixedPriority(touches, -1);
    // Kept because this listener is registered by priority and not tied to the node, so onExit has
    // to remove it by pointer.
    focusReset_ = touches;
    auto keys = engine::KeyListener::create();
    keys->onKeyPressed = [this](int code) {
        if (code == engine::kKeyBack) backPressed();
    };
    dispatcher.addListenerWithSceneGraphPriority(keys, this);
}

void MainMenu::onExit() {
    auto& dispatcher = engine::Stage::instance().getEventDispatcher();
    // This covers only the key listener that was bound to this node. Without the separate removal
    // below, the touch listener would go on resetting the focus in later scenes.
    dispatcher.removeListenersForNode(this);
    if (focusReset_) dispatcher.removeListener(focusReset_.get());
    focusReset_ = nullptr;
    engine::Layer::onExit();
}

void MainMenu::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    if (!engine::audio().isBackgroundMusicPlaying())
        engine::audio().playBackgroundMusic(Game::soundFile("menu"), true);
    // Asked on every visit until an age has been confirmed.
    if (!store().getBoolForKey("Tumbo_player_age_selected", false)) menu_hooks::showAlert(dialog::kAge);
}

// True while the layer or the menu node runs an action of its own. That covers the entrance fade,
// the exit fade and the delayed scene change; animations on the logo, the characters or single
// buttons don't count. The handlers return early on it, so a second press can't start a second
// scene change.
bool MainMenu::isBusy() const {
    return getNumberOfRunningActions() > 0 || (menu && menu->getNumberOfRunningActions() > 0);
}

void MainMenu::goStory() {
    // Tested here as well as in goGame, because the mode is written in between: a late press
    // during the exit must not replace the mode already chosen.
    if (isBusy()) return;
    Game::sharedGame()->gameMode = 0;
    goGame();
}

void MainMenu::goTime() {
    if (isBusy()) return;
    // Stored on the first accepted press, which stops the attention spin the next time the menu is
    // built.
    store().setBoolForKey("wasInTimeMode", true);
    Game::sharedGame()->gameMode = 1;
    goGame();
}

// Turns both characters back to the angles they were given in build, so they leave along the arc
// they came in on. The two angles here and there have to be changed together.
void MainMenu::charactersOut() {
    red->runAction(engine::EaseBackIn::create(engine::RotateTo::create(1.0f, -30.0f)));
    black->runAction(engine::EaseBackIn::create(engine::RotateTo::create(1.0f, 30.0f)));
}

void MainMenu::goGame() {
    if (isBusy()) return;
    Game* game = Game::sharedGame();
    game->click();
    charactersOut();
    logo->runAction(engine::EaseBackIn::create(engine::MoveTo::create(1.0f, Vec2(W / 2, H + 80 * H / 768))));
    menu->setEnabled(false);
    menu->runAction(engine::FadeOut::create(0.4f));
    // The inner clamp keeps the level in range before its volume is looked up, so a stored level
    // of 0 is treated as level 1; the outer one keeps the result a valid volume. It is computed
    // now and captured by value, so the delayed call doesn't depend on later changes.
    const int volume = std::clamp(Game::levelVolume(std::clamp(game->currentLevel, 1, Game::kLevelCount)), 1,
                                  Game::kVolumeCount);
    // The 1.15 s outlast the 1 s exit of the logo and characters, so the scene is replaced only
    // after they are gone. Running this on the layer also keeps isBusy true after the menu's 0.4 s
    // fade has ended.
    auto go = engine::Sequence::create(engine::DelayTime::create(1.15f), engine::CallFunc::create([volume] {
                                           engine::Stage::instance().replaceScene(SelectLevel::scene(volume));
                                       }));
    go->setTag(kTagAfterDelay);
    runAction(go);
}

void MainMenu::slideToMenuScene(int sceneCode) {
    // Checked before anything is disabled or animated, so a scene that isn't available leaves the
    // menu fully usable.
    if (!menu_hooks::hasMenuScene(sceneCode)) {
        engine::log("scene %d not available yet", sceneCode);
        return;
    }
    menu->setEnabled(false);
    menu->runAction(engine::FadeOut::create(0.4f));
    charactersOut();
    // The slide begins at 0.9 s, a little before the characters' 1 s swing ends, so the two
    // movements overlap. The next scene is created only at that moment, not at the press.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.9f), engine::CallFunc::create([sceneCode] {
                                           if (auto next = menu_hooks::makeMenuScene(sceneCode))
                                               engine::Stage::instance().replaceScene(
                                                   TransitionSlideInB::create(1.0f, next));
                                       })));
}

void MainMenu::goOptions() {
    if (isBusy()) return;
    Game::sharedGame()->click();
    slideToMenuScene(2);
}

void MainMenu::goShirts() {
    if (isBusy()) return;
    Game* game = Game::sharedGame();
    game->click();
    game->checkProgressAchievements(false);
    slideToMenuScene(8);
}

void MainMenu::openSocial(const char* linkKey) {
    if (isBusy()) return;
    Game::sharedGame()->click();
    NativeUtils::openURL(linkKey);
    // Visiting either page earns ball 5, once.
    if (!store().getBoolForKey("tmbsocial", false)) {
        store().setBoolForKey("tmbsocial", true);
        menu_hooks::showAlert(dialog::kNewBall, 5);
    }
}

void MainMenu::twetter() {
    openSocial("Quellary_twetter");
}

void MainMenu::facebook() {
    openSocial("Quellary_facebook");
}

void MainMenu::moreGames() {
    if (isBusy()) return;
    Game::sharedGame()->click();
    NativeUtils::openURL("More_games");
}

void MainMenu::gotoMerch() {
    if (isBusy()) return;
    Game::sharedGame()->click();
    NativeUtils::openURL("Merch_store");
}

void MainMenu::backPressed() {
    if (!menu_hooks::hideAllAlerts()) menu_hooks::showAlert(dialog::kExit);
}
