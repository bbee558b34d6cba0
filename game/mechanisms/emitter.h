#pragma once
// A gun of the caves that fires bullets on a fixed rhythm: a start delay, then up to three intervals in
// turn. A bullet flies straight along the gun's barrel and hurts the live object it strikes; the level's
// bullet pass spends it on the first solid thing it meets.

#include <string>
#include <vector>

#include "game/actors/game_object.h"

namespace physics {
class World;
}

class Emitter : public GameObject {
  public:
    Emitter(Level* level, const std::string& name);

    float timer = 0;            // seconds to the next shot
    std::vector<float> delays;  // the intervals "to_0" .. "to_2", up to the first missing or unusable one
    int next = 0;               // the interval that follows the next shot
    int shotSound = 1;          // "bullet_fire_%d", 1 to 3 in turn

    void update(float dt) override;
    void Fire();

    static constexpr float kBulletSpeed = 5;   // metres a second
    static constexpr float kBulletRadius = 8;  // points
    static constexpr float kSoundGap = 0.1f;   // seconds between two emitters' shot sounds
    static constexpr uint16 kBulletCategory = 0x0016;
    static constexpr uint16 kBulletMask = 0xFFE9;

    // A bullet's body where its picture stands, turned by `angle` (radians), flying at `velocity` (m/s) and
    // spinning at `spin` (rad/s), meeting what `mask` lets it: a small disc, marked as a bullet that hurts,
    // carrying the picture. Null (the world said why) when the body cannot be made. The caller adds the
    // picture to the level and whatever holds the bullet on its way.
    static b2Body* makeBullet(physics::World& world, const engine::Ptr<engine::Sprite>& picture, float angle,
                              b2Vec2 velocity, float spin, uint16 mask);

  private:
    std::string name_;
};
