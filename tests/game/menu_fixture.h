#pragma once
// The menus on the real generated data: a fresh session and engine (GameFixture) reading the build's
// assets, the screen set up the way the launch does it, and helpers to run frames, touch and look for
// nodes.

#include <functional>
#include <string>
#include <vector>

#include "engine/font_atlas.h"
#include "engine/input.h"
#include "engine/keys.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/stage.h"
#include "game/app/app_delegate.h"
#include "game/host/host_callbacks.h"
#include "game/host/localized_string.h"
#include "game/ui/loading.h"
#include "game/ui/main_menu.h"
#include "game/ui/menu_hooks.h"
#include "game/ui/select_level.h"
#include "game_fixture.h"

namespace game_test {

class MenuFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::Assets::instance().setResourceRoot(TUMBO_ASSET_DIR);
        engine::FontAtlasCache::resetInstance();
        purgeLocalizedStrings();
        AppDelegate::setLoadingSceneFactory([] { return Loading::scene(); });
        AppDelegate::setMainMenuSceneFactory([] { return MainMenu::scene(); });
        setScreen(1920, 1080);
        // An answered age keeps the age dialog out of the way unless a test asks for it.
        store().setBoolForKey("Tumbo_player_age_selected", true);
    }
    void TearDown() override {
        engine::Stage::instance().end();
        purgeLocalizedStrings();
        engine::FontAtlasCache::resetInstance();
        GameFixture::TearDown();
    }

    // The screen in pixels, as the launch sets it: 1024 points wide, the menus scaled to 768 high.
    void setScreen(float w, float h) {
        auto& stage = engine::Stage::instance();
        stage.setFrameSize(engine::Size(w, h));
        const float designH = h / (w / 1024.0f);
        stage.setDesignResolutionSize(1024, designH, engine::ResolutionPolicy::NoBorder);
        game()->gameScale = 1.0f;
        game()->menuScale = 768.0f / designH;
    }
    void language(int n) {
        game()->currentLanguage = n;
        game()->applyLanguageFonts();
        purgeLocalizedStrings();
    }

    // Runs frames of 1/60 s for the given seconds.
    void run(float seconds) {
        const int frames = int(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i)
            engine::Stage::instance().tick(1.0f / 60.0f);
    }
    void show(engine::Ptr<engine::Scene> scene) {
        engine::Stage::instance().runWithScene(std::move(scene));
        engine::Stage::instance().tick(0);
    }
    engine::Scene* running() { return engine::Stage::instance().getRunningScene(); }
    template <class T>
    T* layer() {
        engine::Scene* s = running();
        if (!s) return nullptr;
        for (const auto& c : s->getChildren())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    float W() { return engine::Stage::instance().getWinSize().width; }
    float H() { return engine::Stage::instance().getWinSize().height; }

    // Touches in design points.
    void touchDown(engine::Vec2 p, int id = 1) {
        engine::Stage::instance().getEventDispatcher().dispatchTouchBegan(id, p);
    }
    void touchMove(engine::Vec2 p, int id = 1) {
        engine::Stage::instance().getEventDispatcher().dispatchTouchMoved(id, p);
    }
    void touchUp(engine::Vec2 p, int id = 1) {
        engine::Stage::instance().getEventDispatcher().dispatchTouchEnded(id, p);
    }
    void tap(engine::Node* node) {
        const engine::Size s = node->getContentSize();
        const engine::Vec2 p = node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
        touchDown(p);
        touchUp(p);
    }
    // A key as the host delivers it: the back key to the scenes' listeners, the controller's keys to the
    // game's entry points.
    void key(int code) {
        if (code == engine::kKeyBack)
            engine::Stage::instance().getEventDispatcher().dispatchKeyPressed(code);
        else
            HostCallbacks::keyPressed(code, true);
    }
    void keyUp(int code) {
        if (code == engine::kKeyBack)
            engine::Stage::instance().getEventDispatcher().dispatchKeyReleased(code);
        else
            HostCallbacks::keyReleased(code);
    }

    // Every node under root, depth first.
    static void visitAll(engine::Node* root, const std::function<void(engine::Node*)>& f) {
        if (!root) return;
        f(root);
        for (const auto& c : root->getChildren())
            visitAll(c.get(), f);
    }
    // Shown on screen: the node and all its ancestors visible.
    static bool shown(const engine::Node* n) {
        for (; n; n = n->getParent())
            if (!n->isVisible()) return false;
        return true;
    }
    static std::vector<engine::Label*> labelsUnder(engine::Node* root) {
        std::vector<engine::Label*> out;
        visitAll(root, [&](engine::Node* n) {
            if (auto* l = dynamic_cast<engine::Label*>(n); l && shown(l)) out.push_back(l);
        });
        return out;
    }
    // The node's content rectangle in world space (the box around it when rotated).
    static engine::Rect worldBox(const engine::Node* n) {
        const engine::Size s = n->getContentSize();
        const engine::AffineTransform t = n->nodeToWorldTransform();
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (engine::Vec2 c : {engine::Vec2(0, 0), engine::Vec2(s.width, 0), engine::Vec2(0, s.height),
                               engine::Vec2(s.width, s.height)}) {
            const engine::Vec2 p = t.apply(c);
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        return engine::Rect(x0, y0, x1 - x0, y1 - y0);
    }
};

}  // namespace game_test
