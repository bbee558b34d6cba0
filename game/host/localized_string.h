#pragma once
// The texts the player reads, by key, in the current language.
//
// One table holds the strings of the current language only. It is filled from that language's strings
// file ("Localized_en" .. "Localized_hi", no extension, found through the asset search paths) on the
// first lookup and emptied by purgeLocalizedStrings() when the player switches language.
//
// A file line reads:  "KEY" = "value";   (LF line ends; "\n" in a value is a line break).
// The reader keeps the shipped files' exact rules, quirks included, so the files read the same on every
// platform the game has shipped on: the last byte of the file is dropped, a line holding "/*" or "//"
// anywhere is skipped (so no web addresses in values), the character just before "=" is always dropped,
// and the first line with a key wins.

#include <functional>
#include <map>
#include <string>

// The value for key, or the key itself when the table has none or the value is empty. comment is only
// for the people writing the files; it never changes the result.
std::string localizedString(const std::string& key, const std::string& comment = std::string());

// localizedString(key) with its first printf-style conversion ("%s", "%d", "%02d", ...) replaced by arg.
// Plain text substitution: a strings file never gets to act as a format string.
std::string localizedFormat(const std::string& key, const std::string& arg);
// Replaces the first conversion in text by arg; "%%" stays as it is. Text without one is returned unchanged.
std::string replaceFirstConversion(const std::string& text, const std::string& arg);

// Empties the table; the next lookup reads the file of the then current language.
void purgeLocalizedStrings();

// Where the lookup learns the current language number (Game's "currentLanguage"). Until one is set the
// table reads English. An empty function puts that default back. Changing it does not purge the table.
void setLocalizedLanguageSource(std::function<int()> source);

// The language numbers and their files.
constexpr int kLanguageCount = 16;
// "Localized_en" for 0 and for any number outside 1..15.
std::string localizedFileForLanguage(int language);
// The language number for a device language code and country code ("zh" + "CN" -> 1, "pt" + "BR" -> 11,
// "de" -> 5, anything unlisted -> 0). Codes are tested by their first letters, as the devices report them.
int languageNumberFor(const std::string& language, const std::string& country);
// languageNumberFor the device's language and country (engine::platform()).
int deviceLanguageNumber();
// The options scene's language switch: one step up (or down with back), wrapping 15 -> 0 and 0 -> 15.
int nextLanguageNumber(int language, bool back);

// The language groups the menus ask about (Game forwards its isEnglishLang() etc. to these).
bool isEnglishLanguage(int language);  // 0
bool isAsianLanguage(int language);    // 1, 2, 8, 9, 14, 15: menus use the TTF font "Default"
bool isArabicLanguage(int language);   // 14: the options rows are mirrored
bool isNewLanguage(int language);      // 2, 13, 14, 15

// The file reader itself, for tools and tests: the pairs a strings file's bytes give, first key wins.
// badLines (if given) counts the lines that held text but no "=" (the file was read past them).
std::map<std::string, std::string> parseLocalizedStrings(const std::string& bytes, int* badLines = nullptr);
