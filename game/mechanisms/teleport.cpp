#include "game/mechanisms/teleport.h"

#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/texture.h"
#include "game/app/game.h"
#include "game/level/level.h"

namespace {

// The sparks of a teleport, one z-order above its picture, their texture in the 16-bit format.
void addSparks(Level& level, const engine::Sprite& teleport, const char* file) {
    const engine::PixelFormat previous = engine::Texture::getDefaultPixelFormat();
    engine::Texture::setDefaultPixelFormat(engine::PixelFormat::RGBA4444);
    engine::Ptr<engine::ParticleSystem> sparks = engine::ParticleSystem::create(file);
    engine::Texture::setDefaultPixelFormat(previous);
    if (!sparks) return;
    sparks->setPositionType(engine::ParticleSystem::PositionType::Relative);
    sparks->setPosition(teleport.getPosition());
    level.addChild(sparks, teleport.getZOrder() + 1);
}

}  // namespace

void Level::createEntranceTeleport() {
    if (!startsInTeleport(number)) return;
    if (!doc.has("beginTeleport")) {
        // Without its teleport the ball simply starts where it lies.
        engine::log("level %02d: no \"beginTeleport\"; the ball starts without a teleport", number);
        return;
    }
    engine::Sprite* teleport = createSpriteWithGraphics("beginTeleport", "teleportOut", false);
    if (!teleport) return;
    addSparks(*this, *teleport, "teleportOut.plist");
    if (Game::sharedGame()->checkPoint == 0) spitPlayer(true);
}

void Level::createExitTeleport() {
    if (!doc.has("winTeleport")) {
        engine::log("level %02d: no \"winTeleport\"; this level cannot be won through a teleport", number);
        return;
    }
    winTeleport = createSpriteWithGraphicsAndBody("winTeleport", "teleportIn");
    if (!winTeleport) {
        engine::log("level %02d: \"winTeleport\" has no body; this level cannot be won through it", number);
        return;
    }
    if (const engine::Sprite* teleport = spriteOf(winTeleport))
        addSparks(*this, *teleport, "teleportIn.plist");
}
