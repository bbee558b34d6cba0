#include "shell/run_stats.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace shell {

// The names become the keys under "phases", so readers of the JSON depend on them.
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

// Adding 0.002, 0.005 and 0.003 raises samples by 3 and totalSeconds by 0.010.
void PhaseTiming::add(double seconds) {
    ++samples;
    totalSeconds += seconds;
    if (seconds > worstSeconds) worstSeconds = seconds;
}

// An FNV-1a step: xor the byte in, then multiply. The result depends on byte order but not on how
// calls split the data, so "ab" then "c" hashes like "abc".
void StateHash::addBytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h_ ^= p[i];
        h_ *= 1099511628211ull;
    }
}

// Hashes the exact bits, so 0.0f and -0.0f count as different. 1.0f is 0x3f800000 and goes in as
// 00 00 80 3f.
void StateHash::addFloat(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    // Byte order fixed (little end first) so the hash does not depend on the machine.
    unsigned char b[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                          static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    addBytes(b, 4);
}

// The cast to unsigned gives negative numbers a well-defined shift; -1 becomes eight ff bytes.
void StateHash::addInt(int64_t v) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<unsigned char>(static_cast<uint64_t>(v) >> (8 * i));
    addBytes(b, 8);
}

// Zero padding keeps the text at 16 digits; the buffer has one more for the terminator.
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
    o << "}";
    // Last, so that a reader looking for the first "score" or "outcome" finds the run's own.
    if (!runs.empty()) {
        o << ", \"runs\": [";
        for (size_t i = 0; i < runs.size(); ++i) {
            const PlayedRun& r = runs[i];
            o << (i ? ", " : "") << "{\"file\": " << jsonString(r.file) << ", \"level\": " << r.level
              << ", \"mode\": " << jsonString(r.mode) << ", \"outcome\": " << jsonString(r.outcome)
              << ", \"score\": " << r.score << ", \"max_score\": " << r.maxScore
              << ", \"score_medal\": " << r.scoreMedal << ", \"time_medal\": " << r.timeMedal
              << ", \"stars_taken\": " << r.starsTaken << ", \"stars_total\": " << r.starsTotal
              << ", \"enemies_killed\": " << r.enemiesKilled << ", \"deaths\": " << r.deaths
              << ", \"level_time\": " << num(r.levelTime) << ", \"stars_gained\": " << r.starsGained
              << ", \"enemies_gained\": " << r.enemiesGained
              << ", \"state_hash\": " << (r.stateHash.empty() ? std::string("null") : jsonString(r.stateHash))
              << "}";
        }
        o << "]";
    }
    if (hasProgress) {
        const ProgressFigures& p = progress;
        auto list = [&o](const char* key, const auto& values) {
            o << ", \"" << key << "\": [";
            for (size_t i = 0; i < values.size(); ++i)
                o << (i ? ", " : "") << num(static_cast<double>(values[i]));
            o << "]";
        };
        o << ", \"progress\": {\"current_level\": " << p.currentLevel << ", \"total_stars\": " << p.totalStars
          << ", \"total_enemies\": " << p.totalEnemies << ", \"total_medals\": " << p.totalMedals
          << ", \"total_time_score\": " << p.totalTimeScore << ", \"last_medal_vol\": " << p.lastMedalVol;
        list("score_medals", p.scoreMedals);
        list("time_medals", p.timeMedals);
        list("volume_medals", p.volumeMedals);
        list("volume_gold_medals", p.volumeGoldMedals);
        list("volume_time_gold_medals", p.volumeTimeGoldMedals);
        list("medals_progress", p.medalsProgress);
        list("need_medals_to_unlock", p.needMedalsToUnlock);
        o << "}";
    }
    o << "}\n";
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
