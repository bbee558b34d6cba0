#pragma once
// Scene: the root of what the stage shows. Layer: a full-screen grouping node. Both put their origin at
// their position whatever the anchor, and start with the stage's win size as content size.

#include "engine/node.h"

namespace engine {

class Scene : public Node {
  public:
    static Ptr<Scene> create();
    Scene();
};

class Layer : public Node {
  public:
    static Ptr<Layer> create();
    Layer();
};

}  // namespace engine
