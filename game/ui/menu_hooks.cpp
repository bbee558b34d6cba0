#include "game/ui/menu_hooks.h"

#include <map>
#include <set>

#include "engine/log.h"
#include "game/app/codes.h"
#include "game/app/game.h"
#include "game/ui/menu_page.h"

namespace menu_hooks {

namespace {
std::map<int, SceneFactory>& factories() {
    // Built on first use, so a factory registered during static initialisation still finds the map
    // ready.
    static std::map<int, SceneFactory> f;
    return f;
}
}  // namespace

void logMissing(const std::string& what) {
    static std::set<std::string> logged;
    if (logged.insert(what).second) engine::log("%s not available yet", what.c_str());
}

bool hasAlerts() {
    return true;
}

void showAlert(int kind, int param) {
    Game::sharedGame()->showAlert(kind, param);
}

bool hideAllAlerts() {
    return Game::sharedGame()->hideAllAlerts();
}

void setMenuSceneFactory(int sceneCode, SceneFactory factory) {
    // An empty factory removes the entry, and makeMenuScene for that code then logs and returns
    // null.
    if (factory)
        factories()[sceneCode] = std::move(factory);
    else
        factories().erase(sceneCode);
}

namespace {
bool isOwnMenuScene(int sceneCode) {
    return sceneCode == scene::kOptions || sceneCode == scene::kProgress || sceneCode == scene::kCredits ||
           sceneCode == scene::kSkins;
}
}  // namespace

bool hasMenuScene(int sceneCode) {
    auto it = factories().find(sceneCode);
    return (it != factories().end() && it->second) || isOwnMenuScene(sceneCode);
}

engine::Ptr<engine::Scene> makeMenuScene(int sceneCode) {
    auto it = factories().find(sceneCode);
    if (it != factories().end() && it->second) return it->second();
    if (isOwnMenuScene(sceneCode)) return menu_pages::sceneFor(sceneCode);
    engine::log("scene %d not available yet", sceneCode);
    return nullptr;
}

}  // namespace menu_hooks
