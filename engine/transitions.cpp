#include "engine/transitions.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/scheduler.h"
#include "engine/stage.h"

namespace engine {

namespace {
// Tolerance for summed frame times that land a hair below the duration, which would otherwise cost
// an extra frame.
constexpr double kTimeEpsilon = 1e-6;

// Scales about the middle of the win area.
AffineTransform scaledAboutCentre(const AffineTransform& parent, float sx, float sy) {
    Size w = Stage::instance().getWinSize();
    float cx = w.width / 2, cy = w.height / 2;
    // The offset keeps the centre in place: with a width of 1024 and sx = 0.5 it is 512 - 256 =
    // 256, so x = 512 stays at 512 and x = 0 moves to 256.
    AffineTransform s{sx, 0, 0, sy, cx - sx * cx, cy - sy * cy};
    return parent * s;
}
}  // namespace

TransitionScene::TransitionScene(float duration, Ptr<Scene> scene)
    : duration_(duration > 0 ? duration : 0), in_(std::move(scene)) {
    if (!in_) {
        log("TransitionScene: no incoming scene; showing an empty one");
        in_ = Scene::create();
    }
}

Ptr<TransitionScene> TransitionScene::create(float duration, Ptr<Scene> scene) {
    return Ptr<TransitionScene>(new TransitionScene(duration, std::move(scene)));
}

float TransitionScene::getProgress() const {
    // Avoids dividing by zero. A transition of no length is also finished at once, so the stage
    // completes it in the tick that enters it, before drawing.
    if (duration_ <= 0) return 1;
    return static_cast<float>(std::min(1.0, elapsed_ / duration_));
}

bool TransitionScene::isFinished() const {
    return elapsed_ + kTimeEpsilon >= duration_;
}

// Has to come before onEnter(), which notifies this scene. It is null when nothing was shown
// before.
void TransitionScene::setOutScene(Ptr<Scene> out, bool cleanupOut) {
    out_ = std::move(out);
    cleanupOut_ = cleanupOut;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    elapsed_ = 0;
    // Our own clock; the stage checks isFinished() right after the frame's schedules.
    scheduleUpdate(Scheduler::kSystemPriority + 1);
    if (out_) out_->onExitTransitionDidStart();
    in_->onEnter();
}

void TransitionScene::update(float dt) {
    elapsed_ += dt;
}

// Second half of the callbacks begun in onEnter(). The guard makes a repeated call harmless, so
// neither scene is notified twice.
void TransitionScene::complete() {
    if (completed_) return;
    completed_ = true;
    unscheduleUpdate();
    if (out_) {
        // Moved to a local so that the scene outlives its own callbacks while the transition no
        // longer refers to it.
        Ptr<Scene> out = std::move(out_);
        out->onExit();
        // Skipped after a push, since the outgoing scene remains on the stage's stack.
        if (cleanupOut_) out->cleanup();
    }
    in_->onEnterTransitionDidFinish();
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!isVisible()) return;
    drawScenes(renderer, parentTransform, getProgress());
}

// Without an effect of its own, a transition shows the incoming scene from the first frame.
void TransitionScene::drawScenes(Renderer& renderer, const AffineTransform& parentTransform, float) {
    drawScene(in_.get(), renderer, parentTransform);
}

void TransitionScene::drawCard(Scene* scene, Renderer& renderer, const AffineTransform& t) {
    if (!scene) return;
    const Size w = Stage::instance().getWinSize();
    renderer.pushStencil(false);
    renderer.drawSolidRect(t, Rect(0, 0, w.width, w.height), Color4F(1, 1, 1, 1));
    renderer.beginStencilContent();
    scene->visit(renderer, t);
    renderer.popStencil();
}

Ptr<TransitionFade> TransitionFade::create(float duration, Ptr<Scene> scene, const Color3B& color) {
    return Ptr<TransitionFade>(new TransitionFade(duration, std::move(scene), color));
}

void TransitionFade::drawScenes(Renderer& renderer, const AffineTransform& parentTransform, float t) {
    float cover;
    if (t < 0.5f) {
        drawScene(getOutScene(), renderer, parentTransform);
        cover = t * 2;
    } else {
        drawScene(getInScene(), renderer, parentTransform);
        cover = (1 - t) * 2;
    }
    Size w = Stage::instance().getWinSize();
    renderer.drawSolidRect(
        parentTransform, Rect(0, 0, w.width, w.height),
        Color4F(color_.r / 255.f, color_.g / 255.f, color_.b / 255.f, std::clamp(cover, 0.f, 1.f)));
}

Ptr<TransitionFlipX> TransitionFlipX::create(float duration, Ptr<Scene> scene) {
    return Ptr<TransitionFlipX>(new TransitionFlipX(duration, std::move(scene)));
}

void TransitionFlipX::drawScenes(Renderer& renderer, const AffineTransform& parentTransform, float t) {
    float s = std::abs(std::cos(t * kPi));
    drawCard(t < 0.5f ? getOutScene() : getInScene(), renderer, scaledAboutCentre(parentTransform, s, 1));
}

Ptr<TransitionFlipY> TransitionFlipY::create(float duration, Ptr<Scene> scene) {
    return Ptr<TransitionFlipY>(new TransitionFlipY(duration, std::move(scene)));
}

void TransitionFlipY::drawScenes(Renderer& renderer, const AffineTransform& parentTransform, float t) {
    float s = std::abs(std::cos(t * kPi));
    drawCard(t < 0.5f ? getOutScene() : getInScene(), renderer, scaledAboutCentre(parentTransform, 1, s));
}

Ptr<TransitionSlideInR> TransitionSlideInR::create(float duration, Ptr<Scene> scene) {
    return Ptr<TransitionSlideInR>(new TransitionSlideInR(duration, std::move(scene)));
}

void TransitionSlideInR::drawScenes(Renderer& renderer, const AffineTransform& parentTransform, float t) {
    float w = Stage::instance().getWinSize().width;
    drawCard(getOutScene(), renderer, parentTransform * AffineTransform::translation(-w * t, 0));
    drawCard(getInScene(), renderer, parentTransform * AffineTransform::translation(w * (1 - t), 0));
}

Ptr<TransitionSlideInL> TransitionSlideInL::create(float duration, Ptr<Scene> scene) {
    return Ptr<TransitionSlideInL>(new TransitionSlideInL(duration, std::move(scene)));
}

void TransitionSlideInL::drawScenes(Renderer& renderer, const AffineTransform& parentTransform, float t) {
    float w = Stage::instance().getWinSize().width;
    drawCard(getOutScene(), renderer, parentTransform * AffineTransform::translation(w * t, 0));
    drawCard(getInScene(), renderer, parentTransform * AffineTransform::translation(-w * (1 - t), 0));
}

}  // namespace engine
