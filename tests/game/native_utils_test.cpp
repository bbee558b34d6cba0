/*
 * Checks how NativeUtils turns calls from the game into named requests to registered host methods.
 * A test prepares integer answers on the fixture's host, makes the calls, and then looks at the
 * requests the host recorded, written as the method name followed by its arguments. Refused
 * requests are recognised by the absence of a record, so the order of preparing, calling and
 * checking matters.
 */
#include "game_fixture.h"

namespace {

using game_test::GameFixture;

class NativeUtilsTest : public GameFixture {};

TEST_F(NativeUtilsTest, MissingMethodsAnswerFalseAndDoNothing) {
    // Drops the fixture's own methods too, so the record in host.calls has to stay empty to the
    // end.
    NativeUtils::clearHostMethods();
    engine::LogCapture log;
    EXPECT_FALSE(NativeUtils::isTV());
    EXPECT_FALSE(NativeUtils::isTV());
    EXPECT_FALSE(NativeUtils::isAvailable());
    EXPECT_FALSE(NativeUtils::isSignedIn());
    NativeUtils::signIn();
    NativeUtils::saveToCloud();
    NativeUtils::playVideo("intro.mp4");
    EXPECT_EQ(log.count("NativeUtils.isTV"), 1);  // said once, not every frame
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(NativeUtilsTest, RequestsReachTheirHostMethods) {
    // Without this answer the score and achievement requests below would be dropped before they
    // reach the host.
    host.answer("NativeUtils.isSignedIn", 1);
    host.answer("Tumbo.isTab4", 1);
    host.answer("NativeUtils.isAchievementUnlocked", 1);
    EXPECT_TRUE(NativeUtils::isTab4());
    // No answer was prepared for this method: the request is still recorded and the result reads
    // as false.
    EXPECT_FALSE(NativeUtils::isOldAndroidVersion());
    // The score does not fit in 32 bits, so it shows that the value travels whole.
    NativeUtils::submitScore("board", 1234567890123LL);
    NativeUtils::unlockAchievement(13);
    EXPECT_TRUE(NativeUtils::isAchievementUnlocked(80));
    NativeUtils::incrementAchievement(40, 1);
    NativeUtils::setAchievementSteps(50, 7);
    NativeUtils::showLeaderboard("board");
    NativeUtils::playNewEpisodeVideo(3);
    NativeUtils::openURL("Merch_store");
    NativeUtils::analyticsSendPlayerAge();
    NativeUtils::loadFromCloud();
    // The host names do not follow from the C++ names: some requests go to "Tumbo." instead of
    // "NativeUtils.", and loadFromCloud ends in "Static". A renamed method has to keep its host
    // name.
    for (const char* expected :
         {"Tumbo.isTab4", "NativeUtils.isOldAndroidVersion", "NativeUtils.submitScore board 1234567890123",
          "NativeUtils.unlockAchievement tumbo_achievement_13",
          "NativeUtils.isAchievementUnlocked tumbo_achievement_80",
          "NativeUtils.incrementAchievement tumbo_achievement_40 1",
          "NativeUtils.setAchievementSteps tumbo_achievement_50 7", "NativeUtils.showLeaderboard board",
          "Tumbo.playNewEpisodeVideo 3", "Tumbo.openURL Merch_store", "Tumbo.analyticsSendPlayerAge",
          "Tumbo.loadFromCloudStatic"})
        EXPECT_TRUE(host.called(expected)) << expected;
}

TEST_F(NativeUtilsTest, GameServiceRequestsNeedSignInAndRealSteps) {
    // Not signed in: nothing reaches the game service.
    NativeUtils::submitScore("board", 5);
    NativeUtils::unlockAchievement(1);
    EXPECT_FALSE(NativeUtils::isAchievementUnlocked(1));
    // Signed in from here on, so the refusals below come from the arguments alone: zero steps, or
    // numbers outside 1 to 80.
    host.answer("NativeUtils.isSignedIn", 1);
    NativeUtils::incrementAchievement(3, 0);
    NativeUtils::setAchievementSteps(3, 0);
    NativeUtils::unlockAchievement(0);
    NativeUtils::unlockAchievement(81);
    EXPECT_FALSE(NativeUtils::isAchievementUnlocked(-4));
    EXPECT_EQ(host.count("NativeUtils.submitScore"), 0);
    EXPECT_EQ(host.count("NativeUtils.unlockAchievement"), 0);
    EXPECT_EQ(host.count("NativeUtils.isAchievementUnlocked"), 0);
    EXPECT_EQ(host.count("NativeUtils.incrementAchievement"), 0);
    EXPECT_EQ(host.count("NativeUtils.setAchievementSteps"), 0);
}

TEST_F(NativeUtilsTest, OnlyKnownLinksAndVideosGoOut) {
    // Both calls accept known names only, compared whole: "ending.mp4 --x" is refused although it
    // starts with a video that is accepted below.
    for (const char* refused :
         {"https://example.org", "More_games; rm -rf /", "", "ending.mp4 --x", "../x"}) {
        NativeUtils::openURL(refused);
        NativeUtils::playVideo(refused);
    }
    // Episodes 1 and 6 are refused, while 3 is passed on in RequestsReachTheirHostMethods.
    NativeUtils::playNewEpisodeVideo(1);
    NativeUtils::playNewEpisodeVideo(6);
    EXPECT_TRUE(host.calls.empty());
    for (const auto& key : NativeUtils::knownLinkKeys())
        NativeUtils::openURL(key);
    NativeUtils::playVideo("ending.mp4");
    // One request for each known key, so adding a link key changes this number.
    EXPECT_EQ(host.count("Tumbo.openURL"), 5);
    EXPECT_TRUE(host.called("Tumbo.playVideo ending.mp4"));
}

TEST_F(NativeUtilsTest, AHostMethodMayChangeTheRegistryWhileItRuns) {
    // The method removes its own registry entry while it is still running, so the call must not
    // depend on that entry staying in place.
    NativeUtils::registerHostMethod("NativeUtils.rateApp", [](const HostRequest&) -> int64_t {
        NativeUtils::unregisterHostMethod("NativeUtils.rateApp");
        return 1;
    });
    NativeUtils::rateApp();
    EXPECT_FALSE(NativeUtils::hasHostMethod("NativeUtils.rateApp"));
    // The method is gone by now, and the call has to pass without effect.
    NativeUtils::rateApp();
}

}  // namespace
