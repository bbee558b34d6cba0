// Stars: made in story mode only, swinging until the ball touches them; a touch pays once (pending until the
// next checkpoint), hides the star, sends a copy flying to the HUD's counter and takes the star's name, so a
// restart from a later checkpoint does not bring it back while the level's maximum still counts it.

#include <cmath>

#include "game/mechanisms/star.h"
#include "level_fixture.h"

namespace game_test {
namespace {

// Checkpoint 1 at x 500; star2 lies before it, star3 beyond. star1 gives achievement 73 when taken.
const std::string kWorld =
    floorXml("land1", 0, 1000) + ballXml(150, 281) +
    "<checkPoints><s x=\"150\" y=\"282\"/><c x=\"500\" y=\"290\"/></checkPoints>"
    "<star1 x=\"300\" y=\"280\" ach=\"73\"/><star2 x=\"400\" y=\"200\"/><star3 x=\"700\" y=\"200\"/>";

constexpr float kUnit = 1.6f;  // points per file unit

class Stars : public LevelFixture {
  protected:
    void SetUp() override {
        LevelFixture::SetUp();
        host.answer("NativeUtils.isSignedIn", 1);
        game()->gameMode = 0;
    }
    Level* story(int n = 1) {
        Level* l = levelFromXml(levelXml(kWorld), n);
        stage(l);
        return l;
    }
    static Star* star(Level* l, const std::string& name) {
        b2Body* b = l->getBody(name);
        return b ? dynamic_cast<Star*>(l->getBodyObject(b)) : nullptr;
    }
    // The ball dropped onto a spot (file units), then one frame.
    static void putBallAt(Level* l, float x, float y) {
        l->player->body->SetTransform(b2Vec2(x * kUnit / PTM_RATIO, (576 - y * kUnit) / PTM_RATIO), 0);
        l->player->body->SetLinearVelocity(b2Vec2(0, 0));
        engine::Stage::instance().tick(kFrame);
    }
    static size_t sceneChildren() { return engine::Stage::instance().getRunningScene()->getChildrenCount(); }
};

TEST_F(Stars, APictureWithoutAnAnchorSitsOnTheDiscItIsTakenOn) {
    Level* l = levelFromXml(levelXml(floorXml("land1", 0, 1000) + ballXml(150, 281) +
                                     "<star1 x=\"300\" y=\"200\"/>"
                                     "<star2 x=\"500\" y=\"200\" dx=\"0\" dy=\"1\"/>"),
                            1);
    stage(l);
    struct Case {
        const char* name;
        engine::Vec2 anchor;
    };
    // An anchor the file gives is kept as it stands.
    for (const Case& c : {Case{"star1", {0.5f, 0.5f}}, Case{"star2", {0, 1}}}) {
        Star* s = star(l, c.name);
        ASSERT_NE(s, nullptr) << c.name;
        ASSERT_NE(s->sprite, nullptr) << c.name;
        EXPECT_FLOAT_EQ(s->sprite->getAnchorPoint().x, c.anchor.x) << c.name;
        EXPECT_FLOAT_EQ(s->sprite->getAnchorPoint().y, c.anchor.y) << c.name;
    }
    // The disc is centred on the body, which stands where the picture's anchor is.
    Star* s = star(l, "star1");
    const b2Vec2 at = s->body->GetPosition();
    EXPECT_NEAR(s->sprite->getPositionX(), at.x * PTM_RATIO, 0.01f);
    EXPECT_NEAR(s->sprite->getPositionY(), at.y * PTM_RATIO, 0.01f);
}

TEST_F(Stars, TheFlightLastsTheLengthOfItsControlPolygonInScreenWidths) {
    // From the lower left corner of a 1024 x 576 screen: 514.44 + 278.35 + 499.13 points.
    EXPECT_NEAR(Star::flightDuration(engine::Vec2(0, 0), engine::Size(1024, 576)), 1.26164f, 1e-4f);
    // Near the counter it is short: 134.63 + 131.24 + 251.79 points.
    EXPECT_NEAR(Star::flightDuration(engine::Vec2(774, 536), engine::Size(1024, 576)), 0.50553f, 1e-4f);
}

TEST_F(Stars, ARollingBallTakesAStarOncePassingThroughItAndItsScoreWaitsForTheCheckpoint) {
    Level* l = story();
    Star* s = star(l, "star1");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->score, 100);
    EXPECT_EQ(s->achievement, 73);
    EXPECT_EQ(star(l, "star2")->achievement, 0);
    EXPECT_EQ(l->maxScore, 300);
    ASSERT_NE(s->sprite, nullptr);
    EXPECT_EQ(s->sprite->getParent(), l);

    // It swings to 13 degrees and back to -13, 0.66 s each way.
    run(40);
    EXPECT_NEAR(s->sprite->getRotation(), 13, 0.6f);
    run(39);
    EXPECT_NEAR(s->sprite->getRotation(), -13, 0.6f);
    EXPECT_FALSE(s->collected);

    // Roll the ball through it: a star never stops the ball.
    game()->totalStars = 24;
    audio->clearCalls();
    host.calls.clear();
    const size_t before = sceneChildren();
    l->player->body->SetLinearVelocity(b2Vec2(4, 0));
    l->player->body->SetAngularVelocity(-4 / 0.6f);
    int frames = 0;
    while (!s->collected && frames < 120) {
        engine::Stage::instance().tick(kFrame);
        ++frames;
    }
    ASSERT_TRUE(s->collected) << "ball at x " << l->player->sprite->getPositionX();
    const float startX = l->player->body->GetPosition().x;
    run(20);
    EXPECT_GT(l->player->body->GetLinearVelocity().x, 3);
    EXPECT_GT(l->player->body->GetPosition().x, startX + 1);
    EXPECT_LT(l->player->sprite->getPositionX(), 500 * kUnit) << "the ball went on to the checkpoint";

    EXPECT_FALSE(s->sprite->isVisible());
    EXPECT_EQ(s->sprite->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(audio->count("playEffect star.ogg"), 1);
    EXPECT_EQ(l->segmentScore, 100);
    EXPECT_EQ(game()->levelScore, 0);
    EXPECT_EQ(l->segmentStars, 1);
    EXPECT_TRUE(game()->isObjTaken("star1"));
    EXPECT_EQ(game()->totalStars, 25);
    EXPECT_EQ(host.count("NativeUtils.setAchievementSteps tumbo_achievement_53 25"), 1);
    EXPECT_EQ(host.count("NativeUtils.unlockAchievement tumbo_achievement_73"), 1);
    EXPECT_EQ(sceneChildren(), before + 1) << "a copy flies to the counter";

    // Still touching, or touched again: nothing more.
    putBallAt(l, 300, 281);
    run(5);
    EXPECT_EQ(audio->count("playEffect star.ogg"), 1);
    EXPECT_EQ(l->segmentScore, 100);
    EXPECT_EQ(game()->totalStars, 25);
    EXPECT_EQ(l->segmentStars, 1);

    // The checkpoint commits it.
    putBallAt(l, 520, 281);
    EXPECT_EQ(game()->checkPoint, 1);
    EXPECT_EQ(game()->levelScore, 100);
    EXPECT_EQ(game()->levelStars, 1);
    EXPECT_EQ(l->segmentScore, 0);
}

TEST_F(Stars, AStarBeyondTheLastCheckpointPaysAtOnce) {
    game()->checkPoint = 1;
    Level* l = story();
    ASSERT_NE(star(l, "star3"), nullptr);
    putBallAt(l, 700, 200);
    EXPECT_TRUE(star(l, "star3")->collected);
    EXPECT_EQ(game()->levelScore, 0) << "beyond the checkpoint reached: pending until the next one";
    EXPECT_EQ(l->segmentScore, 100);
}

TEST_F(Stars, TheCopyFliesFromTheStarToTheCounterFadingAndRemovesItselfAfterItsFlight) {
    Level* l = story();
    Star* s = star(l, "star2");
    ASSERT_NE(s, nullptr);
    const engine::Vec2 screen = s->sprite->getPosition() + l->getPosition();
    const size_t before = sceneChildren();
    putBallAt(l, 400, 200);
    ASSERT_TRUE(s->collected);
    ASSERT_EQ(sceneChildren(), before + 1);
    auto* flyer = dynamic_cast<engine::Sprite*>(
        engine::Stage::instance().getRunningScene()->getChildren().back().get());
    ASSERT_NE(flyer, nullptr);
    EXPECT_NEAR(flyer->getPositionX(), screen.x, 6);
    EXPECT_NEAR(flyer->getPositionY(), screen.y, 6);
    engine::Ptr<engine::Sprite> keep(flyer);

    const float T = Star::flightDuration(screen, l->designSize());
    ASSERT_GT(T, 0.3f);
    const int flight = int(std::floor(T / kFrame));
    run(flight - 2);
    EXPECT_EQ(flyer->getParent(), engine::Stage::instance().getRunningScene());
    EXPECT_LT(flyer->getOpacity(), 100);
    EXPECT_GE(flyer->getOpacity(), 80);
    const engine::Vec2 counter(1024 - 200, 576 - 40);
    auto distance = [counter](engine::Vec2 p) { return std::hypot(p.x - counter.x, p.y - counter.y); };
    EXPECT_LT(distance(flyer->getPosition()), distance(screen) / 5) << "nearly at the counter";
    run(4);
    EXPECT_EQ(flyer->getParent(), nullptr);
    EXPECT_EQ(sceneChildren(), before);
}

struct RestartCase {
    int level;
    bool secondBack;  // star2, before the checkpoint and never taken
};

class StarRestart : public Stars, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(StarRestart, AStarTakenBeforeTheCheckpointStaysGoneButStillCounts) {
    Level* first = story(GetParam().level);
    putBallAt(first, 300, 281);
    ASSERT_TRUE(star(first, "star1")->collected);
    // The checkpoint is reached, then the ball is lost: the level is built again from there.
    game()->checkPoint = 1;
    first->putIntoLevelScore();
    EXPECT_EQ(game()->levelScore, 100);

    Level* again = levelFromXml(levelXml(kWorld), GetParam().level);
    EXPECT_EQ(again->getBody("star1"), nullptr);
    EXPECT_EQ(again->getSprite("star1"), nullptr);
    EXPECT_EQ(star(again, "star2") != nullptr, GetParam().secondBack);
    EXPECT_NE(star(again, "star3"), nullptr);
    EXPECT_EQ(again->maxScore, 300) << "every star of the file counts";
    EXPECT_EQ(game()->levelScore, 100);
}

INSTANTIATE_TEST_SUITE_P(Volumes, StarRestart,
                         ::testing::Values(RestartCase{2, false},   // before the checkpoint: never again
                                           RestartCase{49, true}),  // only what was taken stays gone
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(Stars, TimeTrialHasNoStars) {
    game()->gameMode = 1;
    Level* l = story();
    EXPECT_EQ(l->getBody("star1"), nullptr);
    EXPECT_EQ(l->getSprite("star1"), nullptr);
    EXPECT_EQ(l->maxScore, 0);
    putBallAt(l, 300, 281);
    EXPECT_EQ(game()->totalStars, 0);
    EXPECT_FALSE(audio->called("playEffect star.ogg"));
}

TEST_F(Stars, CaveStarsHangInFrontOfTheBall) {
    Level* cave = story(61);
    ASSERT_NE(star(cave, "star1"), nullptr);
    EXPECT_EQ(star(cave, "star1")->sprite->getZOrder(), cave->player->sprite->getZOrder() + 1);
    Level* meadow = story(2);
    EXPECT_EQ(star(meadow, "star1")->sprite->getZOrder(), 0);
}

TEST_F(Stars, AStarThatCannotBePlacedIsNeitherShownNorTaken) {
    Level* l = levelFromXml(levelXml(floorXml("land1", 0, 1000) + ballXml(150, 281) +
                                     "<star1 x=\"300\" y=\"280\" type=\"7\"/><star2 x=\"400\" y=\"200\"/>"));
    stage(l);
    EXPECT_EQ(l->getBody("star1"), nullptr);
    engine::Sprite* shown = l->getSprite("star1");
    EXPECT_TRUE(shown == nullptr || !shown->isVisible());
    EXPECT_NE(star(l, "star2"), nullptr);
    EXPECT_EQ(l->maxScore, 200);
    putBallAt(l, 300, 281);
    EXPECT_EQ(game()->totalStars, 0);
}

}  // namespace
}  // namespace game_test
