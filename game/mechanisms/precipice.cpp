#include "game/mechanisms/precipice.h"

#include <string>

#include "engine/log.h"
#include "game/actors/live_object.h"
#include "game/level/level.h"
#include "physics/body_record.h"

void Level::createPrecipices() {
    // In order, up to the first number the file lacks.
    for (int n = 1; n <= Precipice::kMaxCount; ++n) {
        if (!doc.has("precipice" + std::to_string(n))) break;
        new Precipice(this, n);  // kept by the level
    }
}

Precipice::Precipice(Level* lvl, int n) : GameObject(lvl) {
    if (!level) return;
    const std::string name = "precipice" + std::to_string(n);
    b2Body* b = level->createBody(name);
    if (!b) {
        engine::log("level %02d: \"%s\" has no body; no pit there", level->number, name.c_str());
        return;
    }
    setBody(b);
}

void Precipice::update(float) {
    if (!body) return;
    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
        if (!ce->contact->IsTouching()) continue;
        const engine::Node* s = physics::spriteOf(ce->other);
        if (auto* live = s ? dynamic_cast<LiveObject*>(s->getUserObject()) : nullptr) live->Fall();
    }
}
