#pragma once
// Small helpers the menu scenes share.

#include <string>

#include "engine/sprite.h"

namespace menu_util {

// A sprite of an atlas frame; an empty sprite (logged by the frame cache) when the frame is missing, so
// a scene keeps its layout with a picture left out.
engine::Ptr<engine::Sprite> sprite(const std::string& frame);

// Scales a node down (never up) so that its content, at its current scale, is at most maxWidth wide.
void fitWidth(engine::Node* node, float maxWidth);

// The design size of the screen.
float winWidth();
float winHeight();

}  // namespace menu_util
