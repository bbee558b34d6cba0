// Volume 3, the factory.

#include "game/levels/volume_3.h"

#include <string>

#include "game/actors/player.h"
#include "game/actors/roll_box.h"
#include "game/app/game.h"
#include "game/level/generic_level.h"

// ---------- level 31 ----------

Level_31::Level_31(int number, const std::string& file) : Level(number, file) {
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createRollBox("roll1");
    createRollBox("roll2");
    createLaser("laser1", nullptr);
    createJoints();
}

// ---------- level 32 ----------

Level_32::Level_32(int number, const std::string& file) : Level(number, file) {
    for (int i = 1; i <= 5; ++i)
        createSpriteAndBody("land" + std::to_string(i));
    createPlank("plank1");
    createRollBox("roll1");
    createRollBox("roll2");
    createLaser("laser1", nullptr);
    createJoints();
}

// ---------- level 33 ----------

Level_33::Level_33(int number, const std::string& file) : Level(number, file) {
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createPlank("plank1");
    createPlank("plank2");
    createRollBox("roll1");
    createRollBox("roll2");
    createLaser("laser1", nullptr);
    createConveer("conv1", nullptr);
    createJoints();
}

void Level_33::update(float dt) {
    Level::update(dt);
    // Past the turret's hall.
    if (!achGranted && player && player->sprite && player->sprite->getPositionX() > 2616)
        achGranted = Game::sharedGame()->giveAchievement(27, false);
}

// ---------- level 45 ----------

Level_45::Level_45(int number, const std::string& file) : Level(number, file) {
    buildNamedElementsGenerically(*this);
}

// ---------- level 35 ----------

Level_35::Level_35(int number, const std::string& file) : Level(number, file) {
    createSpriteAndBody("land1");
    createSpriteAndBody("land2");
    createSpriteAndBody("land3");
    createConveer("conv1", nullptr);
    roll1 = createRollBox("roll1");
    roll2 = createRollBox("roll2");
    createLaser("laser1", nullptr);
    createLaser("laser2", nullptr);
    createPlank("plank1");
    createBombBox("bomb1");
    createJoints();
}

void Level_35::update(float dt) {
    Level::update(dt);
    Game* game = Game::sharedGame();
    // Both roll boxes burnt or blown up before the first checkpoint.
    if (!achGranted && game->checkPoint == 0 && roll1 && roll2 && !roll1->alive && !roll2->alive)
        achGranted = game->giveAchievement(29, false);
}
