/*
 * Links a physics body, its sprite and the object itself, and answers view and contact questions
 * from them. The constructor registers the object with its level. setBody then follows the body's
 * record to a sprite and makes this object the sprite's user object. The view tests use that
 * sprite's position shifted by the level's, while touchPlayer walks the body's contact list.
 */
#include "game/actors/game_object.h"

#include "engine/stage.h"
#include "game/actors/player.h"
#include "game/level/level.h"
#include "physics/body_record.h"

namespace {
constexpr float kViewMargin = 32;
}

GameObject::GameObject(Level* lvl) : level(lvl) {
    if (level) level->keepObject(this);
}

GameObject::~GameObject() = default;

// Null drops the body but leaves the previous sprite set. A body without a record is kept, again
// with the sprite unchanged.
void GameObject::setBody(b2Body* b) {
    body = b;
    if (!b) return;
    physics::BodyRecord* r = physics::record(b);
    if (!r) return;
    if (!r->sprite) r->sprite = engine::Sprite::create();
    sprite = dynamic_cast<engine::Sprite*>(r->sprite.get());
    if (!sprite) {
        // A plain node carries the name; keep it and give the object a sprite of its own beside it.
        engine::Ptr<engine::Sprite> s = engine::Sprite::create();
        s->setUserData(r->sprite->getUserData());
        r->sprite = s;
        sprite = s.get();
    }
    sprite->setUserObject(this);
}

void GameObject::update(float) {}

engine::Vec2 GameObject::screenPosition() const {
    engine::Vec2 p = sprite ? sprite->getPosition() : engine::Vec2();
    if (level) p = p + level->getPosition();
    return p;
}

// The bounds are exclusive: in a window 1024 wide, x must lie between 32 and 992.
bool GameObject::inView() {
    const engine::Size win = engine::Stage::instance().getWinSize();
    const engine::Vec2 p = screenPosition();
    return p.x > kViewMargin && p.x < win.width - kViewMargin && p.y > kViewMargin &&
           p.y < win.height - kViewMargin;
}

bool GameObject::inViewX() {
    const engine::Size win = engine::Stage::instance().getWinSize();
    const engine::Vec2 p = screenPosition();
    return p.x > kViewMargin && p.x < win.width - kViewMargin;
}

bool GameObject::touchPlayer() {
    if (!body || !level || !level->player || !level->player->body) return false;
    const b2Body* ball = level->player->body;
    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next)
        if (ce->other == ball && ce->contact->IsTouching() && ce->contact->IsEnabled()) return true;
    return false;
}
