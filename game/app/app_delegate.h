#pragma once
// The application object: launch (screen geometry, search paths, frame rate, session, stored progress,
// first scene), the loading scene's start call, and going to the background and back.

#include <functional>

#include "engine/ref.h"

namespace engine {
class Scene;
}

class AppDelegate {
  public:
    using SceneFactory = std::function<engine::Ptr<engine::Scene>()>;

    // The scenes the app opens with; the menus register theirs. Without a loading scene the launch
    // stops after loading the progress (logged); without a main menu startApp leaves the scene as it is.
    static void setLoadingSceneFactory(SceneFactory f);
    static void setMainMenuSceneFactory(SceneFactory f);

    // The view's frame size (and DPI through the platform) must be set before this. A run that goes
    // straight into a level (the desktop's --level) shows no loading scene: it would be replaced before its
    // first frame, and building it costs its picture's decode.
    bool applicationDidFinishLaunching(bool runLoadingScene = true);
    // Called once by the loading scene, 0.1 s after it is built.
    static void startApp();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    // 30 on old systems, below 220 dpi and on the slow tablet model; 60 otherwise. The DPI rule singles out
    // slow phones and tablets: a desktop, whose monitor reports about 96 dpi, always runs at 60.
    static int framesPerSecondFor(bool oldSystem, int dpi, bool tab4, bool desktop = false);
};
