// Runs the built `tumbo` as a user would and checks what it leaves behind.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/image.h"
#include "shell/recording.h"
#include "tumbo_process.h"

namespace {

using namespace tumbo_test;

// Gives each test its own folder for the game's data, output and results, and removes it
// afterwards.
class TumboBinary : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(tumboPath().empty()) << "tumbo not built next to the tests";
        // The process id separates test processes, the test name separates tests within one
        // process.
        dir = fs::temp_directory_path() / ("tumbo_shell_test_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a folder left by an earlier aborted run is cleared
        // first.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Runs the game without a window, with its data kept inside the test's folder. Repeated runs
    // in one test share that data folder, while out.txt is truncated each time, so the result
    // holds the output of the latest run only.
    Result run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", "--data-dir", (dir / "data").string()});
        return runTumbo(args, dir / "out.txt");
    }
    fs::path dir;
};

TEST_F(TumboBinary, HeadlessScreenshotIsAPictureNotABlank) {
    auto shot = dir / "shot.png";
    auto r = run({"--frames", "120", "--screenshot", shot.string()});
    // Whatever the build shows first (the game's own scenes, or the engine demo), it draws.
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("screenshot written to " + shot.string()), std::string::npos) << r.output;
    engine::Image img;
    std::string error;
    ASSERT_TRUE(img.initWithPngData(readFile(shot), &error)) << error;
    EXPECT_EQ(img.getWidth(), 1024);
    EXPECT_EQ(img.getHeight(), 576);
    // A drawn frame has many colours; a cleared or failed one has one.
    std::set<uint32_t> colours;
    for (int y = 0; y < img.getHeight(); y += 4)
        for (int x = 0; x < img.getWidth(); x += 4) {
            const uint8_t* p = img.pixel(x, y);
            // The first three bytes of the pixel are packed into one number, so the set counts
            // distinct colours. Every fourth pixel both ways gives 256 * 144 samples.
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    EXPECT_GE(colours.size(), 5u);
    // The data folder was made for us.
    EXPECT_TRUE(fs::is_directory(dir / "data"));
}

TEST_F(TumboBinary, ARecordingReplaysToTheSameStateTwice) {
    // The engine demo: its block answers the keys, so a replay that lost an event would end elsewhere.
    auto rec = dir / "run.rec";
    auto first = run({"--demo", "--frames", "120", "--bot", "right", "--record", rec.string(), "--stats",
                      (dir / "a.json").string(), "--dt", "1/50"});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    shell::Recording r;
    std::string error;
    ASSERT_TRUE(shell::Recording::load(rec.string(), r, error)) << error;
    ASSERT_EQ(r.frameCount, 120);
    EXPECT_TRUE(r.demo);
    EXPECT_EQ(r.frame(0).dt, 1.0f / 50);
    // The bot presses right as soon as the scene is on stage, after the first tick.
    EXPECT_TRUE(r.frame(0).events.empty());
    EXPECT_EQ(r.frame(1).events, (std::vector{shell::InputEvent::key(true, 22)}));

    auto a = jsonField(readFile(dir / "a.json"), "state_hash");
    ASSERT_FALSE(a.empty());
    for (const char* name : {"b.json", "c.json"}) {
        auto again = run({"--replay", rec.string(), "--stats", (dir / name).string()});
        ASSERT_EQ(again.exitCode, 0) << again.output;
        auto json = readFile(dir / name);
        EXPECT_EQ(jsonField(json, "frames"), "120");
        EXPECT_EQ(jsonField(json, "scene"), "\"engine-demo\"");
        EXPECT_EQ(jsonField(json, "state_hash"), a) << json;
    }
    // The same frames without the bot's keys end in another state: the hash follows the input.
    auto idle = run(
        {"--demo", "--frames", "120", "--bot", "idle", "--stats", (dir / "d.json").string(), "--dt", "1/50"});
    ASSERT_EQ(idle.exitCode, 0) << idle.output;
    EXPECT_NE(jsonField(readFile(dir / "d.json"), "state_hash"), a);
}

TEST_F(TumboBinary, TheGamesOwnStartReplaysAlike) {
    auto rec = dir / "game.rec";
    // No bot and no fixed dt, so the replay has to reproduce whatever frame times the first run
    // used.
    auto first = run({"--frames", "90", "--record", rec.string(), "--stats", (dir / "a.json").string()});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    auto a = readFile(dir / "a.json");
    auto again = run({"--replay", rec.string(), "--stats", (dir / "b.json").string()});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    auto b = readFile(dir / "b.json");
    // The scene is compared as well, so that a differing hash can be told from a replay that
    // opened something else.
    EXPECT_EQ(jsonField(b, "scene"), jsonField(a, "scene"));
    EXPECT_EQ(jsonField(b, "state_hash"), jsonField(a, "state_hash")) << a << "\n" << b;
}

TEST_F(TumboBinary, ALevelFileReplaysToTheSamePhysicsState) {
    std::string levelFile = std::string(TUMBO_FIXTURE_DIR) + "/levels/elements.xml";
    auto rec = dir / "level.rec";
    auto first = run({"--level-file", levelFile, "--frames", "90", "--bot", "right", "--record", rec.string(),
                      "--stats", (dir / "a.json").string()});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    auto a = readFile(dir / "a.json");
    EXPECT_EQ(jsonField(a, "scene"), "\"level\"");
    // Tells what the hash was taken over; the comparisons below are about physics only if this
    // says so.
    EXPECT_EQ(jsonField(a, "state_hash_of"), "\"physics\"");
    // A world without bodies would hash alike on each run and prove nothing.
    EXPECT_NE(jsonField(a, "bodies"), "0");
    EXPECT_EQ(jsonField(a, "outcome"), "\"running\"");
    for (const char* name : {"b.json", "c.json"}) {
        auto again = run({"--replay", rec.string(), "--stats", (dir / name).string()});
        ASSERT_EQ(again.exitCode, 0) << again.output;
        auto json = readFile(dir / name);
        EXPECT_EQ(jsonField(json, "state_hash"), jsonField(a, "state_hash")) << json;
        EXPECT_EQ(jsonField(json, "bodies"), jsonField(a, "bodies"));
    }
}

TEST_F(TumboBinary, ABotRunOfTheFirstLevelReplaysToTheSamePhysicsState) {
    // The ball rolls, jumps and pushes here, so the physics itself is replayed, not just a still world.
    // Without drawing: that drawing changes nothing is tested on its own below.
    ASSERT_TRUE(fs::exists(std::string(TUMBO_ASSET_DIR) + "/Physics/level_01.xml"));
    auto rec = dir / "level1.rec";
    auto first = run({"--no-draw", "--level", "1", "--frames", "300", "--bot", "right", "--record",
                      rec.string(), "--stats", (dir / "a.json").string()});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    auto a = readFile(dir / "a.json");
    EXPECT_EQ(jsonField(a, "state_hash_of"), "\"physics\"");
    for (const char* name : {"b.json", "c.json"}) {
        auto again = run({"--no-draw", "--replay", rec.string(), "--stats", (dir / name).string()});
        ASSERT_EQ(again.exitCode, 0) << again.output;
        auto json = readFile(dir / name);
        for (const char* field : {"state_hash", "outcome", "score", "level_time", "bodies"})
            EXPECT_EQ(jsonField(json, field), jsonField(a, field)) << field << "\n" << a << "\n" << json;
    }
    // Left alone the ball does not get where the bot took it.
    auto idle = run({"--no-draw", "--level", "1", "--frames", "300", "--bot", "idle", "--stats",
                     (dir / "d.json").string()});
    ASSERT_EQ(idle.exitCode, 0) << idle.output;
    EXPECT_NE(jsonField(readFile(dir / "d.json"), "state_hash"), jsonField(a, "state_hash"));
}

// Drawing changes nothing in play: a shipped level's winning recording ends in the same physics state,
// outcome, score and medals with every frame drawn off screen as with no GL at all.
TEST_F(TumboBinary, AReplayPlaysTheSameWithAndWithoutDrawing) {
    const std::string rec = std::string(TUMBO_FIXTURE_DIR) + "/recordings/level_01.rec";
    auto drawn = run({"--replay", rec, "--stats", (dir / "drawn.json").string()});
    ASSERT_EQ(drawn.exitCode, 0) << drawn.output;
    auto bare = run({"--replay", rec, "--no-draw", "--stats", (dir / "bare.json").string()});
    ASSERT_EQ(bare.exitCode, 0) << bare.output;
    EXPECT_EQ(bare.output.find("drawing off screen"), std::string::npos) << "--no-draw made a GL context";
    const auto a = readFile(dir / "drawn.json"), b = readFile(dir / "bare.json");
    EXPECT_EQ(jsonField(a, "outcome"), "\"won\"") << a;
    EXPECT_NE(jsonField(a, "rendering"), "null") << "the drawn run drew nothing: " << a;
    EXPECT_EQ(jsonField(b, "rendering"), "null") << b;
    for (const char* field : {"state_hash", "outcome", "score", "max_score", "score_medal", "stars_taken",
                              "level_time", "bodies", "frames", "ball"})
        EXPECT_EQ(jsonField(b, field), jsonField(a, field)) << field << "\n" << a << "\n" << b;
}

std::string recordingText(const std::string& head, const std::string& events, long frames) {
    return "tumbo-recording 1\n" + head + "seed 1\nmode story\nframes " + std::to_string(frames) +
           "\ndt 0.0166666675\n" + events;
}

// The outcome is the run's last word on the level, and a level file's restarts rebuild that same file.
TEST_F(TumboBinary, TheOutcomeIsTheRunsFinalOneAcrossRestarts) {
    const std::string levels = std::string(TUMBO_FIXTURE_DIR) + "/levels/";
    struct Case {
        const char* what;
        std::string file, events;
        std::string outcome;
        int minDeaths, maxDeaths;
        std::string checkpoint;
        long frames;
    } cases[] = {
        // It falls at once, restarts on the ledge before the gap (its checkpoint) and jumps over to the exit.
        {"a death, then a win from the checkpoint", levels + "fall_then_checkpoint.xml",
         "@200 key-down 22\n@225 key-down 19\n@239 key-up 19\n", "\"won\"", 1, 1, "1", 700},
        // Nothing to stand on: every restart falls again. Were a restart built from another level the ball
        // would land there and die only once. The run ends just after a death, before the next attempt.
        {"deaths until the end", levels + "no_floor.xml", "", "\"lost\"", 3, 10, "0", 560},
    };
    for (const Case& c : cases) {
        std::ofstream(dir / "run.rec") << recordingText("level-file " + c.file + "\n", c.events, c.frames);
        auto r =
            run({"--replay", (dir / "run.rec").string(), "--no-draw", "--stats", (dir / "s.json").string()});
        ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.output;
        const auto json = readFile(dir / "s.json");
        EXPECT_EQ(jsonField(json, "outcome"), c.outcome) << c.what << "\n" << json;
        const int deaths = std::atoi(jsonField(json, "deaths").c_str());
        EXPECT_GE(deaths, c.minDeaths) << c.what << "\n" << json;
        EXPECT_LE(deaths, c.maxDeaths) << c.what << "\n" << json;
        EXPECT_EQ(jsonField(json, "last_checkpoint"), c.checkpoint) << c.what << "\n" << json;
        std::istringstream lines(r.output);
        std::string line;
        int builds = 0;
        while (std::getline(lines, line))
            if (line.find("built without a script") != std::string::npos) ++builds;
        // The first build and at least one restart, each of the file with no script.
        EXPECT_GE(builds, 2) << c.what << "\n" << r.output;
    }
}

// A recording made on another version of its level file is "stale", not a loss; the same file plays on.
TEST_F(TumboBinary, AChangedLevelFileMakesItsRecordingsStale) {
    const fs::path level = dir / "level.xml";
    fs::copy_file(std::string(TUMBO_FIXTURE_DIR) + "/levels/fall_then_checkpoint.xml", level);
    // Long enough for the ball to fall and die once.
    auto rec = run({"--level-file", level.string(), "--frames", "120", "--no-draw", "--record",
                    (dir / "run.rec").string()});
    ASSERT_EQ(rec.exitCode, 0) << rec.output;
    shell::Recording made;
    std::string error;
    ASSERT_TRUE(shell::Recording::load((dir / "run.rec").string(), made, error)) << error;
    EXPECT_EQ(made.levelHash.size(), 16u);
    EXPECT_EQ(made.seed, 1u);

    auto same =
        run({"--replay", (dir / "run.rec").string(), "--no-draw", "--stats", (dir / "a.json").string()});
    EXPECT_EQ(same.exitCode, 0) << same.output;
    EXPECT_EQ(same.output.find("stale recording"), std::string::npos) << same.output;
    EXPECT_NE(jsonField(readFile(dir / "a.json"), "outcome"), "\"stale\"");

    std::ofstream(level, std::ios::app) << "<!-- moved a ledge -->\n";
    auto changed =
        run({"--replay", (dir / "run.rec").string(), "--no-draw", "--stats", (dir / "b.json").string()});
    EXPECT_EQ(changed.exitCode, shell::kExitStale) << changed.output;
    EXPECT_NE(changed.output.find("stale recording"), std::string::npos) << changed.output;
    const auto json = readFile(dir / "b.json");
    EXPECT_EQ(jsonField(json, "outcome"), "\"stale\"") << json;
    EXPECT_EQ(jsonField(json, "played_outcome"), "\"lost\"") << json;

    // Re-timed for the file as it is now, it plays without the warning again.
    auto retimed = run({"--retime", (dir / "run.rec").string(), "0", "0"});
    ASSERT_EQ(retimed.exitCode, 0) << retimed.output;
    auto again = run({"--replay", (dir / "run.rec").string(), "--no-draw"});
    EXPECT_EQ(again.exitCode, 0) << again.output;
}

TEST_F(TumboBinary, RetimeMovesTheEventsAndKeepsTheRestOfTheRecording) {
    fs::copy_file(std::string(TUMBO_FIXTURE_DIR) + "/recordings/level_01.rec", dir / "r.rec");
    shell::Recording before, after;
    std::string error;
    ASSERT_TRUE(shell::Recording::load((dir / "r.rec").string(), before, error)) << error;
    auto r = run({"--retime", (dir / "r.rec").string(), "100", "-6"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(shell::Recording::load((dir / "r.rec").string(), after, error)) << error;
    ASSERT_EQ(after.events.size(), before.events.size());
    for (size_t i = 0; i < before.events.size(); ++i) {
        const long f = before.events[i].frame;
        EXPECT_EQ(after.events[i].frame, f >= 100 ? f - 6 : f) << i;
        EXPECT_EQ(after.events[i].event, before.events[i].event) << i;
    }
    EXPECT_EQ(after.frameCount, before.frameCount - 6);
    EXPECT_EQ(after.levelHash, before.levelHash);
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.level, before.level);

    // Nothing to stamp it with: the file is left as it was and the reason given.
    std::ofstream(dir / "lost.rec") << recordingText("level-file " + (dir / "gone.xml").string() + "\n", "",
                                                     5);
    const std::string text = readFile(dir / "lost.rec");
    auto bad = run({"--retime", (dir / "lost.rec").string(), "0", "3"});
    EXPECT_EQ(bad.exitCode, 1) << bad.output;
    EXPECT_NE(bad.output.find("cannot read the level"), std::string::npos) << bad.output;
    EXPECT_EQ(readFile(dir / "lost.rec"), text);
}

// --size sets the headless frame: the design stays 1024 points wide, its height follows the aspect ratio.
TEST_F(TumboBinary, TheSizeOfAHeadlessRunSetsTheDesignHeight) {
    const struct {
        const char* size;
        int width, height;
        const char* design;
    } cases[] = {
        {"1024x768", 1024, 768, "[1024"},  // 4:3
        {"2048x864", 2048, 864, "[1024"},  // wider than 16:9
    };
    for (const auto& c : cases) {
        auto shot = dir / "shot.png";
        auto r = run({"--level", "1", "--frames", "3", "--size", c.size, "--screenshot", shot.string(),
                      "--stats", (dir / "s.json").string()});
        ASSERT_EQ(r.exitCode, 0) << c.size << "\n" << r.output;
        engine::Image img;
        ASSERT_TRUE(img.initWithPngData(readFile(shot))) << c.size;
        EXPECT_EQ(img.getWidth(), c.width) << c.size;
        EXPECT_EQ(img.getHeight(), c.height) << c.size;
        const auto json = readFile(dir / "s.json");
        const auto at = json.find("\"design\": [1024, ");
        ASSERT_NE(at, std::string::npos) << json;
        EXPECT_EQ(std::atoi(json.c_str() + at + 17), 1024 * c.height / c.width) << c.size << "\n" << json;
    }
}

TEST_F(TumboBinary, StatsSayWhatRanAndWhatItCost) {
    auto r = run({"--frames", "30", "--stats", (dir / "s.json").string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto json = readFile(dir / "s.json");
    EXPECT_EQ(jsonField(json, "frames"), "30");
    EXPECT_EQ(jsonField(json, "outcome"), "\"running\"");
    // These keys open nested objects, which jsonField() would cut at the first comma, so only
    // their presence is looked for.
    for (const char* phase : {"\"input\": {", "\"objects\": {", "\"rendering\": {"})
        EXPECT_NE(json.find(phase), std::string::npos) << phase << " in " << json;
}

// One command line with the exit code and the part of the message it must produce. In the table, 2
// goes with arguments that cannot be understood, and 1 with well-formed ones whose file, level or
// data cannot be used.
struct Failing {
    std::vector<std::string> args;
    int exitCode;
    const char* message;
};

TEST_F(TumboBinary, FailuresAreMessagesWithExitCodesNotCrashes) {
    const Failing cases[] = {
        {{"--frames", "-3"}, 2, "--frames wants"},
        {{"--nonsense"}, 2, "usage: tumbo"},
        {{"--level-file", (dir / "missing.xml").string(), "--frames", "5"}, 1, "no level file"},
        {{"--replay", (dir / "missing.rec").string()}, 1, "cannot read"},
        {{"--level", "74", "--frames", "5", "--assets", (dir / "data").string()}, 1, "there is no level 74"},
        {{"--frames", "5", "--screenshot", (dir / "no" / "such" / "dir" / "x.png").string()},
         1,
         "cannot write the screenshot"},
        {{"--frames", "5", "--assets", (dir / "nothing").string()}, 1, "no game data"},
    };
    for (const auto& c : cases) {
        auto r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args[0] << "\n" << r.output;
    }
    std::ofstream(dir / "garbage.rec") << "not a recording\n";
    auto r = run({"--replay", (dir / "garbage.rec").string()});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("not a Tumbo recording"), std::string::npos) << r.output;

    // Several recordings in one run: one that cannot be read, or was made on another screen, stops the run
    // with a message once the ones before it have played.
    const std::string first = std::string(TUMBO_FIXTURE_DIR) + "/recordings/level_01.rec";
    const fs::path tall = dir / "tall.rec";
    ASSERT_EQ(
        run({"--no-draw", "--size", "1024x768", "--level", "1", "--frames", "5", "--record", tall.string()})
            .exitCode,
        0);
    const Failing queued[] = {
        {{"--no-draw", "--replay", first, "--replay", (dir / "missing.rec").string()}, 1, "cannot read"},
        {{"--no-draw", "--replay", first, "--replay", tall.string()}, 1, "play it on its own"},
    };
    for (const auto& c : queued) {
        auto q = run(c.args);
        EXPECT_EQ(q.exitCode, c.exitCode) << c.args.back() << "\n" << q.output;
        EXPECT_NE(q.output.find(c.message), std::string::npos) << c.args.back() << "\n" << q.output;
        EXPECT_NE(q.output.find("level 1 won"), std::string::npos) << "the first recording did not play\n"
                                                                   << q.output;
    }
}

TEST_F(TumboBinary, TheWindowedLoopRunsOnAnOffscreenVideoDriver) {
    // SDL's offscreen driver gives a real SDL window and GLES2 context without a display, so the windowed
    // frame loop, its viewport and its read-back are exercised here too. No sound card: silent, logged.
    auto shot = dir / "window.png";
    // Calls runTumbo() directly because run() would add --headless; the data folder therefore has
    // to be passed by hand.
    auto r = runTumbo(
        {"--frames", "10", "--data-dir", (dir / "data").string(), "--screenshot", shot.string()},
        dir / "w.txt", {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"});
    // This comes before the exit code check, since a machine without offscreen GL would fail
    // there. Only these two messages lead to a skip; another failure still fails the test.
    if (r.output.find("cannot open a window") != std::string::npos ||
        r.output.find("cannot make an OpenGL ES 2 context") != std::string::npos)
        GTEST_SKIP() << "this SDL has no offscreen GL: " << r.output;
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Had the game gone headless instead, the picture checks below could pass without a window
    // ever being opened.
    EXPECT_EQ(r.output.find("running headless"), std::string::npos) << r.output;
    engine::Image img;
    ASSERT_TRUE(img.initWithPngData(readFile(shot)));
    EXPECT_EQ(img.getWidth(), 1024);
    EXPECT_EQ(img.getHeight(), 576);
}

TEST_F(TumboBinary, HelpAndVersion) {
    // Passed alone, without --headless or a data folder, since these options must work on their
    // own.
    auto help = runTumbo({"--help"}, dir / "h.txt");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--record FILE"), std::string::npos);
    auto version = runTumbo({"--version"}, dir / "v.txt");
    EXPECT_EQ(version.exitCode, 0);
    // The version is spelled out here, so raising the game's version means changing this line too.
    EXPECT_NE(version.output.find("1.4.15"), std::string::npos) << version.output;
}

}  // namespace
