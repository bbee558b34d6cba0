// Volume 2, the mountains.

#include "game/levels/volume_2.h"

#include "game/level/generic_level.h"

Level_24::Level_24(int number, const std::string& file) : Level(number, file) {
    buildNamedElementsGenerically(*this);
}

bool Level_24::mayCrush(const LiveObject&) const {
    return false;
}

Level_26::Level_26(int number, const std::string& file) : Level(number, file) {
    buildNamedElementsGenerically(*this);
}

Level_27::Level_27(int number, const std::string& file) : Level(number, file) {
    buildNamedElementsGenerically(*this);
}

bool Level_27::ballDropsThrough(const b2Body* ball) const {
    return ball->GetPosition().x > 32.533333f && ball->GetPosition().x < 35.7f;
}

Level_28::Level_28(int number, const std::string& file) : Level(number, file) {
    buildNamedElementsGenerically(*this);
}

void Level_28::adjustWideCamera(float u, float&, float& k) const {
    if (u > 0.15f && u <= 0.2f) k += (u - 0.15f) * 75 / 0.05f;
    if (u > 0.2f && u < 0.3f) k += 75;
    if (u >= 0.3f && u < 0.35f) k += (0.35f - u) * 75 / 0.05f;
}

Level_29::Level_29(int number, const std::string& file) : Level(number, file) {
    buildNamedElementsGenerically(*this);
}

void Level_29::adjustWideCamera(float u, float& c, float&) const {
    if (u > 0.47f && u <= 0.49f) c -= 0.15f * (u - 0.47f) / 0.02f;
    if (u > 0.49f && u < 0.63f) c -= 0.15f;
    if (u >= 0.63f && u < 0.65f) c -= 0.15f * (0.65f - u) / 0.02f;
}
