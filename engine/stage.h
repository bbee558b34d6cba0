#pragma once
// The one place that shows a scene: runs, replaces, pushes and pops scenes with transitions,
// owns the frame's time (scheduler, actions) and the view (frame size, design resolution, DPI).

#include <memory>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

class Scene;
class Scheduler;
class ActionRunner;
class EventDispatcher;
class Renderer;
class TransitionScene;

enum class ResolutionPolicy { ExactFit, NoBorder, ShowAll, FixedHeight, FixedWidth };

class Stage {
  public:
    // The stage of this process. resetInstance() gives tests a fresh engine.
    static Stage& instance();
    static void resetInstance();
    // The current stage, or null when there is none (or it is being torn down); for code that must not
    // create one, such as destructors.
    static Stage* instanceIfAny();

    Stage();
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    Scheduler& getScheduler();
    ActionRunner& getActionRunner();
    EventDispatcher& getEventDispatcher();

    // --- scenes ---
    void runWithScene(Ptr<Scene> scene);
    // The new scene may be a transition scene wrapping the incoming one.
    void replaceScene(Ptr<Scene> scene);
    void pushScene(Ptr<Scene> scene);
    void popScene();
    Scene* getRunningScene() const;
    // True while a transition scene is the running scene.
    bool isTransitionRunning() const;
    // Ends the stage: the running scene exits and the frame loop stops for good.
    void end();
    bool isEnded() const;

    // --- time ---
    // Runs one frame: the scene switch wanted last frame, schedules and actions with dt, then drawing
    // when a renderer is attached.
    void tick(float dt);
    void pause();
    void resume();
    bool isPaused() const;
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const;
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const;
    unsigned getTotalFrames() const;

    // --- view ---
    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const;
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size, in points.
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Pixels per point of the frame, after the policy.
    float getViewScaleX() const;
    float getViewScaleY() const;
    // Where the design area lands in the frame, in pixels from the bottom-left (may overhang the frame
    // with NoBorder).
    Rect getViewportRect() const;
    ResolutionPolicy getResolutionPolicy() const;
    // A window pixel (y down from the top-left) to design points (y up).
    Vec2 frameToDesign(Vec2 framePixel) const;
    void setContentScaleFactor(float f);
    float getContentScaleFactor() const;
    void setDPI(int dpi);
    int getDPI() const;

    // --- drawing (not owned; null in runs that draw nothing) ---
    void setRenderer(Renderer* r);
    Renderer* getRenderer() const;

  private:
    struct Impl;
    static void completeTransition(Impl& m, TransitionScene* tr);
    static void updateView(Impl& m);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
