// When the game asks the player to rate it: at the fifth start since the last prompt, or at the first
// start once 72 hours have passed, never in a level, never once rated.

#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/stage.h"
#include "game/app/app_delegate.h"
#include "game_fixture.h"

namespace {

constexpr const char* kEvents = "tmb_0_rate_events_1.3";
constexpr const char* kTime = "tmb_0_rate_time_1.3";
constexpr const char* kRated = "tmb_0_rated_1.3";
constexpr int64_t kHour = 3600;

class RatingTest : public game_test::GameFixture {
  protected:
    // One start of the app; true when it opened the rating dialog.
    bool start() {
        engine::LogCapture log;
        game()->rateEventHappend();
        return log.contains("alert 5") || log.contains("AlertLayer 5");
    }
};

TEST_F(RatingTest, PromptsAtTheFifthStartSinceTheLast) {
    const int64_t first = now;
    EXPECT_FALSE(start());
    EXPECT_EQ(store().getIntegerForKey(kEvents, -1), 1);
    EXPECT_EQ(store().getIntegerForKey(kTime, -1), first);
    for (int i = 2; i <= 4; ++i) {
        now += kHour;
        EXPECT_FALSE(start()) << i;
    }
    now += kHour;
    EXPECT_TRUE(start());
    EXPECT_EQ(store().getIntegerForKey(kEvents, -1), 0);
    EXPECT_EQ(store().getIntegerForKey(kTime, -1), now);
    // And counts again from there.
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(start()) << i;
    EXPECT_TRUE(start());
}

TEST_F(RatingTest, PromptsAtTheFirstStartAfterThreeDays) {
    EXPECT_FALSE(start());
    const int64_t first = now;
    now = first + 259199;  // 72 hours less a second: not yet
    EXPECT_FALSE(start());
    now = first + 259200;
    EXPECT_TRUE(start());
    EXPECT_EQ(store().getIntegerForKey(kTime, -1), now);
    now += 10;
    EXPECT_FALSE(start());
}

TEST_F(RatingTest, NeverOnceRatedNorDuringALevel) {
    for (int i = 0; i < 4; ++i)
        start();
    game()->sceneCode = 4;
    EXPECT_FALSE(start());
    EXPECT_EQ(store().getIntegerForKey(kEvents, -1), 5);  // still counted
    game()->sceneCode = 1;
    game()->rateApp();
    EXPECT_TRUE(game()->isRated());
    EXPECT_TRUE(store().getBoolForKey(kRated, false));
    EXPECT_TRUE(store().getBoolForKey("tmbgold", false));  // the gold ball for rating
    EXPECT_EQ(host.count("NativeUtils.rateApp"), 1);
    now += 30 * 24 * kHour;
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(start());
    // The flag outlives the session.
    relaunchStore();
    EXPECT_TRUE(game()->isRated());
}

TEST_F(RatingTest, TheStartRoutineCountsAStartATenthOfASecondLater) {
    AppDelegate::setMainMenuSceneFactory([] { return engine::Scene::create(); });
    AppDelegate::startApp();
    auto& stage = engine::Stage::instance();
    stage.tick(0.05f);
    EXPECT_EQ(store().getIntegerForKey(kEvents, 0), 0);
    stage.tick(0.06f);
    EXPECT_EQ(store().getIntegerForKey(kEvents, 0), 1);
    stage.tick(1);
    EXPECT_EQ(store().getIntegerForKey(kEvents, 0), 1);  // once
    AppDelegate::setMainMenuSceneFactory(nullptr);
}

}  // namespace
