/*
 * Cuts a sprite frame's picture into a three by three grid and stretches it over the node's
 * content size. The factories store the cap insets and then the frame; storing a frame resets the
 * content size to the picture's own, so a different box size has to be set after it. Drawing turns
 * the insets into border widths, lays matching grid lines over picture and box, and sends the
 * cells that have an area to the renderer as one batch.
 */
#include "engine/scale9_sprite.h"

#include <algorithm>

#include "engine/frame_cache.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"

namespace engine {

Scale9Sprite::Scale9Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Ptr<Scale9Sprite> Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    auto s = make<Scale9Sprite>();
    s->setCapInsets(capInsets);
    s->setSpriteFrame(frame);
    return s;
}

Ptr<Scale9Sprite> Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return createWithSpriteFrame(FrameCache::instance().getSpriteFrameByName(name), capInsets);
}

Ptr<Scale9Sprite> Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
    Ptr<Texture> tex = TextureCache::instance().addImage(file);
    Ptr<SpriteFrame> frame = tex ? SpriteFrame::createWithTexture(tex) : nullptr;
    return createWithSpriteFrame(frame.get(), capInsets);
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    frame_ = frame;
    setContentSize(getOriginalSize());
}

Size Scale9Sprite::getOriginalSize() const {
    return frame_ ? frame_->getRect().size : Size();
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!hasContent()) return;
    Texture* tex = frame_->getTexture();
    float tw = float(tex->getPixelsWide()), th = float(tex->getPixelsHigh());
    if (tw <= 0 || th <= 0) return;
    const Rect& px = frame_->getRectInPixels();
    float scale = frame_->getContentScale();  // pixels per point
    Size pic = getOriginalSize();
    const Size& box = getContentSize();
    if (pic.width <= 0 || pic.height <= 0 || box.width <= 0 || box.height <= 0) return;

    Rect c = capInsets_;
    // A picture 30 points wide without insets gets a centre from 10 to 20, which leaves 10 points
    // of border on both sides.
    if (c.size.width <= 0 || c.size.height <= 0)
        c = Rect(pic.width / 3, pic.height / 3, pic.width / 3, pic.height / 3);
    // Insets in points: left, right, top, bottom borders of the picture.
    float l = std::clamp(c.minX(), 0.0f, pic.width),
          r = std::clamp(pic.width - c.maxX(), 0.0f, pic.width - l);
    // The bottom border may take no more than the top one leaves: in a picture 30 high, insets
    // from 10 with height 12 give t = 10 and b = 8.
    float t = std::clamp(c.minY(), 0.0f, pic.height),
          b = std::clamp(pic.height - c.maxY(), 0.0f, pic.height - t);
    // A box smaller than the borders squeezes them.
    float sx = l + r > box.width ? box.width / (l + r) : 1.0f;
    // Borders of 20 and 20 in a box 30 high give 30 / 40 = 0.75, so both shrink to 15 and the
    // middle row has no height left.
    float sy = t + b > box.height ? box.height / (t + b) : 1.0f;

    const float picX[4] = {0, l, pic.width - r, pic.width};
    // The bottom border comes first, because y grows upwards here while the insets are measured
    // from the top.
    const float picY[4] = {0, b, pic.height - t, pic.height};  // from the bottom
    const float boxX[4] = {0, l * sx, box.width - r * sx, box.width};
    const float boxY[4] = {0, b * sy, box.height - t * sy, box.height};

    // Texture coordinates of a picture point (points, y from the bottom).
    auto uv = [&](float x, float y, float& u, float& v) {
        float pxX = x * scale, pxY = y * scale;
        if (frame_->isRotated()) {
            // Stored a quarter turn clockwise: the picture's bottom edge runs down the region's left.
            u = (px.origin.x + pxY) / tw;
            v = (px.origin.y + pxX) / th;
        } else {
            u = (px.origin.x + pxX) / tw;
            v = (px.origin.y + px.size.height - pxY) / th;
        }
    };

    Color4B col = premultiply(getDisplayedColor(), getDisplayedOpacity());
    Quad quads[9];
    size_t n = 0;
    for (int row = 0; row < 3; ++row) {
        for (int colIdx = 0; colIdx < 3; ++colIdx) {
            float x0 = boxX[colIdx], x1 = boxX[colIdx + 1], y0 = boxY[row], y1 = boxY[row + 1];
            // Drops cells without area, such as the column of a zero border or a squeezed-out
            // centre.
            if (x1 - x0 <= 0 || y1 - y0 <= 0) continue;
            Quad& q = quads[n++];
            auto corner = [&](V2F_C4B_T2F& v, float bx, float by, float pxp, float pyp) {
                v.pos = transform.apply(Vec2(bx, by));
                v.color = col;
                uv(pxp, pyp, v.u, v.v);
            };
            corner(q.tl, x0, y1, picX[colIdx], picY[row + 1]);
            corner(q.bl, x0, y0, picX[colIdx], picY[row]);
            corner(q.tr, x1, y1, picX[colIdx + 1], picY[row + 1]);
            corner(q.br, x1, y0, picX[colIdx + 1], picY[row]);
        }
    }
    if (n) renderer.drawQuads(tex, quads, n, blend_);
}

}  // namespace engine
