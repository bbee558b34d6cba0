/*
 * Shows one scene at a time and advances it frame by frame. A scene change is only noted when
 * asked for: the call edits the stack and fills a single pending slot, and the next tick() runs
 * the exit and enter callbacks. A tick keeps a fixed order: pending change, schedules, completion
 * of a finished transition, drawing. Ending likewise waits until no tick is on the call stack.
 * Separately, the frame and design sizes are turned into a scale pair and a viewport, which the
 * visible-area and pixel-to-point queries read.
 */
#include "engine/stage.h"

#include <algorithm>
#include <cmath>

#include "engine/action.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/transitions.h"

namespace engine {

namespace {
// Raw on purpose: the stage is never destroyed at process exit, so nodes released by other singletons'
// destructors never find a half-destroyed stage.
Stage* g_stage = nullptr;

// A null scene gives null, since dynamic_cast passes null through, so callers hand in the running
// scene without checking it first.
TransitionScene* asTransition(Scene* s) {
    return dynamic_cast<TransitionScene*>(s);
}
}  // namespace

struct Stage::Impl {
    // Declared first so they are destroyed last: scenes released below may still remove their actions.
    Scheduler scheduler;
    ActionRunner actionRunner;
    EventDispatcher dispatcher;

    Ptr<Scene> running;
    // Holds one request only: a second change asked for before the next tick overwrites the first.
    Ptr<Scene> next;
    std::vector<Ptr<Scene>> stack;
    // Whether the scene being left also gets cleanup(). It is false after a push, because that
    // scene stays on the stack to be shown again.
    bool cleanupOnSwitch = true;

    bool paused = false;
    bool animating = true;
    bool ended = false;
    bool endPending = false;
    // A depth count rather than a flag, so a tick started from inside another one does not let
    // end() tear scenes down early.
    int inTick = 0;
    double interval = 1.0 / 60.0;
    unsigned totalFrames = 0;

    Size frameSize{1024, 576};
    Size designSize{1024, 576};
    ResolutionPolicy policy = ResolutionPolicy::ShowAll;
    float scaleX = 1, scaleY = 1;
    Rect viewport{0, 0, 1024, 576};
    float contentScale = 1;
    int dpi = 160;
    Renderer* renderer = nullptr;  // not owned

    // The body runs before any member is destroyed, so the scheduler, runner and dispatcher are
    // all still whole while the scenes go.
    ~Impl() {
        // Whatever is still shown goes without callbacks: the stage is being torn down.
        running.reset();
        next.reset();
        stack.clear();
    }
};

Stage& Stage::instance() {
    if (!g_stage) g_stage = new Stage();
    return *g_stage;
}

Stage* Stage::instanceIfAny() {
    return g_stage;
}

void Stage::resetInstance() {
    Stage* old = g_stage;
    if (old) {
        // Scenes exit while the old stage is still current, so their nodes find its runner.
        old->impl_->endPending = false;
        old->end();
        old->impl_->actionRunner.removeAllActions();
        old->impl_->scheduler.unscheduleAll();
    }
    // Cleared before the delete, so destructors that ask instanceIfAny() get null instead of the
    // stage being destroyed.
    g_stage = nullptr;
    delete old;
    g_stage = new Stage();
}

Stage::Stage() : impl_(std::make_unique<Impl>()) {
    // The lambda keeps a raw pointer, which holds because the runner and the scheduler live in the
    // same heap-allocated Impl.
    ActionRunner* runner = &impl_->actionRunner;
    // Actions step first in every frame, before any node's update.
    impl_->scheduler.scheduleUpdate(runner, Scheduler::kSystemPriority,
                                    [runner](float dt) { runner->update(dt); });
}

Stage::~Stage() = default;

Scheduler& Stage::getScheduler() {
    return impl_->scheduler;
}
ActionRunner& Stage::getActionRunner() {
    return impl_->actionRunner;
}
EventDispatcher& Stage::getEventDispatcher() {
    return impl_->dispatcher;
}

// --- scenes ---

void Stage::runWithScene(Ptr<Scene> scene) {
    if (!scene) {
        log("Stage::runWithScene: null scene");
        return;
    }
    // With a scene already shown or pending, this acts as a replace, so the stack does not grow.
    if (impl_->running || impl_->next) {
        replaceScene(std::move(scene));
        return;
    }
    pushScene(std::move(scene));
}

void Stage::replaceScene(Ptr<Scene> scene) {
    if (!scene) {
        log("Stage::replaceScene: null scene");
        return;
    }
    if (impl_->ended) return;
    if (impl_->stack.empty()) {
        pushScene(std::move(scene));
        return;
    }
    // Copied here and moved on the next line; the other order would put an emptied pointer on the
    // stack.
    impl_->stack.back() = scene;
    impl_->next = std::move(scene);
    impl_->cleanupOnSwitch = true;
}

void Stage::pushScene(Ptr<Scene> scene) {
    if (!scene) {
        log("Stage::pushScene: null scene");
        return;
    }
    if (impl_->ended) return;
    impl_->stack.push_back(scene);
    impl_->next = std::move(scene);
    impl_->cleanupOnSwitch = false;
}

void Stage::popScene() {
    if (impl_->stack.empty()) return;
    // The popped scene stays alive through the running pointer until the next tick has let it
    // exit. Popping the last one ends the stage instead.
    impl_->stack.pop_back();
    if (impl_->stack.empty()) {
        end();
        return;
    }
    impl_->next = impl_->stack.back();
    impl_->cleanupOnSwitch = true;
}

Scene* Stage::getRunningScene() const {
    return impl_->running.get();
}

bool Stage::isTransitionRunning() const {
    return asTransition(impl_->running.get()) != nullptr;
}

// The transition on screen gives way to its incoming scene, which becomes the running scene.
void Stage::completeTransition(Impl& m, TransitionScene* tr) {
    // The stack and the running pointer may hold the last references to the transition, and both
    // are about to be overwritten.
    Ptr<Scene> keep(tr);
    Ptr<Scene> in(tr->getInScene());
    for (auto& s : m.stack)
        if (s.get() == tr) s = in;
    // Set before complete(), so the incoming scene is already the running one when its
    // onEnterTransitionDidFinish() is called.
    m.running = in;
    tr->complete();
    tr->onExit();
    tr->cleanup();
}

void Stage::end() {
    Impl& m = *impl_;
    if (m.ended && !m.endPending) return;
    m.ended = true;
    m.animating = false;
    // Inside a frame the scene's own code may still be on the stack: let the frame finish first.
    if (m.inTick) {
        m.endPending = true;
        return;
    }
    m.endPending = false;
    // Unwraps a transition first, so both of its scenes get their remaining callbacks and only the
    // incoming one is left to exit below.
    if (auto* tr = asTransition(m.running.get())) completeTransition(m, tr);
    m.next.reset();
    if (Ptr<Scene> s = std::move(m.running)) {
        s->onExitTransitionDidStart();
        s->onExit();
        s->cleanup();
    }
    // Covered scenes had their onExit() when they were covered, so only cleanup is due. The
    // running scene normally sits on top of the stack too and is cleaned up a second time here,
    // which cleanup() has to tolerate.
    for (auto& s : m.stack)
        s->cleanup();
    m.stack.clear();
}

bool Stage::isEnded() const {
    return impl_->ended;
}

// --- time ---

void Stage::tick(float dt) {
    Impl& m = *impl_;
    if (m.ended) return;
    // Written as a negation so that NaN, like a negative step, becomes 0.
    if (!(dt > 0)) dt = 0;
    ++m.inTick;

    // The scene change asked for since the last frame.
    if (Ptr<Scene> incoming = std::move(m.next)) {
        // Replacing during a transition: let it finish at once, so every scene exits as it entered.
        if (auto* tr = asTransition(m.running.get()); tr && tr != incoming.get()) completeTransition(m, tr);
        // Read after the completion above: if a transition from A to B is interrupted by C, B is
        // the running scene by now and is the one that leaves.
        Ptr<Scene> old = m.running;
        if (old != incoming) {
            m.running = incoming;
            if (auto* tr = asTransition(incoming.get())) {
                // The transition takes over the old scene and the cleanup choice, and sends the
                // exit callbacks itself over its duration.
                tr->setOutScene(old, m.cleanupOnSwitch);
                tr->onEnter();
            } else {
                if (old) {
                    old->onExitTransitionDidStart();
                    old->onExit();
                    if (m.cleanupOnSwitch) old->cleanup();
                }
                incoming->onEnter();
                incoming->onEnterTransitionDidFinish();
            }
        }
    }

    // Pausing also freezes actions and a transition's clock, while scene changes and drawing go
    // on.
    if (!m.paused) m.scheduler.update(dt);

    // The transition's time is up: the incoming scene is the running scene from this frame on.
    if (auto* tr = asTransition(m.running.get()); tr && tr->isFinished()) completeTransition(m, tr);

    if (m.renderer && m.running && !m.endPending) {
        m.renderer->beginFrame();
        m.running->visit(*m.renderer, AffineTransform::identity());
        m.renderer->endFrame();
    }
    ++m.totalFrames;
    --m.inTick;
    // Carries out an end() asked for during this frame, once the outermost tick has unwound.
    if (m.endPending && !m.inTick) end();
}

void Stage::pause() {
    impl_->paused = true;
}
void Stage::resume() {
    impl_->paused = false;
}
bool Stage::isPaused() const {
    return impl_->paused;
}
void Stage::stopAnimation() {
    impl_->animating = false;
}
void Stage::startAnimation() {
    if (!impl_->ended) impl_->animating = true;
}
bool Stage::isAnimating() const {
    return impl_->animating;
}
void Stage::setAnimationInterval(double seconds) {
    if (seconds > 0)
        impl_->interval = seconds;
    else
        log("Stage::setAnimationInterval: %f is not a frame time", seconds);
}
double Stage::getAnimationInterval() const {
    return impl_->interval;
}
unsigned Stage::getTotalFrames() const {
    return impl_->totalFrames;
}

// --- view ---

void Stage::updateView(Impl& m) {
    const Size& f = m.frameSize;
    Size& d = m.designSize;
    // A scale of 1 for an empty frame keeps the divisions in frameToDesign() away from zero.
    if (f.width <= 0 || f.height <= 0 || d.width <= 0 || d.height <= 0) {
        m.scaleX = m.scaleY = 1;
        m.viewport = Rect(0, 0, f.width, f.height);
        return;
    }
    // For a 1536x1152 frame and a 1024x576 design these are 1.5 and 2. ShowAll takes 1.5 and
    // leaves bars; NoBorder takes 2 and crops the sides.
    float sx = f.width / d.width, sy = f.height / d.height;
    switch (m.policy) {
        case ResolutionPolicy::ExactFit:
            break;
        case ResolutionPolicy::NoBorder:
            sx = sy = std::max(sx, sy);
            break;
        case ResolutionPolicy::ShowAll:
            sx = sy = std::min(sx, sy);
            break;
        case ResolutionPolicy::FixedHeight:
            sx = sy;
            // Rewrites the stored design size, so getWinSize() reports the adjusted width: 1536 /
            // 2 = 768 in the example. The scale depends on the height alone, so repeated calls do
            // not drift.
            d.width = std::ceil(f.width / sx);
            break;
        case ResolutionPolicy::FixedWidth:
            sy = sx;
            d.height = std::ceil(f.height / sy);
            break;
    }
    m.scaleX = sx;
    m.scaleY = sy;
    float w = d.width * sx, h = d.height * sy;
    // Centres the scaled design. In the example ShowAll gives 1536x864 at y = 144, and NoBorder
    // gives 2048x1152 at x = -256.
    m.viewport = Rect((f.width - w) / 2, (f.height - h) / 2, w, h);
}

void Stage::setFrameSize(const Size& pixels) {
    impl_->frameSize = pixels;
    updateView(*impl_);
}

const Size& Stage::getFrameSize() const {
    return impl_->frameSize;
}

void Stage::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (!(width > 0) || !(height > 0)) {
        log("Stage::setDesignResolutionSize: %gx%g is not a size", width, height);
        return;
    }
    impl_->designSize = Size(width, height);
    impl_->policy = policy;
    updateView(*impl_);
}

Size Stage::getWinSize() const {
    return impl_->designSize;
}

// Only NoBorder pushes part of the design outside the frame. With a scale of 2, a 1536x1152 frame
// shows 768x576 of a 1024x576 design, so the visible origin is (128, 0).
Size Stage::getVisibleSize() const {
    const Impl& m = *impl_;
    if (m.policy == ResolutionPolicy::NoBorder && m.scaleX > 0 && m.scaleY > 0)
        return Size(std::min(m.designSize.width, m.frameSize.width / m.scaleX),
                    std::min(m.designSize.height, m.frameSize.height / m.scaleY));
    return m.designSize;
}

Vec2 Stage::getVisibleOrigin() const {
    Size v = getVisibleSize();
    const Size& d = impl_->designSize;
    return Vec2((d.width - v.width) / 2, (d.height - v.height) / 2);
}

float Stage::getViewScaleX() const {
    return impl_->scaleX;
}
float Stage::getViewScaleY() const {
    return impl_->scaleY;
}
Rect Stage::getViewportRect() const {
    return impl_->viewport;
}
ResolutionPolicy Stage::getResolutionPolicy() const {
    return impl_->policy;
}

// Flips y, then undoes the viewport offset and the scale. With the ShowAll numbers above, pixel
// (768, 576) becomes (512, 288), the design's centre. Nothing is clamped: pixel (0, 0) lies in the
// upper bar and gives y = 672.
Vec2 Stage::frameToDesign(Vec2 px) const {
    const Impl& m = *impl_;
    float yUp = m.frameSize.height - px.y;
    return Vec2((px.x - m.viewport.origin.x) / m.scaleX, (yUp - m.viewport.origin.y) / m.scaleY);
}

// Textures copy this factor when their pixels are set, so a later change leaves the point size of
// existing ones as it was.
void Stage::setContentScaleFactor(float f) {
    if (f > 0)
        impl_->contentScale = f;
    else
        log("Stage::setContentScaleFactor: %f is not a scale", f);
}
float Stage::getContentScaleFactor() const {
    return impl_->contentScale;
}
void Stage::setDPI(int dpi) {
    impl_->dpi = dpi > 0 ? dpi : impl_->dpi;
}
int Stage::getDPI() const {
    return impl_->dpi;
}

// The host shell sets the renderer's design size and viewport (it knows the window); the stage only
// hands it the running scene each frame.
void Stage::setRenderer(Renderer* r) {
    impl_->renderer = r;
}
Renderer* Stage::getRenderer() const {
    return impl_->renderer;
}

}  // namespace engine
