/*
 * Writes a run as text and reads it back. serialize puts the header first and then only what
 * changes: a dt line where the frame time differs from the frame before, and one line for an input
 * event. parse rebuilds the full frame list by filling the gaps with the dt in force, which is why
 * it insists on the frame count and first dt ahead of the events and on rising frame numbers. save
 * and load wrap the two with file access, and ReplaySource hands the frames out one at a time.
 */
#include "shell/recording.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace shell {
namespace {

// These words are part of the file format: changing one makes existing recordings with that event
// unreadable.
const char* kindName(InputKind k) {
    switch (k) {
        case InputKind::KeyDown:
            return "key-down";
        case InputKind::KeyUp:
            return "key-up";
        case InputKind::TouchBegan:
            return "touch-began";
        case InputKind::TouchMoved:
            return "touch-moved";
        case InputKind::TouchEnded:
            return "touch-ended";
        case InputKind::TouchCancelled:
            return "touch-cancelled";
    }
    return "?";
}

// Searches by way of kindName, so writing and reading share one spelling. A new kind has to be
// added to this array as well as to the switch above, or its lines are written but refused on
// reading.
bool kindFromName(const std::string& s, InputKind& k) {
    static const InputKind all[] = {InputKind::KeyDown,    InputKind::KeyUp,      InputKind::TouchBegan,
                                    InputKind::TouchMoved, InputKind::TouchEnded, InputKind::TouchCancelled};
    for (InputKind c : all)
        if (s == kindName(c)) {
            k = c;
            return true;
        }
    return false;
}

// The longest results, such as "-1.17549435e-38" with 15 characters, fit the buffer easily.
std::string fmtFloat(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    return buf;
}

// Takes the next word and wants the whole of it to be a finite number; a missing word fails as
// well. Without the finite test, "nan" would get past the v <= 0 checks on dt in parse.
bool readFloat(std::istringstream& in, float& out) {
    std::string tok;
    if (!(in >> tok)) return false;
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(tok.c_str(), &end);
    if (errno != 0 || *end != '\0' || end == tok.c_str() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool readLong(std::istringstream& in, long& out) {
    std::string tok;
    if (!(in >> tok)) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(tok.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || end == tok.c_str()) return false;
    out = v;
    return true;
}

// Frame counts beyond this are not a recording of a run but a damaged file.
constexpr long kMaxFrames = 100L * 1000 * 1000;

}  // namespace

// The order of the lines matters to parse: 'frames' comes before 'dt', and both come before the
// first '@' line. A level file takes the place of the level number when both are set.
std::string Recording::serialize() const {
    std::ostringstream out;
    out << "tumbo-recording " << kFormatVersion << "\n";
    out << "game " << (gameVersion.empty() ? "unknown" : gameVersion) << "\n";
    if (!levelFile.empty())
        out << "level-file " << levelFile << "\n";
    else
        out << "level " << level << "\n";
    out << "mode " << (mode == GameMode::Time ? "time" : "story") << "\n";
    if (!lang.empty()) out << "lang " << lang << "\n";
    if (demo) out << "scene engine-demo\n";
    out << "frames " << frames.size() << "\n";
    // No real frame time is negative, so the first frame always differs and writes the header's
    // dt. Frame times 0.5, 0.5, 0.25 come out as "dt 0.5" and "@2 dt 0.25".
    float dt = -1;
    for (size_t i = 0; i < frames.size(); ++i) {
        const InputFrame& f = frames[i];
        if (f.dt != dt) {
            // The first frame's dt is the header's; later changes are marked with their frame.
            if (i == 0)
                out << "dt " << fmtFloat(f.dt) << "\n";
            else
                out << "@" << i << " dt " << fmtFloat(f.dt) << "\n";
            dt = f.dt;
        }
        for (const InputEvent& e : f.events) {
            out << "@" << i << " " << kindName(e.kind) << " " << e.code;
            // Key events carry only their code; parse uses the same isKey test to decide whether x
            // and y must follow.
            if (!e.isKey()) out << " " << fmtFloat(e.x) << " " << fmtFloat(e.y);
            out << "\n";
        }
    }
    return out.str();
}

// Builds the result in r and moves it to out only at the end, so a failed parse leaves out as it
// was.
bool Recording::parse(const std::string& text, Recording& out, std::string& error) {
    Recording r;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    long frameCount = -1;
    float dt = 0;
    bool haveDt = false;
    long lastFrame = -1;
    auto bad = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    bool sawHeader = false;
    while (std::getline(lines, line)) {
        ++lineNo;
        // getline leaves the '\r' of a Windows line ending in place, where it would stick to the
        // last word. Blank and '#' lines are skipped but still counted, so messages name the real
        // line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (!sawHeader) {
            long v = 0;
            if (word != "tumbo-recording") return bad("not a Tumbo recording");
            if (!readLong(in, v)) return bad("the format version is missing");
            if (v != kFormatVersion)
                return bad("format version " + std::to_string(v) + " is not " +
                           std::to_string(kFormatVersion) + ", which this build plays");
            sawHeader = true;
            continue;
        }
        if (word[0] == '@') {
            if (frameCount < 0) return bad("events before the 'frames' line");
            errno = 0;
            char* end = nullptr;
            long n = std::strtol(word.c_str() + 1, &end, 10);
            if (errno != 0 || *end != '\0' || end == word.c_str() + 1)
                return bad("bad frame number '" + word + "'");
            if (n < 0 || n >= frameCount)
                return bad("frame " + std::to_string(n) + " is outside the recording");
            // Equal numbers are fine, since one frame can have several lines. Going back is
            // refused because the frames up to lastFrame are already filled in.
            if (n < lastFrame) return bad("frames out of order");
            // Frames between the last event and this one keep the current dt.
            for (long i = lastFrame + 1; i <= n; ++i)
                r.frames[static_cast<size_t>(i)].dt = dt;
            lastFrame = n;
            std::string what;
            in >> what;
            if (what == "dt") {
                float v = 0;
                if (!readFloat(in, v) || v <= 0) return bad("bad dt");
                dt = v;
                // The loop above has just given frame n the old dt, so it has to be overwritten.
                // After "dt 0.5", the line "@2 dt 0.25" leaves 0.5 in frames 0 and 1 and 0.25 from
                // frame 2 on.
                r.frames[static_cast<size_t>(n)].dt = dt;
            } else {
                InputEvent e;
                if (!kindFromName(what, e.kind)) return bad("unknown event '" + what + "'");
                long code = 0;
                if (!readLong(in, code) || code < 0 || code > 100000) return bad("bad key code or touch id");
                e.code = static_cast<int>(code);
                // The || runs left to right, so x is read before y.
                if (!e.isKey() && (!readFloat(in, e.x) || !readFloat(in, e.y)))
                    return bad("a touch needs x and y");
                r.frames[static_cast<size_t>(n)].events.push_back(e);
            }
        } else if (word == "game") {
            in >> r.gameVersion;
        } else if (word == "level") {
            long v = 0;
            if (!readLong(in, v) || v < 0 || v > 75) return bad("bad level number");
            r.level = static_cast<int>(v);
        } else if (word == "level-file") {
            std::string rest;
            // Reads to the end of the line instead of one word, so a path may contain spaces.
            std::getline(in >> std::ws, rest);
            if (rest.empty()) return bad("level-file needs a path");
            r.levelFile = rest;
        } else if (word == "mode") {
            std::string m;
            in >> m;
            if (m == "story")
                r.mode = GameMode::Story;
            else if (m == "time")
                r.mode = GameMode::Time;
            else
                return bad("mode must be story or time");
        } else if (word == "lang") {
            in >> r.lang;
        } else if (word == "scene") {
            std::string sc;
            in >> sc;
            if (sc != "engine-demo") return bad("unknown scene '" + sc + "'");
            r.demo = true;
        } else if (word == "frames") {
            if (frameCount >= 0) return bad("a second 'frames' line");
            if (!readLong(in, frameCount) || frameCount < 0 || frameCount > kMaxFrames)
                return bad("bad frame count");
            r.frames.resize(static_cast<size_t>(frameCount));
        } else if (word == "dt") {
            float v = 0;
            if (!readFloat(in, v) || v <= 0) return bad("bad dt");
            // An '@' line has already copied the current dt into earlier frames, so a header dt
            // after it would come too late for them.
            if (lastFrame >= 0) return bad("the first dt comes before the events");
            dt = v;
            haveDt = true;
        } else {
            // Unknown header words from a newer build of the same format are skipped, not fatal.
            continue;
        }
    }
    if (!sawHeader) {
        error = "empty file: not a Tumbo recording";
        return false;
    }
    if (frameCount < 0) {
        error = "the 'frames' line is missing";
        return false;
    }
    // Only the header line sets haveDt; an "@0 dt" line does not replace it. A recording of 0
    // frames needs none, and serialize writes none for it.
    if (frameCount > 0 && !haveDt) {
        error = "the 'dt' line is missing";
        return false;
    }
    // Gives the last dt to the frames after the final '@' line: with 600 frames and a last line at
    // @63, these are 64 to 599.
    for (long i = lastFrame + 1; i < frameCount; ++i)
        r.frames[static_cast<size_t>(i)].dt = dt;
    out = std::move(r);
    return true;
}

bool Recording::save(const std::string& path, std::string& error) const {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    f << serialize();
    // Flushing here brings a write error, such as a full disk, to light while it can still be
    // reported; the destructor would drop it.
    f.flush();
    if (!f) {
        error = "writing " + path + " failed: " + std::strerror(errno);
        return false;
    }
    return true;
}

// An empty file is not caught here but by parse, which finds no header. Parse errors get the path
// put in front.
bool Recording::load(const std::string& path, Recording& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    std::string why;
    if (!parse(ss.str(), out, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

// Returns a copy, so the caller may change it without touching the recording. The source holds
// only a reference, so the Recording has to outlive it.
InputFrame ReplaySource::next() {
    if (done()) return {};
    return recording_.frames[next_++];
}

}  // namespace shell
