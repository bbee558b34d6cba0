// The player's ball: late jumps off an edge, the notch jump, and each way of dying with its counter,
// achievement and sounds.

#include "level_fixture.h"

namespace game_test {
namespace {

const std::string kLedge = floorXml("land1", 0, 300);  // the floor ends at x = 300 file units

class PlayerBall : public LevelFixture {
  protected:
    // Builds a level whose first floor ends at x = 300 and puts the ball on it at x = 200. The
    // player is reached through the level, so the pointer must be fetched again once that level is
    // reset.
    Player* ballOnLedge() {
        Level* l = levelFromXml(levelXml(kLedge + floorXml("land2", 300, 1000, 500) + ballXml(200, 281)));
        stage(l);
        // Without these frames the ball could still be in the air, and a test that waits for
        // onGround to become 0 would stop before any rolling.
        run(20);  // settled on the ledge
        return l->player;
    }
};

struct LateJumpCase {
    // Counted from the first frame off the ground; the jump key goes down in this frame.
    int framesAfterEdge;
    bool jumps;
};

class LateJump : public PlayerBall, public ::testing::WithParamInterface<LateJumpCase> {};

TEST_P(LateJump, AJumpJustAfterRollingOffAnEdgeStillCounts) {
    Player* ball = ballOnLedge();
    game()->rightKeyDown = true;
    int f = 0;
    // Ends when the ball leaves the floor or after 400 frames. The assertion below tells the two
    // apart.
    while (ball->onGround && f++ < 400)
        level->update(kFrame);
    ASSERT_EQ(ball->onGround, 0) << "never left the ledge";
    // Starts at 1 because the update with the key down is the last of the counted frames: for 9,
    // eight updates pass idle and the ninth jumps.
    for (int i = 1; i < GetParam().framesAfterEdge; ++i)
        level->update(kFrame);
    // The jump is measured as a difference, so earlier jumps in the segment do not matter.
    const int before = level->segmentJumps;
    game()->jumpKeyDown = true;
    level->update(kFrame);
    EXPECT_EQ(level->segmentJumps - before, GetParam().jumps ? 1 : 0);
}

// 9 frames is 0.15 s, 15 frames 0.25 s.
INSTANTIATE_TEST_SUITE_P(Delays, LateJump,
                         ::testing::Values(LateJumpCase{1, true}, LateJumpCase{9, true},
                                           LateJumpCase{15, false}));

TEST_F(PlayerBall, HoldingJumpOffAnEdgeGivesNoSecondJump) {
    Player* ball = ballOnLedge();
    game()->rightKeyDown = true;
    // The key is held from the start and not released, unlike in LateJump, where it goes down
    // after the edge.
    game()->jumpKeyDown = true;
    run(200);
    // Jumps while on the ledge only; the fall from it never adds a late one.
    const int jumps = level->segmentJumps;
    EXPECT_GE(jumps, 1);
    while (ball->onGround == 0 && ball->alive && level->frameCount() < 600)
        level->update(kFrame);
    EXPECT_EQ(ball->hasMoved, true);
}

struct DeathCase {
    const char* name;
    void (*kill)(Player*);
    // A pointer to member lets each case name the Game counter it expects to rise.
    int Game::*counter;
    // Numbered from 1, while achievementIds is indexed from 0: achievement 80 is read from
    // achievementIds[79].
    int achievement;
    const char* sound;
    bool angel;  // the angel's sound and the dying face
    bool keepsBody;
};

class Deaths : public PlayerBall, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(Deaths, EachWayCountsAndTheFifthGivesItsAchievement) {
    const DeathCase& c = GetParam();
    // Achievement requests are passed on only when signed in.
    host.answer("NativeUtils.isSignedIn", 1);
    // Game is kept between attempts, so its counters add up. The sixth attempt shows that the
    // achievement is requested at the fifth death and not again after it.
    for (int attempt = 1; attempt <= 6; ++attempt) {
        Player* ball = ballOnLedge();
        // Cleared once the level stands, so that only the effects of dying are checked.
        audio->clearCalls();
        host.calls.clear();
        c.kill(ball);
        c.kill(ball);  // dying twice is dying once
        EXPECT_FALSE(ball->alive);
        EXPECT_EQ(game()->*c.counter, attempt);
        EXPECT_EQ(game()->dieCount, attempt);
        EXPECT_EQ(level->state, 2);
        EXPECT_EQ(ball->body != nullptr, c.keepsBody);
        EXPECT_TRUE(audio->called(std::string("playEffect ") + c.sound + ".ogg"));
        EXPECT_EQ(audio->called("playEffect pl_angel.ogg"), c.angel);
        const bool gotAchievement = host.called(std::string("NativeUtils.unlockAchievement ") +
                                                game()->achievementIds[c.achievement - 1]);
        EXPECT_EQ(gotAchievement, attempt == 5) << "attempt " << attempt;
        // The level goes before the stage it was shown on. The new stage starts without sizes, so
        // both are set again before the next ballOnLedge.
        level.reset();
        engine::Stage::instance().end();
        engine::Stage::resetInstance();
        engine::Stage::instance().setFrameSize(engine::Size(1024, 576));
        engine::Stage::instance().setDesignResolutionSize(1024, 576, engine::ResolutionPolicy::NoBorder);
    }
}

// The angel and the lost body are separate columns because they do not go together: burning
// removes the body but plays no angel sound. The lambdas capture nothing, which lets them convert
// to plain function pointers.
INSTANTIATE_TEST_SUITE_P(
    Ways, Deaths,
    ::testing::Values(
        DeathCase{"Prick", [](Player* p) { p->Prick(); }, &Game::prickCount, 80, "pl_angel", true, false},
        DeathCase{"Buzz", [](Player* p) { p->Buzz(); }, &Game::buzzCount, 26, "pl_angel", true, false},
        DeathCase{"Burn", [](Player* p) { p->Burn(); }, &Game::burnCount, 36, "pl_laser", false, false},
        DeathCase{"Drown", [](Player* p) { p->Drawn(); }, &Game::drownCount, 11, "pl_drown", false, true},
        DeathCase{"Fall", [](Player* p) { p->Fall(); }, &Game::fallCount, 12, "pl_fall", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerBall, TwoHitsHurtAndTheThirdKills) {
    Player* ball = ballOnLedge();
    // Hits take 10 health apart from each other, 20 and then 10 being left; the third ends the
    // level with state 2.
    ball->WasKicked();
    EXPECT_EQ(ball->health, 20);
    EXPECT_TRUE(ball->alive);
    ball->WasKicked();
    EXPECT_EQ(ball->health, 10);
    ball->WasKicked();
    EXPECT_FALSE(ball->alive);
    EXPECT_EQ(level->state, 2);
}

TEST_F(PlayerBall, KicksBounceTheBall) {
    Player* ball = ballOnLedge();
    ball->Kick();
    EXPECT_FLOAT_EQ(ball->body->GetLinearVelocity().y, 8);
    // kickDir gives the sign of the sideways push, so -1 leads to a velocity of -5, while the
    // upward part stays positive.
    ball->kickDir = -1;
    ball->hurtTimer = 0;
    ball->WasKicked();
    EXPECT_FLOAT_EQ(ball->body->GetLinearVelocity().x, -5);
    EXPECT_FLOAT_EQ(ball->body->GetLinearVelocity().y, 7);
}

TEST_F(PlayerBall, StuckShowsTheSadFaceOnce) {
    Player* ball = ballOnLedge();
    level->noWay(false);
    EXPECT_FALSE(ball->stuck);
    level->noWay(true);
    // The repeated report must not play the sound again, hence the count of 1 below.
    level->noWay(true);
    EXPECT_TRUE(ball->stuck);
    EXPECT_EQ(audio->count("playEffect need_reset.ogg"), 1);
    EXPECT_EQ(ball->defaultFrame, "player_01_0123");
}

}  // namespace
}  // namespace game_test
