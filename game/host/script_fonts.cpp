/*
 * Picks font files by language number; the default face ends each language's list but opens the
 * full one.
 */
#include "game/host/script_fonts.h"

std::vector<std::string> scriptFontsForLanguage(int language) {
    switch (language) {
        case 1:  // Chinese (Simplified)
        case 2:  // Chinese (Traditional)
        case 8:  // Korean
        case 9:  // Japanese
            return {kFontCJK, kFontDefault};
        case 14:  // Arabic
            return {kFontArabic, kFontDefault};
        case 15:  // Hindi
            return {kFontDevanagari, kFontDefault};
        // Takes 0, 3 to 7, 10 to 13 and numbers out of range.
        default:
            return {kFontDefault};
    }
}

std::vector<std::string> allScriptFonts() {
    return {kFontDefault, kFontCJK, kFontArabic, kFontDevanagari};
}
