#include "game/actors/roll_box.h"

#include "game/actors/player.h"
#include "game/app/game.h"

RollBox* Level::createRollBox(const std::string& name) {
    return spawnEnemy<RollBox>(*this, name, "RollBox", 200);
}

RollBox::RollBox(Level* lvl, const char* boxName) : Enemy(lvl, boxName) {
    health = 10;
    score = 200;
    maxSpeed = 1.95f;
    driveFadeSpeed = 1.3f;
    groundForce = 9.36f;
    maxSpin = 3.36f;
    spinTorque = 19.2f;
    jumpSpeed = 0;
    crushImpulse = 1;
    airMaxSpeed = 4;
    airForce = 21.5f;
}

void RollBox::createAnimation() {
    Game::sharedGame()->addGraphics("RollBox");
    if (!level) return;
    level->createAnimation("roll_look", "rollBox", kLookFrames, true, false);
    level->createAnimation("roll_water", "rollBox", "106", false, false);
    level->createAnimation("roll_die", "rollBox", "132-146", false, false);
}

void RollBox::createCharacter(const char* boxName) {
    createAnimation();
    defaultFrame = "rollBox_0001";
    makeSpriteAndBody(boxName, defaultFrame.c_str());
}

bool RollBox::standing() const {
    return direction == 0 || direction == 2 || (body && body->GetType() == b2_staticBody);
}

void RollBox::setStillGroundDrive() {
    maxSpeed = 1.5f;
    driveFadeSpeed = 1;
    groundForce = 7.2f;
    maxSpin = 2.8f;
    spinTorque = 16;
}

void RollBox::setBeltDrive() {
    maxSpeed = 1.95f;
    driveFadeSpeed = 1.3f;
    groundForce = 9.36f;
    maxSpin = 3.36f;
    spinTorque = 19.2f;
}

void RollBox::update(float dt) {
    Enemy::update(dt);
    if (alive && standing() && lookTimer <= 0 && level && sprite && !level->isAnimated(sprite)) {
        if (level->runAnimation(sprite, "roll_look")) lookTimer = 5;
    }
    if (groundSpeed == 0)
        setStillGroundDrive();
    else
        setBeltDrive();
}

void RollBox::Kick() {
    if (ballAlive() && body)
        body->SetLinearVelocity(b2Vec2(-4.0f * float(level->player->kickDir), body->GetLinearVelocity().y));
    Enemy::Kick();
}

void RollBox::Kill() {
    if (!alive) return;
    runAnimation("roll_die");
    layDown();
    playSound("box_boom");
    Enemy::Kill();
}

void RollBox::Drawn() {
    if (!alive) return;
    runAnimation("roll_water");
    Enemy::Drawn();
}
