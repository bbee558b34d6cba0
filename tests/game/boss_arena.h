#pragma once
// A boss level's script played on a small arena of its own (a file in tests/fixtures/levels), in its scene as
// the game builds it: the fixture every boss fight's tests start from.

#include <string>

#include "game/actors/boss_box.h"
#include "game/app/game.h"
#include "game/levels/level_scripts.h"
#include "level_fixture.h"

namespace game_test {

class BossArena : public LevelFixture {
  protected:
    BossArena(const char* arenaFile, int level)
        : arena_(std::string(TUMBO_FIXTURE_DIR) + "/levels/" + arenaFile), level_(level) {}
    void SetUp() override {
        LevelFixture::SetUp();
        const std::string arena = arena_;
        Game::setLevelFactory([arena](int n) { return createLevelScript(n, arena); });
    }
    void TearDown() override {
        Game::setLevelFactory(nullptr);
        LevelFixture::TearDown();
    }
    // The boss level on the arena in the given mode, resumed at checkpoint cp; its boss, or null.
    BossBox* fight(int cp = 0, int mode = 0) {
        game()->gameMode = mode;
        game()->checkPoint = cp;
        return boss(playLevel(level_));
    }
    static BossBox* boss(Level* l) {
        b2Body* b = l ? l->getBody("bossBox") : nullptr;
        return b ? dynamic_cast<BossBox*>(l->getBodyObject(b)) : nullptr;
    }

  private:
    std::string arena_;
    int level_;
};

}  // namespace game_test
