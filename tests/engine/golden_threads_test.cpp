// The software rasteriser must give the same pixels with 1 and with 4 threads, or goldens would depend on
// the machine. LP_NUM_THREADS is read when the driver loads, so each rendering runs in a child process:
// this test binary itself, filtered to ChildRender, which draws and writes a PNG where it is told to.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gl_test_util.h"
#include "golden_scenes.h"

using namespace engine;

namespace {

constexpr const char* kOutEnv = "TUMBO_RASTER_CHILD_OUT";

Ptr<Node> compositeScene() {
    Ptr<Node> root = make<Node>();
    Ptr<Node> parts[4] = {golden_scenes::spritesScene(), golden_scenes::clippingScene(),
                          golden_scenes::drawNodeScene(), golden_scenes::progressScene()};
    Vec2 at[4] = {Vec2(0, 96), Vec2(160, 96), Vec2(0, 0), Vec2(160, 0)};
    for (int i = 0; i < 4; ++i) {
        parts[i]->setPosition(at[i]);
        root->addChild(parts[i]);
    }
    // One big translucent sprite across many rasteriser tiles.
    Ptr<Sprite> big = golden_scenes::sprite("arrow_rot.png", 144, 96);
    big->setScale(3.5f);
    big->setRotation(17);
    big->setOpacity(90);
    root->addChild(big);
    return root;
}

// Runs this binary's ChildRender with the given thread count; returns the PNG's bytes ("" on failure).
std::string renderInChild(int threads) {
    std::string out = (std::filesystem::temp_directory_path() /
                       ("tumbo_raster_" + std::to_string(getpid()) + "_" + std::to_string(threads) + ".png"))
                          .string();
    pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
        setenv(kOutEnv, out.c_str(), 1);
        // Under the sanitizers the child's exit-time leak scan would have to stop the rasteriser's threads,
        // which now and again crashes the scan itself; the same drawing is leak-checked without threads in
        // the other tests.
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
        execl("/proc/self/exe", "engine_tests", "--gtest_filter=GoldenThreads.ChildRender", nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::ifstream in(out, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(out);
    return bytes;
}

}  // namespace

// Only does something when started by SameWithOneAndFourThreads.
TEST(GoldenThreads, ChildRender) {
    const char* out = std::getenv(kOutEnv);
    if (!out) GTEST_SKIP() << "runs as the child of SameWithOneAndFourThreads";
    ASSERT_TRUE(golden_scenes::loadAtlas());
    testutil::HeadlessGL gl(288, 192);
    ASSERT_TRUE(gl.ok()) << gl.error();
    Ptr<Node> root = compositeScene();
    Image img = gl.render(*root, Color4F(0.25f, 0.25f, 0.25f, 1));
    ASSERT_FALSE(img.empty());
    ASSERT_TRUE(img.savePng(out));
}

TEST(GoldenThreads, SameWithOneAndFourThreads) {
    std::string one = renderInChild(1), four = renderInChild(4);
    ASSERT_FALSE(one.empty()) << "child with 1 thread failed";
    ASSERT_FALSE(four.empty()) << "child with 4 threads failed";
    Image a, b;
    ASSERT_TRUE(a.initWithPngData(one));
    ASSERT_TRUE(b.initWithPngData(four));
    EXPECT_TRUE(testutil::sameImage(a, b));
    // And it is the scene, not an empty frame.
    EXPECT_TRUE(testutil::matchesGolden(a, "raster_threads"));
}
