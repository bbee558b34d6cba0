/*
 * Gives the menu scenes a sprite lookup with a fallback, a shrink-to-width helper and the window
 * size.
 */
#include "game/ui/menu_util.h"

#include <cmath>

#include "engine/stage.h"

namespace menu_util {

engine::Ptr<engine::Sprite> sprite(const std::string& frame) {
    engine::Ptr<engine::Sprite> s = engine::Sprite::createWithSpriteFrameName(frame);
    return s ? s : engine::Sprite::create();
}

void fitWidth(engine::Node* node, float maxWidth) {
    if (!node || maxWidth <= 0) return;
    // The absolute value lets a mirrored node be measured: content 400 wide at scale -1 with
    // maxWidth 200 ends at scale -0.5.
    const float w = node->getContentSize().width * std::fabs(node->getScaleX());
    if (w <= maxWidth) return;
    const float k = maxWidth / w;
    node->setScale(node->getScaleX() * k, node->getScaleY() * k);
}

float winWidth() {
    return engine::Stage::instance().getWinSize().width;
}
float winHeight() {
    return engine::Stage::instance().getWinSize().height;
}

}  // namespace menu_util
