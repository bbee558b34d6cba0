// The level check on fixture levels with one kind of fault each: every fault is found, named and graded, and
// nothing else is reported (a near miss beside each fault shows the check does not cry wolf).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tools/check_levels/level_check.h"

namespace {

using check_levels::CheckRequest;
using check_levels::CheckSession;
using check_levels::Finding;
using check_levels::LevelReport;
using check_levels::Severity;

const std::string kFixtures = std::string(TUMBO_FIXTURE_DIR) + "/levels/check/";

struct Expected {
    Severity severity;
    const char* kind;
    const char* mentions;  // a word the finding's text must hold: the element or checkpoint it is about
};

struct Case {
    const char* file;
    int level;  // built generically by its rules: 4 in the forest, 46 in space
    std::vector<Expected> findings;
};

std::string describe(const LevelReport& r) {
    std::string s;
    for (const std::string& line : r.lines())
        s += "  " + line + "\n";
    return s.empty() ? "  (no findings)\n" : s;
}

class CheckLevelsTest : public ::testing::Test {
  protected:
    // Built without a script unless asked: the fixtures hold the fault, not what a level's script needs.
    LevelReport check(const std::string& file, int level, const std::string& png = {}, bool generic = true) {
        CheckRequest request;
        request.file = file;
        request.level = level;
        request.generic = generic;
        request.png = png;
        return session.check(request);
    }
    CheckSession session{TUMBO_ASSET_DIR, engine::Size(1024, 576)};
};

TEST_F(CheckLevelsTest, EachFaultIsFoundAndNothingElse) {
    constexpr Severity E = Severity::Error, W = Severity::Warning;
    const std::vector<Case> cases = {
        {"clean.xml", 4, {}},
        // Lower gravity in space: the same level is as clean, but for the exit teleport space's levels are
        // left by.
        {"clean.xml", 46, {{E, "missing-element", "\"winTeleport\""}}},
        // From level 47 on the ball starts held in the entrance teleport: neither ground nor off its picture.
        {"entrance_teleport.xml", 48, {}},
        {"no_score.xml", 4, {{E, "max-score", "0"}}},
        {"no_view_points.xml", 4, {{E, "no-view-points", "view points"}}},
        {"view_points_out_of_order.xml", 4, {{E, "view-point-order", "view point 3"}}},
        {"shapeless_body.xml", 4, {{W, "shapeless-body", "crate1"}}},
        {"picture_off_body.xml", 4, {{W, "picture-off-body", "star2"}}},
        // Ground past the exit (the floor) is fine; a body nobody can see is not, nor one reaching a screen
        // out.
        {"outside_frame.xml", 4, {{E, "outside-frame", "box1"}, {W, "outside-frame", "ledge1"}}},
        // Standing on the floor and side by side is touching; sinking in and cutting through are overlaps.
        {"static_overlap.xml", 4, {{E, "static-overlap", "rock1"}, {E, "static-overlap", "hill2"}}},
        {"inside_ground.xml",
         4,
         {{E, "star-in-ground", "star1"},
          {E, "checkpoint-in-ground", "checkpoint 1 "},
          {E, "checkpoint-in-ground", "checkpoint 2:"},
          {W, "checkpoint-in-ground", "checkpoint 3:"}}},
        // star2 is out of reach in 15 m/s^2 and within reach in space's 13; star1 is an easy jump in both.
        {"star_reach.xml", 4, {{E, "star-out-of-reach", "star2"}, {E, "star-out-of-reach", "star3"}}},
        {"star_reach.xml",
         46,
         {{E, "star-out-of-reach", "star3"}, {E, "missing-element", "\"winTeleport\""}}},
        // A star under a roof is out of reach from the floor, unless a graviton lets the ball fall onto the
        // roof.
        {"star_under_roof.xml", 55, {{E, "star-out-of-reach", "star1"}}},
        {"star_under_roof_graviton.xml", 55, {}},
        // As high as star_reach's star2, but in a pool the ball swims up through (the pool has no art here).
        {"star_in_water.xml",
         4,
         {{W, "missing-frame", "\"water1\""}, {W, "missing-frame", "\"water1_0001\""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " as level " + std::to_string(c.level));
        const LevelReport r = check(kFixtures + c.file, c.level);
        ASSERT_EQ(r.findings.size(), c.findings.size()) << describe(r);
        // Matched one to one, in any order.
        std::vector<bool> used(r.findings.size(), false);
        for (const Expected& e : c.findings) {
            bool found = false;
            for (size_t i = 0; i < r.findings.size() && !found; ++i) {
                const Finding& f = r.findings[i];
                if (used[i] || f.severity != e.severity || f.kind != e.kind ||
                    f.text.find(e.mentions) == std::string::npos)
                    continue;
                used[i] = found = true;
            }
            EXPECT_TRUE(found) << "no " << (e.severity == E ? "error" : "warning") << " [" << e.kind
                               << "] mentioning " << e.mentions << " in\n"
                               << describe(r);
        }
        EXPECT_EQ(r.count(E), int(std::count_if(c.findings.begin(), c.findings.end(), [](const Expected& e) {
                      return e.severity == Severity::Error;
                  })));
    }
}

TEST_F(CheckLevelsTest, WhatTheScriptNeedsAndTheFileLacksIsListedOnceByName) {
    // Level 1's script builds its land, logs, crate, pond and bridge by name; the file has a generic floor
    // only. The script may come to ask for more, so the names below are a floor, and nothing but missing
    // elements may be reported.
    const LevelReport r = check(kFixtures + "missing_elements.xml", 1, {}, false);
    std::map<std::string, int> named;
    for (const Finding& f : r.findings) {
        EXPECT_EQ(f.kind, "missing-element") << describe(r);
        EXPECT_EQ(f.severity, Severity::Error) << describe(r);
        const size_t q = f.text.find('"');
        if (q != std::string::npos) ++named[f.text.substr(q + 1, f.text.find('"', q + 1) - q - 1)];
    }
    for (const char* name : {"land1", "land2", "wood1", "wood2", "box1", "water1", "bridge1", "bridge6"})
        EXPECT_EQ(named[name], 1) << name << "\n" << describe(r);
}

TEST_F(CheckLevelsTest, ReportLinesNameTheLevelTheGradeAndTheKind) {
    CheckRequest request;
    request.file = kFixtures + "no_view_points.xml";
    request.level = 4;
    request.generic = true;
    request.name = "level_04";
    const LevelReport r = session.check(request);
    ASSERT_EQ(r.lines().size(), 1u);
    EXPECT_EQ(r.lines()[0].rfind("level_04: error: ", 0), 0u) << r.lines()[0];
    EXPECT_NE(r.lines()[0].find("[no-view-points]"), std::string::npos);
}

TEST_F(CheckLevelsTest, BadRequestsAreErrorsNotCrashes) {
    // No level number to build by, a file that is not there, a file that is not XML.
    const std::string junk = ::testing::TempDir() + "/level_05.xml";
    std::ofstream(junk) << "<level><frame x=\"0\" y=\"0\" w=\"1000\" h=\"360\"/><star1 x=";
    struct Bad {
        std::string file;
        int level;
    };
    for (const Bad& b :
         std::vector<Bad>{{kFixtures + "clean.xml", 0}, {kFixtures + "level_07.xml", 0}, {junk, 0}}) {
        SCOPED_TRACE(b.file);
        const LevelReport r = check(b.file, b.level);
        EXPECT_GT(r.count(Severity::Error), 0) << describe(r);
        EXPECT_TRUE(r.has("file")) << describe(r);
    }
}

TEST_F(CheckLevelsTest, ThePictureIsAPngOfTheWholeLevel) {
    const std::string png = ::testing::TempDir() + "/check_levels_picture/clean.png";
    std::filesystem::remove(png);
    const LevelReport r = check(kFixtures + "clean.xml", 4, png);
    ASSERT_EQ(r.png, png) << describe(r);
    std::ifstream in(png, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    ASSERT_TRUE(in) << png;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head) + 1, 3), "PNG");
    const auto be32 = [&](int at) {
        return (unsigned(head[at]) << 24) | (unsigned(head[at + 1]) << 16) | (unsigned(head[at + 2]) << 8) |
               unsigned(head[at + 3]);
    };
    // The frame is 1598 x 576 points, drawn at a point a pixel with room around it and a header above.
    EXPECT_GT(be32(16), 1598u);
    EXPECT_GT(be32(20), 576u);
}

TEST(CheckLevelsNames, TheLevelNumberComesFromTheFileName) {
    struct Name {
        const char* file;
        int level;
    };
    for (const Name& n : std::vector<Name>{{"assets/Physics/level_03.xml", 3},
                                           {"level_75.xml", 75},
                                           {"level_76.xml", 0},
                                           {"level_00.xml", 0},
                                           {"level_3b.xml", 0},
                                           {"clean.xml", 0}})
        EXPECT_EQ(check_levels::levelNumberFromFileName(n.file), n.level) << n.file;
}

}  // namespace
