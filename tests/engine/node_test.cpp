/*
 * Checks the node tree: child and drawing order, transforms, opacity and colour cascade, enter and
 * exit calls, and the pausing and cleanup of actions and schedules. Tests of order and geometry
 * build loose trees and visit or query them directly. Those about running nodes attach to a scene
 * that the fixture has already entered. Probe nodes append their events to a list owned by the
 * test, so an order can be compared as a list of strings. The stage is reset around each test
 * because it is shared by the whole process.
 */
#include "engine/node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/stage.h"

using namespace engine;

namespace {

class NodeTest : public ::testing::Test {
  protected:
    void SetUp() override { Stage::resetInstance(); }
    void TearDown() override { Stage::resetInstance(); }
    // A scene that is running (entered) after one tick.
    Ptr<Scene> runningScene() {
        auto s = Scene::create();
        Stage::instance().runWithScene(s);
        // A tick of zero enters the scene without giving actions or schedules any time.
        Stage::instance().tick(0);
        return s;
    }
};

// Records the order in which nodes draw themselves and their enter/exit calls.
struct Probe : Node {
    // The list is borrowed and must outlive the probe, so the tests declare it before their nodes.
    Probe(std::string n, std::vector<std::string>* log) : name(std::move(n)), events(log) {}
    std::string name;
    std::vector<std::string>* events;
    void draw(Renderer&, const AffineTransform&) override { events->push_back("draw " + name); }
    // Logs before calling the base, which passes the call on to the children, so a parent shows up
    // ahead of them.
    void onEnter() override {
        events->push_back("enter " + name);
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        events->push_back("finish " + name);
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        events->push_back("start-exit " + name);
        Node::onExitTransitionDidStart();
    }
    // Logs after the base call, by which time the children have exited. A child's exit therefore
    // comes before its parent's.
    void onExit() override {
        Node::onExit();
        events->push_back("exit " + name);
    }
};

// Rotations go through sine and cosine, so transformed points are compared within a small margin
// and not exactly.
void expectNear(Vec2 a, Vec2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

TEST_F(NodeTest, ZOrderTiesKeepInsertionOrderForChildrenAndDrawing) {
    std::vector<std::string> ev;
    auto root = make<Probe>("root", &ev);
    // Enough equal-z children that an unstable sort would be likely to shuffle some.
    std::vector<std::string> expect;
    for (int i = 0; i < 40; ++i) {
        // For example n0, n3 and n6 get -1, while n1 and n4 get 0, so neighbours in insertion
        // order never share a z.
        int z = (i % 3) - 1;  // -1, 0, 1 repeating
        root->addChild(make<Probe>("n" + std::to_string(i), &ev), z);
    }
    // Walks the z values in rising order and the indexes within each, which yields n0, n3, ...
    // n39, then n1, n4, ..., then n2, n5, ....
    for (int z = -1; z <= 1; ++z)
        for (int i = 0; i < 40; ++i)
            if ((i % 3) - 1 == z) expect.push_back("n" + std::to_string(i));
    std::vector<std::string> got;
    for (auto& c : root->getChildren())
        got.push_back(static_cast<Probe*>(c.get())->name);
    EXPECT_EQ(got, expect);

    // Drawing: children below zero, then the node, then the rest.
    Renderer renderer;  // not initialised: draws nothing, but visits run
    root->visit(renderer, AffineTransform::identity());
    std::vector<std::string> drawn;
    // Keeps the entries that begin with "draw " and cuts off those five characters, leaving the
    // bare name.
    for (auto& e : ev)
        if (e.rfind("draw ", 0) == 0) drawn.push_back(e.substr(5));
    std::vector<std::string> want;
    // The number after the "n" is the insertion index, and a multiple of 3 means z is -1. So 14
    // names come before the root and the other 26 after it.
    for (auto& n : expect)
        if (std::stoi(n.substr(1)) % 3 == 0) want.push_back(n);
    want.push_back("root");
    for (auto& n : expect)
        if (std::stoi(n.substr(1)) % 3 != 0) want.push_back(n);
    EXPECT_EQ(drawn, want);
}

TEST_F(NodeTest, ReorderKeepsInsertionOrderAmongEqualZ) {
    auto root = Node::create();
    auto a = Node::create(), b = Node::create(), c = Node::create();
    root->addChild(a, 0);
    root->addChild(b, 1);
    root->addChild(c, 0);
    // The change has to re-sort the children by z and then by the original order of adding. Were a
    // treated as newly added, it would land behind b.
    a->setZOrder(1);  // now ties with b, but a was added first
    ASSERT_EQ(root->getChildrenCount(), 3u);
    EXPECT_EQ(root->getChildren()[0].get(), c.get());
    EXPECT_EQ(root->getChildren()[1].get(), a.get());
    EXPECT_EQ(root->getChildren()[2].get(), b.get());
}

TEST_F(NodeTest, InvisibleNodesAndTheirChildrenAreNotDrawn) {
    std::vector<std::string> ev;
    auto root = make<Probe>("root", &ev);
    auto hidden = make<Probe>("hidden", &ev);
    // The child itself is left visible, so its absence from the log shows that hiding a node cuts
    // off the whole subtree.
    hidden->addChild(make<Probe>("child", &ev));
    hidden->setVisible(false);
    root->addChild(hidden);
    Renderer renderer;
    root->visit(renderer, AffineTransform::identity());
    EXPECT_EQ(ev, std::vector<std::string>{"draw root"});
}

TEST_F(NodeTest, TagsUserDataAndUserObject) {
    auto root = Node::create();
    auto child = Node::create();
    root->addChild(child, 0, 7);
    EXPECT_EQ(root->getChildByTag(7), child.get());
    EXPECT_EQ(root->getChildByTag(8), nullptr);
    {
        // Removing a tag that no child has changes nothing and logs one line.
        LogCapture logs;
        root->removeChildByTag(8);
        EXPECT_EQ(logs.lines().size(), 1u);
    }
    auto obj = make<Node>();
    // The count is read first because only the change matters: the node takes one reference when
    // the object is set and gives it back when it is cleared.
    int before = obj->refCount();
    child->setUserObject(obj.get());
    EXPECT_EQ(obj->refCount(), before + 1);
    child->setUserObject(nullptr);
    EXPECT_EQ(obj->refCount(), before);
    child->setUserData("door_1");
    EXPECT_EQ(child->getUserData(), "door_1");
    // The test's own pointer keeps the child alive after removal, so its parent can still be
    // inspected.
    root->removeChildByTag(7);
    EXPECT_EQ(root->getChildrenCount(), 0u);
    EXPECT_EQ(child->getParent(), nullptr);
}

TEST_F(NodeTest, AddingAChildThatHasAParentIsRefused) {
    auto a = Node::create(), b = Node::create(), c = Node::create();
    a->addChild(c);
    LogCapture logs;
    // Both this call and the null one below leave the trees as they were and log one line each,
    // hence the two lines expected.
    b->addChild(c);
    a->addChild(nullptr);
    EXPECT_EQ(c->getParent(), a.get());
    EXPECT_EQ(b->getChildrenCount(), 0u);
    EXPECT_EQ(logs.lines().size(), 2u);
}

TEST_F(NodeTest, ClockwiseRotationWithYUp) {
    auto n = Node::create();
    n->setRotation(90);
    expectNear(n->nodeToParentTransform().apply({1, 0}), {0, -1});
    n->setRotation(30);
    // A clockwise turn takes +x below the axis: at 30 degrees (1, 0) goes to about (0.866, -0.5),
    // which is why the sine is negated.
    float c = std::cos(degToRad(30)), s = std::sin(degToRad(30));
    expectNear(n->nodeToParentTransform().apply({1, 0}), {c, -s});
}

// One parent and one child with a matching pair of points. Angles are in degrees and clockwise,
// and anchors are fractions of the content size.
struct TransformCase {
    const char* name;
    Vec2 parentPos;
    float parentRot, parentSx, parentSy;
    Vec2 parentAnchor;
    Size parentSize;
    Vec2 childPos;
    float childRot, childScale;
    Vec2 childAnchor;
    Size childSize;
    Vec2 local;     // a point in the child's space
    Vec2 expected;  // where it lands in the world
};

TEST_F(NodeTest, NestedRotatedAndScaledTransforms) {
    // The third case traced: the parent's anchor is at (5, 5), the child's point is at (5, 5) +
    // (1, 1) = (6, 6), so it is (1, 1) from the anchor and (2, 3) after scaling. The last: (4, 1)
    // is (2, 0) from the child's anchor, (4, 0) scaled, (0, -4) turned, (0, 6) with the child's
    // position; the parent turns that to (6, 0) and adds (50, 50).
    const TransformCase cases[] = {
        {"plain offsets", {10, 20}, 0, 1, 1, {0, 0}, {0, 0}, {5, 5}, 0, 1, {0, 0}, {0, 0}, {1, 2}, {16, 27}},
        // Parent turned a quarter clockwise: child's +x becomes world -y.
        {"parent rotated",
         {100, 100},
         90,
         1,
         1,
         {0, 0},
         {0, 0},
         {10, 0},
         0,
         1,
         {0, 0},
         {0, 0},
         {0, 0},
         {100, 90}},
        // Parent scaled 2x, 3y about its centre anchor; child offset scales with it.
        {"parent scaled about anchor",
         {0, 0},
         0,
         2,
         3,
         {0.5f, 0.5f},
         {10, 10},
         {5, 5},
         0,
         1,
         {0, 0},
         {0, 0},
         {1, 1},
         {2, 3}},
        // Both rotated by 90: 180 in total; child anchor in the middle of a 4x2 box.
        {"both rotated, child anchored",
         {50, 50},
         90,
         1,
         1,
         {0, 0},
         {0, 0},
         {0, 10},
         90,
         2,
         {0.5f, 0.5f},
         {4, 2},
         {4, 1},
         {56, 50}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto parent = Node::create();
        parent->setPosition(tc.parentPos);
        parent->setRotation(tc.parentRot);
        parent->setScale(tc.parentSx, tc.parentSy);
        parent->setAnchorPoint(tc.parentAnchor);
        parent->setContentSize(tc.parentSize);
        auto child = Node::create();
        child->setPosition(tc.childPos);
        child->setRotation(tc.childRot);
        child->setScale(tc.childScale);
        child->setAnchorPoint(tc.childAnchor);
        child->setContentSize(tc.childSize);
        parent->addChild(child);
        expectNear(child->convertToWorldSpace(tc.local), tc.expected);
        // The same pair is used backwards, so an inverse that does not match the forward transform
        // fails here.
        expectNear(child->convertToNodeSpace(tc.expected), tc.local);
    }
}

TEST_F(NodeTest, ConversionsRoundTripThroughDeepTrees) {
    // A chain of rotated, scaled, anchored nodes; every conversion must invert the other.
    auto root = Node::create();
    // A raw pointer is enough to walk down, since the chain and the tree both hold the nodes.
    Node* parent = root.get();
    std::vector<Ptr<Node>> chain;
    for (int i = 0; i < 6; ++i) {
        auto n = Node::create();
        n->setPosition(13.0f * i - 20, 7.0f - 3.0f * i);
        n->setRotation(37.0f * i - 50);
        // Neither factor reaches zero: x runs from 0.5 to 2.0 and y from 1.5 down to 0.5. A zero
        // scale would leave the transform without an inverse.
        n->setScale(0.5f + 0.3f * i, 1.5f - 0.2f * i);
        n->setAnchorPoint({0.1f * i, 0.9f - 0.1f * i});
        n->setContentSize({20.0f + i, 10.0f + 2 * i});
        // One link in the middle ignores its anchor for position, so both placement rules are
        // mixed within a single chain.
        n->setIgnoreAnchorPointForPosition(i == 3);
        parent->addChild(n);
        parent = n.get();
        chain.push_back(n);
    }
    for (auto& n : chain) {
        for (Vec2 p : {Vec2(0, 0), Vec2(3, -4), Vec2(100, 250)}) {
            // The margin is twice the default because rounding errors add up over as many as six
            // levels, there and back.
            expectNear(n->convertToNodeSpace(n->convertToWorldSpace(p)), p, 2e-3f);
            expectNear(n->convertToNodeSpaceAR(n->convertToWorldSpaceAR(p)), p, 2e-3f);
            expectNear(n->convertToWorldSpaceAR(p), n->convertToWorldSpace(p + n->getAnchorPointInPoints()),
                       2e-3f);
        }
        // The world transform is the product of the parent-relative ones.
        AffineTransform w = n->nodeToParentTransform();
        // Each ancestor multiplies from the left, so a point passes through the node's own
        // transform first and the root's last.
        for (Node* p = n->getParent(); p; p = p->getParent())
            w = p->nodeToParentTransform() * w;
        expectNear(w.apply({1, 1}), n->nodeToWorldTransform().apply({1, 1}));
    }
    // Moving an ancestor moves the descendants' world points (no stale cached transform).
    Vec2 before = chain.back()->convertToWorldSpace({0, 0});
    // The first link hangs from a root with no transform of its own, so moving it by 10 moves the
    // deepest node by exactly 10 in the world, whatever the rotations between.
    chain.front()->setPosition(chain.front()->getPosition() + Vec2(10, 0));
    expectNear(chain.back()->convertToWorldSpace({0, 0}), before + Vec2(10, 0));
}

TEST_F(NodeTest, AnchorAndIgnoreAnchorForPosition) {
    auto n = Node::create();
    n->setContentSize({40, 20});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition(100, 100);
    // The anchor sits at (100, 100), so the origin is 100 - 20 and 100 - 10.
    EXPECT_EQ(n->getBoundingBox(), Rect(80, 90, 40, 20));
    // A quarter turn about the anchor swaps the sides: the box becomes 20 x 40 around (100, 100),
    // with its origin at (90, 80).
    n->setRotation(90);
    Rect bb = n->getBoundingBox();
    EXPECT_NEAR(bb.origin.x, 90, 1e-3);
    EXPECT_NEAR(bb.origin.y, 80, 1e-3);
    EXPECT_NEAR(bb.size.width, 20, 1e-3);
    EXPECT_NEAR(bb.size.height, 40, 1e-3);

    // Layers put their origin at the position whatever the anchor; they still turn about it.
    auto layer = Layer::create();
    layer->setContentSize({100, 50});
    layer->setPosition(10, 20);
    expectNear(layer->convertToWorldSpace({0, 0}), {10, 20});
    // The layer turns about its anchor, here the centre, which lies at (10, 20) + (50, 25) = (60,
    // 45). A half turn carries the origin to the opposite corner, (110, 70).
    layer->setRotation(180);
    expectNear(layer->convertToWorldSpace({50, 25}), {60, 45});  // the centre stays put
    expectNear(layer->convertToWorldSpace({0, 0}), {110, 70});
}

TEST_F(NodeTest, OpacityAndColourCascade) {
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);  // no cascade yet
    parent->setCascadeOpacityEnabled(true);
    // The two opacities multiply on a scale of 255: 128 * 128 / 255 is about 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    auto late = Node::create();
    parent->addChild(late);
    // A child added after cascading was switched on must pick up the parent's opacity at once: 255
    // * 128 / 255 = 128.
    EXPECT_EQ(late->getDisplayedOpacity(), 128);
    auto grandchild = Node::create();
    child->addChild(grandchild);  // child does not cascade: grandchild stays opaque
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);
    parent->setOpacity(0);
    EXPECT_EQ(child->getDisplayedOpacity(), 0);
    parent->setCascadeOpacityEnabled(false);
    // The child's own opacity was never overwritten, so it comes back when the cascade ends.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);

    parent->setCascadeColorEnabled(true);
    parent->setColor({255, 0, 128});
    child->setColor({128, 255, 255});
    // Colours multiply per channel: 128 * 255, 255 * 0 and 255 * 128, each divided by 255.
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{128, 0, 128}));
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{128, 255, 255}));
}

TEST_F(NodeTest, EnterAndExitFollowTheRunningTree) {
    std::vector<std::string> ev;
    auto scene = runningScene();
    auto a = make<Probe>("a", &ev);
    auto b = make<Probe>("b", &ev);
    a->addChild(b);
    // Adding a child to a parent that is not running triggers no enter calls.
    EXPECT_TRUE(ev.empty());
    scene->addChild(a);
    // The whole subtree is entered before the first finish call. Both follow at once because the
    // scene is already running.
    EXPECT_EQ(ev, (std::vector<std::string>{"enter a", "enter b", "finish a", "finish b"}));
    EXPECT_TRUE(a->isRunning() && b->isRunning());
    ev.clear();
    a->removeFromParent();
    EXPECT_EQ(ev, (std::vector<std::string>{"start-exit a", "start-exit b", "exit b", "exit a"}));
    EXPECT_FALSE(a->isRunning() || b->isRunning());
}

TEST_F(NodeTest, ActionsAndSchedulesArePausedUntilTheNodeRuns) {
    auto n = Node::create();
    int calls = 0;
    n->schedule([&](float) { ++calls; }, "count");
    n->runAction(MoveBy::create(1, {10, 0}));
    // The node has not been entered, so half a second passes without counting towards the move or
    // the schedule.
    Stage::instance().tick(0.5f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));

    auto scene = runningScene();
    scene->addChild(n);
    Stage::instance().tick(0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(n->getPositionX(), 5, 1e-4);

    // Off the tree without cleanup: paused, kept, and back on when it returns.
    n->removeFromParent(false);
    // This quarter second must be lost to the node: the move resumes from 5 and needs a full
    // further half second to reach 10.
    Stage::instance().tick(0.25f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    scene->addChild(n);
    Stage::instance().tick(0.5f);
    EXPECT_EQ(calls, 2);
    EXPECT_NEAR(n->getPositionX(), 10, 1e-4);
}

TEST_F(NodeTest, CleanupStopsAndReleasesActionsAndSchedules) {
    auto scene = runningScene();
    auto n = Node::create();
    scene->addChild(n);
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> alive = token;
    int calls = 0;
    n->runAction(Sequence::create(DelayTime::create(1), CallFunc::create([token] { ++*token; })));
    // From here the copy captured by the action is the sole owner, so the weak pointer expires
    // exactly when the action is destroyed.
    token.reset();
    n->schedule([&](float) { ++calls; }, "count");
    n->scheduleUpdate();
    n->removeFromParent(true);
    EXPECT_TRUE(alive.expired());  // the action (and what it captured) was released
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(n->isScheduled("count"));
    scene->addChild(n);
    // Two seconds is past the one-second delay, and the node is running again, so anything that
    // survived the cleanup would have had its chance to fire.
    Stage::instance().tick(2);
    EXPECT_EQ(calls, 0);
}

TEST_F(NodeTest, DestroyedNodesLeaveNothingBehind) {
    auto scene = runningScene();
    int calls = 0;
    {
        // The only reference to this node is local. The schedule and the action must not keep it
        // alive, or it would never be destroyed at the end of the block.
        auto n = Node::create();
        n->schedule([&](float) { ++calls; }, "count");
        n->runAction(RepeatForever::create(RotateBy::create(1, 90)));
        // Never added, never cleaned: the destructor must unhook it.
    }
    Stage::instance().tick(1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Stage::instance().getActionRunner().getNumberOfRunningActions(), 0u);
}

TEST_F(NodeTest, RemovingAChildFromItsOwnOnEnterIsSafe) {
    auto scene = runningScene();
    // Removes itself while its parent is still passing the enter call along the children, so that
    // walk has to survive the list changing under it.
    struct Leaver : Node {
        void onEnter() override {
            Node::onEnter();
            removeFromParent();
        }
    };
    auto parent = Node::create();
    parent->addChild(Node::create());
    // It sits between two siblings on purpose: the one after it would be missed if the walk lost
    // its place when the list shrank.
    parent->addChild(make<Leaver>());
    parent->addChild(Node::create());
    scene->addChild(parent);
    EXPECT_EQ(parent->getChildrenCount(), 2u);
    for (auto& c : parent->getChildren())
        EXPECT_TRUE(c->isRunning());
}

}  // namespace
