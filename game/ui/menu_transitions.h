#pragma once
// The menus' own transition: the options and skins scenes rise from the bottom edge over the main menu.

#include "engine/transitions.h"

class TransitionSlideInB : public engine::TransitionScene {
  public:
    static engine::Ptr<TransitionSlideInB> create(float duration, engine::Ptr<engine::Scene> scene);

  protected:
    using engine::TransitionScene::TransitionScene;
    void drawScenes(engine::Renderer& renderer, const engine::AffineTransform& parentTransform,
                    float t) override;
};
