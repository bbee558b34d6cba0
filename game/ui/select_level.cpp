#include "game/ui/select_level.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/color_layer.h"
#include "engine/input.h"
#include "engine/keys.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/scheduler.h"
#include "engine/sprite.h"
#include "engine/stage.h"
#include "engine/texture_cache.h"
#include "engine/transitions.h"
#include "game/app/codes.h"
#include "game/app/game.h"
#include "game/host/localized_string.h"
#include "game/host/native_utils.h"
#include "game/ui/main_menu.h"
#include "game/ui/menu_hooks.h"
#include "game/ui/menu_util.h"

using engine::Vec2;

namespace {

// build adds these groups before it creates sprites from their frames, and goLevel removes the
// same list, so a group added here is handled at both ends.
const char* const kGroups[] = {"Menu", "MenuBack", "MenuButtons", "Select", "MenuButtonsGrad"};

// The format must hold exactly one int conversion. Results longer than 63 characters are cut off.
std::string format(const char* f, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, n);
    return buf;
}

// Clamping comes before the cast because converting a float outside the range of uint8_t is
// undefined. The scroll formulas rely on this at their ends.
uint8_t grey(float level) {
    return uint8_t(std::clamp(level, 0.0f, 255.0f));
}

void tint(engine::Sprite* s, uint8_t g) {
    if (s) s->setColor(engine::Color3B{g, g, g});
}

// Width as drawn inside the parent, positive even for a mirrored node. The decor uses it to park a
// piece just outside the screen.
float ownWidth(const engine::Node* n) {
    return n->getContentSize().width * std::fabs(n->getScaleX());
}
float ownHeight(const engine::Node* n) {
    return n->getContentSize().height * std::fabs(n->getScaleY());
}

}  // namespace

// Volumes count from 1 here, while page indexes inside the class count from 0. The tag lets the
// rebuilder set in build find the layer again.
engine::Ptr<engine::Scene> SelectLevel::scene(int volume) {
    auto scene = engine::Scene::create();
    scene->addChild(create(volume), 0, kLayerTag);
    return scene;
}

engine::Ptr<SelectLevel> SelectLevel::create(int volume) {
    auto layer = engine::make<SelectLevel>();
    layer->build(volume);
    return layer;
}

SelectLevel::~SelectLevel() = default;

void SelectLevel::build(int volume) {
    Game* game = Game::sharedGame();
    volume = std::clamp(volume, 1, kPages);
    // Time trial always opens on the first volume when the player comes from the main menu.
    if (game->sceneCode == scene::kMainMenu && game->gameMode == 1) volume = 1;
    fromVideo = game->sceneCode == scene::kStoryVideo;
    fromGame = game->sceneCode == scene::kLevel;
    startVolume = volume;
    game->sceneCode = scene::kLevelSelection;
    game->applyLanguageFonts();
    Game::setSceneRebuilder(3, [] {
        engine::Scene* running = engine::Stage::instance().getRunningScene();
        auto* shown = running ? dynamic_cast<SelectLevel*>(running->getChildByTag(kLayerTag)) : nullptr;
        if (!shown) return;
        engine::Stage::instance().replaceScene(SelectLevel::scene(shown->activeVol() + 1));
    });

    // After a boss level the scene flow comes back here by volume.
    Game::setLevelSelectionFactory([](int v) { return SelectLevel::scene(v); });
    game->scaleToMenu();
    for (const char* g : kGroups)
        game->addGraphics(g);
    W = menu_util::winWidth();
    H = menu_util::winHeight();

    buildDecor(volume);
    buildDungeon();
    buildPages(volume);
    buildButtons(volume);

    const float k = H / 768.0f;
    // The title and the page marker.
    titlePage = -1;
    setTitle(volume - 1);
    title->setPosition(W / 2, H - 90 * k);
    auto dots = engine::Node::create();
    dots->setPosition(W / 2, 55 * k);
    for (int i = 0; i < kPages; ++i) {
        auto dot = menu_util::sprite("tee0");
        dot->setPosition(-120.0f + 60.0f * i, 0);
        dots->addChild(dot);
    }
    auto dot = menu_util::sprite("tee1");
    dot->setPosition((volume - 3) * 60.0f, 0);
    dots->addChild(dot, 1);
    markerDot = dot.get();
    addChild(dots, 10);
    marker = dots.get();

    // The strip starts on the volume asked for; the decor follows from the first offset.
    scroll->setContentOffset(Vec2(-(volume - 1) * W, 0));
    scrollViewDidScroll(scroll);

    // After a volume's closing video the scene suggests what to do next.
    int focusPage = volume - 1;
    if (fromVideo) {
        if (volume >= 5) {
            runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
                                               engine::CallFunc::create([this] { offerFollow(); })));
        } else {
            runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
                                               engine::CallFunc::create([this] { arrowRightMove(); })));
            runAction(engine::Sequence::create(engine::DelayTime::create(2.0f),
                                               engine::CallFunc::create([this] { offerRate(); })));
            focusPage = volume;
        }
    }

    if (!engine::audio().isBackgroundMusicPlaying())
        engine::audio().preloadBackgroundMusic(Game::soundFile("menu"));
    scheduleUpdate();
    Game::sharedGame()->defaultFocus(3, pages[std::clamp(focusPage, 0, kPages - 1)]);
}

void SelectLevel::buildDecor(int volume) {
    const float csf = engine::Stage::instance().getContentScaleFactor();
    auto place = [&](Decor& d, const char* frame, Vec2 anchor, int z) {
        auto s = menu_util::sprite(frame);
        s->setAnchorPoint(anchor);
        addChild(s, z);
        d.sprite = s.get();
        return s.get();
    };
    auto remember = [](Decor& d, Vec2 p) {
        d.sprite->setPosition(p);
        d.start = p;
    };
    auto stretchX = [&](engine::Sprite* s) {
        const float w = s->getContentSize().width;
        if (w > 0) s->setScaleX(W / w);
    };

    place(back, "back", Vec2(0.5f, 0.5f), 0)->setScale(csf);
    remember(back, Vec2(W / 2, H / 2));
    stretchX(place(space, "space", Vec2(0.5f, 0.5f), 1));
    remember(space, Vec2(W / 2, H / 2));
    space.sprite->setVisible(false);
    place(moon, "moon", Vec2(0.5f, 0.5f), 2)->setScale(0);
    // In the night sky above the right of the grid: in the middle of the screen it would sit behind the
    // button of level 53 as if it were part of it.
    remember(moon, Vec2(W - 0.14f * W, H - 64 * H / 576));
    engine::Sprite* f = place(factory, "factory", Vec2(0.5f, 1), 3);
    stretchX(f);
    f->setScaleY(1.1f);
    remember(factory, Vec2(W / 2, 0));
    Decor* left[] = {&treeL0, &treeL1, &treeL2};
    for (int i = 0; i < 3; ++i) {
        engine::Sprite* s = place(*left[i], format("treeL%d", i).c_str(), Vec2(0, 1), 4);
        remember(*left[i], Vec2(-ownWidth(s), H));
    }
    Decor* right[] = {&treeR0, &treeR1};
    for (int i = 0; i < 2; ++i) {
        engine::Sprite* s = place(*right[i], format("treeR%d", i).c_str(), Vec2(1, 1), 4);
        remember(*right[i], Vec2(W + ownWidth(s), H));
    }
    engine::Sprite* g = place(grass, "grass", Vec2(0.5f, 0), 5);
    stretchX(g);
    remember(grass, Vec2(W / 2, -ownHeight(g)));
    engine::Sprite* b = place(bush, "bush", Vec2(0.5f, 0), 5);
    remember(bush, Vec2(W - 150 * W / 1024, -ownHeight(b)));

    if (volume >= 4) {
        tint(back.sprite, 114);
        tint(treeL2.sprite, 89);
        tint(treeR1.sprite, 89);
        for (Decor* d : {&treeL0, &treeL1, &treeR0, &grass, &bush})
            tint(d->sprite, 38);
        space.sprite->setVisible(true);
    }

    auto o = engine::ColorLayer::create(engine::Color4B{255, 170, 0, 255}, W, H);
    o->setOpacity(0);
    addChild(o, 6);
    orange = o.get();
}

// Builds the last page's backdrop under a single node. Cascading opacity lets scrollViewDidScroll
// fade the whole picture with one call, and cascading colour darkens it to about half. Its z of 7
// puts it above the other scenery and below the level strip at 8.
void SelectLevel::buildDungeon() {
    auto d = engine::Node::create();
    d->setCascadeOpacityEnabled(true);
    d->setCascadeColorEnabled(true);
    d->setContentSize(engine::Size(W, H));

    auto probe = menu_util::sprite("menuBack5");
    const engine::Size tile = probe->getContentSize();
    // A zero tile size would keep the loops below from ever advancing, so a missing picture skips
    // the tiling.
    if (tile.width > 0 && tile.height > 0) {
        for (float y = 0; y < H; y += tile.height)
            for (float x = 0; x < W; x += tile.width) {
                auto t = menu_util::sprite("menuBack5");
                t->setAnchorPoint(Vec2(0, 0));
                t->setPosition(x, y);
                d->addChild(t);
            }
    }
    auto glow = menu_util::sprite("circleGrad");
    glow->setPosition(W / 2, H / 2);
    if (glow->getContentSize().width > 0 && glow->getContentSize().height > 0)
        glow->setScale(W / glow->getContentSize().width, H / glow->getContentSize().height);
    d->addChild(glow);
    auto stone1 = menu_util::sprite("menuBackStone");
    stone1->setAnchorPoint(Vec2(0.5f, 0));
    stone1->setPosition(0.2f * W, -15);
    stone1->setFlippedX(true);
    d->addChild(stone1);
    auto stone2 = menu_util::sprite("menuBackStone");
    stone2->setAnchorPoint(Vec2(0.5f, 0));
    stone2->setPosition(0.75f * W, 10);
    d->addChild(stone2);
    auto skull = menu_util::sprite("menuSkull");
    skull->setAnchorPoint(Vec2(0.5f, 0.1f));
    skull->setPosition(0.3f * W, 30);
    d->addChild(skull);
    const float groundStep = menu_util::sprite("menuGround")->getContentSize().width;
    // The same guard as for the tiles: a step of zero would never reach the right edge.
    if (groundStep > 0) {
        for (float x = 0; x <= W + 100; x += groundStep) {
            auto g = menu_util::sprite("menuGround");
            g->setAnchorPoint(Vec2(0.5f, 0.6f));
            g->setPosition(x, 0);
            d->addChild(g);
        }
    }
    const float link = menu_util::sprite("menuChain")->getContentSize().height;
    // Chains hang from the top edge, each link starting one link height below the one before,
    // three links at 0.4 of the width and two at 0.7.
    for (auto [x, count] : {std::pair{0.4f * W, 3}, std::pair{0.7f * W, 2}}) {
        for (int i = 0; i < count; ++i) {
            auto c = menu_util::sprite("menuChain");
            c->setAnchorPoint(Vec2(0, 1));
            c->setPosition(x, H - i * link);
            d->addChild(c);
        }
    }
    auto netB = menu_util::sprite("menuSpiderNetB");
    netB->setAnchorPoint(Vec2(0, 1));
    netB->setPosition(-3, H + 4);
    netB->setScale(2);
    d->addChild(netB);
    auto netA = menu_util::sprite("menuSpiderNetA");
    netA->setAnchorPoint(Vec2(1, 1));
    netA->setPosition(W + 3, H + 4);
    netA->setScale(2);
    d->addChild(netA);

    d->setColor(engine::Color3B{125, 125, 125});
    d->setOpacity(0);
    addChild(d, 7);
    dungeon = d.get();
}

// Lays the pages side by side in a container, page n starting at n * W, so an offset of -n * W
// shows exactly that page. The volume argument only decides which page's buttons pop in.
void SelectLevel::buildPages(int volume) {
    Game* game = Game::sharedGame();
    auto container = engine::Layer::create();
    container->setContentSize(engine::Size(kPages * W, H));
    const float ratio = W / H;
    for (int n = 0; n < kPages; ++n) {
        auto page = engine::Menu::create();
        // The layer routes touches to the pages itself (paging and taps).
        page->setEnabled(false);
        page->setPosition(n * W, 0);
        for (int i = 0; i < Game::kLevelsPerVolume; ++i) {
            const int level = n * Game::kLevelsPerVolume + i + 1;
            auto item =
                engine::MenuItemSprite::create(menu_util::sprite("levBtn1"), menu_util::sprite("levBtn2"),
                                               [this](engine::MenuItem* it) { levelPressed(it); });
            // Tags repeat on every page, so a tag alone doesn't name a level. levelPressed adds
            // the active page to it.
            item->setTag(kTagLevel0 + i);
            // Five columns to a row. On a 1024 by 768 screen the first button is at x 186.2 and y
            // 538.2, columns are 162.9 apart and rows 179.2.
            item->setPosition(W / 5.5f + (i % 5) * 0.875f * W / 5.5f,
                              H - 25 * H / 768 - H / 3.75f - (i / 5) * 0.875f * H / 3.75f);
            const engine::Size bs = item->getContentSize();
            auto number =
                engine::Label::createWithTTF(format("%d", level), "Fonts/TTF/SharkSoftBites.ttf", 48);
            number->setAnchorPoint(Vec2(0.5f, 0.5f));
            number->setPosition(bs.width / 2, bs.height / 2);
            // Screens wider than 16:9 get smaller numbers: a ratio of 2 gives a scale of about
            // 0.89.
            if (ratio > 16.0f / 9.0f) number->setScale((16.0f / 9.0f) / ratio);
            item->addChild(number, 200);
            const bool time = game->gameMode == 1;
            // The medal arrays count from 0 and levels from 1. A value of 0 means no badge, and 2
            // picks frame medal_0002 or watch_0002.
            const int medal = time ? game->levelTimeMedals[level - 1] : game->levelMedals[level - 1];
            if (medal > 0) {
                auto badge = menu_util::sprite(format(time ? "watch_%04d" : "medal_%04d", medal));
                badge->setPosition(bs.width - 10, 10);
                item->addChild(badge, 300);
            }
            // Pop-in is limited to the page the scene opens on. After a video the strip moves on
            // by itself, so the buttons are shown at full size at once.
            if (n == volume - 1 && !fromVideo) {
                item->setScale(0);
                item->runAction(engine::EaseElasticOut::create(engine::ScaleTo::create(1.5f, 1.0f)));
            }
            page->addChild(item);
        }
        container->addChild(page, 0, n);
        pages[n] = page.get();
    }
    strip = container.get();

    auto view = engine::ScrollView::create(engine::Size(W, H), container);
    view->setDirection(engine::ScrollView::Direction::Horizontal);
    view->setDelegate(this);
    addChild(view, 8);
    scroll = view.get();
}

void SelectLevel::buildButtons(int volume) {
    (void)volume;
    Game* game = Game::sharedGame();
    // On a TV the corner buttons move in by a further 5 percent of the screen. At 1024 by 768 the
    // return button goes from x 60 to x 111.2.
    const float k = H / 768.0f, m = game->isTV ? 0.05f : 0.0f;

    auto ret = Game::createButton("return", [this](engine::MenuItem*) { goMainMenu(); });
    ret->setPosition(k * (60 + W * m), k * (60 + H * m));
    ret->setTag(kTagReturn);
    Game::extendButtonArea(ret.get(), 1.5f, 1.5f);
    auto left = Game::createButton("arrow", [this](engine::MenuItem*) { arrowLeftPressed(); });
    left->setPosition(75 * W / 1024, H / 2);
    // One arrow picture serves both sides, mirrored here for the left.
    left->setScaleX(-1);
    left->setTag(kTagLeft);
    Game::extendButtonArea(left.get(), 2.5f, 1.5f);
    auto right = Game::createButton("arrow", [this](engine::MenuItem*) { arrowRightPressed(); });
    right->setPosition(W - 75 * W / 1024, H / 2);
    right->setTag(kTagRight);
    Game::extendButtonArea(right.get(), 2.5f, 1.5f);

    const std::string cupFrame = std::string(game->gameMode == 1 ? "timeCup" : "achCup") + "_GP";
    // The pressed look reuses the same frame, a little smaller and greyer, so no second picture is
    // needed.
    auto pressed = menu_util::sprite(cupFrame);
    pressed->setScale(0.95f);
    pressed->setColor(engine::Color3B{150, 150, 150});
    auto c = engine::MenuItemSprite::create(menu_util::sprite(cupFrame), pressed,
                                            [this](engine::MenuItem*) { goAchievement(); });
    c->setPosition(W - k * (70 + W * m), k * (115 + H * m));
    c->setTag(kTagCup);

    auto menu = engine::Menu::create({ret, left, right, c});
    addChild(menu, 9);
    buttons = menu.get();
    returnItem = ret.get();
    leftArrow = left.get();
    rightArrow = right.get();
    cup = c.get();
}

// Page indexes start at 0 and the text keys at 1. The TTF label is coloured by page, red for the
// first two and white after, and setTitle must repeat that rule because it reuses the label.
engine::Ptr<engine::Label> SelectLevel::createTitleLabel(int page) {
    const std::string text = localizedString(format("VOLUME_%d_TITLE", page + 1));
    engine::Ptr<engine::Label> label;
    if (Game::sharedGame()->isAsianLang()) {
        label = engine::Label::createWithTTF(text, "Default", 52);
        label->setColor(page < 2 ? engine::Color3B{204, 51, 51} : engine::Color3B{255, 255, 255});
    } else {
        label = engine::Label::createWithBMFont("titles.fnt", text);
        label->setAnchorPoint(Vec2(0.5f, 0.55f));
    }
    return label;
}

void SelectLevel::setTitle(int page) {
    // build sets titlePage to -1 first, so its own call can't be taken for a repeat.
    if (page == titlePage && title) return;
    titlePage = page;
    if (!title) {
        auto label = createTitleLabel(page);
        addChild(label, 10);
        title = label.get();
    } else {
        title->setString(localizedString(format("VOLUME_%d_TITLE", page + 1)));
        if (Game::sharedGame()->isAsianLang())
            title->setColor(page < 2 ? engine::Color3B{204, 51, 51} : engine::Color3B{255, 255, 255});
    }
    // A long title is drawn smaller rather than under the arrows.
    title->setScale(1.0f);
    // fitWidth never enlarges, so without the reset to 1 a short title following a long one would
    // keep the smaller scale.
    menu_util::fitWidth(title, 0.7f * W);
}

// The offset runs negative as the strip moves on: -1536 on a screen 1024 wide is position 1.5,
// halfway between indexes 1 and 2. Without a strip the answer is 0.
float SelectLevel::pagePosition() const {
    if (!scroll || W <= 0) return 0;
    return -scroll->getContentOffset().x / W;
}

int SelectLevel::activeVol() const {
    // Rounds to the nearest page, so 1.4 gives 1 and 1.5 gives 2. The clamp keeps the index valid
    // for the pages array while the strip is pulled past an end.
    return std::clamp(int(0.5f + pagePosition()), 0, kPages - 1);
}

void SelectLevel::setMenuOpacity(float f) {
    const uint8_t o = uint8_t(std::clamp(255.0f * f, 0.0f, 255.0f));
    for (engine::Menu* p : pages)
        if (p) p->setOpacity(o);
}

// Places the scenery for any offset by adding shifts to the recorded start positions, so repeated
// calls don't build up an error. The ranges of u meet at whole pages, and a formula changed on one
// side of a boundary must still match the other side there. Past either end the scenery stays as
// it was last set.
void SelectLevel::scrollViewDidScroll(engine::ScrollView* view) {
    (void)view;
    if (!markerDot) return;  // still being built
    const float u = pagePosition();
    const float w = u - 1;
    const float k = H / 768.0f;
    auto setX = [](Decor& d, float dx) { d.sprite->setPositionX(d.start.x + dx); };
    auto setY = [](Decor& d, float dy) { d.sprite->setPositionY(d.start.y + dy); };
    auto ow = [](const Decor& d) { return ownWidth(d.sprite); };
    auto oh = [](const Decor& d) { return ownHeight(d.sprite); };
    const float shift = 75 * W / 1024;

    if (u >= 0 && u <= 1) {
        // A tree 200 wide starts at x -200, reaches -100 at u 0.5 and stands at the edge at u 1.
        setX(treeL0, ow(treeL0) * u);
        setX(treeL1, ow(treeL1) * u);
        setX(treeL2, (ow(treeL2) + shift) * u);
        setX(treeR0, -ow(treeR0) * u);
        setX(treeR1, -ow(treeR1) * u);
        setY(grass, oh(grass) * u);
        setY(bush, oh(bush) * u);
        back.sprite->setOpacity(255);
        factory.sprite->setPosition(W / 2, 0);
        orange->setOpacity(0);
        dungeon->setOpacity(0);
    } else if (u > 1 && u <= 3) {
        if (u <= 2) {
            // Darkens from full brightness at u 1 to 114 at u 2, passing 184 at u 1.5. The other
            // two formulas work alike with darker ends.
            tint(back.sprite, grey((w * 0.45f + (2 - u)) * 255));
            tint(treeL2.sprite, grey((w * 0.35f + (2 - u)) * 255));
            tint(treeR1.sprite, grey((w * 0.35f + (2 - u)) * 255));
            const uint8_t other = grey((w * 0.15f + (2 - u)) * 255);
            for (Decor* d : {&treeL0, &treeL1, &treeR0, &grass, &bush})
                tint(d->sprite, other);
            // Rises from below the screen at u 1 to H - 160 * k at u 2, which is 608 on a screen
            // 768 high. The next page's branch lowers it again.
            factory.sprite->setPosition(W / 2, w * (H - 160 * k));
            setX(treeL2, ow(treeL2) + shift - 120 * w);
            setX(treeR1, -ow(treeR1) + 75 * w);
            setY(grass, oh(grass) - 50 * w);
            orange->setOpacity(uint8_t(std::clamp(25.5f * w, 0.0f, 255.0f)));
            space.sprite->setVisible(false);
        } else {
            factory.sprite->setPosition(W / 2, (H - 160 * k) * (3 - u));
            // Each factor here equals the previous branch's value at u 2, so nothing jumps: 1.5 *
            // 2 - 2 is 1, 3 * 2 - 5 is 1, and 100 * (2 * 2 - 3.5) is the 50 of the grass above.
            // From there the pieces move faster.
            setX(treeL2, ow(treeL2) + shift - 120 * (1.5f * u - 2));
            setX(treeR1, -ow(treeR1) + 75 * (3 * u - 5));
            setY(grass, oh(grass) - 100 * (2 * u - 3.5f));
            orange->setColor(engine::Color3B{255, 170, 0});
            orange->setOpacity(uint8_t(std::clamp(25.5f * (3 - u), 0.0f, 255.0f)));
            space.sprite->setVisible(true);
            space.sprite->setOpacity(uint8_t(std::clamp(255 * (u - 2), 0.0f, 255.0f)));
            // The moon grows from nothing to full size between u 2 and 3, and the last range
            // shrinks it back to nothing by u 4.
            moon.sprite->setScale(u - 2);
            moon.sprite->setOpacity(uint8_t(std::clamp(255 * (u - 2), 0.0f, 255.0f)));
        }
        // These go on the same way through both pages.
        setX(treeL0, ow(treeL0) - 125 * w);
        setX(treeL1, ow(treeL1) - 120 * w);
        setX(treeR0, -ow(treeR0) + 100 * w);
        setY(bush, oh(bush) - 100 * w);
        dungeon->setOpacity(0);
    } else if (u > 3 && u <= 4) {
        orange->setOpacity(0);
        dungeon->setOpacity(uint8_t(std::clamp(255 * (u - 3), 0.0f, 255.0f)));
        moon.sprite->setScale(4 - u);
        moon.sprite->setOpacity(255);
    }
    // Pieces at or below their resting height are off the screen, so they are hidden.
    grass.sprite->setVisible(grass.sprite->getPositionY() > grass.start.y);
    bush.sprite->setVisible(bush.sprite->getPositionY() > bush.start.y);
    factory.sprite->setVisible(factory.sprite->getPositionY() > 0);

    const int page = activeVol();
    // Title and marker change when the nearest page changes, not on each scroll step.
    if (page != lastActivePage_) {
        lastActivePage_ = page;
        setTitle(page);
        markerDot->setPositionX((page - 2) * 60.0f);
    }

    if (u < 0 || u > kPages - 1) {
        setMenuOpacity(1);
        return;
    }
    constexpr float kEps = 1e-4f;
    // c is the distance to the nearest page. Buttons fade from full opacity at c 0 to 0.35 at c
    // 0.05 and stay there in between pages, while F runs the other way for the arrows, from 0 to
    // 255.
    const float c = std::fabs(u - std::round(u));
    setMenuOpacity(c < 0.05f ? 1 - 0.65f * c / 0.05f : 0.35f);
    const uint8_t F = uint8_t(std::clamp(255 * c / 0.05f, 0.0f, 255.0f));
    // An arrow fades out on the way to the page where it has no use and back in near the
    // neighbouring page. At u 0.025 the left arrow is at 127.
    if (leftArrow->isEnabled() && u < 0.05f) leftArrow->setOpacity(F);
    if (!leftArrow->isEnabled() && u > 0.95f && u <= 1) leftArrow->setOpacity(255 - F);
    if (rightArrow->isEnabled() && u > 3.95f) rightArrow->setOpacity(F);
    if (!rightArrow->isEnabled() && u > 3 && u < 3.05f) rightArrow->setOpacity(255 - F);
    if (u <= kEps) {
        // The focus must leave the arrow before it is disabled, or it would rest on a button that
        // can't be used. The right arrow hands its focus to the cup in the same way.
        if (leftArrow->isInFocus()) Game::sharedGame()->setFocus(kTagReturn);
        leftArrow->setEnabled(false);
    } else if (u >= 1 - kEps) {
        // Once disabled at the first page, the left arrow comes back when the next page is
        // reached, not on the way. kEps absorbs rounding in the offset division.
        leftArrow->setEnabled(true);
        leftArrow->setOpacity(255);
    }
    if (u <= 3 + kEps) {
        rightArrow->setEnabled(true);
        rightArrow->setOpacity(255);
    } else if (u >= 4 - kEps) {
        if (rightArrow->isInFocus()) Game::sharedGame()->setFocus(kTagCup);
        rightArrow->setEnabled(false);
    }
}

void SelectLevel::scrollToPage(int page, float duration) {
    if (!scroll || page < 0 || page >= kPages) return;
    // A move still running is stopped first, so the new one starts from where the strip is now.
    scroll->stopAnimatedContentOffset();
    scroll->setContentOffsetInDuration(Vec2(-page * W, 0), duration);
}

void SelectLevel::arrowLeftPressed() {
    Game::sharedGame()->click();
    const int page = activeVol();
    if (page > 0) scrollToPage(page - 1, 0.6f);
    setMenuOpacity(0.35f);
}

void SelectLevel::arrowRightPressed() {
    Game::sharedGame()->click();
    arrowRightMove();
}

// Kept apart from arrowRightPressed so that the timed move after a video can page on without the
// click.
void SelectLevel::arrowRightMove() {
    const int page = activeVol();
    if (page < kPages - 1) scrollToPage(page + 1, 0.6f);
    setMenuOpacity(0.35f);
}

void SelectLevel::levelPressed(engine::MenuItem* item) {
    if (!item) return;
    // Turns the tag into a level: tag 3000 on page index 0 gives level 1, and the same tag on
    // index 1 gives kLevelsPerVolume + 1.
    goLevel(item->getTag() - 2999 + Game::kLevelsPerVolume * activeVol());
}

void SelectLevel::goLevelCtrl(int level) {
    // Requests in the layer's first second are dropped. clock advances in update, so it counts
    // from when the layer starts running.
    if (clock < 1.0f) return;
    goLevel(level);
}

void SelectLevel::goMainMenuCtrl() {
    if (clock < 1.0f) return;
    goMainMenu();
}

// Refuses a level out of range or a second request, then shuts off input, music, timers and the
// menu graphics before choosing the way into the level. Time mode goes straight in, while story
// mode plays videos ahead of certain levels.
void SelectLevel::goLevel(int level) {
    if (level < 1 || level > Game::kLevelCount || !touchEnabled) return;
    Game* game = Game::sharedGame();
    game->click();
    // From here a second press, or a return to the main menu, is refused because both paths check
    // this flag.
    touchEnabled = false;
    if (touchListener_) touchListener_->setEnabled(false);
    scroll->setTouchEnabled(false);
    buttons->setEnabled(false);
    engine::audio().stopBackgroundMusic();
    unscheduleAllCallbacks();
    unscheduleUpdate();
    for (const char* g : kGroups)
        game->removeGraphics(g);
    engine::TextureCache::instance().removeTextureForKey("titles.png");
    engine::TextureCache::instance().removeTextureForKey("titlesInv.png");

    if (game->gameMode == 1) {
        enterLevel(level);
        return;
    }
    const int volume = Game::levelVolume(level);
    switch (level) {
        case 1:
            playStoryVideo(1, level);
            break;
        case 16:
        case 31:
            NativeUtils::playNewEpisodeVideo(volume);
            enterLevel(level);
            // These two levels get the episode video alone, and 46 and 61 below get the story
            // video after it.
            break;
        case 46:
        case 61:
            NativeUtils::playNewEpisodeVideo(volume);
            playStoryVideo(volume, level);
            break;
        default:
            enterLevel(level);
            break;
    }
}

void SelectLevel::enterLevel(int level) {
    // A null level scene leaves the current one in place.
    if (auto next = Game::sharedGame()->levelScene(level))
        engine::Stage::instance().replaceScene(engine::TransitionFlipY::create(1.0f, next));
}

void SelectLevel::playStoryVideo(int volume, int level) {
    Game* game = Game::sharedGame();
    game->videoNumber = volume;
    // On the session, not this layer: the layer empties itself before the video.
    engine::Ptr<SelectLevel> self(this);
    auto& scheduler = engine::Stage::instance().getScheduler();
    scheduler.scheduleOnce(
        game, "menus.storyVideo",
        [self, level](float) {
            engine::audio().stopBackgroundMusic(true);
            self->unscheduleAllCallbacks();
            self->stopAllActions();
            self->removeAllChildren();
            // Nothing of the scene is left to point at.
            self->scroll = nullptr;
            self->strip = nullptr;
            self->pages.fill(nullptr);
            self->buttons = nullptr;
            self->returnItem = self->leftArrow = self->rightArrow = self->cup = nullptr;
            self->title = nullptr;
            self->marker = self->markerDot = nullptr;
            self->orange = self->dungeon = nullptr;
            Game* g = Game::sharedGame();
            g->sceneCode = scene::kStoryVideo;
            NativeUtils::playVideo("intro.mp4");
            engine::Stage::instance().getScheduler().scheduleOnce(
                g, "menus.storyVideo.level",
                [level](float) {
                    if (auto next = Game::sharedGame()->levelScene(level))
                        engine::Stage::instance().replaceScene(engine::TransitionFade::create(0.5f, next));
                },
                0.1f);
        },
        0.1f);
}

// Shrinks the visible buttons and title away, then changes scene. Input is shut off first, as in
// goLevel, so nothing can be chosen during the second this takes.
void SelectLevel::goMainMenu() {
    if (!touchEnabled) return;
    Game::sharedGame()->click();
    touchEnabled = false;
    if (touchListener_) touchListener_->setEnabled(false);
    scroll->setTouchEnabled(false);
    buttons->setEnabled(false);
    // Returns a new action on each call, since every item needs its own. It lasts 0.95 seconds and
    // so ends before the scene change at 1 second.
    auto shrink = [] { return engine::EaseBackIn::create(engine::ScaleTo::create(0.95f, 0.0f)); };
    if (engine::Menu* page = pages[activeVol()])
        for (engine::MenuItem* item : page->getItems())
            item->runAction(shrink());
    for (engine::MenuItem* item : buttons->getItems())
        item->runAction(shrink());
    title->runAction(shrink());
    marker->setVisible(false);
    runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::CallFunc::create([] {
                                           engine::Stage::instance().replaceScene(MainMenu::scene());
                                       })));
}

void SelectLevel::backPressed() {
    // An open dialog takes the key first, and the scene is left only when none was open.
    if (!menu_hooks::hideAllAlerts()) goMainMenu();
}

void SelectLevel::goAchievement() {
    Game::sharedGame()->click();
    // A player who isn't signed in gets the sign-in request from this press instead of the list.
    if (!NativeUtils::isSignedIn())
        NativeUtils::signIn();
    else if (Game::sharedGame()->gameMode == 1)
        NativeUtils::showLeaderboard(Game::kTimeLeaderboardId);
    else
        NativeUtils::showAchievements();
}

void SelectLevel::offerRate() {
    if (Game::sharedGame()->isRated()) {
        offerMerch();
        return;
    }
    Game::sharedGame()->click();
    menu_hooks::showAlert(dialog::kRating);
}

void SelectLevel::offerFollow() {
    if (Game::sharedGame()->isTV) return;
    Game::sharedGame()->click();
    menu_hooks::showAlert(dialog::kNews);
}

void SelectLevel::offerMerch() {
    if (Game::sharedGame()->isTV) return;
    Game::sharedGame()->click();
    menu_hooks::showAlert(dialog::kShop);
}

// --- touch paging ---

bool SelectLevel::touchBegan(engine::Touch* touch) {
    if (!touchEnabled) return false;
    touchStartClock_ = clock;
    // The starting page is kept because the strip can move under the finger, and a flick is
    // counted from where it began.
    touchStartPage_ = activeVol();
    dragging_ = false;
    touchItems_.clear();
    Game::sharedGame()->resetFocus();
    if (engine::Menu* page = pages[touchStartPage_]) {
        if (engine::MenuItem* item = page->getItemForTouch(touch->getLocation())) {
            // The button under the finger shows its pressed look and is remembered, so that a drag
            // or the end of the touch can undo it.
            item->selected();
            touchItems_.push_back(item);
        }
    }
    return true;
}

void SelectLevel::touchMoved(engine::Touch* touch) {
    if (dragging_) return;
    const Vec2 d = touch->getLocation() - touch->getStartLocation();
    // Movement of up to 10 units still counts as a tap. Once past that the touch stays a drag,
    // even if the finger returns.
    if (std::sqrt(d.x * d.x + d.y * d.y) > 10) {
        dragging_ = true;
        for (engine::MenuItem* item : touchItems_)
            item->unselected();
    }
}

void SelectLevel::touchEnded(engine::Touch* touch) {
    if (!scroll) return;  // the scene has been emptied for a video
    const float dx = touch->getLocation().x - touch->getStartLocation().x;
    // A touch that starts and ends within one frame counts as a very fast one.
    const float dt = std::max(clock - touchStartClock_, 1.0f / 240.0f);
    const float speed = dx / dt;
    int target = activeVol();
    bool tap = false;
    // A flick needs both speed and distance. Moving -120 in 0.3 seconds is -400 per second and
    // turns to the next page, while 5 units in one frame is fast but too short. A slow drag falls
    // through to the last case and settles on the nearest page.
    if (speed < -200 && dx < -25)
        target = touchStartPage_ + 1;
    else if (speed > 200 && dx > 25)
        target = touchStartPage_ - 1;
    else
        tap = true;
    // A flick past the first or last page gives a target outside the range and starts no move.
    if (target >= 0 && target < kPages) scrollToPage(target, 0.4f);
    for (engine::MenuItem* item : touchItems_)
        item->unselected();
    // A slow drag also sets tap, so dragging_ is what keeps it from opening a level.
    if (tap && !dragging_) {
        if (engine::Menu* page = pages[activeVol()])
            if (engine::MenuItem* item = page->getItemForTouch(touch->getLocation())) item->activate();
    }
    touchItems_.clear();
    dragging_ = false;
}

void SelectLevel::update(float dt) {
    // Supplies the time for the first-second guard and for the flick speed.
    clock += dt;
}

void SelectLevel::onEnter() {
    engine::Layer::onEnter();
    auto& dispatcher = engine::Stage::instance().getEventDispatcher();
    auto touches = engine::TouchListener::create();
    // Touches are not swallowed, so the scroll view and the corner buttons can receive them as
    // well.
    touches->setSwallowTouches(false);
    touches->onTouchBegan = [this](engine::Touch* t) { return touchBegan(t); };
    touches->onTouchMoved = [this](engine::Touch* t) { touchMoved(t); };
    touches->onTouchEnded = [this](engine::Touch* t) { touchEnded(t); };
    touches->onTouchCancelled = [this](engine::Touch* t) { touchEnded(t); };
    // A layer that has already begun to leave stays deaf to touches if it is entered again.
    touches->setEnabled(touchEnabled);
    dispatcher.addListenerWithSceneGraphPriority(touches, this);
    // Kept so that goLevel and goMainMenu can switch the listener off.
    touchListener_ = touches;
    auto keys = engine::KeyListener::create();
    keys->onKeyPressed = [this](int code) {
        if (code == engine::kKeyBack) backPressed();
    };
    dispatcher.addListenerWithSceneGraphPriority(keys, this);
}

void SelectLevel::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    engine::log("fromGame = %d", fromGame ? 1 : 0);
    // Music that is already playing carries on without a restart.
    if (!engine::audio().isBackgroundMusicPlaying())
        engine::audio().playBackgroundMusic(Game::soundFile("menu"), true);
}

void SelectLevel::onExit() {
    // The listeners capture this layer, so they must go when it leaves. onEnter makes new ones.
    engine::Stage::instance().getEventDispatcher().removeListenersForNode(this);
    touchListener_ = nullptr;
    engine::Layer::onExit();
}
