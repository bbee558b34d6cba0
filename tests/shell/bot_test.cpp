/*
 * Runs the bots without a game: a test makes up what the bot sees in each frame, passes it through
 * drive and counts the key events that come back. A bot keeps state between frames, so the order
 * of the views matters. The last test is separate and checks how the desktop platform splits a
 * language setting and what it falls back to.
 */
#include "shell/bot.h"

#include <gtest/gtest.h>

#include "shell/desktop_platform.h"

using shell::BotView;
using shell::InputEvent;

namespace {

// Runs the bot over a sequence of views and returns, per frame, the events it sent.
std::vector<std::vector<InputEvent>> drive(shell::Bot& bot, const std::vector<BotView>& views) {
    // Each frame gets its own list, which stays empty when the bot sends nothing, so the index in
    // the result is the frame number.
    std::vector<std::vector<InputEvent>> out;
    for (const auto& v : views) {
        out.emplace_back();
        bot.think(v, out.back());
    }
    return out;
}

// The undisturbed case: a player moving right with nothing in the way. Tests change one field at a
// time from here.
BotView rolling(bool ground = true) {
    BotView v;
    v.hasPlayer = true;
    v.onGround = ground;
    v.velocity = engine::Vec2(3, 0);
    return v;
}

int count(const std::vector<std::vector<InputEvent>>& frames, const InputEvent& e) {
    int n = 0;
    for (const auto& f : frames)
        for (const auto& x : f)
            n += x == e;
    return n;
}

TEST(RightBot, HoldsRightOnceAndJumpsOnlyFromTheGroundWhenBlockedOrAtAnEdge) {
    auto bot = shell::createBot("right");
    ASSERT_TRUE(bot);
    std::vector<BotView> views(10, rolling());
    auto free = drive(*bot, views);
    // The first frame must hold this one event and nothing else. Key 19 is the one these tests
    // count as a jump.
    EXPECT_EQ(free[0], (std::vector{InputEvent::key(true, 22)}));
    EXPECT_EQ(count(free, InputEvent::key(true, 19)), 0) << "nothing in the way: no jump";

    struct Case {
        const char* what;
        BotView view;
        bool jumps;
    };
    BotView wall = rolling(), edge = rolling(), airWall = rolling(false);
    wall.blockedAhead = true;
    edge.gapAhead = true;
    airWall.blockedAhead = true;
    const Case cases[] = {
        {"wall ahead", wall, true}, {"edge ahead", edge, true}, {"in the air", airWall, false}};
    for (const auto& c : cases) {
        // A new bot for each case, so that no key still held from the previous one distorts the
        // counts.
        auto b = shell::createBot("right");
        auto frames = drive(*b, std::vector<BotView>(40, c.view));
        int presses = count(frames, InputEvent::key(true, 19));
        int releases = count(frames, InputEvent::key(false, 19));
        EXPECT_EQ(presses > 0, c.jumps) << c.what;
        // Every jump is let go again, and a held jump is never pressed twice.
        EXPECT_LE(presses - releases, 1) << c.what;
        // The 40 frames may end in the middle of a jump, so one press may still be open. A
        // negative difference would mean a release without a press.
        EXPECT_GE(presses - releases, 0) << c.what;
    }
}

TEST(RightBot, JumpsWhenStuckWithoutSeeingWhy) {
    auto bot = shell::createBot("right");
    BotView stuck = rolling();
    // Neither a wall nor a gap is reported; standing still is the only hint the bot gets.
    stuck.velocity = engine::Vec2(0, 0);
    auto frames = drive(*bot, std::vector<BotView>(60, stuck));
    EXPECT_GT(count(frames, InputEvent::key(true, 19)), 0);
}

TEST(Bots, UnknownNamesGiveNoBot) {
    EXPECT_FALSE(shell::createBot("left"));
    for (const auto& n : shell::botNames())
        EXPECT_TRUE(shell::createBot(n)) << n;
}

TEST(DesktopPlatform, LanguageFromTheCommandLine) {
    struct Case {
        const char* lang;
        const char* code;
        const char* country;
    };
    // Both separators are accepted, and a language without a country gives an empty country code.
    const Case cases[] = {
        {"de", "de", ""}, {"pt_BR", "pt", "BR"}, {"pt-BR", "pt", "BR"}, {"zh_CN", "zh", "CN"}};
    for (const auto& c : cases) {
        shell::DesktopPlatform p(c.lang);
        EXPECT_EQ(p.getCurrentLanguageCode(), c.code) << c.lang;
        EXPECT_EQ(p.getCurrentCountryCode(), c.country) << c.lang;
    }
    // With no language and a DPI of 0 the platform answers with its own default DPI.
    shell::DesktopPlatform none("", 0);
    EXPECT_EQ(none.getDPI(), shell::DesktopPlatform::kDesktopDpi);
    EXPECT_FALSE(none.playVideo("intro.mp4"));
}

}  // namespace
