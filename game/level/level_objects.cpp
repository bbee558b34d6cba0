// What the level does with its game objects: the ball it makes, the stars of its file, the object behind a
// body. Kept apart so that the level's construction and look-ups need no actor's header.

#include <string>
#include <vector>

#include "game/actors/game_object.h"
#include "game/actors/live_object.h"
#include "game/actors/player.h"
#include "game/level/level.h"
#include "game/mechanisms/star.h"
#include "physics/body_record.h"

void Level::createPlayer() {
    // The ball keeps itself among the level's objects.
    player = new Player(this);
}

void Level::createStars() {
    // Every star of the file counts, taken before the checkpoint restarted from or not.
    const std::vector<std::string> stars = doc.starNames();
    for (size_t i = 0; i < stars.size(); ++i) {
        maxScore += 100;
        if (shouldCreate(stars[i])) new Star(this, int(i) + 1);  // kept by the level
    }
}

GameObject* Level::getBodyObject(b2Body* body) const {
    const engine::Node* s = physics::spriteOf(body);
    return s ? dynamic_cast<GameObject*>(s->getUserObject()) : nullptr;
}

void Level::handJointToObject(b2Joint* joint, int n) {
    // The object on body A's sprite, or on body B's when A has none.
    GameObject* object = getBodyObject(joint->GetBodyA());
    if (!object) object = getBodyObject(joint->GetBodyB());
    if (!object) return;
    switch (object->jointHandOff(vol)) {
        case GameObject::JointHandOff::None:
            return;
        case GameObject::JointHandOff::ThisJoint:
            object->takeJoint(joint);
            return;
        case GameObject::JointHandOff::PreviousJoint:
            // A blade's slide is listed just before its other joint.
            if (b2Joint* previous = getJoint(n - 1)) object->takeJoint(previous);
            return;
    }
}

void Level::restoreObjectFrame(engine::Sprite* sprite) {
    if (auto* live = dynamic_cast<LiveObject*>(sprite->getUserObject())) live->restoreDefaultFrame();
}

void Level::ballUnfrozen() {
    if (player && player->sprite) runAnimation(player->sprite, "pl_smile");
}
