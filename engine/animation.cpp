/*
 * Builds frame lists with a running total of delay units, keeps named ones in one shared map, and
 * plays them on a sprite by turning the action's progress into a frame index. An Animate takes its
 * length and the start fraction of each frame from the Animation once, in its constructor, so
 * frames and delays must be complete before the action is made. After that, startWithTarget has to
 * run before update, which does nothing without a sprite, and stop lets go of the sprite again.
 */
#include "engine/animation.h"

#include <cmath>
#include <memory>

#include "engine/frame_cache.h"
#include "engine/log.h"
#include "engine/sprite.h"

namespace engine {

Ptr<Animation> Animation::create() {
    return make<Animation>();
}

Ptr<Animation> Animation::createWithSpriteFrames(const std::vector<Ptr<SpriteFrame>>& frames,
                                                 float delayPerUnit, unsigned loops) {
    Ptr<Animation> a = create();
    for (const auto& f : frames)
        a->addSpriteFrame(f.get());
    a->setDelayPerUnit(delayPerUnit);
    a->setLoops(loops);
    return a;
}

void Animation::addSpriteFrame(SpriteFrame* frame, float delayUnits) {
    if (!frame) return;
    // Written as a negated test so that NaN also becomes 0; it would otherwise spread through
    // totalUnits_ into the duration and the split times.
    if (!(delayUnits > 0)) delayUnits = 0;
    frames_.push_back(make<AnimationFrame>(Ptr<SpriteFrame>(frame), delayUnits));
    totalUnits_ += delayUnits;
}

void Animation::addSpriteFrameWithName(const std::string& name) {
    addSpriteFrame(FrameCache::instance().getSpriteFrameByName(name));
}

namespace {
std::unique_ptr<AnimationCache> gAnimations;
}

AnimationCache& AnimationCache::instance() {
    if (!gAnimations) gAnimations = std::make_unique<AnimationCache>();
    return *gAnimations;
}

// Cleared in place, so references to the instance stay valid across tests.
void AnimationCache::resetInstance() {
    if (gAnimations)
        *gAnimations = AnimationCache();
    else
        gAnimations = std::make_unique<AnimationCache>();
}

void AnimationCache::addAnimation(Ptr<Animation> animation, const std::string& name) {
    if (!animation) return;
    animations_[name] = std::move(animation);
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    if (it == animations_.end()) {
        log("AnimationCache: animation not found: \"%s\"", name.c_str());
        return nullptr;
    }
    return it->second.get();
}

void AnimationCache::removeAnimation(const std::string& name) {
    animations_.erase(name);
}

Ptr<Animate> Animate::create(Ptr<Animation> animation) {
    if (!animation) animation = Animation::create();
    return Ptr<Animate>(new Animate(std::move(animation)));
}

// The base is initialised before animation_, so the duration is read before the pointer is moved
// away. Zero loops count as one: 4 units of 0.1 s with 2 loops last 0.8 s.
Animate::Animate(Ptr<Animation> animation)
    : ActionInterval(animation->getDuration() * float(std::max(1u, animation->getLoops()))),
      animation_(std::move(animation)) {
    float total = animation_->getTotalDelayUnits();
    float acc = 0;
    for (const auto& f : animation_->getFrames()) {
        // Delays of 1, 1 and 2 units give starts 0, 0.25 and 0.5. With no units at all, every
        // start is 0 instead of a division by zero.
        splitTimes_.push_back(total > 0 ? acc / total : 0);
        acc += f->getDelayUnits();
    }
}

Ptr<Action> Animate::clone() const {
    // The copy shares the Animation but starts with its own playback state.
    return create(animation_);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    current_ = -1;
    original_ = nullptr;
    // Taken before the first update replaces the sprite's frame.
    if (sprite_ && animation_->getRestoreOriginalFrame()) original_ = sprite_->getSpriteFrame();
}

void Animate::update(float t) {
    if (!sprite_ || splitTimes_.empty()) return;
    const auto& frames = animation_->getFrames();
    int index;
    // The end is handled apart because t = 1 would wrap to 0 below and flash the first frame.
    if (t >= 1.0f) {
        index = int(frames.size()) - 1;
    } else {
        float loops = float(std::max(1u, animation_->getLoops()));
        float local = t * loops;
        // Keeps the position within the current loop: t = 0.75 over 2 loops is 1.5, so local is
        // 0.5.
        local -= std::floor(local);
        if (local < 0) local = 0;
        index = 0;
        // Since equality moves on, a frame of zero units is passed over in favour of the next one
        // with the same start.
        while (index + 1 < int(splitTimes_.size()) && splitTimes_[size_t(index) + 1] <= local)
            ++index;
    }
    // The sprite is touched only on a change; the -1 set at the start makes the first update show
    // a frame.
    if (index != current_) {
        current_ = index;
        sprite_->setSpriteFrame(frames[size_t(index)]->getSpriteFrame());
    }
}

// The restore flag is read again here, so switching it off during playback cancels the restore.
void Animate::stop() {
    if (sprite_ && original_ && animation_->getRestoreOriginalFrame())
        sprite_->setSpriteFrame(original_.get());
    sprite_ = nullptr;
    ActionInterval::stop();
}

}  // namespace engine
