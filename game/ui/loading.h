#pragma once
// The first scene: a full-screen picture and the word for "loading" while the app finishes starting.
// 0.1 s after it is built it runs the app's start routine, which replaces it by the main menu.

#include "engine/scene.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class Loading : public engine::Layer {
  public:
    static engine::Ptr<engine::Scene> scene();
    static engine::Ptr<Loading> create();

    engine::Sprite* picture = nullptr;  // not owned: children
    engine::Label* label = nullptr;

  private:
    void build();
};
