#include "game/level/frame_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"

namespace {

std::vector<int> seq(int from, int to) {
    std::vector<int> v;
    for (int k = from;; k += from <= to ? 1 : -1) {
        v.push_back(k);
        if (k == to) break;
    }
    return v;
}

std::vector<int> rep(int times, int frame) {
    return std::vector<int>(size_t(times), frame);
}

std::vector<int> cat(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct ListCase {
    const char* list;
    std::vector<int> frames;
};

class FrameListCases : public ::testing::TestWithParam<ListCase> {};

TEST_P(FrameListCases, NamesTheseFrames) {
    const ListCase& c = GetParam();
    bool truncated = true;
    EXPECT_EQ(parseFrameList(c.list, &truncated), c.frames) << "list \"" << c.list << "\"";
    EXPECT_FALSE(truncated);
}

INSTANTIATE_TEST_SUITE_P(
    FrameList, FrameListCases,
    ::testing::Values(ListCase{"1, 3-7, 26=20, 7-3", cat({{1}, seq(3, 7), rep(26, 20), seq(7, 3)})},
                      ListCase{"5=0, 5=1", cat({rep(5, 0), rep(5, 1)})},  //
                      ListCase{"1-32", seq(1, 32)},                       //
                      ListCase{"3", {3}},                                 //
                      ListCase{"3-3", {3}},                               //
                      ListCase{"10-8", {10, 9, 8}},                       //
                      ListCase{"0=5", {}},                                // zero repeats
                      ListCase{"2-4=1", {}},                              // both signs: nothing
                      ListCase{"1,,2", {1, 0, 2}},                        // an empty item is frame 0
                      ListCase{"", {0}},                                  // the whole list is one empty item
                      ListCase{"4,", {4, 0}},         // the closing comma makes one more empty item
                      ListCase{"3-", {3, 2, 1, 0}},   // missing end reads 0: counts down to it
                      ListCase{"-2", {0, 1, 2}},      // missing start reads 0
                      ListCase{"=2", {}},             // missing count reads 0
                      ListCase{"1-3-5", seq(1, 5)},   // start before the first sign, end after the last
                      ListCase{" 7 ,\t8", {7, 8}},    // blanks before numbers are skipped
                      ListCase{"12abc, x", {12, 0}},  // reading stops at the first non-digit
                      ListCase{"2=+3", {3, 3}},
                      ListCase{"99999999999999999999-999999",
                               {999999}}));  // saturates instead of overflowing

TEST(FrameList, HugeListsAreCutAtTheCap) {
    engine::LogCapture log;
    for (const char* list : {"1-100000", "100000=1", "0-999999, 0-999999, 5", "99999999999=7"}) {
        bool truncated = false;
        const std::vector<int> frames = parseFrameList(list, &truncated);
        EXPECT_TRUE(truncated) << list;
        EXPECT_EQ(frames.size(), kMaxFrameListFrames) << list;
    }
    EXPECT_EQ(log.count("cut there"), 4);
    // Just under the cap is untouched.
    bool truncated = true;
    EXPECT_EQ(parseFrameList("1-4096", &truncated).size(), 4096u);
    EXPECT_FALSE(truncated);
}

TEST(FrameList, NamesAndTags) {
    EXPECT_EQ(frameName("checkFlag", 7), "checkFlag_0007");
    EXPECT_EQ(frameName("player_01", 123), "player_01_0123");
    EXPECT_EQ(frameName("big", 12345), "big_12345");
    EXPECT_EQ(animationHash("ab"), 195);
    EXPECT_EQ(animationHash("ba"), animationHash("ab"));
    EXPECT_EQ(animationHash(""), 0);
    EXPECT_EQ(animationHash("\xff"), 255);  // bytes count as unsigned
    // 37 frames of 1/30 s.
    EXPECT_NEAR(parseFrameList("1, 3-7, 26=20, 7-3").size() * kFrameDelay, 1.2333f, 1e-3f);
    EXPECT_FLOAT_EQ(kFrameDelay, 0.033333335f);
}

}  // namespace
