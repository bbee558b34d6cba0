#include "shell/recording.h"

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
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

}  // namespace

void Recording::append(const InputFrame& f) {
    if (dts.empty() || dts.back().dt != f.dt) dts.push_back({frameCount, f.dt});
    for (const InputEvent& e : f.events)
        events.push_back({frameCount, e});
    ++frameCount;
}

float Recording::dtAt(long i) const {
    if (i < 0 || i >= frameCount || dts.empty()) return 0;
    // The last change at or before frame i.
    auto it =
        std::upper_bound(dts.begin(), dts.end(), i, [](long f, const DtChange& c) { return f < c.frame; });
    return it == dts.begin() ? dts.front().dt : std::prev(it)->dt;
}

InputFrame Recording::frame(long i) const {
    InputFrame f;
    if (i < 0 || i >= frameCount) return f;
    f.dt = dtAt(i);
    auto lo = std::lower_bound(events.begin(), events.end(), i,
                               [](const TimedEvent& e, long v) { return e.frame < v; });
    for (auto it = lo; it != events.end() && it->frame == i; ++it)
        f.events.push_back(it->event);
    return f;
}

std::string Recording::serialize() const {
    std::ostringstream out;
    out << "tumbo-recording " << kFormatVersion << "\n";
    out << "game " << (gameVersion.empty() ? "unknown" : gameVersion) << "\n";
    if (!levelFile.empty())
        out << "level-file " << levelFile << "\n";
    else
        out << "level " << level << "\n";
    if (!levelHash.empty()) out << "level-hash " << levelHash << "\n";
    out << "seed " << seed << "\n";
    out << "mode " << (mode == GameMode::Time ? "time" : "story") << "\n";
    if (!lang.empty()) out << "lang " << lang << "\n";
    if (width > 0 && height > 0) out << "size " << width << "x" << height << "\n";
    if (demo) out << "scene engine-demo\n";
    out << "frames " << frameCount << "\n";
    size_t d = 0, e = 0;
    // Dt changes and events merged by frame; a frame's dt comes before its events.
    while (d < dts.size() || e < events.size()) {
        bool dtFirst = d < dts.size() && (e >= events.size() || dts[d].frame <= events[e].frame);
        if (dtFirst) {
            const DtChange& c = dts[d++];
            if (c.frame == 0)
                out << "dt " << fmtFloat(c.dt) << "\n";
            else
                out << "@" << c.frame << " dt " << fmtFloat(c.dt) << "\n";
        } else {
            const TimedEvent& t = events[e++];
            out << "@" << t.frame << " " << kindName(t.event.kind) << " " << t.event.code;
            if (!t.event.isKey()) out << " " << fmtFloat(t.event.x) << " " << fmtFloat(t.event.y);
            out << "\n";
        }
    }
    return out.str();
}

bool Recording::parse(const std::string& text, Recording& out, std::string& error) {
    Recording r;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    long frameCount = -1;
    bool haveDt = false;
    long lastFrame = -1;
    auto bad = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    auto readDt = [&](std::istringstream& in, float& v) {
        // The bounds of --dt: a frame time the command line refuses is refused here too.
        return readFloat(in, v) && isValidFrameTime(v);
    };
    bool sawHeader = false;
    while (std::getline(lines, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word.empty()) continue;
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
            if (n < lastFrame) return bad("frames out of order");
            lastFrame = n;
            std::string what;
            in >> what;
            if (what == "dt") {
                float v = 0;
                if (!readDt(in, v)) return bad(std::string("bad dt: ") + kFrameTimeRule);
                if (!r.dts.empty() && r.dts.back().frame == n)
                    r.dts.back().dt = v;
                else if (r.dts.empty() || r.dts.back().dt != v)
                    r.dts.push_back({n, v});
            } else {
                InputEvent e;
                if (!kindFromName(what, e.kind)) return bad("unknown event '" + what + "'");
                long code = 0;
                if (!readLong(in, code) || code < 0 || code > 100000) return bad("bad key code or touch id");
                e.code = static_cast<int>(code);
                if (!e.isKey() && (!readFloat(in, e.x) || !readFloat(in, e.y)))
                    return bad("a touch needs x and y");
                r.events.push_back({n, e});
            }
        } else if (word == "game") {
            in >> r.gameVersion;
        } else if (word == "level") {
            long v = 0;
            if (!readLong(in, v) || v < 0 || v > 75) return bad("bad level number");
            r.level = static_cast<int>(v);
        } else if (word == "level-file") {
            std::string rest;
            std::getline(in >> std::ws, rest);
            if (rest.empty()) return bad("level-file needs a path");
            // A line break or other control character in the path would not survive the next write and read.
            if (std::any_of(rest.begin(), rest.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
                return bad("level-file path holds a control character");
            r.levelFile = rest;
        } else if (word == "level-hash") {
            std::string h;
            in >> h;
            if (h.size() != 16 || h.find_first_not_of("0123456789abcdef") != std::string::npos)
                return bad("level-hash wants 16 hex digits");
            r.levelHash = h;
        } else if (word == "seed") {
            long v = 0;
            if (!readLong(in, v) || v < 0 || v > 0xffffffffL) return bad("bad seed");
            r.seed = static_cast<uint32_t>(v);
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
        } else if (word == "size") {
            std::string sz;
            in >> sz;
            if (!parseSize(sz, r.width, r.height)) return bad(std::string("bad size: ") + kSizeRule);
        } else if (word == "scene") {
            std::string sc;
            in >> sc;
            if (sc != "engine-demo") return bad("unknown scene '" + sc + "'");
            r.demo = true;
        } else if (word == "frames") {
            if (frameCount >= 0) return bad("a second 'frames' line");
            if (!readLong(in, frameCount) || frameCount < 0 || frameCount > kMaxFrames)
                return bad("bad frame count");
            r.frameCount = frameCount;
        } else if (word == "dt") {
            float v = 0;
            if (!readDt(in, v)) return bad(std::string("bad dt: ") + kFrameTimeRule);
            if (lastFrame >= 0 || !r.dts.empty()) return bad("the first dt comes once, before the events");
            r.dts.push_back({0, v});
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
    if (frameCount > 0 && !haveDt) {
        error = "the 'dt' line is missing";
        return false;
    }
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

bool Recording::load(const std::string& path, Recording& out, std::string& error) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "cannot read " + path + ": not a regular file";
        return false;
    }
    if (st.st_size > kMaxFileBytes) {
        error = "cannot read " + path + ": " + std::to_string(st.st_size) +
                " bytes is more than a recording (" + std::to_string(kMaxFileBytes) + " at most)";
        return false;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    // Read at most one byte past the cap, so a file that grew after the check is still refused.
    std::string text(static_cast<size_t>(kMaxFileBytes) + 1, '\0');
    f.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(f.gcount()));
    if (static_cast<long>(text.size()) > kMaxFileBytes) {
        error = "cannot read " + path + ": more than " + std::to_string(kMaxFileBytes) + " bytes";
        return false;
    }
    std::string why;
    if (!parse(text, out, why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

InputFrame ReplaySource::next() {
    InputFrame f;
    if (done()) return f;
    const long i = next_++;
    while (dt_ + 1 < recording_.dts.size() && recording_.dts[dt_ + 1].frame <= i)
        ++dt_;
    f.dt = recording_.dts.empty() ? 0 : recording_.dts[dt_].dt;
    while (event_ < recording_.events.size() && recording_.events[event_].frame < i)
        ++event_;
    while (event_ < recording_.events.size() && recording_.events[event_].frame == i)
        f.events.push_back(recording_.events[event_++].event);
    return f;
}

std::string hashLevelBytes(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

void shiftRecording(Recording& r, long from, long delta) {
    if (delta == 0) return;
    from = std::max(0L, from);
    // What lies before `from` stays, and nothing moved may go in front of it: the order is the delivery
    // order.
    long floorEvents = 0, floorDts = 0;
    for (const TimedEvent& e : r.events)
        if (e.frame < from) floorEvents = e.frame;
    for (const DtChange& c : r.dts)
        if (c.frame < from) floorDts = c.frame + 1;
    for (TimedEvent& e : r.events)
        if (e.frame >= from) e.frame = std::max(floorEvents, e.frame + delta);
    for (DtChange& c : r.dts)
        if (c.frame >= from && c.frame > 0) c.frame = std::max(floorDts, c.frame + delta);
    // Two dt changes pushed onto one frame: the later one wins.
    std::vector<DtChange> merged;
    for (const DtChange& c : r.dts) {
        if (!merged.empty() && merged.back().frame == c.frame)
            merged.back() = c;
        else
            merged.push_back(c);
    }
    r.dts = std::move(merged);
    long last = -1;
    for (const TimedEvent& e : r.events)
        last = std::max(last, e.frame);
    for (const DtChange& c : r.dts)
        last = std::max(last, c.frame);
    r.frameCount = std::max(last + 1, std::min(Recording::kMaxFrames, std::max(0L, r.frameCount + delta)));
}

}  // namespace shell
