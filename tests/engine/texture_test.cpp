// Textures: PNG decoding, premultiplication, pixel-format conversion, and the texture cache's life rules.

#include <gtest/gtest.h>

#include "engine/assets.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/stage.h"
#include "engine/texture.h"
#include "engine/texture_cache.h"
#include "temp_dir.h"

using namespace engine;

namespace {

// The stage, the asset paths, the cache and the default pixel format are all global, so they are
// reset around each test; otherwise a format or texture left by one test would change what the
// next one loads.
class TextureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Stage::resetInstance();
        Assets::resetInstance();
        TextureCache::resetInstance();
        Texture::setDefaultPixelFormat(PixelFormat::RGBA8888);
        // The second path is this test's temporary directory, so a file made with dir.write() is
        // found by its bare name, just like the atlas fixtures. The paths go in after the reset
        // because they belong to the new Assets instance.
        Assets::instance().setSearchPaths({std::string(TUMBO_FIXTURE_DIR) + "/atlas", dir.path()});
    }
    void TearDown() override {
        Texture::setDefaultPixelFormat(PixelFormat::RGBA8888);
        TextureCache::resetInstance();
        Assets::resetInstance();
    }
    engine_test::TempDir dir;
};

std::string onePixelPng(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t px[4] = {r, g, b, a};
    Image img;
    img.initWithRgba(1, 1, px);
    return img.encodePng();
}

// Widened to int so that a failed comparison prints plain numbers. The texture must have at least
// one pixel.
std::vector<int> pixel0(const Texture& t) {
    return {t.getPixels()[0], t.getPixels()[1], t.getPixels()[2], t.getPixels()[3]};
}

}  // namespace

TEST_F(TextureTest, PngRoundTripAndCorruptInput) {
    Image img(3, 2);
    // Only the last pixel is given values. Red 200 with alpha 100 would come back as 78 if the
    // round trip premultiplied, so equal data shows that Image keeps straight alpha.
    img.pixel(2, 1)[0] = 200;
    img.pixel(2, 1)[3] = 100;
    Image back;
    ASSERT_TRUE(back.initWithPngData(img.encodePng()));
    EXPECT_EQ(back.getWidth(), 3);
    EXPECT_EQ(back.getHeight(), 2);
    EXPECT_EQ(back.getData(), img.getData());

    std::string good = img.encodePng();
    // The bad inputs are empty, without a signature, cut off halfway, and an intact 8-byte PNG
    // signature followed by rubbish. Each must leave the image empty and give a reason.
    for (const std::string& bad : {std::string(), std::string("not a png"), good.substr(0, good.size() / 2),
                                   good.substr(0, 8) + std::string(100, '\xff')}) {
        Image out;
        std::string why;
        EXPECT_FALSE(out.initWithPngData(bad, &why)) << bad.size();
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(why.empty());
    }
}

TEST_F(TextureTest, PixelsArePremultipliedAndConvertedToTheDefaultFormat) {
    // Straight (255, 128, 0) at alpha 128, loaded in each format.
    struct Case {
        PixelFormat format;
        // In RGB5A1, green 128 becomes 16 of 31, which widens to 132. In RGB565 the premultiplied
        // green 64 becomes 16 of 63, which widens to 65. A8 keeps the alpha alone and repeats it
        // in all four bytes.
        std::vector<int> expected;  // premultiplied RGBA8888 as kept after conversion
    } cases[] = {
        {PixelFormat::RGBA8888, {128, 64, 0, 128}},
        {PixelFormat::RGBA4444, {136, 68, 0, 136}},  // 4 bits a channel: 8/15 and 4/15
        {PixelFormat::RGB5A1, {255, 132, 0, 255}},   // one bit of alpha: opaque, colour kept straight
        {PixelFormat::RGB565, {132, 65, 0, 255}},    // no alpha: opaque premultiplied colour
        {PixelFormat::A8, {128, 128, 128, 128}},
    };
    dir.write("half.png", onePixelPng(255, 128, 0, 128));
    for (const Case& c : cases) {
        // Without this reset, addImage would hand back the texture made for the previous format,
        // since the file name stays the same.
        TextureCache::resetInstance();
        Texture::setDefaultPixelFormat(c.format);
        Ptr<Texture> t = TextureCache::instance().addImage("half.png");
        ASSERT_TRUE(t) << pixelFormatName(c.format);
        EXPECT_EQ(t->getPixelFormat(), c.format);
        EXPECT_EQ(pixel0(*t), c.expected) << pixelFormatName(c.format);
    }
    // RGB5A1 drops what is mostly transparent altogether.
    dir.write("faint.png", onePixelPng(255, 255, 255, 100));
    // Alpha 100 is below half of 255, so the single alpha bit becomes 0 and the colour goes with
    // it. The new file name makes another cache reset unnecessary.
    Texture::setDefaultPixelFormat(PixelFormat::RGB5A1);
    EXPECT_EQ(pixel0(*TextureCache::instance().addImage("faint.png")), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(TextureTest, MissingOrCorruptImagesAreLoggedOnceAndAnswerNull) {
    LogCapture logs;
    for (const char* name : {"no_such.png", "corrupt.png"}) {
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(TextureCache::instance().addImage(name)) << name;
        int lines = 0;
        for (const std::string& l : logs.lines())
            lines += l.find(name) != std::string::npos;
        EXPECT_EQ(lines, 1) << name;
    }
    // A failed name is remembered well enough to keep the log quiet, yet it does not count as a
    // cached texture.
    EXPECT_EQ(TextureCache::instance().size(), 0u);
}

TEST_F(TextureTest, CacheSharesRemovesAndDropsUnused) {
    TextureCache& cache = TextureCache::instance();
    Ptr<Texture> sheet = cache.addImage("sheet.png");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->getPixelsWide(), 128);
    EXPECT_EQ(cache.addImage("sheet.png").get(), sheet.get());
    EXPECT_EQ(cache.getTextureForKey("sheet.png"), sheet.get());
    EXPECT_EQ(cache.getTextureForKey("beside.png"), nullptr);  // a look-up never loads
    // The returned pointer is a temporary that dies with this statement, which leaves the cache as
    // the only holder of beside.png.
    ASSERT_TRUE(cache.addImage("beside.png"));

    // Only the texture nobody holds goes.
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.getTextureForKey("beside.png"), nullptr);
    EXPECT_EQ(cache.getTextureForKey("sheet.png"), sheet.get());

    // Unlike removeUnusedTextures, this drops the entry even though the test still holds the
    // texture.
    cache.removeTexture(sheet.get());
    EXPECT_EQ(cache.getTextureForKey("sheet.png"), nullptr);
    EXPECT_EQ(sheet->getPixelsWide(), 128);  // the holder's texture lives on
    ASSERT_TRUE(cache.addImage("sheet.png"));
    cache.removeTextureForKey("sheet.png");
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(TextureTest, ContentSizeFollowsTheContentScaleFactor) {
    // At factor 2 the 128 by 64 pixel sheet measures 64 by 32 points.
    Stage::instance().setContentScaleFactor(2);
    Ptr<Texture> t = TextureCache::instance().addImage("sheet.png");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getContentSize(), Size(64, 32));
    EXPECT_EQ(t->getContentSizeInPixels(), Size(128, 64));
}
