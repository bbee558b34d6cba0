// Volume 2, the mountains. Each constructor reads like the level's set-up list: atlases, the named objects
// in order, the joints, then what must follow the joints; update runs the shared loop, then the level's
// rules.

#include "game/levels/volume_2.h"

#include <cstdio>

#include "engine/sprite.h"
#include "engine/stage.h"
#include "game/actors/ninja_box.h"
#include "game/actors/player.h"
#include "game/actors/roll_box.h"
#include "game/app/game.h"
#include "game/level/generic_level.h"
#include "game/mechanisms/blade.h"
#include "game/mechanisms/button.h"
#include "game/mechanisms/door.h"
#include "game/mechanisms/water.h"
#include "physics/body_record.h"
#include "physics/shapes.h"

namespace {

[[maybe_unused]] void addAtlases(std::initializer_list<const char*> names) {
    for (const char* name : names)
        Game::sharedGame()->addGraphics(name);
}

[[maybe_unused]] std::string numbered(const char* format, int i) {
    char name[32];
    std::snprintf(name, sizeof name, format, i);
    return name;
}

}  // namespace

// ---------- level 16 ----------

Level_16::Level_16(int number, const std::string& file) : Level(number, file) {
    createBody("land1");
    createSpriteAndBody("wood1");
    createSpriteAndBody("wood2");
    createSpriteAndBody("wood3");
    createSpriteAndBody("stumb1");
    createSpriteAndBody("stumb2");
    createBeam("beam1");
    createRollBox("roll1");
    createJoints();
}

// ---------- level 17 ----------

// ---------- level 18 ----------

// ---------- level 19 ----------

// ---------- level 20 ----------

// ---------- level 21 ----------

// ---------- level 22 ----------

// ---------- level 23 ----------

// ---------- level 24 ----------

Level_24::Level_24(int number, const std::string& file) : Level(number, file) {
    buildNamedElementsGenerically(*this);
}

bool Level_24::mayCrush(const LiveObject&) const {
    return false;
}

// ---------- level 25 ----------

// ---------- level 26 ----------

Level_26::Level_26(int number, const std::string& file) : Level(number, file) {
    buildNamedElementsGenerically(*this);
}

// ---------- level 27 ----------

Level_27::Level_27(int number, const std::string& file) : Level(number, file) {
    buildNamedElementsGenerically(*this);
}

bool Level_27::ballDropsThrough(const b2Body* ball) const {
    return ball->GetPosition().x > 32.533333f && ball->GetPosition().x < 35.7f;
}

// ---------- level 28 ----------

Level_28::Level_28(int number, const std::string& file) : Level(number, file) {
    buildNamedElementsGenerically(*this);
}

void Level_28::adjustWideCamera(float u, float&, float& k) const {
    if (u > 0.15f && u <= 0.2f) k += (u - 0.15f) * 75 / 0.05f;
    if (u > 0.2f && u < 0.3f) k += 75;
    if (u >= 0.3f && u < 0.35f) k += (0.35f - u) * 75 / 0.05f;
}

// ---------- level 29 ----------

Level_29::Level_29(int number, const std::string& file) : Level(number, file) {
    buildNamedElementsGenerically(*this);
}

void Level_29::adjustWideCamera(float u, float& c, float&) const {
    if (u > 0.47f && u <= 0.49f) c -= 0.15f * (u - 0.47f) / 0.02f;
    if (u > 0.49f && u < 0.63f) c -= 0.15f;
    if (u >= 0.63f && u < 0.65f) c -= 0.15f * (0.65f - u) / 0.02f;
}
