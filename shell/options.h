#pragma once
// The command line of `tumbo`. Parsing gives a result instead of exiting, so the rules can be tested and
// main() alone decides what to print and how to leave.

#include <string>
#include <vector>

namespace shell {

enum class GameMode { Story, Time };

struct Options {
    bool help = false;
    bool version = false;

    // Headless: no window, no real time. Asked for, or chosen at start when there is no display.
    bool headless = false;
    float dt = 1.0f / 60.0f;  // seconds per headless frame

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
    std::string bot;
    std::string stats;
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

// The exit code for bad arguments.
constexpr int kExitUsage = 2;

}  // namespace shell
