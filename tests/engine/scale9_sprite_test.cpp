/*
 * Draws nine-slice sprites through a headless GL context and checks the pixels read back. A small
 * generated picture with a distinct border, centre and corner pixel makes it visible which slice
 * landed where after stretching. The second case looks up a frame that doesn't exist and expects
 * an empty sprite that issues no draw calls. Both reset the stage first, so nothing carries over
 * from other tests.
 */
#include "engine/scale9_sprite.h"

#include <gtest/gtest.h>

#include "engine/image.h"
#include "engine/log.h"
#include "engine/stage.h"
#include "engine/texture.h"
#include "gl_test_util.h"

using namespace engine;

namespace {

// A 12 x 12 picture: a 4-pixel red border, a green centre and one blue pixel in the top-left corner.
Ptr<SpriteFrame> framedPicture() {
    Image img(12, 12);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            bool border = x < 4 || x >= 8 || y < 4 || y >= 8;
            uint8_t* p = img.pixel(x, y);
            p[0] = border ? 255 : 0;
            p[1] = border ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    }
    uint8_t* tl = img.pixel(0, 0);
    // Green is already 0 in the border, so clearing red and setting blue is enough.
    tl[0] = 0, tl[2] = 255;
    auto tex = make<Texture>();
    tex->initWithImage(img, PixelFormat::RGBA8888);
    return SpriteFrame::createWithTexture(tex);
}

TEST(Scale9SpriteTest, CornersKeepTheirSizeWhileTheCentreStretches) {
    Stage::resetInstance();
    testutil::HeadlessGL gl(80, 40);
    ASSERT_TRUE(gl.ok()) << gl.error();
    auto s = Scale9Sprite::createWithSpriteFrame(framedPicture());
    EXPECT_EQ(s->getOriginalSize(), Size(12, 12));
    // No insets are given, and the checks expect borders of 4 points, a third of the picture. The
    // centre then stretches from 4x4 to 52x22.
    s->setPreferredSize(Size(60, 30));
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(Vec2(10, 5));
    auto root = make<Node>();
    root->addChild(s);
    engine::Image img = gl.render(*root);
    ASSERT_FALSE(img.empty());
    // Image rows start at the top: the box spans x 10..69, rows 5..34.
    auto at = [&](int x, int yFromBottom) { return img.pixel(x, img.getHeight() - 1 - yFromBottom); };
    // The limits are loose because filtering blends neighbouring texels where a slice is
    // stretched.
    auto isRed = [](const uint8_t* p) { return p[0] > 200 && p[1] < 50 && p[2] < 50; };
    auto isGreen = [](const uint8_t* p) { return p[1] > 200 && p[0] < 50; };
    EXPECT_TRUE(isRed(at(12, 7))) << "bottom-left corner";
    EXPECT_TRUE(isRed(at(67, 32))) << "top-right corner";
    EXPECT_TRUE(isRed(at(40, 7))) << "bottom edge, stretched";
    EXPECT_TRUE(isRed(at(12, 20))) << "left edge, stretched";
    EXPECT_TRUE(isGreen(at(40, 20))) << "centre";
    // The border stays 4 points wide (just inside it the stretched centre is green again).
    EXPECT_TRUE(isRed(at(13, 20)));
    // Plain scaling by 60 / 12 = 5 would make the border 20 points wide and this pixel, 12 points
    // in, red.
    EXPECT_TRUE(isGreen(at(22, 20)));
    EXPECT_TRUE(isRed(at(40, 32)));
    EXPECT_TRUE(isGreen(at(40, 24)));
    EXPECT_GT(at(10, 34)[2], 200) << "the picture's top-left pixel lands at the box's top-left";
    EXPECT_LT(at(9, 20)[0], 20) << "nothing outside the box";
    // The nine slices share a texture and blend, so they batch into one call.
    EXPECT_EQ(gl.renderer().getStats().drawCalls, 1u);
}

TEST(Scale9SpriteTest, MissingPictureDrawsNothing) {
    Stage::resetInstance();
    // Silences the log just for the lookup, which is meant to fail.
    setLogEcho(false);
    auto s = Scale9Sprite::createWithSpriteFrameName("no_such_frame");
    setLogEcho(true);
    EXPECT_FALSE(s->hasContent());
    EXPECT_EQ(s->getContentSize(), Size());
    testutil::HeadlessGL gl(16, 16);
    ASSERT_TRUE(gl.ok()) << gl.error();
    // Even with a size set there is no picture to stretch, so nothing may be drawn.
    s->setPreferredSize(Size(10, 10));
    gl.render(*s);
    EXPECT_EQ(gl.renderer().getStats().drawCalls, 0u);
}

}  // namespace
