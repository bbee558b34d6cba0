#include "shell/local_achievements.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/log.h"
#include "game/app/game.h"

namespace shell {

namespace {

// What the incremental achievements count to: the gold medals of a volume, the defeated enemies and
// collected stars of the round totals, the bosses of volumes 1-3, and the levels of each per-level one.
long long targetOfNumber(int n) {
    switch (n) {
        case 9:
            return 3;
        case 14:
        case 15:
        case 16:
        case 60:
        case 72:
        case 56:
        case 57:
        case 58:
        case 59:
        case 71:
            return Game::kLevelsPerVolume;
        case 50:
            return 10;
        case 51:
            return 20;
        case 52:
            return 30;
        case 53:
            return 25;
        case 54:
            return 50;
        case 55:
            return 75;
        case 39:  // levels 10 and 27
        case 43:  // 4 and 41
        case 48:  // 6 and 28
            return 2;
        case 40:  // 33, 34 and 36
        case 41:  // the bosses of volumes 1-3
        case 44:  // 6, 12 and 25
        case 46:  // 10, 24 and 42
        case 49:  // 8, 19 and 34
            return 3;
        default:
            return 1;
    }
}

bool validId(const std::string& id) {
    if (id.empty() || id.size() > 128) return false;
    for (char c : id)
        if (c <= ' ' || c == '#') return false;
    return true;
}

}  // namespace

LocalAchievements::LocalAchievements(std::string path) : path_(std::move(path)) {}

int LocalAchievements::numberOf(const std::string& id) {
    const Game* game = Game::sharedGame();
    for (int i = 0; i < Game::kAchievementCount; ++i)
        if (game->achievementIds[i] && id == game->achievementIds[i]) return i + 1;
    return 0;
}

long long LocalAchievements::targetFor(const std::string& id) {
    return targetOfNumber(numberOf(id));
}

void LocalAchievements::load() {
    entries_.clear();
    if (path_.empty()) return;
    std::ifstream in(path_);
    if (!in) return;  // nothing earned yet
    std::string line;
    int lineNo = 0, bad = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string id;
        long long steps = -1;
        int unlocked = -1;
        if (!(fields >> id >> steps >> unlocked) || !validId(id) || steps < 0 ||
            (unlocked != 0 && unlocked != 1)) {
            ++bad;
            continue;
        }
        Entry& e = entries_[id];
        e.steps = std::max(e.steps, steps);
        e.unlocked = e.unlocked || unlocked == 1 || steps >= targetFor(id);
    }
    if (bad) engine::log("achievements: %d unreadable line(s) in %s skipped", bad, path_.c_str());
}

bool LocalAchievements::grow(const std::string& id, long long steps) {
    if (!validId(id)) {
        engine::log("achievements: \"%s\" is no achievement id; ignored", id.c_str());
        return false;
    }
    Entry& e = entries_[id];
    if (e.unlocked) return false;
    if (steps > e.steps) e.steps = steps;
    if (e.steps >= targetFor(id)) e.unlocked = true;
    if (!save()) engine::log("achievements: could not write %s; kept for this run only", path_.c_str());
    if (e.unlocked) engine::log("achievements: %s unlocked on this computer", id.c_str());
    return e.unlocked;
}

bool LocalAchievements::unlock(const std::string& id) {
    return grow(id, targetFor(id));
}

bool LocalAchievements::increment(const std::string& id, long long steps) {
    if (steps <= 0) return false;
    return grow(id, this->steps(id) + steps);
}

bool LocalAchievements::setSteps(const std::string& id, long long steps) {
    if (steps <= 0) return false;
    return grow(id, steps);
}

bool LocalAchievements::isUnlocked(const std::string& id) const {
    auto it = entries_.find(id);
    return it != entries_.end() && it->second.unlocked;
}

long long LocalAchievements::steps(const std::string& id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? 0 : it->second.steps;
}

int LocalAchievements::unlockedCount() const {
    int n = 0;
    for (const auto& [id, e] : entries_)
        n += e.unlocked;
    return n;
}

bool LocalAchievements::save() const {
    if (path_.empty()) return true;
    const std::string tmp = path_ + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) return false;
    bool ok = std::fputs("# Tumbo: achievements earned on this computer (id, steps, unlocked)\n", f) >= 0;
    for (const auto& [id, e] : entries_)
        ok = ok && std::fprintf(f, "%s %lld %d\n", id.c_str(), e.steps, e.unlocked ? 1 : 0) > 0;
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) std::filesystem::rename(tmp, path_, ec);
    if (!ok || ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace shell
