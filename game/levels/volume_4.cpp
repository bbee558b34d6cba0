// Volume 4, space.

#include "game/levels/volume_4.h"

#include "game/actors/player.h"
#include "game/app/game.h"
#include "game/level/generic_level.h"

Level_50::Level_50(int number, const std::string& file) : Level(number, file) {
    buildNamedElementsGenerically(*this);
}

void Level_50::ballUnfrozen() {
    Game::sharedGame()->playEffect("pl_fall");
    if (player && player->sprite) runAnimation(player->sprite, "pl_screw");
}

namespace {

// A restart after the third checkpoint goes back to the first: the platforms' speed depends on it.
int startAtCheckPoint54(int reached) {
    return reached == 3 ? 1 : reached;
}

// Level 55's stretches near the top where jumping is refused: sprite x ranges, exclusive.
constexpr float kNoJumpStretches55[][2] = {{-1600, -1312}, {-512, -224}, {0, 448}};

}  // namespace

Level_54::Level_54(int number, const std::string& file)
    : Level(number, file, LevelBuildRules{.startCheckPoint = &startAtCheckPoint54}) {
    buildNamedElementsGenerically(*this);
}

Level_55::Level_55(int number, const std::string& file) : Level(number, file) {
    buildNamedElementsGenerically(*this);
}

bool Level_55::noJumpAt(engine::Vec2 at) const {
    if (at.y >= designSize().height + 3200) return false;
    for (const auto& s : kNoJumpStretches55)
        if (at.x > s[0] && at.x < s[1]) return true;
    return false;
}

Level_60::Level_60(int number, const std::string& file)
    : Level(number, file, LevelBuildRules{.spreadsOnUltraWide = true}) {
    buildNamedElementsGenerically(*this);
}
