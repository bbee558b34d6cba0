/*
 * Builds scenes and layers through one shared setup, which gives a new node the win size the stage
 * has at that moment.
 */
#include "engine/scene.h"

#include "engine/stage.h"

namespace engine {

namespace {
void setupFullScreen(Node& n) {
    n.setIgnoreAnchorPointForPosition(true);
    n.setAnchorPoint(Vec2(0.5f, 0.5f));
    n.setContentSize(Stage::instance().getWinSize());
}
}  // namespace

Ptr<Scene> Scene::create() {
    return make<Scene>();
}
Scene::Scene() {
    setupFullScreen(*this);
}

Ptr<Layer> Layer::create() {
    return make<Layer>();
}
Layer::Layer() {
    setupFullScreen(*this);
}

}  // namespace engine
