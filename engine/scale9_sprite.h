#pragma once
// A nine-slice picture: the four corners keep their size, the edges stretch along one axis and the
// centre along both, so a small picture frames a box of any size (dialog boxes, buttons behind texts).

#include <string>

#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/sprite_frame.h"

namespace engine {

class Scale9Sprite : public Node {
  public:
    // capInsets: the stretching centre, in points of the picture, measured from its top-left corner.
    // An empty rectangle takes the middle third each way. A missing frame or file gives an empty node
    // that draws nothing (the frame or texture cache has logged it).
    static Ptr<Scale9Sprite> createWithSpriteFrameName(const std::string& name,
                                                       const Rect& capInsets = Rect());
    static Ptr<Scale9Sprite> createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    static Ptr<Scale9Sprite> create(const std::string& file, const Rect& capInsets = Rect());

    Scale9Sprite();

    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    void setCapInsets(const Rect& insets) { capInsets_ = insets; }
    const Rect& getCapInsets() const { return capInsets_; }
    // The box size to fill (the content size).
    void setPreferredSize(const Size& s) { setContentSize(s); }
    Size getPreferredSize() const { return getContentSize(); }
    // The picture's own size in points.
    Size getOriginalSize() const;
    bool hasContent() const { return frame_ != nullptr && frame_->getTexture() != nullptr; }

    void setBlendFunc(BlendFunc b) { blend_ = b; }
    void draw(Renderer& renderer, const AffineTransform& transform) override;

  private:
    Ptr<SpriteFrame> frame_;
    Rect capInsets_;
    BlendFunc blend_;
};

}  // namespace engine
