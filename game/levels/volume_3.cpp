// Volume 3, the factory.

#include "game/levels/volume_3.h"

#include "game/level/generic_level.h"

Level_45::Level_45(int number, const std::string& file) : Level(number, file) {
    buildNamedElementsGenerically(*this);
}
