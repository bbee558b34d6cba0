// The renderer against the real headless GL: batching and counts, premultiplied colour, stencil levels,
// read-back orientation, screenshots and a context that cannot be made.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/clipping_node.h"
#include "engine/draw_node.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/progress_timer.h"
#include "engine/renderer.h"
#include "engine/texture.h"
#include "gl_test_util.h"

using namespace engine;
using testutil::HeadlessGL;

namespace {

// Builds a texture whose texels all hold the one colour, so a sampled pixel doesn't depend on
// texture coordinates or filtering. Callers here pass alpha 255, for which straight and
// premultiplied colour are the same bytes.
Ptr<Texture> solidTexture(Color4B c, int w = 4, int h = 4) {
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i)
        px.insert(px.end(), {c.r, c.g, c.b, c.a});
    Image img;
    img.initWithRgba(w, h, px.data());
    Ptr<Texture> t = make<Texture>();
    t->initWithImage(img, PixelFormat::RGBA8888);
    return t;
}

// Makes an axis-aligned quad from its bottom-left corner. Position y grows upwards while the
// texture's v grows downwards, hence v 0 on the top corners. For example quadAt(60, 28, 4, 4)
// covers x 60 to 64 and y 28 to 32, the top-right block of the 64x32 frame.
Quad quadAt(float x, float y, float w, float h, Color4B c = {255, 255, 255, 255}) {
    Quad q;
    q.tl = {{x, y + h}, c, 0, 0};
    q.bl = {{x, y}, c, 0, 1};
    q.tr = {{x + w, y + h}, c, 1, 0};
    q.br = {{x + w, y}, c, 1, 1};
    return q;
}

// Turns a GL height into an image row, since images count rows from the top: in a 32-row image,
// yFromBottom 1 is row 30. The result points into img, so img has to outlive its use.
const uint8_t* at(const Image& img, int x, int yFromBottom) {
    return img.pixel(x, img.getHeight() - 1 - yFromBottom);
}

// Text rather than four numbers, so that a failed comparison prints the whole colour at once.
std::string rgba(const uint8_t* p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d,%d,%d,%d", p[0], p[1], p[2], p[3]);
    return buf;
}

// Gives each test its own 64x32 context and renderer, so counters and state such as the design
// size start afresh.
class RendererTest : public ::testing::Test {
  protected:
    // Has to stay above r, which is bound from it: members are initialised in the order of
    // declaration.
    HeadlessGL gl{64, 32};
    Renderer& r = gl.renderer();
    // A fatal failure in SetUp keeps the test body from running, so a missing context is reported
    // with its cause and not as a row of wrong pixels.
    void SetUp() override { ASSERT_TRUE(gl.ok()) << gl.error(); }
};

}  // namespace

// A call ends whenever the texture or blend differs from the draw just before. Draws are not
// reordered to save calls: a, b, a costs three, although two of them share a texture.
TEST_F(RendererTest, QuadsOfOneTextureAndBlendGoOutInOneCall) {
    Ptr<Texture> a = solidTexture({255, 0, 0, 255}), b = solidTexture({0, 0, 255, 255});
    struct Case {
        const char* name;
        std::vector<std::pair<Texture*, BlendFunc>> draws;
        unsigned calls;
    } cases[] = {
        {"same texture", {{a, {}}, {a, {}}, {a, {}}}, 1},
        {"texture changes", {{a, {}}, {b, {}}, {a, {}}}, 3},
        {"blend changes", {{a, {}}, {a, BlendFunc::additive()}, {a, {}}}, 3},
        {"runs of two", {{a, {}}, {a, {}}, {b, {}}, {b, {}}}, 2},
    };
    // All cases share one renderer, so the call and vertex counts have to start from zero in each
    // frame, while the frame count adds up to 4.
    for (const Case& c : cases) {
        r.beginFrame();
        for (auto& [tex, blend] : c.draws)
            r.drawQuad(tex, quadAt(0, 0, 8, 8), blend);
        r.endFrame();
        EXPECT_EQ(r.getStats().drawCalls, c.calls) << c.name;
        // Each quad is counted as four vertices, its corners being shared by two triangles: three
        // draws give 12, four give 16.
        EXPECT_EQ(r.getStats().vertices, 4 * c.draws.size()) << c.name;
    }
    EXPECT_EQ(r.getStats().frames, 4u);
}

// A 16-bit index reaches 65536 vertices, which is 16384 quads. These 20000 quads have 80000
// vertices, so one call can't address them all and two are enough.
TEST_F(RendererTest, BatchesBeyondSixteenBitIndicesSplitAndDrawEverything) {
    Ptr<Texture> a = solidTexture({0, 255, 0, 255});
    // All the quads lie on the same block, so the pixel shows only that something was drawn there;
    // the vertex count is what shows that none were dropped.
    std::vector<Quad> quads(20000, quadAt(60, 28, 4, 4));
    r.beginFrame();
    r.drawQuads(a, quads.data(), quads.size());
    r.endFrame();
    EXPECT_EQ(r.getStats().vertices, 80000u);
    EXPECT_EQ(r.getStats().drawCalls, 2u);
    Image img = gl.readBack();
    EXPECT_EQ(rgba(at(img, 62, 30)), "0,255,0,255");
    // Far from the block the frame keeps its default opaque black, which stray triangles from
    // wrapped indices could spoil.
    EXPECT_EQ(rgba(at(img, 10, 10)), "0,0,0,255");
}

TEST_F(RendererTest, SolidRectsArePremultipliedAndYGoesUp) {
    r.setClearColor({0, 0, 1, 1});
    r.beginFrame();
    r.drawSolidRect(AffineTransform::identity(), Rect(0, 0, 16, 8), Color4F(1, 0, 0, 1));
    // The translation puts this rectangle over x 32 to 64 and y 16 to 32, the top-right quarter.
    r.drawSolidRect(AffineTransform::translation(32, 16), Rect(0, 0, 32, 16), Color4F(0, 1, 0, 0.5f));
    r.endFrame();
    Image img = gl.readBack();
    EXPECT_EQ(rgba(at(img, 1, 1)), "255,0,0,255");      // bottom left
    EXPECT_EQ(rgba(at(img, 1, 30)), "0,0,255,255");     // top left: clear colour
    // Premultiplied, the colour is green 128 with alpha 128, and the blue below keeps 255 - 128 =
    // 127. Without premultiplying, or with alpha applied twice, the green would come out near 255
    // or 64.
    EXPECT_EQ(rgba(at(img, 60, 30)), "0,128,127,255");  // half green over blue
}

TEST_F(RendererTest, DesignSizeScalesToTheViewport) {
    // A 32x16 design drawn into the 64x32 frame: every point is two pixels.
    r.setDesignSize(Size(32, 16));
    r.beginFrame();
    r.drawSolidRect(AffineTransform::identity(), Rect(0, 0, 16, 8), Color4F(1, 1, 1, 1));
    r.endFrame();
    Image img = gl.readBack();
    // The 16x8 rectangle becomes 32x16 pixels, so (31, 15) is its last lit corner and (32, 16) the
    // first pixel outside. Together they pin the scale to exactly two.
    EXPECT_EQ(rgba(at(img, 31, 15)), "255,255,255,255");
    EXPECT_EQ(rgba(at(img, 32, 16)), "0,0,0,255");
}

TEST_F(RendererTest, StencilLimitsDrawingNormalInvertedAndNested) {
    // Runs each body as a complete frame and reads it back, so the cases share no pixels. Bodies
    // have to pop every level they push.
    auto frame = [&](auto body) {
        r.beginFrame();
        body();
        r.endFrame();
        return gl.readBack();
    };
    const AffineTransform id;
    Color4F white(1, 1, 1, 1);
    // Normal: only the left half.
    Image normal = frame([&] {
        // The order matters: what is drawn between pushStencil and beginStencilContent forms the
        // shape, what follows up to popStencil is limited by it.
        r.pushStencil(false);
        r.drawSolidRect(id, Rect(0, 0, 32, 32), white);
        r.beginStencilContent();
        r.drawSolidRect(id, Rect(0, 0, 64, 32), Color4F(1, 0, 0, 1));
        r.popStencil();
        // After the pop, drawing is free again.
        r.drawSolidRect(id, Rect(60, 0, 4, 4), Color4F(0, 1, 0, 1));
    });
    EXPECT_EQ(rgba(at(normal, 10, 10)), "255,0,0,255");
    EXPECT_EQ(rgba(at(normal, 40, 10)), "0,0,0,255");
    EXPECT_EQ(rgba(at(normal, 62, 1)), "0,255,0,255");
    // Inverted: everything but the left half.
    Image inverted = frame([&] {
        r.pushStencil(true);
        r.drawSolidRect(id, Rect(0, 0, 32, 32), white);
        r.beginStencilContent();
        r.drawSolidRect(id, Rect(0, 0, 64, 32), Color4F(1, 0, 0, 1));
        r.popStencil();
    });
    // The white shape was drawn over this pixel, so black here also shows that shapes leave no
    // colour in the frame.
    EXPECT_EQ(rgba(at(inverted, 10, 10)), "0,0,0,255");
    EXPECT_EQ(rgba(at(inverted, 40, 10)), "255,0,0,255");
    // Nested: the inner level keeps the outer one's limit (left half AND bottom half).
    Image nested = frame([&] {
        r.pushStencil(false);
        r.drawSolidRect(id, Rect(0, 0, 32, 32), white);
        r.beginStencilContent();
        // Pushed while the outer level is still open. The outer shape spans x 0 to 32 and the
        // inner y 0 to 16, so the red fill may only reach the bottom-left quarter.
        r.pushStencil(false);
        r.drawSolidRect(id, Rect(0, 0, 64, 16), white);
        r.beginStencilContent();
        r.drawSolidRect(id, Rect(0, 0, 64, 32), Color4F(1, 0, 0, 1));
        r.popStencil();
        r.drawSolidRect(id, Rect(0, 24, 64, 8), Color4F(0, 0, 1, 1));  // outer level only
        r.popStencil();
    });
    EXPECT_EQ(rgba(at(nested, 10, 5)), "255,0,0,255");
    // Inside the inner shape but outside the outer one; the next check is the reverse, so each
    // limit is tested alone.
    EXPECT_EQ(rgba(at(nested, 40, 5)), "0,0,0,255");
    EXPECT_EQ(rgba(at(nested, 10, 20)), "0,0,0,255");
    EXPECT_EQ(rgba(at(nested, 10, 28)), "0,0,255,255");
    EXPECT_EQ(rgba(at(nested, 40, 28)), "0,0,0,255");
}

TEST_F(RendererTest, UnbalancedStencilIsClosedAtTheEndOfTheFrame) {
    LogCapture logs;
    r.beginFrame();
    // Neither beginStencilContent nor popStencil follows, so endFrame has to close the level
    // itself and log it once.
    r.pushStencil(false);
    r.endFrame();
    EXPECT_EQ(logs.count("left open"), 1);
    EXPECT_EQ(r.getStencilDepth(), 0);
    // The next frame draws normally.
    r.beginFrame();
    r.drawSolidRect(AffineTransform(), Rect(0, 0, 64, 32), Color4F(1, 1, 1, 1));
    r.endFrame();
    // A level carried over from the last frame could cut this full-frame rectangle.
    EXPECT_EQ(rgba(at(gl.readBack(), 40, 20)), "255,255,255,255");
}

TEST_F(RendererTest, ScreenshotWritesTheFrameTopRowFirst) {
    r.beginFrame();
    r.drawSolidRect(AffineTransform(), Rect(0, 24, 64, 8), Color4F(1, 1, 0, 1));  // a band at the top
    r.endFrame();
    std::string path = (std::filesystem::temp_directory_path() / "tumbo_render_screenshot.png").string();
    ASSERT_TRUE(r.screenshot(path));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string bytes;
    char buf[4096];
    size_t n;
    // The length comes from fread, so zero bytes within the PNG don't cut the data short.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, n);
    std::fclose(f);
    // Deleted before the decoding assert, which would leave the test early on failure and the file
    // behind.
    std::filesystem::remove(path);
    Image img;
    ASSERT_TRUE(img.initWithPngData(bytes));
    EXPECT_EQ(img.getWidth(), 64);
    EXPECT_EQ(img.getHeight(), 32);
    // Read by image row without at(): the band at y 24 to 32 has to fill rows 0 to 7 of the file.
    EXPECT_EQ(rgba(img.pixel(5, 0)), "255,255,0,255");
    EXPECT_EQ(rgba(img.pixel(5, 31)), "0,0,0,255");
}

TEST_F(RendererTest, BadGeometryIsIgnored) {
    // A white triangle over the left half of the frame, first with a bad index, then as it should be.
    const Color4B white{255, 255, 255, 255};
    std::vector<V2F_C4B_T2F> v = {{{0, 0}, white}, {{64, 0}, white}, {{0, 64}, white}};
    const uint16_t bad[3] = {0, 1, 7};  // 7 is out of range
    const uint16_t good[3] = {0, 1, 2};
    for (const uint16_t* idx : {bad, good}) {
        r.beginFrame();
        r.drawTriangles(nullptr, v.data(), v.size(), idx, 3);
        r.endFrame();
        Image img = gl.readBack();
        // The bad index makes a degenerate triangle: nothing of it shows, and nothing else does.
        EXPECT_EQ(rgba(at(img, 4, 4)), idx == bad ? "0,0,0,255" : "255,255,255,255");
        EXPECT_EQ(rgba(at(img, 20, 20)), idx == bad ? "0,0,0,255" : "255,255,255,255");
    }

    // No points, no quads: nothing at all is drawn.
    r.beginFrame();
    r.drawQuads(nullptr, nullptr, 0);
    r.drawPolygon(AffineTransform(), nullptr, 5, Color4F(1, 1, 1, 1), 1, Color4F(1, 1, 1, 1));
    r.drawTriangles(nullptr, v.data(), 0, good, 3);
    r.endFrame();
    EXPECT_EQ(r.getStats().vertices, 0u);
    EXPECT_EQ(r.getStats().drawCalls, 0u);
    Image blank = gl.readBack();
    for (int y = 0; y < blank.getHeight(); y += 7)
        for (int x = 0; x < blank.getWidth(); x += 7)
            EXPECT_EQ(rgba(blank.pixel(x, y)), "0,0,0,255") << x << "," << y;

    // A line of a billion tiny dashes is cut to its first 10,000 dashes, drawn where the line starts.
    r.beginFrame();
    r.drawDashedLine(AffineTransform::translation(0, 16), Vec2(0, 0), Vec2(1e9f, 0), 1e-3f, 1,
                     Color4F(1, 1, 1, 1));
    r.endFrame();
    EXPECT_GT(r.getStats().vertices, 0u);
    EXPECT_LE(r.getStats().vertices, 4u * 10000u);
    Image dashes = gl.readBack();
    EXPECT_EQ(rgba(at(dashes, 40, 16)), "0,0,0,255") << "nothing past the dashes drawn";
}

TEST(RendererContext, AContextThatCannotBeMadeIsReportedNotFatal) {
    LogCapture logs;
    // A width of 0 makes creation fail, yet an object still comes back, so the caller can ask it
    // for the error.
    auto ctx = EglHeadlessContext::create(0, 100);
    EXPECT_FALSE(ctx->isValid());
    EXPECT_NE(ctx->getError().find("headless GL context"), std::string::npos);
    Renderer r;
    EXPECT_FALSE(r.init(ctx.get()));
    // A renderer without GL still takes a whole frame without crashing and counts what it was given.
    r.beginFrame();
    r.drawSolidRect(AffineTransform(), Rect(0, 0, 10, 10), Color4F(1, 1, 1, 1));
    r.endFrame();
    // Counting doesn't depend on GL: the one rectangle is still one draw call.
    EXPECT_EQ(r.getStats().drawCalls, 1u);
    std::vector<uint8_t> px;
    int w, h;
    EXPECT_FALSE(r.readPixels(px, w, h));
    EXPECT_FALSE(r.screenshot("/nonexistent/dir/x.png"));
}

TEST(RendererContext, TexturesMadeOnAnEarlierContextUploadAgain) {
    // Created before any context exists, so initWithImage can't rely on one.
    Ptr<Texture> t = solidTexture({0, 255, 0, 255});
    for (int round = 0; round < 2; ++round) {
        // The context dies at the end of each round while the texture lives on. GL texture names
        // belong to their context, so the second round has to upload the pixels again.
        HeadlessGL gl(8, 8);
        ASSERT_TRUE(gl.ok());
        gl.renderer().beginFrame();
        gl.renderer().drawQuad(t, quadAt(0, 0, 8, 8));
        gl.renderer().endFrame();
        EXPECT_EQ(rgba(at(gl.readBack(), 4, 4)), "0,255,0,255") << "round " << round;
    }
}

TEST_F(RendererTest, ClippingWithAnEmptyStencilShowsNothingOrEverything) {
    for (bool inverted : {false, true}) {
        // No stencil node and a node that draws nothing both give an empty shape. Content limited
        // to it vanishes, and the inverted form lets all of it through.
        for (bool withStencilNode : {false, true}) {
            Ptr<ClippingNode> clip =
                withStencilNode ? ClippingNode::create(make<Node>()) : ClippingNode::create();
            clip->setInverted(inverted);
            Ptr<DrawNode> content = DrawNode::create();
            content->drawSolidRect(Vec2(0, 0), Vec2(64, 32), Color4F(1, 1, 1, 1));
            clip->addChild(content);
            Image img = gl.render(*clip);
            EXPECT_EQ(rgba(at(img, 30, 15)), inverted ? "255,255,255,255" : "0,0,0,255")
                << "inverted " << inverted << " stencil node " << withStencilNode;
        }
    }
}

TEST(ProgressTimerShape, OutlinesFollowMidpointRateAndDirection) {
    Ptr<ProgressTimer> p = ProgressTimer::create(Sprite::create());
    p->setPercentage(25);
    using V = std::vector<Vec2>;
    // Compares count and order as well as position, so the same polygon started at another corner
    // would not match.
    auto near = [](const V& a, const V& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].distance(b[i]) > 1e-4f) return false;
        return true;
    };
    EXPECT_TRUE(
        near(p->visibleOutline(), V{{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0.5f}}));  // clockwise from 12
    p->setReverseDirection(true);
    // Reversing mirrors the quarter turn in x: it runs from 12 to 9 instead of 12 to 3.
    EXPECT_TRUE(near(p->visibleOutline(), V{{0.5f, 0.5f}, {0.5f, 1}, {0, 1}, {0, 0.5f}}));
    p->setType(ProgressTimer::Type::Bar);
    p->setMidpoint(Vec2(1, 0));
    p->setBarChangeRate(Vec2(1, 0));  // grows leftwards from the right edge, full height
    // At 25% the bar is 0.25 wide and ends at the midpoint's x of 1, so it starts at 0.75. A rate
    // of 0 in y leaves the full height.
    EXPECT_TRUE(near(p->visibleOutline(), V{{0.75f, 0}, {1, 0}, {1, 1}, {0.75f, 1}}));
    p->setPercentage(0);
    EXPECT_TRUE(p->visibleOutline().empty());
    // NaN fails both comparisons below, so it has to be replaced by a number and not just passed
    // through a clamp.
    for (float bad : {-5.0f, 250.0f, std::nanf("")}) {
        p->setPercentage(bad);
        EXPECT_GE(p->getPercentage(), 0);
        EXPECT_LE(p->getPercentage(), 100);
    }
}

TEST(ProgressTimerShape, ProgressActionsMoveThePercentage) {
    Ptr<ProgressTimer> p = ProgressTimer::create(Sprite::create());
    p->setPercentage(20);
    Ptr<ProgressTo> to = ProgressTo::create(0.5f, 100);
    to->startWithTarget(p);
    to->step(0.25f);
    // Starts from the timer's current 20: half of the 0.5 seconds covers half of the 80 to go,
    // giving 60.
    EXPECT_FLOAT_EQ(p->getPercentage(), 60);
    to->step(0.25f);
    EXPECT_FLOAT_EQ(p->getPercentage(), 100);
    EXPECT_TRUE(to->isDone());
    Ptr<ProgressFromTo> fromTo = ProgressFromTo::create(1, 10, 30);
    fromTo->startWithTarget(p);
    fromTo->step(0.5f);
    // Uses its own start value and not the timer's current 100: halfway from 10 to 30 is 20.
    EXPECT_FLOAT_EQ(p->getPercentage(), 20);
    Ptr<Action> copy = fromTo->clone();
    Ptr<Node> notATimer = make<Node>();
    copy->startWithTarget(notATimer);  // a plain wait
    // The target has no percentage to set, and the step runs past the one-second duration; neither
    // may crash.
    copy->step(2);
}
