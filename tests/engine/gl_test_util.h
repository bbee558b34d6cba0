/*
 * Draws node trees without a window and judges the resulting pixels. HeadlessGL owns the context
 * and the renderer, runs one frame and copies the pixels into an Image. That image goes to
 * matchesGolden, which tolerates small differences from a stored picture, or to sameImage, which
 * tolerates none. Problems are not thrown but show up as ok() being false, as an empty Image or as
 * a failed AssertionResult, so a test should check ok() before it renders.
 */
#pragma once
// Headless drawing for tests: a surfaceless EGL context and a renderer at a size, one-call rendering of
// a node tree, and comparison with checked-in golden PNGs.
//
//   HeadlessGL gl(128, 96);
//   ASSERT_TRUE(gl.ok()) << gl.error();
//   Image img = gl.render(*root);
//   EXPECT_TRUE(matchesGolden(img, "my_scene"));            // tests/engine/golden/my_scene.png
//   EXPECT_TRUE(matchesGolden(img, "label", kMyGoldenDir));  // another folder
//
// On a mismatch the actual image is written to golden_actual/<name>.png under the working directory
// (the build's test folder). With TUMBO_UPDATE_GOLDEN=1 the golden is rewritten instead.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/egl_context.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/renderer.h"

namespace testutil {

// As an inline variable it is one shared object however many test sources include this header.
inline const std::string kGoldenDir = std::string(TUMBO_SOURCE_DIR) + "/tests/engine/golden";

class HeadlessGL {
  public:
    HeadlessGL(int width, int height) : context_(engine::EglHeadlessContext::create(width, height)) {
        // The renderer is started only on a valid context. A context that failed is still kept as
        // an object, because error() asks it for the reason.
        if (context_->isValid() && renderer_.init(context_.get())) {
            // Design size and viewport are equal, so one unit in a scene is one pixel in the
            // image.
            renderer_.setDesignSize(engine::Size(float(width), float(height)));
            renderer_.setViewport(0, 0, width, height);
        }
    }
    bool ok() const { return context_->isValid() && renderer_.isReady(); }
    // Meaningful only while ok() is false: with a valid context it returns the renderer message
    // without looking at the renderer.
    std::string error() const {
        return context_->isValid() ? "renderer did not start" : context_->getError();
    }
    engine::Renderer& renderer() { return renderer_; }
    engine::EglHeadlessContext& context() { return *context_; }

    // One frame of the tree (visited with the identity transform) and its pixels, top row first.
    engine::Image render(engine::Node& root, const engine::Color4F& clear = {0, 0, 0, 1}) {
        // Set before beginFrame so that the new colour applies to this frame and not to the next.
        renderer_.setClearColor(clear);
        renderer_.beginFrame();
        root.visit(renderer_, engine::AffineTransform::identity());
        renderer_.endFrame();
        return readBack();
    }
    // Gives an empty Image when the pixels cannot be read, which matchesGolden reports as nothing
    // rendered. It can also be called on its own after a frame driven directly through renderer().
    engine::Image readBack() {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        engine::Image img;
        if (renderer_.readPixels(px, w, h)) img.initWithRgba(w, h, px.data());
        return img;
    }

  private:
    // Declared before the renderer and so destroyed after it, which keeps the context alive while
    // the renderer is torn down.
    std::unique_ptr<engine::EglHeadlessContext> context_;
    engine::Renderer renderer_;
};

// Channels may differ by channelTolerance; at most maxBadFraction of the pixels may differ by more.
inline ::testing::AssertionResult matchesGolden(const engine::Image& actual, const std::string& name,
                                                const std::string& dir = kGoldenDir, int channelTolerance = 3,
                                                double maxBadFraction = 0.002) {
    namespace fs = std::filesystem;
    std::string goldenPath = dir + "/" + name + ".png";
    const char* update = std::getenv("TUMBO_UPDATE_GOLDEN");
    // In this mode nothing is compared: the test passes whatever was drawn, as long as the file
    // can be written, so the new picture has to be looked at by eye.
    if (update && std::string(update) == "1") {
        fs::create_directories(fs::path(goldenPath).parent_path());
        if (!actual.savePng(goldenPath))
            return ::testing::AssertionFailure() << "cannot write " << goldenPath;
        return ::testing::AssertionSuccess() << "golden rewritten: " << goldenPath;
    }
    // Called only while a failure message is being built, so a passing comparison leaves no file
    // behind. The error_code overload keeps a folder that cannot be created from throwing and
    // hiding the real failure.
    auto writeActual = [&]() {
        fs::path out = fs::current_path() / "golden_actual" / (name + ".png");
        std::error_code ec;
        fs::create_directories(out.parent_path(), ec);
        actual.savePng(out.string());
        return out.string();
    };
    if (actual.empty()) return ::testing::AssertionFailure() << "nothing was rendered for " << name;
    engine::Image golden;
    std::string bytes;
    // A file that cannot be opened leaves bytes empty. The decoding step below then fails, so an
    // absent golden and an undecodable one end in the same message.
    if (FILE* f = std::fopen(goldenPath.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            bytes.append(buf, n);
        std::fclose(f);
    }
    if (!golden.initWithPngData(bytes)) {
        return ::testing::AssertionFailure()
               << "no golden " << goldenPath << " (actual written to " << writeActual()
               << "; run with TUMBO_UPDATE_GOLDEN=1 to create it)";
    }
    // Must come before the pixel loop, which uses the coordinates of the actual image to read the
    // golden.
    if (golden.getWidth() != actual.getWidth() || golden.getHeight() != actual.getHeight()) {
        return ::testing::AssertionFailure()
               << name << ": size " << actual.getWidth() << "x" << actual.getHeight() << " but golden is "
               << golden.getWidth() << "x" << golden.getHeight() << " (actual written to " << writeActual()
               << ")";
    }
    size_t bad = 0, total = size_t(actual.getWidth()) * actual.getHeight();
    int worst = 0, bx = -1, by = -1;
    for (int y = 0; y < actual.getHeight(); ++y) {
        for (int x = 0; x < actual.getWidth(); ++x) {
            const uint8_t* a = actual.pixel(x, y);
            const uint8_t* g = golden.pixel(x, y);
            // The largest difference over the four channels, alpha included. With a tolerance of
            // 3, a pixel that is off by 3 in all channels passes, while one that is off by 4 in a
            // single channel counts as bad.
            int d = 0;
            for (int k = 0; k < 4; ++k)
                d = std::max(d, std::abs(int(a[k]) - int(g[k])));
            if (d > channelTolerance) {
                ++bad;
                // The strict comparison keeps the first of several equally bad pixels, in row
                // order, as the reported position.
                if (d > worst) worst = d, bx = x, by = y;
            }
        }
    }
    // A 128x64 image has 8192 pixels, and 0.002 of that is 16.384, so 16 bad pixels pass and 17
    // fail. Below about 500 pixels the default allows none.
    if (double(bad) > maxBadFraction * double(total)) {
        return ::testing::AssertionFailure()
               << name << ": " << bad << " of " << total << " pixels differ (worst by " << worst << " at "
               << bx << "," << by << "); actual written to " << writeActual();
    }
    return ::testing::AssertionSuccess();
}

// Exact equality of two images.
inline ::testing::AssertionResult sameImage(const engine::Image& a, const engine::Image& b) {
    // Equal sizes are needed first, because the loop below uses the length of a to index b.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return ::testing::AssertionFailure() << "sizes differ";
    // Counts channel values and not pixels, so a single changed pixel can add up to four.
    size_t diff = 0;
    for (size_t i = 0; i < a.getData().size(); ++i)
        diff += a.getData()[i] != b.getData()[i];
    if (diff) return ::testing::AssertionFailure() << diff << " channel values differ";
    return ::testing::AssertionSuccess();
}

}  // namespace testutil
