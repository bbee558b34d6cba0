// The shipped strings files: every key of the English table is translated in every language's file, so no
// player ever reads a bare key. (That translations use only English keys, with the same conversions, is
// checked beside the reader's tests.)

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "game/host/localized_string.h"

namespace {

std::string readShipped(const std::string& file) {
    std::ifstream in(std::string(TUMBO_SOURCE_DIR) + "/assets/Localization/" + file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ShippedStrings, EveryEnglishKeyIsInEveryLanguage) {
    int bad = 0;
    const auto english = parseLocalizedStrings(readShipped(localizedFileForLanguage(0)), &bad);
    ASSERT_GT(english.size(), 100u);
    EXPECT_EQ(bad, 0);
    for (int language = 1; language < kLanguageCount; ++language) {
        const std::string file = localizedFileForLanguage(language);
        ASSERT_NE(file, localizedFileForLanguage(0)) << language;
        int badLines = 0;
        const auto table = parseLocalizedStrings(readShipped(file), &badLines);
        EXPECT_EQ(badLines, 0) << file;
        for (const auto& entry : english) {
            auto it = table.find(entry.first);
            EXPECT_TRUE(it != table.end() && !it->second.empty())
                << file << " has no \"" << entry.first << "\"";
        }
    }
}

}  // namespace
