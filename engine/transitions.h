#pragma once
// Transition scenes: shown by the stage in place of a scene change for a given time. While one runs it
// is the running scene (Stage::isTransitionRunning()); the incoming scene has had onEnter and runs its
// actions and schedules, the outgoing has had onExitTransitionDidStart. When the time is up the stage
// makes the incoming scene the running one in that same frame: the outgoing gets onExit, the incoming
// onEnterTransitionDidFinish. Replacing the scene while a transition runs first completes it.

#include "engine/scene.h"

namespace engine {

class Stage;

class TransitionScene : public Scene {
  public:
    // A plain cut: the incoming scene is shown from the start, for the duration.
    static Ptr<TransitionScene> create(float duration, Ptr<Scene> scene);

    float getDuration() const { return duration_; }
    Scene* getInScene() const { return in_.get(); }
    Scene* getOutScene() const { return out_.get(); }
    // 0 at the start, 1 once the duration has passed.
    float getProgress() const;
    bool isFinished() const;

    void onEnter() override;
    void update(float dt) override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

  protected:
    TransitionScene(float duration, Ptr<Scene> scene);
    // Draws the two scenes at progress t.
    virtual void drawScenes(Renderer& renderer, const AffineTransform& parentTransform, float t);
    static void drawScene(Scene* scene, Renderer& renderer, const AffineTransform& t) {
        if (scene) scene->visit(renderer, t);
    }
    // Draws the scene only within its card, the screen moved by t: what a scene holds beyond the screen
    // (a level's scenery) stays hidden while the card flips or slides.
    static void drawCard(Scene* scene, Renderer& renderer, const AffineTransform& t);

  private:
    friend class Stage;
    // By the stage: the scene being left, and whether it is cleaned up once it has exited.
    void setOutScene(Ptr<Scene> out, bool cleanupOut);
    // By the stage: the outgoing scene exits, the incoming one is told the transition is over.
    void complete();

    float duration_;
    double elapsed_ = 0;
    Ptr<Scene> in_;
    Ptr<Scene> out_;
    bool cleanupOut_ = true;
    bool completed_ = false;
};

// Fades the outgoing scene to a colour, then the incoming one in from it.
class TransitionFade : public TransitionScene {
  public:
    static Ptr<TransitionFade> create(float duration, Ptr<Scene> scene,
                                      const Color3B& color = Color3B{0, 0, 0});

  protected:
    TransitionFade(float duration, Ptr<Scene> scene, const Color3B& color)
        : TransitionScene(duration, std::move(scene)), color_(color) {}
    void drawScenes(Renderer& renderer, const AffineTransform& parentTransform, float t) override;

  private:
    Color3B color_;
};

// Turns the outgoing scene edge-on about the vertical axis, then the incoming one face-on.
class TransitionFlipX : public TransitionScene {
  public:
    static Ptr<TransitionFlipX> create(float duration, Ptr<Scene> scene);

  protected:
    using TransitionScene::TransitionScene;
    void drawScenes(Renderer& renderer, const AffineTransform& parentTransform, float t) override;
};

// The same about the horizontal axis.
class TransitionFlipY : public TransitionScene {
  public:
    static Ptr<TransitionFlipY> create(float duration, Ptr<Scene> scene);

  protected:
    using TransitionScene::TransitionScene;
    void drawScenes(Renderer& renderer, const AffineTransform& parentTransform, float t) override;
};

// The incoming scene slides in from the right edge, pushing the outgoing one out to the left.
class TransitionSlideInR : public TransitionScene {
  public:
    static Ptr<TransitionSlideInR> create(float duration, Ptr<Scene> scene);

  protected:
    using TransitionScene::TransitionScene;
    void drawScenes(Renderer& renderer, const AffineTransform& parentTransform, float t) override;
};

// From the left edge.
class TransitionSlideInL : public TransitionScene {
  public:
    static Ptr<TransitionSlideInL> create(float duration, Ptr<Scene> scene);

  protected:
    using TransitionScene::TransitionScene;
    void drawScenes(Renderer& renderer, const AffineTransform& parentTransform, float t) override;
};

}  // namespace engine
