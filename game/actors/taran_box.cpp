#include "game/actors/taran_box.h"

#include <cmath>

#include "engine/actions.h"
#include "engine/animation.h"
#include "game/actors/player.h"
#include "game/app/game.h"
#include "physics/body_record.h"

namespace {

// A charge starts only at a ball this close, ahead and about level with the box (metres).
constexpr float kSightRange = 10;
constexpr float kSightHeight = 1.2f;

// Stops at the first fixture that blocks the view; the ball and sensors with a picture do not.
class SightRay : public b2RayCastCallback {
  public:
    SightRay(const b2Body* self, const b2Body* ball) : self_(self), ball_(ball) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float) override {
        const b2Body* b = fixture->GetBody();
        if (b == ball_ || b == self_) return -1;
        if (fixture->IsSensor() && physics::spriteOf(b)) return -1;
        blocked = true;
        return 0;
    }
    bool blocked = false;

  private:
    const b2Body* self_;
    const b2Body* ball_;
};

}  // namespace

TaranBox* Level::createTaranBox(const std::string& name) {
    return spawnEnemy<TaranBox>(*this, name, "TaranBox", 400);
}

TaranBox::TaranBox(Level* lvl, const char* boxName) : RollBox(lvl, boxName) {
    health = 20;
    score = 400;
    jumpSpeed = 0;
    crushImpulse = 1;
    homeX1 = x1;
    homeX2 = x2;
}

void TaranBox::createAnimation() {
    // It turns into a roll box when it loses its helmet.
    RollBox::createAnimation();
    Game::sharedGame()->addGraphics("TaranBox");
    if (!level) return;
    level->createAnimation("taran_angry", "taranBox", kAngerFrames, true, false);
    level->createAnimation("taran_water", "taranBox", "106", false, false);
    level->createAnimation("taran_die", "taranBox", "132-146", false, false);
    level->createAnimation("taran_helmet", "taranBox", "147-155", true, false);
}

void TaranBox::createCharacter(const char* boxName) {
    createAnimation();
    defaultFrame = "taranBox_0001";
    makeSpriteAndBody(boxName, defaultFrame.c_str());
}

bool TaranBox::lineOfSightToBall() const {
    const b2Body* ball = level ? level->playerBody() : nullptr;
    if (!ball || !body || !level->world) return false;
    const b2Vec2 from = body->GetPosition(), to = ball->GetPosition();
    if ((to - from).LengthSquared() < b2_epsilon) return true;
    SightRay ray(body, ball);
    level->world->get().RayCast(&ray, from, to);
    return !ray.blocked;
}

void TaranBox::lookForBall() {
    const b2Body* ball = level->playerBody();
    ownPos = body->GetPosition();
    playerPos = ball->GetPosition();
    playerDistance = (ownPos - playerPos).Length();
    seesPlayer = false;

    const bool facing = direction == 0 || (ownPos.x > playerPos.x && direction == -1) ||
                        (ownPos.x < playerPos.x && direction == 1);
    const bool blocked = !lineOfSightToBall();
    if (level->vol >= 4) {
        // Out there the kinds made from this one only want to know whether they see the ball.
        seesPlayer = !blocked && inView();
        return;
    }
    if (facing && std::fabs(playerPos.y - ownPos.y) < kSightHeight && !blocked && inView() &&
        std::fabs(ownPos.x - playerPos.x) < kSightRange) {
        seesPlayer = true;
        goTaran();
    } else if (touchPlayer() && !facing && Fight()) {
        // Struck from behind: it turns on the ball.
        goTaran();
    }
}

void TaranBox::ramDrive() {
    if (charging && direction == 0) direction = ownPos.x > playerPos.x ? -1 : 1;
    // A charging box drives against a belt; a patrolling one lets the belt carry it.
    leftInput = direction == -1 && !(groundSpeed < 0 && !charging);
    rightInput = direction == 1 && !(groundSpeed > 0 && !charging);
    if (charging) {
        maxSpeed = 11.3f;
        driveFadeSpeed = 7.2f;
        groundForce = 30.4f;
        maxSpin = 7.2f;
    } else {
        maxSpeed = 1.5f;
        driveFadeSpeed = 1;
        groundForce = 7.2f;
        maxSpin = 2.8f;
    }
    x1 = homeX1;
    x2 = homeX2;
}

void TaranBox::update(float dt) {
    Enemy::update(dt);
    if (!alive || !body) return;
    if (ballAlive() && level->playerBody()) lookForBall();
    ramDrive();
    if (groundSpeed != 0) setBeltDrive();
}

void TaranBox::goTaran() {
    if (!helmet || charging) return;
    runAnimation("taran_angry");
    charging = true;
    playSound("box_grrr");
}

void TaranBox::stopTaran() {
    if (!helmet) return;
    if (level && sprite) level->stopAnimation(sprite, "taran_angry");
    charging = false;
}

void TaranBox::becomeRoll() {
    defaultFrame = "rollBox_0001";
    restoreDefaultFrame();
}

void TaranBox::changeDirection() {
    Enemy::changeDirection();
    stopTaran();
}

void TaranBox::Kick() {
    if (helmet && ballAlive()) stopTaran();
    RollBox::Kick();
}

void TaranBox::WasKicked() {
    stopTaran();
    if (helmet) {
        helmet = false;
        // The helmet flies off; then it is a roll box to look at.
        if (level && sprite) {
            const int tag = Level::hash("taran_helmet");
            if (!sprite->getActionByTag(tag)) {
                sprite->stopAllActions();
                restoreDefaultFrame();
                if (engine::Animation* a = engine::AnimationCache::instance().getAnimation("taran_helmet")) {
                    engine::Ptr<engine::Sequence> off =
                        engine::Sequence::create(engine::Animate::create(engine::Ptr<engine::Animation>(a)),
                                                 engine::CallFunc::create([this] { becomeRoll(); }));
                    off->setTag(tag);
                    sprite->runAction(off);
                } else {
                    becomeRoll();
                }
            }
        }
        playSound("box_helmet");
    }
    Injure(10);
}

void TaranBox::Kill() {
    if (!alive) return;
    runAnimation(helmet ? "taran_die" : "roll_die");
    layDown();
    playSound("box_boom");
    Enemy::Kill();
}

void TaranBox::Drawn() {
    if (!alive) return;
    runAnimation(helmet ? "taran_water" : "roll_water");
    Enemy::Drawn();
}
