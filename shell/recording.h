#pragma once
// A run's inputs and frame times as a small, versioned text file, enough to play the run again exactly. The
// one format of the game's recordings: `tumbo --record` writes it, `tumbo --replay` and the tests read it,
// and people edit it by hand (move an event to another frame, add a jump).
//
//   tumbo-recording 1
//   game 1.4.15
//   level 3                  (or: level-file PATH)
//   level-hash 9f0c...       the level file it was made on (a changed file makes the recording stale)
//   seed 1                   the attempt's seed: every random draw in the level comes from it
//   mode story
//   size 1024x768            (only when not the default 1024x576)
//   scene engine-demo        (only for runs of the engine demo)
//   frames 600
//   dt 0.0166666675          frames from here on last this long
//   @57 key-down 19          events delivered before frame 57 is ticked
//   @63 key-up 19
//   @120 touch-began 0 512.5 300.25
//
// Floats are written with 9 significant digits, which reads back to the same float bit for bit. Only the
// events and dt changes are kept in memory, so a long recording of few events stays small.

#include <cstdint>
#include <string>
#include <vector>

#include "shell/input_frame.h"
#include "shell/options.h"

namespace shell {

struct TimedEvent {
    long frame = 0;
    InputEvent event;
    bool operator==(const TimedEvent&) const = default;
};

struct DtChange {
    long frame = 0;  // from this frame on
    float dt = 0;
    bool operator==(const DtChange&) const = default;
};

class Recording {
  public:
    static constexpr int kFormatVersion = 1;
    // A recording is a few kilobytes of text; anything near this is not one.
    static constexpr long kMaxFileBytes = 16L * 1024 * 1024;
    // Frame counts beyond this are not a recording of a run but a damaged file.
    static constexpr long kMaxFrames = 100L * 1000 * 1000;

    std::string gameVersion;
    int level = 0;
    std::string levelFile;
    std::string levelHash;  // empty: not known (older recordings)
    uint32_t seed = 1;
    GameMode mode = GameMode::Story;
    std::string lang;
    int width = 0, height = 0;  // 0: the default size
    bool demo = false;          // played the engine demo scene

    long frameCount = 0;
    std::vector<DtChange> dts;       // by frame, the first at frame 0 when there are frames
    std::vector<TimedEvent> events;  // by frame, in delivery order

    // Appends one frame (what a run records as it goes).
    void append(const InputFrame& frame);
    // Frame i as it is played; an empty frame with dt 0 outside the recording.
    InputFrame frame(long i) const;
    float dtAt(long i) const;

    std::string serialize() const;
    // False with a message naming the line when the text is not a recording this build can play.
    static bool parse(const std::string& text, Recording& out, std::string& error);

    bool save(const std::string& path, std::string& error) const;
    // Regular files below kMaxFileBytes only: a device, a pipe or a huge file is refused with the reason.
    static bool load(const std::string& path, Recording& out, std::string& error);
};

// Feeds a recording back frame by frame, in one pass.
class ReplaySource {
  public:
    explicit ReplaySource(const Recording& r) : recording_(r) {}
    bool done() const { return next_ >= recording_.frameCount; }
    // The next frame; an empty frame with dt 0 when done.
    InputFrame next();
    long position() const { return next_; }

  private:
    const Recording& recording_;
    long next_ = 0;
    size_t event_ = 0, dt_ = 0;
};

// A level file's fingerprint: FNV-1a 64 of its bytes, in hex ("" when it cannot be read).
std::string hashLevelBytes(const std::string& bytes);

// Moves every event and dt change at or after frame `from` by `delta` frames (negative: earlier), and the
// frame count with them; events pushed before frame 0 or onto frames already before `from` land on the
// first frame they may take. The re-timing of a recording after a level changed.
void shiftRecording(Recording& r, long from, long delta);

}  // namespace shell
