/*
 * Hands the batch's blend function to a Sprite child as addChild receives it and logs the first
 * one whose texture differs; storing the children is left to Node.
 */
#include "engine/sprite_batch_node.h"

#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"

namespace engine {

Ptr<SpriteBatchNode> SpriteBatchNode::create(const std::string& file, unsigned capacity) {
    return createWithTexture(TextureCache::instance().addImage(file), capacity);
}

Ptr<SpriteBatchNode> SpriteBatchNode::createWithTexture(Ptr<Texture> texture, unsigned capacity) {
    Ptr<SpriteBatchNode> b = make<SpriteBatchNode>();
    b->texture_ = std::move(texture);
    b->capacity_ = capacity;
    return b;
}

void SpriteBatchNode::addChild(Ptr<Node> child, int zOrder, int tag) {
    if (auto* s = dynamic_cast<Sprite*>(child.get())) {
        if (texture_ && s->getTexture() && s->getTexture() != texture_.get() && !warned_) {
            warned_ = true;
            log("SpriteBatchNode: a child sprite uses another texture (\"%s\" instead of \"%s\")",
                s->getTexture()->getKey().c_str(), texture_->getKey().c_str());
        }
        // Copied once, at this moment: a later setBlendFunc on the batch does not reach children
        // already added.
        s->setBlendFunc(blend_);
    }
    Node::addChild(std::move(child), zOrder, tag);
}

}  // namespace engine
