/*
 * Feeds made-up touches and keys to the event dispatcher and checks which listeners hear them and
 * in what order. Most listeners append a line to one shared log, which is compared whole, so a
 * missing, extra or misplaced call fails the test. A touch is a begin, then moves, then an end or
 * a cancel, tied together by its id; the answer a listener gives to the begin decides whether it
 * hears the rest. The fixture gives every test a new stage with one running scene, since node
 * listeners depend on their node being in the scene that runs.
 */
#include "engine/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/keys.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "engine/transitions.h"

using namespace engine;

namespace {

class InputTest : public ::testing::Test {
  protected:
    // SwallowingByPriority also calls this by hand to get a new stage for each case. It leaves the
    // log alone, so such a caller clears it itself.
    void SetUp() override {
        Stage::resetInstance();
        scene = Scene::create();
        stage().runWithScene(scene);
        stage().tick(0);
    }
    void TearDown() override { Stage::resetInstance(); }
    Stage& stage() { return Stage::instance(); }
    EventDispatcher& events() { return stage().getEventDispatcher(); }

    // A listener that logs under a name and claims touches when told to.
    Ptr<TouchListener> listener(const std::string& name, bool claim, bool swallow) {
        auto l = TouchListener::create();
        l->setSwallowTouches(swallow);
        // name and claim are captured by value because the listener outlives this call. The log is
        // reached through this, so the fixture has to outlive the listener.
        l->onTouchBegan = [this, name, claim](Touch* t) {
            got.push_back(name + " began " + std::to_string(t->getId()));
            // The claim: after false, this listener hears no more of the touch, so its log stops
            // at "began".
            return claim;
        };
        l->onTouchMoved = [this, name](Touch* t) {
            got.push_back(name + " moved " + std::to_string(t->getId()));
        };
        l->onTouchEnded = [this, name](Touch* t) {
            got.push_back(name + " ended " + std::to_string(t->getId()));
        };
        l->onTouchCancelled = [this, name](Touch* t) {
            got.push_back(name + " cancelled " + std::to_string(t->getId()));
        };
        return l;
    }
    Ptr<Node> child(int z) {
        auto n = Node::create();
        scene->addChild(n, z);
        return n;
    }

    Ptr<Scene> scene;
    std::vector<std::string> got;
};

using Lines = std::vector<std::string>;

// Three listeners are asked front, back, late: nodes by drawing order, then the positive fixed
// priority. Only a claim together with the swallow flag stops the asking; with the flag but no
// claim, back and late still get their turn. late always declines, so it never logs an end.
TEST_F(InputTest, SwallowingByPriority) {
    struct Case {
        const char* name;
        bool frontClaims, frontSwallows;
        Lines expected;
    };
    const Case cases[] = {
        {"claim and swallow", true, true, {"front began 0", "front ended 0"}},
        {"claim without swallowing",
         true,
         false,
         {"front began 0", "back began 0", "late began 0", "front ended 0", "back ended 0"}},
        {"no claim", false, true, {"front began 0", "back began 0", "late began 0", "back ended 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the listeners of the case before, which would otherwise log into this one.
        SetUp();
        got.clear();
        auto back = child(0);
        auto front = child(5);
        // Added in the "wrong" order: scene-graph priority follows drawing, not registration.
        events().addListenerWithSceneGraphPriority(listener("back", true, false), back);
        events().addListenerWithFixedPriority(listener("late", false, false), 10);
        events().addListenerWithSceneGraphPriority(listener("front", c.frontClaims, c.frontSwallows), front);
        events().dispatchTouchBegan(0, {1, 1});
        events().dispatchTouchEnded(0, {1, 1});
        EXPECT_EQ(got, c.expected);
    }
}

// Fixed priorities below zero run before node listeners, lowest first: -5, then -1, then the nodes
// from the top of the drawing down. Nobody claims here, so the begin reaches all four.
TEST_F(InputTest, NegativeFixedPriorityComesBeforeNodesAndTiesFollowDrawOrder) {
    auto first = child(0);
    auto second = child(0);  // same z, added later: drawn on top, so asked first
    events().addListenerWithSceneGraphPriority(listener("first", false, false), first);
    events().addListenerWithSceneGraphPriority(listener("second", false, false), second);
    events().addListenerWithFixedPriority(listener("hud", false, false), -1);
    events().addListenerWithFixedPriority(listener("top", false, false), -5);
    events().dispatchTouchBegan(3, {0, 0});
    EXPECT_EQ(got, (Lines{"top began 3", "hud began 3", "second began 3", "first began 3"}));
}

TEST_F(InputTest, OnlyClaimersHearMovesAndEndsAndTouchesAreKeptApartById) {
    auto left = TouchListener::create();
    auto right = TouchListener::create();
    std::vector<Vec2> leftMoves, rightMoves;
    // The two listeners split the screen at x = 100. left is asked first, but it declines the
    // touch at x = 200, so its swallow flag does not keep that touch from right.
    left->onTouchBegan = [](Touch* t) { return t->getLocation().x < 100; };
    right->onTouchBegan = [](Touch* t) { return t->getLocation().x >= 100; };
    left->onTouchMoved = [&](Touch* t) { leftMoves.push_back(t->getDelta()); };
    right->onTouchMoved = [&](Touch* t) { rightMoves.push_back(t->getDelta()); };
    left->setSwallowTouches(true);
    right->setSwallowTouches(true);
    events().addListenerWithFixedPriority(left, 1);
    events().addListenerWithFixedPriority(right, 2);
    events().dispatchTouchBegan(1, {10, 10});
    events().dispatchTouchBegan(2, {200, 10});
    // The moves come in the opposite order to the begins, so a last position shared between
    // touches would give wrong deltas.
    events().dispatchTouchMoved(2, {210, 15});
    events().dispatchTouchMoved(1, {5, 10});
    events().dispatchTouchMoved(7, {5, 10});  // never began: ignored
    events().dispatchTouchEnded(1, {5, 10});
    events().dispatchTouchMoved(1, {0, 0});  // ended: ignored
    ASSERT_EQ(leftMoves.size(), 1u);
    ASSERT_EQ(rightMoves.size(), 1u);
    // A delta is measured from the same touch's last position: (5,10) - (10,10) = (-5,0) and
    // (210,15) - (200,10) = (10,5).
    EXPECT_EQ(leftMoves[0], Vec2(-5, 0));
    EXPECT_EQ(rightMoves[0], Vec2(10, 5));
}

TEST_F(InputTest, NodeListenersActOnlyWhileTheirNodeIsShown) {
    auto n = child(0);
    events().addListenerWithSceneGraphPriority(listener("n", true, true), n);
    // Returns the number of lines one tap logs: 2 when the listener is active (began and ended), 0
    // when it is not even asked.
    auto tap = [&] {
        got.clear();
        events().dispatchTouchBegan(0, {0, 0});
        events().dispatchTouchEnded(0, {0, 0});
        return got.size();
    };
    EXPECT_EQ(tap(), 2u);
    scene->setVisible(false);  // an invisible ancestor hides it
    EXPECT_EQ(tap(), 0u);
    scene->setVisible(true);
    // Without cleanup the listener stays registered, so adding the node back is enough to make it
    // work again.
    n->removeFromParent(false);  // off the tree, but not cleaned up
    EXPECT_EQ(tap(), 0u);
    scene->addChild(n);
    EXPECT_EQ(tap(), 2u);

    // A scene that is not the running one (underneath a pushed scene, or during a transition).
    auto other = Scene::create();
    // The fade lasts one second. The first half-second tick lands in the middle of it, the second
    // completes it and leaves the other scene running; the node is out of reach both times.
    stage().pushScene(TransitionFade::create(1, other));
    stage().tick(0.5f);
    EXPECT_EQ(tap(), 0u);
    stage().tick(0.5f);
    EXPECT_EQ(tap(), 0u);
    stage().popScene();
    stage().tick(0);
    EXPECT_EQ(tap(), 2u);

    n->removeFromParent(true);  // cleanup removes the listener for good
    EXPECT_EQ(events().getListenerCount(), 0u);
}

// The list changes while it is being walked. A listener removed before its turn is not called, and
// one added meanwhile waits for the next touch, even though "added", with priority 0, sorts before
// the running one.
TEST_F(InputTest, ListenersChangedDuringDispatch) {
    auto second = listener("second", true, false);
    auto third = listener("third", true, false);
    auto first = TouchListener::create();
    first->onTouchBegan = [&](Touch*) {
        got.push_back("first began");
        events().removeListener(second.get());
        events().addListenerWithFixedPriority(listener("added", true, false), 0);
        return true;
    };
    first->onTouchEnded = [&](Touch*) {
        got.push_back("first ended");
        events().removeListener(third.get());  // a claimer removed mid-end hears nothing more
    };
    events().addListenerWithFixedPriority(first, 1);
    events().addListenerWithFixedPriority(second, 2);
    events().addListenerWithFixedPriority(third, 3);
    events().dispatchTouchBegan(0, {0, 0});
    events().dispatchTouchEnded(0, {0, 0});
    EXPECT_EQ(got, (Lines{"first began", "third began 0", "first ended"}));
    got.clear();
    // The second touch finds the "added" of the first touch in front. first then adds another one,
    // which again stays silent for the touch in progress.
    events().dispatchTouchBegan(1, {0, 0});
    EXPECT_EQ(got, (Lines{"added began 1", "first began"}));
}

TEST_F(InputTest, NodeDestroyedWhileHoldingATouch) {
    auto n = child(0);
    events().addListenerWithSceneGraphPriority(listener("n", true, true), n);
    events().dispatchTouchBegan(0, {0, 0});
    n->removeFromParent(true);
    // Gives up the test's own reference too, so that the listener's node is really gone when the
    // move and the end arrive.
    n.reset();
    events().dispatchTouchMoved(0, {1, 1});
    events().dispatchTouchEnded(0, {1, 1});
    EXPECT_EQ(got, Lines{"n began 0"});
}

// A begin for an id that is still open first cancels the old touch, so each begin is matched by
// exactly one cancel here. cancelAllTouches then closes touches 0 and 1 in that order.
TEST_F(InputTest, CancelAllTouchesAndARepeatedBeginCloseOpenTouches) {
    events().addListenerWithFixedPriority(listener("l", true, false), 1);
    events().dispatchTouchBegan(0, {0, 0});
    events().dispatchTouchBegan(0, {5, 5});  // the first one's end was lost
    events().dispatchTouchBegan(1, {0, 0});
    events().cancelAllTouches();
    EXPECT_EQ(got, (Lines{"l began 0", "l cancelled 0", "l began 0", "l began 1", "l cancelled 0",
                          "l cancelled 1"}));
}

TEST_F(InputTest, KeysReachFixedAndNodeListeners) {
    std::vector<std::string> keys;
    auto k = KeyListener::create();
    k->onKeyPressed = [&](int code) { keys.push_back("fixed down " + std::to_string(code)); };
    k->onKeyReleased = [&](int code) { keys.push_back("fixed up " + std::to_string(code)); };
    events().addListenerWithFixedPriority(k, 1);
    auto n = child(0);
    // Has no release handler, so the release of the back key logs a line from the fixed listener
    // alone.
    auto nk = KeyListener::create();
    nk->onKeyPressed = [&](int code) { keys.push_back("node down " + std::to_string(code)); };
    events().addListenerWithSceneGraphPriority(nk, n);
    events().dispatchKeyPressed(kKeyBack);
    events().dispatchKeyReleased(kKeyBack);
    n->setVisible(false);
    events().dispatchKeyPressed(kKeyDpadLeft);
    EXPECT_EQ(keys, (std::vector<std::string>{"node down 4", "fixed down 4", "fixed up 4", "fixed down 21"}));
}

}  // namespace
