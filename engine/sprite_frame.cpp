/*
 * Describes a region of a texture in pixels and hands out the same values in points, divided by
 * the content scale taken from Stage at creation: at scale 2, 60 pixels read as 30 points.
 */
#include "engine/sprite_frame.h"

#include "engine/stage.h"

namespace engine {

Ptr<SpriteFrame> SpriteFrame::create(Ptr<Texture> texture, const Rect& rectInPixels, bool rotated,
                                     const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    Ptr<SpriteFrame> f = make<SpriteFrame>();
    f->texture_ = std::move(texture);
    f->rectInPixels_ = rectInPixels;
    f->rotated_ = rotated;
    f->offsetInPixels_ = offsetInPixels;
    // Without a usable original size the picture counts as untrimmed.
    f->originalSizeInPixels_ = (originalSizeInPixels.width > 0 && originalSizeInPixels.height > 0)
                                   ? originalSizeInPixels
                                   : rectInPixels.size;
    // Stored per frame, so a later change of the stage's factor does not alter existing frames.
    float s = Stage::instance().getContentScaleFactor();
    f->scale_ = s > 0 ? s : 1;
    return f;
}

Ptr<SpriteFrame> SpriteFrame::createWithTexture(Ptr<Texture> texture) {
    if (!texture) return nullptr;
    Rect r(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
    return create(std::move(texture), r);
}

Rect SpriteFrame::getRect() const {
    return {rectInPixels_.origin / scale_, rectInPixels_.size * (1 / scale_)};
}
Vec2 SpriteFrame::getOffset() const {
    return offsetInPixels_ / scale_;
}
Size SpriteFrame::getOriginalSize() const {
    return originalSizeInPixels_ * (1 / scale_);
}

}  // namespace engine
