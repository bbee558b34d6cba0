#pragma once
// One run of the game, headless or in a window: prepares the folders, platform, audio and host services,
// starts what this build can honestly show, feeds it input frame by frame (window, bot or replay), and at
// the end writes the screenshot, the recording and the stats. The choice of the first scene lives in
// startScene() alone, so switching to the game's real start-up is one change.

#include <memory>
#include <string>

#include "engine/ref.h"
#include "shell/options.h"
#include "shell/recording.h"
#include "shell/run_stats.h"

namespace engine {
class Renderer;
class GLContext;
}  // namespace engine

class AppDelegate;
class Level;

namespace shell {

class Bot;
class EngineDemo;
class SdlGLContext;
struct InputEvent;

class GameRunner {
  public:
    explicit GameRunner(Options options);
    ~GameRunner();
    GameRunner(const GameRunner&) = delete;
    GameRunner& operator=(const GameRunner&) = delete;

    // The exit code: 0 done, 1 the run failed (the reason is printed).
    int run();

    const RunStats& stats() const { return stats_; }

    // True when a window can be tried: a display named in the environment.
    static bool hasDisplay();

    // The hash of the level a run plays (level N's shipped file, or the --level-file), "" when unreadable.
    // Needs the game's search paths (after the launch).
    static std::string currentLevelHash(int level, const std::string& levelFile);

  private:
    int retime();
    bool prepare();
    bool startScene();
    bool startLevel();
    Level* currentLevel() const;
    int runHeadless();
    int runWindow();
    // One frame: deliver the events, tick, measure. False when the app ended.
    bool frame(InputFrame in);
    void deliver(const InputEvent& e);
    void botInput(std::vector<InputEvent>& out);
    void updateStateHash();
    // Follows the level through restarts after a loss; the outcome is the final one.
    void observeLevel();
    void takeLevelFigures(const Level& level);
    // With several recordings: closes the one played so far and starts the next; false when it cannot.
    bool startNextReplay();
    void closeRun();
    void moveOnAfterWin();
    bool replayOver() const;
    bool moreReplaysQueued() const { return nextReplay_ < options_.moreReplays.size(); }
    void takeProgress();
    bool finish();
    bool takeScreenshot();
    bool fail(const std::string& message);
    bool wantMoreFrames() const;

    Options options_;
    RunStats stats_;
    Recording recording_;  // what this run did (--record)
    Recording replay_;     // what it plays (--replay)
    std::unique_ptr<ReplaySource> replaySource_;
    std::unique_ptr<Bot> bot_;
    std::unique_ptr<AppDelegate> app_;
    engine::Ptr<EngineDemo> demo_;
    bool levelRun_ = false;
    bool won_ = false;                // the started level was won: its figures are final
    const Level* watched_ = nullptr;  // the attempt being followed (not owned; compared only)
    bool watchedLost_ = false;
    bool stale_ = false;      // the replayed recording was made on another version of the level file
    bool anyStale_ = false;   // so was one of several played
    size_t nextReplay_ = 0;   // the next of options_.moreReplays to play
    std::string replayFile_;  // the recording being played
    int starsAtStart_ = 0, enemiesAtStart_ = 0;  // the session's tallies when it started
    std::unique_ptr<engine::GLContext> headlessContext_;
    std::unique_ptr<SdlGLContext> window_;
    std::unique_ptr<engine::Renderer> renderer_;
    long frameIndex_ = 0;
    long levelFrames_ = 0;  // the level loop's frame count at the last measurement
    bool failed_ = false;
    bool background_ = false;
    bool sdlVideo_ = false;
    bool screenshotTaken_ = false;
    bool screenshotOk_ = false;
};

}  // namespace shell
