#include "shell/run_stats.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace shell {

const char* phaseName(Phase p) {
    switch (p) {
        case Phase::Input:
            return "input";
        case Phase::Physics:
            return "physics";
        case Phase::Objects:
            return "objects";
        case Phase::Rendering:
            return "rendering";
    }
    return "?";
}

void PhaseTiming::add(double seconds) {
    ++samples;
    totalSeconds += seconds;
    if (seconds > worstSeconds) worstSeconds = seconds;
}

void StateHash::addBytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h_ ^= p[i];
        h_ *= 1099511628211ull;
    }
}

void StateHash::addFloat(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    // Byte order fixed (little end first) so the hash does not depend on the machine.
    unsigned char b[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                          static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    addBytes(b, 4);
}

void StateHash::addInt(int64_t v) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<unsigned char>(static_cast<uint64_t>(v) >> (8 * i));
    addBytes(b, 8);
}

std::string StateHash::hex() const {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h_));
    return buf;
}

namespace {
std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}
// JSON has no NaN or infinity: a number that is not finite is written as null.
std::string num(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}
}  // namespace

std::string RunStats::toJson() const {
    std::ostringstream o;
    o << "{";
    o << "\"frames\": " << frames;
    o << ", \"scene\": " << jsonString(scene);
    if (designWidth > 0) o << ", \"design\": [" << designWidth << ", " << designHeight << "]";
    o << ", \"outcome\": " << jsonString(outcome);
    if (!playedOutcome.empty()) o << ", \"played_outcome\": " << jsonString(playedOutcome);
    if (hasLevel) {
        o << ", \"level\": " << level;
        o << ", \"mode\": " << jsonString(mode);
        o << ", \"seed\": " << seed;
        o << ", \"score\": " << score;
        o << ", \"max_score\": " << maxScore;
        o << ", \"score_medal\": " << scoreMedal;
        o << ", \"time_medal\": " << timeMedal;
        o << ", \"stars_taken\": " << starsTaken;
        o << ", \"stars_total\": " << starsTotal;
        o << ", \"enemies_killed\": " << enemiesKilled;
        o << ", \"deaths\": " << deaths;
        o << ", \"last_checkpoint\": " << lastCheckpoint;
        o << ", \"level_time\": " << num(levelTime);
        if (hasBall)
            o << ", \"ball\": [" << num(ballX) << ", " << num(ballY) << "]";
        else
            o << ", \"ball\": null";
    } else {
        o << ", \"score\": null, \"level_time\": null";
    }
    o << ", \"bodies\": " << bodies;
    o << ", \"state_hash\": " << (stateHash.empty() ? std::string("null") : jsonString(stateHash));
    if (!stateHash.empty()) o << ", \"state_hash_of\": " << jsonString(stateHashOf);
    o << ", \"phases\": {";
    for (int i = 0; i < kPhaseCount; ++i) {
        const PhaseTiming& t = phases[i];
        if (i) o << ", ";
        o << jsonString(phaseName(static_cast<Phase>(i))) << ": ";
        // A phase that never ran (no level: no physics) says so instead of claiming zero cost.
        if (t.samples == 0)
            o << "null";
        else
            o << "{\"mean_ms\": " << num(t.meanSeconds() * 1000)
              << ", \"worst_ms\": " << num(t.worstSeconds * 1000) << ", \"samples\": " << t.samples << "}";
    }
    o << "}}\n";
    return o.str();
}

bool RunStats::writeJson(const std::string& path, std::string& error) const {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    f << toJson();
    f.flush();
    if (!f) {
        error = "writing " + path + " failed";
        return false;
    }
    return true;
}

}  // namespace shell
