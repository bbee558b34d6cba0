#pragma once
// Which font files draw which language. The build copies free fonts that cover each script into
// "Fonts/FontsMedium" under these names, so labels find them through the asset search paths.

#include <string>
#include <vector>

// Latin, Cyrillic, Greek and basic Arabic: the device font "Default" of every language.
inline constexpr const char* kFontDefault = "Default.ttf";
// Simplified and Traditional Chinese, Japanese kana and Hangul in one face (a TrueType collection).
inline constexpr const char* kFontCJK = "Script_CJK.ttc";
inline constexpr const char* kFontArabic = "Script_Arabic.ttf";
inline constexpr const char* kFontDevanagari = "Script_Devanagari.ttf";

// The fonts a label tries for a language, in order: the language's own script first, then the Latin
// default for digits and Latin words. Numbers outside 0..15 get the English list.
std::vector<std::string> scriptFontsForLanguage(int language);

// Every script font, the default first: the fallback list for labels in the game's own fonts, so any
// language's text gets real glyphs whatever font a label names.
std::vector<std::string> allScriptFonts();
