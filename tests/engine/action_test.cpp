/*
 * Drives actions through Stage::tick() with chosen time steps and compares nodes with values that
 * can be worked out by hand. The fixture gives each test a fresh stage, a scene and one node;
 * note() puts a marker into a sequence that records when it ran and where the node stood.
 * Durations are mostly one second, so a tick's length reads directly as progress. Several tests
 * use one long tick on purpose, to see that time left over from one step flows into the next.
 */
#include "engine/action.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/stage.h"

using namespace engine;

namespace {

// A running node in a running scene, and the stage to tick.
class ActionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Stage::resetInstance();
        scene = Scene::create();
        Stage::instance().runWithScene(scene);
        // A tick of 0 lets the stage run once with the scene before the node joins it, without
        // adding time to later sums.
        Stage::instance().tick(0);
        node = Node::create();
        scene->addChild(node);
    }
    // The stage is a shared instance, so it is reset here too and nothing runs on into the next
    // test.
    void TearDown() override { Stage::resetInstance(); }
    void tick(float dt) { Stage::instance().tick(dt); }
    Ptr<CallFunc> note(const std::string& s) {
        // The position is read when the call runs, not when the sequence is built, giving entries
        // such as "a@10,0".
        return CallFunc::create([this, s] { events.push_back(s + "@" + posText()); });
    }
    std::string posText() const {
        char buf[64];
        // %g drops trailing zeros, so whole positions read as "10,0".
        snprintf(buf, sizeof buf, "%g,%g", node->getPositionX(), node->getPositionY());
        return buf;
    }

    Ptr<Scene> scene;
    Ptr<Node> node;
    std::vector<std::string> events;
};

TEST_F(ActionTest, ALongFrameFinishesEveryStepItCoversInOrder) {
    // Timeline in seconds: first move 0 to 1, a at 1, second move 1 to 2, b and c at 2, delay 2 to
    // 3, d at 3, last move 3 to 4.
    node->runAction(Sequence::create(MoveBy::create(1, {10, 0}), note("a"), MoveBy::create(1, {0, 10}),
                                     note("b"), Sequence::create(note("c"), DelayTime::create(1), note("d")),
                                     MoveBy::create(1, {5, 5})));
    tick(2.5f);
    // Both moves are complete, the instants between them ran at the right moment, and the nested
    // sequence got as far as its delay.
    EXPECT_EQ(events, (std::vector<std::string>{"a@10,0", "b@10,10", "c@10,10"}));
    // The nested sequence is part of the outer one, so the node counts a single action.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    tick(1.0f);
    EXPECT_EQ(events.back(), "d@10,10");
    // Now at 3.5 seconds: d ran at 3, and half of the last move adds 2.5 to x.
    EXPECT_NEAR(node->getPositionX(), 12.5f, 1e-4);
    tick(100);
    EXPECT_EQ(node->getPosition(), Vec2(15, 15));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatAndRepeatForeverCarryTheRemainder) {
    int rounds = 0;
    node->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(0.5f, {1, 0}), CallFunc::create([&] { ++rounds; }))));
    // 1.75 seconds is three and a half rounds of 0.5, so three calls and x = 3.5; a lost remainder
    // would show as a smaller x.
    tick(1.75f);
    EXPECT_EQ(rounds, 3);
    EXPECT_NEAR(node->getPositionX(), 3.5f, 1e-4);
    tick(0.25f);
    EXPECT_EQ(rounds, 4);
    EXPECT_NEAR(node->getPositionX(), 4.0f, 1e-4);

    auto other = Node::create();
    scene->addChild(other);
    other->runAction(Repeat::create(MoveBy::create(1, {0, 2}), 3));
    // Two and a half rounds of 2 points make 5. The long tick after it must stop at three rounds,
    // 6 points.
    tick(2.5f);
    EXPECT_NEAR(other->getPositionY(), 5, 1e-4);
    tick(10);
    EXPECT_NEAR(other->getPositionY(), 6, 1e-4);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SixtyFramesOfASixtiethFinishAOneSecondAction) {
    node->runAction(Sequence::create(MoveTo::create(1, {60, 0}), note("done")));
    // Sixty float steps of 1/60 need not add up to exactly 1, yet the action must finish on the
    // sixtieth tick and not need another.
    for (int i = 0; i < 60; ++i)
        tick(1.0f / 60);
    EXPECT_EQ(events, std::vector<std::string>{"done@60,0"});
}

// make is a factory rather than a finished action, so each case builds its own when it runs; check
// then looks at the node afterwards.
struct EndState {
    const char* name;
    std::function<Ptr<Action>()> make;
    std::function<void(Node&)> check;
};

TEST_F(ActionTest, EachActionReachesItsEndState) {
    // Expected values follow from the start state set in the loop: position (10, 20), rotation 10,
    // scale 0.5, opacity 100, colour (100, 200, 200). MoveBy (3, 4) therefore ends at (13, 24),
    // and RotateBy -400 at -390, without wrapping.
    const EndState cases[] = {
        {"MoveTo",
         [] {
             return MoveTo::create(1, {30, -4});
         },
         [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(30, -4)); }},
        {"MoveBy",
         [] {
             return MoveBy::create(1, {3, 4});
         },
         [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(13, 24)); }},
        {"RotateBy", [] { return RotateBy::create(1, -400); },
         [](Node& n) { EXPECT_FLOAT_EQ(n.getRotation(), -390); }},
        // From 10 to 350 the short way is 20 degrees backwards.
        {"RotateTo short way", [] { return RotateTo::create(1, 350); },
         [](Node& n) { EXPECT_FLOAT_EQ(n.getRotation(), -10); }},
        {"ScaleTo", [] { return ScaleTo::create(1, 2, 3); },
         [](Node& n) {
             EXPECT_FLOAT_EQ(n.getScaleX(), 2);
             EXPECT_FLOAT_EQ(n.getScaleY(), 3);
         }},
        {"ScaleBy", [] { return ScaleBy::create(1, 3); },
         [](Node& n) {
             // ScaleBy multiplies: 0.5 times 3.
             EXPECT_FLOAT_EQ(n.getScaleX(), 1.5f);
             EXPECT_FLOAT_EQ(n.getScaleY(), 1.5f);
         }},
        {"FadeOut", [] { return FadeOut::create(1); }, [](Node& n) { EXPECT_EQ(n.getOpacity(), 0); }},
        {"FadeIn", [] { return FadeIn::create(1); }, [](Node& n) { EXPECT_EQ(n.getOpacity(), 255); }},
        {"FadeTo", [] { return FadeTo::create(1, 77); }, [](Node& n) { EXPECT_EQ(n.getOpacity(), 77); }},
        {"TintTo", [] { return TintTo::create(1, 1, 2, 3); },
         [](Node& n) {
             EXPECT_EQ(n.getColor(), (Color3B{1, 2, 3}));
         }},
        {"TintBy clamps", [] { return TintBy::create(1, -300, -100, 10); },
         [](Node& n) {
             // 100 - 300 stops at 0 instead of wrapping; 200 - 100 and 200 + 10 stay in range.
             EXPECT_EQ(n.getColor(), (Color3B{0, 100, 210}));
         }},
        {"BezierTo",
         [] {
             // The first point is the end of the curve and the other two are its control points.
             return BezierTo::create(1, {{50, 50}, {0, 100}, {100, 100}});
         },
         [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(50, 50)); }},
        {"BezierBy",
         [] {
             // Here the end is an offset: (10, 20) plus (5, -5).
             return BezierBy::create(1, {{5, -5}, {0, 100}, {100, 100}});
         },
         [](Node& n) { EXPECT_EQ(n.getPosition(), Vec2(15, 15)); }},
        {"Hide", [] { return Hide::create(); }, [](Node& n) { EXPECT_FALSE(n.isVisible()); }},
        {"Spawn",
         [] {
             // The parts differ in length, so the spawn lasts the two seconds of its rotation,
             // while the move ends after one.
             return Spawn::create(MoveBy::create(1, {1, 0}), RotateBy::create(2, 90));
         },
         [](Node& n) {
             EXPECT_EQ(n.getPosition(), Vec2(11, 20));
             EXPECT_FLOAT_EQ(n.getRotation(), 100);
         }},
        {"RemoveSelf", [] { return RemoveSelf::create(); },
         [](Node& n) { EXPECT_EQ(n.getParent(), nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This local pointer keeps the node alive after RemoveSelf, so the check can still ask for
        // its parent.
        auto n = Node::create();
        n->setPosition(10, 20);
        n->setRotation(10);
        n->setScale(0.5f);
        n->setOpacity(100);
        n->setColor({100, 200, 200});
        scene->addChild(n);
        n->runAction(c.make());
        // The first tick stops timed actions partway; the second goes far past the longest, two
        // seconds, so overshooting would show.
        tick(0.5f);
        tick(5);
        c.check(*n);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, ByActionsAddUpWithOtherMoves) {
    node->runAction(MoveBy::create(1, {10, 0}));
    node->runAction(MoveBy::create(1, {0, 10}));
    tick(0.5f);
    // At this point the moves have made (5, 5), and the nudge gives (105, 5). The second half adds
    // another (5, 5). A move that set start plus offset would wipe out the nudge.
    node->setPosition(node->getPosition() + Vec2(100, 0));  // e.g. the game nudging it
    tick(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(110, 10));
}

TEST_F(ActionTest, EasesReshapeProgress) {
    struct Case {
        const char* name;
        std::function<Ptr<ActionInterval>(Ptr<ActionInterval>)> wrap;
        float at;        // progress where we look
        float expected;  // eased progress there
    };
    // With rate 2, EaseIn squares progress, 0.5 to 0.25, and EaseOut takes the root, 0.25 to 0.5.
    // EaseInOut does each half at half size: 0.5 * 0.5^2 = 0.125, and 1 - 0.125 = 0.875. The
    // exponential values are 2^-5 and 1 - 2^-5, and the two bounces add up to 1.
    const Case cases[] = {
        {"EaseIn 2", [](auto a) { return EaseIn::create(a, 2); }, 0.5f, 0.25f},
        {"EaseOut 2", [](auto a) { return EaseOut::create(a, 2); }, 0.25f, 0.5f},
        {"EaseInOut 2 first half", [](auto a) { return EaseInOut::create(a, 2); }, 0.25f, 0.125f},
        {"EaseInOut 2 second half", [](auto a) { return EaseInOut::create(a, 2); }, 0.75f, 0.875f},
        {"EaseSineOut", [](auto a) { return EaseSineOut::create(a); }, 0.5f, 0.70710678f},
        {"EaseSineInOut", [](auto a) { return EaseSineInOut::create(a); }, 0.5f, 0.5f},
        {"EaseExponentialIn", [](auto a) { return EaseExponentialIn::create(a); }, 0.5f, 0.03125f},
        {"EaseExponentialOut", [](auto a) { return EaseExponentialOut::create(a); }, 0.5f, 0.96875f},
        {"EaseBounceOut", [](auto a) { return EaseBounceOut::create(a); }, 0.5f, 0.765625f},
        {"EaseBounceIn", [](auto a) { return EaseBounceIn::create(a); }, 0.5f, 0.234375f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto n = Node::create();
        scene->addChild(n);
        n->runAction(c.wrap(MoveBy::create(1, {100, 0})));
        // The move lasts one second over 100 points, so the tick is the progress and x is a
        // hundred times the eased value.
        tick(c.at);
        EXPECT_NEAR(n->getPositionX(), 100 * c.expected, 1e-2);
        // This runs past the end, where every ease must land on the full distance.
        tick(1);
        EXPECT_NEAR(n->getPositionX(), 100, 1e-3);
    }
}

TEST_F(ActionTest, EaseCurvesStartAtZeroEndAtOneAndOvershootWhereTheyShould) {
    using F = std::function<float(float)>;
    struct Case {
        const char* name;
        F f;
        bool dipsBelowZero, goesAboveOne;
    };
    const Case cases[] = {
        {"sineIn", ease::sineIn, false, false},
        {"sineOut", ease::sineOut, false, false},
        {"exponentialInOut", ease::exponentialInOut, false, false},
        {"backIn", ease::backIn, true, false},
        {"backOut", ease::backOut, false, true},
        {"backInOut", ease::backInOut, true, true},
        {"elasticIn", [](float t) { return ease::elasticIn(t, 0.3f); }, true, false},
        {"elasticOut", [](float t) { return ease::elasticOut(t, 0.3f); }, false, true},
        {"elasticInOut", [](float t) { return ease::elasticInOut(t, 0.45f); }, true, true},
        {"bounceInOut", ease::bounceInOut, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.f(0), 0, 1e-3);
        EXPECT_NEAR(c.f(1), 1, 1e-3);
        // Starting at 0 and 1 means only values outside that range can change them.
        float lo = 0, hi = 1;
        for (int i = 1; i < 100; ++i) {
            lo = std::min(lo, c.f(i / 100.0f));
            hi = std::max(hi, c.f(i / 100.0f));
        }
        // Compared both ways: a curve that should overshoot must do so, and one that should not
        // must stay inside. The margin of 0.001 ignores rounding.
        EXPECT_EQ(lo < -1e-3f, c.dipsBelowZero);
        EXPECT_EQ(hi > 1 + 1e-3f, c.goesAboveOne);
    }
}

TEST_F(ActionTest, RemovingAndAddingActionsWhileStepping) {
    // Held here as well, so the pointer passed to stopAction() stays valid.
    auto later = MoveBy::create(1, {0, 100});
    int lateRuns = 0;
    // First action: stops the second one (later in the same frame) and starts a new one.
    node->runAction(CallFunc::create([&] {
        node->stopAction(later.get());
        node->runAction(CallFunc::create([&] { ++lateRuns; }));
    }));
    node->runAction(later);
    tick(0.5f);
    EXPECT_EQ(node->getPositionY(), 0);  // the stopped move never ran
    EXPECT_EQ(lateRuns, 0);              // the added one waits for the next frame
    tick(0.5f);
    EXPECT_EQ(lateRuns, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The sequence removes itself while one of its own steps is still executing. Neither its next step
// nor the move added after it may run, so the node stays at the origin.
TEST_F(ActionTest, StoppingEverythingFromInsideASequence) {
    node->runAction(
        Sequence::create(note("a"), CallFunc::create([&] { node->stopAllActions(); }), note("b")));
    node->runAction(MoveBy::create(1, {1, 1}));
    tick(1);
    EXPECT_EQ(events, std::vector<std::string>{"a@0,0"});
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RemoveSelfReleasesTheNodeAndStopsItsActions) {
    // Once the local token is reset below, the copy inside the callback is the last one, so alive
    // expires only when that action has been destroyed.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> alive = token;
    // Used only to start the actions; after the tick the node may be gone, and raw must not be
    // touched.
    Node* raw = node.get();
    raw->runAction(Sequence::create(DelayTime::create(0.5f), RemoveSelf::create(), note("after")));
    raw->runAction(RepeatForever::create(MoveBy::create(1, {1, 0})));
    raw->runAction(CallFunc::create([token] {}));
    token.reset();
    node.reset();  // the scene holds the last reference
    tick(1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_TRUE(events.empty());  // the node left the tree: the rest of the sequence does not run
    EXPECT_TRUE(alive.expired());
    // The endless move would never finish by itself, so a count of 0 shows that it went with the
    // node.
    EXPECT_EQ(Stage::instance().getActionRunner().getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, TagsAndClones) {
    auto move = MoveBy::create(1, {10, 0});
    move->setTag(3);
    node->runAction(move);
    EXPECT_EQ(node->getActionByTag(3), move.get());
    {
        LogCapture logs;
        auto other = Node::create();
        scene->addChild(other);
        other->runAction(move);  // already running on node: refused, run a clone instead
        EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
        // The refusal is reported in exactly one log line.
        EXPECT_EQ(logs.lines().size(), 1u);
        // The clone keeps its own progress, so in one tick both nodes travel the full 10 points.
        other->runAction(move->clone());
        tick(1);
        EXPECT_EQ(other->getPosition(), Vec2(10, 0));
    }
    EXPECT_EQ(node->getPosition(), Vec2(10, 0));
    auto seq = Sequence::create(MoveBy::create(1, {1, 0}), MoveBy::create(1, {0, 1}));
    seq->setTag(4);
    node->runAction(seq->clone());
    node->runAction(seq);
    // Exactly one of the two sequences must survive this: from (10, 0) that gives (11, 1), where
    // both would give (12, 2).
    node->stopActionByTag(4);
    tick(2);
    EXPECT_EQ(node->getPosition(), Vec2(11, 1));
}

TEST_F(ActionTest, ZeroLengthAndEmptyContainersAreHarmless) {
    LogCapture quiet;
    int calls = 0;
    node->runAction(Sequence::create(std::vector<Ptr<FiniteTimeAction>>{}));
    // A call takes no time, so all three rounds fit into the first tick.
    node->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 3));
    // A round of zero length never uses up the frame's time, so repeating until none is left would
    // hang; one round per tick is expected instead.
    node->runAction(RepeatForever::create(Sequence::create(CallFunc::create([&] { ++calls; }))));
    // Null inner actions, here and in the ease below, must get through creation, runAction() and
    // the ticks without a crash.
    node->runAction(RepeatForever::create(nullptr));
    node->runAction(EaseIn::create(nullptr, 2));
    // A duration of 0 must still apply the whole offset, with no division by zero in the progress.
    node->runAction(MoveBy::create(0, {5, 0}));
    tick(0.1f);
    tick(0.1f);
    EXPECT_EQ(calls, 3 + 2);  // the repeat ran its three calls; forever runs one round a frame
    EXPECT_EQ(node->getPosition(), Vec2(5, 0));
}

}  // namespace
