// The in-level HUD and pause menu.

#include "game/ui/in_game_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/draw_node.h"
#include "engine/frame_cache.h"
#include "engine/input.h"
#include "engine/keys.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/platform.h"
#include "engine/stage.h"
#include "engine/transitions.h"
#include "game/actors/live_object.h"
#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/host/localized_string.h"
#include "game/level/level.h"
#include "game/ui/menu_hooks.h"
#include "game/ui/select_level.h"

namespace {

constexpr const char* kTitleFont = "Fonts/TTF/SharkSoftBites.ttf";
// The pause layer covers the HUD, and banners cover both. The touch watcher stands highest because
// its place in the scene decides that it hears a touch first.
constexpr int kHudZ = 0, kPauseZ = 1, kBannerZ = 50, kTouchWatcherZ = 1000;
const engine::Color4F kBannerOrange(250 / 255.0f, 79 / 255.0f, 0, 1);

// Serves sprite frames and text keys alike: "ach" and 7 give "ach_0007". The number has at least
// four digits, and the result is cut at 47 characters.
std::string frameName(const char* base, int n) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s_%04d", base, n);
    return buf;
}

// Blinks three times over a second, then the node goes.
engine::Ptr<engine::Action> blinkAndRemove() {
    using namespace engine;
    Ptr<FiniteTimeAction> once = Sequence::create(Hide::create(), DelayTime::create(1.0f / 6), Show::create(),
                                                  DelayTime::create(1.0f / 6));
    return Sequence::create(Repeat::create(once, 3), RemoveSelf::create());
}

}  // namespace

// ---------- building ----------

engine::Ptr<InGameMenu> InGameMenu::create(Level* level) {
    return engine::make<InGameMenu>(level);
}

InGameMenu::InGameMenu(Level* level) : level_(level) {
    Game* game = Game::sharedGame();
    setTag(kTag);
    const engine::Size win = engine::Stage::instance().getWinSize();
    W_ = win.width;
    H_ = win.height;
    // On a TV 5% of the screen is left free at each edge, so a width of 1280 gives a margin of 64.
    // Elsewhere the margins are zero.
    const float m = game->isTV ? 0.05f : 0.0f;
    mW_ = m * W_;
    mH_ = m * H_;
    if (level_) {
        level_->menu = this;
        level_->hud = this;
    }

    game->addGraphics("Achievements");
    // These two locals own the layers until addChild() at the end of the constructor. hud_ and
    // pauseLayer_ are plain pointers that the build steps fill in the meantime.
    auto hud = engine::Layer::create();
    auto paused = engine::Layer::create();
    hud_ = hud.get();
    pauseLayer_ = paused.get();
    for (engine::Layer* l : {hud_, pauseLayer_}) {
        l->setAnchorPoint(engine::Vec2(0, 0));
        l->setPosition(engine::Vec2(0, 0));
    }

    buildHearts();
    buildBar();

    // The dimming plate behind the pause menu, wide enough for any aspect ratio.
    auto dim = engine::Sprite::create();
    dim->setTextureRect(engine::Rect(0, 0, 2 * W_, H_));
    dim->setColor(engine::Color3B(0, 0, 0));
    dim->setAnchorPoint(engine::Vec2(0, 0));
    dim->setPosition(engine::Vec2(-W_ / 2, 0));
    dim->setOpacity(0);
    dimmer_ = dim.get();
    pauseLayer_->addChild(dim, -1);

    buildButtons();

    // The level number: for good on the pause layer; outside boss levels also briefly over the play.
    pauseLayer_->addChild(levelTitle(), 1);
    if (level_ && !level_->isBoss) {
        // A second label, because a node can have only one parent. It fades after three seconds,
        // just as the pause button at nearly the same spot fades in.
        engine::Ptr<engine::Node> flash = levelTitle();
        flash->runAction(engine::Sequence::create(engine::DelayTime::create(3), engine::FadeOut::create(0.5f),
                                                  engine::RemoveSelf::create()));
        hud_->addChild(flash, 1);
    }

    // Needs the dimmer and all three menus, so it must come after buildButtons(). It uses their
    // pointers without a check.
    setButtonStates(false);
    updateController(game->focusMode);
    addChild(hud, kHudZ);
    addChild(paused, kPauseZ);
    listen();
    scheduleUpdate();
    Game::sharedGame()->defaultFocus(4, this);
}

InGameMenu::~InGameMenu() {
    if (level_) {
        // Clears the level's pointers only while they still point here, so a menu that has since
        // taken this one's place stays registered.
        if (level_->menu == this) level_->menu = nullptr;
        if (level_->hud == this) level_->hud = nullptr;
    }
}

bool InGameMenu::timeMode() const {
    return Game::sharedGame()->gameMode == 1;
}

float InGameMenu::bossHealth() const {
    // Without a boss object the answer is 60, which is six full hearts at 10 health each, so the
    // row can be built before the boss is set.
    return boss ? boss->health : 60.0f;
}

bool InGameMenu::showsBossHearts() const {
    if (!level_ || !level_->isBoss) return false;
    // The last fight's final stage has no boss heart to show.
    return !(level_->vol == 5 && Game::sharedGame()->checkPoint == 2);
}

std::string InGameMenu::fontName() const {
    return Game::sharedGame()->isAsianLang() ? "Default" : kTitleFont;
}

void InGameMenu::buildHearts() {
    // Each heart stands for 10 health. The back stays in place, and the front carries its index 0
    // to 2 as its tag, by which updateHearts() finds and removes it. All three fronts are drawn
    // whatever the player's health is.
    for (int i = 0; i < 3; ++i) {
        const engine::Vec2 at(40 + 47 * i + mW_, H_ - 35 - mH_);
        auto back = engine::Sprite::createWithSpriteFrameName("heart_0002");
        back->setPosition(at);
        hud_->addChild(back);
        auto front = engine::Sprite::createWithSpriteFrameName("heart_0001");
        front->setPosition(at);
        hud_->addChild(front, 0, i);
    }
    if (!showsBossHearts()) return;
    const float health = bossHealth();
    for (int i = 0; i < 6; ++i) {
        // The row runs from right to left: heart 0 is 117.5 right of the middle and heart 5 as far
        // to the left, so damage removes hearts from the left.
        const engine::Vec2 at(W_ / 2 - 47 * (i - 2.5f), H_ - 35 - mH_);
        auto back = engine::Sprite::createWithSpriteFrameName("blackHeart_0002");
        back->setPosition(at);
        hud_->addChild(back, 0, kBossHeartBack + i);
        // A heart that is partly used still shows. Health 35 draws fronts 0 to 3, since 35 is
        // above 30 but not above 40.
        if (health > 10 * i) {
            auto front = engine::Sprite::createWithSpriteFrameName("blackHeart_0001");
            front->setPosition(at);
            hud_->addChild(front, 0, kBossHeartFront + i);
        }
    }
}

engine::Ptr<engine::Sprite> InGameMenu::medalIcon(int medal) const {
    // Medal 2 is frame "medal_0002", or "watch_0002" in time mode, where the icon sits 25 further
    // left.
    auto icon = engine::Sprite::createWithSpriteFrameName(frameName(timeMode() ? "watch" : "medal", medal));
    icon->setPosition(engine::Vec2(W_ - (timeMode() ? 240 : 215) - mW_, H_ - 35 - mH_));
    return icon;
}

void InGameMenu::buildBar() {
    const engine::Vec2 at(W_ - 10 - mW_, H_ - 35 - mH_);
    auto frame = engine::Sprite::createWithSpriteFrameName("bar");
    frame->setAnchorPoint(engine::Vec2(1, 0.5f));
    frame->setPosition(at);
    hud_->addChild(frame);

    auto bar = engine::ProgressTimer::create(engine::Sprite::createWithSpriteFrameName("grink"));
    bar->setType(engine::ProgressTimer::Type::Bar);
    bar->setAnchorPoint(engine::Vec2(1, 0.5f));
    // Only the width changes with the percentage; the height stays full.
    bar->setBarChangeRate(engine::Vec2(1, 0));
    // Time drains the bar from the left end; score fills it from the left.
    bar->setMidpoint(timeMode() ? engine::Vec2(1, 0) : engine::Vec2(0, 0));
    bar->setPosition(at + engine::Vec2(-7.6f, 2.1f));
    bar->setPercentage(timeMode() ? 100 : 100 * scoreProgress());
    bar_ = bar.get();
    hud_->addChild(bar);

    // A medal already held when the HUD is built appears at once, without sound or stars. Its tag,
    // kMedalIcon plus the medal, is how updateMedal() tells which one is showing.
    const int medal = medalProgress();
    if (medal > 0) hud_->addChild(medalIcon(medal), 0, kMedalIcon + medal);
}

engine::Ptr<engine::Node> InGameMenu::levelTitle() const {
    char number[8];
    std::snprintf(number, sizeof number, "%02d", level_ ? level_->number : Game::sharedGame()->levelNumber);
    auto label = engine::Label::createWithTTF(localizedFormat("LEVEL", number), fontName(), 50);
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setPosition(engine::Vec2(W_ / 2, H_ - 33 - mH_));
    Game::preventNodeCropX(label.get());
    return label;
}

void InGameMenu::buildButtons() {
    Game* game = Game::sharedGame();
    using engine::MenuItem;

    // Pause: faint, and in boss levels invisible (but still there to press).
    auto pauseItem = Game::createButton("pause");
    pauseItem->setCallback([this](MenuItem*) { pause(); });
    pauseItem->setOpacity(102);
    pauseItem->setScale(1.1f);
    pauseItem->setPosition(engine::Vec2(W_ / 2, H_ - 37));
    Game::extendButtonArea(pauseItem.get(), 4, 4);
    pauseItem->setOpacity(0);
    if (!level_ || !level_->isBoss)
        pauseItem->runAction(
            engine::Sequence::create(engine::DelayTime::create(3), engine::FadeTo::create(0.5f, 102)));
    pauseItem_ = pauseItem.get();
    auto pauseButtonMenu = engine::Menu::create({pauseItem});
    pauseButtonMenu_ = pauseButtonMenu.get();
    hud_->addChild(pauseButtonMenu, 1);

    // The pause menu, left to right: exit, restart, sound, resume.
    auto resume = Game::createButton("resume");
    resume->setCallback([this](MenuItem*) { this->resume(); });
    resume->setPosition(engine::Vec2(W_ / 2 + 150, H_ / 2));
    resume->setTag(kResumeTag);
    auto reset = Game::createButton("reset");
    reset->setCallback([this](MenuItem*) { restart(); });
    reset->setPosition(engine::Vec2(W_ / 2 - 50, H_ / 2));
    reset->setTag(kRestartTag);
    auto sound = engine::MenuItemToggle::create(
        {Game::createButton("soundOff"), Game::createButton("soundOn")}, [this](MenuItem*) { turnSound(); });
    sound->setSelectedIndex(engine::audio().getBackgroundMusicVolume() > 0 ? 1 : 0);
    sound->setPosition(engine::Vec2(W_ / 2 + 50, H_ / 2));
    sound->setTag(kSoundTag);
    auto exitItem = Game::createButton("exit");
    exitItem->setCallback([this](MenuItem*) { exit(); });
    exitItem->setPosition(engine::Vec2(W_ / 2 - 150, H_ / 2));
    exitItem->setTag(kExitTag);
    for (MenuItem* item : {static_cast<MenuItem*>(resume.get()), static_cast<MenuItem*>(reset.get()),
                           static_cast<MenuItem*>(sound.get()), static_cast<MenuItem*>(exitItem.get())})
        item->setScale(0.8f);
    resumeItem_ = resume.get();
    restartItem_ = reset.get();
    soundItem_ = sound.get();
    exitItem_ = exitItem.get();
    auto pauseMenu = engine::Menu::create({exitItem, reset, sound, resume});
    pauseMenu_ = pauseMenu.get();
    pauseLayer_->addChild(pauseMenu, 1);

    // The touch controls; each finger holds its own item, so moving and jumping go together.
    auto left = Game::createButton("mover");
    left->setScaleX(-1);
    auto right = Game::createButton("mover");
    Game::extendButtonArea(left.get(), 1.2f, 3);
    Game::extendButtonArea(right.get(), 1.2f, 3);
    auto jump = Game::createButton("jumper");
    jump->setScale(0.97f);
    Game::extendButtonArea(jump.get(), 3, 3);
    const bool inverted = game->invertedControl;
    left->setPosition(engine::Vec2(inverted ? W_ - 260 - mW_ : 90 + mW_, 95));
    right->setPosition(engine::Vec2(inverted ? W_ - 90 - mW_ : 260 + mW_, 95));
    jump->setPosition(engine::Vec2(inverted ? 95 + mW_ : W_ - 95 - mW_, 95));
    for (MenuItem* item : {static_cast<MenuItem*>(left.get()), static_cast<MenuItem*>(right.get()),
                           static_cast<MenuItem*>(jump.get())})
        item->setOpacity(127);
    leftMover_ = left.get();
    rightMover_ = right.get();
    jumper_ = jump.get();
    auto controls = engine::Menu::create({left, right, jump});
    controls_ = controls.get();
    hud_->addChild(controls, 2);
    if (!touchControlsWanted()) buildKeysHint();
}

void InGameMenu::buildKeysHint() {
    // Without a touch screen the controls would only cover the ball: the keys are named instead, for the
    // first seconds of the level.
    auto hint =
        engine::Label::createWithTTF(localizedString("KEYS_HINT", "keys on a desktop"), fontName(), 30);
    hint->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    hint->setPosition(engine::Vec2(W_ / 2, 40 + mH_));
    hint->setOpacity(220);
    hint->runAction(engine::Sequence::create(engine::DelayTime::create(5), engine::FadeOut::create(1),
                                             engine::CallFunc::create([this] { dropKeysHint(); })));
    keysHint_ = hint.get();
    hud_->addChild(hint, 2);
}

void InGameMenu::dropKeysHint() {
    if (!keysHint_) return;
    engine::Label* hint = keysHint_;
    keysHint_ = nullptr;
    hint->removeFromParent();
}

bool InGameMenu::touchControlsWanted() {
    return engine::platform().hasTouchScreen() || engine::platform().wasTouchSeen();
}

bool InGameMenu::onTouchControl(engine::Vec2 p) const {
    for (engine::MenuItem* item : {leftMover_, rightMover_, jumper_}) {
        if (!item || !item->getParent()) continue;
        const engine::Vec2 local = item->getParent()->convertToNodeSpace(p);
        if (item->getBoundingBox().containsPoint(local)) return true;
    }
    return false;
}

void InGameMenu::listen() {
    auto& events = engine::Stage::instance().getEventDispatcher();
    auto keys = engine::KeyListener::create();
    // The back key only: the controller's start button and pad reach the level through Game::keyPressed.
    keys->onKeyPressed = [this](int code) {
        if (code == engine::kKeyBack) backKey();
    };
    events.addListenerWithSceneGraphPriority(keys, this);

    // A watcher in front of everything hears every touch first and lets it through to the buttons.
    auto watcher = engine::Node::create();
    auto touches = engine::TouchListener::create();
    touches->onTouchBegan = [this](engine::Touch* touch) {
        Game* game = Game::sharedGame();
        // Where the controls wait for a touch, a press on one of them counts (and already holds it).
        if (!touchControlsWanted() && touch && onTouchControl(touch->getLocation()))
            engine::platform().noteTouchSeen();
        const bool hidden = leftMover_ && !leftMover_->isVisible();
        if (game->focusMode || (hidden && touchControlsWanted())) {
            updateController(false);
            game->focusMode = false;
        }
        Game::sharedGame()->resetFocus();
        return false;
    };
    events.addListenerWithSceneGraphPriority(touches, watcher.get());
    addChild(watcher, kTouchWatcherZ);
}

// ---------- per frame ----------

void InGameMenu::update(float dt) {
    // A negative or non-finite step counts as no time, so it can neither lengthen the delay nor
    // turn it into NaN for good.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    // The seconds that a new achievement banner has to wait for earlier pop-ups. It runs down to
    // zero and never below, so idle time does not build up as credit.
    popUpDelay_ = std::max(0.0f, popUpDelay_ - dt);
}

bool InGameMenu::leftHeld() const {
    // The item's own selection is the held state, so there is no separate flag that could stay set
    // after a release.
    return leftMover_ && leftMover_->isSelected();
}
bool InGameMenu::rightHeld() const {
    return rightMover_ && rightMover_->isSelected();
}
bool InGameMenu::jumpHeld() const {
    return jumper_ && jumper_->isSelected();
}

// ---------- measures ----------

float InGameMenu::scoreProgress() const {
    if (!level_) return 0;
    // Nothing to collect: nothing can be missed, as the grading on a win says.
    if (level_->maxScore <= 0) return 1;
    const float p =
        static_cast<float>(Game::sharedGame()->levelScore + level_->segmentScore) / level_->maxScore;
    return std::clamp(p, 0.0f, 1.0f);
}

float InGameMenu::timeProgress() const {
    Game* game = Game::sharedGame();
    // Held within 1 and kLevelCount so that n - 1 is a valid index into the table of limits.
    const int n = std::clamp(level_ ? level_->number : game->levelNumber, 1, Game::kLevelCount);
    const float limit = game->levelTimeLimits[n - 1] + 2;
    if (limit <= 0) return 0;
    // Unlike the score this is not held to 1, because the lower medals are judged between 1 and 2.
    // A table value of 58 makes the limit 60, so 90 seconds give 1.5.
    return game->levelTime / limit;
}

int InGameMenu::medalProgress() const {
    if (timeMode()) {
        const float t = timeProgress();
        if (t <= 1) return 3;
        if (t <= 1.5f) return 2;
        if (t <= 2) return 1;
        return 0;
    }
    // The medal the win would give now: one rule for the HUD and the grading.
    if (!level_) return 0;
    return Game::scoreMedalFor(Game::sharedGame()->levelScore + level_->segmentScore, level_->maxScore);
}

// ---------- hearts, bar, medal ----------

void InGameMenu::dropHeart(engine::Node* heart, bool animate, bool retag) {
    // With retag the heart loses its tag, so later updates no longer find it and its blinking runs
    // to the end. Without it the heart can be found again while it blinks, so the old blinking is
    // stopped before a new one starts.
    if (retag)
        heart->setTag(engine::Node::kInvalidTag);
    else
        heart->stopAllActions();
    if (animate)
        heart->runAction(blinkAndRemove());
    else
        heart->removeFromParent();
}

void InGameMenu::updateHearts(bool animate) {
    if (level_ && level_->player) {
        // A heart goes when health falls to its lower bound: at 20 heart 2 goes, and hearts 0 and
        // 1 stay. This method only removes hearts and brings none back.
        const float health = level_->player->health;
        for (int i = 0; i < 3; ++i)
            if (health <= 10 * i)
                if (engine::Node* heart = hud_->getChildByTag(i)) dropHeart(heart, animate, false);
    }
    if (!level_ || !level_->isBoss) return;
    // The boss follows the same rule over six hearts, so health 50 removes heart 5.
    const float health = bossHealth();
    for (int i = 0; i < 6; ++i)
        if (health <= 10 * i)
            if (engine::Node* heart = hud_->getChildByTag(kBossHeartFront + i))
                dropHeart(heart, animate, true);
    // When this boss is beaten the empty backs go too; otherwise they stay on the HUD.
    if (level_->vol == 5 && health <= 0)
        for (int i = 0; i < 6; ++i)
            if (engine::Node* heart = hud_->getChildByTag(kBossHeartBack + i))
                dropHeart(heart, animate, true);
}

void InGameMenu::updateBar(float delay, bool animate) {
    if (!bar_) return;
    if (timeMode()) {
        // The bar empties once for each medal step.
        const float t = timeProgress();
        float value = 0;
        if (t <= 1)
            value = (1 - t) * 100;
        else if (t <= 1.5f)
            value = (1.5f - t) * 200;
        else if (t <= 2)
            value = (2 - t) * 200;
        bar_->setPercentage(value);
    } else {
        if (bar_->getPercentage() >= 100) return;
        // Levels 50 and 55 pay score in quick bursts; their bar catches up instead of restarting.
        if (!level_ || !level_->paysScoreInBursts()) bar_->stopAllActions();
        const float target = 100 * scoreProgress();
        if (animate)
            bar_->runAction(engine::Sequence::create(engine::DelayTime::create(std::max(0.0f, delay)),
                                                     engine::ProgressTo::create(0.5f, target)));
        else
            bar_->setPercentage(target);
    }
    updateMedal();
}

void InGameMenu::updateMedal() {
    const int p = medalProgress();
    // With no medal due there is work only if icon 1 is still there and not already fading;
    // otherwise each call would start the fade anew. With a medal due, an icon that already shows
    // it ends the matter.
    if (p == 0) {
        engine::Node* first = hud_->getChildByTag(kMedalIcon + 1);
        if (!first || first->getNumberOfRunningActions() > 0) return;
    } else if (hud_->getChildByTag(kMedalIcon + p)) {
        return;
    }
    const bool time = timeMode();
    // The medal held before this change. If no icon is found it counts as the best in time mode
    // and as none in score mode, the states in which each mode begins.
    int b = time ? 3 : 0;
    for (int medal = 1; medal <= 3; ++medal) {
        engine::Node* icon = hud_->getChildByTag(kMedalIcon + medal);
        if (!icon) continue;
        // The icon keeps its tag while it fades, for a quarter of a second, and then removes
        // itself.
        icon->runAction(
            engine::Sequence::create(engine::FadeOut::create(0.25f), engine::RemoveSelf::create()));
        b = medal;
    }
    if (p > 0) {
        engine::Ptr<engine::Sprite> icon = medalIcon(p);
        icon->setOpacity(0);
        icon->runAction(engine::FadeIn::create(0.25f));
        hud_->addChild(icon, 0, kMedalIcon + p);
    }
    // Sound and stars go only with a change in the mode's usual direction. In score mode going
    // from 1 to 2 plays "get_medal", and in time mode falling from 3 to 2 plays "need_reset". A
    // change the other way swaps the icon quietly.
    if (time ? p > b : p < b) return;
    Game::sharedGame()->playEffect(time ? "need_reset" : "get_medal");
    if (engine::Ptr<engine::ParticleSystem> stars = engine::ParticleSystem::create("stars.plist")) {
        stars->setAutoRemoveOnFinish(true);
        stars->setPosition(engine::Vec2(W_ - (time ? 240 : 215), H_ - 45));
        hud_->addChild(stars, 100);
    }
    // Holds back achievement banners that are requested after this, so they do not run into the
    // effect.
    popUpDelay_ += 2;
}

// ---------- banners ----------

void InGameMenu::showLabel(const std::string& key) {
    auto label = engine::Label::createWithTTF(localizedString(key), fontName(), 45);
    label->setTextColor(engine::Color4B(255, 255, 255, 255));
    label->setAnchorPoint(engine::Vec2(1, 0.5f));
    // The 65 extra leave room for the slanted left end and a margin of 20 on the right. A label
    // 200 wide makes a plate of 265, with the text from 45 to 245.
    const float w = label->getContentSize().width + 65;
    label->setPosition(engine::Vec2(w - 20, 1));

    auto plate = engine::DrawNode::create();
    plate->drawSolidPoly({{0, -25}, {25, 25}, {w, 25}, {w, -25}}, kBannerOrange);
    auto banner = engine::Node::create();
    banner->setCascadeOpacityEnabled(true);
    banner->addChild(plate);
    banner->addChild(label);
    banner->setAnchorPoint(engine::Vec2(0, 0.5f));
    banner->setPosition(engine::Vec2(W_, H_ - 100));
    // Starts just outside the right edge, slides in by its own width, stays two seconds and slides
    // back out: 2.5 seconds in all, after which it removes itself.
    banner->runAction(engine::Sequence::create(
        engine::MoveTo::create(0.25f, engine::Vec2(W_ - w, H_ - 100)), engine::DelayTime::create(2),
        engine::MoveTo::create(0.25f, engine::Vec2(W_, H_ - 100)), engine::RemoveSelf::create()));
    addChild(banner, kBannerZ);
    // A new ball is good news but holds nothing up.
    if (key != "NEW_BALL_LABEL") popUpDelay_ = std::max(popUpDelay_, 3.0f);
}

void InGameMenu::showAchievement(int n) {
    auto label = engine::Label::createWithTTF(localizedString(frameName("ACH", n)), fontName(), 45);
    label->setTextColor(engine::Color4B(255, 255, 255, 255));
    label->setAnchorPoint(engine::Vec2(0, 0.5f));
    label->setPosition(engine::Vec2(20, 1));
    // The text begins at 20 and the icon is centred 75 from the right end. A label 200 wide makes
    // a plate of 350, with the text ending at 220 and the icon at 275.
    const float w = label->getContentSize().width + 150;

    auto plate = engine::DrawNode::create();
    plate->drawSolidPoly({{0, -25}, {0, 25}, {w, 25}, {w - 25, -25}}, kBannerOrange);
    auto icon = engine::Sprite::createWithSpriteFrameName(frameName("ach", n));
    icon->setPosition(engine::Vec2(w - 75, 0));
    auto banner = engine::Node::create();
    banner->addChild(plate);
    banner->addChild(label);
    banner->addChild(icon);
    banner->setAnchorPoint(engine::Vec2(0, 0.5f));
    banner->setPosition(engine::Vec2(-w, H_ - 100));
    // The wait is fixed when the banner is made. The sound is a step of the sequence, so it plays
    // as the banner appears and not when the achievement is queued.
    banner->runAction(engine::Sequence::create(
        engine::DelayTime::create(popUpDelay_),
        engine::CallFunc::create([] { Game::sharedGame()->playEffect("get_achievement"); }),
        engine::MoveTo::create(0.25f, engine::Vec2(0, H_ - 100)), engine::DelayTime::create(2),
        engine::MoveTo::create(0.25f, engine::Vec2(-w, H_ - 100)), engine::RemoveSelf::create()));
    addChild(banner, kBannerZ);
    // The banner moves and stands for 2.5 seconds, which leaves half a second before the next. Two
    // achievements in the same frame with no delay pending start at 0 and 3 seconds and leave the
    // delay at 6.
    popUpDelay_ += 3;
}

// ---------- states ----------

void InGameMenu::setButtonStates(bool paused) {
    // The HUD and the pause layer take turns, and each menu is switched along with its layer, so
    // buttons out of sight are also disabled.
    pauseLayer_->setVisible(paused);
    pauseMenu_->setEnabled(paused);
    hud_->setVisible(!paused);
    pauseButtonMenu_->setEnabled(!paused);
    controls_->setEnabled(!paused);
    dimmer_->setOpacity(paused ? 102 : 0);
}

void InGameMenu::updateController(bool active) {
    const bool touch = !active && touchControlsWanted();
    for (engine::MenuItem* item : {leftMover_, rightMover_, jumper_}) {
        if (!item) continue;
        item->setEnabled(touch);
        item->setVisible(touch);
    }
    if (pauseItem_) {
        pauseItem_->setEnabled(!active);
        pauseItem_->setVisible(!active);
    }
    if (touch) dropKeysHint();
}

// ---------- the pause menu's actions ----------

void InGameMenu::pause() {
    // A level in any state but 0 cannot be paused. Without a level the pause goes ahead.
    if (level_ && level_->state != 0) return;
    Game* game = Game::sharedGame();
    Game::sharedGame()->defaultFocus(4, this);
    game->pause();
    // Game::pause switches the buttons of the level's menu; this one is it.
    setButtonStates(true);
    game->playEffect("pause");
}

void InGameMenu::resume() {
    Game* game = Game::sharedGame();
    game->resume();
    setButtonStates(false);
    game->playEffect("un_pause");
}

void InGameMenu::restart() {
    // The state is set right away, so a second press before the level has been replaced does
    // nothing.
    if (level_ && level_->state == kRestarting) return;
    Game* game = Game::sharedGame();
    if (level_) level_->state = kRestarting;
    // The stage is paused while the pause menu is open and has to run again for the new level. The
    // old effects are stopped before "reset" is played, or that sound would be cut off too.
    engine::Stage::instance().resume();
    engine::audio().resumeBackgroundMusic();
    engine::audio().stopAllEffects();
    game->playEffect("reset");
    if (level_ && level_->player && level_->player->body) {
        level_->destroyBody(level_->player->body);
        // Cleared along with the body, so nothing can reach the destroyed body through the player.
        level_->player->body = nullptr;
    }
    game->resetLevelInfo();
    game->replaceLevel();
}

void InGameMenu::exit() {
    // The transition lasts a second, in which the button could be pressed again. The flag keeps
    // the save and the scene change from running twice.
    if (exitStarted_) return;
    exitStarted_ = true;
    Game* game = Game::sharedGame();
    // Read before exitGame() is called. Without a level the volume comes from the number of the
    // current one.
    const int volume = level_ ? level_->vol : Game::levelVolume(game->levelNumber);
    game->save();
    // The transition needs a running stage to advance, and the pause menu has left it paused.
    engine::Stage::instance().resume();
    game->exitGame();
    game->click();
    engine::Stage::instance().replaceScene(engine::TransitionFlipY::create(1.0f, SelectLevel::scene(volume)));
}

void InGameMenu::turnSound() {
    Game* game = Game::sharedGame();
    game->click();
    // The index is taken as the state just chosen. Both volumes go fully on or fully off, so a
    // level in between is not brought back.
    const float on = soundItem_ && soundItem_->getSelectedIndex() == 1 ? 1.0f : 0.0f;
    game->setMusicVolume(on);
    game->setSoundVolume(on);
}

void InGameMenu::backKey() {
    // An open dialog uses up the key press. Only when there was none does the key switch between
    // pausing and resuming, and the stage's own paused state decides which.
    if (menu_hooks::hideAllAlerts()) return;
    if (engine::Stage::instance().isPaused())
        resume();
    else
        pause();
}
