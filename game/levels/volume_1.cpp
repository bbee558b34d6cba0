// Volume 1, the forest. Each constructor reads like the level's set-up list: atlases, the named objects in
// order, the joints, then what must follow the joints; update runs the shared loop, then the level's rules.

#include "game/levels/volume_1.h"

#include <cstdio>

#include "game/actors/player.h"
#include "game/actors/roll_box.h"
#include "game/app/game.h"
#include "game/level/generic_level.h"

namespace {

void addAtlases(std::initializer_list<const char*> names) {
    for (const char* name : names) Game::sharedGame()->addGraphics(name);
}

}  // namespace

// ---------- level 1: the bridges over the pond ----------

Level_01::Level_01(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_01a", "Level_01w"});
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createSpriteAndBody("wood1");
    createSpriteAndBody("wood2");
    box1 = createSpriteAndBody("box1");
    createWater("water1", 0);
    for (int i = 1; i <= 6; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "bridge%d", i);
        createSpriteWithGraphicsAndBody(name, "bridge1");
    }
    createJoints();
}

void Level_01::update(float dt) {
    Level::update(dt);
    // The box pushed back into the pond blocks the way up.
    if (box1)
        noWay(box1->GetPosition().x < 272.0f / PTM_RATIO &&
              box1->GetPosition().y < (designSize().height - 320) / PTM_RATIO);
}

// ---------- level 2: the first roll box ----------

Level_02::Level_02(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_02a"});
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createBody("land2a");
    box1 = createSpriteAndBody("box1");
    createSpriteAndBody("wood1");
    createSpriteAndBody("wood2");
    createJoints();
    // Made after the joints: it takes part in none.
    createRollBox("littleBox1");
}

void Level_02::update(float dt) {
    Level::update(dt);
    if (box1) noWay(box1->GetPosition().x < 592.0f / PTM_RATIO);
}

bool Level_02::mayCrush(const LiveObject& object) const {
    return &object != static_cast<const LiveObject*>(player);
}

// ---------- level 3: the ball on the hill ----------

Level_03::Level_03(int number, const std::string& file) : Level(number, file) {
    addAtlases({"Level_03a", "Level_03b", "Level_03w"});
    createSpriteAndBody("land1");
    createSpriteAndBody("wood1");
    createSpriteAndBody("wood2");
    ball1 = createSpriteAndBody("ball1");
    createRollBox("littleBox1");
    createRollBox("littleBox2");
    createWater("water1", 0);
    createJoints();
}

bool Level_03::crushesAnyway(const LiveObject& object) const {
    const auto* box = dynamic_cast<const RollBox*>(&object);
    return box && box->sprite && box->sprite->getPositionX() < -904 && box->isPushed();
}

void Level_03::update(float dt) {
    Level::update(dt);
    if (engine::Sprite* s = ball1 ? spriteOf(ball1) : nullptr) noWay(s->getPositionX() < -1424);
}

// ---------- level 10 ----------

Level_10::Level_10(int number, const std::string& file) : Level(number, file) {
    buildNamedElementsGenerically(*this);
}

bool Level_10::boxMayBePushed(const LiveObject& box) const {
    return !box.sprite || box.sprite->getPositionX() <= 960;
}

void Level_10::ballJumped(engine::Vec2 at) {
    if (player && at.x > -2144 && at.x < -1200) ++player->zoneJumps;
}

// ---------- level 11 ----------

Level_11::Level_11(int number, const std::string& file) : Level(number, file) {
    buildNamedElementsGenerically(*this);
}

int Level_11::longSpritePieces(const std::string& name, int pieces) const {
    return name == "land1" ? 2 : pieces;
}

float Level_11::longPieceX(const std::string&, int i, float x) const {
    return i == 2 ? x - 1024 : x;
}
