// Volume 5, the caves.

#include "game/levels/volume_5.h"

#include <algorithm>

#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/level/generic_level.h"

Level_62::Level_62(int number, const std::string& file) : Level(number, file) {
    buildNamedElementsGenerically(*this);
}

void Level_62::adjustCamera(float& c, float&, float px, float) const {
    if (bounds.size.width != 0) c = std::clamp((px - bounds.minX()) / bounds.size.width, 0.3f, 0.7f);
}

void Level_62::deadlyTouched(LiveObject&) {
    if (player && player->sprite && player->sprite->getPositionX() < -1120)
        Game::sharedGame()->giveAchievement(73, false);
}

Level_72::Level_72(int number, const std::string& file) : Level(number, file) {
    buildNamedElementsGenerically(*this);
}

void Level_72::adjustCamera(float&, float& d, float px, float py) const {
    const float H = designSize().height;
    const float u = bounds.size.width != 0 ? (px - bounds.minX()) / bounds.size.width : 0;
    if (u > 0.3f && py > d + 0.1f * H) d = py - 0.1f * H;
}

Level_74::Level_74(int number, const std::string& file) : Level(number, file) {
    buildNamedElementsGenerically(*this);
}

void Level_74::adjustCamera(float&, float& d, float px, float py) const {
    const float H = designSize().height;
    if (px < 2560 && py < d - 0.1f * H) d = py + 0.1f * H;
}
