#pragma once
// A textured quad node: a texture (or a frame of an atlas) shown at its content size, with flips,
// colour and opacity from the node, and a blend function. With no texture it draws its colour over its
// texture rectangle (a plain coloured sprite). A sprite whose picture failed to load draws nothing.

#include <string>

#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/sprite_frame.h"
#include "engine/texture.h"

namespace engine {

class Sprite : public Node {
  public:
    // An empty sprite; with setTextureRect it becomes a coloured rectangle.
    static Ptr<Sprite> create();
    // A picture file through the texture cache; an empty, invisible-content sprite when it fails.
    static Ptr<Sprite> create(const std::string& file);
    static Ptr<Sprite> create(const std::string& file, const Rect& rectInPoints);
    static Ptr<Sprite> createWithTexture(Ptr<Texture> texture);
    static Ptr<Sprite> createWithTexture(Ptr<Texture> texture, const Rect& rectInPoints,
                                         bool rotated = false);
    static Ptr<Sprite> createWithSpriteFrame(SpriteFrame* frame);
    // Null frame -> empty sprite that draws nothing (the frame cache has logged the name).
    static Ptr<Sprite> createWithSpriteFrameName(const std::string& name);

    Sprite();
    // Its actions stop while it is still a sprite: an animation that restores its first frame must not reach
    // a sprite already taken down to a plain node.
    ~Sprite() override;

    void setTexture(Ptr<Texture> texture);
    Texture* getTexture() const { return texture_.get(); }
    // Part of the texture in points (unrotated); sets the content size to the rectangle's size.
    void setTextureRect(const Rect& rectInPoints, bool rotated = false);
    void setTextureRect(const Rect& rectInPoints, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }

    void setSpriteFrame(SpriteFrame* frame);
    // Logged and ignored when the name is not in the frame cache.
    void setSpriteFrame(const std::string& name);
    // A new frame object describing what is shown now.
    Ptr<SpriteFrame> getSpriteFrame() const;
    // True when frame shows the same texture and rectangle.
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setFlippedX(bool f);
    void setFlippedY(bool f);
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    void setBlendFunc(BlendFunc b) { blend_ = b; }
    BlendFunc getBlendFunc() const { return blend_; }

    // True when the sprite has something to show (a texture, or a plain rect).
    bool hasContent() const { return !broken_; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;

    // The quad in the sprite's own space (positions in points, colours premultiplied), for tests and
    // for nodes that draw sprites' geometry themselves.
    Quad localQuad() const;

  protected:
    void updateUV();
    void setFrameGeometry(const Rect& rectInPixels, const Rect& rectInPoints, bool rotated,
                          const Vec2& offsetPoints, const Size& untrimmedPoints);

    Ptr<Texture> texture_;
    Rect rect_;        // points, unrotated
    Rect rectPixels_;  // the same in texture pixels
    bool rectRotated_ = false;
    Vec2 offset_;     // untrimmed offset, points
    Size untrimmed_;  // points
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_;
    bool broken_ = false;  // the picture it was made for did not load
    // Texture coordinates of the corners as shown (tl, bl, tr, br).
    float uv_[4][2] = {};
    Vec2 quadMin_, quadMax_;  // corners of the quad within the content, points
};

}  // namespace engine
