#pragma once
// A picture inside a texture: its rectangle in pixels (rotated 90 degrees clockwise in the atlas when
// `rotated`), the trimmed offset of that rectangle's centre from the original's centre, and the
// original (untrimmed) size.

#include <string>

#include "engine/geometry.h"
#include "engine/ref.h"
#include "engine/texture.h"

namespace engine {

class SpriteFrame : public RefCounted {
  public:
    // Rectangles and sizes in pixels; points are pixels divided by the content scale factor at creation.
    static Ptr<SpriteFrame> create(Ptr<Texture> texture, const Rect& rectInPixels, bool rotated = false,
                                   const Vec2& offsetInPixels = {}, const Size& originalSizeInPixels = {});
    // A whole texture as one frame.
    static Ptr<SpriteFrame> createWithTexture(Ptr<Texture> texture);

    Texture* getTexture() const { return texture_.get(); }
    const Ptr<Texture>& getTexturePtr() const { return texture_; }
    // Unrotated extent, i.e. as the picture is shown.
    const Rect& getRectInPixels() const { return rectInPixels_; }
    Rect getRect() const;
    bool isRotated() const { return rotated_; }
    const Vec2& getOffsetInPixels() const { return offsetInPixels_; }
    Vec2 getOffset() const;
    const Size& getOriginalSizeInPixels() const { return originalSizeInPixels_; }
    Size getOriginalSize() const;
    float getContentScale() const { return scale_; }

    // The name it was loaded under in the frame cache ("" if none).
    const std::string& getName() const { return name_; }
    void setName(const std::string& n) { name_ = n; }

  private:
    Ptr<Texture> texture_;
    Rect rectInPixels_;
    bool rotated_ = false;
    Vec2 offsetInPixels_;
    Size originalSizeInPixels_;
    float scale_ = 1;
    std::string name_;
};

}  // namespace engine
