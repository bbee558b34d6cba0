// Sprites drawn from the test atlas: rotated frames, flips, trimming, colour, batching, pictures that
// failed to load, and frame animations.

#include <gtest/gtest.h>

#include "engine/animation.h"
#include "engine/assets.h"
#include "engine/frame_cache.h"
#include "engine/log.h"
#include "engine/sprite.h"
#include "engine/sprite_batch_node.h"
#include "engine/stage.h"
#include "engine/texture_cache.h"
#include "gl_test_util.h"

using namespace engine;
using testutil::HeadlessGL;

namespace {

class SpriteTest : public ::testing::Test {
  protected:
    // The caches are emptied before the search path is set and the sheet loaded, so frames come
    // from the fixture atlas and not from an earlier test. If the sheet fails to load, the fatal
    // assertion keeps the test body from running.
    void SetUp() override {
        Stage::resetInstance();
        Assets::resetInstance();
        TextureCache::resetInstance();
        FrameCache::resetInstance();
        AnimationCache::resetInstance();
        Assets::instance().setSearchPaths({std::string(TUMBO_FIXTURE_DIR) + "/atlas"});
        ASSERT_TRUE(FrameCache::instance().addSpriteFramesWithFile("sheet.plist"));
    }
    void TearDown() override {
        AnimationCache::resetInstance();
        FrameCache::resetInstance();
        TextureCache::resetInstance();
        Assets::resetInstance();
    }
    // Positions are in points with y up, while rgb() counts rows from the top. With the default
    // anchor the given point is the middle of the sprite.
    static Ptr<Sprite> at(const std::string& frame, float x, float y) {
        Ptr<Sprite> s = Sprite::createWithSpriteFrameName(frame);
        s->setPosition(x, y);
        return s;
    }
};

// Gives the pixel as text such as "255,0,0", so a failed comparison prints readable colours. Alpha
// is left out.
std::string rgb(const Image& img, int x, int yFromTop) {
    const uint8_t* p = img.pixel(x, yFromTop);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d,%d,%d", p[0], p[1], p[2]);
    return buf;
}

}  // namespace

TEST_F(SpriteTest, ARotatedFrameShowsTheSamePictureAsTheUnrotatedOne) {
    // The 32x48 arrow centred at (20, 28) leaves a 4 pixel margin all round. Turned by 90 degrees
    // it is 48 wide and loses 4 pixels on both sides, equally for the two frames being compared.
    HeadlessGL gl(40, 56);
    ASSERT_TRUE(gl.ok()) << gl.error();
    struct Case {
        bool flipX, flipY;
        float rotation;
    } cases[] = {{false, false, 0}, {true, false, 0}, {false, true, 0}, {true, true, 0}, {false, false, 90}};
    // The two frames go through the same flips and rotation. An atlas frame stored turned must
    // have that undone before the flip, or flipX would act on the wrong axis and the images would
    // differ.
    for (const Case& c : cases) {
        Image images[2];
        const char* names[2] = {"arrow.png", "arrow_rot.png"};
        for (int i = 0; i < 2; ++i) {
            Ptr<Sprite> s = at(names[i], 20, 28);
            s->setFlippedX(c.flipX);
            s->setFlippedY(c.flipY);
            s->setRotation(c.rotation);
            images[i] = gl.render(*s);
        }
        EXPECT_TRUE(testutil::sameImage(images[0], images[1]))
            << "flipX " << c.flipX << " flipY " << c.flipY << " rotation " << c.rotation;
    }
}

TEST_F(SpriteTest, FlipsMirrorThePicture) {
    HeadlessGL gl(32, 48);
    ASSERT_TRUE(gl.ok()) << gl.error();
    // Corners of the picture (rows from the top): red top-left, green top-right, blue and yellow below.
    struct Case {
        // Two opposite corners are enough to tell the four flip states apart. Flipping x brings
        // green to the top left and blue to the bottom right; flipping both swaps red and yellow.
        bool flipX, flipY;
        const char* topLeft;
        const char* bottomRight;
    } cases[] = {
        {false, false, "255,0,0", "255,255,0"},
        {true, false, "0,255,0", "0,0,255"},
        {false, true, "0,0,255", "0,255,0"},
        {true, true, "255,255,0", "255,0,0"},
    };
    for (const Case& c : cases) {
        // At (16, 24) the 32x48 picture fills the target exactly. The samples lie 2 pixels in from
        // opposite corners: (2, 2) and (31 - 2, 47 - 2) = (29, 45).
        for (const char* frame : {"arrow.png", "arrow_rot.png"}) {
            Ptr<Sprite> s = at(frame, 16, 24);
            s->setFlippedX(c.flipX);
            s->setFlippedY(c.flipY);
            Image img = gl.render(*s);
            EXPECT_EQ(rgb(img, 2, 2), c.topLeft) << frame << " " << c.flipX << c.flipY;
            EXPECT_EQ(rgb(img, 29, 45), c.bottomRight) << frame << " " << c.flipX << c.flipY;
        }
    }
}

TEST_F(SpriteTest, TrimmedFramesKeepTheirPlaceInTheOriginalSize) {
    Ptr<Sprite> s = Sprite::createWithSpriteFrameName("dot.png");
    EXPECT_EQ(s->getContentSize(), Size(16, 16));
    // 8x8 picture, offset (+2, -2) from the centre of 16x16.
    Quad q = s->localQuad();
    // The box centre (8, 8) plus the offset gives (10, 6), and half of 8 either way gives (6, 2)
    // to (14, 10).
    EXPECT_EQ(q.bl.pos, Vec2(6, 2));
    EXPECT_EQ(q.tr.pos, Vec2(14, 10));
    s->setFlippedX(true);
    // The flip mirrors the picture within the untrimmed 16 wide box, not about its own middle: the
    // old right edge at 14 becomes a left edge at 16 - 14 = 2, while y stays.
    EXPECT_EQ(s->localQuad().bl.pos, Vec2(2, 2));
}

TEST_F(SpriteTest, ColourAndOpacityTintTheTexture) {
    HeadlessGL gl(8, 8);
    ASSERT_TRUE(gl.ok()) << gl.error();
    Ptr<Sprite> s = at("dot.png", 4, 4);
    s->setAnchorPoint(Vec2(0.5f, 0.5f));
    // With the anchor in the middle, the box starts at (0 - 8, 6 - 8) = (-8, -2), so the picture
    // covers (-2, 0) to (6, 8) and the sample at (3, 3) falls inside it.
    s->setPosition(0, 6);  // the 8x8 picture sits at (6,2)..(14,10) of its 16x16 box: move it onto the frame
    s->setColor(Color3B{255, 128, 0});
    s->setOpacity(128);
    // Over opaque black the background adds nothing, so the result is colour times opacity: 255 *
    // 128 / 255 = 128 and 128 * 128 / 255 = 64.
    Image img = gl.render(*s, Color4F(0, 0, 0, 1));
    EXPECT_EQ(rgb(img, 3, 3), "128,64,0");
}

TEST_F(SpriteTest, BrokenPicturesDrawNothingAndTheRestDraws) {
    HeadlessGL gl(32, 48);
    ASSERT_TRUE(gl.ok()) << gl.error();
    LogCapture logs;
    Ptr<Node> root = make<Node>();
    // Three ways to fail: an unknown frame name, an absent file and a file that cannot be decoded.
    // The factories still return a sprite, so callers can add it to the tree without a null check.
    Ptr<Sprite> missingFrame = Sprite::createWithSpriteFrameName("no_such_frame");
    Ptr<Sprite> missingFile = Sprite::create("no_such_file.png");
    Ptr<Sprite> corruptFile = Sprite::create("corrupt.png");
    EXPECT_FALSE(missingFrame->hasContent());
    EXPECT_FALSE(missingFile->hasContent());
    EXPECT_FALSE(corruptFile->hasContent());
    root->addChild(missingFrame);
    root->addChild(missingFile);
    root->addChild(corruptFile);
    root->addChild(at("arrow.png", 16, 24));
    missingFrame->setSpriteFrame("also_missing");  // ignored, logged
    Image img = gl.render(*root);
    // The single call belongs to the arrow; the three empty sprites before it must not stop the
    // traversal or send anything.
    EXPECT_EQ(gl.renderer().getStats().drawCalls, 1u);
    EXPECT_EQ(rgb(img, 2, 2), "255,0,0");
    // A count of exactly one also catches the same failure being reported again while drawing.
    for (const char* name : {"no_such_frame", "no_such_file.png", "corrupt.png", "also_missing"})
        EXPECT_EQ(logs.count(name), 1) << name;
}

TEST_F(SpriteTest, PlainSpriteDrawsItsColourOverItsTextureRect) {
    HeadlessGL gl(16, 16);
    ASSERT_TRUE(gl.ok()) << gl.error();
    // No texture is given, so the rect supplies just the size: 8 of the 16 columns turn blue and
    // column 12 keeps the black background.
    Ptr<Sprite> s = Sprite::create();
    s->setAnchorPoint(Vec2(0, 0));
    s->setTextureRect(Rect(0, 0, 8, 16));
    s->setColor(Color3B{0, 0, 255});
    Image img = gl.render(*s);
    EXPECT_EQ(rgb(img, 2, 8), "0,0,255");
    EXPECT_EQ(rgb(img, 12, 8), "0,0,0");
    s->setOpacity(0);
    gl.render(*s);
    EXPECT_EQ(gl.renderer().getStats().drawCalls, 0u);  // nothing to see, nothing sent
}

TEST_F(SpriteTest, BatchNodeChildrenShareOneDrawCall) {
    HeadlessGL gl(64, 64);
    ASSERT_TRUE(gl.ok()) << gl.error();
    Ptr<SpriteBatchNode> batch = SpriteBatchNode::create("sheet.png");
    ASSERT_TRUE(batch->getTexture());
    const char* frames[] = {"arrow.png", "arrow_rot.png", "dot.png", "walk_0001", "soft"};
    // The frames cycle through one sheet, and z-orders run from 20 down to 1, so drawing order is
    // the reverse of adding order. Sorting must not break up the batch.
    for (int i = 0; i < 20; ++i)
        batch->addChild(at(frames[i % 5], float(i * 3), float(i * 2)), 20 - i);
    gl.render(*batch);
    EXPECT_EQ(gl.renderer().getStats().drawCalls, 1u);
    // 20 sprites with 4 corners apiece.
    EXPECT_EQ(gl.renderer().getStats().vertices, 80u);

    // Another texture between them splits the batch where it sits in z-order.
    ASSERT_TRUE(FrameCache::instance().addSpriteFramesWithFile("beside.plist"));
    LogCapture logs;
    // Z-order 10 falls in the middle of 1 to 20, so the draws are sheet, other texture, sheet:
    // three calls. Moving the stray sprite to an end would save a call but change what overlaps
    // what.
    batch->addChild(at("beside_frame", 5, 5), 10);
    gl.render(*batch);
    EXPECT_EQ(gl.renderer().getStats().drawCalls, 3u);
    EXPECT_EQ(logs.count("another texture"), 1);
}

TEST_F(SpriteTest, AnimateShowsEachFrameForItsDelayAndCanRestoreTheOriginal) {
    FrameCache& fc = FrameCache::instance();
    Ptr<Animation> anim = Animation::create();
    for (const char* n : {"walk_0001", "walk_0002", "walk_0003"})
        anim->addSpriteFrameWithName(n);
    anim->addSpriteFrameWithName("walk_9999");  // missing: skipped (and logged)
    anim->setDelayPerUnit(0.1f);
    EXPECT_EQ(anim->getFrames().size(), 3u);
    // Three frames that were found times 0.1 s; the missing one takes up no time.
    EXPECT_FLOAT_EQ(anim->getDuration(), 0.3f);

    for (bool restore : {false, true}) {
        anim->setRestoreOriginalFrame(restore);
        Ptr<Sprite> s = Sprite::createWithSpriteFrameName("arrow.png");
        Ptr<Animate> a = Animate::create(anim);
        EXPECT_FLOAT_EQ(a->getDuration(), 0.3f);
        a->startWithTarget(s);
        struct Step {
            float dt;
            // Elapsed time runs 0.05, 0.15, 0.25, 0.35, near the middle of a delay so rounding
            // cannot pick a neighbour. The last step is past the 0.3 s end and must hold the final
            // frame, not wrap to the first.
            const char* frame;
        } steps[] = {{0.05f, "walk_0001"}, {0.1f, "walk_0002"}, {0.1f, "walk_0003"}, {0.1f, "walk_0003"}};
        for (const Step& st : steps) {
            a->step(st.dt);
            EXPECT_TRUE(s->isFrameDisplayed(fc.findSpriteFrame(st.frame))) << st.frame;
        }
        EXPECT_TRUE(a->isDone());
        // Restoring happens here, not when time runs out: the last step above still shows
        // walk_0003 even with restore on.
        a->stop();
        EXPECT_EQ(s->isFrameDisplayed(fc.findSpriteFrame("arrow.png")), restore);
        // The content size follows the displayed frame, so it also tells whether the 32x48 arrow
        // came back or an 8x8 walk frame stayed.
        EXPECT_EQ(s->getContentSize(), restore ? Size(32, 48) : Size(8, 8));
    }
}

TEST_F(SpriteTest, ASpriteReleasedWhileItsAnimationRunsIsLetGoCleanly) {
    // The animation restores the sprite's first frame when it stops; the sprite's own going stops it while
    // the sprite is still whole (the sanitizer build sees a sprite used as a plain node otherwise).
    Ptr<Animation> anim = Animation::create();
    anim->addSpriteFrameWithName("walk_0001");
    anim->addSpriteFrameWithName("walk_0002");
    anim->setDelayPerUnit(0.1f);
    anim->setRestoreOriginalFrame(true);
    anim->setLoops(1000);
    Ptr<Sprite> s = Sprite::createWithSpriteFrameName("arrow.png");
    s->runAction(Animate::create(anim));
    Stage::instance().tick(0.05f);
    EXPECT_EQ(s->getNumberOfRunningActions(), 1);
    s.reset();
    Stage::instance().tick(0.05f);
}

TEST_F(SpriteTest, AnimateLoopsAndToleratesEmptyAnimationsAndNonSprites) {
    std::vector<Ptr<SpriteFrame>> frames = {FrameCache::instance().findSpriteFrame("walk_0001"),
                                            FrameCache::instance().findSpriteFrame("walk_0002")};
    // Two frames of 0.5 s make a 1 s loop, and three loops give the 3 s duration expected below.
    Ptr<Animation> anim = Animation::createWithSpriteFrames(frames, 0.5f, 3);
    Ptr<Sprite> s = Sprite::create();
    Ptr<Animate> a = Animate::create(anim);
    EXPECT_FLOAT_EQ(a->getDuration(), 3.0f);
    a->startWithTarget(s);
    // 1.75 s is 0.75 s into a loop, so the second frame shows. The next step reaches 2.25 s, which
    // is 0.25 s into a loop, and the first frame is back.
    a->step(1.75f);  // second loop, second half
    EXPECT_TRUE(s->isFrameDisplayed(frames[1]));
    a->step(0.5f);  // third loop, first half
    EXPECT_TRUE(s->isFrameDisplayed(frames[0]));

    // With no frames there is nothing to index, and the action must still finish so that a
    // sequence waiting for it could go on.
    Ptr<Animate> empty = Animate::create(Animation::create());
    empty->startWithTarget(s);
    empty->step(1);
    EXPECT_TRUE(empty->isDone());
    // A plain node has no frame to change. Start, step and stop are run just to show that they get
    // through such a target.
    Ptr<Node> notASprite = make<Node>();
    Ptr<Animate> b = Animate::create(anim);
    b->startWithTarget(notASprite);
    b->step(0.6f);
    b->stop();
}

TEST_F(SpriteTest, AnimationCacheKeepsAnimationsByName) {
    AnimationCache& cache = AnimationCache::instance();
    Ptr<Animation> a = Animation::create();
    cache.addAnimation(a, "walk");
    // The cache hands back the very object that was added, not a copy.
    EXPECT_EQ(cache.getAnimation("walk"), a.get());
    LogCapture logs;
    // A miss gives null and one log line. It is checked before "run" is added, so the same name
    // covers both the absent and the present case.
    EXPECT_EQ(cache.getAnimation("run"), nullptr);
    EXPECT_EQ(logs.count("run"), 1);
    cache.addAnimation(Animation::create(), "run");
    cache.removeAnimation("walk");
    EXPECT_FALSE(cache.hasAnimation("walk"));
    EXPECT_TRUE(cache.hasAnimation("run"));
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
}
