// The generated atlases: every one the game loads exists and is sound, every frame of the art
// table is in its atlas at its size and has something drawn in it, and the frames the game asks for
// by name are there.

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdio>
#include <set>

#include "asset_files.h"
#include "tools/make_assets/art_table.h"

using namespace asset_test;

namespace {

// Every atlas the game loads by name: the shared ones and the levels' own.
std::vector<std::string> allAtlasNames() {
    std::vector<std::string> names = tools::sharedAtlasNames();
    char buf[32];
    for (int n = 1; n <= 75; ++n) {
        if ((n >= 1 && n <= 29) || (n >= 31 && n <= 45) || (n >= 46 && n <= 59) || (n >= 61 && n <= 75)) {
            std::snprintf(buf, sizeof buf, "Level_%02d", n);
            names.push_back(buf);
        }
    }
    for (const char* extra :
         {"Level_01a", "Level_02a", "Level_03a", "Level_03b", "Level_04a", "Level_05a", "Level_06a",
          "Level_06b", "Level_07a", "Level_07b", "Level_08a", "Level_08b", "Level_09a", "Level_10a",
          "Level_11a", "Level_12a", "Level_13a", "Level_14a", "Level_01w", "Level_03w", "Level_05w",
          "Level_06w", "Level_07w", "Level_09w", "Level_10w", "Level_11w", "Level_12w", "Level_13w",
          "Level_14w", "Level_17w", "Level_18w", "Level_19w", "Level_21w", "Level_23w", "Level_24w",
          "Level_25w", "Level_26w", "Level_28w", "Level_29w"})
        names.push_back(extra);
    return names;
}

// Scans the rectangle row by row and stops at the first pixel whose fourth channel is above zero,
// so one faint pixel is enough. An empty or negative size runs no loop and counts as blank. The
// bounds are not checked here, so the caller must pass a rectangle that lies inside the image.
bool hasInk(const engine::Image& img, const FrameRect& r) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (img.pixel(x, y)[3] > 0) return true;
    return false;
}

}  // namespace

// Checks each atlas in three stages: the plist and texture load, the picture has the size the
// metadata claims, and the frames lie inside it without touching each other's pixels. The later
// stages rely on the earlier ones, which is why the load checks are ASSERTs and most of the rest
// are EXPECTs.
TEST(AtlasFiles, EveryAtlasLoadsWithItsTextureAndFramesInsideIt) {
    for (const std::string& name : allAtlasNames()) {
        SCOPED_TRACE(name);
        const Atlas& a = loadAtlas(name);
        // loadAtlas leaves parsed false when the plist does not load or lacks its frames or
        // metadata dict. ASSERT ends the test at that point, so atlases further down the list are
        // not reached.
        ASSERT_TRUE(a.parsed) << "missing or unreadable " << name << ".plist";
        EXPECT_EQ(a.textureFile, name + ".png");
        ASSERT_FALSE(a.image.empty()) << "texture does not load";
        // The frame limits below are taken from the metadata size, so this equality is what makes
        // them hold for the real picture as well.
        EXPECT_EQ(a.image.getWidth(), a.sizeW);
        EXPECT_EQ(a.image.getHeight(), a.sizeH);
        EXPECT_LE(a.image.getWidth(), 4096);
        EXPECT_LE(a.image.getHeight(), 4096);
        // Copied from the map into a vector so that each pair can be visited once by index, with j
        // starting at i + 1.
        std::vector<std::pair<std::string, FrameRect>> frames(a.frames.begin(), a.frames.end());
        for (size_t i = 0; i < frames.size(); ++i) {
            const FrameRect& r = frames[i].second;
            SCOPED_TRACE(frames[i].first);
            // The checks here read w across and h down without swapping them, so they only fit
            // frames stored upright.
            EXPECT_FALSE(r.rotated);
            // A rectangle that loadAtlas could not read arrives with w and h of -1 and is caught
            // here, before it enters the bounds and overlap sums.
            ASSERT_GT(r.w, 0);
            ASSERT_GT(r.h, 0);
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            // The right and bottom edges are exclusive, so a frame at x=1000 with w=24 just fits a
            // 1024-wide atlas.
            EXPECT_LE(r.x + r.w, a.sizeW);
            EXPECT_LE(r.y + r.h, a.sizeH);
            // Overlapping frames would bleed into each other.
            for (size_t j = i + 1; j < frames.size(); ++j) {
                const FrameRect& o = frames[j].second;
                // Two rectangles are apart when one ends before the other begins on at least one
                // axis. Shared edges are allowed: x=0, w=10 next to x=10 gives 10 <= 10 and
                // passes, while x=9 would fail unless the frames are apart vertically.
                bool apart = r.x + r.w <= o.x || o.x + o.w <= r.x || r.y + r.h <= o.y || o.y + o.h <= r.y;
                EXPECT_TRUE(apart) << "overlaps " << frames[j].first;
            }
        }
    }
}

// Goes from the table to the files: each row is expanded into frame names by rowFrames, and each
// name is looked up in that row's atlas and compared with the row's width and height. Frames
// present in an atlas but absent from the table are not reported here.
TEST(AtlasFiles, EveryFrameOfTheArtTableIsInItsAtlasAtItsSizeAndDrawn) {
    for (const tools::ArtRow& row : tools::artTable()) {
        const Atlas& a = loadAtlas(row.atlas);
        ASSERT_TRUE(a.parsed) << row.atlas;
        ASSERT_FALSE(a.image.empty()) << row.atlas;
        for (const auto& [frame, n] : tools::rowFrames(row)) {
            SCOPED_TRACE(row.atlas + ": " + frame);
            auto it = a.frames.find(frame);
            // This must be an ASSERT, because the lines below dereference the iterator.
            ASSERT_NE(it, a.frames.end()) << "frame missing";
            EXPECT_EQ(it->second.w, row.w);
            EXPECT_EQ(it->second.h, row.h);
            // Keeps hasInk from reading past the right or bottom edge of the picture. A frame that
            // sticks out is not passed over in silence, since the bounds checks of the test above
            // report it.
            if (it->second.x + it->second.w <= a.image.getWidth() &&
                it->second.y + it->second.h <= a.image.getHeight()) {
                EXPECT_TRUE(hasInk(a.image, it->second)) << "frame is blank";
            }
        }
    }
}

// Pools the frame names of all listed atlases into one set, so a wanted name passes wherever it is
// stored. Moving a frame between listed atlases does not break this test, but renaming or dropping
// it does.
TEST(AtlasFiles, FramesTheGameAsksForByNameExist) {
    std::set<std::string> all;
    for (const std::string& name : allAtlasNames())
        for (const auto& f : loadAtlas(name).frames)
            all.insert(f.first);
    // Faces and animation ends, menu pictures, buttons with their pressed and disabled images.
    const char* wanted[] = {"player_01_0001",
                            "player_08_0123",
                            "player_03_0196",
                            "player_0089",
                            "player_0222",
                            "player_girl_0002",
                            "player_girl_0113",
                            "rollBox_0001",
                            "rollBox_0146",
                            "ninjaBox_0130",
                            "taranBox_0155",
                            "bombBox_0000",
                            "bombBox_0152",
                            "alienBox_0106",
                            "boomBox_0038",
                            "electric_0033",
                            "laserSplash_0004",
                            "boomThorn",
                            "boss1_base_0006",
                            "boss1_pine_0021",
                            "boss3_static_0010",
                            "boss3_angry_0012",
                            "boss4_tired_0019",
                            "boss5_angry_0013",
                            "boss5_pine_0011",
                            "checkFlag_0001",
                            "checkFlag_0032",
                            "checkStick",
                            "star",
                            "bullet",
                            "light_0003",
                            "bigButton",
                            "door",
                            "buttonHoldRight",
                            "buttonLeft",
                            "press",
                            "pressPatch",
                            "pressBase",
                            "steelPlank",
                            "conveer",
                            "conveerWheel",
                            "smallWheel",
                            "bigWheel",
                            "turrel",
                            "barrel",
                            "turrelWheel",
                            "laserOff",
                            "laserOffTimer",
                            "laserEmitter",
                            "laserEmitterLeft",
                            "splashEmitter_0004",
                            "splashRound_0001",
                            "blade",
                            "emitter_0001",
                            "emitter_0002",
                            "decor_2_0002",
                            "beam",
                            "chain",
                            "sphere",
                            "speedUp_0004",
                            "gravity_0004",
                            "teleportIn",
                            "teleportOut",
                            "door0",
                            "door1Long",
                            "door1Middle",
                            "lock2",
                            "key0",
                            "key3",
                            "stone",
                            "cage",
                            "dangerStones",
                            "heart_0001",
                            "heart_0002",
                            "blackHeart_0002",
                            "bar",
                            "grink",
                            "medal_0003",
                            "watch_0001",
                            "ach_0001",
                            "ach_0080",
                            "pause_0001",
                            "pause_0003",
                            "resume_0001",
                            "reset_0003",
                            "soundOn_0001",
                            "soundOff_0001",
                            "exit_0001",
                            "mover_0001",
                            "jumper_0003",
                            "back1",
                            "back2",
                            "bush",
                            "mush1",
                            "mush2",
                            "grass",
                            "land1a",
                            "back5",
                            "bat_0004",
                            "decor_1_0008",
                            "decor_3_0009",
                            "decor_4_0011",
                            "decor_5",
                            "back",
                            "back0",
                            "label",
                            "red",
                            "black",
                            "merchRound",
                            "character_01",
                            "character_08",
                            "flag_00",
                            "mood_1",
                            "mood_5",
                            "Quellary_Logo",
                            "box2d",
                            "circle",
                            "shirts",
                            "pressArraw",
                            "alertDialog",
                            "greenBut",
                            "greyBut",
                            "space",
                            "moon",
                            "factory",
                            "treeL0",
                            "treeL2",
                            "treeR1",
                            "menuBack5",
                            "circleGrad",
                            "menuBackStone",
                            "menuSkull",
                            "menuGround",
                            "menuChain",
                            "menuSpiderNetA",
                            "menuSpiderNetB",
                            "levBtn1",
                            "levBtn2",
                            "tee0",
                            "tee1",
                            "timeCup_GP",
                            "achCup_GP",
                            "play_0001",
                            "play_0003",
                            "play_0004",
                            "mask_0001",
                            "time_0001",
                            "more_0001",
                            "options_0001",
                            "twetter_0001",
                            "facebook_0001",
                            "return_0001",
                            "arrow_0001",
                            "close_0001",
                            "privacy_0001",
                            "star_0001",
                            "star_0003",
                            "laminaria",
                            "waterHide1",
                            "waterHide2",
                            "line",
                            "bossLabel",
                            "steelWheel",
                            "steelCargo",
                            "thornCargo",
                            "fonar_0014",
                            "thorn"};
    for (const char* name : wanted)
        EXPECT_TRUE(all.count(name)) << name;
}

TEST(AtlasFiles, PicturesNamedInLevelFilesExist) {
    // A generic body's "image" is the frame its sprite shows; the tool draws it from the body. The
    // level builds its generic bodies before its script adds the extra atlases ("Level_06a", ...), so
    // the frame must be in an atlas the level itself loads: a frame spilled into an extra atlas is
    // missing in play although the atlases hold it.
    char path[256];
    for (int n = 1; n <= 75; ++n) {
        std::snprintf(path, sizeof path, "%s/Physics/level_%02d.xml", TUMBO_ASSET_DIR, n);
        pugi::xml_document doc;
        if (!doc.load_file(path)) continue;
        const int vol = (n - 1) / 15 + 1;
        std::vector<std::string> loaded = {"Level", "LevelGrad"};
        char buf[32];
        if ((n >= 1 && n <= 29) || (n >= 31 && n <= 45) || (n >= 46 && n <= 59) || (n >= 61 && n <= 75)) {
            std::snprintf(buf, sizeof buf, "Level_%02d", n);
            loaded.push_back(buf);
        }
        std::snprintf(buf, sizeof buf, "Volume_%02d", vol);
        loaded.push_back(buf);
        if (vol == 2) loaded.push_back("Volume_02a");
        std::set<std::string> frames;
        for (const std::string& name : loaded)
            for (const auto& f : loadAtlas(name).frames)
                frames.insert(f.first);
        for (pugi::xml_node e : doc.first_child().children()) {
            std::string name = e.name();
            const char* image = e.attribute("image").value();
            if (name.rfind("body_", 0) != 0 || !*image) continue;
            EXPECT_TRUE(frames.count(image)) << "level " << n << ": " << name << " shows frame " << image
                                             << ", missing from the atlases the level loads itself";
        }
    }
}

// Pins down the list syntax that frameNumbers accepts. A range may run downwards, so "10-8" gives
// 10, 9, 8, and "3-3" gives a single 3. In an "=" entry the right-hand number is the one returned,
// as "26=20" adds 20, but "0=5" adds nothing.
TEST(AtlasFiles, FrameListsReadLikeTheAnimations) {
    struct Case {
        const char* list;
        std::vector<int> frames;
    } cases[] = {
        {"3", {3}},  {"3-3", {3}},         {"10-8", {10, 9, 8}},
        {"0=5", {}}, {"5=0, 5=1", {0, 1}}, {"1, 3-5, 26=20", {1, 3, 4, 5, 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tools::frameNumbers(c.list), c.frames) << c.list;
}

// Works out, for each shaped element of each level, which frame it should show, then looks that
// name up in the pooled set. The order matters: unshaped and exempt elements are dropped first,
// then the frame name is chosen, so a new kind of element without a picture has to be added to the
// exemptions.
TEST(AtlasFiles, EveryShapedElementOfALevelFileHasItsPicture) {
    // Level art follows the level: an element with a body shape shows the picture of its name
    // ("image" for generic bodies, "graph" for platforms), drawn from that shape.
    std::set<std::string> all;
    for (const std::string& name : allAtlasNames())
        for (const auto& f : loadAtlas(name).frames)
            all.insert(f.first);
    // These are matched by whole name, unlike the prefixes tested further down, so "frameTop"
    // would not be exempt.
    const std::set<std::string> noPicture = {"frame",       "frameLeft",  "frameRight",
                                             "checkPoints", "viewPoints", "joints",
                                             "playerBall",  "bossBox",    "ground"};
    char path[256];
    for (int n = 1; n <= 75; ++n) {
        std::snprintf(path, sizeof path, "%s/Physics/level_%02d.xml", TUMBO_ASSET_DIR, n);
        pugi::xml_document doc;
        if (!doc.load_file(path)) continue;
        for (pugi::xml_node e : doc.first_child().children()) {
            std::string name = e.name();
            // A shape is either geom 2 with at least one child, or geom 0 with a positive radius
            // child. as_int gives 0 for a missing geom, so such an element goes by its radius, and
            // a missing radius reads as 0 and leaves it unshaped.
            bool shaped = (e.attribute("geom").as_int() == 2 && e.first_child()) ||
                          (e.attribute("geom").as_int() == 0 && e.child("radius").text().as_double() > 0);
            // The prefixes cover whole families, so "star" also exempts a name such as star3.
            if (!shaped || noPicture.count(name) || name.rfind("star", 0) == 0 ||
                name.rfind("precipice", 0) == 0 || name.rfind("link", 0) == 0 || name.rfind("decor_", 0) == 0)
                continue;
            // The element's own name is the default. A body_ element uses image instead and its
            // graph is not consulted; others use graph when it is not empty. So an element "press"
            // without graph needs the frame press, and with graph="beam" it needs beam.
            std::string frame = name;
            if (name.rfind("body_", 0) == 0) {
                frame = e.attribute("image").value();
                if (frame.empty()) continue;  // a body without a sprite
            } else if (*e.attribute("graph").value()) {
                frame = e.attribute("graph").value();
            }
            EXPECT_TRUE(all.count(frame))
                << "level " << n << ": element " << name << " has no picture " << frame;
        }
    }
}
