#include "engine/settings_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/assets.h"
#include "engine/log.h"
#include "temp_dir.h"

using engine::SettingsStore;
using engine_test::TempDir;
namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SettingsStore::resetInstance();
        file = dir.file("settings.xml");
    }
    void TearDown() override { SettingsStore::resetInstance(); }
    // A store as a fresh launch sees it.
    SettingsStore& reopen() {
        SettingsStore::resetInstance();
        SettingsStore::instance().setFile(file);
        return SettingsStore::instance();
    }

    // TearDown() runs before members are destroyed, so the store is gone by the time this folder
    // is deleted.
    TempDir dir;
    std::string file;
};

// A full disk as the process sees it: files may not grow past a few bytes (SIGXFSZ ignored, as the game
// does, so the write fails instead of killing the test).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = old_;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }

  private:
    rlimit old_{};
    void (*previous_)(int) = SIG_DFL;
};

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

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
    other.setFile(file);
    EXPECT_EQ(other.getIntegerForKey("level"), 12);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"settings.xml"});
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

// A full disk: the old file stays as it was, the failure is said once however many sets fail, and the
// values held in memory reach the disk with the first write that works.
TEST_F(SettingsStoreTest, FailedWriteKeepsTheOldFileAndSaysSoOnce) {
    SettingsStore& s = reopen();
    ASSERT_TRUE(s.setIntegerForKey("level", 5));
    const std::string before = dir.read("settings.xml");
    {
        engine::LogCapture capture;
        FileSizeLimit full(16);
        EXPECT_FALSE(s.setIntegerForKey("level", 6));
        EXPECT_FALSE(s.setIntegerForKey("stars", 40));
        EXPECT_FALSE(s.flush());
        EXPECT_EQ(capture.count("could not save"), 1);
        EXPECT_FALSE(capture.contains("saved \""));
    }
    EXPECT_TRUE(s.isDirty());
    EXPECT_EQ(dir.read("settings.xml"), before);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"settings.xml"});  // no temp file left
    {
        SettingsStore other;
        other.setFile(file);
        EXPECT_EQ(other.getIntegerForKey("level"), 5);
    }
    engine::LogCapture capture;
    EXPECT_TRUE(s.flush());
    EXPECT_TRUE(capture.contains("saved \"" + file + "\" again"));
    SettingsStore& again = reopen();
    EXPECT_EQ(again.getIntegerForKey("level"), 6);
    EXPECT_EQ(again.getIntegerForKey("stars"), 40);
}

// Whatever sits at a temp file's name (a folder, a crash's leftover) does not block a save, and leftovers
// of cut-short saves are cleared at the next launch.
TEST_F(SettingsStoreTest, NothingAtATempNameBlocksASave) {
    fs::create_directory(file + ".tmp");
    fs::create_directory(file + ".tmp-AAAAAA");
    dir.write("settings.xml.tmp-BBBBBB", "<settings><entry key=\"level\" value=\"1\"/>");
    SettingsStore& s = reopen();
    EXPECT_FALSE(fs::exists(file + ".tmp-BBBBBB"));
    EXPECT_TRUE(s.setIntegerForKey("level", 6));
    EXPECT_EQ(reopen().getIntegerForKey("level"), 6);
    EXPECT_EQ(filesIn(dir.path()),
              (std::vector<std::string>{"settings.xml", "settings.xml.tmp", "settings.xml.tmp-AAAAAA"}));
}

TEST_F(SettingsStoreTest, FailedWriteIntoVanishedFolderIsReported) {
    TempDir other;
    std::string gone = other.file("sub");
    fs::create_directory(gone);
    SettingsStore store;
    store.setFile(gone + "/settings.xml");
    fs::remove(gone);
    engine::LogCapture capture;
    EXPECT_FALSE(store.setBoolForKey("x", true));
    EXPECT_TRUE(capture.contains("could not save"));
}

// A damaged file is kept aside byte for byte, and every entry still whole in it carries on (and is at once
// in a clean file); a file that is not a store gives the defaults.
TEST_F(SettingsStoreTest, DamagedFilesAreKeptAsideAndTheirWholeEntriesKept) {
    const std::string head = "<?xml version=\"1.0\"?>\n<settings>\n  <entry key=\"level\" value=\"9\"/>\n";
    struct Case {
        const char* what;
        std::string content;
        int level, stars;  // what the store then holds (1 and 0 are the defaults)
    };
    const Case cases[] = {
        {"cut in the next key", head + "  <entry key=\"li", 9, 0},
        {"cut inside the value", head + "  <entry key=\"stars\" value=\"4", 9, 0},
        {"cut before the value closed, next entry whole",
         head + "  <entry key=\"lives\" value=\"3\n  <entry key=\"stars\" value=\"40\"/>\n", 9, 40},
        {"stray NUL in an entry", head + "  <entry key=\"st\0rs\" value=\"40\"/>\n</settings>\n"s, 9, 0},
        {"stray NUL between entries", head + "\0  <entry key=\"stars\" value=\"40\"/>\n</settings>\n"s, 9,
         40},
        {"old root, cut", "<userDefaultRoot><entry key=\"stars\" value=\"7\"/><entry key=\"level\" va", 1, 7},
        {"a value holding />",
         head + "  <entry key=\"stars\" value=\"/>\"/><entry key=\"level\" value=\"2\"/>", 2, 0},
        {"empty", "", 1, 0},
        {"not XML", "\x01\x02 not xml at all", 1, 0},
        {"another root", "<?xml version=\"1.0\"?><otherRoot><entry key=\"level\" value=\"9\"/></otherRoot>",
         1, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        SCOPED_TRACE(c.what);
        dir.write("settings.xml", c.content);
        engine::LogCapture capture;
        SettingsStore& s = reopen();
        EXPECT_EQ(s.getIntegerForKey("level", 1), c.level);
        EXPECT_EQ(s.getIntegerForKey("stars", 0), c.stars);
        EXPECT_TRUE(capture.contains("kept it as \"" + file + ".bad-" + std::to_string(n) + "\""));
        EXPECT_EQ(dir.read("settings.xml.bad-" + std::to_string(n)), c.content);
        // Recovered entries are in a clean file already; the next launch reads it whole.
        capture.clear();
        SettingsStore& again = reopen();
        EXPECT_EQ(again.getIntegerForKey("level", 1), c.level);
        EXPECT_EQ(again.getIntegerForKey("stars", 0), c.stars);
        EXPECT_FALSE(capture.contains("unusable"));
        EXPECT_TRUE(again.setIntegerForKey("level", 2));
        EXPECT_EQ(reopen().getIntegerForKey("level"), 2);
        fs::remove(file);
    }
}

// However many aside files there are, a new one gets a new name (nothing is overwritten) and only the
// newest few stay.
TEST_F(SettingsStoreTest, AsideFilesAreNeverOverwrittenAndTheOldestPruned) {
    for (int i = 1; i <= 999; ++i)
        dir.write("settings.xml.bad-" + std::to_string(i), "old " + std::to_string(i));
    dir.write("settings.xml.bad-x", "not one of ours");
    dir.write("settings.xml", "<settings><entry key=\"level\" value=\"4\"/><entry");
    engine::LogCapture capture;
    EXPECT_EQ(reopen().getIntegerForKey("level"), 4);
    ASSERT_EQ(capture.count("unusable"), 1);
    EXPECT_TRUE(capture.contains("kept it as \"" + file + ".bad-1000\""));
    EXPECT_EQ(dir.read("settings.xml.bad-1000"), "<settings><entry key=\"level\" value=\"4\"/><entry");
    EXPECT_EQ(filesIn(dir.path()),
              (std::vector<std::string>{"settings.xml", "settings.xml.bad-1000", "settings.xml.bad-996",
                                        "settings.xml.bad-997", "settings.xml.bad-998",
                                        "settings.xml.bad-999", "settings.xml.bad-x"}));
    EXPECT_EQ(dir.read("settings.xml.bad-999"), "old 999");
}

// What is in the store's place but cannot be a store (too big, a folder, a FIFO that would block) is set
// aside with a line that says why, and the store starts from the defaults.
TEST_F(SettingsStoreTest, WhatCannotBeAStoreIsSetAside) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* says;
    };
    const Case cases[] = {
        {"too big",
         [&] {
             std::string big = "<settings><entry key=\"level\" value=\"7\"/>";
             big.resize(SettingsStore::kMaxFileBytes + 1, ' ');
             dir.write("settings.xml", big + "</settings>");
         },
         "more than the 1048576"},
        {"a folder", [&] { fs::create_directory(file); }, "not a regular file"},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); }, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        engine::LogCapture capture;
        SettingsStore& s = reopen();
        EXPECT_TRUE(capture.contains(c.says));
        EXPECT_EQ(s.getIntegerForKey("level", 1), 1);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_TRUE(s.setIntegerForKey("level", 3));
        EXPECT_EQ(reopen().getIntegerForKey("level"), 3);
        fs::remove(file);
        for (const std::string& f : filesIn(dir.path()))
            fs::remove_all(dir.file(f));
    }
    // A store that would outgrow the limit is not written: the file on disk stays readable.
    SettingsStore& s = reopen();
    ASSERT_TRUE(s.setIntegerForKey("level", 8));
    engine::LogCapture capture;
    EXPECT_FALSE(s.setStringForKey("huge", std::string(SettingsStore::kMaxFileBytes, 'x')));
    EXPECT_TRUE(capture.contains("a store may hold"));
    EXPECT_EQ(reopen().getIntegerForKey("level"), 8);
}

// Keys and values that are not plain XML text are written so that a strict XML reader takes the file (no
// raw or escaped control characters, only valid UTF-8), and read back the same.
TEST_F(SettingsStoreTest, UnusualTextIsWrittenAsWellFormedXml) {
    const std::string odd[] = {
        "nul\0inside"s,
        "bell\x07",
        "esc\x1b[0m",
        "\xff\xfe",
        "cut \xc3",
        "overlong \xc0\xaf",
        "surrogate \xed\xa0\x80",
        "nonchar \xef\xbf\xbf",
        "del\x7f",
    };
    {
        SettingsStore& s = reopen();
        for (size_t i = 0; i < std::size(odd); ++i) {
            EXPECT_TRUE(s.setStringForKey(odd[i], "v" + std::to_string(i)));
            EXPECT_TRUE(s.setStringForKey("k" + std::to_string(i), odd[i]));
        }
    }
    const std::string text = dir.read("settings.xml");
    for (unsigned char c : text)
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c <= 0x7f)) << int(c);
    EXPECT_EQ(text.find("&#"), std::string::npos);
    SettingsStore& s = reopen();
    for (size_t i = 0; i < std::size(odd); ++i) {
        EXPECT_EQ(s.getStringForKey(odd[i]), "v" + std::to_string(i)) << i;
        EXPECT_EQ(s.getStringForKey("k" + std::to_string(i)), odd[i]) << i;
    }
}

// A store of older builds ("UserDefault.xml", root "userDefaultRoot") is read once and moved to our name.
TEST_F(SettingsStoreTest, OldStoreIsMovedToTheNewNameOnce) {
    const std::string old =
        dir.write("UserDefault.xml",
                  "<?xml version=\"1.0\"?>\n<userDefaultRoot>\n  <entry key=\"currentLevel\" value=\"12\"/>\n"
                  "  <entry key=\"tmbgold\" value=\"true\"/>\n</userDefaultRoot>\n");
    {
        engine::LogCapture capture;
        SettingsStore::resetInstance();
        SettingsStore::instance().setFile(file, old);
        EXPECT_EQ(SettingsStore::instance().getIntegerForKey("currentLevel"), 12);
        EXPECT_TRUE(SettingsStore::instance().getBoolForKey("tmbgold"));
        EXPECT_TRUE(capture.contains("moved the settings"));
    }
    EXPECT_FALSE(fs::exists(old));
    EXPECT_NE(dir.read("settings.xml").find("<settings>"), std::string::npos);
    // Once moved, an old file appearing again is not read.
    dir.write("UserDefault.xml",
              "<userDefaultRoot><entry key=\"currentLevel\" value=\"2\"/></userDefaultRoot>");
    SettingsStore::resetInstance();
    SettingsStore::instance().setFile(file, old);
    EXPECT_EQ(SettingsStore::instance().getIntegerForKey("currentLevel"), 12);
}

TEST_F(SettingsStoreTest, DefaultFileLivesInTheWritableFolder) {
    engine::Assets::resetInstance();
    engine::Assets::instance().setWritablePath(dir.file("w"));
    SettingsStore::resetInstance();
    SettingsStore::instance().setBoolForKey("x", true);
    EXPECT_EQ(SettingsStore::instance().getFile(), dir.file("w/settings.xml"));
    EXPECT_TRUE(fs::exists(dir.file("w/settings.xml")));
    engine::Assets::resetInstance();
}

}  // namespace
