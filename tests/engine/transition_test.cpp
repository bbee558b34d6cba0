#include "engine/transitions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/color_layer.h"
#include "engine/renderer.h"
#include "engine/stage.h"
#include "gl_test_util.h"
#include "logged_scene.h"

using namespace engine;

namespace {

using engine_test::LoggedScene;

using Maker = std::function<Ptr<Scene>(float, Ptr<Scene>)>;
struct Kind {
    const char* name;
    Maker make;
};
const Kind kKinds[] = {
    {"Fade",
     [](float d, Ptr<Scene> s) {
         return TransitionFade::create(d, s, {255, 255, 255});
     }},
    {"FlipX", [](float d, Ptr<Scene> s) { return TransitionFlipX::create(d, s); }},
    {"FlipY", [](float d, Ptr<Scene> s) { return TransitionFlipY::create(d, s); }},
    {"SlideInR", [](float d, Ptr<Scene> s) { return TransitionSlideInR::create(d, s); }},
    {"SlideInL", [](float d, Ptr<Scene> s) { return TransitionSlideInL::create(d, s); }},
    {"Cut", [](float d, Ptr<Scene> s) { return TransitionScene::create(d, s); }},
};

class TransitionTest : public ::testing::Test {
  protected:
    // A is already running when a test starts. The zero-length tick lets it enter before the list
    // is cleared, so expected lists hold only what the test's own scene change causes.
    void SetUp() override {
        Stage::resetInstance();
        a = make<LoggedScene>("A", &ev);
        b = make<LoggedScene>("B", &ev);
        stage().runWithScene(a);
        stage().tick(0);
        ev.clear();
    }
    // The stage outlives the fixture, and its scenes write to this fixture's list, so it must let
    // go of them before the list is destroyed.
    void TearDown() override { Stage::resetInstance(); }
    Stage& stage() { return Stage::instance(); }
    // Declared before the scenes that point to it, and therefore destroyed after them.
    std::vector<std::string> ev;
    Ptr<LoggedScene> a, b;
};

TEST_F(TransitionTest, IncomingSceneRunsExactlyWhenTheDurationHasElapsed) {
    Renderer renderer;  // a no-op renderer, so each kind's drawing runs too
    stage().setRenderer(&renderer);
    for (const auto& k : kKinds) {
        SCOPED_TRACE(k.name);
        // Called again by hand to give each kind a new stage, new scenes and an empty list. The
        // new stage has no renderer, hence the call that follows.
        SetUp();
        stage().setRenderer(&renderer);
        stage().replaceScene(k.make(1.0f, b));
        // Quarters add up exactly in floating point: three ticks reach 0.75 of the 1 second, and
        // the fourth lands on the end.
        for (int i = 0; i < 3; ++i) {
            stage().tick(0.25f);
            EXPECT_TRUE(stage().isTransitionRunning());
            EXPECT_NE(stage().getRunningScene(), b.get());
        }
        // During the transition both scenes are live: B has entered, A is on its way out.
        EXPECT_EQ(ev, (std::vector<std::string>{"A start-exit", "B enter"}));
        EXPECT_TRUE(a->isRunning());
        stage().tick(0.25f);
        EXPECT_FALSE(stage().isTransitionRunning());
        EXPECT_EQ(stage().getRunningScene(), b.get());
        EXPECT_EQ(ev, (std::vector<std::string>{"A start-exit", "B enter", "A exit", "B finish"}));
        EXPECT_FALSE(a->isRunning());
        stage().tick(0.25f);
        EXPECT_EQ(ev.size(), 4u);  // nothing more
    }
    // The renderer is local to this test and is gone before TearDown runs, so the stage must not
    // keep its address.
    stage().setRenderer(nullptr);
}

TEST_F(TransitionTest, SixtyFramesOfASixtiethMakeOneSecond) {
    stage().replaceScene(TransitionFade::create(1.0f, b));
    // 1/60 has no exact binary value, so sixty of them may miss 1 by a hair. The transition must
    // still end on the 60th frame, not the 61st.
    for (int i = 0; i < 59; ++i)
        stage().tick(1.0f / 60);
    EXPECT_TRUE(stage().isTransitionRunning());
    stage().tick(1.0f / 60);
    EXPECT_EQ(stage().getRunningScene(), b.get());
}

TEST_F(TransitionTest, TheIncomingSceneAnimatesDuringTheTransition) {
    auto n = Node::create();
    b->addChild(n);
    // Half of a one-second move by 10 gives 5. If B started only after the transition, the node
    // would still be at 0.
    n->runAction(MoveBy::create(1, {10, 0}));
    stage().replaceScene(TransitionFlipY::create(1.0f, b));
    stage().tick(0.5f);
    EXPECT_NEAR(n->getPositionX(), 5, 1e-4);
}

TEST_F(TransitionTest, ReplacingDuringATransitionIsSafeAndBalanced) {
    auto c = make<LoggedScene>("C", &ev);
    stage().replaceScene(TransitionFade::create(1.0f, b));
    stage().tick(0.5f);
    stage().replaceScene(c);
    // One tick settles everything: the fade is cut short, so A exits and B gets its finish, and
    // then B leaves in the normal way before C enters.
    stage().tick(0.1f);
    EXPECT_EQ(stage().getRunningScene(), c.get());
    EXPECT_FALSE(stage().isTransitionRunning());
    // Every scene that entered has exited, in order; C entered last.
    EXPECT_EQ(ev, (std::vector<std::string>{"A start-exit", "B enter", "A exit", "B finish", "B start-exit",
                                            "B exit", "C enter", "C finish"}));
    EXPECT_FALSE(a->isRunning());
    EXPECT_FALSE(b->isRunning());
    // Two more seconds go well past the end of the abandoned fade, which must not bring B back.
    for (int i = 0; i < 20; ++i)
        stage().tick(0.1f);
    EXPECT_EQ(stage().getRunningScene(), c.get());
}

TEST_F(TransitionTest, ATransitionReplacingARunningTransition) {
    auto c = make<LoggedScene>("C", &ev);
    stage().replaceScene(TransitionSlideInR::create(1.0f, b));
    stage().tick(0.5f);
    stage().replaceScene(TransitionFlipX::create(1.0f, c));
    stage().tick(0.5f);
    EXPECT_TRUE(stage().isTransitionRunning());
    EXPECT_TRUE(b->isRunning());  // now the outgoing scene of the second transition
    stage().tick(0.5f);
    EXPECT_EQ(stage().getRunningScene(), c.get());
    EXPECT_FALSE(b->isRunning());
    EXPECT_FALSE(a->isRunning());
}

TEST_F(TransitionTest, PushWithATransitionKeepsTheOldSceneForPop) {
    auto n = Node::create();
    a->addChild(n);
    // The move takes 2 seconds and the whole test ticks only 1, so there is distance left to cover
    // after the pop.
    n->runAction(MoveBy::create(2, {10, 0}));
    stage().pushScene(TransitionFade::create(0.5f, b));
    stage().tick(0.25f);
    stage().tick(0.25f);
    EXPECT_EQ(stage().getRunningScene(), b.get());
    float x = n->getPositionX();
    stage().popScene();
    stage().tick(0.5f);
    EXPECT_EQ(stage().getRunningScene(), a.get());
    EXPECT_GT(n->getPositionX(), x);  // A was paused, not cleaned up, and runs again
}

TEST_F(TransitionTest, ZeroLengthTransitionFinishesInItsFirstFrame) {
    stage().replaceScene(TransitionFade::create(0, b));
    stage().tick(0.1f);
    EXPECT_EQ(stage().getRunningScene(), b.get());
    EXPECT_FALSE(stage().isTransitionRunning());
}

TEST_F(TransitionTest, PausedStageHoldsTheTransition) {
    stage().replaceScene(TransitionFade::create(0.5f, b));
    stage().pause();
    // These ticks add up to 2.5 seconds, five times the length of the fade, and none of it counts
    // while paused.
    for (int i = 0; i < 10; ++i)
        stage().tick(0.25f);
    EXPECT_TRUE(stage().isTransitionRunning());
    stage().resume();
    stage().tick(0.5f);
    EXPECT_EQ(stage().getRunningScene(), b.get());
}

// A scene whose content reaches a screen beyond each side, as a scrolled level does.
Ptr<Scene> wideScene(const Color4B& color, float w, float h) {
    Ptr<Scene> scene = Scene::create();
    Ptr<ColorLayer> layer = ColorLayer::create(color, 3 * w, 3 * h);
    layer->setPosition(Vec2(-w, -h));
    scene->addChild(layer);
    return scene;
}

// What a transition shows of each scene is its card: the screen as the transition moves it. Whatever the
// scenes hold beyond the screen stays hidden, so the rest of the frame is the clear colour.
TEST(TransitionCards, EachSceneIsClippedToItsCard) {
    constexpr int W = 120, H = 60;
    testutil::HeadlessGL gl(W, H);
    ASSERT_TRUE(gl.ok()) << gl.error();
    struct Probe {
        int x, y;
        char colour;  // r red (outgoing), g green (incoming), k the black clear colour
    };
    struct Case {
        const char* name;
        Maker make;
        float t;
        std::vector<Probe> probes;
    };
    // Flips at a quarter and three quarters: the card is cos(pi/4) = 0.71 of the screen, about the middle.
    const Case cases[] = {
        {"FlipX out",
         kKinds[1].make,
         0.25f,
         {{5, 30, 'k'},
          {14, 30, 'k'},
          {22, 30, 'r'},
          {60, 30, 'r'},
          {98, 30, 'r'},
          {106, 30, 'k'},
          {115, 30, 'k'}}},
        {"FlipX in", kKinds[1].make, 0.75f, {{5, 30, 'k'}, {60, 30, 'g'}, {115, 30, 'k'}}},
        {"FlipY out",
         kKinds[2].make,
         0.25f,
         {{60, 3, 'k'},
          {60, 6, 'k'},
          {60, 12, 'r'},
          {60, 30, 'r'},
          {60, 48, 'r'},
          {60, 54, 'k'},
          {60, 57, 'k'}}},
        {"FlipY in", kKinds[2].make, 0.75f, {{60, 3, 'k'}, {60, 30, 'g'}, {60, 57, 'k'}}},
        // Slides: the incoming card starts at x = W(1 - t) (from the right) or ends at -W(1 - t).
        {"SlideInR", kKinds[3].make, 0.25f, {{5, 30, 'r'}, {85, 30, 'r'}, {95, 30, 'g'}, {115, 30, 'g'}}},
        {"SlideInL", kKinds[4].make, 0.25f, {{5, 30, 'g'}, {25, 30, 'g'}, {35, 30, 'r'}, {115, 30, 'r'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage::resetInstance();
        Stage& stage = Stage::instance();
        stage.setFrameSize(Size(W, H));
        stage.setDesignResolutionSize(W, H, ResolutionPolicy::NoBorder);
        stage.runWithScene(wideScene(Color4B{255, 0, 0, 255}, W, H));
        stage.tick(0);
        stage.replaceScene(c.make(1.0f, wideScene(Color4B{0, 255, 0, 255}, W, H)));
        stage.tick(0);
        auto* transition = dynamic_cast<TransitionScene*>(stage.getRunningScene());
        ASSERT_NE(transition, nullptr);
        stage.tick(c.t);
        ASSERT_NEAR(transition->getProgress(), c.t, 1e-3);
        const Image img = gl.render(*transition);
        ASSERT_FALSE(img.empty());
        for (const Probe& p : c.probes) {
            const uint8_t* px = img.pixel(p.x, H - 1 - p.y);  // rows come top first
            const char seen = px[0] > 200 && px[1] < 50                ? 'r'
                              : px[1] > 200 && px[0] < 50              ? 'g'
                              : px[0] < 20 && px[1] < 20 && px[2] < 20 ? 'k'
                                                                       : '?';
            EXPECT_EQ(seen, p.colour) << "at (" << p.x << ", " << p.y << ")";
        }
    }
    Stage::resetInstance();
}

}  // namespace
