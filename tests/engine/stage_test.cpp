/*
 * Drives the stage by hand, one tick at a time with chosen frame times, and checks scene changes,
 * pausing, drawing, shutdown and the mapping from window to design space. Scene requests such as
 * run, replace and push are queued, so tests tick once before they look at the result. LoggedScene
 * writes its enter and exit steps to a shared list, which lets the tests check their order as well
 * as the final state. The stage is a singleton and is reset around the tests.
 */
#include "engine/stage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/actions.h"
#include "engine/color_layer.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "logged_scene.h"

using namespace engine;

namespace {

using engine_test::LoggedScene;

class StageTest : public ::testing::Test {
  protected:
    void SetUp() override { Stage::resetInstance(); }
    void TearDown() override { Stage::resetInstance(); }
    Stage& stage() { return Stage::instance(); }
    std::vector<std::string> ev;  // outlives TearDown, where the last scenes exit
};

TEST_F(StageTest, SceneChangesTakeEffectAtTheStartOfTheNextTick) {
    auto a = make<LoggedScene>("A", &ev);
    auto b = make<LoggedScene>("B", &ev);
    // Just queues the scene, which is why there is no running scene until the tick below.
    stage().runWithScene(a);
    EXPECT_EQ(stage().getRunningScene(), nullptr);
    stage().tick(0.1f);
    EXPECT_EQ(stage().getRunningScene(), a.get());
    EXPECT_EQ(ev, (std::vector<std::string>{"A enter", "A finish"}));

    int aTicks = 0;
    // Scheduled while A is running, so the counter would rise if the coming tick ran A's schedules
    // before making the change.
    a->schedule([&](float) { ++aTicks; }, "a");
    ev.clear();
    stage().replaceScene(b);
    EXPECT_EQ(stage().getRunningScene(), a.get());
    stage().tick(0.1f);
    EXPECT_EQ(stage().getRunningScene(), b.get());
    // The old scene leaves completely before the new one enters; the two are never both active.
    EXPECT_EQ(ev, (std::vector<std::string>{"A start-exit", "A exit", "B enter", "B finish"}));
    EXPECT_EQ(aTicks, 0);               // replaced before the frame's schedules ran
    EXPECT_FALSE(a->isScheduled("a"));  // and cleaned up
}

TEST_F(StageTest, PushKeepsTheSceneUnderneathAndPopBringsItBack) {
    auto a = make<LoggedScene>("A", &ev);
    auto b = make<LoggedScene>("B", &ev);
    stage().runWithScene(a);
    // Puts A on stage first, so that the later push has a running scene to cover.
    stage().tick(0);
    auto n = Node::create();
    a->addChild(n);
    n->runAction(MoveBy::create(1, {10, 0}));
    stage().pushScene(b);
    // Half of the one second move would take the node to 5 if A were still running under B.
    stage().tick(0.5f);
    EXPECT_EQ(stage().getRunningScene(), b.get());
    EXPECT_EQ(n->getPositionX(), 0);  // paused underneath, not cleaned up
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    stage().popScene();
    // One tick brings A back and also advances it: 0.5 s of a 10 point move gives 5. The half
    // second spent under B is not made up.
    stage().tick(0.5f);
    EXPECT_EQ(stage().getRunningScene(), a.get());
    EXPECT_NEAR(n->getPositionX(), 5, 1e-4);
    // Popping the last scene ends the stage.
    ev.clear();
    // Unlike the earlier pop, this one needs no tick: the exit events and the ended state are
    // there at once.
    stage().popScene();
    EXPECT_TRUE(stage().isEnded());
    EXPECT_EQ(ev, (std::vector<std::string>{"A start-exit", "A exit"}));
    EXPECT_EQ(stage().getRunningScene(), nullptr);
}

TEST_F(StageTest, PauseStopsTimeButNotDrawing) {
    auto scene = Scene::create();
    stage().runWithScene(scene);
    auto n = Node::create();
    scene->addChild(n);
    int updates = 0;
    n->schedule([&](float) { ++updates; }, "u");
    n->runAction(MoveBy::create(1, {10, 0}));
    stage().tick(0);
    stage().pause();
    EXPECT_TRUE(stage().isPaused());
    unsigned frames = stage().getTotalFrames();
    // The paused tick counts as a frame, but its 0.5 s must not reach actions.
    stage().tick(0.5f);
    EXPECT_EQ(stage().getTotalFrames(), frames + 1);  // the frame still happened
    EXPECT_EQ(n->getPositionX(), 0);
    int before = updates;
    stage().resume();
    stage().tick(0.5f);
    // 5 and not 10: time that passed during the pause is dropped, not caught up after resume().
    EXPECT_NEAR(n->getPositionX(), 5, 1e-4);
    EXPECT_EQ(updates, before + 1);
}

TEST_F(StageTest, TickDrawsTheRunningSceneWhenARendererIsSet) {
    struct CountingLayer : Layer {
        int draws = 0;
        void draw(Renderer&, const AffineTransform&) override { ++draws; }
    };
    Renderer renderer;  // not initialised: a no-op renderer
    auto scene = Scene::create();
    auto layer = make<CountingLayer>();
    scene->addChild(layer);
    stage().runWithScene(scene);
    // Without a renderer the tick still brings the scene on stage but draws nothing.
    stage().tick(0);
    EXPECT_EQ(layer->draws, 0);
    stage().setRenderer(&renderer);
    // Paused on purpose: both ticks below must still draw, giving a count of 2.
    stage().pause();
    stage().tick(0.1f);
    stage().tick(0.1f);
    EXPECT_EQ(layer->draws, 2);
    // The stage keeps a plain pointer to a local object, so it has to be detached before the test
    // body ends and the renderer is destroyed.
    stage().setRenderer(nullptr);
}

TEST_F(StageTest, StopAnimationIsAFlagForTheShell) {
    auto scene = Scene::create();
    stage().runWithScene(scene);
    EXPECT_TRUE(stage().isAnimating());
    stage().stopAnimation();
    EXPECT_FALSE(stage().isAnimating());
    // The flag is for whoever calls tick(); the stage itself does not check it before taking on
    // the queued scene.
    stage().tick(0);
    EXPECT_EQ(stage().getRunningScene(), scene.get());  // ticking still works
    stage().startAnimation();
    EXPECT_TRUE(stage().isAnimating());
    stage().setAnimationInterval(1.0 / 30);
    EXPECT_DOUBLE_EQ(stage().getAnimationInterval(), 1.0 / 30);
    // A negative interval is ignored and the previous one stays.
    stage().setAnimationInterval(-1);
    EXPECT_DOUBLE_EQ(stage().getAnimationInterval(), 1.0 / 30);
}

TEST_F(StageTest, EndFromInsideAFrameWaitsForTheFrameToFinish) {
    auto a = make<LoggedScene>("A", &ev);
    stage().runWithScene(a);
    stage().tick(0);
    bool stillThere = false;
    // A plain pointer allows the comparison in the callback without keeping the scene alive.
    Scene* raw = a.get();
    a->scheduleOnce(
        [&, raw](float) {
            // Called from within the running scene. Tearing it down here would destroy the object
            // whose callback is executing, so the stage must leave it running until the frame is
            // over.
            stage().end();
            stillThere = stage().getRunningScene() == raw && raw->isRunning();
        },
        "quit", 0);
    a.reset();  // the stage holds the last reference
    stage().tick(0.1f);
    EXPECT_TRUE(stillThere);
    EXPECT_TRUE(stage().isEnded());
    EXPECT_FALSE(stage().isAnimating());
    EXPECT_EQ(stage().getRunningScene(), nullptr);
    EXPECT_EQ(ev.back(), "A exit");
    stage().tick(0.1f);  // nothing left to do, and no harm
}

TEST_F(StageTest, ResetInstanceGivesAFreshEngine) {
    auto scene = Scene::create();
    stage().runWithScene(scene);
    stage().tick(0);
    int calls = 0;
    // The test still holds the scene after the reset, so a leftover schedule could fire in the new
    // stage. The tick at the end proves that it does not.
    scene->schedule([&](float) { ++calls; }, "k");
    stage().pause();
    // Any value other than the default 1 would do; it makes a setting that survived the reset
    // visible.
    stage().setContentScaleFactor(2);
    Stage::resetInstance();
    EXPECT_FALSE(scene->isRunning());
    EXPECT_EQ(stage().getRunningScene(), nullptr);
    EXPECT_FALSE(stage().isPaused());
    EXPECT_EQ(stage().getContentScaleFactor(), 1);
    stage().tick(1);
    EXPECT_EQ(calls, 0);
}

// Expected results for one policy. win is the design area scenes are laid out in, visible and
// visibleOrigin are the part of it on screen, and viewport is in window pixels and may reach
// beyond the window.
struct ViewCase {
    const char* name;
    ResolutionPolicy policy;
    float scaleX, scaleY;
    Size win, visible;
    Vec2 visibleOrigin;
    Rect viewport;
};

// The axis scales are 1920 / 1024 = 1.875 and 1080 / 768 = 1.40625. ShowAll takes the smaller:
// 1024 * 1.40625 = 1440 pixels wide, leaving bars of 240. NoBorder takes the larger: 768 * 1.875 =
// 1440 high, so 180 pixels, or 96 points, are cut at top and bottom. ExactFit uses both and
// distorts.
TEST_F(StageTest, DesignResolutionPolicies) {
    // A 1920x1080 window showing a 1024x768 design.
    const ViewCase cases[] = {
        {"ShowAll",
         ResolutionPolicy::ShowAll,
         1.40625f,
         1.40625f,
         {1024, 768},
         {1024, 768},
         {0, 0},
         {240, 0, 1440, 1080}},
        {"NoBorder",
         ResolutionPolicy::NoBorder,
         1.875f,
         1.875f,
         {1024, 768},
         {1024, 576},
         {0, 96},
         {0, -180, 1920, 1440}},
        {"ExactFit",
         ResolutionPolicy::ExactFit,
         1.875f,
         1.40625f,
         {1024, 768},
         {1024, 768},
         {0, 0},
         {0, 0, 1920, 1080}},
        {"FixedHeight",
         ResolutionPolicy::FixedHeight,
         1.40625f,
         1.40625f,
         {1366, 768},
         {1366, 768},
         {0, 0},
         {-0.46875f, 0, 1920.9375f, 1080}},
        {"FixedWidth",
         ResolutionPolicy::FixedWidth,
         1.875f,
         1.875f,
         {1024, 576},
         {1024, 576},
         {0, 0},
         {0, 0, 1920, 1080}},
    };
    // The fixed policies change the win size instead. FixedWidth gives 1080 / 1.875 = 576 high.
    // FixedHeight needs 1920 / 1.40625 = 1365.33 wide, rounded up to 1366, so the viewport is
    // 1920.9375 pixels wide and hangs over by 0.46875 on both sides.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new stage for each case, so no scale or size carries over from the policy before.
        Stage::resetInstance();
        stage().setFrameSize({1920, 1080});
        stage().setDesignResolutionSize(1024, 768, c.policy);
        EXPECT_FLOAT_EQ(stage().getViewScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(stage().getViewScaleY(), c.scaleY);
        EXPECT_EQ(stage().getWinSize(), c.win);
        EXPECT_EQ(stage().getVisibleSize(), c.visible);
        EXPECT_EQ(stage().getVisibleOrigin(), c.visibleOrigin);
        Rect v = stage().getViewportRect();
        EXPECT_NEAR(v.origin.x, c.viewport.origin.x, 1e-3);
        EXPECT_NEAR(v.origin.y, c.viewport.origin.y, 1e-3);
        EXPECT_NEAR(v.size.width, c.viewport.size.width, 1e-3);
        EXPECT_NEAR(v.size.height, c.viewport.size.height, 1e-3);
        // Scenes made now fill the win size.
        EXPECT_EQ(Scene::create()->getContentSize(), c.win);
        EXPECT_EQ(ColorLayer::create({0, 0, 0, 255})->getContentSize(), c.win);
    }
}

TEST_F(StageTest, FramePixelsToDesignPoints) {
    stage().setFrameSize({1920, 1080});
    stage().setDesignResolutionSize(1024, 768, ResolutionPolicy::ShowAll);
    struct Case {
        Vec2 pixel, design;
    };
    // Pixels are y-down from the window's top-left; the design area starts 240 px in (letterbox).
    const Case cases[] = {{{240, 1080}, {0, 0}},
                          {{1680, 0}, {1024, 768}},
                          {{960, 540}, {512, 384}},
                          {{0, 0}, {-170.6667f, 768}}};
    for (const auto& c : cases) {
        // Subtract the bar, divide by the scale and turn y over: (1680 - 240) / 1.40625 = 1024 and
        // (1080 - 0) / 1.40625 = 768. Points in the bars are not clamped: x = 0 gives -240 /
        // 1.40625 = -170.67.
        Vec2 d = stage().frameToDesign(c.pixel);
        EXPECT_NEAR(d.x, c.design.x, 1e-3);
        EXPECT_NEAR(d.y, c.design.y, 1e-3);
    }
}

TEST_F(StageTest, BadViewInputIsRefusedWithALogLine) {
    stage().setFrameSize({800, 600});
    stage().setDesignResolutionSize(400, 300, ResolutionPolicy::ShowAll);
    // A zero width would lead to a division by zero in the scale, so the call is dropped whole and
    // 400x300 stays in force.
    stage().setDesignResolutionSize(0, 300, ResolutionPolicy::ShowAll);
    stage().setContentScaleFactor(0);
    stage().setDPI(-5);
    EXPECT_EQ(stage().getWinSize(), Size(400, 300));
    EXPECT_EQ(stage().getContentScaleFactor(), 1);
    EXPECT_EQ(stage().getDPI(), 160);
    // A valid value after the refused one shows that the setter does work and that 160 above was
    // the untouched default.
    stage().setDPI(320);
    EXPECT_EQ(stage().getDPI(), 320);
    stage().replaceScene(nullptr);
    stage().tick(-1);  // a negative frame time counts as none
    EXPECT_EQ(stage().getRunningScene(), nullptr);
}

}  // namespace
