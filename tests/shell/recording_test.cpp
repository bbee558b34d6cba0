/*
 * Sends recorded input runs through text and back and checks that nothing is lost or rounded, and
 * that malformed text is refused with a message naming the trouble. The round-trip tests build a
 * run in memory, pass it through serialize() and parse(), or save() and load(), and compare the
 * frames exactly. The refusals are driven by a table that pairs a bad text with a fragment its
 * error must contain. One test parses hand-written text to pin down how a dt carries over to later
 * frames.
 */
#include "shell/recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

using shell::InputEvent;
using shell::InputFrame;
using shell::InputKind;
using shell::Recording;

namespace {

// A run with everything a recording must carry: varying frame times (a desktop run), odd floats,
// several events in one frame, touches and keys.
Recording sampleRun() {
    Recording r;
    r.gameVersion = "1.4.15";
    r.level = 7;
    r.mode = shell::GameMode::Time;
    r.lang = "de";
    r.demo = true;
    // Frames 0-1 and 5-6 repeat a dt while the others change it, so both a held and a changed
    // value have to survive. Printed with six decimals, 1e-7f would come back as zero.
    float dts[] = {1.0f / 60, 1.0f / 60, 0.0171234567f, 1.0f / 60, 1e-7f, 0.0333333f, 0.0333333f, 1.0f / 60};
    for (float dt : dts)
        r.frames.push_back({dt, {}});
    r.frames[0].events.push_back(InputEvent::key(true, 22));
    r.frames[3].events.push_back(InputEvent::key(true, 19));
    r.frames[3].events.push_back(InputEvent::touch(InputKind::TouchBegan, 2, 512.123456f, 0.1f));
    r.frames[4].events.push_back(InputEvent::touch(InputKind::TouchMoved, 2, -3.5f, 1e-6f));
    // 1023.99994f is the float just below 1024; six significant digits would round it up to 1024
    // and break the exact comparison.
    r.frames[5].events.push_back(InputEvent::touch(InputKind::TouchEnded, 2, 1023.99994f, 575.9f));
    r.frames[7].events.push_back(InputEvent::key(false, 19));
    r.frames[7].events.push_back(InputEvent::key(false, 22));
    return r;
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
    // The sizes must match before the loop, which indexes back.frames by the length of r.frames.
    ASSERT_EQ(back.frames.size(), r.frames.size());
    for (size_t i = 0; i < r.frames.size(); ++i) {
        // operator== compares floats exactly: the replay must tick the very same dt.
        EXPECT_EQ(back.frames[i], r.frames[i]) << "frame " << i;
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
    // next() moves the source on, so done() has to turn true after the eight sample frames for
    // this loop to end.
    while (!src.done())
        played.push_back(src.next());
    EXPECT_EQ(played, r.frames);
    EXPECT_EQ(src.next().dt, 0.0f);  // past the end: nothing, not a crash
}

TEST(Recording, SaveAndLoadThroughAFileWithALevelFilePath) {
    Recording r = sampleRun();
    // This run names its level by path, so the number goes back to 0. The blanks in the path show
    // that the reader does not cut the value at the first space.
    r.level = 0;
    r.levelFile = "/tmp/some dir/level 99.xml";
    // The process id keeps test processes running side by side from overwriting each other's file.
    auto path = std::filesystem::temp_directory_path() / ("tumbo_rec_" + std::to_string(::getpid()) + ".txt");
    std::string error;
    ASSERT_TRUE(r.save(path.string(), error)) << error;
    Recording back;
    ASSERT_TRUE(Recording::load(path.string(), back, error)) << error;
    EXPECT_EQ(back.levelFile, r.levelFile);
    EXPECT_EQ(back.frames, r.frames);
    std::filesystem::remove(path);

    EXPECT_FALSE(Recording::load((path.string() + ".missing"), back, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST(Recording, AnEmptyRunRoundTrips) {
    // A run of zero frames has no first dt to give, while the table below refuses three frames
    // without a dt line. Whatever serialize() writes here, parse() must accept.
    Recording r;
    r.gameVersion = "1.4.15";
    r.level = 1;
    Recording back;
    std::string error;
    ASSERT_TRUE(Recording::parse(r.serialize(), back, error)) << error;
    EXPECT_TRUE(back.frames.empty());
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
    // Only a fragment is matched, so the wording around it may change. The line number is compared
    // only where the fragment spells it out.
    EXPECT_NE(error.find(GetParam().messagePart), std::string::npos) << error;
}

#define HEAD "tumbo-recording 1\ngame 1.4.15\nlevel 1\nmode story\n"
// Frame numbers start at 0, so with "frames 3" the last valid one is @2 and @3 is already outside.
// The last case leaves HEAD out because it brings its own level line.
INSTANTIATE_TEST_SUITE_P(
    Table, BadRecordings,
    ::testing::Values(BadFile{"", "not a Tumbo recording"}, BadFile{"hello\n", "not a Tumbo recording"},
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
                      BadFile{HEAD "frames 999999999999\ndt 0.01\n", "bad frame count"},
                      BadFile{"tumbo-recording 1\nlevel 80\n", "bad level"}));
#undef HEAD

TEST(Recording, TheDtOfAFrameHoldsUntilItChanges) {
    // The first dt covers frames 0 to 2; the change at @3 covers 3 and 4. Two lines may share a
    // frame number, as @3 does, and the line starting with # adds nothing.
    const char* text =
        "tumbo-recording 1\ngame 1.4.15\nlevel 2\nmode story\nframes 5\ndt 0.02\n"
        "@1 key-down 22\n@3 dt 0.04\n@3 key-up 22\n# a comment\n";
    Recording r;
    std::string error;
    ASSERT_TRUE(Recording::parse(text, r, error)) << error;
    ASSERT_EQ(r.frames.size(), 5u);
    std::vector<float> dts;
    for (auto& f : r.frames)
        dts.push_back(f.dt);
    EXPECT_EQ(dts, (std::vector<float>{0.02f, 0.02f, 0.02f, 0.04f, 0.04f}));
    EXPECT_EQ(r.frames[1].events.size(), 1u);
    // The dt change at frame 3 is not stored as an event; only the key release counts.
    EXPECT_EQ(r.frames[3].events.size(), 1u);
}

}  // namespace
