/*
 * Draws a scene change as one vertical slide: the new scene enters from below while the old one
 * leaves at the top.
 */
#include "game/ui/menu_transitions.h"

#include "engine/stage.h"

engine::Ptr<TransitionSlideInB> TransitionSlideInB::create(float duration, engine::Ptr<engine::Scene> scene) {
    return engine::Ptr<TransitionSlideInB>(new TransitionSlideInB(duration, std::move(scene)));
}

void TransitionSlideInB::drawScenes(engine::Renderer& renderer,
                                    const engine::AffineTransform& parentTransform, float t) {
    const float h = engine::Stage::instance().getWinSize().height;
    drawScene(getOutScene(), renderer, parentTransform * engine::AffineTransform::translation(0, h * t));
    // With h 768 and t 0.25 the new scene sits at -576 and the old one at 192, one height apart.
    drawScene(getInScene(), renderer,
              parentTransform * engine::AffineTransform::translation(0, -h * (1 - t)));
}
