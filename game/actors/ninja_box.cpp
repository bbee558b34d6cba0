#include "game/actors/ninja_box.h"

#include "game/app/game.h"

NinjaBox* Level::createNinjaBox(const std::string& name) {
    return spawnEnemy<NinjaBox>(*this, name, "NinjaBox", 400);
}

NinjaBox::NinjaBox(Level* lvl, const char* boxName) : RollBox(lvl, boxName) {
    health = 20;
    score = 400;
    maxSpeed = 1.5f;
    driveFadeSpeed = 1;
    groundForce = 7.2f;
    maxSpin = 2.8f;
    spinTorque = 16;
    jumpSpeed = 9;
    crushImpulse = 5;
    jumpCooldownTime = 2;
    jumpCooldown = 1;
}

void NinjaBox::createAnimation() {
    Game::sharedGame()->addGraphics("NinjaBox");
    if (!level) return;
    level->createAnimation("ninja_angry", "ninjaBox", kAngerFrames, true, false);
    level->createAnimation("ninja_look", "ninjaBox", kLookFrames, true, false);
    level->createAnimation("ninja_water", "ninjaBox", "106", false, false);
    level->createAnimation("ninja_pine", "ninjaBox", "123-130", true, false);
    level->createAnimation("ninja_die", "ninjaBox", "132-146", false, false);
}

void NinjaBox::createCharacter(const char* boxName) {
    createAnimation();
    defaultFrame = "ninjaBox_0001";
    makeSpriteAndBody(boxName, defaultFrame.c_str());
}

void NinjaBox::update(float dt) {
    // The mood comes first, dead or alive: it frowns while it drives and looks about otherwise.
    if (lookTimer <= 0 && level && sprite && !level->isAnimated(sprite)) {
        const bool drives = direction != 0 && direction != 2 && !(body && body->GetType() == b2_staticBody);
        if (level->runAnimation(sprite, drives ? "ninja_angry" : "ninja_look")) lookTimer = 5;
    }
    // It jumps whenever it stands and its cooldown allows.
    jumpInput = true;
    Enemy::update(dt);
}

void NinjaBox::WasKicked() {
    Game* game = Game::sharedGame();
    const int jumps = game->levelJumps + (level ? level->segmentJumps : 0);
    if (health == 20) {
        runAnimation("ninja_pine");
        playSound("ninja_punch");
        kickStamp = jumps;
    } else if (jumps == kickStamp) {
        // Two stomps with no jump in between (the bounce of a kick is not a jump).
        game->giveAchievement(19, false);
    }
    Injure(10);
}

void NinjaBox::Kill() {
    if (!alive) return;
    runAnimation("ninja_die");
    layDown();
    playSound("ninja_kill");
    Enemy::Kill();
}

void NinjaBox::Drawn() {
    if (!alive) return;
    runAnimation("ninja_water");
    Enemy::Drawn();
}
