/*
 * Checks the text lookup from the file format up to the glyphs: parsing of `"KEY" = "value";`
 * lines, lookup by key in the current language's file, the numbering of languages, and the
 * language files and fonts that ship. The parser is tested on strings in memory, the lookup on
 * small files in a temporary directory, and the last tests run the real files through the same
 * functions. The loaded table, the language source and the asset search paths are shared by the
 * whole process. A test that changes them has to purge the table before it expects another
 * language, and has to put everything back before it ends.
 */
#include "game/host/localized_string.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/assets.h"
#include "engine/font_atlas.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "game/host/script_fonts.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps carriage returns as they are, which checkFile relies on to find them. A file
// that cannot be opened gives an empty string, just like an empty file.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held. The stream closes on return, so the bytes are on hand for a lookup
// made right after.
void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// ---- the file format, line by line ----

struct ParseCase {
    const char* name;
    std::string file;
    // The key to look up, which need not be the key as written in the file: `KEY=` is looked up
    // both as KE (found) and as KEY (not found).
    std::string key;
    // When false, the key must be absent and `value` is ignored.
    bool present;
    std::string value;
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, ReadsTheShippedFormat) {
    const auto& c = GetParam();
    const auto table = parseLocalizedStrings(c.file);
    auto it = table.find(c.key);
    if (!c.present) {
        EXPECT_EQ(it, table.end()) << "value: " << (it == table.end() ? "" : it->second);
        return;
    }
    // Stops here when the key is missing, since the next line would otherwise read through the end
    // iterator.
    ASSERT_NE(it, table.end());
    EXPECT_EQ(it->second, c.value);
}

// These cases pin down the odd corners of the format as well as the plain ones. Without a final
// newline the last byte is lost: `"abc` gives ab, while `"abc";` loses just its semicolon and
// still gives abc. With CR LF the line ends in a carriage return, so the closing quote and
// semicolon are no longer at the end and stay in the value. Comment marks count even inside
// quotes, which is why a value holding a web address makes its whole line vanish.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseTest,
    ::testing::Values(
        ParseCase{"Plain", "\"PLAY\" = \"Play\";\n", "PLAY", true, "Play"},
        ParseCase{"WebAddressLineIsSkipped", "\"WEB\" = \"http://example.org\";\n", "WEB", false, ""},
        ParseCase{"BlockCommentMarkSkipsTheLine", "\"K\" = \"a /* b\";\n", "K", false, ""},
        ParseCase{"QuotedKeyRightBeforeEquals", "\"KEY\"= \"v\";\n", "KEY", true, "v"},
        ParseCase{"UnquotedKeyRightBeforeEqualsLosesItsLastLetter", "KEY= \"v\";\n", "KE", true, "v"},
        ParseCase{"UnquotedKeyIsNotFoundWhole", "KEY= \"v\";\n", "KEY", false, ""},
        ParseCase{"BackslashNIsALineBreak", "\"T\" = \"one\\ntwo\\n\";\n", "T", true, "one\ntwo\n"},
        ParseCase{"CrLfKeepsQuoteSemicolonAndCr", "\"K\" = \"v\";\r\n\"L\" = \"w\";\r\n", "K", true,
                  "v\";\r"},
        ParseCase{"FirstOfTwoKeysWins", "\"K\" = \"first\";\n\"K\" = \"second\";\n", "K", true, "first"},
        ParseCase{"TabsAroundAreTrimmed", "\t\"K\"\t=\t\"v\";\t\n", "K", true, "v"},
        ParseCase{"EveryOuterQuoteGoes", "\"\"K\"\" = \"\"v\"\";\n", "K", true, "v"},
        ParseCase{"InnerQuotesAndEqualsStay", "\"K\" = \"say \"a=b\" now\";\n", "K", true, "say \"a=b\" now"},
        ParseCase{"LastByteOfTheFileIsDropped", "\"K\" = \"abc", "K", true, "ab"},
        ParseCase{"NoFinalNewlineStillReadsAQuotedValue", "\"K\" = \"abc\";", "K", true, "abc"},
        ParseCase{"LinesAfterAMalformedOneStillRead", "garbage without equals\n\"K\" = \"v\";\n", "K", true,
                  "v"},
        ParseCase{"EqualsFirstGivesAnEmptyKey", "= \"v\";\n\"K\" = \"w\";\n", "K", true, "w"},
        ParseCase{"UnicodeValue", "\"K\" = \"日本語 “x”\";\n", "K", true, "日本語 “x”"}),
    [](const auto& info) { return std::string(info.param.name); });

// The smallest inputs: nothing at all, and a single byte, which gives no entry even when it is the
// equals sign.
TEST(ParseLocalizedStrings, EmptyAndOneByteFilesGiveNothing) {
    EXPECT_TRUE(parseLocalizedStrings("").empty());
    EXPECT_TRUE(parseLocalizedStrings("\n").empty());
    EXPECT_TRUE(parseLocalizedStrings("=").empty());
}

TEST(ParseLocalizedStrings, CountsLinesWithTextButNoEquals) {
    // Starts at a value no count can have, so the test also proves that the parser writes it.
    int bad = -1;
    // Blank lines, a line of spaces, a lone carriage return and a comment are not counted. The two
    // that count are `"A" "B";` and `broken`, and the good line between them is still read.
    auto t = parseLocalizedStrings("\n   \n\r\n/* note */\n\"A\" \"B\";\n\"C\" = \"c\";\nbroken\n", &bad);
    EXPECT_EQ(bad, 2);
    EXPECT_EQ(t.size(), 1u);
    EXPECT_EQ(t["C"], "c");
}

// The inserted text is not scanned again: putting "%s" into "%s %s" fills the first place with
// "%s" and leaves the second alone. A doubled percent sign comes out as one and does not use up
// the replacement, and a lone percent sign at the end stays.
TEST(ReplaceFirstConversion, SubstitutesTextNotFormats) {
    EXPECT_EQ(replaceFirstConversion("Level %02d", "07"), "Level 07");
    EXPECT_EQ(replaceFirstConversion("You have %s!", "Tumbo"), "You have Tumbo!");
    EXPECT_EQ(replaceFirstConversion("100%% and %s", "x"), "100%% and x");
    EXPECT_EQ(replaceFirstConversion("%s %s", "%s"), "%s %s");
    EXPECT_EQ(replaceFirstConversion("no conversion", "x"), "no conversion");
    EXPECT_EQ(replaceFirstConversion("ends with %", "x"), "ends with %");
}

// ---- the lookup through the asset search paths ----

class LookupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's files.
        dir_ = fs::temp_directory_path() / ("tumbo_strings_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        engine::Assets::resetInstance();
        engine::Assets::instance().setSearchPaths({dir_.string() + "/"});
        // The table outlives a single test, so without this the first lookup could be answered
        // from strings loaded earlier.
        purgeLocalizedStrings();
        // The source holds a pointer to this fixture and reads language_ at the time of the call,
        // so a test just assigns the member. TearDown must remove the source before the fixture is
        // destroyed.
        setLocalizedLanguageSource([this] { return language_; });
    }
    void TearDown() override {
        // Goes first, while the fixture that the source points to still exists.
        setLocalizedLanguageSource({});
        purgeLocalizedStrings();
        engine::Assets::resetInstance();
        fs::remove_all(dir_);
    }
    void write(const std::string& name, const std::string& bytes) { writeBytes(dir_ / name, bytes); }

    fs::path dir_;
    // The number the lookup asks for when it loads a table. Once a table is loaded, a change shows
    // only after purgeLocalizedStrings.
    int language_ = 0;
};

// An empty value, a skipped line and an unknown key all answer with the key itself.
// localizedFormat fills in that fallback too, so the key NOT_THERE_%s with "x" becomes
// NOT_THERE_x.
TEST_F(LookupTest, AnswersValuesAndFallsBackToTheKey) {
    write("Localized_en",
          "\"PLAY\" = \"Play\";\n\"EMPTY\" = \"\";\n\"WEB\" = \"https://example.org\";\n\"LEVEL\" = \"Level "
          "%02d\";\n");
    EXPECT_EQ(localizedString("PLAY", ""), "Play");
    EXPECT_EQ(localizedString("EMPTY", ""), "EMPTY");
    EXPECT_EQ(localizedString("WEB", ""), "WEB");
    EXPECT_EQ(localizedString("MISSING", "a comment changes nothing"), "MISSING");
    EXPECT_EQ(localizedFormat("LEVEL", "03"), "Level 03");
    EXPECT_EQ(localizedFormat("NOT_THERE_%s", "x"), "NOT_THERE_x");
}

TEST_F(LookupTest, ReadsTheFileOfTheCurrentLanguageAfterAPurge) {
    write("Localized_en", "\"PLAY\" = \"Play\";\n");
    write("Localized_fr", "\"PLAY\" = \"Jouer\";\n");
    // Set before the first lookup, so French is the first table loaded and no purge is needed yet.
    language_ = 3;
    EXPECT_EQ(localizedString("PLAY"), "Jouer");
    language_ = 0;
    EXPECT_EQ(localizedString("PLAY"), "Jouer") << "the table holds one language until it is emptied";
    purgeLocalizedStrings();
    EXPECT_EQ(localizedString("PLAY"), "Play");
}

TEST_F(LookupTest, NumbersOutsideTheListReadEnglish) {
    write("Localized_en", "\"PLAY\" = \"Play\";\n");
    // 16 is one past the last language number, 15; the others lie below the list and far above it.
    for (int n : {16, -1, 1000}) {
        language_ = n;
        // Without a purge in each pass, the table loaded for the first number would answer for the
        // others as well.
        purgeLocalizedStrings();
        EXPECT_EQ(localizedString("PLAY"), "Play") << n;
    }
}

TEST_F(LookupTest, MissingFileAnswersKeysAndIsTriedOncePerLanguage) {
    language_ = 7;  // no Localized_ru here
    engine::LogCapture log;
    // A failed load is remembered like a good one: fifty lookups leave one log line, so a missing
    // file does not flood the log or get opened for each label.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(localizedString("PLAY"), "PLAY");
    EXPECT_EQ(log.count("Localized strings: cannot read \"Localized_ru\""), 1);
    // Once the file appears, a language change (purge) picks it up.
    write("Localized_ru", "\"PLAY\" = \"Играть\";\n");
    // Forgets the failed attempt; until then the new file would go unnoticed.
    purgeLocalizedStrings();
    EXPECT_EQ(localizedString("PLAY"), "Играть");
}

TEST_F(LookupTest, EmptyOrMalformedFilesAreLoggedAndReadAsFarAsTheyGo) {
    write("Localized_it", "\n");
    language_ = 4;
    engine::LogCapture log;
    EXPECT_EQ(localizedString("PLAY"), "PLAY");
    // The second lookup is here for the log count below: a file without strings is also reported
    // once, not at each lookup.
    EXPECT_EQ(localizedString("PLAY"), "PLAY");
    EXPECT_EQ(log.count("holds no strings"), 1);

    // The broken line sits between two good ones, so finding both BACK and PLAY shows that reading
    // goes on past it.
    write("Localized_nl", "\"PLAY\" = \"Spelen\";\nthis line is broken\n\"BACK\" = \"Terug\";\n");
    language_ = 12;
    purgeLocalizedStrings();
    EXPECT_EQ(localizedString("BACK"), "Terug");
    EXPECT_EQ(localizedString("PLAY"), "Spelen");
    EXPECT_TRUE(log.contains("\"Localized_nl\" has 1 line(s) without \"=\""));
}

// ---- language numbers ----

TEST(LanguageNumbers, FromDeviceLanguageAndCountry) {
    struct Case {
        const char* lang;
        const char* country;
        int number;
    };
    // The country matters for two languages: zh gives 1 for a country starting with CN and 2 for
    // the others, even none, and pt gives 11 for BR and 10 otherwise. "deu" counts as de, but
    // capitals are not matched: EN gets 0 as an unknown code does. The last two rows put a
    // country's letters in the place of the language, which must not select Brazil or China.
    const Case cases[] = {
        {"en", "US", 0},  {"en", "", 0},    {"zh", "CN", 1},  {"zh", "CNX", 1}, {"zh", "TW", 2},
        {"zh", "HK", 2},  {"zh", "", 2},    {"fr", "CA", 3},  {"it", "", 4},    {"de", "AT", 5},
        {"es", "MX", 6},  {"ru", "", 7},    {"ko", "KR", 8},  {"ja", "JP", 9},  {"pt", "PT", 10},
        {"pt", "", 10},   {"pt", "BR", 11}, {"nl", "BE", 12}, {"tr", "", 13},   {"ar", "EG", 14},
        {"hi", "IN", 15}, {"sv", "SE", 0},  {"", "", 0},      {"e", "", 0},     {"deu", "", 5},
        {"EN", "", 0},    {"br", "PT", 0},  {"cn", "CN", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(languageNumberFor(c.lang, c.country), c.number) << c.lang << "/" << c.country;
}

TEST(LanguageNumbers, FilesGroupsAndTheOptionsStep) {
    EXPECT_EQ(localizedFileForLanguage(0), "Localized_en");
    EXPECT_EQ(localizedFileForLanguage(1), "Localized_zh_CN");
    EXPECT_EQ(localizedFileForLanguage(5), "Localized_ge");
    EXPECT_EQ(localizedFileForLanguage(6), "Localized_sp");
    EXPECT_EQ(localizedFileForLanguage(9), "Localized_jp");
    EXPECT_EQ(localizedFileForLanguage(15), "Localized_hi");
    EXPECT_EQ(localizedFileForLanguage(16), "Localized_en");
    EXPECT_EQ(localizedFileForLanguage(-1), "Localized_en");

    // The second argument steps backwards, and both ends wrap: after 15 comes 0, and before 0
    // comes 15.
    EXPECT_EQ(nextLanguageNumber(15, false), 0);
    EXPECT_EQ(nextLanguageNumber(0, true), 15);
    EXPECT_EQ(nextLanguageNumber(7, false), 8);
    EXPECT_EQ(nextLanguageNumber(7, true), 6);

    std::set<int> asian, arabic, fresh;
    // Runs one past each end of the list, so the sets below also show that -1 and 16 belong to
    // none of the groups.
    for (int n = -1; n <= 16; ++n) {
        if (isAsianLanguage(n)) asian.insert(n);
        if (isArabicLanguage(n)) arabic.insert(n);
        if (isNewLanguage(n)) fresh.insert(n);
    }
    EXPECT_EQ(asian, (std::set<int>{1, 2, 8, 9, 14, 15}));
    EXPECT_EQ(arabic, (std::set<int>{14}));
    EXPECT_EQ(fresh, (std::set<int>{2, 13, 14, 15}));
    EXPECT_TRUE(isEnglishLanguage(0));
    // The number 16 reads the English file, yet it does not count as English.
    EXPECT_FALSE(isEnglishLanguage(16));
}

// A device with a fixed language and country. The other answers are there because the interface
// asks for them; the language tests do not use them.
class FakePlatform : public engine::Platform {
  public:
    FakePlatform(std::string lang, std::string country)
        : lang_(std::move(lang)), country_(std::move(country)) {}
    std::string getCurrentLanguageCode() const override { return lang_; }
    std::string getCurrentCountryCode() const override { return country_; }
    int getDPI() const override { return 160; }
    bool openUrl(const std::string&) override { return false; }
    bool playVideo(const std::string&) override { return false; }
    void quit() override {}

  private:
    std::string lang_, country_;
};

TEST(LanguageNumbers, DeviceLanguageComesFromThePlatform) {
    engine::setPlatform(std::make_unique<FakePlatform>("pt", "BR"));
    EXPECT_EQ(deviceLanguageNumber(), 11);
    engine::setPlatform(std::make_unique<FakePlatform>("zh", "TW"));
    EXPECT_EQ(deviceLanguageNumber(), 2);
    // Removes the fake so that later tests do not run with its language.
    engine::setPlatform(nullptr);
}

// ---- the shipped files ----

const fs::path kShipped = fs::path(TUMBO_SOURCE_DIR) / "assets" / "Localization";

// File names in the order of the language numbers, so the position in the list is the number.
std::vector<std::string> allFiles() {
    std::vector<std::string> files;
    for (int n = 0; n < kLanguageCount; ++n)
        files.push_back(localizedFileForLanguage(n));
    return files;
}

// The keys the menus, dialogs, HUD and credits ask for.
std::vector<std::string> requiredKeys() {
    std::vector<std::string> keys = {"LOADING",
                                     "OFFICIAL_MERCH",
                                     "LEVEL",
                                     "MEDAL_IMPROVED",
                                     "TIME_IMPROVED",
                                     "NEW_BALL_LABEL",
                                     "YES",
                                     "NO",
                                     "OK",
                                     "RESET_PROGRESS",
                                     "SYNC_PROGRESS_ANDROID",
                                     "DO_YOU_LIKE",
                                     "SEND_FEEDBACK",
                                     "EXIT_GAME",
                                     "NEW_BALL_TITLE",
                                     "NEW_BALL_MESSAGE",
                                     "TRACK_NEWS",
                                     "GET_TSHIRTS",
                                     "VISIT_STORE",
                                     "THANKS_FOR_RATING",
                                     "SELECT_AGE_TITLE",
                                     "SELECT_AGE_BUTTON",
                                     "SKIN_NEED_SOCIAL",
                                     "SKIN_NEED_ACH",
                                     "ON",
                                     "OFF",
                                     "MUSIC",
                                     "SOUND",
                                     "CONTROLS",
                                     "STANDART",
                                     "INVERTED",
                                     "LANGUAGE",
                                     "LANG_NAME",
                                     "PROGRESS",
                                     "ABOUT",
                                     "RESET",
                                     "CLOUD_ANDROID",
                                     "OPTIONS_AGE_BUTTON",
                                     "CHARACTER_TITLE",
                                     "VERSION",
                                     "COPYRIGHT",
                                     "Quellary_WEB",
                                     "Quellary_TEAM"};
    // VOLUME_1_TITLE to VOLUME_5_TITLE, without leading zeros, unlike the ball and achievement
    // keys below.
    for (int v = 1; v <= 5; ++v)
        keys.push_back("VOLUME_" + std::to_string(v) + "_TITLE");
    // Shared by both loops below; the longest key, such as ACH_0080, takes 9 bytes with its ending
    // zero.
    char k[16];
    for (int b = 1; b <= 8; ++b) {
        std::snprintf(k, sizeof k, "BALL_%02d", b);
        keys.push_back(k);
    }
    for (int a = 1; a <= 80; ++a) {
        std::snprintf(k, sizeof k, "ACH_%04d", a);
        keys.push_back(k);
    }
    // Each role gives two keys, so CODE adds CODE_TITLE and CODE_NAME. MUSIC and SOUND also stand
    // alone in the list above, as different keys.
    for (const char* role : {"SUPPORT", "CODE", "ART", "MUSIC", "SOUND", "PRODUCER", "CO_PRODUCER",
                             "QA_MANAGER", "QA_ASSIST", "QA", "LEGAL"}) {
        keys.push_back(std::string(role) + "_TITLE");
        keys.push_back(std::string(role) + "_NAME");
    }
    return keys;
}

// The printf conversions of a text, in order ("%s", "%02d"); translations must keep them.
std::vector<std::string> conversions(const std::string& text) {
    std::vector<std::string> out;
    // Stops one short of the end so that text[i + 1] exists; a lone percent sign at the very end
    // is therefore no conversion. Writing the bound as an addition keeps it right for an empty
    // text, where size() - 1 would wrap around.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        // Steps over both signs, or the second one would be taken for the start of a conversion.
        if (text[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        // Passes over flags, width, precision and length letters up to the conversion letter. A
        // space is a flag too, so "100% sure" yields "% s", and a translation has to match even
        // that.
        while (j < text.size() &&
               std::string_view("-+ #0123456789.hlLqjzt").find(text[j]) != std::string_view::npos)
            ++j;
        // For "%02d", j passes 0 and 2 and stops on d, so the four characters from the percent
        // sign are kept. If the text ends before a letter comes, nothing is recorded.
        if (j < text.size()) out.push_back(text.substr(i, j - i + 1));
        i = j;
    }
    return out;
}

// What was read from one language file, and what is wrong with it in words. A missing file leaves
// the table empty and one problem in the list.
struct FileCheck {
    std::map<std::string, std::string> table;
    std::vector<std::string> problems;
};

// Checks one shipped file in two passes: first as a whole, the way the game reads it, then line by
// line, because the finished table cannot tell which lines were dropped or repeated. Problems are
// collected rather than reported, so that callers who just want the table can ignore them.
FileCheck checkFile(const std::string& name) {
    FileCheck fc;
    const fs::path path = kShipped / name;
    if (!fs::exists(path)) {
        fc.problems.push_back("missing");
        return fc;
    }
    const std::string bytes = readBytes(path);
    // The parser drops the last byte of a file, so that byte should be a line feed and not part of
    // an entry.
    if (bytes.empty() || bytes.back() != '\n') fc.problems.push_back("does not end with a line feed");
    // A carriage return would keep the closing quote and semicolon in the value, as the CR LF
    // parse case shows.
    if (bytes.find('\r') != std::string::npos) fc.problems.push_back("has a carriage return");
    int bad = 0;
    fc.table = parseLocalizedStrings(bytes, &bad);
    if (bad) fc.problems.push_back(std::to_string(bad) + " line(s) without \"=\"");
    // Each entry line must give exactly one new key: catches duplicates and entries the reader drops.
    std::set<std::string> seen;
    std::istringstream lines(bytes);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Just lines that begin with a quote are taken as entries; comments and blank lines pass.
        // The number has already been raised, so it stays the real line number in the file.
        if (line.empty() || line[0] != '"') continue;
        // getline removed the line feed; without it the parser would drop the line's last
        // character instead.
        const auto one = parseLocalizedStrings(line + "\n");
        // A line with a comment mark inside its value, such as a web address, gives no entry and
        // is caught here.
        if (one.size() != 1) {
            fc.problems.push_back("line " + std::to_string(number) + " is not read: " + line);
            continue;
        }
        const auto& [key, value] = *one.begin();
        // In the whole table the first of two equal keys wins silently, so repeats are found
        // through this set.
        if (!seen.insert(key).second) fc.problems.push_back("duplicate key " + key);
        // The lookup answers an empty value with the key, so the player would see the key's name.
        if (value.empty()) fc.problems.push_back("empty value for " + key);
    }
    return fc;
}

TEST(ShippedStrings, EveryFileParsesCleanlyWithoutDuplicates) {
    for (const auto& name : allFiles()) {
        const auto fc = checkFile(name);
        // These failures do not stop the test, so one run lists the problems of all the files.
        for (const auto& p : fc.problems)
            ADD_FAILURE() << name << ": " << p;
        EXPECT_FALSE(fc.table.empty()) << name;
    }
}

TEST(ShippedStrings, EnglishHasEveryKeyTheGameShows) {
    const auto en = checkFile("Localized_en").table;
    for (const auto& key : requiredKeys())
        EXPECT_TRUE(en.count(key)) << key;
}

TEST(ShippedStrings, TranslationsUseEnglishKeysAndKeepTheirConversions) {
    const auto en = checkFile("Localized_en").table;
    for (const auto& name : allFiles()) {
        const auto table = checkFile(name).table;
        // The one key each file must have. Other keys may be absent from a translation without
        // failing this test.
        EXPECT_TRUE(table.count("LANG_NAME")) << name << " must name its language in the options";
        for (const auto& [key, value] : table) {
            auto it = en.find(key);
            if (it == en.end()) {
                ADD_FAILURE() << name << ": key " << key << " is not in English";
                // There is no English text to compare with, and reading through `it` would be
                // invalid.
                continue;
            }
            // Compares spelling and order: "%d" in place of "%02d" fails, and so do two
            // conversions that changed places.
            EXPECT_EQ(conversions(value), conversions(it->second)) << name << ": " << key << " = " << value;
        }
    }
}

TEST(ShippedStrings, LookupReadsTheShippedFiles) {
    engine::Assets::resetInstance();
    engine::Assets::instance().setSearchPaths({kShipped.string() + "/"});
    int language = 0;
    // Holds a reference to the local variable, so the source has to be removed before this test
    // returns.
    setLocalizedLanguageSource([&] { return language; });
    purgeLocalizedStrings();
    EXPECT_EQ(localizedFormat("LEVEL", "07"), "Level 07");
    EXPECT_EQ(localizedString("LANG_NAME"), "English");
    std::set<std::string> names;
    // Counts with the outer variable itself, because that is what the language source reads.
    for (language = 0; language < kLanguageCount; ++language) {
        purgeLocalizedStrings();
        names.insert(localizedString("LANG_NAME"));
    }
    // Equal names fall together in the set, so a smaller size means that two languages show the
    // same name.
    EXPECT_EQ(names.size(), static_cast<size_t>(kLanguageCount)) << "each language names itself differently";
    setLocalizedLanguageSource({});
    purgeLocalizedStrings();
    engine::Assets::resetInstance();
}

// Every text of every language shapes into real glyphs of that language's font list (no missing-glyph
// boxes), through the same font loading and shaping the labels use, with the fonts the build copied into
// the assets.
TEST(ShippedStrings, EveryTextShapesIntoRealGlyphsOfItsLanguageFonts) {
    engine::Assets::resetInstance();
    // The fonts come from the built assets, while checkFile below reads the texts from the source
    // tree.
    engine::Assets::instance().setSearchPaths({std::string(TUMBO_ASSET_DIR) + "/Fonts/FontsMedium/"});
    // Checked before any shaping, so a font that was not copied is reported by name and not as a
    // long list of missing glyphs.
    for (const auto& f : allScriptFonts())
        ASSERT_TRUE(engine::Assets::instance().isFileExist(f)) << "font not in the assets: " << f;
    for (int n = 0; n < kLanguageCount; ++n) {
        const std::string file = localizedFileForLanguage(n);
        auto atlas = engine::make<engine::FontAtlas>(scriptFontsForLanguage(n), 32.0f);
        ASSERT_TRUE(atlas->isValid()) << file;
        int boxes = 0;
        // The reference to the table keeps the whole temporary FileCheck alive until the loop
        // ends.
        for (const auto& [key, value] : checkFile(file).table) {
            // A value may hold line breaks, and shapeLine takes one line at a time.
            std::istringstream lines(value);
            std::string line;
            while (std::getline(lines, line)) {
                std::vector<engine::ShapedGlyph> glyphs;
                atlas->shapeLine(line, glyphs);
                EXPECT_FALSE(line.size() && glyphs.empty()) << file << ": " << key;
                for (const auto& g : glyphs) {
                    // Glyph 0 is the font's missing-glyph box by the font format's convention, so
                    // any other number is a real glyph.
                    if (g.glyph != 0) continue;
                    // The glyph's cluster serves as the offset of its character in the line, which
                    // lets the message name the code point.
                    size_t at = g.cluster;
                    const uint32_t cp = engine::nextCodepoint(line, at);
                    // Lists the first ten boxes of a language and goes on counting, so the check
                    // after the loop still gives the full number.
                    if (++boxes <= 10)
                        ADD_FAILURE() << file << ": " << key << " has no glyph for U+" << std::hex << cp;
                }
            }
        }
        EXPECT_EQ(boxes, 0) << file;
    }
    // Drops the font search path so that later tests do not look there.
    engine::Assets::resetInstance();
}

}  // namespace
