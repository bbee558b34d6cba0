// The button and label pieces every menu is built from, the click sound, and the language groups that
// decide which fonts the menus draw with.

#include <string>
#include <vector>

#include "engine/font_atlas.h"
#include "engine/frame_cache.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "game/app/game.h"
#include "game/host/localized_string.h"
#include "game/host/script_fonts.h"

namespace {

// A sprite of a frame, or null without a log line when the atlas has no such frame (optional images).
engine::Ptr<engine::Sprite> optionalSprite(const std::string& frame) {
    engine::SpriteFrame* f = engine::FrameCache::instance().findSpriteFrame(frame);
    return f ? engine::Sprite::createWithSpriteFrame(f) : nullptr;
}

}  // namespace

engine::Ptr<engine::MenuItemSprite> Game::createButton(const std::string& name,
                                                       std::function<void(engine::MenuItem*)> callback) {
    engine::Ptr<engine::Sprite> normal = optionalSprite(name + "_0001");
    if (!normal) {
        // Logged once here; the button still exists (empty) so the menu around it keeps its layout.
        engine::log("createButton: no frame \"%s_0001\"", name.c_str());
        normal = engine::Sprite::create();
    }
    engine::Ptr<engine::Sprite> pressed = optionalSprite(name + "_0003");
    engine::Ptr<engine::Sprite> disabled = optionalSprite(name + "_0004");
    return engine::MenuItemSprite::create(normal, pressed, disabled, std::move(callback));
}

void Game::extendButtonArea(engine::MenuItem* item, float sx, float sy) {
    if (!item) return;
    const engine::Size s = item->getContentSize();
    const engine::Size grown(s.width * sx, s.height * sy);
    item->setContentSize(grown);
    // The pictures stay where they were on screen: centred in the larger touch area.
    for (const auto& child : item->getChildren()) {
        child->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        child->setPosition(engine::Vec2(grown.width / 2, grown.height / 2));
    }
}

engine::Ptr<engine::MenuItemToggle> Game::createLabelButton(const std::vector<std::string>& texts) {
    std::vector<engine::Ptr<engine::MenuItem>> items;
    for (const auto& text : texts) {
        engine::Ptr<engine::Label> label;
        if (isAsianLang()) {
            label = engine::Label::createWithTTF(text, "Default", 52);
            label->setColor(engine::Color3B{204, 51, 51});
        } else {
            label = engine::Label::createWithBMFont("titlesInv.fnt", text);
        }
        auto item = engine::MenuItemLabel::create(label);
        item->setAnchorPoint(engine::Vec2(0, 0.5f));
        items.push_back(item);
    }
    auto toggle = engine::MenuItemToggle::create(items);
    toggle->setAnchorPoint(engine::Vec2(0, 0.5f));
    toggle->setSelectedIndex(0);
    return toggle;
}

void Game::click() {
    playEffect("btn_click1");
}

bool Game::isEnglishLang() const {
    return isEnglishLanguage(currentLanguage);
}
bool Game::isAsianLang() const {
    return isAsianLanguage(currentLanguage);
}
bool Game::isArabicLang() const {
    return isArabicLanguage(currentLanguage);
}
bool Game::isNewLang() const {
    return isNewLanguage(currentLanguage);
}

void Game::applyLanguageFonts() {
    auto& cache = engine::FontAtlasCache::instance();
    // Setting a list drops the shared glyph atlases, so only when the language really changed them.
    const std::vector<std::string> wanted = scriptFontsForLanguage(currentLanguage);
    if (cache.getDefaultFonts() != wanted) cache.setDefaultFonts(wanted);
    const std::vector<std::string> fallbacks = allScriptFonts();
    if (cache.getFallbackFonts() != fallbacks) cache.setFallbackFonts(fallbacks);
}
