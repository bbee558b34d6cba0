#include "shell/options.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "game/app/game.h"

using shell::GameMode;
using shell::parseOptions;

namespace {

// Cuts at white space and knows no quotes, so an argument that contains a space has to be passed
// as a list instead.
std::vector<std::string> split(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

struct BadCase {
    const char* args;
    // Only a part of the message is compared, so the wording around it may change freely.
    const char* messagePart;  // what the user must be told
};

class BadArguments : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadArguments, AreRefusedWithAClearMessage) {
    auto r = parseOptions(split(GetParam().args));
    EXPECT_FALSE(r.ok()) << GetParam().args;
    EXPECT_NE(r.error.find(GetParam().messagePart), std::string::npos)
        << "args: " << GetParam().args << "\nmessage: " << r.error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadArguments,
    ::testing::Values(
        BadCase{"--bogus", "unknown option '--bogus'"}, BadCase{"stray", "unexpected argument 'stray'"},
        BadCase{"--level", "--level needs a value"}, BadCase{"--level 0", "1 to 75"},
        BadCase{"--level 76", "1 to 75"}, BadCase{"--level 3x", "got '3x'"}, BadCase{"--level -1", "1 to 75"},
        BadCase{"--level 99999999999999999999", "1 to 75"}, BadCase{"--mode hard", "'story' or 'time'"},
        BadCase{"--dt 0", "--dt"}, BadCase{"--dt -0.01", "--dt"}, BadCase{"--dt nan", "--dt"},
        BadCase{"--dt 1/0", "--dt"}, BadCase{"--dt 2", "--dt"}, BadCase{"--frames 0", "--frames"},
        BadCase{"--frames ten", "--frames"}, BadCase{"--screenshot shot.jpg", ".png"},
        BadCase{"--screenshot-every 10", "two values"}, BadCase{"--screenshot-every 0 dir", "1 or more"},
        BadCase{"--bot left", "no bot called 'left'"}, BadCase{"--lang 1234", "language code"},
        BadCase{"--lang e", "language code"}, BadCase{"--headless=yes", "takes no value"},
        BadCase{"--level 3 --level-file x.xml", "exclude each other"},
        BadCase{"--record a --replay b", "exclude each other"},
        BadCase{"--bot right --replay b", "exclude each other"},
        BadCase{"--replay r.txt --level 2", "from the recording"},
        // A code the game has no texts for names the ones it has, instead of falling back to English.
        BadCase{"--lang jp", "no language 'jp' (known: en, zh_CN"}, BadCase{"--lang xx_YY", "ja, pt_PT"},
        BadCase{"--size 1024", "--size wants"}, BadCase{"--size 0x576", "--size wants"},
        BadCase{"--size 1024x-5", "--size wants"}, BadCase{"--size 99999x576", "--size wants"},
        BadCase{"--seed -1", "--seed wants"}, BadCase{"--seed 4294967296", "--seed wants"},
        BadCase{"--no-draw --screenshot a.png", "takes no screenshot"},
        BadCase{"--no-draw --screenshot-every 5 d", "takes no screenshot"},
        BadCase{"--replay r.rec --seed 3", "seed from the recording"},
        BadCase{"--retime r.rec 10", "three values"}, BadCase{"--retime r.rec x 5", "three values"},
        BadCase{"--retime r.rec 10 5 --level 3", "give it alone"}));

TEST(Options, DefaultsWithoutArguments) {
    auto r = parseOptions({});
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.options.headless);
    EXPECT_FLOAT_EQ(r.options.dt, 1.0f / 60.0f);
    // Neither 0 here nor -1 for the frames can be typed by a user, since both are refused as
    // arguments. They can therefore stand for "not given".
    EXPECT_EQ(r.options.level, 0);
    EXPECT_EQ(r.options.frames, -1);
    EXPECT_EQ(r.options.mode, GameMode::Story);
    EXPECT_TRUE(r.options.dataDir.empty());
}

TEST(Options, EveryOptionIsTaken) {
    // The options --level-file and --replay are missing here because they exclude --level,
    // --record and --bot.
    auto r = parseOptions(
        split("--headless --dt 1/30 --level 12 --mode time --frames 600 --lang pt_BR --data-dir /tmp/d "
              "--assets /tmp/a --screenshot out.PNG --screenshot-every 10 shots --record rec.txt --bot right "
              "--stats s.json"));
    ASSERT_TRUE(r.ok()) << r.error;
    const auto& o = r.options;
    EXPECT_TRUE(o.headless);
    // The step may be written as a fraction, which spares the user a rounded decimal.
    EXPECT_FLOAT_EQ(o.dt, 1.0f / 30.0f);
    EXPECT_EQ(o.level, 12);
    EXPECT_EQ(o.mode, GameMode::Time);
    EXPECT_EQ(o.frames, 600);
    EXPECT_EQ(o.lang, "pt_BR");
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.assetsDir, "/tmp/a");
    // The check for .png ignores letter case, and the name is kept as typed.
    EXPECT_EQ(o.screenshot, "out.PNG");
    // This option takes two values, the interval and then the directory.
    EXPECT_EQ(o.screenshotEvery, 10);
    EXPECT_EQ(o.screenshotDir, "shots");
    EXPECT_EQ(o.record, "rec.txt");
    EXPECT_EQ(o.bot, "right");
    EXPECT_EQ(o.stats, "s.json");
}

TEST(Options, HeadlessRunOptions) {
    auto r = parseOptions(split("--no-draw --size 1024x768 --seed 4294967295 --level 3 --lang zh-TW"));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.options.noDraw);
    EXPECT_TRUE(r.options.headless);  // no drawing implies no window
    EXPECT_EQ(r.options.width, 1024);
    EXPECT_EQ(r.options.height, 768);
    EXPECT_EQ(r.options.seed, 4294967295u);
    EXPECT_EQ(r.options.lang, "zh-TW");
    auto retime = parseOptions(split("--retime run.rec 300 -12"));
    ASSERT_TRUE(retime.ok()) << retime.error;
    EXPECT_EQ(retime.options.retime, "run.rec");
    EXPECT_EQ(retime.options.retimeFrom, 300);
    EXPECT_EQ(retime.options.retimeBy, -12);
    // Several recordings play in order: the first is the run's, the rest follow it.
    auto queue = parseOptions(split("--replay a.rec --replay b.rec --no-draw --replay c.rec"));
    ASSERT_TRUE(queue.ok()) << queue.error;
    EXPECT_EQ(queue.options.replay, "a.rec");
    EXPECT_EQ(queue.options.moreReplays, (std::vector<std::string>{"b.rec", "c.rec"}));
}

TEST(Options, EveryKnownLanguageIsOneTheGameHasTextsFor) {
    // The list the command line checks against and the game's own language table must not drift apart:
    // each code other than English picks a language of its own.
    std::set<int> numbers;
    for (const auto& code : shell::knownLanguages()) {
        auto parsed = parseOptions({"--lang", code});
        EXPECT_TRUE(parsed.ok()) << code << ": " << parsed.error;
        auto sep = code.find('_');
        const std::string lang = code.substr(0, sep);
        const std::string country = sep == std::string::npos ? "" : code.substr(sep + 1);
        numbers.insert(Game::languageNumberFor(lang, country));
    }
    EXPECT_EQ(numbers.size(), shell::knownLanguages().size());
}

TEST(Options, ValuesAfterAnEqualsSignAndPathsAsGiven) {
    // Paths are the user's own: kept exactly, spaces and dots included.
    auto r = parseOptions({"--level-file=../my levels/level_99.xml", "--dt=0.02", "--frames", "5"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.levelFile, "../my levels/level_99.xml");
    EXPECT_FLOAT_EQ(r.options.dt, 0.02f);
    EXPECT_EQ(r.options.frames, 5);
}

TEST(Options, HelpAndVersionWinOverOtherChecks) {
    // Without --help this pair is refused, as the table above shows. The request for help must win
    // even though it comes last.
    auto r = parseOptions(split("--level 3 --level-file x --help"));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.options.help);
    EXPECT_TRUE(parseOptions({"--version"}).options.version);
    EXPECT_NE(shell::usageText().find("--screenshot-every K DIR"), std::string::npos);
}

TEST(Options, AForgottenValueIsNotTakenFromTheNextOption) {
    // "--record --frames 10" would otherwise record into a file called --frames and drop the frame count.
    auto r = parseOptions({"--record", "--frames", "10"});
    EXPECT_FALSE(r.ok());
    // The message must name the option that lacks its value, not the one that follows it.
    EXPECT_NE(r.error.find("--record needs a value"), std::string::npos) << r.error;
    // Spelled with '=', such a name is plainly meant.
    auto named = parseOptions({"--record=--frames"});
    ASSERT_TRUE(named.ok());
    // Everything after the equals sign is the value, even when it begins with dashes.
    EXPECT_EQ(named.options.record, "--frames");
}

}  // namespace
