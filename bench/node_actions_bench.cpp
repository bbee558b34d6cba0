// One frame of a scene of 10,000 nodes, 2,000 of which run looping move/turn sequences: Stage::tick
// steps the actions and visits the tree (with a renderer attached that draws nothing, so every node's
// world transform is built). It is measured against a plain loop doing the same arithmetic on arrays:
// the same action phases, the same local transforms rebuilt for what moved, the same parent-times-local
// products for every node. Reported as the ratio (engine time / plain time) from the same run; it must
// stay under 3.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/stage.h"

using namespace engine;

namespace {

constexpr int kGroups = 100;
constexpr int kPerGroup = 99;  // + the group node itself: 10,000 nodes under the scene
constexpr int kAnimated = 2000;
constexpr float kDt = 1.0f / 60;

// The tree as arrays, in drawing order; parent before child.
struct PlainTree {
    std::vector<int> parent;  // -1 for the scene
    std::vector<float> x, y, rot;
    std::vector<char> dirty;
    std::vector<AffineTransform> local, world;
};

// One looping action's state: a move of 1 s, a turn of 0.5 s, a move back of 1 s.
struct PlainAction {
    int node;
    float startX, startRot;
    double elapsed;
    int phase;
};

AffineTransform localOf(float x, float y, float rotation) {
    float cs = 1, sn = 0;
    if (rotation != 0) {
        float r = degToRad(rotation);
        cs = std::cos(r);
        sn = std::sin(r);
    }
    return {cs, -sn, sn, cs, x, y};
}

void plainFrame(PlainTree& t, std::vector<PlainAction>& actions, float dt) {
    static constexpr float kDur[3] = {1.0f, 0.5f, 1.0f};
    for (auto& a : actions) {
        float& x = t.x[a.node];
        float& rot = t.rot[a.node];
        a.elapsed += dt;
        // Finish the phases this frame covers, carrying the remainder, as the sequence does.
        while (a.elapsed >= kDur[a.phase]) {
            a.elapsed -= kDur[a.phase];
            if (a.phase == 0) x = a.startX + 10;
            if (a.phase == 1) rot = a.startRot + 90;
            if (a.phase == 2) x = a.startX - 10;
            a.startX = x, a.startRot = rot;
            a.phase = (a.phase + 1) % 3;
        }
        float p = static_cast<float>(a.elapsed / kDur[a.phase]);
        if (a.phase == 0) x = a.startX + 10 * p;
        if (a.phase == 1) rot = a.startRot + 90 * p;
        if (a.phase == 2) x = a.startX - 10 * p;
        t.dirty[a.node] = 1;
    }
    const size_t n = t.parent.size();
    for (size_t i = 0; i < n; ++i) {
        if (t.dirty[i]) {
            t.local[i] = localOf(t.x[i], t.y[i], t.rot[i]);
            t.dirty[i] = 0;
        }
        t.world[i] = t.parent[i] < 0 ? t.local[i] : t.world[t.parent[i]] * t.local[i];
    }
}

struct Scenario {
    Renderer renderer;  // never initialised: draws nothing, so only the traversal is measured
    Ptr<Scene> scene;
    std::vector<Node*> animated;
    PlainTree plain;
    std::vector<PlainAction> plainActions;

    Scenario() {
        Stage::resetInstance();
        scene = Scene::create();
        Stage::instance().runWithScene(scene);
        Stage::instance().setRenderer(&renderer);
        Stage::instance().tick(0);
        int made = 0;
        for (int g = 0; g < kGroups; ++g) {
            auto group = Node::create();
            group->setPosition(0, float(g) * 5);
            scene->addChild(group, g % 3);
            for (int i = 0; i < kPerGroup; ++i) {
                auto n = Node::create();
                n->setPosition(float(i), float(g));
                n->setContentSize({8, 8});
                group->addChild(n, i % 5);
                if (made < kAnimated && i % 5 == 0) {
                    ++made;
                    n->runAction(RepeatForever::create(Sequence::create(MoveBy::create(1.0f, {10, 0}),
                                                                        RotateBy::create(0.5f, 90),
                                                                        MoveBy::create(1.0f, {-10, 0}))));
                    animated.push_back(n.get());
                }
            }
        }
        // Mirror the tree into arrays in the order the engine draws it.
        std::vector<const Node*> order;
        mirror(scene.get(), -1, order);
        for (Node* n : animated) {
            int idx = int(std::find(order.begin(), order.end(), n) - order.begin());
            plainActions.push_back({idx, n->getPositionX(), 0, 0, 0});
        }
    }
    void mirror(const Node* n, int parentIndex, std::vector<const Node*>& order) {
        int me = int(order.size());
        order.push_back(n);
        plain.parent.push_back(parentIndex);
        plain.x.push_back(n->getPositionX());
        plain.y.push_back(n->getPositionY());
        plain.rot.push_back(n->getRotation());
        plain.dirty.push_back(1);
        plain.local.emplace_back();
        plain.world.emplace_back();
        for (auto& c : n->getChildren())
            mirror(c.get(), me, order);
    }
    ~Scenario() {
        Stage::instance().setRenderer(nullptr);
        Stage::resetInstance();
    }
};

void BM_NodeActionsVsPlainLoop(benchmark::State& state) {
    Scenario s;
    using Clock = std::chrono::steady_clock;
    Clock::duration engineTime{}, plainTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        Stage::instance().tick(kDt);
        auto t1 = Clock::now();
        plainFrame(s.plain, s.plainActions, kDt);
        benchmark::DoNotOptimize(s.plain.world.data());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        engineTime += t1 - t0;
        plainTime += t2 - t1;
    }
    // Both did the same thing: check it, so the comparison is honest. (Float rounding drifts slowly
    // over thousands of rounds, so allow a little.)
    Node* n = s.animated[0];
    const PlainAction& pa = s.plainActions[0];
    float tol = 0.05f + 1e-4f * std::abs(s.plain.rot[pa.node]);
    if (std::abs(n->getPositionX() - s.plain.x[pa.node]) > tol ||
        std::abs(n->getRotation() - s.plain.rot[pa.node]) > tol) {
        std::string msg = "engine and plain loop disagree: " + std::to_string(n->getPositionX()) + "," +
                          std::to_string(n->getRotation()) + " vs " + std::to_string(s.plain.x[pa.node]) +
                          "," + std::to_string(s.plain.rot[pa.node]);
        state.SkipWithError(msg.c_str());
    }
    double ratio = double(engineTime.count()) / double(std::max<Clock::rep>(1, plainTime.count()));
    state.counters["ratio"] = ratio;
    state.counters["engine_us_per_frame"] =
        std::chrono::duration<double, std::micro>(engineTime).count() / double(state.iterations());
    state.counters["plain_us_per_frame"] =
        std::chrono::duration<double, std::micro>(plainTime).count() / double(state.iterations());
}
BENCHMARK(BM_NodeActionsVsPlainLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
