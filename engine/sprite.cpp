#include "engine/sprite.h"

#include "engine/frame_cache.h"
#include "engine/log.h"
#include "engine/texture_cache.h"

namespace engine {

Sprite::Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Sprite::~Sprite() {
    stopAllActions();
}

Ptr<Sprite> Sprite::create() {
    return make<Sprite>();
}

Ptr<Sprite> Sprite::create(const std::string& file) {
    Ptr<Sprite> s = make<Sprite>();
    Ptr<Texture> tex = TextureCache::instance().addImage(file);
    if (!tex) {
        // Without this mark the missing texture would pass for a plain coloured sprite.
        s->broken_ = true;  // the cache has logged the file
        return s;
    }
    s->setTexture(tex);
    return s;
}

Ptr<Sprite> Sprite::create(const std::string& file, const Rect& rectInPoints) {
    Ptr<Sprite> s = create(file);
    if (s->hasContent()) s->setTextureRect(rectInPoints);
    return s;
}

Ptr<Sprite> Sprite::createWithTexture(Ptr<Texture> texture) {
    Ptr<Sprite> s = make<Sprite>();
    if (!texture) {
        s->broken_ = true;
        return s;
    }
    s->setTexture(texture);
    return s;
}

Ptr<Sprite> Sprite::createWithTexture(Ptr<Texture> texture, const Rect& rectInPoints, bool rotated) {
    Ptr<Sprite> s = createWithTexture(texture);
    if (s->hasContent()) s->setTextureRect(rectInPoints, rotated);
    return s;
}

Ptr<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    Ptr<Sprite> s = make<Sprite>();
    if (!frame) {
        s->broken_ = true;
        return s;
    }
    s->setSpriteFrame(frame);
    return s;
}

Ptr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrame(FrameCache::instance().getSpriteFrameByName(name));
}

void Sprite::setTexture(Ptr<Texture> texture) {
    bool hadTexture = bool(texture_);
    texture_ = std::move(texture);
    if (texture_) broken_ = false;
    // A first texture, or an empty rectangle, takes the whole picture, replacing even a rectangle
    // set before; a later texture keeps the current region.
    if (texture_ && (!hadTexture || rect_.size.width == 0 || rect_.size.height == 0)) {
        Size s = texture_->getContentSize();
        setTextureRect(Rect(0, 0, s.width, s.height));
    } else {
        updateUV();
    }
}

void Sprite::setTextureRect(const Rect& r, bool rotated) {
    setTextureRect(r, rotated, r.size);
}

// A texture 200 pixels wide with a content width of 100 gives scale 2, so a rectangle of 30 by 20
// points covers 60 by 40 pixels. The ratio of the widths serves both axes, and without a texture
// the scale is 1.
void Sprite::setTextureRect(const Rect& r, bool rotated, const Size& untrimmed) {
    float scale = 1;
    if (texture_ && texture_->getContentSize().width > 0)
        scale = float(texture_->getPixelsWide()) / texture_->getContentSize().width;
    Rect px(r.origin * scale, r.size * scale);
    setFrameGeometry(px, r, rotated, Vec2(), untrimmed);
}

void Sprite::setFrameGeometry(const Rect& rectInPixels, const Rect& rectInPoints, bool rotated,
                              const Vec2& offsetPoints, const Size& untrimmedPoints) {
    rectPixels_ = rectInPixels;
    rect_ = rectInPoints;
    rectRotated_ = rotated;
    offset_ = offsetPoints;
    untrimmed_ = untrimmedPoints;
    setContentSize(untrimmedPoints);
    updateUV();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    Ptr<SpriteFrame> keep(frame);
    texture_ = frame->getTexturePtr();
    broken_ = !texture_;
    setFrameGeometry(frame->getRectInPixels(), frame->getRect(), frame->isRotated(), frame->getOffset(),
                     frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* f = FrameCache::instance().getSpriteFrameByName(name);
    if (f) setSpriteFrame(f);
}

// SpriteFrame::create takes pixels, so offset and untrimmed size are scaled back by the ratio of
// the two rectangles: 60 pixels over 30 points turns an offset of 5 into 10.
Ptr<SpriteFrame> Sprite::getSpriteFrame() const {
    float s = rect_.size.width > 0 ? rectPixels_.size.width / rect_.size.width : 1;
    return SpriteFrame::create(texture_, rectPixels_, rectRotated_, offset_ * s, untrimmed_ * s);
}

// Offset, untrimmed size and flips are not compared.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame && frame->getTexture() == texture_.get() && frame->getRectInPixels() == rectPixels_ &&
           frame->isRotated() == rectRotated_;
}

void Sprite::setFlippedX(bool f) {
    if (flipX_ == f) return;
    flipX_ = f;
    updateUV();
}

void Sprite::setFlippedY(bool f) {
    if (flipY_ == f) return;
    flipY_ = f;
    updateUV();
}

void Sprite::updateUV() {
    // Where the trimmed picture sits inside the untrimmed content.
    Vec2 off(flipX_ ? -offset_.x : offset_.x, flipY_ ? -offset_.y : offset_.y);
    // The offset is measured from centre to centre. With content 100 wide, picture 60 and offset
    // 10, x0 = 10 + 20 = 30 and the right edge is 90; flipped, x0 = -10 + 20 = 10 and the right
    // edge is 70, so the margins trade places.
    float x0 = off.x + (untrimmed_.width - rect_.size.width) * 0.5f;
    float y0 = off.y + (untrimmed_.height - rect_.size.height) * 0.5f;
    quadMin_ = Vec2(x0, y0);
    quadMax_ = Vec2(x0 + rect_.size.width, y0 + rect_.size.height);

    // localQuad reads uv_ by the plain indexes 0 to 3, so this order has to match it.
    enum { TL, BL, TR, BR };
    if (!texture_) {
        for (auto& c : uv_)
            c[0] = c[1] = 0.5f;
        return;
    }
    float tw = float(texture_->getPixelsWide()), th = float(texture_->getPixelsHigh());
    const Rect& r = rectPixels_;
    // A 60 by 40 picture fills 40 across and 60 down here, so height goes with x and width with y.
    // The picture's horizontal axis runs along texture y, which is why flipX_ swaps top and
    // bottom.
    if (rectRotated_) {
        // Stored turned a quarter clockwise: the picture's left edge runs along the region's top.
        float left = r.origin.x / tw, right = (r.origin.x + r.size.height) / tw;
        float top = r.origin.y / th, bottom = (r.origin.y + r.size.width) / th;
        if (flipX_) std::swap(top, bottom);
        if (flipY_) std::swap(left, right);
        uv_[BL][0] = left, uv_[BL][1] = top;
        uv_[BR][0] = left, uv_[BR][1] = bottom;
        uv_[TL][0] = right, uv_[TL][1] = top;
        uv_[TR][0] = right, uv_[TR][1] = bottom;
    } else {
        float left = r.origin.x / tw, right = (r.origin.x + r.size.width) / tw;
        float top = r.origin.y / th, bottom = (r.origin.y + r.size.height) / th;
        if (flipX_) std::swap(left, right);
        if (flipY_) std::swap(top, bottom);
        uv_[BL][0] = left, uv_[BL][1] = bottom;
        uv_[BR][0] = right, uv_[BR][1] = bottom;
        uv_[TL][0] = left, uv_[TL][1] = top;
        uv_[TR][0] = right, uv_[TR][1] = top;
    }
}

// Colour and opacity are read on each call, so a change of either needs no updateUV.
Quad Sprite::localQuad() const {
    Color4B c = premultiply(getDisplayedColor(), getDisplayedOpacity());
    Quad q;
    q.tl = {Vec2(quadMin_.x, quadMax_.y), c, uv_[0][0], uv_[0][1]};
    q.bl = {quadMin_, c, uv_[1][0], uv_[1][1]};
    q.tr = {quadMax_, c, uv_[2][0], uv_[2][1]};
    q.br = {Vec2(quadMax_.x, quadMin_.y), c, uv_[3][0], uv_[3][1]};
    return q;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& t) {
    if (broken_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
    // The zero-alpha exit below needs premultiplied blending, where such a quad adds nothing;
    // another blend function could still change the target.
    Quad q = localQuad();
    // Invisible: save the fill (a stencil still needs it: its shape counts, not its colour).
    if (q.tl.color.a == 0 && blend_ == BlendFunc::premultiplied() && !renderer.isWritingStencil()) return;
    q.tl.pos = t.apply(q.tl.pos);
    q.bl.pos = t.apply(q.bl.pos);
    q.tr.pos = t.apply(q.tr.pos);
    q.br.pos = t.apply(q.br.pos);
    // The texture is null for a plain coloured sprite.
    renderer.drawQuad(texture_.get(), q, blend_);
}

}  // namespace engine
