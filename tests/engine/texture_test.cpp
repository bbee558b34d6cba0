// Textures: PNG decoding, premultiplication, pixel-format conversion, and the texture cache's life rules.

#include <gtest/gtest.h>

#include <fstream>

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

// Every colour at every alpha, in every format, against the rule each format follows: premultiply with
// rounding, then the nearest level of the format's channel widths (RGB5A1 instead decides coverage on
// the straight alpha and keeps opaque colour straight). The same rule holds for already premultiplied
// pixels, which are only quantised.
TEST_F(TextureTest, EveryChannelValueAtEveryAlphaConvertsByTheFormatsRule) {
    auto level = [](int v, int bits) {
        const int maxv = (1 << bits) - 1, code = (v * maxv + 127) / 255;
        return (code * 255 + maxv / 2) / maxv;
    };
    auto expected = [&](PixelFormat f, const uint8_t* s, bool straight) {
        int r = s[0], g = s[1], b = s[2], a = s[3];
        if (f == PixelFormat::RGB5A1) {
            const bool on = a >= 128;
            if (straight && !on) r = g = b = 0;
            return std::vector<int>{level(r, 5), level(g, 5), level(b, 5), on ? 255 : 0};
        }
        if (straight) {
            r = (r * a + 127) / 255, g = (g * a + 127) / 255, b = (b * a + 127) / 255;
        }
        switch (f) {
            case PixelFormat::RGBA4444:
                return std::vector<int>{level(r, 4), level(g, 4), level(b, 4), level(a, 4)};
            case PixelFormat::RGB565:
                return std::vector<int>{level(r, 5), level(g, 6), level(b, 5), 255};
            case PixelFormat::A8:
                return std::vector<int>{a, a, a, a};
            default:
                return std::vector<int>{r, g, b, a};
        }
    };
    // 256 x 256: x is the colour value (three different ones per pixel), y the alpha.
    Image img(256, 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            uint8_t* p = img.pixel(x, y);
            p[0] = uint8_t(x), p[1] = uint8_t(255 - x), p[2] = uint8_t(x * 7), p[3] = uint8_t(y);
        }
    }
    for (PixelFormat f : {PixelFormat::RGBA8888, PixelFormat::RGBA4444, PixelFormat::RGB5A1,
                          PixelFormat::RGB565, PixelFormat::A8}) {
        {
            // An image handed over converts in its own buffer to what a copied one gives.
            Texture copied, moved;
            Image handed = img;
            ASSERT_TRUE(copied.initWithImage(img, f));
            ASSERT_TRUE(moved.initWithImage(std::move(handed), f));
            EXPECT_TRUE(moved.getPixels() == copied.getPixels()) << pixelFormatName(f);
            EXPECT_TRUE(handed.empty());
        }
        for (bool straight : {true, false}) {
            Texture t;
            ASSERT_TRUE(straight ? t.initWithImage(img, f)
                                 : t.initWithData(img.getData().data(), 256, 256, f));
            std::vector<uint8_t> quantised = img.getData();
            quantizePixels(quantised, f);
            int wrong = 0;
            for (size_t i = 0; i < t.getPixels().size() && wrong < 5; i += 4) {
                const std::vector<int> want = expected(f, &img.getData()[i], straight);
                const std::vector<int> kept(t.getPixels().begin() + long(i),
                                            t.getPixels().begin() + long(i) + 4);
                if (kept != want) {
                    ++wrong;
                    ADD_FAILURE() << pixelFormatName(f) << (straight ? " straight" : " premultiplied")
                                  << " pixel " << i / 4 << ": " << ::testing::PrintToString(kept) << " want "
                                  << ::testing::PrintToString(want);
                }
                if (!straight && !std::equal(kept.begin(), kept.end(), quantised.begin() + long(i))) {
                    ++wrong;
                    ADD_FAILURE() << pixelFormatName(f) << ": quantizePixels disagrees at pixel " << i / 4;
                }
            }
        }
    }
}

// Images decoded ahead on worker threads come out as the plain load gives them; what cannot be decoded is
// reported when asked for, once, as it would have been.
TEST_F(TextureTest, PrefetchedImagesAreTheSameTexturesAndTheirFailuresTheSameLogs) {
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
        Image img(64 + i, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64 + i; ++x) {
                uint8_t* p = img.pixel(x, y);
                p[0] = uint8_t(x * 3 + i), p[1] = uint8_t(y * 7), p[2] = uint8_t(i * 40),
                p[3] = uint8_t(x + y);
            }
        names.push_back("ahead" + std::to_string(i) + ".png");
        ASSERT_TRUE(img.savePng(dir.path() + "/" + names.back()));
    }
    {
        std::ofstream bad(dir.path() + "/broken.png", std::ios::binary);
        bad << std::string("\x89PNG\r\n\x1a\n", 8) << std::string(40, 'x');
    }
    // The plain load of the same files, for comparison.
    std::vector<std::vector<uint8_t>> plain;
    for (const std::string& n : names)
        plain.push_back(TextureCache::instance().addImage(n)->getPixels());
    TextureCache::resetInstance();

    std::vector<std::string> ahead = names;
    ahead.push_back("broken.png");
    ahead.push_back("nowhere.png");  // not found: skipped now, reported when asked for
    TextureCache::instance().prefetch(ahead);
    TextureCache::instance().prefetch(ahead);  // asked twice: one job each
    EXPECT_EQ(TextureCache::instance().prefetchedCount(), names.size() + 1);
    // Asked for in the reverse order, so some are taken over before any worker reached them.
    for (size_t i = names.size(); i-- > 0;) {
        Ptr<Texture> t = TextureCache::instance().addImage(names[i]);
        ASSERT_TRUE(t) << names[i];
        EXPECT_TRUE(t->getPixels() == plain[i]) << names[i];
        EXPECT_EQ(t->getPixelsWide(), 64 + int(i));
    }
    LogCapture log;
    EXPECT_FALSE(TextureCache::instance().addImage("broken.png"));
    EXPECT_FALSE(TextureCache::instance().addImage("broken.png"));
    EXPECT_FALSE(TextureCache::instance().addImage("nowhere.png"));
    EXPECT_EQ(log.count("cannot load image \"broken.png\""), 1);
    EXPECT_EQ(log.count("image not found: \"nowhere.png\""), 1);
    EXPECT_EQ(TextureCache::instance().prefetchedCount(), 0u);
    // Cached now: asking ahead again decodes nothing.
    TextureCache::instance().prefetch(names);
    EXPECT_EQ(TextureCache::instance().prefetchedCount(), 0u);
}
