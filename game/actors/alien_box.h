#pragma once
// The alien of space: a box that cannot be kicked and burns the ball that touches it. Once it has watched
// the ball for a moment it stops, charges, and fires two level rays, one each way, that burn the ball they
// reach; after its second volley it is spent and dies.

#include <array>

#include "engine/geometry.h"
#include "game/actors/taran_box.h"

class AlienBox : public TaranBox {
  public:
    AlienBox(Level* level, const char* name);
    ~AlienBox() override;

    unsigned raySound = 0;  // the charging hum, 0 when none
    bool glowing = false;   // stopped to fire
    float chargeTimer = 0;  // seconds left before the rays fire
    float watchTime = 0;    // seconds it has seen the ball without a break, up to kWatchTime
    float glowTime = 0;     // seconds the rays have been firing
    int savedDirection = 0;
    int volleys = 0;
    // Start and end of the left ray, then of the right ray (points, level coordinates).
    std::array<engine::Vec2, 4> rayPoints{};
    engine::Sprite* aura = nullptr;             // not owned: a child of the box's sprite
    std::array<engine::Sprite*, 2> splashes{};  // not owned: the level holds them

    static constexpr float kWatchTime = 0.75f;
    static constexpr float kChargeTime = 1.5f;
    static constexpr float kGlowTime = 0.2f;

    void Glow(float dt);
    void ResetGlow();
    void BurnPlayer();
    void stopSound();

    void update(float dt) override;
    void Kill() override;
    // Its own face in water, not the helmeted ram's of its base; the hum and the rays stop.
    void Drawn() override;
    void Kick() override;
    void WasKicked() override;
    void createAnimation() override;
    void createCharacter(const char* name) override;
    int winningBlowAchievement() const override { return 0; }
    // The ball never bounces off an alien, nor the alien off the ball: a touch burns.
    bool movesBallByKicks() const override { return false; }
    // Rays are drawn while they fire.
    bool raysShown() const { return alive && glowTime > 0; }

  private:
    void hideSplashes();
};
