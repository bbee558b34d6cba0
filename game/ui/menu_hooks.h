#pragma once
// The menus reach parts of the session that are built on their own: the level scenes, the dialogs, the
// focus navigation and the rating prompt. Each hook calls the Game operation when Game has it; until
// then it logs once and does the documented nothing, so the menus run (and are tested) without them.
// The other menu scenes (options, skins) register their factories here.

#include <functional>
#include <string>

#include "engine/log.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "game/app/game.h"

namespace menu_hooks {

// Logs a missing part the first time it is asked for.
void logMissing(const std::string& what);

template <class G = Game>
constexpr bool hasLevelScenes() {
    return requires(G * g, int k) {
        g->levelScene(k);
    };
}

template <class G = Game>
engine::Ptr<engine::Scene> levelScene(int n) {
    if constexpr (requires(G * g, int k) { g->levelScene(k); }) {
        return engine::Ptr<engine::Scene>(G::sharedGame()->levelScene(n));
    } else {
        logMissing("levelScene");
        return nullptr;
    }
}

template <class G = Game>
constexpr bool hasAlerts() {
    return requires(G * g, int k) {
        g->showAlert(k);
    }
    || requires(G * g, int k) {
        g->showAlert(k, k);
    };
}

// A dialog of a kind (param: the ball of a new-ball dialog, and so on).
template <class G = Game>
void showAlert(int kind, int param = 0) {
    if constexpr (requires(G * g, int k) { g->showAlert(k, k); }) {
        G::sharedGame()->showAlert(kind, param);
    } else if constexpr (requires(G * g, int k) { g->showAlert(k); }) {
        (void)param;
        G::sharedGame()->showAlert(kind);
    } else {
        (void)param;
        engine::log("alert %d not available yet", kind);
    }
}

// Closes every open dialog; true when one was open.
template <class G = Game>
bool hideAllAlerts() {
    if constexpr (requires(G * g) { bool(g->hideAllAlerts()); }) {
        return bool(G::sharedGame()->hideAllAlerts());
    } else if constexpr (requires(G * g) { g->hideAllAlerts(); }) {
        G::sharedGame()->hideAllAlerts();
        return false;
    } else {
        return false;
    }
}

template <class G = Game>
void defaultFocus(int type, engine::Node* node) {
    if constexpr (requires(G * g, int k, engine::Node* n) { g->defaultFocus(k, n); }) {
        G::sharedGame()->defaultFocus(type, node);
    } else {
        (void)type, (void)node;
        logMissing("defaultFocus");
    }
}

template <class G = Game>
bool setFocus(int tag) {
    if constexpr (requires(G * g, int k) { bool(g->setFocus(k)); }) {
        return bool(G::sharedGame()->setFocus(tag));
    } else {
        (void)tag;
        return false;
    }
}

template <class G = Game>
void resetFocus() {
    if constexpr (requires(G * g) { g->resetFocus(); }) G::sharedGame()->resetFocus();
}

// Whether the player has rated the game (asked no more).
template <class G = Game>
bool isRated() {
    if constexpr (requires(G * g) { bool(g->isRated()); }) {
        return bool(G::sharedGame()->isRated());
    } else {
        logMissing("isRated");
        return false;
    }
}

// The level selection is the scene after a boss level: the scene flow asks for it by volume.
template <class G = Game, class F>
void registerLevelSelection(F factory) {
    if constexpr (requires(F f) { G::setLevelSelectionFactory(f); }) G::setLevelSelectionFactory(factory);
}

// The other menu scenes by scene code (2 options, 6 progress, 7 credits, 8 skins); null when none is
// registered (logged).
using SceneFactory = std::function<engine::Ptr<engine::Scene>()>;
void setMenuSceneFactory(int sceneCode, SceneFactory factory);
engine::Ptr<engine::Scene> makeMenuScene(int sceneCode);
bool hasMenuScene(int sceneCode);

}  // namespace menu_hooks
