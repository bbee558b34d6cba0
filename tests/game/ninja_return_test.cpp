// Ninjas that come back: in level 26 a killed ninja is made again until the ledge's button is down, in
// level 29 always; the new one is worth nothing, and it starts out of the others' way again.

#include <gtest/gtest.h>

#include "game/actors/ninja_box.h"
#include "game/levels/level_scripts.h"
#include "game/mechanisms/button.h"
#include "level_fixture.h"

namespace {

using game_test::LevelFixture;

class NinjaReturn : public LevelFixture {
  protected:
    template <class T>
    T* objectOf(const char* name) {
        b2Body* body = level ? level->getBody(name) : nullptr;
        return body ? dynamic_cast<T*>(level->getBodyObject(body)) : nullptr;
    }
};

TEST_F(NinjaReturn, AKilledNinjaComesBackUnlessItsLevelSaysNo) {
    struct Case {
        const char* name;
        int level;
        const char* button;  // pressed before the kill, or none
        bool returns;
    };
    const Case cases[] = {
        {"level 26, ledge button up", 26, nullptr, true},
        {"level 26, ledge button down", 26, "button4", false},
        {"level 29, its buttons mean nothing to it", 29, "button3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game()->levelNumber = c.level;
        level = createLevelScript(c.level);
        ASSERT_NE(level, nullptr);
        level->inScene = true;  // as in play: enemies made from now on add nothing to the level's worth
        NinjaBox* first = objectOf<NinjaBox>("ninja1");
        ASSERT_NE(first, nullptr);
        const int worth = level->maxScore;
        if (c.button) {
            // Pushed down its slide far enough to lock.
            Button* b = objectOf<Button>(c.button);
            ASSERT_NE(b, nullptr);
            b->body->SetTransform(b->body->GetPosition() - b2Vec2(0, 0.4f), 0);
            level->update(game_test::kFrame);
            ASSERT_TRUE(b->pressed);
        }
        first->Kill();
        level->update(game_test::kFrame);
        NinjaBox* next = objectOf<NinjaBox>("ninja1");
        EXPECT_EQ(next != nullptr, c.returns);
        if (next) {
            EXPECT_NE(next, first);
            EXPECT_TRUE(next->alive);
            EXPECT_EQ(next->score, 0);
            // It comes out through the wood it was made in, so it does not touch that yet.
            EXPECT_NE(next->body->GetFixtureList()->GetFilterData().categoryBits, 1);
        }
        EXPECT_EQ(level->maxScore, worth);
        level.reset();
    }
}

}  // namespace
