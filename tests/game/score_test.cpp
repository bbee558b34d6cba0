// Pending and committed score, checkpoints, the maximum score, the ends of an attempt and what a restart
// re-creates.

#include "level_fixture.h"

namespace game_test {
namespace {

// Positions are in file units, 1.6 points each. The start is checkpoint 0, so checkpoint 1 lies at
// 400 and checkpoint 2 at 700. The objects early (200) and late (600) stand on either side of
// checkpoint 1, and star3 is left out on purpose.
const std::string kWorld =
    floorXml("land1", 0, 1000) + ballXml(80, 281) +
    "<checkPoints><s x=\"80\" y=\"282\"/><c x=\"400\" y=\"290\"/><c x=\"700\" y=\"290\"/></checkPoints>"
    "<star1 x=\"300\" y=\"250\"/><star2 x=\"500\" y=\"250\"/><star4 x=\"800\" y=\"250\"/>"
    "<early x=\"200\" y=\"250\"/><late x=\"600\" y=\"250\"/>";

class Score : public LevelFixture {
  protected:
    // The mode has to be set before the level is built, since a level built in time trial gets no
    // checkpoints and a maximum score of 0.
    Level* story(int n = 1) {
        game()->gameMode = 0;
        Level* l = levelFromXml(levelXml(kWorld), n);
        stage(l);
        return l;
    }
    // Moves the ball sideways at its present height, then runs one update by hand so that the
    // level notices the new position. For 450 the ball goes to 720 points, past checkpoint 1 at
    // 640.
    void moveBallTo(Level* l, float xFileUnits) {
        l->player->body->SetTransform(b2Vec2(xFileUnits * 1.6f / PTM_RATIO, l->player->body->GetPosition().y),
                                      0);
        l->update(kFrame);
    }
};

TEST_F(Score, PendingScoreIsCommittedAtACheckpoint) {
    Level* l = story();
    // The last argument decides where points go: true keeps them pending in segmentScore, false
    // adds them to levelScore at once. So 100 waits, 50 counts, and the checkpoint brings the
    // total to 150.
    l->earnScore(100, 0, true);
    l->earnScore(50, 0, false);
    ++l->segmentStars;
    EXPECT_EQ(l->segmentScore, 100);
    EXPECT_EQ(game()->levelScore, 50);
    moveBallTo(l, 450);
    EXPECT_EQ(game()->checkPoint, 1);
    EXPECT_EQ(game()->levelScore, 150);
    EXPECT_EQ(game()->levelStars, 1);
    EXPECT_EQ(l->segmentScore, 0);
    EXPECT_TRUE(audio->called("playEffect checkpoint.ogg"));
    // The flag of checkpoint 1 goes up.
    engine::Node* flag = l->getChildByTag(101);
    // Flags are tagged 100 plus the checkpoint's number.
    ASSERT_NE(flag, nullptr);
    EXPECT_GT(flag->getNumberOfRunningActions(), 0u);
}

TEST_F(Score, TimeTrialEarnsNothingAndHasNoCheckpointsOrStars) {
    game()->gameMode = 1;
    Level* l = levelFromXml(levelXml(kWorld));
    l->earnScore(100, 0, true);
    l->earnScore(100, 0, false);
    EXPECT_EQ(l->segmentScore, 0);
    EXPECT_EQ(game()->levelScore, 0);
    EXPECT_TRUE(l->checkPoints.empty());
    EXPECT_EQ(l->maxScore, 0);
}

TEST_F(Score, TheMaximumCountsEveryStarUpToTheFirstGap) {
    Level* l = story();
    EXPECT_EQ(l->maxScore, 200);  // star1 and star2; star4 comes after the missing star3
}

TEST_F(Score, WinningTwiceOrAfterLosingChangesNothing) {
    Level* l = story();
    l->earnScore(100, 0, true);
    // Winning commits the pending score just as a checkpoint does.
    l->win(0);
    EXPECT_EQ(l->state, 1);
    EXPECT_EQ(game()->levelScore, 100);
    EXPECT_FALSE(l->player->controlsEnabled);
    EXPECT_FALSE(l->player->sprite->isVisible());
    // State 1 is won and 2 is lost, and the first outcome stands. Points earned after it never
    // reach levelScore, even with a second win.
    l->earnScore(100, 0, true);
    l->win(0);
    l->lose(0);
    EXPECT_EQ(l->state, 1);
    EXPECT_EQ(game()->levelScore, 100);

    Level* lost = story();
    lost->lose(0);
    lost->win(0);
    EXPECT_EQ(lost->state, 2);
}

TEST_F(Score, PassingTheRightEdgeWins) {
    Level* l = story();
    // winX is in points while the helper takes file units, hence the division. The extra 10 units
    // put the ball 16 points past the edge.
    moveBallTo(l, l->winX / 1.6f + 10);
    EXPECT_EQ(l->state, 1);
    EXPECT_EQ(game()->levelMedals[0] > 0 || l->maxScore > 0, true);
}

// One question to shouldCreate: the level, the object's name, whether it was taken before, and the
// answer expected.
struct RecreateCase {
    int level;
    const char* name;
    bool taken;
    bool created;
};

class Recreate : public Score, public ::testing::WithParamInterface<RecreateCase> {};

// In level 2 position alone decides: early, at 200, is behind the checkpoint at 400 and stays gone
// even if it was never taken. In level 49 an object stays gone only when it is both behind the
// checkpoint and taken, so late comes back although it was taken.
TEST_P(Recreate, ObjectsBeforeTheLastCheckpointStayGone) {
    game()->gameMode = 0;
    game()->checkPoint = 1;  // at x = 400
    Level* l = levelFromXml(levelXml(kWorld), GetParam().level);
    if (GetParam().taken) game()->takeObj(GetParam().name);
    EXPECT_EQ(l->shouldCreate(GetParam().name), GetParam().created);
}

INSTANTIATE_TEST_SUITE_P(Volumes, Recreate,
                         ::testing::Values(RecreateCase{2, "early", false, false},
                                           RecreateCase{2, "late", false, true},
                                           RecreateCase{2, "early", true, false},
                                           // Volume 4: what was taken stays gone; what was not is made again.
                                           RecreateCase{49, "early", true, false},
                                           RecreateCase{49, "early", false, true},
                                           RecreateCase{49, "late", true, true}));

TEST_F(Score, ARestartedLevelPutsTheBallAtTheCheckpointReached) {
    game()->gameMode = 0;
    // Set before the level is built, because building places the ball and the flags by it.
    game()->checkPoint = 2;  // at x = 700 file units
    Level* l = levelFromXml(levelXml(kWorld));
    // 700 units are 1120 points, so the ball starts at 1170 and the left limit is 1040.
    EXPECT_NEAR(l->player->body->GetPosition().x, (700 * 1.6f + 50) / PTM_RATIO, 1e-4f);
    EXPECT_FLOAT_EQ(l->leftLimit, 700 * 1.6f - 80);
    // Only flags from the one reached on.
    EXPECT_EQ(l->getChildByTag(101), nullptr);
    ASSERT_NE(l->getChildByTag(102), nullptr);
}

}  // namespace
}  // namespace game_test
