#include "game/ui/credits_menu.h"

#include <string>

#include "engine/label.h"
#include "engine/sprite.h"
#include "game/app/game.h"
#include "game/host/localized_string.h"
#include "game/ui/menu_util.h"
#include "game/ui/options_menu.h"

using engine::Vec2;

namespace {

constexpr const char* kCreditsFont = "Fonts/TTF/SharkSoftBites.ttf";
constexpr float kUnit = 50;
constexpr float kStartDelay = 2.0f;
const engine::Color3B kWhite{255, 255, 255};
const engine::Color3B kHeading{140, 140, 140};
const engine::Color3B kTeam{30, 130, 255};

}  // namespace

engine::Ptr<engine::Scene> CreditsMenu::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(create());
    return scene;
}

engine::Ptr<CreditsMenu> CreditsMenu::create() {
    auto layer = engine::make<CreditsMenu>();
    layer->build();
    return layer;
}

void CreditsMenu::build() {
    setUpPage(7, kTagReturn);
    Game* game = Game::sharedGame();

    auto container = engine::Node::create();
    container->setContentSize(engine::Size(W, kListHeight + 2 * H));
    float y = kListHeight + H;

    auto place = [&](engine::Ptr<engine::Node> node, float gap) {
        node->setAnchorPoint(Vec2(0.5f, 1));
        node->setPosition(W / 2, y - gap);
        container->addChild(node);
        y = node->getPositionY() - node->getContentSize().height * node->getScaleY();
    };
    auto line = [&](const std::string& text, engine::Color3B color, float gap, bool heading) {
        const char* font = heading && game->isAsianLang() ? "Default" : kCreditsFont;
        auto label =
            engine::Label::createWithTTF(text, font, 50, engine::Size(), engine::TextHAlignment::Center);
        label->setColor(color);
        // A long line is drawn smaller rather than cut off at the screen's edges.
        menu_util::fitWidth(label.get(), 0.9f * W);
        place(label, gap);
    };
    auto role = [&](const std::string& r) {
        line(localizedString(r + "_TITLE"), kHeading, 2 * kUnit, true);
        line(localizedString(r + "_NAME"), kWhite, kUnit / 2, false);
    };

    auto logo = menu_util::sprite("label");
    logo->setScale(0.5f);
    place(logo, kUnit);
    line(localizedString("VERSION") + " " + Game::kVersion, kWhite, kUnit, false);
    place(menu_util::sprite("Quellary_Logo"), 2 * kUnit);
    line(localizedFormat("COPYRIGHT", kYears), kWhite, kUnit, false);
    line(localizedString("Quellary_WEB"), kWhite, kUnit, false);
    for (const char* r : {"SUPPORT", "CODE", "ART", "MUSIC", "SOUND"})
        role(r);
    line(localizedString("Quellary_TEAM"), kTeam, 3 * kUnit, true);
    y += kUnit;
    for (const char* r : {"PRODUCER", "CO_PRODUCER", "QA_MANAGER", "QA_ASSIST", "QA", "LEGAL"})
        role(r);

    // The engine's and the physics' logos side by side under the names.
    const float spread = 250 * game->gameScale / game->menuScale;
    auto engineLogo = menu_util::sprite("engineLogo");
    engineLogo->setAnchorPoint(Vec2(0, 0));
    engineLogo->setPosition(W / 2 - spread, y - 225);
    container->addChild(engineLogo);
    auto physicsLogo = menu_util::sprite("box2d");
    physicsLogo->setAnchorPoint(Vec2(1, 0));
    physicsLogo->setPosition(W / 2 + spread, y - 225);
    container->addChild(physicsLogo);
    listBottom = y - 225;

    auto view = engine::ScrollView::create(engine::Size(W, H), container);
    view->setDirection(engine::ScrollView::Direction::Vertical);
    view->setBounceable(false);
    view->setContentOffset(Vec2(0, -kListHeight));
    addChild(view, 1);
    scroll = view.get();
    content = container.get();

    scheduleOnce([this](float) { scheduleUpdate(); }, "creditsStart", kStartDelay);
    game->defaultFocus(7, this);
}

void CreditsMenu::update(float) {
    if (scroll->isDragging()) return;
    Vec2 offset = scroll->getContentOffset();
    offset.y += 1;
    // Past the end: round again, the list rising from below the screen.
    if (offset.y > -10) offset = Vec2(0, -kListHeight - H);
    scroll->setContentOffset(offset);
}

void CreditsMenu::goBack() {
    leaveTo(menu_pages::flipTo(OptionsMenu::scene()));
}
