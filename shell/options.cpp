#include "shell/options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include "shell/bot.h"
#include "shell/recording.h"

namespace shell {
namespace {

constexpr int kLastLevel = 75;

// Takes s only if the whole of it is one decimal number: "12x" stops strtol at the x and is
// refused with out untouched. strtol does not clear errno on success, so without the reset an old
// error would make a good number fail.
bool parseLong(const std::string& s, long& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || end == s.c_str() || *end != '\0') return false;
    out = v;
    return true;
}

// Reads a plain number or a quotient. "1/60" is cut at the slash, both halves go through this
// function again as 1 and 60, and out becomes about 0.0166667. A divisor of 0 fails before out is
// written.
bool parseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    // "1/60" reads better than 0.0166667 on a command line.
    auto slash = s.find('/');
    if (slash != std::string::npos) {
        float a = 0, b = 0;
        if (!parseFloat(s.substr(0, slash), a) || !parseFloat(s.substr(slash + 1), b) || b == 0) return false;
        out = a / b;
        return std::isfinite(out);
    }
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    // strtof accepts "nan" and "inf". A NaN would pass the range test of --dt, because f <= 0 and
    // f > kMaxDt are both false for it, so it has to be stopped here.
    if (errno != 0 || end == s.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Something has to stand before the extension: ".png" has 4 characters and is refused, "a.PNG" has
// 5 and passes. The length test also keeps size() - 4 from wrapping around.
bool endsWithPng(const std::string& path) {
    if (path.size() < 5) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png";
}

// Language codes as a device gives them: "en", "fr", "zh_CN", "pt-BR".
bool validLang(const std::string& s) {
    // Traced on "pt_BR": i stops at 2 on the underscore, j runs from 3 to the end at 5, and 5 - 2
    // - 1 = 2 letters make the region. "en" is accepted early because i is already at the end.
    size_t i = 0;
    while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i])))
        ++i;
    if (i < 2 || i > 3) return false;
    if (i == s.size()) return true;
    if (s[i] != '_' && s[i] != '-') return false;
    size_t j = i + 1;
    while (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j])))
        ++j;
    // The first test refuses trailing characters, as in "pt_BR1", the second a region of the wrong
    // length, as in "en_" or "pt_BRA".
    return j == s.size() && j - i - 1 == 2;
}

// The language part of a code ("pt" of "pt-BR"), lower case; the country part as given.
std::string languagePart(const std::string& code) {
    std::string l = code.substr(0, code.find_first_of("_-"));
    for (char& c : l)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l;
}

std::string knownLanguageList() {
    std::string known;
    for (const auto& n : knownLanguages())
        known += (known.empty() ? "" : ", ") + n;
    return known;
}

// takesValue tells parseOptions whether to fetch a value before it calls apply. A rule without one
// is handed an empty string and ignores it.
struct OptionRule {
    bool takesValue;
    std::function<std::string(Options&, const std::string&)> apply;  // returns an error or ""
};

// An empty path can arrive through "--record=". It is refused because an empty string in Options
// stands for a path that was not given.
std::string setPath(std::string& field, const std::string& name, const std::string& v) {
    if (v.empty()) return name + " needs a non-empty path";
    field = v;
    return {};
}

const std::map<std::string, OptionRule>& optionRules() {
    static const std::map<std::string, OptionRule> table = {
        {"--help",
         {false,
          [](Options& o, const std::string&) {
              o.help = true;
              return std::string();
          }}},
        {"-h",
         {false,
          [](Options& o, const std::string&) {
              o.help = true;
              return std::string();
          }}},
        {"--version",
         {false,
          [](Options& o, const std::string&) {
              o.version = true;
              return std::string();
          }}},
        {"--demo",
         {false,
          [](Options& o, const std::string&) {
              o.demo = true;
              return std::string();
          }}},
        {"--headless",
         {false,
          [](Options& o, const std::string&) {
              o.headless = true;
              return std::string();
          }}},
        {"--dt",
         {true,
          [](Options& o, const std::string& v) {
              float f = 0;
              if (!parseFloat(v, f) || !isValidFrameTime(f))
                  return std::string("--dt wants ") + kFrameTimeRule + " (e.g. 0.0166667 or 1/60), got '" +
                         v + "'";
              o.dt = f;
              return std::string();
          }}},
        {"--no-draw",
         {false,
          [](Options& o, const std::string&) {
              o.noDraw = true;
              o.headless = true;
              return std::string();
          }}},
        {"--size",
         {true,
          [](Options& o, const std::string& v) {
              if (!parseSize(v, o.width, o.height))
                  return std::string("--size wants ") + kSizeRule + ", got '" + v + "'";
              o.headless = true;
              return std::string();
          }}},
        {"--seed",
         {true,
          [](Options& o, const std::string& v) {
              long n = 0;
              if (!parseLong(v, n) || n < 0 || n > 0xffffffffL)
                  return "--seed wants a whole number from 0 to 4294967295, got '" + v + "'";
              o.seed = static_cast<uint32_t>(n);
              o.seedGiven = true;
              return std::string();
          }}},
        {"--level",
         {true,
          [](Options& o, const std::string& v) {
              long n = 0;
              if (!parseLong(v, n) || n < 1 || n > kLastLevel)
                  return "--level wants a level number from 1 to 75, got '" + v + "'";
              o.level = static_cast<int>(n);
              return std::string();
          }}},
        {"--mode",
         {true,
          [](Options& o, const std::string& v) {
              if (v == "story")
                  o.mode = GameMode::Story;
              else if (v == "time")
                  o.mode = GameMode::Time;
              else
                  return "--mode wants 'story' or 'time', got '" + v + "'";
              o.modeGiven = true;
              return std::string();
          }}},
        {"--level-file",
         {true, [](Options& o, const std::string& v) { return setPath(o.levelFile, "--level-file", v); }}},
        {"--frames",
         {true,
          [](Options& o, const std::string& v) {
              long n = 0;
              if (!parseLong(v, n) || n < 1)
                  return "--frames wants a whole number of frames of 1 or more, got '" + v + "'";
              o.frames = n;
              return std::string();
          }}},
        {"--lang",
         {true,
          [](Options& o, const std::string& v) {
              if (!validLang(v))
                  return "--lang wants a language code such as en, fr or pt_BR, got '" + v + "'";
              // A code the game has no texts for would fall back to English without a word.
              bool known = false;
              for (const auto& k : knownLanguages())
                  known = known || languagePart(k) == languagePart(v);
              if (!known)
                  return "--lang: the game has no language '" + v + "' (known: " + knownLanguageList() + ")";
              o.lang = v;
              return std::string();
          }}},
        {"--data-dir",
         {true, [](Options& o, const std::string& v) { return setPath(o.dataDir, "--data-dir", v); }}},
        {"--assets",
         {true, [](Options& o, const std::string& v) { return setPath(o.assetsDir, "--assets", v); }}},
        {"--screenshot",
         {true,
          [](Options& o, const std::string& v) {
              if (!endsWithPng(v)) return "--screenshot wants a file name ending in .png, got '" + v + "'";
              o.screenshot = v;
              return std::string();
          }}},
        {"--record",
         {true, [](Options& o, const std::string& v) { return setPath(o.record, "--record", v); }}},
        {"--replay",
         {true,
          [](Options& o, const std::string& v) {
              if (o.replay.empty()) return setPath(o.replay, "--replay", v);
              std::string next;
              std::string err = setPath(next, "--replay", v);
              if (err.empty()) o.moreReplays.push_back(next);
              return err;
          }}},
        {"--bot",
         {true,
          [](Options& o, const std::string& v) {
              for (const auto& n : botNames())
                  if (n == v) {
                      o.bot = v;
                      return std::string();
                  }
              std::string known;
              for (const auto& n : botNames())
                  known += (known.empty() ? "" : ", ") + n;
              return "--bot: no bot called '" + v + "' (known: " + known + ")";
          }}},
        {"--stats", {true, [](Options& o, const std::string& v) { return setPath(o.stats, "--stats", v); }}},
    };
    return table;
}

}  // namespace

const std::vector<std::string>& knownLanguages() {
    // The game's languages (its strings files), by the codes a device reports.
    static const std::vector<std::string> codes = {"en", "zh_CN", "zh_TW", "fr",    "it", "de", "es", "ru",
                                                   "ko", "ja",    "pt_PT", "pt_BR", "nl", "tr", "ar", "hi"};
    return codes;
}

ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    auto fail = [&r](std::string msg) {
        r.status = ParseStatus::Error;
        r.error = std::move(msg);
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            auto eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
        }
        if (arg == "--retime") {
            // Three values: the file, the first frame to move, and by how many frames.
            const char* usage =
                "--retime wants three values: --retime FILE FROM-FRAME DELTA (e.g. run.rec 300 -12)";
            if (inlineValue || i + 3 >= args.size()) return fail(usage);
            long from = 0, by = 0;
            if (args[i + 1].empty() || !parseLong(args[i + 2], from) || from < 0 ||
                !parseLong(args[i + 3], by) || by < -Recording::kMaxFrames || by > Recording::kMaxFrames)
                return fail(usage);
            r.options.retime = args[i + 1];
            r.options.retimeFrom = from;
            r.options.retimeBy = by;
            i += 3;
            continue;
        }
        if (arg == "--screenshot-every") {
            // Two values: every K frames, into DIR.
            if (inlineValue) return fail("--screenshot-every wants two values: --screenshot-every K DIR");
            if (i + 2 >= args.size())
                return fail("--screenshot-every wants two values: --screenshot-every K DIR");
            long k = 0;
            if (!parseLong(args[i + 1], k) || k < 1 || k > 1000000)
                return fail("--screenshot-every wants a frame count of 1 or more, got '" + args[i + 1] + "'");
            if (args[i + 2].empty()) return fail("--screenshot-every needs a non-empty folder");
            r.options.screenshotEvery = static_cast<int>(k);
            r.options.screenshotDir = args[i + 2];
            i += 2;
            continue;
        }
        auto it = optionRules().find(arg);
        if (it == optionRules().end()) {
            if (arg.empty() || arg[0] != '-') return fail("unexpected argument '" + args[i] + "'");
            return fail("unknown option '" + arg + "'");
        }
        const OptionRule& rule = it->second;
        if (rule.takesValue) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) return fail(arg + " needs a value");
                // "--record --frames 10" is a forgotten value, not a file called --frames (that one is
                // still possible as --record=--frames).
                if (args[i + 1].rfind("--", 0) == 0)
                    return fail(arg + " needs a value, but the next argument is the option '" + args[i + 1] +
                                "'");
                value = args[++i];
            }
        } else if (inlineValue) {
            return fail(arg + " takes no value");
        }
        std::string err = rule.apply(r.options, value);
        if (!err.empty()) return fail(err);
    }

    const Options& o = r.options;
    if (o.help || o.version) return r;
    if (o.level != 0 && !o.levelFile.empty())
        return fail("--level and --level-file exclude each other: pick one");
    if (!o.record.empty() && !o.replay.empty()) return fail("--record and --replay exclude each other");
    if (!o.bot.empty() && !o.replay.empty())
        return fail("--bot and --replay exclude each other: the replay is the input");
    if (o.demo && (o.level != 0 || !o.levelFile.empty()))
        return fail("--demo runs no level: leave out --level and --level-file");
    if (!o.retime.empty()) {
        if (!o.replay.empty() || !o.record.empty() || o.level != 0 || !o.levelFile.empty() || o.demo ||
            !o.bot.empty())
            return fail("--retime edits a recording and plays nothing: give it alone");
        return r;
    }
    if (o.noDraw && (!o.screenshot.empty() || o.screenshotEvery > 0))
        return fail("--no-draw draws nothing, so it takes no screenshot: leave out --screenshot(-every)");
    if (!o.replay.empty() && o.seedGiven)
        return fail("--replay takes the seed from the recording; leave out --seed");
    if (!o.replay.empty() && (o.level != 0 || !o.levelFile.empty() || o.modeGiven || o.demo))
        return fail(
            "--replay takes the level and mode from the recording; leave out --level, --level-file and "
            "--mode");
    return r;
}

// Kept by hand beside the option table. It is a raw string, so line breaks and column spacing are
// printed as typed here.
std::string usageText(const std::string& program) {
    return "usage: " + program + R"( [options]

Runs Tumbo: a window where there is a display, otherwise a headless run.

  --help, -h               show this help and exit
  --version                print the version and exit
  --headless               no window: draw off screen, each frame one step of --dt
                           (chosen automatically when there is no display)
  --dt SECONDS             length of a headless frame (default 1/60; '1/30' works too)
  --no-draw                headless without any drawing: no GL, no pictures decoded (sizes kept);
                           physics, objects and sound bookkeeping only, for fast replays and bots
  --size WxH               headless frame size in pixels (default 1024x576; the design is 1024
                           points wide, its height by the aspect ratio: 1024x768 is a 4:3 screen)
  --seed N                 the attempt's seed, where every random draw of a level comes from (default 1)
  --level N                start level N (1-75)
  --mode story|time        story mode (score medal) or time trial (default story)
  --level-file PATH        play any level file with the base level script
  --frames N               stop after N frames
  --lang CODE              device language to report (en, fr, de, zh_CN, pt_BR, ...)
  --data-dir DIR           where the settings store and screenshots go
                           (default $XDG_DATA_HOME/tumbo or ~/.local/share/tumbo)
  --assets DIR             the game's data folder (default: the build's assets)
  --screenshot FILE.png    write the last frame to FILE.png
  --screenshot-every K DIR write every K-th frame into DIR
  --record FILE            write the inputs and frame times of this run to FILE
  --replay FILE            play a recording again (its level, mode, seed, size, inputs and frame
                           times); a recording of a level file that changed since is reported as a
                           "stale recording" (exit code 3), not as a loss. Given again, the
                           recordings play one after another in this run, the progress carried from
                           each to the next and saved at the end; --stats then lists every run
  --retime FILE FROM DELTA move every event of recording FILE at or after frame FROM by DELTA frames
                           (negative: earlier), stamp it with the current level file's hash and write
                           it back; plays nothing. Re-timing a run after a level changed: replay with
                           --no-draw --stats, move the events that miss, replay again
  --demo                   run the engine demo scene instead of the game (engine and shell check)
  --bot NAME               let a built-in player steer (right: hold right, jump when blocked or at an edge)
  --stats FILE.json        at the end write frames, the level's final outcome (a death, then a win from
                           a checkpoint, is "won" with deaths 1), level, mode, score and max_score,
                           score_medal, time_medal, stars taken and total, enemies killed, deaths,
                           last checkpoint, level time, physics hash and frame costs

Recordings are text, one event a line ("@FRAME key-down CODE"), and can be edited by hand.
Exit codes: 0 done, 1 the run failed (missing level, unreadable file, ...), 2 bad arguments,
3 stale recording.
)";
}

// TUMBO_VERSION has to be text that can be appended to a std::string when the build defines it.
std::string versionText() {
#ifdef TUMBO_VERSION
    return std::string("tumbo ") + TUMBO_VERSION + " (game 1.4.15)";
#else
    return "tumbo (game 1.4.15)";
#endif
}

}  // namespace shell
