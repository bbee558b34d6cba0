#pragma once
// The level's one contact listener. Before each contact is solved it gives contacts with a conveyor's
// surface their belt speed and lets one-sided platforms be passed from below. It runs inside the world's
// step: it only enables or disables contacts and sets their tangent speed, never changes the world.

#include <box2d/box2d.h>

class Level;

class ContactListener : public b2ContactListener {
  public:
    explicit ContactListener(Level* level) : level_(level) {}

    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

    // Whether a one-sided platform P lets the contact with body O take part in this step.
    bool oneSidedContactEnabled(const b2Body* platform, const b2Body* other) const;

  private:
    Level* level_;  // not owned
};
