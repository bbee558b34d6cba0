#include "shell/desktop_host.h"

#include <gtest/gtest.h>

#include "engine/log.h"
#include "game/host/native_utils.h"
#include "shell/desktop_links.h"

namespace {

class DesktopHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        NativeUtils::clearHostMethods();
        shell::registerDesktopHostMethods(
            [this](const std::vector<std::string>& argv, std::string&) {
                spawned.push_back(argv);
                return true;
            },
            testing::TempDir() + "desktop_host_achievements.txt");
    }
    void TearDown() override { NativeUtils::clearHostMethods(); }
    std::vector<std::vector<std::string>> spawned;
};

TEST_F(DesktopHostTest, AnswersAsADesktopWithoutServices) {
    EXPECT_FALSE(NativeUtils::isTV());
    EXPECT_FALSE(NativeUtils::isTab4());
    EXPECT_FALSE(NativeUtils::isOldAndroidVersion());
    EXPECT_FALSE(NativeUtils::isAvailable());
    engine::LogCapture log;
    NativeUtils::signIn();
    // The computer's own achievement record stands in for the service: always signed in to it.
    EXPECT_TRUE(NativeUtils::isSignedIn());
    EXPECT_TRUE(log.contains("desktop: achievements are kept on this computer"));
}

TEST_F(DesktopHostTest, KnownLinkKeysOpenTheirPageWithoutAShell) {
    for (const auto& key : NativeUtils::knownLinkKeys()) {
        spawned.clear();
        NativeUtils::openURL(key);
        ASSERT_EQ(spawned.size(), 1u) << key;
        // The program and the address are separate arguments, so no shell gets to interpret the
        // address.
        ASSERT_EQ(spawned[0].size(), 2u);
        EXPECT_EQ(spawned[0][0], "xdg-open");
        EXPECT_EQ(spawned[0][1], shell::urlForLinkKey(key));
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(spawned[0][1].rfind("https://", 0), 0u) << key;
    }
}

TEST_F(DesktopHostTest, UnknownOrHostileLinkTextOpensNothing) {
    engine::LogCapture log;
    // A key has to match exactly: other letter case or extra text behind it makes it unknown.
    for (const char* text : {"", "https://example.com", "More_games; rm -rf ~", "$(reboot)", "more_games"}) {
        EXPECT_EQ(NativeUtils::callHost("Tumbo.openURL", {text, 0}), 0) << text;
    }
    EXPECT_TRUE(spawned.empty());
}

TEST(DesktopLinks, TheTableCoversTheGamesKeys) {
    // Every key the core may send has a page; nothing else does.
    for (const auto& key : NativeUtils::knownLinkKeys())
        EXPECT_FALSE(shell::urlForLinkKey(key).empty()) << key;
    // Together with the loop above, equal sizes rule out pages for keys the game does not know, as
    // long as neither list repeats a key.
    EXPECT_EQ(shell::linkKeys().size(), NativeUtils::knownLinkKeys().size());
}

TEST(DesktopLinks, SpawnReportsAProgramThatIsNotThere) {
    std::string error;
    EXPECT_FALSE(shell::spawnDetached({"/nonexistent/tumbo-opener", "x"}, error));
    EXPECT_NE(error.find("cannot start"), std::string::npos) << error;
    // Given without a path, so the launcher has to look the program up through PATH.
    EXPECT_TRUE(shell::spawnDetached({"true"}, error)) << error;
}

}  // namespace
