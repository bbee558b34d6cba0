/*
 * Runs the settings store against real files in a throwaway folder and checks both what it returns
 * and what it leaves on disk. Most tests write through the shared store, drop that instance and
 * load the same path again, so a value that lived just in memory cannot pass. Two tests use a
 * separate store object beside the shared one. Save failures are forced through the file system,
 * by blocking the temporary name or removing the folder, and are then read back from return
 * values, captured log lines and the bytes of the file.
 */
#include "engine/settings_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/assets.h"
#include "engine/log.h"
#include "temp_dir.h"

using engine::SettingsStore;
using engine_test::TempDir;
namespace fs = std::filesystem;

namespace {

class SettingsStoreTest : public ::testing::Test {
  protected:
    // The store is a process-wide singleton, so it is dropped before and after the test. Otherwise
    // values or a file path from one test would show up in the next.
    void SetUp() override {
        SettingsStore::resetInstance();
        file = dir.file("UserDefault.xml");
    }
    void TearDown() override { SettingsStore::resetInstance(); }
    // A store as a fresh launch sees it.
    SettingsStore& reopen() {
        // The reset must come before setFile(): it discards what was held in memory, so later
        // reads have to come from the file. References obtained before this call must not be used
        // after it.
        SettingsStore::resetInstance();
        SettingsStore::instance().setFile(file);
        return SettingsStore::instance();
    }

    // TearDown() runs before members are destroyed, so the store is gone by the time this folder
    // is deleted.
    TempDir dir;
    std::string file;
};

TEST_F(SettingsStoreTest, AbsentKeysGiveTheDefaults) {
    SettingsStore& s = reopen();
    EXPECT_TRUE(s.getBoolForKey("sound", true));
    EXPECT_EQ(s.getIntegerForKey("lives", 5), 5);
    EXPECT_EQ(s.getFloatForKey("volume", 0.25f), 0.25f);
    EXPECT_EQ(s.getStringForKey("medals", "abc"), "abc");
    EXPECT_FALSE(fs::exists(file));  // reading alone writes nothing
}

TEST_F(SettingsStoreTest, ValuesRoundTripExactlyThroughTheFile) {
    // Values that a short decimal text would lose: 1/3 has no finite form, negative zero can lose
    // its sign, and FLT_MIN and FLT_MAX sit at the ends of the normal range.
    const float floats[] = {0.1f, 1.0f / 3.0f, -0.0f, FLT_MIN, FLT_MAX, 123456.789f, FLT_EPSILON};
    // keys[i] is stored with strings[i], so the two arrays must stay the same length. They cover
    // markup characters, control characters, outer spaces, non-ASCII text and the empty string,
    // both as key and as value.
    const std::string keys[] = {"plain", "with space", "a<b>&\"c'", "ünïcödé", "1starts-with-digit", ""};
    const std::string strings[] = {"", "  padded  ", "line\nbreak\ttab\r", "<x>&amp;</x>", "ключ", "]]>"};
    {
        SettingsStore& s = reopen();
        EXPECT_TRUE(s.setBoolForKey("b1", true));
        EXPECT_TRUE(s.setBoolForKey("b0", false));
        EXPECT_TRUE(s.setIntegerForKey("imin", INT32_MIN));
        EXPECT_TRUE(s.setIntegerForKey("imax", INT32_MAX));
        for (size_t i = 0; i < std::size(floats); ++i)
            EXPECT_TRUE(s.setFloatForKey("f" + std::to_string(i), floats[i]));
        for (size_t i = 0; i < std::size(keys); ++i)
            EXPECT_TRUE(s.setStringForKey(keys[i], strings[i]));
    }
    SettingsStore& s = reopen();
    // The defaults here are the opposite of what was stored, so a key missing from the file fails
    // the check instead of passing by luck.
    EXPECT_TRUE(s.getBoolForKey("b1", false));
    EXPECT_FALSE(s.getBoolForKey("b0", true));
    EXPECT_EQ(s.getIntegerForKey("imin"), INT32_MIN);
    EXPECT_EQ(s.getIntegerForKey("imax"), INT32_MAX);
    for (size_t i = 0; i < std::size(floats); ++i) {
        float got = s.getFloatForKey("f" + std::to_string(i), 99.0f);
        // Bytes are compared because == treats -0.0f and 0.0f as equal and would hide a lost sign.
        EXPECT_EQ(std::memcmp(&got, &floats[i], sizeof got), 0) << floats[i];
    }
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(s.getStringForKey(keys[i], "?"), strings[i]) << keys[i];
}

TEST_F(SettingsStoreTest, WrongTypesReadAsTheDefault) {
    SettingsStore& s = reopen();
    // The leading 12 must not be taken as a number: text that does not parse in full gives the
    // default.
    s.setStringForKey("k", "12abc");
    EXPECT_EQ(s.getIntegerForKey("k", 7), 7);
    EXPECT_EQ(s.getFloatForKey("k", 0.5f), 0.5f);
    EXPECT_TRUE(s.getBoolForKey("k", true));
    // Above INT32_MAX (2147483647), so the read has to give the default, neither wrapping round
    // nor stopping at the limit.
    s.setStringForKey("big", "99999999999");
    EXPECT_EQ(s.getIntegerForKey("big", -1), -1);
    s.setIntegerForKey("n", 3);
    EXPECT_EQ(s.getFloatForKey("n"), 3.0f);
}

TEST_F(SettingsStoreTest, EachSetIsOnDiskAtOnce) {
    SettingsStore& s = reopen();
    s.setIntegerForKey("level", 12);
    // Another reader of the file (the next launch after a crash) sees it without any flush.
    SettingsStore other;
    // A second store on the same path has its own memory, so the 12 it returns can have come just
    // from disk.
    other.setFile(file);
    EXPECT_EQ(other.getIntegerForKey("level"), 12);
    EXPECT_FALSE(fs::exists(file + ".tmp"));
}

TEST_F(SettingsStoreTest, BatchWritesOnceAtTheEnd) {
    SettingsStore& s = reopen();
    {
        SettingsStore::Batch batch(s);
        s.setIntegerForKey("a", 1);
        s.setIntegerForKey("b", 2);
        // Both values are set by now, yet no file exists: inside a batch the write waits for
        // commit().
        EXPECT_FALSE(fs::exists(file));
        EXPECT_TRUE(batch.commit());
    }
    SettingsStore& again = reopen();
    EXPECT_EQ(again.getIntegerForKey("a"), 1);
    EXPECT_EQ(again.getIntegerForKey("b"), 2);
}

// Tests run as root, where folder permissions do not stop a write; a folder squatting on the temp name does.
TEST_F(SettingsStoreTest, FailedWriteKeepsTheOldFileAndSaysSo) {
    SettingsStore& s = reopen();
    ASSERT_TRUE(s.setIntegerForKey("level", 5));
    const std::string before = dir.read("UserDefault.xml");
    fs::create_directory(file + ".tmp");
    {
        engine::LogCapture capture;
        // The set reports failure although the new value stays in memory, which is why the store
        // is still dirty below.
        EXPECT_FALSE(s.setIntegerForKey("level", 6));
        EXPECT_TRUE(capture.contains("could not save"));
        EXPECT_FALSE(capture.contains("saved \""));
        EXPECT_FALSE(s.flush());
    }
    EXPECT_TRUE(s.isDirty());
    EXPECT_EQ(dir.read("UserDefault.xml"), before);
    // Reopening throws away the unsaved 6 and finds the 5 from the last good write.
    EXPECT_EQ(reopen().getIntegerForKey("level"), 5);

    // Once the way is clear again the value held in memory reaches the disk.
    SettingsStore& s2 = reopen();
    EXPECT_FALSE(s2.setIntegerForKey("level", 6));
    fs::remove(file + ".tmp");
    EXPECT_TRUE(s2.flush());
    EXPECT_EQ(reopen().getIntegerForKey("level"), 6);
}

TEST_F(SettingsStoreTest, FailedWriteIntoVanishedFolderIsReported) {
    TempDir other;
    std::string gone = other.file("sub");
    fs::create_directory(gone);
    SettingsStore store;
    store.setFile(gone + "/UserDefault.xml");
    // Removed after setFile(), so the path was valid when chosen and the failure arises at the
    // save.
    fs::remove(gone);
    engine::LogCapture capture;
    EXPECT_FALSE(store.setBoolForKey("x", true));
    EXPECT_TRUE(capture.contains("could not save"));
}

TEST_F(SettingsStoreTest, BrokenFilesAreKeptAsideAndStartFromDefaults) {
    const char* contents[] = {
        "<?xml version=\"1.0\"?>\n<userDefaultRoot>\n  <entry key=\"level\" value=\"9\"/>\n  <entry key=\"li",
        "",
        "\x01\x02 not xml at all",
        "<?xml version=\"1.0\"?><otherRoot><entry key=\"level\" value=\"9\"/></otherRoot>",
    };
    // Doubles as the expected suffix. The folder is kept across the loop, so earlier copies pile
    // up and the fourth broken file must become bad-4.
    int n = 0;
    for (const char* content : contents) {
        ++n;
        dir.write("UserDefault.xml", content);
        engine::LogCapture capture;
        SettingsStore& s = reopen();
        // The first text holds a complete level entry of 9 before it breaks off, and the last
        // holds one under a different root. Neither may be salvaged, so the default 1 is expected.
        EXPECT_EQ(s.getIntegerForKey("level", 1), 1) << n;
        EXPECT_TRUE(capture.contains("bad-" + std::to_string(n))) << n;
        EXPECT_EQ(dir.read("UserDefault.xml.bad-" + std::to_string(n)), content) << n;
        EXPECT_FALSE(fs::exists(file)) << n;
        // The next write makes a clean file.
        EXPECT_TRUE(s.setIntegerForKey("level", 2));
        EXPECT_EQ(reopen().getIntegerForKey("level"), 2);
        fs::remove(file);
    }
}

TEST_F(SettingsStoreTest, DefaultFileLivesInTheWritableFolder) {
    engine::Assets::resetInstance();
    engine::Assets::instance().setWritablePath(dir.file("w"));
    // Reset again after the writable path is set, and without setFile(), so the store has to work
    // out its default location from that path.
    SettingsStore::resetInstance();
    SettingsStore::instance().setBoolForKey("x", true);
    EXPECT_EQ(SettingsStore::instance().getFile(), dir.file("w/UserDefault.xml"));
    EXPECT_TRUE(fs::exists(dir.file("w/UserDefault.xml")));
    engine::Assets::resetInstance();
}

}  // namespace
