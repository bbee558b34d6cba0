#pragma once
// The command line of `tumbo`. Parsing gives a result instead of exiting, so the rules can be tested and
// main() alone decides what to print and how to leave.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace shell {

enum class GameMode { Story, Time };

// The one rule for a frame's length, on the command line (--dt) and in recordings: a frame longer than
// half a second is a typo, not a frame (the physics clamps its step far below it anyway).
constexpr float kMaxDt = 0.5f;
constexpr const char* kFrameTimeRule = "seconds per frame above 0 and at most 0.5";
inline bool isValidFrameTime(float dt) {
    return std::isfinite(dt) && dt > 0 && dt <= kMaxDt;
}

// A headless frame size "WxH" in pixels: both 64..8192, so the design height (1024 wide, height by the
// aspect ratio) stays a sensible number.
constexpr const char* kSizeRule = "WIDTHxHEIGHT in pixels, each from 64 to 8192 (e.g. 1024x768)";
inline bool parseSize(const std::string& s, int& width, int& height) {
    auto x = s.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= s.size()) return false;
    auto number = [](const std::string& t, int& out) {
        if (t.empty() || t.size() > 5 || t.find_first_not_of("0123456789") != std::string::npos) return false;
        out = std::stoi(t);
        return out >= 64 && out <= 8192;
    };
    int w = 0, h = 0;
    if (!number(s.substr(0, x), w) || !number(s.substr(x + 1), h)) return false;
    width = w;
    height = h;
    return true;
}

struct Options {
    bool help = false;
    bool version = false;

    // Headless: no window, no real time. Asked for, or chosen at start when there is no display.
    bool headless = false;
    float dt = 1.0f / 60.0f;  // seconds per headless frame
    // No GL at all: physics, objects and sound bookkeeping only; no picture can be taken.
    bool noDraw = false;
    int width = 0, height = 0;  // --size; 0: 1024 x 576
    uint32_t seed = 1;          // the attempt's seed (every random draw of a level)
    bool seedGiven = false;

    int level = 0;  // 0: none asked for
    GameMode mode = GameMode::Story;
    bool modeGiven = false;
    std::string levelFile;
    long frames = -1;  // -1: run until the app ends
    std::string lang;
    std::string dataDir;    // empty: the XDG data folder
    std::string assetsDir;  // empty: the build's asset folder

    std::string screenshot;  // written after the last frame
    int screenshotEvery = 0;
    std::string screenshotDir;

    std::string record;
    std::string replay;
    // Further recordings played after the first, one after another in the same run: the session and its
    // stored progress carry from each to the next, as when a player goes on from level to level.
    std::vector<std::string> moreReplays;
    std::string bot;
    std::string stats;
    // --retime FILE FROM DELTA: moves a recording's events and writes it back; nothing is played.
    std::string retime;
    long retimeFrom = 0, retimeBy = 0;
    // The engine demo scene instead of the game: a check of the engine and the shell on their own.
    bool demo = false;
};

enum class ParseStatus { Ok, Error };

struct ParseResult {
    ParseStatus status = ParseStatus::Ok;
    Options options;
    std::string error;  // one line, for the user
    bool ok() const { return status == ParseStatus::Ok; }
};

// args excludes the program name.
ParseResult parseOptions(const std::vector<std::string>& args);

std::string usageText(const std::string& program = "tumbo");
std::string versionText();

// The languages the game has texts for, as --lang takes them.
const std::vector<std::string>& knownLanguages();

// The exit code for bad arguments.
constexpr int kExitUsage = 2;
// The exit code of a replay whose level file changed since the recording was made.
constexpr int kExitStale = 3;

}  // namespace shell
