// Volume 3, the factory.

#include "game/levels/volume_3.h"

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

// ---------- level 45 ----------

Level_45::Level_45(int number, const std::string& file) : Level(number, file) {
    buildNamedElementsGenerically(*this);
}
