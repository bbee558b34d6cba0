// The sprite-frame cache: atlas formats, aliases, texture look-up rules, removal by file, and bad atlases.

#include <gtest/gtest.h>

#include "engine/assets.h"
#include "engine/frame_cache.h"
#include "engine/log.h"
#include "engine/plist.h"
#include "engine/stage.h"
#include "engine/texture_cache.h"

using namespace engine;

namespace {

// Starts each test with empty caches and with the atlas fixture folder as the single search path,
// so atlas files can be named without a folder.
class FrameCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Stage::resetInstance();
        Assets::resetInstance();
        TextureCache::resetInstance();
        FrameCache::resetInstance();
        Assets::instance().setSearchPaths({std::string(TUMBO_FIXTURE_DIR) + "/atlas"});
    }
    // Goes from user to used: the frames are dropped first, then the textures they point to, then
    // the file look-up that served both.
    void TearDown() override {
        FrameCache::resetInstance();
        TextureCache::resetInstance();
        Assets::resetInstance();
    }
    // Bound when the fixture is constructed, which is before SetUp calls resetInstance. The tests
    // therefore rely on the instance keeping its address across a reset.
    FrameCache& cache = FrameCache::instance();
};

}  // namespace

TEST_F(FrameCacheTest, ReadsFormatTwoFrames) {
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist"));
    // A rotated frame keeps its upright size in the rect: arrow_rot.png reports 32 by 48, the same
    // as its source size, and only the flag tells that it is turned. The frame dot.png is trimmed,
    // with 8 by 8 pixels left of a 16 by 16 source, and its offset records where the remaining
    // part sits.
    struct Case {
        const char* name;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size source;
    } cases[] = {
        {"arrow.png", {0, 0, 32, 48}, false, {0, 0}, {32, 48}},
        {"arrow_rot.png", {32, 0, 32, 48}, true, {0, 0}, {32, 48}},
        {"dot.png", {0, 48, 8, 8}, false, {2, -2}, {16, 16}},
    };
    for (const Case& c : cases) {
        SpriteFrame* f = cache.getSpriteFrameByName(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->getRectInPixels(), c.rect) << c.name;
        EXPECT_EQ(f->isRotated(), c.rotated) << c.name;
        EXPECT_EQ(f->getOffsetInPixels(), c.offset) << c.name;
        EXPECT_EQ(f->getOriginalSizeInPixels(), c.source) << c.name;
        // Compares pointers: the frames share the one texture held by the texture cache and do not
        // load their own.
        EXPECT_EQ(f->getTexture(), TextureCache::instance().getTextureForKey("sheet.png")) << c.name;
    }
}

TEST_F(FrameCacheTest, ReadsFormatThreeWithAliasesAndTheRealTextureName) {
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet_v3.plist"));
    SpriteFrame* f = cache.getSpriteFrameByName("v3_arrow");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isRotated());
    EXPECT_EQ(f->getRectInPixels(), Rect(32, 0, 32, 48));
    // An alias is a second name for the same frame object, not a copy, so the pointers must be
    // equal.
    EXPECT_EQ(cache.getSpriteFrameByName("v3_arrow_alias"), f);
    EXPECT_EQ(cache.getSpriteFrameByName("pointer"), f);
    // realTextureFileName wins over textureFileName.
    EXPECT_NE(TextureCache::instance().getTextureForKey("sheet.png"), nullptr);

    cache.removeSpriteFramesFromFile("sheet_v3.plist");
    EXPECT_EQ(cache.findSpriteFrame("v3_arrow"), nullptr);
    // Aliases have to go together with their file, or a name would still lead to a frame that was
    // removed.
    EXPECT_EQ(cache.findSpriteFrame("pointer"), nullptr);
}

TEST_F(FrameCacheTest, WithoutATextureNameTheImageBesideTheAtlasIsUsed) {
    ASSERT_TRUE(cache.addSpriteFramesWithFile("beside.plist"));
    SpriteFrame* f = cache.getSpriteFrameByName("beside_frame");
    ASSERT_NE(f, nullptr);
    // The texture key is the atlas name with its extension replaced: beside.plist gives
    // beside.png.
    EXPECT_EQ(f->getTexture()->getKey(), "beside.png");
}

TEST_F(FrameCacheTest, RemovingAFileRemovesOnlyItsFrames) {
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist"));
    ASSERT_TRUE(cache.addSpriteFramesWithFile("beside.plist"));
    // Taken once both atlases are loaded. Adding one of them again must still return true, because
    // its frames are available, but must leave this number unchanged.
    size_t all = cache.size();
    EXPECT_TRUE(cache.addSpriteFramesWithFile("sheet.plist"));  // again: nothing new
    EXPECT_EQ(cache.size(), all);
    // The Ptr holds its own reference, so removing the file only takes away the reference of the
    // cache. With a plain pointer the read further down could touch a destroyed frame.
    Ptr<SpriteFrame> held = cache.findSpriteFrame("arrow.png");
    cache.removeSpriteFramesFromFile("sheet.plist");
    EXPECT_EQ(cache.findSpriteFrame("arrow.png"), nullptr);
    EXPECT_NE(cache.findSpriteFrame("beside_frame"), nullptr);
    // The loaded mark has to be cleared too. If the file still counted as loaded, the last load in
    // this test would add nothing, just like the repeated one above.
    EXPECT_FALSE(cache.isSpriteFramesWithFileLoaded("sheet.plist"));
    EXPECT_EQ(held->getRectInPixels(), Rect(0, 0, 32, 48));  // a holder's frame stays usable
    // And it can be loaded again.
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist"));
    EXPECT_NE(cache.findSpriteFrame("arrow.png"), nullptr);
}

TEST_F(FrameCacheTest, MissingFrameIsNullWithOneLogLine) {
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist"));
    LogCapture logs;
    EXPECT_EQ(cache.getSpriteFrameByName("nope_0001"), nullptr);
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.count("nope_0001"), 1);
    // The quiet look-up for existence checks logs nothing.
    EXPECT_EQ(cache.findSpriteFrame("nope_0001"), nullptr);
    // Still one line, the one from getSpriteFrameByName, so the second look-up added none.
    EXPECT_EQ(logs.lines().size(), 1u);
}

TEST_F(FrameCacheTest, BadAtlasesAreRefusedWithOneLogLineAndAddNothing) {
    // These fail at different stages: the file is absent, its text breaks off, its texture is
    // absent or unreadable, or, in the last case, an image is passed where an atlas is expected.
    const char* files[] = {"no_such.plist", "truncated.plist", "missing_texture.plist",
                           "corrupt_texture.plist", "corrupt.png"};
    for (const char* f : files) {
        // Created anew for each file, so the line counts below do not include messages from
        // earlier files.
        LogCapture logs;
        EXPECT_FALSE(cache.addSpriteFramesWithFile(f)) << f;
        EXPECT_GE(logs.count(f), 1) << f;
        EXPECT_LE(logs.lines().size(), 2u)
            << f;  // the atlas's line, and the texture's when it is the texture
        // Also covers atlases whose text is readable but whose texture fails: none of their frames
        // may stay behind.
        EXPECT_EQ(cache.size(), 0u) << f;
        EXPECT_FALSE(cache.isSpriteFramesWithFileLoaded(f));
    }
}

TEST(Plist, ValuesAndLenientConversions) {
    // The key orphan is followed by the end of the dict and has no value. It must not make the
    // parse fail; it reads as none.
    const char* xml = R"(<?xml version="1.0"?><plist version="1.0"><dict>
        <key>s</key><string>12.5</string><key>i</key><integer>-7</integer><key>r</key><real>0.25</real>
        <key>t</key><true/><key>a</key><array><string>x</string><integer>2</integer></array>
        <key>d</key><data>aGVsbG8=</data><key>orphan</key></dict></plist>)";
    PlistValue root;
    ASSERT_TRUE(parsePlist(xml, root));
    EXPECT_FLOAT_EQ(root["s"].asFloat(), 12.5f);
    EXPECT_EQ(root["i"].asInt(), -7);
    EXPECT_EQ(root["i"].asString(), "-7");
    EXPECT_DOUBLE_EQ(root["r"].asDouble(), 0.25);
    EXPECT_TRUE(root["t"].asBool());
    EXPECT_EQ(root["a"].asArray().size(), 2u);
    // Data elements are decoded from Base64 while parsing, so asString gives the plain bytes.
    EXPECT_EQ(root["d"].asString(), "hello");
    EXPECT_TRUE(root["orphan"].isNone());
    // Looking up an absent key gives a none value that can be indexed again, so chained look-ups
    // need no check at each step.
    EXPECT_TRUE(root["missing"]["deeper"].isNone());
    EXPECT_EQ(plistRect("{{1,2},{3,4}}"), Rect(1, 2, 3, 4));
    EXPECT_EQ(plistPoint("{-1.5, 2}"), Vec2(-1.5f, 2));
    // Text that does not hold the expected numbers gives a default Size instead of an error.
    EXPECT_EQ(plistSize("{oops}"), Size());
    // This is well-formed XML, but it is refused because its root element is not a plist.
    EXPECT_FALSE(parsePlist("<html/>", root));
}
