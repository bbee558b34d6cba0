#pragma once
// A parent for many sprites of one texture: they go out in one draw call. Children with another texture
// are drawn anyway (logged once), just not in the same call.

#include <string>

#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/texture.h"

namespace engine {

class SpriteBatchNode : public Node {
  public:
    static constexpr unsigned kDefaultCapacity = 29;
    // A missing texture is logged by the cache; the batch node still takes children.
    static Ptr<SpriteBatchNode> create(const std::string& file, unsigned capacity = kDefaultCapacity);
    static Ptr<SpriteBatchNode> createWithTexture(Ptr<Texture> texture, unsigned capacity = kDefaultCapacity);

    Texture* getTexture() const { return texture_.get(); }
    void setTexture(Ptr<Texture> t) { texture_ = std::move(t); }
    BlendFunc getBlendFunc() const { return blend_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }
    unsigned getCapacity() const { return capacity_; }

    void addChild(Ptr<Node> child, int zOrder = 0, int tag = kInvalidTag) override;
    using Node::addChild;

  private:
    Ptr<Texture> texture_;
    BlendFunc blend_;
    unsigned capacity_ = kDefaultCapacity;
    bool warned_ = false;
};

}  // namespace engine
