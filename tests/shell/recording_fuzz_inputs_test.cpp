// Recordings the fuzz target made of damaged bytes (a level number and a level file in one recording, NULs
// and stray lines): each is read or refused without harm, and what it plays survives writing it out again.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/recording.h"

namespace {

namespace fs = std::filesystem;
using shell::Recording;

TEST(RecordingFuzzInputs, ReadOrRefusedAndWhatPlaysRoundTrips) {
    const fs::path dir = fs::path(TUMBO_FIXTURE_DIR) / "fuzz" / "recording";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        Recording r;
        std::string error;
        if (!Recording::parse(ss.str(), r, error)) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        Recording again;
        ASSERT_TRUE(Recording::parse(r.serialize(), again, error)) << error;
        EXPECT_EQ(again.frameCount, r.frameCount);
        EXPECT_EQ(again.events, r.events);
        // A level file is what plays when there is one; the level number beside it is not written back.
        if (r.levelFile.empty())
            EXPECT_EQ(again.level, r.level);
        else
            EXPECT_EQ(again.levelFile, r.levelFile);
        for (const shell::DtChange& d : r.dts)
            EXPECT_EQ(again.dtAt(d.frame), r.dtAt(d.frame));
    }
    EXPECT_GE(files, 3);
}

}  // namespace
