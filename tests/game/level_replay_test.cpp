// Every shipped level has a recorded run that wins it. A change that makes a level unwinnable, or changes
// how a level plays out, fails here.
//
// A recording is the controller keys held over time at a fixed frame length:
//
//   tumbo-keys 1
//   level 1
//   dt 0.0166666675
//   frames 1500
//   0 R        from frame 0 on: right held
//   95 RJ      from frame 95 on: right and jump
//
// Keys: L left, R right, J jump, - none. The recordings were made by the bot below
// (TUMBO_RECORD=DIR ./game_tests --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_Record*').

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "level_fixture.h"

namespace game_test {
namespace {

struct Keys {
    bool left = false, right = false, jump = false;
    bool operator==(const Keys&) const = default;
};

// changes must be in ascending frame order. An entry holds the full key state, not a difference,
// and stays in force until the next one.
struct KeyRecording {
    int level = 0;
    float dt = kFrame;
    int frames = 0;
    std::vector<std::pair<int, Keys>> changes;

    std::string serialize() const {
        std::ostringstream out;
        // Nine significant digits bring a float back bit for bit. With fewer, dt could differ
        // slightly on replay and the physics would drift away from the recording.
        out.precision(9);
        out << "tumbo-keys 1\nlevel " << level << "\ndt " << dt << "\nframes " << frames << "\n";
        for (const auto& [frame, k] : changes) {
            std::string s;
            if (k.left) s += 'L';
            if (k.right) s += 'R';
            if (k.jump) s += 'J';
            // The dash stands in for an empty word: parse() reads a frame and a word in turn, so a
            // blank would make it take the next frame number for the keys.
            out << frame << ' ' << (s.empty() ? "-" : s) << "\n";
        }
        return out.str();
    }
    // The header must have these fields in this order and version 1. On failure r may be partly
    // filled, and on success changes are appended, so pass a fresh object.
    static bool parse(const std::string& text, KeyRecording& r) {
        std::istringstream in(text);
        std::string word;
        int version = 0;
        if (!(in >> word >> version) || word != "tumbo-keys" || version != 1) return false;
        if (!(in >> word >> r.level) || word != "level") return false;
        if (!(in >> word >> r.dt) || word != "dt") return false;
        if (!(in >> word >> r.frames) || word != "frames") return false;
        int frame;
        while (in >> frame >> word) {
            Keys k;
            // Letters other than L, R and J set nothing, which is how the dash comes to mean no
            // keys.
            for (char c : word) {
                k.left |= c == 'L';
                k.right |= c == 'R';
                k.jump |= c == 'J';
            }
            r.changes.emplace_back(frame, k);
        }
        return true;
    }
};

// The number is padded to two digits: level 3 is in /recordings/level_03.keys.
std::string recordingPath(int n) {
    char name[64];
    std::snprintf(name, sizeof name, "/recordings/level_%02d.keys", n);
    return std::string(TUMBO_FIXTURE_DIR) + name;
}

// Hold right; jump when stalled against something, when an obstacle is close ahead, or at an edge.
class RightJumpBot {
  public:
    // Call once per frame, since the counters advance with every call. Right is held throughout,
    // even before there is a player.
    Keys think(Level& l) {
        Keys k;
        k.right = true;
        Player* p = l.player;
        if (!p || !p->body) return k;
        const b2Vec2 at = p->body->GetPosition();
        const b2Vec2 v = p->body->GetLinearVelocity();
        // Counts frames in a row spent on the ground at under 0.6 m/s. A moment in the air or at
        // speed starts it again.
        stalled_ = (p->onGround && v.x < 0.6f) ? stalled_ + 1 : 0;
        // Two rays reach 1.6 m ahead, one from the ball's centre and one 0.4 m higher, so an
        // obstacle that only the higher one meets is seen too.
        const bool blocked =
            hits(l, at, at + b2Vec2(1.6f, 0)) || hits(l, at + b2Vec2(0, 0.4f), at + b2Vec2(1.6f, 0.4f));
        // Looks straight down from 1.2 m ahead; no ground within 4 m means an edge.
        const bool gap = !hits(l, at + b2Vec2(1.2f, 0), at + b2Vec2(1.2f, -4));
        // One decision holds jump for 14 frames, this one included. While hold_ counts down no new
        // jump begins.
        if (hold_ == 0 && p->onGround && (stalled_ > 8 || blocked || gap)) hold_ = 14;
        if (hold_ > 0) {
            k.jump = true;
            --hold_;
            if (hold_ == 0) rest_ = 6;
        } else if (rest_ > 0) {
            --rest_;
        }
        return k;
    }

  private:
    static bool hits(Level& l, b2Vec2 from, b2Vec2 to) {
        struct Ray : b2RayCastCallback {
            const b2Body* self;
            bool hit = false;
            float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float fraction) override {
                // Returning -1 tells Box2D to go on as if this fixture were not there. Returning
                // the fraction, as below, shortens the ray to the hit.
                if (f->IsSensor() || f->GetBody() == self) return -1;
                hit = true;
                return fraction;
            }
        } ray;
        ray.self = l.player->body;
        l.world->get().RayCast(&ray, from, to);
        return ray.hit;
    }
    int stalled_ = 0, hold_ = 0, rest_ = 0;
};

class LevelReplay : public LevelFixture {
  protected:
    // Sets the keys that the next tick sees, so it has to come before the tick.
    void apply(const Keys& k) {
        game()->leftKeyDown = k.left;
        game()->rightKeyDown = k.right;
        game()->jumpKeyDown = k.jump;
    }
    // Frames until the level was won, or -1.
    int replay(const KeyRecording& r) {
        Level* l = playLevel(r.level);
        size_t next = 0;
        Keys held;
        for (int f = 0; f < r.frames; ++f) {
            // Takes up all changes due by this frame and keeps the last. With "0 R" and "95 RJ",
            // frames 0 to 94 hold right and jump joins from frame 95.
            while (next < r.changes.size() && r.changes[next].first <= f)
                held = r.changes[next++].second;
            apply(held);
            engine::Stage::instance().tick(r.dt);
            // Checked before l is read: if the tick put another level in place, such as after a
            // restart, l may no longer exist.
            if (game()->level != l) return -1;
            if (l->state == 1) return f;
        }
        return -1;
    }
};

class ShippedLevel : public LevelReplay, public ::testing::WithParamInterface<int> {};

TEST_P(ShippedLevel, RecordedRunStillWins) {
    std::ifstream in(recordingPath(GetParam()));
    ASSERT_TRUE(in) << recordingPath(GetParam());
    std::stringstream text;
    text << in.rdbuf();
    KeyRecording r;
    ASSERT_TRUE(KeyRecording::parse(text.str(), r));
    EXPECT_EQ(r.level, GetParam());
    const int won = replay(r);
    EXPECT_GE(won, 0) << "level " << GetParam() << " not won; ball at x "
                      << (game()->level && game()->level->player && game()->level->player->sprite
                              ? game()->level->player->sprite->getPositionX()
                              : 0);
}

TEST_P(ShippedLevel, DISABLED_Record) {
    const char* dir = std::getenv("TUMBO_RECORD");
    ASSERT_NE(dir, nullptr);
    Level* l = playLevel(GetParam());
    RightJumpBot bot;
    KeyRecording r;
    r.level = GetParam();
    // A state the bot never returns, as it does not press left, so the keys of frame 0 are always
    // written down.
    Keys last{true, true, true};
    int f = 0;
    for (; f < 5000; ++f) {
        if (game()->level != l) break;
        const Keys k = bot.think(*l);
        if (!(k == last)) r.changes.emplace_back(f, k);
        last = k;
        apply(k);
        engine::Stage::instance().tick(kFrame);
        if (l->state != 0) break;
        if (f % 60 == 0 && l->player && l->player->sprite)
            std::printf("frame %d x %.1f y %.1f\n", f, l->player->sprite->getPositionX(),
                        l->player->sprite->getPositionY());
    }
    ASSERT_EQ(l->state, 1) << "the bot did not win level " << GetParam();
    // Leaves half a second beyond the winning frame, so a win a few frames later still counts.
    // replay() returns at the win, so the spare frames cost nothing.
    r.frames = f + 30;
    char name[64];
    std::snprintf(name, sizeof name, "/level_%02d.keys", GetParam());
    std::ofstream(std::string(dir) + name) << r.serialize();
}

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

TEST_F(LevelReplay, TheSameKeysAndFramesPlayTheSameEveryTime) {
    std::ifstream in(recordingPath(1));
    std::stringstream text;
    text << in.rdbuf();
    KeyRecording r;
    ASSERT_TRUE(KeyRecording::parse(text.str(), r));
    std::vector<uint64_t> runs[2];
    // A fresh game for each run, so nothing left from the first can affect the second.
    for (auto& hashes : runs) {
        Game::resetSharedGame();
        Level* l = playLevel(1);
        size_t next = 0;
        Keys held;
        // The level is compared before its state is read, for the same reason as in replay().
        for (int f = 0; f < r.frames && game()->level == l && l->state == 0; ++f) {
            while (next < r.changes.size() && r.changes[next].first <= f)
                held = r.changes[next++].second;
            apply(held);
            // Uneven frame lengths, the same in both runs, with one long stall in the middle.
            engine::Stage::instance().tick(f == 200 ? 2.0f : (f % 3 == 0 ? r.dt * 1.5f : r.dt));
            hashes.push_back(worldHash(*l));
        }
    }
    // Runs of unequal length already differ, and the loop below indexes both by the first one's
    // size.
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); ++i)
        ASSERT_EQ(runs[0][i], runs[1][i]) << "the runs part at frame " << i;
}

// A level listed here needs its own recording file, or its test fails on opening it.
INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::Values(1, 2, 3));

}  // namespace
}  // namespace game_test
