#pragma once
// A run's inputs and frame times as a small, versioned text file, enough to play the run again exactly:
//
//   tumbo-recording 1
//   game 1.4.15
//   level 3                  (or: level-file PATH)
//   mode story
//   scene engine-demo        (only for runs of the engine demo)
//   frames 600
//   dt 0.0166666675          frames from here on last this long
//   @57 key-down 19          events delivered before frame 57 is ticked
//   @63 key-up 19
//   @120 touch-began 0 512.5 300.25
//
// Floats are written with 9 significant digits, which reads back to the same float bit for bit.

#include <string>
#include <vector>

#include "shell/input_frame.h"
#include "shell/options.h"

namespace shell {

class Recording {
  public:
    static constexpr int kFormatVersion = 1;

    std::string gameVersion;
    int level = 0;
    std::string levelFile;
    GameMode mode = GameMode::Story;
    std::string lang;
    bool demo = false;  // played the engine demo scene
    std::vector<InputFrame> frames;

    std::string serialize() const;
    // False with a message naming the line when the text is not a recording this build can play.
    static bool parse(const std::string& text, Recording& out, std::string& error);

    bool save(const std::string& path, std::string& error) const;
    static bool load(const std::string& path, Recording& out, std::string& error);
};

// Feeds a recording back frame by frame.
class ReplaySource {
  public:
    explicit ReplaySource(const Recording& r) : recording_(r) {}
    bool done() const { return next_ >= recording_.frames.size(); }
    // The next frame; an empty frame with dt 0 when done.
    InputFrame next();
    size_t position() const { return next_; }

  private:
    const Recording& recording_;
    size_t next_ = 0;
};

}  // namespace shell
