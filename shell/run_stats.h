#pragma once
// What a run reports at its end (--stats FILE.json): frames, the level's outcome, score and time, a hash of
// the physics state and the cost of each phase of a frame.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace shell {

enum class Phase { Input, Physics, Objects, Rendering };
constexpr int kPhaseCount = 4;
const char* phaseName(Phase p);

// Mean and worst of one phase over the frames it was measured in.
struct PhaseTiming {
    long samples = 0;
    double totalSeconds = 0;
    double worstSeconds = 0;
    void add(double seconds);
    double meanSeconds() const { return samples ? totalSeconds / static_cast<double>(samples) : 0; }
};

// FNV-1a, 64 bit, fed with the exact bit patterns of floats: two runs hash equal only when every body sits,
// turns and moves exactly alike.
class StateHash {
  public:
    void addBytes(const void* data, size_t n);
    void addFloat(float f);
    void addInt(int64_t v);
    uint64_t value() const { return h_; }
    std::string hex() const;

  private:
    uint64_t h_ = 14695981039346656037ull;
};

// One recording of a run that plays several, as it ended.
struct PlayedRun {
    std::string file;
    int level = 0;
    std::string mode;
    std::string outcome;  // as RunStats::outcome
    long score = 0, maxScore = 0;
    int scoreMedal = 0, timeMedal = 0;
    int starsTaken = 0, starsTotal = 0;
    int enemiesKilled = 0;
    int deaths = 0;
    double levelTime = 0;
    // What the session's lifetime tallies grew by while it played (every attempt's pickups count).
    int starsGained = 0, enemiesGained = 0;
    std::string stateHash;
};

// The session's progress at the end of the run, and the figures the game derives from it.
struct ProgressFigures {
    int currentLevel = 0;
    int totalStars = 0, totalEnemies = 0;
    std::vector<int> scoreMedals, timeMedals;                               // levels 1..75
    std::vector<int> volumeMedals, volumeGoldMedals, volumeTimeGoldMedals;  // volumes 1..5
    std::vector<double> medalsProgress;                                     // volume indices 0..4
    std::vector<int> needMedalsToUnlock;
    int totalMedals = 0, totalTimeScore = 0;
    int lastMedalVol = 0;
};

struct RunStats {
    long frames = 0;
    // The level's final outcome: "won", "lost", "running"; "stale" for a replay of a level file that
    // changed since the recording was made (what it did then is playedOutcome).
    std::string outcome = "running";
    std::string playedOutcome;
    bool hasLevel = false;
    int level = 0;
    std::string mode;  // "story", "time"
    long score = 0;
    long maxScore = 0;
    int scoreMedal = 0;  // 0 none .. 3 gold; only a won level earns one
    int timeMedal = 0;
    int starsTaken = 0, starsTotal = 0;
    int enemiesKilled = 0;
    int deaths = 0;
    int lastCheckpoint = 0;
    double levelTime = 0;
    uint32_t seed = 0;
    // Where the ball was (points) when the figures were taken: where a replay that misses went astray.
    bool hasBall = false;
    double ballX = 0, ballY = 0;
    int bodies = 0;
    std::string stateHash;    // hex; empty when nothing ran
    std::string stateHashOf;  // "physics" (bodies) or "scene-graph" (node transforms, when no physics runs)
    std::string scene;        // what ran: "level", "engine-demo", ...
    int designWidth = 0, designHeight = 0;  // the design size in points (1024 wide; height by the aspect)
    std::array<PhaseTiming, kPhaseCount> phases;
    // Filled when several recordings were played; listed after every other figure.
    std::vector<PlayedRun> runs;
    bool hasProgress = false;
    ProgressFigures progress;

    PhaseTiming& phase(Phase p) { return phases[static_cast<int>(p)]; }
    const PhaseTiming& phase(Phase p) const { return phases[static_cast<int>(p)]; }
    std::string toJson() const;
    bool writeJson(const std::string& path, std::string& error) const;
};

}  // namespace shell
