#include "game/level/contact_listener.h"

#include <cmath>

#include "engine/log.h"
#include "game/actors/live_object.h"
#include "game/actors/player.h"
#include "game/level/level.h"
#include "physics/body_record.h"

namespace {

bool oneSideOf(const b2Body* b) {
    const physics::BodyRecord* r = physics::record(b);
    return r && r->oneSide;
}
float surfaceSpeedOf(const b2Body* b) {
    const physics::BodyRecord* r = physics::record(b);
    return r ? r->surfaceSpeed : 0;
}

}  // namespace

void ContactListener::PreSolve(b2Contact* contact, const b2Manifold*) {
    const b2Body* a = contact->GetFixtureA()->GetBody();
    const b2Body* b = contact->GetFixtureB()->GetBody();

    // Belts: B wins when both move. The same sign serves either order: Box2D's tangent turns with the
    // normal (A to B) and so does the relative velocity, so a belt made before or after what lies on it
    // carries it the same way. (Negating B's speed would send it backwards whenever the belt came second.)
    if (const float s = surfaceSpeedOf(a); s != 0) contact->SetTangentSpeed(s);
    if (const float s = surfaceSpeedOf(b); s != 0) contact->SetTangentSpeed(s);

    const bool oneA = oneSideOf(a), oneB = oneSideOf(b);
    if (!oneA && !oneB) return;
    const b2Body* platform = oneB ? b : a;
    const b2Body* other = oneB ? a : b;
    // Box2D enables every contact again at the start of each step: the decision holds for this step only.
    contact->SetEnabled(oneSidedContactEnabled(platform, other));
}

bool ContactListener::oneSidedContactEnabled(const b2Body* platform, const b2Body* other) const {
    const engine::Node* sprite = physics::spriteOf(other);
    if (!sprite) return false;
    const float oy = other->GetPosition().y, py = platform->GetPosition().y;
    engine::RefCounted* object = sprite->getUserObject();
    if (!object) return oy > py;
    if (level_ && level_->player && object == static_cast<engine::RefCounted*>(level_->player)) {
        return oy - 0.6f > py && other->GetLinearVelocity().y < 0.1f && !level_->ballDropsThrough(other);
    }
    if (auto* go = dynamic_cast<GameObject*>(object); go && go->isRollBoxKind()) return oy - 0.5f > py;
    return oy > py;
}

// ---------- the level's physics services ----------

void Level::SetCollide(b2Body* body, int group) {
    if (!body) return;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        b2Filter filter = f->GetFilterData();
        filter.groupIndex = static_cast<int16>(group);
        f->SetFilterData(filter);  // refilters
    }
}

void Level::ResetCollide(b2Body* body) {
    if (!body) return;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        b2Filter filter;
        filter.categoryBits = 1;
        filter.maskBits = 0xFFFF;
        filter.groupIndex = 0;
        f->SetFilterData(filter);
    }
}

b2Body* Level::GetBodyAtPoint(const b2Vec2& point) {
    if (!world) return nullptr;
    struct Query : b2QueryCallback {
        b2Vec2 p;
        b2Body* found = nullptr;
        bool ReportFixture(b2Fixture* f) override {
            const physics::BodyRecord* r = physics::record(f->GetBody());
            if (!r || !r->isStep) return true;
            if (f->TestPoint(p)) {
                found = f->GetBody();
                return false;
            }
            return true;
        }
    } query;
    query.p = point;
    b2AABB box;
    box.lowerBound = point - b2Vec2(0.001f, 0.001f);
    box.upperBound = point + b2Vec2(0.001f, 0.001f);
    world->get().QueryAABB(&query, box);
    return query.found;
}

void Level::CleanBullets() {
    if (!world) return;
    for (b2Body* b = world->get().GetBodyList(); b;) {
        b2Body* next = b->GetNext();
        physics::BodyRecord* r = physics::record(b);
        if (r && r->isBullet) {
            if (r->sprite && r->sprite->getParent() == this) removeChild(r->sprite.get(), true);
            destroyBody(b);
        }
        b = next;
    }
}

void Level::installContactListener() {
    if (!world) return;
    contactListener_ = std::make_shared<ContactListener>(this);
    world->setContactListener(contactListener_.get());
}
