#pragma once
// What the menus ask of other parts of the session. The dialogs go to Game's dialog operations.
// The other menu scenes (options, progress, credits, skins) are found here by scene code.

#include <functional>
#include <string>

#include "engine/node.h"
#include "engine/ref.h"
#include "engine/scene.h"

namespace menu_hooks {

// Logs a missing part the first time it is asked for.
void logMissing(const std::string& what);

// Whether dialogs can be shown (they can; kinds not laid out yet are logged as "alert %d not available yet").
bool hasAlerts();
// A dialog of a kind (param: the ball of a new-ball dialog, and so on).
void showAlert(int kind, int param = 0);
// Closes every open dialog; true when one was open.
bool hideAllAlerts();

// The other menu scenes by scene code (2 options, 6 progress, 7 credits, 8 skins). A registered factory
// (tests) comes first; clearing it puts the game's own scene back. Any other code: null (logged).
using SceneFactory = std::function<engine::Ptr<engine::Scene>()>;
void setMenuSceneFactory(int sceneCode, SceneFactory factory);
engine::Ptr<engine::Scene> makeMenuScene(int sceneCode);
bool hasMenuScene(int sceneCode);

}  // namespace menu_hooks
