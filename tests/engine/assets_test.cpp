/*
 * Checks how engine::Assets turns a name into a file: search order, absolute paths, missing and
 * empty files, names with dot segments, and the writable folder. Most tests use a fixture that
 * builds a small tree in a temporary folder, makes its data folder the resource root and sets
 * three search paths. Assets is one process-wide instance, so it is reset before and after each
 * test; otherwise the paths of one test would reach the next. The last test does without the
 * fixture because the instance must start under a changed environment variable.
 */
#include "engine/assets.h"

#include <gtest/gtest.h>

#include "engine/log.h"
#include "temp_dir.h"

using engine::Assets;
using engine_test::TempDir;

namespace {

class AssetsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Assets::resetInstance();
        // Outside the data folder: must only be reachable by absolute path.
        dir.write("Sounds/jump.ogg", "ogg outside");
        dir.write("secret.txt", "outside");
        assets().setResourceRoot(dir.file("data"));
        dir.write("data/Graphics/GraphicsMedium/ball.plist", "graphics");
        dir.write("data/Sounds/ball.plist", "sounds");
        dir.write("data/Sounds/jump.ogg", "ogg");
        dir.write("data/Physics/level_01.xml", "<level/>");
        dir.write("data/Physics/empty.xml", "");
        assets().setSearchPaths({"Graphics/GraphicsMedium", "Sounds", "Physics"});
    }
    void TearDown() override { Assets::resetInstance(); }
    Assets& assets() { return Assets::instance(); }

    TempDir dir;
};

// The two ball.plist files hold different text, so the content read back tells which search path
// supplied it.
TEST_F(AssetsTest, FirstSearchPathWithTheFileWins) {
    EXPECT_EQ(assets().readFile("ball.plist"), "graphics");
    EXPECT_EQ(assets().fullPathForFilename("jump.ogg"), dir.file("data/Sounds/jump.ogg"));

    assets().addSearchPath("Sounds", true);  // already there: stays where it was
    EXPECT_EQ(assets().getSearchPaths().size(), 3u);
    // The same name was already read under the old order, so this also shows that no earlier
    // look-up result survives a change of search paths.
    assets().setSearchPaths({"Sounds", "Graphics/GraphicsMedium"});
    EXPECT_EQ(assets().readFile("ball.plist"), "sounds");
}

TEST_F(AssetsTest, ResourceRootAndAbsolutePathsAreFoundToo) {
    // Physics joined with this name would give Physics/Physics/level_01.xml, which does not exist,
    // so the file is found from the resource root itself.
    EXPECT_EQ(assets().readFile("Physics/level_01.xml"), "<level/>");
    EXPECT_EQ(assets().readFile(dir.file("secret.txt")), "outside");
    assets().addSearchPath(dir.file("Sounds"), true);  // absolute root
    EXPECT_EQ(assets().readFile("jump.ogg"), "ogg outside");
}

TEST_F(AssetsTest, MissingFileIsEmptyAndLoggedOnce) {
    engine::LogCapture capture;
    // Starts as the opposite of the expected result, so the check below proves that readFile wrote
    // to it.
    bool ok = true;
    EXPECT_EQ(assets().readFile("nothing.png", &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(capture.count("nothing.png"), 1);
    EXPECT_FALSE(assets().isFileExist("nothing.png"));
    EXPECT_EQ(assets().fullPathForFilename(""), "");
    // A folder is not a file.
    EXPECT_FALSE(assets().isFileExist("Physics"));
}

TEST_F(AssetsTest, EmptyFileIsTellableFromMissing) {
    bool ok = false;
    EXPECT_EQ(assets().readFile("empty.xml", &ok), "");
    EXPECT_TRUE(ok);
}

TEST_F(AssetsTest, DotDotNeverLeavesTheRoots) {
    struct Case {
        const char* name;
        bool found;
    };
    // In a/../../secret.txt the first .. cancels a, which leaves one step up from the starting
    // folder. The name nothing/../jump.ogg must be found although no folder called nothing exists;
    // the file system would refuse that path, so the dots have to be resolved in the text first.
    const Case cases[] = {
        {"../../secret.txt", false},  // from data/Sounds/ this would reach the temp folder
        {"../secret.txt", false},      {"a/../../secret.txt", false},       {"./jump.ogg", true},
        {"nothing/../jump.ogg", true}, {"Sounds/../Sounds/jump.ogg", true},
    };
    for (const auto& c : cases) {
        engine::LogCapture capture;
        EXPECT_EQ(assets().isFileExist(c.name), c.found) << c.name;
        std::string text = assets().readFile(c.name);
        EXPECT_EQ(text == "ogg", c.found) << c.name;
        EXPECT_NE(text, "outside") << c.name;
        if (!c.found) {
            EXPECT_TRUE(capture.contains(c.name));
        }
    }
}

TEST_F(AssetsTest, WritableFolderIsCreatedOnFirstUse) {
    // None of the three nested folders exists yet, so the parents have to be created as well.
    std::string w = dir.file("user/data/tumbo");
    assets().setWritablePath(w);
    EXPECT_EQ(assets().getWritablePath(), w + "/");
    EXPECT_TRUE(std::filesystem::is_directory(w));
}

TEST(AssetsDefaults, WritableFolderFollowsXdg) {
    TempDir dir;
    const char* old = getenv("XDG_DATA_HOME");
    // Copied because the setenv call below may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    // Reset after setenv, so that the new instance works from the changed variable.
    Assets::resetInstance();
    EXPECT_EQ(Assets::instance().getWritablePath(), dir.path() + "/tumbo/");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/tumbo"));
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    Assets::resetInstance();
}

}  // namespace
