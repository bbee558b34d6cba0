#include "game/mechanisms/graviton.h"

#include "engine/log.h"
#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/level/level.h"
#include "game/mechanisms/button.h"

Graviton::Graviton(Level* lvl, const std::string& name) : GameObject(lvl) {
    b2Body* b = lvl->createSpriteWithGraphicsAndBody(name, "gravity_0004");
    if (!b) {
        engine::log("level %02d: graviton \"%s\" has no body; it turns nothing", lvl->number, name.c_str());
        active = false;
        return;
    }
    setBody(b);
    if (!b->GetFixtureList())
        engine::log("level %02d: graviton \"%s\" has no shape the ball could touch; it turns nothing",
                    lvl->number, name.c_str());
    lvl->createAnimation("redRun", "gravity", "3=1, 3=2, 3=3, 9=4", false, true);
    lvl->runAnimation(sprite, "redRun");
    direction = sprite && sprite->getRotation() > 90 ? -1 : 1;
    if (lvl->isBoss && sprite) sprite->setVisible(false);
}

bool Graviton::setOff() const {
    const b2Body* ball = level->playerBody();
    const bool ballAlive = level->player && level->player->alive;
    for (const b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
        if (!ce->contact->IsTouching()) continue;
        const bool isBall = ballAlive && ce->other == ball;
        if (level->isBoss ? !isBall : isBall) return true;
    }
    return false;
}

void Graviton::update(float) {
    if (!active || !body || !level || !level->world) return;
    // Gravity already points its way: nothing to do.
    if (float(direction) * level->world->get().GetGravity().y > 0) return;
    if (!setOff()) return;
    level->setGravityY(float(direction) * level->gravity);
    Game::sharedGame()->playEffect("gravity");
}

Graviton* Level::createGraviton(const std::string& name) {
    if (!mechanismElementThere(*this, "graviton", name)) return nullptr;
    return engine::make<Graviton>(this, name).get();  // kept by the level
}

void Level::setGravityY(float y) {
    if (!world) return;
    world->get().SetGravity(b2Vec2(0, y));
    // Box2D leaves sleeping bodies where they are when gravity changes.
    for (b2Body* b = world->get().GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}
