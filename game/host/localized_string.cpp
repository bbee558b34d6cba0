/*
 * Looks up translated texts by key and maps device codes to language numbers. The first lookup
 * asks the registered source for the language, reads that language's file and parses it into one
 * shared table, which answers later lookups until it is purged. The source should therefore be set
 * before the first lookup, and a language change needs purgeLocalizedStrings before new texts
 * appear. When a text cannot be found, the key itself is returned, so callers get something to
 * draw.
 */
#include "game/host/localized_string.h"

#include <string_view>
#include <utility>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/platform.h"

namespace {

struct StringTable {
    std::map<std::string, std::string> entries;
    // Set once a load was tried, so a missing or empty file is read once per language, not on every
    // lookup of every frame.
    bool loaded = false;
    // While this is empty, language 0, English, is used.
    std::function<int()> languageSource;
};

StringTable& table() {
    static StringTable t;
    return t;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// On a string of blanks only, b reaches the end and e stops at b, so the result is empty.
void trimBlanks(std::string& s) {
    size_t b = 0;
    while (b < s.size() && isBlank(s[b]))
        ++b;
    size_t e = s.size();
    while (e > b && isBlank(s[e - 1]))
        --e;
    s = s.substr(b, e - b);
}

void stripLeading(std::string& s, char c) {
    size_t b = 0;
    while (b < s.size() && s[b] == c)
        ++b;
    s.erase(0, b);
}

void stripTrailing(std::string& s, char c) {
    while (!s.empty() && s.back() == c)
        s.pop_back();
}

// Turns a backslash followed by n into one line feed, so the four characters a\nb become three.
// Other backslashes, including one at the very end, pass through unchanged.
std::string unescapeLineBreaks(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A carriage return counts as blank, so empty lines ending in CR LF are not reported as bad.
bool holdsText(const std::string& line) {
    for (char c : line)
        if (!isBlank(c) && c != '\r') return true;
    return false;
}

int currentLanguage() {
    auto& t = table();
    return t.languageSource ? t.languageSource() : 0;
}

void loadTable() {
    auto& t = table();
    t.loaded = true;
    // Cleared before reading, so a failed load leaves no texts of the previous language behind.
    t.entries.clear();
    const std::string file = localizedFileForLanguage(currentLanguage());
    bool ok = false;
    const std::string bytes = engine::Assets::instance().readFile(file, &ok);
    if (!ok) {
        engine::log("Localized strings: cannot read \"%s\"; texts show their keys", file.c_str());
        return;
    }
    int badLines = 0;
    t.entries = parseLocalizedStrings(bytes, &badLines);
    if (badLines > 0)
        engine::log("Localized strings: \"%s\" has %d line(s) without \"=\"; read past them", file.c_str(),
                    badLines);
    if (t.entries.empty())
        engine::log("Localized strings: \"%s\" holds no strings; texts show their keys", file.c_str());
}

}  // namespace

// Reads one entry per line. From "PLAY" = "Play"; the key part loses its last character and its
// quotes and becomes PLAY, and the value becomes Play. badLines may be null; otherwise it receives
// the number of lines that hold text but no "=".
std::map<std::string, std::string> parseLocalizedStrings(const std::string& bytes, int* badLines) {
    std::map<std::string, std::string> out;
    if (badLines) *badLines = 0;
    // The shipped files end with a line feed and the reader has always dropped the final byte.
    const std::string text = bytes.empty() ? std::string() : bytes.substr(0, bytes.size() - 1);
    size_t start = 0;
    // start may equal the size, which gives one last empty line that is skipped; end + 1 then
    // passes the size and ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;

        if (line.find("/*") != std::string::npos || line.find("//") != std::string::npos) continue;
        const size_t p = line.find('=');
        if (p == std::string::npos) {
            if (badLines && holdsText(line)) ++*badLines;
            continue;
        }
        // The character just before "=" is dropped: in the shipped format it is the space after the key.
        std::string key = p >= 1 ? line.substr(0, p - 1) : std::string();
        trimBlanks(key);
        stripLeading(key, '"');
        stripTrailing(key, '"');

        std::string value = line.substr(p + 1);
        trimBlanks(value);
        stripLeading(value, '"');
        // The semicolon stands outside the closing quote and must go first, or the quote would not
        // be last and would stay.
        stripTrailing(value, ';');
        stripTrailing(value, '"');

        out.emplace(std::move(key), unescapeLineBreaks(value));  // the first line with a key wins
    }
    return out;
}

std::string localizedString(const std::string& key, const std::string& /*comment*/) {
    auto& t = table();
    if (!t.loaded) loadTable();
    auto it = t.entries.find(key);
    // A key with an empty value is treated like a missing one.
    if (it == t.entries.end() || it->second.empty()) return key;
    return it->second;
}

// Puts arg in place of the first printf conversion and leaves later ones alone: "Stage %02d of %d"
// with "7" gives "Stage 7 of %d". Width and precision are dropped, not applied to arg. A literal
// percent sign must be written "%%", since a space counts as a flag and "50% done" would match at
// "% d". Text without a conversion comes back unchanged.
std::string replaceFirstConversion(const std::string& text, const std::string& arg) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        // Skips both signs, so the second one is not taken for the start of a conversion; the pair
        // stays doubled in the result.
        if (text[i + 1] == '%') {
            ++i;
            continue;
        }
        // flags, width, precision, length, then the conversion letter
        size_t j = i + 1;
        auto isOneOf = [&](std::string_view set) { return j < text.size() && set.find(text[j]) != set.npos; };
        while (isOneOf("-+ #0"))
            ++j;
        while (isOneOf("0123456789."))
            ++j;
        while (isOneOf("hlLqjzt"))
            ++j;
        if (isOneOf("sdiuxXfFeEgGc@")) return text.substr(0, i) + arg + text.substr(j + 1);
    }
    return text;
}

std::string localizedFormat(const std::string& key, const std::string& arg) {
    return replaceFirstConversion(localizedString(key), arg);
}

// Reads nothing itself; the next lookup loads the file for the language current at that time.
void purgeLocalizedStrings() {
    auto& t = table();
    t.entries.clear();
    t.loaded = false;
}

// Does not reload: a table already loaded keeps its texts until it is purged.
void setLocalizedLanguageSource(std::function<int()> source) {
    table().languageSource = std::move(source);
}

// The order of the names must match the numbers languageNumberFor gives out. A number out of range
// falls back to the English file.
std::string localizedFileForLanguage(int language) {
    static const char* const kFiles[kLanguageCount] = {
        "Localized_en", "Localized_zh_CN", "Localized_zh_TW", "Localized_fr",
        "Localized_it", "Localized_ge",    "Localized_sp",    "Localized_ru",
        "Localized_ko", "Localized_jp",    "Localized_pt_PT", "Localized_pt_BR",
        "Localized_nl", "Localized_tr",    "Localized_ar",    "Localized_hi"};
    if (language < 1 || language >= kLanguageCount) return kFiles[0];
    return kFiles[language];
}

// Compares only the start of each code, so "en-US" counts as English. The country matters for two
// languages: "zh" gives 1 for CN and 2 otherwise, and "pt" gives 11 for BR and 10 otherwise. An
// unknown language gives 0.
int languageNumberFor(const std::string& language, const std::string& country) {
    auto startsWith = [](const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; };
    int n = 0;
    if (startsWith(language, "en"))
        n = 0;
    else if (startsWith(language, "zh"))
        n = startsWith(country, "CN") ? 1 : 2;
    else if (startsWith(language, "fr"))
        n = 3;
    else if (startsWith(language, "it"))
        n = 4;
    else if (startsWith(language, "de"))
        n = 5;
    else if (startsWith(language, "es"))
        n = 6;
    else if (startsWith(language, "ru"))
        n = 7;
    else if (startsWith(language, "ko"))
        n = 8;
    else if (startsWith(language, "ja"))
        n = 9;
    else if (startsWith(language, "pt"))
        n = startsWith(country, "BR") ? 11 : 10;
    else if (startsWith(language, "nl"))
        n = 12;
    else if (startsWith(language, "tr"))
        n = 13;
    // Arabic and Hindi came later and were tested on their own.
    if (startsWith(language, "ar")) n = 14;
    if (startsWith(language, "hi")) n = 15;
    return n;
}

int deviceLanguageNumber() {
    const auto& p = engine::platform();
    return languageNumberFor(p.getCurrentLanguageCode(), p.getCurrentCountryCode());
}

// Steps through the languages in a ring: forward from the last gives 0, back from 0 gives the
// last.
int nextLanguageNumber(int language, bool back) {
    int n = back ? language - 1 : language + 1;
    if (n > kLanguageCount - 1) n = 0;
    if (n < 0) n = kLanguageCount - 1;
    return n;
}

bool isEnglishLanguage(int language) {
    return language == 0;
}

// Wider than its name: besides Chinese, Korean and Japanese it includes Arabic (14) and Hindi
// (15). Game::createLabelButton uses this group to draw with a TTF font instead of the bitmap
// font.
bool isAsianLanguage(int language) {
    return language == 1 || language == 2 || language == 8 || language == 9 || language == 14 ||
           language == 15;
}

bool isArabicLanguage(int language) {
    return language == 14;
}

// Traditional Chinese, Turkish, Arabic and Hindi, by the numbers of languageNumberFor. The groups
// overlap: 14 is in this one, the Asian and the Arabic one.
bool isNewLanguage(int language) {
    return language == 2 || language == 13 || language == 14 || language == 15;
}
