#include "game/actors/enemy.h"

#include <cmath>

#include "engine/actions.h"
#include "engine/stage.h"
#include "game/actors/player.h"
#include "game/app/game.h"
#include "physics/body_record.h"
#include "physics/shapes.h"

namespace {

// The ball counts as coming from above when its centre is this far above the box's.
constexpr float kStompHeight = 2.0f / 3.0f;
// A squashed box gives its achievement 2 only this far below the top of the screen.
constexpr float kAch2TopMargin = 80;
// A killed box stays in sight this long (its squash takes the first half second), then fades.
constexpr float kDeadShownFor = 1.0f;
constexpr float kDeadFadeTime = 0.5f;
// A box placed by a point alone: a square as big as the box in its picture, points.
constexpr float kFallbackSide = 52;

}  // namespace

const char* const Enemy::kLookFrames =
    "39-45, 44, 45, 44, 45, 44, 45, 44, 45, 44, 45, 44, 45, 44, 45, 44, 45, 44, 45, 42-39, 8=1, "
    "77-82, 83, 82,  83, 82, 83, 82, 83, 82, 83, 82, 83, 82, 83, 82, 83, 82, 82-77";
const char* const Enemy::kAngerFrames =
    "5-9, 10, 9, 10, 9, 10, 9-6, 5-9, 10, 9, 10, 9, 10, 9, 28-30, 29, 30, 29, 30, 29, 30, 29";

Enemy::Enemy(Level* lvl, const char* boxName) : LiveObject(lvl), name(boxName ? boxName : "") {
    groundFriction = 0.5f;
    if (!level) return;
    const LevelFile& doc = level->doc;
    x1 = doc.number(name, "x1") * kFileUnit;
    x2 = doc.number(name, "x2") * kFileUnit;
    const float phase = doc.number(name, "phase");
    direction = std::isfinite(phase) && std::fabs(phase) < 1e6f ? int(phase) : 0;
    achievement = LevelFile::readInt(doc.element(name).attribute("ach"));
    if (level->isBoss) {
        const float k = level->designSize().width / 1024;
        x1 *= k;
        x2 *= k;
    }
    if (!std::isfinite(x1)) x1 = 0;
    if (!std::isfinite(x2)) x2 = 0;
}

Enemy::~Enemy() = default;

void Enemy::createAnimation() {}

void Enemy::createCharacter(const char* boxName) {
    createAnimation();
    makeSpriteAndBody(boxName, defaultFrame.c_str());
}

void Enemy::makeSpriteAndBody(const char* boxName, const char* frame) {
    if (!level) return;
    b2Body* b = level->createSpriteWithGraphicsAndBody(boxName, frame);
    if (!b) {
        // No body: no box. Its picture would stand there untouchable.
        if (engine::Sprite* s = level->getSprite(boxName)) s->setVisible(false);
        return;
    }
    const pugi::xml_node e = level->doc.element(boxName);
    if (!e.attribute("geom") && !e.attribute("type") && !e.first_child() && !level->world->isLocked()) {
        // Placed by a point alone (read as a static dot): made a box to play with.
        engine::log("level %02d: enemy \"%s\" has no shape; it gets a square of %.0f points", level->number,
                    boxName, kFallbackSide);
        while (b2Fixture* f = b->GetFixtureList())
            level->world->destroyFixture(f);
        b2PolygonShape square;
        const float h = kFallbackSide / 2 / PTM_RATIO;
        if (physics::makeBox(h, h, b2Vec2(0, 0), 0, square)) {
            b2FixtureDef def;
            def.shape = &square;
            def.density = 1;
            def.friction = groundFriction;
            level->world->createFixture(b, def);
        }
        if (b->GetType() == b2_staticBody) b->SetType(b2_dynamicBody);
    }
    setBody(b);
    b->SetSleepingAllowed(false);
    b->SetAwake(true);
}

void Enemy::playSound(const char* sound) {
    Game::sharedGame()->playEffect(sound);
}

void Enemy::layDown() {
    if (!sprite) return;
    // A square looks the same turned by a quarter: the turn nearest upright squashes it towards the ground.
    const float r = sprite->getRotation();
    sprite->setRotation(r - 90 * std::round(r / 90));
    sprite->runAction(engine::Sequence::create(engine::DelayTime::create(kDeadShownFor),
                                               engine::FadeOut::create(kDeadFadeTime),
                                               engine::Hide::create()));
}

void Enemy::runAnimation(const char* animation) {
    if (level && sprite) level->runAnimation(sprite, animation);
}

bool Enemy::ballAlive() const {
    return level && level->player && level->player->alive;
}

bool Enemy::isBossSprite() const {
    return sprite && sprite->getUserData() == "bossBox";
}

bool Enemy::Fight() {
    const b2Body* ball = level ? level->playerBody() : nullptr;
    if (!ball || !body) return true;
    // Above as gravity sees it: with gravity pointing up the ball comes down on a box from below.
    return gravitySign() * (ball->GetPosition().y - body->GetPosition().y) < kStompHeight;
}

void Enemy::goLeft() {
    if (!alive) return;
    if (direction == 1 && body) body->SetLinearVelocity(b2Vec2(0, 0));
    direction = -1;
}

void Enemy::goRight() {
    if (!alive) return;
    if (direction == -1 && body) body->SetLinearVelocity(b2Vec2(0, 0));
    direction = 1;
}

void Enemy::changeDirection() {
    if (!alive || (x1 == 0 && x2 == 0)) return;
    if (body) body->SetLinearVelocity(b2Vec2(0, 0));
    direction = -direction;
}

bool Enemy::isPushed() const {
    if (!body || !level) return false;
    const b2Body* ball = level->playerBody();
    if (!ball || !level->boxMayBePushed(*this)) return false;
    const b2Body* self = body;
    for (const b2ContactEdge* ce = self->GetContactList(); ce; ce = ce->next) {
        const b2Body* other = ce->other;
        if (other == ball || other->GetType() != b2_dynamicBody) continue;
        for (const b2ContactEdge* oe = other->GetContactList(); oe; oe = oe->next)
            if (oe->other == ball) return true;
    }
    return false;
}

void Enemy::update(float dt) {
    LiveObject::update(dt);
    if (!alive || !body || !controlsEnabled) return;

    // A box on a belt that runs its own way lets the belt carry it.
    leftInput = direction == -1 && groundSpeed >= 0;
    rightInput = direction == 1 && groundSpeed <= 0;
    if (onGround != 1 || isBossSprite()) return;

    const float x = sprite ? sprite->getPositionX() : 0;
    if (!isPushed() && ((direction == -1 && x < x1) || (direction == 1 && x > x2))) {
        changeDirection();
    } else if (!touchPlayer() && ((direction == -1 && (wallLeft || steepLeft)) ||
                                  (direction == 1 && (wallRight || steepRight)))) {
        changeDirection();
    }
    if (level && level->isBoss && direction == 0 && level->player && level->player->sprite)
        direction = x > level->player->sprite->getPositionX() ? 1 : -1;
    if (lookTimer > 0) lookTimer -= dt;
}

void Enemy::Die() {
    if (!alive) return;
    Game* game = Game::sharedGame();
    if (level) level->earnScore(score, 0, level->overCheckPoint(name));
    ++game->totalEnemies;
    // Enemies defeated over all play: steps of three achievements.
    if (game->totalEnemies % 10 == 0) game->giveAchievement(50, false);
    if (game->totalEnemies % 20 == 0) game->giveAchievement(51, false);
    if (game->totalEnemies % 30 == 0) game->giveAchievement(52, false);
    if (level) ++level->segmentKills;
    LiveObject::Die();
}

void Enemy::Kill() {
    if (!alive) return;
    Game* game = Game::sharedGame();
    if (level && level->player && level->player->alive && !level->player->teleported && level->player->sprite)
        level->runAnimation(level->player->sprite, "pl_smile");
    if (achievement == 34) game->giveAchievement(34, false);
    // Taken: a restart from a later checkpoint does not bring it back.
    game->takeObj(name);
    LiveObject::Kill();
}

void Enemy::Crush() {
    if (!alive) return;
    if (achievement == 3 || achievement == 7) Game::sharedGame()->giveAchievement(achievement, false);
    if (achievement == 2 && sprite && level &&
        sprite->getPositionY() < level->designSize().height - kAch2TopMargin)
        Game::sharedGame()->giveAchievement(2, false);
    Kill();
}

void Enemy::Fall() {
    if (!alive) return;
    playSound("box_fall");
    if (achievement == 4) Game::sharedGame()->giveAchievement(4, false);
    LiveObject::Fall();
}

void Enemy::Drawn() {
    if (!alive) return;
    playSound("box_drown");
    LiveObject::Drawn();
}

void Enemy::Kick() {
    if (ballAlive() && level->player->sprite && sprite)
        direction = level->player->sprite->getPositionX() > sprite->getPositionX() ? -1 : 1;
    LiveObject::Kick();
}
