// Proof that every shipped level can be won: each has two recordings in tests/fixtures/recordings, made by
// editing frame-indexed key events and replayed here exactly as `tumbo --replay FILE --no-draw --stats`
// plays them, one test case per recording so they run in parallel:
//
//   level_NN.rec       story mode, won with the gold score medal (every star, every enemy)
//   level_NN_time.rec  time trial, won with the gold time medal (at most the target time + 2 s)
//
// A level file changed since its recordings were made reports "stale recording", not a loss: re-time the
// events (`tumbo --retime FILE FROM DELTA`) and replay until it wins again.
//
// The level quality rules run over the same levels: left alone the ball never wins, holding right (and
// jumping when blocked) does not win past level 2, and the time-trial run lasts at least half the target.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

#include "game/app/game.h"
#include "shell/recording.h"
#include "tumbo_process.h"

namespace {

using namespace tumbo_test;

// The levels shipped today; a new level file without its two recordings fails ShippedLevels below.
const std::vector<int>& shippedLevels() {
    static const std::vector<int> levels = [] {
        std::vector<int> out;
        for (int n = 1; n <= Game::kLevelCount; ++n) {
            char name[64];
            std::snprintf(name, sizeof name, "/Physics/level_%02d.xml", n);
            if (fs::exists(std::string(TUMBO_SOURCE_DIR) + "/assets" + name)) out.push_back(n);
        }
        return out;
    }();
    return levels;
}

// The target time of level n (seconds): the session's own table.
float targetTime(int n) {
    static Game game;
    return game.levelTimeLimits[n - 1];
}

std::string recordingPath(int level, bool time) {
    char name[64];
    std::snprintf(name, sizeof name, "/recordings/level_%02d%s.rec", level, time ? "_time" : "");
    return std::string(TUMBO_FIXTURE_DIR) + name;
}

class TumboRun : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(tumboPath().empty()) << "tumbo not built next to the tests";
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("tumbo_recordings_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // A headless run without drawing; the stats JSON it wrote.
    std::string run(std::vector<std::string> args, Result* result = nullptr) {
        const fs::path stats = dir / "stats.json";
        fs::remove(stats);
        args.insert(args.begin(),
                    {"--no-draw", "--data-dir", (dir / "data").string(), "--stats", stats.string()});
        Result r = runTumbo(args, dir / "out.txt");
        if (result) *result = r;
        return readFile(stats);
    }
    static long number(const std::string& json, const std::string& key) {
        return std::strtol(jsonField(json, key).c_str(), nullptr, 10);
    }
    static double seconds(const std::string& json, const std::string& key) {
        return std::strtod(jsonField(json, key).c_str(), nullptr);
    }
    fs::path dir;
};

struct RecordingCase {
    int level;
    bool time;
};

std::string caseName(const ::testing::TestParamInfo<RecordingCase>& info) {
    char name[32];
    std::snprintf(name, sizeof name, "level_%02d%s", info.param.level, info.param.time ? "_time" : "");
    return name;
}

std::vector<RecordingCase> allRecordings() {
    std::vector<RecordingCase> out;
    for (int n : shippedLevels()) {
        out.push_back({n, false});
        out.push_back({n, true});
    }
    return out;
}

class ShippedRecording : public TumboRun, public ::testing::WithParamInterface<RecordingCase> {};

TEST_P(ShippedRecording, WinsWithTheGoldMedal) {
    const auto [level, time] = GetParam();
    const std::string rec = recordingPath(level, time);
    ASSERT_TRUE(fs::exists(rec)) << "level " << level << " has no " << (time ? "time-trial" : "story")
                                 << " recording " << rec;
    shell::Recording parsed;
    std::string error;
    ASSERT_TRUE(shell::Recording::load(rec, parsed, error)) << error;
    EXPECT_EQ(parsed.level, level) << rec;
    EXPECT_EQ(parsed.mode, time ? shell::GameMode::Time : shell::GameMode::Story) << rec;
    EXPECT_FALSE(parsed.levelHash.empty()) << rec << " names no level hash, so a stale one would pass unseen";

    Result r;
    const std::string json = run({"--replay", rec}, &r);
    ASSERT_FALSE(json.empty()) << r.output;
    ASSERT_NE(jsonField(json, "outcome"), "\"stale\"")
        << "stale recording: level_" << level << ".xml changed since " << rec
        << " was made; re-time it (tumbo --retime) until it wins again\n"
        << json;
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(jsonField(json, "outcome"), "\"won\"") << json;
    if (time) {
        EXPECT_EQ(jsonField(json, "mode"), "\"time\"");
        EXPECT_EQ(number(json, "time_medal"), 3) << "target " << targetTime(level) << " s + 2 s\n" << json;
        EXPECT_LE(seconds(json, "level_time"), targetTime(level) + 2.0) << json;
    } else {
        EXPECT_EQ(jsonField(json, "mode"), "\"story\"");
        EXPECT_EQ(number(json, "score_medal"), 3) << json;
        EXPECT_EQ(number(json, "score"), number(json, "max_score")) << json;
        EXPECT_EQ(number(json, "stars_taken"), number(json, "stars_total")) << json;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedRecording, ::testing::ValuesIn(allRecordings()), caseName);

// A boss fight resumes in the phase its last checkpoint marks: each boss level also carries
// level_NN_resume.rec, a story run that loses the ball during the fight and wins after the restart.
std::string resumePath(int level) {
    char name[64];
    std::snprintf(name, sizeof name, "/recordings/level_%02d_resume.rec", level);
    return std::string(TUMBO_FIXTURE_DIR) + name;
}

std::vector<int> resumedLevels() {
    std::vector<int> out;
    for (int n : shippedLevels())
        if (Game::isBossLevel(n) || fs::exists(resumePath(n))) out.push_back(n);
    return out;
}

class ResumedRecording : public TumboRun, public ::testing::WithParamInterface<int> {};

TEST_P(ResumedRecording, WinsAfterALostLife) {
    const int level = GetParam();
    const std::string rec = resumePath(level);
    ASSERT_TRUE(fs::exists(rec)) << "boss level " << level << " has no recording that resumes the fight "
                                 << rec;
    shell::Recording parsed;
    std::string error;
    ASSERT_TRUE(shell::Recording::load(rec, parsed, error)) << error;
    EXPECT_EQ(parsed.level, level) << rec;
    EXPECT_EQ(parsed.mode, shell::GameMode::Story) << rec;
    EXPECT_FALSE(parsed.levelHash.empty()) << rec;

    Result r;
    const std::string json = run({"--replay", rec}, &r);
    ASSERT_FALSE(json.empty()) << r.output;
    ASSERT_NE(jsonField(json, "outcome"), "\"stale\"") << "stale recording: re-time " << rec << "\n" << json;
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(jsonField(json, "outcome"), "\"won\"") << json;
    EXPECT_GE(number(json, "deaths"), 1) << "the run never lost the ball, so it resumed nothing\n" << json;
    EXPECT_GE(number(json, "last_checkpoint"), 1) << json;
}

INSTANTIATE_TEST_SUITE_P(Levels, ResumedRecording, ::testing::ValuesIn(resumedLevels()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             char name[32];
                             std::snprintf(name, sizeof name, "level_%02d_resume", info.param);
                             return std::string(name);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ResumedRecording);

// The whole shipped set is covered: a recording without its level, or a level without recordings, shows.
TEST(ShippedLevels, EveryRecordingBelongsToAShippedLevel) {
    ASSERT_FALSE(shippedLevels().empty());
    const std::regex name("level_([0-9]{2})(_time|_resume)?\\.rec");
    for (const auto& entry : fs::directory_iterator(std::string(TUMBO_FIXTURE_DIR) + "/recordings")) {
        std::smatch m;
        const std::string file = entry.path().filename().string();
        if (!std::regex_match(file, m, name)) continue;
        const int n = std::stoi(m[1]);
        EXPECT_NE(std::find(shippedLevels().begin(), shippedLevels().end(), n), shippedLevels().end())
            << file << " replays a level that is not shipped";
    }
}

// Runs that leave out what their level demands, so must never win: a door's button skipped, ... Each
// file sits beside the winning recordings under a name that says what it skips.
struct SkippingCase {
    const char* name;  // the case's name
    const char* file;  // in tests/fixtures/recordings
};

const SkippingCase kMustNotWin[] = {
    {"level_18_door_without_its_button", "level_18_skips_button.rec"},
    {"level_21_door_without_its_button", "level_21_skips_button.rec"},
    {"level_24_far_bridge_without_its_button", "level_24_skips_button.rec"},
    {"level_25_gate_without_its_button", "level_25_skips_button.rec"},
    {"level_26_last_door_without_its_button", "level_26_skips_button.rec"},
    {"level_37_pit_without_sitting_on_the_presser", "level_37_skips_presser.rec"},
    {"level_41_bridge_without_the_sphere", "level_41_skips_sphere.rec"},
    {"level_43_hall_without_the_sphere", "level_43_skips_sphere.rec"},
    {"level_49_exit_beam_without_its_switch", "level_49_skips_switch.rec"},
    {"level_52_second_barrier_without_going_back", "level_52_skips_switch.rec"},
    {"level_54_exit_before_the_far_switch", "level_54_exit_shut.rec"},
    {"level_56_gate_after_its_switch_came_back", "level_56_slow_race.rec"},
    {"level_69_tunnel_box_without_the_cart", "level_69_skips_cart.rec"},
};

class MustNotWin : public TumboRun, public ::testing::WithParamInterface<SkippingCase> {};

TEST_P(MustNotWin, SkippingWhatTheLevelDemandsNeverWins) {
    const std::string rec = std::string(TUMBO_FIXTURE_DIR) + "/recordings/" + GetParam().file;
    ASSERT_TRUE(fs::exists(rec)) << rec;
    Result r;
    const std::string json = run({"--replay", rec}, &r);
    ASSERT_FALSE(json.empty()) << r.output;
    ASSERT_NE(jsonField(json, "outcome"), "\"stale\"") << rec << " is stale: re-time it against the level\n"
                                                       << json;
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(jsonField(json, "outcome"), "\"won\"") << json;
}

INSTANTIATE_TEST_SUITE_P(Skips, MustNotWin, ::testing::ValuesIn(kMustNotWin),
                         [](const ::testing::TestParamInfo<SkippingCase>& info) {
                             return std::string(info.param.name);
                         });

// Levels whose camera frames a screen wider than 16:9 its own way: a story run made at such a size wins
// there with the gold score medal, so the wider framing hides nothing the ball must see or reach. The
// physics of a taller or shorter screen rounds differently, so such a run has its own recording.
struct WideScreenCase {
    int level;
    const char* size;  // --size, wider than 16:9
    const char* file;  // in tests/fixtures/recordings
};

const WideScreenCase kWideScreens[] = {
    {49, "2400x1080", "level_49_wide.rec"},
    {57, "2400x1080", "level_57.rec"},  // its own story run wins there too
};

class WideScreenRecording : public TumboRun, public ::testing::WithParamInterface<WideScreenCase> {};

TEST_P(WideScreenRecording, WinsOnAWiderScreen) {
    const auto [level, size, file] = GetParam();
    const std::string rec = std::string(TUMBO_FIXTURE_DIR) + "/recordings/" + file;
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(size, "%dx%d", &w, &h), 2) << size;
    ASSERT_GT(w * 9, h * 16) << size << " is not wider than 16:9";
    shell::Recording parsed;
    std::string error;
    ASSERT_TRUE(shell::Recording::load(rec, parsed, error)) << error;
    EXPECT_EQ(parsed.level, level) << rec;
    EXPECT_EQ(parsed.mode, shell::GameMode::Story) << rec;

    Result r;
    const std::string json = run({"--replay", rec, "--size", size}, &r);
    ASSERT_FALSE(json.empty()) << r.output;
    ASSERT_NE(jsonField(json, "outcome"), "\"stale\"") << "stale recording: re-time " << rec << "\n" << json;
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The design is 1024 points wide and as high as the screen's aspect asks.
    const size_t at = json.find("\"design\": [");
    ASSERT_NE(at, std::string::npos) << json;
    double designW = 0, designH = 0;
    ASSERT_EQ(std::sscanf(json.c_str() + at, "\"design\": [%lf, %lf", &designW, &designH), 2) << json;
    EXPECT_NEAR(designH, designW * h / w, 0.5) << "not played at " << size << "\n" << json;
    EXPECT_EQ(jsonField(json, "outcome"), "\"won\"") << json;
    EXPECT_EQ(number(json, "score_medal"), 3) << json;
    EXPECT_EQ(number(json, "score"), number(json, "max_score")) << json;
}

INSTANTIATE_TEST_SUITE_P(Levels, WideScreenRecording, ::testing::ValuesIn(kWideScreens),
                         [](const ::testing::TestParamInfo<WideScreenCase>& info) {
                             char name[32];
                             std::snprintf(name, sizeof name, "level_%02d_wide", info.param.level);
                             return std::string(name);
                         });

class LevelQuality : public TumboRun, public ::testing::WithParamInterface<int> {};

TEST_P(LevelQuality, AsksForMoreThanOneKey) {
    const int level = GetParam();
    // Long enough for any honest run of the level: three times its target time, at 60 frames a second.
    const std::string frames = std::to_string(static_cast<long>((targetTime(level) * 3 + 10) * 60));
    Result r;
    const std::string idle = run({"--level", std::to_string(level), "--bot", "idle", "--frames", frames}, &r);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(jsonField(idle, "outcome"), "\"won\"") << "level " << level << " wins itself\n" << idle;

    if (level <= 2) return;
    const std::string right =
        run({"--level", std::to_string(level), "--bot", "right", "--frames", frames}, &r);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(jsonField(right, "outcome"), "\"won\"") << "level " << level << " is won by holding right\n"
                                                      << right;
}

TEST_P(LevelQuality, TheTimeTrialRunIsAsLongAsTheGamesOwn) {
    const int level = GetParam();
    const std::string json = run({"--replay", recordingPath(level, true)});
    ASSERT_EQ(jsonField(json, "outcome"), "\"won\"") << json;
    const double t = seconds(json, "level_time");
    EXPECT_GE(t, targetTime(level) / 2) << "level " << level << " is much shorter than its target time";
    EXPECT_LE(t, targetTime(level) + 2.0) << json;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelQuality, ::testing::ValuesIn(shippedLevels()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "level_%02d", info.param);
                             return std::string(name);
                         });

}  // namespace
