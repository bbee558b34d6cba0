#pragma once
// Bodies by name without walking the world's body list on every look-up. A name's answer is the first
// body so named in that list (Box2D puts new bodies first, so the newest), as a walk would give.
//
// The index is rebuilt when the world has made or destroyed a body since it was built (its list's head or
// its count moved), a hit is checked against the body's current name, and a miss is confirmed by a walk,
// so made, destroyed and renamed bodies are answered as a walk answers them. One case a walk would see and
// the index does not: a body renamed in place onto a name another body already answers to, when the
// renamed one comes first in the list and no body was made or destroyed since. Call invalidate() after
// renaming bodies that way.

#include <box2d/box2d.h>

#include <string>
#include <unordered_map>

class BodyIndex {
  public:
    // The first body in the world's list whose sprite is named `name`, `skip` (the ground) left out.
    b2Body* find(const b2World& world, const std::string& name, const b2Body* skip);
    void invalidate() { world_ = nullptr; }

  private:
    bool current(const b2World& world, const b2Body* skip) const;
    void rebuild(const b2World& world, const b2Body* skip);

    std::unordered_map<std::string, b2Body*> first_;
    const b2World* world_ = nullptr;  // not owned; what the index was built from
    const b2Body* head_ = nullptr;
    const b2Body* skip_ = nullptr;
    int count_ = -1;
};
