#pragma once
// How much the water pictures of some levels are enlarged on screen. The asset tool draws those pictures
// smaller by the same factor, so that on screen the water covers exactly its body. Header-only: the game and
// the asset tool share it.

#include <string_view>

constexpr float waterSpriteScale(int level, std::string_view name) {
    switch (level) {
        case 6:
            return 1.05f;
        case 9:
            return 1.11865f;
        case 11:
            return 1.49f;
        case 12:
            return 1.1658f;
        case 18:
            return 1.03515f;
        case 19:
            return 1.2471f;
        case 21:
            return 1.25586f;
        case 23:
            return 1.3135f;
        case 24:
            return 1.27f;
        case 25:
            return 1.3857f;
        case 26:
            return 1.17334f;
        case 28:
            return name == "water2" ? 1.2314f : 1.0f;
        case 29:
            return 1.2051f;
        default:
            return 1.0f;
    }
}
