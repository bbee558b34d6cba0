// A level plays out the same every time from the same keys and frame lengths, in one process too: the
// shipped levels' winning recordings (tests/fixtures/recordings, replayed by the shell's tests through
// `tumbo --replay --no-draw`) rely on it.

#include <cstring>

#include "level_fixture.h"

namespace game_test {
namespace {

struct Keys {
    bool left = false, right = false, jump = false;
};

// Every body's position, angle and speeds, bit for bit.
uint64_t worldHash(const Level& l) {
    uint64_t h = 14695981039346656037ull;
    auto add = [&h](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            h ^= (bits >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    };
    for (const b2Body* b = l.world->get().GetBodyList(); b; b = b->GetNext()) {
        add(b->GetPosition().x);
        add(b->GetPosition().y);
        add(b->GetAngle());
        add(b->GetLinearVelocity().x);
        add(b->GetLinearVelocity().y);
        add(b->GetAngularVelocity());
    }
    return h;
}

class LevelReplay : public LevelFixture {
  protected:
    void apply(const Keys& k) {
        game()->leftKeyDown = k.left;
        game()->rightKeyDown = k.right;
        game()->jumpKeyDown = k.jump;
    }
};

TEST_F(LevelReplay, TheSameKeysAndFramesPlayTheSameEveryTime) {
    // Right held, with a few jumps: the ball rolls, lands and pushes.
    const std::vector<std::pair<int, Keys>> changes = {
        {0, {false, true, false}},   {57, {false, true, true}},   {71, {false, true, false}},
        {301, {false, true, true}},  {315, {false, true, false}}, {415, {false, true, true}},
        {429, {false, true, false}},
    };
    std::vector<uint64_t> runs[2];
    for (auto& hashes : runs) {
        Game::resetSharedGame();
        Level* l = playLevel(1);
        size_t next = 0;
        Keys held;
        for (int f = 0; f < 600 && game()->level == l && l->state == 0; ++f) {
            while (next < changes.size() && changes[next].first <= f)
                held = changes[next++].second;
            apply(held);
            // Uneven frame lengths, the same in both runs, with one long stall in the middle.
            engine::Stage::instance().tick(f == 200 ? 2.0f : (f % 3 == 0 ? kFrame * 1.5f : kFrame));
            hashes.push_back(worldHash(*l));
        }
    }
    ASSERT_GT(runs[0].size(), 100u);
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); ++i)
        ASSERT_EQ(runs[0][i], runs[1][i]) << "the runs part at frame " << i;
}

}  // namespace
}  // namespace game_test
