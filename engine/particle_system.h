#pragma once
// Particle systems as the particle editors export them: a property list with the emitter's settings
// (gravity or radius emitter, life, speed, sizes, colours, spin, blend) and either a texture file name
// or the texture itself as base64 of a gzip-compressed PNG. The random source is seeded per system with
// a fixed seed, so the same ticks always give the same particles.
//
// A file that is missing or unreadable is logged once; the system is then empty and draws nothing.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/texture.h"

namespace engine {

class PlistValue;

class ParticleSystem : public Node {
  public:
    enum class Mode { Gravity = 0, Radius = 1 };
    // Free: particles stay where they were emitted in the world. Relative: they move with the system's
    // parent, not with the system. Grouped: they move with the system.
    enum class PositionType { Free, Relative, Grouped };
    static constexpr float kDurationInfinity = -1;
    // A finish size or end radius of -1 means "same as at the start".
    static constexpr float kStartSizeEqualToEndSize = -1;
    static constexpr float kStartRadiusEqualToEndRadius = -1;
    static constexpr uint32_t kDefaultSeed = 0x7A3B5;

    // From a particle file found through Assets. Never null: an unreadable file gives an empty system.
    static Ptr<ParticleSystem> create(const std::string& plistFile);
    // An empty system to configure in code.
    static Ptr<ParticleSystem> createWithTotalParticles(int count);

    ParticleSystem();
    ~ParticleSystem() override;

    // dir: where the file's textureFileName is looked for ("" or ending in '/'); key names the texture
    // decoded from embedded data in the texture cache.
    bool initWithDictionary(const PlistValue& dict, const std::string& dir, const std::string& key);
    // False when the file could not be read (the system draws nothing).
    bool isValid() const { return valid_; }
    const std::string& getFile() const { return file_; }

    // --- running ---
    void resetSystem();
    // Stops emitting; live particles finish their lives.
    void stopSystem();
    bool isActive() const { return active_; }
    bool isFull() const { return static_cast<int>(particles_.size()) >= totalParticles_; }
    int getParticleCount() const { return static_cast<int>(particles_.size()); }
    // Removes the system from its parent once it has stopped and its last particle died.
    void setAutoRemoveOnFinish(bool on) { autoRemoveOnFinish_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    // Restarts the random sequence (resetSystem keeps the sequence going).
    void setSeed(uint32_t seed) { rng_.seed(seed); }

    // Centres of the live particles as drawn, in the system's own space (depends on the position type).
    std::vector<Vec2> getParticlePositions() const;

    void update(float dt) override;
    void onEnter() override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

    // --- settings ---
    Mode getEmitterMode() const { return mode_; }
    void setEmitterMode(Mode m) { mode_ = m; }
    PositionType getPositionType() const { return positionType_; }
    void setPositionType(PositionType t) { positionType_ = t; }
    int getTotalParticles() const { return totalParticles_; }
    void setTotalParticles(int n);
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    float getEmissionRate() const { return emissionRate_; }
    void setEmissionRate(float r) { emissionRate_ = r; }
    float getLife() const { return life_; }
    void setLife(float v) { life_ = v; }
    float getLifeVar() const { return lifeVar_; }
    void setLifeVar(float v) { lifeVar_ = v; }
    float getAngle() const { return angle_; }
    void setAngle(float v) { angle_ = v; }
    float getAngleVar() const { return angleVar_; }
    void setAngleVar(float v) { angleVar_ = v; }
    const Vec2& getSourcePosition() const { return sourcePosition_; }
    void setSourcePosition(const Vec2& p) { sourcePosition_ = p; }
    const Vec2& getPosVar() const { return posVar_; }
    void setPosVar(const Vec2& v) { posVar_ = v; }
    float getStartSize() const { return startSize_; }
    void setStartSize(float v) { startSize_ = v; }
    float getStartSizeVar() const { return startSizeVar_; }
    void setStartSizeVar(float v) { startSizeVar_ = v; }
    float getEndSize() const { return endSize_; }
    void setEndSize(float v) { endSize_ = v; }
    float getEndSizeVar() const { return endSizeVar_; }
    void setEndSizeVar(float v) { endSizeVar_ = v; }
    const Color4F& getStartColor() const { return startColor_; }
    void setStartColor(const Color4F& c) { startColor_ = c; }
    const Color4F& getStartColorVar() const { return startColorVar_; }
    void setStartColorVar(const Color4F& c) { startColorVar_ = c; }
    const Color4F& getEndColor() const { return endColor_; }
    void setEndColor(const Color4F& c) { endColor_ = c; }
    const Color4F& getEndColorVar() const { return endColorVar_; }
    void setEndColorVar(const Color4F& c) { endColorVar_ = c; }
    float getStartSpin() const { return startSpin_; }
    void setStartSpin(float v) { startSpin_ = v; }
    float getStartSpinVar() const { return startSpinVar_; }
    void setStartSpinVar(float v) { startSpinVar_ = v; }
    float getEndSpin() const { return endSpin_; }
    void setEndSpin(float v) { endSpin_ = v; }
    float getEndSpinVar() const { return endSpinVar_; }
    void setEndSpinVar(float v) { endSpinVar_ = v; }
    // Gravity mode.
    const Vec2& getGravity() const { return gravity_; }
    void setGravity(const Vec2& g) { gravity_ = g; }
    float getSpeed() const { return speed_; }
    void setSpeed(float v) { speed_ = v; }
    float getSpeedVar() const { return speedVar_; }
    void setSpeedVar(float v) { speedVar_ = v; }
    float getRadialAccel() const { return radialAccel_; }
    void setRadialAccel(float v) { radialAccel_ = v; }
    float getRadialAccelVar() const { return radialAccelVar_; }
    void setRadialAccelVar(float v) { radialAccelVar_ = v; }
    float getTangentialAccel() const { return tangentialAccel_; }
    void setTangentialAccel(float v) { tangentialAccel_ = v; }
    float getTangentialAccelVar() const { return tangentialAccelVar_; }
    void setTangentialAccelVar(float v) { tangentialAccelVar_ = v; }
    bool getRotationIsDir() const { return rotationIsDir_; }
    void setRotationIsDir(bool on) { rotationIsDir_ = on; }
    // Radius mode.
    float getStartRadius() const { return startRadius_; }
    void setStartRadius(float v) { startRadius_ = v; }
    float getStartRadiusVar() const { return startRadiusVar_; }
    void setStartRadiusVar(float v) { startRadiusVar_ = v; }
    float getEndRadius() const { return endRadius_; }
    void setEndRadius(float v) { endRadius_ = v; }
    float getEndRadiusVar() const { return endRadiusVar_; }
    void setEndRadiusVar(float v) { endRadiusVar_ = v; }
    float getRotatePerSecond() const { return rotatePerSecond_; }
    void setRotatePerSecond(float v) { rotatePerSecond_ = v; }
    float getRotatePerSecondVar() const { return rotatePerSecondVar_; }
    void setRotatePerSecondVar(float v) { rotatePerSecondVar_ = v; }

    Texture* getTexture() const { return texture_.get(); }
    void setTexture(Ptr<Texture> t) { texture_ = std::move(t); }
    // As in the file (GL factors); drawn with premultiplied-alpha textures, so a source factor of
    // SRC_ALPHA is applied as ONE.
    const BlendFunc& getBlendFunc() const { return blend_; }
    void setBlendFunc(const BlendFunc& b) { blend_ = b; }

    // Forgets the parsed files and the ones that failed (tests).
    static void clearFileCache();

  private:
    struct Particle {
        Vec2 pos;       // from the emitter's origin at emission
        Vec2 startPos;  // the emitter's place at emission (world or parent space by position type)
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        // gravity
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // radius
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };

    float random11();  // uniform in [-1, 1]
    void addParticle();
    Vec2 emitterPlace() const;
    // Maps a particle's recorded position to this node's space.
    struct Placer {
        PositionType type;
        AffineTransform worldToNode;
        Vec2 here;
        Vec2 operator()(const Particle& p) const;
    };
    Placer placer() const;

    std::vector<Particle> particles_;
    std::mt19937 rng_{kDefaultSeed};
    bool valid_ = false;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
    float elapsed_ = 0;
    float emitCounter_ = 0;
    std::string file_;

    Mode mode_ = Mode::Gravity;
    PositionType positionType_ = PositionType::Free;
    int totalParticles_ = 0;
    float duration_ = kDurationInfinity;
    float emissionRate_ = 0;
    float life_ = 0, lifeVar_ = 0;
    float angle_ = 0, angleVar_ = 0;
    Vec2 sourcePosition_, posVar_;
    float startSize_ = 0, startSizeVar_ = 0, endSize_ = 0, endSizeVar_ = 0;
    Color4F startColor_, startColorVar_{0, 0, 0, 0}, endColor_, endColorVar_{0, 0, 0, 0};
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    Vec2 gravity_;
    float speed_ = 0, speedVar_ = 0;
    float radialAccel_ = 0, radialAccelVar_ = 0, tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    bool rotationIsDir_ = false;
    float startRadius_ = 0, startRadiusVar_ = 0, endRadius_ = 0, endRadiusVar_ = 0;
    float rotatePerSecond_ = 0, rotatePerSecondVar_ = 0;
    Ptr<Texture> texture_;
    BlendFunc blend_;

    std::vector<Quad> quads_;  // scratch for drawing
};

// Inflates gzip or zlib data; false (out empty) when it is neither or is cut short.
bool inflateData(const std::string& in, std::string& out, size_t maxSize = 64u << 20);

}  // namespace engine
