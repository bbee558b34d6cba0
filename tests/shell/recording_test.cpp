#include "shell/recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

using shell::InputEvent;
using shell::InputFrame;
using shell::InputKind;
using shell::Recording;

namespace {

// A run with everything a recording must carry: varying frame times (a desktop run), odd floats,
// several events in one frame, touches and keys.
std::vector<InputFrame> sampleFrames() {
    std::vector<InputFrame> frames;
    float dts[] = {1.0f / 60, 1.0f / 60, 0.0171234567f, 1.0f / 60, 1e-7f, 0.0333333f, 0.0333333f, 1.0f / 60};
    for (float dt : dts)
        frames.push_back({dt, {}});
    frames[0].events.push_back(InputEvent::key(true, 22));
    frames[3].events.push_back(InputEvent::key(true, 19));
    frames[3].events.push_back(InputEvent::touch(InputKind::TouchBegan, 2, 512.123456f, 0.1f));
    frames[4].events.push_back(InputEvent::touch(InputKind::TouchMoved, 2, -3.5f, 1e-6f));
    frames[5].events.push_back(InputEvent::touch(InputKind::TouchEnded, 2, 1023.99994f, 575.9f));
    frames[7].events.push_back(InputEvent::key(false, 19));
    frames[7].events.push_back(InputEvent::key(false, 22));
    return frames;
}

Recording sampleRun() {
    Recording r;
    r.gameVersion = "1.4.15";
    r.level = 7;
    r.mode = shell::GameMode::Time;
    r.lang = "de";
    r.demo = true;
    r.seed = 4000000000u;
    r.levelHash = "0123456789abcdef";
    r.width = 1024;
    r.height = 768;
    for (const InputFrame& f : sampleFrames())
        r.append(f);
    return r;
}

std::vector<InputFrame> allFrames(const Recording& r) {
    std::vector<InputFrame> out;
    for (long i = 0; i < r.frameCount; ++i)
        out.push_back(r.frame(i));
    return out;
}

TEST(Recording, RoundTripKeepsEveryFrameBitForBit) {
    Recording r = sampleRun();
    Recording back;
    std::string error;
    ASSERT_TRUE(Recording::parse(r.serialize(), back, error)) << error << "\n" << r.serialize();
    EXPECT_EQ(back.gameVersion, "1.4.15");
    EXPECT_EQ(back.level, 7);
    EXPECT_EQ(back.mode, shell::GameMode::Time);
    EXPECT_EQ(back.lang, "de");
    EXPECT_TRUE(back.demo);
    EXPECT_EQ(back.seed, 4000000000u);
    EXPECT_EQ(back.levelHash, "0123456789abcdef");
    EXPECT_EQ(back.width, 1024);
    EXPECT_EQ(back.height, 768);
    const auto frames = sampleFrames();
    ASSERT_EQ(back.frameCount, static_cast<long>(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i) {
        // operator== compares floats exactly: the replay must tick the very same dt.
        EXPECT_EQ(back.frame(static_cast<long>(i)), frames[i]) << "frame " << i;
    }
    // Writing it again gives the same text: the format has one spelling per run.
    EXPECT_EQ(back.serialize(), r.serialize());
}

TEST(Recording, ReplaySourceYieldsTheSameSequence) {
    Recording r = sampleRun();
    Recording back;
    std::string error;
    ASSERT_TRUE(Recording::parse(r.serialize(), back, error)) << error;
    shell::ReplaySource src(back);
    std::vector<InputFrame> played;
    while (!src.done())
        played.push_back(src.next());
    EXPECT_EQ(played, sampleFrames());
    EXPECT_EQ(played, allFrames(back));
    EXPECT_EQ(src.next().dt, 0.0f);  // past the end: nothing, not a crash
}

TEST(Recording, SaveAndLoadThroughAFileWithALevelFilePath) {
    Recording r = sampleRun();
    r.level = 0;
    r.levelFile = "/tmp/some dir/level 99.xml";
    auto path = std::filesystem::temp_directory_path() / ("tumbo_rec_" + std::to_string(::getpid()) + ".txt");
    std::string error;
    ASSERT_TRUE(r.save(path.string(), error)) << error;
    Recording back;
    ASSERT_TRUE(Recording::load(path.string(), back, error)) << error;
    EXPECT_EQ(back.levelFile, r.levelFile);
    EXPECT_EQ(allFrames(back), sampleFrames());
    std::filesystem::remove(path);

    EXPECT_FALSE(Recording::load((path.string() + ".missing"), back, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST(Recording, AnEmptyRunRoundTrips) {
    Recording r;
    r.gameVersion = "1.4.15";
    r.level = 1;
    Recording back;
    std::string error;
    ASSERT_TRUE(Recording::parse(r.serialize(), back, error)) << error;
    EXPECT_EQ(back.frameCount, 0);
    EXPECT_TRUE(back.events.empty());
}

struct BadFile {
    const char* text;
    const char* messagePart;
};

class BadRecordings : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadRecordings, AreRefusedWithTheLine) {
    Recording out;
    std::string error;
    EXPECT_FALSE(Recording::parse(GetParam().text, out, error)) << GetParam().text;
    EXPECT_NE(error.find(GetParam().messagePart), std::string::npos) << error;
}

#define HEAD "tumbo-recording 1\ngame 1.4.15\nlevel 1\nmode story\n"
INSTANTIATE_TEST_SUITE_P(
    Table, BadRecordings,
    ::testing::Values(
        BadFile{"", "not a Tumbo recording"}, BadFile{"hello\n", "not a Tumbo recording"},
        BadFile{"tumbo-recording 2\n", "format version 2"},
        BadFile{HEAD "dt 0.01\n", "'frames' line is missing"},
        BadFile{HEAD "frames 3\n", "'dt' line is missing"},
        BadFile{HEAD "frames 3\ndt 0.01\n@3 key-down 22\n", "outside the recording"},
        BadFile{HEAD "frames 3\ndt 0.01\n@-1 key-down 22\n", "outside the recording"},
        BadFile{HEAD "frames 3\ndt 0.01\n@2 key-down 22\n@1 key-up 22\n", "out of order"},
        BadFile{HEAD "frames 3\ndt 0.01\n@1 jump 22\n", "unknown event 'jump'"},
        BadFile{HEAD "frames 3\ndt 0.01\n@1 touch-began 0 5\n", "needs x and y"},
        BadFile{HEAD "frames 3\ndt 0.01\n@1 dt -1\n", "line 7: bad dt"},
        BadFile{HEAD "frames 3\ndt nan\n", "bad dt"},
        // The bounds of --dt hold in a recording too: one rule for both.
        BadFile{HEAD "frames 3\ndt 0\n", "at most 0.5"}, BadFile{HEAD "frames 3\ndt 0.51\n", "at most 0.5"},
        BadFile{HEAD "frames 3\ndt inf\n", "bad dt"},
        BadFile{HEAD "frames 3\ndt 0.01\n@1 dt 1e30\n", "at most 0.5"},
        BadFile{HEAD "frames 3\ndt 0.01\ndt 0.02\n", "first dt comes once"},
        BadFile{HEAD "level-hash xyz\n", "16 hex digits"}, BadFile{HEAD "seed -4\n", "bad seed"},
        BadFile{HEAD "size 10x10\n", "bad size"},
        BadFile{HEAD "frames 999999999999\ndt 0.01\n", "bad frame count"},
        BadFile{"tumbo-recording 1\nlevel 80\n", "bad level"},
        // A path that ends in a carriage return lost it on every write and read (a fuzz finding).
        BadFile{"tumbo-recording 1\nlevel-file a.xml\r\r\n", "control character"},
        BadFile{"tumbo-recording 1\nlevel-file a\tb.xml\n", "control character"}));
#undef HEAD

TEST(Recording, TheDtOfAFrameHoldsUntilItChanges) {
    const char* text =
        "tumbo-recording 1\ngame 1.4.15\nlevel 2\nmode story\nframes 5\ndt 0.02\n"
        "@1 key-down 22\n@3 dt 0.04\n@3 key-up 22\n# a comment\n";
    Recording r;
    std::string error;
    ASSERT_TRUE(Recording::parse(text, r, error)) << error;
    ASSERT_EQ(r.frameCount, 5);
    std::vector<float> dts;
    for (auto& f : allFrames(r))
        dts.push_back(f.dt);
    EXPECT_EQ(dts, (std::vector<float>{0.02f, 0.02f, 0.02f, 0.04f, 0.04f}));
    EXPECT_EQ(r.frame(1).events.size(), 1u);
    EXPECT_EQ(r.frame(3).events.size(), 1u);
}

}  // namespace

namespace {

TEST(Recording, ALongRunOfFewEventsKeepsOnlyItsEvents) {
    // A hundred million frames are a count, not a hundred million frames in memory.
    const char* text =
        "tumbo-recording 1\nlevel 1\nmode story\nframes 100000000\ndt 0.02\n@5 key-down 22\n"
        "@99999999 dt 0.04\n@99999999 key-up 22\n";
    Recording r;
    std::string error;
    ASSERT_TRUE(Recording::parse(text, r, error)) << error;
    EXPECT_EQ(r.frameCount, 100000000);
    EXPECT_EQ(r.events.size(), 2u);
    EXPECT_EQ(r.dts.size(), 2u);
    EXPECT_EQ(r.frame(99999999), (InputFrame{0.04f, {InputEvent::key(false, 22)}}));
    EXPECT_EQ(r.frame(99999998), (InputFrame{0.02f, {}}));
    EXPECT_EQ(r.frame(100000000).dt, 0.0f);  // past the end: nothing
}

TEST(Recording, LoadTakesRegularFilesBelowTheCapOnly) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tumbo_rec_load_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path huge = dir / "huge.rec";
    {
        // Sparse: a file one byte past the cap costs no disk.
        std::ofstream(huge) << "tumbo-recording 1\n";
        fs::resize_file(huge, static_cast<uintmax_t>(Recording::kMaxFileBytes) + 1);
    }
    const struct {
        std::string path;
        const char* messagePart;
    } cases[] = {
        {"/dev/zero", "not a regular file"},
        {dir.string(), "not a regular file"},
        {huge.string(), "more than a recording"},
        {(dir / "missing.rec").string(), "cannot read"},
    };
    for (const auto& c : cases) {
        Recording r;
        std::string error;
        EXPECT_FALSE(Recording::load(c.path, r, error)) << c.path;
        EXPECT_NE(error.find(c.messagePart), std::string::npos) << c.path << ": " << error;
    }
    fs::remove_all(dir);
}

Recording timed(std::vector<std::pair<long, int>> keyEvents, long frames) {
    Recording r;
    r.frameCount = frames;
    r.dts = {{0, 0.02f}, {10, 0.04f}};
    for (auto [f, code] : keyEvents)
        r.events.push_back({f, InputEvent::key(true, code)});
    return r;
}

TEST(Recording, ShiftingMovesTheEventsFromAFrameOnAndKeepsTheirOrder) {
    struct Case {
        const char* what;
        long from, delta;
        std::vector<long> frames;  // of the events 1, 2, 3, 4 afterwards
        long dtChangeAt;           // the second dt change
        long frameCount;
    };
    // Events of keys 1..4 at frames 2, 8, 12, 30; 40 frames.
    const Case cases[] = {
        {"later", 10, 5, {2, 8, 17, 35}, 15, 45},
        {"earlier", 10, -3, {2, 8, 9, 27}, 7, 37},
        {"not before what stays", 10, -9, {2, 8, 8, 21}, 1, 31},
        {"from the start", 0, 4, {6, 12, 16, 34}, 14, 44},
        {"not before frame 0", 0, -5, {0, 3, 7, 25}, 5, 35},
        {"nothing", 5, 0, {2, 8, 12, 30}, 10, 40},
    };
    for (const Case& c : cases) {
        Recording r = timed({{2, 1}, {8, 2}, {12, 3}, {30, 4}}, 40);
        shell::shiftRecording(r, c.from, c.delta);
        std::vector<long> frames;
        for (size_t i = 0; i < r.events.size(); ++i) {
            EXPECT_EQ(r.events[i].event.code, static_cast<int>(i) + 1) << c.what;
            frames.push_back(r.events[i].frame);
        }
        EXPECT_EQ(frames, c.frames) << c.what;
        ASSERT_EQ(r.dts.size(), 2u) << c.what;
        EXPECT_EQ(r.dts[0], (shell::DtChange{0, 0.02f})) << c.what;
        EXPECT_EQ(r.dts[1].frame, c.dtChangeAt) << c.what;
        EXPECT_EQ(r.frameCount, c.frameCount) << c.what;
        // What it writes reads back as the same recording.
        Recording back;
        std::string error;
        ASSERT_TRUE(Recording::parse(r.serialize(), back, error)) << c.what << ": " << error;
        EXPECT_EQ(back.events, r.events) << c.what;
    }
}

}  // namespace
