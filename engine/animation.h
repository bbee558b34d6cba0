#pragma once
// Frame animations: a list of sprite frames, each shown for a number of delay units, played by the
// Animate action on a sprite; the shared AnimationCache keeps them by name.

#include <map>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/ref.h"
#include "engine/sprite_frame.h"

namespace engine {

class Sprite;

class AnimationFrame : public RefCounted {
  public:
    AnimationFrame(Ptr<SpriteFrame> frame, float delayUnits)
        : frame_(std::move(frame)), delayUnits_(delayUnits) {}
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    float getDelayUnits() const { return delayUnits_; }

  private:
    Ptr<SpriteFrame> frame_;
    float delayUnits_;
};

class Animation : public RefCounted {
  public:
    static Ptr<Animation> create();
    // Each frame one unit of delayPerUnit seconds; null frames are skipped.
    static Ptr<Animation> createWithSpriteFrames(const std::vector<Ptr<SpriteFrame>>& frames,
                                                 float delayPerUnit, unsigned loops = 1);

    void addSpriteFrame(SpriteFrame* frame, float delayUnits = 1);
    // From the frame cache; a missing name is logged and skipped.
    void addSpriteFrameWithName(const std::string& name);
    const std::vector<Ptr<AnimationFrame>>& getFrames() const { return frames_; }

    void setDelayPerUnit(float d) { delayPerUnit_ = d > 0 ? d : 0; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    float getTotalDelayUnits() const { return totalUnits_; }
    // One loop.
    float getDuration() const { return totalUnits_ * delayPerUnit_; }
    void setLoops(unsigned n) { loops_ = n; }
    unsigned getLoops() const { return loops_; }
    // Whether Animate puts the sprite's frame from before it started back when it stops.
    void setRestoreOriginalFrame(bool r) { restoreOriginal_ = r; }
    bool getRestoreOriginalFrame() const { return restoreOriginal_; }

  private:
    std::vector<Ptr<AnimationFrame>> frames_;
    float delayPerUnit_ = 0;
    float totalUnits_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginal_ = false;
};

class AnimationCache {
  public:
    static AnimationCache& instance();
    static void resetInstance();

    void addAnimation(Ptr<Animation> animation, const std::string& name);
    // Null (and logged) when missing.
    Animation* getAnimation(const std::string& name) const;
    bool hasAnimation(const std::string& name) const { return animations_.count(name) > 0; }
    void removeAnimation(const std::string& name);
    void removeAllAnimations() { animations_.clear(); }
    void clear() { animations_.clear(); }
    size_t size() const { return animations_.size(); }

  private:
    std::map<std::string, Ptr<Animation>> animations_;
};

// Shows an animation's frames on the target sprite over loops x duration. A target that is not a
// sprite, or an empty animation, makes it a plain wait.
class Animate : public ActionInterval {
  public:
    static Ptr<Animate> create(Ptr<Animation> animation);

    Ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Animation* getAnimation() const { return animation_.get(); }
    // Index of the frame shown last (-1 before the first).
    int getCurrentFrameIndex() const { return current_; }

  private:
    explicit Animate(Ptr<Animation> animation);

    Ptr<Animation> animation_;
    std::vector<float> splitTimes_;  // start of each frame, 0..1 within one loop
    Ptr<SpriteFrame> original_;
    Sprite* sprite_ = nullptr;  // not owned: the target
    int current_ = -1;
};

}  // namespace engine
