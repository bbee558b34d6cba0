// Runs that never draw load no pixels: a texture then knows only the size its PNG header gives, and the
// frames and sprites made from it measure exactly as they do in a drawn run.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets.h"
#include "engine/frame_cache.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/stage.h"
#include "engine/texture_cache.h"

using namespace engine;

namespace {

class NoDecodeTest : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        TextureCache::setDecodeImages(true);
        reset();
    }
    static void reset() {
        Stage::resetInstance();
        Assets::resetInstance();
        TextureCache::resetInstance();
        FrameCache::resetInstance();
        Assets::instance().setSearchPaths({std::string(TUMBO_FIXTURE_DIR) + "/atlas"});
    }
    struct Measure {
        Size texture;
        Size sprite;
        Rect frame;
    };
    static Measure measure(const char* frame) {
        EXPECT_TRUE(FrameCache::instance().addSpriteFramesWithFile("sheet.plist"));
        Measure m;
        if (Texture* t = TextureCache::instance().getTextureForKey("sheet.png"))
            m.texture = t->getContentSize();
        auto s = Sprite::createWithSpriteFrameName(frame);
        EXPECT_TRUE(s) << frame;
        if (s) m.sprite = s->getContentSize();
        if (SpriteFrame* f = FrameCache::instance().getSpriteFrameByName(frame))
            m.frame = f->getRectInPixels();
        return m;
    }
};

TEST_F(NoDecodeTest, SizesMatchADecodedRunAndNothingUploads) {
    for (const char* frame : {"arrow.png", "arrow_rot.png", "dot.png"}) {
        reset();
        TextureCache::setDecodeImages(true);
        Measure drawn = measure(frame);
        reset();
        TextureCache::setDecodeImages(false);
        Measure headless = measure(frame);
        EXPECT_GT(drawn.texture.width, 0) << frame;
        EXPECT_EQ(headless.texture, drawn.texture) << frame;
        EXPECT_EQ(headless.sprite, drawn.sprite) << frame;
        EXPECT_EQ(headless.frame, drawn.frame) << frame;
        Texture* t = TextureCache::instance().getTextureForKey("sheet.png");
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->getPixels().empty());
        // No GL call is made for it: there is no context in such a run.
        EXPECT_EQ(t->getName(), 0u);
    }
}

TEST_F(NoDecodeTest, AFileThatIsNotAPngIsRefusedOnceWithALogLine) {
    TextureCache::setDecodeImages(false);
    const std::string dir = ::testing::TempDir();
    Assets::instance().setSearchPaths({dir});
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"short.png", std::string("\x89PNG\r\n\x1a\n", 8)},
        {"text.png", std::string(64, 'x')},
        // A valid signature and IHDR with a zero width.
        {"zero.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\0\0\0\0\x10", 24)},
    };
    for (const auto& c : cases) {
        std::ofstream(dir + "/" + c.name, std::ios::binary) << c.bytes;
        LogCapture log;
        EXPECT_EQ(TextureCache::instance().addImage(c.name), nullptr) << c.name;
        EXPECT_TRUE(log.contains("cannot read the size")) << c.name;
        LogCapture again;
        EXPECT_EQ(TextureCache::instance().addImage(c.name), nullptr) << c.name;
        EXPECT_FALSE(again.contains(c.name)) << c.name << ": refused once, then remembered";
    }
}

}  // namespace
