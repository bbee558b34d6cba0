#pragma once
// The level check: builds one level file through its level's real script (story mode, no drawing), lists
// what is wrong with it and draws the whole level to one PNG for its author.
//
// What counts as wrong, and how much slack each check allows, is written down in level_check.cpp next to
// each tolerance.

#include <string>
#include <vector>

#include "engine/geometry.h"

namespace check_levels {

enum class Severity { Error, Warning };

struct Finding {
    Severity severity = Severity::Error;
    // A short stable tag ("missing-element", "star-in-ground", ...): the tests and greps key on it.
    std::string kind;
    std::string text;
};

struct CheckRequest {
    std::string file;      // the level file; an absolute path or a name along the asset search paths
    int level = 0;         // the level whose script builds it; 0: from the file name "level_NN.xml"
    bool generic = false;  // built without the script, every named element a plain body (level's rules kept)
    std::string png;       // where the picture goes; empty: no picture
    std::string name;      // "level_NN" (or the file's stem) for the report and the picture; empty: made up
};

struct LevelReport {
    std::string name;
    int level = 0;
    std::vector<Finding> findings;
    std::string png;  // written picture, empty when none was asked for or it failed

    int count(Severity s) const;
    bool has(const std::string& kind) const;
    // "level_03: error: ... [kind]" per finding.
    std::vector<std::string> lines() const;
};

// The level number a file name such as ".../level_07.xml" stands for; 0 when it names none.
int levelNumberFromFileName(const std::string& file);

// The engine and a game session set up to build levels without a window: asset search paths, a design size,
// silent audio, a settings store in a temporary folder (the player's own progress is never touched), and no
// pictures decoded: nothing is drawn through GL, and the atlases' sizes are all the level needs. One at a
// time per process.
class CheckSession {
  public:
    // assetDir: the built game data (the folder holding Graphics/, Physics/, ...).
    CheckSession(const std::string& assetDir, engine::Size design);
    ~CheckSession();
    CheckSession(const CheckSession&) = delete;
    CheckSession& operator=(const CheckSession&) = delete;

    LevelReport check(const CheckRequest& request);

  private:
    std::string tempDir_;
    engine::Size design_;
    bool decodedImages_ = true;  // the process's setting before this session
};

}  // namespace check_levels
