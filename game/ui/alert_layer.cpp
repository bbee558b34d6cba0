#include "game/ui/alert_layer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/actions.h"
#include "engine/input.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/scale9_sprite.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "engine/stage.h"
#include "game/app/codes.h"
#include "game/app/game.h"
#include "game/host/host_callbacks.h"
#include "game/host/localized_string.h"
#include "game/host/native_utils.h"

using engine::Vec2;

namespace {

constexpr int kTagBase = dialog::kTagBase;
constexpr int kZ = dialog::kZ;
constexpr int kFirstKind = dialog::kFirst, kLastKind = dialog::kLast;
constexpr const char* kFont = "Fonts/TTF/SharkSoftBites.ttf";
// The rated flag of the rating prompt (same key as the prompt's own).

engine::SettingsStore& store() {
    return engine::SettingsStore::instance();
}

// The format must take exactly one int, and the result is cut at 31 characters. The padding comes
// from the format: "BALL_%02d" with 5 gives "BALL_05", while "%d" with 5 gives "5".
std::string twoDigits(const char* format, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

// The achievement that unlocks a ball in the skins scene.
int achievementForBall(int ball) {
    // Balls without a case share achievement 1. Ball 5 does not get here from build(), which has a
    // separate text for it.
    switch (ball) {
        case 3:
            return 15;
        case 4:
            return 14;
        case 6:
            return 9;
        case 7:
            return 16;
        case 8:
            return 13;
        default:
            return 1;
    }
}

// The node's content rectangle in world space.
engine::Rect worldBox(const engine::Node* n) {
    const engine::Size s = n->getContentSize();
    const engine::AffineTransform t = n->nodeToWorldTransform();
    // The box starts inside out, so the first corner sets all four limits. All corners are needed
    // because a turned or mirrored node can have any of them as its lowest or leftmost.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Vec2 c : {Vec2(0, 0), Vec2(s.width, 0), Vec2(0, s.height), Vec2(s.width, s.height)}) {
        const Vec2 p = t.apply(c);
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return engine::Rect(x0, y0, x1 - x0, y1 - y0);
}

// The main menu's social links: visiting either page earns ball 5, once.
void openSocialLink(const std::string& link) {
    Game* game = Game::sharedGame();
    game->click();
    NativeUtils::openURL(link);
    if (!store().getBoolForKey("tmbsocial", false)) {
        store().setBoolForKey("tmbsocial", true);
        game->showAlert(dialog::kNewBall, 5);
    }
}

// Sets both flags together because confirm() presses a button only when it is visible and enabled.
// A null item is accepted, as not every kind has every button.
void showItem(engine::MenuItem* item, bool on) {
    if (!item) return;
    item->setVisible(on);
    item->setEnabled(on);
}

// Scales both axes alike, so a node 50 wide brought to 100 gets scale 2. A node without width
// keeps its scale, which avoids a division by zero.
void scaleToWidth(engine::Node* n, float width) {
    const float w = n->getContentSize().width;
    if (w > 0) n->setScale(width / w);
}

}  // namespace

// The gate in showAlert(). It must agree with the switch in build(): a kind accepted here but
// without a case there would open as a box with no title, text or buttons.
bool AlertLayer::isKnownKind(int kind) {
    switch (kind) {
        case 1:
        case 3:
        case 5:
        case 6:
        case 7:
        case 8:
        case 11:
        case 12:
        case 13:
        case 14:
            return true;
        default:
            return false;
    }
}

// The layout is a second step after construction, so the layer is already held by a Ptr when
// build() hands `this` to callbacks and to the focus code.
engine::Ptr<AlertLayer> AlertLayer::create(int kind, int param) {
    auto layer = engine::make<AlertLayer>(kind, param);
    layer->build();
    return layer;
}

// The layer covers the whole window in black at 191 of 255, about 75%, which dims the scene behind
// the box.
AlertLayer::AlertLayer(int k, int p)
    : engine::ColorLayer(engine::Color4B(0, 0, 0, 191), engine::Stage::instance().getWinSize().width,
                         engine::Stage::instance().getWinSize().height),
      kind(k),
      param(p) {
    // Clamped on reading, so a stored value outside 3 to 100 cannot get past the limits. The
    // arrows are hidden by testing for equality with those limits, which works only while age
    // stays in range.
    age = std::clamp(store().getIntegerForKey("Tumbo_player_age", 18), kMinAge, kMaxAge);
}

AlertLayer::~AlertLayer() = default;

engine::Ptr<engine::Label> AlertLayer::makeLabel(const std::string& s, float size) {
    // The label is made without a wrapping width, so build() can measure its natural size first
    // and then wrap the body text.
    const bool asian = Game::sharedGame()->isAsianLang();
    auto label = engine::Label::createWithTTF(s, asian ? "Default" : kFont, size, engine::Size(),
                                              engine::TextHAlignment::Center);
    return label;
}

// Makes a button from a stretched plate with the text centred on it. The plate is 70 wider than
// the text and at least 95 high: a text of 130 by 60 gives 200 by 95. labelHeight receives the
// height of the text, not of the plate, and must not be null.
engine::Ptr<engine::MenuItem> AlertLayer::makeButton(const std::string& key, const std::string& frame,
                                                     void (AlertLayer::*action)(), float* labelHeight) {
    auto label = makeLabel(localizedString(key), 52);
    label->setColor(engine::Color3B(255, 255, 255));
    const engine::Size ls = label->getContentSize();
    *labelHeight = ls.height;
    const engine::Size size(ls.width + 70, std::max(95.0f, ls.height + 20));
    auto picture = engine::Node::create();
    picture->setContentSize(size);
    auto plate = engine::Scale9Sprite::createWithSpriteFrameName(frame);
    plate->setAnchorPoint(Vec2(0, 0));
    plate->setPosition(Vec2(0, 0));
    plate->setPreferredSize(size);
    picture->addChild(plate);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setPosition(Vec2(size.width / 2, size.height / 2));
    picture->addChild(label);
    return engine::MenuItemSprite::create(picture, nullptr, nullptr, [this, action](engine::MenuItem*) {
        // Most actions call hide(), which takes the layer out of its parent. This reference keeps
        // it alive until the action returns, since some go on reading members; confirmAge(), for
        // one, stores age after hiding.
        engine::Ptr<AlertLayer> keep(this);
        (this->*action)();
    });
}

// O is the height used so far and P the width needed so far. Pieces are placed around x = 0 with y
// running down from 0 at the box's top edge, so each block must add to O before the next one is
// placed. The box gets its size only after all blocks are done.
void AlertLayer::build() {
    Game* game = Game::sharedGame();
    game->addGraphics("MenuButtons");
    game->addGraphics("MenuButtonsGrad");
    const engine::Size win = engine::Stage::instance().getWinSize();
    const float W = win.width, H = win.height;
    // With a controller or on a TV no touch will come to reveal a hidden green button, so kinds 5
    // and 14 show theirs from the start in this mode.
    const bool focusMode = game->focusTag != 0 || game->isTV;

    std::string titleKey, textString;
    std::string greenKey, greyKey;
    // Green closes the dialog unless a kind sets something else, as with the NO of kinds 1 and 6.
    // Grey has no such default: a kind that sets greyKey must set greyAction too, or the press
    // would call a null member pointer.
    void (AlertLayer::*greenAction)() = &AlertLayer::hide;
    void (AlertLayer::*greyAction)() = nullptr;
    bool hasClose = false;
    switch (kind) {
        case 1:
            // Green is what confirm() presses, so a controller's confirm answers NO here and
            // erasing takes the grey button.
            textString = localizedString("RESET_PROGRESS");
            greenKey = "NO", greyKey = "YES", greyAction = &AlertLayer::eraseGame;
            break;
        case 3:
            textString = localizedString("SYNC_PROGRESS_ANDROID");
            greenKey = "YES", greenAction = &AlertLayer::cloudOn;
            greyKey = "NO", greyAction = &AlertLayer::cloudOff;
            break;
        case 5:
            titleKey = "DO_YOU_LIKE";
            greenKey = "SEND_FEEDBACK", greenAction = &AlertLayer::rateOrFeedback;
            hasClose = true;
            break;
        case 6:
            titleKey = "EXIT_GAME";
            greenKey = "NO", greyKey = "YES", greyAction = &AlertLayer::exitGame;
            break;
        case 7:
            titleKey = twoDigits("BALL_%02d", param);
            // Ball 5 is earned through the social links, so it has its own text. For another ball
            // the achievement's name is filled in: param 3 gives achievement 15 and the key
            // "ACH_0015".
            textString = param == 5 ? localizedString("SKIN_NEED_SOCIAL")
                                    : localizedFormat(
                                          "SKIN_NEED_ACH",
                                          localizedString(twoDigits("ACH_%04d", achievementForBall(param))));
            greenKey = "OK";
            break;
        case 8:
            titleKey = "NEW_BALL_TITLE";
            textString = localizedFormat("NEW_BALL_MESSAGE", localizedString(twoDigits("BALL_%02d", param)));
            greenKey = "OK", greenAction = &AlertLayer::newBallOk;
            break;
        case 11:
            textString = localizedString("TRACK_NEWS");
            hasClose = true;
            break;
        case 12:
            titleKey = "GET_TSHIRTS";
            // The space keeps textString from being empty, so the title is laid out as one with a
            // text below it and the empty line leaves room above the picture.
            textString = " ";
            greenKey = "VISIT_STORE", greenAction = &AlertLayer::openStore;
            hasClose = true;
            break;
        case 13:
            titleKey = "THANKS_FOR_RATING";
            greenKey = "OK", greenAction = &AlertLayer::clickClose;
            break;
        case 14:
            titleKey = "SELECT_AGE_TITLE";
            greenKey = "SELECT_AGE_BUTTON", greenAction = &AlertLayer::confirmAge;
            break;
        default:
            break;
    }

    float P = 0, O = 0;
    auto contentNode = engine::Node::create();
    content = contentNode.get();
    auto menuNode = engine::Menu::create();
    menu = menuNode.get();

    float titleWidth = 0;
    if (!titleKey.empty()) {
        auto t = makeLabel(localizedString(titleKey), 52);
        t->setColor(engine::Color3B(51, 51, 51));
        t->setAnchorPoint(Vec2(0.5f, 1));
        t->setPosition(Vec2(0, -35));
        titleWidth = t->getContentSize().width;
        P = titleWidth + 100;
        O = t->getContentSize().height;
        // A title on its own sits 20 lower and gets 90 more height, so a title 60 high makes O 150
        // instead of 60.
        if (textString.empty()) {
            t->setPositionY(t->getPositionY() - 20);
            O += 90;
        }
        title = t.get();
        content->addChild(t);
    }
    if (!textString.empty()) {
        auto t = makeLabel(textString, 46);
        t->setColor(engine::Color3B(102, 102, 102));
        const float textWidth = t->getContentSize().width;
        // Aims at about two and a half lines, but no narrower than the title and between 40% and
        // 80% of the window. With W = 1024, a title of 300 and a text of 1500, w is 600 and the
        // box at least 700 wide. A text that measures zero takes 80%.
        float w = textWidth == 0 ? 0.8f * W
                                 : std::clamp(std::max(titleWidth, textWidth / 2.5f), 0.4f * W, 0.8f * W);
        t->setDimensions(w, 0);
        t->setAnchorPoint(Vec2(0.5f, 1));
        t->setPosition(Vec2(0, -O - 50));
        // The height is read after setDimensions(), since wrapping changes it.
        O += t->getContentSize().height + 60;
        P = std::max(P, w + 100);
        text = t.get();
        content->addChild(t, 1);
    }
    if (kind == 12) {
        if (auto shirts = engine::Sprite::createWithSpriteFrameName("shirts")) {
            shirts->setAnchorPoint(Vec2(0.5f, 1));
            shirts->setPosition(Vec2(0, 60 - O));
            shirts->setScale(1.32f);
            // The content size does not include the node's scale, so 1.32 has to be applied again
            // to both measures.
            P = std::max(P, shirts->getContentSize().width * 1.32f + 100);
            O += shirts->getContentSize().height * 1.32f - 90 * H / 768;
            content->addChild(shirts, 0);
        }
    }

    float greenW = 0, greyW = 0;
    if (!greenKey.empty()) {
        float labelH = 0;
        auto g = makeButton(greenKey, "greenBut", greenAction, &labelH);
        g->setTag(kTagGreen);
        O += labelH;
        // The button's centre is 15 plus half the text's height below the earlier content. With O
        // = 200 and a text 60 high, O becomes 260 and y is -245, so a plate 95 high hangs 32.5
        // over the box's lower edge.
        g->setPosition(Vec2(0, -15 - O + labelH / 2));
        greenW = g->getContentSize().width;
        // Takes off the 70 of padding added by makeButton(), then asks for 100 around the bare
        // text.
        P = std::max(P, greenW - 70 + 100);
        greenButton = g.get();
        menu->addChild(g);
    }
    if (!greyKey.empty()) {
        float labelH = 0;
        auto g = makeButton(greyKey, "greyBut", greyAction, &labelH);
        g->setTag(kTagGrey);
        // Grey shares green's row when there is one, so O does not grow for it.
        g->setPosition(Vec2(0, greenButton ? greenButton->getPositionY() : -15 - O));
        greyW = g->getContentSize().width;
        P = std::max(P, greyW - 70 + 100);
        greyButton = g.get();
        menu->addChild(g);
    }
    if (greenButton && greyButton) {
        P = std::max(P, greenW + greyW + 250);
        // The free width is split into three equal gaps. With greenW = 200 and greyW = 250, P is
        // at least 700; at 700 s is about 83, which puts grey at about -142 and green at about
        // 167.
        const float s = (P - greenW - greyW) / 3;
        greyButton->setPositionX(-P / 2 + s + greyW / 2);
        greenButton->setPositionX(P / 2 - s - greenW / 2);
    } else if (greenButton) {
        P = std::max(P, greenW + 250);
    }

    if (kind == 11) {
        O += 50;
        const struct {
            const char* frame;
            const char* link;
            float x;
            int tag;
        } links[] = {{"twetter", "Quellary_twetter", -75, kTagGrey},
                     {"facebook", "Quellary_facebook", 75, kTagGreen}};
        // Kind 11 has no text buttons, so the two icons take the green and grey pointers and tags.
        // Code that works through those, such as confirm(), then needs no special case.
        for (const auto& l : links) {
            const std::string link = l.link;
            auto item = Game::createButton(l.frame, [link](engine::MenuItem*) { openSocialLink(link); });
            item->setPosition(Vec2(l.x, -O));
            item->setScale(1.25f);
            item->setTag(l.tag);
            (l.tag == kTagGreen ? greenButton : greyButton) = item.get();
            menu->addChild(item);
        }
    }
    if (kind == 5) {
        // Room for the face and the row of stars. Their positions count up from the new lower
        // edge, so this has to come before them.
        O += 275;
        if (auto f = engine::Sprite::createWithSpriteFrameName("mood_5")) {
            f->setPosition(Vec2(0, 10 - O / 2));
            scaleToWidth(f.get(), 187.41f);
            f->setTag(kTagFace);
            face = f.get();
            content->addChild(f);
        }
        for (int i = 0; i < 5; ++i) {
            auto star = Game::createButton("star");
            star->setPosition(Vec2(-200 + 100 * i, 115 - O));
            scaleToWidth(star.get(), 98.95f);
            star->setTag(kTagStar0 + i);
            // Disabled as menu items, so the menu leaves their touches to the layer's listener and
            // touchStars() can follow a finger sliding along the row.
            star->setEnabled(false);
            stars[i] = star.get();
            menu->addChild(star);
        }
        if (focusMode) {
            for (int side : {-1, 1}) {
                if (auto a = engine::Sprite::createWithSpriteFrameName("pressArraw")) {
                    a->setPosition(Vec2(150 * side, 10 - O / 2));
                    if (side < 0) a->setRotation(180);
                    content->addChild(a);
                }
            }
        } else {
            showItem(greenButton, false);
        }
        // O has grown since the button was placed, so it is moved down to the new lower edge. For
        // kind 5 the box then grows another 25 below its centre.
        if (greenButton) greenButton->setPositionY(-O);
        O += 25;
        P = std::max(P, 650.0f);
    }
    if (kind == 14) {
        O += 100;
        auto label = engine::Label::createWithTTF(twoDigits("%d", age), kFont, 104);
        label->setColor(engine::Color3B(150, 150, 150));
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->setPosition(Vec2(0, 125 - O));
        label->setTag(kTagAgeLabel);
        ageLabel = label.get();
        content->addChild(label);
        if (!focusMode) showItem(greenButton, false);
        for (int side : {-1, 1}) {
            auto a = engine::Sprite::createWithSpriteFrameName("pressArraw");
            // An empty sprite stands in when the frame is missing, so the lines below can use the
            // arrow without a check.
            if (!a) a = engine::Sprite::create();
            a->setPosition(Vec2(150 * side, 125 - O));
            if (side < 0) {
                a->setRotation(180);
                a->setTag(kTagAgeLeft);
                a->setVisible(age != kMinAge);
                leftArrow = a.get();
            } else {
                a->setTag(kTagAgeRight);
                a->setVisible(age != kMaxAge);
                rightArrow = a.get();
            }
            content->addChild(a);
        }
        if (greenButton) greenButton->setPositionY(-O);
        P = std::max(P, 500.0f);
        // Kind 14 alone needs frame updates, for the held finger, the shrinking arrows and the
        // controller's step.
        scheduleUpdate();
    }
    if (hasClose) {
        auto c = Game::createButton("close", [this](engine::MenuItem*) {
            engine::Ptr<AlertLayer> keep(this);
            clickClose();
        });
        // Sits on the upper right corner, so it must come after the last change to P.
        c->setPosition(Vec2(P / 2 - 7, -9));
        c->setTag(kTagClose);
        closeButton = c.get();
        menu->addChild(c);
    }

    auto b = engine::Scale9Sprite::createWithSpriteFrameName("alertDialog");
    b->setPreferredSize(engine::Size(P, O));
    b->setAnchorPoint(Vec2(0.5f, 0.5f));
    b->setPosition(Vec2(W / 2, H / 2));
    // Moves the origin of both nodes to the middle of the box's top edge, which is what all the
    // positions above assume.
    content->setPosition(Vec2(P / 2, O));
    menu->setPosition(Vec2(P / 2, O));
    b->addChild(contentNode);
    b->addChild(menuNode, 1);
    box = b.get();
    addChild(b);
    float s = 1;
    // Shrinks a box that exceeds 90% of the window's width or 85% of its height, and never
    // enlarges one. In a window of 1024 by 768, a box of 700 by 900 gets 652.8 / 900, about 0.73.
    if (P > 0 && O > 0) s = std::min(1.0f, std::min(0.9f * W / P, 0.85f * H / O));
    b->setScale(0);
    b->runAction(engine::ScaleTo::create(0.15f, s));

    // One step ahead of the layer's listener at -1000. That listener takes every touch, so behind
    // it the buttons would hear nothing.
    menu->setTouchPriority(-1001);
    menu->setSwallowTouches(true);
    // Tags from 9000 up include the dialog's own. If the focus is already on such a tag,
    // savedFocus stays 0 and hide() clears the focus instead of returning to it. This has to run
    // before defaultFocus() below.
    if (game->focusTag < 9000) {
        savedFocus = game->focusTag;
        engine::log("save ex focus = %d", savedFocus);
    }
    game->defaultFocus(11, this);
}

void AlertLayer::onEnter() {
    engine::ColorLayer::onEnter();
    auto l = engine::TouchListener::create();
    l->setSwallowTouches(true);
    l->onTouchBegan = [this](engine::Touch* t) { return onTouchBegan(t); };
    l->onTouchMoved = [this](engine::Touch* t) { onTouchMoved(t); };
    l->onTouchEnded = [this](engine::Touch* t) { onTouchEnded(t); };
    l->onTouchCancelled = [this](engine::Touch* t) { onTouchCancelled(t); };
    // The callbacks hold a plain `this`, so the listener must not outlive the layer's time on the
    // scene; onExit() removes it.
    engine::Stage::instance().getEventDispatcher().addListenerWithFixedPriority(l, -1000);
    listener_ = l;
}

void AlertLayer::onExit() {
    if (listener_) {
        // The stage may already be gone at shutdown, and asking for it this way does not presume
        // that it exists. Then only the reference is dropped.
        if (auto* stage = engine::Stage::instanceIfAny())
            stage->getEventDispatcher().removeListener(listener_.get());
        listener_ = nullptr;
    }
    engine::ColorLayer::onExit();
}

bool AlertLayer::onTouchBegan(engine::Touch* t) {
    const Vec2 p = t->getLocation();
    if (kind == 5) {
        touchStars(p);
        showItem(greenButton, true);
    } else if (kind == 14) {
        // The press itself counts as one step. update() repeats it once the finger has been down
        // for more than half a second.
        fingerDown = true;
        holdTime = 0;
        touchStart = lastTouch = p;
        moveSum = 0;
        tapAge(p);
    }
    // Everything under the dialog stays untouched.
    return true;
}

void AlertLayer::onTouchMoved(engine::Touch* t) {
    const Vec2 p = t->getLocation();
    if (kind == 5) {
        touchStars(p);
    } else if (kind == 14) {
        // Measured from the previous point and not from the start of the touch, because moveAge()
        // adds up the increments itself.
        const float dx = p.x - lastTouch.x;
        lastTouch = p;
        moveAge(dx);
    }
}

void AlertLayer::onTouchEnded(engine::Touch*) {
    fingerDown = false;
    holdTime = 0;
}

void AlertLayer::onTouchCancelled(engine::Touch*) {
    fingerDown = false;
}

void AlertLayer::touchStars(Vec2 point) {
    int taken = 0;
    // Goes from right to left: the first star whose left edge lies left of the finger is the
    // rating, and those below it light up too. With the box unscaled, a finger 20 right of the
    // middle is short of star 4, whose edge is near 50, but past star 3's near -50, so the rating
    // is 3. A finger left of star 1 gives 0.
    for (int i = 5; i >= 1; --i) {
        engine::MenuItem* star = stars[i - 1];
        if (!star) continue;
        const engine::Rect r = worldBox(star);
        if (point.y > r.maxY() + 100 || point.y < r.minY() - 100) continue;
        if (taken == 0 && point.x > r.minX()) {
            taken = i;
            if (face) face->setSpriteFrame(twoDigits("mood_%d", i));
            star->selected();
        } else if (i <= taken) {
            star->selected();
        } else {
            star->unselected();
        }
    }
    if (taken == 0 && face) face->setSpriteFrame("mood_5");
    rating = taken;
}

void AlertLayer::changeRateStar(int delta) {
    // An unrated dialog has rating 0, so the first step gives 1 in either direction.
    rating = std::clamp(rating + delta, 1, 5);
    engine::log("resultRate = %d", rating);
    updateRateStars(rating);
}

// Takes the value as it comes, without clamping. A rating of 0 turns all stars off and leaves the
// face alone, so no frame "mood_0" is asked for.
void AlertLayer::updateRateStars(int newRating) {
    rating = newRating;
    for (int i = 0; i < 5; ++i) {
        if (!stars[i]) continue;
        if (i < rating)
            stars[i]->selected();
        else
            stars[i]->unselected();
    }
    if (face && rating >= 1) face->setSpriteFrame(twoDigits("mood_%d", rating));
}

void AlertLayer::updateAge(int delta) {
    // A delta of 0 keeps the age but still accepts it: the number turns green and the button
    // appears.
    if (delta != 0) {
        age = std::clamp(age + delta, kMinAge, kMaxAge);
        if (leftArrow) leftArrow->setVisible(age != kMinAge);
        if (rightArrow) rightArrow->setVisible(age != kMaxAge);
        // The pulse of the arrow just used. update() takes dt off the scale each frame, so it is
        // back to 1 after 0.2 seconds.
        if (engine::Sprite* arrow = delta < 0 ? leftArrow : rightArrow) arrow->setScale(1.2f);
        if (ageLabel) ageLabel->setString(twoDigits("%d", age));
    }
    if (ageLabel) ageLabel->setColor(engine::Color3B(25, 150, 25));
    showItem(greenButton, true);
}

void AlertLayer::tapAge(Vec2 point) {
    // A band 100 wide around the middle accepts the age as it is. With W = 1024, x above 562 adds
    // a year and x below 462 takes one off.
    const float W = engine::Stage::instance().getWinSize().width;
    if (point.x > W / 2 + 50)
        updateAge(1);
    else if (point.x < W / 2 - 50)
        updateAge(-1);
    else
        updateAge(0);
}

void AlertLayer::moveAge(float dx) {
    // A change of direction starts the count again.
    if ((dx > 0 && moveSum < 0) || (dx < 0 && moveSum > 0)) moveSum = 0;
    // More than 10 points in one direction make a step, and the rest is dropped: moves of 4, 4 and
    // 4 give one step, and so does a single move of 35.
    moveSum += dx;
    if (moveSum > 10) {
        updateAge(1);
        moveSum = 0;
        // Restarts the hold timer, so a finger that keeps sliding does not set off the repeat in
        // update() as well.
        holdTime = 0;
    } else if (moveSum < -10) {
        updateAge(-1);
        moveSum = 0;
        holdTime = 0;
    }
}

void AlertLayer::update(float dt) {
    if (kind != 14) return;
    if (fingerDown) {
        holdTime += dt;
        // holdTime is not reset here, so past half a second the age steps once per frame until the
        // finger lifts or a slide restarts the timer.
        if (holdTime > 0.5f) tapAge(lastTouch);
    }
    for (engine::Sprite* arrow : {leftArrow, rightArrow})
        if (arrow && arrow->getScale() > 1) arrow->setScale(std::max(1.0f, arrow->getScale() - dt));
    if (pendingAgeStep != 0) {
        // Cleared before it is applied, so a controller's step counts once.
        const int step = pendingAgeStep;
        pendingAgeStep = 0;
        updateAge(step);
    }
}

void AlertLayer::showInvisibleButtons() {
    showItem(greenButton, true);
}

void AlertLayer::hide() {
    // Leaving the parent may drop the last other reference, and savedFocus is still read
    // afterwards.
    engine::Ptr<AlertLayer> keep(this);
    unscheduleUpdate();
    // From here on getAlert() no longer finds this dialog, which is what lets a caller open the
    // next one after hide().
    removeFromParent();
    Game* game = Game::sharedGame();
    if (savedFocus != 0) {
        engine::log("setting focus back -> %d", savedFocus);
        game->setFocus(savedFocus);
    } else {
        game->focusTag = 0;
    }
}

void AlertLayer::confirm() {
    // Kinds 5 and 14 can hide the button until the player has chosen something; a controller must
    // not press it while it is hidden.
    if (greenButton && greenButton->isEnabled() && greenButton->isVisible()) greenButton->activate();
}

void AlertLayer::clickClose() {
    Game* game = Game::sharedGame();
    game->click();
    hide();
    if (kind == dialog::kRating || kind == dialog::kThanks) game->updateScene(scene::kSkins, 0.5f);
}

void AlertLayer::eraseGame() {
    Game* game = Game::sharedGame();
    game->click();
    game->eraseFromLocal();
    game->turnCloud(false);
    hide();
    game->updateScene(scene::kProgress, 0.1f);
}

void AlertLayer::cloudOn() {
    Game* game = Game::sharedGame();
    game->click();
    if (!NativeUtils::isSignedIn()) NativeUtils::signIn();
    game->turnCloud(true);
    hide();
    game->updateScene(scene::kProgress, 0.1f);
}

void AlertLayer::cloudOff() {
    Game* game = Game::sharedGame();
    game->click();
    if (!NativeUtils::isSignedIn()) NativeUtils::signIn();
    game->turnCloud(false);
    hide();
    game->updateScene(scene::kProgress, 0.1f);
}

void AlertLayer::exitGame() {
    Game::sharedGame()->click();
    hide();
    // The same way out as the host's exit: the sound engine and the stage end, the app closes.
    HostCallbacks::exitApp();
}

// Opens a follow-up dialog: a tenth of a second later for a controller (the confirm press must not reach
// it), at once for a touch.
static void openNext(int kind) {
    // Call this after hide(), because showAlert() ignores a request while another dialog is on the
    // scene.
    Game* game = Game::sharedGame();
    if (game->focusTag != 0 || game->isTV)
        // Straight on the stage's scheduler: the session is never in a running scene.
        engine::Stage::instance().getScheduler().scheduleOnce(
            game, "alert_next", [kind](float) { Game::sharedGame()->showAlert(kind, 0); }, 0.1f);
    else
        game->showAlert(kind, 0);
}

void AlertLayer::newBallOk() {
    Game* game = Game::sharedGame();
    // Only ball 2 leads on to the rating prompt; for the others the button just closes the dialog.
    if (param != 2) {
        hide();
        return;
    }
    game->click();
    hide();
    store().setBoolForKey("tmbgold", true);
    openNext(5);
}

void AlertLayer::openStore() {
    Game::sharedGame()->click();
    hide();
    NativeUtils::openURL("Merch_store");
}

void AlertLayer::confirmAge() {
    Game::sharedGame()->click();
    hide();
    // Stored before the analytics call, which is given no age as an argument.
    store().setIntegerForKey("Tumbo_player_age", age);
    store().setBoolForKey("Tumbo_player_age_selected", true);
    NativeUtils::analyticsSendPlayerAge();
}

void AlertLayer::rateOrFeedback() {
    if (!stars[0] || !stars[0]->isSelected()) return;
    Game* game = Game::sharedGame();
    if (stars[3] && stars[3]->isSelected()) {
        game->click();
        hide();
        game->rateApp();
        game->updateScene(scene::kSkins, 0.5f);
        return;
    }
    game->click();
    hide();
    game->markRated();
    openNext(13);
}

// ----- the session's side: one dialog at a time on the running scene -----

void Game::showAlert(int kind, int param) {
    engine::log("alert %d requested", kind);
    engine::Scene* scene = engine::Stage::instance().getRunningScene();
    if (!scene || sceneCode == scene::kLevel || isAnyAlert()) return;
    if (!AlertLayer::isKnownKind(kind)) {
        engine::log("alert %d not available yet", kind);
        return;
    }
    auto alert = AlertLayer::create(kind, param);
    scene->addChild(alert, kZ, kTagBase + kind);
}

AlertLayer* Game::getAlert(int kind) {
    engine::Scene* scene = engine::Stage::instance().getRunningScene();
    // Looks only at direct children of the running scene. The cast gives null for a different kind
    // of node that has the same tag.
    return scene ? dynamic_cast<AlertLayer*>(scene->getChildByTag(kTagBase + kind)) : nullptr;
}

bool Game::isAlert(int kind) {
    return getAlert(kind) != nullptr;
}

void Game::hideAlert(int kind) {
    if (AlertLayer* alert = getAlert(kind)) alert->hide();
}

bool Game::isAnyAlert() {
    for (int k = kFirstKind; k <= kLastKind; ++k)
        if (isAlert(k)) return true;
    return false;
}

bool Game::hideAllAlerts() {
    bool any = false;
    for (int k = kFirstKind; k <= kLastKind; ++k) {
        if (AlertLayer* alert = getAlert(k)) {
            // Closes without the scene update that clickClose() adds for kinds 5 and 13.
            alert->hide();
            any = true;
        }
    }
    return any;
}

void Game::showRateMeAlert() {
    showAlert(dialog::kRating, 0);
}

void Game::showRateThanksAlert() {
    showAlert(dialog::kThanks, 0);
}
