#include "game/level/body_index.h"

#include "engine/node.h"
#include "physics/body_record.h"

namespace {

const std::string* nameOf(const b2Body* b) {
    const engine::Node* s = physics::spriteOf(b);
    return s ? &s->getUserData() : nullptr;
}

bool named(const b2Body* b, const std::string& name) {
    const std::string* n = nameOf(b);
    return n && *n == name;
}

b2Body* walk(const b2World& world, const std::string& name, const b2Body* skip) {
    for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext())
        if (b != skip && named(b, name)) return const_cast<b2Body*>(b);
    return nullptr;
}

}  // namespace

bool BodyIndex::current(const b2World& world, const b2Body* skip) const {
    return world_ == &world && skip_ == skip && head_ == world.GetBodyList() &&
           count_ == world.GetBodyCount();
}

void BodyIndex::rebuild(const b2World& world, const b2Body* skip) {
    first_.clear();
    for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
        const std::string* n = b == skip ? nullptr : nameOf(b);
        if (n) first_.emplace(*n, const_cast<b2Body*>(b));  // emplace keeps the earlier, first in the list
    }
    world_ = &world;
    skip_ = skip;
    head_ = world.GetBodyList();
    count_ = world.GetBodyCount();
}

b2Body* BodyIndex::find(const b2World& world, const std::string& name, const b2Body* skip) {
    if (!current(world, skip)) rebuild(world, skip);
    auto it = first_.find(name);
    if (it != first_.end() && named(it->second, name)) return it->second;
    // A miss, or a body renamed since the index was built: the walk has the last word, and when it
    // disagrees with the index the index is rebuilt on the next look-up.
    b2Body* b = walk(world, name, skip);
    if (b || it != first_.end()) invalidate();
    return b;
}
